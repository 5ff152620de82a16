/*
 * Tracks a named run of lines that grows as classified lines are offered to it. Start sets both
 * ends to the begin line; the caller then asks IsEndLine about each following line and stores an
 * accepted one with SetEndLine. Without a definition the block accepts no line and has neither
 * category nor upload command.
 */
#include "lang/TamrelBlock.h"

#include "lang/BlockDefinition.h"
#include "lang/LineSyntax.h"
#include "lang/TamrelCategory.h"

QM_IMPLEMENT_CLASS(CTamrelBlock, rtti::Object, true, 0)

CTamrelBlock::CTamrelBlock() { CTamrelBlock::Reset(); }

CTamrelBlock::CTamrelBlock(const CTamrelLine& line, const CBlockDefinition* definition) { Start(line, definition); }

void CTamrelBlock::Start(const CTamrelLine& line, const CBlockDefinition* definition) {
    m_definition = definition;
    m_begin = line;
    m_end = line;
    // The line must be classified before Start: without a syntax, its whole stored text would
    // become the name.
    m_name = line.GetSignificantText();
}

void CTamrelBlock::Reset() {
    m_definition = nullptr;
    m_begin = CTamrelLine();
    m_end = m_begin;
    m_name.clear();
}

bool CTamrelBlock::IsValid() const { return m_definition != nullptr; }

const CTamrelCategory* CTamrelBlock::GetCategory() const {
    return m_definition ? m_definition->GetCategory() : nullptr;
}

std::string CTamrelBlock::GetBeginLineText() const { return m_begin.GetTrimmedText(); }

bool CTamrelBlock::IsEndLine(const CTamrelLine& line) const {
    const CLineSyntax* beginSyntax = m_begin.GetSyntax();
    if (!m_definition || !beginSyntax)
        return false;
    if (!m_definition->HasEndSyntax(line.GetSyntax()))
        return false;
    // Names are compared only within the begin line's category: in block 12, a line of that
    // category naming 13 is refused, while an end syntax of another category needs no name.
    if (line.GetSyntax()->GetCategory() != beginSyntax->GetCategory())
        return true;
    const CTamrelCategory* category = m_definition->GetCategory();
    if (category && category->Is(ReservedCategoryId::NoNameCheck))
        return true;
    return line.GetSignificantText() == m_name;
}

std::string CTamrelBlock::GetUploadCommand() const {
    return m_definition ? m_definition->BuildUploadCommand(m_name) : std::string();
}
