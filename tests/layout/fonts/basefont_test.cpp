/*
 * Checks how a font splits, measures and encodes text, with a small fake font and the built-in
 * ones. Text runs through the main font first, then through its fallback fonts, and at last
 * through a "?" replacement. Encoding creates a per-document font on first use and marks the codes
 * or glyphs used, which the tests then read back through FindDocumentFont. Fonts and documents
 * hold references to one another, so either may be destroyed first and the other must forget it.
 * The random source for subset tags is global and has to be restored after use.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "drivers/pdf/pdffile.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/ps/psobjects.h"
#include "fonts/basefont.h"
#include "fonts/builtinfont.h"
#include "fonts/fontkey.h"
#include "fonts/fontregistry.h"

namespace {

uwstring U(const char16_t* text) { return uwstring(text); }

// A font in WinAnsi mode that shows only the characters it is given, each
// 500 wide (a TrueType-like font for the fallback tests).
class FakeFont : public TPRT_BaseFont {
public:
    // The kind selects the encoding path: one byte per character by default, two bytes for the
    // Unicode and CJK kinds. Widths are stored for codes below 256, while higher characters get
    // their width from GetCharWidths.
    FakeFont(std::u16string shown, int kind = kind8Bit) : m_shown(std::move(shown))
    {
        m_fontKind = static_cast<int16_t>(kind);
        m_symbol = false;
        m_winAnsi = true;
        m_familyName = "Fake";
        for (char16_t c : m_shown)
            if (c < 256)
                m_widths[c] = 500;
    }
    // The mask keeps the index within 0 to 255 whatever code is passed.
    int GetCharMetrics(int code, int, const std::string&) override { return m_widths[code & 0xFF]; }
    void WritePostScriptFont(TPSDocumentBase*, TPSFont*) override {}
    void WritePdfFont(TPDFDocumentBase*, TPDFFont*) override {}
    // Metric 0 grows with the size and the others are zero. At size 10.0 it gives 10000, the line
    // height that the first split test expects.
    int GetMetric(int kind, double size) override { return kind == 0 ? round_half_away(1000 * size) : 0; }
    int GetWeight() override { return 400; }
    bool IsItalic() override { return false; }
    std::string GetEncodingName() override { return "Cp1252"; }
    bool HasCode(uint16_t code) override { return m_shown.find(static_cast<char16_t>(code)) != std::u16string::npos; }
    // The range check must precede the cast, which would cut 0x1F600 down to 0xF600 and test a
    // different character.
    bool HasChar(int c) override { return c < 0x10000 && HasCode(static_cast<uint16_t>(c)); }
    // Measures the leading part of the text that this font can show and stops at the first
    // character it can't. For "abc" in a font with "ac?" it appends one width, sets count to 1 and
    // firstMissing to 1, and returns 500. firstMissing stays -1 when the whole text is shown.
    // Widths are appended, so entries already in the list remain.
    int GetCharWidths(const uwstring& text, int& firstMissing, int& count, TList<int>& widths) override
    {
        firstMissing = -1;
        count = 0;
        int total = 0;
        for (int i = 0; i < text.length(); ++i) {
            if (!HasChar(text.charAt(i))) {
                firstMissing = i;
                break;
            }
            widths.Add(500);
            total += 500;
            ++count;
        }
        return total;
    }
    // Two-byte fonts: glyph id = character + 1, width 600.
    bool FindGlyph(int character, int& glyphId, int& width) override
    {
        // On failure glyphId and width are left untouched, so a caller must look at the result
        // first.
        if (character >= 0x10000 || !HasCode(static_cast<uint16_t>(character)))
            return false;
        // The offset of one keeps glyph ids different from character codes, so a test notices when
        // one is written in place of the other.
        glyphId = character + 1;
        width = 600;
        return true;
    }
    // Both values differ from the 600 of FindGlyph, which lets a test tell which of the two
    // functions supplied a width.
    int GlyphAdvance(int glyphId) override { return glyphId < 100 ? 700 : 800; }
    void SetSubset(bool subset) { m_subset = subset; }

private:
    std::u16string m_shown;
};

// Turns each fragment into "text@font:width", such as "b@2:5000". Any font other than the first is
// shown as 2, so two fallback fonts would look alike here.
std::vector<std::string> describe(const TTextFragmentList& fragments, const TPRT_BaseFont* first)
{
    std::vector<std::string> out;
    for (const auto& f : fragments)
        out.push_back(f->text.ToUTF8() + (f->font == first ? "@1" : "@2") + ":" + std::to_string(f->width));
    return out;
}

TEST(BaseFont, SplitTextByFontKeepsTextOrder)
{
    FakeFont main(u"ac?");
    FakeFont fallback(u"b");
    // The fallback is a local object of the test, so the main font merely refers to it and must
    // not delete it.
    main.AddFallbackFont(&fallback);
    TTextFragmentList fragments;
    const int total = main.SplitTextByFont(U(u"abc"), 10.0, fragments);
    // The main font shows both a and c, but they must not be joined across the b. Each width is
    // 500 times the size 10.0, and the three add up to 15000.
    EXPECT_EQ(describe(fragments, &main), (std::vector<std::string>{"a@1:5000", "b@2:5000", "c@1:5000"}));
    EXPECT_EQ(total, 15000);
    EXPECT_EQ(fragments[0]->lineHeight, 10000);
    EXPECT_EQ(fragments[1]->font, &fallback);
}

TEST(BaseFont, SplitTextByFontReplacesUnshownCharacters)
{
    FakeFont main(u"a");
    FakeFont fallback(u"?");
    main.AddFallbackFont(&fallback);
    TTextFragmentList fragments;
    const int total = main.SplitTextByFont(U(u"axa"), 2.0, fragments);
    // Neither font shows x, so it becomes "?", which the fallback can show. At size 2.0 each
    // character is 1000 wide.
    EXPECT_EQ(describe(fragments, &main), (std::vector<std::string>{"a@1:1000", "?@2:1000", "a@1:1000"}));
    EXPECT_EQ(total, 3000);
}

// Neither font has a "?", so the replacement can't be shown either. Both x characters must be
// dropped; replacing "?" by "?" again would never end.
TEST(BaseFont, SplitTextByFontEndsWhenNoFontShowsTheReplacement)
{
    FakeFont main(u"a");
    FakeFont fallback(u"b");
    main.AddFallbackFont(&fallback);
    TTextFragmentList fragments;
    const int total = main.SplitTextByFont(U(u"xaxb"), 1.0, fragments);
    EXPECT_EQ(describe(fragments, &main), (std::vector<std::string>{"a@1:500", "b@2:500"}));
    EXPECT_EQ(total, 1000);
    TList<int> widths;
    main.GetFallbackCharWidths(U(u"xx"), widths);
    EXPECT_EQ(widths.Count(), 0);
}

TEST(BaseFont, SplitInHelveticaFallsBackForCharactersWithoutCp1252Code)
{
    TPRT_BuiltInFont helvetica(0);
    FakeFont cjk(u"\u4E2D");
    helvetica.AddFallbackFont(&cjk);
    TTextFragmentList fragments;
    helvetica.SplitTextByFont(U(u"A\u4E2DB"), 1.0, fragments);
    // Helvetica has no Cp1252 code for U+4E2D, so this one character goes to the fallback and the
    // text then returns to Helvetica. The three bytes are its UTF-8 form.
    EXPECT_EQ(describe(fragments, &helvetica), (std::vector<std::string>{"A@1:667", "\xE4\xB8\xAD@2:500", "B@1:667"}));
}

TEST(BaseFont, GetFallbackCharWidths)
{
    FakeFont main(u"a?");
    TPRT_BuiltInFont courier(8);
    main.AddFallbackFont(&courier);
    TList<int> widths;
    main.GetFallbackCharWidths(U(u"ab\u4E2Da"), widths);
    std::vector<int> got(widths.begin(), widths.end());
    // The a comes from the main font with 500 and b from Courier with 600. U+4E2D is in neither
    // and is measured as the main font's "?" with 500, so there is still one width for each of the
    // four characters.
    EXPECT_EQ(got, (std::vector<int>{500, 600, 500, 500}));
}

TEST(BaseFont, MeasureSupportedPrefixInWinAnsiMode)
{
    TPRT_BuiltInFont symbol(12);  // 0x80-0xA0 have no width in Symbol
    int firstMissing = 0, count = 0;
    const int width = symbol.MeasureSupportedPrefix(U(u"a\tb\u20ACc"), firstMissing, count);
    // The euro sign maps to Cp1252 code 0x80, which has no width in Symbol, so the prefix ends at
    // index 3. The tab counts as supported but adds no width, hence a count of 3 and a sum of two
    // widths.
    EXPECT_EQ(firstMissing, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(width, symbol.CodeWidth('a') + symbol.CodeWidth('b'));
    TPRT_BuiltInFont helvetica(0);
    helvetica.MeasureSupportedPrefix(U(u"ab\u4E2Dc"), firstMissing, count);
    EXPECT_EQ(firstMissing, 2);
    EXPECT_EQ(count, 2);
}

TEST(BaseFont, AssignFallbackFonts)
{
    FakeFont main(u"abd");
    FakeFont fallback(u"c");
    main.AddFallbackFont(&fallback);
    TList<TPRT_BaseFont*> fonts;
    // The range runs from 1 up to but not including 5, so the x is left out and fonts[0] belongs
    // to a. The c thus sits at index 2 and is the one entry given to the fallback.
    EXPECT_FALSE(main.AssignFallbackFonts(U(u"xabcd"), 1, 5, fonts));
    ASSERT_EQ(fonts.Count(), 4);
    EXPECT_EQ(fonts[0], &main);
    EXPECT_EQ(fonts[2], &fallback);
    EXPECT_EQ(fonts[3], &main);

    FakeFont lonely(u"abd");
    TList<TPRT_BaseFont*> same;
    EXPECT_FALSE(lonely.AssignFallbackFonts(U(u"abcd"), 0, 4, same));
    // Without a fallback the unsupported c is given to the font itself, so a caller finds no null
    // entries in the list.
    for (TPRT_BaseFont* f : same)
        EXPECT_EQ(f, &lonely);

    TPRT_BuiltInFont helvetica(0);
    TList<TPRT_BaseFont*> all;
    EXPECT_TRUE(helvetica.AssignFallbackFonts(U(u"a\u4E2D\u20ACb"), 0, 4, all));
    EXPECT_EQ(all.Count(), 4);
}

TEST(BaseFont, MeasureTextRoundsHalfAwayFromZero)
{
    FakeFont font(u"a");
    TTextFragment fragment;
    // A fragment without a font measures 0 instead of following a null pointer.
    EXPECT_EQ(fragment.MeasureText(U(u"a")), 0);
    fragment.font = &font;
    fragment.size = 10.5;
    TPRT_BuiltInFont helvetica(0);
    fragment.font = &helvetica;
    // 333 * 10.5 is exactly 3496.5, which becomes 3497. Cutting off or rounding to the even
    // neighbour would both give 3496.
    EXPECT_EQ(fragment.MeasureText(U(u"\u00AF")), 3497);  // macron is 333 wide
}

TEST(BaseFont, KeysAndEncodingNames)
{
    // Keys are upper case, with hyphens for spaces, then style and weight. The weight is written
    // as given, even when it is negative.
    EXPECT_EQ(MakeFontKey("Times New Roman", 700, true), "TIMES-NEW-ROMAN_ITALIC_700");
    EXPECT_EQ(MakeFontKey("Courier New", -5, false), "COURIER-NEW_NORMAL_-5");
    FakeFont font(u"a");
    font.SetConfiguredName("Arial Unicode");
    EXPECT_EQ(font.GetKey(), "ARIAL-UNICODE_NORMAL_400");
    font.SetConfiguredName("Other");
    // The registry files fonts under their key, so a key that followed a later rename would no
    // longer match its entry.
    EXPECT_EQ(font.GetKey(), "ARIAL-UNICODE_NORMAL_400");  // built once, then kept

    EXPECT_EQ(TPRT_BaseFont::NormalizeEncodingName("winansi"), "Cp1252");
    EXPECT_EQ(TPRT_BaseFont::NormalizeEncodingName(""), "Cp1252");
    EXPECT_EQ(TPRT_BaseFont::NormalizeEncodingName("MacRomanEncoding"), "MacRoman");
    EXPECT_EQ(TPRT_BaseFont::NormalizeEncodingName("ISO-8859-2"), "ISO-8859-2");
    EXPECT_EQ(TPRT_BaseFont::GetPdfEncodingName("MacRoman"), "MacRomanEncoding");
    EXPECT_EQ(TPRT_BaseFont::GetPdfEncodingName("cp1252"), "WinAnsiEncoding");
    EXPECT_EQ(TPRT_BaseFont::GetPdfEncodingName(""), "WinAnsiEncoding");
    EXPECT_EQ(TPRT_BaseFont::GetPdfEncodingName("Cp1250"), "Cp1250");

    EXPECT_TRUE(is_space16(u'\t'));
    EXPECT_TRUE(is_space16(u' '));
    // A no-break space must not count as a space, and neither does a vertical tab.
    EXPECT_FALSE(is_space16(u'\u00A0'));
    EXPECT_FALSE(is_space16(u'\v'));
}

// The values cover both ends of the range 0 to 32767 and the edge between two letters. The
// expected letters match value * 26 / 32768 rounded down: 1260 gives 0.9998 and so A, 1261 gives
// 1.0005 and so B, 16384 gives N and 31500 gives Y.
int g_sequence[] = {0, 32767, 1260, 1261, 16384, 31500};
int g_next = 0;
int fixed_random() { return g_sequence[g_next++ % 6]; }

TEST(BaseFont, SubsetTagsUseTheInjectedRandomSource)
{
    // Restarts the sequence, so the expected tag doesn't depend on earlier calls.
    g_next = 0;
    set_subset_random_source(fixed_random);
    EXPECT_EQ(TPRT_BaseFont::MakeSubsetTag("DejaVuSans"), "AZABNY+DejaVuSans");
    // Gives up the fixed source. Without this, tests that run later in the process would keep
    // drawing from the sequence above.
    set_subset_random_source(nullptr);
    const std::string tag = TPRT_BaseFont::MakeSubsetTag("X");
    // Six letters, the plus sign and "X" make 8. The assertion stops the test before the loop
    // could index past a shorter string.
    ASSERT_EQ(tag.size(), 8u);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(tag[i] >= 'A' && tag[i] <= 'Z');
}

// Ignores both calls. The tests read the per-document font instead of anything stored here.
class RecordingPsDocument : public TPSDocumentBase {
public:
    void AddEncoding(const std::string&) override {}
    void AddReencodedFont(const std::string&, const std::string&) override {}
};

TEST(BaseFont, EncodeTextForPdf)
{
    TPDFDocumentBase document;
    TPRT_BuiltInFont helvetica(0);
    // Parentheses delimit a PDF string, so one inside the text needs a backslash.
    EXPECT_EQ(helvetica.EncodeText(&document, U(u"a(b")), "(a\\(b)");
    TDRV_Font* docFont = helvetica.FindDocumentFont(&document);
    ASSERT_NE(docFont, nullptr);
    EXPECT_EQ(docFont->GetDocumentKind(), 1);
    EXPECT_TRUE(docFont->IsCodeUsed('z'));  // not subsetted: every code counts as used

    FakeFont subsetted(u"ab(");
    subsetted.SetSubset(true);
    // The euro sign is written as its Cp1252 code 0x80 although the fake doesn't list it. U+4E2D
    // has no such code and is left out. The set checked below holds just the four codes written,
    // since a subsetted font tracks its use.
    EXPECT_EQ(subsetted.EncodeText(&document, U(u"a(b\u20AC\u4E2D")), "(a\\(b\x80)");
    TDRV_Font* subsetFont = subsetted.FindDocumentFont(&document);
    ASSERT_NE(subsetFont, nullptr);
    std::set<int> used;
    for (int code = 0; code < 256; ++code)
        if (subsetFont->IsCodeUsed(code))
            used.insert(code);
    EXPECT_EQ(used, (std::set<int>{'a', '(', 'b', 0x80}));
}

// The PDF page appends its text operands in place: for every font kind the
// same operand and the same codes marked used as EncodeText.
TEST(BaseFont, AppendEncodedTextIsEncodeText)
{
    // The texts cover characters outside Cp1252, control characters and escapes. In the last one
    // every parenthesis gets a backslash, so a one-byte font turns 300 characters into 602,
    // delimiters included.
    const uwstring texts[] = {U(u""), U(u"J\u00FCrgen Wei\u00DF"), U(u"a(b)c\\d\r\n\t\b\f"),
                              U(u"\u20AC\u2013\u0000\u00A0\u00A1\u4E2D\U0001F600x"), uwstring(300, u'(')};
    TPRT_BuiltInFont helvetica(0);
    FakeFont subsetted(u"ab(\u00FC");
    subsetted.SetSubset(true);
    FakeFont twoByte(u"a(b", TPRT_BaseFont::kindTrueTypeUnicode);
    FakeFont cjk(u"", TPRT_BaseFont::kindCJK);
    for (TPRT_BaseFont* font : std::initializer_list<TPRT_BaseFont*>{&helvetica, &subsetted, &twoByte, &cjk}) {
        // Two documents, so that each call marks codes in a per-document font of its own. With a
        // shared one, codes missed by one function would be hidden by the other.
        TPDFDocumentBase encoded, appended;
        for (const uwstring& text : texts) {
            // Text already in the buffer must survive, because the function appends to it.
            std::string out = "prefix";
            font->AppendEncodedText(&appended, text, out);
            EXPECT_EQ(out, "prefix" + font->EncodeText(&encoded, text));
        }
        for (int code = 0; code < 256; ++code)
            EXPECT_EQ(font->FindDocumentFont(&appended)->IsCodeUsed(code),
                      font->FindDocumentFont(&encoded)->IsCodeUsed(code))
                << code;
    }
}

TEST(BaseFont, EncodeTextOfTwoByteFonts)
{
    RecordingPsDocument ps;
    TPDFDocumentBase pdf;
    FakeFont font(u"a(b", TPRT_BaseFont::kindTrueTypeUnicode);
    // glyph ids 0x62 0x29 0x63 (character + 1)
    EXPECT_EQ(font.EncodeText(&ps, U(u"a(b")), "<~" + ascii85_encode(std::string("\0b\0)\0c", 6)));
    // Glyph 0x29 for "(" is itself the byte of ")", so the escape has to work on the encoded bytes
    // and not on the text. The x has no glyph and adds nothing. The explicit length 7 is needed
    // because the string contains zero bytes.
    EXPECT_EQ(font.EncodeText(&pdf, U(u"a(x")), std::string("(\0b\0\\))", 7));
    TDRV_Font* psFont = font.FindDocumentFont(&ps);
    ASSERT_NE(psFont, nullptr);
    EXPECT_EQ(psFont->GetDocumentKind(), 2);
    // The font was also used in the PDF document, but its glyphs are tracked per document, so the
    // three found here come from the PostScript text alone.
    EXPECT_EQ(psFont->UsedGlyphs().Count(), 3);
    EXPECT_EQ(psFont->GetHighestGlyphId(), 0x63);
    EXPECT_EQ(psFont->UsedGlyphs().Find(0x29, nullptr)->character, '(');

    FakeFont cjk(u"", TPRT_BaseFont::kindCJK);
    // The CJK kind writes the character code itself, high byte first: 4E 2D for the first
    // character and 00 29 for ")", whose second byte is escaped.
    EXPECT_EQ(cjk.EncodeText(&pdf, U(u"\u4E2D)")), std::string("(\x4E\x2D\0\\)", 6) + ")");
    EXPECT_EQ(cjk.FindDocumentFont(&pdf)->UsedCodes().Count(), 2);
}

TEST(BaseFont, EncodeTextRange)
{
    TPDFDocumentBase pdf;
    FakeFont font(u"", TPRT_BaseFont::kindTrueTypeUnicode);
    uwstring glyphs;
    for (char16_t g : {char16_t(5), char16_t(0xFFFF), char16_t(300), char16_t(5)})
        glyphs.append(g);
    TList<int> indices;
    // One index into the shaped text per glyph. The character U+1F600 takes two UTF-16 units, at 1
    // and 2, so y is at index 3.
    for (int i : {0, 1, 1, 3})
        indices.Add(i);
    const uwstring shaped = U(u"x\U0001F600y");
    // The glyph 0xFFFF produces no output. Glyph 300 is 0x012C and is written as the bytes 01 and
    // 2C, the latter being a comma. Three glyphs of two bytes and the two parentheses make 8.
    EXPECT_EQ(font.EncodeTextRange(&pdf, glyphs, shaped, indices, 0, 4), std::string("(\0\x05\x01,\0\x05)", 8));
    TDRV_Font* docFont = font.FindDocumentFont(&pdf);
    ASSERT_NE(docFont, nullptr);
    EXPECT_FALSE(docFont->IsCodeUsed('a'));  // made with every flag clear
    // Glyph 5 occurs twice but is recorded once, next to glyph 300.
    EXPECT_EQ(docFont->UsedGlyphs().Count(), 2);
    EXPECT_EQ(docFont->UsedGlyphs().Find(300, nullptr)->character, 0x1F600);
    // 800 is what GlyphAdvance gives for ids from 100 up. The width therefore comes from the glyph
    // id and not from FindGlyph, which would say 600.
    EXPECT_EQ(docFont->UsedGlyphs().Find(300, nullptr)->width, 800);
    TPRT_BuiltInFont helvetica(0);
    EXPECT_EQ(helvetica.EncodeTextRange(&pdf, glyphs, shaped, indices, 0, 4), "");
}

TEST(BaseFont, PerDocumentFontsDieOnceWhicheverOwnerGoesFirst)
{
    // Both objects are held by pointer so that the test can choose which one is destroyed first.
    auto document = std::make_unique<TPDFDocumentBase>();
    auto font = std::make_unique<TPRT_BuiltInFont>(0);
    font->EncodeText(document.get(), U(u"x"));
    EXPECT_EQ(document->FontCount(), 1);
    font.reset();  // the font goes first: the document forgets its font
    EXPECT_EQ(document->FontCount(), 0);

    auto other = std::make_unique<TPRT_BuiltInFont>(0);
    other->EncodeText(document.get(), U(u"x"));
    TDRV_Font* docFont = other->FindDocumentFont(document.get());
    // The document now owns the per-document font and deletes it when it dies. The base font must
    // not delete it a second time.
    document->AdoptFont(docFont);
    EXPECT_TRUE(document->HasAdopted(docFont));
    document.reset();  // the document goes first: the font forgets it
    TPDFDocumentBase next;
    // A font made for one document is not handed out for another. The next EncodeText creates a
    // new one for this document.
    EXPECT_EQ(other->FindDocumentFont(&next), nullptr);
    other->EncodeText(&next, U(u"y"));
    EXPECT_NE(other->FindDocumentFont(&next), nullptr);
}

}  // namespace

// A bullet the built-in fonts lack comes from the registry's symbol font
// (DejaVu Sans) instead of becoming "?"; other characters still become "?".
TEST(BaseFont, SymbolsWithoutAFontComeFromTheSymbolFont)
{
    TPRT_BaseFont* symbols = font_registry().SymbolFallbackFont();
    ASSERT_NE(symbols, nullptr);
    // Built directly and given no fallback fonts, so whatever shows the symbols below must come
    // from the global registry.
    TPRT_BuiltInFont helvetica(0);
    TTextFragmentList fragments;
    helvetica.SplitTextByFont(U(u"A\u25CF\u25CB\u25A0B"), 1.0, fragments);
    // The three symbols are not joined into one fragment, although the same font shows them. The
    // size has to be asserted before the loop indexes the fragments.
    ASSERT_EQ(fragments.size(), 5u);
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(fragments[static_cast<size_t>(i)]->font, symbols) << i;
        EXPECT_GT(fragments[static_cast<size_t>(i)]->width, 0) << i;
    }
    EXPECT_EQ(fragments[1]->text, U(u"\u25CF"));
    TList<int> widths;
    helvetica.GetFallbackCharWidths(U(u"\u25CFA"), widths);
    EXPECT_EQ(widths.Count(), 2);

    // A letter no font shows is still replaced.
    TTextFragmentList replaced;
    helvetica.SplitTextByFont(U(u"\u4E2D"), 1.0, replaced);
    ASSERT_EQ(replaced.size(), 1u);
    // Helvetica shows the "?" itself, so a single fragment remains.
    EXPECT_EQ(replaced[0]->text, U(u"?"));
}
