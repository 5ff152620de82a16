// Trend/Watch profiles: any file either loads or is refused without reading
// past its bytes; a loaded one holds only curves whose names may be sent, no
// more than the bytes can hold, and writes back into a file that loads the same.

#include "FuzzSupport.h"
#include "trend/model/TrendWatchProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    twp::Profile profile;
    if (twp::Read(bytes, profile) != twp::ReadResult::Loaded) {
        QM_FUZZ_CHECK(profile.curves.empty(), "a refused file leaves no curves");
        return 0;
    }
    QM_FUZZ_CHECK(profile.curves.size() + profile.rejectedNames.size() <= size / twp::kSmallestCurveRecord,
                  "no more curves than the bytes can hold");
    for (const auto& curve : profile.curves)
        QM_FUZZ_CHECK(twp::IsValidSystemName(curve->GetName()), "every loaded name may be sent");
    const std::string written = twp::Write(profile.curves);
    twp::Profile again;
    QM_FUZZ_CHECK(twp::Read(written, again) == twp::ReadResult::Loaded, "what is written loads");
    QM_FUZZ_CHECK(again.rejectedNames.empty(), "nothing written is refused");
    QM_FUZZ_CHECK(twp::Write(again.curves) == written, "a written profile loads as it was");
    return 0;
}
