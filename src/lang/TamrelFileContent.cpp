#include "lang/TamrelFileContent.h"

#include <algorithm>
#include <cstdlib>

#include "lang/TamrelParser.h"

QM_IMPLEMENT_CLASS(CTamrelFileContent, rtti::Object, true, 0)

CTamrelFileContent::CTamrelFileContent() = default;

CTamrelFileContent::~CTamrelFileContent() = default;

void CTamrelFileContent::Build(const CTamrelParser& parser, const lang::LineSource& lines) {
    RemoveAll();
    // One working line and block serve the whole text: their buffers are
    // reused from line to line, and only finished blocks are copied.
    CTamrelLine line(&parser, -1, std::string());
    CTamrelBlock block;
    std::string text;
    const int count = lines.GetLineCount();
    for (int index = 0; index < count; ++index) {
        lines.GetLine(index, text);
        line.SetLine(index, text);
        line.Classify(&block);
        if (block.IsValid()) {
            if (block.IsEndLine(line)) {
                block.SetEndLine(line);
                if (line.HasCategory(ReservedCategoryId::BlockEnd)) {
                    Insert(std::make_unique<CTamrelBlock>(block));
                    block.Reset();
                }
                continue;
            }
            Insert(std::make_unique<CTamrelBlock>(block));
            block.Reset();
        }
        // The line starts a block when its syntax begins one, classified as
        // it was with the old block's definition.
        if (const CBlockDefinition* definition = parser.FindBlockDefinition(line.GetSyntax()))
            block.Start(line, definition);
    }
    if (block.IsValid())
        Insert(std::make_unique<CTamrelBlock>(block));
}

CTamrelBlock* CTamrelFileContent::Append(const CTamrelParser& parser, int index, const std::string& text, bool* added) {
    if (added)
        *added = false;
    CTamrelLine line(&parser, index, text);
    CTamrelBlock* last = GetLastBlock();
    if (last && last->IsValid()) {
        line.Classify(last);
        if (last->IsEndLine(line)) {
            last->SetEndLine(line);
            return last;
        }
    } else {
        line.Classify(nullptr);
    }
    const CBlockDefinition* definition = parser.FindBlockDefinition(line.GetSyntax());
    if (last && !last->IsValid()) {
        if (!definition)
            return last;
        // A restart makes a valid block where there was none: announced like
        // a new one, so that views which skip invalid blocks show it.
        last->Start(line, definition);
    } else {
        if (!last && !definition)
            return nullptr;
        // After a valid block, the new block is added even without definition.
        auto block = std::make_unique<CTamrelBlock>(line, definition);
        last = block.get();
        Insert(std::move(block));
    }
    if (added)
        *added = true;
    return last;
}

bool CTamrelFileContent::AddBlock(CTamrelBlock* block) {
    if (!block)
        return false;
    std::unique_ptr<CTamrelBlock> owned(block);
    auto held = std::find_if(m_blocks.begin(), m_blocks.end(),
                             [block](const std::unique_ptr<CTamrelBlock>& entry) { return entry.get() == block; });
    if (held != m_blocks.end()) {
        held->release();
        m_blocks.erase(held);
    }
    Insert(std::move(owned));
    return true;
}

void CTamrelFileContent::RemoveAll() { m_blocks.clear(); }

CTamrelBlock* CTamrelFileContent::FindBlockAt(int index) const {
    for (const auto& block : m_blocks)
        if (block->GetBeginIndex() <= index && index <= block->GetEndIndex())
            return block.get();
    return nullptr;
}

CTamrelBlock* CTamrelFileContent::GetLastBlock() const { return m_blocks.empty() ? nullptr : m_blocks.back().get(); }

bool CTamrelFileContent::FindBlocksByName(const CTamrelBlock& block, std::vector<CTamrelBlock*>& list) const {
    list.clear();
    for (const auto& candidate : m_blocks)
        if (candidate->GetName() == block.GetName())
            list.push_back(candidate.get());
    const int begin = block.GetBeginIndex();
    auto distance = [begin](const CTamrelBlock* b) { return std::abs(static_cast<long long>(b->GetBeginIndex()) - begin); };
    std::stable_sort(list.begin(), list.end(),
                     [&](const CTamrelBlock* a, const CTamrelBlock* b) { return distance(a) < distance(b); });
    return !list.empty();
}

CTamrelFileContent::Position CTamrelFileContent::GetHeadPosition() const {
    return m_blocks.empty() ? Position() : Position(0);
}

CTamrelBlock* CTamrelFileContent::GetNext(Position& position) const {
    if (!position || *position >= m_blocks.size()) {
        position.reset();
        return nullptr;
    }
    CTamrelBlock* block = m_blocks[*position].get();
    if (++*position == m_blocks.size())
        position.reset();
    return block;
}

void CTamrelFileContent::Insert(std::unique_ptr<CTamrelBlock> block) {
    // From the tail: a full build appends, so this is one comparison per block.
    const int begin = block->GetBeginIndex();
    auto after = std::find_if(m_blocks.rbegin(), m_blocks.rend(), [begin](const std::unique_ptr<CTamrelBlock>& entry) {
        return entry->GetBeginIndex() <= begin;
    });
    m_blocks.insert(after.base(), std::move(block));
}
