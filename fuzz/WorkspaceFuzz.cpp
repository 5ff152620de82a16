// The workspace record: any value of at most 568 bytes decodes, a longer one
// is no record; a decoded record encodes back to the same bytes when its texts
// fit; a placement that passes the check has sizes that do not overflow.

#include "FuzzSupport.h"
#include "app/WorkspaceRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const std::optional<WorkspaceRecord> record = WorkspaceRecord::Decode(bytes);
    QM_FUZZ_CHECK(record.has_value() == (size <= WorkspaceRecord::kSize), "a value up to 568 bytes is a record");
    if (!record)
        return 0;
    if (const auto encoded = record->Encode()) {
        QM_FUZZ_CHECK(WorkspaceRecord::Decode(*encoded) == record, "a record encodes to itself");
    }
    const WindowPlacement& p = record->placement;
    if (p.HasSaneRect()) {
        // As the window is placed: in 32 bits, which UBSan checks.
        volatile int32_t width = p.right - p.left;
        volatile int32_t height = p.bottom - p.top;
        (void)width;
        (void)height;
    }
    return 0;
}
