#pragma once
// A terminal window of the tests: made offscreen inside a parent, it records
// what it would transmit and the lines it completes instead of echoing them.

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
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

// A shown window with the terminal and another field that can take the
// focus; the terminal has the focus at the start.
class WindowTest : public ::testing::Test, public uitest::WithApplication {
protected:
    WindowTest() {
        EXPECT_EQ(terminal->Create(&parent), 0);
        other = new QLineEdit(&parent);
        other->move(0, 420);
        terminal->resize(700, 410);
        parent.resize(800, 450);
        parent.show();
        focusTerminal();
    }

    void focusTerminal() {
        parent.activateWindow();
        terminal->setFocus();
        QApplication::processEvents();
    }

    Parent parent;
    RecordingTerminal* terminal = new RecordingTerminal;
    QLineEdit* other = nullptr;
};

}  // namespace termtest
