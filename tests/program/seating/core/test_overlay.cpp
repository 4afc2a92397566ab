// The guest name and link overlay drawn into pictures.

#include "seatingenv.h"

#include "rooms/guestoverlay.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Checks the guest overlay by painting it into in-memory pictures and sampling pixels. Tests build
// a room, seat guests and add links; Draw then runs DrawGuestOverlay on a white page, and Inked
// tells whether anything was painted at a point derived from the seat positions. Guests must be
// seated before Draw, because lines and names follow the seating at that moment. The space taken
// by names is measured apart from the pictures, with GuestNamesBounds on a small scratch image.
class OverlayTest : public ::testing::Test {
protected:
    TSeatingEnv env;

    static QImage Blank(int w, int h)
    {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        return img;
    }
    QImage Draw(TOV_Object* obj, TViewOptions vo, int w = 1000, int h = 700, int x = 0, int y = 0)
    {
        QImage img = Blank(w, h);
        QPainter p(&img);
        DrawGuestOverlay(obj, p, x, y, vo);
        p.end();
        return img;
    }
    static bool Inked(const QImage& img, QPointF pt)
    {
        // Positions are rounded to the nearest pixel and must lie inside the picture. One channel
        // below 245 is enough, so a pure green line counts, while a faint edge such as 250, 250,
        // 250 still passes as blank.
        const QRgb c = img.pixel(qRound(pt.x()), qRound(pt.y()));
        return qRed(c) < 245 || qGreen(c) < 245 || qBlue(c) < 245;
    }
    // Inked pixels in the column x between rows y0 and y1.
    static int InkedInColumn(const QImage& img, int x, int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            n += Inked(img, QPointF(x, y)) ? 1 : 0;
        return n;
    }
    static QPointF Pt(TOV_Seat* s) { return QPointF(s->EWorldPoint().X, s->EWorldPoint().Y); }
    TOV_Seat* Seat(TOV_Group* room, int x, int y, TSeatOrientation o)
    {
        TOV_Seat* s = TOV_Seat::CreateSeat(room, TXYWH{x, y, 60, 60}, o, slpOnTop, false);
        room->CalcCenterPoints();
        return s;
    }
};

// Lines are sampled at their midpoints, well away from the seats. B is 600 units right of A, so
// that midpoint lies 300 units from A; C and D are 300 units below and above, with midpoints 150
// units away. The partners lie in different directions, so one line cannot ink another's sample.
TEST_F(OverlayTest, LinesByPreferenceSignToSeatedPartners)
{
    TOV_Group* room = env.AddRoom("Hall");
    TOV_Seat* sa = Seat(room, 100, 300, soTopOfTable);
    TOV_Seat* sb = Seat(room, 700, 300, soTopOfTable); // right of A
    TOV_Seat* sc = Seat(room, 100, 600, soTopOfTable); // below A
    TOV_Seat* sd = Seat(room, 100, 0, soTopOfTable);   // above A
    TOV_Guest* a = env.AddGuest("Ann", "A");
    TOV_Guest* b = env.AddGuest("Bob", "B");
    TOV_Guest* c = env.AddGuest("Cid", "C");
    TOV_Guest* d = env.AddGuest("Dan", "D");
    sa->SetGuest(a);
    sb->SetGuest(b);
    sc->SetGuest(c);
    sd->SetGuest(d);
    env.Link(a, b, 3);
    env.Link(a, c, -2);
    env.Link(a, d, 0);

    const QImage pos = Draw(room, TViewOptions{voPosGuestLinks});
    EXPECT_TRUE(Inked(pos, (Pt(sa) + Pt(sb)) / 2));
    EXPECT_FALSE(Inked(pos, (Pt(sa) + Pt(sc)) / 2));
    // Preference 0 counts as positive; the third link is shifted by (2, 2).
    EXPECT_TRUE(Inked(pos, (Pt(sa) + Pt(sd)) / 2 + QPointF(2, 0)));
    const QRgb green = pos.pixel(((Pt(sa) + Pt(sb)) / 2).toPoint());
    EXPECT_GT(qGreen(green), qRed(green));

    const QImage neg = Draw(room, TViewOptions{voNegGuestLinks});
    EXPECT_FALSE(Inked(neg, (Pt(sa) + Pt(sb)) / 2));
    // C is the partner in A's second link, so its line is sampled one pixel to the right. The
    // shift follows the link's place among A's links, not the number of lines drawn: the first
    // link is left out of this picture. On blank white, red equals green and the strict comparison
    // fails.
    const QRgb red = neg.pixel(((Pt(sa) + Pt(sc)) / 2 + QPointF(1, 0)).toPoint());
    EXPECT_GT(qRed(red), qGreen(red));

    // Nothing asked, nothing drawn.
    const QImage none = Draw(room, TViewOptions{voSeatNumbers});
    EXPECT_EQ(none, Blank(1000, 700));
    // A partner seated in another room gets no line.
    TOV_Group* other = env.AddRoom("Other");
    // Bob moves to the same coordinates in the other room, so a line drawn from positions alone
    // would still cross the old midpoint.
    sb->ClearSeat();
    Seat(other, 700, 300, soTopOfTable)->SetGuest(b);
    EXPECT_FALSE(Inked(Draw(room, TViewOptions{voPosGuestLinks}), (Pt(sa) + Pt(sb)) / 2));
}

TEST_F(OverlayTest, TwoLinksToOneGuestDrawTwoShiftedLines)
{
    TOV_Group* room = env.AddRoom("Hall");
    TOV_Seat* sa = Seat(room, 100, 300, soTopOfTable);
    TOV_Seat* sb = Seat(room, 700, 300, soTopOfTable);
    TOV_Guest* a = env.AddGuest("Ann", "A");
    TOV_Guest* b = env.AddGuest("Bob", "B");
    sa->SetGuest(a);
    sb->SetGuest(b);
    const int midX = qRound((Pt(sa).x() + Pt(sb).x()) / 2);
    const int y = qRound(Pt(sa).y());
    env.Link(a, b, 3);
    // The row count for one link serves as the baseline, which keeps the test independent of the
    // pen width.
    const int one = InkedInColumn(Draw(room, TViewOptions{voPosGuestLinks}), midX, y - 6, y + 6);
    env.Link(a, b, 2);
    const QImage two = Draw(room, TViewOptions{voPosGuestLinks});
    // The second line is the first moved by (1, 1). Along a horizontal line the two together cover
    // exactly one row more: a line two rows thick would give three.
    EXPECT_EQ(InkedInColumn(two, midX, y - 6, y + 6), one + 1);
    EXPECT_TRUE(Inked(two, QPointF(midX, y + 1)));
}

// The arrow leaves the seat on the side away from the table: rightwards for a seat right of it,
// leftwards for a seat left of it. Paired samples bound its length: it reaches 43 units but not 55
// on the right, and 23 but not 35 on the left.
TEST_F(OverlayTest, UnseatedPartnerGetsAShortArrowAwayFromTheTable)
{
    TOV_Group* room = env.AddRoom("Hall");
    TOV_Seat* right = Seat(room, 300, 300, soRightOfTable);
    TOV_Seat* left = Seat(room, 600, 300, soLeftOfTable);
    TOV_Guest* a = env.AddGuest("Ann", "A");
    TOV_Guest* b = env.AddGuest("Bob", "B");
    TOV_Guest* away = env.AddGuest("Away", "X");
    right->SetGuest(a);
    left->SetGuest(b);
    TXYWH before;
    {
        QImage img = Blank(10, 10);
        QPainter p(&img);
        GuestNamesBounds(room, p, 0, before, TViewOptions{voGuestLabelsFull}, 0);
    }
    env.Link(a, away, 4);
    env.Link(b, away, 4);
    const QImage img = Draw(room, TViewOptions{voPosGuestLinks});
    const QPointF pr = Pt(right);
    EXPECT_TRUE(Inked(img, pr + QPointF(30, 0)));
    EXPECT_TRUE(Inked(img, pr + QPointF(43, 0)));
    EXPECT_FALSE(Inked(img, pr + QPointF(55, 0)));
    EXPECT_FALSE(Inked(img, pr + QPointF(-30, 0)));
    const QPointF pl = Pt(left);
    EXPECT_TRUE(Inked(img, pl + QPointF(-23, 0)));
    EXPECT_FALSE(Inked(img, pl + QPointF(-35, 0)));
    // The names stay where they were.
    TXYWH after;
    QImage scratch = Blank(10, 10);
    QPainter p(&scratch);
    GuestNamesBounds(room, p, 0, after, TViewOptions{voGuestLabelsFull, voPosGuestLinks}, 0);
    EXPECT_EQ(after, before);
}

TEST_F(OverlayTest, SingleTableDrawsAsInTheRoom)
{
    TOV_Group* room = env.AddRoom("Hall");
    TOV_Table* t = env.AddRoundTable(room, 8, 300, 200);
    TOV_Table* other = env.AddRoundTable(room, 8, 800, 200);
    QList<TOV_Seat*> seats = SeatsOf(t);
    TOV_Guest* a = env.AddGuest("Ann", "A");
    TOV_Guest* b = env.AddGuest("Bob", "B");
    seats[0]->SetGuest(a);
    seats[4]->SetGuest(b);
    env.Link(a, b, 5);
    const QPoint tl(t->ETopLeft().x, t->ETopLeft().y);
    ASSERT_EQ(tl, QPoint(300, 200));
    const TViewOptions vo{voPosGuestLinks, voGuestLabelsFull};
    const QImage whole = Draw(room, vo, 1300, 700);
    const QImage single = Draw(t, vo, 400, 400);
    // Drawn alone, the table has its top left corner at the picture's origin, so it must equal the
    // 400 by 400 cut starting at (300, 200). The second table starts at x = 800, beyond the cut's
    // last column 699.
    EXPECT_EQ(whole.copy(QRect(tl, QSize(400, 400))), single);
    EXPECT_NE(single, Blank(400, 400));

    // Names of a table nobody sits at: the empty rectangle at its corner.
    QImage scratch = Blank(10, 10);
    QPainter p(&scratch);
    // Non-zero start values prove that the empty rectangle is written by the call and not left
    // over from initialisation.
    TXYWH r{1, 2, 3, 4};
    GuestNamesBounds(other, p, 0, r, TViewOptions{voGuestLabelsFull}, 0);
    EXPECT_EQ(r, TXYWH{});
    GuestNamesBounds(t, p, 0, r, TViewOptions{voGuestLabelsFirst}, 0);
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    GuestNamesBounds(t, p, 0, r, TViewOptions{voPosGuestLinks}, 0);
    EXPECT_EQ(r, TXYWH{});
}

TEST_F(OverlayTest, NamesInNavyOrBlackOnAPaleBox)
{
    TOV_Group* room = env.AddRoom("Hall");
    TOV_Seat* s = Seat(room, 300, 300, soLeftOfTable);
    TOV_Guest* a = env.AddGuest("Wilhelmina", "Longname");
    s->SetGuest(a);
    // Finds the pixel with the smallest channel sum, which stands for the text colour, as the box
    // behind it is paler. The start value 765 is pure white, so an all-white picture returns false
    // and leaves best unchanged.
    auto darkest = [](const QImage& img, QRgb& best) {
        int bestSum = 3 * 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                const int sum = qRed(c) + qGreen(c) + qBlue(c);
                if (sum < bestSum) {
                    bestSum = sum;
                    best = c;
                }
            }
        return bestSum < 3 * 255;
    };
    QRgb c = 0;
    ASSERT_TRUE(darkest(Draw(room, TViewOptions{voGuestLabelsFull}, 700, 500), c));
    EXPECT_GT(qBlue(c), qRed(c) + 40); // navy
    ASSERT_TRUE(darkest(Draw(room, TViewOptions{voGuestLabelsLast, voHighContrast}, 700, 500), c));
    EXPECT_LT(qBlue(c), 60); // black
    EXPECT_LT(qRed(c), 60);

    // Left of the table: the text starts 10 units right of the seat centre.
    QImage scratch = Blank(10, 10);
    QPainter p(&scratch);
    TXYWH r;
    GuestNamesBounds(room, p, 0, r, TViewOptions{voGuestLabelsFirst}, 0);
    EXPECT_EQ(r.x, qRound(Pt(s).x()) + 10);
    EXPECT_LT(r.y, qRound(Pt(s).y()) - 10);
    TXYWH full;
    GuestNamesBounds(room, p, 0, full, TViewOptions{voGuestLabelsFull, voGuestLabelsFirst}, 0);
    EXPECT_GT(full.width, r.width); // the full name decides and is longer
}

TEST_F(OverlayTest, PictureOfASeatedRoomWithNamesAndLinks)
{
    TOV_Group* room = env.AddRoom("Hall");
    QList<TOV_Table*> tables{env.AddRoundTable(room, 8, 60, 60), env.AddRoundTable(room, 10, 480, 60)};
    QList<TOV_Guest*> guests;
    for (int i = 0; i < 14; ++i)
        guests << env.AddGuest(QString("Guest%1").arg(i), QString("Family%1").arg(i / 2));
    // Guest 0 links to 1 and 1 to 5 with preference -3; guest 2 links to 3 and 3 to 7 with
    // preference 2, and so on. The remainder wraps late partners: for i = 12, guest 13 links to 17
    // % 14 = 3.
    for (int i = 0; i + 1 < guests.size(); i += 2) {
        env.Link(guests[i], guests[i + 1], 5);
        env.Link(guests[i + 1], guests[(i + 5) % guests.size()], i % 4 == 0 ? -3 : 2);
    }
    QList<TOV_Guest*> list = guests;
    SeatGuestsInRoom(room, list, true, false);
    QImage img = Blank(1000, 560);
    QPainter p(&img);
    room->DrawGPObject(p, 0, 0, TViewOptions{}, vmGuestMode, dsScreenRender, nullptr);
    DrawGuestOverlay(room, p, 0, 0, TViewOptions{voPosGuestLinks, voNegGuestLinks, voGuestLabelsFirst});
    p.end();
    EXPECT_NE(img, Blank(1000, 560));
    const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
    QDir().mkpath(dir);
    EXPECT_TRUE(img.save(dir + "/seating_overlay.png"));
}

} // namespace
