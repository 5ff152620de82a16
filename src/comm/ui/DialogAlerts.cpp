#include "comm/ui/DialogAlerts.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

void CDialogAlerts::Beep() { ui::beep(); }

// The connection's boxes come unasked, often while the user types in the
// terminal: a typed key must not answer them.
void CDialogAlerts::ShowMessage(const std::string& text) {
    ui::messageBox(ui::toQString(text), ui::Buttons::Ok, ui::Icon::Exclamation, nullptr, ui::Keys::TabFirst);
}
