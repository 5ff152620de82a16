#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QWhatsThis>
#include <gtest/gtest.h>

#include "platform/help/Help.h"
#include "platform/help/HelpWindow.h"
#include "fixtures/ui/UiTesting.h"

namespace {

class Help : public uitest::WithApplication, public ::testing::Test {
protected:
    Help() {
        dir.write("help/index.html", "<html></html>");
        dir.write("help/keywords.txt",
                  "Download\tdownload.html\r\nDownload Block\tdownload.html#block\nTerminal\tterminal.html\n"
                  "broken line\n\tempty.html\nEscape\t../../etc/passwd\n");
        dir.write("help/contexts.txt", "0x507CF\teditor.html\n0x51F3F\tterminal.html\nnonsense\tx.html\n");
        previousOpener = help::setPageOpener([this](const QString& url) { opened.push_back(QUrl(url)); });
        previousChooser = help::setKeywordChooser([this](const std::vector<help::Keyword>& keywords, const QString& text) {
            offered.clear();
            for (const help::Keyword& k : keywords)
                offered.push_back(k.keyword);
            preset = text;
            return choice;
        });
    }
    ~Help() override {
        help::setPageOpener(std::move(previousOpener));
        help::setKeywordChooser(std::move(previousChooser));
    }

    fixtures::TempDir dir;
    fixtures::ScopedEnv programDir{"QUILLMAR_PROGRAM_DIR", dir.path()};
    std::vector<QUrl> opened;
    QStringList offered;
    QString preset;
    int choice = -1;
    help::PageOpener previousOpener;
    help::KeywordChooser previousChooser;
    uitest::MessageBoxes boxes;
};

TEST_F(Help, APartialKeywordOpensItsOnlyMatchOrOffersTheCandidates) {
    help::partialKey("term");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].fileName(), QStringLiteral("terminal.html"));
    EXPECT_TRUE(opened[0].isLocalFile());

    help::partialKey("DOWNLOAD");
    EXPECT_EQ(offered, (QStringList{"Download", "Download Block"}));
    EXPECT_EQ(preset, QStringLiteral("DOWNLOAD"));
    EXPECT_EQ(opened.size(), 1u) << "cancelled";

    choice = 1;
    help::partialKey("nothing like it");
    EXPECT_EQ(offered.size(), 4);  // the whole list
    EXPECT_EQ(preset, QStringLiteral("nothing like it"));
    EXPECT_EQ(opened.back().fileName(), QStringLiteral("download.html"));
    EXPECT_EQ(opened.back().fragment(), QStringLiteral("block"));

    help::partialKey("");
    EXPECT_EQ(offered.size(), 4);
    EXPECT_TRUE(preset.isEmpty());
}

TEST_F(Help, KeywordsAreCutAt127BytesAndPagesStayInTheHelpFolder) {
    choice = -1;
    help::partialKey("Download" + std::string(200, 'x'));
    EXPECT_EQ(preset.size(), 127);
    choice = 3;
    help::partialKey("Esc");  // one match whose page points outside the folder
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(opened.back().toLocalFile(), QString::fromStdString(dir.path() + "help/index.html"));
}

TEST_F(Help, ContextIdsOpenTheirPageAndUnknownOnesTheContents) {
    help::context(0x507CF);
    help::context(0x51F3F);
    help::context(0x50001);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].fileName(), QStringLiteral("editor.html"));
    EXPECT_EQ(opened[1].fileName(), QStringLiteral("terminal.html"));
    EXPECT_EQ(opened[2].fileName(), QStringLiteral("index.html"));
    QWidget parent;
    QWidget* child = new QWidget(&parent);
    help::setContextId(&parent, 0x507CC);
    EXPECT_EQ(help::contextIdOf(child), 0x507CCu);
}

TEST_F(Help, ContextModeEndsWithItsClickOrWhenLeftOtherwise) {
    QWidget window;
    auto* target = new QWidget(&window);
    help::setContextId(target, 0x507CF);
    window.show();
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        return QApplication::sendEvent(target, &press);
    };
    help::enterContextMode();
    click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].fileName(), QStringLiteral("editor.html"));
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    click();
    EXPECT_EQ(opened.size(), 1u);

    // Escape leaves the mode: the next click is an ordinary click again.
    help::enterContextMode();
    help::enterContextMode();
    QWhatsThis::leaveWhatsThisMode();
    click();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Help, PagesShowInTheProgramsOwnWindowWithBackForwardContentsAndLinksBetweenThem) {
    dir.write("help/index.html", "<html><head><title>Contents</title></head><body>"
                                 "<a href=\"download.html#block\">Download</a> <a href=\"../outside.html\">Out</a> "
                                 "<a href=\"http://example.invalid/\">Web</a></body></html>");
    dir.write("help/download.html", "<html><head><title>Download</title></head><body><p><a name=\"block\">Block</a></p>"
                                    "<a href=\"index.html\">Contents</a></body></html>");
    dir.write("outside.html", "<html><body>Outside</body></html>");
    help::PageOpener test = help::setPageOpener({});
    help::contents();
    help::HelpWindow* window = help::helpWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    auto page = [window] { return window->currentPage().fileName(); };
    auto click = [window](const char* link) { emit window->browser()->anchorClicked(QUrl(QString::fromLatin1(link))); };
    EXPECT_EQ(page(), "index.html");
    EXPECT_EQ(window->windowTitle(), "Contents");
    EXPECT_FALSE(window->backAction()->isEnabled());

    click("download.html#block");
    EXPECT_EQ(page(), "download.html");
    EXPECT_EQ(window->currentPage().fragment(), "block");
    ASSERT_TRUE(window->backAction()->isEnabled());
    window->backAction()->trigger();
    EXPECT_EQ(page(), "index.html");
    ASSERT_TRUE(window->forwardAction()->isEnabled());
    window->forwardAction()->trigger();
    EXPECT_EQ(page(), "download.html");
    window->contentsAction()->trigger();
    EXPECT_EQ(page(), "index.html");

    // Links that leave the help folder are not followed.
    click("../outside.html");
    click("http://example.invalid/");
    click("file:///etc/passwd");
    EXPECT_EQ(page(), "index.html");
    // Keyword help shows its page in the same window.
    help::partialKey("Download Block");
    EXPECT_EQ(help::helpWindow(), window);
    EXPECT_EQ(page(), "download.html");
    help::closeHelpWindow();
    EXPECT_FALSE(help::helpWindow());
    help::setPageOpener(std::move(test));
}

TEST_F(Help, WithoutTheHelpFolderAMessageSaysSo) {
    fixtures::TempDir empty;
    fixtures::ScopedEnv none("QUILLMAR_PROGRAM_DIR", empty.path());
    help::contents();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(boxes.lastText(), QString::fromStdString("The help files are not installed.\nThey belong in the folder \"" +
                                                       empty.path() + "help/\"."));
}

}  // namespace

namespace {

TEST(ShippedHelp, EveryIndexEntryNamesAPageThatExists) {
    uitest::ensureApplication();
    std::string folder = fixtures::sourcePath("src/app/data/help/");
    help::HelpIndex index(folder);
    ASSERT_TRUE(index.installed());
    EXPECT_FALSE(index.keywords().empty());
    std::vector<QString> pages;
    for (const help::Keyword& k : index.keywords())
        pages.push_back(k.page);
    for (uint32_t id : {0x507CBu, 0x507CCu, 0x507CDu, 0x507CEu, 0x507CFu, 0x51F3Du, 0x51F3Eu, 0x51F3Fu}) {
        EXPECT_FALSE(index.contextPage(id).isEmpty()) << std::hex << id;
        pages.push_back(index.contextPage(id));
    }
    for (const QString& page : pages) {
        std::string file = folder + page.section('#', 0, 0).toStdString();
        EXPECT_FALSE(fixtures::readFile(file).empty()) << file;
    }
}

}  // namespace

namespace {

TEST(HelpWindowPlace, LiesWholeInTheAvailableAreaAndShrinksOnlyWhereItMust) {
    const QRect screen(0, 0, 1024, 740);
    const QMargins frame(1, 22, 1, 1);
    struct Case {
        const char* name;
        QRect wanted;
        QRect placed;
    } cases[] = {
        {"inside", {100, 100, 640, 560}, {100, 100, 640, 560}},
        {"off the bottom", {0, 440, 640, 560}, {1, 179, 640, 560}},
        {"off the right and the top", {900, -50, 640, 400}, {383, 22, 640, 400}},
        {"taller than the screen", {10, 10, 640, 900}, {10, 22, 640, 717}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(help::fitWhole(c.wanted, screen, frame), c.placed) << c.name;
}

class HelpWindows : public ::testing::Test {
protected:
    HelpWindows() {
        program.dir().write("program/help/index.html", "<html><head><title>Contents</title></head></html>");
        previous = help::setPageOpener({});
    }
    ~HelpWindows() override {
        help::closeHelpWindow();
        help::setPageOpener(std::move(previous));
    }
    static QRect available(const QWidget* window) { return window->screen()->availableGeometry(); }

    uitest::Program program;
    help::PageOpener previous;
};

TEST_F(HelpWindows, OpensWholeOnTheMainWindowsScreenInFrontOfItAndComesBackWhereItWas) {
    program.mainFrame().setGeometry(QRect(QPoint(0, 0), available(&program.mainFrame()).size()));
    help::contents();
    help::HelpWindow* window = help::helpWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // A window of its own that the window manager keeps in front of the main
    // window (only such types are transient for another on X11).
    EXPECT_EQ(window->parentWidget(), &program.mainFrame());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(available(window).contains(window->geometry()));
    EXPECT_EQ(window->geometry().center(), program.mainFrame().geometry().center());

    const QRect moved(40, 30, 500, 380);
    window->setGeometry(moved);
    window->close();
    program.flush();
    ASSERT_FALSE(help::helpWindow());
    help::contents();
    ASSERT_TRUE(help::helpWindow());
    EXPECT_EQ(help::helpWindow()->geometry(), moved);
}

TEST_F(HelpWindows, ARememberedPlaceOffTheScreenComesBackOntoIt) {
    for (const char* place : {"5000 5000 640 560", "-900 20 640 560", "0 440 640 5600"}) {
        program.profile().WriteProfileString("HelpWindow", "Placement", place);
        help::contents();
        help::HelpWindow* window = help::helpWindow();
        ASSERT_TRUE(window) << place;
        EXPECT_TRUE(available(window).contains(window->geometry())) << place;
        help::closeHelpWindow();
    }
}

}  // namespace
