#pragma once
// Registered message ids: one Qt event type per name for the whole run. Usable
// from any thread and before the application object exists, static
// initialisation included, so a class may keep its id in a class-wide value.

#include <cstdint>
#include <string_view>

namespace event {

// The same id for the same name on every call; distinct names, distinct ids.
uint32_t registeredId(std::string_view name);

// The id timer ticks arrive under (the stand-in for WM_TIMER).
uint32_t timerMessageId();

}  // namespace event
