#include "platform/os/Log.h"

#include <cstdio>
#include <mutex>

namespace os {

namespace {
std::mutex& sinkMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
LogSink& sink() {
    static LogSink* s = new LogSink;
    return *s;
}

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

void setLogSink(LogSink newSink) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

void log(LogLevel level, std::string_view category, std::string_view text) {
    // Log lines quote outside bytes (file values, station replies): one record
    // stays one line, and no control sequence reaches a terminal.
    const std::string line = escapeControls(text);
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(level, category, line);
        return;
    }
    if (level == LogLevel::Warning)
        std::fprintf(stderr, "quillmar.%.*s: %s\n", static_cast<int>(category.size()), category.data(), line.c_str());
}

}  // namespace os
