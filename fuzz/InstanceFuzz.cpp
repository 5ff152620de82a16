// The single-instance channel: a frame is accepted only as "activate" alone or
// "open" with absolute paths, and an accepted frame is the one encoding of
// its request.

#include "FuzzSupport.h"
#include "platform/shell/InstanceChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string frame(reinterpret_cast<const char*>(data), size);
    const std::optional<shell::InstanceRequest> request = shell::decodeRequest(frame);
    if (!request)
        return 0;
    QM_FUZZ_CHECK(shell::encodeRequest(*request) == frame, "an accepted frame is its request's encoding");
    QM_FUZZ_CHECK((request->kind == shell::InstanceRequest::Kind::Activate) == request->files.empty(),
                  "open names files, activate none");
    for (const std::string& path : request->files)
        QM_FUZZ_CHECK(!path.empty() && path[0] == '/' && path.find('\0') == std::string::npos,
                      "only absolute paths are opened");
    return 0;
}
