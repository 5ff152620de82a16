/*
 * Searches and replaces text in a TextEdit, driven by a dialog that stays open between searches.
 * Each button click gathers the controls into a FindOptions and hands it to the Finder, which
 * searches the edit's document. The edit's selection links the steps: a search leaves its match
 * selected, and a single replace acts only on a selection that matches. The Finder also keeps the
 * last options, so a search can be repeated without the dialog.
 */
#include "platform/textstore/FindReplace.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/textstore/TextEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

namespace textstore {

namespace {

namespace textid {
// These ids go to ui::text for the dialog's wording, so each must stay in step with the text
// stored under it.
constexpr int Find = 65020;
constexpr int Replace = 65021;
constexpr int FindWhat = 65022;
constexpr int ReplaceWith = 65023;
constexpr int MatchCase = 65024;
constexpr int WholeWord = 65025;
constexpr int Direction = 65026;
constexpr int Up = 65027;
constexpr int Down = 65028;
constexpr int FindNext = 65029;
constexpr int ReplaceOne = 65030;
constexpr int ReplaceAll = 65031;
}  // namespace textid

// The direction is a separate argument because replaceAll goes forward whatever the options say.
QTextDocument::FindFlags flagsOf(const FindOptions& options, bool down) {
    QTextDocument::FindFlags flags;
    if (options.matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (!down)
        flags |= QTextDocument::FindBackward;
    return flags;
}

}  // namespace

bool Finder::findNext(const FindOptions& options) {
    // Remembered before any check, so repeat() uses the newest options even if this search fails.
    m_last = options;
    if (options.what.isEmpty())
        return false;
    QTextDocument* doc = m_edit->document();
    QTextDocument::FindFlags flags = flagsOf(options, options.down);
    // Qt starts past a selection in the search direction, so calling again moves on from the match
    // found last.
    QTextCursor found = doc->find(options.what, m_edit->textCursor(), flags);
    // Wraps around once. In "ab ab" with the second "ab" selected, a forward search for "ab" finds
    // nothing more, restarts at 0 and selects the first. A lone match is simply found again.
    if (found.isNull()) {
        QTextCursor wrap(doc);
        wrap.movePosition(options.down ? QTextCursor::Start : QTextCursor::End);
        found = doc->find(options.what, wrap, flags);
    }
    if (found.isNull()) {
        ui::beep();
        return false;
    }
    m_edit->setTextCursor(found);
    return true;
}

bool Finder::selectionMatches(const FindOptions& options) const {
    QString selected = m_edit->textCursor().selectedText();
    // An empty selection never counts as a match, even if the search text is empty too.
    return !selected.isEmpty() &&
           selected.compare(options.what, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// With no match selected, the first call only finds one; the next replaces it and moves on. The
// result tells whether a further match was found, not whether anything was replaced.
bool Finder::replaceCurrent(const FindOptions& options) {
    if (m_edit->isReadOnly() || !ui::isCp1252(options.replacement))
        return false;
    if (selectionMatches(options))
        m_edit->textCursor().insertText(options.replacement);
    return findNext(options);
}

int Finder::replaceAll(const FindOptions& options) {
    m_last = options;
    // A refusal returns 0, the same as finding no match.
    if (m_edit->isReadOnly() || options.what.isEmpty() || !ui::isCp1252(options.replacement))
        return 0;
    QTextDocument* doc = m_edit->document();
    QTextDocument::FindFlags flags = flagsOf(options, true);
    QTextCursor edit(doc);
    // The edit block makes all the replacements a single undo step, though they are made through
    // other cursors.
    edit.beginEditBlock();
    int count = 0;
    // Runs from the start to the end without wrapping. After insertText the cursor stands behind
    // the new text, so that text is not searched again: replacing "a" with "aa" in "aa" gives
    // "aaaa" and a count of 2, and the loop ends.
    for (QTextCursor found = doc->find(options.what, 0, flags); !found.isNull();
         found = doc->find(options.what, found, flags)) {
        found.insertText(options.replacement);
        ++count;
    }
    edit.endEditBlock();
    return count;
}

bool Finder::repeat() { return hasSearched() && findNext(m_last); }

// The finder is only pointed to, so it must outlive the dialog.
FindReplaceDialog::FindReplaceDialog(TextEdit* edit, Finder* finder, bool replace)
    : QDialog(edit), m_finder(finder), m_what(new QLineEdit), m_matchCase(new QCheckBox(ui::text(textid::MatchCase))),
      m_wholeWord(new QCheckBox(ui::text(textid::WholeWord))), m_down(new QRadioButton(ui::text(textid::Down))) {
    setWindowTitle(ui::text(replace ? textid::Replace : textid::Find));
    // The dialog deletes itself when closed, so it must be created with new, and pointers to it
    // are invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* form = new QFormLayout;
    form->addRow(ui::text(textid::FindWhat), m_what);
    m_what->setText(edit->textCursor().selectedText());
    if (replace) {
        m_replacement = new QLineEdit;
        form->addRow(ui::text(textid::ReplaceWith), m_replacement);
    }
    auto* direction = new QGroupBox(ui::text(textid::Direction));
    auto* up = new QRadioButton(ui::text(textid::Up));
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up);
    directionLayout->addWidget(m_down);
    m_down->setChecked(true);
    // Hidden, not left out, when replacing: m_down is a member and needs its place in a layout
    // either way.
    direction->setVisible(!replace);

    // Made inside the dialog, so that "Find Next" is the dialog's default and Enter searches.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // ActionRole neither accepts nor rejects, so the dialog stays open after a click.
    QPushButton* next = buttons->addButton(ui::text(textid::FindNext), QDialogButtonBox::ActionRole);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { m_finder->findNext(options()); });
    if (replace) {
        QPushButton* one = buttons->addButton(ui::text(textid::ReplaceOne), QDialogButtonBox::ActionRole);
        QPushButton* all = buttons->addButton(ui::text(textid::ReplaceAll), QDialogButtonBox::ActionRole);
        connect(one, &QPushButton::clicked, this, [this] { m_finder->replaceCurrent(options()); });
        connect(all, &QPushButton::clicked, this, [this] { m_finder->replaceAll(options()); });
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_wholeWord);
    layout->addWidget(direction);
    layout->addWidget(buttons);
}

FindOptions FindReplaceDialog::options() const {
    FindOptions options;
    options.what = m_what->text();
    if (m_replacement)
        options.replacement = m_replacement->text();
    options.matchCase = m_matchCase->isChecked();
    options.wholeWord = m_wholeWord->isChecked();
    // A replace dialog has m_replacement and so always searches down; otherwise the radio button
    // decides.
    options.down = m_replacement || m_down->isChecked();
    return options;
}

}  // namespace textstore
