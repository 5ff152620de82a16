// What a modem answers and what is dialled. Every line of the answer stream
// (ended by CR or LF, as the provider reads them) has one meaning, and a call
// can only end with a known reason; whatever the number and the location's
// prefixes hold, only dial characters reach the dial command.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "FuzzSupport.h"
#include "platform/telephony/AddressTranslation.h"
#include "platform/telephony/DialString.h"
#include "platform/telephony/ModemAnswer.h"
#include "platform/telephony/Telephony.h"

namespace {

bool onlyDialCharacters(const std::string& text) {
    for (char c : text)
        if (!tel::isDialCharacter(c))
            return false;
    return true;
}

bool isReason(uint32_t mode) {
    switch (mode) {
    case tel::LINEDISCONNECTMODE_BUSY:
    case tel::LINEDISCONNECTMODE_NODIALTONE:
    case tel::LINEDISCONNECTMODE_NOANSWER:
    case tel::LINEDISCONNECTMODE_UNAVAIL:
    case tel::LINEDISCONNECTMODE_BADADDRESS: return true;
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    tel::Location here;
    here.countryId = input.ConsumeIntegralInRange<uint32_t>(0, 1100);
    here.areaCode = input.ConsumeRandomLengthString(12);
    here.outsideLine = input.ConsumeRandomLengthString(12);
    here.longDistance = input.ConsumeRandomLengthString(6);
    here.international = input.ConsumeRandomLengthString(6);
    here.cancelCallWaiting = input.ConsumeRandomLengthString(8);
    const bool cancelCallWaiting = input.ConsumeBool();
    const std::string rest = input.ConsumeRemainingBytesAsString();

    size_t start = 0;
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find_first_of("\r\n", start), rest.size());
        const tel::ModemAnswer answer = tel::classifyAnswer(std::string_view(rest).substr(start, end - start));
        if (answer.kind == tel::AnswerKind::Ended)
            QM_FUZZ_CHECK(isReason(answer.disconnectMode), "a call ends with a known reason");
        else
            QM_FUZZ_CHECK(answer.disconnectMode == 0, "only an end carries a reason");
        start = end + 1;
    }

    QM_FUZZ_CHECK(onlyDialCharacters(tel::reduceToDialCharacters(rest)), "the reduced number is dial characters");
    if (const std::optional<tel::TranslatedAddress> translated = tel::translateAddress(rest, here, cancelCallWaiting)) {
        QM_FUZZ_CHECK(!translated->dialable.empty(), "a translated number is dialled");
        QM_FUZZ_CHECK(onlyDialCharacters(translated->dialable), "a translated number is dial characters");
    }
    return 0;
}
