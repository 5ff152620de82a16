// Every case runs inside the offscreen application: deferred calls need its
// event loop, the dialogs its widgets.

#include <gtest/gtest.h>

#include "fixtures/ui/UiTesting.h"

namespace {

class Application : public testing::Environment {
public:
    void SetUp() override { uitest::ensureApplication(); }
};

const testing::Environment* const kApplication = testing::AddGlobalTestEnvironment(new Application);

}  // namespace
