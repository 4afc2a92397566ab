// The PPD reader: entries of every form, continued invocations, comments
// and job-language lines left out, hostile files ended safely, and a real
// PPD file of cups-filters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/exceptions.h"
#include "drivers/ps/ppdfile.h"

namespace {

namespace fs = std::filesystem;

TEST(PpdFile, EntriesOfEveryFormAreKeptByKeywordAndOption)
{
    // The text starts with a byte order mark and ends its lines with CR LF, so both must vanish
    // from keywords and values. The value of Lower starts on the line after its quotation mark and
    // comes back with two line feeds in front.
    auto ppd = TPPDFile::FromText("\xEF\xBB\xBF*PPD-Adobe: \"4.3\"\r\n"
                                  "*% a comment: \"not an entry\"\r\n"
                                  "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\r\n"
                                  "*DefaultPageSize: A4\r\n"
                                  "*InputSlot Upper/Upper<20>Tray: \"1 setpapertray\"\r\n"
                                  "*InputSlot Lower/Lower Tray: \"\r\n"
                                  "2 setpapertray\"\r\n"
                                  "*End\r\n"
                                  "*Foo: ^Bar\r\n"
                                  "*Foo Bar: \"\"\r\n"
                                  "*ModelName: \"Laser<0A>2000\"\r\n"
                                  "*InputSlot Upper/Again: \"3 setpapertray\"\r\n");
    // The kinds follow the form of the entry: 1 for a quoted text without an option, 2 for a
    // quoted value with one, 3 for a reference starting with ^, and 4 for an unquoted value. The
    // reference keeps an empty value, and "Foo" and "Foo Bar" are separate entries.
    struct Case {
        const char* keyword;
        const char* option;
        const char* translation;
        const char* value;
        int kind;
    } cases[] = {
        {"PageSize", "A4", "A4", "<</PageSize[595 842]>>setpagedevice", 2},
        {"DefaultPageSize", "", "", "A4", 4},
        // The later of two entries with one key; keys in any case.
        {"inputslot", "UPPER", "Again", "3 setpapertray", 2},
        {"InputSlot", "Lower", "Lower Tray", "\n\n2 setpapertray", 2},
        {"Foo", "", "", "", 3},
        {"Foo", "Bar", "", "", 2},
        // Hex substrings of texts are decoded; invocation code stays as written.
        {"ModelName", "", "", "Laser\n2000", 1},
    };
    for (const Case& c : cases) {
        const TPPDFeature* f = ppd->Find(c.keyword, c.option);
        // Stops the test for a missing entry, since the lines below read through the pointer.
        ASSERT_NE(f, nullptr) << c.keyword << " " << c.option;
        EXPECT_EQ(f->translation, c.translation) << c.keyword << " " << c.option;
        EXPECT_EQ(f->value, c.value) << c.keyword << " " << c.option;
        EXPECT_EQ(f->kind, c.kind) << c.keyword << " " << c.option;
    }
    // The closing *End line and the comment line must not turn into entries.
    EXPECT_EQ(ppd->Find("End", ""), nullptr);
    EXPECT_EQ(ppd->Find("%", ""), nullptr);
    // Needs its own text: above, the later entry for Upper has replaced this translation.
    auto translated = TPPDFile::FromText("*InputSlot Upper/Upper<20>Tray: \"1 setpapertray\"\n");
    EXPECT_EQ(translated->Find("InputSlot", "Upper")->translation, "Upper Tray");
}

TEST(PpdFile, JobLanguageAndOpenEndsNeverReachThePostScript)
{
    auto ppd = TPPDFile::FromText("*JCLBegin: \"<1B>%-12345X@PJL JOB<0A>\"\n"
                                  "*InputSlot Tray1/Tray 1: \"\n@PJL SET TRAY=1\n1 setpapertray\"\n"
                                  "*InputSlot Bypass/Bypass: \"@PJL SET MEDIASOURCE=SMH<0A>\"\n"
                                  "*InputSlot Open: \"never closed\n");
    // The whole JCL entry is left out, not just its value.
    EXPECT_EQ(ppd->Find("JCLBegin", ""), nullptr);
    // Just the line that starts with @PJL goes; the code around it stays.
    EXPECT_EQ(ppd->GetValue("InputSlot", "Tray1"), "\n\n1 setpapertray");
    // Nothing is left once the job-language line is taken out. GetValue answers an entry without a
    // value and a missing entry alike, with an empty string.
    EXPECT_EQ(ppd->GetValue("InputSlot", "Bypass"), "");
    // A quoted value still open at the end of the file ends there, unkept.
    EXPECT_EQ(ppd->GetValue("InputSlot", "Open"), "");
}

TEST(PpdFile, HexSubstringsDecodeOnlyWhenWellFormed)
{
    // Hex digits count in pairs, with blanks allowed between them, so <41 42> gives AB.
    EXPECT_EQ(ppd_decode_hex("a<0A>b<41 42>c"), "a\nbABc");
    // Unclosed brackets, a single digit, other letters and an empty pair of brackets are copied
    // unchanged.
    for (const char* kept : {"<<", "<0>", "<zz>", "<0A", "a<>b"})
        EXPECT_EQ(ppd_decode_hex(kept), kept);
}

TEST(PpdFile, FilesAreReadFromDiskOrLeftEmpty)
{
    // A file that can't be read gives an object without entries, not an exception, so callers need
    // no check before asking for a value.
    TPPDFile missing("/nonexistent/printer.ppd");
    EXPECT_EQ(missing.FeatureCount(), 0);
    EXPECT_EQ(missing.GetValue("InputSlot", "Upper"), "");

    const std::string cupsPpd = "/usr/share/ppd/cupsfilters/pxlcolor.ppd";
    // Placed after the checks on the missing file, so those run on machines without the package
    // too.
    if (!fs::exists(cupsPpd))
        GTEST_SKIP() << "cups-filters missing";
    TPPDFile real(cupsPpd);
    EXPECT_EQ(real.GetValue("InputSlot", "Upper"), "<</MediaPosition 1>>setpagedevice");
    EXPECT_EQ(real.GetValue("PageSize", "A4"), "<</PageSize[595 842]/ImagingBBox null>>setpagedevice");
    EXPECT_EQ(real.GetValue("DefaultPageSize", ""), "Letter");
}

TEST(PpdFile, CorpusSeedsParse)
{
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(OV_SOURCE_DIR) / "tests/layout/ps/corpus")) {
        // Read as binary to hand the parser the exact bytes of each seed.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto ppd = TPPDFile::FromText(text);
        // A seed that yields no entry would exercise little of the reader, so each must give at
        // least one.
        EXPECT_GT(ppd->FeatureCount(), 0) << entry.path();
    }
}

}  // namespace
