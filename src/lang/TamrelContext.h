#pragma once
// Where in a document a transfer error happened: copies of the block and of
// the line being sent, and for a station error also the station's reply line.
// The document moves the copies to new indices after an edit.

#include "lang/TamrelBlock.h"
#include "lang/TamrelLine.h"
#include "platform/rtti/Class.h"

class CTamrelContext : public rtti::Object {
    QM_DECLARE_CLASS(CTamrelContext)
public:
    // An empty block (not valid) and an empty line (index -1).
    CTamrelContext();
    CTamrelContext(const CTamrelBlock& block, const CTamrelLine& line);

    CTamrelBlock& GetBlock() { return m_block; }
    const CTamrelBlock& GetBlock() const { return m_block; }
    CTamrelLine& GetLine() { return m_line; }
    const CTamrelLine& GetLine() const { return m_line; }
    const CTamrelLine& GetBlockBeginLine() const { return m_block.GetBeginLine(); }

    // A valid block, a classified line of index 0 or more, and
    // 0 <= first <= index <= last.
    bool IsLineInRange(int first, int last) const;

private:
    CTamrelBlock m_block;
    CTamrelLine m_line;
};

class CTamrelErrorContext : public CTamrelContext {
    QM_DECLARE_CLASS(CTamrelErrorContext)
public:
    CTamrelErrorContext();
    CTamrelErrorContext(const CTamrelBlock& block, const CTamrelLine& sentLine, const CTamrelLine& errorLine);

    // The reply line that was recognised as a station error.
    const CTamrelLine& GetErrorLine() const { return m_errorLine; }

private:
    CTamrelLine m_errorLine;
};
