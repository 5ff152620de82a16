#pragma once
// What the connection pages share: controls named by their dialog ids (so
// tests and the accessibility tree find them), labels with their buddies.

#include <QLabel>
#include <QString>
#include <QWidget>

namespace commui {

template <class Widget>
Widget* withId(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// A label whose mnemonic moves the focus to the control.
inline QLabel* labelFor(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

// The line under a name that shows, while the user types, what it adds up to.
inline QLabel* resultLine(const QString& initialText, int id, QWidget* page) {
    auto* line = withId(new QLabel(initialText, page), id);
    line->setTextFormat(Qt::PlainText);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return line;
}

}  // namespace commui
