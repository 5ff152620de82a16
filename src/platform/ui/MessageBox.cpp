#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <deque>
#include <utility>

#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"

namespace ui {

namespace {

MessageBoxHandler& handler() {
    static MessageBoxHandler instance;
    return instance;
}

QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Posted boxes wait here, so that each shows after the one before has closed.
struct PostedBoxes {
    std::deque<std::pair<QString, Icon>> waiting;
    bool showing = false;
};

PostedBoxes& posted() {
    static PostedBoxes boxes;
    return boxes;
}

QMessageBox::Icon messageIcon(Icon icon) {
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Stop: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

Answer answerOf(int button) {
    switch (button) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

}  // namespace

Answer messageBox(const QString& message, Buttons buttons, Icon icon, QWidget* parent) {
    MessageBoxRequest request{text(textid::AppTitle), message, buttons, icon};
    if (handler())
        return handler()(request);
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(messageIcon(icon), request.caption, request.text, standardButtons(buttons), parent);
    box.setTextFormat(Qt::PlainText);
    return answerOf(box.exec());
}

void postMessageBox(const QString& message, Icon icon) {
    PostedBoxes& boxes = posted();
    boxes.waiting.emplace_back(message, icon);
    if (boxes.showing || boxes.waiting.size() > 1)
        return;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            PostedBoxes& queue = posted();
            queue.showing = true;
            while (!queue.waiting.empty()) {
                const auto [text, kind] = queue.waiting.front();
                messageBox(text, Buttons::Ok, kind);
                queue.waiting.pop_front();
            }
            queue.showing = false;
        },
        Qt::QueuedConnection);
}

void beep() { QApplication::beep(); }

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler next) {
    MessageBoxHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

}  // namespace ui
