#pragma once
// The telephony provider: Hayes modems on serial lines, listed with the
// dialing locations in QMModems.ini (ModemList), the built-in country table,
// address translation, device configurations and calls (ModemCall). The
// module libquillmar-tel.so exports one of these under the C names; tests use
// it directly.
//
// Threads: any thread may call; events are handed to post, which must run
// them later on the thread that called lineInitialize, never inside the call
// that caused them. A line's events stop when it is closed. The dialogs run
// on the calling thread without the provider's lock.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/telephony/ModemCall.h"
#include "platform/telephony/ModemList.h"
#include "platform/telephony/Telephony.h"

namespace tel {

struct DialingLocations {
    std::vector<Location> locations;
    uint32_t current = 0;
};

struct ProviderSetup {
    // QMModems.ini, and the settings file whose "SerialPorts" say where COM<n>
    // is; empty: the program's Windows directory when lineInitialize is called.
    std::string windowsDirectory;
    std::function<void(std::function<void()>)> post;
    CallTiming timing;
    // Edits the locations for the number; true on OK.
    std::function<bool(QWidget* owner, const std::string& address, DialingLocations& edited)> translateDialog;
    // Edits the device configuration; true on OK.
    std::function<bool(QWidget* owner, const ModemDevice& device, std::vector<uint8_t>& config)> configDialog;
};

class Provider : public LineApi {
public:
    explicit Provider(ProviderSetup setup);
    // Ends every call and waits for its worker.
    ~Provider() override;

    // Where the modem's tty is: COM<n> as the port library finds it, else the path.
    std::string ttyPathOf(const std::string& port) const;

    int32_t lineInitialize(HLineApp* app, void* instance, LineCallback callback, const char* appName,
                           uint32_t* numDevs) override;
    int32_t lineShutdown(HLineApp app) override;
    int32_t lineNegotiateAPIVersion(HLineApp app, uint32_t device, uint32_t low, uint32_t high,
                                    uint32_t* version) override;
    int32_t lineGetDevCaps(HLineApp app, uint32_t device, uint32_t version, uint32_t extVersion,
                           LINEDEVCAPS* caps) override;
    int32_t lineOpen(HLineApp app, uint32_t device, HLine* line, uint32_t version, uint32_t extVersion,
                     uintptr_t instance, uint32_t privileges, uint32_t mediaModes,
                     const LINECALLPARAMS* params) override;
    int32_t lineClose(HLine line) override;
    int32_t lineMakeCall(HLine line, HCall* call, const char* address, uint32_t country,
                         const LINECALLPARAMS* params) override;
    int32_t lineGetID(HLine line, uint32_t address, HCall call, uint32_t select, VARSTRING* id,
                      const char* deviceClass) override;
    int32_t lineGetCallStatus(HCall call, LINECALLSTATUS* status) override;
    int32_t lineGetCountry(uint32_t countryId, uint32_t version, LINECOUNTRYLIST* list) override;
    int32_t lineGetTranslateCaps(HLineApp app, uint32_t version, LINETRANSLATECAPS* caps) override;
    int32_t lineSetCurrentLocation(HLineApp app, uint32_t location) override;
    int32_t lineTranslateAddress(HLineApp app, uint32_t device, uint32_t version, const char* address,
                                 uint32_t card, uint32_t options, LINETRANSLATEOUTPUT* output) override;
    int32_t lineTranslateDialog(HLineApp app, uint32_t device, uint32_t version, QWidget* owner,
                                const char* address) override;
    int32_t lineGetDevConfig(uint32_t device, VARSTRING* config, const char* deviceClass) override;
    int32_t lineSetDevConfig(uint32_t device, const void* config, uint32_t size, const char* deviceClass) override;
    int32_t lineConfigDialogEdit(uint32_t device, QWidget* owner, const char* deviceClass, const void* configIn,
                                 uint32_t sizeIn, VARSTRING* configOut) override;

private:
    struct Line {
        uint32_t device = 0;
        uintptr_t instance = 0;
        HCall call = 0;
    };

    bool isApp(HLineApp app) const;
    // 0, or why the line application or the device is not there.
    int32_t checkAppDevice(HLineApp app, uint32_t device) const;
    // 0, or why the device's configuration cannot be reached.
    int32_t checkConfigDevice(uint32_t device, const char* deviceClass) const;
    std::string windowsDirectory() const;
    // The events of a call while its line is open.
    void notify(HCall call, uint32_t message, uintptr_t param1, uintptr_t param2);
    // Calls that have ended and let go of their line; the caller destroys them
    // without the lock.
    std::vector<std::shared_ptr<ModemCall>> takeFinished();
    ModemCall::Setup callSetup(const ModemDevice& device, const std::string& dial) const;

    const ProviderSetup m_setup;
    mutable std::mutex m_directoryMutex;
    std::string m_windowsDirectory;  // guarded by m_directoryMutex
    mutable std::mutex m_mutex;
    HLineApp m_app = 0;
    HLineApp m_lastApp = 0;
    LineCallback m_callback = nullptr;
    std::unique_ptr<ModemList> m_modems;
    uint32_t m_nextHandle = 1;
    uint32_t m_nextRequest = 1;
    std::map<HLine, Line> m_lines;
    struct Call {
        HLine line = 0;  // 0 once the line let it go
        uint32_t device = 0;
        uint32_t request = 0;
        std::shared_ptr<ModemCall> modem;
    };
    std::map<HCall, Call> m_calls;
};

}  // namespace tel
