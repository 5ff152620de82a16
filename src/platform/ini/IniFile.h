#pragma once
// The private-profile engine: byte-oriented INI files as the settings storage,
// the address books, the device files, the language definition, the framework
// profile and the registry store read and write them.
//
// Reading always sees the file on disk. Writing is a read-modify-write under an
// exclusive lock, through a temporary file renamed over the old one, so a
// reader never sees a torn file and two writers never lose each other's keys.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

// Value cuts of the callers.
inline constexpr size_t kStorageLimit = 254;     // settings storage, books, device files
inline constexpr size_t kDefinitionLimit = 253;  // the language definition
inline constexpr size_t kProfileLimit = 4095;    // the framework profile

// Section and key names compare without regard to ASCII case and to blanks and
// tabs around them; the first section, and the first key in it, of a name wins.
class File {
public:
    explicit File(std::string path);

    const std::string& path() const { return m_path; }

    // The cleaned value (blanks and tabs trimmed, one pair of enclosing quotes
    // removed, cut to the limit), or none when the section or key is missing.
    std::optional<std::string> read(std::string_view section, std::string_view key,
                                    size_t limit = kStorageLimit) const;
    // The value as read(), or the default unchanged when missing.
    std::string readOr(std::string_view section, std::string_view key, const std::string& fallback,
                       size_t limit = kStorageLimit) const;

    bool hasSection(std::string_view section) const;
    // Section names in file order, duplicates included.
    std::vector<std::string> sectionNames() const;
    // Key names of the first section of that name, in file order.
    std::vector<std::string> keyNames(std::string_view section) const;

    // Writes the value as it is; refuses CR, LF and NUL (false), and names the
    // line could not be read back by. Creates the file, missing directories and
    // the section as needed. A write changes only the lines it must: the
    // byte-order mark and every other line keep their bytes.
    bool write(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's lines from the first section of that name.
    bool deleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines.
    bool deleteSection(std::string_view section);
    // Removes every section whose name begins with the prefix (case folded).
    bool deleteSectionsWithPrefix(std::string_view prefix);

private:
    std::string m_path;
};

// Groups the writes to one file made on this thread while it lives into one
// read-modify-write at commit(); the result equals writing key by key. Reads
// on this thread see the pending writes. Nested batches on the same file join
// the outer one. A batch that is not committed is committed by its destructor.
class Batch {
public:
    explicit Batch(const std::string& path);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // True when every write reached the disk (always true for a nested batch).
    bool commit();

private:
    std::string m_path;
    bool m_outer = false;
    bool m_done = false;
};

// Told of every write that did not reach the disk: the file and the errno
// value. Returns the handler it replaces.
using WriteFailureHandler = std::function<void(const std::string& path, int error)>;
WriteFailureHandler setWriteFailureHandler(WriteFailureHandler handler);

// Trims blanks and tabs at both ends.
std::string_view trimBlanksAndTabs(std::string_view text);

// The one rule for names: two section or key names name the same thing when
// they are equal after trimming blanks and tabs and folding ASCII case. The
// address books name their entries by it too.
bool namesMatch(std::string_view a, std::string_view b);

}  // namespace ini
