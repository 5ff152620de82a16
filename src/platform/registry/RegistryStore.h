#pragma once
// The current user's registry, as far as the program uses it (the saved
// workspaces): a file "Registry.ini" in the Windows directory. Each key is a
// section named by its full path ("HKCU\Software\..."); each value a line
// "name=bin:<hex>", "name=sz:<text>" or "name=dw:<decimal>". Values
// enumerate in the order they were first written.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace registry {

using Value = std::variant<std::vector<uint8_t>, std::string, uint32_t>;

struct NamedValue {
    std::string name;
    // None for a value whose text is none of the three forms.
    std::optional<Value> value;
};

class Store {
public:
    explicit Store(std::string path);

    // <Windows directory>/Registry.ini, keys under "HKCU\".
    static Store& currentUser();

    const std::string& path() const { return m_path; }

    // Removes the key and every key below it.
    bool deleteKey(const std::string& key);

    bool setBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& bytes);
    bool setString(const std::string& key, const std::string& name, const std::string& text);

    std::optional<Value> value(const std::string& key, const std::string& name) const;
    // The value at an index of the key's value order; none past the last. An
    // unreadable value still has its place: its name comes without a value.
    std::optional<NamedValue> enumValue(const std::string& key, size_t index) const;

private:
    std::string section(const std::string& key) const { return m_root + key; }

    std::string m_path;
    std::string m_root = "HKCU\\";
};

}  // namespace registry
