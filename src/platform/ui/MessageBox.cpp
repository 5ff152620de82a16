#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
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

// Swallows the keys that would answer the box (Enter, Space, Esc and the
// rest) until Tab or Backtab has moved the focus on purpose.
class TabFirst : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            m_turnedTo = true;
        return !m_turnedTo;
    }

private:
    bool m_turnedTo = false;
};

}  // namespace

Answer messageBox(const QString& message, Buttons buttons, Icon icon, QWidget* parent, Keys keys) {
    MessageBoxRequest request{text(textid::AppTitle), message, buttons, icon, keys};
    if (handler())
        return handler()(request);
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(messageIcon(icon), request.caption, request.text, standardButtons(buttons), parent);
    box.setTextFormat(Qt::PlainText);
    TabFirst tabFirst;
    if (keys == Keys::TabFirst) {
        box.installEventFilter(&tabFirst);
        for (QAbstractButton* button : box.buttons())
            button->installEventFilter(&tabFirst);
    }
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
