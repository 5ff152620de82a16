/*
 * Describes the main window's menus and toolbar as plain data and binds keys to their commands.
 * Small builders each return one popup, and the menu functions at the end line them up in menu bar
 * order, so a popup shared by several menus is written once. Menus, toolbar and shortcuts meet
 * only in the command ids: an entry carries an id, and the frame supplies the action that gets the
 * key.
 */
#include "app/AppMenus.h"

#include <QAction>
#include <QKeySequence>

#include "app/AppIds.h"
#include "editor/CommandIds.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/MainFrame.h"
#include "textdoc/CommandIds.h"
#include "trend/CommandIds.h"

namespace appmenu {

namespace {

using ui::MenuItem;
namespace fw = ui::cmd;

// Shortens the tables below. In a label, the letter after & is the mnemonic, and text after a tab
// is the key shown beside the entry.
MenuItem command(int id, const char* text) { return MenuItem::command(id, text); }

// Keys every desktop editor has, for commands the accelerator table leaves without a key.
const std::vector<std::pair<int, QKeySequence::StandardKey>>& standardKeys() {
    // These ids must stay out of the table in InstallAccelerators: setShortcut replaces the
    // earlier key, and this list is applied last.
    static const std::vector<std::pair<int, QKeySequence::StandardKey>> keys = {
        {fw::FileNew, QKeySequence::New},   {fw::FileOpen, QKeySequence::Open}, {fw::FileSave, QKeySequence::Save},
        {fw::FilePrint, QKeySequence::Print}, {fw::EditFind, QKeySequence::Find},
    };
    return keys;
}

// Builds the list in order from a common head, an optional document part and a common tail.
// Without documents it has 9 entries, with them 16, separators included. The mnemonics are
// distinct across all three parts, so a new entry needs a letter that is free in the longer form.
MenuItem filePopup(bool documents) {
    std::vector<MenuItem> items = {command(fw::FileNew, "&New"), command(fw::FileOpen, "&Open ...")};
    if (documents) {
        items.insert(items.end(), {command(fw::FileClose, "&Close"), command(fw::FileSave, "&Save"),
                                   command(fw::FileSaveAs, "Save &As ..."), MenuItem::separator(),
                                   command(fw::FilePageSetup, "Page Set&up ..."), command(fw::FilePrint, "&Print ..."),
                                   command(fw::FilePrintPreview, "Print Pre&view")});
    }
    // The tail opens with its own separator, which therefore follows Open in the short form and
    // Print Preview in the long one.
    items.insert(items.end(), {MenuItem::separator(), command(fw::FilePrintSetup, "P&rinter Setup ..."),
                               command(app::cmd::PrintTerminalScreen, "Print &Terminal Emulator Screen"),
                               MenuItem::separator(), MenuItem::recentFiles(), MenuItem::separator(),
                               command(fw::AppExit, "E&xit")});
    return MenuItem::popup("&File", std::move(items));
}

// Shared by the plain document menu and the Tamrel menu, so a change here shows in both. The
// Trend/Watch menu has its own Edit popup.
MenuItem editPopup() {
    return MenuItem::popup(
        "&Edit", {command(fw::EditUndo, "&Undo"), MenuItem::separator(), command(fw::EditCut, "Cu&t"),
                  command(fw::EditCopy, "&Copy"), command(fw::EditPaste, "&Paste"), command(fw::EditClear, "De&lete"),
                  command(fw::EditSelectAll, "Select &All"), MenuItem::separator(), command(fw::EditFind, "&Find ..."),
                  command(fw::EditReplace, "R&eplace ..."), command(fw::EditRepeat, "Find &Next"),
                  MenuItem::separator(), command(textdoc::cmd::ConvertToDos, "Convert to &DOS"),
                  command(textdoc::cmd::ConvertToWindows, "Convert to &Windows")});
}

// Template 3's Edit popup: copy, the curves and the acquisition.
MenuItem trendWatchEditPopup() {
    namespace t = trend::cmd;
    // The key after the tab in Copy is only text. The binding is the Ctrl+Insert entry in
    // InstallAccelerators, and the two must be changed together.
    return MenuItem::popup(
        "&Edit", {command(fw::EditCopy, "&Copy\tCtrl+Ins"), MenuItem::separator(), command(t::AddCurve, "&Add Curve ..."), command(t::RemoveCurve, "&Remove Curve"),
                  command(t::CurveProperties, "Curve &Properties ..."), MenuItem::separator(),
                  command(t::DiscardCurveData, "Discard Curve Data"),
                  command(t::DiscardAllData, "Discard all Curve's Data"), MenuItem::separator(),
                  command(t::StartAcquisition, "St&art Data Acquisition"),
                  command(t::StopAcquisition, "St&op Data Acquisition")});
}

// Template 3's View popup: the bars, the font and the chart.
MenuItem trendWatchViewPopup() {
    namespace t = trend::cmd;
    // Takes the place of ViewPopup in the Trend/Watch menu and repeats its three entries first, so
    // a change to the common entries has to be made in both functions.
    return MenuItem::popup(
        "&View", {command(fw::ViewToolbar, "&Toolbar"), command(fw::ViewStatusBar, "&Status Bar"),
                  command(app::cmd::DefaultFont, "&Font ..."), MenuItem::separator(),
                  command(t::Legend, "&Legend"), command(t::ThreeD, "&3D"), command(t::StepLines, "S&tep Lines"),
                  command(t::CurveLabels, "Curve L&abels"), command(t::Zoom, "&Zoom"), MenuItem::separator(),
                  command(t::Pause, "Pause Screen &Updates"), command(t::VisibleTimeSpan, "Set V&isible Time Span ..."),
                  MenuItem::separator(), command(t::ChartProperties, "&Chart Properties ..."),
                  command(t::SaveChartProperties, "Sa&ve Chart Properties")});
}

}  // namespace

// Appears in all four menus, so these commands can be reached with or without a document window.
MenuItem ConnectionPopup() {
    namespace c = app::cmd;
    return MenuItem::popup(
        "&Connection",
        {command(c::ConnectCommPort, "Connect through &Comm Port ..."),
         command(c::ConnectNamedPipe, "Connect through &Named Pipe ..."),
         command(c::ConnectTcpIp, "Connect through TCP/&IP Port ..."),
         command(c::ConnectTelephony, "Connect through &Telephony ..."), MenuItem::separator(),
         command(c::ConnectionProperties, "&Properties ..."), command(c::Disconnect, "&Disconnect"),
         MenuItem::separator(), command(c::SendBreak, "Send &Break ..."), MenuItem::separator(),
         command(c::IdentifyPartner, "Identif&y partner ..."), command(c::UseConversionTable, "&Use Conversion Table"),
         command(c::SetCommunicationPartner, "&Set Communication Partner ...")});
}

// F12 and F11 are named in the labels, while InstallAccelerators binds neither, so changing a key
// there does not alter these texts.
MenuItem TransferPopup() {
    namespace e = editor::cmd;
    return MenuItem::popup(
        "&Transfer",
        {command(e::DownloadBlock, "Download &Block\tF12"), command(e::DownloadLine, "Download &Line\tF11"),
         command(e::DownloadSelection, "Download &Selection"), command(e::DownloadFromCursor, "Download from C&ursor"),
         MenuItem::separator(), command(e::DownloadBlocks, "&Download multiple Blocks ..."),
         command(e::DownloadDocument, "Download &whole Document"), MenuItem::separator(),
         command(e::UploadBlocks, "&Upload multiple Blocks ..."), command(e::PredefinedUpload, "&Predefined Upload ..."),
         command(e::UploadByCommand, "Upload by &Command ...")});
}

MenuItem RecordPopup() {
    return MenuItem::popup("&Record", {command(app::cmd::RecordToFile, "To &File ..."),
                                       command(app::cmd::RecordToPrinter, "To &Printer")});
}

MenuItem ViewPopup() {
    return MenuItem::popup("&View", {command(fw::ViewToolbar, "&Toolbar"), command(fw::ViewStatusBar, "&Status Bar"),
                                     command(app::cmd::DefaultFont, "&Font ...")});
}

// The separators belong to the optional groups, so the short form neither begins nor ends with
// one. It has 4 entries; with document windows 4 more come before them and 2 after, which makes
// 10.
MenuItem WindowPopup(bool documentWindows) {
    std::vector<MenuItem> items;
    if (documentWindows)
        items = {command(fw::WindowCascade, "&Cascade"), command(fw::WindowTileHorizontal, "&Tile"),
                 command(fw::WindowArrange, "&Arrange Icons"), MenuItem::separator()};
    items.insert(items.end(), {command(app::cmd::TrendWatch, "&Trend/Watch"), MenuItem::separator(),
                               command(app::cmd::TerminalEmulator, "Terminal &Emulator "),
                               command(app::cmd::ResetTerminal, "&Reset Terminal Emulator")});
    // The window list goes last because its length varies with the open windows, and the fixed
    // entries keep their places above it.
    if (documentWindows)
        items.insert(items.end(), {MenuItem::separator(), MenuItem::windowList()});
    return MenuItem::popup("&Window", std::move(items));
}

MenuItem HelpPopup() {
    return MenuItem::popup(
        "&Help", {command(fw::HelpFinder, "&Contents ..."), command(app::cmd::SearchTopic, "&Search Topic ..."),
                  command(fw::Help, "&Help ..."), command(fw::HelpIndex, "Help &Index ..."),
                  command(fw::ContextHelp, "&Context Help"), command(fw::HelpUsing, "&Using Help ..."),
                  MenuItem::separator(), command(fw::AppAbout, "&About Quillmar ...")});
}

// Passing false to both builders leaves out the entries that need an open document or its window.
// There is no Edit popup here either.
ui::MenuSpec MainMenu() {
    return {filePopup(false), ConnectionPopup(), RecordPopup(), ViewPopup(), WindowPopup(false), HelpPopup()};
}

ui::MenuSpec DocumentMenu() {
    return {filePopup(true), editPopup(),       ConnectionPopup(), RecordPopup(),
            ViewPopup(),     WindowPopup(true), HelpPopup()};
}

// Differs from DocumentMenu in two places, the Edit and View popups; the order of the bar is the
// same.
ui::MenuSpec TrendWatchMenu() {
    return {filePopup(true),      trendWatchEditPopup(), ConnectionPopup(), RecordPopup(),
            trendWatchViewPopup(), WindowPopup(true),     HelpPopup()};
}

// The one menu with Transfer, which makes 8 popups against 7 in the other document menus.
ui::MenuSpec TamrelMenu() {
    return {filePopup(true), editPopup(), ConnectionPopup(), TransferPopup(), RecordPopup(),
            ViewPopup(),     WindowPopup(true), HelpPopup()};
}

const std::vector<int>& MainToolbar() {
    // The 8 entries give 6 buttons in groups of 3, 1 and 2, parted by the two zeros. The zero is
    // free for this use only as long as no command has it as its id.
    static const std::vector<int> buttons = {fw::FileNew,  fw::FileOpen, fw::FileSave, 0, app::cmd::TerminalEmulator,
                                             0,            fw::AppAbout, fw::ContextHelp};
    return buttons;
}

// The frame must have an action for every id in both tables, since the result of commandAction is
// used at once. A key may stand only once across the tables: Qt treats a shortcut shared by two
// active actions as ambiguous and triggers neither. Alt+B and Alt+X also keep clear of the popups'
// mnemonics, which use Alt with F, E, C, T, R, V, W and H.
void InstallAccelerators(ui::CMDIFrameWnd& frame) {
    const std::pair<int, QKeySequence> keys[] = {
        {app::cmd::IdentifyPartner, QKeySequence(Qt::ALT | Qt::Key_B)},
        {fw::Help, QKeySequence(Qt::Key_F1)},
        {fw::ContextHelp, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {app::cmd::TerminalEmulator, QKeySequence(Qt::Key_F4)},
        {app::cmd::TrendWatch, QKeySequence(Qt::Key_F5)},
        {fw::EditCopy, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {fw::EditPaste, QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
        {fw::AppExit, QKeySequence(Qt::ALT | Qt::Key_X)},
    };
    for (const auto& [id, key] : keys)
        frame.commandAction(id)->setShortcut(key);
    // Here key is a StandardKey, which turns into the platform's primary sequence for that
    // function, so the actual keys can differ between systems.
    for (const auto& [id, key] : standardKeys())
        frame.commandAction(id)->setShortcut(key);
}


}  // namespace appmenu
