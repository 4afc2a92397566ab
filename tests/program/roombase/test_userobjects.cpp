// Saving and renaming user objects, and the small shared functions.

#include "roomtestenv.h"

#include "rooms/roomxml.h"
#include "rooms/userobjects.h"
#include "support/program/eventservices_fake.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Drives saving and renaming of user objects through a fake library and queued dialog answers,
// then checks small parsing and drawing functions that need neither. A test queues its answers
// first, in the order in which the dialogs will ask, and then calls AddCopyToCategory or
// RenameUserObject. The library is not passed to AddCopyToCategory, yet the copy arrives in the
// fixture's library. That library records its calls in order and refuses the names in its refused
// list, so the steps can be checked as well as the outcome.
struct UserObjectFixture : ::testing::Test {
    RoomTestEnv env;
    TFakeTableLibrary library;

    // Answers one save dialog, so a test calls it once for each time the dialog is expected; the
    // three fields are name, description and hint.
    void answerSave(const QString& name, const QString& desc = {}, const QString& hint = {})
    {
        env.prompts.queueForm(true, {{"QUERYRESULT1", name}, {"QUERYRESULT2", desc}, {"QUERYRESULT3", hint}});
    }
};

} // namespace

TEST_F(UserObjectFixture, ABlankNameProposesTheTypeTextMadeUnique)
{
    // The name that the dialog would propose is already taken, so a 1 is appended. A name of
    // blanks counts as no name.
    library.names << QStringLiteral("OV_OBJECT_GROUP");
    library.objects << new TOV_Object(ovShape, nullptr, {});
    TOV_ObjectGroup g(nullptr, {50, 60, 10, 10});
    g.SetEName(QStringLiteral("   "));
    g.SetEDescription(QStringLiteral("desc"));
    env.prompts.queueForm(true); // confirm the proposal as it is
    // The library's windows hear of the saved object.
    QList<TOV_Object*> saved;
    QObject::connect(library.Notifier(), &TLibraryNotifier::userObjectSaved,
                     [&saved](TOV_Object* obj) { saved << obj; });
    TOV_Object* copy = g.AddCopyToCategory(QStringLiteral("FAVORITES"), nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(env.prompts.formPrompts().size(), 1);
    const auto& form = env.prompts.formPrompts()[0];
    EXPECT_EQ(form.formId, QStringLiteral("SAVE_OBJECT"));
    EXPECT_EQ(form.values[0].second, QStringLiteral("OV_OBJECT_GROUP1"));
    EXPECT_EQ(form.values[1].second, QStringLiteral("desc"));
    EXPECT_EQ(copy->EName(), QStringLiteral("OV_OBJECT_GROUP1"));
    EXPECT_TRUE(copy->IsUserObject());
    // The copy keeps its size but moves from 50, 60 to the origin.
    EXPECT_EQ(copy->ERect(), (TXYWH{0, 0, 10, 10}));
    EXPECT_EQ(copy->ECategory(), QStringLiteral("FAVORITES"));
    EXPECT_TRUE(library.objects.contains(copy));
    EXPECT_TRUE(library.modified);
    // The object is added first, then its thumbnail is made, and the library is saved last.
    EXPECT_EQ(library.calls,
              (QStringList{"AddObject OV_OBJECT_GROUP1", "Thumbnail FAVORITES OV_OBJECT_GROUP1", "Save"}));
    EXPECT_TRUE(library.savedTo.endsWith("/config/user_objects.xml")) << library.savedTo.toStdString();
    EXPECT_EQ(saved, QList<TOV_Object*>{copy});
}

TEST_F(UserObjectFixture, TheDialogAsksAgainUntilTheLibraryTakesTheName)
{
    library.refused << QStringLiteral("bad");
    TOV_Object o(ovShape, nullptr, {});
    o.SetEName(QStringLiteral("Shape"));
    // Both answers are queued up front: the refusal of bad makes the dialog open again and take
    // the second.
    answerSave(QStringLiteral("bad"));
    answerSave(QStringLiteral("good"), QStringLiteral("d"), QStringLiteral("h\nh"));
    TOV_Object* copy = o.AddCopyToCategory(QStringLiteral("C"), nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(env.prompts.formPrompts().size(), 2);
    EXPECT_EQ(copy->EName(), QStringLiteral("good"));
    EXPECT_EQ(copy->EDescription(), QStringLiteral("d"));
    EXPECT_EQ(copy->EHint(), QStringLiteral("h\nh")); // a user object's hint is shown as it is
}

TEST_F(UserObjectFixture, CancellingChangesNothing)
{
    TOV_Object o(ovShape, nullptr, {});
    env.prompts.queueForm(false);
    EXPECT_EQ(o.AddCopyToCategory(QStringLiteral("C"), nullptr), nullptr);
    EXPECT_TRUE(library.objects.isEmpty());
    EXPECT_TRUE(library.calls.isEmpty());
}

TEST_F(UserObjectFixture, ASubstituteTheLibraryHoldsIsReplacedWithoutAsking)
{
    auto* old = new TOV_Object(ovShape, nullptr, {});
    old->SetEName(QStringLiteral("Mine"));
    old->SetEDescription(QStringLiteral("old desc"));
    old->SetEHint(QStringLiteral("old hint"));
    old->SetUserObject(true);
    library.objects << old;
    library.names << QStringLiteral("Mine");
    TOV_Object edited(ovShape, nullptr, {1, 1, 5, 5});
    // Since the library holds old, its name, description and hint go to the copy, which takes its
    // place in the list. The test does not touch old after this call.
    TOV_Object* copy = edited.AddCopyToCategory(QStringLiteral("OWN_TABLES"), old);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(env.prompts.formPrompts().isEmpty());
    EXPECT_EQ(library.objects, QList<TOV_Object*>{copy});
    EXPECT_EQ(copy->EName(), QStringLiteral("Mine"));
    EXPECT_EQ(copy->EDescription(), QStringLiteral("old desc"));
    EXPECT_EQ(copy->RawHint(), QStringLiteral("old hint"));
    EXPECT_EQ(library.calls.first(), QStringLiteral("SubstObject Mine"));
}

TEST_F(UserObjectFixture, ASubstituteTheLibraryLacksIsKept)
{
    // This object lives on the stack and is unknown to the library, so the save must not delete
    // it; it only lends its name to the new entry.
    TOV_Object outside(ovShape, nullptr, {});
    outside.SetEName(QStringLiteral("Elsewhere"));
    TOV_Object o(ovShape, nullptr, {});
    TOV_Object* copy = o.AddCopyToCategory(QStringLiteral("C"), &outside);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(library.calls.first(), QStringLiteral("AddObject Elsewhere"));
    EXPECT_EQ(outside.EName(), QStringLiteral("Elsewhere")); // still alive
}

TEST_F(UserObjectFixture, RenamingToTheSameNameSavesNothing)
{
    auto* o = new TOV_Object(ovShape, nullptr, {});
    o->SetEName(QStringLiteral("Mine"));
    o->SetECategory(QStringLiteral("C"));
    library.objects << o;
    library.names << QStringLiteral("Mine");

    env.prompts.queueForm(true, {{"QUERYRESULT", "Mine"}});
    EXPECT_FALSE(RenameUserObject(library, o));
    EXPECT_TRUE(library.calls.isEmpty());

    env.prompts.queueForm(false);
    EXPECT_FALSE(RenameUserObject(library, o));

    // The refused name uses up the first answer and the dialog asks again. The thumbnails are
    // renamed from Mine to Yours within category C before the library is saved.
    library.refused << QStringLiteral("Bad");
    env.prompts.queueForm(true, {{"QUERYRESULT", "Bad"}});
    env.prompts.queueForm(true, {{"QUERYRESULT", "Yours"}});
    EXPECT_TRUE(RenameUserObject(library, o));
    EXPECT_EQ(env.prompts.formPrompts().last().formId, QStringLiteral("RENAME_OBJECT"));
    EXPECT_EQ(o->EName(), QStringLiteral("Yours"));
    EXPECT_EQ(library.names, QStringList{"Yours"});
    EXPECT_EQ(library.calls, (QStringList{"RenameThumbnails C Mine Yours", "Save"}));
}

TEST(SharedFunctions, ParseViewOptions)
{
    EXPECT_EQ(ParseViewOptions(QStringLiteral("guestnames_first|guest_role2|labels|pos_links")),
              (TViewOptions{voGuestLabelsFirst, voGuestRole2, voPosGuestLinks}));
    EXPECT_EQ(ParseViewOptions(QStringLiteral("GuestNames")), TViewOptions{voGuestLabelsFull});
    EXPECT_EQ(ParseViewOptions(QStringLiteral("seatno_small seatno_large | tablenames|neg_links|gueststates")),
              (TViewOptions{voSeatNumbers, voPrintSeatNumbers, voTableLabels, voNegGuestLinks, voGuestStates}));
    // Beside seat_occupancy2 the word menus has no effect, although alone it gives voMenus.
    EXPECT_EQ(ParseViewOptions(QStringLiteral("menus|seat_occupancy2")), TViewOptions{voSeatOccupied2});
    EXPECT_EQ(ParseViewOptions(QStringLiteral("seat_occupancy|seat_occupation")), TViewOptions{voSeatOccupied});
    EXPECT_EQ(ParseViewOptions(QStringLiteral("menus")), TViewOptions{voMenus});
    EXPECT_EQ(ParseViewOptions(QStringLiteral("unknown||")), TViewOptions{});
    EXPECT_EQ(TViewOptions{voPrintAreas}.bits(), 1u << 20);
}

TEST(SharedFunctions, SeatSegmentOffset)
{
    // A quarter turn in radians. At angle 0 ts_TS moves the point up by 8 to 100, 92; turned by q
    // the same step points right and gives 108, 100. ts_TSc and ts_RSc move by 7 instead, and
    // ts_CS, ts_CSc and ts_TL leave the point where it is.
    const double q = std::acos(-1.0) / 2;
    const struct {
        std::uint8_t type;
        double angle;
        TPoint expected;
    } cases[] = {
        {ts_TS, 0, {100, 92}},   {ts_TS, q, {108, 100}}, {ts_BS, 0, {100, 108}},  {ts_LS, 0, {92, 100}},
        {ts_RS, 0, {108, 100}},  {ts_TSc, 0, {100, 93}}, {ts_RSc, q, {100, 107}}, {ts_CS, 0, {100, 100}},
        {ts_CSc, q, {100, 100}}, {ts_TL, 0, {100, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeatSegmentOffset(TPoint{100, 100}, c.type, c.angle), c.expected) << int(c.type) << " " << c.angle;
}

TEST(SharedFunctions, SelectionFillsSkipOutputDrawings)
{
    auto fill = [](TDrawState ds, bool ellipse) {
        QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        if (ellipse)
            DrawSelectionFillEllipse(p, QRectF(2, 2, 16, 16), qRgba(255, 0, 0, 255), ds);
        else
            DrawSelectionFillRect(p, QRectF(2, 2, 16, 16), qRgba(255, 0, 0, 255), ds);
        // Painting has to end before the image is returned, so that no painter is still active on
        // it.
        p.end();
        return img;
    };
    for (bool ellipse : {false, true}) {
        EXPECT_EQ(fill(dsScreenRender, ellipse).pixel(10, 10), qRgb(255, 0, 0));
        EXPECT_EQ(fill(dsAbstractRender, ellipse).pixel(10, 10), qRgb(255, 0, 0));
        EXPECT_EQ(fill(dsReportRender, ellipse).pixel(10, 10), qRgb(255, 255, 255));
        EXPECT_EQ(fill(dsPrinting, ellipse).pixel(10, 10), qRgb(255, 255, 255));
        EXPECT_EQ(fill(dsThumbnailRender, ellipse).pixel(10, 10), qRgb(255, 255, 255));
    }
    // Pixel 2, 2 is the corner of the square from 2 to 18: inside the rectangle, but about 10.6
    // from the centre at 10, 10, where the ellipse reaches only 8.
    EXPECT_EQ(fill(dsScreenRender, false).pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(fill(dsScreenRender, true).pixel(2, 2), qRgb(255, 255, 255)); // outside the ellipse

    QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    DrawHandleSquare(p, QPointF(10, 10));
    DrawSmallHandleSquare(p, QPointF(3, 3), false);
    p.end();
    EXPECT_EQ(img.pixel(7, 7), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(13, 13), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(14, 14), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(3, 3), qRgb(255, 255, 255)); // outlined only
}

TEST(SharedFunctions, PathBoundsAndPictures)
{
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, 100, 50));
    QTransform m;
    m.translate(10, 20);
    EXPECT_EQ(PathBounds(path, m), (TXYWH{10, 20, 100, 50}));
    // Qt applies the later call first: the path is turned, then moved. Turning sends x, y to -y,
    // x, so x runs from -50 to 0 and y from 0 to 100; adding 10 and 20 gives left -40, top 20,
    // width 50 and height 100.
    m.rotate(90);
    EXPECT_EQ(PathBounds(path, m), (TXYWH{-40, 20, 50, 100}));

    // A missing file and an empty name both give a null picture, not an exception.
    EXPECT_TRUE(PictureFromFile(QStringLiteral("/nonexistent.png")).isNull());
    EXPECT_TRUE(PictureFromFile(QString()).isNull());
    QTemporaryDir dir;
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(dir.filePath("p.png")));
    EXPECT_EQ(PictureFromFile(dir.filePath("p.png")).size(), QSize(3, 2));
}
