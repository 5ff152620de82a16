#pragma once
// The terminal window of the program: the terminal kit's view with the
// terminal's settings, its commands (copy, paste, select all, auto print,
// print screen), its keys (F2 swallowed, Ctrl+H as BS, Esc back to the
// documents, Print Screen), focus colours, context help and the text
// read-outs the line editors use.
//
// Three virtual operations connect it to the program: Display (text to
// show), Transmit (text the user typed, to be sent) and Record (a completed
// screen line). This base shows typed text itself and records nothing; the
// terminal bound to the communication server overrides them.

#include <memory>
#include <string>

#include "comm/TerminalDisplay.h"
#include "platform/ui/Command.h"
#include "platform/vt/view/View.h"
#include "terminal/TerminalSettings.h"

class CEditBar;
class CLastCommands;

namespace print {
class LinePrinter;
}

class CTerminalEmulator : public vt::View, public ui::CCmdTarget, public CTerminalDisplay {
    Q_OBJECT
    QM_DECLARE_CLASS(CTerminalEmulator)
public:
    static constexpr int kControlId = 7999;
    static constexpr uint32_t kHelpIdBase = 0x50000;
    // Largest piece of a paste handed to Transmit at once.
    static constexpr size_t kPastePiece = 256;

    CTerminalEmulator();
    ~CTerminalEmulator() override;

    // Makes the window a child of the parent, switches it on with its font
    // and settings; 0 on success, -1 on failure.
    int Create(QWidget* parent, int controlId = kControlId);

    bool Display(const std::string& text) override;
    virtual bool Transmit(const std::string& text);
    virtual bool Record(const std::string& line);
    // Before a cursor key opens a line editor.
    virtual void OnBeginLineEdit() {}

    CTerminalSettings* GetSettings() { return &m_settings; }
    // The window itself has the focus.
    bool HasFocus() const;
    // The window, a line editor or another child of it has the focus.
    bool HasFocusWithin() const;
    // The widget is the window or lies inside it, its line editors' popups included.
    bool Contains(const QWidget* widget) const;
    uint32_t GetCompletedLines() const { return m_completedLines; }

    QSize GetWindowSize() const;
    void Repaint();
    // 1-based, over history plus screen.
    void GetVisibleRange(int& firstColumn, int& firstRow, int& lastColumn, int& lastRow) const;
    bool ScrollToRow(int row);
    void MakeCursorVisible();

    std::string GetSelectedText() const;
    std::string GetWordAtCursor() const;
    // Line counted from 1 over history plus screen; empty outside.
    std::string GetLineText(int line) const;
    bool SelectAll();
    bool CopySelection();
    bool PasteClipboard();
    // A pasted text as Transmit gets it: lone LF as CR LF, in pieces split at line ends.
    static std::vector<std::string> PastePieces(const std::string& text);
    // Without blanks, tabs, CRs and LFs at either end.
    static std::string TrimmedText(const std::string& text);

    // The line editors over the window; none before Create.
    CEditBar* GetEditBar() const { return m_editBar; }
    CLastCommands* GetLastCommands() const { return m_lastCommands; }

    int GetFontSize() const;
    bool SetFontSize(int points);

    // The kit's properties.
    int GetTerminalType() const;
    bool SetTerminalType(int index);
    bool GetAutoPrint() const { return GetProperty(vt::prop::AutoPrint); }
    bool SetAutoPrint(bool on) { return SetProperty(vt::prop::AutoPrint, on); }
    bool GetAutoRepeat() const { return GetProperty(vt::prop::AutoRepeat); }
    bool SetAutoRepeat(bool on) { return SetProperty(vt::prop::AutoRepeat, on); }
    bool GetAutoWrap() const { return GetProperty(vt::prop::AutoWrap); }
    bool SetAutoWrap(bool on) { return SetProperty(vt::prop::AutoWrap, on); }
    bool GetBell() const { return GetProperty(vt::prop::Bell); }
    bool SetBell(bool on) { return SetProperty(vt::prop::Bell, on); }
    int GetHistoryRows() const { return GetProperty(vt::prop::HistoryRows); }
    bool SetHistoryRows(int rows) { return SetProperty(vt::prop::HistoryRows, rows); }
    // Also closes an open line editor.
    bool Clear();
    uint32_t GetBGColor() const { return uint32_t(GetProperty(vt::prop::BackgroundColor)); }
    bool SetBGColor(uint32_t colour) { return SetProperty(vt::prop::BackgroundColor, int32_t(colour)); }
    uint32_t GetBoldFontColor() const { return uint32_t(GetProperty(vt::prop::BoldColor)); }
    bool SetBoldFontColor(uint32_t colour) { return SetProperty(vt::prop::BoldColor, int32_t(colour)); }
    uint32_t GetFontColor() const { return uint32_t(GetProperty(vt::prop::TextColor)); }
    bool SetFontColor(uint32_t colour) { return SetProperty(vt::prop::TextColor, int32_t(colour)); }
    int GetColumns() const { return GetProperty(vt::prop::Columns); }
    // 80 or 132 only.
    bool SetColumns(int columns);
    int GetCharWidth() const { return GetProperty(vt::prop::CharWidth); }
    int GetCharHeight() const { return GetProperty(vt::prop::CharHeight); }
    bool GetCursorShown() const { return GetProperty(vt::prop::CursorShown); }
    bool SetCursorShown(bool on) { return SetProperty(vt::prop::CursorShown, on); }
    int GetCursorColumn() const { return GetProperty(vt::prop::CursorColumn); }
    int GetCursorRow() const { return GetProperty(vt::prop::CursorRow); }
    bool GetCursorKeys() const { return GetProperty(vt::prop::CursorKeys); }
    bool SetCursorKeys(bool on);
    int GetCursorStyle() const { return GetProperty(vt::prop::CursorStyle); }
    bool SetCursorStyle(int style) { return SetProperty(vt::prop::CursorStyle, style); }
    bool SetTerminalOn(bool on);
    bool GetInverse() const { return GetProperty(vt::prop::Inverse); }
    bool SetInverse(bool on) { return SetProperty(vt::prop::Inverse, on); }
    bool GetKeypadKeys() const { return GetProperty(vt::prop::KeypadApplication); }
    bool SetKeypadKeys(bool on) { return SetProperty(vt::prop::KeypadApplication, on); }
    bool GetNewLine() const { return GetProperty(vt::prop::NewLine); }
    bool SetNewLine(bool on) { return SetProperty(vt::prop::NewLine, on); }
    bool GetPrintController() const { return GetProperty(vt::prop::PrintController); }
    bool SetPrintController(bool on) { return SetProperty(vt::prop::PrintController, on); }
    bool GetPrintPassThrough() const { return GetProperty(vt::prop::PrintPassThrough); }
    bool SetPrintPassThrough(bool on) { return SetProperty(vt::prop::PrintPassThrough, on); }
    bool PrintScreen() { return SetProperty(vt::prop::PrintScreen, 1); }
    // Also closes an open line editor.
    bool Reset();
    int GetRows() const { return GetProperty(vt::prop::Rows); }
    // 1 to 1000.
    bool SetRows(int rows);
    int GetScrollType() const { return GetProperty(vt::prop::ScrollType); }
    bool SetScrollType(int type) { return SetProperty(vt::prop::ScrollType, type); }
    int64_t GetSelectionLength() const { return GetProperty(vt::prop::SelectionLength); }
    // Limited to the screen text.
    bool SetSelectionLength(int64_t length);
    int64_t GetSelectionStart() const { return GetProperty(vt::prop::SelectionStart); }
    // False beyond the screen text.
    bool SetSelectionStart(int64_t start);
    std::string GetAnswerback() const { return GetPropertyText(vt::prop::Answerback); }
    bool SetAnswerback(const std::string& text) { return SetPropertyText(vt::prop::Answerback, text); }
    bool SetLineCallback(bool on) { return SetProperty(vt::prop::LineCallback, on); }
    // 132 characters, "1" for a stop.
    std::string GetTabulators() const;
    bool SetTabulators(const std::string& text);
    int GetVTCharSet() const { return GetProperty(vt::prop::CharacterSet); }
    bool SetVTCharSet(int set) { return SetProperty(vt::prop::CharacterSet, set); }
    bool GetBackspace() const { return GetProperty(vt::prop::BackspaceSendsBS); }
    bool SetBackspace(bool on) { return SetProperty(vt::prop::BackspaceSendsBS, on); }

    void OnToggleAutoPrint();
    // Context help on the selection or the word at the cursor.
    bool OnCommandHelp();

protected:
    // The station frames each reply line as STX text ETB and ends the block
    // with ETX, without line ends of its own: STX then starts a line on the
    // screen and ETB and ETX end it; a line the station ends itself (CR or LF
    // next) gets no second break.
    virtual bool FramesReplyLines() const { return false; }
    // The focus entered or left the terminal (the window and its line editors).
    virtual void OnFocusChanged(bool focused);
    // Opens the edit bar or the last-commands list on a cursor key; false
    // when there is none, and the key goes to the terminal.
    virtual bool OpenLineEditor(int cursorKeysMode);
    virtual void CloseLineEditor();
    // An open line editor follows the window's size, scrolling and font.
    void PlaceLineEditors();

    void FilterKey(int& key, Qt::KeyboardModifiers& modifiers) override;
    void SendToHost(const std::string& bytes) override;
    void OnLine(const std::string& line) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void FocusMoved(QWidget* from, QWidget* to);
    // The station's text to the screen, its framed reply lines on lines of their own.
    void WriteStationText(const std::string& text);

    CTerminalSettings m_settings;
    uint32_t m_completedLines = 0;
    bool m_focusWithin = false;
    // Since STX, a framed line is being shown.
    bool m_framedLineOpen = false;
    // A framed line has ended; the break follows unless the station's next character is one.
    bool m_lineEndPending = false;
    std::unique_ptr<print::LinePrinter> m_printer;
    CEditBar* m_editBar = nullptr;            // a child of the window
    CLastCommands* m_lastCommands = nullptr;  // a child of the window
    QMetaObject::Connection m_focusConnection;
};
