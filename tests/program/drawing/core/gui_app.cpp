// Painting text and decoding pictures need a GUI application object; the
// tests run on Qt's offscreen platform.
#include "foundation/drawing.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class GuiAppEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_ov_drawing";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
        InitSharedGraphics();
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] testing::Environment* const guiAppEnvironment =
    testing::AddGlobalTestEnvironment(new GuiAppEnvironment);

} // namespace
