/*
 * Checks the settings base class: when a setter raises the modified flag, how cloning and copying
 * depend on the class, what equality means, and how a page is found. CTestSettings and
 * COtherSettings both derive directly from CSettings, which gives the tests a related and an
 * unrelated pair.
 */
#include "config/Settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "TestSettings.h"

namespace {

TEST(Settings, DescriptionSetsTheModifiedFlagOnlyOnChange) {
    CSettings s;
    EXPECT_TRUE(s.SetDescription(""));
    EXPECT_FALSE(s.IsModified()) << "same text";
    s.SetDescription("a");
    EXPECT_TRUE(s.IsModified());
    s.SetDescription("a");
    EXPECT_TRUE(s.IsModified()) << "stays modified";
    // The flag must be cleared first, or the next call could not show that setting the same text
    // leaves it alone.
    s.SetModified(false);
    s.SetDescription("a");
    EXPECT_FALSE(s.IsModified());
}

TEST(Settings, CloneKeepsClassAndValues) {
    CTestSettings original;
    original.SetDescription("d");
    original.SetValue(9);
    original.SetName("n");
    std::unique_ptr<CSettings> copy(original.Clone());
    ASSERT_TRUE(copy);
    // The cast below is valid only if the clone has the derived class, so a mismatch stops the
    // test here.
    ASSERT_EQ(copy->GetRuntimeClass(), QM_RUNTIME_CLASS(CTestSettings));
    auto* typed = static_cast<CTestSettings*>(copy.get());
    EXPECT_EQ(typed->GetDescription(), "d");
    EXPECT_EQ(typed->GetValue(), 9);
    EXPECT_EQ(typed->GetName(), "n");
}

TEST(Settings, CopyFromAnUnrelatedClassChangesNothing) {
    CTestSettings target;
    target.SetDescription("keep");
    target.SetModified(false);
    COtherSettings other;
    other.SetDescription("other");
    EXPECT_FALSE(target.CopyFrom(&other));
    EXPECT_FALSE(target.CopyFrom(nullptr));
    EXPECT_EQ(target.GetDescription(), "keep");
    EXPECT_FALSE(target.IsModified());

    CSettings base;
    // The opposite direction is refused for siblings, since neither is a base of the other.
    EXPECT_TRUE(base.CopyFrom(&target)) << "a derived object copies into its base";
    EXPECT_EQ(base.GetDescription(), "keep");
}

TEST(Settings, EqualityComparesClassesNotValues) {
    CTestSettings a, b;
    // Different values make sure that equality rests on the class alone.
    b.SetValue(5);
    COtherSettings c;
    EXPECT_TRUE(a.IsEqual(&a));
    EXPECT_TRUE(a.IsEqual(&b));
    EXPECT_FALSE(a.IsEqual(&c));
    EXPECT_FALSE(a.IsEqual(nullptr));
    EXPECT_FALSE(a.IsNotEqual(&a));
    EXPECT_FALSE(a.IsNotEqual(&b));
    EXPECT_TRUE(a.IsNotEqual(&c));
    EXPECT_TRUE(a.IsNotEqual(nullptr));
}

TEST(Settings, PagesComeFromTheNearestRegisteredClass) {
    CTestSettings s;
    CConfigSection section(nullptr, "S", &s);
    EXPECT_EQ(s.CreatePage(nullptr), nullptr);
    EXPECT_EQ(s.CreatePage(&section), nullptr) << "no page registered yet";
    // Just an address to compare, never dereferenced, so no real page has to be built.
    auto* marker = reinterpret_cast<CSettingsPage*>(&section);
    // Registered for CSettings but asked for through CTestSettings, so the lookup has to climb to
    // the base class.
    SettingsPageRegistry::Register(QM_RUNTIME_CLASS(CSettings), [&](CConfigSection* sec) {
        return sec == &section ? marker : nullptr;
    });
    EXPECT_EQ(s.CreatePage(&section), marker);
    // The callback refers to locals of this test and must be unregistered before they go.
    SettingsPageRegistry::Register(QM_RUNTIME_CLASS(CSettings), nullptr);
}

}  // namespace
