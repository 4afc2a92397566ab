// Type 1 fonts: AFM metrics, the PFB and raw program readers, and the fonts
// of fonts-urw-base35.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/exceptions.h"
#include "fonts/type1.h"

namespace {

// These paths belong to an installed font package, not to the source tree. read_file gives an
// empty string for a file it cannot open, so the tests on kNimbusT1 assert that the text is not
// empty before they use it.
const std::string kNimbusAfm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";
const std::string kNimbusT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame lines end in CR LF while the parts passed in end in LF, so one text takes both line
// ends through the reader. The count 4 is fixed and fits kMetrics, and the tail has to bring its
// own EndFontMetrics.
std::string afm(const std::string& header, const std::string& metrics, const std::string& tail)
{
    return "StartFontMetrics 4.1\r\nComment made for a test\r\n" + header + "StartCharMetrics 4\r\n" + metrics +
        "EndCharMetrics\r\n" + tail;
}

const std::string kHeader =
    "FontName Test-Italic\nFullName Test Italic\nWeight Bold\nItalicAngle -12.5\nIsFixedPitch TRUE\n"
    "FontBBox -10 -220 1010 930\nUnderlinePosition -120\nCapHeight 710\nAscender 790\nDescender -210\n"
    "StdVW 90\nEncodingScheme AdobeStandardEncoding\n";
// Only the first line is complete: foo has the code -1, code 66 has no name, and space has no WX.
const std::string kMetrics =
    "C 65 ; WX 600 ; N A ; B 0 0 600 700 ;\nC -1 ; WX 500 ; N foo ;\nC 66 ; WX 640 ;\nC 32 ; N space ;\n";

TEST(Type1Afm, HeaderMetricsAndKerning)
{
    TPRT_T1Font font(TPRT_T1Font::TAfmText{afm(kHeader, kMetrics,
                                               "StartKernPairs 1\nKPX A foo -40\nEndKernPairs\nEndFontMetrics\n")},
                     "test.afm", "WinAnsi", true);
    ASSERT_FALSE(font.IsFailed()) << font.GetLoadError();
    EXPECT_EQ(font.GetPostScriptName(), "Test-Italic");
    EXPECT_EQ(font.GetFullName(), "Test Italic");
    EXPECT_EQ(font.GetWeight(), 700);
    // The fraction is cut toward zero: -12.5 gives -12, where rounding down would give -13.
    EXPECT_EQ(font.GetItalicAngle(), -12);
    EXPECT_TRUE(font.IsItalic());
    EXPECT_TRUE(font.IsFixedPitch());
    EXPECT_FALSE(font.IsSymbolic());
    EXPECT_TRUE(font.IsWinAnsiMode());
    EXPECT_EQ(font.GetMetric(0, 10.0), 10000);  // 790 + 210
    // The width of the FontBBox: 1010 - (-10) = 1020.
    EXPECT_EQ(font.GetMetric(12, 1.0), 1020);
    EXPECT_EQ(font.GetMetric(13, 1.0), -120);
    // By name, by code, and the defaults of a line without width or name.
    EXPECT_EQ(font.GetCharMetrics(0, 0, "foo"), 500);
    EXPECT_EQ(font.GetCharMetrics(0, 0, "space"), 250);
    EXPECT_EQ(font.GetCharMetrics(66, 0, ""), 640);
    EXPECT_EQ(font.GetCharMetrics(0, 0, "B"), 0);
    // The code does not step in for a name that is not found: the result is 0 although code 65 has
    // the width 600.
    EXPECT_EQ(font.GetCharMetrics(65, 0, ".notdef"), 0);
    EXPECT_EQ(font.CodeWidth(65), 600);  // 'A' through Cp1252 and its glyph name

    // No kerning data: EndFontMetrics right after the metrics.
    TPRT_T1Font plain(TPRT_T1Font::TAfmText{afm("FontName Helvetica\n", kMetrics, "EndFontMetrics\n")}, "h.afm", "",
                      true);
    ASSERT_FALSE(plain.IsFailed());
    EXPECT_TRUE(plain.IsStandardFont());
    EXPECT_FALSE(plain.IsEmbeddingConfigured());
    EXPECT_TRUE(plain.IsSymbolic());  // FontSpecific by default
}

TEST(Type1Afm, UnclosedSectionsAreRefused)
{
    // In the fourth case EndFontMetrics is present, but the kerning section is still open when it
    // comes, so the error names EndKernPairs.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"FontName X\nEndFontMetrics\n", "'StartCharMetrics' missing"},
        {"StartCharMetrics 1\nC 65 ; WX 600 ; N A ;\n", "'EndCharMetrics' missing"},
        {afm("", kMetrics, ""), "'EndFontMetrics' missing"},
        {afm("", kMetrics, "StartKernPairs 1\nKPX A B -40\nEndFontMetrics\n"), "'EndKernPairs' missing"},
        {"", "'StartCharMetrics' missing"},
    };
    for (const auto& c : cases) {
        TPRT_T1Font font(TPRT_T1Font::TAfmText{c.text}, "bad.afm", "WinAnsi", true);
        EXPECT_TRUE(font.IsFailed()) << c.text;
        EXPECT_EQ(font.GetLoadError(), c.error) << c.text;
    }
}

// Builds one PFB segment: the mark 0x80, the type, four length bytes with the lowest first, then
// the data. A length of 0x7FFFFFF0 is written as F0 FF FF 7F. The default -1 takes the true size;
// another value claims a length the data does not have.
std::string segment(int type, const std::string& data, long length = -1)
{
    const auto n = static_cast<uint32_t>(length < 0 ? static_cast<long>(data.size()) : length);
    std::string out{'\x80',
                    static_cast<char>(type),
                    static_cast<char>(n),
                    static_cast<char>(n >> 8),
                    static_cast<char>(n >> 16),
                    static_cast<char>(n >> 24)};
    return out + data;
}

TEST(Type1Program, PfbSegmentsAreCheckedAgainstTheFile)
{
    const std::string good = segment(1, "clear eexec\n") + segment(2, std::string("\x01\x02\x03", 3)) +
        segment(1, "0000 cleartomark\n") + segment(3, "");
    const TType1Program program = read_pfb(good);
    EXPECT_EQ(program.segments[0], "clear eexec\n");
    EXPECT_EQ(program.segments[1], std::string("\x01\x02\x03", 3));
    EXPECT_EQ(program.segments[2], "0000 cleartomark\n");

    // Of the two false lengths, 0x7FFFFFF0 passes the signed 32-bit limit once an offset of 16 or
    // more is added, and 0xFFFFFFFF is -1 when read as signed. The last case ends where the 0x80
    // of the third segment should stand.
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"%!PS" + good, "Start marker missing"},
        {segment(1, "a") + segment(1, "b") + segment(1, "c"), "Incorrect segment type"},
        {segment(1, "a") + segment(2, "b", 0x7FFFFFF0) + segment(1, "c"), "segment longer than the file"},
        {segment(1, "a", 0xFFFFFFFF), "segment longer than the file"},
        {segment(1, "a") + segment(2, "b"), "Start marker missing"},
    };
    for (const auto& c : cases) {
        try {
            read_pfb(c.bytes);
            // Reached only when read_pfb returns normally; without it an accepted bad file would
            // pass unnoticed.
            ADD_FAILURE() << c.error << " not raised";
        } catch (const format_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(Type1Program, RawAndHexProgramsAreSplitIntoTheirThreeParts)
{
    const std::string t1 = read_file(kNimbusT1);
    ASSERT_FALSE(t1.empty());
    const TType1Program program = split_type1_program(t1);
    EXPECT_EQ(program.segments[0].rfind("%!PS-AdobeFont", 0), 0u);
    EXPECT_NE(program.segments[0].find("eexec"), std::string::npos);
    EXPECT_GT(program.segments[1].size(), 10000u);
    EXPECT_NE(program.segments[2].find("cleartomark"), std::string::npos);
    EXPECT_EQ(program.Joined().size(), t1.size());

    // A PFA: its hexadecimal part becomes binary.
    const TType1Program pfa = split_type1_program("%!FontType1\ncurrentfile eexec\nA1b2\nC3d4\n" +
                                                  std::string(64, '0') + "\ncleartomark\n");
    EXPECT_EQ(pfa.segments[1], "\xA1\xB2\xC3\xD4");
    // The line break after C3d4 stays with the third part, so cleartomark follows 1 + 64 + 1 = 66
    // characters. The zeros are hexadecimal digits too, yet they must not be decoded into the
    // second part.
    EXPECT_EQ(pfa.segments[2].find("cleartomark"), 66u);
    EXPECT_THROW(split_type1_program("no program"), format_error);
}

// A program cut short, or one whose encrypted part is not a font's, is
// refused; whole programs of every kind pass.
TEST(Type1Program, CutAndDamagedProgramsAreRefused)
{
    const std::string t1 = read_file(kNimbusT1);
    ASSERT_FALSE(t1.empty());
    EXPECT_NO_THROW(check_type1_program(split_type1_program(t1)));
    // The usual trailer is 512 zeros and cleartomark, so a cut of 600 bytes reaches into the
    // encrypted part, while a cut of 20 damages only the trailer. Either the split or the check
    // may throw.
    for (const size_t keep : {t1.size() / 2, t1.size() - 600, t1.size() - 20}) {
        EXPECT_THROW(check_type1_program(split_type1_program(t1.substr(0, keep))), format_error) << keep;
    }
    TType1Program damaged = split_type1_program(t1);
    damaged.segments[1].resize(damaged.segments[1].size() / 2);
    EXPECT_THROW(check_type1_program(damaged), format_error);
    damaged = split_type1_program(t1);
    // In eexec encryption each cipher byte feeds the key for the bytes after it, so this one
    // changed byte also garbles the text that follows. The program is split anew first because the
    // earlier copy was halved.
    damaged.segments[1][damaged.segments[1].size() - 20] ^= 0x55;
    EXPECT_THROW(check_type1_program(damaged), format_error);
}

TEST(Type1Installed, NimbusSansMeasuresFromItsAfm)
{
    TPRT_T1Font font(kNimbusAfm, "Cp1252", true, false);
    ASSERT_FALSE(font.IsFailed()) << font.GetLoadError();
    EXPECT_EQ(font.GetPostScriptName(), "NimbusSans-Regular");
    EXPECT_FALSE(font.IsStandardFont());
    EXPECT_EQ(font.CodeWidth('A'), 667);
    // Twice 667: the sum of the two widths, with no kerning taken off for the pair.
    EXPECT_EQ(font.GetTextWidth(uwstring(u"AV")), 1334);
    const TType1Program program = font.ReadProgram();
    EXPECT_FALSE(program.segments[1].empty());
}

}  // namespace
