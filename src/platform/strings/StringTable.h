#pragma once
// The program's numbered texts (cp1252), built in and overridable from the
// resource file "Res.dll" of the program directory. Texts are kept exactly as
// the program has always shown them, typos included.

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace strings {

// The built-in table.
const std::map<int, std::string>& builtIn();

// The text of a string id: the resource file's when loaded, else the built-in
// one; empty for an unknown id.
std::string get(int id);

enum class LoadResult { Loaded, Missing, Malformed };

// Loads "QMRES 1" followed by one `id=text` line per string, with the escapes
// \r \n \t \\ \xHH. Ids missing from the file keep their built-in text; unknown
// ids are ignored. A missing or malformed file leaves the built-in texts.
LoadResult loadResourceFile(const std::string& path);
// Drops whatever a resource file brought.
void unloadResourceFile();
// The resource file for the built-in table, as the build ships it.
std::string resourceFileText();

// One argument of a formatted text. Outside text (paths, station replies, file
// contents) is only ever an argument, never the format.
using Arg = std::variant<std::string, int64_t, double>;

// printf-style filling of a trusted format with typed arguments: %s, %c, %d,
// %i, %u, %x, %X, %ld, %lu, %f, %g and %% with flags, width and precision.
// A missing argument fills nothing; a kind mismatch is converted.
std::string formatText(std::string_view format, const std::vector<Arg>& args);

inline Arg toArg(std::string_view text) { return std::string(text); }
inline Arg toArg(const std::string& text) { return text; }
inline Arg toArg(const char* text) { return std::string(text ? text : ""); }
inline Arg toArg(double value) { return value; }
template <std::integral T>
Arg toArg(T value) { return static_cast<int64_t>(value); }

template <class... Args>
std::string format(int id, const Args&... args) {
    return formatText(get(id), std::vector<Arg>{toArg(args)...});
}

}  // namespace strings
