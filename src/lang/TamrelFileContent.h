#pragma once
// The block structure of a text: its blocks in ascending order of their begin
// line. Build derives it from a whole text; Append extends it by one more line
// at the end of the text (uploads and content listings).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lang/TamrelBlock.h"
#include "platform/rtti/Class.h"

class CTamrelParser;

namespace lang {

// The lines a full build reads, first to last. GetLine replaces the text in
// the buffer it is given; the build hands the same buffer to every call, so a
// source that fills it in place costs no allocation per line. A line may
// still end in its line break ("\r" or "\r\n"): classification trims it.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual int GetLineCount() const = 0;
    virtual void GetLine(int index, std::string& text) const = 0;
};

// The lines of a list of texts, which must outlive the source: a temporary
// list is refused, since the source would keep a dangling reference.
class StringListSource : public LineSource {
public:
    explicit StringListSource(const std::vector<std::string>& lines) : m_lines(lines) {}
    explicit StringListSource(const std::vector<std::string>&& lines) = delete;
    int GetLineCount() const override { return static_cast<int>(m_lines.size()); }
    void GetLine(int index, std::string& text) const override { text = m_lines[static_cast<size_t>(index)]; }

private:
    const std::vector<std::string>& m_lines;
};

}  // namespace lang

class CTamrelFileContent : public rtti::Object {
    QM_DECLARE_CLASS(CTamrelFileContent)
public:
    // Iteration in list order: while (pos) block = GetNext(pos);
    using Position = std::optional<size_t>;

    CTamrelFileContent();
    ~CTamrelFileContent() override;
    CTamrelFileContent(const CTamrelFileContent&) = delete;
    CTamrelFileContent& operator=(const CTamrelFileContent&) = delete;

    // Replaces the structure with the blocks of the whole text. A block ends
    // at the first line it does not take, or, with that line, at a line of
    // category 2; lines outside blocks are not recorded.
    void Build(const CTamrelParser& parser, const lang::LineSource& lines);

    // Classifies one more line at the end of the text and puts it into the
    // last block or a new one; a line of category 2 closes nothing here.
    // Answers the block that now holds the line, or the last block (null when
    // there is none). *added (when given) tells whether a block was added, or
    // an earlier block without definition was restarted as a valid block.
    CTamrelBlock* Append(const CTamrelParser& parser, int index, const std::string& text, bool* added);

    // Takes ownership; false only for null. A block of the list is first taken
    // out, so adding it again moves it into order. Blocks of equal begin index
    // keep the order in which they were added.
    bool AddBlock(CTamrelBlock* block);
    void RemoveAll();

    // The first block with begin index <= index <= end index, or null.
    CTamrelBlock* FindBlockAt(int index) const;
    CTamrelBlock* GetLastBlock() const;
    // The blocks of the block's name (exact comparison), nearest begin line
    // first, equal distances in list order; false when none has the name.
    bool FindBlocksByName(const CTamrelBlock& block, std::vector<CTamrelBlock*>& list) const;

    int GetCount() const { return static_cast<int>(m_blocks.size()); }
    Position GetHeadPosition() const;
    CTamrelBlock* GetNext(Position& position) const;

private:
    void Insert(std::unique_ptr<CTamrelBlock> block);

    std::vector<std::unique_ptr<CTamrelBlock>> m_blocks;
};
