/*
 * Checks that the telephony shim falls back function by function: without its library every listed
 * call gives one fixed code, and with a stub library only the function the stub lacks does.
 * everyFunction() supplies the calls for both cases, and the stub's own counters prove that the
 * others got through. The last test takes the same gap through the line application and a wrapper,
 * to see that a failed call still releases its line.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/os/Directories.h"
#include "port/KZTapiShim.h"
#include "port/KZTapiWrapper.h"

namespace {

// As a signed number this is -2147483575. The cast is needed because the literal does not fit into
// int32_t.
constexpr int32_t kUnavailable = static_cast<int32_t>(0x80000049);

// Every function of the interface, called with harmless arguments.
std::vector<std::pair<const char*, std::function<int32_t(tel::LineApi&)>>> everyFunction() {
    // Static, because the lambdas capture nothing and run after this function has returned, so the
    // addresses they pass must still be valid then.
    static tel::HLineApp app;
    static tel::HLine line;
    static tel::HCall call;
    static uint32_t number;
    return {
        {"lineInitialize", [](tel::LineApi& a) { return a.lineInitialize(&app, nullptr, nullptr, "Quillmar", &number); }},
        {"lineShutdown", [](tel::LineApi& a) { return a.lineShutdown(1); }},
        {"lineNegotiateAPIVersion", [](tel::LineApi& a) { return a.lineNegotiateAPIVersion(1, 0, 1, 2, &number); }},
        {"lineGetDevCaps", [](tel::LineApi& a) { return a.lineGetDevCaps(1, 0, 0, 0, nullptr); }},
        {"lineOpen", [](tel::LineApi& a) { return a.lineOpen(1, 0, &line, 0, 0, 0, 0, 0, nullptr); }},
        {"lineClose", [](tel::LineApi& a) { return a.lineClose(1); }},
        {"lineMakeCall", [](tel::LineApi& a) { return a.lineMakeCall(1, &call, "1", 0, nullptr); }},
        {"lineGetID", [](tel::LineApi& a) { return a.lineGetID(1, 0, 1, 0, nullptr, "comm/datamodem"); }},
        {"lineGetCallStatus", [](tel::LineApi& a) { return a.lineGetCallStatus(1, nullptr); }},
        {"lineGetCountry", [](tel::LineApi& a) { return a.lineGetCountry(0, 0, nullptr); }},
        {"lineGetTranslateCaps", [](tel::LineApi& a) { return a.lineGetTranslateCaps(1, 0, nullptr); }},
        {"lineSetCurrentLocation", [](tel::LineApi& a) { return a.lineSetCurrentLocation(1, 1); }},
        {"lineTranslateAddress", [](tel::LineApi& a) { return a.lineTranslateAddress(1, 0, 0, "1", 0, 0, nullptr); }},
        {"lineTranslateDialog", [](tel::LineApi& a) { return a.lineTranslateDialog(1, 0, 0, nullptr, "1"); }},
        {"lineGetDevConfig", [](tel::LineApi& a) { return a.lineGetDevConfig(0, nullptr, "comm/datamodem"); }},
        {"lineSetDevConfig", [](tel::LineApi& a) { return a.lineSetDevConfig(0, nullptr, 0, "comm/datamodem"); }},
        {"lineConfigDialogEdit",
         [](tel::LineApi& a) { return a.lineConfigDialogEdit(0, nullptr, "comm/datamodem", nullptr, 0, nullptr); }},
    };
}

TEST(TapiShim, WithoutTheLibraryEveryFunctionIsUnavailable) {
    KZTapiShim shim("/nonexistent/libquillmar-tel.so");
    const auto functions = everyFunction();
    // Pins the size of the table, so an entry that gets lost cannot go unnoticed. The second round
    // below shows that a failed load gives the same answer when it is asked again.
    ASSERT_EQ(functions.size(), 17u);
    for (int round = 0; round < 2; ++round)
        for (const auto& [name, call] : functions)
            EXPECT_EQ(call(shim), kUnavailable) << name;
    EXPECT_FALSE(shim.libraryLoaded());
}

TEST(TapiShim, TheProgramsLibraryIsTheOneBesideItByItsFullPath) {
    EXPECT_EQ(KZTapiShim::process().libraryPath(), os::programDirectory() + "libquillmar-tel.so");
}

// The stub answers every call but lacks lineMakeCall.
class StubLibrary : public ::testing::Test {
protected:
    int calls(const char* name) {
        // RTLD_NOLOAD yields a handle only if the library is already loaded, so the counters read
        // are those of the copy the shim uses. It still adds a reference, which the dlclose below
        // gives back. Without the library or its counter the result is -1.
        void* library = dlopen(QM_STUB_PROVIDER, RTLD_NOW | RTLD_NOLOAD);
        auto* count = library ? reinterpret_cast<int (*)(const char*)>(dlsym(library, "stubCalls")) : nullptr;
        int result = count ? count(name) : -1;
        if (library)
            dlclose(library);
        return result;
    }

    void SetUp() override { ASSERT_TRUE(shim.libraryLoaded()); }

    KZTapiShim shim{QM_STUB_PROVIDER};
};

TEST_F(StubLibrary, OnlyTheMissingFunctionFailsAndItFailsEveryTime) {
    for (const auto& [name, call] : everyFunction()) {
        // Counts are compared by difference, since the counters may already hold calls from
        // earlier tests.
        const int before = calls(name);
        const int32_t result = call(shim);
        if (std::string(name) == "lineMakeCall") {
            EXPECT_EQ(result, kUnavailable);
            EXPECT_EQ(call(shim), kUnavailable);
        } else {
            EXPECT_EQ(result, 0) << name;
            EXPECT_EQ(calls(name), before + 1) << name;
        }
    }
}

TEST_F(StubLibrary, ACallWithoutMakeCallFailsCleanlyAndClosesItsLine) {
    KZTapiLineApp::instance().initialize(&shim);
    ASSERT_FALSE(KZTapiLineApp::instance().lastError().failed());
    const int closedBefore = calls("lineClose");
    KZPortCfg cfg;
    cfg.setName("tapi");
    cfg.dialAddress = "5551234";
    KZTapiWrapper wrapper(cfg);
    const QuandleError result = wrapper.open();
    // The shim's code must come out of open() unchanged under the module "tapi".
    EXPECT_EQ(result, QuandleError("tapi", kUnavailable, ""));
    EXPECT_EQ(result.text(), "Operation Unavailable");
    EXPECT_FALSE(wrapper.isOpen());
    // The line was opened before the call failed, so exactly one lineClose must follow.
    EXPECT_EQ(calls("lineClose"), closedBefore + 1);
    // The line application is a process-wide singleton, so it is shut down while the shim it was
    // given, a member of the fixture, still exists.
    KZTapiLineApp::instance().shutdown();
}

}  // namespace
