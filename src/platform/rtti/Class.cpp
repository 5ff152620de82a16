/*
 * Finds classes by name and creates objects from them at run time. Registrars enter class records
 * into one mutex-guarded map, and create looks a record up there and calls its factory. Kind tests
 * need no map: they follow the base pointers from an object's own record.
 */
#include "platform/rtti/Class.h"

#include <map>
#include <mutex>
#include <string>

namespace rtti {

namespace {

struct Registry {
    std::mutex mutex;
    // std::less<> lets find search with a string_view without building a string. The records are
    // not owned and must outlive the map's use.
    std::map<std::string, const Class*, std::less<>> byName;
};

// Built on first use and never destroyed: registrations run during static
// initialisation of other translation units, look-ups until the very end.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

}  // namespace

const Class Object::s_runtimeClass{"CObject", nullptr, nullptr, 0};

const Class* Object::GetRuntimeClass() const { return &s_runtimeClass; }

bool Class::isDerivedFrom(const Class* other) const {
    if (!other)
        return false;
    // Starts at the class itself, so a class counts as derived from itself. Records compare by
    // address, not by name.
    for (const Class* c = this; c; c = c->base)
        if (c == other)
            return true;
    return false;
}

bool Object::IsKindOf(const Class* cls) const { return GetRuntimeClass()->isDerivedFrom(cls); }

const Class* find(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

Object* create(std::string_view name) {
    const Class* cls = find(name);
    // find has released the lock by now, so a factory may itself look up or create classes.
    return cls ? cls->create() : nullptr;
}

detail::Registrar::Registrar(const Class* cls) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // emplace keeps the first record when a name is registered twice.
    r.byName.emplace(cls->name, cls);
}

}  // namespace rtti
