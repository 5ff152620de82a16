/*
 * Runs the INI-backed storage against real files in a temporary directory, then the sections and
 * collections layered on top of it. Values are encoded with carets on their way into the file and
 * decoded on the way out, so tests compare both the value read back and the raw bytes. Sections
 * created with new are handed over to a storage by Add and are the test's to delete again only
 * after Remove; sections on the stack are merely lent. The settings objects stay with the test
 * throughout.
 */
#include "config/ConfigStorage.h"

#include <gtest/gtest.h>

#include "TestSettings.h"
#include "fixtures/TempDir.h"

namespace {

using fixtures::TempDir;

TEST(ConfigStorage, NormalizesItsDirectory) {
    TempDir windows;
    // An empty directory argument falls back to this variable, and the value gets the trailing
    // slash it lacks.
    fixtures::ScopedEnv env("QUILLMAR_WINDOWS_DIR", windows.path() + "win");
    EXPECT_EQ(CConfigStorage("", "Quillmar.ini").GetDirectory(), windows.path() + "win/");
    EXPECT_EQ(CConfigStorage("/prog", "a.ini").GetDirectory(), "/prog/");
    // An existing slash is not doubled, so directory and file name can be joined directly.
    EXPECT_EQ(CConfigStorage("/prog/", "a.ini").GetDirectory(), "/prog/");
    EXPECT_EQ(CConfigStorage("/prog", "a.ini").GetPath(), "/prog/a.ini");
}

TEST(ConfigStorage, DecodesValuesReadAndLeavesDefaultsAlone) {
    TempDir dir;
    // A caret and the character after it stand for one control code, 0x40 below that character: ^[
    // is 0x5B - 0x40 = 0x1B. A doubled caret is one caret, and a caret at the very end stands for
    // itself. ^@ gives a zero, which ends the value, so x^@y reads as x.
    dir.write("s.ini",
              "[S]\r\nTwo=^^\r\nTail=ab^\r\nAt=x^@y\r\nEsc=^[[0m\r\nEmpty=\r\nNum=12abc\r\nNeg= -3 \r\nLong=" +
                  std::string(300, 'x') + "\r\n");
    CConfigStorage storage(dir.path(), "s.ini");
    // The default holds ^M on purpose: decoding it would turn it into a carriage return, but only
    // text from the file is decoded.
    const std::pair<const char*, std::string> cases[] = {
        {"Two", "^"}, {"Tail", "ab^"}, {"At", "x"}, {"Esc", "\x1B[0m"}, {"Empty", ""}, {"Missing", "de^Mfault"},
    };
    for (const auto& [key, value] : cases)
        EXPECT_EQ(storage.ReadString("S", key, "de^Mfault"), value) << key;
    // A longer value is cut: 300 characters read back as 254.
    EXPECT_EQ(storage.ReadString("S", "Long", "").size(), 254u);
    // An empty section or key name gives the default, even though Two exists in S.
    EXPECT_EQ(storage.ReadString("", "Two", "dflt"), "dflt");
    EXPECT_EQ(storage.ReadString("S", "", "dflt"), "dflt");

    EXPECT_EQ(storage.ReadInt("S", "Missing", 77), 77);
    // The default is for missing keys. A key that is there but has no leading number, such as an
    // empty one or Tail, reads as 0.
    EXPECT_EQ(storage.ReadInt("S", "Empty", 77), 0);
    EXPECT_EQ(storage.ReadInt("S", "Num", 77), 12);
    EXPECT_EQ(storage.ReadInt("S", "Neg", 77), -3);
    EXPECT_EQ(storage.ReadInt("S", "Tail", 77), 0);

    EXPECT_TRUE(storage.KeyExists("S", "Two"));
    // An empty value counts as no key here, although ReadString returns it as empty text and not
    // as the default.
    EXPECT_FALSE(storage.KeyExists("S", "Empty"));
    EXPECT_FALSE(storage.KeyExists("S", "Missing"));
    EXPECT_FALSE(storage.KeyExists("", "Two"));
}

TEST(ConfigStorage, WritesValuesThatReadBackUnchanged) {
    TempDir dir;
    CConfigStorage storage(dir.path(), "s.ini");
    // Stored as they are, these values could lose something: carets, control codes, line breaks,
    // outer blanks or quotes.
    for (const std::string value : {"a^1", "ESC\x1B[c", "line\r\nbreak", "  padded  ", "\"quoted\"", "", "^@"}) {
        ASSERT_TRUE(storage.WriteString("S", "K", value));
        EXPECT_EQ(storage.ReadString("S", "K", "?"), value);
    }
    // The last of the seven writes was ^@. Its caret is doubled, since a single one would read
    // back as the end of the text.
    EXPECT_EQ(dir.read("s.ini"), "[S]\r\nK=^^@\r\n") << "one line, whatever the value held";
    // 0x1E would have to be written as ^^, which already means a caret, so the value is refused.
    // The explicit length counts both characters.
    EXPECT_FALSE(storage.WriteString("S", "K", std::string("a\x1E", 2)));
    EXPECT_FALSE(storage.WriteString("", "K", "x"));
    ASSERT_TRUE(storage.WriteInt("S", "N", -42));
    EXPECT_EQ(storage.ReadInt("S", "N", 0), -42);
    // Section names match without regard to case, so s deletes [S] along with N.
    ASSERT_TRUE(storage.DeleteSection("s"));
    EXPECT_EQ(storage.ReadString("S", "N", "gone"), "gone");
    EXPECT_FALSE(storage.DeleteSection(""));
}

TEST(ConfigSection, OnlyExistingKeysAreWritten) {
    TempDir dir;
    dir.write("dev.ini", "[Terminal]\r\nRows=24\r\nEmpty=\r\n");
    CConfigStorage storage(dir.path(), "dev.ini");
    auto* section = new CConfigSection(&storage, "Terminal", nullptr);
    storage.Add(section);
    // From here a write reaches the file only if the key already has a value. Rows holds 24, so
    // its write goes through, while the other two leave the file unchanged byte for byte.
    section->SetOnlyExistingKeys(true);
    const std::string before = dir.read("dev.ini");
    EXPECT_TRUE(section->WriteInt("Columns", 80)) << "a missing key counts as written";
    EXPECT_TRUE(section->WriteString("Empty", "x")) << "so does an empty one";
    EXPECT_EQ(dir.read("dev.ini"), before);
    EXPECT_TRUE(section->WriteInt("Rows", 25));
    EXPECT_EQ(section->ReadInt("Rows", 0), 25);
}

TEST(ConfigSection, WithoutStorageOrNameNothingHappens) {
    CTestSettings settings;
    // With no storage, writes fail and reads hand back the caller's default. The unnamed section
    // below behaves the same way although it has a storage.
    CConfigSection unbound(nullptr, "S", &settings);
    EXPECT_FALSE(unbound.Save());
    EXPECT_FALSE(unbound.Load());
    EXPECT_FALSE(unbound.WriteString("K", "v"));
    EXPECT_EQ(unbound.ReadString("K", "dflt"), "dflt");
    EXPECT_EQ(unbound.GetStorageDirectory(), "");
    TempDir dir;
    CConfigStorage storage(dir.path(), "s.ini");
    CConfigSection unnamed(&storage, "", &settings);
    EXPECT_FALSE(unnamed.Save());
    EXPECT_EQ(unnamed.ReadInt("K", 3), 3);
}

TEST(ConfigSection, SavesAndLoadsItsSettings) {
    TempDir dir;
    CConfigStorage storage(dir.path(), "s.ini");
    CTestSettings written;
    written.SetDescription("Line ^ one");
    written.SetValue(7);
    // Tabs at both ends would be lost to trimming if they were written unencoded.
    written.SetName("\tname\t");
    auto* section = new CConfigSection(&storage, "Test", &written);
    storage.Add(section);
    ASSERT_TRUE(section->Save());

    // A fresh object behind a second section of the same name can get these values from nowhere
    // but the file.
    CTestSettings read;
    CConfigSection again(&storage, "Test", &read);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(read.GetDescription(), "Line ^ one");
    EXPECT_EQ(read.GetValue(), 7);
    EXPECT_EQ(read.GetName(), "\tname\t");
    // Loading goes through the setters, so values that differ from the initial ones mark the
    // object as modified.
    EXPECT_TRUE(read.IsModified());
}

TEST(ConfigCollection, TriesEverySectionAndReportsTheWhole) {
    TempDir dir;
    CConfigStorage storage(dir.path(), "s.ini");
    CTestSettings a, b, c;
    // B still writes its keys; its Save just reports false at the end.
    b.failSave = true;
    a.SetValue(1);
    c.SetValue(3);
    // The collection does not own these stack objects. They are declared before it and so outlive
    // it.
    CConfigSection sa(&storage, "A", &a), sb(&storage, "B", &b), sc(&storage, "C", &c);
    CConfigCollection collection;
    EXPECT_TRUE(collection.Add(&sa));
    EXPECT_TRUE(collection.Add(&sb));
    EXPECT_TRUE(collection.Add(&sc));
    EXPECT_TRUE(collection.Add(&sa));
    EXPECT_EQ(collection.GetSections().size(), 3u) << "listed once";
    EXPECT_FALSE(collection.Add(nullptr));

    EXPECT_FALSE(collection.SaveAll());
    EXPECT_EQ(storage.ReadInt("A", "Value", 0), 1);
    EXPECT_EQ(storage.ReadInt("C", "Value", 0), 3) << "the sections after a failure are saved too";
    EXPECT_EQ(collection.FindBySettings(&b), &sb);
    EXPECT_EQ(collection.FindBySettings(nullptr), nullptr);

    a.SetModified(false);
    b.SetModified(false);
    c.SetModified(false);
    EXPECT_FALSE(collection.IsModified());
    c.SetValue(4);
    EXPECT_TRUE(collection.IsModified());

    CConfigSection notListed(&storage, "D", nullptr);
    EXPECT_FALSE(collection.Remove(&notListed));
    // With the failing section gone, the same SaveAll call succeeds.
    EXPECT_TRUE(collection.Remove(&sb));
    EXPECT_TRUE(collection.SaveAll());
    EXPECT_TRUE(collection.ApplyAll());
    EXPECT_TRUE(collection.LoadAll());
}

TEST(ConfigStorage, OwnsItsSectionsButNotTheirSettings) {
    TempDir dir;
    // Declared before settings, whose destructor writes through the pointer at the end of the
    // test.
    bool settingsDestroyed = false;
    CTestSettings settings;
    settings.destroyed = &settingsDestroyed;
    auto* elsewhere = new CConfigStorage(dir.path(), "other.ini");
    {
        CConfigStorage storage(dir.path(), "s.ini");
        // The section starts out bound to another storage, and Add must rebind it. That storage is
        // deleted after the block, once the section is gone.
        auto* section = new CConfigSection(elsewhere, "S", &settings);
        ASSERT_TRUE(storage.Add(section));
        EXPECT_EQ(section->GetStorage(), &storage) << "bound to the storage that owns it";
        auto* removed = new CConfigSection(nullptr, "R", &settings);
        storage.Add(removed);
        // Remove returns ownership to the caller and unbinds the section, hence the delete below.
        ASSERT_TRUE(storage.Remove(removed));
        EXPECT_EQ(removed->GetStorage(), nullptr);
        delete removed;
    }
    // The storage has by now destroyed its section, while the settings behind it are still alive.
    EXPECT_FALSE(settingsDestroyed);
    delete elsewhere;
}

}  // namespace
