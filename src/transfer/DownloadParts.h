#pragma once
// The stretches of a document that one download sends: plain ranges of line
// indexes (a line, the selection, from the caret, the whole text) or blocks
// of the block structure, walked in order, each from its first line to its
// last. Line indexes are 0-based; -1 means no line.

#include <memory>
#include <vector>

#include "lang/TamrelBlock.h"
#include "platform/rtti/Class.h"

class CTamrelFileContent;

class CDownloadPart : public rtti::Object {
    QM_DECLARE_CLASS(CDownloadPart)
public:
    // The base has no lines and refuses both setters.
    virtual bool SetFirstLine(int line);
    virtual int GetFirstLine() const { return -1; }
    virtual bool SetLastLine(int line);
    virtual int GetLastLine() const { return -1; }
    // Both lines 0 or more, the first not after the last.
    bool IsValid() const;
    // Lines from first to last; 0 for an invalid part.
    int GetLineCount() const;
};

class CDownloadRange : public CDownloadPart {
    QM_DECLARE_CLASS(CDownloadRange)
public:
    CDownloadRange() = default;
    // Stored unchecked.
    CDownloadRange(int first, int last) : m_first(first), m_last(last) {}

    // Only 0 <= line <= the last line.
    bool SetFirstLine(int line) override;
    int GetFirstLine() const override { return m_first; }
    // Only line >= 0 and line >= the first line.
    bool SetLastLine(int line) override;
    int GetLastLine() const override { return m_last; }

private:
    int m_first = -1;
    int m_last = -1;
};

// A copy of a block taken when the part is made; later edits leave it alone.
class CDownloadBlock : public CDownloadPart {
    QM_DECLARE_CLASS(CDownloadBlock)
public:
    CDownloadBlock() = default;
    explicit CDownloadBlock(const CTamrelBlock& block) : m_block(block) {}

    const CTamrelBlock& GetBlock() const { return m_block; }
    // The begin and end line of a valid block, else -1.
    int GetFirstLine() const override;
    int GetLastLine() const override;

private:
    CTamrelBlock m_block;
};

class CDownloadParts : public rtti::Object {
    QM_DECLARE_CLASS(CDownloadParts)
public:
    CDownloadParts() = default;
    explicit CDownloadParts(const CTamrelFileContent* content) : m_content(content) {}
    ~CDownloadParts() override;
    CDownloadParts(const CDownloadParts&) = delete;
    CDownloadParts& operator=(const CDownloadParts&) = delete;

    const CTamrelFileContent* GetFileContent() const { return m_content; }

    // False for null. True when listed already (not added twice); otherwise
    // appended and owned.
    bool Add(CDownloadPart* part);
    void RemoveAll();

    int GetCount() const { return static_cast<int>(m_parts.size()); }
    // Null for an index outside the list.
    CDownloadPart* GetAt(int index) const;
    // The lines of every valid part, skipped lines included: what the
    // progress display counts to.
    int GetTotalLineCount() const;

private:
    const CTamrelFileContent* m_content = nullptr;  // not owned
    std::vector<std::unique_ptr<CDownloadPart>> m_parts;
};
