#pragma once
// The editing widget of a text store: plain text only, no wrapping, nothing
// but cp1252 characters. Pastes and drops take plain text only and refuse a
// text holding a character cp1252 lacks as a whole (with a beep); typed
// characters outside cp1252 are refused the same way. Dropped files go to
// onFilesDropped.

#include <QPlainTextEdit>
#include <utility>

namespace textstore {

class TextStore;

class TextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextEdit(QWidget* parent = nullptr);

    void setStore(TextStore* store);
    // Shows an empty text of its own again (the store's document is going away).
    void releaseStore();
    TextStore* store() const { return m_store; }

    // Line and column (1-based) of the selection start.
    std::pair<int, int> caretLineColumn() const;
    int selectionStart() const;
    int selectionEnd() const;
    void setSelection(int start, int end);
    int firstVisibleLine() const;
    // Scrolls so that the line is the first visible one.
    void scrollToLine(int line);

    // Plain text on the clipboard and the widget writable.
    bool canPasteText() const;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    virtual void onFilesDropped(const QStringList& files);

private:
    void showText(QTextDocument* text);

    TextStore* m_store = nullptr;
};

}  // namespace textstore
