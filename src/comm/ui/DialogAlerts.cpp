/*
 * Forwards both alerts to the platform's user interface, converting message text to QString.
 */
#include "comm/ui/DialogAlerts.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

void CDialogAlerts::Beep() { ui::beep(); }

void CDialogAlerts::ShowMessage(const std::string& text) { ui::messageBox(ui::toQString(text)); }
