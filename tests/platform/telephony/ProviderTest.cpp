/*
 * Runs the telephony provider against a scripted modem line and checks what the program sees and
 * what the modem hears. The fixture initialises the provider with a callback that appends to a
 * global event list; makeCall opens a line and dials, and awaitState pumps the line's event queue
 * until the wanted call state is in the list. The helpers then read that history back, while
 * callState asks the provider itself. Other tests cover the negotiation of versions, variable-size
 * blocks, and settings that must survive a restart. Events arrive only while the queue is pumped,
 * so a test has to pump before it may conclude that nothing came.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "fixtures/telephony/ModemLine.h"
#include "platform/ini/IniFile.h"
#include "platform/telephony/DeviceConfig.h"

namespace {

using namespace std::chrono_literals;

// The parameters depend on the message. For LINE_REPLY they are the request id and its result,
// with 0 for success; for LINE_CALLSTATE they are the new state and, when disconnected, the
// disconnect mode.
struct Event {
    uint32_t device;
    uint32_t message;
    uintptr_t param1;
    uintptr_t param2;
};

// Shared by the tests of this file because the callback is a plain function. It outlives each
// fixture, which therefore has to clear it.
std::vector<Event> g_events;

void record(uint32_t device, uint32_t message, uintptr_t, uintptr_t param1, uintptr_t param2, uintptr_t) {
    g_events.push_back({device, message, param1, param2});
}

// The provider of a modem line, initialised, with its events recorded.
class ProviderTest : public ::testing::Test {
protected:
    // Clearing happens here and not in SetUp, so events sent during lineInitialize would stay in
    // the list. Derived fixtures pass their own setup to script the modem's answers.
    explicit ProviderTest(fixtures::ModemLineSetup setup = {}) : line(std::move(setup)) { g_events.clear(); }

    // A failed ASSERT here skips the test body, but GoogleTest still runs TearDown, which then
    // passes the handle 0 to lineShutdown.
    void SetUp() override {
        ASSERT_TRUE(line.started()) << line.error();
        ASSERT_EQ(provider().lineInitialize(&app, nullptr, record, "Quillmar", &devices), 0);
    }
    void TearDown() override { provider().lineShutdown(app); }

    tel::Provider& provider() { return line.provider(); }

    // A call placed on a fresh line of device 0.
    int32_t makeCall(const char* address) {
        // Each call opens another line and overwrites lineHandle, so a test that dials twice can
        // reach only the later line. The result is a positive request id when the dialling goes on
        // in the background, or a negative LINEERR code when the address is refused at once.
        EXPECT_EQ(provider().lineOpen(app, 0, &lineHandle, tel::kApiVersion20, 0, 7, tel::LINECALLPRIVILEGE_NONE,
                                      tel::LINEMEDIAMODE_DATAMODEM, nullptr),
                  0);
        return provider().lineMakeCall(lineHandle, &call, address, 0, nullptr);
    }
    // Looks through the whole history, so a state the call has already left still counts as
    // reached.
    bool hasState(uint32_t state) const {
        for (const Event& e : g_events)
            if (e.message == tel::LINE_CALLSTATE && e.param1 == state)
                return true;
        return false;
    }
    // Pumps the queue until the state has been recorded or the limit runs out, and returns whether
    // it was seen. A state recorded earlier satisfies it too.
    bool awaitState(uint32_t state, std::chrono::milliseconds limit = 5s) {
        return line.events().pumpUntil([&] { return hasState(state); }, limit);
    }
    // The mode of the first disconnect on record. It gives 0 when there was none, which is what
    // the Connect case expects as its mode.
    uint32_t disconnectMode() const {
        for (const Event& e : g_events)
            if (e.message == tel::LINE_CALLSTATE && e.param1 == tel::LINECALLSTATE_DISCONNECTED)
                return static_cast<uint32_t>(e.param2);
        return 0;
    }
    // The call states in the order they were delivered, repeats included.
    std::vector<uint32_t> states() const {
        std::vector<uint32_t> seen;
        for (const Event& e : g_events)
            if (e.message == tel::LINE_CALLSTATE)
                seen.push_back(static_cast<uint32_t>(e.param1));
        return seen;
    }
    // Asks the provider for the state instead of the recorded events, so that the two can be
    // compared. The caller has to fill in dwTotalSize first, as with other TAPI blocks; it tells
    // the provider how much room there is.
    uint32_t callState() {
        tel::LINECALLSTATUS status{};
        status.dwTotalSize = sizeof status;
        EXPECT_EQ(provider().lineGetCallStatus(call, &status), 0);
        return status.dwCallState;
    }

    // Owns the provider, its event queue and the modem, and so has to live as long as the handles
    // below are used.
    fixtures::ModemLine line;
    tel::HLineApp app = 0;
    uint32_t devices = 0;
    tel::HLine lineHandle = 0;
    tel::HCall call = 0;
};

// A line whose modem gives this answer to 5551234. The default key cuts the connect time-out to
// one second; otherwise it would be 60, and the case in which the modem stays silent would wait
// that long.
fixtures::ModemLineSetup answering(const std::string& answer, std::string deviceKeys = "ConnectTimeout=1\n") {
    fixtures::ModemLineSetup setup;
    setup.modem.numbers["5551234"] = answer;
    setup.deviceKeys = std::move(deviceKeys);
    return setup;
}

// ---- Answers of the modem ----------------------------------------------------

struct AnswerCase {
    // Becomes the last part of the test's name, where GoogleTest allows just letters, digits and
    // underscores.
    const char* name;
    // The text the modem sends after dialling. An empty one means that it sends nothing.
    const char* answer;
    uint32_t finalState;
    // The expected disconnect mode, or 0 when the call connects.
    uint32_t mode;
};

// GoogleTest finds this by argument lookup. Without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ModemAnswers : public ProviderTest, public ::testing::WithParamInterface<AnswerCase> {
protected:
    // GetParam may be used this early because GoogleTest sets the parameter before it builds the
    // fixture. The answer has to be known here, as the line is started by the base class.
    ModemAnswers() : ProviderTest(answering(GetParam().answer)) {}
};

// The address has a blank in it, and the modem must still hear ATDT5551234. The reply has to be
// the first event and carry the id that lineMakeCall returned.
TEST_P(ModemAnswers, EndTheDiallingInTheirCallState) {
    const AnswerCase& c = GetParam();
    const int32_t request = makeCall("555 1234");
    ASSERT_GT(request, 0);
    ASSERT_TRUE(awaitState(c.finalState));
    EXPECT_EQ(g_events.front().message, tel::LINE_REPLY);
    EXPECT_EQ(g_events.front().param1, static_cast<uintptr_t>(request));
    EXPECT_EQ(g_events.front().param2, 0u);
    const std::vector<uint32_t> seen = states();
    // Dial tone, dialling and the final state are the minimum. Others may lie between dialling and
    // the end, so the last is taken from the back and not by index.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], tel::LINECALLSTATE_DIALTONE);
    EXPECT_EQ(seen[1], tel::LINECALLSTATE_DIALING);
    EXPECT_EQ(seen.back(), c.finalState);
    EXPECT_EQ(disconnectMode(), c.mode);
    EXPECT_EQ(callState(), c.finalState);
    EXPECT_TRUE(line.modem().waitForEvent("command ATDT5551234"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ModemAnswers,
    ::testing::Values(AnswerCase{"Connect", "CONNECT 9600", tel::LINECALLSTATE_CONNECTED, 0},
                      AnswerCase{"Busy", "BUSY", tel::LINECALLSTATE_DISCONNECTED, tel::LINEDISCONNECTMODE_BUSY},
                      AnswerCase{"NoDialtone", "NO DIALTONE", tel::LINECALLSTATE_DISCONNECTED,
                                 tel::LINEDISCONNECTMODE_NODIALTONE},
                      AnswerCase{"NoAnswer", "NO ANSWER", tel::LINECALLSTATE_DISCONNECTED,
                                 tel::LINEDISCONNECTMODE_NOANSWER},
                      AnswerCase{"NoCarrier", "NO CARRIER", tel::LINECALLSTATE_DISCONNECTED,
                                 tel::LINEDISCONNECTMODE_UNAVAIL},
                      AnswerCase{"Error", "ERROR", tel::LINECALLSTATE_DISCONNECTED,
                                 tel::LINEDISCONNECTMODE_BADADDRESS},
                      // Silence runs into the connect time-out (1 s here) and is no answer.
                      AnswerCase{"Nothing", "", tel::LINECALLSTATE_DISCONNECTED, tel::LINEDISCONNECTMODE_NOANSWER}),
    [](const ::testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

// ---- A connected call --------------------------------------------------------

class ConnectedCall : public ProviderTest {
protected:
    ConnectedCall() : ProviderTest(answering("CONNECT 9600")) {}

    // Fetches the descriptor of the connected call through lineGetID. The provider puts it into
    // the variable part of the block, at dwStringOffset. The caller closes the descriptor.
    int dataLine() {
        // The alignment makes the cast to VARSTRING valid. The 64 bytes have to hold the header
        // and the int after it.
        alignas(tel::VARSTRING) uint8_t block[64] = {};
        auto* id = reinterpret_cast<tel::VARSTRING*>(block);
        id->dwTotalSize = sizeof block;
        EXPECT_EQ(provider().lineGetID(lineHandle, 0, call, tel::LINECALLSELECT_CALL, id, tel::kDataModemClass), 0);
        int fd = -1;
        // Copied bytewise, since the offset need not be aligned for an int.
        std::memcpy(&fd, block + id->dwStringOffset, sizeof fd);
        return fd;
    }
};

TEST_F(ConnectedCall, GivesItsDataLineWhichCarriesBytesBothWays) {
    ASSERT_GT(makeCall("5551234"), 0);
    ASSERT_TRUE(awaitState(tel::LINECALLSTATE_CONNECTED));
    const int fd = dataLine();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ping", 4), 4);
    std::string echoed;
    char buffer[16];
    // The echo may come in pieces, so they are collected until "ping" is complete. A read that
    // gives nothing or fails is simply tried again on the next round.
    line.events().pumpUntil([&] {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            echoed.append(buffer, static_cast<size_t>(n));
        return echoed.find("ping") != std::string::npos;
    });
    EXPECT_NE(echoed.find("ping"), std::string::npos);
    ::close(fd);
}

// A carrier lost after the connection is a normal end. NO CARRIER while dialling gives UNAVAIL
// instead, as the table above shows.
TEST_F(ConnectedCall, EndsWhenTheCarrierIsLost) {
    ASSERT_GT(makeCall("5551234"), 0);
    ASSERT_TRUE(awaitState(tel::LINECALLSTATE_CONNECTED));
    line.modem().dropCarrier();
    ASSERT_TRUE(awaitState(tel::LINECALLSTATE_DISCONNECTED));
    EXPECT_EQ(disconnectMode(), tel::LINEDISCONNECTMODE_NORMAL);
    EXPECT_EQ(callState(), tel::LINECALLSTATE_DISCONNECTED);
}

// During a connection a modem takes what it is sent as data, so the escape has to come before ATH.
// Otherwise the hang-up command would go to the far end.
TEST_F(ConnectedCall, ClosingTheLineHangsUpWithTheEscapeWhereDtrCannotDrop) {
    ASSERT_GT(makeCall("5551234"), 0);
    ASSERT_TRUE(awaitState(tel::LINECALLSTATE_CONNECTED));
    EXPECT_EQ(provider().lineClose(lineHandle), 0);
    EXPECT_TRUE(line.modem().waitForEvent("escape +++"));
    EXPECT_TRUE(line.modem().waitForEvent("hang-up ATH"));
    // A closed line reports nothing more and its call is gone.
    line.events().pump();
    // The queue was pumped just before, so a disconnect event still waiting in it would have been
    // recorded by now.
    EXPECT_FALSE(hasState(tel::LINECALLSTATE_DISCONNECTED));
    tel::LINECALLSTATUS status{};
    status.dwTotalSize = sizeof status;
    EXPECT_EQ(provider().lineGetCallStatus(call, &status), tel::LINEERR_INVALCALLHANDLE);
}

// ---- What reaches the modem --------------------------------------------------

TEST_F(ProviderTest, OnlyTheDialCharactersOfTheAddressReachTheModem) {
    // Of "12;ATH\r\n+++34" the digits and the T remain: the T counts as a dial character, while
    // the semicolon, A, H, the line end and the plus signs go. The result is 12T34, in one single
    // dial command.
    ASSERT_GT(makeCall("12;ATH\r\n+++34"), 0);
    ASSERT_TRUE(line.modem().waitForEvent("dial"));
    std::vector<std::string> commands;
    // rfind with position 0 can match only at the start, so this picks the events that begin with
    // "command ".
    for (const std::string& event : line.modem().events())
        if (event.rfind("command ", 0) == 0)
            commands.push_back(event);
    // The number is no one's: the provider hangs up after NO ANSWER.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], "command ATZ");
    EXPECT_EQ(commands[1], "command ATDT12T34");
    // After the dial command nothing but hang-ups may follow; any other command would mean that
    // part of the address had got through as one.
    for (size_t i = 2; i < commands.size(); ++i)
        EXPECT_EQ(commands[i], "command ATH");
}

// The refusal is the return value of lineMakeCall itself, so there is no request and no reply to
// wait for. The last check waits its full 100 ms to show that the port was not raised either.
TEST_F(ProviderTest, AnAddressWithoutDialCharactersIsRefusedBeforeTheModemHearsAnything) {
    EXPECT_EQ(makeCall("+++;\r\n"), tel::LINEERR_INVALADDRESS);
    EXPECT_EQ(makeCall(""), tel::LINEERR_INVALADDRESS);
    line.events().pump();
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(line.modem().waitForEvent("DTR up", 100ms));
}

// The lock belongs to another open of the same tty, as another program would hold it. The provider
// finds this out only when it dials in the background: lineMakeCall still returns a request id,
// and the failure comes with the LINE_REPLY.
TEST_F(ProviderTest, ATtyHeldByAnotherProgramGivesAFailedReply) {
    const int other = ::open(line.modem().slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const int32_t request = makeCall("5551234");
    ASSERT_GT(request, 0);
    ASSERT_TRUE(line.events().pumpUntil([] { return !g_events.empty(); }));
    EXPECT_EQ(g_events.front().message, tel::LINE_REPLY);
    // The error code is negative but travels in an unsigned, possibly wider parameter. Cutting it
    // to 32 bits first and then making it signed restores the value.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(g_events.front().param2)), tel::LINEERR_RESOURCEUNAVAIL);
    ::close(other);
}

// ---- Devices, locations and configurations -----------------------------------

TEST_F(ProviderTest, ListingAndOpeningADeviceLeavesItsTtyAlone) {
    EXPECT_EQ(devices, 1u);
    uint32_t version = 0;
    // The program offers 1.4 to 2.1 and gets 2.0. An offer of 1.4 alone has no version in common
    // with the provider, and device 1 does not exist, as the single device has the number 0.
    EXPECT_EQ(provider().lineNegotiateAPIVersion(app, 0, tel::kApiVersion14, tel::kApiVersion21, &version), 0);
    EXPECT_EQ(version, tel::kApiVersion20);
    EXPECT_EQ(provider().lineNegotiateAPIVersion(app, 0, tel::kApiVersion14, tel::kApiVersion14, &version),
              tel::LINEERR_INCOMPATIBLEAPIVERSION);
    EXPECT_EQ(provider().lineNegotiateAPIVersion(app, 1, tel::kApiVersion14, tel::kApiVersion21, &version),
              tel::LINEERR_BADDEVICEID);
    tel::HLine opened = 0;
    ASSERT_EQ(provider().lineOpen(app, 0, &opened, version, 0, 0, tel::LINECALLPRIVILEGE_NONE,
                                  tel::LINEMEDIAMODE_DATAMODEM, nullptr),
              0);
    EXPECT_EQ(provider().lineClose(opened), 0);
    EXPECT_FALSE(line.modem().waitForEvent("DTR up", 100ms));
}

// A block with room for the header alone is still a success: it holds no countries, but
// dwNeededSize says how much to allocate for the second call.
TEST_F(ProviderTest, ABlockTooSmallIsToldTheSizeItNeeds) {
    tel::LINECOUNTRYLIST small{};
    small.dwTotalSize = sizeof small;
    ASSERT_EQ(provider().lineGetCountry(0, tel::kApiVersion14, &small), 0);
    EXPECT_GT(small.dwNeededSize, sizeof small);
    EXPECT_EQ(small.dwUsedSize, sizeof small);
    EXPECT_EQ(small.dwNumCountries, 0u);

    std::vector<uint8_t> block(small.dwNeededSize);
    // dwTotalSize is the first field, so these four bytes tell the provider the size of the new
    // block.
    std::memcpy(block.data(), &small.dwNeededSize, 4);
    ASSERT_EQ(provider().lineGetCountry(0, tel::kApiVersion14, reinterpret_cast<tel::LINECOUNTRYLIST*>(block.data())), 0);
    tel::LINECOUNTRYLIST full{};
    std::memcpy(&full, block.data(), sizeof full);
    EXPECT_EQ(full.dwUsedSize, full.dwNeededSize);
    EXPECT_GT(full.dwNumCountries, 100u);
}

// An unknown id is refused. The valid one has to be in the file as soon as the call returns; a new
// ini::File reads it without any shutdown in between.
TEST_F(ProviderTest, TheCurrentLocationIsKeptInTheModemList) {
    EXPECT_EQ(provider().lineSetCurrentLocation(app, 99), tel::LINEERR_INVALLOCATION);
    ASSERT_EQ(provider().lineSetCurrentLocation(app, 1), 0);
    EXPECT_EQ(ini::File(line.windowsDir().file("QMModems.ini")).read("Locations", "Current"), "1");
}

TEST_F(ProviderTest, ADeviceConfigurationIsWrittenBackAndReadAtTheNextStart) {
    alignas(tel::VARSTRING) uint8_t block[128] = {};
    auto* config = reinterpret_cast<tel::VARSTRING*>(block);
    config->dwTotalSize = sizeof block;
    ASSERT_EQ(provider().lineGetDevConfig(0, config, tel::kDataModemClass), 0);
    // A view into block and not a copy, so it has to be decoded before the block is cleared and
    // filled again below.
    const std::span<const uint8_t> stored(block + config->dwStringOffset, config->dwStringSize);
    const std::optional<tel::LineConfig> fromKeys = tel::decodeDeviceConfig(stored);
    ASSERT_TRUE(fromKeys);
    EXPECT_EQ(fromKeys->speed, 57600u);
    EXPECT_EQ(fromKeys->connectTimeoutS, 60u);

    tel::LineConfig slower = *fromKeys;
    slower.speed = 19200;
    const std::vector<uint8_t> edited = tel::encodeDeviceConfig(slower);
    ASSERT_EQ(provider().lineSetDevConfig(0, edited.data(), static_cast<uint32_t>(edited.size()), tel::kDataModemClass), 0);
    // Neither an empty configuration nor another device class may be accepted, and neither refusal
    // may disturb the speed of 19200 set just before.
    EXPECT_EQ(provider().lineSetDevConfig(0, edited.data(), 0, tel::kDataModemClass), tel::LINEERR_INVALPARAM);
    EXPECT_EQ(provider().lineSetDevConfig(0, edited.data(), 4, "comm"), tel::LINEERR_INVALDEVICECLASS);

    // The restart makes the provider take the configuration from what it stored. The new handle
    // goes into app, so TearDown shuts down the second session.
    provider().lineShutdown(app);
    ASSERT_EQ(provider().lineInitialize(&app, nullptr, record, "Quillmar", &devices), 0);
    // Wiped so that the comparison cannot succeed on bytes left from the first call.
    std::memset(block, 0, sizeof block);
    config->dwTotalSize = sizeof block;
    ASSERT_EQ(provider().lineGetDevConfig(0, config, tel::kDataModemClass), 0);
    EXPECT_EQ(tel::decodeDeviceConfig({block + config->dwStringOffset, config->dwStringSize}), slower);
}

// Builds its own line instead of using the fixture, because it needs a setup without a modem list
// and shuts the provider down itself.
TEST(ProviderWithoutModemList, HasNoDevicesAndOneDefaultLocation) {
    fixtures::ModemLineSetup setup;
    setup.writeModemList = false;
    fixtures::ModemLine line(setup);
    ASSERT_TRUE(line.started()) << line.error();
    tel::HLineApp app = 0;
    // Starts at a wrong value, so that the 0 below must have been written by lineInitialize.
    uint32_t devices = 7;
    ASSERT_EQ(line.provider().lineInitialize(&app, nullptr, record, "Quillmar", &devices), 0);
    EXPECT_EQ(devices, 0u);
    alignas(tel::LINETRANSLATECAPS) uint8_t block[512] = {};
    auto* caps = reinterpret_cast<tel::LINETRANSLATECAPS*>(block);
    caps->dwTotalSize = sizeof block;
    ASSERT_EQ(line.provider().lineGetTranslateCaps(app, tel::kApiVersion14, caps), 0);
    ASSERT_EQ(caps->dwNumLocations, 1u);
    tel::LINELOCATIONENTRY entry{};
    std::memcpy(&entry, block + caps->dwLocationListOffset, sizeof entry);
    // The offset of the name counts from the start of the whole block and not from its location
    // entry.
    EXPECT_STREQ(reinterpret_cast<const char*>(block + entry.dwLocationNameOffset), "Default Location");
    EXPECT_EQ(caps->dwCurrentLocationID, entry.dwPermanentLocationID);
    EXPECT_EQ(line.provider().lineShutdown(app), 0);
    EXPECT_EQ(line.provider().lineShutdown(app), 0);  // once more does no harm
}

}  // namespace
