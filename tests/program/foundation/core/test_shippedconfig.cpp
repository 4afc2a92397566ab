// The shipped configuration files: both languages know the same keys, and
// the settings files hold what the program reads at start-up.

#include "foundation/inifile.h"
#include "foundation/ovlangini.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds the path inside the config folder of the source tree, not of the build output.
QString shipped(const char* name) { return QString(OV_SOURCE_DIR) + "/config/" + name; }

// Flattens a language set into "section/key" strings in the order the set reports them, so
// comparing two of these lists checks the order of the entries as well as their presence.
QStringList allKeys(const TOVLangInifile& set)
{
    QStringList out;
    for (const QString& s : set.SectionKeys())
        for (const QString& k : set.Sections()[s]->EntryKeys())
            out << s + "/" + k;
    return out;
}

} // namespace

TEST(ShippedConfig, GermanAndEnglishHoldTheSameKeys)
{
    TOVLangInifile de, en;
    de.AddInifile(shipped("ovlang_DE.ini"), ovlMain);
    en.AddInifile(shipped("ovlang_EN.ini"), ovlMain);
    const QStringList keys = allKeys(de);
    // Two empty lists would compare equal, so this check keeps two sets that loaded nothing from
    // passing the next line.
    EXPECT_FALSE(keys.isEmpty());
    EXPECT_EQ(keys, allKeys(en));
    EXPECT_EQ(de.GetString("BUTTON_CAPTIONS", "Yes_BUTTON", ""), "&Ja");
    EXPECT_EQ(en.GetString("BUTTON_CAPTIONS", "Yes_BUTTON", ""), "&Yes");
}

TEST(ShippedConfig, SettingsFilesHoldTheSectionsReadAtStartUp)
{
    TUTF8IniFile defaults(shipped("ovdefaults.ini"));
    EXPECT_EQ(defaults.ReadString("SYSTEMDATA", "LANGUAGE", ""), "DE");
    EXPECT_EQ(defaults.ReadString("SYSTEMDATA", "SYS_SEATWIDTH", ""), "60cm");
    TUTF8IniFile config(shipped("ovconfig.ini"));
    EXPECT_TRUE(config.ReadString("Save Maps", "Settings", "").contains("LANGUAGE"));
    // The fallback equals the expected value, so the check holds when the key is absent and when
    // it says "pro"; a different partner in the file fails it.
    EXPECT_EQ(config.ReadString("Product Customization", "PartnerId", "pro"), "pro");
}

TEST(ShippedConfig, TheBuildAssemblesTheProgramFolderBesideTheExecutable)
{
    for (const char* name : {"ovlang_DE.ini", "ovlang_EN.ini", "ovconfig.ini", "ovdefaults.ini"}) {
        QFile repo(shipped(name));
        QFile built(QString(OV_BIN_DIR) + "/config/" + name);
        // ASSERT ends the test here, because two files that could not be opened would both read as
        // empty and count as equal.
        ASSERT_TRUE(repo.open(QIODevice::ReadOnly)) << name;
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(built.readAll(), repo.readAll()) << name;
    }
}
