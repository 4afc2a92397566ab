// The widget tests need a QApplication; they run on Qt's offscreen platform.
#include "foundation/drawing.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AppEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_ov_imagelist_widgets";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        InitSharedGraphics();
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const appEnvironment = testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
