#pragma once
// The caret notation of settings values: a caret followed by a character
// stands for the control character of that letter, a doubled caret for one
// caret. Files written by others keep their meaning; every value we write
// decodes back to itself.

#include <optional>
#include <string>
#include <string_view>

namespace ini {

// ^^ -> ^; ^c -> (upper-case(c) - 0x40) & 0xFF; a caret at the very end stays;
// a pair that decodes to 0x00 ends the value.
std::string caretDecode(std::string_view value);

// The inverse for every value without 0x00 and 0x1E (none for those): ^ -> ^^,
// 0x01-0x1F -> ^ and the byte + 0x40; a value with a leading or trailing blank
// or tab, or with the same quote at both ends, is wrapped in one pair of '"'
// so that reading does not trim or unquote it.
std::optional<std::string> caretEncode(std::string_view value);

}  // namespace ini
