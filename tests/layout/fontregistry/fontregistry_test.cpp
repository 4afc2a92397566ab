// The font registry through its own class: lookups with weight steps and
// caching, the host resolver (called once per key, never recursively),
// configuration hooks, replacement of fonts that are still referenced,
// reset, font instances and the end-of-document font writing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "drivers/pdf/pdffile.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/recordingdriver.h"
#include "fonts/fontinstance.h"
#include "fonts/fontregistry.h"

namespace {

// A font of a configured file, enough for the registry.
class FakeFont : public TPRT_BaseFont {
public:
    // Raises the shared s_alive counter, which the destructor lowers again. A test can therefore
    // tell from the counter alone whether the registry has destroyed a font or still holds it.
    FakeFont(std::string family, int weight, bool italic, std::string psName = "Fake")
        : m_weight(weight), m_italic(italic)
    {
        m_familyName = std::move(family);
        m_postScriptName = std::move(psName);
        ++s_alive;
    }
    ~FakeFont() override { --s_alive; }
    // A constant width, because these tests care about which font answers and not about its
    // metrics.
    int GetCharMetrics(int, int, const std::string&) override { return 500; }
    // Both writers raise the same counter, so writes == 1 means the font was written once, in
    // whichever format.
    void WritePostScriptFont(TPSDocumentBase*, TPSFont*) override { ++writes; }
    void WritePdfFont(TPDFDocumentBase*, TPDFFont*) override { ++writes; }
    int GetMetric(int, double) override { return 0; }
    int GetWeight() override { return m_weight; }
    bool IsItalic() override { return m_italic; }
    std::string GetEncodingName() override { return "Cp1252"; }
    // Sets the base class flag that CreateFont must notice. The font object itself stays complete,
    // so the registry has to delete it like any other font.
    void MarkFailed() { m_failed = true; }

    int writes = 0;
    // Static, so it runs on across the tests in the process. A test takes the value at its start
    // and compares against that, not against zero.
    static int s_alive;
    // These four are filled by make_fake with the arguments that CreateFont passed, so a test can
    // check what reached the constructor function.
    std::string fileName;
    std::string encoding;
    bool embedded = false;
    bool subset = false;

private:
    int m_weight;
    bool m_italic;
};
int FakeFont::s_alive = 0;

// The resolver is a plain function without a context argument, so its record and its behaviour
// have to live in a global.
struct ResolverLog {
    std::vector<std::string> calls;
    TPRTFontInfo* registry = nullptr;
    // What the resolver does: 0 nothing, 1 register the font, 2 look the
    // same key up again (a FONTSET in the configuration it sends).
    int mode = 0;
};
ResolverLog g_log;

// Logs each call as "name/weight/italic", for example "Symbol/400/1". The italic byte is promoted
// to int by std::to_string and so appears as a digit, not as a character.
int resolver(const char* name, int weight, unsigned char italic)
{
    g_log.calls.push_back(std::string(name) + "/" + std::to_string(weight) + "/" + std::to_string(italic));
    if (g_log.mode == 1)
        g_log.registry->RegisterFont(new FakeFont(name, weight, italic != 0), "");
    else if (g_log.mode == 2)
        g_log.registry->FindFont(name, weight, italic != 0);
    // Zero comes back even in mode 1, after a font was registered. The registry must therefore
    // search again after the call instead of relying on this value.
    return 0;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own registry that
// has loaded no fonts. Locals of a test body are destroyed before the fixture, which means
// documents declared there go before the registry and its fonts.
class FontRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears calls, mode and registry pointer left by the previous test. It must run before
        // the next line, or it would wipe the pointer set there.
        g_log = ResolverLog();
        // The previous test's registry is already destroyed, so the global must point at the new
        // one before the resolver runs in mode 1 or 2.
        g_log.registry = &registry;
    }
    // No font has the empty ID: its look-up answers the default font.
    TPRT_BaseFont* Default() { return registry.FindFontById(""); }

    TPRTFontInfo registry;
};

TEST_F(FontRegistryTest, BuiltInFontsRegisterUnderTheirKeysWithHelveticaAsDefault)
{
    // Has to stand before Default(), which is the first look-up and needs the built-in fonts to be
    // there.
    EXPECT_FALSE(registry.IsInitialised());
    TPRT_BaseFont* def = Default();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetKey(), "HELVETICA_NORMAL_400");
    // Four styles each of Helvetica, Times and Courier make 12; Symbol and ZapfDingbats have one
    // each, which gives 14.
    EXPECT_EQ(registry.OwnedFontCount(), 14);
    // Each is found under its own key, not by a weight step or as the default.
    struct Case {
        const char* family;
        int weight;
        bool italic;
        const char* postScriptName;
    };
    // No row expects plain "Helvetica", the default font's name. A key that was missing and fell
    // through to the default would therefore fail its row.
    const Case cases[] = {
        {"Helvetica", 700, false, "Helvetica-Bold"},       {"Helvetica", 400, true, "Helvetica-Oblique"},
        {"Helvetica", 700, true, "Helvetica-BoldOblique"}, {"Times", 400, false, "Times-Roman"},
        {"Times", 700, true, "Times-BoldItalic"},          {"Courier", 400, false, "Courier"},
        {"Courier", 700, true, "Courier-BoldOblique"},     {"Symbol", 400, false, "Symbol"},
        {"ZapfDingbats", 400, false, "ZapfDingbats"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.FindFont(c.family, c.weight, c.italic)->GetPostScriptName(), c.postScriptName);
}

TEST_F(FontRegistryTest, LookupsTryWeightStepsAndCacheUnderTheRequestedKey)
{
    struct Case {
        const char* family;
        int weight;
        bool italic;
        const char* foundKey;  // key of the font found; null = the default font
        const char* postScriptName;
    };
    // Steps are 100 apart and start at the requested weight. Courier 100 finds nothing lighter,
    // then climbs 200, 300, 400. Times 900 finds nothing heavier, then goes down 800, 700. The
    // italic flag is part of the key and no step changes it, so italic Symbol ends at the default
    // font although upright Symbol exists.
    const Case cases[] = {
        {"helvetica", 400, false, "HELVETICA_NORMAL_400", "Helvetica"},
        {"Times", 500, false, "TIMES_NORMAL_400", "Times-Roman"},  // lighter first up to 500
        {"Times", 600, false, "TIMES_NORMAL_700", "Times-Bold"},   // heavier first above 500
        {"Times", 450, false, nullptr, "Helvetica"},               // 350 ... 950: no Times key
        {"Symbol", 400, true, nullptr, "Helvetica"},
        {"Courier New", 400, false, nullptr, "Helvetica"},
        {"Courier", 100, true, "COURIER_ITALIC_400", "Courier-Oblique"},
        {"Times", 900, true, "TIMES_ITALIC_700", "Times-BoldItalic"},
    };
    // The loop also fills the cache: the checks after it rely on "Courier New" 400 and Times 500
    // having been looked up here.
    for (const Case& c : cases) {
        TPRT_BaseFont* font = registry.FindFont(c.family, c.weight, c.italic);
        ASSERT_NE(font, nullptr) << c.family << c.weight;
        EXPECT_EQ(font->GetPostScriptName(), c.postScriptName) << c.family << c.weight;
        if (c.foundKey)
            EXPECT_EQ(font->GetKey(), c.foundKey);
        else
            EXPECT_EQ(font, Default());
    }
    // The requested keys now answer at once: a search by key finds the
    // cached default, and a new font under the key of a step does not change
    // what the cached key answers.
    EXPECT_TRUE(registry.HasFont("Courier New", 400, false));
    // Takes over TIMES_NORMAL_400, the very key that the look-up of weight 500 stepped to. The
    // cached entry for 500 still points to the old Times-Roman, so the registry must keep that
    // font alive after replacing it.
    registry.RegisterFont(new FakeFont("Times", 400, false, "NewTimes"), "");
    EXPECT_EQ(registry.FindFont("Times", 400, false)->GetPostScriptName(), "NewTimes");
    EXPECT_EQ(registry.FindFont("Times", 500, false)->GetPostScriptName(), "Times-Roman");
}

// Four look-ups leave two log entries. The second one for italic Symbol is answered from the
// cache, where the first stored the default font. The log shows "Arial Narrow" with its space and
// its case, so the resolver gets the caller's name and not the normalised key.
TEST_F(FontRegistryTest, ResolverIsAskedOncePerMissingKeyWithTheNameAsPassed)
{
    registry.SetFontResolver(resolver);
    registry.FindFont("Symbol", 400, true);
    registry.FindFont("Symbol", 400, true);
    registry.FindFont("Arial Narrow", 700, false);
    registry.FindFont("Helvetica", 400, false);  // found: no call
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"Symbol/400/1", "Arial Narrow/700/0"}));
}

TEST_F(FontRegistryTest, ResolverThatRegistersTheFontMakesTheRetrySucceed)
{
    registry.SetFontResolver(resolver);
    g_log.mode = 1;
    // The exact key is missing, so the registry calls the resolver, which calls RegisterFont while
    // this FindFont is still running. The second search then hits the new key. The registry's
    // tables must tolerate being changed during that call.
    TPRT_BaseFont* font = registry.FindFont("Arial", 700, false);
    EXPECT_EQ(font->GetFamilyName(), "Arial");
    EXPECT_EQ(font->GetKey(), "ARIAL_NORMAL_700");
    // Found under its exact key now, so the call count checked next stays at one.
    EXPECT_EQ(registry.FindFont("Arial", 700, false), font);
    EXPECT_EQ(g_log.calls.size(), 1u);
    // Nothing was registered or cached under another weight: a look-up there
    // asks the resolver before it steps to the font.
    g_log.mode = 0;
    // Shows the order of a look-up: exact key, then resolver, then weight steps. The resolver does
    // nothing in mode 0, and 600 is above 500, so the first step goes up to 700 and finds the
    // font.
    EXPECT_EQ(registry.FindFont("Arial", 600, false), font);
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"Arial/700/0", "Arial/600/0"}));
}

TEST_F(FontRegistryTest, ResolverLookingUpTheSameKeyAgainDoesNotRecurse)
{
    registry.SetFontResolver(resolver);
    g_log.mode = 2;
    // The resolver calls FindFont for Garamond while the outer look-up of Garamond is still
    // waiting for it. The inner call must finish without asking the resolver again, or the two
    // would call each other without end.
    TPRT_BaseFont* font = registry.FindFont("Garamond", 400, false);
    EXPECT_EQ(font, Default());
    // One call although two look-ups ran, the outer one and the one nested in the resolver.
    EXPECT_EQ(g_log.calls.size(), 1u);
    // The outer lookup cached the key; the resolver is not asked again.
    registry.FindFont("Garamond", 400, false);
    EXPECT_EQ(g_log.calls.size(), 1u);
}

TEST_F(FontRegistryTest, HasFontSearchesWithoutResolverOrCaching)
{
    registry.SetFontResolver(resolver);
    // True through the weight step from 500 to 400. The two checks after it are false because a
    // key that only the default font could answer does not count as present. Once FindFont has
    // cached the default under such a key, HasFont answers true instead.
    EXPECT_TRUE(registry.HasFont("Times", 500, false));
    EXPECT_FALSE(registry.HasFont("Symbol", 400, true));
    EXPECT_FALSE(registry.HasFont("Unknown", 400, false));
    EXPECT_TRUE(g_log.calls.empty());
    // Nothing was cached: a look-up still finds the key missing.
    registry.FindFont("Times", 500, false);
    // Had HasFont stored the result of its step, this look-up would have hit the cache and the log
    // would be empty.
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"Times/500/0"}));
}

TEST_F(FontRegistryTest, IdsAliasesAndFallbacks)
{
    auto* fake = new FakeFont("Fancy", 400, false);
    registry.RegisterFont(fake, "fancy-id");
    // IDs are matched without regard to case.
    EXPECT_EQ(registry.FindFontById("FANCY-ID"), fake);
    // An unknown ID answers the default font, not null, so a caller can't detect a missing ID by a
    // null check.
    EXPECT_EQ(registry.FindFontById("nothing"), Default());

    // The alias has a weight and style of its own. The font answers under 700 italic although it
    // is a 400 upright font.
    registry.RegisterAlias(fake, "Other Name", 700, true);
    EXPECT_EQ(registry.FindFont("other name", 700, true), fake);
    // A null font is ignored and leaves no entry, so later look-ups can't come upon a null
    // pointer.
    registry.RegisterAlias(nullptr, "Null", 400, false);
    EXPECT_FALSE(registry.HasFont("Null", 400, false));

    TPRT_BaseFont* helvetica = Default();
    // Of these four calls two add something. Weight 500 is not stepped down to 400 here, and the
    // ID "missing" is not replaced by the default font as it would be in FindFontById.
    registry.AddFallbackByKey(helvetica, "Fancy", 400, false);
    registry.AddFallbackByKey(helvetica, "Fancy", 500, false);  // exact key only
    registry.AddFallbackById(helvetica, "fancy-id");
    registry.AddFallbackById(helvetica, "missing");
    const auto& fallbacks = helvetica->GetFallbackFonts();
    // The font itself stands first in its own list, followed by the two hits. The same font added
    // twice, by key and by ID, is kept twice.
    ASSERT_EQ(fallbacks.Count(), 3);
    EXPECT_EQ(fallbacks[0], helvetica);
    EXPECT_EQ(fallbacks[1], fake);
    EXPECT_EQ(fallbacks[2], fake);
}

TEST_F(FontRegistryTest, ReplacedFontStaysAliveUntilReset)
{
    const int aliveBefore = FakeFont::s_alive;
    TPRT_BaseFont* oldHelvetica = Default();
    auto* first = new FakeFont("Fancy", 400, false);
    registry.RegisterFont(first, "f1");
    registry.RegisterAlias(first, "Alias", 400, false);
    auto* second = new FakeFont("Fancy", 400, false);
    // Takes the key FANCY_NORMAL_400 away from the first font, which is still reachable through
    // the ID "f1" and the alias. Deleting it here would leave both of these with a dangling
    // pointer.
    registry.RegisterFont(second, "");
    // The old font keeps answering where it is still referenced.
    EXPECT_EQ(registry.FindFontById("f1"), first);
    EXPECT_EQ(registry.FindFont("Alias", 400, false), first);
    EXPECT_EQ(first->GetKey(), "FANCY_NORMAL_400");
    EXPECT_EQ(registry.FindFont("Fancy", 400, false), second);

    // A configured font taking the default font's key leaves the default alive.
    auto* helvetica = new FakeFont("Helvetica", 400, false);
    registry.RegisterFont(helvetica, "");
    // The registry holds its default font apart from the key table, so Helvetica as a look-up and
    // the default can be two different fonts from here on.
    EXPECT_EQ(Default(), oldHelvetica);
    EXPECT_EQ(oldHelvetica->GetPostScriptName(), "Helvetica");
    EXPECT_EQ(registry.FindFont("Helvetica", 400, false), helvetica);
    // The three fakes are first, second and helvetica. The first still counts although its own key
    // now belongs to the second.
    EXPECT_EQ(FakeFont::s_alive, aliveBefore + 3);

    // Destroys the registered fonts, replaced ones included. The raw pointers to the fakes taken
    // above must not be used after this line.
    registry.Reset();
    EXPECT_EQ(FakeFont::s_alive, aliveBefore);
}

TEST_F(FontRegistryTest, ResetKeepsPropertiesAndResolverAndForgetsEverythingElse)
{
    registry.SetProperty("Company", "Orvanel");
    registry.SetFontResolver(resolver);
    registry.RegisterFont(new FakeFont("Fancy", 400, false), "fancy");
    // Makes the first resolver call and caches the step to Times-Roman under weight 500, so that
    // there is a cached entry for Reset to forget.
    registry.FindFont("Times", 500, false);
    registry.Reset();
    EXPECT_EQ(registry.OwnedFontCount(), 14);
    EXPECT_FALSE(registry.HasFont("Fancy", 400, false));
    // The cached step is gone: the key is missing again.
    EXPECT_EQ(registry.FindFont("Times", 500, false)->GetPostScriptName(), "Times-Roman");
    // Two equal entries, one from before the reset and one from after it. This proves that the
    // cache was emptied and that the resolver survived. The HasFont check in between adds none, as
    // it doesn't ask the resolver.
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"Times/500/0", "Times/500/0"}));
    EXPECT_EQ(registry.FindFontById("fancy"), Default());
    TRecordingDriver rec;
    registry.ApplyPgxProperties(&rec);
    EXPECT_EQ(rec.Text(), "setproperty \"Company\" \"Orvanel\"\n");
    EXPECT_EQ(registry.GetFontResolver(), &resolver);
}

// --- CreateFont ---

FakeFont* g_lastMade = nullptr;
// A global, since the constructor functions are plain function pointers and can't carry state. A
// test that sets it must clear it again, because SetUp does not.
bool g_makeFailed = false;
// Returns a font that the registry then owns. A font marked as failed is returned as well, and
// CreateFont deletes it, so g_lastMade may be read only after a successful call.
TPRT_BaseFont* make_fake(const std::string& fileName, const std::string& encoding, bool embedded, bool subset)
{
    auto* font = new FakeFont("FromFile", 400, false);
    font->fileName = fileName;
    font->encoding = encoding;
    font->embedded = embedded;
    font->subset = subset;
    if (g_makeFailed)
        font->MarkFailed();
    g_lastMade = font;
    return font;
}
int g_kindCalls[fontFileKindCount];
// A plain function pointer can't say which kind it was installed for. Each value of K gives a
// separate function with its own counter, and K must stay below fontFileKindCount to index the
// array.
template <int K>
TPRT_BaseFont* make_kind(const std::string& f, const std::string& e, bool em, bool s)
{
    ++g_kindCalls[K];
    return make_fake(f, e, em, s);
}

TEST_F(FontRegistryTest, CreateFontChoosesTheKindByFileNameAndNamesTheFont)
{
    // The numbers 0 to 3 are those of the kind column in the table below, so a row can name the
    // counter it expects to rise.
    registry.SetFontFileConstructor(fontFileTrueType, make_kind<0>);
    registry.SetFontFileConstructor(fontFileTrueTypeUnicode, make_kind<1>);
    registry.SetFontFileConstructor(fontFileType1, make_kind<2>);
    registry.SetFontFileConstructor(fontFileCJK, make_kind<3>);
    struct Case {
        const char* file;
        const char* encoding;
        int kind;  // -1: no font
        bool embedded;
    };
    // The extension is compared without regard to case, and so is the encoding: "identity-v"
    // selects the Unicode kind just as "Identity-H" does. The ",2" after a .ttc name is left out
    // when the kind is chosen. The OTF row expects no embedding although the call asks for it.
    const Case cases[] = {
        {"arial.ttf", "Identity-H", 1, true},
        {"arial.TTF", "Cp1252", 0, true},
        {"font.OTF", "", 0, false},
        {"fonts.ttc,2", "identity-v", 1, true},
        {"times.afm", "", 2, true},
        {"msung.properties", "", 3, true},
        {"gothic.cjk", "", 3, true},
        {"symbol.pfb", "", -1, false},
        {"noext", "", -1, false},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so a count or a font left by an earlier row can't make this one
        // pass.
        std::fill(std::begin(g_kindCalls), std::end(g_kindCalls), 0);
        g_lastMade = nullptr;
        // Every row asks for embedding and subsetting and uses the same name, weight and ID. Each
        // successful row therefore replaces the font of the row before, and the look-ups at the
        // end of the loop must return the newest one.
        TPRT_BaseFont* font = registry.CreateFont(c.file, c.encoding, true, true, "PsName", "WinName", "Configured",
                                                  700, 1, "id1");
        if (c.kind < 0) {
            EXPECT_EQ(font, nullptr) << c.file;
            continue;
        }
        ASSERT_NE(font, nullptr) << c.file;
        EXPECT_EQ(g_kindCalls[c.kind], 1) << c.file;
        EXPECT_EQ(g_lastMade->fileName, c.file);  // ",n" passed on
        EXPECT_EQ(g_lastMade->encoding, c.encoding);
        EXPECT_EQ(g_lastMade->embedded, c.embedded) << c.file;
        // Compared with c.embedded on purpose: a font that is not embedded can't be subsetted, so
        // the OTF row must have both flags off.
        EXPECT_EQ(g_lastMade->subset, c.embedded) << c.file;
        // make_fake builds a font of weight 400, upright, named "FromFile". The configured name,
        // weight 700 and italic 1 must win over these in the key.
        EXPECT_EQ(font->GetKey(), "CONFIGURED_ITALIC_700");
        EXPECT_EQ(font->GetWindowsName(), "WinName");
        EXPECT_EQ(font->GetPostScriptFontName(false), "PsName");
        EXPECT_EQ(registry.FindFontById("ID1"), font);
        EXPECT_EQ(registry.FindFont("configured", 700, true), font);
    }
}

TEST_F(FontRegistryTest, CreateFontDropsAFailedFontAndNeedsAConstructor)
{
    const int alive = FakeFont::s_alive;
    // No constructor function is set for TrueType yet, so the call yields null instead of a font.
    EXPECT_EQ(registry.CreateFont("arial.ttf", "", false, false, "", "", "Arial", -1, -1, ""), nullptr);
    registry.SetFontFileConstructor(fontFileTrueType, make_fake);
    g_makeFailed = true;
    EXPECT_EQ(registry.CreateFont("missing.ttf", "", false, false, "", "", "Arial", -1, -1, "x"), nullptr);
    // Must be cleared before the last CreateFont call of this test, which would otherwise get a
    // failed font too.
    g_makeFailed = false;
    // The failed font was allocated by make_fake, so an unchanged count shows that CreateFont
    // deleted it. The next check shows that its ID was not registered either.
    EXPECT_EQ(FakeFont::s_alive, alive);
    EXPECT_EQ(registry.FindFontById("x"), Default());
    // Without configured weight and italic the font's own values make the key.
    TPRT_BaseFont* font = registry.CreateFont("arial.ttf", "", false, false, "", "", "", -1, -1, "");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetKey(), "FROMFILE_NORMAL_400");
}

TEST_F(FontRegistryTest, FontInstancesAreCachedByKeyAndSize)
{
    TPRT_BaseFont* helvetica = Default();
    TPRTFontInstance* a = registry.GetFontInstance(helvetica, 12.0f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetFont(), helvetica);
    EXPECT_EQ(registry.GetFontInstance(helvetica, 12.0f), a);
    EXPECT_EQ(registry.GetFontInstance(helvetica, 12.0004f), a);  // same rounded key 12000
    // The size enters the key in thousandths, so 10.5 becomes 10500 and differs from 12000.
    EXPECT_NE(registry.GetFontInstance(helvetica, 10.5f), a);
    // A new font under the same key gets its own instance; the old one lives on.
    auto* replacement = new FakeFont("Helvetica", 400, false);
    registry.RegisterFont(replacement, "");
    // Font key and rounded size equal those of the first instance. The cache must also compare the
    // font itself, or the replacement would be drawn with the old Helvetica.
    TPRTFontInstance* b = registry.GetFontInstance(replacement, 12.0f);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->GetFont(), replacement);
    EXPECT_EQ(a->GetFont(), helvetica);
}

TEST_F(FontRegistryTest, PgxPropertiesGoToTheDriverWhenNameAndValueAreSet)
{
    registry.SetProperty("Company", "Orvanel");
    // Property names are matched without regard to case. The value is replaced but the spelling of
    // the first call stays, which is why the expected output says "Company".
    registry.SetProperty("company", "Orvanel GmbH");  // same key, replaced
    registry.SetProperty("Empty", "");
    TRecordingDriver rec;
    registry.ApplyPgxProperties(&rec);
    EXPECT_EQ(rec.Text(), "setproperty \"Company\" \"Orvanel GmbH\"\n");
}

// --- End of document ---

class FakePdfDocument : public TPDFDocumentBase, public TPDFFontResources {
public:
    // Answers whether a resource name is taken, which is what decides if a later font needs a
    // suffix.
    bool HasFontResource(const std::string& name) override { return names.count(name) > 0; }
    // Kept twice: the set serves the name check, while the vector keeps the order and would reveal
    // a name added twice.
    void AddFontResource(const std::string& name, TPDFFont*) override
    {
        names.insert(name);
        order.push_back(name);
    }
    std::set<std::string> names;
    std::vector<std::string> order;
};

// Differs from a plain document in its kind alone, which is enough for fonts to leave it without
// any font data.
class FakePgxDocument : public TDRV_Document {
public:
    int GetDocumentKind() const override { return kindPgx; }
};

// Two fonts of one name (one file in two encodings, two files whose fonts
// have one name) would share one resource: the later one gets a suffix.
TEST_F(FontRegistryTest, UsedFontsWriteThemselvesIntoAPdfDocumentEachUnderItsOwnName)
{
    auto* a = new FakeFont("A", 400, false, "SameName");
    auto* b = new FakeFont("B", 400, false, "SameName");
    auto* unused = new FakeFont("C", 400, false, "Unused");
    registry.RegisterFont(a, "");
    registry.RegisterFont(b, "");
    registry.RegisterFont(unused, "");
    TPRT_BaseFont* bold = registry.FindFont("Helvetica", 700, false);

    FakePdfDocument document;
    const uwstring text(u"Hi");
    // Encoding text is what makes a font count as used in a document. The font named "Unused" is
    // registered like the others but never encodes, so it must not be written.
    a->EncodeText(&document, text);
    b->EncodeText(&document, text);
    bold->EncodeText(&document, text);
    registry.EmbedDocumentFonts(&document);

    // The first font keeps the plain name. The second finds it taken and appends a hyphen and its
    // encoding name, giving "SameName-Cp1252".
    EXPECT_EQ(document.names, (std::set<std::string>{"SameName", "SameName-Cp1252", "Helvetica-Bold"}));
    EXPECT_EQ(a->writes, 1);
    EXPECT_EQ(b->writes, 1);
    EXPECT_EQ(a->GetResourceName(false), "SameName");
    EXPECT_EQ(b->GetResourceName(false), "SameName-Cp1252");
    EXPECT_EQ(unused->writes, 0);
    EXPECT_EQ(document.FontCount(), 3);
    // FindDocumentFont returns the general document font type, so the cast also checks that a PDF
    // document got a PDF font.
    auto* pdfFont = dynamic_cast<TPDFFont*>(bold->FindDocumentFont(&document));
    ASSERT_NE(pdfFont, nullptr);
    EXPECT_TRUE(document.HasAdopted(pdfFont));
    const std::string dictionary = pdfFont->Serialize();
    EXPECT_NE(dictionary.find("/BaseFont /Helvetica-Bold"), std::string::npos) << dictionary;
}

TEST_F(FontRegistryTest, FontThatLostItsKeyIsStillWrittenIntoTheDocumentItWasUsedIn)
{
    auto* old = new FakeFont("Fancy", 400, false, "OldFancy");
    registry.RegisterFont(old, "");
    FakePdfDocument document;
    // Must come before the replacement below, while the test is still at the stage where the old
    // font owns its key. Its use is recorded in the document at this point.
    old->EncodeText(&document, uwstring(u"x"));
    registry.RegisterFont(new FakeFont("Fancy", 400, false, "NewFancy"), "");
    registry.EmbedDocumentFonts(&document);
    // NewFancy holds the key but encoded no text, so the old font is the single one written.
    // Walking the key table alone would have missed it.
    EXPECT_EQ(document.order, (std::vector<std::string>{"OldFancy"}));
    EXPECT_EQ(old->writes, 1);
}

TEST_F(FontRegistryTest, PgxDocumentsGetNothingWritten)
{
    FakePgxDocument document;
    auto* fake = new FakeFont("Fancy", 400, false);
    registry.RegisterFont(fake, "");
    // Encoding for a PGX document creates no per-document font, so EmbedDocumentFonts has nothing
    // to write for it afterwards.
    fake->EncodeText(&document, uwstring(u"x"));
    EXPECT_EQ(fake->FindDocumentFont(&document), nullptr);
    registry.EmbedDocumentFonts(&document);
    EXPECT_EQ(fake->writes, 0);
    EXPECT_EQ(document.FontCount(), 0);
}

// Uses the library's global registry instead of a fixture, so what it holds lasts for the whole
// process. The test just looks up a built-in font and registers nothing.
TEST(FontRegistryGlobal, TheLibraryHasOneRegistry)
{
    EXPECT_EQ(&font_registry(), &font_registry());
    EXPECT_EQ(font_registry().FindFont("Courier", 700, false)->GetPostScriptName(), "Courier-Bold");
}

}  // namespace
