#include "app/WorkspaceRecord.h"
#include "platform/os/LittleEndian.h"

#include <cstring>

namespace {

constexpr size_t kControlIdOffset = 2 * WorkspaceRecord::kTextField;
constexpr size_t kPlacementOffset = kControlIdOffset + 4;

void putInt(std::vector<uint8_t>& out, size_t offset, int32_t value) {
    os::writeLE32(&out[offset], static_cast<uint32_t>(value));
}

int32_t getInt(const std::vector<uint8_t>& in, size_t offset) { return static_cast<int32_t>(os::readLE32(&in[offset])); }

std::string getText(const std::vector<uint8_t>& in, size_t offset) {
    const auto* first = reinterpret_cast<const char*>(in.data() + offset);
    return std::string(first, strnlen(first, WorkspaceRecord::kTextField));
}

std::array<int32_t*, 11> fields(WindowPlacement& p) {
    return {&p.length, &p.flags, &p.showCommand, &p.minX, &p.minY, &p.maxX,
            &p.maxY,   &p.left,  &p.top,         &p.right, &p.bottom};
}

}  // namespace

bool WindowPlacement::HasSaneRect() const {
    for (int32_t edge : {left, top, right, bottom})
        if (edge < -kMaxCoordinate || edge > kMaxCoordinate)
            return false;
    return true;
}

std::optional<std::vector<uint8_t>> WorkspaceRecord::Encode() const {
    if (path.size() >= kTextField || filterName.size() >= kTextField)
        return std::nullopt;
    std::vector<uint8_t> out(kSize, 0);
    std::memcpy(out.data(), path.data(), path.size());
    std::memcpy(out.data() + kTextField, filterName.data(), filterName.size());
    putInt(out, kControlIdOffset, controlId);
    WindowPlacement copy = placement;
    size_t offset = kPlacementOffset;
    for (int32_t* field : fields(copy)) {
        putInt(out, offset, *field);
        offset += 4;
    }
    return out;
}

std::optional<WorkspaceRecord> WorkspaceRecord::Decode(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > kSize)
        return std::nullopt;
    std::vector<uint8_t> in = bytes;
    in.resize(kSize, 0);
    WorkspaceRecord record;
    record.path = getText(in, 0);
    record.filterName = getText(in, kTextField);
    record.controlId = getInt(in, kControlIdOffset);
    size_t offset = kPlacementOffset;
    for (int32_t* field : fields(record.placement)) {
        *field = getInt(in, offset);
        offset += 4;
    }
    return record;
}
