#include "platform/ui/FontDialog.h"

#include <QFontDialog>

namespace ui {

namespace {

FontDialogHandler& handler() {
    static FontDialogHandler instance;
    return instance;
}

}  // namespace

std::optional<QFont> chooseFont(const QFont& current, QWidget* parent) {
    std::optional<QFont> chosen;
    if (handler()) {
        chosen = handler()(current);
    } else {
        bool ok = false;
        QFont font = QFontDialog::getFont(&ok, current, parent, QString(), QFontDialog::DontUseNativeDialog);
        if (ok)
            chosen = font;
    }
    if (chosen) {
        chosen->setUnderline(false);
        chosen->setStrikeOut(false);
    }
    return chosen;
}

FontDialogHandler setFontDialogHandler(FontDialogHandler next) {
    FontDialogHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

}  // namespace ui
