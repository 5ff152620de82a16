#pragma once
// Text at the widget boundary. Below the GUI text is cp1252 bytes; widgets use
// QString. Paths are file-system bytes and are shown through QFile::decodeName.

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/strings/StringTable.h"

namespace ui {

QString toQString(std::string_view cp1252);
// None when the text holds a character cp1252 cannot hold.
std::optional<std::string> fromQString(const QString& text);
bool isCp1252(const QString& text);

QString pathToQString(const std::string& path);
std::string pathFromQString(const QString& path);

// A path argument of ui::format: shown as the file system names it.
struct Path {
    std::string bytes;
};

namespace detail {
struct FormatArg {
    strings::Arg value;
    std::optional<std::string> path;
};
template <class T>
FormatArg formatArg(const T& value) { return {strings::toArg(value), std::nullopt}; }
inline FormatArg formatArg(const Path& path) { return {std::string(), path.bytes}; }
QString formatWith(int id, const std::vector<FormatArg>& args);
}  // namespace detail

// The string table's text of id filled printf-style with typed arguments; a
// path or any other outside text is only ever an argument, never the format.
template <class... Args>
QString format(int id, const Args&... args) {
    return detail::formatWith(id, {detail::formatArg(args)...});
}

// The plain text of a string id.
inline QString text(int id) { return toQString(strings::get(id)); }

}  // namespace ui
