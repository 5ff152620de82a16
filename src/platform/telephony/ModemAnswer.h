#pragma once
// What a Hayes modem's answer line means for a call being placed.

#include <cstdint>
#include <string_view>

namespace tel {

enum class AnswerKind {
    Other,    // an echo, an information text: nothing changes
    Ok,
    Connect,  // CONNECT, with or without a rate
    Ringing,  // the far end rings
    Ended,    // the call cannot be made; see disconnectMode
};

struct ModemAnswer {
    AnswerKind kind = AnswerKind::Other;
    uint32_t disconnectMode = 0;  // LINEDISCONNECTMODE_* of Ended
};

// One line without its line end; letter case and blanks around it do not count.
ModemAnswer classifyAnswer(std::string_view line);

}  // namespace tel
