/*
 * Takes the name from the account database, or from the login session when that yields nothing,
 * then converts it from the locale's character set.
 */
#include "platform/os/UserName.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "platform/codepage/Codepage.h"

namespace os {

namespace {

constexpr size_t kNameLimit = 199;

std::string accountName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when no entry exists; only the null result tells.
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name)
        return result->pw_name;
    return {};
}

std::string loginName() {
    char name[256] = {};
    return getlogin_r(name, sizeof name) == 0 ? std::string(name) : std::string();
}

}  // namespace

std::string userName() {
    std::string name = accountName();
    if (name.empty())
        name = loginName();
    // Cut after the conversion, so the limit counts cp1252 characters and cannot split a multibyte
    // one.
    return codepage::fromLocale(name).substr(0, kNameLimit);
}

}  // namespace os
