#pragma once
// The station's program memory: the lines downloaded between the pre- and
// post-download statements, kept as blocks and loose lines. A block is either
// a begin line up to its end line (PROGRAM 12 ... END) or a run of lines of
// the same name (PARAM motor ...). Its name is the first two words of its
// first line; a block downloaded again replaces the stored one of that name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StationConfig.h"

namespace stationsim {

class ProgramStore {
public:
    explicit ProgramStore(const Statements& statements);

    // A download starts; an earlier one that broke off inside a block loses
    // that block.
    void beginDownload();
    void store(std::string line);
    // A block still open at the end is kept as it is.
    void endDownload();

    std::vector<std::string> listAll() const;
    // The lines of the block of that name (case-insensitive).
    std::optional<std::vector<std::string>> listBlock(std::string_view name) const;
    // The first line of every block.
    std::vector<std::string> directory() const;
    // Bytes in use: every line with its line end.
    size_t bytesUsed() const;

private:
    enum class Kind { Loose, UntilEnd, Run };
    struct Entry {
        Kind kind;
        std::string name;
        std::vector<std::string> lines;
    };

    Kind kindOf(std::string_view line) const;
    void commitOpenBlock();
    std::optional<size_t> findBlock(std::string_view name) const;

    const Statements& m_statements;
    std::vector<Entry> m_entries;
    std::optional<Entry> m_openBlock;
};

}  // namespace stationsim
