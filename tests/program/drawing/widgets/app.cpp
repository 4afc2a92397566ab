// The widget tests need a QApplication (the test's main() makes one on Qt's
// offscreen platform) and the shared pictures.
#include "foundation/drawing.h"

#include <gtest/gtest.h>

namespace {

class SharedGraphicsEnvironment : public testing::Environment {
public:
    void SetUp() override { InitSharedGraphics(); }
};

[[maybe_unused]] testing::Environment* const sharedGraphicsEnvironment = testing::AddGlobalTestEnvironment(
    new SharedGraphicsEnvironment);

} // namespace
