#pragma once
// The font dialog: a face, size, weight and slant, without effects (the
// chosen font has no underline or strike-out). Tests install a handler in
// place of the dialog.

#include <QFont>
#include <functional>
#include <optional>

class QWidget;

namespace ui {

// The chosen font, or none when the user cancelled.
std::optional<QFont> chooseFont(const QFont& current, QWidget* parent = nullptr);

using FontDialogHandler = std::function<std::optional<QFont>(const QFont& current)>;
// Replaces the dialog (tests); returns the previous handler.
FontDialogHandler setFontDialogHandler(FontDialogHandler handler);

}  // namespace ui
