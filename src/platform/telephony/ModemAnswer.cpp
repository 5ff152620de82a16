/*
 * Trims one modem line, raises it to upper case and maps it by its text to what it means for the
 * call, with a disconnect mode where the call has ended.
 */
#include "platform/telephony/ModemAnswer.h"

#include <string>

#include "platform/codepage/AsciiCase.h"
#include "platform/telephony/Telephony.h"

namespace tel {

ModemAnswer classifyAnswer(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    const std::string text = codepage::toUpperAscii(line);
    const auto ended = [](uint32_t mode) { return ModemAnswer{AnswerKind::Ended, mode}; };
    if (text == "OK")
        return {AnswerKind::Ok};
    // The blank or slash keeps longer words out: "CONNECT 9600" matches, "CONNECTED" falls through
    // to Other.
    if (text == "CONNECT" || text.rfind("CONNECT ", 0) == 0 || text.rfind("CONNECT/", 0) == 0)
        return {AnswerKind::Connect};
    if (text == "RINGING")
        return {AnswerKind::Ringing};
    if (text == "BUSY")
        return ended(LINEDISCONNECTMODE_BUSY);
    if (text == "NO DIALTONE" || text == "NO DIAL TONE")
        return ended(LINEDISCONNECTMODE_NODIALTONE);
    if (text == "NO ANSWER")
        return ended(LINEDISCONNECTMODE_NOANSWER);
    if (text == "NO CARRIER")
        return ended(LINEDISCONNECTMODE_UNAVAIL);
    if (text == "ERROR")
        return ended(LINEDISCONNECTMODE_BADADDRESS);
    // An echoed command such as "ATZ" ends up here as Other with mode 0.
    return {};
}

}  // namespace tel
