#pragma once
// The port's state block and the supervisor's decision: each step reads the
// state under the port lock and returns the actions to perform, in ascending
// bit order, after the lock is released.

#include "base/QuandleError.h"
#include "port/KZPortCfg.h"

#include <cstdint>

enum class KZCfgState { None = 0, Invalid = 1, Valid = 2 };
enum class KZCfgRequest { None = 0, Close = 1, NewInvalid = 2, NewValid = 3 };
enum class KZConnState {
    NoWrapper = 0,
    WrapperCreated = 1,
    DeviceExists = 2,
    Connecting = 3,
    Connected = 4,  // open, settings not yet applied
    Open = 5,
    Broken = 6,
};
enum class KZRequestState { Idle = 0, Requested = 1, InService = 2, TickDue = 3, Done = 4 };
enum class KZControl { None = 0, Terminate = 1, IdleTickDue = 2 };

struct KZPortState {
    KZCfgState cfgState = KZCfgState::None;
    KZCfgRequest cfgRequest = KZCfgRequest::None;
    KZConnState connState = KZConnState::NoWrapper;
    KZRequestState rxState = KZRequestState::Idle;
    KZRequestState txState = KZRequestState::Idle;
    KZControl control = KZControl::None;
    int receivedCount = 0;
    // Which connection this is: each close starts the next.
    uint32_t connection = 0;
    QuandleError openError;
    QuandleError cfgError;
    QuandleError rxError;
    QuandleError txError;
};

namespace KZAction {
inline constexpr uint32_t CreateWrap = 0x1;
inline constexpr uint32_t CheckExistence = 0x2;
inline constexpr uint32_t StartConnect = 0x4;
inline constexpr uint32_t SetCfg = 0x8;
inline constexpr uint32_t StartRx = 0x10;
inline constexpr uint32_t StartTx = 0x20;
inline constexpr uint32_t StopRx = 0x100;
inline constexpr uint32_t StopTx = 0x200;
inline constexpr uint32_t StopConnect = 0x400;
inline constexpr uint32_t WrapClose = 0x800;
inline constexpr uint32_t WrapDestroy = 0x1000;
inline constexpr uint32_t ReportEvents = 0x2000;
inline constexpr uint32_t WakeMyselfUp = 0x4000;
inline constexpr uint32_t Leave = 0x8000;
}  // namespace KZAction

struct KZPortDecision {
    uint32_t actions = 0;
    // StopTx because the transmit's deadline passed: it is reported with
    // "timeout" whatever the stopped service left behind.
    bool transmitTimedOut = false;

    bool has(uint32_t action) const { return (actions & action) != 0; }
};

class KZPortLogic {
public:
    KZPortLogic(KZPortState& state, KZPortCfg& active, KZPortCfg& pending);

    // The decision; it may change the state block and take the pending
    // configuration.
    KZPortDecision run();

    // The report's part that needs no device: due and finished requests become
    // pulses (a due receive goes back in service), and the level bits follow
    // the state. CharsLost, the call progress and the error copies are the
    // port's.
    static uint32_t report(KZPortState& state, KZDeviceType activeType);
    // Old XOR new, but pulses are taken as they are now, so each event shows once.
    static uint32_t changedBits(uint32_t oldBits, uint32_t newBits);

private:
    void initialize();
    void terminate();
    // A transmit not yet started never outlives its connection or its
    // device: it ends now, reported with "port closed error".
    void endRequestedTransmit();
    void newCfg();
    void takeNewCfg();

    KZPortState& m_state;
    KZPortCfg& m_active;
    KZPortCfg& m_pending;
    KZPortDecision m_decision;
};
