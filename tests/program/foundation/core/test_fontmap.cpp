#include "foundation/ovfonts.h"
#include "platform/xmlreader.h"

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
    QStringList attrs;
    void attribute(const QString& n, const QString& v) override { attrs << n + "=" + v; }
};

struct FontMapTest : ::testing::Test {
    QTemporaryDir dir;
    QString folder; // a folder name that needs escaping in XML
    void SetUp() override
    {
        if (!QFileInfo::exists(QString(kLiberation) + "/LiberationSans-Regular.ttf"))
            GTEST_SKIP() << "fonts-liberation2 is not installed";
        folder = dir.filePath("a&b\"<c>");
        QDir().mkpath(folder + "/copy");
        for (const char* f : {"Regular", "Bold", "Italic", "BoldItalic"})
            QFile::link(QString("%1/LiberationSans-%2.ttf").arg(kLiberation, f), QString("%1/LiberationSans-%2.ttf").arg(folder, f));
        QFile::link(QString(kLiberation) + "/LiberationSans-Regular.ttf", folder + "/copy/Second-Regular.ttf");
        QFile::link(QString(kLiberation) + "/LiberationMono-Regular.ttf", folder + "/LiberationMono-Regular.ttf");
        if (QFileInfo::exists(kUrw))
            QFile::link(kUrw, folder + "/NimbusSans-Regular.otf");
    }
};

} // namespace

TEST_F(FontMapTest, PicksTheFaceOfWeightAndSlant)
{
    TTruetypeFontMap map({folder});
    const QString bi = map.GetFontConfigEntry("Liberation Sans", 700, true);
    EXPECT_TRUE(bi.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts><font name=\"Liberation Sans\" filename=\""));
    EXPECT_TRUE(bi.contains("LiberationSans-BoldItalic.ttf\" embedded=\"true\" subset=\"true\" italic=\"true\" weight=\"bold\" encoding=\"Identity-H\"/></fonts>"))
        << bi.toStdString();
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
    ASSERT_EQ(map.Fonts().size(), 5);
    EXPECT_EQ(map.Fonts().first().FFullName, "Liberation Mono");

    // The folder name holds & " < >: the text is still well-formed and the
    // file name reads back whole.
    const QString text = map.GetFontConfigEntry("Liberation Sans", 700, false);
    FontAttrs attrs;
    ov::XmlReader reader;
    ASSERT_TRUE(reader.parse(text.toUtf8(), attrs)) << reader.firstError().toString().toStdString();
    EXPECT_TRUE(attrs.attrs.contains("filename=" + folder + "/LiberationSans-Bold.ttf")) << attrs.attrs.join('\n').toStdString();

    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", "-"});
    if (xmllint.waitForStarted()) {
        xmllint.write(text.toUtf8());
        xmllint.closeWriteChannel();
        xmllint.waitForFinished();
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    }
}

TEST(FontMap, SystemFontsIncludeTheShippedFamilies)
{
    TTruetypeFontMap map;
    if (!QFileInfo::exists(QString(kLiberation) + "/LiberationSans-Regular.ttf"))
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    EXPECT_TRUE(map.EFontFamilies().contains("Liberation Sans"));
    EXPECT_FALSE(map.GetFontConfigEntry("Liberation Serif", 400, false).isEmpty());
}
