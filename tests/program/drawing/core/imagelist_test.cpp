/*
 * Checks the picture lists by making small pictures in memory, handing them to a list or picture
 * map, painting the result onto a transparent canvas and reading single pixels back. Tests that
 * need files save them in a fixture's temporary folder, while the last test loads strips from the
 * source tree. Colour checks go through at(), which undoes the premultiplied format of the
 * canvases. Where a test holds its own painter, it calls end() before reading pixels, because the
 * painter must let go of the canvas first.
 */
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"
#include "platform/folders.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage filled(int w, int h, const QColor& c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Converts to straight ARGB first, because pixel() on a premultiplied image returns channels
// already multiplied by alpha. Pure blue at alpha 77 is stored with blue 77 and comes back from
// here as 255, so expected colours can be written unscaled.
QRgb at(const QImage& img, int x, int y) { return img.convertToFormat(QImage::Format_ARGB32).pixel(x, y); }

// A strip of `count` parts of w x h; part p is transparent except a 4 x 4
// square at (p * 5, 0) in its own colour, so a composite shows which parts
// were drawn.
QImage markedStrip(int count, int w, int h, const QList<QColor>& colours)
{
    QImage strip = canvas(count * w, h);
    QPainter p(&strip);
    // With w = 30, part 3 starts at x = 90 and its square covers 105 to 108. The step of 5 leaves
    // one clear column between squares when parts are laid over each other. The last square must
    // still fit its part, so five parts need w of at least 4 * 5 + 4 = 24.
    for (int i = 0; i < count; ++i)
        p.fillRect(i * w + i * 5, 0, 4, 4, colours[i]);
    return strip;
}

// GoogleTest builds a fresh fixture for each test, so no test sees another's files, and
// QTemporaryDir deletes the folder when the fixture goes.
class ImageListFiles : public testing::Test {
protected:
    QString save(const QString& name, const QImage& img)
    {
        const QString path = dir_.filePath(name);
        // The suffix of the name picks the file format. EXPECT is used because a fatal ASSERT
        // needs a function that returns void.
        EXPECT_TRUE(img.save(path));
        return path;
    }
    QTemporaryDir dir_;
};

} // namespace

TEST(GPImageMap, AddReplaceAndLookUp)
{
    TGPImageMap map;
    const QImage a = filled(2, 2, Qt::red), b = filled(3, 3, Qt::blue);
    EXPECT_FALSE(map.HasImage("x"));
    EXPECT_TRUE(map.GetImage("x").isNull());
    // For a new name the result is the picture just passed in, unlike the second call below, which
    // returns the one it replaces.
    EXPECT_EQ(map.AddImage("/p/Face.png", a), a);
    EXPECT_TRUE(map.HasImage("/P/FACE.PNG"));
    // A known name hands back the old picture and keeps the new one.
    EXPECT_EQ(map.AddImage("/p/face.png", b), a);
    EXPECT_EQ(map.GetImage("/p/Face.png"), b);
    EXPECT_EQ(map.Count(), 1);
    map.Clear();
    EXPECT_FALSE(map.HasImage("/p/face.png"));
}

// Every object that shows a picture file shares one decoded copy; a file
// that is not there yet is looked for again at the next call.
TEST_F(ImageListFiles, SharedPicturesAreDecodedOnceAndMissingOnesLookedForAgain)
{
    const QString path = dir_.filePath("face.png");
    EXPECT_TRUE(SharedImageFromFile(path).isNull());
    // A failed load must leave no entry under the path; a stored null picture would hide the file
    // saved next.
    EXPECT_FALSE(SharedImageMap.HasImage(path));
    save("face.png", filled(2, 2, Qt::red));
    EXPECT_EQ(at(SharedImageFromFile(path), 0, 0), QColor(Qt::red).rgba());
    // The file now holds blue, but the path already has an entry in the shared map, so the red
    // copy still comes back.
    save("face.png", filled(2, 2, Qt::blue));
    EXPECT_EQ(at(SharedImageFromFile(path), 0, 0), QColor(Qt::red).rgba()) << "decoded once";

    // The stand-in for a missing picture is the program folder's own.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("program/images/system"));
    save("program/images/system/missing_image.png", filled(3, 3, Qt::green));
    ov::SetProgramFolder(dir_.filePath("program"));
    // Fetched while the temporary program folder is set. The local QImage holds its own pixels, so
    // the checks below no longer depend on that setting.
    const QImage missing = MissingImagePicture();
    ov::SetProgramFolder(QString());
    EXPECT_EQ(missing.size(), QSize(3, 3));
    EXPECT_EQ(at(missing, 1, 1), QColor(Qt::green).rgba());
}

TEST_F(ImageListFiles, GPImageListAddsThreeCopiesOnce)
{
    TGPImageList list;
    // A missing file, an undecodable file and a null picture each give -1 and take up no index, so
    // the first good picture still gets 0.
    EXPECT_EQ(list.AddImage(dir_.filePath("missing.png")), -1);
    QFile junk(dir_.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_EQ(list.AddImage(junk.fileName()), -1);
    EXPECT_EQ(list.AddGPImage("none", QImage()), -1);
    EXPECT_EQ(list.Count(), 0);

    const QString red = save("red.png", filled(10, 4, QColor(200, 0, 0)));
    const QString tall = save("tall.png", filled(3, 12, QColor(0, 0, 200)));
    EXPECT_EQ(list.AddImage(red), 0);
    EXPECT_EQ(list.AddImage(tall), 1);
    // The same name again, in any letter case, gives the first index.
    EXPECT_EQ(list.AddImage(red.toUpper()), 0);
    // The 50 x 50 picture is dropped because its name is already known; if it were stored, Width
    // and Height below would be 50.
    EXPECT_EQ(list.AddGPImage(tall, filled(50, 50, Qt::green)), 1);
    EXPECT_EQ(list.Count(), 2);
    // The list reports the largest of each dimension: widths 10 and 3 give 10, heights 4 and 12
    // give 12. No single picture needs to have that size.
    EXPECT_EQ(list.Width(), 10);
    EXPECT_EQ(list.Height(), 12);
    EXPECT_EQ(list.Name(0), red);

    // As loaded when selected, ghosted when not, 30 % opaque when translucent.
    QImage out = canvas(30, 10);
    QPainter p(&out);
    // Here the index follows the painter, then x, y, width and height. The other lists in these
    // tests take x and y before the index, so arguments cannot be copied across.
    list.Draw(p, 0, 0, 0, 10, 4, fsSelected);
    list.Draw(p, 0, 10, 0, 10, 4, fsUnselected);
    list.DrawTransparent(p, 0, 20, 0, 10, 4);
    // Rows 5 to 8 are touched by nothing but the three calls with a bad index, so one clear pixel
    // at (5, 7) covers them all.
    list.Draw(p, 2, 0, 5, 10, 4, fsSelected);  // out of range: nothing
    list.Draw(p, -1, 0, 5, 10, 4, fsSelected); // likewise
    list.DrawGreyed(p, 7, 0, 5, 10, 4);
    p.end();
    EXPECT_EQ(at(out, 5, 2), qRgb(200, 0, 0));
    const QRgb ghost = at(out, 15, 2);
    EXPECT_EQ(qRed(ghost), qGreen(ghost));
    // Red 200 and alpha 255 each add a fifth to the ghost's opacity: 40 + 51 = 91.
    EXPECT_NEAR(qAlpha(ghost), 0.2 * (200 + 255), 2);
    EXPECT_NEAR(qAlpha(at(out, 25, 2)), 77, 2);
    EXPECT_EQ(qAlpha(at(out, 5, 7)), 0);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ImageListFiles, GPImageList2CutsTheStrip)
{
    const QString file = save("strip.png", [] {
        QImage s = canvas(48, 16);
        QPainter p(&s);
        p.fillRect(0, 0, 16, 16, QColor(255, 0, 0));
        p.fillRect(16, 0, 16, 16, QColor(0, 255, 0));
        p.fillRect(32, 0, 16, 16, QColor(0, 0, 255));
        return s;
    }());
    TGPImageList2 list(file, 16, 16);
    ASSERT_TRUE(list.Loaded());
    // Six cells of 16 pixels, each sampled in its middle at x = 8, 24, 40, 56, 72 and 88.
    QImage out = canvas(16 * 6, 16);
    QPainter p(&out);
    list.DrawNormal(p, 0, 0, 1, true);
    list.DrawNormal(p, 16, 0, 2, false); // disabled: the 30 % strip
    list.DrawTransparent(p, 32, 0, 0);   // ghosted
    list.DrawAttributed(p, 48, 0, 2, GreyscaleAttributes);
    list.DrawNormal(p, 64, 0, -1, true); // nothing
    list.DrawNormal(p, 80, 0, 3, true);  // past the strip: nothing
    list.Draw(p, 80, 0, 0, TDrawingStyle::dsNormal, TImageType::itImage, true);
    p.end();
    EXPECT_EQ(at(out, 8, 8), qRgb(0, 255, 0));
    EXPECT_NEAR(qAlpha(at(out, 24, 8)), 77, 2);
    // Disabling lowers the opacity and leaves the colour alone, so the straight blue is still
    // full.
    EXPECT_EQ(qBlue(at(out, 24, 8)), 255);
    EXPECT_EQ(qRed(at(out, 40, 8)), qBlue(at(out, 40, 8)));
    EXPECT_NEAR(qRed(at(out, 56, 8)), 28, 2); // 0.11 x 255
    EXPECT_EQ(qAlpha(at(out, 72, 8)), 0);
    EXPECT_EQ(at(out, 88, 8), qRgb(255, 0, 0)); // the platform Draw ends in the same drawing

    // A list whose file could not be loaded still takes these draw calls and leaves the canvas
    // clear.
    TGPImageList2 missing(dir_.filePath("none.png"), 16, 16);
    EXPECT_FALSE(missing.Loaded());
    QImage none = canvas(16, 16);
    QPainter q(&none);
    missing.DrawNormal(q, 0, 0, 0, true);
    missing.DrawAttributed(q, 0, 0, 0, GhostAttributes);
    q.end();
    EXPECT_EQ(qAlpha(at(none, 8, 8)), 0);
}

TEST_F(ImageListFiles, GroupStateCompositeChoosesPartsAndStrips)
{
    const QList<QColor> colours = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0),
                                   QColor(0, 255, 255)};
    const QString file = save("states.png", markedStrip(5, 30, 20, colours));
    TGroupStateImageList list(file, 30, 20);
    ASSERT_TRUE(list.Loaded());
    EXPECT_EQ(list.Width(), 30);
    EXPECT_EQ(list.Height(), 20);

    enum Look { None, Greyed, Translucent, Normal };
    // Clear is None, opaque in the part's own colour is Normal, partly opaque grey is Greyed, and
    // partly opaque near 102 (0.4 x 255) is Translucent. Anything else falls back to None, so a
    // wrongly coloured part reads as absent. The strip's colours need unequal channels, or a
    // translucent part would pass for a grey one.
    const auto look = [&](const QImage& img, int part) {
        // One pixel in from the corner of the part's square: part 4 is read at (21, 1).
        const QRgb px = at(img, part * 5 + 1, 1);
        if (qAlpha(px) == 0)
            return None;
        if (qAlpha(px) == 255)
            return px == colours[part].rgb() ? Normal : None;
        if (qRed(px) == qGreen(px) && qGreen(px) == qBlue(px))
            return Greyed;
        return qAbs(qAlpha(px) - 102) <= 2 ? Translucent : None;
    };
    const auto draw = [&](int index) {
        QImage img = canvas(30, 20);
        QPainter p(&img);
        list.Draw(p, 0, 0, index, true);
        return img;
    };
    struct Case {
        int index;
        Look parts[5];
    };
    // The index packs four two-bit fields; 90 = 2 + 2 x 4 + 1 x 16 + 1 x 64 holds 2, 2, 1, 1. The
    // first two fields set parts 0 and 1: 0 greyed, 1 translucent, 2 normal, 3 absent. The third
    // alone shows part 2 and the fourth alone part 3, but when both are set to the same look, part
    // 4 replaces the pair.
    const Case cases[] = {
        {0, {Greyed, Greyed, None, None, None}},
        {2 + 2 * 4 + 1 * 16 + 1 * 64, {Normal, Normal, None, None, Translucent}},
        {1 + 1 * 4 + 2 * 16, {Translucent, Translucent, Normal, None, None}},
        {2 * 16 + 2 * 64, {Greyed, Greyed, None, None, Normal}},
        {1 * 64, {Greyed, Greyed, None, Translucent, None}},
        {3 + 3 * 4 + 3 * 16, {None, None, None, None, None}},
    };
    for (const Case& c : cases) {
        const QImage img = draw(c.index);
        for (int part = 0; part < 5; ++part)
            EXPECT_EQ(look(img, part), c.parts[part]) << "index " << c.index << " part " << part;
    }
}

TEST(CustomImageList, AddScalesMasksAndRecreates)
{
    TCustomImageList list(8, 8);
    // The 16 x 4 picture is stretched to the list's 8 x 8, so its proportions are not kept.
    EXPECT_EQ(list.Add(filled(16, 4, Qt::red)), 0);
    EXPECT_EQ(list.GetImage(0).size(), QSize(8, 8));
    QImage two = filled(8, 8, QColor(10, 20, 30));
    two.setPixel(0, 0, qRgb(200, 100, 50));
    // Pixels of the mask colour turn transparent; the one odd pixel at (0, 0) shows that others
    // keep their colour.
    EXPECT_EQ(list.AddMasked(two, qRgb(10, 20, 30)), 1);
    EXPECT_EQ(qAlpha(at(list.GetImage(1), 4, 4)), 0);
    EXPECT_EQ(at(list.GetImage(1), 0, 0), qRgb(200, 100, 50));
    EXPECT_TRUE(list.GetImage(2).isNull());

    // The high byte is blue here, the reverse of QRgb, where the same number would be red. The
    // ground fills what the picture leaves transparent, such as the masked pixel at (4, 4).
    list.BkColor = 0x00FF0000; // blue
    QImage out = canvas(8, 8);
    QPainter p(&out);
    list.Draw(p, 0, 0, 1, true);
    p.end();
    EXPECT_EQ(at(out, 4, 4), qRgb(0, 0, 255));

    RecreateImageList32(&list);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetImage(1).format(), QImage::Format_ARGB32_Premultiplied);
    RecreateImageList32(nullptr);
    TCustomImageList broken(0, 16);
    // Caught by hand so that the message can be compared as well; ADD_FAILURE covers the path on
    // which nothing is thrown. The null list above passes without an error, while a width of 0
    // raises one.
    try {
        RecreateImageList32(&broken);
        ADD_FAILURE() << "no error raised";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Ungültige Bilderliste");
    }
}

TEST(NamedImageList, NamesAndIndexes)
{
    TNamedImageList list;
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.AddImage("new", filled(16, 16, Qt::red)), 0);
    EXPECT_EQ(list.AddImage("open", filled(16, 16, Qt::green)), 1);
    // The third argument is a mask colour in the byte order of BkColor, so it means blue and makes
    // this whole picture transparent.
    EXPECT_EQ(list.AddImage("save", filled(16, 16, Qt::blue), 0x00FF0000), 2);
    // A known name keeps its index and adds no picture.
    EXPECT_EQ(list.AddImage("NEW", filled(16, 16, Qt::yellow)), 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(at(list.GetImage(0), 8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(at(list.GetImage(2), 8, 8)), 0); // masked away

    // Removing takes away the name but leaves the picture in its slot. Closing the gap would move
    // save from 2 to 1 and upset indexes held elsewhere.
    list.RemoveImage("open");
    EXPECT_EQ(list.GetIndexByName("open"), -1);
    EXPECT_EQ(list.GetIndexByName("save"), 2);
    EXPECT_EQ(list.Count(), 3);
    list.RenameImage("save", "store");
    list.RenameImage("absent", "x");
    EXPECT_EQ(list.GetIndexByName("Store"), 2);
    EXPECT_EQ(list.ImageNames(), QStringList({"new", "store"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetIndexByName("new"), -1);
}

TEST(NamedImageList, DisabledCopyAndDisabledDrawing)
{
    TNamedImageList list(8, 8);
    QImage half = canvas(8, 8);
    QPainter hp(&half);
    hp.fillRect(0, 0, 4, 8, QColor(255, 0, 0));
    hp.end();
    list.AddImage("half", half);

    // The list keeps this copy and hands out the same pointer on the second call, so a caller must
    // not delete it.
    TCustomImageList* disabled = list.CreateDisabledImages();
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(list.CreateDisabledImages(), disabled);
    ASSERT_EQ(disabled->Count(), 1);
    const QImage grey = disabled->GetImage(0);
    EXPECT_EQ(at(grey, 1, 4), qRgb(138, 138, 138)); // (255 / 3) / 2 + 96
    EXPECT_EQ(qAlpha(at(grey, 6, 4)), 0);           // the ground became the mask

    QImage out = canvas(16, 8);
    QPainter p(&out);
    list.Draw(p, 0, 0, 0, true);
    // Disabled drawing does not look like the grey copy above: that one is 138 and opaque, this is
    // about 102 at half opacity.
    list.Draw(p, 8, 0, 0, false);
    list.Draw(p, 8, 0, 5, false); // out of range: nothing more
    p.end();
    EXPECT_EQ(at(out, 1, 4), qRgb(255, 0, 0));
    const QRgb off = at(out, 9, 4);
    EXPECT_NEAR(qRed(off), 102, 2); // 0.4 x 255
    EXPECT_NEAR(qAlpha(off), 128, 2);
    EXPECT_EQ(qAlpha(at(out, 14, 4)), 0);
}

TEST(ShippedStrips, LoadWithTheirPartSizes)
{
    // OV_SOURCE_DIR has to be a string literal, since it is joined to the rest of the path at
    // compile time.
    const QString system = QStringLiteral(OV_SOURCE_DIR "/images/system/");
    TGPImageList2 relations(system + "relations.png", 16, 16);
    TGPImageList2 db(system + "dbicons.png", 16, 16);
    TGroupStateImageList states(system + "groupstates.png", 30, 20);
    EXPECT_TRUE(relations.Loaded());
    EXPECT_TRUE(db.Loaded());
    EXPECT_TRUE(states.Loaded());
    // Every relation picture from 0 to 21 draws something.
    for (int i = 0; i <= 21; ++i) {
        // A new canvas for each index, so ink from one picture cannot count for the next.
        QImage out = canvas(16, 16);
        QPainter p(&out);
        relations.DrawNormal(p, 0, 0, i, true);
        p.end();
        bool ink = false;
        for (int y = 0; y < 16 && !ink; ++y)
            for (int x = 0; x < 16 && !ink; ++x)
                ink = qAlpha(out.pixel(x, y)) > 0;
        EXPECT_TRUE(ink) << "relation picture " << i;
    }
}
