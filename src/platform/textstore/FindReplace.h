#pragma once
// Find, Replace and Repeat over the text of a TextEdit, and the one modeless
// dialog that asks for them.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace textstore {

class TextEdit;

struct FindOptions {
    QString what;
    QString replacement;
    bool matchCase = false;
    bool wholeWord = false;
    bool down = true;
};

class Finder {
public:
    explicit Finder(TextEdit* edit) : m_edit(edit) {}

    // Selects the next match from the selection on, wrapping once around the
    // text; false (and a beep) when there is none.
    bool findNext(const FindOptions& options);
    // Replaces the selection when it is a match, then finds the next one.
    bool replaceCurrent(const FindOptions& options);
    // Replaces every match; returns their number.
    int replaceAll(const FindOptions& options);
    // Repeats the last search; false when there was none.
    bool repeat();
    bool hasSearched() const { return !m_last.what.isEmpty(); }

private:
    bool selectionMatches(const FindOptions& options) const;

    TextEdit* m_edit;
    FindOptions m_last;
};

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    FindReplaceDialog(TextEdit* edit, Finder* finder, bool replace);

private:
    FindOptions options() const;

    Finder* m_finder;
    QLineEdit* m_what;
    QLineEdit* m_replacement = nullptr;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
    QRadioButton* m_down;
};

}  // namespace textstore
