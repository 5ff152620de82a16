/*
 * Forwards telephony calls to a library that is loaded when the first of them is made, so the
 * program also runs where that library is absent. Each method passes its arguments to relay, which
 * gets the function's address from entry and calls it, or returns LINEERR_OPERATIONUNAVAIL if
 * there is none. entry keeps each address, or the fact that it is missing, in an atomic slot, so
 * later calls skip the lookup. Threads may call in at the same time: the load happens once, and a
 * repeated lookup of one function does no harm.
 */
#include "port/KZTapiShim.h"

#include <dlfcn.h>

#include "platform/os/Directories.h"
#include "platform/os/Log.h"

namespace {

// Indexed by Entry, so the names must stand in the order of its enumerators. A swapped pair would
// still compile but would call one function with the other's arguments.
constexpr const char* kNames[] = {
    "lineClose",        "lineConfigDialogEdit", "lineGetCallStatus",       "lineGetCountry",  "lineGetDevCaps",
    "lineGetDevConfig", "lineGetID",            "lineGetTranslateCaps",    "lineInitialize",  "lineMakeCall",
    "lineNegotiateAPIVersion", "lineOpen",      "lineSetCurrentLocation",  "lineSetDevConfig", "lineShutdown",
    "lineTranslateAddress",    "lineTranslateDialog",
};

// The slot of a function the library lacks.
char unavailableMark;
// A slot has three states: null for not looked up yet, this address for looked up and missing,
// anything else for the function. The address of a private variable cannot be that of a library
// function.
void* const kUnavailable = &unavailableMark;

}  // namespace

KZTapiShim::KZTapiShim(std::string libraryPath) : m_path(std::move(libraryPath)) {
    // Checks the number of names, not their order.
    static_assert(std::size(kNames) == EntryCount);
}

KZTapiShim& KZTapiShim::process() {
    // Never deleted, so the slots and the library stay usable until the process ends.
    static KZTapiShim* shim = new KZTapiShim(os::programDirectory() + "libquillmar-tel.so");
    return *shim;
}

bool KZTapiShim::libraryLoaded() {
    // A failed load is not tried again: later calls see the null m_library and the warning is
    // logged once. Threads that arrive during the load wait for it, so m_library can be read
    // afterwards without a lock.
    std::call_once(m_loadOnce, [this] {
        // By its absolute path only: no search path can plant another one.
        m_library = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_library)
            os::logWarning("port", std::string("no telephony: ") + dlerror());
    });
    return m_library != nullptr;
}

void* KZTapiShim::entry(Entry which) {
    // The acquire pairs with the release in the store below. Two threads that both find null look
    // up the same name and store the same value, so no lock is needed.
    void* found = m_slots[which].load(std::memory_order_acquire);
    if (!found) {
        found = libraryLoaded() ? dlsym(m_library, kNames[which]) : nullptr;
        if (!found)
            found = kUnavailable;
        m_slots[which].store(found, std::memory_order_release);
    }
    // The mark stays inside this method; callers see null for a missing function.
    return found == kUnavailable ? nullptr : found;
}

template <class Function, class... Args>
int32_t KZTapiShim::relay(Entry which, Args... args) {
    // Function is the type of the real declaration, so the cast restores the signature that dlsym
    // loses. If lineGetCountry were missing, for instance, its slot would hold the mark and each
    // call would return the error without reaching the library.
    void* function = entry(which);
    if (!function)
        return tel::LINEERR_OPERATIONUNAVAIL;
    return reinterpret_cast<Function*>(function)(args...);
}

int32_t KZTapiShim::lineInitialize(tel::HLineApp* app, void* instance, tel::LineCallback callback,
                                   const char* appName, uint32_t* numDevs) {
    // The leading :: matters: without it the name would mean this class's own member. decltype
    // does not evaluate the function, so naming it here needs no link to the library. If the
    // function is missing, app and numDevs are not written, so the result must be checked before
    // they are used.
    return relay<decltype(::lineInitialize)>(Initialize, app, instance, callback, appName, numDevs);
}

int32_t KZTapiShim::lineShutdown(tel::HLineApp app) { return relay<decltype(::lineShutdown)>(Shutdown, app); }

int32_t KZTapiShim::lineNegotiateAPIVersion(tel::HLineApp app, uint32_t device, uint32_t low, uint32_t high,
                                            uint32_t* version) {
    return relay<decltype(::lineNegotiateAPIVersion)>(NegotiateAPIVersion, app, device, low, high, version);
}

int32_t KZTapiShim::lineGetDevCaps(tel::HLineApp app, uint32_t device, uint32_t version, uint32_t extVersion,
                                   tel::LINEDEVCAPS* caps) {
    return relay<decltype(::lineGetDevCaps)>(GetDevCaps, app, device, version, extVersion, caps);
}

int32_t KZTapiShim::lineOpen(tel::HLineApp app, uint32_t device, tel::HLine* line, uint32_t version,
                             uint32_t extVersion, uintptr_t instance, uint32_t privileges, uint32_t mediaModes,
                             const tel::LINECALLPARAMS* params) {
    // The line handle is written by the library alone; after LINEERR_OPERATIONUNAVAIL from relay
    // it still holds what the caller put there.
    return relay<decltype(::lineOpen)>(Open, app, device, line, version, extVersion, instance, privileges, mediaModes,
                                       params);
}

int32_t KZTapiShim::lineClose(tel::HLine line) { return relay<decltype(::lineClose)>(Close, line); }

int32_t KZTapiShim::lineMakeCall(tel::HLine line, tel::HCall* call, const char* address, uint32_t country,
                                 const tel::LINECALLPARAMS* params) {
    return relay<decltype(::lineMakeCall)>(MakeCall, line, call, address, country, params);
}

int32_t KZTapiShim::lineGetID(tel::HLine line, uint32_t address, tel::HCall call, uint32_t select, tel::VARSTRING* id,
                              const char* deviceClass) {
    // The structure behind id goes through by pointer, so its preparation is up to the caller and
    // its contents are the library's answer.
    return relay<decltype(::lineGetID)>(GetID, line, address, call, select, id, deviceClass);
}

int32_t KZTapiShim::lineGetCallStatus(tel::HCall call, tel::LINECALLSTATUS* status) {
    return relay<decltype(::lineGetCallStatus)>(GetCallStatus, call, status);
}

int32_t KZTapiShim::lineGetCountry(uint32_t countryId, uint32_t version, tel::LINECOUNTRYLIST* list) {
    return relay<decltype(::lineGetCountry)>(GetCountry, countryId, version, list);
}

int32_t KZTapiShim::lineGetTranslateCaps(tel::HLineApp app, uint32_t version, tel::LINETRANSLATECAPS* caps) {
    return relay<decltype(::lineGetTranslateCaps)>(GetTranslateCaps, app, version, caps);
}

int32_t KZTapiShim::lineSetCurrentLocation(tel::HLineApp app, uint32_t location) {
    return relay<decltype(::lineSetCurrentLocation)>(SetCurrentLocation, app, location);
}

int32_t KZTapiShim::lineTranslateAddress(tel::HLineApp app, uint32_t device, uint32_t version, const char* address,
                                         uint32_t card, uint32_t options, tel::LINETRANSLATEOUTPUT* output) {
    return relay<decltype(::lineTranslateAddress)>(TranslateAddress, app, device, version, address, card, options,
                                                   output);
}

int32_t KZTapiShim::lineTranslateDialog(tel::HLineApp app, uint32_t device, uint32_t version, QWidget* owner,
                                        const char* address) {
    return relay<decltype(::lineTranslateDialog)>(TranslateDialog, app, device, version, owner, address);
}

int32_t KZTapiShim::lineGetDevConfig(uint32_t device, tel::VARSTRING* config, const char* deviceClass) {
    // Takes a device number and no application handle, unlike most of the calls above.
    return relay<decltype(::lineGetDevConfig)>(GetDevConfig, device, config, deviceClass);
}

int32_t KZTapiShim::lineSetDevConfig(uint32_t device, const void* config, uint32_t size, const char* deviceClass) {
    return relay<decltype(::lineSetDevConfig)>(SetDevConfig, device, config, size, deviceClass);
}

int32_t KZTapiShim::lineConfigDialogEdit(uint32_t device, QWidget* owner, const char* deviceClass,
                                         const void* configIn, uint32_t sizeIn, tel::VARSTRING* configOut) {
    // configIn and sizeIn belong together and are passed on unchecked. Both buffers stay the
    // caller's and must last until the call returns.
    return relay<decltype(::lineConfigDialogEdit)>(ConfigDialogEdit, device, owner, deviceClass, configIn, sizeIn,
                                                   configOut);
}
