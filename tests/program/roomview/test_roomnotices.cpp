// Room windows that hold objects other windows free: two windows on the
// same room, driven by clicks, keys and tool bar buttons; nothing of a freed
// object may be touched afterwards (run under the sanitizers).

#include "roomcanvastest.h"

#include "rooms/infolabel.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

class TwoRoomWindowsTest : public RoomWindowTest {
protected:
    void SetUp() override
    {
        RoomWindowTest::SetUp();
        // A second window on the same room, in the room designer.
        designer = std::make_unique<TRoomWindow>(vmRoomDesigner, true, rooms);
        designer->resize(900, 700);
        designer->show();
        QApplication::processEvents();
        ASSERT_EQ(designer->Canvas()->ObjTree(), room());
        ASSERT_EQ(canvas->ObjTree(), room());
    }
    void TearDown() override
    {
        designer.reset();
        RoomWindowTest::TearDown();
    }

    static void click(TRoomCanvas* c, const QPoint& pt, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pt), c->mapToGlobal(QPointF(pt)), button, button, mods);
        QApplication::sendEvent(c, &press);
        if (button == Qt::RightButton) {
            // The context menu's request follows the press, as Qt sends it.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, pt, c->mapToGlobal(pt), mods);
            QApplication::sendEvent(c, &menu);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pt), c->mapToGlobal(QPointF(pt)), button, Qt::NoButton,
                            mods);
        QApplication::sendEvent(c, &release);
    }
    static void press(TRoomCanvas* c, int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(c, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(c, &up);
    }
    static QPoint centreIn(TRoomCanvas* c, TOV_Object* obj)
    {
        TXYWH r;
        obj->GetObjectWorldRect(r);
        return c->ViewToScreen(QRect(r.x, r.y, r.width, r.height)).center();
    }
    // A click on the tool bar button of a window's command.
    static void clickToolButton(TRoomWindow* w, const QString& command)
    {
        QAction* action = w->Command(command);
        ASSERT_NE(action, nullptr) << qPrintable(command);
        w->UpdateActions();
        for (QToolBar* bar : w->findChildren<QToolBar*>())
            if (auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(action))) {
                ASSERT_TRUE(button->isEnabled()) << qPrintable(command);
                button->click();
                return;
            }
        FAIL() << "no tool bar button for " << qPrintable(command);
    }
    // Tables of the room, each with a seated guest.
    QList<TOV_Table*> seatedTables()
    {
        QList<TOV_Table*> found;
        for (TOV_Seat* s : seats(room()))
            if (s->EGuest() && s->ETable() && s->ETable()->EParent() == room() && !found.contains(s->ETable()))
                found << s->ETable();
        return found;
    }
    // Paints both windows and runs their idle updates.
    void settle()
    {
        QApplication::processEvents();
        window->UpdateActions();
        designer->UpdateActions();
        window->grab();
        designer->grab();
    }

    std::unique_ptr<TRoomWindow> designer;
};

TEST_F(TwoRoomWindowsTest, DeletingATableWithItsSelectedInfoLabel)
{
    TRoomCanvas* c = designer->Canvas();
    QList<TOV_Table*> tables = seatedTables();
    ASSERT_GE(tables.size(), 2);
    // Each table with an info label, both selected by clicks (the label
    // where it is drawn): the table first, then the label, and the other
    // way round.
    for (const bool tableFirst : {true, false}) {
        TOV_Table* table = tables[tableFirst ? 0 : 1];
        auto* label = dynamic_cast<TOV_LabelObject*>(table->AddObjectLabel());
        ASSERT_NE(label, nullptr);
        label->SetEText(QStringLiteral("Table info"));
        settle();
        const TRectF drawn = label->DrawRect();
        const QPoint onLabel = c->ViewToScreen(
            QPoint(static_cast<int>(drawn.X + drawn.Width / 2), static_cast<int>(drawn.Y + drawn.Height / 2)));
        const QPoint onTable = centreIn(c, table);
        click(c, tableFirst ? onTable : onLabel);
        click(c, tableFirst ? onLabel : onTable, Qt::ShiftModifier);
        ASSERT_TRUE(c->Selection().contains(table));
        ASSERT_TRUE(c->Selection().contains(label)) << "the label is selected beside its table";
        const int count = room()->TableCount();

        press(c, Qt::Key_Delete);
        EXPECT_EQ(room()->TableCount(), count - 1);
        EXPECT_TRUE(c->Selection().isEmpty());
        settle();
    }
}

TEST_F(TwoRoomWindowsTest, GroupingInOneWindowFreesWhatTheOtherHasSelected)
{
    QList<TOV_Table*> tables = seatedTables();
    ASSERT_GE(tables.size(), 2);
    TOV_Table* a = tables[0];
    TOV_Table* b = tables[1];
    // The guest-placement window selects a table's label and hovers over
    // it; the designer groups the two tables.
    auto* label = dynamic_cast<TOV_LabelObject*>(a->AddObjectLabel());
    ASSERT_NE(label, nullptr);
    window->Canvas()->SetViewOption(voInfoLabels, true);
    settle();
    canvas->SelectObject(label, true);
    canvas->SelectObject(b, false);
    ASSERT_EQ(canvas->Selection().size(), 2);

    TRoomCanvas* c = designer->Canvas();
    click(c, centreIn(c, a));
    click(c, centreIn(c, b), Qt::ShiftModifier);
    ASSERT_EQ(c->Selection().size(), 2);
    clickToolButton(designer.get(), QStringLiteral("GROUP_OBJECTS"));
    ASSERT_EQ(c->Selection().size(), 1);
    EXPECT_EQ(c->Selection().front()->EObjType(), ovObjGroup);

    // The other window holds nothing of the freed tables and goes on.
    EXPECT_TRUE(canvas->Selection().isEmpty());
    settle();
    mouse(QEvent::MouseButtonPress, centre(c->Selection().front()));
    mouse(QEvent::MouseButtonRelease, centre(c->Selection().front()));
    key(Qt::Key_Tab);
    settle();

    // Ungrouping in the designer frees the group the other window selected.
    canvas->SelectObject(c->Selection().front(), true);
    clickToolButton(designer.get(), QStringLiteral("UNGROUP_OBJECTS"));
    EXPECT_TRUE(canvas->Selection().isEmpty());
    settle();
}

TEST_F(TwoRoomWindowsTest, ABlinkingSeatWhoseTableIsDeletedInTheDesigner)
{
    TOV_Table* table = seatedTables().value(0);
    ASSERT_NE(table, nullptr);
    TOV_Seat* seat = nullptr;
    for (int i = 0; i < table->SeatCount() && !seat; ++i)
        if (table->GetNthSeat(i)->EGuest())
            seat = table->GetNthSeat(i);
    ASSERT_NE(seat, nullptr);
    // Finding the guest's seat makes it blink in every window of the room.
    room()->SetBlinkObject(seat);
    ASSERT_EQ(canvas->GetBlinkObject(), seat);
    ASSERT_EQ(designer->Canvas()->GetBlinkObject(), seat);

    TRoomCanvas* c = designer->Canvas();
    click(c, centreIn(c, table));
    ASSERT_EQ(c->Selection(), QList<TOV_Object*>{table});
    press(c, Qt::Key_Delete);
    EXPECT_EQ(canvas->GetBlinkObject(), nullptr);
    EXPECT_EQ(c->GetBlinkObject(), nullptr);

    // A click in guest placement ends the blinking of what is left.
    const QPoint floor(canvas->width() - 3, canvas->height() - 3);
    mouse(QEvent::MouseButtonPress, floor);
    mouse(QEvent::MouseButtonRelease, floor);
    settle();
}

TEST_F(TwoRoomWindowsTest, TheToolBarsRotateAndMirrorActOnTheSelectedTable)
{
    QList<TOV_Table*> tables = seatedTables();
    ASSERT_GE(tables.size(), 2);
    TOV_Table* a = tables[0];
    TOV_Table* b = tables[1];
    TRoomCanvas* c = designer->Canvas();
    // How a table is turned and where its seats stand: every command
    // changes one of them.
    auto places = [](TOV_Table* t) {
        QList<QPair<int, int>> found{qMakePair(t->CreationParams().rotate, 0)};
        for (int i = 0; i < t->SeatCount(); ++i)
            found << qMakePair(t->GetNthSeat(i)->ERect().x, t->GetNthSeat(i)->ERect().y);
        return found;
    };

    for (const char* name : {"ROTATE_RIGHT", "MIRROR_H", "MIRROR_V"}) {
        SCOPED_TRACE(name);
        const QString command = QString::fromLatin1(name);
        const auto aBefore = places(a);
        const auto bBefore = places(b);

        // A right click on a opens the context menu, which is closed again;
        // a left click selects b; the tool bar's button acts on b.
        click(c, centreIn(c, a), Qt::NoModifier, Qt::RightButton);
        QApplication::processEvents();
        ASSERT_EQ(c->ContextMenuObject(), a);
        for (QMenu* menu : designer->findChildren<QMenu*>())
            menu->close();
        QApplication::processEvents();
        click(c, centreIn(c, b));
        ASSERT_EQ(c->Selection(), QList<TOV_Object*>{b});
        clickToolButton(designer.get(), command);
        const auto bAfter = places(b);
        EXPECT_NE(bAfter, bBefore);
        EXPECT_EQ(places(a), aBefore);

        // From the context menu the command acts on the table it was opened
        // on.
        click(c, centreIn(c, a), Qt::NoModifier, Qt::RightButton);
        QApplication::processEvents();
        QMenu* menu = nullptr;
        for (QMenu* m : designer->findChildren<QMenu*>())
            if (m->isVisible() && m->actions().contains(designer->Command(command)))
                menu = m;
        ASSERT_NE(menu, nullptr) << "the designer's context menu holds the command";
        designer->Command(command)->trigger();
        menu->close();
        QApplication::processEvents();
        EXPECT_NE(places(a), aBefore);
        EXPECT_EQ(places(b), bAfter);
    }
}

} // namespace
