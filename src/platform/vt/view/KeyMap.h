#pragma once
// Which terminal key a Qt key event stands for.

#include <optional>

#include "platform/vt/core/Keys.h"

class QKeyEvent;

namespace vt {

// keypadApplication: the numeric keypad's operator keys then stand for PF1-PF4
// and the comma (NumLock PF1, / PF2, * PF3, - PF4, + comma); in numeric mode
// they type their characters and only NumLock is PF1.
std::optional<Key> mapKey(int qtKey, bool keypad, bool keypadApplication);

}  // namespace vt
