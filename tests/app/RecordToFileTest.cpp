// Record > To File in the program: the file is chosen and, when it exists,
// appended to or started again; the name is kept in the settings file; a log
// file being recorded opens read-only and the recording never touches a
// document that holds its file.

#include <QApplication>
#include <gtest/gtest.h>

#include "AppTesting.h"
#include "app/AppIds.h"
#include "app/MainFrame.h"
#include "platform/ini/AppProfile.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "terminal/FWTerminalEmulator.h"
#include "terminal/LogFileDoc.h"
#include "terminal/LogView.h"

namespace {

// A station line on 80 columns as the file holds it.
std::string recorded(const std::string& text) { return text + std::string(80 - text.size(), ' ') + "\r\r\n"; }

class RecordToFile : public ::testing::Test {
protected:
    RecordToFile() { EXPECT_TRUE(program.start()); }

    CMainFrame& frame() { return program.app().frame(); }
    CFWTerminalEmulator& terminal() { return *frame().GetTerminal(); }
    bool record() { return frame().RunCommand(app::cmd::RecordToFile); }
    std::string profileLogFile() {
        return program.app().GetProfile().GetProfileString("Logging", "LogFile", "(none)");
    }

    apptest::Program program;
    uitest::FileDialogs dialogs;
};

}  // namespace

TEST_F(RecordToFile, AnExistingFileBringsTheQuestionWhoseAnswerDecidesAppendOrAStartFromTheBeginning) {
    struct Case {
        const char* name;
        const char* before;  // null: no file
        ui::Answer answer;
        bool recording;
        std::string after;
    };
    const Case cases[] = {
        {"new", nullptr, ui::Answer::Ok, true, recorded("HELLO")},
        {"append", "OLD\r\r\n", ui::Answer::Yes, true, "OLD\r\r\n" + recorded("HELLO")},
        {"from the beginning", "OLD\r\r\n", ui::Answer::No, true, recorded("HELLO")},
        {"cancel", "OLD\r\r\n", ui::Answer::Cancel, false, "OLD\r\r\n"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string file = "rec" + std::to_string(++number) + ".log";
        const std::string path = c.before ? program.dir().write(file, c.before) : program.dir().file(file);
        const std::string nameBefore = terminal().GetLogFileName();
        const size_t boxesBefore = program.boxes().shown().size();
        if (c.before)
            program.boxes().script(c.answer);
        dialogs.choose(path);
        ASSERT_TRUE(record()) << c.name;

        const ui::FileDialogRequest& request = dialogs.shown().back();
        EXPECT_TRUE(request.save);
        EXPECT_FALSE(request.confirmOverwrite);
        EXPECT_EQ(request.filters, QStringList({"Log files (*.log) (*.[lL][oO][gG])", "All Files (*.*) (*)"}));
        EXPECT_EQ(request.defaultSuffix, "LOG");
        EXPECT_EQ(request.fileName, QString::fromStdString(nameBefore));
        EXPECT_EQ(program.boxes().shown().size(), boxesBefore + (c.before ? 1 : 0)) << c.name;
        if (c.before) {
            EXPECT_EQ(program.boxes().lastText(),
                      QString::fromStdString("The file \"" + path +
                                             "\" already exists!\n\nSelect YES if you want to append the new "
                                             "recording.\nSelect NO if you want to delete the content and start "
                                             "recording at the beginning.\nSelect cancel to abort recording."));
        }

        EXPECT_EQ(terminal().IsRecording(), c.recording) << c.name;
        EXPECT_EQ(frame().UpdateCommand(app::cmd::RecordToFile).check(), c.recording ? 1 : 0) << c.name;
        EXPECT_EQ(terminal().GetLogFileName(), c.recording ? path : nameBefore) << c.name;
        EXPECT_EQ(profileLogFile(), c.recording ? path : nameBefore) << c.name;
        terminal().Display("HELLO\r\n");
        QApplication::processEvents();
        EXPECT_EQ(program.dir().read(file), c.after) << c.name;

        // Chosen again, the command stops the recording without asking.
        if (c.recording) {
            const size_t dialogsBefore = dialogs.shown().size();
            ASSERT_TRUE(record());
            EXPECT_FALSE(terminal().IsRecording());
            EXPECT_EQ(dialogs.shown().size(), dialogsBefore);
            EXPECT_FALSE(frame().GetStatusBar()->IsPaneEnabled(RecordingPane));
        }
    }
}

TEST_F(RecordToFile, TheRecPaneFlashesWhileRecordingAndTheNameComesBackAtTheNextStart) {
    const std::string path = program.dir().file("flash.log");
    dialogs.choose(path);
    ASSERT_TRUE(record());
    ASSERT_TRUE(terminal().IsRecording());
    ui::CStatusBar& bar = *frame().GetStatusBar();
    bool lit = bar.IsPaneEnabled(RecordingPane);
    EXPECT_TRUE(lit);
    for (int tick = 0; tick < 4; ++tick) {
        frame().OnTimer();
        EXPECT_NE(bar.IsPaneEnabled(RecordingPane), lit) << tick;
        lit = bar.IsPaneEnabled(RecordingPane);
    }
    program.exit();

    program.makeApp();
    ASSERT_TRUE(program.start());
    EXPECT_EQ(terminal().GetLogFileName(), path);
    EXPECT_FALSE(terminal().IsRecording());
}

TEST_F(RecordToFile, ARecordFileOpensReadOnlyAndARecordingNeverTouchesADocumentThatHoldsItsFile) {
    const std::string path = program.dir().write("station.log", "BEFORE\r\n");
    program.boxes().script(ui::Answer::Yes);
    dialogs.choose(path);
    ASSERT_TRUE(record());
    ASSERT_TRUE(terminal().IsRecording());
    terminal().Display("FIRST\r\n");

    // The log document opens read-only while the terminal writes the file.
    const size_t boxesBefore = program.boxes().shown().size();
    ui::CDocument* doc = program.app().OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    auto* log = dynamic_cast<CLogFileDoc*>(doc);
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->IsReadOnly());
    ASSERT_EQ(program.boxes().shown().size(), boxesBefore + 1);
    EXPECT_EQ(program.boxes().lastText(),
              QString::fromStdString("The document :\n\"" + path +
                                     "\"\n is read only or is in use by another application.\n\n"
                                     "The file will be opened read only."));
    auto* view = dynamic_cast<CLogView*>(doc->GetViews().front());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetProfileSection(), "LogView");
    EXPECT_EQ(log->GetLineText(0), "BEFORE\r");
    terminal().Display("SECOND\r\n");
    QApplication::processEvents();
    EXPECT_EQ(program.dir().read("station.log"), "BEFORE\r\n" + recorded("FIRST") + recorded("SECOND"));
    ASSERT_TRUE(record());
    doc->OnCloseDocument();

    // A document that holds the file keeps the recording out, and the file as it was.
    const std::string held = program.dir().write("held.log", "KEEP\r\n");
    ui::CDocument* holder = program.app().OpenDocumentFile(held);
    ASSERT_TRUE(holder);
    ASSERT_FALSE(dynamic_cast<CLogFileDoc*>(holder)->IsReadOnly());
    program.boxes().script(ui::Answer::No);
    dialogs.choose(held);
    ASSERT_TRUE(record());
    EXPECT_FALSE(terminal().IsRecording());
    EXPECT_EQ(program.boxes().lastText(),
              QString::fromStdString("Could not open the specified file\n" + held + "\nfor recording!"));
    terminal().Display("LOST\r\n");
    QApplication::processEvents();
    EXPECT_EQ(program.dir().read("held.log"), "KEEP\r\n");
    EXPECT_EQ(dynamic_cast<CLogFileDoc*>(holder)->GetLineText(0), "KEEP\r");
}
