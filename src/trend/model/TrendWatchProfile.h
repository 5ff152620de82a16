#pragma once
// The Trend/Watch profile file (".twp"): a header (magic 0x37373737, version
// 1.1, an int 1 and an empty string that nobody reads, the curve count), then
// one Trend/Watch curve record per curve, all through a settings archive in
// binary mode. No values are stored.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "trend/model/TrendWatchCurve.h"

namespace twp {

inline constexpr int32_t kMagic = 0x37373737;
inline constexpr double kVersion = 1.1;
// The header, and the smallest curve record (nine numbers, three empty strings).
inline constexpr size_t kHeaderSize = 21;
inline constexpr size_t kSmallestCurveRecord = 35;
// What the curve dialog lets a system name be.
inline constexpr size_t kMaxNameLength = 15;

using Curves = std::vector<std::unique_ptr<CTrendWatchCurve>>;

std::string Write(const Curves& curves);

enum class ReadResult {
    Loaded,
    NotAProfile,   // wrong magic
    NewerVersion,  // a version above 1.1
    Damaged,       // the bytes end early, or a count or length exceeds them
};

struct Profile {
    Curves curves;
    // Curves whose system name the curve dialog would not have taken; they
    // are not loaded, since their names would go to the station as statements.
    std::vector<std::string> rejectedNames;
};

ReadResult Read(std::string_view bytes, Profile& profile);

// 1 to 15 characters without control characters, not beginning or ending
// with a blank.
bool IsValidSystemName(std::string_view name);

}  // namespace twp
