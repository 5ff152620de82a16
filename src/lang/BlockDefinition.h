#pragma once
// A kind of block: a line of a begin syntax opens it, lines of its end
// syntaxes may continue it (CTamrelBlock::IsEndLine), and an optional upload
// syntax builds the statement that fetches such a block from the station.
// Record: (beginSyntaxIds), (endSyntaxIds), uploadPattern.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/UploadSyntax.h"
#include "platform/rtti/Class.h"

class CLineSyntax;
class CTamrelCategory;
class CTamrelParser;

class CBlockDefinition : public rtti::Object {
    QM_DECLARE_CLASS(CBlockDefinition)
public:
    // Ids that name no syntax the parser has accepted are skipped.
    CBlockDefinition(int id, std::string_view record, const CTamrelParser& parser);

    int GetId() const { return m_id; }
    // The category of the first begin syntax; null without one.
    const CTamrelCategory* GetCategory() const;
    int GetBeginSyntaxCount() const { return static_cast<int>(m_begin.size()); }
    const std::vector<const CLineSyntax*>& GetBeginSyntaxes() const { return m_begin; }
    const std::vector<const CLineSyntax*>& GetEndSyntaxes() const { return m_end; }

    virtual bool IsValid() const;

    // The first syntax of the list that matches the text, or null.
    const CLineSyntax* MatchBeginSyntax(std::string_view text) const;
    const CLineSyntax* MatchEndSyntax(std::string_view text) const;
    // Whether the list holds that very syntax; false for null or invalid ones.
    bool HasBeginSyntax(const CLineSyntax* syntax) const;
    bool HasEndSyntax(const CLineSyntax* syntax) const;

    // Empty without an upload syntax.
    std::string BuildUploadCommand(const std::string& name) const;

private:
    int m_id;
    std::vector<const CLineSyntax*> m_begin;
    std::vector<const CLineSyntax*> m_end;
    std::unique_ptr<CUploadSyntax> m_upload;
};
