#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <gtest/gtest.h>
#include <unistd.h>

#include "AppTesting.h"
#include "app/MainFrame.h"
#include "app/WorkspaceManager.h"
#include "app/WorkspaceRecord.h"
#include "platform/ini/AppProfile.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"

// Failures name the record's fields.
void PrintTo(const WorkspaceRecord& r, std::ostream* out) {
    const WindowPlacement& p = r.placement;
    *out << "{\"" << r.path << "\", \"" << r.filterName << "\", " << r.controlId << ", {" << p.length << ' ' << p.flags
         << ' ' << p.showCommand << ' ' << p.left << ' ' << p.top << ' ' << p.right << ' ' << p.bottom << "}}";
}

namespace {

constexpr const char* kWorkspaceKey = "Software\\Marrowind\\Tools\\New QUILLMAR Editor\\WorkSpace";

TEST(WorkspaceRecord, HasTheRegistryLayoutByteForByte) {
    WorkspaceRecord record;
    record.path = "/home/op/a.tml";
    record.filterName = "Tamrel Document (*.tml)";
    record.controlId = 0xFF01;
    record.placement = {44, 2, 2, -1, -1, -1, -1, 10, 20, 330, -260};
    std::optional<std::vector<uint8_t>> bytes = record.Encode();
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 568u);
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 15), std::string("/home/op/a.tml\0", 15));
    EXPECT_TRUE(std::all_of(bytes->begin() + 14, bytes->begin() + 260, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::string(bytes->begin() + 260, bytes->begin() + 283), "Tamrel Document (*.tml)");
    EXPECT_TRUE(std::all_of(bytes->begin() + 283, bytes->begin() + 520, [](uint8_t b) { return b == 0; }));
    const std::string tail =
        "01FF0000"                                   // control id
        "2C000000" "02000000" "02000000"             // length, flags, show command
        "FFFFFFFF" "FFFFFFFF" "FFFFFFFF" "FFFFFFFF"  // minimized and maximized positions
        "0A000000" "14000000" "4A010000" "FCFEFFFF"; // normal left, top, right, bottom
    EXPECT_EQ(ini::toHex(std::vector<uint8_t>(bytes->begin() + 520, bytes->end())), tail);
    EXPECT_EQ(WorkspaceRecord::Decode(*bytes), record);
}

TEST(WorkspaceRecord, ATextThatDoesNotFitWithItsZeroIsNotRecorded) {
    WorkspaceRecord record;
    record.path = std::string(259, 'p');
    EXPECT_TRUE(record.Encode());
    record.path += 'p';
    EXPECT_FALSE(record.Encode());
    record.path = "/a";
    record.filterName = std::string(260, 'f');
    EXPECT_FALSE(record.Encode());
}

TEST(WorkspaceRecord, AShortValueReadsAsZeroFilledAndALongOneIsNoRecord) {
    std::vector<uint8_t> shortValue = {'/', 'x'};
    std::optional<WorkspaceRecord> record = WorkspaceRecord::Decode(shortValue);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path, "/x");
    EXPECT_EQ(record->controlId, 0);
    EXPECT_EQ(record->placement.length, 0);
    EXPECT_FALSE(WorkspaceRecord::Decode(std::vector<uint8_t>(569, 0)));
}

class SavedWorkspace : public ::testing::Test {
protected:
    registry::Store store() const { return registry::Store(program.windowsFile("Registry.ini")); }
    std::vector<std::pair<std::string, WorkspaceRecord>> savedRecords() const {
        std::vector<std::pair<std::string, WorkspaceRecord>> records;
        registry::Store saved = store();
        for (size_t i = 0;; ++i) {
            auto value = saved.enumValue(kWorkspaceKey, i);
            if (!value)
                break;
            records.emplace_back(value->name,
                                 *WorkspaceRecord::Decode(std::get<std::vector<uint8_t>>(value->value.value())));
        }
        return records;
    }
    void putRecord(const std::string& name, const WorkspaceRecord& record) {
        store().setBinary(kWorkspaceKey, name, *record.Encode());
    }
    std::string file(const std::string& name, const std::string& text = "X\r\n") {
        return program.dir().write(name, text);
    }
    ui::CDocument* open(const std::string& path) { return program.app().OpenDocumentFile(path); }
    static QMdiSubWindow* windowOf(ui::CDocument* doc) { return doc->GetFrames().front()->subWindow(); }
    std::vector<ui::CDocument*> documents() {
        std::vector<ui::CDocument*> all;
        for (ui::CDocTemplate* t : program.app().GetDocManager()->GetTemplates())
            all.insert(all.end(), t->GetDocuments().begin(), t->GetDocuments().end());
        return all;
    }
    static WindowPlacement placement(int32_t show, QRect rect, int32_t flags = 0) {
        return {44, flags, show, -1, -1, -1, -1, rect.left(), rect.top(), rect.left() + rect.width(),
                rect.top() + rect.height()};
    }

    apptest::Program program;
};

TEST_F(SavedWorkspace, ClosingRecordsTheWindowsAndTheNextStartBringsThemBack) {
    const std::string tamrel = file("a.tml");
    const std::string log = file("b.log");
    ASSERT_TRUE(program.start());
    CMainFrame& frame = program.app().frame();
    frame.setGeometry(30, 40, 700, 500);
    windowOf(open(tamrel))->setGeometry(10, 20, 300, 80);
    windowOf(open(log))->setGeometry(40, 30, 320, 70);
    ASSERT_TRUE(frame.RunCommand(ui::cmd::FileNew));
    QMdiSubWindow* untitled = frame.MDIGetActive()->subWindow();
    untitled->setGeometry(60, 70, 250, 150);
    untitled->showMinimized();
    // The main window is recorded by its own geometry, without the frame.
    const QRect outer = frame.geometry();
    ASSERT_TRUE(program.closeMainWindow());
    program.exit();

    auto records = savedRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].first, "MainFrame");
    EXPECT_EQ(records[0].second, (WorkspaceRecord{"", "", 0, placement(1, outer)}));
    EXPECT_EQ(records[1].first, "Window 1");
    EXPECT_EQ(records[1].second,
              (WorkspaceRecord{tamrel, "Tamrel Document (*.tml)", 0xFF00, placement(1, {10, 20, 300, 80})}));
    EXPECT_EQ(records[2].second, (WorkspaceRecord{log, "Log File (*.log)", 0xFF01, placement(1, {40, 30, 320, 70})}));
    EXPECT_EQ(records[3].first, "Window 3");
    EXPECT_EQ(records[3].second,
              (WorkspaceRecord{"", "Tamrel Document (*.tml)", 0xFF02, placement(2, {60, 70, 250, 150})}));

    program.makeApp();
    ASSERT_TRUE(program.start());
    EXPECT_EQ(program.app().frame().geometry(), outer);
    std::vector<ui::CDocument*> restored = documents();
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_EQ(restored[0]->GetPathName(), tamrel);
    EXPECT_EQ(windowOf(restored[0])->geometry(), QRect(10, 20, 300, 80));
    EXPECT_EQ(restored[1]->GetPathName(), "");
    EXPECT_TRUE(windowOf(restored[1])->isMinimized());
    EXPECT_EQ(restored[2]->GetPathName(), log);
    EXPECT_EQ(windowOf(restored[2])->geometry(), QRect(40, 30, 320, 70));
    EXPECT_TRUE(program.boxTexts().isEmpty());
}

TEST_F(SavedWorkspace, RecordsThatCannotBeReopenedAreSkippedAndTheOthersComeBack) {
    const std::string kept = file("kept.tml");
    const std::string gone = file("gone.tml");
    ::unlink(gone.c_str());
    putRecord("MainFrame", {"", "", 0, placement(1, {0, 0, 700, 500})});
    putRecord("Window 1", {kept, "Tamrel Document (*.tml)", 5, placement(1, {0, 0, 200, 100})});
    store().setString(kWorkspaceKey, "Window 2", "not a record");
    // An odd count of hex digits: no value at all, not the end of the key.
    ini::File(program.windowsFile("Registry.ini")).write("HKCU\\" + std::string(kWorkspaceKey), "Window 2b", "bin:ABC");
    putRecord("Window 3", {gone, "Tamrel Document (*.tml)", 0xFF00, placement(1, {0, 0, 200, 100})});
    putRecord("Window 4", {kept, "Chart (*.xyz)", 0xFF01, placement(1, {0, 0, 200, 100})});
    putRecord("Window 5", {kept, "tamrel document (*.TML)", 0xFF02, placement(1, {5, 5, 200, 100})});
    ASSERT_TRUE(program.start());
    std::vector<ui::CDocument*> restored = documents();
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0]->GetPathName(), kept);
    EXPECT_EQ(windowOf(restored[0])->geometry(), QRect(5, 5, 200, 100));
    EXPECT_EQ(program.boxTexts().size(), 1);
}

TEST_F(SavedWorkspace, SavingReplacesTheValuesOfEarlierRunsAndSkipsPathsTooLongToRecord) {
    for (int i = 1; i <= 4; ++i)
        putRecord("Window " + std::to_string(i), {file("old.tml"), "Tamrel Document (*.tml)", 0xFF00, {}});
    std::string deep = "deep/";
    while (deep.size() < 260)
        deep += std::string(40, 'd') + "/";
    const std::string longPath = file(deep + "long.tml");
    const std::string shortPath = file("short.tml");
    ASSERT_TRUE(program.start());
    for (ui::CDocument* doc : documents())
        doc->OnCloseDocument();
    ASSERT_TRUE(open(longPath));
    ASSERT_TRUE(open(shortPath));
    ASSERT_TRUE(program.closeMainWindow());

    auto records = savedRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, "MainFrame");
    EXPECT_EQ(records[1].first, "Window 1");
    EXPECT_EQ(records[1].second.path, shortPath);
}

TEST_F(SavedWorkspace, FilesOfTheCommandLineOpenAfterTheWorkspaceIsRestored) {
    const std::string saved = file("saved.tml");
    const std::string asked = file("asked.tml");
    putRecord("MainFrame", {"", "", 0, placement(1, {0, 0, 700, 500})});
    putRecord("Window 1", {saved, "Tamrel Document (*.tml)", 0xFF00, placement(1, {0, 0, 200, 100})});
    program.makeApp({asked});
    ASSERT_TRUE(program.start());
    std::vector<ui::CDocument*> open = documents();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0]->GetPathName(), saved);
    EXPECT_EQ(open[1]->GetPathName(), asked);
    EXPECT_EQ(program.app().GetMainWnd()->MDIGetActive(), open[1]->GetFrames().front());
}

TEST_F(SavedWorkspace, AFileOfTheCommandLineThatDoesNotOpenEndsTheStart) {
    program.makeApp({program.dir().path() + "missing.tml"});
    EXPECT_FALSE(program.start());
    EXPECT_EQ(program.boxTexts().size(), 1);
}

TEST_F(SavedWorkspace, ACorruptRectangleSkipsThePlacement) {
    const std::string doc = file("doc.tml");
    WindowPlacement corrupt = placement(1, {});
    corrupt.left = -2;
    corrupt.right = 0x7FFFFFFF;
    corrupt.bottom = 100;
    ASSERT_TRUE(program.start());
    const QRect unplaced = program.app().frame().geometry();
    program.exit();
    putRecord("MainFrame", {"", "", 0, corrupt});
    corrupt.showCommand = WindowPlacement::ShowMaximized;
    putRecord("Window 1", {doc, "Tamrel Document (*.tml)", 0xFF00, corrupt});

    program.makeApp();
    ASSERT_TRUE(program.start());
    EXPECT_EQ(program.app().frame().geometry(), unplaced) << "the main window keeps its default place";
    std::vector<ui::CDocument*> restored = documents();
    ASSERT_EQ(restored.size(), 1u) << "the document still opens";
    EXPECT_FALSE(windowOf(restored[0])->isMaximized());
}

// A window recorded larger than the document area now is (the terminal or a
// bar took room, or it was cascaded that way) comes back inside it.
TEST_F(SavedWorkspace, ADocumentWindowComesBackInsideTheVisibleArea) {
    const std::string doc = file("doc.tml");
    putRecord("MainFrame", {"", "", 0, placement(1, {0, 0, 1024, 720})});
    putRecord("Window 1", {doc, "Tamrel Document (*.tml)", 0xFF00, placement(1, {40, 200, 700, 420})});
    ASSERT_TRUE(program.start());
    std::vector<ui::CDocument*> restored = documents();
    ASSERT_EQ(restored.size(), 1u);
    const QRect visible = program.app().frame().mdiArea()->viewport()->rect();
    ASSERT_LT(visible.height(), 420);
    EXPECT_EQ(windowOf(restored[0])->geometry(), QRect(40, 0, 700, visible.height()));
}

TEST_F(SavedWorkspace, TheMainWindowIsKeptInsideTheScreen) {
    putRecord("MainFrame", {"", "", 0, placement(1, {5000, 4000, 600, 400})});
    ASSERT_TRUE(program.start());
    QWidget& frame = program.app().frame();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame.frameGeometry()));
    EXPECT_EQ(frame.geometry().size(), QSize(600, 400));
}

TEST(MainWindowPlacement, ComesBackExactlyWhereItWasEvenBeforeAWindowManagerFramedIt) {
    uitest::ensureApplication();
    fixtures::TempDir dir;
    registry::Store store(dir.file("Registry.ini"));
    CWorkspaceManager workspace(store);
    struct Case {
        const char* name;
        Qt::WindowState state;
    } cases[] = {{"normal", Qt::WindowNoState}, {"maximized", Qt::WindowMaximized}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMainWindow saved;
        saved.setGeometry(130, 140, 500, 350);
        saved.show();
        saved.setWindowState(c.state);
        QCoreApplication::processEvents();
        const WindowPlacement placement = workspace.GetWindowPlacement(&saved);
        // A new window, not yet shown, so nothing is known of its frame.
        QMainWindow restored;
        ASSERT_TRUE(workspace.RestoreWindowPlacement(&restored, placement));
        restored.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(restored.windowState(), c.state);
        EXPECT_EQ(restored.geometry(), saved.geometry());
        EXPECT_EQ(restored.frameGeometry(), saved.frameGeometry());
        EXPECT_EQ(restored.normalGeometry(), QRect(130, 140, 500, 350));
        // And again: the next start saves what this one restored.
        EXPECT_EQ(workspace.GetWindowPlacement(&restored), placement);
    }
}

}  // namespace
