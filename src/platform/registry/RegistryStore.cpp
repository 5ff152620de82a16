#include "platform/registry/RegistryStore.h"

#include "platform/ini/AppProfile.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Directories.h"

namespace registry {

namespace {

std::optional<Value> decode(const std::string& text) {
    if (text.rfind("bin:", 0) == 0) {
        std::vector<uint8_t> bytes;
        if (ini::fromHex(std::string_view(text).substr(4), bytes))
            return bytes;
        return std::nullopt;
    }
    if (text.rfind("sz:", 0) == 0)
        return text.substr(3);
    if (text.rfind("dw:", 0) == 0) {
        uint64_t number = 0;
        for (char c : text.substr(3)) {
            if (c < '0' || c > '9' || number > UINT32_MAX)
                return std::nullopt;
            number = number * 10 + static_cast<uint64_t>(c - '0');
        }
        if (number > UINT32_MAX)
            return std::nullopt;
        return static_cast<uint32_t>(number);
    }
    return std::nullopt;
}

}  // namespace

Store::Store(std::string path) : m_path(std::move(path)) {}

Store& Store::currentUser() {
    static Store* store = new Store(os::windowsDirectory() + "Registry.ini");
    return *store;
}

bool Store::deleteKey(const std::string& key) {
    ini::Batch batch(m_path);
    ini::File file(m_path);
    file.deleteSection(section(key));
    file.deleteSectionsWithPrefix(section(key) + "\\");
    return batch.commit();
}

bool Store::setBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& bytes) {
    return ini::File(m_path).write(section(key), name, "bin:" + ini::toHex(bytes));
}

bool Store::setString(const std::string& key, const std::string& name, const std::string& text) {
    return ini::File(m_path).write(section(key), name, "sz:" + text);
}

std::optional<Value> Store::value(const std::string& key, const std::string& name) const {
    // The type prefix keeps leading blanks of a string; trailing ones are trimmed.
    auto text = ini::File(m_path).read(section(key), name, ini::kProfileLimit);
    return text ? decode(*text) : std::nullopt;
}

std::optional<NamedValue> Store::enumValue(const std::string& key, size_t index) const {
    auto names = ini::File(m_path).keyNames(section(key));
    if (index >= names.size())
        return std::nullopt;
    return NamedValue{names[index], value(key, names[index])};
}

}  // namespace registry
