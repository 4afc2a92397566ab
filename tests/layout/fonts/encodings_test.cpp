/*
 * Checks the conversions between UTF-16 text and the byte encodings used for output, plus UTF-8,
 * Base64 and the list of glyph names. Most conversions run from tables: a row holds the text, an
 * encoding name and the exact bytes expected, and the row's name appears in a failure message. The
 * converters are reached through accessor functions, and the encoding is chosen by name on each
 * call. Forward conversion comes in two forms, one that drops characters without a code and one
 * that stops at the first of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exceptions.h"
#include "fonts/encodings.h"
#include "fonts/glyphlist.h"

namespace {

// Builds text from single code units, so that a zero or half a surrogate pair can stand in it; a
// zero-terminated literal would end at the zero.
uwstring U(std::initializer_list<char16_t> units)
{
    uwstring s;
    for (char16_t u : units)
        s.append(u);
    return s;
}

// Takes ints so that bytes above 0x7F and zero bytes can be listed without casts or escapes.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Plain ints let a failed comparison print the code units as numbers.
std::vector<int> units_of(const uwstring& s)
{
    std::vector<int> out;
    for (int i = 0; i < s.length(); ++i)
        out.push_back(s.charAt(i));
    return out;
}

struct FromCase {
    const char* name;
    uwstring text;
    const char* encoding;
    std::string expected;
};

TEST(PdfEncodings, FromUnicodeTable)
{
    // Characters without a code vanish and leave no substitute. Encoding names match in any letter
    // case. An empty name keeps the low byte of each unit, so 0x4E2D gives 0x2D. UnicodeBig starts
    // with the mark FE FF even for empty text, while Identity-H and UCS-2BE write the same
    // big-endian units without it.
    const FromCase cases[] = {
        {"euro in Cp1252", U({0x61, 0x20AC, 0x62}), "Cp1252", B({0x61, 0x80, 0x62})},
        {"euro in PDFDoc", U({0x61, 0x20AC, 0x62}), "PDF", B({0x61, 0xA0, 0x62})},
        {"names ignore case", U({0x61, 0x20AC}), "cP1252", B({0x61, 0x80})},
        {"nbsp in Cp1252", U({0xA0}), "Cp1252", B({0xA0})},
        {"nbsp missing in PDFDoc", U({0xA0}), "PDF", ""},
        {"NUL never written", U({0x00, 0x41}), "Cp1252", B({0x41})},
        {"NUL never written (PDF)", U({0x00}), "PDF", ""},
        {"C1 control is no Cp1252 character", U({0x81}), "Cp1252", ""},
        {"surrogate halves missing", U({0xD83D, 0xDE00, 0x41}), "Cp1252", B({0x41})},
        {"Symbol drops Latin x", U({0x03B1, 0x20, 0x31, 0x78}), "Symbol", B({0x61, 0x20, 0x31})},
        {"Symbol euro and angle", U({0x20AC, 0x232A, 0x2502}), "Symbol", B({0xA0, 0xF1, 0xBD})},
        {"ZapfDingbats", U({0x2701, 0x2660, 0x2469, 0x2195}), "ZapfDingbats", B({0x21, 0xAB, 0xB5, 0xD7})},
        {"Wingdings keeps only space", U({0x41, 0x20, 0x42}), "Wingdings", B({0x20})},
        {"wingdings any case", U({0x41, 0x20}), "wingdings", B({0x20})},
        {"SymbolTT private use", U({0xF04A, 0x41, 0x263A}), "SymbolTT", B({0x4A, 0x41})},
        {"Cp437", U({0xC4, 0x41, 0x2591, 0x07}), "Cp437", B({0x8E, 0x41, 0xB0})},
        {"empty name takes low bytes", U({0x4E2D, 0x41}), "", B({0x2D, 0x41})},
        {"UnicodeBig of nothing", U({}), "UnicodeBig", B({0xFE, 0xFF})},
        {"UnicodeBig", U({0x41, 0x20AC}), "UnicodeBig", B({0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC})},
        {"Identity-H", U({0x41, 0x20AC}), "Identity-H", B({0x00, 0x41, 0x20, 0xAC})},
        {"UCS-2BE", U({0x4E2D}), "ucs-2be", B({0x4E, 0x2D})},
        {"iconv encoding", U({0x0104, 0x41, 0x4E2D, 0x42}), "ISO-8859-2", B({0xA1, 0x41, 0x42})},
    };
    for (const FromCase& c : cases)
        EXPECT_EQ(pdf_encodings().FromUnicode(c.text, c.encoding), c.expected) << c.name;
}

struct UntilCase {
    const char* name;
    uwstring text;
    const char* encoding;
    std::string expected;
    // Index in the text of the first character without a code, or -1 when all were converted.
    int firstMissing;
    // Counts UTF-16 units taken from the text, not bytes written: the Identity-V row has 2 units
    // and 4 bytes.
    int count;
};

TEST(PdfEncodings, FromUnicodeUntilMissingStopsAtFirstGap)
{
    // In the first row 0x4E2D at index 2 ends the conversion, so the 0x63 behind it is not written
    // although Cp1252 has it. FromUnicode would have gone on.
    const UntilCase cases[] = {
        {"Cp1252", U({0x61, 0x62, 0x4E2D, 0x63}), "Cp1252", B({0x61, 0x62}), 2, 2},
        {"empty name converts all", U({0x61, 0x62, 0x4E2D, 0x63}), "", B({0x61, 0x62, 0x2D, 0x63}), -1, 4},
        {"complete", U({0x61, 0x20AC}), "Cp1252", B({0x61, 0x80}), -1, 2},
        {"Symbol", U({0x03B1, 0x78, 0x03B2}), "Symbol", B({0x61}), 1, 1},
        {"Wingdings", U({0x20, 0x41}), "Wingdings", B({0x20}), 1, 1},
        {"Cp437 control", U({0x41, 0x07}), "Cp437", B({0x41}), 1, 1},
        {"Identity never misses", U({0x4E2D, 0xD83D}), "Identity-V", B({0x4E, 0x2D, 0xD8, 0x3D}), -1, 2},
        {"iconv", U({0x0104, 0x41, 0x4E2D, 0x42}), "ISO-8859-2", B({0xA1, 0x41}), 2, 2},
        {"iconv at once", U({0x4E2D, 0x41}), "ISO-8859-2", "", 0, 0},
    };
    for (const UntilCase& c : cases) {
        // Starts at a value no row expects, so an output left unset shows up, also when the very
        // first character is missing.
        int firstMissing = 99, count = 99;
        EXPECT_EQ(pdf_encodings().FromUnicodeUntilMissing(c.text, c.encoding, firstMissing, count), c.expected)
            << c.name;
        EXPECT_EQ(firstMissing, c.firstMissing) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
}

TEST(PdfEncodings, ToUnicode)
{
    TPDFEncodings& enc = pdf_encodings();
    // A byte with no character becomes U+FFFD here, which keeps the text as long as the bytes.
    EXPECT_EQ(units_of(enc.ToUnicode(B({0x81, 0x80, 0x41}), "Cp1252")), (std::vector<int>{0xFFFD, 0x20AC, 0x41}));
    EXPECT_EQ(units_of(enc.ToUnicode(B({0x9F, 0xA0, 0x18, 0xAD}), "PDF")),
              (std::vector<int>{0xFFFD, 0x20AC, 0x18, 0xAD}));
    EXPECT_EQ(units_of(enc.ToUnicode(B({0xE9}), "")), (std::vector<int>{0xE9}));
    // Cp437 differs: the control byte 0x07 is dropped without a replacement.
    EXPECT_EQ(units_of(enc.ToUnicode(B({0x07, 0x41, 0xB0}), "Cp437")), (std::vector<int>{0x41, 0x2591}));
    // Symbol and ZapfDingbats convert in one direction; reading their bytes back gives empty text
    // and no error.
    EXPECT_EQ(enc.ToUnicode(B({0x61, 0x62}), "Symbol").length(), 0);
    EXPECT_EQ(enc.ToUnicode(B({0x61}), "ZapfDingbats").length(), 0);
    // The mark is removed, and a last byte without a partner is ignored.
    EXPECT_EQ(units_of(enc.ToUnicode(B({0xFE, 0xFF, 0x00, 0x41, 0x00}), "UnicodeBig")), (std::vector<int>{0x41}));
    // Empty input is accepted without the mark; other input lacking it is an error, as the next
    // test shows.
    EXPECT_EQ(enc.ToUnicode("", "UnicodeBig").length(), 0);
    EXPECT_EQ(units_of(enc.ToUnicode(B({0x4E, 0x2D, 0x41}), "Identity-H")), (std::vector<int>{0x4E2D}));
    EXPECT_EQ(units_of(enc.ToUnicode(B({0x00, 0x41}), "UCS-2BE")), (std::vector<int>{0x41}));
    EXPECT_EQ(units_of(enc.ToUnicode(B({0xA1}), "ISO-8859-2")), (std::vector<int>{0x0104}));
}

TEST(PdfEncodings, Errors)
{
    TPDFEncodings& enc = pdf_encodings();
    try {
        enc.ToUnicode(B({0x00, 0x41}), "UnicodeBig");
        // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
        FAIL() << "no error";
    } catch (const encoding_error& e) {
        EXPECT_STREQ(e.what(), "TPDFEncodings: not a pdf unicode string");
    }
    // Both directions must refuse an unknown name with the same message, which quotes the name as
    // it was given.
    for (int direction = 0; direction < 2; ++direction) {
        try {
            if (direction == 0)
                enc.FromUnicode(U({0x41}), "No-Such-Encoding");
            else
                enc.ToUnicode("A", "No-Such-Encoding");
            FAIL() << "no error";
        } catch (const encoding_error& e) {
            EXPECT_STREQ(e.what(), "TPDFEncodings: unsupported encoding \"No-Such-Encoding\"");
        }
    }
}

TEST(PdfEncodings, WinAnsiCodes)
{
    TPDFEncodings& enc = pdf_encodings();
    EXPECT_EQ(enc.WinAnsiCode(0x20AC), 0x80);
    EXPECT_EQ(enc.WinAnsiCode(0x0178), 0x9F);
    EXPECT_EQ(enc.WinAnsiCode(0x00A0), 0xA0);
    // Zero means that there is no code, so callers must not write it out as a character.
    EXPECT_EQ(enc.WinAnsiCode(0x2603), 0);
}

TEST(Utf8Encoding, RoundTripSkipsInvalidInput)
{
    TPRTUTF8Encoding& utf8 = utf8_encoding();
    // The literal is split because a hex escape takes every hex digit that follows: "\xFFb" would
    // read as one number. The stray 0xFF is skipped, and the four-byte sequence becomes a
    // surrogate pair.
    EXPECT_EQ(units_of(utf8.ToUnicode("a\xC3\xA4\xFF"
                                      "b\xF0\x9F\x98\x80")),
              (std::vector<int>{0x61, 0xE4, 0x62, 0xD83D, 0xDE00}));
    // The surrogate pair joins into one four-byte sequence, not two of three bytes.
    EXPECT_EQ(utf8.FromUnicode(U({0x41, 0x20AC, 0xD83D, 0xDE00})), "A\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Base64Encoder, Padding)
{
    const TBase64Encoder& b64 = base64_encoder();
    EXPECT_EQ(b64.Encode("abc"), "YWJj");
    EXPECT_EQ(b64.Encode("ab"), "YWI=");
    EXPECT_EQ(b64.Encode("a"), "YQ==");
    EXPECT_EQ(b64.Encode(""), "");
    // The first three bytes split into the values 62, 63, 62, 63, the last two letters of the
    // alphabet. The zero byte is encoded like the others and does not end the input.
    EXPECT_EQ(b64.Encode(B({0xFB, 0xFF, 0xBF, 0x00})), "+/+/AA==");
}

TEST(GlyphList, OneNamePerUnicodeValue)
{
    const TGlyphList& list = glyph_list();
    EXPECT_GT(list.Count(), 1000);
    // Several values share a name, as 0x20 and 0xA0 share "space", so a name cannot be turned back
    // into one value.
    const std::pair<int, const char*> names[] = {
        {0x41, "A"},          {0x3B6, "zeta"},       {0x20, "space"},          {0xA0, "space"},
        {0x2206, "Delta"},    {0x394, "Delta"},      {0x2126, "Omega"},        {0x3A9, "Omega"},
        {0xB5, "mu"},         {0x3BC, "mu"},         {0xB7, "periodcentered"}, {0x2219, "periodcentered"},
        {0xAD, "hyphen"},     {0x20AC, "Euro"},      {0xF7E6, "AEsmall"},      {0xF730, "zerooldstyle"},
        {0x410, "afii10017"}, {0xB2, "twosuperior"}, {0xFB01, "fi"},           {0x122, "Gcommaaccent"},
    };
    for (const auto& [uv, name] : names) {
        const char* found = list.GlyphName(uv);
        ASSERT_NE(found, nullptr) << std::hex << uv;
        EXPECT_STREQ(found, name) << std::hex << uv;
    }
    // A value without a name gives null, which callers must test for.
    EXPECT_EQ(list.GlyphName(0x4E2D), nullptr);
}

}  // namespace
