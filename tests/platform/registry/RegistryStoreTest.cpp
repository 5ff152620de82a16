#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include "platform/ini/IniFile.h"

namespace {

const std::string kKey = "Software\\Marrowind\\Tools\\New QUILLMAR Editor\\WorkSpace";

TEST(RegistryStore, KeepsTypedValuesInWritingOrder) {
    fixtures::TempDir dir;
    registry::Store store(dir.file("Registry.ini"));
    std::vector<uint8_t> record(568);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(store.setBinary(kKey, "MainFrame", record));
    ASSERT_TRUE(store.setString(kKey, "Note", "  text"));
    // Nothing of the program writes numbers; a file may hold them all the same.
    ASSERT_TRUE(ini::File(store.path()).write("HKCU\\" + kKey, "Count", "dw:4000000000"));
    ASSERT_TRUE(store.setBinary(kKey, "Window 1", {1, 2, 3}));

    EXPECT_EQ(store.value(kKey, "mainframe"), registry::Value(record));
    EXPECT_EQ(store.value(kKey, "Note"), registry::Value(std::string("  text")));
    EXPECT_EQ(store.value(kKey, "Count"), registry::Value(4000000000u));
    EXPECT_EQ(store.value(kKey, "Missing"), std::nullopt);
    std::vector<std::string> order;
    for (size_t i = 0; auto v = store.enumValue(kKey, i); ++i)
        order.push_back(v->name);
    EXPECT_EQ(order, (std::vector<std::string>{"MainFrame", "Note", "Count", "Window 1"}));
    EXPECT_FALSE(store.setString(kKey, "Bad", "two\nlines"));
}

TEST(RegistryStore, DeletingAKeyTakesItsSubkeysButNotItsSiblings) {
    fixtures::TempDir dir;
    registry::Store store(dir.file("Registry.ini"));
    auto holdsValues = [&](const std::string& key) { return store.enumValue(key, 0).has_value(); };
    store.setString(kKey, "A", "1");
    store.setString(kKey + "\\Sub", "B", "2");
    store.setString(kKey + "2", "C", "3");
    ASSERT_TRUE(store.deleteKey(kKey));
    EXPECT_FALSE(holdsValues(kKey));
    EXPECT_FALSE(holdsValues(kKey + "\\Sub"));
    EXPECT_TRUE(holdsValues(kKey + "2"));
    EXPECT_TRUE(store.deleteKey("Never\\There"));

    store.setString(kKey, "Second", "2");
    store.setString(kKey, "First", "1");
    EXPECT_EQ(store.enumValue(kKey, 0)->name, "Second") << "a recreated key starts a new order";
}

// Unreadable values have no value but keep their place: the values after
// them still enumerate.
TEST(RegistryStore, UnreadableValuesAreMissingButKeepTheirPlace) {
    fixtures::TempDir dir;
    registry::Store store(
        dir.write("Registry.ini", "[HKCU\\K]\r\nA=bin:ABC\r\nB=dw:99999999999\r\nC=plain\r\nD=sz:last\r\n"));
    for (const char* name : {"A", "B", "C"})
        EXPECT_EQ(store.value("K", name), std::nullopt) << name;
    std::vector<std::pair<std::string, bool>> enumerated;
    for (size_t i = 0; auto v = store.enumValue("K", i); ++i)
        enumerated.emplace_back(v->name, v->value.has_value());
    using Names = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(enumerated, (Names{{"A", false}, {"B", false}, {"C", false}, {"D", true}}));
    EXPECT_EQ(store.enumValue("K", 3)->value, registry::Value(std::string("last")));
}

}  // namespace
