/*
 * Checks the UTF-8 ini file class and the configuration file that layers one ini file over a
 * fallback. Tests write through one object and read back through another, or compare the bytes on
 * disk, so both the values and the form of the file are covered. Outside a BeginUpdate and
 * EndUpdate pair a write reaches the disk at once and raises an error there; inside one, both wait
 * for EndUpdate. Later tests feed in texts with line breaks, random texts and files at the size
 * limits, where no text may add a line and a refused file must stay unchanged.
 */
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"

#include "../../randomtext.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

struct IniTest : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(IniTest, ValuesOutsideLatinRoundTripAndLongValuesStayWhole)
{
    const QString cyr = QString::fromUtf8("Свадьба в Москве");
    const QString zh = QString::fromUtf8("婚礼座位");
    // 8995 bytes of "x" plus 2 + 2 + 2 + 3 for the last four characters make 9004 bytes, so a cut
    // at 9000 would lose the end or split a character.
    const QString longValue = QString("x").repeated(8995) + QString::fromUtf8("äöü€"); // > 9000 bytes
    {
        TUTF8IniFile ini(path("ovuser.ini"));
        ini.WriteString("Settings", "Name", cyr);
        ini.WriteString("Settings", "Chinese", zh);
        ini.WriteString("Settings", "Long", longValue);
    }
    // A new object, opened after the writing one is gone, so the values are not just read from the
    // object that set them.
    TUTF8IniFile ini(path("ovuser.ini"));
    EXPECT_EQ(ini.ReadString("settings", "NAME", ""), cyr);
    EXPECT_EQ(ini.ReadString("Settings", "Chinese", ""), zh);
    EXPECT_GT(longValue.toUtf8().size(), 9000);
    EXPECT_EQ(ini.ReadString("Settings", "Long", ""), longValue);
    EXPECT_EQ(ini.ReadString("Settings", "Absent", "def"), "def");
    EXPECT_EQ(ini.ReadString("NoSection", "Name", "def"), "def");
    EXPECT_FALSE(FoundationTestEnv::read(path("ovuser.ini")).startsWith("\xEF\xBB\xBF")); // no byte-order mark
}

TEST_F(IniTest, WritesKeepOtherLinesAndAreSeenByEveryObjectOnTheFile)
{
    FoundationTestEnv::write(path("a.ini"), "; comment\r\n[One]\r\nk1 = v1\r\n\r\n[Two]\r\nk2=v2\r\n");
    TUTF8IniFile first(path("a.ini"));
    // Opened before the writes, so it must notice what `first` changes afterwards; further down
    // the roles are swapped for the deletions.
    TUTF8IniFile second(path("a.ini"));
    first.WriteString("One", "K1", "neu");
    first.WriteString("One", "k3", "drei");
    first.WriteString("Three", "k4", "vier");
    EXPECT_EQ(second.ReadString("one", "k1", ""), "neu");
    // The rewritten line takes the key as spelled in the call and loses its spaces: "k1 = v1"
    // becomes "K1=neu". The new key k3 goes in before the blank line that ends the section, and
    // the new section gets a blank line in front.
    EXPECT_EQ(FoundationTestEnv::read(path("a.ini")),
              "; comment\r\n[One]\r\nK1=neu\r\nk3=drei\r\n\r\n[Two]\r\nk2=v2\r\n\r\n[Three]\r\nk4=vier\r\n");

    QStringList l;
    second.ReadSections(l);
    EXPECT_EQ(l, (QStringList{"One", "Two", "Three"}));
    second.ReadSection("ONE", l);
    EXPECT_EQ(l, (QStringList{"K1", "k3"}));
    second.ReadSectionValues("One", l);
    EXPECT_EQ(l, (QStringList{"K1=neu", "k3=drei"}));

    second.DeleteKey("One", "k3");
    second.EraseSection("Two");
    first.ReadSections(l);
    EXPECT_EQ(l, (QStringList{"One", "Three"}));
    first.ReadSection("One", l);
    EXPECT_EQ(l, (QStringList{"K1"}));
    EXPECT_TRUE(first.SectionExists("three"));
}

TEST_F(IniTest, FileChangedOnDiskIsReadAgain)
{
    TUTF8IniFile ini(path("b.ini"));
    ini.WriteString("S", "k", "1");
    // Written past the object. The file grows from 10 to 12 bytes, so the change shows in its size
    // even if both writes get the same time stamp.
    FoundationTestEnv::write(path("b.ini"), "[S]\nk=22222\n");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "22222");
    ini.WriteString("S", "j", "x");
    // The new line ends in LF because the file now on disk uses LF, although this object first
    // wrote it itself.
    EXPECT_EQ(FoundationTestEnv::read(path("b.ini")), "[S]\nk=22222\nj=x\n"); // line ends kept
}

TEST_F(IniTest, TypedValues)
{
    TUTF8IniFile ini(path("c.ini"));
    ini.WriteInteger("S", "i", -12);
    ini.WriteBool("S", "b", true);
    EXPECT_EQ(ini.ReadInteger("S", "i", 0), -12);
    EXPECT_TRUE(ini.ReadBool("S", "b", false));
    EXPECT_EQ(ini.ReadInteger("S", "missing", 7), 7);
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
}

// The message names the file and the reason, in the user's language (here
// the built-in English text: the test has no language files).
TEST_F(IniTest, WriteIntoMissingFolderRaisesWithTheFileNameAndReason)
{
    const QString p = path("nofolder/ovuser.ini");
    TUTF8IniFile ini(p);
    try {
        ini.WriteString("S", "k", "v");
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_TRUE(e.message().startsWith("The file " + p + " cannot be written: ")) << e.message().toStdString();
        // Longer than the fixed part alone, so some reason must follow; its wording depends on the
        // system and is not compared.
        EXPECT_GT(e.message().size(), QString("The file " + p + " cannot be written: ").size()) << "a reason";
        EXPECT_FALSE(e.message().contains("kann nicht")) << e.message().toStdString();
    }
    EXPECT_NO_THROW(ini.DeleteKey("S", "k")); // a failed deletion is silent
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
}

TEST_F(IniTest, BatchedWritesReachTheDiskTogether)
{
    TUTF8IniFile ini(path("d.ini"));
    ini.BeginUpdate();
    for (int i = 0; i < 200; ++i)
        ini.WriteString("S", QString("k%1").arg(i), QString::number(i));
    // Nothing is on the disk yet, and "<missing>" is what the helper returns for that. Reads
    // through the same object already see the pending values.
    EXPECT_EQ(FoundationTestEnv::read(path("d.ini")), "<missing>");
    EXPECT_EQ(ini.ReadString("S", "k10", ""), "10");
    ini.EndUpdate();
    EXPECT_TRUE(FoundationTestEnv::read(path("d.ini")).contains("k199=199"));

    TUTF8IniFile bad(path("none/x.ini"));
    bad.BeginUpdate();
    // In a batch the write itself cannot report the missing folder; the exception comes from
    // EndUpdate, so that is the call to guard.
    EXPECT_NO_THROW(bad.WriteString("S", "k", "v"));
    EXPECT_THROW(bad.EndUpdate(), EIniFileException);
}

TEST_F(IniTest, ConfigFileLayersOverItsFallback)
{
    FoundationTestEnv::write(path("ovconfig.ini"), "[S]\nonlyFallback=fb\nboth=fb\nsentinel=fb\nempty=fb\n[F]\nx=1\n");
    FoundationTestEnv::write(path("ovproconfig.ini"),
                             "[S]\nboth=top\nsentinel=no_value\nempty=\nonlyTop=t\n[T]\ny=2\n");
    TUTF8ConfigFile cfg(path("ovproconfig.ini"), new TUTF8IniFile(path("ovconfig.ini")));
    EXPECT_EQ(cfg.ReadString("S", "onlyFallback", ""), "fb");
    EXPECT_EQ(cfg.ReadString("S", "both", ""), "top");
    // The value "no_value" in the upper file counts as not set and lets the fallback answer,
    // unlike an empty value.
    EXPECT_EQ(cfg.ReadString("S", "sentinel", ""), "fb");
    EXPECT_EQ(cfg.ReadString("S", "empty", "def"), ""); // present but empty: the fallback is not asked
    EXPECT_EQ(cfg.ReadString("S", "nowhere", "def"), "def");

    QStringList l;
    cfg.ReadSectionValues("S", l);
    // Keys of the fallback come first, in its order but with the values of the upper file, then
    // the keys only the upper file has. The sections below are merged the same way.
    EXPECT_EQ(l, (QStringList{"onlyFallback=fb", "both=top", "sentinel=fb", "empty=", "onlyTop=t"}));
    cfg.ReadSections(l);
    EXPECT_EQ(l, (QStringList{"S", "F", "T"}));

    cfg.WriteString("S", "onlyFallback", "mine");
    EXPECT_EQ(cfg.ReadString("S", "onlyFallback", ""), "mine");
    EXPECT_FALSE(FoundationTestEnv::read(path("ovconfig.ini")).contains("mine")); // never written
    // T exists only in the upper file, so erasing it there removes it from the merged list.
    cfg.EraseSection("T");
    cfg.ReadSections(l);
    EXPECT_EQ(l, (QStringList{"S", "F"}));
}

TEST_F(IniTest, ReadsTheLanguageFileForm)
{
    // The byte-order mark stands in a literal of its own: "\xBF" directly followed by "before"
    // would take the letters b, e and f as further hex digits.
    FoundationTestEnv::write(path("lang.ini"),
                             "\xEF\xBB\xBF"
                             "before=ignored\n[UI]\n; comment=no\n KEY = a = b \n\n[Other]\nX=1\n");
    TUTF8IniFile ini(path("lang.ini"));
    QStringList l;
    ini.ReadSections(l);
    EXPECT_EQ(l, (QStringList{"UI", "Other"}));
    ini.ReadSectionValues("UI", l);
    // The line splits at its first "=", and key and value are trimmed, so " KEY = a = b " gives
    // "KEY" and "a = b". The comment line makes no key although it holds a "=".
    EXPECT_EQ(l, QStringList{"KEY=a = b"});
    EXPECT_EQ(ini.ReadString("UI", "before", "none"), "none");
    TUTF8IniFile missing(path("missing.ini"));
    missing.ReadSections(l);
    EXPECT_TRUE(l.isEmpty());
}

// No value, key or section name can make a line of its own: every text
// reads back as it was written, and the file holds the lines written.
TEST_F(IniTest, EveryTextReadsBackEqualAndMakesNoLineOfItsOwn)
{
    {
        TUTF8IniFile ini(path("evil.ini"));
        // Stored as it stands, this value would open a section Evil, and the next one would set k
        // a second time.
        ini.WriteString("S", "k", "a\n[Evil]\nz=1");
        ini.WriteString("S", "k2", "b\r\nk=2\r");
    }
    TUTF8IniFile evil(path("evil.ini"));
    EXPECT_EQ(evil.ReadString("S", "k", ""), "a\n[Evil]\nz=1");
    EXPECT_EQ(evil.ReadString("S", "k2", ""), "b\r\nk=2\r");
    QStringList names;
    evil.ReadSections(names);
    EXPECT_EQ(names, QStringList{"S"});
    evil.ReadSection("S", names);
    EXPECT_EQ(names, (QStringList{"k", "k2"}));
    // One line feed each for the section header, k and k2: the breaks inside the values must not
    // be stored as line feeds.
    EXPECT_EQ(FoundationTestEnv::read(path("evil.ini")).count('\n'), 3);

    RandomTexts random(1101);
    const QStringList texts = random.Many(400);
    // The index in front keeps keys distinct even where random texts repeat, and the factor 7
    // pairs most values with a different text in the key. Sections use only i % 5, so there are
    // five of them.
    auto key = [&](int i) { return QString::number(i) + u'|' + texts[(i * 7) % texts.size()]; };
    auto section = [&](int i) { return QString::number(i % 5) + u'|' + texts[i % 5]; };
    {
        TUTF8IniFile ini(path("random.ini"));
        // One batch, so the whole set reaches the disk in a single EndUpdate.
        ini.BeginUpdate();
        for (int i = 0; i < texts.size(); ++i)
            ini.WriteString(section(i), key(i), texts[i]);
        ini.EndUpdate();
    }
    TUTF8IniFile ini(path("random.ini")); // read from the disk
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ini.ReadString(section(i), key(i), "<absent>"), texts[i]) << i;
    ini.ReadSections(names);
    EXPECT_EQ(names, (QStringList{section(0), section(1), section(2), section(3), section(4)}));
    int keys = 0;
    for (int s = 0; s < 5; ++s) {
        ini.ReadSection(section(s), names);
        keys += static_cast<int>(names.size());
        ini.ReadSectionValues(section(s), names);
        ASSERT_FALSE(names.isEmpty());
        // Index s is the first one with i % 5 == s, so its key opens section s.
        EXPECT_EQ(names.first(), key(s) + u'=' + texts[s]);
    }
    // The sum over the five sections shows that no key was lost, merged with another or split in
    // two.
    EXPECT_EQ(keys, texts.size());
}

// A file past the size cap, or with a line past the line cap, reads as a file
// that cannot be read; a write names the reason and leaves the file as it was.
// Files just inside the caps read whole.
TEST_F(IniTest, FilesPastTheCapsAreRefusedAndNeverWrittenOver)
{
    const QByteArray head = "[S]\r\nk=v\r\n";
    // "big=" takes 4 characters, so the line is exactly as long as allowed; one more "x" puts it
    // over.
    const QByteArray longLine = "big=" + QByteArray(ov::MaxIniLineLength - 4, 'x');
    // Comment lines up to `size` bytes.
    const auto filled = [&](qint64 size) {
        // Adds whole comment lines of 1002 bytes while they fit, then fills the rest with ";",
        // which is a comment too. The size is met to the byte and k=v stays the only entry.
        QByteArray text = head;
        const QByteArray comment = "; " + QByteArray(998, 'x') + "\r\n";
        while (text.size() + comment.size() <= size)
            text += comment;
        return text + QByteArray(size - text.size(), ';');
    };
    struct Case {
        const char* name;
        QByteArray content;
        bool refused;
        const char* reason;
    } cases[] = {
        {"size.ini", filled(ov::MaxIniFileBytes), false, ""},
        {"oversize.ini", filled(ov::MaxIniFileBytes + 1), true, "larger than 16 MB"},
        {"lines.ini", head + QByteArray(ov::MaxIniLines - 2, '\n'), false, ""},
        {"manylines.ini", head + QByteArray(ov::MaxIniLines - 1, '\n'), true, "more than 1000000 lines"},
        {"line.ini", head + longLine + "\r\n", false, ""},
        {"longline.ini", head + longLine + "x\r\n", true, "Line 3 of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(c.name);
        FoundationTestEnv::write(p, c.content);
        TUTF8IniFile ini(p);
        // A refused file answers with the default, just as if the key were absent.
        EXPECT_EQ(ini.ReadString("S", "k", "def"), c.refused ? "def" : "v");
        if (!c.refused)
            continue;
        QStringList sections;
        ini.ReadSections(sections);
        EXPECT_TRUE(sections.isEmpty());
        try {
            ini.WriteString("S", "k", "w");
            // ADD_FAILURE does not leave the function, so the check of the file below and the
            // remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_TRUE(e.message().contains(p)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        }
        // Compared inside EXPECT_TRUE, so a failure does not print up to 16 MB of content.
        EXPECT_TRUE(FoundationTestEnv::read(p) == c.content) << "the file changed";
    }
}
