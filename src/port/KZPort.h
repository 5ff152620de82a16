#pragma once
// The asynchronous byte-stream port. Every request only records itself in the
// state block under the port lock and returns at once; its outcome arrives
// later as a report to the collector.
//
// The supervisor (one managed thread per port, started by the first cfg())
// builds the device wrapper for the active configuration, opens it on a
// connect service thread, applies the line settings, runs receives and
// transmits on a receive and a transmit service thread, and reports every
// change of the status bits to the collector (see KZEvCollector for what
// collectEvent may do). A service thread, started for its connection's first
// job, waits for the next one until the connection closes; a request made
// while it waits and the supervisor has nothing pending goes to it directly,
// other requests wake the supervisor. The supervisor lives while a valid
// configuration is active; the next cfg() starts it again. Its clock: a
// receive in service ticks (RxTimeout) after every
// rxTimeout of silence; with nothing in service a valid port ticks idle every
// 3000 ms; a transmit not done within txTimeout is stopped and reported with
// ("kz", 1, "timeout").
//
// Rules for the user:
// - One receive and one transmit at a time; the next is accepted once the
//   previous one was reported finished (RxDone, TxDone).
// - The receive buffer stays valid, the transmit buffer unchanged, until then.
// - status() and changedBits() are for collectEvent: they are stable there and
//   read without the lock; elsewhere use queryStatus().
// Lock order: the collector's mutex, then the port lock ("KZPort portsem").

#include "base/QuandleError.h"
#include "base/Semaphores.h"
#include "port/KZPortCfg.h"
#include "port/KZPortLogic.h"
#include "port/KZPortStatus.h"
#include "port/OSMemberThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class KZClock;
class KZEvCollector;
class KZWrapper;
class KZWrapperFactory;

// What a port is built on; empty members mean the process defaults
// (KZWrapperFactory::standard(), KZClock::steady()).
struct KZPortContext {
    const KZWrapperFactory* wrappers = nullptr;
    KZClock* clock = nullptr;
};

class KZPort {
public:
    static constexpr int kIdlePeriodMs = 3000;

    // Without a collector the port reports to nobody.
    KZPort(KZEvCollector* collector, int portNumber, KZPortContext context = {});
    // Stops the services, closes and deletes the wrapper, and returns once the
    // supervisor has finished doing so.
    ~KZPort();
    KZPort(const KZPort&) = delete;
    KZPort& operator=(const KZPort&) = delete;

    int portNumber() const { return m_portNumber; }

    // Errors: "req pending", "buff is zero" (tested first), "len is zero"
    // (also for a negative length). A transmit is accepted only while the
    // device is open, its settings applied or being applied ("port is not
    // open"), and, when the request names a connection
    // (KZPortStatus::connection), only on that one ("port closed error"). One
    // not yet started when the connection closes or another device is
    // configured is reported finished with "port closed error"; new settings
    // for the same device keep it, and it starts once they are applied.
    QuandleError rxReq(char* buffer, int length);
    QuandleError txReq(const char* buffer, int length, std::optional<uint32_t> connection = std::nullopt);
    // Takes back a transmit that has not started; false when there is none
    // (it is then in service or already reported). A withdrawn transmit is
    // never reported.
    bool txWithdraw();

    // The active configuration.
    KZPortCfg cfg() const;
    // Hands in a new configuration; one without a device closes the port.
    void cfg(const KZPortCfg& newCfg);

    const KZPortStatus& status() const { return m_status; }
    uint32_t changedBits() const { return m_changedBits; }
    KZPortStatus queryStatus() const;

    // A 100 ms break on an open serial port (the caller waits); otherwise
    // "not working".
    QuandleError sendBreak();
    // Milliseconds between sent characters on serial and telephony devices;
    // applied at once when open, else with the next settings.
    void delayBetweenSentChars(int milliseconds);
    int delayBetweenSentChars() const;

private:
    struct Request {
        int length = 0;
        std::optional<int64_t> deadline;  // while in service
    };
    // The receive or the transmit service: a thread that, once started for
    // a connection's first job of its kind, waits for the next one until the
    // supervisor stops it, so that each job is handed over rather than a
    // thread started.
    struct Service {
        Service(std::string threadName, const char* semName, void (KZPort::*jobFunction)())
            : name(std::move(threadName)), job(jobFunction), jobSem(semName) {}
        const std::string name;
        void (KZPort::*const job)();
        EventSem jobSem;  // one waiter: the service's thread
        OSMemberThread thread;
        bool running = false;  // its thread takes jobs; guarded by the port lock
        // Set under the port lock, taken by the service's thread without it.
        std::atomic<bool> jobPending{false};
        std::atomic<bool> quit{false};
        std::atomic<bool> awaitingData{false};  // the receive service, between receives
    };
    // The semaphores a request wakes, posted once the port lock is released:
    // a thread woken while it is held would only wait for it.
    struct Wakes {
        EventSem* sems[2] = {nullptr, nullptr};
        void post() const;
    };
    enum class WakeReason { Idle, Receive, Transmit };

    void supervisorMain();
    void supervisorWaitForEvent();
    KZPortDecision supervisorRunLogic();
    bool confirmLeave();
    void perform(const KZPortDecision& decision);

    void createWrap();
    void checkExistence();
    void startConnect();
    void setCfg();
    void startService(Service& service, KZRequestState& state, Request& request, int timeoutMs);
    // Under the port lock: the request goes into service at once when the
    // service's thread runs and the supervisor, waiting, has nothing pending
    // that could close the connection meanwhile; otherwise it waits for the
    // supervisor's next step. Gives whom to wake.
    Wakes submit(Service& service, KZRequestState& state, Request& request, int timeoutMs);
    template <class Call>
    void withWrapper(Call call);
    void stopService(Service& service, uint32_t t1, uint32_t t2, uint32_t t3, OSMemberThread::Function terminateHook,
                     OSMemberThread::Function dropHook);
    void stopRxService();
    void stopTxService();
    // Both services, jobs and all, before the wrapper is closed or deleted.
    void stopServices();
    void stopRx();
    void stopTx(bool timedOut);
    void stopConnect();
    void wrapClose();
    void wrapDestroy();
    void reportEvent();

    void serviceMain(Service& service);
    template <class ReadRequest>
    KZWrapper* beginService(const char* label, ReadRequest readRequest);
    void endService();
    void connectServiceFn();
    void rxServiceFn();
    void txServiceFn();

    void setActivity(const char* text);
    std::string threadName(const char* job) const;

    const int m_portNumber;
    KZEvCollector* const m_collector;
    const KZWrapperFactory& m_wrappers;
    KZClock& m_clock;
    const std::string m_supervisorName;
    const std::string m_connectName;

    mutable MutexSem m_portSem{"KZPort portsem"};
    EventSem m_supervisorSem{"KZPort supervisorSem"};

    // Guarded by the port lock; the supervisor also reads its own writes
    // (wrapper, active configuration) without it.
    KZPortState m_state;
    KZPortCfg m_pending;
    KZPortCfg m_active;
    Request m_rx;
    Request m_tx;
    char* m_rxBuffer = nullptr;
    const char* m_txBuffer = nullptr;
    int m_charDelay = 0;
    std::unique_ptr<KZWrapper> m_wrapper;
    bool m_supervisorActive = false;
    // The supervisor waits, with every action of its last step done, until
    // m_supervisorWake at the latest.
    bool m_supervisorWaiting = false;
    int64_t m_supervisorWake = 0;
    // The last report finished a receive on the open connection.
    bool m_receiveExpected = false;

    // Written by the report on the supervisor thread only.
    KZPortStatus m_status;
    uint32_t m_changedBits = 0;

    OSMemberThread m_supervisor;
    OSMemberThread m_connectService;
    Service m_rxService;
    Service m_txService;
};
