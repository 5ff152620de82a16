/*
 * Translates numeric telephony results into errors with readable texts, using two constant tables.
 * Provider codes go through a binary search over a table sorted by code, and tapiError wraps the
 * text found together with the unchanged code. Disconnect modes go through a plain scan of a
 * second table, which also gives each mode a small code of its own. An unknown provider code still
 * yields an error with a general text, while an unknown mode yields no error at all.
 */
#include "port/KZTapiErrors.h"

#include <algorithm>
#include <iterator>

#include "platform/telephony/Telephony.h"

namespace {

// One row of the provider table. The code is unsigned so that the rows sort in the order in which
// they are written, from 0x80000001 upwards.
struct Text {
    uint32_t code;
    const char* text;
};

// In order of the code: every LINEERR from 0x80000001 to 0x80000056 but 04 and 31.
constexpr Text kTexts[] = {
    {0x80000001, "Allocated"},
    {0x80000002, "Bad Device ID"},
    {0x80000003, "Bearer Mode Unavailable"},
    {0x80000005, "Call Unavailable"},
    {0x80000006, "Completion Overrun"},
    {0x80000007, "Conference Full"},
    {0x80000008, "Dial Billing"},
    {0x80000009, "Dial Dialtone"},
    {0x8000000A, "Dial Prompt"},
    {0x8000000B, "Dial Quiet"},
    {0x8000000C, "Incompatible API Version"},
    {0x8000000D, "Incompatible EXT Version"},
    {0x8000000E, "ini-File Corrupt"},
    {0x8000000F, "In Use"},
    {0x80000010, "Invalid Address"},
    {0x80000011, "Invalid Address ID"},
    {0x80000012, "Invalid Address Mode"},
    {0x80000013, "Invalid Address State"},
    {0x80000014, "Invalid AppHandle"},
    {0x80000015, "Invalid AppName"},
    {0x80000016, "Invalid Bearer Mode"},
    {0x80000017, "Invalid Call Completion Mode"},
    {0x80000018, "Invalid Call Handle"},
    {0x80000019, "Invalid Call Parameters"},
    {0x8000001A, "Invalid Call Privilege"},
    {0x8000001B, "Invalid Call Select"},
    {0x8000001C, "Invalid Call State"},
    {0x8000001D, "Invalid Call State List"},
    {0x8000001E, "Invalid Card"},
    {0x8000001F, "Invalid Completion ID"},
    {0x80000020, "Invalid Conference Call Handle"},
    {0x80000021, "Invalid Consult Call Handle"},
    {0x80000022, "Invalid Country Code"},
    {0x80000023, "Invalid Device Class"},
    {0x80000024, "Invalid Device Handle"},
    {0x80000025, "Invalid Dial Parameters"},
    {0x80000026, "Invalid Digit List"},
    {0x80000027, "Invalid Digit Mode"},
    {0x80000028, "Invalid Digits"},
    {0x80000029, "Invalid Ext Version"},
    {0x8000002A, "Invalid Group ID"},
    {0x8000002B, "Invalid Line Handle"},
    {0x8000002C, "Invalid Line State"},
    {0x8000002D, "Invalid Location"},
    {0x8000002E, "Invalid Media List"},
    {0x8000002F, "Invalid Media Mode"},
    {0x80000030, "Invalid Message ID"},
    {0x80000032, "Invalid Param"},
    {0x80000033, "Invalid Park ID"},
    {0x80000034, "Invalid Park Mode"},
    {0x80000035, "Invalid Pointer"},
    {0x80000036, "Invalid Priv Select"},
    {0x80000037, "Invalid Rate"},
    {0x80000038, "Invalid Request Mode"},
    {0x80000039, "Invalid Terminal ID"},
    {0x8000003A, "Invalid Terminal Mode"},
    {0x8000003B, "Invalid Timeout"},
    {0x8000003C, "Invalid Tone"},
    {0x8000003D, "Invalid Tone List"},
    {0x8000003E, "Invalid Tone Mode"},
    {0x8000003F, "Invalid Transfer Mode"},
    {0x80000040, "Line Mapper Failed"},
    {0x80000041, "No Conference"},
    {0x80000042, "No Device"},
    {0x80000043, "No Driver"},
    {0x80000044, "No Memory"},
    {0x80000045, "No Request"},
    {0x80000046, "Not Owner"},
    {0x80000047, "Not Registered"},
    {0x80000048, "Operation Failed"},
    {0x80000049, "Operation Unavailable"},
    {0x8000004A, "Rate Unavailable"},
    {0x8000004B, "Resource Unavailable"},
    {0x8000004C, "Request Overrun"},
    {0x8000004D, "Structure Too Small"},
    {0x8000004E, "Target Not Found"},
    {0x8000004F, "Target Self"},
    {0x80000050, "Uninitialized"},
    {0x80000051, "User Info Too Big"},
    {0x80000052, "Re Init"},
    {0x80000053, "Address Blocked"},
    {0x80000054, "Billing Rejected"},
    {0x80000055, "Invalid Feature"},
    {0x80000056, "No Multiple Instance"},
};
// 0x56 is 86 codes, less the two gaps, which makes 84. This catches a lost or doubled row but not
// a row out of order, which would break the binary search.
static_assert(std::size(kTexts) == 84);

// Pairs a provider's disconnect mode with the error reported for it. The mode is just the search
// key; callers see the code and the text.
struct Reason {
    uint32_t mode;
    int32_t code;
    const char* text;
};

// The order of the rows is free, as the search tries them one by one. The codes 1 to 13 are
// written out, so moving a row does not change what is reported.
constexpr Reason kReasons[] = {
    {tel::LINEDISCONNECTMODE_NORMAL, 1, "normal disconnect request by remote party"},
    {tel::LINEDISCONNECTMODE_UNKNOWN, 2, "unknown disconnect reason"},
    {tel::LINEDISCONNECTMODE_REJECT, 3, "the remote user has rejected the call"},
    {tel::LINEDISCONNECTMODE_PICKUP, 4, "the call was picked up from elsewhere"},
    {tel::LINEDISCONNECTMODE_FORWARDED, 5, "the call was forwarded by the switch"},
    {tel::LINEDISCONNECTMODE_BUSY, 6, "the remote user's station is busy"},
    {tel::LINEDISCONNECTMODE_NOANSWER, 7, "the remote user's station does not answer"},
    {tel::LINEDISCONNECTMODE_NODIALTONE, 8, "no dialtone detected"},
    {tel::LINEDISCONNECTMODE_BADADDRESS, 9, "the destination address is invalid"},
    {tel::LINEDISCONNECTMODE_UNREACHABLE, 10, "the remote user could no be reached"},
    {tel::LINEDISCONNECTMODE_CONGESTION, 11, "the network is congested"},
    {tel::LINEDISCONNECTMODE_INCOMPATIBLE, 12,
     "the remote user's station is incompatible for the type of call requested"},
    {tel::LINEDISCONNECTMODE_UNAVAIL, 13, "the reason for the disconnect is unavailable and will not become known later"},
};

}  // namespace

std::string KZTapiErrorText(int32_t code) {
    // The codes arrive as negative numbers: -2147483643 becomes 0x80000005, which finds "Call
    // Unavailable". Without the cast the comparison with the table would mix signed and unsigned
    // values.
    const auto wanted = static_cast<uint32_t>(code);
    const auto found = std::lower_bound(std::begin(kTexts), std::end(kTexts), wanted,
                                        [](const Text& t, uint32_t c) { return t.code < c; });
    // lower_bound gives the first row not below the code, so equality must still be checked:
    // 0x80000004 lands on the row of 0x80000005 and 0 on the first row, and both give the unknown
    // text. A code above 0x80000056 gives the end, which must be ruled out before the row is read.
    return found != std::end(kTexts) && found->code == wanted ? found->text : "Unknown Error Code";
}

// The code is not tested for success: 0 would also make a "tapi" error, with the unknown text.
// Callers call this once they know that the result is a failure.
QuandleError tapiError(int32_t code) { return QuandleError("tapi", code, KZTapiErrorText(code)); }

std::optional<QuandleError> disconnectReason(uint32_t mode) {
    // The mode must equal a row's mode exactly, so a value that combines several mode bits matches
    // no row that stands for one of them. LINEDISCONNECTMODE_BUSY, for example, gives ("kztapi",
    // 6, "the remote user's station is busy").
    for (const Reason& reason : kReasons)
        if (reason.mode == mode)
            return QuandleError("kztapi", reason.code, reason.text);
    return std::nullopt;
}
