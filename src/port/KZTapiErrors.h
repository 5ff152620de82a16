#pragma once
// The texts of telephony results: module "tapi" for the provider's LINEERR
// codes, module "kztapi" for why a call ended.

#include <cstdint>
#include <optional>
#include <string>

#include "base/QuandleError.h"

// The LINEERR code spelt in words; "Unknown Error Code" for any other.
std::string KZTapiErrorText(int32_t code);
// ("tapi", code, its text).
QuandleError tapiError(int32_t code);
// The reason of a call that ended with the disconnect mode; none for a mode
// without one.
std::optional<QuandleError> disconnectReason(uint32_t mode);
