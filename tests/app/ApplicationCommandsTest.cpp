// The application's own commands beyond the connection: the default font,
// which every open view takes at once and the settings file keeps, and the
// conversion switch; and the window a Tamrel document opens in.

#include <QFontInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "AppTesting.h"
#include "app/AppIds.h"
#include "app/MainFrame.h"
#include "comm/CommunicationServer.h"
#include "editor/ContentView.h"
#include "editor/EditorFrame.h"
#include "editor/EditorView.h"
#include "editor/ErrorView.h"
#include "editor/TamrelDoc.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"
#include "platform/ui/FontDialog.h"

namespace {

namespace c = app::cmd;

class ApplicationCommands : public ::testing::Test {
protected:
    ApplicationCommands() { EXPECT_TRUE(program.start()); }
    ~ApplicationCommands() override { ui::setFontDialogHandler({}); }

    CEditorFrame* openTamrel() {
        auto* doc = dynamic_cast<CTamrelDoc*>(
            program.app().OpenDocumentFile(program.dir().write("demo.tml", "PROGRAM 1\r\n10 LOAD X\r\nEND\r\n")));
        return doc ? dynamic_cast<CEditorFrame*>(doc->GetView()->GetParentFrame()) : nullptr;
    }
    std::string setting(const char* section, const char* key) {
        return ini::File(program.windowsFile("Quillmar.ini")).read(section, key).value_or("(none)");
    }

    apptest::Program program;
};

TEST_F(ApplicationCommands, ATamrelDocumentOpensWithItsTreeEditorAndErrorList) {
    CEditorFrame* frame = openTamrel();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetOuterSplitter()->widget(0), frame->GetContentView());
    EXPECT_EQ(frame->GetInnerSplitter()->widget(0), frame->GetEditorView());
    EXPECT_EQ(frame->GetInnerSplitter()->widget(1), frame->GetErrorView());
    EXPECT_EQ(frame->GetActiveView(), frame->GetEditorView());
    EXPECT_EQ(frame->GetEditorView()->GetProfileSection(), "TamrelEditor");
    EXPECT_EQ(frame->GetContentView()->topLevelItem(0)->text(0), "demo.tml");
}

TEST_F(ApplicationCommands, AChosenFontIsSavedAtOnceAndEveryOpenViewTakesIt) {
    CEditorFrame* frame = openTamrel();
    ASSERT_TRUE(frame);
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(15);
    chosen.setBold(true);
    chosen.setUnderline(true);
    ui::setFontDialogHandler([&](const QFont& current) -> std::optional<QFont> {
        EXPECT_EQ(current, program.app().GetDefaultFont());
        return chosen;
    });
    ASSERT_TRUE(program.app().frame().RunCommand(c::DefaultFont));
    EXPECT_EQ(setting("DefaultFont", "PointSize"), "-15");
    EXPECT_EQ(setting("DefaultFont", "Weight"), "700");
    EXPECT_EQ(setting("DefaultFont", "Face"), "DejaVu Sans Mono");
    EXPECT_FALSE(program.app().GetDefaultFont().underline()) << "the dialog offers no effects";
    EXPECT_EQ(frame->GetEditorView()->font().pointSize(), 15);
    EXPECT_EQ(frame->GetContentView()->font().pointSize(), 15);
    EXPECT_EQ(frame->GetErrorView()->font().pointSize(), 15);

    ui::setFontDialogHandler([](const QFont&) -> std::optional<QFont> { return std::nullopt; });
    ASSERT_TRUE(program.app().frame().RunCommand(c::DefaultFont));
    EXPECT_EQ(program.app().GetDefaultFont().pointSize(), 15) << "Cancel keeps the font";
    program.exit();
}

// The family, points and weight each pane of an editor window shows its text in.
std::vector<std::string> panesFont(const CEditorFrame& frame) {
    auto describe = [](const QFont& font) {
        QFontInfo shown(font);
        return shown.family().toStdString() + " " + std::to_string(shown.pointSize()) + (shown.bold() ? " bold" : "");
    };
    return {describe(frame.GetEditorView()->document()->defaultFont()), describe(frame.GetContentView()->font()),
            describe(frame.GetErrorView()->font())};
}

TEST_F(ApplicationCommands, EveryNewWindowTakesTheDefaultFontAlsoAfterAChangeAndARestart) {
    program.exit();
    program.writeWindowsFile("Quillmar.ini", "[DefaultFont]\r\nFace=DejaVu Sans Mono\r\nPointSize=10\r\n");
    program.makeApp();
    ASSERT_TRUE(program.start());
    CEditorFrame* first = openTamrel();
    ASSERT_TRUE(first);
    const std::vector<std::string> ten(3, "DejaVu Sans Mono 10");
    EXPECT_EQ(panesFont(*first), ten);

    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(14);
    chosen.setBold(true);
    ui::setFontDialogHandler([&](const QFont&) -> std::optional<QFont> { return chosen; });
    ASSERT_TRUE(program.app().frame().RunCommand(c::DefaultFont));
    const std::vector<std::string> fourteen(3, "DejaVu Sans Mono 14 bold");
    EXPECT_EQ(panesFont(*first), fourteen);
    auto* second = dynamic_cast<CTamrelDoc*>(program.app().OpenDocumentFile(program.dir().write("b.tml", "END\r\n")));
    ASSERT_TRUE(second);
    EXPECT_EQ(panesFont(*dynamic_cast<CEditorFrame*>(second->GetView()->GetParentFrame())), fourteen)
        << "a window opened after the change";

    program.exit();
    program.makeApp();
    ASSERT_TRUE(program.start());
    CEditorFrame* afterRestart = openTamrel();
    ASSERT_TRUE(afterRestart);
    EXPECT_EQ(panesFont(*afterRestart), fourteen);
    program.exit();
}

TEST_F(ApplicationCommands, TheCaptionNamesTheActiveDocumentOnceWhetherItsWindowIsMaximizedOrNot) {
    QWidget& caption = program.app().frame();
    auto open = [this](const char* name) {
        return program.app().OpenDocumentFile(program.dir().write(name, "END\r\n")) != nullptr;
    };
    auto named = [&caption](const char* name) { return caption.windowTitle().count(QString::fromLatin1(name)); };
    ASSERT_TRUE(open("copy1.tml"));
    EXPECT_EQ(caption.windowTitle(), QStringLiteral("New QUILLMAR Editor - copy1.tml"));
    QMdiArea* area = program.app().frame().mdiArea();
    area->currentSubWindow()->showMaximized();
    EXPECT_EQ(named("copy1.tml"), 1) << caption.windowTitle().toStdString();
    EXPECT_TRUE(caption.windowTitle().startsWith(QStringLiteral("New QUILLMAR Editor - ")))
        << caption.windowTitle().toStdString();
    ASSERT_TRUE(open("copy2.tml"));
    EXPECT_EQ(named("copy2.tml"), 1) << caption.windowTitle().toStdString();
    EXPECT_EQ(named("copy1.tml"), 0) << caption.windowTitle().toStdString();
    area->currentSubWindow()->showNormal();
    EXPECT_EQ(caption.windowTitle(), QStringLiteral("New QUILLMAR Editor - copy2.tml"));
    area->currentSubWindow()->showMaximized();
    area->activatePreviousSubWindow();
    EXPECT_EQ(named("copy1.tml"), 1) << caption.windowTitle().toStdString();
    EXPECT_EQ(named("copy2.tml"), 0) << caption.windowTitle().toStdString();
    // Saved under another name while maximized.
    program.app().frame().MDIGetActive()->GetActiveDocument()->SetTitle(QStringLiteral("renamed.tml"));
    EXPECT_EQ(named("renamed.tml"), 1) << caption.windowTitle().toStdString();
    EXPECT_EQ(named("copy1.tml"), 0) << caption.windowTitle().toStdString();
    program.exit();
}

TEST_F(ApplicationCommands, TheConversionSwitchIsCheckedWhileOnAndKeptAtExit) {
    CCommunicationServer& server = *program.app().GetCommunicationServer();
    EXPECT_EQ(program.app().UpdateCommand(c::UseConversionTable).check(), 0);
    ASSERT_TRUE(program.app().frame().RunCommand(c::UseConversionTable));
    EXPECT_TRUE(server.GetUseConversionTable());
    EXPECT_EQ(program.app().UpdateCommand(c::UseConversionTable).check(), 1);
    program.exit();
    EXPECT_EQ(setting("Connection", "UseConversionTable"), "1");
}

}  // namespace
