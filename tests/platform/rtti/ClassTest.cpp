/*
 * Tests the run-time class information that the QM_ macros attach to classes derived from
 * rtti::Object. A small family of classes is declared and implemented, then asked for names,
 * schemas and bases, and looked up and created by name.
 */
#include "platform/rtti/Class.h"

#include <gtest/gtest.h>

#include <memory>

namespace rtti_test {

class CAnimal : public rtti::Object {
    QM_DECLARE_CLASS(CAnimal)
};
class CDog : public CAnimal {
    QM_DECLARE_CLASS(CDog)
};
class CAbstractThing : public rtti::Object {
    QM_DECLARE_CLASS(CAbstractThing)
public:
    virtual void Pure() = 0;
};

// After the base come whether create may make the class and its schema number. CAbstractThing has
// a pure virtual method, so it must pass false.
QM_IMPLEMENT_CLASS(CAnimal, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CDog, CAnimal, true, 1)
QM_IMPLEMENT_CLASS(CAbstractThing, rtti::Object, false, 0)

namespace {

TEST(RuntimeClass, KnowsNamesBasesAndFactories) {
    CDog dog;
    EXPECT_STREQ(dog.GetRuntimeClass()->name, "CDog");
    EXPECT_EQ(dog.GetRuntimeClass()->schema, 1);
    EXPECT_TRUE(dog.IsKindOf(QM_RUNTIME_CLASS(CAnimal)));
    EXPECT_TRUE(dog.IsKindOf(QM_RUNTIME_CLASS(rtti::Object)));
    EXPECT_FALSE(CAnimal().IsKindOf(QM_RUNTIME_CLASS(CDog)));
    EXPECT_FALSE(dog.IsKindOf(nullptr));

    EXPECT_EQ(rtti::find("CDog"), QM_RUNTIME_CLASS(CDog));
    EXPECT_EQ(rtti::find("CCat"), nullptr);
    // create returns a raw pointer that the caller owns.
    std::unique_ptr<rtti::Object> made(rtti::create("CDog"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetRuntimeClass(), QM_RUNTIME_CLASS(CDog));
    EXPECT_EQ(rtti::create("CAbstractThing"), nullptr) << "not creatable";
}

}  // namespace
}  // namespace rtti_test
