#include "platform/textstore/TextStore.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <array>

#include "platform/codepage/Codepage.h"
#include "platform/ui/Text.h"

namespace textstore {

namespace {

// About 50 ms of work for the document between two reports of a large load.
constexpr qsizetype kLoadPiece = 512 * 1024;

// The bytes as text, with '\n' for every line break.
QString decode(std::string_view bytes) {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> unicode{};
        for (int byte = 0; byte < 256; ++byte)
            unicode[size_t(byte)] = char16_t(codepage::toUnicode(static_cast<unsigned char>(byte)));
        return unicode;
    }();
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const size_t size = bytes.size();
    for (size_t i = 0; i < size; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            if (i + 1 < size && bytes[i + 1] == '\n')
                ++i;
            *out++ = u'\n';
        } else {
            *out++ = table[byte];
        }
    }
    text.truncate(qsizetype(out - reinterpret_cast<char16_t*>(text.data())));
    return text;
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
    const QString text = decode(bytes);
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
    m_document->setUndoRedoEnabled(true);
    m_document->setModified(false);
    return complete;
}

std::string TextStore::bytes() const {
    std::string out;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (block != m_document->begin())
            out += "\r\n";
        out += toBytes(block.text());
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
