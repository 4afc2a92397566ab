// Number, amount and time fields of the event window in ov, typed into as
// a user types: a number or amount too large for its field keeps the last
// valid value and says why; a time showing 00:00 takes typed hours.

#include "programenv.h"
#include "shell/planwindow.h"

#include "controls/numericedit.h"
#include "dynforms/dynframe.h"
#include "dynforms/fieldkinds.h"
#include "foundation/dataset.h"
#include "support/program/numberhint.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

namespace {

class FieldsInProgram : public GuestProgramTest {
protected:
    // The event window, brought forward by its View menu command.
    TdynamicFrame* EventForm()
    {
        TOVMainWindow& w = OvWithSample();
        EXPECT_TRUE(RunMenuCommand(w, QStringLiteral("EVENT_EDITOR")));
        auto* window = Tool<TPlanFormWindow>(w, ovwin::EventForm);
        EXPECT_TRUE(window && window->isVisible());
        return window ? window->Frame() : nullptr;
    }
    QString Local(TdynamicFrame* f, const char* field) { return f->LocalFormData()->GetField(QLatin1String(field)); }
    // Clicks into a field, replaces its text by typing, and leaves it with Tab.
    static void Retype(QWidget* edit, const QString& text, bool leave = true)
    {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        if (leave)
            QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Pastes `text` over the whole text of the edit.
    static void Paste(QLineEdit* edit, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }
    static bool HintSays(const QString& text) { return NumberHintShown() == text; }
};

} // namespace

TEST_F(FieldsInProgram, NumbersAndAmountsTooLargeForTheirFieldKeepTheLastValueAndSayWhy)
{
    TdynamicFrame* f = EventForm();
    ASSERT_NE(f, nullptr);
    f->window()->activateWindow();

    // A number field from 0 up: its digits are taken while the number fits
    // (32 bits); the digit that makes it too large is not, and the hint
    // names the range.
    auto* guests = qobject_cast<QLineEdit*>(f->GetField(QStringLiteral("EVT_NUM_GUESTS_PLANNED"))->GetWinControl());
    ASSERT_NE(guests, nullptr);
    Retype(guests, QStringLiteral("120"));
    EXPECT_EQ(Local(f, "EVT_NUM_GUESTS_PLANNED"), "120");
    const QString numberRange = QStringLiteral("Only numbers from 0 to 2,147,483,647 are allowed here.");
    Retype(guests, QStringLiteral("12345678901234567890"), false);
    EXPECT_EQ(guests->text(), "1234567890");
    EXPECT_TRUE(HintSays(numberRange));
    EXPECT_EQ(Local(f, "EVT_NUM_GUESTS_PLANNED"), "1234567890");
    QTest::keyClick(guests, Qt::Key_Tab);
    EXPECT_EQ(guests->text(), "1,234,567,890");
    // Pasted over the number, 1e30 leaves it as it was.
    Retype(guests, QStringLiteral("120"));
    Paste(guests, QStringLiteral("1e30"));
    EXPECT_EQ(guests->text(), "120");
    EXPECT_TRUE(HintSays(numberRange));
    QTest::keyClick(guests, Qt::Key_Tab);
    EXPECT_EQ(Local(f, "EVT_NUM_GUESTS_PLANNED"), "120");
    // Below the field's range: its least value.
    Retype(guests, QStringLiteral("-5"));
    EXPECT_EQ(guests->text(), "0");
    EXPECT_EQ(Local(f, "EVT_NUM_GUESTS_PLANNED"), "0");

    // An amount: 1e30 pasted leaves it as it was; of twenty digits typed the
    // fourteen that make an amount are taken.
    ASSERT_TRUE(f->ShowPage(QStringLiteral("COSTS")));
    auto* dj = qobject_cast<QLineEdit*>(f->GetField(QStringLiteral("EVT_DJ_PRICE"))->GetWinControl());
    ASSERT_NE(dj, nullptr);
    Retype(dj, QStringLiteral("1500"));
    EXPECT_EQ(Local(f, "EVT_DJ_PRICE"), "1500.00");
    EXPECT_EQ(dj->text(), "1,500.00");
    const QString amountRange = QStringLiteral("Only amounts from 0.00 to 100,000,000,000,000.00 are allowed here.");
    Paste(dj, QStringLiteral("1e30"));
    EXPECT_EQ(dj->text(), "1500.00");
    EXPECT_TRUE(HintSays(amountRange));
    QTest::keyClick(dj, Qt::Key_Tab);
    EXPECT_EQ(dj->text(), "1,500.00");
    EXPECT_EQ(Local(f, "EVT_DJ_PRICE"), "1500.00");
    Retype(dj, QStringLiteral("12345678901234567890"), false);
    EXPECT_EQ(dj->text(), "12345678901234");
    EXPECT_TRUE(HintSays(amountRange));
    QTest::keyClick(dj, Qt::Key_Tab);
    EXPECT_EQ(dj->text(), "12,345,678,901,234.00");
    EXPECT_EQ(Local(f, "EVT_DJ_PRICE"), "12345678901234.00");
    // The total counts it.
    EXPECT_DOUBLE_EQ(Local(f, "EVT_SUM_PRICE").toDouble(),
                     12345678901234.0 + Local(f, "EVT_PHO_PRICE").toDouble() + Local(f, "EVT_DEC_PRICE").toDouble());
}

TEST_F(FieldsInProgram, ATimeShowingMidnightTakesTypedHours)
{
    TdynamicFrame* f = EventForm();
    ASSERT_NE(f, nullptr);
    f->window()->activateWindow();
    auto* time = qobject_cast<QTimeEdit*>(f->GetField(QStringLiteral("EVT_TIME"))->GetWinControl());
    ASSERT_NE(time, nullptr);
    f->LocalFormData()->SetField(QStringLiteral("EVT_TIME"), QStringLiteral("00:00:00"));
    f->UpdateField(QStringLiteral("EVT_TIME"), true);
    ASSERT_EQ(time->text(), "00:00");
    // A click on the hours, then the hours and minutes typed.
    auto* text = time->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
    QTest::keyClicks(time, QStringLiteral("1830"));
    QApplication::processEvents();
    EXPECT_EQ(time->text(), "18:30");
    EXPECT_EQ(Local(f, "EVT_TIME"), "18:30:00");
}
