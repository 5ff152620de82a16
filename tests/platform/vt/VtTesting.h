#pragma once
// Helpers of the terminal engine's tests: the screen as text and a recorder
// of everything the engine hands to its callbacks.

#include <string>
#include <vector>

#include "platform/vt/core/Core.h"

namespace vttest {

// The screen rows, trailing blanks removed.
inline std::vector<std::string> screenRows(const vt::Core& core) {
    std::vector<std::string> rows;
    const vt::Screen& screen = core.screen();
    for (int r = 0; r < screen.rows(); ++r) {
        std::string row = core.lineText(screen.historyRows() + r);
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    return rows;
}

inline std::string screenRow(const vt::Core& core, int row) { return screenRows(core)[size_t(row)]; }

struct Recorder {
    std::string sent;
    std::vector<std::string> lines;
    std::string printed;
    int bells = 0;
    int printJobs = 0;

    void attach(vt::Core& core) {
        vt::CoreCallbacks callbacks;
        callbacks.user = this;
        callbacks.sendToHost = [](void* user, const std::string& bytes) { static_cast<Recorder*>(user)->sent += bytes; };
        callbacks.line = [](void* user, const std::string& text) { static_cast<Recorder*>(user)->lines.push_back(text); };
        callbacks.bell = [](void* user) { ++static_cast<Recorder*>(user)->bells; };
        callbacks.print = [](void* user, const std::string& bytes) { static_cast<Recorder*>(user)->printed += bytes; };
        callbacks.printEnd = [](void* user) { ++static_cast<Recorder*>(user)->printJobs; };
        core.setCallbacks(callbacks);
    }
};

}  // namespace vttest
