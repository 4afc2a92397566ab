/*
 * Checks how file names turn into full paths below the program, user and documents folders, which
 * the test environment provides. Lookups of shipped files prefer a file that exists and otherwise
 * still return the path where it would be. Image lookups also depend on the variant and
 * customization ids, which are global state set before the lookup. Several user folder functions
 * create their folder as a side effect.
 */
#include "foundation/ovexceptions.h"
#include "foundation/pathutils.h"

#include "testenv.h"

#include <gtest/gtest.h>

TEST(PathUtils, ShippedFilesLiveInTheProgramFolder)
{
    FoundationTestEnv env;
    // Only this file is written. The first lookup must return the spelling found on disk, while
    // menus.xml does not exist and keeps the spelling asked for.
    FoundationTestEnv::write(env.program("config/OVCONFIG.INI"), "");
    EXPECT_EQ(ConfigFilePath("ovconfig.ini"), env.program("config/OVCONFIG.INI")); // any case
    EXPECT_EQ(ConfigFilePath("menus.xml"), env.program("config/menus.xml"));
    // The foreign folders are dropped and just the last part is looked up in the config folder.
    EXPECT_EQ(ConfigFilePath("C:\\Programme\\Orvanel\\config\\menus.xml"), env.program("config/menus.xml"));
    EXPECT_EQ(SystemCardsPath("a.ovc"), env.program("config/cards/a.ovc"));
    EXPECT_EQ(TemplatesFolderPath("t.xml"), env.program("config/templates/t.xml"));
    EXPECT_EQ(PlansFolderPath("p.xml"), env.program("config/plans/pro/p.xml"));
    EXPECT_EQ(TablesFolderPath("round.xml"), env.program("tables/round.xml"));
    EXPECT_EQ(TablesFolderPath("/abs/round.xml"), "/abs/round.xml");
    EXPECT_EQ(RoomFilePath("/abs/default.ovr"), "/abs/default.ovr");
    EXPECT_EQ(RoomFilePath("defaultroom.xml"), env.program("rooms/defaultroom.xml"));
    EXPECT_EQ(FontFilePath("/usr/share/fonts/x.ttf"), "/usr/share/fonts/x.ttf");
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x/y"));
    EXPECT_FALSE(IsAbsolutePath("C:\\x")); // Windows forms are not absolute here
}

TEST(PathUtils, ImagesLookUpCustomizationThenVariant)
{
    FoundationTestEnv env;
    SetCustomizationId("acme");
    // Files are added from the lowest rank upwards: plain folder, then pro, then acme. Each new
    // one must displace the one before; in the opposite order the later files would prove nothing.
    FoundationTestEnv::write(env.program("images/roles/bride.png"), "");
    EXPECT_EQ(DataFolderPath("bride.png", "roles"), env.program("images/roles/bride.png"));
    FoundationTestEnv::write(env.program("images/roles/pro/bride.png"), "");
    EXPECT_EQ(DataFolderPath("bride.png", "roles"), env.program("images/roles/pro/bride.png"));
    FoundationTestEnv::write(env.program("images/roles/acme/bride.png"), "");
    EXPECT_EQ(DataFolderPath("bride.png", "roles"), env.program("images/roles/acme/bride.png"));
    EXPECT_EQ(DataFolderPath("system/missing_image.png", ""), env.program("images/system/missing_image.png"));
    EXPECT_EQ(DataFolderPath("logo.png", ""), env.program("images/logo.png"));
    EXPECT_EQ(DataFolderPath("/abs/x.png", "roles"), "/abs/x.png");

    EXPECT_TRUE(IsInObjectsFolder(env.program("images/objects/chair.png")));
    EXPECT_TRUE(IsInTablesFolder(env.program("IMAGES/TABLES/style_x.png")));
    // The match ends at a folder boundary, so objectsX is not objects. Case is ignored, but a
    // relative path does not count as being inside.
    EXPECT_FALSE(IsInObjectsFolder(env.program("images/objectsX/chair.png")));
    EXPECT_FALSE(IsInObjectsFolder("images/objects/chair.png"));
}

TEST(PathUtils, ProgramIdsComeFromTheConfiguration)
{
    FoundationTestEnv env;
    // Without a configured PartnerId the customization id equals the variant id. The ids are read
    // by this call, so it is repeated after the file is written.
    InitProgramIds();
    EXPECT_EQ(VariantId(), "pro");
    EXPECT_EQ(CustomizationId(), "pro");
    FoundationTestEnv::write(env.program("config/ovconfig.ini"), "[Product Customization]\nPartnerId=acme\n");
    InitProgramIds();
    EXPECT_EQ(CustomizationId(), "acme");
}

TEST(PathUtils, UserFoldersAreCreatedOnDemand)
{
    FoundationTestEnv env;
    EXPECT_EQ(UserConfigFilePath("ovuser.ini"), env.user("config/ovuser.ini"));
    EXPECT_TRUE(QFileInfo(env.user("config")).isDir());
    EXPECT_EQ(CardsFolderPath("c.ovc"), env.user("config/cards/c.ovc"));
    EXPECT_TRUE(QFileInfo(env.user("config/cards")).isDir());
    EXPECT_EQ(LogFilePath("crash.log"), env.user("logs/crash.log"));
    EXPECT_EQ(UserImagePath("me.png"), env.user("images/me.png"));
    EXPECT_EQ(TempImagePath("t.png"), env.user("temp/images/t.png"));
    // Unlike the config and cards folders, this one is not created by asking for a path in it, so
    // a writer has to make it first.
    EXPECT_FALSE(QFileInfo::exists(env.user("temp/images")));
    EXPECT_EQ(DocumentsDataPath(""), env.docsDir.filePath("Orvanel Data"));
    EXPECT_TRUE(QFileInfo(env.docsDir.filePath("Orvanel Data")).isDir());
    EXPECT_EQ(DocumentsDataPath("/abs/x"), "/abs/x");

    // No folder can be created under /proc, so the lookup throws instead of returning a path that
    // nobody could write to.
    ov::SetUserDataFolder("/proc/forbidden/Orvanel");
    EXPECT_THROW(UserConfigFilePath("x.ini"), EInOutError);
}

TEST(PathUtils, HelpFollowsTheLanguageAndFoldersAreChosenThroughThePromptService)
{
    FoundationTestEnv env;
    env.mainForm.State().SystemData()->SetField("LANGUAGE", "de");
    EXPECT_EQ(HelpFilePath("index.html"), env.program("help/DE/index.html"));
    env.mainForm.State().SystemData()->SetField("LANGUAGE", "EN");
    EXPECT_EQ(HelpFilePath("index.html"), env.program("help/EN/index.html"));

    // One answer is queued for two calls. The first takes it; the second finds none and returns
    // empty text.
    env.prompts.queueFolder(QString("/home/u/events"));
    EXPECT_EQ(BrowseForFolder("Ordner", "/home/u", false), "/home/u/events");
    EXPECT_EQ(env.prompts.folderChoosers()[0].startFolder, "/home/u");
    EXPECT_FALSE(env.prompts.folderChoosers()[0].allowNewFolders);
    EXPECT_EQ(BrowseForFolder("Ordner", "", true), ""); // cancelled
}
