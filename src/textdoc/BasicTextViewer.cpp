/*
 * Edits and prints the text of a CBasicTextDocument and reports the caret position to the main
 * frame. The constructor sets the font and the command handlers; the document lends its store
 * separately, and OnInitialUpdate then loads the margins, applies read-only and moves the caret to
 * the top. Caret reports are sent only while the view has the focus and are withdrawn when it
 * leaves. Each print command builds a fresh job from the current text, margins and font. The
 * application object and the main frame may be absent, and the code that needs them tests for
 * null.
 */
#include "textdoc/BasicTextViewer.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <cmath>

#include "platform/help/Help.h"
#include "platform/ini/AppProfile.h"
#include "platform/print/Printing.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/WinApp.h"
#include "textdoc/BasicTextDocument.h"

QM_IMPLEMENT_CLASS(CBasicTextViewer, ui::CView, true, 0)

namespace {

constexpr uint32_t kTextViewContext = 0x507CF;
constexpr int kPageSetupFailed = 1217;

// Compares ranges directly, so the result does not depend on the locale. Accented letters do not
// count, and WordAtOffset ends a word at them.
bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A text of blanks alone gives an empty string, which OnKeywordHelp takes as no keyword.
std::string trimmedBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

ui::CMDIFrameWnd* mainFrame() {
    ui::CWinApp* app = ui::CWinApp::instance();
    return app ? app->GetMainWnd() : nullptr;
}

}  // namespace

// Goes to the end of the word at the offset, or back to the nearest word before it, then collects
// its letters and digits. In "foo bar", offset 5 runs forward to 7, steps back to the end at 6 and
// down to 3, giving "bar"; offset 3, the blank, gives "foo". In "  foo", offset 0 finds nothing
// before it and gives an empty string. A negative offset counts as 0, and one past the end walks
// back to the last word.
std::string WordAtOffset(const std::string& line, int offset) {
    auto alnum = [&line](int i) { return i >= 0 && i < int(line.size()) && isAsciiAlnum(line[size_t(i)]); };
    int pos = std::max(offset, 0);
    while (alnum(pos))
        ++pos;
    // The loop above stops one past the word, so this steps back onto its last character; the
    // limit keeps offset 0 from becoming -1.
    pos = std::max(pos - 1, 0);
    while (pos >= 0 && !alnum(pos))
        --pos;
    int end = pos;
    while (alnum(pos))
        --pos;
    // Here pos is one before the word and end is its last character, so the length is end - pos;
    // end is -1 when no word was found.
    return end < 0 ? std::string() : line.substr(size_t(pos + 1), size_t(end - pos));
}

CBasicTextViewer::CBasicTextViewer() {
    help::setContextId(this, kTextViewContext);
    // The connection covers later font changes; the direct call below sets the first font.
    if (ui::CWinApp* app = ui::CWinApp::instance())
        connect(app, &ui::CWinApp::defaultFontChanged, this, &CBasicTextViewer::ApplyDefaultFont);
    ApplyDefaultFont();
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CBasicTextViewer::ShowCaretPosition);
    // Needed besides the caret signal because a selection can change while the caret stays where
    // it is.
    connect(this, &QPlainTextEdit::selectionChanged, this, &CBasicTextViewer::ShowCaretPosition);
    RegisterEditCommands();
    RegisterFileCommands();
    MapCommandEx(ui::cmd::Help, [this] { return OnKeywordHelp(); });
}

CBasicTextViewer::~CBasicTextViewer() {
    // Leave the document while this is still a whole viewer.
    if (ui::CDocument* doc = GetDocument())
        doc->RemoveView(this);
}

void CBasicTextViewer::RegisterEditCommands() {
    // These helpers are locals, so the handlers below capture them by copy; a reference would
    // dangle as soon as this function returns.
    auto writable = [this] { return !isReadOnly(); };
    auto hasSelection = [this] { return textCursor().hasSelection(); };
    MapCommand(ui::cmd::EditCopy, [this] { copy(); });
    MapUpdate(ui::cmd::EditCopy, [hasSelection](ui::CCmdUI& ui) { ui.Enable(hasSelection()); });
    MapCommand(ui::cmd::EditCut, [this] { cut(); });
    MapUpdate(ui::cmd::EditCut, [=](ui::CCmdUI& ui) { ui.Enable(writable() && hasSelection()); });
    MapCommand(ui::cmd::EditPaste, [this] { paste(); });
    MapUpdate(ui::cmd::EditPaste, [this](ui::CCmdUI& ui) { ui.Enable(canPasteText()); });
    // textCursor() returns a copy, but removing the text through it changes the shared document,
    // so the cursor need not be set back.
    MapCommand(ui::cmd::EditClear, [this] { textCursor().removeSelectedText(); });
    MapUpdate(ui::cmd::EditClear, [=](ui::CCmdUI& ui) { ui.Enable(writable() && hasSelection()); });
    MapCommand(ui::cmd::EditUndo, [this] { undo(); });
    MapUpdate(ui::cmd::EditUndo,
             [=, this](ui::CCmdUI& ui) { ui.Enable(writable() && document()->isUndoAvailable()); });
    MapCommand(ui::cmd::EditSelectAll, [this] { selectAll(); });
    // Find, Replace and Repeat share m_finder, which is how Repeat can go on with a search begun
    // in either dialog and stays disabled until there has been one.
    MapCommand(ui::cmd::EditFind, [this] { (new textstore::FindReplaceDialog(this, &m_finder, false))->show(); });
    MapCommand(ui::cmd::EditReplace, [this] { (new textstore::FindReplaceDialog(this, &m_finder, true))->show(); });
    MapUpdate(ui::cmd::EditReplace, [=, this](ui::CCmdUI& ui) {
        // Looked up on each update, because the view may be without a text document at that
        // moment.
        CBasicTextDocument* doc = GetTextDocument();
        ui.Enable(writable() && doc && doc->HasText());
    });
    MapCommand(ui::cmd::EditRepeat, [this] { m_finder.repeat(); });
    MapUpdate(ui::cmd::EditRepeat, [this](ui::CCmdUI& ui) { ui.Enable(m_finder.hasSearched()); });
}

void CBasicTextViewer::RegisterFileCommands() {
    MapCommand(ui::cmd::FilePageSetup, [this] { OnPageSetup(); });
    // The job is a temporary that lives until the print call returns, so nothing may hold on to it
    // afterwards. The same goes for the two commands below.
    MapCommand(ui::cmd::FilePrint, [this] { print::printWithDialog(*CreatePrintJob(), this); });
    MapCommand(ui::cmd::FilePrintDirect, [this] { print::printDirect(*CreatePrintJob()); });
    MapCommand(ui::cmd::FilePrintPreview, [this] { print::printPreview(*CreatePrintJob(), this); });
}

CBasicTextDocument* CBasicTextViewer::GetTextDocument() const {
    // Null when the view has no document as well as when its document is of another class, so
    // callers test the result.
    return dynamic_cast<CBasicTextDocument*>(GetDocument());
}

void CBasicTextViewer::OnInitialUpdate() {
    if (ui::CWinApp* app = ui::CWinApp::instance())
        m_margins = print::loadPageMargins(app->GetProfile(), GetProfileSection());
    ui::CView::OnInitialUpdate();
    // Only ever switches read-only on; a writable document leaves the view's state alone.
    if (CBasicTextDocument* doc = GetTextDocument(); doc && doc->IsReadOnly())
        setReadOnly(true);
    // Typing starts at line 1, column 1, wherever loading left the caret.
    setSelection(0, 0);
    scrollToLine(0);
}

void CBasicTextViewer::ToggleOverwriteMode() { setOverwriteMode(!overwriteMode()); }

bool CBasicTextViewer::OnKeywordHelp() {
    std::string keyword;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        // Qt separates the paragraphs of a selection with U+2029, which the trimming would not
        // recognise, so breaks are normalised first. A text that cannot be converted counts as
        // empty.
        keyword = trimmedBlanks(ui::fromQString(textstore::normalizeBreaks(cursor.selectedText())).value_or(""));
    } else {
        QTextBlock block = cursor.block();
        // Both positions count from the start of the text, while WordAtOffset wants one within the
        // line: caret 125 in a block starting at 120 gives offset 5.
        keyword = WordAtOffset(ui::fromQString(block.text()).value_or(""), cursor.position() - block.position());
    }
    if (keyword.empty() || !ui::CWinApp::instance())
        return false;
    help::partialKey(keyword, this);
    return true;
}

std::unique_ptr<print::TextJob> CBasicTextViewer::CreatePrintJob() const {
    CBasicTextDocument* doc = GetTextDocument();
    ui::CWinApp* app = ui::CWinApp::instance();
    // The typeface comes from the application's default font where there is one, while the view's
    // own font goes in beside it.
    QString face = app ? app->GetDefaultFont().family() : font().family();
    return std::make_unique<print::TextJob>(*document(), doc ? doc->GetTitle() : QString(), m_margins, font(), face);
}

void CBasicTextViewer::OnPageSetup() {
    // The dialog works on a copy, so Cancelled and Failed leave the margins in use unchanged.
    print::PageMargins margins = m_margins;
    switch (print::runPageSetup(margins, this)) {
    case print::PageSetupResult::Accepted:
        m_margins = margins;
        // Written to the same profile section that OnInitialUpdate reads, so the margins return
        // with the next view of that section.
        if (ui::CWinApp* app = ui::CWinApp::instance())
            print::savePageMargins(app->GetProfile(), GetProfileSection(), m_margins);
        break;
    case print::PageSetupResult::Failed:
        ui::messageBox(ui::text(kPageSetupFailed), ui::Buttons::Ok, ui::Icon::Exclamation, this);
        break;
    case print::PageSetupResult::Cancelled: break;
    }
}

void CBasicTextViewer::ApplyDefaultFont() {
    ui::CWinApp* app = ui::CWinApp::instance();
    if (!app)
        return;
    const QFont& source = app->GetDefaultFont();
    QScreen* screen = QGuiApplication::primaryScreen();
    double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // A QFont holds its size either in pixels or in points and reports -1 for the other, so both
    // are brought to pixels first.
    double pixels = source.pixelSize() > 0 ? source.pixelSize() : source.pointSizeF() * dpi / 72.0;
    // Whole points, halves rounded up (the size in twips is 20 times that).
    int points = int(std::floor(std::abs(pixels) * 72.0 / dpi + 0.5));
    QFont format(source.family());
    // Qt rejects a point size of zero or less, hence the minimum of 1.
    format.setPointSize(std::max(points, 1));
    // Weight is reduced to bold or not: a semi-bold source becomes normal, a heavier one than bold
    // becomes bold.
    format.setBold(source.weight() >= QFont::Bold);
    format.setItalic(source.italic());
    setFont(format);
}

void CBasicTextViewer::ShowCaretPosition() {
    // Text can change in a view that is not in use, and its caret must not replace the position
    // shown for the focused one.
    if (!hasFocus())
        return;
    if (ui::CMDIFrameWnd* frame = mainFrame()) {
        auto [line, column] = caretLineColumn();
        frame->SetCaretPositionText(line, column);
    }
}

void CBasicTextViewer::focusInEvent(QFocusEvent* event) {
    textstore::TextEdit::focusInEvent(event);
    // The caret need not move when focus arrives, so no signal would report the position; it is
    // sent from here.
    ShowCaretPosition();
}

void CBasicTextViewer::focusOutEvent(QFocusEvent* event) {
    textstore::TextEdit::focusOutEvent(event);
    // An open menu leaves the keyboard with the view.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Sends -1 for line and column in place of a position, as this view no longer has the caret.
    if (ui::CMDIFrameWnd* frame = mainFrame())
        frame->SetCaretPositionText(-1, -1);
}

void CBasicTextViewer::onFilesDropped(const QStringList& files) {
    // Without an application object the drop is ignored. Otherwise every file is opened in turn,
    // and one that does not open does not stop the rest.
    if (ui::CWinApp* app = ui::CWinApp::instance())
        for (const QString& file : files)
            app->OpenDocumentFile(ui::pathFromQString(file));
}
