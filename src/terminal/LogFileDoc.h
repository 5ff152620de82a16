#pragma once
// Log files (the terminal's record files and any other "*.log" file) open as
// plain text documents of their own. A log file the terminal is recording
// into is held by the terminal, so its document opens read-only.

#include "textdoc/BasicTextDocument.h"

class CLogFileDoc : public CBasicTextDocument {
    QM_DECLARE_CLASS(CLogFileDoc)
public:
    CLogFileDoc() = default;
};
