#pragma once
// The communication server's alerts in the program: the standard beep and a
// modal message box with an OK button, whose event loop keeps delivering the
// server's messages while it is open; keys typed as it comes up do not press
// OK (a click does, or Tab and then Enter or Space).

#include "comm/CommunicationServer.h"

class CDialogAlerts : public CommAlerts {
public:
    void Beep() override;
    void ShowMessage(const std::string& text) override;
};
