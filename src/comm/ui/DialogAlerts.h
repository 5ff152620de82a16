#pragma once
// The communication server's alerts in the program: the standard beep and a
// modal message box with an OK button, whose event loop keeps delivering the
// server's messages while it is open.

#include "comm/CommunicationServer.h"

class CDialogAlerts : public CommAlerts {
public:
    void Beep() override;
    void ShowMessage(const std::string& text) override;
};
