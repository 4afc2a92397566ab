// The object library: the shipped library loads and every template builds
// into a room; user objects are saved and read back whole; names and
// thumbnails.

#include "roomobjtest.h"

#include "foundation/imagelist_named.h"
#include "foundation/ovexceptions.h"
#include "rooms/dancefloor.h"
#include "rooms/graphics.h"
#include "rooms/guest.h"
#include "rooms/infolabel.h"
#include "rooms/seat.h"
#include "rooms/segmentobject.h"
#include "rooms/shapes.h"
#include "rooms/tablelibrary.h"
#include "support/hostileinput.h"
#include "support/program/eventservices_fake.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A program folder of its own, with the shipped table styles, system and
// object pictures.
struct LibraryEnv : TablesEnv {
    LibraryEnv() : TablesEnv(false)
    {
        for (const char* sub : {"tables", "system", "objects"})
            copyFolder(QStringLiteral(OV_SOURCE_DIR "/images/") + sub, program(QStringLiteral("images/") + sub));
        RegisterShapeElements();
        RegisterGraphicsElements();
        RegisterDancefloorElements();
        RegisterLabelElements();
        RegisterSegmentObjectElements();
    }
    QString writeLibrary(const QString& name, const QByteArray& body)
    {
        const QString path = userDir.filePath(name);
        write(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<OV_OBJECTS>\r\n" + body + "\r\n</OV_OBJECTS>\r\n");
        return path;
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ObjectLibrary, ShippedLibraryBuildsEveryTemplateIntoARoom)
{
    LibraryEnv env;
    TTableLibrary lib;
    lib.ReadTablesXML(QStringLiteral(OV_SOURCE_DIR "/config/objects.xml"), false);
    ASSERT_GE(lib.ObjectCount(), 30);

    TOV_Group room(nullptr, TXYWH{0, 0, 3000, 2000});
    int x = 0, y = 0, rowHeight = 0;
    for (int i = 0; i < lib.ObjectCount(); ++i) {
        TOV_Object* o = lib.ObjectAt(i);
        SCOPED_TRACE(lib.NameAt(i).toStdString());
        EXPECT_FALSE(o->IsUserObject());
        EXPECT_GT(o->EWidth(), 0);
        EXPECT_GT(o->EHeight(), 0);
        EXPECT_FALSE(o->EHint().isEmpty());
        EXPECT_EQ(o->EName(), lib.NameAt(i));
        if (lib.NameAt(i).startsWith("ROUND_TABLE_") && !lib.NameAt(i).contains("ROUND_SEATS")) {
            EXPECT_EQ(o->SeatCount(), lib.NameAt(i).mid(12).toInt());
        }
        // A room gets a copy, placed in rows.
        TOV_Object* c = o->CreateCopy(&room, false);
        ASSERT_NE(c, nullptr);
        if (x + c->EWidth() > 2900) {
            x = 0;
            y += rowHeight + 40;
            rowHeight = 0;
        }
        c->MoveAbsolute(x + 20, y + 20);
        x += c->EWidth() + 40;
        rowHeight = std::max(rowHeight, c->EHeight());
    }
    EXPECT_EQ(room.ChildCount(), lib.ObjectCount());
    QImage img(3000, y + rowHeight + 60, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    room.DrawGPObject(p, 0, 0, TViewOptions{voTableLabels, voSeatNumbers}, vmGuestMode, dsScreenRender, nullptr);
    p.end();
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    img.save(QStringLiteral(OV_BINARY_DIR "/pictures/object_library_room.png"), "PNG");

    // The stage and the bar are groups of shapes; the seminar desk uses its style.
    EXPECT_EQ(lib.FindObject("stage")->ChildCount(), 4);
    EXPECT_EQ(lib.FindObject("BAR")->ChildCount(), 6);
    EXPECT_EQ(lib.FindObject("SEAT_ROW_10")->SeatCount(), 10);
    EXPECT_EQ(lib.FindObject("BANQUET_TABLE_20")->SeatCount(), 20);
    EXPECT_NE(dynamic_cast<TOV_Dancefloor*>(lib.FindObject("DANCEFLOOR_5X4")), nullptr);
    EXPECT_NE(dynamic_cast<TOV_SegmentObject*>(lib.FindObject("SEG_SEAT_ROUND")), nullptr);
    auto* piano = dynamic_cast<TOV_ImageObject*>(lib.FindObject("PIANO"));
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ(DrawnObject(*piano, 150, 160).pixel(75, 60), 0xFF1E1E22u); // its picture, not the missing one

    // A round table of 8 from the library seats a guest.
    std::unique_ptr<TOV_Object> tableCopy(lib.FindObject("ROUND_TABLE_8")->CreateCopy(nullptr, false));
    auto* table = dynamic_cast<TOV_Table*>(tableCopy.get());
    ASSERT_NE(table, nullptr);
    TFakeEvent event;
    TOV_Guest guest(nullptr, event);
    EXPECT_TRUE(table->SetGuest(&guest));
    EXPECT_EQ(guest.Seat(), table->SeatAt(0));
    table->SeatAt(0)->SetGuest(nullptr);

    // Thumbnails of every object, in both sizes.
    TNamedImageList* all = lib.GetLargeThumbnails("all");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->Count(), lib.ObjectCount());
    EXPECT_EQ(lib.GetSmallThumbnails("ALL")->Count(), lib.ObjectCount());
    EXPECT_EQ(lib.GetSmallThumbnails("DANCEFLOORS")->Count(), 3);
    QImage sheet(10 * 84, ((all->Count() + 9) / 10) * 84, QImage::Format_ARGB32);
    sheet.fill(Qt::lightGray);
    QPainter sp(&sheet);
    for (int i = 0; i < all->Count(); ++i)
        sp.drawImage(QPoint((i % 10) * 84 + 2, (i / 10) * 84 + 2), all->GetImage(i));
    sp.end();
    sheet.save(QStringLiteral(OV_BINARY_DIR "/pictures/object_library_thumbnails.png"), "PNG");
    const QImage t8 = all->GetImage(all->GetIndexByName("ROUND_TABLE_8"));
    EXPECT_NE(t8.pixel(40, 40), 0u); // drawn, not left transparent
}

TEST(ObjectLibrary, FactoryElementsTheirSeatsAndSegments)
{
    LibraryEnv env;
    TTableLibrary lib;
    lib.ReadTablesXML(env.writeLibrary("lib.xml",
                                       "<table-segment type=\"TL\" drawtype=\"0\"/>\r\n"
                                       "<rect-table id=\"T\" v-length=\"1\" h-length=\"2\" "
                                       "category=\"A, B\" hint=\"H\">"
                                       "<seat left=\"300\" top=\"0\" width=\"60\" height=\"60\"/>"
                                       "<unknown><deeper/></unknown>"
                                       "</rect-table>\r\n"
                                       "<round-table id=\"R\" seats=\"zz\" category=\"B\"/>"),
                      false);
    ASSERT_EQ(lib.ObjectCount(), 2); // the lone table segment is skipped
    EXPECT_EQ(lib.ObjectAt(0)->SeatCount(), 7);
    EXPECT_EQ(lib.ObjectAt(0)->EHint(), "H");
    EXPECT_EQ(lib.ObjectAt(1)->SeatCount(), 4); // an invalid count takes the default
    EXPECT_EQ(lib.GetSmallThumbnails("A")->Count(), 1);
    EXPECT_EQ(lib.GetSmallThumbnails("b")->Count(), 2);
    EXPECT_EQ(lib.GetLargeThumbnails("ALL")->Count(), 2);

    EXPECT_THROW(lib.ReadTablesXML(env.writeLibrary("bad.xml", "<round-table"), false), EOvError);
    lib.ReadTablesXML(env.userDir.filePath("none.xml"), false); // missing: nothing
    EXPECT_EQ(lib.ObjectCount(), 2);
}

// A few megabytes of seat rows would build gigabytes of seats: a library
// file builds a bounded number of objects, seats and table parts, and a
// factory element asks for bounded counts. A file beyond that is refused
// whole, with its name, the line and the reason, quickly and in little
// memory; what other files brought stays.
TEST(ObjectLibrary, AFileBuildsABoundedNumberOfParts)
{
    LibraryEnv env;
    TTableLibrary lib;
    lib.ReadTablesXML(env.writeLibrary("good.xml", "<round-table id=\"R\" seats=\"8\" category=\"A\"/>"), false);
    ASSERT_EQ(lib.ObjectCount(), 1);

    // Each file of two halves is the one the reader refuses; one half
    // makes a file half as large (or asking for half as much), which the
    // reader refuses too, for how the time of a refusal grows.
    using Body = QByteArray (*)(int halves);
    const Body rows = [](int halves) {
        QByteArray text;
        for (int i = 0; i < 50000 * halves; ++i)
            text += "<seat-row id=\"S" + QByteArray::number(i) +
                "\" h-length=\"100\" v-length=\"100\" category=\"A\"/>\r\n";
        return text;
    };
    const Body hugeRow = [](int halves) {
        return "\r\n<seat-row id=\"S\" h-length=\"1000\" v-length=\"" + QByteArray::number(50000 * halves) + "\"/>";
    };
    const Body wide = [](int halves) {
        return "\r\n<round-table id=\"R2\" seats=\"4\" diameter=\"" + QByteArray::number(1000000000LL * halves) +
            "\"/>";
    };
    const Body segments = [](int halves) {
        QByteArray text = "<rect-table id=\"T\" category=\"A\">";
        for (int i = 0; i < 100000 * halves; ++i)
            text += "<table-segment type=\"TL\" drawtype=\"0\"/>\r\n";
        return text + "</rect-table>";
    };
    const Body written = [](int halves) {
        QByteArray text = "<table id=\"W\" category=\"A\" left=\"0\" top=\"0\" width=\"60\" height=\"60\">";
        for (int i = 0; i < 100000 * halves; ++i)
            text += "<seat left=\"0\" top=\"0\" width=\"60\" height=\"60\"/>\r\n";
        return text + "</table>";
    };
    const struct {
        const char* name;
        Body body;
        const char* reason;
    } hostile[] = {
        {"rows.xml", rows, "more than 50000 seats and table parts"},
        {"huge_row.xml", hugeRow, "v-length asks for 100000"},
        {"wide.xml", wide, "diameter asks for"},
        {"segments.xml", segments, "more than 50000"},
        {"written.xml", written, "more than 50000"},
    };
    for (const auto& h : hostile) {
        SCOPED_TRACE(h.name);
        const QString path = env.writeLibrary(h.name, h.body(2));
        try {
            lib.ReadTablesXML(path, true);
            ADD_FAILURE() << "read";
        } catch (const EOvError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(h.reason)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QRegularExpression("line [3-9]"))) << e.message().toStdString();
        }
        // Twice the file (or twice the count asked for) takes at most about
        // twice the time to refuse: the reader stops at its bound rather
        // than building what the file asks for. The half is written first:
        // only the reading is timed.
        const QString files[] = {env.writeLibrary(QStringLiteral("half.xml"), h.body(1)), path};
        const double growth = ovtest::DoublingGrowth(
            [&](int halves) {
                try {
                    lib.ReadTablesXML(files[halves - 1], false);
                    ADD_FAILURE() << "read " << halves << " halves";
                } catch (const EOvError&) {
                }
            },
            1);
        EXPECT_LT(growth, ovtest::kLinearGrowth);
        // Nothing of a refused file stays.
        EXPECT_EQ(lib.ObjectCount(), 1);
        EXPECT_FALSE(lib.UserObjectsModified());
    }
    EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);

    // The user's refused file is kept beside when the user objects are first
    // saved over it.
    const QString user = env.userDir.filePath("written.xml");
    const QByteArray refused = readAll(user);
    lib.AddObject(TableFactory().CreateRoundTable(6, 0, "rctable2", false), "Mine", "", "A", true);
    lib.SetUserObjectsModified(true);
    lib.SaveUserObjects(user);
    EXPECT_EQ(readAll(user + ".bak"), refused);
    EXPECT_TRUE(readAll(user).contains("Mine"));
    lib.SetUserObjectsModified(true);
    lib.SaveUserObjects(user);
    EXPECT_EQ(readAll(user + ".bak"), refused);
    lib.DeleteUserObject(lib.ObjectAt(1));
    ASSERT_EQ(lib.ObjectCount(), 1);

    // A large object that is allowed gets its thumbnail drawn small.
    lib.ReadTablesXML(env.writeLibrary("big.xml",
                                       "<graphics id=\"G\" width=\"100000\" height=\"90000\" category=\"B\"/>"
                                       "<seat-row id=\"S\" h-length=\"60\" v-length=\"40\" h-spacing=\"2000\" "
                                       "category=\"B\"/>"),
                      false);
    ASSERT_EQ(lib.ObjectCount(), 3);
    EXPECT_EQ(lib.ObjectAt(2)->SeatCount(), 2400);
    EXPECT_EQ(lib.GetLargeThumbnails("B")->Count(), 2);
    EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
}

TEST(ObjectLibrary, NamesAreUniqueAndValid)
{
    LibraryEnv env;
    TTableLibrary lib;
    lib.AddObject(TableFactory().CreateRoundTable(6, 0, "rctable2", false), "Round", "", "X", false);
    lib.AddObject(TableFactory().CreateRoundTable(6, 0, "rctable2", false), "Copy 1 of Round", "", "X", false);
    EXPECT_EQ(lib.getUniqueName("Fresh"), "Fresh");
    EXPECT_EQ(lib.getUniqueName("Round"), "Copy 2 of Round");
    for (const char* bad : {"", "   ", "round", "COPY 1 OF ROUND"})
        EXPECT_FALSE(lib.IsValidName(bad)) << bad;
    EXPECT_TRUE(lib.IsValidName(" Square "));
}

TEST(ObjectLibrary, UserObjectsKeepDataAndLabelsAndAreWrittenWhole)
{
    LibraryEnv env;
    const QString file = env.userDir.filePath("user_objects.xml");
    {
        TTableLibrary lib;
        TOV_Object* table = TableFactory().CreateRoundTable(8, 0, "rctable2", false);
        table->EnsureMetaData()->SetField("NOTE", "by the window");
        table->AddObjectLabel();
        static_cast<TOV_LabelObject*>(table->LabelAt(0))->SetEText("[TABLE.TABLEID]");
        table->LabelAt(0)->UpdateObject();
        lib.AddObject(table, "My table", "Eight", "FAVORITES", true);
        TOV_Object* shape = TOV_ShapeObject::CreateShapeNew(nullptr, shdtEllipse, 0, 0, 80, 40, 0xFF000000, 0xFF00FF00,
                                                            1);
        lib.AddObject(shape, "My shape", "", "FAVORITES,OWN", true);
        lib.AddObject(TableFactory().CreateRoundTable(6, 0, "rctable2", false), "Shipped", "", "X", false);
        lib.SetUserObjectsModified(true);
        lib.SaveUserObjects(file);
        EXPECT_FALSE(lib.UserObjectsModified());
    }
    QByteArray saved = readAll(file);
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<OV_OBJECTS>\r\n"));
    EXPECT_FALSE(saved.contains("Shipped"));

    TTableLibrary lib;
    lib.ReadTablesXML(file, true);
    ASSERT_EQ(lib.ObjectCount(), 2); // the data and label did not end the table early
    TOV_Object* table = lib.FindObject("My table");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsUserObject());
    EXPECT_EQ(table->SeatCount(), 8);
    EXPECT_EQ(table->MetaDataField("NOTE"), "by the window");
    EXPECT_EQ(table->LabelCount(), 1);
    EXPECT_EQ(table->EDescription(), "Eight");
    EXPECT_EQ(lib.FindObject("My shape")->ECategory(), "FAVORITES,OWN");

    // Unchanged: nothing written. Changed: the same text again.
    QFile::remove(file);
    lib.SaveUserObjects(file);
    EXPECT_FALSE(QFile::exists(file));
    lib.SetUserObjectsModified(true);
    lib.SaveUserObjects(file);
    // (table segments read an outline of width 0 as opaque)
    saved.replace("linewidth=\"0\" linecolor=\"#00000000\"", "linewidth=\"0\" linecolor=\"#FF000000\"");
    EXPECT_EQ(readAll(file).toStdString(), saved.toStdString());

    // A failing write leaves the old file and the modified flag.
    lib.DeleteUserObject(lib.FindObject("My shape"));
    QDir().mkpath(env.userDir.filePath("locked"));
    const QString locked = env.userDir.filePath("locked/user_objects.xml");
    QFile::copy(file, locked);
    QFile::setPermissions(env.userDir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(env.userDir.filePath("locked")).isWritable()) {
        EXPECT_THROW(lib.SaveUserObjects(locked), EInOutError);
        EXPECT_TRUE(lib.UserObjectsModified());
        EXPECT_EQ(readAll(locked), saved);
    }
    QFile::setPermissions(env.userDir.filePath("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Deleting every user object leaves the bare root, which reads as none.
    lib.DeleteUserObject(lib.FindObject("My table"));
    lib.SaveUserObjects(file);
    EXPECT_EQ(readAll(file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<OV_OBJECTS>\r\n</OV_OBJECTS>\r\n");
    TTableLibrary empty;
    empty.ReadTablesXML(file, true);
    EXPECT_EQ(empty.ObjectCount(), 0);
}
