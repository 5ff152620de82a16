/*
 * Checks how document templates choose files by extension, fill the file dialogs, reuse a single
 * document, and keep bytes intact through editing and saving. Most tests use a fixture that
 * registers three templates; their order of registration is the index the tests use. Opening
 * through the application lets the extension pick the template, while opening through a template
 * with an empty path makes a new, untitled document of that one kind. Message box answers are
 * scripted before the call that asks the question. A second, smaller fixture replaces the
 * application class to record which document windows are alive.
 */
#include <QMdiArea>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/FWChildFrame.h"
#include "app/FWDocManager.h"
#include "app/FWMultiDocTemplate.h"
#include "platform/ui/CommandIds.h"
#include "fixtures/ui/UiTesting.h"
#include "textdoc/BasicTextDocument.h"
#include "textdoc/BasicTextViewer.h"

namespace {

// The program's three templates, with the text document and viewer standing
// in for the Tamrel, Trend/Watch and log classes.
class DocTemplates : public ::testing::Test {
protected:
    DocTemplates() {
        // The manager goes in before the templates, because manager() casts the application's
        // manager without a check and templateOf() looks up the templates there.
        program.app().SetDocManager(std::make_unique<CFWDocManager>());
        // IDs 2, 3 and 4 become template indexes 0, 1 and 2. Only ID 3 is registered as a
        // single-document template, which the reuse test relies on.
        for (auto [id, single] : {std::pair{2, false}, std::pair{3, true}, std::pair{4, false}})
            program.app().AddDocTemplate(std::make_unique<CFWMultiDocTemplate>(
                id, QM_RUNTIME_CLASS(CBasicTextDocument), QM_RUNTIME_CLASS(CFWChildFrame),
                QM_RUNTIME_CLASS(CBasicTextViewer), single));
    }
    // Runs before the members are destroyed, so the program, message boxes and file dialogs still
    // exist while the documents close.
    ~DocTemplates() override { manager()->CloseAllDocuments(); }

    CFWDocManager* manager() { return static_cast<CFWDocManager*>(program.app().GetDocManager()); }
    CFWMultiDocTemplate* templateOf(int index) {
        return static_cast<CFWMultiDocTemplate*>(manager()->GetTemplates()[size_t(index)]);
    }
    // Gives null when the open yields no document and also when the document is of another class.
    CBasicTextDocument* open(const std::string& path) {
        return dynamic_cast<CBasicTextDocument*>(program.app().OpenDocumentFile(path));
    }
    // Flushes before counting, so that the number reflects windows that have finished opening or
    // closing.
    int windows() {
        uitest::Program::flush();
        return int(program.mainFrame().mdiArea()->subWindowList().size());
    }

    uitest::Program program;
    uitest::MessageBoxes boxes;
    uitest::FileDialogs dialogs;
};

// The whole extension must match, in either letter case: "h.kqrx" is foreign although it begins
// with a known extension, and "kqr" is foreign because it has no dot. "i.log" belongs to template
// 2, so template 0 rates it foreign too.
TEST_F(DocTemplates, ExtraExtensionsMatchTheirTemplateInAnyLetterCase) {
    struct Case {
        const char* name;
        ui::CDocTemplate::Confidence confidence;
    } cases[] = {
        {"a.tml", ui::CDocTemplate::yesAttemptNative},  {"b.kqr", ui::CDocTemplate::yesAttemptNative},
        {"c.KqR", ui::CDocTemplate::yesAttemptNative},  {"d.ZMH", ui::CDocTemplate::yesAttemptNative},
        {"e.fwt", ui::CDocTemplate::yesAttemptNative},  {"f.Jxn", ui::CDocTemplate::yesAttemptNative},
        {"g.ysb", ui::CDocTemplate::yesAttemptNative},  {"h.kqrx", ui::CDocTemplate::yesAttemptForeign},
        {"i.log", ui::CDocTemplate::yesAttemptForeign}, {"kqr", ui::CDocTemplate::yesAttemptForeign},
    };
    // file() only forms a path, so the rating depends on the name and no file has to exist.
    for (const Case& c : cases) {
        ui::CDocument* match = nullptr;
        EXPECT_EQ(templateOf(0)->MatchDocType(program.dir().file(c.name), match), c.confidence) << c.name;
    }
    // The application now has to make the choice itself: upper-case .KQR must land in template 0
    // and .LOG in template 2.
    CBasicTextDocument* doc = open(program.dir().write("CONF.KQR", "X\r\n"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetDocTemplate(), templateOf(0));
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(open(program.dir().write("rec.LOG", "R"))->GetDocTemplate(), templateOf(2));
}

// One combined pair and five single ones make six. The combined extension string starts without
// its asterisk, while the patterns after the first carry theirs.
TEST_F(DocTemplates, TheExtraExtensionsStringGivesSixPairs) {
    auto pairs = templateOf(0)->GetExtraExtensions();
    ASSERT_EQ(pairs.size(), 6u);
    EXPECT_EQ(pairs[0].second, ".TML;*.KQR;*.ZMH;*.FWT;*.JXN;*.YSB");
    EXPECT_EQ(pairs[5], (std::pair<std::string, std::string>{"Lumvane Configuration (*.ysb)", ".YSB"}));
    EXPECT_EQ(templateOf(0)->GetExtraExtensionsID(), 102);
    EXPECT_TRUE(templateOf(1)->GetExtraExtensions().empty());
}

TEST_F(DocTemplates, TheOpenDialogListsEveryFilterAndRemembersTheLastChoice) {
    // No file is chosen for this first dialog, so it only records its request and opens no window.
    // The reference below is read before the next dialog is recorded.
    program.app().GetMainWnd()->RunCommand(ui::cmd::FileOpen);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const ui::FileDialogRequest& first = dialogs.shown()[0];
    // The order is template 0's own filter, its six extra pairs, templates 1 and 2, then the
    // catch-all: ten entries, indexes 0 to 9. The bracketed patterns accept each letter in both
    // cases.
    QStringList expected = {
        "Tamrel Document (*.tml) (*.[tT][mM][lL])",
        "Tamrel Files (*.tml, *.kqr, *.zmh, *.fwt, *.jxn, *.ysb) (*.[tT][mM][lL] *.[kK][qQ][rR] *.[zZ][mM][hH] "
        "*.[fF][wW][tT] *.[jJ][xX][nN] *.[yY][sS][bB])",
        "KQR Configuration (*.kqr) (*.[kK][qQ][rR])",
        "Anonymous Configuration (*.zmh) (*.[zZ][mM][hH])",
        "FWT Configuration (*.fwt) (*.[fF][wW][tT])",
        "JXN Configuration (*.jxn) (*.[jJ][xX][nN])",
        "Lumvane Configuration (*.ysb) (*.[yY][sS][bB])",
        "Trend/Watch Profile (*.twp) (*.[tT][wW][pP])",
        "Log File (*.log) (*.[lL][oO][gG])",
        "All Files (*.*) (*)",
    };
    EXPECT_EQ(first.filters, expected);
    EXPECT_EQ(first.selectedFilter, 0);
    EXPECT_TRUE(first.directory.isEmpty());
    EXPECT_EQ(first.defaultSuffix, QStringLiteral("TML"));
    EXPECT_FALSE(first.save);
    EXPECT_EQ(first.title, QStringLiteral("Open"));

    std::string folder = program.dir().path() + "logs/";
    // Index 8 is the log filter in the list above.
    dialogs.choose(program.dir().write("logs/rec.log", "R"), 8);
    program.app().GetMainWnd()->RunCommand(ui::cmd::FileOpen);
    EXPECT_EQ(windows(), 1);
    // The profile stores the filter counted from one, so index 8 is written as 9. The directory
    // keeps its trailing slash.
    EXPECT_EQ(program.profile().GetProfileInt("DocManager", "Filter", 0), 9);
    EXPECT_EQ(program.profile().GetProfileString("DocManager", "Directory", ""), folder);

    program.app().GetMainWnd()->RunCommand(ui::cmd::FileOpen);
    EXPECT_EQ(dialogs.shown().back().selectedFilter, 8);
    EXPECT_EQ(dialogs.shown().back().directory, QString::fromStdString(folder));

    // A directory that is gone, and a remembered filter out of range, fall back.
    manager()->CloseAllDocuments();
    std::filesystem::remove_all(folder);
    // With ten filters, 42 is beyond the end, so the selection returns to index 0.
    program.profile().WriteProfileInt("DocManager", "Filter", 42);
    program.app().GetMainWnd()->RunCommand(ui::cmd::FileOpen);
    EXPECT_TRUE(dialogs.shown().back().directory.isEmpty());
    EXPECT_EQ(dialogs.shown().back().selectedFilter, 0);
}

TEST_F(DocTemplates, ASaveDialogOfOneTemplateOffersItsFiltersAndTheProposedName) {
    CBasicTextDocument* doc = dynamic_cast<CBasicTextDocument*>(templateOf(2)->OpenDocumentFile(""));
    ASSERT_TRUE(doc);
    // An empty path makes the save ask for a name. No file is chosen in the dialog, so the save
    // reports failure.
    EXPECT_FALSE(doc->DoSave(""));
    const ui::FileDialogRequest& request = dialogs.shown().back();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.filters.size(), 2);
    // The proposed name joins the new document's numbered title to the template's extension.
    EXPECT_EQ(request.fileName, QStringLiteral("Record1.LOG"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("LOG"));
}

TEST_F(DocTemplates, ASingleDocumentTemplateReusesItsDocumentAfterTheSaveQuestion) {
    std::string first = program.dir().write("a.twp", "first");
    std::string second = program.dir().write("b.twp", "second");
    CBasicTextDocument* doc = open(first);
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag(true);
    // Cancel keeps the old path and text, yet the open still returns the same document. The return
    // value alone therefore does not tell whether the new file was loaded.
    boxes.script(ui::Answer::Cancel);
    EXPECT_EQ(open(second), doc);
    EXPECT_EQ(doc->GetPathName(), first);
    EXPECT_EQ(doc->GetTextStore().bytes(), "first");
    // No discards the change, and the second file is loaded into the same document and window.
    boxes.script(ui::Answer::No);
    EXPECT_EQ(open(second), doc);
    EXPECT_EQ(doc->GetPathName(), second);
    EXPECT_EQ(doc->GetTextStore().bytes(), "second");
    EXPECT_EQ(windows(), 1);
    // A failed load closes the document.
    EXPECT_FALSE(templateOf(1)->OpenDocumentFile(program.dir().file("missing.twp")));
    EXPECT_EQ(windows(), 0);
    EXPECT_TRUE(templateOf(1)->GetDocuments().empty());
}

TEST_F(DocTemplates, TamrelAndConfigurationFilesSurviveEditSaveAndReopenByteForByte) {
    // The byte 0xFF is never valid in UTF-8, so a round trip through that encoding would show up
    // here. The second sample has no final line break, which catches a save that adds one.
    const std::string tml = "; program \x80\xE4\x81\x9F\r\nBLOCK A\r\n\r\n  LIST \xFF\r\nEND\r\n";
    const std::string kqr = "[conf]\r\nName=\xD6l\xE9\r\nLast";
    for (auto [name, bytes] : {std::pair{"prog.tml", tml}, std::pair{"unit.kqr", kqr}}) {
        std::string path = program.dir().write(name, bytes);
        CBasicTextDocument* doc = open(path);
        ASSERT_TRUE(doc) << name;
        CBasicTextViewer* view = doc->GetView();
        ASSERT_TRUE(view);
        EXPECT_TRUE(dynamic_cast<CFWChildFrame*>(view->GetParentFrame())) << name;
        // Unchanged text saves to the very same bytes.
        ASSERT_TRUE(program.mainFrame().RunCommand(ui::cmd::FileSave)) << name;
        EXPECT_EQ(program.dir().read(name), bytes) << name;
        // An edit at the start changes exactly that.
        view->setSelection(0, 0);
        view->insertPlainText(QStringLiteral("X"));
        EXPECT_TRUE(doc->IsModified());
        ASSERT_TRUE(program.mainFrame().RunCommand(ui::cmd::FileSave));
        // Closed before reopening, so that the text checked next is loaded from the file and not
        // taken from the open document.
        doc->OnCloseDocument();
        EXPECT_EQ(program.dir().read(name), "X" + bytes) << name;
        CBasicTextDocument* again = open(path);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetTextStore().bytes(), "X" + bytes) << name;
        EXPECT_FALSE(again->IsModified());
        again->OnCloseDocument();
    }
    // None of the saves and closes may raise a question or an error message.
    EXPECT_TRUE(boxes.shown().empty());
}

// The mode is taken when the window is created, so it is switched between the two opens. Untitled
// documents of one template are numbered from 1.
TEST_F(DocTemplates, ANewWindowStartsInTheMainFramesOverwriteMode) {
    program.mainFrame().SetOverwriteMode(true);
    CBasicTextDocument* overwriting = dynamic_cast<CBasicTextDocument*>(templateOf(0)->OpenDocumentFile(""));
    EXPECT_TRUE(overwriting->GetView()->overwriteMode());
    program.mainFrame().SetOverwriteMode(false);
    CBasicTextDocument* inserting = dynamic_cast<CBasicTextDocument*>(templateOf(0)->OpenDocumentFile(""));
    EXPECT_FALSE(inserting->GetView()->overwriteMode());
    EXPECT_EQ(overwriting->GetTitle(), QStringLiteral("Tamrel1"));
    EXPECT_EQ(inserting->GetTitle(), QStringLiteral("Tamrel2"));
}

// The workspace's window list as the application keeps it.
class WorkspaceApp : public ui::CWinApp {
public:
    void AddWorkspaceWindow(ui::CMDIChildWnd* frame) override { windows.push_back(frame); }
    void RemoveWorkspaceWindow(ui::CMDIChildWnd* frame) override { std::erase(windows, frame); }
    // Holds plain pointers in order of arrival and owns none of them. Each frame has to be removed
    // before it is destroyed.
    std::vector<ui::CMDIChildWnd*> windows;
};

// Base classes are built before members, so the application setup precedes the frame widget. The
// directory comes before the profile, whose path is taken from it.
class Workspace : public uitest::WithApplication, public ::testing::Test {
protected:
    Workspace() {
        app.SetProfile(&profile);
        app.SetMainWnd(&frame);
        app.AddDocTemplate(std::make_unique<CFWMultiDocTemplate>(4, QM_RUNTIME_CLASS(CBasicTextDocument),
                                                                 QM_RUNTIME_CLASS(CFWChildFrame),
                                                                 QM_RUNTIME_CLASS(CBasicTextViewer), false));
    }
    // Closing here, while the application object is alive, lets the frames still remove themselves
    // from its list.
    ~Workspace() override { app.GetDocManager()->CloseAllDocuments(); }
    fixtures::TempDir dir;
    ini::AppProfile profile{dir.file("Quillmar.ini")};
    WorkspaceApp app;
    ui::CMDIFrameWnd frame;
};

TEST_F(Workspace, DocumentWindowsJoinTheWorkspaceWhileTheyLive) {
    auto* docTemplate = app.GetDocManager()->GetTemplates()[0];
    ui::CDocument* a = docTemplate->OpenDocumentFile("");
    ui::CDocument* b = docTemplate->OpenDocumentFile("");
    ASSERT_EQ(app.windows.size(), 2u);
    // Window IDs start at 0xFF00 and rise by one in order of opening.
    EXPECT_EQ(app.windows[0]->GetDlgCtrlID(), 0xFF00);
    EXPECT_EQ(app.windows[1]->GetDlgCtrlID(), 0xFF01);
    a->OnCloseDocument();
    ASSERT_EQ(app.windows.size(), 1u);
    EXPECT_EQ(app.windows[0]->GetActiveDocument(), b);
}

}  // namespace
