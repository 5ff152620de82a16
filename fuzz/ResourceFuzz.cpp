// The Res.dll loader and the text filler: any file loads or is refused
// without harm; every text it brings fills with any arguments to a bounded
// length, whatever its widths and precisions.

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "platform/strings/StringTable.h"

namespace {

// Generous: every conversion may take the held width or precision, plus its
// own digits.
size_t bound(const std::string& format, const std::vector<strings::Arg>& args) {
    size_t textArgs = 0;
    for (const auto& arg : args)
        if (auto s = std::get_if<std::string>(&arg))
            textArgs += s->size();
    return format.size() * 1100 + textArgs + 400;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<strings::Arg> args;
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) {
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: args.emplace_back(in.ConsumeRandomLengthString(16)); break;
        case 1: args.emplace_back(in.ConsumeIntegral<int64_t>()); break;
        default: args.emplace_back(in.ConsumeFloatingPoint<double>()); break;
        }
    }
    const std::string file = in.ConsumeRemainingBytesAsString();
    if (strings::loadResourceFile(fuzz::putFile("Res.dll", file)) == strings::LoadResult::Loaded)
        QM_FUZZ_CHECK(file.rfind("QMRES 1", 0) == 0, "only a file with the header line loads");
    // The file's own texts as formats, and the file itself as one.
    for (const auto& [id, builtIn] : strings::builtIn()) {
        const std::string text = strings::get(id);
        if (text != builtIn)
            QM_FUZZ_CHECK(strings::formatText(text, args).size() <= bound(text, args), "a text fills to a bounded length");
    }
    QM_FUZZ_CHECK(strings::formatText(file, args).size() <= bound(file, args), "any format fills to a bounded length");
    strings::unloadResourceFile();
    return 0;
}
