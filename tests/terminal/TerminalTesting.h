#pragma once
// A terminal window of the tests: made offscreen inside a parent, it records
// what it would transmit and the lines it completes instead of echoing them.

#include <QWidget>
#include <string>
#include <vector>

#include "fixtures/ui/UiTesting.h"
#include "terminal/TerminalEmulator.h"

namespace termtest {

class RecordingTerminal : public CTerminalEmulator {
public:
    std::string transmitted;
    std::vector<std::string> recorded;

    bool Transmit(const std::string& text) override {
        transmitted += text;
        return true;
    }
    bool Record(const std::string& line) override {
        recorded.push_back(line);
        return true;
    }
    std::string take() {
        std::string sent;
        sent.swap(transmitted);
        return sent;
    }
};

// The parent stands in for the docking bar and keeps the keys it is sent.
class Parent : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace termtest
