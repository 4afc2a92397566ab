/*
 * Exercises layered language files, first as a merged set built by hand from temporary INI files,
 * then through the global lookup functions on top of a test environment with program and user
 * folders on disk. The fixture writes the German and English files and then switches to German, so
 * its tests start with those layers loaded. A lookup that finds nothing answers with the caller's
 * default and notes it in the user folder's language file, which the tests read back with a
 * separate INI reader.
 */
#include "foundation/inifile.h"
#include "foundation/ovlangini.h"
#include "foundation/ovuil.h"

#include "foundation/programstate.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

TEST(LangIniFile, LaterLayersWinAndTheUserLayerOnlyAdds)
{
    QTemporaryDir dir;
    // Each key settles one question of rank: A is in main and user, B in main and pro, C in main,
    // pro and custom, and U in user alone.
    FoundationTestEnv::write(dir.filePath("main.ini"), "[UI]\nA=main a\nB=main b\nC=main c\n[lower]\nX=1\n");
    FoundationTestEnv::write(dir.filePath("user.ini"), "[UI]\nA=user a\nU=user u\n");
    FoundationTestEnv::write(dir.filePath("pro.ini"), "[UI]\nB=pro b\nC=pro c\n");
    FoundationTestEnv::write(dir.filePath("custom.ini"), "[UI]\nC=custom c\n[ONLYCUSTOM]\nZ=z\n");
    TOVLangInifile set;
    EXPECT_EQ(set.GetString("UI", "A", "dflt"), "dflt"); // empty set
    set.AddInifile(dir.filePath("main.ini"), ovlMain);
    set.AddInifile(dir.filePath("user.ini"), ovlUser);
    set.AddInifile(dir.filePath("pro.ini"), ovlPro);
    set.AddInifile(dir.filePath("custom.ini"), ovlCustom);
    EXPECT_EQ(set.GetString("UI", "A", ""), "main a"); // the user layer never overrides
    EXPECT_EQ(set.GetString("UI", "U", ""), "user u"); // but adds
    EXPECT_EQ(set.GetString("UI", "B", ""), "pro b");
    EXPECT_EQ(set.GetString("UI", "C", ""), "custom c"); // the layer added last wins
    EXPECT_EQ(set.GetString("ONLYCUSTOM", "Z", ""), "z");
    EXPECT_EQ(set.GetString("LOWER", "X", "dflt"), "dflt"); // sections are case-sensitive
    EXPECT_EQ(set.GetString("UI", "a", "dflt"), "dflt");    // and so are keys
    // Names are listed in an order that ignores case, although lookups respect it. The order of
    // arrival would be UI, lower, ONLYCUSTOM, and a plain character sort would put lower last.
    EXPECT_EQ(set.SectionKeys(), (QStringList{"lower", "ONLYCUSTOM", "UI"}));
    EXPECT_EQ(set.Sections()["UI"]->EntryKeys(), (QStringList{"A", "B", "C", "U"}));

    // Save writes the merged table into main.mod.ini.
    set.Sections()["UI"]->Entries()["B"]->MarkDelete(true);
    // The entry marked for deletion is left out of the written file, so the read of B below falls
    // back to its default.
    EXPECT_TRUE(set.Save());
    TUTF8IniFile saved(dir.filePath("main.mod.ini"));
    EXPECT_EQ(saved.ReadString("UI", "C", ""), "custom c");
    EXPECT_EQ(saved.ReadString("UI", "B", "gone"), "gone");
}

namespace {

// The test framework builds a new fixture object for each test, so a test may switch the language
// or remove the user folder without undoing it.
struct LookupTest : ::testing::Test {
    FoundationTestEnv env;
    void SetUp() override
    {
        // The doubled backslash puts a backslash and the letter n into the file, which keeps LINES
        // on one INI line. BAD has its placeholders in the opposite order to the default that its
        // test passes.
        FoundationTestEnv::write(
            env.program("config/ovlang_DE.ini"),
            "[UI_LABELS]\nHELLO=Hallo\nLINES=eins\\nzwei\n[DATA_TEXT]\nMALE=männlich\nFEMALE=weiblich\n"
            "[PROMPT_TEXTS]\nCOUNT=%d Gäste\nBAD=%d von %s\n[FORM_DESCRIPTIONS]\nGUEST_MALE=Herr\n"
            "[INPUT_FORMS]\nGUESTGRID=guests.xml\n");
        FoundationTestEnv::write(env.program("config/ovlang_pro_DE.ini"), "[UI_LABELS]\nHELLO=Hallo Pro\n");
        FoundationTestEnv::write(env.program("config/ovlang_EN.ini"), "[UI_LABELS]\nHELLO=Hello\n");
        // Has to follow the writes so that the files exist when the layers load. The lower-case
        // code lets a test see it stored as DE.
        SwitchLanguage("de");
    }
};

} // namespace

TEST_F(LookupTest, SwitchStoresUpperCaseCodeAndLoadsItsLayers)
{
    EXPECT_EQ(env.mainForm.State().SystemData()->GetField("LANGUAGE"), "DE");
    EXPECT_EQ(CurrentLanguageCode(), "DE");
    EXPECT_EQ(LocalizedText("UI_LABELS", "HELLO", "x"), "Hallo Pro");
    // Qt's own buttons and dialogs follow.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    // Only a main file exists for EN, so a German pro layer left behind would still answer Hallo
    // Pro here.
    SwitchLanguage("en");
    EXPECT_EQ(CurrentLanguageCode(), "EN");
    EXPECT_EQ(LocalizedText("UI_LABELS", "HELLO", "x"), "Hello");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST_F(LookupTest, MissingKeysReturnTheDefaultAndAreRecorded)
{
    // An empty key gives empty text, not the default, and does not count as a miss. The next check
    // accepts either no file at all or one without an entry, seen by the absent equals sign.
    EXPECT_EQ(LocalizedText("UI_LABELS", "", "x"), "");
    EXPECT_FALSE(QFileInfo::exists(env.user("config/ovlang_DE.ini")) &&
                 FoundationTestEnv::read(env.user("config/ovlang_DE.ini")).contains("="));
    EXPECT_EQ(LocalizedText("UI_LABELS", "NEWKEY", "Neu"), "Neu");
    // The answer is this call's own default. If the recorded miss were read back as a translation,
    // it would be Neu.
    EXPECT_EQ(LocalizedText("UI_LABELS", "NEWKEY", "Neuer"), "Neuer");
    TUTF8IniFile missing(env.user("config/ovlang_DE.ini"));
    EXPECT_EQ(missing.ReadString("UI_LABELS", "NEWKEY", ""), "Neuer"); // the latest default
    // HELLO has a shipped translation, and that is not copied into the user file.
    EXPECT_EQ(missing.ReadString("UI_LABELS", "HELLO", "none"), "none");
}

TEST_F(LookupTest, MissingTextsFileThatCannotBeWrittenCostsNoText)
{
    // The user's configuration folder is a file: nothing can be recorded.
    QDir(env.user("")).removeRecursively();
    FoundationTestEnv::write(env.user("config"), "not a folder");
    // SetUp has already loaded German, so the files are let go first to make the switch meet the
    // blocked folder.
    ReleaseLanguageFiles();
    SwitchLanguage("DE");
    EXPECT_EQ(LocalizedText("UI_LABELS", "OTHER", "Anders"), "Anders");
    EXPECT_EQ(LocalizedText("UI_LABELS", "HELLO", "x"), "Hallo Pro");
}

TEST_F(LookupTest, LineBreakVariants)
{
    EXPECT_EQ(LocalizedTextCRLF("UI_LABELS", "LINES", ""), "eins\r\nzwei");
    // A caller of the LF variant gets a real line break only from its default; a translated text
    // keeps the two characters backslash and n.
    EXPECT_EQ(LocalizedTextLF("UI_LABELS", "LINES", ""), "eins\\nzwei"); // found: unchanged
    EXPECT_EQ(LocalizedTextLF("UI_LABELS", "MISSINGLINES", "a\\nb"), "a\nb");
    EXPECT_EQ(LocalizedTextCRLF("UI_LABELS", "MISSINGLINES2", "a\\nb"), "a\r\nb");
}

TEST_F(LookupTest, FormatsFromLanguageFilesAreChecked)
{
    EXPECT_EQ(LocalizedTextFmt("PROMPT_TEXTS", "COUNT", "%d guests", {12}), QString::fromUtf8("12 Gäste"));
    // The translation swapped its placeholders: the built-in default is used.
    EXPECT_EQ(LocalizedTextFmt("PROMPT_TEXTS", "BAD", "%s: %d", {"Anna", 3}), "Anna: 3");
}

TEST_F(LookupTest, ValueListsFormDescriptionsAndForms)
{
    EXPECT_EQ(TranslateValueList("MALE"), QString::fromUtf8("männlich"));
    EXPECT_EQ(TranslateValueList("MALE,FEMALE,OTHER"), QString::fromUtf8("männlich,weiblich,OTHER"));
    // A leading $ followed by a name asks for a lookup, and other text is returned as it came.
    // GUEST with $MALE finds GUEST_MALE; GROUP has no GROUP_FEMALE entry, so FEMALE is taken from
    // DATA_TEXT.
    EXPECT_EQ(FormDescriptionText("GUEST", "plain"), "plain");
    EXPECT_EQ(FormDescriptionText("GUEST", "$"), "$");
    EXPECT_EQ(FormDescriptionText("GUEST", "$MALE"), "Herr");
    EXPECT_EQ(FormDescriptionText("GROUP", "$FEMALE"), QString::fromUtf8("weiblich"));

    FoundationTestEnv::write(env.program("config/forms/guests.xml"),
                             QString::fromUtf8("<f encoding='utf-8'>ä</f>").toUtf8());
    FoundationTestEnv::write(env.program("config/forms/pro/OTHER_DE.xml"), "<pro/>");
    // GUESTGRID is mapped to guests.xml by the INPUT_FORMS section. OTHER has no entry there, so
    // its file is found by name plus language code in the pro folder.
    EXPECT_EQ(InputFormPath("GUESTGRID"), env.program("config/forms/guests.xml"));
    EXPECT_EQ(InputFormText("GUESTGRID"), QString::fromUtf8("<f encoding='utf-8'>ä</f>"));
    EXPECT_EQ(InputFormPath("OTHER"), env.program("config/forms/pro/OTHER_DE.xml"));
    EXPECT_EQ(InputFormText("NOFORM"), "");
}

TEST_F(LookupTest, LanguageActionsAreMadeOnceAmongTheProgramsCommands)
{
    QAction* a = LanguageAction("EN");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), "LANGUAGE_EN");
    EXPECT_EQ(a->text(), "LANGUAGE_EN");
    EXPECT_EQ(static_cast<TUILAction*>(a)->fUIL, "EN");
    EXPECT_EQ(ProgramState()->FindCommand("LANGUAGE_EN"), a);
    EXPECT_EQ(LanguageAction("EN"), a);
    // Still one command after two requests for EN, so the second call registered nothing.
    EXPECT_EQ(env.mainForm.actions().size(), 1u);
}

TEST(TextTests, StartsAndEndsWithText)
{
    EXPECT_TRUE(StartsWithText("Guest_Name", "GUEST"));
    EXPECT_FALSE(StartsWithText("Gu", "GUEST"));
    EXPECT_TRUE(EndsWithText("hotel_cost", "_COST"));
    EXPECT_FALSE(EndsWithText("cost", "_COST"));
}
