#pragma once
// Modem calls as a port device ("tapi..."): the process's one telephony line
// application, the line callback, and the wrapper of one data call.
//
// The line application is initialised on the thread whose event loop then
// delivers every line event (the GUI thread). The callback hands each event
// to the one telephony wrapper that exists, under the "TAPI wrapper mutex",
// which also guards the wrapper's creation, destruction and call state.
//
// The wrapper's open opens the configured line device and places the call to
// the dial address, then waits until the call is connected or ended; events
// of the call wake it. Connected, the modem's data line is read and written
// with the serial read rules: a read gives what is waiting, else waits for
// the first byte up to 1,000,000 ms and then gives 0 bytes. A call that ends
// without connecting makes open fail with why it ended, ("kztapi", 6, "the
// remote user's station is busy") for instance; one that ends while connected
// makes the next read or write fail with brokenPipeError(). close and every
// cancel hang up; none of them waits for an event.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "base/Semaphores.h"
#include "platform/telephony/Telephony.h"
#include "port/KZFdWrapper.h"
#include "port/KZPortCfg.h"

class KZTapiLineApp {
public:
    static KZTapiLineApp& instance();

    // lineInitialize for the program "Quillmar", API 1.4, on the calling
    // thread, through the provider's functions (the process's shim unless
    // given). A line application made before is shut down first.
    void initialize(tel::LineApi* api = nullptr);
    // ("tapi", lineInitialize's result, its text); LINEERR_UNINITIALIZED
    // before initialize.
    QuandleError lastError() const;
    tel::LineApi* api() const;
    tel::HLineApp getLineApp() const;
    uint32_t getNumDevs() const;
    uint32_t getApiVersion() const;
    // lineShutdown, once; later calls do nothing.
    void shutdown();

private:
    KZTapiLineApp() = default;

    mutable std::mutex m_mutex;
    tel::LineApi* m_api = nullptr;
    tel::HLineApp m_lineApp = 0;
    int32_t m_lastResult = tel::LINEERR_UNINITIALIZED;
    uint32_t m_numDevs = 0;
    uint32_t m_apiVersion = 0;
};

namespace kztapi {
// The line callback given to lineInitialize.
void lineCallBackFunc(uint32_t device, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t param2,
                      uintptr_t param3);
}  // namespace kztapi

class KZTapiWrapper : public KZFdWrapper {
public:
    static constexpr int kReadTimeoutMs = 1000000;

    // Copies the configuration: lineDeviceId, apiVersion, dialAddress, callParams.
    explicit KZTapiWrapper(const KZPortCfg& configuration);
    ~KZTapiWrapper() override;

    // The result of the last open.
    QuandleError lastError() const override;
    QuandleError open() override;
    QuandleError close() override;
    bool exists() const override { return true; }
    QuandleError read(char* buffer, int& length) override;
    void cancelRead() override { close(); }
    void cancelWrite() override { close(); }
    void cancelOpen() override { close(); }
    // 6: the call's progress (KZCallProgress); 0 and no error when it cannot
    // be read. Without a call, and for other ids: "invalid function".
    QuandleError get(KZWrapperParam id, int& value) override;
    // 5: milliseconds between sent characters; other ids: "invalid function".
    QuandleError set(KZWrapperParam id, int value) override;

    // Why the last call ended; none while it has not.
    std::optional<QuandleError> disconnectReason() const;

    // An event of the line application (GUI thread, under the TAPI wrapper mutex).
    void lineCallback(uint32_t device, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t param2,
                      uintptr_t param3);

protected:
    std::optional<int64_t> readTimeoutMs() const override { return kReadTimeoutMs; }
    // With a delay d, a character at every tick of a d ms clock from the
    // write's start, the first at the second tick.
    QuandleError transmit(const char* buffer, int& length) override;

private:
    void onCallState(uint32_t state, uint32_t mode);
    // brokenPipeError() for a line whose call has ended.
    QuandleError asLineResult(QuandleError result) const;
    // Waits for the call's events until what open waits for has happened
    // (true) or the wrapper is closed (false).
    bool awaitCall(EventSem& events, const std::function<bool()>& happened);
    // lineClose of the line the open made, if any.
    void closeLine();
    QuandleError failOpen(QuandleError error);
    bool closing() const;

    const KZPortCfg m_configuration;
    tel::LineApi* const m_api;

    // Guarded by the TAPI wrapper mutex.
    tel::HLine m_line = 0;
    tel::HCall m_call = 0;
    int32_t m_request = 0;  // of lineMakeCall; 0 while none
    std::optional<std::pair<int32_t, int32_t>> m_earlyReply;  // (request, result) before the request was known
    bool m_replied = false;
    int32_t m_replyResult = 0;
    bool m_connected = false;
    bool m_ended = false;
    bool m_closing = false;
    bool m_openedBefore = false;
    std::optional<QuandleError> m_reason;
    QuandleError m_lastError;
    int m_charDelayMs = 0;

    EventSem m_callHandleSem{"kztapi call handle sem"};
    EventSem m_connectionSem{"kztapi connection sem"};
};
