// The serial wrapper against a pseudo-terminal: the test holds the master,
// the wrapper opens the slave as com1.

#include "base/Catalogues.h"
#include "fixtures/TempDir.h"
#include "fixtures/peers/Peers.h"
#include "port/KZComWrapper.h"
#include "port/KZErrors.h"
#include "port/KZSerialPortMap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// Member order matters: com1 takes its value from pty, so pty must be built first. Destruction
// runs the other way, so the wrapper goes while the variable and the pseudo-terminal still exist.
class SerialLine : public testing::Test {
protected:
    SerialLine() : com1("QUILLMAR_COM1", pty.slavePath()) {}

    void openWrapper() { ASSERT_FALSE(wrapper.open().failed()); }
    void fromStation(std::string_view bytes) { ASSERT_TRUE(fixtures::sendAll(pty.master(), bytes)); }
    std::string atStation(size_t count) { return fixtures::receiveUpTo(pty.master(), count); }

    fixtures::PtyPair pty;
    fixtures::ScopedEnv com1;
    KZComWrapper wrapper{"com1"};
};

// A bad name leaves InvalidName as the last error after exists(), while open() reports
// DoesNotExist. "com3x" passes because text after the number is tolerated; "comx" has no number,
// and "com0" lies below the first port.
TEST(SerialNames, OnlyNumberedComNamesExist) {
    for (const char* name : {"com0", "lpt1", "comx", ""}) {
        KZComWrapper wrapper(name);
        EXPECT_FALSE(wrapper.exists()) << name;
        EXPECT_EQ(wrapper.lastError(), internalError(InternalErr::InvalidName)) << name;
        EXPECT_EQ(wrapper.open(), internalError(InternalErr::DoesNotExist)) << name;
    }
    EXPECT_TRUE(KZComWrapper("com3x").exists());
}

TEST(SerialNames, ThePathComesFromTheEnvironmentThenTheMapThenTtyS) {
    KZSerialPortMap& map = KZSerialPortMap::instance();
    // The map is one shared instance, so the entry set here outlives the test unless it is taken
    // out again, which the empty path below does.
    map.setPath(42, "/dev/ttyUSB0");
    EXPECT_EQ(map.devicePath(42), "/dev/ttyUSB0");
    {
        fixtures::ScopedEnv overriding("QUILLMAR_COM42", "/dev/pts/9");
        EXPECT_EQ(map.devicePath(42), "/dev/pts/9");
    }
    map.setPath(42, "");
    // With neither variable nor entry, port n falls back to ttyS(n-1), since com numbers start at
    // 1 and ttyS at 0: 42 gives ttyS41.
    EXPECT_EQ(map.devicePath(42), "/dev/ttyS41");
}

TEST(SerialNames, APathThatIsNoCharacterDeviceDoesNotExist) {
    fixtures::TempDir dir;
    fixtures::ScopedEnv com9("QUILLMAR_COM9", dir.write("not-a-tty", "x"));
    KZComWrapper wrapper("com9");
    EXPECT_EQ(wrapper.open(), internalError(InternalErr::DoesNotExist));
    EXPECT_FALSE(wrapper.isOpen());

    // The wrapper was built before this variable changed, so the new result shows that open()
    // looks the path up afresh. A missing file gives the system's ENOENT, unlike the regular file
    // above, which exists but is refused.
    fixtures::ScopedEnv missing("QUILLMAR_COM9", dir.file("gone"));
    EXPECT_EQ(wrapper.open(), osError(ENOENT));
}

TEST_F(SerialLine, OpensExclusivelyAndReopensAfterClose) {
    openWrapper();
    EXPECT_EQ(wrapper.open(), internalError(InternalErr::AlreadyOpen));
    // A second wrapper on the same port is turned away by the operating system, hence module "os";
    // the first wrapper's own repeated open is caught by the wrapper itself as AlreadyOpen.
    KZComWrapper second("com1");
    QuandleError refused = second.open();
    EXPECT_TRUE(refused.failed());
    EXPECT_EQ(refused.module(), "os");

    EXPECT_FALSE(wrapper.close().failed());
    EXPECT_EQ(wrapper.close(), internalError(InternalErr::NotOpen));
    EXPECT_FALSE(second.open().failed());
}

TEST_F(SerialLine, CarriesDataBothWays) {
    openWrapper();
    ASSERT_FALSE(wrapper.setLineSettings(KZLineSettings()).failed());
    // The length goes both ways: bytes offered or buffer room on the way in, bytes moved on the
    // way out.
    int length = 5;
    EXPECT_FALSE(wrapper.write("HELLO", length).failed());
    EXPECT_EQ(length, 5);
    EXPECT_EQ(atStation(5), "HELLO");

    // No line end follows the prompt, so this read depends on canonical mode being off; otherwise
    // the terminal would hold the bytes back until a newline.
    fromStation("12> ");
    char buffer[16];
    length = sizeof buffer;
    EXPECT_FALSE(wrapper.read(buffer, length).failed());
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "12> ");

    length = 0;  // asks nothing of the device
    EXPECT_FALSE(wrapper.read(buffer, length).failed());
    EXPECT_EQ(length, 0);
}

// cflagSet lists bits that must all be on and cflagClear bits that must all be off; a 0 in either
// checks nothing. iflagSet is the exact value of the flow control and parity check bits, so 0
// there means all of them off.
struct LineCase {
    const char* label;
    KZLineSettings settings;
    uint32_t rate;
    tcflag_t cflagSet;
    tcflag_t cflagClear;
    tcflag_t iflagSet;
};

// Returns the default settings with one change applied, so a table row names just what differs
// from the defaults.
KZLineSettings line(auto change) {
    KZLineSettings s;
    change(s);
    return s;
}

// The cases share one open port and run in order, so each must also undo what the one before it
// set: "space" has to drop the PARODD that "mark" turned on, and "CTS alone" the CRTSCTS of the
// handshake. 14400 has no termios speed constant, so the rate is compared as a number. StopBits 1
// means one and a half, for which termios has just CSTOPB.
TEST_F(SerialLine, AppliedSettingsReadBackFromTheOtherSide) {
    const LineCase cases[] = {
        {"defaults", KZLineSettings(), 9600, CLOCAL | CREAD, CSTOPB | CRTSCTS | PARODD | CMSPAR, 0},
        {"14400 without a constant", line([](auto& s) { s.BaudRate = 14400; }), 14400, 0, 0, 0},
        {"115200, two stop bits", line([](auto& s) { s.BaudRate = 115200; s.StopBits = 2; }), 115200, CSTOPB, 0, 0},
        {"odd", line([](auto& s) { s.Parity = 1; }), 9600, PARODD, CMSPAR, 0},
        {"mark", line([](auto& s) { s.Parity = 3; }), 9600, PARODD | CMSPAR, 0, 0},
        {"space", line([](auto& s) { s.Parity = 4; }), 9600, CMSPAR, PARODD, 0},
        {"5 data bits, 1.5 stop bits", line([](auto& s) { s.ByteSize = 5; s.StopBits = 1; }), 9600, CSTOPB, 0, 0},
        {"CTS with RTS handshake", line([](auto& s) { s.fOutxCtsFlow = true; s.fRtsControl = 2; }), 9600, CRTSCTS, 0, 0},
        {"CTS alone is no handshake", line([](auto& s) { s.fOutxCtsFlow = true; }), 9600, 0, CRTSCTS, 0},
        {"XON/XOFF both ways", line([](auto& s) { s.fOutX = s.fInX = true; }), 9600, 0, 0, IXON | IXOFF},
    };
    openWrapper();
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(wrapper.setLineSettings(c.settings).failed());
        const termios seen = pty.settings();
        EXPECT_EQ(pty.rate(), c.rate);
        EXPECT_EQ(seen.c_cflag & c.cflagSet, c.cflagSet);
        EXPECT_EQ(seen.c_cflag & c.cflagClear, 0u);
        EXPECT_EQ(seen.c_iflag & (IXON | IXOFF | IXANY | INPCK), c.iflagSet);
        EXPECT_EQ(seen.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(seen.c_cc[VSTART], c.settings.XonChar);
        EXPECT_EQ(seen.c_cc[VSTOP], c.settings.XoffChar);
    }
}

// The rows step outside a range (data bits 5 to 8, parity up to 4, stop bits up to 2, a rate above
// zero) or combine valid values wrongly: two stop bits with 5 data bits, one and a half with 8, or
// the same character for XON and XOFF while output flow control is on.
TEST_F(SerialLine, InvalidSettingsAreRefusedLikeTheWindowsCall) {
    const KZLineSettings refused[] = {
        line([](auto& s) { s.ByteSize = 4; }),
        line([](auto& s) { s.ByteSize = 9; }),
        line([](auto& s) { s.Parity = 5; }),
        line([](auto& s) { s.StopBits = 3; }),
        line([](auto& s) { s.ByteSize = 5; s.StopBits = 2; }),
        line([](auto& s) { s.ByteSize = 8; s.StopBits = 1; }),
        line([](auto& s) { s.BaudRate = 0; }),
        line([](auto& s) { s.fOutX = true; s.XonChar = s.XoffChar = 0x11; }),
    };
    openWrapper();
    // 19200 differs from the 9600 default that most refused rows carry, so a rate applied before
    // the refusal would show in the check below.
    ASSERT_FALSE(wrapper.setLineSettings(line([](auto& s) { s.BaudRate = 19200; })).failed());
    for (const KZLineSettings& settings : refused) {
        EXPECT_EQ(wrapper.setLineSettings(settings), osError(EINVAL));
        EXPECT_EQ(pty.rate(), 19200u);  // the line is left as it was
    }
}

TEST_F(SerialLine, ACancelEndsABlockedReadAndTheNextReadWorks) {
    openWrapper();
    char buffer[8];
    // The lambda uses buffer by reference. That holds even if an assertion leaves the test early,
    // because the future of std::async waits for its thread when destroyed.
    auto reading = std::async(std::launch::async, [&] {
        int length = sizeof buffer;
        return wrapper.read(buffer, length);
    });
    // Still running after 30 ms with nothing sent, so the read is taken to be blocked before the
    // cancel comes.
    ASSERT_EQ(reading.wait_for(30ms), std::future_status::timeout);
    const auto start = Steady::now();
    wrapper.cancelRead();
    EXPECT_EQ(reading.get(), kzError(KZErr::Timeout));
    EXPECT_LT(Steady::now() - start, 100ms);

    // The cancel must end with the read it stopped; if it lingered, this read would fail too.
    fromStation("z");
    int length = sizeof buffer;
    EXPECT_FALSE(wrapper.read(buffer, length).failed());
    EXPECT_EQ(length, 1);
}

TEST_F(SerialLine, AReadWithoutDataEndsEmptyAfterTheReadTimeOut) {
    openWrapper();
    ASSERT_FALSE(wrapper.set(KZWrapperParam::ReadTotalTimeout, 30).failed());
    int value = 0;
    EXPECT_FALSE(wrapper.get(KZWrapperParam::ReadTotalTimeout, value).failed());
    EXPECT_EQ(value, 30);
    char buffer[8];
    int length = sizeof buffer;
    // Running out of time is a success with length 0, whereas a cancelled read returns the Timeout
    // error.
    EXPECT_FALSE(wrapper.read(buffer, length).failed());
    EXPECT_EQ(length, 0);
}

TEST_F(SerialLine, PacedBytesLeaveAtLeastTheDelayApart) {
    openWrapper();
    ASSERT_FALSE(wrapper.set(KZWrapperParam::CharDelay, 10).failed());
    // Taken before the thread starts, so its start-up time can only lengthen the measured gaps and
    // not break the lower bounds.
    const auto start = Steady::now();
    auto writing = std::async(std::launch::async, [&] {
        int length = 3;
        QuandleError result = wrapper.write("abc", length);
        return std::make_tuple(result, length, Steady::now());
    });
    // Byte k cannot arrive before k delays have passed; a late reader only
    // sees it later still.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(atStation(1).size(), 1u);
        EXPECT_GE(Steady::now() - start, k * 10ms) << "byte " << k;
    }
    // The finishing time was taken inside the writing thread, so the slower reads here do not
    // inflate it.
    auto [result, length, done] = writing.get();
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(length, 3);
    EXPECT_GE(done - start, 30ms);
}

TEST_F(SerialLine, ACancelBetweenPacedBytesEndsTheWriteWithTheBytesSent) {
    openWrapper();
    ASSERT_FALSE(wrapper.set(KZWrapperParam::CharDelay, 50).failed());
    auto writing = std::async(std::launch::async, [&] {
        int length = 10;
        QuandleError result = wrapper.write("0123456789", length);
        return std::make_pair(result, length);
    });
    // Two bytes at the station prove the write is under way; ten bytes at 50 ms each leave plenty
    // of time for the cancel to land.
    EXPECT_EQ(atStation(2), "01");
    wrapper.cancelWrite();
    auto [result, length] = writing.get();
    EXPECT_FALSE(result.failed());
    // A cancelled paced write succeeds and reports what went out. The count is a range because
    // another byte may leave before the cancel takes effect.
    EXPECT_GE(length, 2);
    EXPECT_LT(length, 10);
}

TEST_F(SerialLine, AWriteHeldByXoffEndsOnlyByItsCancel) {
    openWrapper();
    ASSERT_FALSE(wrapper.setLineSettings(line([](auto& s) { s.fOutX = true; })).failed());
    // XOFF, then a byte that shows when the line has taken it.
    fromStation("\x13!");
    char mark[4];
    int marked = sizeof mark;
    ASSERT_FALSE(wrapper.read(mark, marked).failed());
    // Reading "!" alone shows that the terminal consumed the XOFF instead of passing it on, and
    // that output is stopped before the write begins.
    ASSERT_EQ(std::string(mark, static_cast<size_t>(marked)), "!");
    auto writing = std::async(std::launch::async, [&] {
        int length = 4;
        QuandleError result = wrapper.write("DATA", length);
        return result;
    });
    // Not done while the line is stopped: the port's transmit time-out will end it.
    EXPECT_EQ(writing.wait_for(100ms), std::future_status::timeout);
    wrapper.cancelWrite();
    EXPECT_EQ(writing.get(), kzError(KZErr::Timeout));

    fromStation("\x11");  // XON: the line runs again
    int length = 2;
    EXPECT_FALSE(wrapper.write("OK", length).failed());
    // These two bytes also show that the cancelled "DATA" was discarded; had it stayed queued,
    // "DA" would arrive first.
    EXPECT_EQ(atStation(2), "OK");
}

TEST_F(SerialLine, GetAndSetAnswerTheirIds) {
    int value = 7;
    EXPECT_EQ(wrapper.get(KZWrapperParam::BytesWaiting, value), internalError(InternalErr::NotOpen));
    // A failed get still writes its output: the 7 is replaced by 0.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(wrapper.set(KZWrapperParam::Break, 0), internalError(InternalErr::NotOpen));

    openWrapper();
    fromStation("abc");
    // Bytes written to the master may take a moment to be counted on the other side, so the test
    // asks again until all three show, for two seconds at most.
    const auto end = Steady::now() + 2s;
    do {
        EXPECT_FALSE(wrapper.get(KZWrapperParam::BytesWaiting, value).failed());
    } while (value < 3 && Steady::now() < end);
    EXPECT_EQ(value, 3);
    // A pseudo-terminal counts no overruns.
    EXPECT_FALSE(wrapper.get(KZWrapperParam::CharsLost, value).failed());
    EXPECT_EQ(value, 0);

    const auto start = Steady::now();
    EXPECT_FALSE(wrapper.set(KZWrapperParam::Break, 0).failed());
    // The set call itself lasts as long as the break, so its duration can be measured here.
    EXPECT_GE(Steady::now() - start, 99ms);
    EXPECT_FALSE(wrapper.set(KZWrapperParam::QueueSizes, 2048).failed());

    // The port is open here, so InvalidFunction concerns the id itself: CallProgress cannot be
    // read with get, nor LineSettings written with set, which setLineSettings() does instead.
    EXPECT_EQ(wrapper.get(KZWrapperParam::CallProgress, value), internalError(InternalErr::InvalidFunction));
    EXPECT_EQ(wrapper.set(KZWrapperParam::LineSettings, 0), internalError(InternalErr::InvalidFunction));
}

}  // namespace
