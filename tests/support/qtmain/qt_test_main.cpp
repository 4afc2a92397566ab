// The main() of the program's GoogleTest programs that need a Qt application
// object (painting text, decoding pictures, actions; widgets for GUI tests).
// Built twice: with OV_TEST_WIDGETS a QApplication, without a QGuiApplication.
// Both run on the offscreen platform unless the environment names another;
// test discovery runs the program without the test environment.

#ifdef OV_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
