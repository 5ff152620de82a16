/*
 * Keeps a bounded list of paths, newest first, and mirrors it to a profile. Load must come first:
 * it sets the profile and the size limit, and until then Add does nothing. The profile is held by
 * pointer, so it has to outlive its use here.
 */
#include "platform/ui/RecentFileList.h"

#include <algorithm>

#include "platform/ini/AppProfile.h"

namespace ui {

namespace {
constexpr std::string_view kSection = "Recent File List";
std::string keyOf(size_t index) { return "File" + std::to_string(index + 1); }
}  // namespace

void RecentFileList::Load(ini::AppProfile& profile, int size) {
    m_profile = &profile;
    m_size = size > 0 ? size_t(size) : 0;
    m_entries.clear();
    for (size_t i = 0; i < m_size; ++i) {
        std::string path = profile.GetProfileString(kSection, keyOf(i), std::string());
        // Empty slots are dropped and the rest close up: a, empty, c loads as a, c.
        if (!path.empty())
            m_entries.push_back(path);
    }
}

void RecentFileList::Add(const std::string& path) {
    // Saving a document again leaves the list as it is.
    if (m_size == 0 || (!m_entries.empty() && m_entries.front() == path))
        return;
    // With a limit of 3, adding c to a, b, c gives c, a, b; adding d then gives d, c, a.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > m_size)
        m_entries.resize(m_size);
    Save();
}

void RecentFileList::Remove(int index) {
    if (index < 0 || size_t(index) >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + index);
    Save();
}

void RecentFileList::Save() {
    if (!m_profile)
        return;
    ini::Batch batch(m_profile->path());
    // Writes every slot up to the limit, blanking the unused ones, so that a removed path does not
    // come back at the next Load.
    for (size_t i = 0; i < m_size; ++i)
        m_profile->WriteProfileString(kSection, keyOf(i), i < m_entries.size() ? m_entries[i] : std::string());
}

}  // namespace ui
