#pragma once
// Diagnostics of the Qt-free libraries. The application routes them into Qt
// logging ("quillmar.<folder>"); without a sink, warnings go to stderr and
// debug lines are dropped.

#include <functional>
#include <string>
#include <string_view>

namespace os {

enum class LogLevel { Debug, Info, Warning };

using LogSink = std::function<void(LogLevel, std::string_view category, std::string_view text)>;

void setLogSink(LogSink sink);
// Control characters of the text (0x00-0x1F, 0x7F) reach the sink as \xHH.
void log(LogLevel level, std::string_view category, std::string_view text);

inline void logDebug(std::string_view category, std::string_view text) { log(LogLevel::Debug, category, text); }
inline void logWarning(std::string_view category, std::string_view text) { log(LogLevel::Warning, category, text); }

}  // namespace os
