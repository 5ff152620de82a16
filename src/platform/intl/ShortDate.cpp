/*
 * Picks the short-date picture from three sources in turn and asks them again at each call; the
 * installed source is shared between threads under a mutex.
 */
#include "platform/intl/ShortDate.h"

#include <mutex>

#include "platform/ini/AppProfile.h"
#include "platform/ini/IniFile.h"

namespace intl {

namespace {

struct SystemSource {
    std::mutex mutex;
    ShortDateSource source;
};

SystemSource& systemSource() {
    static SystemSource* shared = new SystemSource;
    return *shared;
}

}  // namespace

void setSystemShortDate(ShortDateSource source) {
    SystemSource& shared = systemSource();
    std::lock_guard lock(shared.mutex);
    shared.source = std::move(source);
}

std::string shortDatePicture() {
    // The settings file of this run, looked at afresh: it may have changed.
    const ini::File settings(ini::AppProfile::defaultPath());
    // An empty entry here is returned as it is, whereas an empty answer from the source falls
    // through to the default.
    if (std::optional<std::string> picture = settings.read("intl", "sShortDate", ini::kProfileLimit))
        return *picture;
    ShortDateSource source;
    {
        SystemSource& shared = systemSource();
        std::lock_guard lock(shared.mutex);
        // Copied so that it runs without the lock and may itself call setSystemShortDate.
        source = shared.source;
    }
    if (source)
        if (std::optional<std::string> picture = source(); picture && !picture->empty())
            return *picture;
    return kDefaultShortDate;
}

}  // namespace intl
