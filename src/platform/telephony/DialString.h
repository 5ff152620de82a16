#pragma once
// What of a number may reach a modem's dial command: digits, '*', '#', and
// the dial modifiers ',' (pause), 'W' (wait for a dial tone), '@' (wait for
// quiet), '!' (flash), 'P' and 'T' (pulse, tone). Anything else, above all ';',
// CR, LF and '+', could end the command or start another one.

#include <string>
#include <string_view>

namespace tel {

bool isDialCharacter(char c);
// The dial characters of the text, in order; lower-case modifiers become
// upper-case.
std::string reduceToDialCharacters(std::string_view text);

}  // namespace tel
