/*
 * Compares the text that the PostScript object model serializes with literal expectations, down to
 * blanks and line breaks. Scalars come first, then the containers built from them, then the
 * hexadecimal strings that carry font data. For the font data, one helper makes a byte pattern and
 * another spells it in hex independently of the code under test. The last test looks at object
 * state instead of text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/pdf/pdfobjects.h"
#include "drivers/ps/psobjects.h"

namespace {

// Bytes are read as unsigned because a negative char would index outside the digit table; 0xA5
// gives "A5".
std::string hex_of(const std::string& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// The step of 7 is odd, so 256 bytes in a row all differ and a shifted or repeated chunk shows up:
// 1, 8, 15 and so on.
std::string bytes_of(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>(i * 7 + 1);
    return s;
}

TEST(PsObjects, ScalarsShareThePdfTexts)
{
    EXPECT_EQ(TPSNumber(-42).Serialize(), "-42");
    EXPECT_EQ(TPSFloat(500).Serialize(), "0.500");
    EXPECT_EQ(TPSFloat(-1250).Serialize(), "-1.250");
    // The argument counts thousandths: -2.5 means -0.0025, which is written with three decimals as
    // -0.003.
    EXPECT_EQ(TPSFloat(-2.5).Serialize(), "-0.003");
    EXPECT_EQ(TPSBool(true).Serialize(), "true");
    EXPECT_EQ(TPSName("A B(").Serialize(), "/A#20B#28");
    EXPECT_EQ(TPSName("Helvetica-Bold").Serialize(), "/Helvetica-Bold");
}

TEST(PsObjects, ArraysBreakAfterEveryEighthIndex)
{
    TPSArray ten;
    for (int i = 1; i <= 10; ++i)
        ten.Add(std::make_unique<TPSNumber>(i));
    // The break follows the elements with index 8 and 16, so the first line holds nine elements
    // and a full later line eight.
    EXPECT_EQ(ten.Serialize(), "[ 1 2 3 4 5 6 7 8 9\n 10 ]");
    TPSArray eighteen;
    for (int i = 0; i < 18; ++i)
        eighteen.Add(std::make_unique<TPSNumber>(i));
    EXPECT_EQ(eighteen.Serialize(), "[ 0 1 2 3 4 5 6 7 8\n 9 10 11 12 13 14 15 16\n 17 ]");
    EXPECT_EQ(TPSArray().Serialize(), "[ ]");
    EXPECT_EQ(TPSArray(1, 0, 0, 1, 0, 0).Serialize(), "[ 1 0 0 1 0 0 ]");
    EXPECT_EQ(TPSArray(-50, -200, 1000, 900).Serialize(), "[ -50 -200 1000 900 ]");
}

TEST(PsObjects, Dictionaries)
{
    TPSDictionary empty;
    EXPECT_EQ(empty.Serialize(), "");
    TPDFDictionary pdfEmpty;
    EXPECT_EQ(pdfEmpty.Serialize(), "<<\n>>");

    TPSDictionary shading("Shading");
    shading.Set("Count", std::make_unique<TPSNumber>(1));
    shading.Set("Count", std::make_unique<TPSNumber>(2));
    // An entry without a name is dropped, and the second Count replaced the first; Count and the
    // constructor's Type make two entries.
    shading.Set(std::unique_ptr<TPSName>(), std::make_unique<TPSNumber>(3));
    EXPECT_EQ(shading.EntryCount(), 2);
    EXPECT_EQ(shading.Serialize(), "<< /Count 2\n   /Type /Shading\n>>");
}

TEST(PsObjects, StreamsAreTextFragments)
{
    TPSStream stream;
    stream.Append("/F1 findfont\n");
    stream.Append("12 scalefont setfont\n");
    EXPECT_EQ(stream.Serialize(), "/F1 findfont\n12 scalefont setfont\n");
}

TEST(PsObjects, SfntsStrings)
{
    EXPECT_EQ(TPSFontStream({}).Serialize(), "[]\n");

    const std::string b40 = bytes_of(40);
    EXPECT_EQ(TPSFontStream({{"glyf", b40, {}}}).Serialize(),
              "[<" + hex_of(b40.substr(0, 36)) + "\n" + hex_of(b40.substr(36)) + ">\n]\n");

    const std::string b100 = bytes_of(100);
    // A line holds 36 bytes. The break offset 60 closes the first string after 36 + 24 bytes, and
    // the second takes 36 + 4.
    EXPECT_EQ(TPSFontStream({{"glyf", b100, {60}}}).Serialize(),
              "[<" + hex_of(b100.substr(0, 36)) + "\n" + hex_of(b100.substr(36, 24)) + ">\n<" +
                  hex_of(b100.substr(60, 36)) + "\n" + hex_of(b100.substr(96)) + ">\n]\n");

    const std::string b10 = bytes_of(10);
    // Offset 10 is the end of the table, so it leaves an empty string behind it; the empty loca
    // table adds another.
    EXPECT_EQ(TPSFontStream({{"head", b10, {4, 10}}, {"loca", "", {}}}).Serialize(),
              "[<" + hex_of(b10.substr(0, 4)) + ">\n<" + hex_of(b10.substr(4)) + ">\n<>\n<>\n]\n");
}

TEST(PsObjects, SfntsStringsNeverExceedTheLimit)
{
    const std::string big = bytes_of(70000);
    const std::string text = TPSFontStream({{"glyf", big, {100}}}).Serialize();
    std::vector<size_t> sizes;
    size_t digits = 0;
    for (char c : text) {
        if (c == '<')
            digits = 0;
        else if (c == '>')
            sizes.push_back(digits / 2);
        else if (c != '\n' && c != '[' && c != ']')
            ++digits;
    }
    // After the break at 100, the remaining 69900 bytes are cut at 30000 each, leaving 9900.
    EXPECT_EQ(sizes, (std::vector<size_t>{100, 30000, 30000, 9900}));
    size_t lineLength = 0;
    for (char c : text) {
        lineLength = c == '\n' ? 0 : lineLength + 1;
        // The longest line is the first: "[<" and 72 digits.
        EXPECT_LE(lineLength, 74u);
    }
}

TEST(PsObjects, FontsPatternsAndImages)
{
    class Doc : public TPSDocumentBase {
    public:
        void AddEncoding(const std::string&) override {}
        void AddReencodedFont(const std::string&, const std::string&) override {}
    } document;
    // Constructing the font with the document is enough to register it, as the count of 1 below
    // shows.
    auto* font = new TPSFont(&document, nullptr, true);
    EXPECT_EQ(font->GetDocumentKind(), 2);
    EXPECT_EQ(font->Serialize(), "");
    EXPECT_FALSE(font->IsCodeUsed(65));
    EXPECT_EQ(document.FontCount(), 1);

    TPSPattern pattern("Sh0");
    EXPECT_EQ(pattern.PatternName(), "Sh0");
    TPSShading shading;
    shading.SetExtra(std::make_unique<TPSFunction>());
    EXPECT_NE(shading.Extra(), nullptr);
    TPSImageStream image("Im0", nullptr);
    image.Prefix = "gsave";
    EXPECT_EQ(image.Name(), "Im0");
}

}  // namespace
