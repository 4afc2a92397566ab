/*
 * Checks the version data the running program reads about itself against the constants of the
 * build, then the two cases where data is lacking: no valid translation chosen, and a file that
 * carries no version data.
 */
#include "foundation/versioninfo.h"

#include "ovversion_data.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(VersionInfo, TheRunningProgramHasItsFileVersion)
{
    TVerInfo v;
    ASSERT_TRUE(v.HaveInfo());
    EXPECT_EQ(v.FileVersion(), OV_FILE_VERSION);
    EXPECT_TRUE(v.FileVersion().startsWith("1.0.0."));
    EXPECT_EQ(v.FileVersionNumber(),
              (TVerNumber{OV_VERSION_MAJOR, OV_VERSION_MINOR, OV_VERSION_RELEASE, OV_VERSION_BUILD}));
    EXPECT_EQ(v.ProductName(), "Orvanel");
    EXPECT_EQ(v.NumTranslations(), 1);
    EXPECT_EQ(v.CharSet(), "Unicode");
    EXPECT_EQ(v.FixedFileInfo().dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(TVerInfo(QCoreApplication::applicationFilePath()).FileVersion(), OV_FILE_VERSION);
}

TEST(VersionInfo, WithoutTranslationTextsAreEmptyButNumbersRemain)
{
    TVerInfo v;
    // There is one translation, index 0, so 5 is out of range: the choice becomes -1 instead of
    // staying at the old one, and the texts turn empty.
    v.SetCurrentTranslation(5);
    EXPECT_EQ(v.CurrentTranslation(), -1);
    EXPECT_EQ(v.FileVersion(), "");
    EXPECT_EQ(v.Language(), "");
    EXPECT_EQ(v.FileVersionNumber().V1, OV_VERSION_MAJOR);
    v.SetCurrentTranslation(0);
    EXPECT_FALSE(v.FileVersion().isEmpty());
}

TEST(VersionInfo, OtherFilesHaveNone)
{
    // Version data that is absent shows as empty text and an all-zero number, not as an error.
    TVerInfo v("/bin/sh");
    EXPECT_FALSE(v.HaveInfo());
    EXPECT_EQ(v.FileVersion(), "");
    EXPECT_EQ(v.FileVersionNumber(), TVerNumber{});
    EXPECT_EQ(TVerInfo::CharSetName(1252), "Windows, Multilingual");
    EXPECT_EQ(TVerInfo::CharSetName(437), "");
}
