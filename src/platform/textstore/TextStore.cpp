#include "platform/textstore/TextStore.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <vector>

#include "platform/codepage/Codepage.h"
#include "platform/ui/Text.h"

namespace textstore {

namespace {

// About 50 ms of work for the document between two reports of a large load.
constexpr qsizetype kLoadPiece = 512 * 1024;

// What a line of the text was read with. A record file ends its lines with
// CR CR LF (its lines written in text mode with their CR LF); that is one
// break, written back as it was read. Every other break is written as CR LF.
enum LineEnd : int { Unread = -1, CrLf = 0, CrCrLf = 1 };

struct Decoded {
    QString text;  // '\n' for every line break
    std::vector<int> crCrLfLines;  // the lines, in order, whose break was CR CR LF
};

Decoded decode(std::string_view bytes) {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> unicode{};
        for (int byte = 0; byte < 256; ++byte)
            unicode[size_t(byte)] = char16_t(codepage::toUnicode(static_cast<unsigned char>(byte)));
        return unicode;
    }();
    Decoded decoded;
    QString& text = decoded.text;
    text = QString(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const size_t size = bytes.size();
    int line = 0;
    for (size_t i = 0; i < size; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            if (i + 2 < size && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
                decoded.crCrLfLines.push_back(line);
                i += 2;
            } else if (i + 1 < size && bytes[i + 1] == '\n') {
                ++i;
            }
            *out++ = u'\n';
            ++line;
        } else if (byte == '\n') {
            *out++ = u'\n';
            ++line;
        } else {
            *out++ = table[byte];
        }
    }
    text.truncate(qsizetype(out - reinterpret_cast<char16_t*>(text.data())));
    return decoded;
}

// Marks the line ends when the text has a CR CR LF break; a text without one
// keeps no marks and is written with CR LF throughout. The last line, which
// has no break, is marked as the line above it: a line that takes its place
// (lines joined, everything replaced) ends as the text's lines did.
void markLineEnds(QTextDocument& document, const std::vector<int>& crCrLfLines) {
    if (crCrLfLines.empty())
        return;
    auto next = crCrLfLines.begin();
    int end = CrLf;
    int line = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++line) {
        if (block.next().isValid()) {
            const bool crCrLf = next != crCrLfLines.end() && *next == line;
            if (crCrLf)
                ++next;
            end = crCrLf ? CrCrLf : CrLf;
        }
        block.setUserState(end);
    }
}

std::string toBytes(const QString& text) {
    if (std::optional<std::string> bytes = ui::fromQString(text))
        return std::move(*bytes);
    return codepage::fromUtf8Lossy(text.toStdString());
}

}  // namespace

TextStore::TextStore() : m_document(std::make_unique<QTextDocument>()) {
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document.get()));
    m_document->setDocumentMargin(2);
}

TextStore::~TextStore() = default;

bool TextStore::setBytes(std::string_view bytes, const LoadProgress& progress) {
    const Decoded decoded = decode(bytes);
    const QString& text = decoded.text;
    m_document->setUndoRedoEnabled(false);
    bool complete = true;
    if (!progress || text.size() <= kLoadPiece) {
        m_document->setPlainText(text);
    } else {
        m_document->clear();
        QTextCursor end(m_document.get());
        for (qsizetype start = 0; start < text.size();) {
            // Pieces end after a line break, so every line goes in whole.
            qsizetype stop = text.indexOf(QLatin1Char('\n'), std::min(start + kLoadPiece, text.size() - 1));
            stop = stop < 0 ? text.size() : stop + 1;
            end.insertText(text.sliced(start, stop - start));
            start = stop;
            if (!progress(double(start) / double(text.size()))) {
                m_document->clear();
                complete = false;
                break;
            }
        }
    }
    if (complete)
        markLineEnds(*m_document, decoded.crCrLfLines);
    m_document->setUndoRedoEnabled(true);
    m_document->setModified(false);
    return complete;
}

std::string TextStore::bytes() const {
    // A line made since the text was read ends as the line above it does;
    // above the first line read, as that line does.
    int end = CrLf;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        if (block.userState() != Unread) {
            end = block.userState();
            break;
        }
    std::string out;
    for (QTextBlock block = m_document->begin(); block.isValid();) {
        out += toBytes(block.text());
        if (block.userState() != Unread)
            end = block.userState();
        block = block.next();
        if (block.isValid())
            out += end == CrCrLf ? "\r\r\n" : "\r\n";
    }
    return out;
}

int TextStore::lineCount() const { return m_document->blockCount(); }

std::string TextStore::lineText(int index) const {
    QTextBlock block = m_document->findBlockByNumber(index);
    if (!block.isValid())
        return std::string();
    return toBytes(block.text());
}

int TextStore::length() const { return m_document->characterCount() - 1; }

int TextStore::lineOfPosition(int position) const { return m_document->findBlock(position).blockNumber(); }

int TextStore::positionOfLine(int line) const {
    QTextBlock block = m_document->findBlockByNumber(line);
    return block.isValid() ? block.position() : length();
}

QString TextStore::textRange(int start, int end) const {
    QTextCursor cursor(m_document.get());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return normalizeBreaks(cursor.selectedText());
}

void TextStore::replaceWithoutUndo(int start, int end, const QString& text) {
    bool wasEnabled = m_document->isUndoRedoEnabled();
    m_document->setUndoRedoEnabled(false);
    QTextCursor cursor(m_document.get());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    m_document->setUndoRedoEnabled(wasEnabled);
}

QString normalizeBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace textstore
