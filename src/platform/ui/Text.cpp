/*
 * Converts between cp1252 bytes, file-system path bytes and QString, and fills string-table texts
 * with arguments. Each cp1252 byte becomes one QChar; the way back is all or nothing, giving no
 * result if a single character does not fit. Paths take a separate route through QFile.
 */
#include "platform/ui/Text.h"

#include <QFile>

#include "platform/codepage/Codepage.h"

namespace ui {

QString toQString(std::string_view cp1252) {
    QString out;
    out.reserve(qsizetype(cp1252.size()));
    // Unsigned, as bytes from 0x80 up would be negative where char is signed.
    for (unsigned char byte : cp1252)
        out += QChar(char16_t(codepage::toUnicode(byte)));
    return out;
}

std::optional<std::string> fromQString(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar c : text) {
        // A surrogate is half of a character above U+FFFF, which cp1252 cannot hold.
        auto byte = c.isSurrogate() ? std::nullopt : codepage::fromUnicode(c.unicode());
        if (!byte)
            return std::nullopt;
        out += char(*byte);
    }
    return out;
}

bool isCp1252(const QString& text) {
    for (QChar c : text)
        if (c.isSurrogate() || !codepage::fromUnicode(c.unicode()))
            return false;
    return true;
}

QString pathToQString(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string pathFromQString(const QString& path) { return QFile::encodeName(path).toStdString(); }

namespace detail {

QString formatWith(int id, const std::vector<FormatArg>& args) {
    // Paths may hold characters cp1252 lacks, so they enter as markers and are
    // put in after the conversion.
    std::vector<strings::Arg> values;
    std::vector<std::pair<QString, QString>> paths;
    for (const FormatArg& arg : args) {
        if (!arg.path) {
            values.push_back(arg.value);
            continue;
        }
        // The closing \x01 keeps marker 1 from matching the start of marker 10. The marker takes
        // the path's place among the arguments, so their order is unchanged.
        std::string marker = "\x01path" + std::to_string(paths.size()) + "\x01";
        values.push_back(marker);
        paths.emplace_back(toQString(marker), pathToQString(*arg.path));
    }
    QString result = toQString(strings::formatText(strings::get(id), values));
    for (const auto& [marker, path] : paths)
        result.replace(marker, path);
    return result;
}

}  // namespace detail

}  // namespace ui
