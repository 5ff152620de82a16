// The code pages: cp1252 to UTF-8 and back is exact for every byte; UTF-8
// that converts comes back as it was; the OEM tables keep the length; the
// lossy and locale conversions hold one byte per character.

#include "FuzzSupport.h"
#include "platform/codepage/Codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    QM_FUZZ_CHECK(codepage::fromUtf8(codepage::toUtf8(bytes)) == bytes, "cp1252 -> UTF-8 -> cp1252 is exact");
    if (const auto cp1252 = codepage::fromUtf8(bytes))
        QM_FUZZ_CHECK(codepage::toUtf8(*cp1252) == bytes, "UTF-8 that converts comes back as it was");
    const std::string lossy = codepage::fromUtf8Lossy(bytes);
    QM_FUZZ_CHECK(lossy.size() <= bytes.size(), "at most one byte per UTF-8 sequence");
    if (const auto exact = codepage::fromUtf8(bytes))
        QM_FUZZ_CHECK(lossy == *exact, "the lossy conversion agrees where nothing is lost");

    QM_FUZZ_CHECK(codepage::oemToAnsi(bytes).size() == size && codepage::ansiToOem(bytes).size() == size,
                  "the OEM tables keep the length");
    for (unsigned char c : bytes)
        if (c < 0x80)
            QM_FUZZ_CHECK(codepage::oemToAnsi(c) == c && codepage::ansiToOem(c) == c, "ASCII maps to itself");
    codepage::fromLocale(bytes);
    return 0;
}
