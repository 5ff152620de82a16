#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <gtest/gtest.h>

#include "Fakes.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "fixtures/ui/UiTesting.h"

namespace {

using fakes::NoteDoc;

class DocumentManager : public ::testing::Test {
protected:
    DocumentManager() {
        for (int id : {2, 4})
            program.app().AddDocTemplate(std::make_unique<ui::CDocTemplate>(
                id, QM_RUNTIME_CLASS(NoteDoc), QM_RUNTIME_CLASS(fakes::NoteFrame), QM_RUNTIME_CLASS(fakes::NoteView)));
        program.app().LoadStdProfileSettings(3);
    }
    ~DocumentManager() override { manager()->CloseAllDocuments(); }

    ui::CDocManager* manager() { return program.app().GetDocManager(); }
    ui::CDocTemplate* tamrel() { return manager()->GetTemplates()[0]; }
    ui::CDocTemplate* log() { return manager()->GetTemplates()[1]; }
    int windows() {
        uitest::Program::flush();
        return int(program.mainFrame().mdiArea()->subWindowList().size());
    }
    NoteDoc* open(const std::string& name, const std::string& bytes = "text") {
        return dynamic_cast<NoteDoc*>(manager()->OpenDocumentFile(program.dir().write(name, bytes)));
    }

    uitest::Program program;
    uitest::MessageBoxes boxes;
};

TEST_F(DocumentManager, NewDocumentsAreTitledAfterTheDocumentNameWithACounter) {
    EXPECT_EQ(log()->OpenDocumentFile("")->GetTitle(), QStringLiteral("Record1"));
    EXPECT_EQ(log()->OpenDocumentFile("")->GetTitle(), QStringLiteral("Record2"));
    EXPECT_EQ(tamrel()->OpenDocumentFile("")->GetTitle(), QStringLiteral("Tamrel1"));
    EXPECT_EQ(windows(), 3);
}

TEST_F(DocumentManager, TheTemplateOfTheExtensionWinsInAnyLetterCase) {
    struct Case {
        const char* name;
        int templateIndex;
    } cases[] = {{"a.log", 1}, {"b.LoG", 1}, {"c.TML", 0}, {"d.txt", 0}, {"e.log.tml", 0}};
    for (const Case& c : cases) {
        NoteDoc* doc = open(c.name);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(doc->GetDocTemplate(), manager()->GetTemplates()[size_t(c.templateIndex)]) << c.name;
        EXPECT_EQ(doc->GetTitle(), QString::fromLatin1(c.name));
        EXPECT_EQ(doc->text, "text");
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(DocumentManager, AFileAlreadyOpenUnderAnySpellingActivatesItsWindow) {
    NoteDoc* first = open("a.log");
    ASSERT_TRUE(first);
    log()->OpenDocumentFile("");
    ui::CDocument* again = manager()->OpenDocumentFile(program.dir().path() + "./a.log");
    EXPECT_EQ(again, first);
    EXPECT_EQ(windows(), 2);
    EXPECT_EQ(program.mainFrame().MDIGetActive()->GetActiveDocument(), first);
}

TEST_F(DocumentManager, AFailedOpenLeavesNoWindowAndReportsThePath) {
    EXPECT_FALSE(open("bad.log", "unreadable"));
    EXPECT_EQ(windows(), 0);
    EXPECT_EQ(manager()->GetOpenDocumentCount(), 0);
    EXPECT_TRUE(boxes.lastText().endsWith(QStringLiteral("bad.log\nFailed to open document.")));
    EXPECT_FALSE(manager()->OpenDocumentFile(program.dir().file("missing.log")));
    EXPECT_EQ(windows(), 0);
}

TEST_F(DocumentManager, RecentFilesNewestFirstLimitedAndKeptInTheProfile) {
    for (const char* name : {"1.log", "2.log", "3.log", "4.log"})
        open(name);
    program.app().AddToRecentFileList(program.dir().file("2.log"));
    std::vector<std::string> expected = {program.dir().file("2.log"), program.dir().file("4.log"),
                                         program.dir().file("3.log")};
    EXPECT_EQ(program.app().GetRecentFileList().entries(), expected);
    EXPECT_EQ(program.profile().GetProfileString("Recent File List", "File1", ""), expected[0]);
    ui::RecentFileList reread;
    reread.Load(program.profile(), 3);
    EXPECT_EQ(reread.entries(), expected);
}

TEST_F(DocumentManager, TheFileMenuShowsRecentFilesAsTheyAreNamed) {
    open("R&D.log");
    open("plain.log");
    ui::CMDIFrameWnd& frame = program.mainFrame();
    frame.SetDefaultMenu({ui::MenuItem::popup("&File", {ui::MenuItem::recentFiles()})});
    QMenu* menu = frame.menuBar()->actions().front()->menu();
    ASSERT_TRUE(menu);
    frame.UpdateMenuItems(menu);
    frame.UpdateMenuItems(menu);  // filled anew, not twice
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);  // and the marker
    EXPECT_EQ(items[0]->text().toStdString(), "&1 " + program.dir().file("plain.log"));
    EXPECT_EQ(items[1]->text().toStdString(), "&2 " + program.dir().file("R&&D.log"));
    items[1]->trigger();  // the file is open: its window comes to the front
    EXPECT_EQ(frame.MDIGetActive()->GetActiveDocument()->GetPathName(), program.dir().file("R&D.log"));
}

// The close box and File > Close ask the same question of the document.
TEST_F(DocumentManager, ClosingAModifiedDocumentAsksAndCancelKeepsIt) {
    struct Way {
        const char* name;
        std::function<void(ui::CMDIChildWnd&)> close;
    } ways[] = {
        {"close box", [](ui::CMDIChildWnd& frame) { frame.subWindow()->close(); }},
        {"File > Close", [this](ui::CMDIChildWnd&) { program.mainFrame().RunCommand(ui::cmd::FileClose); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        NoteDoc* doc = open("a.log");
        doc->SetModifiedFlag(true);
        ui::CMDIChildWnd* frame = doc->GetFrames().front();
        frame->ActivateFrame();
        const size_t asked = boxes.shown().size();
        boxes.script(ui::Answer::Cancel);
        way.close(*frame);
        EXPECT_EQ(windows(), 1);
        EXPECT_EQ(boxes.lastText(),
                  QString("Save changes to %1?").arg(QString::fromStdString(program.dir().file("a.log"))));
        boxes.script(ui::Answer::No);
        way.close(*frame);
        EXPECT_EQ(windows(), 0);
        EXPECT_EQ(manager()->GetOpenDocumentCount(), 0);
        EXPECT_EQ(boxes.shown().size(), asked + 2) << "one question each time";
    }
}

TEST_F(DocumentManager, SaveAllStopsAtTheFirstCancel) {
    NoteDoc* a = open("a.log");
    NoteDoc* b = open("b.log");
    a->SetModifiedFlag(true);
    b->SetModifiedFlag(true);
    boxes.script(ui::Answer::No);
    boxes.script(ui::Answer::Cancel);
    EXPECT_FALSE(manager()->SaveAllModified());
    EXPECT_EQ(boxes.shown().size(), 2u);
    boxes.script(ui::Answer::No);
    boxes.script(ui::Answer::No);
    EXPECT_TRUE(manager()->SaveAllModified());
}

TEST_F(DocumentManager, SaveAsOfANewDocumentWritesTheChosenFileAndTakesItsName) {
    uitest::FileDialogs dialogs;
    auto* doc = dynamic_cast<NoteDoc*>(log()->OpenDocumentFile(""));
    doc->text = "saved bytes";
    doc->SetModifiedFlag(true);
    std::string target = program.dir().file("out.log");
    dialogs.choose(target);
    EXPECT_TRUE(doc->DoFileSave());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].save);
    EXPECT_EQ(dialogs.shown()[0].fileName, QStringLiteral("Record1.LOG"));
    EXPECT_EQ(program.dir().read("out.log"), "saved bytes");
    EXPECT_EQ(doc->GetPathName(), target);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("out.log"));
    EXPECT_FALSE(doc->IsModified());
    // Cancel saves nothing.
    doc->SetModifiedFlag(true);
    EXPECT_FALSE(doc->DoSave(""));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentManager, InitialUpdateRunsOnceWhenTheWindowIsMade) {
    NoteDoc* doc = open("a.log");
    auto* view = dynamic_cast<fakes::NoteView*>(doc->GetViews().front());
    EXPECT_EQ(view->initialUpdates, 1);
}

}  // namespace
