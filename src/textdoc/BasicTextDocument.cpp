/*
 * Keeps plain text in a text store and lends that store to one text viewer at a time. Opening
 * notes the path, and ReadContents then fills the store, with a progress dialog and a way to
 * cancel for large input; WriteContents gives the bytes back. Changes to the store's text mark the
 * document modified, whoever makes them. OnChangedViewList decides which viewer is bound, and the
 * store must be taken from a viewer before either side goes away. The character set conversion
 * rewrites the store in place and then puts the viewer's selection and scroll position back.
 */
#include "textdoc/BasicTextDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTextDocument>
#include <algorithm>

#include "platform/codepage/Codepage.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WinApp.h"
#include "textdoc/BasicTextViewer.h"
#include "textdoc/CommandIds.h"

QM_IMPLEMENT_CLASS(CBasicTextDocument, ui::CHeldFileDocument, true, 0)

namespace {

namespace textid {
constexpr int Opening = 65070;
}  // namespace textid

// Characters converted per step, which bounds the temporary string. A text of 25,000 is done as 0
// to 10,000, 10,000 to 20,000 and 20,000 to 25,000.
constexpr int kConversionChunk = 10000;
// The load reports a fraction, which is scaled to this range: 0.25 becomes step 250.
constexpr int kProgressSteps = 1000;
// Often enough to look alive, seldom enough not to slow the load down.
constexpr int kProgressIntervalMs = 100;

// One character through the code page conversion; breaks and characters
// without a cp1252 byte stay.
QChar convertChar(QChar c, bool toDos) {
    // A line break has a byte of its own, so it is singled out here and never reaches the
    // conversion tables.
    auto byte = c == QLatin1Char('\n') ? std::nullopt : codepage::fromUnicode(c.unicode());
    if (!byte)
        return c;
    // The converted byte is read as a Windows character again, so the text shows what the other
    // character set's bytes look like. With OEM code page 437 or 850, "ä" (0xE4) turns into 0x84,
    // which appears as "„".
    unsigned char converted = toDos ? codepage::ansiToOem(*byte) : codepage::oemToAnsi(*byte);
    return QChar(char16_t(codepage::toUnicode(converted)));
}

}  // namespace

CBasicTextDocument::CBasicTextDocument() {
    // The store's own document is the context object, so the connection ends with it. A report of
    // nothing removed and nothing added is not taken as an edit.
    QObject::connect(m_store.document(), &QTextDocument::contentsChange, m_store.document(),
                     [this](int, int removed, int added) {
                         if (removed || added)
                             SetModifiedFlag(true);
                     });
    MapCommand(textdoc::cmd::ConvertToDos, [this] { ConvertCharacterSet(true); });
    // Each command goes grey once its own conversion has run, as a second pass would map the
    // converted characters again. The check is made only here; ConvertCharacterSet itself converts
    // whenever it is called.
    MapUpdate(textdoc::cmd::ConvertToDos, [this](ui::CCmdUI& ui) { ui.Enable(HasText() && !m_convertedToDos); });
    MapCommand(textdoc::cmd::ConvertToWindows, [this] { ConvertCharacterSet(false); });
    MapUpdate(textdoc::cmd::ConvertToWindows,
             [this](ui::CCmdUI& ui) { ui.Enable(HasText() && !m_convertedToWindows); });
}

// The viewer can outlive the document, while the store is a member and dies with it, so the viewer
// has to let go first.
CBasicTextDocument::~CBasicTextDocument() {
    if (m_view)
        m_view->releaseStore();
}

int CBasicTextDocument::GetLineCount() const { return m_store.lineCount(); }

// Sets the index to -1 at the end, also for an empty last line. "a\nb" gives "a\r", then "b", then
// -1 at index 2; "a\n" gives "a\r" and then -1 at index 1. An empty line in the middle comes back
// as "\r", so it cannot be mistaken for the end.
std::string CBasicTextDocument::GetLine(int& index) const {
    int count = m_store.lineCount();
    if (index < 0 || index >= count) {
        index = -1;
        return std::string();
    }
    std::string text = m_store.lineText(index);
    bool last = index == count - 1;
    if (last && text.empty()) {
        index = -1;
        return std::string();
    }
    if (!last)
        text += '\r';
    return text;
}

// Differs from GetLine for a text of one empty line: the index becomes 0, not -1, and the string
// is empty.
std::string CBasicTextDocument::GetFirstLine(int& index) const {
    int count = m_store.lineCount();
    if (count == 0) {
        index = -1;
        return std::string();
    }
    index = 0;
    return count > 1 ? m_store.lineText(0) + '\r' : m_store.lineText(0);
}

// The index is a copy, so GetLine's -1 is lost; a line out of range and an empty last line both
// give an empty string.
std::string CBasicTextDocument::GetLineText(int index) const { return GetLine(index); }

bool CBasicTextDocument::HasText() const { return m_store.lineCount() >= 2 || !m_store.lineText(0).empty(); }

bool CBasicTextDocument::OnOpenDocument(const std::string& path) {
    // Must be set before the base class opens the file, because ReadContents puts this path in the
    // label of its progress dialog.
    m_loadingPath = path;
    return ui::CHeldFileDocument::OnOpenDocument(path);
}

void CBasicTextDocument::DeleteContents() { m_store.setBytes(std::string_view()); }

bool CBasicTextDocument::ReadContents(std::string_view bytes) {
    if (bytes.size() < ui::kLargeFileBytes) {
        m_store.setBytes(bytes);
        return true;
    }
    // A large file shows at once how far it is, and every window stays
    // painted meanwhile; the dialog keeps the user's hands off the rest.
    ui::CWinApp* app = ui::CWinApp::instance();
    QProgressDialog progress(app ? app->GetMainWnd() : nullptr);
    progress.setWindowTitle(ui::text(ui::textid::AppTitle));
    progress.setLabelText(ui::format(textid::Opening, ui::Path{m_loadingPath}));
    progress.setWindowModality(Qt::ApplicationModal);
    // Without this, Qt holds the dialog back for a few seconds.
    progress.setMinimumDuration(0);
    progress.setRange(0, kProgressSteps);
    progress.show();
    // Lets the dialog paint before the load occupies this thread.
    QCoreApplication::processEvents();
    // The view shows the text once it is in, rather than again after every piece.
    if (m_view)
        m_view->setUpdatesEnabled(false);
    QElapsedTimer sinceShown;
    sinceShown.start();
    bool complete = m_store.setBytes(bytes, [&](double done) {
        // A caret at the end would follow every piece, and the view with it.
        if (m_view)
            m_view->setSelection(0, 0);
        // Time is checked on every piece, but the dialog moves and events run only at the
        // interval. A click on Cancel is delivered in processEvents, so it takes effect at the
        // first piece after the interval has passed.
        if (sinceShown.elapsed() >= kProgressIntervalMs) {
            progress.setValue(int(done * kProgressSteps));
            QCoreApplication::processEvents();
            sinceShown.restart();
        }
        return !progress.wasCanceled();
    });
    // Runs after a cancelled load too; otherwise the viewer would stay frozen.
    if (m_view)
        m_view->setUpdatesEnabled(true);
    if (!complete)
        SetLoadCancelled();
    return complete;
}

std::string CBasicTextDocument::WriteContents() { return m_store.bytes(); }

void CBasicTextDocument::OnChangedViewList() {
    // The first text viewer in the list wins, and further ones get no store. Without any, the last
    // cast leaves null and the document works unbound.
    CBasicTextViewer* bound = nullptr;
    for (ui::CView* view : GetViews())
        if ((bound = dynamic_cast<CBasicTextViewer*>(view)))
            break;
    // The old viewer releases the store before the new one receives it.
    if (m_view && m_view != bound)
        m_view->releaseStore();
    if (bound && bound != m_view)
        bound->setStore(&m_store);
    m_view = bound;
    ui::CDocument::OnChangedViewList();  // may delete the document: last
}

void CBasicTextDocument::ConvertCharacterSet(bool toDos) {
    ui::WaitCursor wait;
    // Read before the text changes, since replacing it can move the caret and the scroll position.
    // Without a viewer the zeros go unused.
    int selectionStart = m_view ? m_view->selectionStart() : 0;
    int selectionEnd = m_view ? m_view->selectionEnd() : 0;
    int firstLine = m_view ? m_view->firstVisibleLine() : 0;
    // Both conversions keep the length, so positions stay valid.
    int length = m_store.length();
    for (int start = 0; start < length; start += kConversionChunk) {
        int end = std::min(start + kConversionChunk, length);
        QString chunk = m_store.textRange(start, end);
        for (QChar& c : chunk)
            c = convertChar(c, toDos);
        // Bypasses the undo history, so Undo does not bring the old characters back.
        m_store.replaceWithoutUndo(start, end, chunk);
    }
    (toDos ? m_convertedToDos : m_convertedToWindows) = true;
    if (m_view) {
        m_view->setSelection(selectionStart, selectionEnd);
        m_view->scrollToLine(firstLine);
    }
    UpdateAllViews(nullptr, 0);
}
