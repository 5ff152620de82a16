#pragma once
// The text of a plain-text document: a QTextDocument that lives without a
// view, holds cp1252-representable text and is read and written as cp1252
// bytes. Lines are blocks; a line break counts as one character position.

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QTextDocument;

namespace textstore {

class TextStore {
public:
    TextStore();
    ~TextStore();
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    QTextDocument* document() const { return m_document.get(); }

    // Told between the pieces of a large text how much of it is in (0 to 1);
    // answers false to stop.
    using LoadProgress = std::function<bool(double done)>;

    // Replaces the text: lines split at CR CR LF (the line end of record
    // files), CR LF, LF or a lone CR, bytes decoded as cp1252. Clears the undo
    // history and the modified state. With a progress, a large text goes in
    // piece by piece; false when the progress stopped it, which leaves the
    // text empty.
    bool setBytes(std::string_view bytes, const LoadProgress& progress = {});
    // The text as cp1252 lines. A line read with CR CR LF ends with it again,
    // every other line with CR LF; a line added since ends as the line above it.
    std::string bytes() const;

    // At least 1: a text ending in a break has an empty last line.
    int lineCount() const;
    // The line's text without its break (cp1252); empty past the end.
    std::string lineText(int index) const;
    // Characters of the text, each break counting one.
    int length() const;
    int lineOfPosition(int position) const;
    int positionOfLine(int line) const;

    // The text of [start, end) with '\n' for breaks.
    QString textRange(int start, int end) const;
    // Replaces [start, end) by text ('\n' for breaks) without an undo record;
    // the undo history is cleared.
    void replaceWithoutUndo(int start, int end, const QString& text);

private:
    std::unique_ptr<QTextDocument> m_document;
};

// Text with CR LF, lone CR and the Unicode line separators turned into '\n'.
QString normalizeBreaks(QString text);

}  // namespace textstore
