#include "platform/event/EventIds.h"

#include <QEvent>
#include <cassert>
#include <map>
#include <mutex>
#include <string>

namespace event {

namespace {

struct IdTable {
    std::mutex mutex;
    std::map<std::string, uint32_t, std::less<>> byName;
};

// Built on first use and never destroyed: ids are taken during static
// initialisation and looked up until the very end.
IdTable& table() {
    static IdTable* instance = new IdTable;
    return *instance;
}

}  // namespace

uint32_t registeredId(std::string_view name) {
    IdTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(name);
    if (it != t.byName.end())
        return it->second;
    // Qt keeps thousands of user types; the program registers a handful.
    const int type = QEvent::registerEventType();
    assert(type > 0);
    return t.byName.emplace(std::string(name), static_cast<uint32_t>(type)).first->second;
}

uint32_t timerMessageId() {
    static const uint32_t id = registeredId("WM_TIMER");
    return id;
}

}  // namespace event
