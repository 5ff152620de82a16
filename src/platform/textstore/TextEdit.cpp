#include "platform/textstore/TextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/textstore/TextStore.h"
#include "platform/ui/Drop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

namespace textstore {

TextEdit::TextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setAcceptDrops(true);
}

void TextEdit::setStore(TextStore* store) {
    m_store = store;
    showText(store->document());
}

void TextEdit::releaseStore() {
    m_store = nullptr;
    auto* empty = new QTextDocument(this);
    empty->setDocumentLayout(new QPlainTextDocumentLayout(empty));
    showText(empty);
}

void TextEdit::showText(QTextDocument* text) {
    // The widget's font is the text's font; a text shown later has its own
    // until it is given the widget's.
    text->setDefaultFont(font());
    setDocument(text);
}

std::pair<int, int> TextEdit::caretLineColumn() const {
    QTextCursor cursor = textCursor();
    QTextBlock block = document()->findBlock(cursor.selectionStart());
    return {block.blockNumber() + 1, cursor.selectionStart() - block.position() + 1};
}

int TextEdit::selectionStart() const { return textCursor().selectionStart(); }

int TextEdit::selectionEnd() const { return textCursor().selectionEnd(); }

void TextEdit::setSelection(int start, int end) {
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

int TextEdit::firstVisibleLine() const { return verticalScrollBar()->value(); }

void TextEdit::scrollToLine(int line) { verticalScrollBar()->setValue(line); }

bool TextEdit::canPasteText() const {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    return !isReadOnly() && mime && mime->hasText();
}

bool TextEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void TextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText())
        return;
    QString text = normalizeBreaks(source->text());
    if (!ui::isCp1252(text)) {
        ui::beep();
        return;
    }
    textCursor().insertText(text);
    ensureCursorVisible();
}

void TextEdit::keyPressEvent(QKeyEvent* event) {
    bool isBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isBreak && (event->modifiers() & Qt::ShiftModifier) && !isReadOnly()) {
        // A line is a line: no soft line separators inside one.
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    QString text = event->text();
    if (!isBreak && !text.isEmpty() && text.front().isPrint() && !ui::isCp1252(text)) {
        ui::beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!ui::isCp1252(event->commitString())) {
        ui::beep();
        QInputMethodEvent refused(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&refused);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TextEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!ui::droppedLocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void TextEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (!ui::droppedLocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void TextEdit::dropEvent(QDropEvent* event) {
    QStringList files = ui::droppedLocalFiles(event->mimeData());
    if (!files.isEmpty()) {
        event->acceptProposedAction();
        onFilesDropped(files);
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void TextEdit::onFilesDropped(const QStringList&) {}

}  // namespace textstore
