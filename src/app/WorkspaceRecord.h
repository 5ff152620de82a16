#pragma once
// One window of a saved workspace as the registry holds it: 568 bytes,
// little-endian: the document's path (260 bytes, zero-terminated), the
// template's filter name (260), the window's control id (int32) and its
// placement (eleven int32).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct WindowPlacement {
    enum ShowCommand : int32_t { ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3 };
    // Restore to maximized when the minimized window is opened again.
    static constexpr int32_t kRestoreToMaximized = 2;

    int32_t length = 44;
    int32_t flags = 0;
    int32_t showCommand = ShowNormal;
    int32_t minX = -1, minY = -1;
    int32_t maxX = -1, maxY = -1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    // Beyond this no screen reaches; the edges of a placement that can be
    // used lie within it, so its sizes never overflow.
    static constexpr int32_t kMaxCoordinate = 1 << 24;
    bool HasSaneRect() const;

    bool operator==(const WindowPlacement&) const = default;
};

struct WorkspaceRecord {
    static constexpr size_t kSize = 568;
    static constexpr size_t kTextField = 260;

    std::string path;        // file-system bytes; empty for the main window or an untitled document
    std::string filterName;  // cp1252; empty for the main window
    int32_t controlId = 0;
    WindowPlacement placement;

    bool operator==(const WorkspaceRecord&) const = default;

    // None when the path or the filter name does not fit its field with its
    // terminating zero: a cut path could name another file.
    std::optional<std::vector<uint8_t>> Encode() const;
    // A shorter value reads as if filled with zeros; a longer one is no record.
    static std::optional<WorkspaceRecord> Decode(const std::vector<uint8_t>& bytes);
};
