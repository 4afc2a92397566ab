// The window a message box stands over: the window that asked. When the
// main window asks while another of the program's windows is shown (the
// card designer, a window of its own), the box stands over the main window;
// closing it gives the focus back there and leaves the other window behind.

#include "program/shell/shellenv.h"

#include <QTest>

namespace messageparent {

class MessageParent : public ProgramTest {
protected:
    QWidget* CardDesigner()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible() && QString(w->metaObject()->className()) == "TFormCardDesigner")
                return w;
        return nullptr;
    }
};

TEST_F(MessageParent, TheMainWindowsMessagesStandOverTheMainWindowWhileTheCardDesignerIsShown)
{
    TOVMainWindow& w = OvWithSample();
    ASSERT_TRUE(ChooseMenuEntry("WINDOW_CARDDESIGNER"));
    QWidget* designer = CardDesigner();
    ASSERT_NE(designer, nullptr);

    // The main window asks while it is the active window.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(ov::PromptParent(), &w);
    // Or while none of the program's windows is active (a message the
    // program gives on its own, from a timer, while the user works in
    // another program): still the main window, never the designer.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(ov::PromptParent(), &w);
    // The designer asks: the box stands over the designer.
    designer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(designer));
    EXPECT_EQ(ov::PromptParent(), designer);
}

} // namespace messageparent
