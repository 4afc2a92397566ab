// The font configuration XML: fonts, font sets, aliases, overrides,
// fallbacks and properties read into a registry of the test's own, with the
// installed DejaVu, Liberation and URW fonts as files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "drivers/recordingdriver.h"
#include "fonts/fontconfigxml.h"
#include "fonts/fontkey.h"
#include "fonts/fontregistry.h"
#include "fonts/truetype.h"

namespace {

const std::string kLiberationBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int fixed_random() { return 0; }

class FontConfig : public ::testing::Test {
protected:
    void SetUp() override { set_subset_random_source(fixed_random); }
    void TearDown() override { set_subset_random_source(nullptr); }

    bool Parse(const std::string& text) { return TFontXmlParser(registry).ParseText(text); }
    // The font a look-up finds when that font is registered under the name,
    // weight and italic as its own key; null when the look-up gave a weight
    // step, an alias or the default font.
    TPRT_BaseFont* Registered(const std::string& name, int weight, bool italic)
    {
        TPRT_BaseFont* font = registry.FindFont(name, weight, italic);
        return font->GetKey() == MakeFontKey(name, weight, italic) ? font : nullptr;
    }
    // No font has the empty ID: its look-up answers the default font.
    TPRT_BaseFont* Default() { return registry.FindFontById(""); }

    TPRTFontInfo registry;
};

std::string one_font(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts><font " + attributes + "/></fonts>";
}

TEST_F(FontConfig, TheProgramsOneFontConfiguration)
{
    // As the program writes it: no blank between the weight and the encoding.
    ASSERT_TRUE(Parse(one_font("name=\"Arial\" filename=\"" + kLiberationBold +
                               "\" embedded=\"true\" subset=\"true\" italic=\"false\" weight=\"bold\""
                               "encoding=\"Identity-H\"")));
    auto* font = dynamic_cast<TPRT_TTFFontUnicode*>(Registered("Arial", 700, false));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFamilyName(), "Liberation Sans");
    EXPECT_EQ(font->GetPostScriptName(), "AAAAAA+LiberationSans-Bold");
    EXPECT_EQ(font->GetWindowsName(), "Arial");
    EXPECT_EQ(registry.FindFont("arial", 700, false), font);
    EXPECT_EQ(registry.OwnedFontCount(), 15);

    // A bare file name is found below the installed font folders.
    ASSERT_TRUE(Parse(one_font("name=\"Sans\" filename=\"DejaVuSans.ttf\" encoding=\"Identity-H\"")));
    ASSERT_NE(Registered("Sans", 400, false), nullptr);
    EXPECT_EQ(Registered("Sans", 400, false)->GetFamilyName(), "DejaVu Sans");
}

TEST_F(FontConfig, NamesInAnyCaseAndTrimmedValues)
{
    ASSERT_TRUE(Parse("<FONTS><Font NAME='Body' FileName='" + kDejaVuSans +
                      "' Embedded=' TRUE ' Encoding='WinAnsi' Weight=' Regular ' Italic='TRUE'>"
                      "<ALIAS Name='Text'/></Font></FONTS>"));
    auto* font = dynamic_cast<TPRT_TTFFont*>(Registered("Body", 400, true));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(dynamic_cast<TPRT_TTFFontUnicode*>(font), nullptr);  // an 8-bit font
    EXPECT_TRUE(font->IsWinAnsiMode());
    EXPECT_FALSE(font->IsSubset());
    EXPECT_EQ(registry.FindFont("Text", 400, true), font);
}

TEST_F(FontConfig, OpenTypeFilesAreNeverEmbedded)
{
    // Found by a case-insensitive file name; .OTF switches embedding off, so
    // the CFF font's base name carries no encoding.
    ASSERT_TRUE(Parse(one_font("name='N' filename='NimbusSans-Regular.OTF' embedded='true' subset='true'"
                               " encoding='WinAnsi'")));
    auto* font = dynamic_cast<TPRT_TTFFont*>(Registered("N", 400, false));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsCFF());
    EXPECT_FALSE(font->IsSubset());
    EXPECT_EQ(font->GetBaseFontName(), "NimbusSans-Regular");

    ASSERT_TRUE(Parse(one_font("name='N' weight='bold' filename='/usr/share/fonts/opentype/urw-base35/"
                               "NimbusSans-Bold.otf' embedded='true' encoding='WinAnsi'")));
    ASSERT_NE(Registered("N", 700, false), nullptr);
}

TEST_F(FontConfig, CollectionEntryIsPassedOn)
{
    const auto dir = std::filesystem::temp_directory_path() / ("ov-fontconfig-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "fonts.ttc").string();
    {
        // Three fonts: DejaVu Sans, DejaVu Sans, Liberation Sans Bold.
        std::ifstream a(kDejaVuSans, std::ios::binary), b(kLiberationBold, std::ios::binary);
        const std::string dejavu((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string liberation((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        std::string out = "ttcf";
        const auto u32 = [&](uint32_t v) {
            for (int s = 24; s >= 0; s -= 8)
                out += static_cast<char>((v >> s) & 0xFF);
        };
        u32(0x00010000);
        u32(3);
        // Offsets of the three table directories; the tables stay where the
        // two files have them, so each font is appended with shifted offsets.
        std::string body;
        std::vector<uint32_t> starts;
        uint32_t position = 12 + 12;
        for (const std::string* f : {&dejavu, &dejavu, &liberation}) {
            starts.push_back(position);
            std::string copy = *f;
            const int count = (static_cast<unsigned char>(copy[4]) << 8) | static_cast<unsigned char>(copy[5]);
            for (int i = 0; i < count; ++i) {
                const size_t at = 12 + 16 * static_cast<size_t>(i) + 8;
                uint32_t v = 0;
                for (int k = 0; k < 4; ++k)
                    v = (v << 8) | static_cast<unsigned char>(copy[at + k]);
                v += position;
                for (int k = 0; k < 4; ++k)
                    copy[at + k] = static_cast<char>((v >> (24 - 8 * k)) & 0xFF);
            }
            while (copy.size() % 4)
                copy += '\0';
            body += copy;
            position += static_cast<uint32_t>(copy.size());
        }
        for (uint32_t s : starts)
            u32(s);
        std::ofstream(path, std::ios::binary) << out << body;
    }
    ASSERT_TRUE(Parse(one_font("name='C' filename='" + path + ",2' encoding='Identity-H'")));
    auto* font = dynamic_cast<TPRT_TTFFont*>(Registered("C", 700, false));  // its own weight: bold
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFamilyName(), "Liberation Sans");
    EXPECT_EQ(font->GetCollectionIndexText(), "2");
    std::filesystem::remove_all(dir);
}

TEST_F(FontConfig, FontsThatCannotBeMadeAreNoError)
{
    Default();
    const int before = registry.OwnedFontCount();
    EXPECT_TRUE(Parse(one_font("name='S' filename='symbol.pfb'")));
    EXPECT_TRUE(Parse(one_font("name='S' filename='no-such-font-file.ttf'")));
    EXPECT_TRUE(Parse(one_font("name='S' filename=''")));
    // A corrupt file.
    const auto file = std::filesystem::temp_directory_path() / ("ov-broken-" + std::to_string(::getpid()) + ".ttf");
    std::ofstream(file, std::ios::binary) << std::string("\0\1\0\0\0\3garbage", 13);
    EXPECT_TRUE(Parse(one_font("name='S' filename='" + file.string() + "'")));
    std::filesystem::remove(file);
    EXPECT_EQ(registry.OwnedFontCount(), before);
    EXPECT_FALSE(registry.HasFont("S", 400, false));

    // Their ALIAS and OVERRIDE children act on nothing, and a later FONT does
    // not take over the failed one's name.
    EXPECT_TRUE(Parse("<fonts><font name='Gone' weight='bold' filename='gone.ttf'><alias name='G2'/></font>"
                      "<font filename='" +
                      kDejaVuSans + "' encoding='Identity-H'/></fonts>"));
    EXPECT_FALSE(registry.HasFont("G2", 700, false));
    EXPECT_FALSE(registry.HasFont("Gone", 700, false));
    EXPECT_NE(Registered("DejaVu Sans", 400, false), nullptr);
}

TEST_F(FontConfig, FontSetsAndFallbacks)
{
    ASSERT_TRUE(Parse(
        "<fonts>"
        "<font id='Uni' filename='" +
        kDejaVuSans +
        "' encoding='Identity-H'/>"
        "<fontset name='Times'><fallback id='uni'/><fallback/></fontset>"
        "<fontset name='Nothing' weight='450' italic='true'><fallback name='Courier' weight='normal' italic='false'/></fontset>"
        "<fontset id='UNI'><fallback name='Times' weight='bold'/><fallback id='none'/></fontset>"
        "</fonts>"));
    TPRT_BaseFont* times = Registered("Times", 400, false);
    ASSERT_NE(times, nullptr);
    TPRT_BaseFont* uni = registry.FindFontById("uni");
    ASSERT_NE(uni, Default());
    // A FALLBACK without NAME appends the font of the set's own key: itself.
    ASSERT_EQ(times->GetFallbackFonts().Count(), 3);
    EXPECT_EQ(times->GetFallbackFonts()[1], uni);
    EXPECT_EQ(times->GetFallbackFonts()[2], times);
    // A set that matches nothing is the default font, and gets the fallbacks.
    TPRT_BaseFont* helvetica = Default();
    ASSERT_EQ(helvetica->GetFallbackFonts().Count(), 2);
    EXPECT_EQ(helvetica->GetFallbackFonts()[1], Registered("Courier", 400, false));
    ASSERT_EQ(uni->GetFallbackFonts().Count(), 2);
    EXPECT_EQ(uni->GetFallbackFonts()[1], Registered("Times", 700, false));
}

TEST_F(FontConfig, AliasesOverridesAndFontSettings)
{
    ASSERT_TRUE(Parse("<fonts>"
                      "<font name='Body' filename='" +
                      kDejaVuSans +
                      "' encoding='Identity-H' lineheight='1,5'"
                      " underline-offset='$10' underline-thickness='abc'>"
                      "<alias name='Copy'/><alias name='Copy' weight='bold' italic='true'/><alias weight=''/>"
                      "<override postscriptname='PS' windowsname='Win' lineheight='2.25'/>"
                      "</font>"
                      "<font name='Other' filename='" +
                      kLiberationBold +
                      "' encoding='Identity-H'"
                      " lineheight='1.5em' underline-offset='-120'>"
                      "<alias name='Copy' weight='light'/><alias name='Copy' weight='extrabold' italic='true'/></font>"
                      "<fontset name='Courier'><alias name='Mono'/><override lineheight='1.0'/></fontset>"
                      "</fonts>"));
    TPRT_BaseFont* body = Registered("Body", 400, false);
    ASSERT_NE(body, nullptr);
    // Other's aliases beside them are the first weight steps: an alias of
    // Body at another weight would give Other.
    EXPECT_EQ(registry.FindFont("Copy", 400, false), body);
    EXPECT_EQ(registry.FindFont("Copy", 700, true), body);
    EXPECT_DOUBLE_EQ(body->GetLineHeightFactor(), 2.25);
    EXPECT_EQ(body->GetUnderlineOffset(), 16);
    EXPECT_EQ(body->GetUnderlineThickness(), 50);
    EXPECT_EQ(body->GetConfiguredPostScriptName(), "PS");
    EXPECT_EQ(body->GetWindowsName(), "Win");

    // No weight in the configuration: the key has the font's own (OS/2) weight.
    TPRT_BaseFont* other = Registered("Other", 700, false);
    ASSERT_NE(other, nullptr);
    EXPECT_DOUBLE_EQ(other->GetLineHeightFactor(), 1.2);
    EXPECT_EQ(other->GetUnderlineOffset(), -120);
    EXPECT_EQ(registry.FindFont("Copy", 300, false), other);
    EXPECT_EQ(registry.FindFont("Copy", 800, true), other);

    TPRT_BaseFont* courier = Registered("Courier", 400, false);
    ASSERT_NE(courier, nullptr);
    EXPECT_EQ(registry.FindFont("Mono", 400, false), courier);
    EXPECT_DOUBLE_EQ(courier->GetLineHeightFactor(), 1.0);
}

TEST_F(FontConfig, NestedFontElementsAreIgnored)
{
    ASSERT_TRUE(Parse("<fonts><font name='Outer' filename='" + kDejaVuSans +
                      "' encoding='Identity-H'>"
                      "<font name='Inner' filename='" +
                      kLiberationBold +
                      "' encoding='Identity-H'/>"
                      "<fontset name='Times'/>"
                      "<alias name='AfterInner'/></font>"
                      "<alias name='Outside'/><fallback name='Times'/></fonts>"));
    EXPECT_FALSE(registry.HasFont("Inner", 700, false));
    TPRT_BaseFont* outer = Registered("Outer", 400, false);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(registry.FindFont("AfterInner", 400, false), outer);
    EXPECT_FALSE(registry.HasFont("Outside", 400, false));

    // Elements outside FONTS count for nothing.
    ASSERT_TRUE(Parse("<root><font name='Loose' filename='" + kDejaVuSans + "'/></root>"));
    EXPECT_FALSE(registry.HasFont("Loose", 400, false));
}

TEST_F(FontConfig, Properties)
{
    ASSERT_TRUE(Parse("<fonts><property name='OUTSIDE' value='1'/><pgxinfo>"
                      "<property name='Key' value=' v '/><property name='Empty' value=''/>"
                      "<property value='x'/></pgxinfo><property name='After' value='1'/></fonts>"));
    // Only the named properties inside PGXINFO count, their values trimmed;
    // one without a value is not handed on.
    TRecordingDriver rec;
    registry.ApplyPgxProperties(&rec);
    EXPECT_EQ(rec.Text(), "setproperty \"Key\" \"v\"\n");
}

TEST_F(FontConfig, MalformedTextKeepsWhatWasRead)
{
    EXPECT_FALSE(Parse("<fonts><font name='First' filename='" + kDejaVuSans +
                       "' encoding='Identity-H'/><font name='Second' filename='" + kLiberationBold +
                       "' encoding='Identity-H'></fonts>"));
    EXPECT_NE(Registered("First", 400, false), nullptr);
    EXPECT_NE(Registered("Second", 700, false), nullptr);  // its start was read
    EXPECT_FALSE(Parse("not xml at all"));
    EXPECT_FALSE(Parse(""));
    // An encoding nobody knows fails the text (the 8-bit tables cannot be built).
    EXPECT_FALSE(Parse(one_font("name='X' filename='" + kDejaVuSans + "' encoding='no-such-encoding'")));
    EXPECT_FALSE(registry.HasFont("X", 400, false));
    // The parser is usable again afterwards.
    EXPECT_TRUE(Parse("<?xml version='1.0'?>\n<fonts>\n</fonts>"));
}

TEST(FontWeight, Names)
{
    struct {
        const char* text;
        bool emptyAllowed;
        int weight;
    } cases[] = {
        {"SemiBold", false, 600}, {"650", false, 400},       {"", false, 400},        {"", true, -1},
        {"thin", true, 100},      {"Ultralight", true, 200}, {"light", true, 300},    {"Roman", true, 400},
        {"plain", true, 400},     {"MEDIUM", true, 500},     {"demibold", true, 600}, {"Bold", true, 700},
        {"ExtraBold", true, 800}, {"heavy", true, 900},      {"black", true, 900},    {"900", true, 900},
        {"bolder", true, 400},    {" bold", true, 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFontWeight(c.text, c.emptyAllowed), c.weight) << c.text;
}

// The host's resolver answers a failed lookup with more configuration, from
// inside the lookup (and so from inside a parse when a FONTSET looks up).
TPRTFontInfo* g_registry = nullptr;
int g_resolverCalls = 0;

int resolve_font(const char* name, int weight, unsigned char italic)
{
    ++g_resolverCalls;
    if (std::string(name) != "Arial")
        return 0;
    TFontXmlParser(*g_registry)
        .ParseText(one_font(std::string("name=\"Arial\" filename=\"") + kLiberationBold +
                            "\" embedded=\"true\" subset=\"true\" italic=\"" + (italic ? "true" : "false") +
                            "\" weight=\"" + (weight >= 500 ? "bold" : "normal") + "\"encoding=\"Identity-H\""));
    return 0;
}

TEST_F(FontConfig, ResolverSendsConfigurationFromInsideALookup)
{
    g_registry = &registry;
    g_resolverCalls = 0;
    registry.SetFontResolver(resolve_font);
    ASSERT_TRUE(Parse("<fonts><fontset name='Arial' weight='bold'><alias name='Heading'/></fontset>"
                      "<fontset name='Unknown'/></fonts>"));
    EXPECT_EQ(g_resolverCalls, 2);
    // Both keys are held now: the look-ups ask the resolver nothing more.
    TPRT_BaseFont* arial = Registered("Arial", 700, false);
    ASSERT_NE(arial, nullptr);
    EXPECT_NE(dynamic_cast<TPRT_TTFFontUnicode*>(arial), nullptr);
    EXPECT_EQ(registry.FindFont("Heading", 700, false), arial);
    EXPECT_EQ(g_resolverCalls, 2);
    // Asked once per key.
    registry.FindFont("Unknown", 400, false);
    EXPECT_EQ(g_resolverCalls, 2);
    registry.SetFontResolver(nullptr);
    g_registry = nullptr;
}

}  // namespace
