// Partner device files: any "*.dev" loads; each identification text is a
// brace group's inside and is found in a reply that holds it; the numbered
// statements stop at the first missing or empty key.

#include "FuzzSupport.h"
#include "comm/PartnerDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::putFile("station.dev", std::string_view(reinterpret_cast<const char*>(data), size));
    CPartnerDevice device(fuzz::scratchDir(), "station.dev");
    device.LoadAll();
    for (const std::string& text : device.GetIDSequence()) {
        QM_FUZZ_CHECK(text.find('}') == std::string::npos, "an identification text ends at its brace");
        if (!text.empty())
            QM_FUZZ_CHECK(device.MatchesIDSequence("<" + text + ">"), "a reply holding the text matches");
    }
    QM_FUZZ_CHECK(device.GetIDResponse().find('}') == std::string::npos, "the response ends at its brace");
    for (const auto* list : {&device.GetPreDownloadStatements(), &device.GetPostDownloadStatements()})
        QM_FUZZ_CHECK(list->size() <= size / 12 + 1, "a statement list holds only the keys of the file");
    device.GetFreeMemoryStatement();
    device.GetExitBlockStatement();
    device.GetStopReportStatement();
    device.GetAbortCommandStatement();
    return 0;
}
