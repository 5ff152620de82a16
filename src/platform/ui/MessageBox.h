#pragma once
// Message boxes of the program: plain text, the program's title as caption, the buttons
// the caller names. Tests install a handler in place of the dialog.

#include <QString>
#include <functional>

class QWidget;

namespace ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Exclamation, Question, Stop };
enum class Answer { Ok, Cancel, Yes, No };
// TabFirst: for a box that comes unasked, maybe while the user types: no key
// answers it until Tab has moved to a button; a click always does.
enum class Keys { Answer, TabFirst };

struct MessageBoxRequest {
    QString caption;
    QString text;
    Buttons buttons;
    Icon icon;
    Keys keys = Keys::Answer;
};

Answer messageBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::Exclamation,
                  QWidget* parent = nullptr, Keys keys = Keys::Answer);
// Shows the box once the current callback has returned.
void postMessageBox(const QString& text, Icon icon = Icon::Exclamation);
void beep();

using MessageBoxHandler = std::function<Answer(const MessageBoxRequest&)>;
// Replaces the dialog (tests); returns the previous handler. An empty handler restores the dialog.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace ui
