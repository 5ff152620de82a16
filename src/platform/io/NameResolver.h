#pragma once
// Host names to IPv4 addresses without a wait that nobody can end: getaddrinfo
// runs on a short-lived thread of its own and the caller's wait gives up as
// soon as giveUp() turns true (asked every few milliseconds). A lookup given
// up finishes on its thread and is then dropped. (getaddrinfo_a works the same
// way inside glibc, on threads the thread sanitizer cannot follow.)

#include <functional>
#include <netinet/in.h>
#include <string>

namespace io {

// The first IPv4 address of the name; 0, the getaddrinfo error (EAI_NONAME,
// EAI_AGAIN, ...) or EAI_CANCELED when the caller gave up.
int resolveIPv4(const std::string& name, const std::function<bool()>& giveUp, in_addr& address);

}  // namespace io
