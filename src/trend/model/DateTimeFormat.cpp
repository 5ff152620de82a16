/*
 * Converts the regional short date into a strftime picture and prints times by such pictures.
 * ReadIntlSettings stores the converted picture, which callers hand back to the static Format;
 * until then it is empty and prints nothing. Format walks the picture itself and gives strftime
 * one directive at a time, so only the output of directives is converted from the locale's
 * encoding.
 */
#include "trend/model/DateTimeFormat.h"

#include <cstring>
#include <ctime>

#include "platform/codepage/Codepage.h"
#include "platform/intl/ShortDate.h"

QM_IMPLEMENT_CLASS(CDateTimeFormat, rtti::Object, true, 0)

namespace {

// Folds ASCII letters alone, so the result does not depend on the locale and other bytes pass
// unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// A single '%' would be taken by Format as the start of a directive.
void appendLiteral(std::string& out, char c) {
    if (c == '%')
        out += "%%";
    else
        out += c;
}

// The directive for a run of day, month or year letters.
const char* directive(char letter, size_t run) {
    switch (letter) {
    // One and two letters give the same directive, so "d" prints with a leading zero just as "dd"
    // does.
    case 'd': return run >= 4 ? "%A" : run == 3 ? "%a" : "%d";
    case 'm': return run >= 4 ? "%B" : run == 3 ? "%b" : "%m";
    default: return run >= 4 ? "%Y" : "%y";
    }
}

// One strftime directive on its own, so that the picture's literal bytes
// never pass through the locale's encoding.
std::string formatDirective(const std::tm& local, const std::string& directive) {
    char buffer[256];
    const size_t length = std::strftime(buffer, sizeof buffer, directive.c_str(), &local);
    // strftime returns 0 when the result is empty or does not fit, and the buffer is then
    // unspecified; going by the length yields an empty string.
    return codepage::fromLocale(std::string_view(buffer, length));
}

}  // namespace

void CDateTimeFormat::ReadIntlSettings() {
    const std::string picture = intl::shortDatePicture();
    // The limit counts characters of the regional picture; the converted one may be longer. A cut
    // inside quoted text is harmless, since ConvertDatePicture takes an unclosed quote as running
    // to the end.
    m_datePicture = ConvertDatePicture(std::string_view(picture).substr(0, kPictureLimit));
}

std::string CDateTimeFormat::ConvertDatePicture(std::string_view picture) {
    std::string out;
    size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'' || c == '"') {
            const size_t close = picture.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? picture.size() : close;
            for (size_t j = i + 1; j < end; ++j)
                appendLiteral(out, picture[j]);
            i = close == std::string_view::npos ? end : close + 1;
            continue;
        }
        const char letter = lower(c);
        if (letter != 'd' && letter != 'm' && letter != 'y') {
            appendLiteral(out, c);
            ++i;
            continue;
        }
        // "dd.MM.yyyy" is taken as runs of 2, 2 and 4 letters with the dots copied between them,
        // giving "%d.%m.%Y". Upper and lower case count as one run.
        size_t end = i;
        while (end < picture.size() && lower(picture[end]) == letter)
            ++end;
        out += directive(letter, end - i);
        i = end;
    }
    return out;
}

std::string CDateTimeFormat::Format(int64_t utcSeconds, std::string_view picture) {
    const std::time_t time = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    // Fails when the year does not fit the tm structure; the caller then gets an empty text.
    if (!localtime_r(&time, &local))
        return std::string();
    std::string out;
    size_t i = 0;
    while (i < picture.size()) {
        if (picture[i] != '%') {
            out += picture[i++];
            continue;
        }
        // '%', flags, width and an E or O modifier, then the conversion.
        size_t end = i + 1;
        while (end < picture.size() && std::strchr("_-0^#", picture[end]))
            ++end;
        while (end < picture.size() && picture[end] >= '0' && picture[end] <= '9')
            ++end;
        if (end < picture.size() && (picture[end] == 'E' || picture[end] == 'O'))
            ++end;
        if (end >= picture.size())
            break;  // a lone '%' at the end prints nothing
        // end now stands behind the conversion character, so for "%-d" the slice from i holds all
        // three characters.
        ++end;
        if (picture[end - 1] == '%')
            out += '%';
        else
            out += formatDirective(local, std::string(picture.substr(i, end - i)));
        i = end;
    }
    return out;
}
