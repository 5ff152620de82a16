/*
 * Keeps the numbered texts in two layers and fills printf-style formats. A lookup tries the
 * overrides first and falls back to the constant built-in table; loading a resource file replaces
 * the whole override layer at once, and unloading empties it. The overrides are shared state
 * behind one mutex, while the built-in table needs no lock because nothing changes it.
 * resourceFileText writes the same line format that loadResourceFile reads, so escape and unescape
 * must stay inverse to each other. formatText works on its arguments alone and touches neither
 * layer.
 */
#include "platform/strings/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <mutex>
#include <sstream>

namespace strings {

namespace {

// Each subsystem keeps its texts in a file of its own.
const std::map<int, std::string> kBuiltIn = {
#include "texts/app.inc"
#include "texts/base.inc"
#include "texts/comm.inc"
#include "texts/config.inc"
#include "texts/editor.inc"
#include "texts/lang.inc"
#include "texts/port.inc"
#include "texts/terminal.inc"
#include "texts/textdoc.inc"
#include "texts/transfer.inc"
#include "texts/trend.inc"
#include "texts/ui.inc"
};

struct Overrides {
    std::mutex mutex;
    std::map<int, std::string> texts;
};

Overrides& overrides() {
    // Created on first use and never destroyed, so the mutex and the map stay valid while static
    // objects are torn down.
    static Overrides* instance = new Overrides;
    return *instance;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Returns false on an unknown or cut-off escape and may then leave out partly filled, so callers
// must test the result before using it. "\x41" becomes "A".
bool unescape(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= in.size())
            return false;
        switch (in[i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            if (i + 2 >= in.size())
                return false;
            int hi = hexDigit(in[i + 1]);
            int lo = hexDigit(in[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

std::string escape(std::string_view in) {
    std::string out;
    for (unsigned char c : in) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            // Bytes from 0x80 up pass unchanged; c is unsigned, otherwise they would compare below
            // 0x20 where char is signed.
            if (c < 0x20 || c == 0x7F) {
                char buf[5];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

const char* flagsAllowed(char conversion) {
    switch (conversion) {
    case 'd':
    case 'i': return "-+ 0";
    case 'u': return "-0";
    case 'x':
    case 'X': return "-#0";
    case 'f':
    case 'g': return "-+ #0";
    default: return "-";
    }
}

long long saturatedInt(double value) {
    if (std::isnan(value))
        return 0;
    // Converting an out-of-range double to an integer is undefined, so the ends are handled first.
    // The maximum, 2^63 - 1, rounds up to 2^63 as a double, which is why equality must also
    // saturate.
    if (value <= static_cast<double>(std::numeric_limits<long long>::min()))
        return std::numeric_limits<long long>::min();
    if (value >= static_cast<double>(std::numeric_limits<long long>::max()))
        return std::numeric_limits<long long>::max();
    return static_cast<long long>(value);
}

}  // namespace

const std::map<int, std::string>& builtIn() { return kBuiltIn; }

std::string get(int id) {
    {
        // The text is copied while the lock is held, since a reload on another thread may replace
        // the map right after.
        Overrides& o = overrides();
        std::lock_guard lock(o.mutex);
        auto it = o.texts.find(id);
        if (it != o.texts.end())
            return it->second;
    }
    auto it = kBuiltIn.find(id);
    return it == kBuiltIn.end() ? std::string() : it->second;
}

LoadResult loadResourceFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return LoadResult::Missing;
    std::string line;
    if (!std::getline(file, line))
        return LoadResult::Malformed;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line != "QMRES 1")
        return LoadResult::Malformed;

    // Collected aside and moved in at the end, so readers never see a half-loaded set and an
    // earlier return leaves the present overrides in place.
    std::map<int, std::string> texts;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        int id = 0;
        bool digits = true;
        for (size_t i = 0; i < eq; ++i) {
            // The bound is tested before multiplying: at most 100000000 * 10 + 9 = 1000000009
            // reaches id, which fits a 32-bit int.
            if (line[i] < '0' || line[i] > '9' || id > 100000000) {
                digits = false;
                break;
            }
            id = id * 10 + (line[i] - '0');
        }
        std::string text;
        // A bad line costs only itself, and the rest of the file still loads. When an id is
        // repeated, its last valid line wins.
        if (!digits || !kBuiltIn.count(id) || !unescape(std::string_view(line).substr(eq + 1), text))
            continue;
        texts[id] = std::move(text);
    }
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    o.texts = std::move(texts);
    return LoadResult::Loaded;
}

void unloadResourceFile() {
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    o.texts.clear();
}

std::string resourceFileText() {
    std::ostringstream out;
    out << "QMRES 1\n";
    for (const auto& [id, text] : kBuiltIn)
        out << id << '=' << escape(text) << '\n';
    return out.str();
}

// Scans the format once. Each conversion is rebuilt as a new spec from checked parts and given to
// snprintf with a value converted to the type that spec expects, so the argument's own type never
// has to match the letter in the format. An unrecognized conversion is copied out as written and
// uses up no argument.
std::string formatText(std::string_view format, const std::vector<Arg>& args) {
    constexpr size_t kMaxFieldWidth = 1024;
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        std::string flags;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            flags += format[i++];
        // Widths and precisions come from the resource file too: a huge one
        // would ask for gigabytes, so each is held to a line's worth.
        auto number = [&]() {
            // Digits past the limit are still consumed: 99999 runs through 9, 99, 999, 1024, 1024.
            size_t value = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                value = std::min(value * 10 + static_cast<size_t>(format[i++] - '0'), kMaxFieldWidth);
            return value;
        };
        std::string width, precision;
        // Leading zeros were already taken as flags: "%05d" has the flag "0" and the width 5.
        if (i < format.size() && format[i] >= '0' && format[i] <= '9')
            width = std::to_string(number());
        if (i < format.size() && format[i] == '.') {
            ++i;
            // A dot without digits becomes ".0", which is also what C takes it to mean.
            precision = "." + std::to_string(number());
        }
        // Length modifiers are dropped because the rebuilt spec brings its own: integers are
        // widened and printed with ll.
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h'))
            ++i;
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        char conv = format[i];
        if (std::string_view("sdiuxXcfg").find(conv) == std::string_view::npos) {
            out.append(format.substr(start, i - start + 1));
            continue;
        }
        if (next >= args.size())
            continue;
        const Arg& arg = args[next++];
        // Only what the C library defines for the conversion: no '#' on a text,
        // no precision on a character.
        std::string spec = "%";
        for (char flag : flags)
            if (std::string_view(flagsAllowed(conv)).find(flag) != std::string_view::npos)
                spec += flag;
        spec += width;
        if (conv != 'c')
            spec += precision;
        auto asInt = [&]() -> long long {
            if (auto p = std::get_if<int64_t>(&arg))
                return *p;
            if (auto d = std::get_if<double>(&arg))
                return saturatedInt(*d);
            return std::strtoll(std::get<std::string>(arg).c_str(), nullptr, 10);
        };
        auto asDouble = [&]() -> double {
            if (auto d = std::get_if<double>(&arg))
                return *d;
            if (auto p = std::get_if<int64_t>(&arg))
                return static_cast<double>(*p);
            return std::atof(std::get<std::string>(arg).c_str());
        };
        auto asText = [&]() -> std::string {
            if (auto s = std::get_if<std::string>(&arg))
                return *s;
            if (auto p = std::get_if<int64_t>(&arg))
                return std::to_string(*p);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", std::get<double>(arg));
            return buf;
        };
        std::vector<char> buf(64);
        auto print = [&](auto value, const std::string& f) {
            // snprintf returns the full length without the null, so a result of 64 or more did not
            // fit and is printed again into a buffer of n + 1. Appending by length keeps a null
            // byte that %c may produce.
            int n = std::snprintf(buf.data(), buf.size(), f.c_str(), value);
            if (n >= static_cast<int>(buf.size())) {
                buf.resize(static_cast<size_t>(n) + 1);
                n = std::snprintf(buf.data(), buf.size(), f.c_str(), value);
            }
            if (n > 0)
                out.append(buf.data(), static_cast<size_t>(n));
        };
        switch (conv) {
        case 's': print(asText().c_str(), spec + "s"); break;
        case 'c': print(static_cast<int>(static_cast<unsigned char>(asInt())), spec + "c"); break;
        case 'd':
        case 'i': print(asInt(), spec + "lld"); break;
        // Cut to 32 bits before widening, so -1 shows as 4294967295 and not as a 64-bit value.
        case 'u': print(static_cast<unsigned long long>(static_cast<uint32_t>(asInt())), spec + "llu"); break;
        case 'x':
        case 'X': print(static_cast<unsigned long long>(static_cast<uint32_t>(asInt())), spec + "ll" + conv); break;
        case 'f':
        case 'g': print(asDouble(), spec + conv); break;
        }
    }
    return out;
}

}  // namespace strings
