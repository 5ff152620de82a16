/*
 * Keeps copies of a block and a line, plus the reply line in the derived class, and tests whether
 * the line lies in a range of indices.
 */
#include "lang/TamrelContext.h"

QM_IMPLEMENT_CLASS(CTamrelContext, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CTamrelErrorContext, CTamrelContext, true, 0)

CTamrelContext::CTamrelContext() = default;

CTamrelContext::CTamrelContext(const CTamrelBlock& block, const CTamrelLine& line) : m_block(block), m_line(line) {}

// With first 3 and last 7, index 7 passes and 8 fails. A default context fails for every range, as
// its block has no definition.
bool CTamrelContext::IsLineInRange(int first, int last) const {
    const int index = m_line.GetIndex();
    return m_block.IsValid() && m_line.GetParser() && m_line.GetSyntax() && index >= 0 && first >= 0 &&
           last >= first && first <= index && index <= last;
}

CTamrelErrorContext::CTamrelErrorContext() = default;

CTamrelErrorContext::CTamrelErrorContext(const CTamrelBlock& block, const CTamrelLine& sentLine,
                                         const CTamrelLine& errorLine)
    : CTamrelContext(block, sentLine), m_errorLine(errorLine) {}
