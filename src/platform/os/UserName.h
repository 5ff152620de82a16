#pragma once
// The name of the account the program runs under, in cp1252.

#include <string>

namespace os {

// The account of the effective user id, else the login name of the
// terminal; empty when neither can be had. At most 199 characters.
std::string userName();

}  // namespace os
