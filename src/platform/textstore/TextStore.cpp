#include "platform/textstore/TextStore.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/codepage/Codepage.h"
#include "platform/ui/Text.h"

namespace textstore {

namespace {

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

void TextStore::setBytes(std::string_view bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            text += QLatin1Char('\n');
        } else {
            text += QChar(char16_t(codepage::toUnicode(byte)));
        }
    }
    m_document->setUndoRedoEnabled(false);
    m_document->setPlainText(text);
    m_document->setUndoRedoEnabled(true);
    m_document->setModified(false);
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
