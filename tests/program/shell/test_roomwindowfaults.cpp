// What a user met in the room windows: the drag picture of a guest taken
// off a seat, drops refused without a word, the black page preview, an
// empty room that did not show, a report's table picture that took the
// designer's marks from the window painted last, the table wizard's L-shaped
// table and the title typed for it.

#include "roomprogramenv.h"

#include "event/role.h"
#include "reports/pgxpainter.h"
#include "rooms/dragobjects.h"
#include "rooms/guest.h"
#include "rooms/seat.h"
#include "rooms/segment.h"
#include "rooms/table.h"
#include "roomview/dragpicture.h"
#include "roomview/roomprint.h"
#include "support/program/guestdrags.h"

#include <QCheckBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

class RoomFaultsTest : public RoomProgramTest {
protected:
    void SetUp() override
    {
        RoomProgramTest::SetUp();
        OvWithSample();
        Run(QStringLiteral("GUEST_PLACEMENT"));
        window = CurrentRoomWindow();
        ASSERT_TRUE(window && window->Room());
        canvas = window->Canvas();
        canvas->SetZoomFactor(50);
        QApplication::processEvents();
    }
    QPoint Centre(TOV_Object* obj)
    {
        TXYWH r;
        obj->GetObjectWorldRect(r);
        return canvas->ViewToScreen(QPoint(r.x + r.width / 2, r.y + r.height / 2));
    }
    QList<TOV_Table*> Tables()
    {
        QList<TOV_Object*> all;
        window->Room()->GetTables(all);
        QList<TOV_Table*> out;
        for (TOV_Object* o : all)
            if (auto* t = dynamic_cast<TOV_Table*>(o))
                out << t;
        return out;
    }
    TOV_Guest* UnseatedGuest(const QList<TOV_Guest*>& except = {})
    {
        for (int i = 0; i < Event()->GuestList()->count(); ++i) {
            TOV_Guest* g = Event()->GuestList()->GuestAt(i);
            if (!g->IsSeated() && !except.contains(g))
                return g;
        }
        return nullptr;
    }
    // A guest dragged in from elsewhere and held over `at`: whether the
    // canvas takes it there; `said` what the status line said meanwhile.
    // `whileHeld` runs while the guest is held there. Qt ends a drag let go
    // where it is refused with a leave, as when it moves elsewhere.
    bool HoldGuestOver(TOV_Guest* guest, QPoint at, QString* said = nullptr,
                       const std::function<void()>& whileHeld = {})
    {
        TOVDragMimeData mime(std::make_unique<TGuestDragObject>(guest));
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
        const bool accepted = move.isAccepted();
        if (said)
            *said = StatusText();
        if (whileHeld)
            whileHeld();
        QDragLeaveEvent leave;
        QApplication::sendEvent(canvas, &leave);
        return accepted;
    }
    // The canvas as it shows now.
    QImage Shown()
    {
        QApplication::processEvents();
        return canvas->grab().toImage();
    }
    // Pixels inside `box` that are clearly red, and clearly blue.
    static std::pair<int, int> RedAndBlue(const QImage& picture, const QRect& box)
    {
        int red = 0, blue = 0;
        const QRect in = box & picture.rect();
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                red += c.red() - c.green() > 60 && c.red() - c.blue() > 60 ? 1 : 0;
                blue += c.blue() - c.red() > 60 && c.blue() - c.green() > 60 ? 1 : 0;
            }
        return {red, blue};
    }
    QRect ScreenBox(TOV_Object* obj)
    {
        TXYWH r;
        obj->GetObjectWorldRect(r);
        return canvas->ViewToScreen(QRect(r.x, r.y, r.width, r.height));
    }

    TRoomWindow* window = nullptr;
    TRoomCanvas* canvas = nullptr;
};

TEST_F(RoomFaultsTest, AGuestDraggedOffASeatIsPicturedAtThePointer)
{
    TOV_Seat* seat = nullptr;
    for (TOV_Table* t : Tables())
        for (int i = 0; !seat && i < t->SeatCount(); ++i)
            if (t->GetNthSeat(i)->EGuest())
                seat = t->GetNthSeat(i);
    ASSERT_TRUE(seat);
    std::unique_ptr<TDragObjectEx> started;
    canvas->SetDragStarter([&](TRoomCanvas*, std::unique_ptr<TDragObjectEx> obj) { started = std::move(obj); });
    const QPoint at = Centre(seat);
    Drag(canvas, at, at + QPoint(20, 12));
    ASSERT_TRUE(started);
    ASSERT_TRUE(dynamic_cast<TGuestDragObject*>(started.get()));
    const QImage picture = started->GetDragImage();
    ASSERT_FALSE(picture.isNull());
    // The pointer holds the picture at a point of the picture itself.
    EXPECT_GE(started->FX, 0);
    EXPECT_LT(started->FX, picture.width());
    EXPECT_GE(started->FY, 0);
    EXPECT_LT(started->FY, picture.height());
    EXPECT_EQ(ovdrag::PictureHotSpot(*started, picture), QPoint(started->FX, started->FY));
    // Whatever hot spot a drag object brings, the picture stays by the
    // pointer.
    started->FX = 5000;
    started->FY = -7;
    EXPECT_EQ(ovdrag::PictureHotSpot(*started, picture), QPoint(picture.width() - 1, 0));
}

// Runs `act` once, when the drag's second move reaches the watched widget
// and before the widget sees it: what another window, a timer or a notice
// may do while Qt's drag loop runs.
class AtSecondDragMove : public QObject {
public:
    AtSecondDragMove(QWidget* watched, std::function<void()> act) : FAct(std::move(act))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DragMove && ++FMoves == 2)
            FAct();
        return false;
    }

private:
    std::function<void()> FAct;
    int FMoves = 0;
};

TEST_F(RoomFaultsTest, AGuestRemovedWhileDraggedOffASeatIsSeatedNowhere)
{
    TOV_Seat* from = nullptr;
    TOV_Seat* onto = nullptr;
    for (TOV_Table* t : Tables())
        for (int i = 0; i < t->SeatCount(); ++i) {
            TOV_Seat* s = t->GetNthSeat(i);
            if (!from && s->EGuest() && !s->EGuest()->Escort())
                from = s;
            else if (!onto && !s->EGuest() && s->ESeatRole() <= 0)
                onto = s;
        }
    ASSERT_TRUE(from && onto);
    TOV_Guest* guest = from->EGuest();
    std::unique_ptr<TDragObjectEx> started;
    canvas->SetDragStarter([&](TRoomCanvas*, std::unique_ptr<TDragObjectEx> obj) { started = std::move(obj); });
    Drag(canvas, Centre(from), Centre(from) + QPoint(20, 12));
    ASSERT_TRUE(dynamic_cast<TGuestDragObject*>(started.get()));
    const TOVDragMimeData mime(std::move(started));
    const int guests = Event()->GuestList()->count();
    AtSecondDragMove removal(canvas, [&] { guest->Delete(); });

    EXPECT_FALSE(DragAlongPath(canvas, mime, PathOf(Centre(from), Centre(onto))));
    EXPECT_EQ(Event()->GuestList()->count(), guests - 1);
    EXPECT_EQ(onto->EGuest(), nullptr);
    EXPECT_EQ(from->EGuest(), nullptr);
}

TEST_F(RoomFaultsTest, ATableRemovedWhileDraggedOutOfTheDesignerIsDroppedNowhere)
{
    ASSERT_TRUE(Run(QStringLiteral("ROOM_DESIGNER")));
    QApplication::processEvents();
    const QList<TOV_Table*> tables = Tables();
    ASSERT_GE(tables.size(), 2);
    TOV_Table* table = tables.front();
    std::unique_ptr<TDragObjectEx> started;
    canvas->SetDragStarter([&](TRoomCanvas*, std::unique_ptr<TDragObjectEx> obj) { started = std::move(obj); });
    const QPoint at = Centre(table);
    // Out of the window the table leaves in a drag, to come back.
    Drag(canvas, at, QPoint(-40, -40));
    auto* drag = dynamic_cast<TGroupDragObject*>(started.get());
    ASSERT_TRUE(drag);
    ASSERT_EQ(drag->Group(), table);
    const TOVDragMimeData mime(std::move(started));
    AtSecondDragMove removal(canvas, [&] { window->Room()->RemoveObject(table); });

    EXPECT_FALSE(DragAlongPath(canvas, mime, PathOf(at + QPoint(30, 30), at)));
    EXPECT_EQ(Tables().size(), tables.size() - 1);
    EXPECT_TRUE(canvas->Selection().isEmpty());
}

TEST_F(RoomFaultsTest, ARefusedDropSaysWhyInTheStatusLine)
{
    // A seat reserved for a role the guest lacks.
    TOV_Guest* guest = UnseatedGuest();
    ASSERT_TRUE(guest);
    TOV_Seat* seat = nullptr;
    TOV_Table* full = nullptr;
    for (TOV_Table* t : Tables())
        for (int i = 0; !seat && i < t->SeatCount(); ++i)
            if (!t->GetNthSeat(i)->EGuest()) {
                seat = t->GetNthSeat(i);
                full = t;
            }
    ASSERT_TRUE(seat);
    TOV_Role* reserved = nullptr;
    for (int id = 1; id < 400 && !reserved; ++id)
        if (TOV_Role* r = ProgramRoleConfig()->FindRoleByID(id); r && !r->IsGroup() && !r->IsCompatible(guest))
            reserved = r;
    ASSERT_TRUE(reserved);
    seat->SetESeatRole(reserved->RoleID());
    QString said;
    // While held there the seat looks refused (red), not like a seat that
    // takes the guest (blue).
    std::pair<int, int> refusedLook, takingLook;
    EXPECT_FALSE(HoldGuestOver(guest, Centre(seat), &said, [&] {
        EXPECT_FALSE(seat->Highlighted());
        refusedLook = RedAndBlue(Shown(), ScreenBox(seat));
        SavePicture(canvas, QStringLiteral("room_window_refused_seat.png"));
    }));
    const QString reservedText = QStringLiteral("This seat is reserved for %1.").arg(reserved->DisplayName());
    EXPECT_EQ(said, reservedText);
    // Let go there: the line still says why.
    EXPECT_EQ(StatusText(), reservedText);
    seat->SetESeatRole(-1);
    EXPECT_TRUE(HoldGuestOver(guest, Centre(seat), &said, [&] {
        EXPECT_TRUE(seat->Highlighted());
        takingLook = RedAndBlue(Shown(), ScreenBox(seat));
    }));
    EXPECT_EQ(said, QString());
    EXPECT_GT(refusedLook.first, takingLook.first + 20);
    EXPECT_GT(takingLook.second, refusedLook.second + 20);

    // A table whose seats are all taken (guests of other tables move there).
    int next = 0;
    for (int i = 0; i < full->SeatCount(); ++i)
        if (TOV_Seat* s = full->GetNthSeat(i); !s->EGuest())
            while (!s->EGuest() && next < Event()->GuestList()->count()) {
                TOV_Guest* g = Event()->GuestList()->GuestAt(next++);
                if (g != guest && !(g->Seat() && g->Seat()->ETable() == full))
                    s->SetGuest(g);
            }
    ASSERT_EQ(full->OccupiedSeatCount(), full->SeatCount());
    TXYWH r;
    full->GetObjectWorldRect(r);
    // A point on the table top, off its seats.
    QPoint onTable;
    for (int dx = 0; dx < r.width && onTable.isNull(); dx += 5)
        for (int dy = 0; dy < r.height && onTable.isNull(); dy += 5) {
            const QPoint p = canvas->ViewToScreen(QPoint(r.x + dx, r.y + dy));
            if (canvas->ObjectAtPoint(TPoint{p.x(), p.y()}) == full)
                onTable = p;
        }
    ASSERT_FALSE(onTable.isNull());
    EXPECT_FALSE(HoldGuestOver(guest, onTable, &said));
    const QString name = full->ELabel().isEmpty() ? full->EName() : full->ELabel();
    EXPECT_EQ(said, QStringLiteral("%1 has no free seat.").arg(name));
}

// A table taken from the object library is named as the library shows it,
// in the user's language: when it has no free seat for a guest, and when it
// is saved as a favourite.
TEST_F(RoomFaultsTest, ALibraryTableIsNamedAsTheLibraryShowsIt)
{
    // The round table for 8 dragged from the library onto free floor.
    Run(QStringLiteral("ROOM_DESIGNER"));
    ASSERT_TRUE(ObjectLibrary());
    ShowCategory(ObjectLibrary(), QStringLiteral("TABLES_ROUND"));
    const QModelIndex item = ObjectLibrary()->Model()->IndexOf(Library()->FindObject(QStringLiteral("ROUND_TABLE_8")));
    ASSERT_TRUE(item.isValid());
    std::unique_ptr<QMimeData> mime(ObjectLibrary()->Model()->mimeData({item}));
    ASSERT_TRUE(mime);
    QPoint floor;
    for (int y = 10; y < canvas->height() && floor.isNull(); y += 10)
        for (int x = 10; x < canvas->width() / 2 && floor.isNull(); x += 10)
            if (!canvas->ObjectAtPoint(TPoint{x, y}) && !canvas->ObjectAtPoint(TPoint{x + 200, y + 200}))
                floor = QPoint(x, y);
    ASSERT_FALSE(floor.isNull());
    QAbstractItemView* list = ObjectLibrary()->CurrentView();
    const QPoint from = list->viewport()->mapTo(&Window(), list->visualRect(item).center());
    ASSERT_TRUE(DragAlongPath(&Window(), *mime, PathOf(from, canvas->mapTo(&Window(), floor))));
    TOV_Table* table = nullptr;
    for (TOV_Table* t : Tables())
        if (t->EName() == QLatin1String("ROUND_TABLE_8"))
            table = t;
    ASSERT_TRUE(table);
    ASSERT_EQ(table->SeatCount(), 8);

    // Every seat taken (guests of other tables move there); one more guest
    // held over the table top.
    Run(QStringLiteral("GUEST_PLACEMENT"));
    TOV_Guest* guest = UnseatedGuest();
    ASSERT_TRUE(guest);
    for (int i = 0, next = 0; i < table->SeatCount(); ++i)
        while (!table->GetNthSeat(i)->EGuest() && next < Event()->GuestList()->count()) {
            TOV_Guest* g = Event()->GuestList()->GuestAt(next++);
            if (g != guest && g->GuestState() != csCancelled && !(g->Seat() && g->Seat()->ETable() == table))
                table->GetNthSeat(i)->SetGuest(g);
        }
    ASSERT_EQ(table->OccupiedSeatCount(), table->SeatCount());
    canvas->ClearSelection();
    struct Language {
        const char* action;
        const char* refusal;
        const char* name;
        const char* description;
    };
    const Language languages[] = {
        {"LANGUAGE_EN", "Round table, 8 has no free seat.", "Round table, 8", "Round table for 8 guests"},
        {"LANGUAGE_DE", "Runder Tisch, 8 hat keinen freien Platz.", "Runder Tisch, 8", "Runder Tisch für 8 Gäste"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(l.action);
        ASSERT_TRUE(Run(QString::fromLatin1(l.action)));
        Run(QStringLiteral("GUEST_PLACEMENT"));
        QString said;
        EXPECT_FALSE(HoldGuestOver(guest, Centre(table), &said));
        EXPECT_EQ(said, QString::fromUtf8(l.refusal));
        EXPECT_EQ(StatusText(), QString::fromUtf8(l.refusal)); // let go there: still readable

        // Saved as a favourite: the library's name and description offered.
        Run(QStringLiteral("ROOM_DESIGNER"));
        canvas->SelectObject(table, true);
        window->UpdateActions();
        prompts.clearRecord();
        prompts.queueForm(false);
        ASSERT_TRUE(RunAction(window->Command(QStringLiteral("SAVE_AS_FAVORITE"))));
        ASSERT_EQ(prompts.formPrompts().size(), 1);
        const ov::FormPromptRequest& asked = prompts.formPrompts().front();
        EXPECT_EQ(asked.formId, QStringLiteral("SAVE_OBJECT"));
        ASSERT_GE(asked.values.size(), 2);
        EXPECT_EQ(asked.values[0].second, QString::fromUtf8(l.name));
        EXPECT_EQ(asked.values[1].second, QString::fromUtf8(l.description));
        canvas->ClearSelection();
    }
}

TEST_F(RoomFaultsTest, ThePagePreviewLiesOnTheDialogsBackground)
{
    TRoomPrinter printer(canvas);
    TGenericDataSet values;
    printer.EditPrintSettings(values); // cancelled: the values are filled
    QImage area(380, 300, QImage::Format_ARGB32);
    area.fill(Qt::black); // what the form's area paints first
    {
        QPainter g(&area);
        printer.RenderPrintPreview(g, area.rect(), values);
    }
    EXPECT_NE(QColor(area.pixel(1, 1)), QColor(Qt::black));
    EXPECT_NE(QColor(area.pixel(area.width() - 2, area.height() - 2)), QColor(Qt::black));
    area.save(QStringLiteral(OV_BINARY_DIR "/pictures/room_print_preview.png"));
}

TEST_F(RoomFaultsTest, ANewEmptyRoomShowsInTheDesigner)
{
    ASSERT_TRUE(Run(QStringLiteral("ADDROOM")));
    ASSERT_TRUE(Run(QStringLiteral("ROOM_DESIGNER")));
    TRoomWindow* w = FirstWindowShowing(RoomAt(Rooms()->Count() - 1));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Viewmode(), vmRoomDesigner);
    Window().PageControl()->setCurrentWidget(w);
    QApplication::processEvents();
    const QImage shot = w->Canvas()->grab().toImage();
    const QRgb background = shot.pixel(shot.width() - 1, shot.height() - 1);
    int marked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            marked += shot.pixel(x, y) != background;
    EXPECT_GT(marked, 100);
    SavePicture(w, QStringLiteral("room_window_new_empty_room.png"));
}

// The designer draws table names and hides the seated guests; a report's
// picture of the same table, drawn while the designer is open, is still the
// guests' view.
TEST_F(RoomFaultsTest, AReportPictureDrawnWhileTheDesignerPaintsShowsTheGuests)
{
    const QString id = QStringLiteral("ROOM_0:TABLE_0");
    std::vector<TOV_Object*> tables;
    CollectReportTables(RoomAt(0), tables);
    ASSERT_FALSE(tables.empty());
    auto drawIn = [table = tables.front()](TViewmode mode) {
        QImage img(table->EWidth() + 40, table->EHeight() + 40, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.translate(20, 20);
        table->DrawGPObject(p, 0, 0, TViewOptions{voPrintSeatNumbers}, mode, dsReportRender, nullptr);
        return img;
    };
    ASSERT_NE(drawIn(vmGuestMode), drawIn(vmRoomDesigner)) << "the table looks the same in both views";
    const QImage guests = RenderObjectBitmap(Window().State().EventData(), id);
    ASSERT_FALSE(guests.isNull());
    ASSERT_TRUE(Run(QStringLiteral("ROOM_DESIGNER")));
    TRoomWindow* w = CurrentRoomWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Viewmode(), vmRoomDesigner);
    const QImage designer = w->Canvas()->grab().toImage();
    EXPECT_EQ(RenderObjectBitmap(Window().State().EventData(), id), guests);
    // And the designer keeps its own marks after the report drew.
    EXPECT_EQ(w->Canvas()->grab().toImage(), designer);
    SavePicture(w, QStringLiteral("room_window_designer_beside_report.png"));
}

} // namespace

namespace {

// The table wizard of ADDTABLE, with the L-shaped table chosen and its
// page filled as a user fills it.
class LTableWizardTest : public RoomProgramTest {
protected:
    static QPushButton* Button(QDialog& d, const QString& caption)
    {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == caption)
                return b;
        return nullptr;
    }
    // The visible edit that holds `text` (the page's fields in order).
    static QList<QLineEdit*> VisibleEdits(QDialog& d)
    {
        QList<QLineEdit*> out;
        for (QLineEdit* e : d.findChildren<QLineEdit*>())
            if (e->isVisible())
                out << e;
        std::sort(out.begin(), out.end(), [](QLineEdit* a, QLineEdit* b) {
            return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
        });
        return out;
    }
    static void TypeOver(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Runs the wizard; `fill` gets the L page's edits (title, top, left,
    // bottom, right) and may type into them.
    void MakeLTable(const std::function<void(const QList<QLineEdit*>&)>& fill)
    {
        prompts.queueDialog([&](QDialog& d) {
            for (QRadioButton* r : d.findChildren<QRadioButton*>())
                if (r->isVisible() && r->text() == QLatin1String("L-shaped table"))
                    r->click();
            QApplication::processEvents();
            if (QPushButton* next = Button(d, QStringLiteral("Next >")))
                next->click();
            QApplication::processEvents();
            const QList<QLineEdit*> edits = VisibleEdits(d);
            EXPECT_EQ(edits.size(), 5);
            if (edits.size() == 5)
                fill(edits);
            if (QPushButton* finish = Button(d, QStringLiteral("Finish")))
                finish->click();
            return d.result();
        });
        ASSERT_TRUE(Run(QStringLiteral("ADDTABLE")));
    }
    TOV_Table* OnlyTable(TOV_Group* room)
    {
        QList<TOV_Object*> tables;
        room->GetTables(tables);
        return tables.size() == 1 ? dynamic_cast<TOV_Table*>(tables.front()) : nullptr;
    }
    // The seats along the top, the left side, the bottom and the right side,
    // in the order of the page's boxes.
    static QStringList SeatsPerSide(TOV_Table* table)
    {
        int top = 0, left = 0, bottom = 0, right = 0;
        for (int i = 0; table && i < table->SeatCount(); ++i)
            switch (table->GetNthSeat(i)->ESeatOrient()) {
            case soTopOfTable: ++top; break;
            case soLeftOfTable: ++left; break;
            case soBottomOfTable: ++bottom; break;
            case soRightOfTable: ++right; break;
            default: break;
            }
        return {QString::number(top), QString::number(left), QString::number(bottom), QString::number(right)};
    }
};

TEST_F(LTableWizardTest, TheLShapedTableStartsAsAnLWithTheSeatsAskedFor)
{
    OvWithSample();
    const int rooms = Rooms()->Count();
    QStringList shown;
    MakeLTable([&](const QList<QLineEdit*>& edits) {
        for (QLineEdit* e : edits.mid(1))
            shown << e->text();
    });
    ASSERT_EQ(Rooms()->Count(), rooms + 1);
    TOV_Table* table = OnlyTable(RoomAt(rooms));
    ASSERT_TRUE(table);
    ASSERT_EQ(shown.size(), 4);
    // Its leg reaches below the bar: the inner corner is there.
    int innerCorners = 0;
    for (int i = 0; i < table->SegmentCount(); ++i)
        innerCorners += table->SegmentAt(i)->FSegmenttype == ts_LT ? 1 : 0;
    EXPECT_EQ(innerCorners, 1);
    // Each side has the seats its box showed.
    EXPECT_EQ(SeatsPerSide(table), shown);

    // Typed counts, all of them or only the top: each side as the page
    // shows it when Finish is pressed.
    const std::pair<QStringList, QStringList> typings[] = {
        {{"6", "2", "3", "2"}, {"6", "2", "3", "2"}},
        {{"8", "", "", ""}, {"8", shown[1], shown[2], shown[3]}},
    };
    for (const auto& [typed, sides] : typings) {
        QStringList onPage;
        MakeLTable([&](const QList<QLineEdit*>& edits) {
            for (int i = 0; i < 4; ++i)
                if (!typed[i].isEmpty())
                    TypeOver(edits[i + 1], typed[i]);
            for (QLineEdit* e : edits.mid(1))
                onPage << e->text();
        });
        TOV_Table* made = OnlyTable(RoomAt(Rooms()->Count() - 1));
        ASSERT_TRUE(made);
        EXPECT_EQ(onPage, sides) << typed.join(u'/').toStdString();
        EXPECT_EQ(SeatsPerSide(made), sides) << typed.join(u'/').toStdString();
    }
}

TEST_F(LTableWizardTest, TheTitleTypedForTheTableStaysOnItsTab)
{
    OvWithSample();
    MakeLTable([](const QList<QLineEdit*>& edits) { TypeOver(edits[0], QStringLiteral("Head table")); });
    TOV_Group* room = RoomAt(Rooms()->Count() - 1);
    TRoomWindow* w = FirstWindowShowing(room);
    ASSERT_TRUE(w);
    EXPECT_EQ(TabText(w), QStringLiteral("Head table"));
    // Through a language switch and back.
    for (const char* lang : {"LANGUAGE_DE", "LANGUAGE_EN"}) {
        ASSERT_TRUE(Run(QString::fromLatin1(lang)));
        EXPECT_EQ(TabText(w), QStringLiteral("Head table")) << lang;
    }
    // Saved and opened again: the room has its tab, with the title.
    const QString file = Window().Document().ELoadedEventFileName();
    ASSERT_TRUE(Run(QStringLiteral("SAVEEVENT")));
    ASSERT_FALSE(Window().Document().Modified());
    prompts.queueFiles(QStringList{file});
    ASSERT_TRUE(Run(QStringLiteral("LOADEVENT")));
    TOV_Group* again = nullptr;
    for (int i = 0; i < Rooms()->Count(); ++i)
        if (RoomAt(i)->EName() == QLatin1String("Head table"))
            again = RoomAt(i);
    ASSERT_TRUE(again);
    TRoomWindow* reopened = FirstWindowShowing(again);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(TabText(reopened), QStringLiteral("Head table"));
}

} // namespace
