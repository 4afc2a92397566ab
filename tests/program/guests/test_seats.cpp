// Seats: seating and unseating with both references kept paired, role
// admission and seat roles, numbers, names and fields, the label anchor,
// drawing geometry, copies and the XML form.

#include "guesttestenv.h"

#include "event/roomreader.h"
#include "foundation/drawing.h"
#include "rooms/table.h"

#include <QImage>
#include <QPainter>

#include <functional>

namespace {

// Every guest's seat and every seat's guest point at each other.
void ExpectPaired(const QList<TOV_Seat*>& seats, const QList<TOV_Guest*>& guests)
{
    for (TOV_Seat* s : seats) {
        if (s->GetGuest()) {
            EXPECT_EQ(s->GetGuest()->Seat(), s);
        }
    }
    for (TOV_Guest* g : guests) {
        if (g->Seat()) {
            EXPECT_EQ(g->Seat()->GetGuest(), g);
        }
    }
}

// Bounding box of the pixels for which `hit` is true; null when none.
QRect InkBox(const QImage& img, const std::function<bool(QRgb)>& hit)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (hit(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage Draw(TOV_Seat* seat, TViewOptions vo, TDrawState ds = dsScreenRender, TViewmode mode = vmGuestMode)
{
    InitSharedGraphics();
    QImage img(300, 300, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    seat->DrawGPObject(p, 0, 0, vo, mode, ds, nullptr);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

bool Reddish(QRgb c) { return qAlpha(c) > 0 && qRed(c) > 100 && qBlue(c) < 50; }

} // namespace

TEST_F(GuestTest, SeatingKeepsBothReferencesPaired)
{
    QList<TOV_Seat*> seats = makeSeats(2);
    TOV_Guest* g = event.AddGuest("1");
    TOV_Guest* h = event.AddGuest("2");
    QList<TOV_Guest*> guests{g, h};

    EXPECT_EQ(seats[0]->SetGuest(g), nullptr);
    EXPECT_EQ(g->Seat(), seats[0]);
    EXPECT_TRUE(seats[0]->IsOccupied());
    // The lists hear of it (they repaint and mark the selection anew).
    EXPECT_EQ(notices.heard, QStringList{"guestsChanged"});
    EXPECT_TRUE(event.modifiedWrites.contains(true));

    EXPECT_EQ(seats[0]->SetGuest(g), g); // the same seat again: stays, returns g
    EXPECT_EQ(g->Seat(), seats[0]);

    EXPECT_EQ(seats[1]->SetGuest(g), nullptr); // moving leaves the old seat
    EXPECT_EQ(seats[0]->GetGuest(), nullptr);
    EXPECT_EQ(seats[1]->GetGuest(), g);

    EXPECT_EQ(seats[1]->SetGuest(h), g); // taking an occupied seat: the previous guest stands up
    EXPECT_EQ(g->Seat(), nullptr);
    EXPECT_EQ(h->Seat(), seats[1]);
    ExpectPaired(seats, guests);

    // The seating engine's path: no role check, no windows, same pairing.
    notices.heard.clear();
    EXPECT_EQ(seats[1]->setGuestInternal(g), h);
    EXPECT_EQ(h->Seat(), nullptr);
    EXPECT_TRUE(notices.heard.isEmpty());
    h->SetSeatInternal(seats[1]); // the engine seating directly on an occupied seat
    EXPECT_EQ(g->Seat(), nullptr);
    ExpectPaired(seats, guests);

    seats[1]->ClearSeat();
    EXPECT_EQ(h->Seat(), nullptr);
    EXPECT_EQ(seats[1]->GetGuest(), nullptr);
    seats[1]->ClearSeat(); // empty: nothing
    EXPECT_EQ(seats[0]->SetGuest(nullptr), nullptr);

    // A guest that leaves can only empty its own seat.
    seats[0]->SetGuest(g);
    seats[0]->removeGuest(h);
    EXPECT_EQ(seats[0]->GetGuest(), g);
    ExpectPaired(seats, guests);
}

TEST_F(GuestTest, DestroyingASeatFreesItsGuest)
{
    QList<TOV_Seat*> seats = makeSeats(1);
    TOV_Guest* g = event.AddGuest("1");
    seats[0]->SetGuest(g);
    delete seats[0];
    EXPECT_EQ(g->Seat(), nullptr);
    EXPECT_EQ(room->ChildCount(), 0);
}

TEST_F(GuestTest, CancelledGuestIsSeatedOnlyWhenTheUserAgrees)
{
    QList<TOV_Seat*> seats = makeSeats(1);
    TOV_Guest* g = event.AddGuest("1", "Anna", "Berg");
    g->SetGuestState(csCancelled);

    prompts.queueMessage(ov::mrNo);
    seats[0]->SetGuest(g);
    EXPECT_EQ(g->Seat(), nullptr);
    EXPECT_EQ(seats[0]->GetGuest(), nullptr);
    EXPECT_EQ(g->GuestState(), csCancelled);
    ASSERT_EQ(prompts.messages().size(), 1);

    EXPECT_TRUE(notices.heard.isEmpty());

    // Agreed: a window editing guests lets go before the state changes and
    // shows its guest again after; then the lists hear of the seat.
    prompts.queueMessage(ov::mrYes);
    seats[0]->SetGuest(g);
    EXPECT_EQ(g->Seat(), seats[0]);
    EXPECT_EQ(g->GuestState(), csUnconfirmed);
    EXPECT_EQ(notices.heard, (QStringList{"guestsAboutToChange", "guestsChanged", "guestsChanged"}));
    EXPECT_EQ(prompts.unanswered(), 0);

    // While an event is read nobody is asked: stored seating stays as it is.
    seats[0]->ClearSeat();
    g->SetGuestState(csCancelled);
    mainForm.loading = true;
    const auto asked = prompts.messages().size();
    seats[0]->SetGuest(g);
    EXPECT_EQ(prompts.messages().size(), asked);
    EXPECT_EQ(g->Seat(), seats[0]);
    EXPECT_EQ(g->GuestState(), csCancelled);
}

TEST_F(GuestTest, SeatRolesAdmitGuests)
{
    FakeRole* root = roles.Add(0, "All");
    FakeRole* vip = roles.Add(10, "VIP");
    vip->compatible = {10, 11};
    vip->imageIndex = 7;
    QList<TOV_Seat*> seats = makeSeats(3);
    TOV_Guest* plain = event.AddGuest("1");
    TOV_Guest* star = event.AddGuest("2");
    star->SetERole(11);

    // Role 0 (the root) admits everyone without asking the role.
    seats[0]->SetESeatRole(0);
    EXPECT_EQ(seats[0]->ESeatRole(), 0);
    EXPECT_EQ(seats[0]->SetGuest(plain), nullptr);
    EXPECT_EQ(plain->Seat(), seats[0]);
    EXPECT_EQ(root->consulted, 0);

    seats[1]->SetESeatRole(10);
    EXPECT_EQ(seats[1]->SeatRoleImageIndex(), 7);
    EXPECT_FALSE(seats[1]->CanSeatGuest(plain));
    EXPECT_EQ(seats[1]->SetGuest(plain), nullptr); // refused: nothing changes
    EXPECT_EQ(plain->Seat(), seats[0]);
    EXPECT_EQ(seats[1]->GetGuest(), nullptr);
    EXPECT_EQ(seats[1]->SetGuest(star), nullptr);
    EXPECT_EQ(star->Seat(), seats[1]);

    // A role nobody has: no role at all.
    event.modifiedWrites.clear();
    seats[2]->SetESeatRole(55);
    EXPECT_EQ(seats[2]->ESeatRole(), -1);
    EXPECT_EQ(seats[2]->SeatRoleImageIndex(), -1);
    EXPECT_EQ(event.modifiedWrites, QList<bool>{true});

    // A seat role the seat's guest lacks unseats it.
    vip->compatible = {10};
    seats[1]->SetESeatRole(10);
    EXPECT_EQ(star->Seat(), nullptr);
    EXPECT_EQ(seats[1]->GetGuest(), nullptr);

    // An id only a file can bring (no such role) admits everyone.
    seats[2]->SetSeatRoleRaw(77);
    EXPECT_TRUE(seats[2]->CanSeatGuest(plain));
}

// However a seat came by its role (given by the user, read from a file,
// copied), it shows the picture its role has now, also after the role was
// given another picture.
TEST_F(GuestTest, ASeatShowsThePictureItsRoleHasNow)
{
    RegisterSeatElements();
    FakeRole* vip = roles.Add(10, "VIP");
    vip->imageIndex = 7;
    makeSeats(0);
    TOV_Seat* given = TOV_Seat::CreateSeat(room.get(), TXYWH{10, 20, 60, 60}, soTopOfTable, slpTop, false);
    given->SetESeatRole(10);
    TRoomReadResult read = ReadRoomObjects(xmlOf(*room));
    ASSERT_TRUE(read.root) << read.error.toStdString();
    auto* fromFile = dynamic_cast<TOV_Seat*>(read.root->ChildAt(0));
    ASSERT_TRUE(fromFile);
    std::unique_ptr<TOV_Object> copy(given->CreateCopy(nullptr, false));
    const std::pair<const char*, TOV_Seat*> seats[] = {
        {"given", given}, {"read", fromFile}, {"copied", static_cast<TOV_Seat*>(copy.get())}};
    for (int picture : {7, 9}) {
        vip->imageIndex = picture;
        for (const auto& [how, seat] : seats)
            EXPECT_EQ(seat->SeatRoleImageIndex(), picture) << how;
    }
}

TEST_F(GuestTest, SeatNumbersNamesAndFields)
{
    roles.Add(10, "VIP");
    makeSeats(0);
    auto* table = new TOV_Table(room.get(), TXYWH{100, 100, 200, 100});
    table->SetELabel("T7");
    TOV_Seat* a = TOV_Seat::CreateSeat(table, TXYWH{0, 0, 60, 60}, soLeftOfTable, slpOnTop, false);
    TOV_Seat* b = TOV_Seat::CreateSeat(table, TXYWH{60, 0, 60, 60}, soTopOfTable, slpOnTop, false);
    table->AddSeat(a);
    table->AddSeat(b);
    TOV_Seat* loose = TOV_Seat::CreateSeat(room.get(), TXYWH{0, 0, 60, 60}, soCenter, slpOnTop, false);

    int sc = 4;
    a->RenumSeats(sc);
    EXPECT_EQ(sc, 5);
    EXPECT_EQ(a->SeatID(), "5");
    EXPECT_EQ(a->EDisplayName(), "Seat 5 at T7");
    loose->SetSeatID("9");
    EXPECT_EQ(loose->EDisplayName(), "Seat 9");
    EXPECT_EQ(a->EObjectTypeID(), "OV_SEAT");
    EXPECT_EQ(a->SeatCount(), 1);

    int total = 0, occupied = 0;
    b->SetGuest(event.AddGuest("1"));
    room->CalcSeatCount(total, occupied);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(occupied, 1);
    QList<TOV_Seat*> list;
    EXPECT_EQ(table->GetSeats(list), 2);

    a->SetSeatRoleRaw(10);
    EXPECT_EQ(a->GetFieldValue("tableid"), "T7");
    EXPECT_EQ(a->GetFieldValue("TABLESORTNAME"), "T7");
    EXPECT_EQ(a->GetFieldValue("SEATNUMBER"), "5");
    EXPECT_EQ(a->GetFieldValue("SEATROLE"), "VIP");
    EXPECT_EQ(a->GetFieldValue("NAME"), "");
    EXPECT_EQ(loose->GetFieldValue("TABLEID"), "");

    // Hints: the base point moved by (-20, +20), then 8 away from the table.
    room->CalcCenterPoints();
    TPoint p;
    a->GetHintPos(p);
    EXPECT_EQ(p.x, 130 - 28);
    EXPECT_EQ(p.y, 130 + 20);
    b->GetHintPos(p);
    EXPECT_EQ(p.x, 190 - 20);
    EXPECT_EQ(p.y, 130 + 12);

    // Angles add up with the parent's.
    a->SetRotationAngle(44.5f);
    EXPECT_EQ(a->RotAngle(), 44);
    table->SetTableShape(tsROUND);
    table->SetAngle(30);
    EXPECT_EQ(a->RotAngle(), 74);
}

TEST_F(GuestTest, LabelAnchorByPosition)
{
    makeSeats(0);
    struct Case {
        TSeatLabelPosition pos;
        bool round;
        int dx, dy;
        TStringAlignment h, v;
    } cases[] = {
        {slpTop, false, 0, -20, TStringAlignment::Center, TStringAlignment::Far},
        {slpTopRight, false, 20, -20, TStringAlignment::Near, TStringAlignment::Far},
        {slpTopRight, true, 14, -14, TStringAlignment::Near, TStringAlignment::Far},
        {slpBottomRight, true, 14, 14, TStringAlignment::Near, TStringAlignment::Near},
        {slpLeft, false, -20, 0, TStringAlignment::Far, TStringAlignment::Near},
        {slpBottomLeft, false, -20, 20, TStringAlignment::Far, TStringAlignment::Near},
        {slpTopLeft, true, -14, -14, TStringAlignment::Far, TStringAlignment::Far},
    };
    for (const Case& c : cases) {
        TOV_Seat* s = TOV_Seat::CreateSeat(room.get(), TXYWH{0, 0, 60, 60}, soCenter, c.pos, c.round);
        TPoint pt{100, 100};
        TStringFormat f;
        s->GetLabelAnchor(pt, f);
        EXPECT_EQ(pt.x, 100 + c.dx) << int(c.pos);
        EXPECT_EQ(pt.y, 100 + c.dy) << int(c.pos);
        EXPECT_EQ(f.Alignment, c.h) << int(c.pos);
        EXPECT_EQ(f.LineAlignment, c.v) << int(c.pos);
    }
    // The overlay's own positions: only the offset from the table, format untouched.
    TOV_Seat* top = TOV_Seat::CreateSeat(room.get(), TXYWH{0, 0, 60, 60}, soTopOfTable, slpOnTop, false);
    TPoint pt{100, 100};
    TStringFormat f;
    f.Alignment = TStringAlignment::Far;
    top->GetLabelAnchor(pt, f);
    EXPECT_EQ(pt.x, 100);
    EXPECT_EQ(pt.y, 92);
    EXPECT_EQ(f.Alignment, TStringAlignment::Far);
}

TEST_F(GuestTest, DrawingMovesTheContentAwayFromTheTable)
{
    makeSeats(0);
    // Square, top of its table: the marks sit 8 units higher than the seat.
    TOV_Seat* square = TOV_Seat::CreateSeat(room.get(), TXYWH{100, 100, 60, 60}, soTopOfTable, slpOnTop, false);
    square->SetSelected(true);
    QRect box = InkBox(Draw(square, {}), Reddish);
    EXPECT_EQ(box, QRect(111, 103, 38, 38));
    // Reports show no selection.
    EXPECT_TRUE(InkBox(Draw(square, {}, dsReportRender), Reddish).isNull());

    // Round, at a parent turned by 90 degrees: moved along the turned axis.
    auto* turned = new TOV_Object(ovObjGroup, room.get(), TXYWH{0, 0, 300, 300});
    turned->SetAngle(90);
    TOV_Seat* round = TOV_Seat::CreateSeat(turned, TXYWH{100, 100, 60, 60}, soTopOfTable, slpOnTop, true);
    round->SetSelected(true);
    box = InkBox(Draw(round, {}), Reddish);
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(box.center().x(), 137, 1);
    EXPECT_NEAR(box.center().y(), 130, 1);
}

TEST_F(GuestTest, PrintedSeatNumbersShrinkForThreeDigits)
{
    makeSeats(0);
    TOV_Seat* s = TOV_Seat::CreateSeat(room.get(), TXYWH{100, 100, 80, 80}, soCenter, slpOnTop, false);
    auto black = [](QRgb c) { return qAlpha(c) > 128 && qRed(c) < 80 && qGreen(c) < 80; };
    s->SetSeatID("7");
    const QRect two = InkBox(Draw(s, {voPrintSeatNumbers}), black);
    s->SetSeatID("107");
    const QRect three = InkBox(Draw(s, {voPrintSeatNumbers}), black);
    ASSERT_FALSE(two.isNull());
    ASSERT_FALSE(three.isNull());
    EXPECT_GT(two.height(), three.height()); // 32-pixel font against 24-pixel font
}

TEST_F(GuestTest, DrawingEveryViewWithAGuestOnTheSeat)
{
    FakeRole* vip = roles.Add(10, "VIP");
    vip->compatible = {10};
    QList<TOV_Seat*> seats = makeSeats(2);
    TOV_Guest* g = event.AddGuest("1", "Anna", "Berg");
    TOV_Guest* h = event.AddGuest("2");
    g->GuestData()->SetField("MENUE", "FISH");
    g->GuestData()->SetField("GUESTLINKS", "2:L3");
    seats[0]->SetGuest(g);
    seats[1]->SetGuest(h);
    seats[1]->SetESeatRole(10);
    g->MarkLinkedGuests();
    h->MarkLinkedGuests();
    g->SetObjStates(TObjectStates{osSelected, osBlinking});
    for (TViewmode mode : {vmGuestMode, vmRoomDesigner}) {
        for (int vo = 0; vo <= voPrintAreas; ++vo) {
            TViewOptions opts{static_cast<TViewOption>(vo), voPosGuestGroup, voGuestStates};
            for (TOV_Seat* s : seats) {
                s->SetCircSeat(vo % 2 == 0);
                Draw(s, opts, dsScreenRender, mode);
            }
        }
    }
    EXPECT_FALSE(InkBox(Draw(seats[0], {}, dsAbstractRender), [](QRgb c) { return qAlpha(c) > 0; }).isNull());
}

TEST_F(GuestTest, SeatCopies)
{
    makeSeats(0);
    auto* table = new TOV_Table(room.get(), TXYWH{0, 0, 200, 100});
    TOV_Seat* s = TOV_Seat::CreateSeat(room.get(), TXYWH{10, 20, 60, 60}, soRightOfTable, slpTopLeft, true);
    s->SetSeatRoleRaw(12);
    s->SetEName("window");
    s->SetRotationAngle(15);
    TOV_Guest* g = event.AddGuest("1");
    s->SetGuest(g);

    auto* empty = static_cast<TOV_Seat*>(s->CreateCopy(table, false));
    EXPECT_EQ(empty->GetGuest(), nullptr);
    EXPECT_EQ(g->Seat(), s);
    EXPECT_EQ(empty->ETable(), table);
    EXPECT_EQ(table->SeatAt(0), empty);
    EXPECT_EQ(empty->ESeatRole(), 12);
    EXPECT_EQ(empty->ESeatOrient(), soRightOfTable);
    EXPECT_EQ(empty->LabelPos(), slpTopLeft);
    EXPECT_TRUE(empty->CircSeat());
    EXPECT_EQ(empty->EName(), "window");
    EXPECT_EQ(empty->RotationAngle(), 15);
    EXPECT_EQ(empty->ERect(), s->ERect());

    auto* full = static_cast<TOV_Seat*>(s->CreateCopy(room.get(), true));
    EXPECT_EQ(full->GetGuest(), g); // the guest moves to the copy
    EXPECT_EQ(g->Seat(), full);
    EXPECT_EQ(s->GetGuest(), nullptr);
    EXPECT_EQ(full->ETable(), nullptr);

    EXPECT_EQ(s->CreateTableEditorCopy(table), nullptr);

    // In the table designer the seat hands its label position to the seat
    // segment object lying at its place, and makes no copy of itself.
    struct SegmentObject : TOV_Object, ISegmentObject {
        SegmentObject(TOV_Object* p, const TXYWH& r, std::uint8_t t) : TOV_Object(ovSegment, p, r), type(t) {}
        std::uint8_t SegmentType() const override { return type; }
        TTableSegment* CreateTableSegment() override { return nullptr; }
        void SetLabelPos(std::uint8_t p) override { labelpos = p; }
        std::uint8_t type;
        int labelpos = -1;
    };
    TOV_Object design(ovGroup, nullptr, TXYWH{0, 0, 400, 400});
    auto* edge = new SegmentObject(&design, TXYWH{10, 20, 60, 60}, ts_TE);  // not a seat tile
    auto* wide = new SegmentObject(&design, TXYWH{10, 20, 61, 60}, ts_RSc); // not inside the seat
    auto* chair = new SegmentObject(&design, TXYWH{10, 20, 60, 60}, ts_RSc);
    EXPECT_EQ(s->CreateTableEditorCopy(&design), nullptr);
    EXPECT_EQ(chair->labelpos, slpTopLeft);
    EXPECT_EQ(edge->labelpos, -1);
    EXPECT_EQ(wide->labelpos, -1);
    EXPECT_EQ(design.ChildCount(), 3);
}

TEST_F(GuestTest, SeatXmlAttributes)
{
    makeSeats(0);
    TOV_Seat* plain = TOV_Seat::CreateSeat(room.get(), TXYWH{10, -20, 60, 60}, soTopOfTable, slpTop, false);
    EXPECT_EQ(xmlOf(*plain),
              "<seat left=\"10\" top=\"-20\" width=\"60\" height=\"60\" orientation=\"1\" labelpos=\"7\" >\r\n"
              "</seat>\r\n");

    auto* root = new TOV_Seat(room.get(), TXYWH{0, 0, 60, 60}); // the factory's seat: role 0
    root->SetCircSeat(true);
    root->SetAngle(-30);
    TOV_Guest* g = event.AddGuest("7\"&");
    root->SetGuest(g);
    EXPECT_EQ(xmlOf(*root),
              "<seat left=\"0\" top=\"0\" width=\"60\" height=\"60\" angle=\"330\" orientation=\"0\" "
              "labelpos=\"0\" role-id=\"0\" round-seat=\"1\" >\r\n"
              "<guest-ref key=\"7&quot;&amp;\" />\r\n"
              "</seat>\r\n");
}

TEST_F(GuestTest, SeatXmlRoundTripSeatsTheGuests)
{
    RegisterSeatElements();
    roles.Add(10, "VIP")->compatible = {10};
    makeSeats(0);
    TOV_Seat* a = TOV_Seat::CreateSeat(room.get(), TXYWH{10, 20, 60, 60}, soBottomOfTable, slpBottomLeft, true);
    TOV_Seat* b = TOV_Seat::CreateSeat(room.get(), TXYWH{70, 20, 60, 60}, soLeftOfTable, slpOnRight, false);
    a->SetAngle(45);
    b->SetSeatRoleRaw(10);
    TOV_Guest* g = event.AddGuest("5");
    TOV_Guest* h = event.AddGuest("6");
    h->SetERole(10);
    a->SetGuest(g);
    b->SetGuest(h);
    const QByteArray xml = xmlOf(*room);

    // The guests are still seated in the room written; the copy, read for
    // their event, takes them.
    TRoomReadResult read = ReadRoomObjects(xml, &event);
    ASSERT_TRUE(read.root) << read.error.toStdString();
    ASSERT_EQ(read.root->ChildCount(), 2);
    auto* a2 = dynamic_cast<TOV_Seat*>(read.root->ChildAt(0));
    auto* b2 = dynamic_cast<TOV_Seat*>(read.root->ChildAt(1));
    ASSERT_TRUE(a2 && b2);
    EXPECT_EQ(a2->ERect(), a->ERect());
    EXPECT_EQ(a2->angle(), 45);
    EXPECT_EQ(a2->ESeatOrient(), soBottomOfTable);
    EXPECT_EQ(a2->LabelPos(), slpBottomLeft);
    EXPECT_TRUE(a2->CircSeat());
    EXPECT_EQ(a2->ESeatRole(), -1);
    EXPECT_EQ(b2->ESeatRole(), 10);
    EXPECT_FALSE(b2->CircSeat());
    EXPECT_EQ(a2->GetGuest(), g);
    EXPECT_EQ(g->Seat(), a2);
    EXPECT_EQ(a->GetGuest(), nullptr);
    EXPECT_EQ(xmlOf(*read.root), xml);
    read.root.reset();
    EXPECT_EQ(g->Seat(), nullptr);
}

TEST_F(GuestTest, SeatFromXmlReadsOldRoleNamesAndBadValues)
{
    roles.Add(10, "VIP");
    makeSeats(0);
    struct Case {
        TXmlAttribs attribs;
        int role;
        int orient;
        int labelpos;
    } cases[] = {
        {{{"left", "1"}, {"role", "VIP"}}, 10, 0, 0},
        {{{"role", "VIP"}, {"role-id", "x"}}, -1, 0, 0},
        {{{"role", "nobody"}}, -1, 0, 0},
        {{{"role-id", "99999"}, {"orientation", "x"}, {"labelpos", "300"}}, -1, 0, 0},
        {{{"role-id", "0"}, {"orientation", "9"}, {"labelpos", "14"}}, 0, 9, 14},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TOV_Seat> s(TOV_Seat::CreateSeatFromXML(nullptr, c.attribs));
        EXPECT_EQ(s->ESeatRole(), c.role);
        EXPECT_EQ(int(s->ESeatOrient()), c.orient);
        EXPECT_EQ(int(s->LabelPos()), c.labelpos);
    }
    // A side from a file outside the enumeration draws as the centre.
    std::unique_ptr<TOV_Seat> odd(TOV_Seat::CreateSeatFromXML(nullptr, {{"orientation", "9"}, {"round-seat", "True"}}));
    EXPECT_EQ(odd->SeatSegmentType(), ts_CS);
}
