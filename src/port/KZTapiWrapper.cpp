#include "port/KZTapiWrapper.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "base/Catalogues.h"
#include "platform/os/Clock.h"
#include "port/KZErrors.h"
#include "port/KZPortStatus.h"
#include "port/KZTapiErrors.h"
#include "port/KZTapiShim.h"

namespace {

constexpr const char* kAppName = "Quillmar";
constexpr size_t kIdBlockSize = 128;

MutexSem& wrapperMutex() {
    static MutexSem* mutex = new MutexSem("TAPI wrapper mutex");
    return *mutex;
}

// The one telephony wrapper that exists; guarded by the wrapper mutex.
KZTapiWrapper*& currentWrapper() {
    static KZTapiWrapper* current = nullptr;
    return current;
}

}  // namespace

// ---- KZTapiLineApp -----------------------------------------------------------

KZTapiLineApp& KZTapiLineApp::instance() {
    static KZTapiLineApp* app = new KZTapiLineApp;
    return *app;
}

void KZTapiLineApp::initialize(tel::LineApi* api) {
    shutdown();
    tel::LineApi& lines = api ? *api : KZTapiShim::process();
    tel::HLineApp handle = 0;
    uint32_t devices = 0;
    const int32_t result = lines.lineInitialize(&handle, nullptr, kztapi::lineCallBackFunc, kAppName, &devices);
    std::lock_guard lock(m_mutex);
    m_api = &lines;
    m_apiVersion = tel::kApiVersion14;
    m_lastResult = result;
    m_lineApp = result == 0 ? handle : 0;
    m_numDevs = result == 0 ? devices : 0;
}

QuandleError KZTapiLineApp::lastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastResult == 0 ? QuandleError() : tapiError(m_lastResult);
}

tel::LineApi* KZTapiLineApp::api() const {
    std::lock_guard lock(m_mutex);
    return m_api;
}

tel::HLineApp KZTapiLineApp::getLineApp() const {
    std::lock_guard lock(m_mutex);
    return m_lineApp;
}

uint32_t KZTapiLineApp::getNumDevs() const {
    std::lock_guard lock(m_mutex);
    return m_numDevs;
}

uint32_t KZTapiLineApp::getApiVersion() const {
    std::lock_guard lock(m_mutex);
    return m_apiVersion;
}

void KZTapiLineApp::shutdown() {
    tel::LineApi* api;
    tel::HLineApp handle;
    {
        std::lock_guard lock(m_mutex);
        api = m_api;
        handle = m_lineApp;
        m_lineApp = 0;
        m_numDevs = 0;
        m_lastResult = tel::LINEERR_UNINITIALIZED;
    }
    if (api && handle)
        api->lineShutdown(handle);
}

void kztapi::lineCallBackFunc(uint32_t device, uint32_t message, uintptr_t instance, uintptr_t param1,
                              uintptr_t param2, uintptr_t param3) {
    SemLock lock("kztapi.lineCallBackFunc", wrapperMutex());
    if (KZTapiWrapper* wrapper = currentWrapper())
        wrapper->lineCallback(device, message, instance, param1, param2, param3);
}

// ---- KZTapiWrapper -----------------------------------------------------------

KZTapiWrapper::KZTapiWrapper(const KZPortCfg& configuration)
    : KZFdWrapper(configuration.getPath()), m_configuration(configuration), m_api(KZTapiLineApp::instance().api()) {
    SemLock lock("KZTapiWrapper::KZTapiWrapper()", wrapperMutex());
    currentWrapper() = this;
}

KZTapiWrapper::~KZTapiWrapper() {
    close();
    SemLock lock("KZTapiWrapper::~KZTapiWrapper()", wrapperMutex());
    if (currentWrapper() == this)
        currentWrapper() = nullptr;
}

QuandleError KZTapiWrapper::lastError() const {
    SemLock lock("KZTapiWrapper::lastError", wrapperMutex());
    return m_lastError;
}

std::optional<QuandleError> KZTapiWrapper::disconnectReason() const {
    SemLock lock("KZTapiWrapper::disconnectReason", wrapperMutex());
    return m_reason;
}

bool KZTapiWrapper::closing() const {
    SemLock lock("KZTapiWrapper::closing", wrapperMutex());
    return m_closing;
}

QuandleError KZTapiWrapper::failOpen(QuandleError error) {
    closeLine();
    SemLock lock("KZTapiWrapper::open", wrapperMutex());
    m_lastError = error;
    return error;
}

QuandleError KZTapiWrapper::open() {
    if (isOpen())
        return internalError(InternalErr::AlreadyOpen);
    {
        SemLock lock("KZTapiWrapper::open", wrapperMutex());
        // A close before the first open stands: the port stopped it early.
        if (m_closing && !m_openedBefore)
            return QuandleError();
        m_openedBefore = true;
        m_closing = m_replied = m_connected = m_ended = false;
        m_request = m_replyResult = 0;
        m_earlyReply.reset();
        m_reason.reset();
        m_lastError = QuandleError();
    }
    m_callHandleSem.reset();
    m_connectionSem.reset();
    if (!m_api)
        return failOpen(tapiError(tel::LINEERR_UNINITIALIZED));

    tel::HLine line = 0;
    const KZTapiLineApp& app = KZTapiLineApp::instance();
    const int32_t opened = m_api->lineOpen(app.getLineApp(), m_configuration.lineDeviceId, &line,
                                           m_configuration.apiVersion, 0, 0, tel::LINECALLPRIVILEGE_NONE,
                                           tel::LINEMEDIAMODE_DATAMODEM, nullptr);
    {
        SemLock lock("KZTapiWrapper::open", wrapperMutex());
        if (opened == 0)
            m_line = line;
        if (m_closing) {
            m_line = 0;
            if (opened == 0)
                m_api->lineClose(line);
            return QuandleError();
        }
        if (opened != 0) {
            m_lastError = tapiError(opened);
            return m_lastError;
        }
        // No event of the call is handled before its handle and request are known.
        const auto* params = reinterpret_cast<const tel::LINECALLPARAMS*>(m_configuration.getCallParams().data());
        tel::HCall call = 0;
        const int32_t request =
            m_api->lineMakeCall(m_line, &call, m_configuration.dialAddress.c_str(), 0, params);
        if (request < 0) {
            m_lastError = tapiError(request);
        } else {
            m_call = call;
            m_request = request;
            if (m_earlyReply && m_earlyReply->first == request) {
                m_replied = true;
                m_replyResult = m_earlyReply->second;
            }
        }
    }
    if (lastError().failed())
        return failOpen(lastError());

    if (!awaitCall(m_callHandleSem, [this] { return m_replied; }))
        return QuandleError();
    {
        SemLock lock("KZTapiWrapper::open", wrapperMutex());
        if (m_replyResult < 0)
            m_lastError = tapiError(m_replyResult);
    }
    if (lastError().failed())
        return failOpen(lastError());

    if (!awaitCall(m_connectionSem, [this] { return m_connected || m_ended; }))
        return QuandleError();
    if (isOpen())
        return QuandleError();
    // Ended without connecting: say why, the port then shows it.
    std::optional<QuandleError> reason = disconnectReason();
    return failOpen(reason ? *reason : *::disconnectReason(tel::LINEDISCONNECTMODE_UNKNOWN));
}

bool KZTapiWrapper::awaitCall(EventSem& events, const std::function<bool()>& happened) {
    for (;;) {
        {
            SemLock lock("KZTapiWrapper::open", wrapperMutex());
            if (m_closing)
                return false;
            if (happened())
                return true;
        }
        events.wait();
    }
}

void KZTapiWrapper::closeLine() {
    tel::HLine line;
    {
        SemLock lock("KZTapiWrapper::closeLine", wrapperMutex());
        line = m_line;
        m_line = 0;
        m_call = 0;
    }
    m_fd.close();
    if (line && m_api)
        m_api->lineClose(line);
}

QuandleError KZTapiWrapper::close() {
    {
        SemLock lock("KZTapiWrapper::close", wrapperMutex());
        m_closing = true;
    }
    m_callHandleSem.post();
    m_connectionSem.post();
    closeLine();
    return QuandleError();
}

void KZTapiWrapper::lineCallback(uint32_t device, uint32_t message, uintptr_t, uintptr_t param1, uintptr_t param2,
                                 uintptr_t) {
    switch (message) {
    case tel::LINE_CALLSTATE: {
        if (m_call == 0 || device != m_call)
            return;  // a call of a line closed before
        const auto state = static_cast<uint32_t>(param1);
        onCallState(state, static_cast<uint32_t>(param2));
        if (state == tel::LINECALLSTATE_CONNECTED || state == tel::LINECALLSTATE_DISCONNECTED) {
            m_replied = true;
            m_replyResult = 0;
            m_callHandleSem.post();
            m_connectionSem.post();
        }
        break;
    }
    case tel::LINE_CLOSE:
        if (m_line == 0 || device != m_line)
            return;
        m_replied = true;
        m_replyResult = 0;
        m_ended = true;
        m_callHandleSem.post();
        m_connectionSem.post();
        break;
    case tel::LINE_REPLY: {
        const auto request = static_cast<int32_t>(param1);
        const auto result = static_cast<int32_t>(static_cast<uint32_t>(param2));
        if (m_request == 0) {
            m_earlyReply = std::make_pair(request, result);
        } else if (request == m_request) {
            m_replyResult = result;
            m_replied = true;
            m_callHandleSem.post();
        }
        break;
    }
    default: break;
    }
}

void KZTapiWrapper::onCallState(uint32_t state, uint32_t mode) {
    if (state == tel::LINECALLSTATE_CONNECTED) {
        alignas(tel::VARSTRING) uint8_t block[kIdBlockSize] = {};
        auto* id = reinterpret_cast<tel::VARSTRING*>(block);
        id->dwTotalSize = sizeof block;
        const int32_t result =
            m_api->lineGetID(0, 0, m_call, tel::LINECALLSELECT_CALL, id, tel::kDataModemClass);
        int32_t fd = -1;
        if (result == 0 && id->dwStringSize >= sizeof fd && id->dwStringOffset + sizeof fd <= sizeof block)
            std::memcpy(&fd, block + id->dwStringOffset, sizeof fd);
        if (fd >= 0 && m_closing) {
            ::close(fd);  // hung up meanwhile
        } else if (fd >= 0 && !m_fd.attach(fd).failed()) {
            m_connected = true;
        } else {
            m_ended = true;
            m_reason = tapiError(result != 0 ? result : tel::LINEERR_OPERATIONFAILED);
        }
    } else if (state == tel::LINECALLSTATE_DISCONNECTED) {
        if (std::optional<QuandleError> reason = ::disconnectReason(mode))
            m_reason = *reason;
        m_ended = true;
        // Waits until a read or write in flight has let go of the line.
        m_fd.close();
    }
}

QuandleError KZTapiWrapper::asLineResult(QuandleError result) const {
    // A tty whose carrier went answers EIO; a read ended by the call's end
    // was cut short by its close, not by a cancel.
    if (result == osError(EIO))
        return brokenPipeError();
    if (result == kzError(KZErr::Timeout)) {
        SemLock lock("KZTapiWrapper::asLineResult", wrapperMutex());
        if (m_ended)
            return brokenPipeError();
    }
    return result;
}

QuandleError KZTapiWrapper::read(char* buffer, int& length) { return asLineResult(KZFdWrapper::read(buffer, length)); }

QuandleError KZTapiWrapper::transmit(const char* buffer, int& length) {
    int delay;
    {
        SemLock lock("KZTapiWrapper::transmit", wrapperMutex());
        delay = m_charDelayMs;
    }
    if (delay <= 0)
        return asLineResult(writeFd(buffer, length));
    io::Fd::Operation operation(m_fd, io::Channel::Transmit);
    const int total = length;
    length = 0;
    const int64_t start = os::steadyMs();
    int64_t tick = 2;
    while (length < total) {
        const int64_t due = start + tick * delay;
        if (m_fd.pause(io::Channel::Transmit, std::max<int64_t>(0, due - os::steadyMs())).failed())
            return QuandleError();  // hung up between two characters
        int one = 1;
        QuandleError result = writeFd(buffer + length, one);
        length += one;
        if (result.failed())
            return asLineResult(result);
        // Ticks that passed while the character went out are lost.
        tick = std::max(tick + 1, (os::steadyMs() - start) / delay + 1);
    }
    return QuandleError();
}

QuandleError KZTapiWrapper::get(KZWrapperParam id, int& value) {
    value = 0;
    tel::HCall call;
    {
        SemLock lock("KZTapiWrapper::get", wrapperMutex());
        call = m_call;
    }
    if (id != KZWrapperParam::CallProgress || call == 0 || !m_api)
        return internalError(InternalErr::InvalidFunction);
    tel::LINECALLSTATUS status{};
    status.dwTotalSize = sizeof status;
    if (m_api->lineGetCallStatus(call, &status) != 0)
        return QuandleError();
    switch (status.dwCallState) {
    case tel::LINECALLSTATE_IDLE: value = static_cast<int>(KZCallProgress::Idle); break;
    case tel::LINECALLSTATE_DIALTONE: value = static_cast<int>(KZCallProgress::DialTone); break;
    case tel::LINECALLSTATE_DIALING: value = static_cast<int>(KZCallProgress::Dialing); break;
    case tel::LINECALLSTATE_PROCEEDING: value = static_cast<int>(KZCallProgress::Proceeding); break;
    default: break;
    }
    return QuandleError();
}

QuandleError KZTapiWrapper::set(KZWrapperParam id, int value) {
    if (id != KZWrapperParam::CharDelay)
        return internalError(InternalErr::InvalidFunction);
    SemLock lock("KZTapiWrapper::set", wrapperMutex());
    m_charDelayMs = value;
    return QuandleError();
}
