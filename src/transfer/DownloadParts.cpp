/*
 * Describes what a download sends as a list of parts, each giving a first and a last line. Ranges
 * hold their own limits, blocks take them from their copied block, and IsValid and GetLineCount
 * work on either through the virtual getters. The list owns its parts and adds up their lines.
 */
#include "transfer/DownloadParts.h"

#include <algorithm>

QM_IMPLEMENT_CLASS(CDownloadPart, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CDownloadRange, CDownloadPart, true, 0)
QM_IMPLEMENT_CLASS(CDownloadBlock, CDownloadPart, true, 0)
QM_IMPLEMENT_CLASS(CDownloadParts, rtti::Object, true, 0)

bool CDownloadPart::SetFirstLine(int) { return false; }

bool CDownloadPart::SetLastLine(int) { return false; }

bool CDownloadPart::IsValid() const {
    const int first = GetFirstLine();
    const int last = GetLastLine();
    return first >= 0 && last >= 0 && first <= last;
}

int CDownloadPart::GetLineCount() const { return IsValid() ? GetLastLine() - GetFirstLine() + 1 : 0; }

// On a default range the last line is -1, which refuses every first line, so SetLastLine must come
// first: last 5, then first 2, gives 2..5.
bool CDownloadRange::SetFirstLine(int line) {
    if (line < 0 || line > m_last)
        return false;
    m_first = line;
    return true;
}

bool CDownloadRange::SetLastLine(int line) {
    if (line < 0 || line < m_first)
        return false;
    m_last = line;
    return true;
}

int CDownloadBlock::GetFirstLine() const { return m_block.IsValid() ? m_block.GetBeginIndex() : -1; }

int CDownloadBlock::GetLastLine() const { return m_block.IsValid() ? m_block.GetEndIndex() : -1; }

CDownloadParts::~CDownloadParts() = default;

bool CDownloadParts::Add(CDownloadPart* part) {
    if (!part)
        return false;
    // Compares pointers, not line ranges: owning the same part twice would delete it twice.
    if (std::none_of(m_parts.begin(), m_parts.end(), [part](const auto& listed) { return listed.get() == part; }))
        m_parts.emplace_back(part);
    return true;
}

void CDownloadParts::RemoveAll() { m_parts.clear(); }

CDownloadPart* CDownloadParts::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_parts[static_cast<size_t>(index)].get() : nullptr;
}

int CDownloadParts::GetTotalLineCount() const {
    int total = 0;
    for (const auto& part : m_parts)
        total += part->GetLineCount();
    return total;
}
