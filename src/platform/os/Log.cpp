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
}  // namespace

void setLogSink(LogSink newSink) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

void log(LogLevel level, std::string_view category, std::string_view text) {
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(level, category, text);
        return;
    }
    if (level == LogLevel::Warning)
        std::fprintf(stderr, "quillmar.%.*s: %.*s\n", static_cast<int>(category.size()), category.data(),
                     static_cast<int>(text.size()), text.data());
}

}  // namespace os
