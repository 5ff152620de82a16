/*
 * Gives a settings object its Description and modified flag, and creates and copies settings by
 * run-time class. Clone works through the virtual CopyFrom, so a subclass with values of its own
 * has to override CopyFrom for its clones to carry them. CreatePage looks for a factory in the
 * registry below, so pages have to be registered before they are asked for.
 */
#include "config/Settings.h"

#include <map>
#include <mutex>

#include "config/ConfigStorage.h"

QM_IMPLEMENT_CLASS(CSettings, rtti::Object, true, 0)

bool CSettings::SetDescription(const std::string& description) {
    assign(m_description, description);
    return true;
}

bool CSettings::Save(CConfigSection& section) { return section.WriteString("Description", m_description); }

bool CSettings::Load(CConfigSection& section) {
    // The present Description serves as the default, so an entry named after its section keeps
    // that name when the key is missing.
    SetDescription(section.ReadString("Description", m_description));
    return true;
}

CSettings* CSettings::Clone() const {
    auto* copy = dynamic_cast<CSettings*>(GetRuntimeClass()->create());
    if (!copy)
        return nullptr;
    // The modified flag is not copied: SetDescription raises it on the clone when the Description
    // differs from that of a new object.
    if (!copy->CopyFrom(this)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool CSettings::CopyFrom(const CSettings* other) {
    // A derived object can fill a base one, but not the other way round, since the values of the
    // derived class would be missing.
    if (!other || !other->IsKindOf(GetRuntimeClass()))
        return false;
    SetDescription(other->m_description);
    return true;
}

CSettingsPage* CSettings::CreatePage(CConfigSection* section) {
    if (!section)
        return nullptr;
    return SettingsPageRegistry::Create(GetRuntimeClass(), section);
}

bool CSettings::IsEqual(const CSettings* other) const {
    if (other == this)
        return true;
    if (!other)
        return false;
    return other->GetRuntimeClass() == GetRuntimeClass();
}

bool CSettings::IsNotEqual(const CSettings* other) const {
    if (other == this)
        return false;
    return !IsEqual(other);
}

namespace SettingsPageRegistry {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<const rtti::Class*, Factory> factories;
};
Registry& registry() {
    // Created at first use and never deleted, so it can be used during static initialisation and
    // destruction alike.
    static Registry* r = new Registry;
    return *r;
}
}  // namespace

void Register(const rtti::Class* settingsClass, Factory factory) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A later registration for the same class replaces the earlier one.
    r.factories[settingsClass] = std::move(factory);
}

CSettingsPage* Create(const rtti::Class* settingsClass, CConfigSection* section) {
    // The factory is copied under the lock and called after its release, so a factory may use the
    // registry itself without blocking on the mutex.
    Factory factory;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        for (const rtti::Class* c = settingsClass; c && !factory; c = c->base) {
            auto it = r.factories.find(c);
            if (it != r.factories.end())
                factory = it->second;
        }
    }
    return factory ? factory(section) : nullptr;
}

}  // namespace SettingsPageRegistry
