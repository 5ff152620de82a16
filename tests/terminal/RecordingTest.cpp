// The recording terminal on the communication server over a fake port: what
// the station sends reaches the log file line by line, in the file's exact
// bytes, by the end of the pass that brought it; the file is held, refused
// when held elsewhere, and a write error is reported once.

#include <QApplication>
#include <QTest>
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "TerminalTesting.h"
#include "comm/PartnerDevice.h"
#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "platform/fileshare/SharedFile.h"
#include "terminal/EditBar.h"
#include "terminal/FWTerminalEmulator.h"

namespace {

// A station line on 80 columns as the file holds it.
std::string recorded(const std::string& text) { return text + std::string(80 - text.size(), ' ') + "\r\r\n"; }

// Descriptors of this process open on the path.
int openDescriptors(const std::string& path) {
    int count = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    while (dirent* entry = fds ? ::readdir(fds) : nullptr) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        if (n > 0 && std::string(target, size_t(n)) == path)
            ++count;
    }
    if (fds)
        ::closedir(fds);
    return count;
}

class Recording : public ::testing::Test, public uitest::WithApplication {
protected:
    Recording() {
        EXPECT_EQ(terminal->Create(&parent), 0);
        fake.connect();
    }

    // A partner device of the server, made from the text of its file.
    CPartnerDevice* addPartner(const std::string& deviceFile) {
        const std::string name = "d" + std::to_string(++m_devices) + ".dev";
        dir.write(name, deviceFile);
        auto device = std::make_unique<CPartnerDevice>(dir.path(), name);
        device->LoadAll();
        CPartnerDevice* partner = device.get();
        EXPECT_TRUE(fake.server().AddPartnerDevice(std::move(device)));
        return partner;
    }

    fixtures::TempDir dir;
    fixtures::FakeCommServer fake;
    uitest::MessageBoxes boxes;
    termtest::Parent parent;
    CFWTerminalEmulator* terminal = new CFWTerminalEmulator(&fake.server());

private:
    int m_devices = 0;
};

// The record file's lines without their trailing blanks.
std::vector<std::string> recordedLines(const std::string& file) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = file.find("\r\r\n", start)) != std::string::npos; start = end + 3) {
        const std::string line = file.substr(start, end - start);
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return lines;
}

}  // namespace

TEST_F(Recording, StationLinesReachTheFileWithAllTheirColumnsAndCrCrLfAppendedOrFromTheStart) {
    struct Case {
        bool append;
        const char* before;  // null: no file
        std::string after;
    };
    const Case cases[] = {
        {false, nullptr, recorded("HELLO")},
        {true, nullptr, recorded("HELLO")},
        {true, "OLD\r\r\n", "OLD\r\r\n" + recorded("HELLO")},
        {false, "OLD\r\r\n", recorded("HELLO")},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("record.log");
        ::unlink(path.c_str());
        if (c.before)
            dir.write("record.log", c.before);
        ASSERT_TRUE(terminal->SetLogFileName(path));
        ASSERT_TRUE(terminal->StartRecording(c.append));
        EXPECT_TRUE(terminal->IsRecording());
        fake.receive("HELLO\r\n");
        QApplication::processEvents();
        EXPECT_EQ(dir.read("record.log"), c.after) << c.append << " " << (c.before ? c.before : "(none)");
        fake.receive("NOT COMPLETE\r\n");
        // Stopping writes what the pass has completed so far.
        terminal->StopRecording();
        const std::string stopped = c.after + recorded("NOT COMPLETE");
        EXPECT_EQ(dir.read("record.log"), stopped);
        EXPECT_FALSE(terminal->IsRecording());
        fake.receive("AFTER\r\n");
        QApplication::processEvents();
        EXPECT_EQ(dir.read("record.log"), stopped);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Recording, TheFileNameStaysWhileRecordingAndASecondStartIsRefused) {
    EXPECT_EQ(terminal->GetLogFileName(), "record.log");
    const std::string path = dir.file("a.log");
    ASSERT_TRUE(terminal->SetLogFileName(path));
    ASSERT_TRUE(terminal->StartRecording(false));
    EXPECT_FALSE(terminal->SetLogFileName(dir.file("b.log")));
    EXPECT_EQ(terminal->GetLogFileName(), path);
    EXPECT_FALSE(terminal->StartRecording(true));
    terminal->StopRecording();
    ASSERT_TRUE(terminal->SetLogFileName(""));
    EXPECT_FALSE(terminal->StartRecording(true));
    // Closing the window ends the recording.
    ASSERT_TRUE(terminal->SetLogFileName(path));
    ASSERT_TRUE(terminal->StartRecording(true));
    terminal->OnClose();
    EXPECT_FALSE(terminal->IsRecording());
    EXPECT_EQ(openDescriptors(path), 0);
}

TEST_F(Recording, AFileHeldForWritingElsewhereIsNeitherOpenedNorEmptied) {
    const std::string path = dir.write("held.log", "KEEP\r\n");
    auto holder = fileshare::SharedFile::openDenyWrite(path, false);
    ASSERT_TRUE(holder);
    ASSERT_TRUE(terminal->SetLogFileName(path));
    EXPECT_FALSE(terminal->StartRecording(false));
    EXPECT_FALSE(terminal->IsRecording());
    fake.receive("HELLO\r\n");
    EXPECT_EQ(dir.read("held.log"), "KEEP\r\n");
    // While recording, the file can be read but not held by anyone else.
    holder.reset();
    ASSERT_TRUE(terminal->StartRecording(true));
    EXPECT_FALSE(fileshare::SharedFile::openDenyWrite(path, false));
    EXPECT_TRUE(fileshare::SharedFile::openReadOnly(path));
    // A folder that does not exist.
    terminal->StopRecording();
    ASSERT_TRUE(terminal->SetLogFileName(dir.file("missing/record.log")));
    EXPECT_FALSE(terminal->StartRecording(false));
}

TEST_F(Recording, AWriteErrorStopsTheRecordingClosesTheFileThenShowsOneMessage) {
    struct Shown {
        QString text;
        bool recording;
        int descriptors;
    };
    std::vector<Shown> shown;
    ui::MessageBoxHandler previous = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest& request) {
        shown.push_back({request.text, terminal->IsRecording(), openDescriptors("/dev/full")});
        return ui::Answer::Ok;
    });
    ASSERT_TRUE(terminal->SetLogFileName("/dev/full"));
    ASSERT_TRUE(terminal->StartRecording(false));
    EXPECT_EQ(openDescriptors("/dev/full"), 1);
    fake.receive("FIRST\r\nSECOND\r\nTHIRD\r\n");
    EXPECT_TRUE(shown.empty());
    QApplication::processEvents();
    fake.receive("FOURTH\r\n");
    QApplication::processEvents();
    ui::setMessageBoxHandler(previous);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "Could not write to the log file:\n/dev/full\n\nThe logging has been stopped!\nPlease make sure there is "
              "enough disk space available and the file is writable and not in use!");
    EXPECT_FALSE(shown[0].recording);
    EXPECT_EQ(shown[0].descriptors, 0);
    EXPECT_FALSE(terminal->IsRecording());
    // The station's lines are still shown.
    EXPECT_EQ(terminal->GetLineText(terminal->GetHistoryRows() + 4).substr(0, 6), "FOURTH");
}

TEST_F(Recording, AnUpKeyOpeningTheEditBarSendsTheCurrentPartnersAbortCommandFirst) {
    struct Case {
        const char* device;  // null: no current partner
        const char* sent;
    };
    const Case cases[] = {
        {"[Device]\r\nCategory=3\r\nName=Demo\r\n[Statements]\r\nAbortCommand=^C\r\n", "\x03"},
        {"[Device]\r\nCategory=3\r\nName=Plain\r\n", ""},
        {nullptr, ""},
    };
    parent.resize(700, 400);
    terminal->resize(700, 400);
    parent.show();
    terminal->GetSettings()->SetCursorKeys(1);
    for (const Case& c : cases) {
        fake.server().SetCurrentPartner(c.device ? addPartner(c.device) : nullptr);
        // The keyboard given to the terminal, or coming to it while the system
        // has made no window active (no window manager): it has the focus either way.
        for (const bool activeWindow : {true, false}) {
            fake.receive("x");  // the terminal holds the port
            fake.takeSent();
            QApplication::setActiveWindow(&parent);
            terminal->setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(terminal->IsFocused());
            if (!activeWindow) {
                QApplication::setActiveWindow(nullptr);
                QApplication::processEvents();
                ASSERT_FALSE(terminal->IsFocused());
            }
            const std::string name = std::string(c.device ? c.device : "(none)") + (activeWindow ? "" : ", no active window");
            QTest::keyClick(terminal, Qt::Key_Up);
            EXPECT_TRUE(terminal->GetEditBar()->IsShown()) << name;
            EXPECT_EQ(fake.takeSent(), c.sent) << name;
            terminal->GetEditBar()->Hide();
            fake.txDone();
            fake.rxTimeout(60);
        }
    }
}

// A category-3 station frames each reply line as STX text ETB and ends the
// block with ETX, without line ends: each line then stands on its own on the
// screen and in the record file, and a station that sends its own line ends
// gets no blank lines. The bytes reach the terminal one at a time, and in the
// pieces the table splits them into.
struct FramingCase {
    const char* name;
    int category;  // 0: no current partner
    std::vector<std::string> pieces;
    std::vector<std::string> recorded;
    std::vector<std::string> screen;  // the first rows
};

void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class FramedReplies : public Recording, public testing::WithParamInterface<FramingCase> {};

TEST_P(FramedReplies, StandOnLinesOfTheirOwnWhileThePartnerIsOfCategory3) {
    const FramingCase& c = GetParam();
    if (c.category)
        fake.server().SetCurrentPartner(
            addPartner("[Device]\r\nCategory=" + std::to_string(c.category) + "\r\nName=Station\r\n"));
    ASSERT_TRUE(terminal->SetLogFileName(dir.file("record.log")));
    ASSERT_TRUE(terminal->StartRecording(false));
    for (const std::string& piece : c.pieces)
        fake.receive(piece);
    terminal->StopRecording();
    EXPECT_EQ(recordedLines(dir.read("record.log")), c.recorded);
    std::vector<std::string> screen;
    for (size_t row = 1; row <= c.screen.size(); ++row) {
        const std::string line = terminal->GetLineText(terminal->GetHistoryRows() + int(row));
        screen.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(screen, c.screen);
}

const std::string kList = "\x02PROGRAM 1\x17\x02" "10 LOAD X1\x17\x02" "END\x17\x03";

INSTANTIATE_TEST_SUITE_P(
    Recording, FramedReplies,
    testing::Values(
        FramingCase{"category 3: a listing after its echo",
                    3,
                    {"LIST ALL\r\n" + kList},
                    {"LIST ALL", "PROGRAM 1", "10 LOAD X1", "END"},
                    {"LIST ALL", "PROGRAM 1", "10 LOAD X1", "END", ""}},
        FramingCase{"category 3: echoes without line ends between replies",
                    3,
                    {"DIR\x02PROGRAM 1\x17\x03", "FOO", "\x02" "ERROR 20 UNKNOWN STATEMENT\x17\x03", "SHOW FREE"},
                    {"DIR", "PROGRAM 1", "FOO", "ERROR 20 UNKNOWN STATEMENT"},
                    {"DIR", "PROGRAM 1", "FOO", "ERROR 20 UNKNOWN STATEMENT", "SHOW FREE"}},
        FramingCase{"category 3: the station's own line ends, the next one in another piece",
                    3,
                    {"\x02" "A\x17", "\r\n\x02" "B\x17\r", "\n\x03", "12> "},
                    {"A", "B"},
                    {"A", "B", "12>"}},
        FramingCase{"category 3: an empty reply line",
                    3,
                    {"\x02\x17\x02" "B\x17\x03"},
                    {"", "B"},
                    {"", "B", ""}},
        FramingCase{"category 4: lines and the prompt",
                    4,
                    {"LIST ALL\r\nPROGRAM 1\r\n10 LOAD X1\r\n12> "},
                    {"LIST ALL", "PROGRAM 1", "10 LOAD X1"},
                    {"LIST ALL", "PROGRAM 1", "10 LOAD X1", "12>"}},
        FramingCase{"category 4: framing bytes as they come", 4, {kList}, {}, {"PROGRAM 110 LOAD X1END", ""}},
        FramingCase{"no partner: framing bytes as they come", 0, {kList}, {}, {"PROGRAM 110 LOAD X1END", ""}}));
