#pragma once
// The simulator's log: every received line and every notable event, one
// time-stamped line each, flushed at once.

#include <cstdio>
#include <string>
#include <string_view>

namespace stationsim {

class StationLog {
public:
    // Appends to the file; an empty path logs to stderr.
    explicit StationLog(const std::string& path);
    ~StationLog();
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    bool isOpen() const { return m_out != nullptr; }

    // "< " and the line, control bytes shown as <hh>.
    void received(std::string_view line);
    // "* " and the text.
    void note(std::string_view text);

private:
    void write(char marker, std::string_view text);

    FILE* m_out;
    bool m_owned;
};

// The bytes with control bytes and DEL shown as <hh>.
std::string visible(std::string_view bytes);

}  // namespace stationsim
