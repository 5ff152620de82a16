/*
 * Writes each entry as one line: local time with milliseconds, a marker, then the text, flushed at
 * once. Received lines pass through visible() first, so their control bytes can't break the line;
 * notes are written as given.
 */
#include "StationLog.h"

#include <chrono>
#include <ctime>

namespace stationsim {

// A failed fopen leaves m_out null, which isOpen() reports and write() tolerates. stderr isn't
// owned, so the destructor leaves it open.
StationLog::StationLog(const std::string& path)
    : m_out(path.empty() ? stderr : std::fopen(path.c_str(), "a")), m_owned(!path.empty()) {}

StationLog::~StationLog() {
    if (m_owned && m_out)
        std::fclose(m_out);
}

void StationLog::received(std::string_view line) { write('<', visible(line)); }

void StationLog::note(std::string_view text) { write('*', text); }

void StationLog::write(char marker, std::string_view text) {
    if (!m_out)
        return;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(m_out, "%s.%03d %c %.*s\n", stamp, millis, marker, static_cast<int>(text.size()), text.data());
    std::fflush(m_out);
}

std::string visible(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        // The unsigned loop variable keeps bytes from 0x80 up positive here. ESC, 0x1B, becomes
        // <1B>.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {  // the C0 and C1 controls
            out += '<';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            out += '>';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace stationsim
