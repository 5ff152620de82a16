#include "port/KZPortLogic.h"

#include "port/KZErrors.h"
#include "port/KZPortStatus.h"

using Conn = KZConnState;
using Req = KZRequestState;

KZPortLogic::KZPortLogic(KZPortState& state, KZPortCfg& active, KZPortCfg& pending)
    : m_state(state), m_active(active), m_pending(pending) {}

KZPortDecision KZPortLogic::run() {
    if (m_state.control == KZControl::Terminate) {
        terminate();
        m_decision.actions |= KZAction::Leave;
        return m_decision;
    }
    if (m_state.cfgRequest != KZCfgRequest::None) {
        newCfg();
        return m_decision;
    }
    if (m_state.cfgState == KZCfgState::Valid) {
        if (m_state.connState != Conn::Broken) {
            initialize();
        } else {
            terminate();
            // A broken call is not dialled again: the next step drops it.
            if (m_active.getType() == KZDeviceType::Telephony)
                m_state.cfgRequest = KZCfgRequest::Close;
        }
    } else {
        m_decision.actions |= KZAction::Leave;
    }
    m_decision.actions |= KZAction::ReportEvents;
    return m_decision;
}

void KZPortLogic::initialize() {
    uint32_t& a = m_decision.actions;
    switch (m_state.connState) {
    case Conn::NoWrapper: a |= KZAction::CreateWrap; break;
    case Conn::WrapperCreated: a |= KZAction::CheckExistence; break;
    case Conn::DeviceExists: a |= KZAction::StartConnect; break;
    case Conn::Connected: a |= KZAction::SetCfg; break;
    default: break;
    }
    const bool open = m_state.connState == Conn::Open;
    if (m_state.rxState == Req::Requested && open)
        a |= KZAction::StartRx;
    if (m_state.txState == Req::Requested && open)
        a |= KZAction::StartTx;
    if (m_state.txState == Req::TickDue) {
        a |= KZAction::StopTx;
        m_decision.transmitTimedOut = true;
    }
}

void KZPortLogic::terminate() {
    endRequestedTransmit();
    ++m_state.connection;
    uint32_t& a = m_decision.actions;
    if (m_state.txState == Req::InService || m_state.txState == Req::TickDue) {
        a |= KZAction::StopTx;
        m_decision.transmitTimedOut = m_state.txState == Req::TickDue;
    }
    if (m_state.rxState == Req::InService || m_state.rxState == Req::TickDue)
        a |= KZAction::StopRx;
    switch (m_state.connState) {
    case Conn::WrapperCreated:
    case Conn::DeviceExists: a |= KZAction::WrapDestroy; break;
    case Conn::Connecting: a |= KZAction::StopConnect | KZAction::WrapDestroy; break;
    case Conn::Connected:
    case Conn::Open:
    case Conn::Broken: a |= KZAction::WrapClose | KZAction::WrapDestroy; break;
    case Conn::NoWrapper: break;
    }
}

void KZPortLogic::newCfg() {
    const bool sameDeviceStaysOpen = m_state.connState == Conn::Open && m_state.cfgState == KZCfgState::Valid &&
                                     m_state.cfgRequest == KZCfgRequest::NewValid &&
                                     m_pending.getName() == m_active.getName();
    if (sameDeviceStaysOpen) {
        // The next step applies the new settings; it is the same connection,
        // so a transmit not yet started starts once it is open again.
        m_state.connState = Conn::Connected;
    } else {
        terminate();
    }
    takeNewCfg();
    m_decision.actions |= KZAction::ReportEvents | KZAction::WakeMyselfUp;
}

void KZPortLogic::endRequestedTransmit() {
    if (m_state.txState != Req::Requested)
        return;
    m_state.txState = Req::Done;
    m_state.txError = kzError(KZErr::PortClosed);
}

void KZPortLogic::takeNewCfg() {
    m_active = m_pending;
    const uint32_t flags = m_active.getFlags();
    m_state.cfgState = flags & KZCfgFlags::NoDevice ? KZCfgState::None
                       : flags & KZCfgFlags::Valid  ? KZCfgState::Valid
                                                    : KZCfgState::Invalid;
    m_state.cfgRequest = KZCfgRequest::None;
    m_pending = KZPortCfg();
}

uint32_t KZPortLogic::report(KZPortState& state, KZDeviceType activeType) {
    namespace B = KZStatusBit;
    uint32_t bits = 0;
    const int conn = static_cast<int>(state.connState);
    if (state.cfgState != KZCfgState::None)
        bits |= B::CfgPresent;
    if (state.cfgState == KZCfgState::Valid)
        bits |= B::CfgValid;
    if (conn >= 2)
        bits |= B::DeviceExists;
    if (conn >= 4)
        bits |= B::Connected;
    if (state.connState == Conn::Open)
        bits |= B::Open;

    if (state.rxState == Req::TickDue) {
        state.rxState = Req::InService;
        bits |= B::RxTimeout;
    } else if (state.rxState == Req::Done) {
        state.rxState = Req::Idle;
        bits |= B::RxDone;
    }
    if (state.txState == Req::TickDue) {
        state.txError = kzError(KZErr::Timeout);
        state.txState = Req::Done;
    }
    if (state.txState == Req::Done) {
        state.txState = Req::Idle;
        bits |= B::TxDone;
    }

    const uint32_t readiness = B::CfgPresent | B::CfgValid | B::DeviceExists | B::Connected | B::Open;
    if ((bits & readiness) == readiness)
        bits |= B::Ready;
    if (state.control == KZControl::IdleTickDue) {
        bits |= B::Idle;
        if (conn > 0 && activeType == KZDeviceType::Telephony)
            bits |= B::CallProgress;
    }
    if (state.openError.failed())
        bits |= B::OpenError;
    if (state.cfgError.failed())
        bits |= B::CfgError;
    if (state.txError.failed())
        bits |= B::TxError;
    if (state.rxError.failed())
        bits |= B::RxError;
    return bits;
}

uint32_t KZPortLogic::changedBits(uint32_t oldBits, uint32_t newBits) {
    return ((oldBits ^ newBits) & ~KZStatusBit::Pulses) | (newBits & KZStatusBit::Pulses);
}
