/*
 * Checks an archive that keeps settings objects as sections of one INI file, each section becoming
 * an entry with a settings object of the class given to the constructor. Tests write the file by
 * hand, open an archive on it, add or remove entries through a prototype section, and then read
 * the file again through a new archive or a plain storage to see what was really stored. Two names
 * matter: the Description, by which entries are found regardless of case, and the section name,
 * which is the entry's place in the file. The two can differ, and many cases here turn on that.
 */
#include "config/SectionArchive.h"

#include <gtest/gtest.h>

#include "TestSettings.h"
#include "fixtures/TempDir.h"

namespace {

using fixtures::TempDir;

// Joins section name and Description as name=Description in list order, so one comparison catches
// a wrong name, text or order. It relies on every entry having settings.
std::vector<std::string> descriptions(const CSectionArchive& archive) {
    std::vector<std::string> out;
    for (const CConfigSection* s : archive.GetSections())
        out.push_back(s->GetName() + "=" + s->GetSettings()->GetDescription());
    return out;
}

TEST(SectionArchive, ListsTheSectionsTheIniEngineFinds) {
    // Headers are read leniently: blanks around the bracket or the name, and text after the
    // closing bracket, do not matter. [ a ] is therefore the same name as [A], and the first one
    // found wins.
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> entries;
    } cases[] = {
        {"plain entries", "[A]\r\nDescription=Alpha\r\n[B]\r\nDescription=Beta\r\n", {"A=Alpha", "B=Beta"}},
        {"a section without Description is named by its section", "[A]\r\nValue=1\r\n", {"A=A"}},
        {"a leading blank", "[A]\r\n [C]\r\nDescription=x\r\n[B]\r\n", {"A=A", "C=x", "B=B"}},
        {"text after the bracket", "[Plant] ;old\r\nDescription=Plant\r\n", {"Plant=Plant"}},
        {"two closing brackets", "[A]]\r\n", {"A=A"}},
        {"a name found twice is one entry", "[A]\r\nDescription=first\r\n[ a ]\r\nDescription=second\r\n", {"A=first"}},
        {"an empty name names nothing", "[]\r\n[ ]\r\n", {}},
        {"no line end at the end", "[A]", {"A=A"}},
        {"a long line is one line", std::string(298, 'x') + "[P]\r\n", {}},
    };
    // In the last row [P] comes after 298 other characters. A reader that took long lines in
    // pieces could see it at the start of a piece and list a section P that does not exist.
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("book.ini", c.file);
        CSectionArchive archive(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
        EXPECT_EQ(descriptions(archive), c.entries) << c.name;
    }
}

TEST(SectionArchive, MissingFileOrForeignClassGiveAnEmptyBook) {
    TempDir dir;
    CSectionArchive missing(dir.path(), "none.ini", QM_RUNTIME_CLASS(CTestSettings));
    EXPECT_TRUE(missing.GetSections().empty());
    dir.write("book.ini", "[A]\r\n");
    // The file does hold a section here, so the empty list comes from the class, which is not a
    // settings class. It is not kept, and loading again fails too.
    CSectionArchive foreign(dir.path(), "book.ini", QM_RUNTIME_CLASS(CConfigSection));
    EXPECT_TRUE(foreign.GetSections().empty());
    EXPECT_EQ(foreign.GetSettingsClass(), nullptr);
    EXPECT_FALSE(foreign.LoadEntries());
}

TEST(SectionArchive, StoresReplacesAndRemovesEntries) {
    TempDir dir;
    dir.write("book.ini", "[Station]\r\nDescription=Station\r\nValue=1\r\n[Other]\r\nDescription=Other\r\n");
    CSectionArchive archive(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
    ASSERT_EQ(archive.GetSections().size(), 2u);
    // The cast holds because the archive creates its entries from the class passed to its
    // constructor.
    EXPECT_EQ(static_cast<CTestSettings*>(archive.FindEntry("STATION")->GetSettings())->GetValue(), 1);
    EXPECT_EQ(archive.FindEntry(""), nullptr);

    CTestSettings values;
    values.SetDescription("STATION");
    values.SetValue(2);
    // The prototype needs no storage, and its own name does not decide anything: it stays STATION
    // below while the entry is stored under New one. What counts is the Description in its
    // settings.
    CConfigSection prototype(nullptr, "STATION", &values);
    ASSERT_TRUE(archive.AddEntry(&prototype));
    EXPECT_EQ(archive.GetSections().size(), 2u) << "the Description differs only in case: replaced";
    // The section keeps its old name Station; just the values inside change. A new storage object
    // reads them from the file and not from the archive's memory.
    EXPECT_EQ(CConfigStorage(dir.path(), "book.ini").ReadInt("Station", "Value", 0), 2);
    EXPECT_EQ(CConfigStorage(dir.path(), "book.ini").ReadString("Station", "Description", ""), "STATION");

    values.SetDescription("New one");
    ASSERT_TRUE(archive.AddEntry(&prototype));
    ASSERT_EQ(archive.GetSections().size(), 3u);
    // Because of the copy, the changes made to values further down do not reach the stored entry.
    EXPECT_NE(archive.FindEntry("new ONE")->GetSettings(), &values) << "the book keeps a copy";
    EXPECT_EQ(CConfigStorage(dir.path(), "book.ini").ReadInt("New one", "Value", 0), 2);

    // Without a Description there is nothing to file the entry under.
    values.SetDescription("");
    EXPECT_FALSE(archive.AddEntry(&prototype));
    EXPECT_FALSE(archive.AddEntry(nullptr));

    // Removal also goes by Description without regard to case, so other removes Other.
    values.SetDescription("other");
    ASSERT_TRUE(archive.RemoveEntry(&prototype));
    EXPECT_EQ(archive.FindEntry("Other"), nullptr);
    EXPECT_EQ(dir.read("book.ini").find("[Other]"), std::string::npos) << "its whole section left the file";
    const std::string before = dir.read("book.ini");
    // The entry is already gone: the call reports failure and leaves the file as it was.
    EXPECT_FALSE(archive.RemoveEntry(&prototype));
    EXPECT_EQ(dir.read("book.ini"), before);

    CSectionArchive reread(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
    EXPECT_EQ(descriptions(reread), (std::vector<std::string>{"Station=STATION", "New one=New one"}));
}

// Whatever names the same section for the INI engine names the same entry:
// storing never writes into another entry's section.
TEST(SectionArchive, StoringNeverOverwritesAnotherEntry) {
    const struct {
        const char* name;
        std::string file;
        const char* description;
        std::vector<std::string> entries;  // after a restart: section=Description:Value
        const char* header;                // still in the file
    } cases[] = {
        {"a trailing blank names the same entry", "[Plant]\r\nDescription=Plant\r\nValue=1\r\n", "Plant ",
         {"Plant=Plant :2"}, "[Plant]\r\n"},
        {"a hand-edited header keeps its entry", "[Plant] ;old\r\nDescription=Plant\r\nValue=1\r\n", "plant",
         {"Plant=plant:2"}, "[Plant] ;old\r\n"},
        {"a section named after another Description gets a free name",
         "[Plant]\r\nDescription=Factory\r\nValue=1\r\n[Plant (2)]\r\nDescription=Mill\r\nValue=1\r\n", "Plant",
         {"Plant=Factory:1", "Plant (2)=Mill:1", "Plant (3)=Plant:2"}, "[Plant]\r\n"},
    };
    // In the third row no Description matches Plant, so a new entry is due. The section names
    // Plant and Plant (2) belong to Factory and Mill, which leaves Plant (3) as the first free
    // one. In the other two rows the Description matches, and the entry is updated in place.
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("book.ini", c.file);
        {
            // This archive ends with the inner block, so the comparison afterwards sees just what
            // reached the file.
            CSectionArchive archive(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
            const size_t before = archive.GetSections().size();
            CTestSettings values;
            values.SetDescription(c.description);
            values.SetValue(2);
            CConfigSection prototype(nullptr, "", &values);
            ASSERT_TRUE(archive.AddEntry(&prototype)) << c.name;
            EXPECT_EQ(archive.GetSections().size(), c.entries.size()) << c.name;
            // Storing may add an entry but must not make one disappear.
            EXPECT_GE(archive.GetSections().size(), before) << c.name;
        }
        CSectionArchive reread(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
        std::vector<std::string> entries;
        for (const CConfigSection* s : reread.GetSections()) {
            const auto* settings = static_cast<const CTestSettings*>(s->GetSettings());
            entries.push_back(s->GetName() + "=" + settings->GetDescription() + ":" + std::to_string(settings->GetValue()));
        }
        EXPECT_EQ(entries, c.entries) << c.name << "\n" << dir.read("book.ini");
        // The header line survives as written, including text after the bracket: replacing an
        // entry changes its keys and not its header.
        EXPECT_NE(dir.read("book.ini").find(c.header), std::string::npos) << c.name;
    }
}

TEST(SectionArchive, ADescriptionWithBlanksAroundItKeepsItsEntry) {
    TempDir dir;
    {
        CSectionArchive archive(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
        CTestSettings values;
        // Blanks around a section name are dropped when it is read, but those in the Description
        // value must survive. The entry has to be found again as one entry despite that
        // difference.
        values.SetDescription(" Station 2 ");
        values.SetValue(5);
        CConfigSection prototype(nullptr, "", &values);
        ASSERT_TRUE(archive.AddEntry(&prototype));
    }
    CSectionArchive reread(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
    ASSERT_EQ(reread.GetSections().size(), 1u) << dir.read("book.ini");
    const auto* entry = static_cast<const CTestSettings*>(reread.GetSections().front()->GetSettings());
    EXPECT_EQ(entry->GetDescription(), " Station 2 ");
    EXPECT_EQ(entry->GetValue(), 5);
}

TEST(SectionArchive, DestroysEntriesWithTheirSettings) {
    TempDir dir;
    dir.write("book.ini", "[A]\r\n");
    // Declared outside the block because the entry's destructor writes to it when the archive goes
    // away.
    bool destroyed = false;
    {
        CSectionArchive archive(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
        static_cast<CTestSettings*>(archive.GetSections().front()->GetSettings())->destroyed = &destroyed;
    }
    // Unlike a storage, which leaves settings to their owner, the archive made these objects
    // itself and destroys them.
    EXPECT_TRUE(destroyed);
}

}  // namespace
