#include "port/KZPort.h"

#include "base/Catalogues.h"
#include "base/StringHelpers.h"
#include "port/KZClock.h"
#include "port/KZErrors.h"
#include "port/KZEvCollector.h"
#include "port/KZWrapper.h"
#include "port/KZWrapperFactory.h"

#include <utility>

namespace {

constexpr int kSupervisorGroup = 0;
constexpr int kServiceGroup = 1;
constexpr int kQueueSize = 2048;

using Conn = KZConnState;
using Req = KZRequestState;

OSThreadManager& threads() {
    return OSThreadManager::instance();
}

}  // namespace

KZPort::KZPort(KZEvCollector* collector, int portNumber, KZPortContext context)
    : m_portNumber(portNumber),
      m_collector(collector),
      m_wrappers(context.wrappers ? *context.wrappers : KZWrapperFactory::standard()),
      m_clock(context.clock ? *context.clock : KZClock::steady()),
      m_supervisorName(threadName(" supervisor")),
      m_connectName(threadName(" connect   ")),
      m_rxService(threadName(" rx service"), "KZPort rxJobSem", &KZPort::rxServiceFn),
      m_txService(threadName(" tx service"), "KZPort txJobSem", &KZPort::txServiceFn) {}

KZPort::~KZPort() {
    {
        SemLock lock("KZPort, ~KZPort", m_portSem);
        m_state.control = KZControl::Terminate;
        m_supervisorSem.post();
    }
    // Returns once the supervisor's terminate step has stopped the services and
    // deleted the wrapper; a supervisor that is not running answers at once.
    if (m_supervisor.slot() > 0)
        m_supervisor.stop(100, 100, 0, [this] { m_supervisorSem.post(); });
    stopServices();  // they were stopped with the connection; this only makes sure
}

std::string KZPort::threadName(const char* job) const {
    std::string name = "KZPort#";
    appendNumber(name, m_portNumber, 2, ' ');
    return name + job;
}

void KZPort::setActivity(const char* text) {
    threads().setActivity(text);
}

QuandleError KZPort::rxReq(char* buffer, int length) {
    Wakes wakes;
    {
        SemLock lock("KZPort,rxReq", m_portSem);
        if (m_state.rxState != Req::Idle)
            return kzError(KZErr::ReqPending);
        if (!buffer)
            return kzError(KZErr::BuffIsZero);
        if (length <= 0)
            return kzError(KZErr::LenIsZero);
        m_rxBuffer = buffer;
        m_rx.length = length;
        wakes = submit(m_rxService, m_state.rxState, m_rx, m_active.rxTimeout);
    }
    wakes.post();
    return kzError(KZErr::NoError);
}

QuandleError KZPort::txReq(const char* buffer, int length, std::optional<uint32_t> connection) {
    Wakes wakes;
    {
        SemLock lock("KZPort, txReq", m_portSem);
        if (m_state.txState != Req::Idle)
            return kzError(KZErr::ReqPending);
        if (!buffer)
            return kzError(KZErr::BuffIsZero);
        if (length <= 0)
            return kzError(KZErr::LenIsZero);
        // Kept for a later connection, it would reach a station its requester
        // was told is gone. While new settings are applied to the open device
        // it waits: that is the same connection.
        if (m_state.connState != Conn::Open && m_state.connState != Conn::Connected)
            return kzError(KZErr::PortNotOpen);
        if (connection && *connection != m_state.connection)
            return kzError(KZErr::PortClosed);
        m_txBuffer = buffer;
        m_tx.length = length;
        wakes = submit(m_txService, m_state.txState, m_tx, m_active.txTimeout);
    }
    wakes.post();
    return kzError(KZErr::NoError);
}

bool KZPort::txWithdraw() {
    SemLock lock("KZPort, txWithdraw", m_portSem);
    if (m_state.txState != Req::Requested)
        return false;
    m_state.txState = Req::Idle;
    return true;
}

KZPortCfg KZPort::cfg() const {
    SemLock lock("KZPort, cfg#1", m_portSem);
    return m_active;
}

void KZPort::cfg(const KZPortCfg& newCfg) {
    bool startRun = false;
    {
        SemLock lock("KZPort, cfg#2", m_portSem);
        m_pending = newCfg;
        const uint32_t flags = newCfg.getFlags();
        m_state.cfgRequest = flags & KZCfgFlags::NoDevice ? KZCfgRequest::Close
                             : flags & KZCfgFlags::Valid  ? KZCfgRequest::NewValid
                                                          : KZCfgRequest::NewInvalid;
        // A supervisor that is still active re-checks for this request before
        // it leaves; only one that has left needs a new run.
        if (!m_supervisorActive) {
            m_supervisorActive = true;
            startRun = true;
        }
        m_supervisorSem.post();
    }
    if (!startRun)
        return;
    m_supervisor.stop(100, 0, 0);
    if (m_supervisor.start(kSupervisorGroup, m_supervisorName, [this] { supervisorMain(); }).failed()) {
        SemLock lock("KZPort, cfg#3", m_portSem);
        m_supervisorActive = false;
    }
}

KZPortStatus KZPort::queryStatus() const {
    SemLock lock("KZPort,queryStatus", m_portSem);
    return m_status;
}

QuandleError KZPort::sendBreak() {
    SemLock lock("KZPort,sendBreak", m_portSem);
    if (m_state.connState == Conn::Open && m_wrapper && m_active.getType() == KZDeviceType::Serial)
        return m_wrapper->set(KZWrapperParam::Break, 0);
    return kzError(KZErr::NotWorking);
}

void KZPort::delayBetweenSentChars(int milliseconds) {
    SemLock lock("KZPort,delayBetweenSentChars", m_portSem);
    m_charDelay = milliseconds;
    const KZDeviceType type = m_active.getType();
    if (m_state.connState == Conn::Open && m_wrapper &&
        (type == KZDeviceType::Serial || type == KZDeviceType::Telephony))
        m_wrapper->set(KZWrapperParam::CharDelay, milliseconds);
}

int KZPort::delayBetweenSentChars() const {
    SemLock lock("KZPort,delayBetweenSentChars", m_portSem);
    return m_charDelay;
}

// The supervisor ---------------------------------------------------------------

void KZPort::supervisorMain() {
    setActivity("starting");
    for (;;) {
        supervisorWaitForEvent();
        setActivity("event arrived");
        if (supervisorRunLogic().has(KZAction::Leave) && confirmLeave())
            break;
        // A stop from outside is taken as terminate, so the services are
        // stopped and the wrapper deleted before the thread ends.
        if (threads().stopRequested(m_supervisor.slot())) {
            SemLock lock("KZPort,supervisorStopRequested", m_portSem);
            m_state.control = KZControl::Terminate;
            m_supervisorSem.post();
        }
    }
    stopServices();
    setActivity("leaving");
}

void KZPort::supervisorWaitForEvent() {
    setActivity("wait event(1)");
    int64_t now;
    int64_t wake;
    WakeReason reason = WakeReason::Idle;
    {
        SemLock lock("KZPort,supervisorWaitForEvent#1", m_portSem);
        if (m_state.control != KZControl::Terminate)
            m_state.control = KZControl::None;
        now = m_clock.now();
        wake = now + kIdlePeriodMs;
        // A finished receive is normally asked for again at once, and handed
        // to its service without waking this thread: wake by then to keep
        // the receive's time-out.
        if (std::exchange(m_receiveExpected, false) && m_state.rxState != Req::InService &&
            now + m_active.rxTimeout < wake) {
            wake = now + m_active.rxTimeout;
            reason = WakeReason::Receive;
        }
        if (m_state.rxState == Req::InService && m_rx.deadline && *m_rx.deadline <= wake) {
            wake = *m_rx.deadline;
            reason = WakeReason::Receive;
        }
        if (m_state.txState == Req::InService && m_tx.deadline && *m_tx.deadline <= wake) {
            wake = *m_tx.deadline;
            reason = WakeReason::Transmit;
        }
        m_supervisorWaiting = true;
        m_supervisorWake = wake;
    }
    bool timedOut = true;
    if (wake > now) {
        setActivity("waiting for event");
        timedOut = m_clock.waitUntil(m_supervisorSem, wake);
        m_supervisorSem.reset();
    }
    if (!timedOut)
        return;
    setActivity("wait event(2)");
    SemLock lock("KZPort,supervisorWaitForEvent#2", m_portSem);
    switch (reason) {
    case WakeReason::Idle:
        // Idle means nothing in service; a long deadline of a receive or
        // transmit is no idleness.
        if (m_state.control != KZControl::Terminate && m_state.rxState != Req::InService &&
            m_state.txState != Req::InService)
            m_state.control = KZControl::IdleTickDue;
        break;
    case WakeReason::Receive:
        if (m_state.rxState == Req::InService && m_rx.deadline && *m_rx.deadline <= wake)
            m_state.rxState = Req::TickDue;
        break;
    case WakeReason::Transmit:
        if (m_state.txState == Req::InService && m_tx.deadline && *m_tx.deadline <= wake)
            m_state.txState = Req::TickDue;
        break;
    }
}

KZPortDecision KZPort::supervisorRunLogic() {
    setActivity("running logic");
    KZPortDecision decision;
    {
        SemLock lock("KZPort, supervisorRunLogic", m_portSem);
        setActivity("logic: get actions");
        m_supervisorWaiting = false;  // no request is handed over until these actions are done
        decision = KZPortLogic(m_state, m_active, m_pending).run();
    }
    setActivity("logic: perform actions");
    perform(decision);
    return decision;
}

bool KZPort::confirmLeave() {
    SemLock lock("KZPort,supervisorLeave", m_portSem);
    if (m_state.control != KZControl::Terminate && m_state.cfgRequest != KZCfgRequest::None)
        return false;  // a configuration came in meanwhile: take it first
    m_supervisorActive = false;
    return true;
}

void KZPort::perform(const KZPortDecision& d) {
    using namespace KZAction;
    if (d.has(CreateWrap)) {
        setActivity("action: create wrap");
        createWrap();
    }
    if (d.has(CheckExistence)) {
        setActivity("action: check existence");
        checkExistence();
    }
    if (d.has(StartConnect))
        startConnect();
    if (d.has(SetCfg)) {
        setActivity("action: set cfg");
        setCfg();
    }
    if (d.has(StartRx)) {
        setActivity("action: start rx");
        startService(m_rxService, m_state.rxState, m_rx, m_active.rxTimeout);
    }
    if (d.has(StartTx)) {
        setActivity("action: start tx");
        startService(m_txService, m_state.txState, m_tx, m_active.txTimeout);
    }
    if (d.has(StopRx)) {
        setActivity("action: stop rx");
        stopRx();
    }
    if (d.has(StopTx)) {
        setActivity("action: stop tx");
        stopTx(d.transmitTimedOut);
    }
    if (d.has(StopConnect)) {
        setActivity("action: stop connect");
        stopConnect();
    }
    if (d.has(WrapClose)) {
        setActivity("action: wrap close");
        wrapClose();
    }
    if (d.has(WrapDestroy)) {
        setActivity("action: wrap destroy");
        wrapDestroy();
    }
    if (d.has(ReportEvents)) {
        setActivity("action: report events");
        reportEvent();
    }
    if (d.has(WakeMyselfUp)) {
        setActivity("action: wake myself up");
        m_supervisorSem.post();
    }
}

// The supervisor's actions. Only the supervisor changes the wrapper pointer,
// so it uses the wrapper without the lock; the services are stopped before the
// wrapper is closed or deleted.

template <class Call>
void KZPort::withWrapper(Call call) {
    if (m_wrapper)
        call(*m_wrapper);
}

void KZPort::createWrap() {
    std::unique_ptr<KZWrapper> wrapper = m_wrappers.create(m_active);
    SemLock lock("KZPort,supervisorCreateWraper", m_portSem);
    m_wrapper = std::move(wrapper);
    if (!m_wrapper)
        return;
    m_state.connState = Conn::WrapperCreated;
    m_state.openError = m_state.cfgError = m_state.rxError = m_state.txError = QuandleError();
    m_supervisorSem.post();
}

void KZPort::checkExistence() {
    SemLock lock("KZPort,supervisorCheckExistence", m_portSem);
    if (!m_wrapper)
        return;
    if (m_wrapper->exists()) {
        m_state.connState = Conn::DeviceExists;
        m_supervisorSem.post();
    } else {
        // Why the device cannot be used (a bad name, an unknown host) is an
        // open error; the bit then stays set, so it is reported once.
        m_state.openError = m_wrapper->lastError();
    }
}

void KZPort::startConnect() {
    setActivity("action: start connect(1)");
    m_connectService.stop(100, 0, 0);
    {
        SemLock lock("KZPort,supervisorStartConnect", m_portSem);
        m_state.connState = Conn::Connecting;
    }
    setActivity("action: start connect(2)");
    if (m_connectService.start(kServiceGroup, m_connectName, [this] { connectServiceFn(); }).failed()) {
        SemLock lock("KZPort,supervisorStartConnect", m_portSem);
        m_state.connState = Conn::DeviceExists;
    }
}

void KZPort::setCfg() {
    int delay;
    {
        SemLock lock("KZPort, supervisorRunLogic", m_portSem);
        m_state.cfgError = QuandleError();
        delay = m_charDelay;
    }
    QuandleError result;
    const KZDeviceType type = m_active.getType();
    withWrapper([&](KZWrapper& wrapper) {
        if (type == KZDeviceType::Serial) {
            result = wrapper.setLineSettings(m_active.dcb);
            wrapper.set(KZWrapperParam::CharDelay, delay);
            wrapper.set(KZWrapperParam::QueueSizes, kQueueSize);
        } else if (type == KZDeviceType::Telephony) {
            wrapper.set(KZWrapperParam::CharDelay, delay);
        }
    });
    SemLock lock("KZPort, supervisorRunLogic", m_portSem);
    m_state.cfgError = result;
    // A service may have found the connection broken meanwhile.
    if (!result.failed() && m_state.connState == Conn::Connected) {
        m_state.connState = Conn::Open;
        m_supervisorSem.post();
    }
}

// The job goes to the service's thread; the connection's first job of its
// kind starts that thread.
void KZPort::startService(Service& service, KZRequestState& state, Request& request, int timeoutMs) {
    bool startThread;
    {
        SemLock lock("KZPort,supervisorStartService", m_portSem);
        if (state != Req::Requested)
            return;  // withdrawn since the decision
        state = Req::InService;
        request.deadline = m_clock.now() + timeoutMs;
        service.jobPending = true;
        startThread = !std::exchange(service.running, true);
    }
    if (!startThread) {
        service.jobSem.post();
        return;
    }
    service.thread.stop(100, 0, 0);
    if (service.thread.start(kServiceGroup, service.name, [this, &service] { serviceMain(service); }).failed()) {
        SemLock lock("KZPort,supervisorStartService", m_portSem);
        state = Req::Requested;
        request.deadline.reset();
        service.running = false;
        service.jobPending = false;
    }
}

void KZPort::Wakes::post() const {
    for (EventSem* sem : sems)
        if (sem)
            sem->post();
}

KZPort::Wakes KZPort::submit(Service& service, KZRequestState& state, Request& request, int timeoutMs) {
    if (!service.running || !m_supervisorWaiting || m_state.connState != Conn::Open ||
        m_state.cfgRequest != KZCfgRequest::None || m_state.control == KZControl::Terminate) {
        state = Req::Requested;
        return {{&m_supervisorSem, nullptr}};
    }
    state = Req::InService;
    request.deadline = m_clock.now() + timeoutMs;
    service.jobPending = true;
    // The supervisor need not hear of it unless this deadline comes first.
    return {{&service.jobSem, *request.deadline < m_supervisorWake ? &m_supervisorSem : nullptr}};
}

void KZPort::stopService(Service& service, uint32_t t1, uint32_t t2, uint32_t t3,
                         OSMemberThread::Function terminateHook, OSMemberThread::Function dropHook) {
    {
        SemLock lock("KZPort,supervisorStopService", m_portSem);
        if (!service.running)
            return;
        service.quit = true;
    }
    service.jobSem.post();
    // A wait for data is no job: it ends now, not after the first stage.
    if (service.awaitingData && terminateHook)
        terminateHook();
    service.thread.stop(t1, t2, t3, std::move(terminateHook), std::move(dropHook));
    SemLock lock("KZPort,supervisorStopService", m_portSem);
    service.running = false;
    service.jobPending = false;
    service.quit = false;
}

void KZPort::stopRxService() {
    stopService(
        m_rxService, 100, 100, 100, [this] { withWrapper([](KZWrapper& w) { w.cancelRead(); }); },
        [this] { withWrapper([](KZWrapper& w) { w.close(); }); });
}

void KZPort::stopTxService() {
    stopService(
        m_txService, 100, 100, 100, [this] { withWrapper([](KZWrapper& w) { w.cancelWrite(); }); },
        [this] { withWrapper([](KZWrapper& w) { w.close(); }); });
}

void KZPort::stopServices() {
    stopRxService();
    stopTxService();
}

void KZPort::stopRx() {
    stopRxService();
    SemLock lock("KZPort,supervisorStopRx", m_portSem);
    m_state.rxState = Req::Done;
    m_state.rxError = QuandleError();
    m_state.receivedCount = 0;
}

void KZPort::stopTx(bool timedOut) {
    stopTxService();
    // Decided by what the decision saw: whatever the stopped service left, a
    // transmit past its deadline is no success.
    SemLock lock("KZPort,supervisorStopTx", m_portSem);
    m_state.txError = timedOut ? kzError(KZErr::Timeout) : QuandleError();
    m_state.txState = Req::Done;
}

void KZPort::stopConnect() {
    QuandleError before;
    {
        SemLock lock("KZPort,supervisorStopConnect", m_portSem);
        before = m_state.openError;
    }
    m_connectService.stop(100, 300, 100, [this] { withWrapper([](KZWrapper& w) { w.cancelOpen(); }); });
    // An open we cancelled is no open error.
    SemLock lock("KZPort,supervisorStopConnect", m_portSem);
    m_state.connState = Conn::DeviceExists;
    m_state.openError = before;
}

void KZPort::wrapClose() {
    stopServices();
    withWrapper([](KZWrapper& w) { w.close(); });
}

void KZPort::wrapDestroy() {
    stopServices();
    std::unique_ptr<KZWrapper> old;
    {
        SemLock lock("KZPort,supervisorDestroyWrapper", m_portSem);
        old = std::move(m_wrapper);
        m_state.connState = Conn::NoWrapper;
    }
}

void KZPort::reportEvent() {
    namespace B = KZStatusBit;
    uint32_t changed;
    {
        SemLock lock("KZPort,reportEvent", m_portSem);
        setActivity("reportEvents after critSec");
        // A service found the connection broken after this step's decision. The
        // step that closes it follows and reports the failure together with the
        // falling bits; reporting now would split that one event in two.
        if (m_state.connState == Conn::Broken)
            return;
        const KZDeviceType type = m_active.getType();
        uint32_t bits = KZPortLogic::report(m_state, type);
        if (bits & B::RxTimeout)
            m_rx.deadline = m_clock.now() + m_active.rxTimeout;
        if (bits & B::RxDone) {
            m_status.receivedCount = m_state.receivedCount;
            m_receiveExpected = m_state.connState == Conn::Open;
        }
        if (m_state.connState == Conn::Open && type == KZDeviceType::Serial) {
            withWrapper([&](KZWrapper& w) {
                int lost = 0;
                w.get(KZWrapperParam::CharsLost, lost);
                if (lost)
                    bits |= B::CharsLost;
            });
        }
        if (bits & B::CallProgress) {
            withWrapper([&](KZWrapper& w) {
                int progress = 0;
                w.get(KZWrapperParam::CallProgress, progress);
                m_status.callProgress = progress;
            });
        }
        if (m_status.openError != m_state.openError)
            m_status.openError = m_state.openError;
        if (m_status.cfgError != m_state.cfgError)
            m_status.cfgError = m_state.cfgError;
        if (m_status.txError != m_state.txError)
            m_status.txError = m_state.txError;
        if (m_status.rxError != m_state.rxError) {
            m_status.rxError = m_state.rxError;
            m_status.receivedCount = 0;
        }
        changed = KZPortLogic::changedBits(m_status.bits, bits);
        m_status.bits = bits;
        m_status.connection = m_state.connection;
        m_changedBits = changed;
    }
    if (changed && m_collector) {
        setActivity("notifyEvent");
        m_collector->notifyEvent(m_portNumber);
    }
}

// The service threads: each calls the wrapper without the lock and stores its
// result under it.

// Each job and the quit are posted after their flag is set, so a flag seen
// clear is seen set after the next wake-up. Between receives the receive
// service waits for data rather than for the next receive, which therefore
// needs no wake-up when it is asked for before the data comes.
void KZPort::serviceMain(Service& service) {
    KZWrapper* wrapper = nullptr;  // the connection's, as long as this service runs
    if (&service == &m_rxService) {
        SemLock lock("KZPort,serviceMain", m_portSem);
        wrapper = m_wrapper.get();
    }
    bool readable = false;
    while (!service.quit) {
        if (service.jobPending.exchange(false)) {
            (this->*service.job)();
            readable = false;
        } else if (wrapper && !readable) {
            setActivity("waiting for data");
            service.awaitingData = true;
            const QuandleError result = service.quit ? kzError(KZErr::Timeout) : wrapper->waitReadable();
            service.awaitingData = false;
            if (result == internalError(InternalErr::InvalidFunction))
                wrapper = nullptr;
            else
                readable = result != kzError(KZErr::Timeout);  // a failure is the next read's to tell
        } else {
            setActivity("waiting for a job");
            service.jobSem.wait();
        }
    }
    setActivity("leaving");
}

// The wrapper a service works on, read under the lock together with the
// request; none ends the job.
template <class ReadRequest>
KZWrapper* KZPort::beginService(const char* label, ReadRequest readRequest) {
    setActivity("starting");
    KZWrapper* wrapper;
    {
        SemLock lock(label, m_portSem);
        wrapper = m_wrapper.get();
        readRequest();
    }
    if (!wrapper)
        setActivity("leaving (no wrapper)");
    return wrapper;
}

void KZPort::endService() {
    setActivity("waking up supervisor");
    m_supervisorSem.post();
    setActivity("leaving");
}

void KZPort::connectServiceFn() {
    KZWrapper* wrapper = beginService("KZPort,connectServiceFn", [] {});
    if (!wrapper)
        return;
    setActivity("opening");
    QuandleError result = wrapper->open();
    setActivity("opened");
    SemLock lock("KZPort,connectServiceFn", m_portSem);
    setActivity("after critSec");
    m_state.openError = result;
    if (result.failed()) {
        // Not posted: the next attempt comes with the next wake-up.
        m_state.connState = m_active.getType() == KZDeviceType::Telephony ? Conn::Broken : Conn::DeviceExists;
        setActivity("leaving");
        return;
    }
    m_state.connState = Conn::Connected;
    endService();
}

void KZPort::rxServiceFn() {
    char* buffer = nullptr;
    int count = 0;
    KZWrapper* wrapper = beginService("KZPort,rxServiceFn", [&] {
        buffer = m_rxBuffer;
        count = m_rx.length;
    });
    if (!wrapper)
        return;
    setActivity("reading");
    QuandleError result = wrapper->read(buffer, count);
    {
        SemLock lock("KZPort, supervisorRunLogic", m_portSem);
        m_state.rxError = result;
        m_state.receivedCount = count;
        if (result.failed())
            m_state.connState = Conn::Broken;
        m_state.rxState = Req::Done;
    }
    // No pause before waking the supervisor: on this platform it would only
    // delay every received chunk, and an echo reported before its transmit
    // completion is handled by the line protocol.
    endService();
}

void KZPort::txServiceFn() {
    const char* buffer = nullptr;
    int count = 0;
    KZWrapper* wrapper = beginService("KZPort,txServiceFn", [&] {
        buffer = m_txBuffer;
        count = m_tx.length;
    });
    if (!wrapper)
        return;
    setActivity("write");
    QuandleError result = wrapper->write(buffer, count);
    {
        SemLock lock("KZPort, supervisorRunLogic", m_portSem);
        m_state.txError = result;
        if (result == brokenPipeError() || result == internalError(InternalErr::NotOpen)) {
            m_state.connState = Conn::Broken;
            m_state.txState = Req::Done;
        } else if (result == kzError(KZErr::Timeout) ||
                   (m_active.getType() == KZDeviceType::Serial && !result.failed() && count == 0)) {
            m_state.txState = Req::TickDue;  // the next step reports it timed out
        } else {
            m_state.txState = Req::Done;
        }
    }
    endService();
}
