#include "config/SectionArchive.h"

#include <gtest/gtest.h>

#include "TestSettings.h"
#include "fixtures/TempDir.h"

namespace {

using fixtures::TempDir;

std::vector<std::string> descriptions(const CSectionArchive& archive) {
    std::vector<std::string> out;
    for (const CConfigSection* s : archive.GetSections())
        out.push_back(s->GetName() + "=" + s->GetSettings()->GetDescription());
    return out;
}

TEST(SectionArchive, ScansHeaderLinesOnly) {
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> entries;
    } cases[] = {
        {"plain entries", "[A]\r\nDescription=Alpha\r\n[B]\r\nDescription=Beta\r\n", {"A=Alpha", "B=Beta"}},
        {"a leading blank hides a header from the book", "[A]\r\n [C]\r\nDescription=x\r\n[B]\r\n", {"A=", "B="}},
        {"two closing brackets", "[A]]\r\n[B]\r\n", {"B="}},
        {"text after the bracket", "[A] x\r\n[B]\n", {"B="}},
        {"an empty name is kept", "[]\r\n", {"="}},
        {"no line end at the end", "[A]", {"A="}},
        {"a long line comes in pieces", std::string(298, 'x') + "[P]\r\n", {"P="}},
    };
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
    EXPECT_EQ(static_cast<CTestSettings*>(archive.FindEntry("STATION")->GetSettings())->GetValue(), 1);
    EXPECT_EQ(archive.FindEntry(""), nullptr);

    CTestSettings values;
    values.SetDescription("STATION");
    values.SetValue(2);
    CConfigSection prototype(nullptr, "STATION", &values);
    ASSERT_TRUE(archive.AddEntry(&prototype));
    EXPECT_EQ(archive.GetSections().size(), 2u) << "the Description differs only in case: replaced";
    EXPECT_EQ(CConfigStorage(dir.path(), "book.ini").ReadInt("Station", "Value", 0), 2);
    EXPECT_EQ(CConfigStorage(dir.path(), "book.ini").ReadString("Station", "Description", ""), "STATION");

    values.SetDescription("New one");
    ASSERT_TRUE(archive.AddEntry(&prototype));
    ASSERT_EQ(archive.GetSections().size(), 3u);
    EXPECT_NE(archive.FindEntry("new ONE")->GetSettings(), &values) << "the book keeps a copy";
    EXPECT_EQ(CConfigStorage(dir.path(), "book.ini").ReadInt("New one", "Value", 0), 2);

    values.SetDescription("");
    EXPECT_FALSE(archive.AddEntry(&prototype));
    EXPECT_FALSE(archive.AddEntry(nullptr));

    values.SetDescription("other");
    ASSERT_TRUE(archive.RemoveEntry(&prototype));
    EXPECT_EQ(archive.FindEntry("Other"), nullptr);
    EXPECT_EQ(dir.read("book.ini").find("[Other]"), std::string::npos) << "its whole section left the file";
    const std::string before = dir.read("book.ini");
    EXPECT_FALSE(archive.RemoveEntry(&prototype));
    EXPECT_EQ(dir.read("book.ini"), before);

    CSectionArchive reread(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
    EXPECT_EQ(descriptions(reread), (std::vector<std::string>{"Station=STATION", "New one=New one"}));
}

TEST(SectionArchive, ADescriptionWithBlanksAroundItKeepsItsEntry) {
    TempDir dir;
    {
        CSectionArchive archive(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
        CTestSettings values;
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
    bool destroyed = false;
    {
        CSectionArchive archive(dir.path(), "book.ini", QM_RUNTIME_CLASS(CTestSettings));
        static_cast<CTestSettings*>(archive.GetSections().front()->GetSettings())->destroyed = &destroyed;
    }
    EXPECT_TRUE(destroyed);
}

}  // namespace
