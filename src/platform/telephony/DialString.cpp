/*
 * Keeps of a phone number only what a dial command may carry, character by character.
 */
#include "platform/telephony/DialString.h"

#include "platform/codepage/AsciiCase.h"

namespace tel {

bool isDialCharacter(char c) {
    if (c >= '0' && c <= '9')
        return true;
    switch (codepage::upperAscii(c)) {
    case '*':
    case '#':
    case ',':
    case 'W':
    case '@':
    case '!':
    case 'P':
    case 'T': return true;
    default: return false;
    }
}

// "(030) 12-34w;" becomes "0301234W", and a text without dial characters becomes empty.
std::string reduceToDialCharacters(std::string_view text) {
    std::string dial;
    for (char c : text)
        if (isDialCharacter(c))
            dial += codepage::upperAscii(c);
    return dial;
}

}  // namespace tel
