#include "port/KZErrors.h"
#include "port/KZPortLogic.h"
#include "port/KZPortStatus.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

namespace A = KZAction;
namespace B = KZStatusBit;
using Conn = KZConnState;
using Req = KZRequestState;

KZPortCfg named(const char* name) {
    KZPortCfg cfg;
    cfg.setName(name);
    return cfg;
}

struct DecisionCase {
    const char* what;
    KZCfgState cfgState;
    KZCfgRequest request;
    Conn conn;
    Req rx;
    Req tx;
    KZControl control;
    const char* active;
    const char* pending;
    uint32_t actions;
    bool transmitTimedOut;
    Conn connAfter;
    KZCfgState cfgStateAfter;
    KZCfgRequest requestAfter;
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.what; }

class Decision : public testing::TestWithParam<DecisionCase> {};

TEST_P(Decision, FollowsTheTable) {
    const DecisionCase& c = GetParam();
    KZPortState state;
    state.cfgState = c.cfgState;
    state.cfgRequest = c.request;
    state.connState = c.conn;
    state.rxState = c.rx;
    state.txState = c.tx;
    state.control = c.control;
    KZPortCfg active = named(c.active);
    KZPortCfg pending = named(c.pending);

    KZPortDecision d = KZPortLogic(state, active, pending).run();
    EXPECT_EQ(d.actions, c.actions) << std::hex << d.actions;
    EXPECT_EQ(d.transmitTimedOut, c.transmitTimedOut);
    EXPECT_EQ(state.connState, c.connAfter);
    EXPECT_EQ(state.cfgState, c.cfgStateAfter);
    EXPECT_EQ(state.cfgRequest, c.requestAfter);
    if (c.request != KZCfgRequest::None) {
        EXPECT_EQ(active.getName(), c.pending);  // taken over
        EXPECT_EQ(pending.getFlags() & KZCfgFlags::NoDevice, KZCfgFlags::NoDevice);
    }
}

constexpr auto V = KZCfgState::Valid;
constexpr auto NoReq = KZCfgRequest::None;
constexpr auto Quiet = KZControl::None;

INSTANTIATE_TEST_SUITE_P(
    Steps, Decision,
    testing::Values(
        DecisionCase{"terminate an open port", V, NoReq, Conn::Open, Req::InService, Req::InService,
                     KZControl::Terminate, "com1", "", A::StopTx | A::StopRx | A::WrapClose | A::WrapDestroy | A::Leave,
                     false, Conn::Open, V, NoReq},
        DecisionCase{"terminate while connecting", V, NoReq, Conn::Connecting, Req::Requested, Req::Idle,
                     KZControl::Terminate, "com1", "", A::StopConnect | A::WrapDestroy | A::Leave, false,
                     Conn::Connecting, V, NoReq},
        DecisionCase{"terminate a timed-out transmit", V, NoReq, Conn::Open, Req::Idle, Req::TickDue,
                     KZControl::Terminate, "com1", "", A::StopTx | A::WrapClose | A::WrapDestroy | A::Leave, true,
                     Conn::Open, V, NoReq},
        DecisionCase{"terminate without wrapper", V, NoReq, Conn::NoWrapper, Req::Idle, Req::Idle,
                     KZControl::Terminate, "com1", "", A::Leave, false, Conn::NoWrapper, V, NoReq},
        DecisionCase{"create", V, NoReq, Conn::NoWrapper, Req::Idle, Req::Idle, Quiet, "com1", "",
                     A::CreateWrap | A::ReportEvents, false, Conn::NoWrapper, V, NoReq},
        DecisionCase{"check", V, NoReq, Conn::WrapperCreated, Req::Idle, Req::Idle, Quiet, "com1", "",
                     A::CheckExistence | A::ReportEvents, false, Conn::WrapperCreated, V, NoReq},
        DecisionCase{"connect", V, NoReq, Conn::DeviceExists, Req::Idle, Req::Idle, Quiet, "com1", "",
                     A::StartConnect | A::ReportEvents, false, Conn::DeviceExists, V, NoReq},
        DecisionCase{"a receive waits for the open", V, NoReq, Conn::Connecting, Req::Requested, Req::Requested,
                     KZControl::IdleTickDue, "com1", "", A::ReportEvents, false, Conn::Connecting, V, NoReq},
        DecisionCase{"apply settings", V, NoReq, Conn::Connected, Req::Requested, Req::Idle, Quiet, "com1", "",
                     A::SetCfg | A::ReportEvents, false, Conn::Connected, V, NoReq},
        DecisionCase{"start both", V, NoReq, Conn::Open, Req::Requested, Req::Requested, Quiet, "com1", "",
                     A::StartRx | A::StartTx | A::ReportEvents, false, Conn::Open, V, NoReq},
        DecisionCase{"transmit deadline", V, NoReq, Conn::Open, Req::InService, Req::TickDue, Quiet, "com1", "",
                     A::StopTx | A::ReportEvents, true, Conn::Open, V, NoReq},
        DecisionCase{"broken serial line is rebuilt", V, NoReq, Conn::Broken, Req::Done, Req::Idle, Quiet, "com1",
                     "", A::WrapClose | A::WrapDestroy | A::ReportEvents, false, Conn::Broken, V, NoReq},
        DecisionCase{"broken call is dropped", V, NoReq, Conn::Broken, Req::InService, Req::Idle, Quiet, "tapi", "",
                     A::StopRx | A::WrapClose | A::WrapDestroy | A::ReportEvents, false, Conn::Broken, V,
                     KZCfgRequest::Close},
        DecisionCase{"invalid configuration leaves", KZCfgState::Invalid, NoReq, Conn::NoWrapper, Req::Idle,
                     Req::Idle, Quiet, "xyz", "", A::Leave | A::ReportEvents, false, Conn::NoWrapper,
                     KZCfgState::Invalid, NoReq},
        DecisionCase{"no configuration leaves", KZCfgState::None, NoReq, Conn::NoWrapper, Req::Idle, Req::Idle,
                     Quiet, "", "", A::Leave | A::ReportEvents, false, Conn::NoWrapper, KZCfgState::None, NoReq},
        DecisionCase{"same device stays open", V, KZCfgRequest::NewValid, Conn::Open, Req::InService,
                     Req::InService, Quiet, "com1", "com1", A::ReportEvents | A::WakeMyselfUp, false, Conn::Connected,
                     V, NoReq},
        DecisionCase{"another device", V, KZCfgRequest::NewValid, Conn::Open, Req::InService, Req::Idle, Quiet,
                     "com1", "com2", A::StopRx | A::WrapClose | A::WrapDestroy | A::ReportEvents | A::WakeMyselfUp,
                     false, Conn::Open, V, NoReq},
        DecisionCase{"same device still connecting", V, KZCfgRequest::NewValid, Conn::Connecting, Req::Idle,
                     Req::Idle, Quiet, "com1", "com1",
                     A::StopConnect | A::WrapDestroy | A::ReportEvents | A::WakeMyselfUp, false, Conn::Connecting, V,
                     NoReq},
        DecisionCase{"close", V, KZCfgRequest::Close, Conn::DeviceExists, Req::Idle, Req::Idle, Quiet, "com1", "",
                     A::WrapDestroy | A::ReportEvents | A::WakeMyselfUp, false, Conn::DeviceExists,
                     KZCfgState::None, NoReq},
        DecisionCase{"new invalid", KZCfgState::None, KZCfgRequest::NewInvalid, Conn::NoWrapper, Req::Idle,
                     Req::Idle, Quiet, "", "xyz", A::ReportEvents | A::WakeMyselfUp, false, Conn::NoWrapper,
                     KZCfgState::Invalid, NoReq}),
    [](const testing::TestParamInfo<DecisionCase>& param) {
        std::string name = param.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A transmit taken but not begun never outlives its connection or its device
// (on an open port it starts: "start both" above); every close begins the next
// connection. New settings for the same device keep the connection, and the
// transmit waits for them.
TEST(Decision, ARequestedTransmitEndsWithItsConnection) {
    struct Case {
        const char* what;
        KZCfgRequest request;
        Conn conn;
        KZControl control;
        const char* pending;
        bool ended;
        uint32_t connectionAfter;  // the same connection goes on, or the next begins
    };
    for (Case c : {Case{"destruction", NoReq, Conn::Open, KZControl::Terminate, "", true, 1},
                   Case{"broken line", NoReq, Conn::Broken, Quiet, "", true, 1},
                   Case{"close", KZCfgRequest::Close, Conn::Open, Quiet, "", true, 1},
                   Case{"another device", KZCfgRequest::NewValid, Conn::Open, Quiet, "com2", true, 1},
                   Case{"new settings, same device", KZCfgRequest::NewValid, Conn::Open, Quiet, "com1", false, 0}}) {
        SCOPED_TRACE(c.what);
        KZPortState state;
        state.cfgState = V;
        state.cfgRequest = c.request;
        state.connState = c.conn;
        state.txState = Req::Requested;
        state.control = c.control;
        KZPortCfg active = named("com1");
        KZPortCfg pending = named(c.pending);
        KZPortDecision d = KZPortLogic(state, active, pending).run();
        EXPECT_FALSE(d.has(A::StartTx));
        EXPECT_EQ(state.connection, c.connectionAfter);
        if (!c.ended) {
            EXPECT_EQ(state.txState, Req::Requested);
            EXPECT_FALSE(KZPortLogic(state, active, pending).run().has(A::StartTx)) << "the settings come first";
            state.connState = Conn::Open;
            EXPECT_TRUE(KZPortLogic(state, active, pending).run().has(A::StartTx));
            continue;
        }
        EXPECT_EQ(state.txState, Req::Done);
        EXPECT_EQ(state.txError, kzError(KZErr::PortClosed));
        EXPECT_EQ(KZPortLogic::report(state, KZDeviceType::Serial) & (B::TxDone | B::TxError), B::TxDone | B::TxError);
    }
}

TEST(Report, TurnsDueAndFinishedRequestsIntoPulses) {
    KZPortState state;
    state.cfgState = KZCfgState::Valid;
    state.connState = Conn::Open;
    state.rxState = Req::TickDue;
    state.txState = Req::TickDue;
    uint32_t bits = KZPortLogic::report(state, KZDeviceType::Serial);
    EXPECT_EQ(bits, B::CfgPresent | B::CfgValid | B::DeviceExists | B::Connected | B::Open | B::Ready |
                        B::RxTimeout | B::TxDone | B::TxError);
    EXPECT_EQ(state.rxState, Req::InService);  // a receive stays in service across ticks
    EXPECT_EQ(state.txState, Req::Idle);
    EXPECT_EQ(state.txError, kzError(KZErr::Timeout));

    state.rxState = Req::Done;
    EXPECT_TRUE(KZPortLogic::report(state, KZDeviceType::Serial) & B::RxDone);
    EXPECT_EQ(state.rxState, Req::Idle);
}

TEST(Report, LevelsFollowTheConnection) {
    struct Case {
        Conn conn;
        uint32_t bits;
    };
    const uint32_t cfg = B::CfgPresent | B::CfgValid;
    for (Case c : {Case{Conn::NoWrapper, cfg}, Case{Conn::WrapperCreated, cfg},
                   Case{Conn::DeviceExists, cfg | B::DeviceExists}, Case{Conn::Connecting, cfg | B::DeviceExists},
                   Case{Conn::Connected, cfg | B::DeviceExists | B::Connected},
                   Case{Conn::Broken, cfg | B::DeviceExists | B::Connected}}) {
        KZPortState state;
        state.cfgState = KZCfgState::Valid;
        state.connState = c.conn;
        EXPECT_EQ(KZPortLogic::report(state, KZDeviceType::Serial), c.bits) << static_cast<int>(c.conn);
    }
    KZPortState invalid;
    invalid.cfgState = KZCfgState::Invalid;
    EXPECT_EQ(KZPortLogic::report(invalid, KZDeviceType::None), B::CfgPresent);
}

TEST(Report, IdleTicksCarryCallProgressOnlyWithACall) {
    KZPortState state;
    state.cfgState = KZCfgState::Valid;
    state.control = KZControl::IdleTickDue;
    EXPECT_EQ(KZPortLogic::report(state, KZDeviceType::Telephony) & (B::Idle | B::CallProgress), B::Idle);
    state.connState = Conn::Connecting;
    EXPECT_EQ(KZPortLogic::report(state, KZDeviceType::Telephony) & (B::Idle | B::CallProgress),
              B::Idle | B::CallProgress);
    EXPECT_EQ(KZPortLogic::report(state, KZDeviceType::Serial) & (B::Idle | B::CallProgress), B::Idle);
}

TEST(Report, ErrorsAreLevels) {
    KZPortState state;
    state.cfgState = KZCfgState::Valid;
    state.openError = QuandleError("os", 2, "");
    state.cfgError = QuandleError("os", 22, "");
    state.rxError = brokenPipeError();
    state.txError = kzError(KZErr::Timeout);
    EXPECT_EQ(KZPortLogic::report(state, KZDeviceType::Serial) & (B::OpenError | B::CfgError | B::RxError | B::TxError),
              B::OpenError | B::CfgError | B::RxError | B::TxError);
}

TEST(ChangedBits, PulsesShowOncePerEventAndLevelsOnChange) {
    const uint32_t open = B::CfgPresent | B::CfgValid | B::DeviceExists | B::Connected | B::Open | B::Ready;
    EXPECT_EQ(KZPortLogic::changedBits(open | B::RxDone, open | B::RxDone), B::RxDone);
    EXPECT_EQ(KZPortLogic::changedBits(open, open), 0u);
    EXPECT_EQ(KZPortLogic::changedBits(open | B::OpenError, open | B::OpenError), 0u);
    EXPECT_EQ(KZPortLogic::changedBits(open, B::CfgPresent | B::CfgValid | B::RxError),
              B::DeviceExists | B::Connected | B::Open | B::Ready | B::RxError);
    EXPECT_EQ(KZPortLogic::changedBits(open | B::Idle, open), 0u);
}

}  // namespace
