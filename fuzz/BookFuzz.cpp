// Address books: any book file loads; storing or removing an entry changes
// that entry only: after a restart every other entry has its section and
// values as before, and a stored entry is found with its values.

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <tuple>

#include "FuzzSupport.h"
#include "config/SectionArchive.h"
#include "config/Settings.h"

namespace {

class CEntrySettings : public CSettings {
    QM_DECLARE_CLASS(CEntrySettings)
public:
    int32_t value = 0;

    bool Save(CConfigSection& section) override {
        return CSettings::Save(section) && section.WriteInt("Value", value);
    }
    bool Load(CConfigSection& section) override {
        CSettings::Load(section);
        value = section.ReadInt("Value", value);
        return true;
    }
    bool CopyFrom(const CSettings* other) override {
        if (!CSettings::CopyFrom(other))
            return false;
        value = static_cast<const CEntrySettings*>(other)->value;
        return true;
    }
};
QM_IMPLEMENT_CLASS(CEntrySettings, CSettings, true, 0)

using Entries = std::map<std::string, std::pair<std::string, int32_t>>;  // section -> Description, Value

Entries entriesOf(const CSectionArchive& book) {
    Entries entries;
    for (const CConfigSection* s : book.GetSections()) {
        const auto* settings = static_cast<const CEntrySettings*>(s->GetSettings());
        entries[s->GetName()] = {settings->GetDescription(), settings->value};
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool removing = in.ConsumeBool();
    CEntrySettings values;
    values.SetDescription(in.ConsumeRandomLengthString(20));
    values.value = in.ConsumeIntegral<int32_t>();
    fuzz::putFile("book.ini", in.ConsumeRemainingBytesAsString());

    Entries before;
    std::string touched;  // the section of the entry stored or removed
    bool done = false;
    {
        CSectionArchive book(fuzz::scratchDir(), "book.ini", QM_RUNTIME_CLASS(CEntrySettings));
        before = entriesOf(book);
        QM_FUZZ_CHECK(before.size() == book.GetSections().size(), "each entry has a section of its own");
        CConfigSection prototype(nullptr, "", &values);
        const CConfigSection* found = book.FindEntry(values.GetDescription());
        if (found)
            touched = found->GetName();
        done = removing ? book.RemoveEntry(&prototype) : book.AddEntry(&prototype);
        if (!found && done && !removing)
            touched = book.GetSections().back()->GetName();
    }
    CSectionArchive reread(fuzz::scratchDir(), "book.ini", QM_RUNTIME_CLASS(CEntrySettings));
    const Entries after = entriesOf(reread);
    for (const auto& [section, entry] : before) {
        if (section == touched && done)
            continue;
        auto it = after.find(section);
        QM_FUZZ_CHECK(it != after.end() && it->second == entry, "[" + section + "] keeps its values");
    }
    if (!done || touched.empty())
        return 0;
    auto it = after.find(touched);
    if (removing) {
        QM_FUZZ_CHECK(it == after.end(), "a removed entry is gone");
    } else {
        QM_FUZZ_CHECK(it != after.end() && it->second == std::make_pair(values.GetDescription(), values.value),
                      "a stored entry comes back with its values");
        QM_FUZZ_CHECK(after.size() == before.size() + (before.count(touched) ? 0 : 1), "one entry more at most");
    }
    return 0;
}
