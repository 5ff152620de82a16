#pragma once
// The program's way to the telephony provider: the library
// <program dir>/libquillmar-tel.so, loaded by that absolute path at the first
// telephony call and never again, whose seventeen functions are looked up
// once each. Without the library, or without one of its functions, that
// function answers LINEERR_OPERATIONUNAVAIL (0x80000049) every time; the
// others work. Any thread may call.

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include "platform/telephony/Telephony.h"

class KZTapiShim : public tel::LineApi {
public:
    // The library at that path (tests); process() is the program's.
    explicit KZTapiShim(std::string libraryPath);
    static KZTapiShim& process();

    const std::string& libraryPath() const { return m_path; }
    // Loads the library when not tried yet.
    bool libraryLoaded();

    int32_t lineInitialize(tel::HLineApp* app, void* instance, tel::LineCallback callback, const char* appName,
                           uint32_t* numDevs) override;
    int32_t lineShutdown(tel::HLineApp app) override;
    int32_t lineNegotiateAPIVersion(tel::HLineApp app, uint32_t device, uint32_t low, uint32_t high,
                                    uint32_t* version) override;
    int32_t lineGetDevCaps(tel::HLineApp app, uint32_t device, uint32_t version, uint32_t extVersion,
                           tel::LINEDEVCAPS* caps) override;
    int32_t lineOpen(tel::HLineApp app, uint32_t device, tel::HLine* line, uint32_t version, uint32_t extVersion,
                     uintptr_t instance, uint32_t privileges, uint32_t mediaModes,
                     const tel::LINECALLPARAMS* params) override;
    int32_t lineClose(tel::HLine line) override;
    int32_t lineMakeCall(tel::HLine line, tel::HCall* call, const char* address, uint32_t country,
                         const tel::LINECALLPARAMS* params) override;
    int32_t lineGetID(tel::HLine line, uint32_t address, tel::HCall call, uint32_t select, tel::VARSTRING* id,
                      const char* deviceClass) override;
    int32_t lineGetCallStatus(tel::HCall call, tel::LINECALLSTATUS* status) override;
    int32_t lineGetCountry(uint32_t countryId, uint32_t version, tel::LINECOUNTRYLIST* list) override;
    int32_t lineGetTranslateCaps(tel::HLineApp app, uint32_t version, tel::LINETRANSLATECAPS* caps) override;
    int32_t lineSetCurrentLocation(tel::HLineApp app, uint32_t location) override;
    int32_t lineTranslateAddress(tel::HLineApp app, uint32_t device, uint32_t version, const char* address,
                                 uint32_t card, uint32_t options, tel::LINETRANSLATEOUTPUT* output) override;
    int32_t lineTranslateDialog(tel::HLineApp app, uint32_t device, uint32_t version, QWidget* owner,
                                const char* address) override;
    int32_t lineGetDevConfig(uint32_t device, tel::VARSTRING* config, const char* deviceClass) override;
    int32_t lineSetDevConfig(uint32_t device, const void* config, uint32_t size, const char* deviceClass) override;
    int32_t lineConfigDialogEdit(uint32_t device, QWidget* owner, const char* deviceClass, const void* configIn,
                                 uint32_t sizeIn, tel::VARSTRING* configOut) override;

private:
    enum Entry : size_t {
        Close, ConfigDialogEdit, GetCallStatus, GetCountry, GetDevCaps, GetDevConfig, GetID, GetTranslateCaps,
        Initialize, MakeCall, NegotiateAPIVersion, Open, SetCurrentLocation, SetDevConfig, Shutdown,
        TranslateAddress, TranslateDialog, EntryCount
    };

    // The entry point, or none.
    void* entry(Entry which);
    // Calls the entry point with the arguments, or answers "unavailable".
    template <class Function, class... Args>
    int32_t relay(Entry which, Args... args);

    const std::string m_path;
    std::once_flag m_loadOnce;
    void* m_library = nullptr;  // written once, inside the call_once
    std::array<std::atomic<void*>, EntryCount> m_slots{};
};
