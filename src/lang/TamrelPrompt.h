#pragma once
// The line syntaxes whose lines begin with a station prompt, which
// CTamrelLine::StripPrompt removes from received lines. Record: categoryId,
// syntaxId, syntaxId, ...

#include <string_view>
#include <vector>

#include "platform/rtti/Class.h"

class CLineSyntax;
class CTamrelCategory;
class CTamrelParser;

class CTamrelPrompt : public rtti::Object {
    QM_DECLARE_CLASS(CTamrelPrompt)
public:
    // Ids that name no syntax the parser has accepted are skipped.
    CTamrelPrompt(int id, std::string_view record, const CTamrelParser& parser);

    int GetId() const { return m_id; }
    // Kept from the record; no operation uses it.
    const CTamrelCategory* GetCategory() const { return m_category; }
    const std::vector<const CLineSyntax*>& GetSyntaxes() const { return m_syntaxes; }

    virtual bool IsValid() const;

    // Ignores null and syntaxes held already.
    void AddSyntax(const CLineSyntax* syntax);
    bool HasSyntax(const CLineSyntax* syntax) const;

private:
    int m_id;
    const CTamrelCategory* m_category = nullptr;
    std::vector<const CLineSyntax*> m_syntaxes;
};
