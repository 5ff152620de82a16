#pragma once
// One data call through a Hayes modem, placed and held by a worker thread:
//
//   open the tty (exclusively, CLOCAL, DTR up), send Init and wait for OK ->
//   reply 0 and DIALTONE; send the dial command -> DIALING; RINGING or a
//   quiet while -> PROCEEDING; CONNECT -> CONNECTED (CLOCAL cleared, so a
//   carrier loss hangs the line up); any other end -> DISCONNECTED with its
//   mode, and so does a carrier loss while connected.
//
// The tty that cannot be opened gives the reply LINEERR_RESOURCEUNAVAIL, an
// Init without OK LINEERR_OPERATIONFAILED. hangUp() asks the worker to end
// the call and returns at once; the worker then drops DTR (or, where it
// cannot, sends +++ with its guard times and ATH) and closes the tty. Events
// go to notify from the worker thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/io/Fd.h"
#include "platform/telephony/DeviceConfig.h"

namespace tel {

struct CallTiming {
    int64_t initReplyMs = 5000;
    int64_t proceedingAfterMs = 2000;
    int64_t dtrDropMs = 500;
    int64_t guardMs = 1000;       // the quiet around +++
    int64_t hangUpReplyMs = 500;  // given to ATH before the tty closes
    int64_t watchIntervalMs = 100;
};

class ModemCall {
public:
    struct Setup {
        std::string ttyPath;
        LineConfig line;          // its speed resolved
        std::string init;         // without CR
        std::string dialCommand;  // "ATDT" + the dial characters
        bool hangUpWithDtr = true;
        CallTiming timing;
    };
    // LINE_REPLY (param1 result) or LINE_CALLSTATE (param1 state, param2 mode).
    using Notify = std::function<void(uint32_t message, uintptr_t param1, uintptr_t param2)>;

    ModemCall(Setup setup, Notify notify);
    // Hangs up and waits for the worker.
    ~ModemCall();
    ModemCall(const ModemCall&) = delete;
    ModemCall& operator=(const ModemCall&) = delete;

    // Starts the worker; it waits for the previous call of the same modem to
    // have let its tty go.
    void start(std::shared_ptr<ModemCall> previous);
    void hangUp();
    void join();
    bool finished() const { return m_finished; }

    uint32_t state() const { return m_state; }
    uint32_t stateMode() const { return m_mode; }
    // A descriptor of its own on the tty while connected; -1 otherwise.
    int duplicateDataFd();

private:
    void run();
    bool openTty();
    bool command(const std::string& text);
    // The next answer line until the deadline; none on time-out, hang-up or
    // a line that is gone.
    std::optional<std::string> readLine(int64_t deadline);
    void enter(uint32_t state, uint32_t mode = 0);
    // DISCONNECTED with the mode; hangs up first when asked.
    void end(uint32_t mode, bool hangUpFirst);
    void hangUpLine();
    void watchCarrier();

    const Setup m_setup;
    const Notify m_notify;
    std::shared_ptr<ModemCall> m_previous;
    io::Fd m_fd;
    std::string m_pending;  // received bytes not yet a whole line
    std::atomic<uint32_t> m_state{0};
    std::atomic<uint32_t> m_mode{0};
    std::atomic<bool> m_hangUpRequested{false};
    std::atomic<bool> m_finished{false};
    std::thread m_worker;
};

}  // namespace tel
