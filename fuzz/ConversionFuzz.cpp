// The character conversion table: any "CommConversion.cnv" loads; converting
// keeps the length and maps each byte by its entry; a saved table loads back
// the same, whether saved over the file it came from or into a new one.

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "comm/CharConvSettings.h"
#include "config/ConfigStorage.h"
#include "platform/ini/IniFile.h"

namespace {

std::array<uint8_t, 256> tableOf(const CCharConvSettings& table) {
    std::array<uint8_t, 256> entries{};
    for (int code = 0; code < 256; ++code)
        entries[static_cast<size_t>(code)] = table.GetEntry(static_cast<uint8_t>(code));
    return entries;
}

std::array<uint8_t, 256> loaded(const std::string& fileName) {
    CCharConvSettings table;
    CConfigStorage storage(fuzz::scratchDir(), fileName);
    CConfigSection section(&storage, "CommToAnsi", &table);
    section.Load();
    return tableOf(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string text = in.ConsumeRandomLengthString(64);
    fuzz::putFile("CommConversion.cnv", in.ConsumeRemainingBytesAsString());
    fuzz::putFile("fresh.cnv", "");

    CCharConvSettings table;
    CConfigStorage storage(fuzz::scratchDir(), "CommConversion.cnv");
    CConfigSection section(&storage, "CommToAnsi", &table);
    section.Load();
    std::string converted = text;
    table.Convert(converted);
    QM_FUZZ_CHECK(converted.size() == text.size(), "converting keeps the length");
    for (size_t i = 0; i < text.size(); ++i)
        QM_FUZZ_CHECK(static_cast<uint8_t>(converted[i]) == table.GetEntry(static_cast<uint8_t>(text[i])),
                      "each byte maps by its entry");

    const auto entries = tableOf(table);
    CConfigStorage fresh(fuzz::scratchDir(), "fresh.cnv");
    CConfigSection freshSection(&fresh, "CommToAnsi", &table);
    // Saved as the program saves a settings section: in one batch.
    if (ini::Batch batch(fresh.GetPath()); freshSection.Save() && batch.commit())
        QM_FUZZ_CHECK(loaded("fresh.cnv") == entries, "a table saved into a new file loads back the same");
    if (ini::Batch batch(storage.GetPath()); section.Save() && batch.commit())
        QM_FUZZ_CHECK(loaded("CommConversion.cnv") == entries, "a table saved over its file loads back the same");
    return 0;
}
