#pragma once
// The view of a log file: the text view with its own page margins (profile
// section "LogView") and help.

#include "textdoc/BasicTextViewer.h"

class CLogView : public CBasicTextViewer {
    Q_OBJECT
    QM_DECLARE_CLASS(CLogView)
public:
    static constexpr uint32_t kHelpContext = 0x507CC;

    CLogView();

    std::string GetProfileSection() const override { return "LogView"; }
};
