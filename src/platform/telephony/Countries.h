#pragma once
// The built-in country table: ITU calling codes with the country names. A
// country's id is its calling code where the code is its own; countries that
// share a code (the North American plan, +7) get ids above 1000.

#include <cstdint>
#include <span>

namespace tel {

struct Country {
    uint32_t id;
    uint32_t code;
    const char* name;
};

// In order of the names.
std::span<const Country> countries();
const Country* findCountry(uint32_t id);

}  // namespace tel
