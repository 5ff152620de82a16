#pragma once
// The number of errors after which a kind of transfer is aborted: one value
// for all transfers of that kind, read from the profile at start-up and
// written back at exit (key "ErrorLimit" of the kind's section).

#include <string>

namespace ini {
class AppProfile;
}

class CErrorLimit {
public:
    CErrorLimit(const char* section, int initial) : m_section(section), m_limit(initial) {}

    int Get() const { return m_limit; }
    // The value in the profile becomes the limit; a missing key keeps it.
    void Load(const ini::AppProfile& profile);
    // Makes the limit current and writes it.
    void Save(ini::AppProfile& profile, int limit);

private:
    const char* m_section;
    int m_limit;
};
