/*
 * Turns a written phone number into the characters to dial from a given location. A leading '+'
 * sends the text through parseCanonical, which splits it into country code, area and number, and
 * the location then decides which prefixes are needed; other text is only checked and reduced.
 * Both paths meet at the end, where the outside-line and call-waiting codes go in front. A text
 * that cannot be read gives no result instead of a partial one.
 */
#include "platform/telephony/AddressTranslation.h"

#include "platform/telephony/Countries.h"
#include "platform/telephony/DialString.h"

namespace tel {

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '-' || c == '/' || c == '.'; }

// The dial characters of a number part; none when it holds anything else.
std::optional<std::string> dialPart(std::string_view text) {
    for (char c : text)
        if (!isDialCharacter(c) && !isSeparator(c))
            return std::nullopt;
    return reduceToDialCharacters(text);
}

struct Canonical {
    uint32_t countryCode = 0;
    std::string area;
    std::string number;
};

// "+CC (AREA) NUMBER" or "+CC NUMBER".
std::optional<Canonical> parseCanonical(std::string_view text) {
    text.remove_prefix(1);  // '+'
    // Counts the blanks after '+' first and is then reused for the digits of the country code.
    size_t digits = 0;
    while (digits < text.size() && text[digits] == ' ')
        ++digits;
    text.remove_prefix(digits);
    digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 4)
        return std::nullopt;
    Canonical canonical;
    for (char c : text.substr(0, digits))
        canonical.countryCode = canonical.countryCode * 10 + static_cast<uint32_t>(c - '0');
    text.remove_prefix(digits);
    const size_t open = text.find('(');
    if (open != std::string_view::npos) {
        const size_t close = text.find(')', open);
        // Only blanks may stand between the country code and '(', and an opened bracket must be
        // closed.
        if (close == std::string_view::npos || text.substr(0, open).find_first_not_of(' ') != std::string_view::npos)
            return std::nullopt;
        const std::optional<std::string> area = dialPart(text.substr(open + 1, close - open - 1));
        if (!area)
            return std::nullopt;
        canonical.area = *area;
        text.remove_prefix(close + 1);
    }
    const std::optional<std::string> number = dialPart(text);
    // A missing number is refused here, while empty brackets pass and count as no area.
    if (!number || number->empty())
        return std::nullopt;
    canonical.number = *number;
    return canonical;
}

// Several countries can share one code. The entry whose id equals the code is preferred, then the
// first in list order; 0 when none has the code.
uint32_t countryIdOfCode(uint32_t code) {
    for (const Country& country : countries())
        if (country.code == code && country.id == code)
            return country.id;
    for (const Country& country : countries())
        if (country.code == code)
            return country.id;
    return 0;
}

}  // namespace

std::optional<TranslatedAddress> translateAddress(std::string_view address, const Location& here,
                                                  bool cancelCallWaiting) {
    while (!address.empty() && (address.front() == ' ' || address.front() == '\t'))
        address.remove_prefix(1);
    TranslatedAddress translated;
    std::string digits;
    if (!address.empty() && address.front() == '+') {
        const std::optional<Canonical> canonical = parseCanonical(address);
        if (!canonical)
            return std::nullopt;
        const Country* home = findCountry(here.countryId);
        const std::string homeArea = reduceToDialCharacters(here.areaCode);
        // From area 425 in a country with code 1 and the long-distance prefix "1", "+1 (206)
        // 555-0100" gives "12065550100"; from area 206 it gives "5550100". A location whose
        // country is not found takes the international branch.
        if (home && home->code == canonical->countryCode)
            digits = canonical->area == homeArea || canonical->area.empty()
                         ? canonical->number
                         : reduceToDialCharacters(here.longDistance) + canonical->area + canonical->number;
        else
            digits = reduceToDialCharacters(here.international) + std::to_string(canonical->countryCode) +
                     canonical->area + canonical->number;
        translated.destinationCountryId = countryIdOfCode(canonical->countryCode);
    } else {
        const std::optional<std::string> number = dialPart(address);
        if (!number || number->empty())
            return std::nullopt;
        digits = *number;
    }
    std::string prefix = reduceToDialCharacters(here.outsideLine);
    if (cancelCallWaiting)
        prefix = reduceToDialCharacters(here.cancelCallWaiting) + prefix;
    translated.dialable = prefix + digits;
    translated.displayable = translated.dialable;
    return translated;
}

}  // namespace tel
