/*
 * Holds the limit in memory between Load and Save; Load offers the current value as the default
 * for the profile lookup.
 */
#include "transfer/ErrorLimit.h"

#include "config/StringUtil.h"
#include "platform/ini/AppProfile.h"

namespace {
constexpr const char* kKey = "ErrorLimit";
}

void CErrorLimit::Load(const ini::AppProfile& profile) {
    m_limit = StringToLong(profile.GetProfileString(m_section, kKey, std::to_string(m_limit)));
}

void CErrorLimit::Save(ini::AppProfile& profile, int limit) {
    m_limit = limit;
    profile.WriteProfileInt(m_section, kKey, limit);
}
