#pragma once
// What the communication side needs of the terminal window: a place to show
// the station's output while a transfer or the terminal's client owns the
// port. The terminal window implements it; transfers and the terminal client
// hold it without knowing the widget.

#include <string>

class CTerminalDisplay {
public:
    virtual ~CTerminalDisplay() = default;
    // Shows text (cp1252 bytes) as if the station had sent it.
    virtual bool Display(const std::string& text) = 0;
};
