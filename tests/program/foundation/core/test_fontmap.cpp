/*
 * Checks the map that scans folders for TrueType fonts and gives, for a family, weight and slant,
 * a small XML configuration text naming the font file. The fixture links installed fonts into a
 * temporary folder whose name needs escaping, so the map sees a known set of faces. The texts are
 * read back through the XML reader, and through xmllint where it can be started, to show that file
 * names survive escaping. Tests that need the Liberation fonts skip themselves when these are not
 * installed.
 */
#include "foundation/ovfonts.h"
#include "platform/hiddenchars.h"
#include "platform/xmlreader.h"

#include "../../randomtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char* kLiberation = "/usr/share/fonts/truetype/liberation2";
const char* kUrw = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// Attributes of the one font element of a configuration text.
struct FontAttrs : ov::XmlHandler {
    // Holds "name=value" with the value already unescaped by the reader, so it can be compared
    // with a plain path.
    QStringList attrs;
    void attribute(const QString& n, const QString& v) override { attrs << n + "=" + v; }
};

struct FontMapTest : ::testing::Test {
    QTemporaryDir dir;
    QString folder; // a folder name that needs escaping in XML
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests may rely on the
        // links below.
        if (!QFileInfo::exists(QString(kLiberation) + "/LiberationSans-Regular.ttf"))
            GTEST_SKIP() << "fonts-liberation2 is not installed";
        folder = dir.filePath("a&b\"<c>");
        QDir().mkpath(folder + "/copy");
        for (const char* f : {"Regular", "Bold", "Italic", "BoldItalic"})
            QFile::link(QString("%1/LiberationSans-%2.ttf").arg(kLiberation, f),
                        QString("%1/LiberationSans-%2.ttf").arg(folder, f));
        // A second file with the regular face, in a subfolder and under another name, so the
        // family has two candidates for weight 400 upright.
        QFile::link(QString(kLiberation) + "/LiberationSans-Regular.ttf", folder + "/copy/Second-Regular.ttf");
        QFile::link(QString(kLiberation) + "/LiberationMono-Regular.ttf", folder + "/LiberationMono-Regular.ttf");
        // Linked only if installed; no test depends on it, as "Nimbus Sans" is expected to be
        // absent from the map either way.
        if (QFileInfo::exists(kUrw))
            QFile::link(kUrw, folder + "/NimbusSans-Regular.otf");
    }
};

} // namespace

TEST_F(FontMapTest, PicksTheFaceOfWeightAndSlant)
{
    TTruetypeFontMap map({folder});
    const QString bi = map.GetFontConfigEntry("Liberation Sans", 700, true);
    EXPECT_TRUE(
        bi.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts><font name=\"Liberation Sans\" filename=\""));
    EXPECT_TRUE(bi.contains(
        "LiberationSans-BoldItalic.ttf\" embedded=\"true\" subset=\"true\" italic=\"true\" weight=\"bold\" encoding=\"Identity-H\"/></fonts>"))
        << bi.toStdString();
    // Both links to the regular face end in "Regular.ttf", so either choice passes.
    EXPECT_TRUE(map.GetFontConfigEntry("Liberation Sans", 400, false).contains("Regular.ttf\""));

    // No face of weight 600: the first face of the family by full name, but
    // the text still says bold.
    const QString semi = map.GetFontConfigEntry("Liberation Sans", 600, false);
    EXPECT_TRUE(semi.contains("LiberationSans-Regular.ttf\"") || semi.contains("Second-Regular.ttf\""));
    EXPECT_TRUE(semi.contains("weight=\"bold\""));

    EXPECT_EQ(map.GetFontConfigEntry("liberation sans", 400, false), ""); // case-sensitive
    EXPECT_EQ(map.GetFontConfigEntry("Nimbus Sans", 400, false), "");     // CFF outlines are not in the map
}

TEST_F(FontMapTest, FamiliesAreListedOnceAndNamesAreEscaped)
{
    TTruetypeFontMap map({folder});
    EXPECT_EQ(map.EFontFamilies(), (QStringList{"Liberation Mono", "Liberation Sans"}));
    EXPECT_EQ(map.EFontNames(), "\"Liberation Mono\",\"Liberation Sans\"");
    // Six TrueType links make five entries: four faces of Liberation Sans and one of Liberation
    // Mono. The second link to the regular face adds none.
    ASSERT_EQ(map.Fonts().size(), 5);
    EXPECT_EQ(map.Fonts().first().FFullName, "Liberation Mono");

    // The folder name holds & " < >: the text is still well-formed and the
    // file name reads back whole.
    const QString text = map.GetFontConfigEntry("Liberation Sans", 700, false);
    FontAttrs attrs;
    ov::XmlReader reader;
    ASSERT_TRUE(reader.parse(text.toUtf8(), attrs)) << reader.firstError().toString().toStdString();
    // Compared with the raw folder name, so a character escaped twice or not at all would show up
    // here.
    EXPECT_TRUE(attrs.attrs.contains("filename=" + folder + "/LiberationSans-Bold.ttf"))
        << attrs.attrs.join('\n').toStdString();

    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", "-"});
    if (xmllint.waitForStarted()) {
        xmllint.write(text.toUtf8());
        // Closing the channel tells xmllint that its input is complete; otherwise it would go on
        // waiting for more.
        xmllint.closeWriteChannel();
        xmllint.waitForFinished();
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    }
}

TEST(FontMap, SystemFontsIncludeTheShippedFamilies)
{
    // Without a folder list the map looks through the system's own fonts.
    TTruetypeFontMap map;
    if (!QFileInfo::exists(QString(kLiberation) + "/LiberationSans-Regular.ttf"))
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    EXPECT_TRUE(map.EFontFamilies().contains("Liberation Sans"));
    EXPECT_FALSE(map.GetFontConfigEntry("Liberation Serif", 400, false).isEmpty());
}

// Font files in folders of every name a folder can have: the configuration
// text of each face reads back its file name exactly (and xmllint takes
// it); a face whose name XML cannot carry at all is not offered.
TEST_F(FontMapTest, EveryFileNameReadsBackOrTheFaceIsLeftOut)
{
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    RandomTexts random(4711);
    int offered = 0, leftOut = 0;
    for (QString name : random.Many(120, 10)) {
        // A slash would split the name into nested folders, and a zero character would end the
        // path early.
        name.remove(u'/');
        name.remove(QChar(0));
        // Runs backwards, so a removal does not shift the characters still to be looked at.
        for (qsizetype i = name.size() - 1; i >= 0; --i)
            if (name.at(i).isSurrogate())
                name.remove(i, 1); // a file name is bytes: no lone surrogates
        // Forty characters take at most 120 bytes in UTF-8, which together with the number in
        // front stays below the usual limit of 255 bytes for a name.
        name = name.left(40);
        if (name.isEmpty() || name == "." || name == "..")
            continue;
        // The running number keeps the folders of two equal random names apart.
        const QString sub = dir.filePath("r/" + QString::number(offered + leftOut) + name);
        if (!QDir().mkpath(sub))
            continue;
        const QString file = sub + "/LiberationSans-Regular.ttf";
        QFile::link(QString(kLiberation) + "/LiberationSans-Regular.ttf", file);
        TTruetypeFontMap map({sub});
        const QString text = map.GetFontConfigEntry("Liberation Sans", 400, false);
        // The whole path decides, as that is what the text would have to carry. An empty result is
        // the sign that the face is not offered.
        if (!ov::XmlCanCarry(file)) {
            EXPECT_EQ(text, "") << name.toStdString();
            ++leftOut;
            continue;
        }
        ++offered;
        FontAttrs attrs;
        ov::XmlReader reader;
        ASSERT_TRUE(reader.parse(text.toUtf8(), attrs)) << reader.firstError().toString().toStdString();
        EXPECT_TRUE(attrs.attrs.contains("filename=" + file)) << name.toStdString();
        // Only the 1st, 11th, 21st and so on go to xmllint, which keeps the number of started
        // processes low.
        if (offered % 10 == 1) {
            QProcess xmllint;
            xmllint.start("xmllint", {"--noout", "-"});
            if (xmllint.waitForStarted()) {
                xmllint.write(text.toUtf8());
                xmllint.closeWriteChannel();
                xmllint.waitForFinished();
                EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
            }
        }
    }
    // Both outcomes must have been met often enough; a loop that skipped nearly all names would
    // otherwise pass without checking anything.
    EXPECT_GT(offered, 50);
    EXPECT_GT(leftOut, 20);
}
