// A room of every table kind the factory makes, with seated guests: drawn,
// written as a room file (checked with xmllint and against a reviewed golden
// file) and read back; and a picture of a drawn room for people to look at.
//
// To renew the golden file after a reviewed change of the format, run the
// test with OV_UPDATE_GOLDEN=1 and review the difference before committing.

#include "tablefakes.h"
#include "tabletestenv.h"

#include "event/roomreader.h"
#include "foundation/dataset.h"
#include "rooms/guest.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "support/golden.h"
#include "support/program/eventservices_fake.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const std::string GoldenRoomFile = "program/tables/golden/room.ovr";

struct GuestList {
    TFakeEvent event;
    std::vector<std::unique_ptr<TOV_Guest>> guests;

    TOV_Guest* add(const QString& first, const QString& last)
    {
        auto g = std::make_unique<TOV_Guest>(nullptr, event);
        g->GuestData()->SetField("FIRSTNAME", first);
        g->GuestData()->SetField("SURNAME", last);
        g->SetKey(QString::number(guests.size() + 1));
        guests.push_back(std::move(g));
        return guests.back().get();
    }
};

const char* const FirstNames[] = {"Anna", "Ben",   "Clara", "David", "Emma", "Felix", "Greta", "Hugo",
                                  "Ida",  "Jonas", "Karla", "Lukas", "Mia",  "Noah",  "Olga",  "Paul"};
const char* const LastNames[] = {"Berger", "Huber", "Wagner", "Maier", "Fischer", "Weber", "Schulz", "Koch"};

// Seats `count` new guests on the table's seats, taking every `step`-th seat.
void SeatGuests(TOV_Table* t, GuestList& list, int count, int step = 1)
{
    for (int i = 0, s = 0; i < count && s < t->SeatListCount(); ++i, s += step) {
        const int n = static_cast<int>(list.guests.size());
        t->SeatAt(s)->SetGuest(list.add(FirstNames[n % 16], LastNames[(n / 2) % 8]));
    }
}

TOV_Table* Place(TOV_Group& room, TOV_Table* t, int x, int y)
{
    room.AddChild(t);
    t->MoveAbsolute(x, y);
    return t;
}

// A custom table as the table designer would hand it to the factory: a
// rounded table top, four chairs round it and a name box.
TOV_Table* CustomTable()
{
    FakeDesignObjects design;
    TOV_ObjectGroup root(nullptr, R(0, 0, 1000, 1000));
    new FakeSegmentObject(&root, TTableSegment::CreateRoundRectFill(R(60, 60, 240, 120), 0xFFF4E8D0u, 0xFF806040u, 2));
    const struct {
        TTableSegmentType type;
        int x, y;
    } chairs[] = {{ts_TSc, 90, 0}, {ts_TSc, 210, 0}, {ts_BSc, 90, 180}, {ts_BSc, 210, 180}, {ts_LS, 0, 90}};
    for (const auto& c : chairs) {
        TTableSegment* seg = TTableSegment::CreateImage(c.x, c.y, c.type);
        seg->FSegmentImages = TableStyleManager().GetSegmentImages("rctable2");
        auto* so = new FakeSegmentObject(&root, seg);
        so->SetERect(R(c.x, c.y, 60, 60));
    }
    new FakeSegmentObject(&root, TTableSegment::CreateText(R(80, 100, 200, 40), 0));
    return TableFactory().CreateCustomTable(&root);
}

// The room of the test: every kind of table, two of them turned.
std::unique_ptr<TOV_Group> BuildRoom(GuestList& guests)
{
    auto room = std::make_unique<TOV_Group>(nullptr, R(0, 0, 0, 0));
    room->SetEName("Festsaal & Bar");
    TOV_TableFactory& f = TableFactory();

    TOV_Table* rect = Place(*room, f.CreateRectTable(2, 4, 2, 4, 2, 4, "rctable2", 0, 0, false), 60, 60);
    rect->SetELabel("Head table");
    rect->EnsureMetaData()->SetField("TABLESORTNAME", "01");
    SeatGuests(rect, guests, 6, 2);
    TOV_Table* round = Place(*room, f.CreateRoundTable(8, 0, "rctable2", true), 560, 60);
    SeatGuests(round, guests, 5);
    TOV_Table* oval = Place(*room, f.CreateEllipticTable(10, 320, 160, "rctable2", false), 920, 60);
    oval->SetAngle(30);
    SeatGuests(oval, guests, 3, 3);
    Place(*room, f.CreateLTable(4, 4, 1, 1, "rctable2", 0, 0, false), 60, 480);
    TOV_Table* u = Place(*room, f.CreateUTable(6, 8, 6, 1, "rctable2", false, false, 1, 0, true), 520, 480);
    u->SetAngle(90);
    SeatGuests(u, guests, 2, 5);
    TOV_Table* beer = Place(*room, f.CreateBeerTentTable(5, 5, 5, "rctable2", 0, 0, false), 1200, 480);
    SeatGuests(beer, guests, 3);
    Place(*room, f.CreateSeminarTable(3, 0, 2, 0, 1, 0, "seminar", 0, 0, false), 1200, 760);
    Place(*room, f.CreateSeminarTable(0, 2, 0, 1, 0, 2, "seminar", 0, 0, false), 1760, 60);
    TOV_Table* row = Place(*room, f.CreateSeatRow(6, 2, 10, 40, "rctable2", 0, 0, false), 60, 1200);
    row->SetELabel("Row A");
    SeatGuests(row, guests, 4, 3);
    TOV_Table* custom = Place(*room, CustomTable(), 1200, 1100);
    SeatGuests(custom, guests, 2);
    room->FitSize();
    return room;
}

// Writes the guests' names beside their seats, outwards from the table, as
// the room's guest-name overlay does.
void DrawGuestNames(QPainter& g, TOV_Group& room)
{
    QList<TOV_Seat*> seats;
    room.GetSeats(seats);
    QFont font = SharedFontArial11px;
    font.setBold(true);
    for (TOV_Seat* s : seats) {
        TOV_Guest* guest = s->EGuest();
        if (!guest)
            continue;
        // Outwards: away from the table's side, or from its middle for
        // free-standing chairs.
        const TPointF c = s->GetCenterPt();
        double dx = 0, dy = 0;
        switch (s->ESeatOrient()) {
        case soTopOfTable: dy = -1; break;
        case soBottomOfTable: dy = 1; break;
        case soLeftOfTable: dx = -1; break;
        case soRightOfTable: dx = 1; break;
        default: {
            const TPointF t = s->ETable() ? s->ETable()->GetCenterPt() : c;
            dx = c.X - t.X;
            dy = c.Y - t.Y;
            const double len = std::hypot(dx, dy);
            if (len > 0) {
                dx /= len;
                dy /= len;
            }
        }
        }
        TStringFormat format = SharedFormatCentre;
        format.Alignment = dx > 0.5 ? TStringAlignment::Near
            : dx < -0.5             ? TStringAlignment::Far
                                    : TStringAlignment::Center;
        format.LineAlignment = dy > 0.5 ? TStringAlignment::Near
            : dy < -0.5                 ? TStringAlignment::Far
                                        : TStringAlignment::Center;
        // Neighbours along a side alternate odd and even: the even names
        // stand one line further out, so that long names do not collide.
        const bool stagger = (s->ESeatOrient() == soTopOfTable || s->ESeatOrient() == soBottomOfTable) &&
            s->LabelPos() == slpEven;
        const double out = stagger ? 50 : 34;
        const QPointF at(c.X + dx * out, c.Y + dy * out);
        const QRectF box = MeasureString(g, guest->GuestName(), font, at, format).adjusted(-2, 0, 2, 0);
        g.fillRect(box, SharedBrushWhiteHalf);
        DrawString(g, guest->GuestName(), font, SharedBrushNavy, at, format);
    }
}

QImage DrawRoom(TOV_Group& room, TViewOptions options, double scale = 1.0)
{
    QImage img(qCeil(room.EWidth() * scale) + 40, qCeil(room.EHeight() * scale) + 40,
               QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(250, 248, 242));
    QPainter g(&img);
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    g.translate(20, 20);
    g.scale(scale, scale);
    room.DrawGPObject(g, 0, 0, options, vmGuestMode, dsReportRender, nullptr);
    DrawGuestNames(g, room);
    g.end();
    return img;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RoomOfTables, DrawnWrittenCheckedAndReadBack)
{
    TablesEnv env;
    GuestList guests;
    std::unique_ptr<TOV_Group> room = BuildRoom(guests);
    ASSERT_EQ(room->TableCount(), 10);
    int total = 0, occupied = 0;
    room->CalcSeatCount(total, occupied);
    EXPECT_EQ(occupied, static_cast<int>(guests.guests.size()));
    EXPECT_EQ(total, 12 + 8 + 10 + 10 + 30 + 10 + 9 + 6 + 12 + 5);

    // Drawn: every table leaves its mark, occupied chairs differ from free ones.
    const QImage img = DrawRoom(*room, TViewOptions{voTableLabels, voSeatOccupied2});
    ASSERT_FALSE(img.isNull());
    auto inkIn = [&](TOV_Object* o) {
        const TPoint tl = o->ETopLeft();
        int ink = 0;
        for (int y = tl.y; y < tl.y + o->EHeight(); y += 3)
            for (int x = tl.x; x < tl.x + o->EWidth(); x += 3)
                ink += qGray(img.pixel(20 + x, 20 + y)) < 180;
        return ink;
    };
    for (int i = 0; i < room->ChildCount(); ++i)
        EXPECT_GT(inkIn(room->ChildAt(i)), 20) << i;
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    img.save(QStringLiteral(OV_BINARY_DIR "/pictures/room_all_kinds.png"), "PNG");

    // Written: well-formed, and as reviewed.
    const QString file = env.userDir.path() + "/Festsaal.ovr";
    ASSERT_TRUE(room->SaveRoomData(file));
    const QByteArray written = ReadFile(file);
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty()) {
        ADD_FAILURE() << "xmllint is not installed";
    } else {
        QProcess lint;
        lint.start(xmllint, {"--noout", file});
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
    }
    ovtest::ExpectGolden(GoldenRoomFile, written.toStdString());

    // Read back: the same tables, seats and names; written again the same
    // (seats come back empty: the guests belong to the event, not the file).
    const std::unique_ptr<TOV_Group> read = ParseRoomFile(file);
    EXPECT_EQ(read->EName(), "Festsaal & Bar");
    ASSERT_EQ(read->ChildCount(), room->ChildCount());
    for (int i = 0; i < room->ChildCount(); ++i) {
        auto* a = static_cast<TOV_Table*>(room->ChildAt(i));
        auto* b = dynamic_cast<TOV_Table*>(read->ChildAt(i));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->ERect(), a->ERect()) << i;
        EXPECT_EQ(b->angle(), a->angle()) << i;
        EXPECT_EQ(b->SeatCount(), a->SeatCount()) << i;
        EXPECT_EQ(b->SegmentCount(), a->SegmentCount()) << i;
        EXPECT_EQ(b->ETableID(), a->ETableID()) << i;
        EXPECT_EQ(b->TableShape(), a->TableShape()) << i;
    }
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    read->WriteRoomXML(again);
    // The tables as written first, with the outline colours of invisible
    // outlines opaque (as every reader makes them) and no guests.
    auto tables = [](QByteArray xml) {
        xml = xml.mid(xml.indexOf("<table "));
        xml.truncate(xml.lastIndexOf("</table>"));
        xml.replace(" linecolor=\"#00000000\"", " linecolor=\"#FF000000\"");
        for (qsizetype at = xml.indexOf("<guest-ref "); at >= 0; at = xml.indexOf("<guest-ref "))
            xml.remove(at, xml.indexOf('\n', at) + 1 - at);
        return xml.toStdString();
    };
    // The designer's custom table has no style of its own; read back it has
    // the default style of tables.
    QByteArray reread = again.data();
    reread.replace("height=\"240\" segment-type=\"rctable2\" \r\nshape=\"CUSTOM\"",
                   "height=\"240\" \r\nshape=\"CUSTOM\"");
    EXPECT_EQ(tables(reread), tables(written));
}

TEST(RoomOfTables, PictureOfARoomWithSeatedGuests)
{
    TablesEnv env;
    GuestList guests;
    TOV_Group room(nullptr, R(0, 0, 0, 0));
    TOV_Table* round = Place(room, TableFactory().CreateRoundTable(8, 180, "rctable2", true), 200, 80);
    round->SetELabel("Table 1");
    SeatGuests(round, guests, 6);
    TOV_Table* rect = Place(room, TableFactory().CreateRectTable(1, 4, 1, 4, 1, 4, "rctable2", 0, 0, false), 760, 130);
    rect->SetELabel("Family");
    SeatGuests(rect, guests, 7);
    room.FitSize();
    room.SetERect(R(0, 0, room.EWidth() + 200, room.EHeight() + 80));

    const QImage img = DrawRoom(room, TViewOptions{voTableLabels, voSeatOccupied2}, 1.25);
    const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
    QDir().mkpath(dir);
    ASSERT_TRUE(img.save(dir + "/room.png", "PNG"));
    EXPECT_TRUE(QFileInfo(dir + "/room.png").size() > 1000);
}
