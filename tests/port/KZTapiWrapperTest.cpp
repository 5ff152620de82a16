/*
 * Exercises the telephony wrapper against a simulated modem line: dialling and its outcomes, data
 * transfer, pacing, cancelling and hanging up. Telephony events wait in a queue that the test's
 * thread pumps, so calls that depend on them run on a second thread and are collected through
 * futures. The line application is one shared instance: it must be initialised with a provider
 * before a wrapper opens, and it is shut down after the wrapper is gone. Tests that bring their
 * own provider initialise it again and clean up before that provider leaves scope.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "base/Catalogues.h"
#include "fixtures/telephony/ModemLine.h"
#include "port/KZErrors.h"
#include "port/KZPortStatus.h"
#include "port/KZTapiErrors.h"
#include "port/KZTapiShim.h"
#include "port/KZTapiWrapper.h"

namespace {

using namespace std::chrono_literals;

// A wrapper for a call to 5551234 on the modem line, the line application
// initialised on the test's thread, which pumps the events.
class TapiWrapperTest : public ::testing::Test {
protected:
    explicit TapiWrapperTest(fixtures::ModemLineSetup setup = {}) : line(std::move(setup)) {}

    void SetUp() override {
        ASSERT_TRUE(line.started()) << line.error();
        KZTapiLineApp::instance().initialize(&line.provider());
        ASSERT_FALSE(KZTapiLineApp::instance().lastError().failed());
        wrapper = std::make_unique<KZTapiWrapper>(callTo("5551234"));
    }
    // The wrapper goes first, while the line application still works. Some tests have already done
    // both steps themselves; the reset of an empty pointer then does nothing, and shutdown() is
    // called a second time.
    void TearDown() override {
        wrapper.reset();
        KZTapiLineApp::instance().shutdown();
    }

    static KZPortCfg callTo(const std::string& address) {
        KZPortCfg cfg;
        cfg.setName("tapi");
        cfg.dialAddress = address;
        cfg.lineDeviceId = 0;
        cfg.apiVersion = tel::kApiVersion20;
        return cfg;
    }

    // Opens on another thread (the port's connect service) while the events are pumped here.
    QuandleError open() {
        // Called on the test's thread, open() would wait for events that nobody is left to pump.
        // The predicate polls with a zero wait so that it never holds up the pumping.
        std::future<QuandleError> opening = std::async(std::launch::async, [this] { return wrapper->open(); });
        line.events().pumpUntil([&] { return opening.wait_for(0ms) == std::future_status::ready; }, 10s);
        return opening.get();
    }

    // One read may deliver only part of the text, so the pieces are joined until enough has come.
    // The result is shorter than wanted after a failed or empty read, and may be longer if more
    // bytes had arrived.
    std::string readSome(size_t wanted) {
        std::string text;
        while (text.size() < wanted) {
            char buffer[64];
            int length = sizeof buffer;
            if (wrapper->read(buffer, length).failed() || length == 0)
                break;
            text.append(buffer, static_cast<size_t>(length));
        }
        return text;
    }

    fixtures::ModemLine line;
    std::unique_ptr<KZTapiWrapper> wrapper;
};

// The delay puts time between dialling and the answer, for tests that watch the progress. The
// small ConnectTimeout keeps unanswered calls short.
fixtures::ModemLineSetup answering(const std::string& answer, int delayMs = 0) {
    fixtures::ModemLineSetup setup;
    setup.modem.numbers["5551234"] = answer;
    setup.modem.answerDelayMs = delayMs;
    setup.deviceKeys = "ConnectTimeout=1\n";
    return setup;
}

struct AnswerCase {
    const char* name;
    const char* answer;
    int32_t code;  // of ("kztapi", code, text); 0: connected
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages in
// place of the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class TapiAnswers : public TapiWrapperTest, public ::testing::WithParamInterface<AnswerCase> {
protected:
    // GetParam() may be used this early because it is static and the parameter is set before the
    // fixture is built. The line has to know the answer when it is constructed.
    TapiAnswers() : TapiWrapperTest(answering(GetParam().answer)) {}
};

TEST_P(TapiAnswers, BecomeTheResultOfOpen) {
    const AnswerCase& c = GetParam();
    const QuandleError result = open();
    if (c.code == 0) {
        EXPECT_FALSE(result.failed()) << result.text();
        EXPECT_TRUE(wrapper->isOpen());
        EXPECT_FALSE(wrapper->disconnectReason());
        return;
    }
    EXPECT_EQ(result.module(), "kztapi");
    EXPECT_EQ(result.code(), c.code);
    EXPECT_EQ(result.text(), c.text);
    // The failure is kept in the wrapper too, and the read below must find no open call left
    // behind.
    EXPECT_EQ(wrapper->lastError(), result);
    EXPECT_FALSE(wrapper->isOpen());
    int length = 4;
    char buffer[4];
    EXPECT_EQ(wrapper->read(buffer, length), internalError(InternalErr::NotOpen));
}

// The last argument turns each case's name into the test's suffix, so the names must be unique and
// free of blanks. NoAnswer and Nothing share code 7 and are told apart only by name.
INSTANTIATE_TEST_SUITE_P(
    Answers, TapiAnswers,
    ::testing::Values(AnswerCase{"Connect", "CONNECT 9600", 0, ""},
                      AnswerCase{"Busy", "BUSY", 6, "the remote user's station is busy"},
                      AnswerCase{"NoDialtone", "NO DIALTONE", 8, "no dialtone detected"},
                      AnswerCase{"NoAnswer", "NO ANSWER", 7, "the remote user's station does not answer"},
                      AnswerCase{"NoCarrier", "NO CARRIER", 13,
                                 "the reason for the disconnect is unavailable and will not become known later"},
                      AnswerCase{"Error", "ERROR", 9, "the destination address is invalid"},
                      AnswerCase{"Nothing", "", 7, "the remote user's station does not answer"}),
    [](const ::testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

class ConnectedWrapper : public TapiWrapperTest {
protected:
    ConnectedWrapper() : TapiWrapperTest(answering("CONNECT 9600")) {}
    void SetUp() override {
        TapiWrapperTest::SetUp();
        ASSERT_FALSE(open().failed());
    }
};

TEST_F(ConnectedWrapper, CarriesBytesBothWays) {
    int length = 5;
    ASSERT_FALSE(wrapper->write("hello", length).failed());
    EXPECT_EQ(length, 5);
    EXPECT_EQ(readSome(5), "hello");
}

TEST_F(ConnectedWrapper, ACarrierLossEndsTheCallWithABrokenPipe) {
    // The modem's last words (NO CARRIER) may come first.
    std::future<QuandleError> reading = std::async(std::launch::async, [this] {
        // Data that still arrives is thrown away; the loop ends only with the first failed read,
        // whose result is the one checked.
        for (;;) {
            char buffer[16];
            int length = sizeof buffer;
            QuandleError result = wrapper->read(buffer, length);
            if (result.failed())
                return result;
        }
    });
    line.modem().dropCarrier();
    line.events().pumpUntil([&] { return reading.wait_for(0ms) == std::future_status::ready; });
    EXPECT_EQ(reading.get(), brokenPipeError());
    // The read can fail before the disconnect event has been handled, so the events are pumped
    // again until the reason is there.
    line.events().pumpUntil([&] { return wrapper->disconnectReason().has_value(); });
    EXPECT_EQ(wrapper->disconnectReason(), QuandleError("kztapi", 1, ""));
}

TEST_F(ConnectedWrapper, CloseHangsUp) {
    EXPECT_FALSE(wrapper->close().failed());
    EXPECT_FALSE(wrapper->isOpen());
    EXPECT_TRUE(line.modem().waitForEvent("hang-up ATH"));
}

TEST_F(ConnectedWrapper, APacedWriteSendsOneCharacterAtEachTickFromTheSecondOn) {
    ASSERT_FALSE(wrapper->set(KZWrapperParam::CharDelay, 50).failed());
    int length = 3;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_FALSE(wrapper->write("abc", length).failed());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(length, 3);
    // With a delay of 50 ms the characters leave at about 100, 150 and 200 ms. The bound of 190 ms
    // leaves 10 ms for an early tick, and would catch a write that starts at the first tick, which
    // ends near 150 ms.
    EXPECT_GE(took, 190ms);  // ticks 2, 3 and 4 of 50 ms
    EXPECT_LT(took, 2s);
    EXPECT_EQ(readSome(3), "abc");
}

TEST_F(ConnectedWrapper, CancelWriteStopsAPacedWriteBeforeTheNextCharacterAndHangsUp) {
    ASSERT_FALSE(wrapper->set(KZWrapperParam::CharDelay, 100).failed());
    std::future<std::pair<QuandleError, int>> writing = std::async(std::launch::async, [this] {
        int length = 20;
        QuandleError result = wrapper->write("abcdefghijklmnopqrst", length);
        return std::make_pair(result, length);
    });
    // Waiting for the first character makes sure the paced write is under way when the cancel
    // comes.
    EXPECT_EQ(readSome(1), "a");
    wrapper->cancelWrite();
    ASSERT_EQ(writing.wait_for(2s), std::future_status::ready);
    const auto [result, written] = writing.get();
    // A cancelled write counts as a success; only the length, below the 20 offered, tells the
    // caller that it was cut short.
    EXPECT_FALSE(result.failed());
    EXPECT_LT(written, 20);
    EXPECT_TRUE(line.modem().waitForEvent("hang-up ATH"));
}

TEST_F(TapiWrapperTest, ACloseWhileDiallingEndsTheOpenWithoutWaitingForAnyEvent) {
    fixtures::ModemLineSetup silent;
    silent.modem.numbers["5551234"] = "";
    silent.deviceKeys = "ConnectTimeout=60\n";
    fixtures::ModemLine quiet(silent);
    ASSERT_TRUE(quiet.started());
    // Replaces the provider that SetUp installed, before a wrapper for the new line is made.
    KZTapiLineApp::instance().initialize(&quiet.provider());
    wrapper = std::make_unique<KZTapiWrapper>(callTo("5551234"));
    std::future<QuandleError> opening = std::async(std::launch::async, [this] { return wrapper->open(); });
    // A wait of 0 ms only looks whether the modem has dialled, so the pumping goes on between the
    // looks.
    quiet.events().pumpUntil([&] { return quiet.modem().waitForEvent("dial", 0ms); });
    wrapper->cancelOpen();  // the port stops its connect service
    // Nothing pumps the events from the cancel on, so open() can end in time only if it does not
    // depend on one.
    ASSERT_EQ(opening.wait_for(1s), std::future_status::ready);
    // A cancelled open reports no failure although there is no connection, so a caller has to ask
    // isOpen() as well.
    EXPECT_FALSE(opening.get().failed());
    EXPECT_FALSE(wrapper->isOpen());
    EXPECT_TRUE(quiet.modem().waitForEvent("dial aborted"));
    // The modem line is local to this test, so the wrapper and the line application must let go of
    // it before the scope ends.
    wrapper.reset();
    KZTapiLineApp::instance().shutdown();
}

TEST_F(TapiWrapperTest, CallProgressFollowsTheDialling) {
    int value = -1;
    // Before a call exists there is no progress to report: the function fails and also overwrites
    // the -1 with 0.
    EXPECT_EQ(wrapper->get(KZWrapperParam::CallProgress, value), internalError(InternalErr::InvalidFunction));
    EXPECT_EQ(value, 0);
    fixtures::ModemLineSetup slow = answering("CONNECT 9600", 600);
    // The delay of 600 ms holds the call in its early states long enough for the polling below to
    // see them.
    fixtures::ModemLine ringing(slow);
    ASSERT_TRUE(ringing.started());
    KZTapiLineApp::instance().initialize(&ringing.provider());
    wrapper = std::make_unique<KZTapiWrapper>(callTo("5551234"));
    std::future<QuandleError> opening = std::async(std::launch::async, [this] { return wrapper->open(); });
    // Pumps and polls until the wanted state shows. The states are asked for in the order in which
    // they occur, since one that has passed would not come back.
    auto progressBecomes = [&](KZCallProgress wanted) {
        return ringing.events().pumpUntil([&] {
            int progress = 0;
            wrapper->get(KZWrapperParam::CallProgress, progress);
            return progress == static_cast<int>(wanted);
        });
    };
    EXPECT_TRUE(progressBecomes(KZCallProgress::Dialing));
    EXPECT_TRUE(progressBecomes(KZCallProgress::Proceeding));
    EXPECT_EQ(wrapper->get(KZWrapperParam::ReadTotalTimeout, value), internalError(InternalErr::InvalidFunction));
    EXPECT_EQ(value, 0);
    ringing.events().pumpUntil([&] { return opening.wait_for(0ms) == std::future_status::ready; });
    EXPECT_FALSE(opening.get().failed());
    wrapper.reset();
    KZTapiLineApp::instance().shutdown();
}

// A provider whose reply comes inside lineMakeCall, before its caller knows
// the request id.
class EagerProvider : public tel::Provider {
public:
    using tel::Provider::Provider;
    int32_t lineMakeCall(tel::HLine line, tel::HCall* call, const char* address, uint32_t country,
                         const tel::LINECALLPARAMS* params) override {
        // The base class places the real call and supplies the request id. The failure reply for
        // that id is then handed to the callback before the id is returned, so the wrapper must
        // store a reply it cannot match yet.
        const int32_t request = tel::Provider::lineMakeCall(line, call, address, country, params);
        // The error code goes through uint32_t first because it is negative: widened directly to a
        // 64-bit uintptr_t, its upper half would fill with ones.
        kztapi::lineCallBackFunc(0, tel::LINE_REPLY, 0, static_cast<uintptr_t>(request),
                                 static_cast<uintptr_t>(static_cast<uint32_t>(tel::LINEERR_OPERATIONFAILED)), 0);
        return request;
    }
};

TEST_F(TapiWrapperTest, AReplyThatComesBeforeTheRequestIdIsKeptForIt) {
    // The provider posts its own events here and nobody pumps them, so the reply sent from inside
    // lineMakeCall is the only one to arrive. Declared before the provider, the queue also
    // outlives it.
    fixtures::EventQueue queue;
    tel::ProviderSetup setup;
    setup.windowsDirectory = line.windowsDir().path();
    setup.post = [&queue](std::function<void()> event) { queue.post(std::move(event)); };
    setup.timing = fixtures::ModemLineSetup::fastTiming();
    EagerProvider eager(setup);
    KZTapiLineApp::instance().initialize(&eager);
    wrapper = std::make_unique<KZTapiWrapper>(callTo("5551234"));
    // No second thread is needed, as the reply is already there when open() starts to wait for it.
    // If it were dropped, this call would have nothing to end it.
    EXPECT_EQ(wrapper->open(), tapiError(tel::LINEERR_OPERATIONFAILED));
    wrapper.reset();
    KZTapiLineApp::instance().shutdown();
}

TEST(TapiWithoutProvider, OpenFailsAsUnavailableAndNoHandleExists) {
    KZTapiShim missing("/nonexistent/libquillmar-tel.so");
    KZTapiLineApp::instance().initialize(&missing);
    // -2147483575 is 0x80000049 read as a signed number. initialize() returns nothing to check
    // here, so its failure is read from lastError(), and open() must then fail with the same code.
    EXPECT_EQ(KZTapiLineApp::instance().lastError(), QuandleError("tapi", -2147483575, ""));
    KZTapiWrapper wrapper(KZPortCfg{});
    const QuandleError result = wrapper.open();
    EXPECT_EQ(result.module(), "tapi");
    EXPECT_EQ(result.code(), -2147483575);
    EXPECT_EQ(result.text(), "Operation Unavailable");
    EXPECT_FALSE(wrapper.isOpen());
    KZTapiLineApp::instance().shutdown();
}

TEST(TapiErrorTexts, NameEveryResultCodeTheProviderMayGive) {
    // The codes are unsigned because values from 0x80000000 up would be a narrowing error in a
    // braced int32_t. The table covers known codes, gaps such as 0x80000004, the value just past
    // 0x80000056, and 0, which is no error code and gets the fallback text too.
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0x80000001, "Allocated"},          {0x80000004, "Unknown Error Code"},
        {0x80000031, "Unknown Error Code"}, {0x80000049, "Operation Unavailable"},
        {0x80000056, "No Multiple Instance"}, {0x80000057, "Unknown Error Code"},
        {0, "Unknown Error Code"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KZTapiErrorText(static_cast<int32_t>(c.code)), c.text) << std::hex << c.code;
}

}  // namespace
