// The plan and budget windows in the main window built as ov builds it,
// opened through the View menu: their button bars show every button whole,
// in English and in German.

#include "program/shell/shellenv.h"

#include "dynforms/dynframe.h"
#include "shell/planwindow.h"
#include "shell/workflow.h"

#include <QPushButton>

namespace {

class PlansInOv : public ProgramTest {
protected:
    // Every button of the window's bar is at least as wide as its text
    // needs and lies whole inside what the window shows.
    void ExpectWholeButtons(const QString& windowName, const char* command, const QString& picture)
    {
        ASSERT_TRUE(ChooseMenuEntry(QLatin1String(command))) << command;
        QApplication::processEvents();
        auto* window = dynamic_cast<TPlanFormWindow*>(Window().ToolWindow(windowName));
        ASSERT_TRUE(window && window->isVisible()) << command;
        int buttons = 0;
        for (const char* id : {"APPLYBUTTON", "CANCELBUTTON"}) {
            TFormField* field = window->Frame()->GetField(QLatin1String(id));
            auto* button = field ? qobject_cast<QPushButton*>(field->GetWinControl()) : nullptr;
            ASSERT_TRUE(button) << id;
            ++buttons;
            EXPECT_GE(button->width(), button->sizeHint().width()) << id << " " << button->text().toStdString();
            // What of the button its parents let show.
            const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
            QRect seen = at;
            for (const QWidget* p = button->parentWidget(); p && p != window; p = p->parentWidget())
                seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
            seen &= window->rect();
            EXPECT_EQ(seen, at) << id << " " << button->text().toStdString() << " shows " << seen.width() << " of "
                                << at.width() << " pixels";
        }
        EXPECT_EQ(buttons, 2);
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        EXPECT_TRUE(window->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + picture));
    }
};

TEST_F(PlansInOv, TheButtonBarsOfPlanAndBudgetShowEveryButtonWhole)
{
    const struct {
        const char* name;
        const char* language;
    } languages[] = {{"EN", nullptr}, {"DE", "LANGUAGE_DE"}};
    OvWithSample();
    for (const auto& l : languages) {
        SCOPED_TRACE(l.name);
        if (l.language) {
            ASSERT_TRUE(ChooseMenuEntry(QLatin1String(l.language)));
        }
        ExpectWholeButtons(ovwin::BudgetForm, "EVENT_BUDGET",
                           QStringLiteral("budget_window_%1.png").arg(QLatin1String(l.name)));
        ExpectWholeButtons(ovwin::PlanForm, "EVENT_PLAN",
                           QStringLiteral("plan_window_%1.png").arg(QLatin1String(l.name)));
    }
}

} // namespace
