#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/help/Help.h"
#include "platform/print/Printing.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Fonts.h"
#include "fixtures/ui/UiTesting.h"
#include "textdoc/BasicTextDocument.h"
#include "textdoc/BasicTextViewer.h"

namespace {

// A view class of its own page-margin section, as the log view has.
class LogLikeViewer : public CBasicTextViewer {
    QM_DECLARE_CLASS(LogLikeViewer)
public:
    LogLikeViewer() = default;
    std::string GetProfileSection() const override { return "LogView"; }
};
QM_IMPLEMENT_CLASS(LogLikeViewer, CBasicTextViewer, true, 0)

// Records what the text views show in the status bar.
class CaretFrame : public ui::CMDIFrameWnd {
public:
    void SetCaretPositionText(int32_t line, int32_t column) override { shown.emplace_back(line, column); }
    std::vector<std::pair<int32_t, int32_t>> shown;
};

class TextViewers : public ::testing::Test {
protected:
    TextViewers() {
        for (auto* viewClass : {QM_RUNTIME_CLASS(CBasicTextViewer), QM_RUNTIME_CLASS(LogLikeViewer)})
            program.app().AddDocTemplate(std::make_unique<ui::CDocTemplate>(
                viewClass == QM_RUNTIME_CLASS(CBasicTextViewer) ? 2 : 4, QM_RUNTIME_CLASS(CBasicTextDocument),
                QM_RUNTIME_CLASS(ui::CMDIChildWnd), viewClass));
    }
    ~TextViewers() override { program.app().GetDocManager()->CloseAllDocuments(); }

    CBasicTextViewer* open(const std::string& name, const std::string& bytes) {
        auto* doc = dynamic_cast<CBasicTextDocument*>(program.app().OpenDocumentFile(program.dir().write(name, bytes)));
        return doc ? doc->GetView() : nullptr;
    }

    uitest::Program program;
    uitest::MessageBoxes boxes;
};

TEST(WordAtOffset, FindsTheWordAroundOrBeforeTheCaret) {
    struct Case {
        const char* line;
        int offset;
        const char* word;
    } cases[] = {
        {"LIST 12", 2, "LIST"},  {"LIST 12", 0, "LIST"}, {"LIST 12", 4, "LIST"}, {"SHOW LIST ", 10, "LIST"},
        {"SHOW LIST", 9, "LIST"}, {" X", 0, ""},          {"", 0, ""},           {"a-b", 1, "a"},
        {"..x", 0, ""},           {"R2D2;", 5, "R2D2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordAtOffset(c.line, c.offset), c.word) << c.line << " @" << c.offset;
}

TEST_F(TextViewers, MarginsComeFromTheViewClassSectionAndPageSetupSavesOnlyThere) {
    CBasicTextViewer* editor = open("a.tml", "x");
    EXPECT_EQ(editor->GetPageMargins(), print::PageMargins{});
    std::vector<print::PageMargins> offered;
    auto previous = print::setPageSetupHandler([&](print::PageMargins& dialog) {
        offered.push_back(dialog);
        dialog.left = 3000;
        return print::PageSetupResult::Accepted;
    });
    ASSERT_TRUE(program.mainFrame().RunCommand(ui::cmd::FilePageSetup));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], (print::PageMargins{2500, 2000, 2000, 2500}));
    // The untouched margins keep their twips.
    EXPECT_EQ(editor->GetPageMargins(), (print::PageMargins{1701, 1133, 1133, 1417}));
    EXPECT_EQ(print::loadPageMargins(program.profile(), "TextEditor"), editor->GetPageMargins());
    EXPECT_EQ(print::loadPageMargins(program.profile(), "LogView"), print::PageMargins{});
    CBasicTextViewer* log = open("b.log", "y");
    EXPECT_EQ(log->GetPageMargins(), print::PageMargins{});

    print::setPageSetupHandler([](print::PageMargins&) { return print::PageSetupResult::Failed; });
    log->OnPageSetup();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Could not successfully open the Page Setup dialog!"));
    print::setPageSetupHandler(std::move(previous));
}

TEST_F(TextViewers, AThreePageDocumentPrintsToPdfWithItsHeaderBand) {
    std::string text;
    CBasicTextViewer* view = open("X", "");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(program.dir().file("out.pdf")));
    // Grow the text until it takes exactly three pages.
    std::string line = "LIST 1234567890\r\n";
    int lines = 0;
    for (;;) {
        view->GetTextDocument()->GetTextStore().setBytes(text);
        auto job = view->CreatePrintJob();
        int pages = job->layout(printer);
        if (pages == 3)
            break;
        ASSERT_LT(pages, 3);
        text += line;
        ++lines;
    }
    auto job = view->CreatePrintJob();
    job->paint(printer, false);
    for (int page = 0; page < 3; ++page) {
        print::TextJob::Header header = job->header(page);
        EXPECT_EQ(header.title, QStringLiteral("X"));
        EXPECT_FALSE(header.time.isEmpty());
        EXPECT_EQ(header.page, QString::number(page + 1));
    }
    // The band starts at the unchanged top margin; the body below the band.
    const double dpi = printer.logicalDpiY();
    print::TextJob::Header header = job->header(0);
    EXPECT_NEAR(header.band.top(), 1133 * dpi / 1440, 1);
    EXPECT_GT(header.band.height(), 0);
    EXPECT_NEAR(job->body().top(), header.band.bottom(), 0.01);
    EXPECT_NEAR(header.band.left(), 1417 * dpi / 1440, 1);

    std::string pdf = program.dir().read("out.pdf");
    size_t pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 3u);
}

TEST_F(TextViewers, PrintingWithoutAPrinterWritesOnePdfPerDocument) {
    if (print::applicationPrinter().outputFormat() != QPrinter::PdfFormat)
        GTEST_SKIP() << "a printer is installed";
    program.dir().write("home/Documents/notes.txt", "");
    fixtures::ScopedEnv home("HOME", program.dir().path() + "home");
    fixtures::ScopedEnv config("XDG_CONFIG_HOME", program.dir().path() + "home/.config");
    for (const char* name : {"a.tml", "b.tml"}) {
        ASSERT_TRUE(open(name, std::string(name) + "\r\n"));
        ASSERT_TRUE(program.mainFrame().RunCommand(ui::cmd::FilePrintDirect)) << name;
    }
    EXPECT_EQ(program.dir().read("home/Documents/a.tml.pdf").substr(0, 4), "%PDF");
    EXPECT_EQ(program.dir().read("home/Documents/b.tml.pdf").substr(0, 4), "%PDF");
}

TEST_F(TextViewers, KeywordHelpLooksUpTheWordAtTheCaretAsData) {
    program.dir().write("program/help/index.html", "<html></html>");
    program.dir().write("program/help/keywords.txt", "LIST\tlist.html\nLISTEN\tlisten.html\nSHOW\tshow.html#top\n");
    std::vector<QString> opened;
    auto previousOpener = help::setPageOpener([&](const QString& url) { opened.push_back(url); });
    std::vector<QString> presets;
    auto previousChooser = help::setKeywordChooser([&](const std::vector<help::Keyword>&, const QString& preset) {
        presets.push_back(preset);
        return -1;
    });
    CBasicTextViewer* view = open("a.tml", "SHOW LIST \r\n;$(rm -rf x)\r\n");
    view->setSelection(7, 7);
    EXPECT_TRUE(program.mainFrame().RunCommand(ui::cmd::Help));
    EXPECT_EQ(presets, std::vector<QString>{QStringLiteral("LIST")});  // LIST and LISTEN: a chooser
    view->setSelection(1, 1);
    EXPECT_TRUE(view->OnKeywordHelp());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QUrl(opened[0]).fileName(), QStringLiteral("show.html"));
    EXPECT_EQ(QUrl(opened[0]).fragment(), QStringLiteral("top"));
    // Text that means something to a shell is only compared with the index.
    int lineTwo = view->GetTextDocument()->GetTextStore().positionOfLine(1);
    view->setSelection(lineTwo, lineTwo + 12);
    EXPECT_TRUE(view->OnKeywordHelp());
    EXPECT_EQ(presets.back(), QStringLiteral(";$(rm -rf x)"));
    EXPECT_EQ(opened.size(), 1u);
    // No word at the caret: the request goes on.
    view->GetTextDocument()->GetTextStore().setBytes(" ");
    view->setSelection(0, 0);
    EXPECT_FALSE(view->OnKeywordHelp());
    help::setPageOpener(std::move(previousOpener));
    help::setKeywordChooser(std::move(previousChooser));
}

TEST_F(TextViewers, PasteAndCutFollowTheReadOnlyState) {
    CBasicTextViewer* view = open("a.tml", "LIST");
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("text"));
    QApplication::clipboard()->setMimeData(mime);
    auto& frame = program.mainFrame();
    EXPECT_TRUE(frame.UpdateCommand(ui::cmd::EditPaste).enabled());
    EXPECT_FALSE(frame.UpdateCommand(ui::cmd::EditCut).enabled());
    view->setSelection(0, 2);
    EXPECT_TRUE(frame.UpdateCommand(ui::cmd::EditCut).enabled());
    EXPECT_TRUE(frame.UpdateCommand(ui::cmd::EditReplace).enabled());
    view->setReadOnly(true);
    EXPECT_FALSE(frame.UpdateCommand(ui::cmd::EditPaste).enabled());
    EXPECT_FALSE(frame.UpdateCommand(ui::cmd::EditCut).enabled());
    EXPECT_FALSE(frame.UpdateCommand(ui::cmd::EditReplace).enabled());
    EXPECT_TRUE(frame.UpdateCommand(ui::cmd::EditCopy).enabled());
}

TEST_F(TextViewers, TheDefaultFontReachesEveryViewInWholePoints) {
    CBasicTextViewer* view = open("a.tml", "LIST");
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    program.app().SetDefaultFont(font);
    double dpi = view->logicalDpiY();
    EXPECT_EQ(view->font().pointSize(), int(std::floor(16 * 72.0 / dpi + 0.5)));
    EXPECT_TRUE(view->font().bold());
    EXPECT_FALSE(view->GetTextDocument()->IsModified());
}

// The font the text is laid out and drawn in: the document's, not the widget's.
QFontInfo shownFont(const CBasicTextViewer& view) { return QFontInfo(view.document()->defaultFont()); }

TEST_F(TextViewers, AViewOpenedLaterShowsItsTextInTheDefaultFont) {
    struct Case {
        const char* face;
        int points;
        bool bold;
        const char* shownFace;  // null: the face the fixed-pitch faces stand for
    } cases[] = {
        {"DejaVu Sans Mono", 10, false, "DejaVu Sans Mono"},
        {"Courier New", 12, false, nullptr},
        {"DejaVu Sans Mono", 11, true, "DejaVu Sans Mono"},
    };
    for (const Case& c : cases) {
        QFont font{QString::fromLatin1(c.face)};
        font.setPointSize(c.points);
        font.setBold(c.bold);
        program.app().SetDefaultFont(font);
        for (const char* name : {"a.tml", "b.log"}) {
            CBasicTextViewer* view = open(name, "LIST\r\nSHOW FREE\r\n");
            ASSERT_TRUE(view) << name;
            QFontInfo shown = shownFont(*view);
            EXPECT_EQ(shown.family(), c.shownFace ? QString::fromLatin1(c.shownFace) : ui::FixedPitchFace())
                << c.face << " " << name;
            EXPECT_EQ(shown.pointSize(), c.points) << c.face << " " << name;
            EXPECT_EQ(shown.bold(), c.bold) << c.face << " " << name;
            EXPECT_TRUE(shown.fixedPitch()) << c.face << " " << name;
            EXPECT_FALSE(view->GetTextDocument()->IsModified()) << name;
        }
        program.app().GetDocManager()->CloseAllDocuments();
    }
}

TEST_F(TextViewers, TheDefaultFixedPitchFaceStandsForTheSystemsFixedFontInViewsAndPrints) {
    CBasicTextViewer* view = open("a.tml", "LIST");
    program.app().SetDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    QFontInfo shown(view->font());
    EXPECT_TRUE(shown.fixedPitch());
    if (!QFontDatabase::families().contains(QStringLiteral("Courier New"))) {
        EXPECT_EQ(shown.family(), ui::FixedPitchFace());
    }
    // Printing makes its fonts from the face as well.
    EXPECT_TRUE(QFontInfo(QFont(program.app().GetDefaultFont().family(), 10)).fixedPitch());
    EXPECT_EQ(program.app().GetDefaultFont().family(), QStringLiteral("Courier New")) << "the setting keeps its face";
}

}  // namespace

namespace caret {

class CaretProgram : public uitest::WithApplication, public ::testing::Test {
protected:
    CaretProgram() {
        app.SetMainWnd(&frame);
        app.SetProfile(&profile);
        app.AddDocTemplate(std::make_unique<ui::CDocTemplate>(2, QM_RUNTIME_CLASS(CBasicTextDocument),
                                                              QM_RUNTIME_CLASS(ui::CMDIChildWnd),
                                                              QM_RUNTIME_CLASS(CBasicTextViewer)));
        frame.show();
        QApplication::setActiveWindow(&frame);
    }
    ~CaretProgram() override { app.GetDocManager()->CloseAllDocuments(); }

    fixtures::TempDir dir;
    ini::AppProfile profile{dir.file("Quillmar.ini")};
    ui::CWinApp app;
    CaretFrame frame;
};

TEST_F(CaretProgram, TheCaretPositionFollowsTheFocusedView) {
    auto* doc = dynamic_cast<CBasicTextDocument*>(app.OpenDocumentFile(dir.write("a.tml", "one\r\ntwo\r\nthree LIST")));
    CBasicTextViewer* view = doc->GetView();
    view->setFocus();
    QApplication::processEvents();
    if (!view->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    int position = doc->GetTextStore().positionOfLine(2) + 4;
    view->setSelection(position, position);
    ASSERT_FALSE(frame.shown.empty());
    EXPECT_EQ(frame.shown.back(), std::make_pair(3, 5));
    // A menu that opens leaves the caret where it is shown.
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(frame.shown.back(), std::make_pair(3, 5));
    menu.hide();
    view->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(frame.shown.back(), std::make_pair(-1, -1));
}

TEST_F(CaretProgram, AnOpenedDocumentHasTheFocusWithTheCaretAtItsStartShownAtOnce) {
    QApplication::processEvents();
    if (!frame.isActiveWindow())
        GTEST_SKIP() << "the platform activates no window";
    for (const char* name : {"a.tml", "b.tml"}) {
        SCOPED_TRACE(name);
        auto* doc = dynamic_cast<CBasicTextDocument*>(app.OpenDocumentFile(dir.write(name, "one\r\ntwo\r\nthree")));
        CBasicTextViewer* view = doc->GetView();
        EXPECT_TRUE(view->hasFocus());
        EXPECT_EQ(view->caretLineColumn(), std::make_pair(1, 1));
        ASSERT_FALSE(frame.shown.empty());
        EXPECT_EQ(frame.shown.back(), std::make_pair(1, 1));
    }
}

}  // namespace caret
