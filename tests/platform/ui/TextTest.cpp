#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/ui/Text.h"
#include "fixtures/ui/UiTesting.h"

namespace {

TEST(UiText, PathsAreArgumentsShownAsTheFileSystemNamesThem) {
    uitest::ensureApplication();
    // A '%' in a file name is no directive, and characters cp1252 lacks survive.
    std::string path = "/tmp/100%s \xCE\xA9mega.tml";
    QString text = ui::format(1230, ui::Path{path});
    EXPECT_EQ(text, QString::fromUtf8("The document :\n\"/tmp/100%s \xCE\xA9mega.tml\"\n is read only or is in use by "
                                      "another application."));
}

TEST(UiText, TextArgumentsAreCp1252) {
    uitest::ensureApplication();
    EXPECT_EQ(ui::format(65002, std::string("Tamrel\xE4")), QString::fromUtf8("Save changes to Tamrel\xC3\xA4?"));
    EXPECT_EQ(ui::format(65006, 1, 99), QStringLiteral("Please enter an integer between 1 and 99."));
}

TEST(UiText, Cp1252RoundTripAndRefusal) {
    uitest::ensureApplication();
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(ui::fromQString(ui::toQString(all)), all);
    EXPECT_FALSE(ui::fromQString(QString::fromUtf8("\xCE\xA9")));
    EXPECT_TRUE(ui::isCp1252(QString::fromUtf8("\xE2\x82\xAC")));  // the euro sign is 0x80
}

TEST(UiMessageBox, CaptionIsTheProgramTitleAndTheAnswerComesBack) {
    uitest::ensureApplication();
    uitest::MessageBoxes boxes;
    boxes.script(ui::Answer::No);
    EXPECT_EQ(ui::messageBox(QStringLiteral("<b>x</b>"), ui::Buttons::YesNoCancel), ui::Answer::No);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("New QUILLMAR Editor"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("<b>x</b>"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::YesNoCancel);
}

// A box shown from a callback runs the event loop while it is open: the next
// posted box waits for it to close.
TEST(UiMessageBox, PostedBoxesShowOneAfterTheOtherOnceTheCallbackHasReturned) {
    uitest::ensureApplication();
    std::vector<QString> order;
    int open = 0, mostOpen = 0;
    ui::MessageBoxHandler previous = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest& request) {
        order.push_back(request.text);
        mostOpen = std::max(mostOpen, ++open);
        if (request.text == "first")
            ui::postMessageBox(QStringLiteral("third"));
        QCoreApplication::processEvents();  // the box's own loop
        --open;
        return ui::Answer::Ok;
    });
    ui::postMessageBox(QStringLiteral("first"));
    ui::postMessageBox(QStringLiteral("second"));
    EXPECT_TRUE(order.empty());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ui::setMessageBoxHandler(std::move(previous));
    EXPECT_EQ(order, (std::vector<QString>{"first", "second", "third"}));
    EXPECT_EQ(mostOpen, 1);
}

}  // namespace
