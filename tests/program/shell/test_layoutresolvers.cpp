// What the program answers the layout library: picture paths and JPEG
// copies, picture data of external files and room objects, font
// configurations; names confined to the image folders.

#include "shellenv.h"

#include "foundation/ovfonts.h"
#include "foundation/programstate.h"
#include "platform/xmlreader.h"
#include "shell/layoutresolvers.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

// The folder macro is a string literal joined to the slash at compile time, so rel must come
// without a leading slash.
QString Bin(const QString& rel) { return QStringLiteral(OV_BIN_DIR "/") + rel; }

// Judges by the first three bytes, because the JPEG copies keep a name ending in .png. A file that
// cannot be opened, or is shorter than three bytes, counts as no JPEG.
bool IsJpeg(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(3) == QByteArray("\xFF\xD8\xFF");
}

// Makes the sub-folders named in rel first, since saving an image creates none. A failed save is
// reported by the check, but the file name is returned all the same.
QString UserPicture(const QString& rel, QColor color)
{
    const QString file = ov::UserDataFolder() + QStringLiteral("/images/") + rel;
    QDir().mkpath(QFileInfo(file).path());
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(file, "PNG"));
    return file;
}

// Puts the attributes of all elements into one list as name=value, so a test can ask for a pair
// without knowing which element carries it.
struct FontAttrs : ov::XmlHandler {
    QStringList attrs;
    void attribute(const QString& n, const QString& v) override { attrs << n + "=" + v; }
};

} // namespace

TEST_F(ShellTest, ImagePathsAreConfinedAndJpegCopiesNeverCollide)
{
    // A PNG becomes a JPEG copy of its own in the private folder, made once.
    const QString copy = ResolvedImagePath("tables", "occup_.png");
    EXPECT_TRUE(copy.startsWith(TempJpegFolder() + "/")) << qPrintable(copy);
    EXPECT_TRUE(copy.endsWith("_occup_.png"));
    EXPECT_TRUE(IsJpeg(copy));
    // Dated back an hour: a copy made again would be dated now.
    const QDateTime made = QFileInfo(copy).lastModified().addSecs(-3600);
    {
        // setFileTime needs an open file; the block closes it again before the next request looks
        // at the copy.
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(made, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(ResolvedImagePath("tables", "occup_.png"), copy);
    EXPECT_EQ(QFileInfo(copy).lastModified(), made);
    EXPECT_EQ(QFileInfo(TempJpegFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // Same file name in two folders: two copies.
    const QString red = UserPicture("a/face.png", Qt::red);
    const QString blue = UserPicture("b/face.png", Qt::blue);
    const QString redCopy = ResolvedImagePath("", red);
    const QString blueCopy = ResolvedImagePath("", blue);
    EXPECT_NE(redCopy, blueCopy);
    // JPEG changes colours slightly, so the middle pixel is held against a bound of 200 instead of
    // the exact 255.
    EXPECT_GT(QImage(redCopy).pixelColor(4, 4).red(), 200);
    EXPECT_GT(QImage(blueCopy).pixelColor(4, 4).blue(), 200);

    // Pictures handed over as they are, and names refused.
    const std::tuple<const char*, QString, QString> cases[] = {
        {"system", "missing_image.png", Bin("images/system/missing_image.png")},
        {"tables", "no_such.png", Bin("images/tables/no_such.png")},
        {"tables", "../../../etc/passwd", QString()},
        {"", "/etc/passwd", QString()},
        {"..", "passwd", QString()},
        {"tables", Bin("images/../CMakeCache.txt"), QString()},
    };
    // A picture missing from the image folders still gets its path, while a refused name gives an
    // empty text. The last case starts with the images folder and climbs out by "..", so comparing
    // only the start of the path would let it through.
    for (const auto& [folder, name, expected] : cases)
        EXPECT_EQ(ResolvedImagePath(folder, name), expected) << folder << " " << qPrintable(name);

    // Through the callback: an 8-bit text that stays until the next call.
    EXPECT_STREQ(ResolveImagePath("system", "EN", "missing_image.png", "png,jpg"),
                 qPrintable(Bin("images/system/missing_image.png")));
    // EXPECT_STREQ tells a null pointer from an empty text, so a refused name has to arrive as a
    // real empty string.
    EXPECT_STREQ(ResolveImagePath("tables", "EN", "../x.png", "png"), "");
}

TEST_F(ShellTest, ImageDataOfExternalPicturesAndRoomObjects)
{
    const QString picture = UserPicture("photo.png", Qt::green);
    const QByteArray data = ResolvedImageData("IMG_EXT_1", "EXT:" + picture);
    ASSERT_FALSE(data.isEmpty());
    EXPECT_GT(QImage::fromData(data, "JPEG").pixelColor(4, 4).green(), 200);
    // This file lies outside the image folders; the next one lies inside them but does not exist.
    // Both give no data.
    EXPECT_TRUE(ResolvedImageData("IMG_EXT_1", "EXT:/etc/hostname").isEmpty());
    EXPECT_TRUE(ResolvedImageData("IMG_EXT_1", "EXT:" + ov::UserDataFolder() + "/images/none.png").isEmpty());

    EXPECT_TRUE(ResolvedImageData("ROOM_0:TABLE_3", "").isEmpty()); // nothing draws rooms
    QString asked;
    SetRoomObjectRenderer([&asked](const QString& id) {
        asked = id;
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    });
    const QByteArray room = ResolvedImageData("ROOM_0:TABLE_3", "");
    // The renderer writes to the local variable asked, so it is taken out before that variable
    // goes away.
    SetRoomObjectRenderer({});
    EXPECT_EQ(asked, "ROOM_0:TABLE_3");
    const QImage drawn = QImage::fromData(room, "JPEG");
    EXPECT_EQ(drawn.size(), QSize(20, 10));
    // JPEG has no transparency, so the wholly transparent picture must be laid on white before it
    // is encoded.
    EXPECT_GT(drawn.pixelColor(5, 5).lightness(), 240); // on white
}

TEST_F(ShellTest, FontConfigurationsForTheLibrary)
{
    const char* liberation = "/usr/share/fonts/truetype/liberation2";
    if (!QFileInfo::exists(QString(liberation) + "/LiberationSans-Regular.ttf"))
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    TTruetypeFontMap map({QString::fromLatin1(liberation)});
    EXPECT_EQ(ResolvedFontConfig("Liberation Sans", 400, false), "");
    // The resolver gets a function returning the address of the local map. It is cleared below,
    // while the map still exists, and the answers are empty again afterwards.
    SetResolverFontMap([&map] { return &map; });
    // 499 and 500 lie on either side of the step from normal to bold.
    const QString normal = ResolvedFontConfig("Liberation Sans", 499, false);
    const QString bold = ResolvedFontConfig("Liberation Sans", 500, true);
    SetResolverFontMap({});
    EXPECT_TRUE(normal.contains("weight=\"normal\"")) << qPrintable(normal);
    EXPECT_TRUE(bold.contains("italic=\"true\" weight=\"bold\"")) << qPrintable(bold);
    EXPECT_EQ(ResolvedFontConfig("Liberation Sans", 400, false), "");
    FontAttrs attrs;
    ov::XmlReader reader;
    EXPECT_TRUE(reader.parse(bold.toUtf8(), attrs)) << qPrintable(bold);
    EXPECT_TRUE(attrs.attrs.contains("name=Liberation Sans"));

    // The main window offers its own font map, made when first asked for.
    TOVMainWindow& w = Window();
    // Empty here and filled two lines below: the call of FontMap() in between is what fills the
    // field.
    EXPECT_TRUE(ProgramState()->LocalData()->GetField("SYS_AVAILABLE_FONTS").isEmpty());
    ASSERT_NE(w.FontMap(), nullptr);
    EXPECT_TRUE(ProgramState()->LocalData()->GetField("SYS_AVAILABLE_FONTS").contains("Liberation Sans"));
}
