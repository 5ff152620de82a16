#pragma once
// A named run of lines that a block definition describes: from the line of a
// begin syntax to its last line. The name is the begin line's significant
// text. A block without definition is not valid. Blocks are values.

#include <string>

#include "lang/TamrelLine.h"
#include "platform/rtti/Class.h"

class CBlockDefinition;
class CTamrelCategory;

class CTamrelBlock : public rtti::Object {
    QM_DECLARE_CLASS(CTamrelBlock)
public:
    // An empty block (see Reset).
    CTamrelBlock();
    // A one-line block.
    CTamrelBlock(const CTamrelLine& line, const CBlockDefinition* definition);

    void Start(const CTamrelLine& line, const CBlockDefinition* definition);
    // No definition, an empty begin and end line, no name.
    virtual void Reset();
    virtual bool IsValid() const;

    // Non-const access lets a context move the lines to new indices.
    const CTamrelLine& GetBeginLine() const { return m_begin; }
    CTamrelLine& GetBeginLine() { return m_begin; }
    const CTamrelLine& GetEndLine() const { return m_end; }
    CTamrelLine& GetEndLine() { return m_end; }
    int GetBeginIndex() const { return m_begin.GetIndex(); }
    int GetEndIndex() const { return m_end.GetIndex(); }
    void SetEndLine(const CTamrelLine& line) { m_end = line; }

    const CBlockDefinition* GetDefinition() const { return m_definition; }
    // The definition's category; null without definition.
    const CTamrelCategory* GetCategory() const;
    const std::string& GetName() const { return m_name; }
    // The begin line trimmed, as block lists show it.
    std::string GetBeginLineText() const;

    // Whether the classified line continues the block as its new last line:
    // its syntax must be an end syntax of the definition; then a line of
    // another category than the begin line's, any line of a block of
    // category 0, or a line whose significant text is the block name.
    bool IsEndLine(const CTamrelLine& line) const;

    // The statement that asks the station for this block; empty when the
    // definition has no upload syntax.
    std::string GetUploadCommand() const;

private:
    const CBlockDefinition* m_definition = nullptr;
    CTamrelLine m_begin;
    CTamrelLine m_end;
    std::string m_name;
};
