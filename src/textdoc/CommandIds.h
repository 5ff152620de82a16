#pragma once
// Commands of the text document.

namespace textdoc::cmd {

inline constexpr int ConvertToDos = 32787;
inline constexpr int ConvertToWindows = 32788;

}  // namespace textdoc::cmd
