#pragma once
// The recent-file list of the File menu, kept in the profile section
// "Recent File List" as File1, File2, ...; newest first.

#include <string>
#include <vector>

namespace ini {
class AppProfile;
}

namespace ui {

class RecentFileList {
public:
    RecentFileList() = default;

    // Reads the list; size is the number of entries kept (0 keeps none).
    void Load(ini::AppProfile& profile, int size);
    // Puts the path first; a path already listed moves up.
    void Add(const std::string& path);
    void Remove(int index);

    const std::vector<std::string>& entries() const { return m_entries; }

private:
    void Save();

    ini::AppProfile* m_profile = nullptr;
    size_t m_size = 0;
    std::vector<std::string> m_entries;
};

}  // namespace ui
