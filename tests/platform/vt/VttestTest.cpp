// vttest against the engine over a pseudo-terminal, screen by screen, each
// compared with a golden screen of tests/platform/vt/vttest/. The goldens say
// what a VT100/VT220 shows at each step and were checked by eye against it.
//
// A golden file lists steps: "@@ keys: ..." (\r, \t, \e and \xNN escapes, or a
// terminal key as {Up}, {PF1}, ... sent through the key encoder), comment
// lines "## ...", then the screen: 24 rows, the rows' renditions and line
// sizes where not plain, and the cursor and modes. A header line
// "%% emulation <id>" runs the terminal as another type. With QM_VTTEST_RECORD set
// the files are written anew from what the engine shows, comments kept.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "VttestSession.h"

namespace {

const std::string kGoldenDir = QM_VTTEST_GOLDEN_DIR;

struct Step {
    std::string keysLine;
    std::vector<std::string> comments;
    std::string screen;
};

struct Golden {
    std::vector<std::string> header;
    std::vector<Step> steps;
};

Golden readGolden(const std::string& path) {
    std::ifstream in(path);
    Golden golden;
    std::vector<Step>& steps = golden.steps;
    std::vector<std::string>& header = golden.header;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("@@ keys:", 0) == 0) {
            steps.push_back({line.substr(8), {}, {}});
        } else if (steps.empty()) {
            header.push_back(line);
        } else if (line.rfind("##", 0) == 0 && steps.back().screen.empty()) {
            steps.back().comments.push_back(line);
        } else {
            steps.back().screen += line + "\n";
        }
    }
    return golden;
}

const std::map<std::string, vt::Key>& namedKeys() {
    static const std::map<std::string, vt::Key> keys = {
        {"Up", vt::Key::Up},         {"Down", vt::Key::Down},         {"Right", vt::Key::Right},
        {"Left", vt::Key::Left},     {"PF1", vt::Key::PF1},           {"PF2", vt::Key::PF2},
        {"PF3", vt::Key::PF3},       {"PF4", vt::Key::PF4},           {"KP0", vt::Key::Keypad0},
        {"KP1", vt::Key::Keypad1},   {"KP5", vt::Key::Keypad5},       {"KP9", vt::Key::Keypad9},
        {"KPMinus", vt::Key::KeypadMinus}, {"KPComma", vt::Key::KeypadComma}, {"KPPeriod", vt::Key::KeypadPeriod},
        {"KPEnter", vt::Key::KeypadEnter}, {"Find", vt::Key::Find},   {"Insert", vt::Key::Insert},
        {"Remove", vt::Key::Remove}, {"Select", vt::Key::Select},     {"Prev", vt::Key::PrevScreen},
        {"Next", vt::Key::NextScreen}, {"F6", vt::Key::F6},           {"F10", vt::Key::F10},
        {"F14", vt::Key::F14},       {"F20", vt::Key::F20},           {"Return", vt::Key::Return},
    };
    return keys;
}

// The bytes a keys line types, in the engine's present modes.
std::string keyBytes(const std::string& spec, const vt::Core& core) {
    std::string bytes;
    for (size_t i = 0; i < spec.size(); ++i) {
        if (spec[i] == ' ' && (i == 0))
            continue;
        if (spec[i] == '{') {
            const size_t end = spec.find('}', i);
            const auto key = namedKeys().find(spec.substr(i + 1, end - i - 1));
            EXPECT_NE(key, namedKeys().end()) << spec;
            if (key != namedKeys().end())
                bytes += core.keyBytes(key->second);
            i = end;
        } else if (spec[i] == '\\' && i + 1 < spec.size()) {
            const char next = spec[++i];
            if (next == 'r')
                bytes += '\r';
            else if (next == 't')
                bytes += '\t';
            else if (next == 'e')
                bytes += '\x1b';
            else if (next == 'x') {
                bytes += char(std::stoi(spec.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else
                bytes += next;
        } else {
            bytes += spec[i];
        }
    }
    return bytes;
}

// The screen as the golden files hold it.
std::string describe(const vt::Core& core) {
    std::ostringstream out;
    const vt::Screen& screen = core.screen();
    const int history = screen.historyRows();
    for (int r = 0; r < screen.rows(); ++r) {
        std::string row;
        for (int c = 0; c < screen.columns(); ++c) {
            const vt::Cell& cell = screen.line(history + r)[c];
            row += (cell.attrs & vt::AttrGraphics) ? char(cell.ch) : char(vt::cellTextByte(cell));
        }
        row.erase(row.find_last_not_of(' ') + 1);
        out << row << "\n";
    }
    static const char* const kSizes[] = {"single", "double width", "double height, top", "double height, bottom"};
    for (int r = 0; r < screen.rows(); ++r) {
        const vt::Cell* cells = screen.line(history + r);
        std::string marks;
        bool any = false;
        for (int c = 0; c < screen.columns(); ++c) {
            const uint8_t attrs = cells[c].attrs & (vt::AttrBold | vt::AttrUnderline | vt::AttrBlink | vt::AttrReverse |
                                                    vt::AttrInvisible | vt::AttrGraphics);
            marks += attrs ? "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&*+-=?@^~"[attrs] : '.';
            any = any || attrs;
        }
        marks.erase(marks.find_last_not_of('.') + 1);
        if (any)
            out << "= rendition " << r + 1 << ": " << marks << "\n";
        if (screen.lineSize(history + r) != vt::LineSize::Single)
            out << "= size " << r + 1 << ": " << kSizes[int(screen.lineSize(history + r))] << "\n";
    }
    out << "= cursor " << core.getProperty(vt::prop::CursorRow) << "," << core.getProperty(vt::prop::CursorColumn)
        << ", columns " << screen.columns() << ", reverse screen " << (core.getProperty(vt::prop::Inverse) ? "on" : "off")
        << "\n";
    return out.str();
}

class Vttest : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(Vttest, EveryScreenMatchesItsGolden) {
    const std::string path = kGoldenDir + "/" + GetParam() + ".txt";
    Golden golden = readGolden(path);
    std::vector<Step>& steps = golden.steps;
    ASSERT_FALSE(steps.empty()) << path;
    vttest::VttestSession session;
    ASSERT_TRUE(session.started());
    // "%% emulation <property id>": the terminal type, when not the VT220 7-bit.
    for (const std::string& line : golden.header)
        if (line.rfind("%% emulation ", 0) == 0)
            session.core().setProperty(std::stoi(line.substr(13)), 1);
    const bool record = std::getenv("QM_VTTEST_RECORD") != nullptr;
    for (size_t i = 0; i < steps.size(); ++i) {
        session.type(keyBytes(steps[i].keysLine, session.core()));
        const std::string actual = describe(session.core());
        if (record)
            steps[i].screen = actual;
        else
            ASSERT_EQ(actual, steps[i].screen) << GetParam() << " step " << i + 1 << " (keys" << steps[i].keysLine << ")";
    }
    if (record) {
        std::ofstream out(path, std::ios::trunc);
        for (const std::string& line : golden.header)
            out << line << "\n";
        for (const Step& step : steps) {
            out << "@@ keys:" << step.keysLine << "\n";
            for (const std::string& comment : step.comments)
                out << comment << "\n";
            out << step.screen;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, Vttest,
                         ::testing::Values("menu01", "menu02", "menu03", "menu04", "menu05a", "menu05b", "menu05c",
                                           "menu06", "menu07", "menu08", "menu09", "menu10", "menu11a", "menu11b",
                                           "menu11c"));
