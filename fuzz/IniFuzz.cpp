// The INI engine against a simple model. Starting from any file, a series of
// writes and deletes is applied key by key to one copy and in one batch to
// another. Every write the rules allow succeeds and reads back cleaned as the
// reading rules say; a deleted key or section is gone; a write changes the
// bytes of one place only; both copies end with the same bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <optional>

#include "FuzzSupport.h"
#include "platform/codepage/AsciiCase.h"
#include "platform/ini/IniFile.h"

namespace {

struct Op {
    enum Kind { Write, DeleteKey, DeleteSection, DeletePrefix } kind;
    std::string section, key, value;
};

std::string pickName(FuzzedDataProvider& in) {
    static const char* const kNames[] = {"A", "a", " A", "A\t", "S", "s ", " ", "[x", "x]", ";c", "k=", "\xEF\xBB\xBF"};
    if (in.ConsumeBool())
        return kNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kNames) - 1)];
    return in.ConsumeRandomLengthString(6);
}

std::string normal(std::string_view name) { return codepage::toUpperAscii(ini::trimBlanksAndTabs(name)); }

bool holdsBreak(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// The model of the rules a write must follow.
bool writeAllowed(const Op& op) {
    const std::string_view key = ini::trimBlanksAndTabs(op.key);
    return !op.section.empty() && !op.key.empty() && !holdsBreak(op.section) && !holdsBreak(op.key) &&
           !holdsBreak(op.value) && op.key.find('=') == std::string::npos && op.section.find(']') == std::string::npos &&
           (key.empty() || (key.front() != '[' && key.front() != ';'));
}

std::string cleaned(std::string_view value) {
    value = ini::trimBlanksAndTabs(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string readAll(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string out;
    if (!f)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    std::fclose(f);
    return out;
}

// What differs between the two texts lies in one place: nothing was taken
// away, or the change stays inside one line.
bool changedInOnePlace(const std::string& before, const std::string& after) {
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::string_view removed = std::string_view(before).substr(prefix, before.size() - prefix - suffix);
    const std::string_view added = std::string_view(after).substr(prefix, after.size() - prefix - suffix);
    return removed.empty() || (removed.find('\n') == std::string_view::npos && added.find('\n') == std::string_view::npos);
}

bool submit(ini::File& file, const Op& op) {
    switch (op.kind) {
    case Op::Write: return file.write(op.section, op.key, op.value);
    case Op::DeleteKey: return file.deleteKey(op.section, op.key);
    case Op::DeleteSection: return file.deleteSection(op.section);
    case Op::DeletePrefix: return file.deleteSectionsWithPrefix(op.section);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string start = in.ConsumeRandomLengthString(1024);
    std::vector<Op> ops;
    while (in.remaining_bytes() > 0 && ops.size() < 16) {
        Op op{static_cast<Op::Kind>(in.ConsumeIntegralInRange<int>(0, 3)), pickName(in), pickName(in), {}};
        if (op.kind == Op::Write)
            op.value = in.ConsumeRandomLengthString(12);
        ops.push_back(std::move(op));
    }

    ini::File keyByKey(fuzz::putFile("key.ini", start));
    ini::File batched(fuzz::putFile("batch.ini", start));
    // Normalized section and key -> the value a read must give (none: gone).
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> model;
    {
        ini::Batch batch(batched.path());
        for (const Op& op : ops) {
            const std::string before = readAll(keyByKey.path());
            const bool done = submit(keyByKey, op);
            QM_FUZZ_CHECK(submit(batched, op) == done, "a batched change reports as key by key");
            const std::string after = readAll(keyByKey.path());
            const std::string section = normal(op.section);
            switch (op.kind) {
            case Op::Write:
                QM_FUZZ_CHECK(done == writeAllowed(op), "a write succeeds exactly when the rules allow it");
                if (done) {
                    model[{section, normal(op.key)}] = cleaned(op.value);
                    QM_FUZZ_CHECK(changedInOnePlace(before, after), "a write changes one place");
                } else {
                    QM_FUZZ_CHECK(before == after, "a refused write changes nothing");
                }
                break;
            case Op::DeleteKey:
                if (done)
                    model[{section, normal(op.key)}] = std::nullopt;
                break;
            case Op::DeleteSection:
            case Op::DeletePrefix:
                if (!done)
                    break;
                for (auto& [name, value] : model) {
                    const std::string prefix = codepage::toUpperAscii(op.section);
                    if (op.kind == Op::DeleteSection ? name.first == section : name.first.starts_with(prefix))
                        value = std::nullopt;
                }
                if (op.kind == Op::DeleteSection)
                    QM_FUZZ_CHECK(!keyByKey.hasSection(op.section), "a deleted section is gone");
                break;
            }
            for (const auto& [name, value] : model) {
                const auto read = keyByKey.read(name.first, name.second, ini::kProfileLimit);
                QM_FUZZ_CHECK(read == value, "[" + name.first + "] " + name.second + " reads back as written");
                QM_FUZZ_CHECK(batched.read(name.first, name.second, ini::kProfileLimit) == read,
                              "reads inside the batch see what key-by-key writes wrote");
            }
            QM_FUZZ_CHECK(batched.sectionNames() == keyByKey.sectionNames(), "the batch lists the same sections");
        }
        QM_FUZZ_CHECK(batch.commit(), "the batch is written");
    }
    QM_FUZZ_CHECK(readAll(batched.path()) == readAll(keyByKey.path()), "batch and key-by-key writes give the same bytes");
    return 0;
}
