// Caret decoding of any value never grows it, and every value the encoder
// accepts comes back unchanged through a file: written, read with the
// reading rules (trim, quotes) and decoded.

#include "FuzzSupport.h"
#include "platform/ini/Caret.h"
#include "platform/ini/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    QM_FUZZ_CHECK(ini::caretDecode(value).size() <= value.size(), "decoding never grows a value");

    const std::optional<std::string> encoded = ini::caretEncode(value);
    const bool encodable = value.find_first_of(std::string_view("\x1E\0", 2)) == std::string::npos;
    QM_FUZZ_CHECK(encoded.has_value() == encodable, "only 0x00 and 0x1E have no encoding");
    if (!encoded)
        return 0;
    ini::File file(fuzz::putFile("caret.ini", ""));
    QM_FUZZ_CHECK(file.write("S", "K", *encoded), "an encoded value can be written");
    const std::optional<std::string> read = file.read("S", "K", 1u << 20);
    QM_FUZZ_CHECK(read && ini::caretDecode(*read) == value, "an encoded value reads back unchanged");
    return 0;
}
