#include "port/KZErrors.h"

#include <array>

const QuandleError& kzError(KZErr which) {
    static const auto* catalogue = new std::array<QuandleError, 11>{
        QuandleError("kz", 0, ""),
        QuandleError("kz", 1, "timeout"),
        QuandleError("kz", 2, "req pending"),
        QuandleError("kz", 3, "buff is zero"),
        QuandleError("kz", 4, "len is zero"),
        QuandleError("kz", 5, "zero bytes copied"),
        QuandleError("kz", 6, "overcopied"),
        QuandleError("kz", 7, "not working"),
        QuandleError("kz", 8, "internal error"),
        QuandleError("kz", 9, "port closed error"),
        QuandleError("kz", 9, "port is not open"),
    };
    return (*catalogue)[static_cast<size_t>(which)];
}
