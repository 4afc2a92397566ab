// The room window's parts a user works with around the canvas: the options
// it starts with, the zoom box and steps, the guest-name buttons, the left
// tool bar's info labels and print areas, the seat hints, the status panels,
// the rulers, the drag cursors and the automatic scrolling's pauses.

#include "roomcanvastest.h"

#include "event/role.h"
#include "foundation/cursors.h"
#include "foundation/inifile.h"
#include "foundation/settingsfiles.h"
#include "rooms/seat.h"
#include "roomview/dragpicture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDrag>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

using RoomWindowPartsTest = RoomWindowTest;

namespace {

// Finds a toolbar by its object name and returns the button that shows the first action with the
// given name. The result is null when the bar is missing, the action is not on it, or its widget
// is not a tool button, so callers check it before clicking.
QToolButton* ButtonOf(QWidget* window, const char* bar, const QString& action)
{
    auto* tb = window->findChild<QToolBar*>(QLatin1String(bar));
    if (!tb)
        return nullptr;
    for (QAction* a : tb->actions())
        if (a->objectName() == action)
            return qobject_cast<QToolButton*>(tb->widgetForAction(a));
    return nullptr;
}

} // namespace

TEST_F(RoomWindowPartsTest, TheCanvasKeepsItsOwnStartingOptions)
{
    const TViewOptions o = canvas->viewoptions();
    for (TViewOption v : {voSeatNumbers, voGuestLabelsFull, voGuestRole1, voInfoLabels, voPrintAreas})
        EXPECT_TRUE(o.contains(v)) << v;
    // Brings the check marks of the commands in line with the canvas options before they are read.
    window->UpdateActions();
    EXPECT_TRUE(window->Command("SHOW_INFOLABELS")->isChecked());
    EXPECT_TRUE(window->Command("SHOW_PRINTAREAS")->isChecked());
}

TEST_F(RoomWindowPartsTest, InfoLabelsAndPrintAreasAreOnTheGuestToolBarAndInTheMenus)
{
    window->SetViewmode(vmGuestMode);
    window->UpdateActions();
    QApplication::processEvents();
    for (const char* name : {"SHOW_INFOLABELS", "SHOW_PRINTAREAS"}) {
        QToolButton* b = ButtonOf(window.get(), "RoomGuestmodeToolbar", QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        // Pairs each command with the canvas option it switches, so one loop can serve both.
        const TViewOption v = QLatin1String(name) == QLatin1String("SHOW_INFOLABELS") ? voInfoLabels : voPrintAreas;
        // Both options start switched on, so the first click turns the option off and the second
        // restores it for whatever follows.
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_FALSE(canvas->viewoptions().contains(v)) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(canvas->viewoptions().contains(v)) << name;
    }
    QStringList guestMenu;
    // Gathers the action names of every menu below the window into one list, keeping duplicates,
    // so the counts tell how many menu entries offer a command.
    for (QMenu* m : window->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            guestMenu << a->objectName();
    // The designer draws info labels always: only the guest menu switches them.
    EXPECT_EQ(guestMenu.count("SHOW_INFOLABELS"), 1);
    EXPECT_GE(guestMenu.count("SHOW_PRINTAREAS"), 2) << "both context menus";
}

TEST_F(RoomWindowPartsTest, GuestNameButtonsSwitchAndCycleTheNames)
{
    window->SetViewmode(vmGuestMode);
    QApplication::processEvents();
    QToolButton* cycle = ButtonOf(window.get(), "RoomGuestmodeToolbar", QStringLiteral("SHOW_GUESTNAME2"));
    ASSERT_NE(cycle, nullptr);
    // Reduces the options to one word, testing full before first before last; "off" means that
    // none of the three label options is set.
    auto names = [&] {
        const TViewOptions o = canvas->viewoptions();
        return QString::fromLatin1(o.contains(voGuestLabelsFull)        ? "full"
                                       : o.contains(voGuestLabelsFirst) ? "first"
                                       : o.contains(voGuestLabelsLast)  ? "last"
                                                                        : "off");
    };
    ASSERT_EQ(names(), "full");
    QStringList seen, texts;
    // Starting from full names, four clicks go once round the cycle and end where they began.
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(cycle, Qt::LeftButton);
        window->UpdateActions();
        seen << names();
        texts << window->Command("SHOW_GUESTNAME2")->text();
        EXPECT_TRUE(canvas->viewoptions().contains(voSeatNumbers)) << "other options stay";
    }
    EXPECT_EQ(seen, (QStringList{"first", "last", "off", "full"}));
    // A set drops duplicates, so equal sizes mean that the four button texts all differ.
    EXPECT_EQ(texts.size(), static_cast<qsizetype>(QSet<QString>(texts.begin(), texts.end()).size()))
        << "each press changes the button";

    QAction* onOff = window->Command("SHOW_GUESTNAME");
    ASSERT_NE(onOff, nullptr);
    window->UpdateActions();
    EXPECT_TRUE(onOff->isChecked());
    // The on/off command turns the names off from full and, when triggered again, brings full
    // names back.
    onOff->trigger();
    EXPECT_EQ(names(), "off");
    window->UpdateActions();
    EXPECT_FALSE(onOff->isChecked());
    onOff->trigger();
    EXPECT_EQ(names(), "full");
}

TEST_F(RoomWindowPartsTest, ZoomStepsStopAtTheirLimitsAndTheBoxCommitsWhenLeft)
{
    QAction* plus = window->Command("ZOOM_PLUS");
    QAction* minus = window->Command("ZOOM_MINUS");
    struct Case {
        int zoom;
        bool plus, minus;
    };
    // The buttons follow the list of steps, not the limits for typed zooms: plus is already
    // disabled at 100, although 150 can be set, and minus is disabled at 10. The last case leaves
    // the zoom at 50, which the typing part below relies on.
    for (const Case& c :
         {Case{100, false, true}, Case{150, false, true}, Case{10, true, false}, Case{50, true, true}}) {
        window->SetEZoomFactor(c.zoom);
        window->UpdateActions();
        EXPECT_EQ(plus->isEnabled(), c.plus) << c.zoom;
        EXPECT_EQ(minus->isEnabled(), c.minus) << c.zoom;
    }

    // Typed, then the user goes on to the canvas.
    window->activateWindow();
    // A line edit gets keyboard focus only in the active window, and the commit checked here
    // depends on losing that focus.
    QApplication::setActiveWindow(window.get());
    auto* box = window->findChild<QComboBox*>(QStringLiteral("ZoomCombo"));
    ASSERT_NE(box, nullptr);
    box->lineEdit()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->lineEdit()->hasFocus());
    // Clears the old entry first, otherwise the typed digits would join the 50 that is already
    // there.
    QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(box->lineEdit(), QStringLiteral("x6a5"));
    EXPECT_EQ(box->lineEdit()->text(), "65") << "only digits are typed";
    // Typing alone changes nothing; the zoom stays at 50 until the box loses the focus.
    EXPECT_EQ(window->ZoomFactor(), 50);
    // Moving the focus to the canvas is what commits the 65, and the box then shows it in its
    // padded form.
    canvas->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(window->ZoomFactor(), 65);
    EXPECT_EQ(box->currentText(), " 65%");
}

// A zoom entry chosen from the list commits as typed text does: within 10
// to 200, whatever the configured list offers.
TEST_F(RoomWindowPartsTest, AChosenZoomEntryStaysWithinTheZoomLimits)
{
    ASSERT_TRUE(ConfigFile());
    // The list is written before the second window is built, since that window is the one expected
    // to offer these entries.
    ConfigFile()->WriteString(QStringLiteral("Room Settings"), QStringLiteral("ZoomFactors"),
                              QStringLiteral("\"400%\",\"100%\",\" 5%\""));
    TRoomWindow other(vmGuestMode, true, rooms);
    other.resize(900, 700);
    other.show();
    QApplication::processEvents();
    auto* box = other.findChild<QComboBox*>(QStringLiteral("ZoomCombo"));
    ASSERT_TRUE(box);
    ASSERT_EQ(box->count(), 3);
    // Row 0 offers 400 and is held at 200, and row 2 offers 5 and is raised to 10. Row 1 comes
    // last, so choosing 100 is a real change from 10.
    for (const auto& [row, zoom] : {std::pair{0, 200}, std::pair{2, 10}, std::pair{1, 100}}) {
        box->showPopup();
        QApplication::processEvents();
        // The item's rectangle is in the coordinates of the list's viewport, so the click has to
        // go to the viewport and not to the list itself.
        QAbstractItemView* list = box->view();
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QApplication::processEvents();
        EXPECT_EQ(other.ZoomFactor(), zoom) << box->itemText(row).toStdString();
    }
}

TEST_F(RoomWindowPartsTest, AGroupOfRolesSeatNamesEveryRoleAndStaysLonger)
{
    TRoleConfig* roles = mainForm.roleConfig;
    ASSERT_TRUE(roles);
    TOV_Role* group = nullptr;
    // Takes the first role with an id from 1 to 199 that is a group and has members; an empty
    // group would leave no names to look for in the hint.
    for (int id = 1; id < 200 && !group; ++id)
        if (TOV_Role* r = roles->FindRoleByID(id); r && r->IsGroup() && !r->GetCompatRoleList().isEmpty())
            group = r;
    ASSERT_NE(group, nullptr) << "the shipped roles have groups";
    TOV_Seat* seat = nullptr;
    for (TOV_Seat* s : seats(room(0)))
        if (!s->EGuest() && canvas->getObjectAt(centre(s)) == s) {
            seat = s;
            break;
        }
    ASSERT_NE(seat, nullptr);
    seat->SetESeatRole(group->RoleID());
    const QPoint at = centre(seat);
    // A tooltip request carries the local and the global position. Sending it directly fills the
    // hint at once, without waiting for the mouse to rest.
    QHelpEvent help(QEvent::ToolTip, at, canvas->mapToGlobal(at));
    QApplication::sendEvent(canvas, &help);
    const QString text = QToolTip::text();
    EXPECT_TRUE(text.contains(group->DisplayName())) << text.toStdString();
    const QList<TOV_Role*> members = group->GetCompatRoleList();
    for (TOV_Role* m : members)
        EXPECT_TRUE(text.contains(m->DisplayName())) << m->DisplayName().toStdString();
    // Each member adds 1000 to the time worked out from the text, so a group of three stays 3000
    // longer.
    EXPECT_EQ(canvas->LastHintTime(), HintDisplayTime(text) + 1000 * static_cast<int>(members.size()));

    // A plain role gets the usual time.
    TOV_Role* plain = nullptr;
    for (int id = 1; id < 200 && !plain; ++id)
        if (TOV_Role* r = roles->FindRoleByID(id); r && !r->IsGroup())
            plain = r;
    ASSERT_NE(plain, nullptr);
    seat->SetESeatRole(plain->RoleID());
    QApplication::sendEvent(canvas, &help);
    // The same request now meets a plain role. The value -1 is Qt's own default, which leaves the
    // display time to the tooltip.
    EXPECT_EQ(canvas->LastHintTime(), -1);
    // Takes the hint down, since Qt keeps one tooltip for the whole application and it would
    // otherwise outlast this test.
    QToolTip::hideText();
}

TEST_F(RoomWindowPartsTest, StatusPanelsShowTheirPicturesAndTheSeatCount)
{
    // A window made with the program's pictures at hand.
    for (const char* f : {"images/system/tv_stat_seats.png", "images/system/tv_stat_pos.png",
                          "images/system/tv_stat_size.png", "images/system/printarea.png"})
        WriteFile(program(QString::fromLatin1(f)), ReadAll(SourceFile(QString::fromLatin1(f))));
    // Destroys the old window before the new one is built; assigning alone would have both alive
    // for a moment.
    window.reset();
    window = std::make_unique<TRoomWindow>(vmGuestMode, true, rooms);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    // The old canvas went with its window, so the fixture's pointer has to be set again before
    // anything uses it.
    canvas = window->Canvas();
    window->UpdateStatus();
    QApplication::processEvents();
    auto* seatsPanel = window->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
    ASSERT_NE(seatsPanel, nullptr);
    EXPECT_EQ(seatsPanel->text(), QString::number(window->SeatCount()));
    EXPECT_FALSE(seatsPanel->toolTip().isEmpty()) << "the count says what it counts";
    // Its picture at the left: not the panel's background there.
    const QImage shot = seatsPanel->grab().toImage();
    const QColor back = seatsPanel->palette().color(QPalette::Window);
    bool picture = false;
    // Searches the 16 by 16 pixels at the top left and stops at the first one that differs from
    // the background. The height is checked as well, since the panel may be lower than 16 pixels.
    for (int y = 0; y < 16 && y < shot.height() && !picture; ++y)
        for (int x = 0; x < 16 && !picture; ++x)
            picture = QColor(shot.pixel(x, y)) != back;
    EXPECT_TRUE(picture);
    window->SetRulersVisible(true);
    window->ZoomToFit();
    canvas->SelectObject(tablesOf(room(0)).front(), true);
    window->UpdateStatus();
    QApplication::processEvents();
    // Saving does not create folders, so the target is made first; an existing folder counts as
    // success.
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(window->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/roomwindow_rulers_status.png")));
}

TEST_F(RoomWindowPartsTest, GuestDragsProposeTheSeatCursorOnSeatsAndTheUnseatCursorElsewhere)
{
    TOV_Seat* seat = seats(room(0)).front();
    const QPoint onSeat = centre(seat);
    QPoint floor;
    // Walks along the canvas just below its top edge, 7 pixels at a time, until it meets a point
    // with no object under it.
    for (int x = 2; x < canvas->width(); x += 7)
        if (!canvas->getObjectAt(QPoint(x, 2))) {
            floor = QPoint(x, 2);
            break;
        }
    TOVDragMimeData mime(std::make_unique<TGuestDragObject>(guests().front(), 0, 0));
    // The drag offers all three standard actions, leaving the canvas free to choose. Its choice is
    // how it tells the drag which cursor to show.
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(floor, all, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), ovdrag::UnseatAction);
    QDragMoveEvent overSeat(onSeat, all, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &overSeat);
    EXPECT_EQ(overSeat.dropAction(), ovdrag::SeatAction);
    // Going back to the floor must bring the unseat action back, so the choice has to be made anew
    // on each move and not kept from the last seat.
    QDragMoveEvent back(floor, all, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &back);
    EXPECT_EQ(back.dropAction(), ovdrag::UnseatAction);
    // Ends the drag while its data still exists; the data is a local of this test.
    QDragLeaveEvent leave;
    QApplication::sendEvent(canvas, &leave);
}

TEST_F(RoomWindowPartsTest, RoomObjectDragsShowTheSizeAllCursorWhereTheRoomTakesThem)
{
    RegisterScreenCursors(); // as the main window does at start-up
    window->SetViewmode(vmRoomDesigner);
    QApplication::processEvents();
    TOV_Object* table = tablesOf(room(0)).front();
    // The drag as the canvas starts it holds the size-all cursor for the
    // action the room proposes.
    auto* mime = new TOVDragMimeData(std::make_unique<TGroupDragObject>(table, 0, 0, dsRoomEditor));
    std::unique_ptr<QDrag> drag(ovdrag::MakeDrag(canvas, mime));
    EXPECT_FALSE(drag->dragCursor(ovdrag::PlaceAction).isNull());
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const QPoint at = centre(table);
    QDragEnterEvent enter(at, all, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), ovdrag::PlaceAction);
    // A move of three pixels stays on the table and must keep the same proposal as the entry.
    QDragMoveEvent over(at + QPoint(3, 0), all, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_EQ(over.dropAction(), ovdrag::PlaceAction);
    QDragLeaveEvent leave;
    QApplication::sendEvent(canvas, &leave);
}

TEST_F(RoomWindowPartsTest, AutoScrollPausesAfterLeavingItsZoneAndAfterADragEnds)
{
    // At 200 percent the room is wider than the view, as the assertion below confirms; otherwise
    // there would be nothing to scroll.
    canvas->SetZoomFactor(200);
    QApplication::processEvents();
    const QSize vp = window->ViewportSize();
    ASSERT_LT(vp.width(), canvas->width());
    TOVDragMimeData mime(std::make_unique<TGuestDragObject>(guests().front(), 0, 0));
    // Drag events carry canvas coordinates, while the scroll zone belongs to the visible part. The
    // scroll position is added anew on each call, because the canvas moves beneath a point that
    // stays still in the view.
    auto dragMove = [&](const QPoint& viewPos) {
        const QPoint pt = viewPos + window->ScrollPosition();
        QDragMoveEvent e(pt, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    };
    QDragEnterEvent enter(QPoint(vp.width() / 2, vp.height() / 2) + window->ScrollPosition(), Qt::MoveAction, &mime,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    // Ten pixels from the right edge is within the scroll zone, and half the height keeps clear of
    // the top and bottom, so only x should change.
    const QPoint right(vp.width() - 10, vp.height() / 2);
    dragMove(right);
    int x = window->ScrollPosition().x();
    window->ScrollTick();
    EXPECT_GT(window->ScrollPosition().x(), x) << "the first drag scrolls at once";
    EXPECT_TRUE(scrollsTowards(1)) << "and on by itself";

    // Out of the zone and back: five ticks pass, the sixth scrolls.
    dragMove({vp.width() / 2, vp.height() / 2});
    EXPECT_TRUE(scrollStaysStill()) << "out of the zone";
    dragMove(right);
    // The starting point is taken again, as the automatic scrolling has moved the view since.
    x = window->ScrollPosition().x();
    // The ticks are called by hand with no event loop running in between, so the scroll timer
    // cannot slip in extra ones and the count is exact.
    for (int i = 0; i < 5; ++i)
        window->ScrollTick();
    EXPECT_EQ(window->ScrollPosition().x(), x);
    window->ScrollTick();
    EXPECT_GT(window->ScrollPosition().x(), x);

    // The drag ends; the next one waits ten ticks.
    QDropEvent drop(QPointF(right + window->ScrollPosition()), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    EXPECT_TRUE(scrollStaysStill()) << "after the drop";
    // The event is sent a second time with the point of the first entry, which no longer matches
    // the scrolled view; the move that follows gives the current position.
    QApplication::sendEvent(canvas, &enter);
    dragMove(right);
    x = window->ScrollPosition().x();
    // The pause after a finished drag is twice as long as the one after leaving the zone: ten
    // ticks do nothing and the eleventh scrolls.
    for (int i = 0; i < 10; ++i)
        window->ScrollTick();
    EXPECT_EQ(window->ScrollPosition().x(), x);
    window->ScrollTick();
    EXPECT_GT(window->ScrollPosition().x(), x);
    QDragLeaveEvent leave;
    QApplication::sendEvent(canvas, &leave);
}
