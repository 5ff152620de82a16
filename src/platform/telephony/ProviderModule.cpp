// libquillmar-tel.so: the provider under the C names the program looks up.
// Its events run on the thread that called lineInitialize, from that thread's
// event loop.

#include <atomic>

#include "platform/telephony/Provider.h"
#include "platform/telephony/ProviderDialogs.h"
#include "platform/telephony/QueuedEvents.h"

// Gives a function C linkage, so it is exported under its plain unmangled name, and keeps it
// visible even if the library is built with hidden symbols.
#define QM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Built on first use and not deleted, so it can still be reached while other static objects are
// destroyed at exit. It starts closed: an event posted before the first lineInitialize is dropped.
tel::QueuedEvents& events() {
    static tel::QueuedEvents* queue = new tel::QueuedEvents;
    return *queue;
}

// Made by the first exported call that needs it; the static's initialisation runs once even if two
// threads arrive together. Like the queue, it is not deleted.
tel::Provider& provider() {
    static tel::Provider* instance = [] {
        tel::ProviderSetup setup;
        // The hook only queues the event, so the provider can post from any thread, or from inside
        // one of its own calls, without the callback running there.
        setup.post = [](std::function<void()> event) { events().post(std::move(event)); };
        setup.translateDialog = tel::runDialingProperties;
        setup.configDialog = tel::runModemProperties;
        return new tel::Provider(std::move(setup));
    }();
    return *instance;
}

}  // namespace

// The line application whose events the queue carries.
std::atomic<tel::HLineApp> g_eventsApp{0};

QM_EXPORT int32_t lineInitialize(tel::HLineApp* app, void* instance, tel::LineCallback callback, const char* appName,
                                 uint32_t* numDevs) {
    // Opened before the provider starts, so that an event posted during initialisation already has
    // a target. On a queue that is already open this changes nothing, and events stay with the
    // thread that opened it.
    events().open();
    const int32_t result = provider().lineInitialize(app, instance, callback, appName, numDevs);
    // *app is read only after a success. A later success replaces the recorded handle.
    if (result == 0)
        g_eventsApp = *app;
    return result;
}

QM_EXPORT int32_t lineShutdown(tel::HLineApp app) {
    // The provider goes first, so what it posts while shutting down is dropped when the queue
    // closes. Call this on the initialising thread, because close() deletes a QObject that lives
    // there.
    const int32_t result = provider().lineShutdown(app);
    tel::HLineApp current = app;
    // Only the recorded application closes the queue. If 5 was recorded and then 6, shutting down
    // 5 leaves it open; shutting down 6 puts the record back to 0 and closes it. Handle 0 is
    // excluded because it would match an empty record.
    if (result == 0 && app != 0 && g_eventsApp.compare_exchange_strong(current, 0))
        events().close();
    return result;
}

// From here on the functions keep no state and return the provider's result unchanged. C linkage
// carries no parameter types, so a signature that differs from the loader's would not be noticed
// at load time.
QM_EXPORT int32_t lineNegotiateAPIVersion(tel::HLineApp app, uint32_t device, uint32_t low, uint32_t high,
                                          uint32_t* version) {
    return provider().lineNegotiateAPIVersion(app, device, low, high, version);
}

QM_EXPORT int32_t lineGetDevCaps(tel::HLineApp app, uint32_t device, uint32_t version, uint32_t extVersion,
                                 tel::LINEDEVCAPS* caps) {
    return provider().lineGetDevCaps(app, device, version, extVersion, caps);
}

QM_EXPORT int32_t lineOpen(tel::HLineApp app, uint32_t device, tel::HLine* line, uint32_t version, uint32_t extVersion,
                           uintptr_t instance, uint32_t privileges, uint32_t mediaModes,
                           const tel::LINECALLPARAMS* params) {
    return provider().lineOpen(app, device, line, version, extVersion, instance, privileges, mediaModes, params);
}

QM_EXPORT int32_t lineClose(tel::HLine line) { return provider().lineClose(line); }

// A positive request id passes through as it is, so a caller must test for a negative result, not
// for nonzero.
QM_EXPORT int32_t lineMakeCall(tel::HLine line, tel::HCall* call, const char* address, uint32_t country,
                               const tel::LINECALLPARAMS* params) {
    return provider().lineMakeCall(line, call, address, country, params);
}

QM_EXPORT int32_t lineGetID(tel::HLine line, uint32_t address, tel::HCall call, uint32_t select, tel::VARSTRING* id,
                            const char* deviceClass) {
    return provider().lineGetID(line, address, call, select, id, deviceClass);
}

QM_EXPORT int32_t lineGetCallStatus(tel::HCall call, tel::LINECALLSTATUS* status) {
    return provider().lineGetCallStatus(call, status);
}

QM_EXPORT int32_t lineGetCountry(uint32_t countryId, uint32_t version, tel::LINECOUNTRYLIST* list) {
    return provider().lineGetCountry(countryId, version, list);
}

QM_EXPORT int32_t lineGetTranslateCaps(tel::HLineApp app, uint32_t version, tel::LINETRANSLATECAPS* caps) {
    return provider().lineGetTranslateCaps(app, version, caps);
}

QM_EXPORT int32_t lineSetCurrentLocation(tel::HLineApp app, uint32_t location) {
    return provider().lineSetCurrentLocation(app, location);
}

QM_EXPORT int32_t lineTranslateAddress(tel::HLineApp app, uint32_t device, uint32_t version, const char* address,
                                       uint32_t card, uint32_t options, tel::LINETRANSLATEOUTPUT* output) {
    return provider().lineTranslateAddress(app, device, version, address, card, options, output);
}

// Widgets belong to the GUI thread, so the two dialog functions must be called there.
QM_EXPORT int32_t lineTranslateDialog(tel::HLineApp app, uint32_t device, uint32_t version, QWidget* owner,
                                      const char* address) {
    return provider().lineTranslateDialog(app, device, version, owner, address);
}

QM_EXPORT int32_t lineGetDevConfig(uint32_t device, tel::VARSTRING* config, const char* deviceClass) {
    return provider().lineGetDevConfig(device, config, deviceClass);
}

QM_EXPORT int32_t lineSetDevConfig(uint32_t device, const void* config, uint32_t size, const char* deviceClass) {
    return provider().lineSetDevConfig(device, config, size, deviceClass);
}

QM_EXPORT int32_t lineConfigDialogEdit(uint32_t device, QWidget* owner, const char* deviceClass, const void* configIn,
                                       uint32_t sizeIn, tel::VARSTRING* configOut) {
    return provider().lineConfigDialogEdit(device, owner, deviceClass, configIn, sizeIn, configOut);
}
