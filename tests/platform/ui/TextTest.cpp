#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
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

// A box that comes unasked may meet a user who is typing elsewhere: no key
// answers it until Tab has turned to its button.
TEST(UiMessageBox, AnUnaskedBoxTakesNoKeyUntilTabTurnsToIt) {
    uitest::ensureApplication();
    struct Case {
        ui::Keys keys;
        std::vector<int> typed;  // Tab turns to the button
        bool answered;           // the keys closed the box
    };
    const Case cases[] = {
        {ui::Keys::Answer, {Qt::Key_Return}, true},
        {ui::Keys::TabFirst, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_A}, false},
        {ui::Keys::TabFirst, {Qt::Key_A, Qt::Key_Tab, Qt::Key_Return}, true},
        {ui::Keys::TabFirst, {Qt::Key_Backtab, Qt::Key_Space}, true},
    };
    for (const Case& c : cases) {
        bool closedByKeys = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            for (int key : c.typed) {
                QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QApplication::sendEvent(target, &press);
                if (box->isVisible())
                    QApplication::sendEvent(target, &release);
            }
            // Still open: closed by hand, with an answer no key gives.
            if (box->isVisible()) {
                closedByKeys = false;
                box->done(QMessageBox::Cancel);
            }
        });
        const ui::Answer answer =
            ui::messageBox(QStringLiteral("Could not open"), ui::Buttons::Ok, ui::Icon::Exclamation, nullptr, c.keys);
        EXPECT_EQ(closedByKeys, c.answered) << c.typed.size();
        EXPECT_EQ(answer, c.answered ? ui::Answer::Ok : ui::Answer::Cancel) << c.typed.size();
    }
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
