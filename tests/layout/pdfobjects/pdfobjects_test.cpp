/*
 * Checks the PDF object model byte by byte: objects are built in memory, serialized and compared
 * with the text expected in the file. Scalars, arrays and dictionaries come first, then
 * references, streams with their filters, images, the page tree and finally whole files with their
 * cross-reference table. Much of it rests on numbering: a reference registered with a document
 * takes the next object number, so the order in which a test makes its references decides the
 * numbers it expects. Streams encode their data in Serialize, so tests call that before they look
 * at the packed bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "drivers/pdf/pdffile.h"
#include "drivers/pdf/pdfobjects.h"
#include "support/tools.h"

namespace {

// A whole file in the order the PDF document writes one.
std::string write_pdf_file(TPDFDocumentBase& document, TPDFRef* root, TPDFRef* info, bool pdfa)
{
    // Each step relies on the one before: WriteObjects settles where the objects begin, WriteXref
    // lists those offsets, and WriteTrailer names the place of the table.
    std::string out;
    TPDFDocumentBase::WriteHeader(out, pdfa);
    document.WriteObjects(out);
    document.WriteXref(out);
    document.WriteTrailer(out, root, info, pdfa);
    return out;
}

std::string inflate_all(const std::string& data)
{
    // Room for 20 times the packed size plus 1024 bytes; data that unpacks to more makes
    // uncompress fail and the expectation with it. The test then goes on, so its own comparison
    // fails as well.
    std::string out(data.size() * 20 + 1024, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                         data.size()),
              Z_OK);
    out.resize(size);
    return out;
}

// Returns the base pointer whatever the type built, so objects of different classes can stand in
// one braced table and be passed straight to Add and Set.
template <class T, class... A>
std::unique_ptr<TPDFBase> obj(A&&... args)
{
    return std::make_unique<T>(std::forward<A>(args)...);
}

TEST(PdfObjects, ScalarTexts)
{
    // Floats are given in thousandths, so 595275 is written as 595.275, and a half goes away from
    // zero: 12.5 gives 0.013. Color parts are cut, not rounded: 128 * 1000 / 255 = 501 gives
    // 0.501. In names a zero byte is dropped, while delimiters, spaces and bytes such as 0x7F and
    // 0xE9 become # and two hex digits. A usage that is neither fill nor stroke, here 7, writes
    // the numbers without an operator.
    const std::pair<std::unique_ptr<TPDFBase>, std::string> cases[] = {
        {obj<TPDFNumber>(42), "42"},
        {obj<TPDFNumber>(-7), "-7"},
        {obj<TPDFFloat>(595275), "595.275"},
        {obj<TPDFFloat>(500), "0.500"},
        {obj<TPDFFloat>(-5), "-0.005"},
        {obj<TPDFFloat>(0), "0.000"},
        {obj<TPDFFloat>(12000), "12.000"},
        {obj<TPDFFloat>(12.5), "0.013"},
        {obj<TPDFFloat>(-12.5), "-0.013"},
        {obj<TPDFBool>(true), "true"},
        {obj<TPDFBool>(false), "false"},
        {obj<TPDFName>("Type"), "/Type"},
        {obj<TPDFName>("A B#"), "/A#20B#23"},
        {obj<TPDFName>("\xE9~"), "/#E9~"},
        {obj<TPDFName>(std::string("a\0b(/)%<>[]{}\x7F", 15)), "/ab#28#2F#29#25#3C#3E#5B#5D#7B#7D#7F"},
        {obj<TPDFString>("a(b)\\c\n"), "(a\\(b\\)\\\\c\\n)"},
        {obj<TPDFString>("\r\t\b\f\xFF"), "(\\r\\t\\b\\f\xFF)"},
        {obj<TPDFLiteral>("a(b)\\c\n"), "a\\(b\\)\\\\c\\n"},
        {obj<TPDFColor>(TPDFColor::kindGray, TPDFColor::usageFill, 128), "0.501 g"},
        {obj<TPDFColor>(TPDFColor::kindRgb, TPDFColor::usageStroke, 255, 0, 0), "1.000 0.000 0.000 RG"},
        {obj<TPDFColor>(TPDFColor::kindCmyk, TPDFColor::usageFill, 0, 0, 0, 255), "0.000 0.000 0.000 1.000 k"},
        {obj<TPDFColor>(TPDFColor::kindRgb, 7, 0, 255, 0), "0.000 1.000 0.000"},
        {obj<TPDFArray>(), "[ ]"},
        {obj<TPDFRect>(0, 0, 595275, 841889, true), "[ 0.000 0.000 595.275 841.889 ]"},
        {obj<TPDFRect>(1, -2, 3, 4, false), "[ 1 -2 3 4 ]"},
        {obj<TPDFDictionary>(), "<<\n>>"},
    };
    for (const auto& [object, text] : cases)
        EXPECT_EQ(object->Serialize(), text);
}

TEST(PdfObjects, ColorEquals)
{
    // Just the components that the kind uses are compared: RGB ignores the fourth value (4 against
    // 99), and gray looks at the first alone.
    TPDFColor rgb(TPDFColor::kindRgb, TPDFColor::usageFill, 1, 2, 3, 4);
    EXPECT_TRUE(rgb.Equals(TPDFColor::kindRgb, 1, 2, 3, 99));
    EXPECT_FALSE(rgb.Equals(TPDFColor::kindRgb, 1, 2, 4, 4));
    EXPECT_FALSE(rgb.Equals(TPDFColor::kindGray, 1, 2, 3, 4));
    TPDFColor gray(TPDFColor::kindGray, TPDFColor::usageFill, 9, 1, 1, 1);
    EXPECT_TRUE(gray.Equals(TPDFColor::kindGray, 9, 0, 0, 0));
}

TEST(PdfObjects, ArraysSkipNullElements)
{
    TPDFArray array;
    array.Add(obj<TPDFNumber>(1));
    // A null element keeps its place in the count but writes nothing, so Count is 3 while two
    // elements appear in the text.
    array.Add(nullptr);
    array.Add(obj<TPDFName>("X"));
    EXPECT_EQ(array.Serialize(), "[ 1 /X ]");
    EXPECT_EQ(array.Count(), 3);
}

TEST(PdfObjects, DictionaryOrderFollowsTheHashTable)
{
    TPDFDocumentBase document;
    auto catalog = std::make_unique<TPDFCatalog>();
    auto pages = std::make_unique<TPDFPages>(&document, nullptr);
    // This reference does not own the catalog, which stays with the unique_ptr above. It is made
    // first to take number 1, which leaves 2 for the page tree.
    TPDFRef catalogRef(&document, catalog.get(), false);
    // The plain pointer is taken before release() empties the unique_ptr; from then on the owning
    // reference keeps the page tree alive.
    TPDFPages* root = pages.get();
    catalog->SetPageTree(root, std::make_unique<TPDFRef>(&document, pages.release(), true));
    // /Pages comes before /Type in the catalog: keys are written in table order, not sorted by
    // importance or with /Type in front.
    EXPECT_EQ(catalog->Serialize(), "<< /Pages 2 0 R\n   /Type /Catalog\n>>");
    EXPECT_EQ(root->Serialize(), "<< /Count 0\n   /Type /Pages\n>>");
}

TEST(PdfObjects, DictionarySetReplacesInPlace)
{
    TPDFDictionary dict;
    dict.Set("Length", obj<TPDFNumber>(1));
    dict.Set("Filter", obj<TPDFName>("X"));
    // Setting an existing key replaces the value where it stands, so the count stays 2 and /Length
    // keeps its place before /Filter.
    dict.Set("Length", obj<TPDFNumber>(2));
    EXPECT_EQ(dict.EntryCount(), 2);
    EXPECT_EQ(dict.Serialize(), "<< /Length 2\n   /Filter /X\n>>");
    // A null key and a null value are both ignored: neither call adds an entry. The second Remove
    // of one key returns false because nothing is left to take out.
    dict.Set(std::unique_ptr<TPDFName>(), obj<TPDFNumber>(3));
    dict.Set(std::make_unique<TPDFName>("K"), nullptr);
    EXPECT_EQ(dict.EntryCount(), 2);
    EXPECT_TRUE(dict.Remove("Filter"));
    EXPECT_FALSE(dict.Remove("Filter"));
    EXPECT_EQ(dict.Serialize(), "<< /Length 2\n>>");
}

TEST(PdfObjects, DictionaryGrowsAtTheFortySecondKey)
{
    TPDFDictionary dict;
    for (int i = 0; i < 41; ++i)
        dict.Set(std::string(1, 'K').append(std::to_string(i)), obj<TPDFNumber>(i));
    // With 60 buckets, 41 keys still fit; the next one makes the table grow to 2 * 60 + 1 = 121.
    // The loop at the end shows that the keys can still be found after they have been spread over
    // the new buckets.
    EXPECT_EQ(dict.Entries().BucketCount(), 60);
    dict.Set("K41", obj<TPDFNumber>(41));
    EXPECT_EQ(dict.Entries().BucketCount(), 121);
    EXPECT_EQ(dict.EntryCount(), 42);
    for (int i = 0; i < 42; ++i)
        EXPECT_TRUE(dict.Contains(std::string(1, 'K').append(std::to_string(i))));
}

TEST(PdfObjects, ReferencesNumberAndForward)
{
    TPDFDocumentBase document;
    // A reference without a document is not registered and has number 0. With no object either, it
    // still writes a well-formed but empty object.
    TPDFRef loose(nullptr, nullptr, false);
    EXPECT_EQ(loose.Number(), 0);
    EXPECT_EQ(loose.Serialize(), "0 0 R");
    EXPECT_EQ(loose.WriteObject(), "0 0 obj\n\nendobj\n");
    auto dictRef = std::make_unique<TPDFRef>(&document, new TPDFDictionary("Test"), true);
    // Set on a reference passes the entry on to the dictionary it refers to, as the text written
    // below shows.
    dictRef->Set("Key", obj<TPDFNumber>(5));
    EXPECT_EQ(dictRef->Number(), 1);
    EXPECT_EQ(dictRef->WriteObject(), "1 0 obj\n<< /Key 5\n   /Type /Test\n>>\nendobj\n");
    // A second reference to the same dictionary takes a number of its own, so the document counts
    // two objects. It is made with false, because two owners would delete the dictionary twice.
    TPDFRef alias(&document, dictRef->Object(), false);
    EXPECT_EQ(alias.Number(), 2);
    EXPECT_EQ(alias.Resolve(), dictRef->Object());
    EXPECT_EQ(document.ObjectCount(), 2);
}

TEST(PdfObjects, Ascii85)
{
    // A full group of four zero bytes shortens to z, but a partial group does not: n bytes give n
    // + 1 characters, so a single zero byte becomes two exclamation marks.
    EXPECT_EQ(ascii85_encode(std::string(4, '\0')), "z~>");
    EXPECT_EQ(ascii85_encode(std::string(1, '\0')), "!!~>");
    // The line breaks after 64 input bytes, whatever their output length: 16 groups are 16
    // characters here, and 16 * 5 = 80 characters for the 0xFF bytes at the end of this test.
    EXPECT_EQ(ascii85_encode(std::string(64, '\0')), std::string(16, 'z') + "\n~>");
    EXPECT_EQ(ascii85_encode("Man "), "9jqo^~>");
    // "Man " gives its usual five characters and the one byte left over gives two more, before the
    // end mark.
    EXPECT_EQ(ascii85_encode("Man a"), "9jqo^@/~>");
    EXPECT_EQ(ascii85_encode(""), "~>");
    const std::string line = ascii85_encode(std::string(64, '\xFF'));
    EXPECT_EQ(line.find('\n'), 80u);
}

TEST(PdfObjects, StreamsByType)
{
    TPDFStream plain(TPDFStream::typePlain);
    plain.Append("abc");
    EXPECT_EQ(plain.Serialize(), "<< /Length 3\n>>\nstream\nabc\nendstream");

    TPDFStream a85(TPDFStream::typeASCII85);
    a85.Append("Man ");
    // /Length counts the encoded bytes with the end mark: five characters for "Man " and two for
    // the mark make 7.
    EXPECT_EQ(a85.Serialize(), "<< /Length 7\n   /Filter [ /ASCII85Decode ]\n>>\nstream\n9jqo^~>\nendstream");
    // Writing the same stream again must give the same text; encoding the data that is already
    // encoded would change it.
    EXPECT_EQ(a85.Serialize(), "<< /Length 7\n   /Filter [ /ASCII85Decode ]\n>>\nstream\n9jqo^~>\nendstream");

    // A DCT stream holds data that is already a JPEG, so the bytes go out as they came in and just
    // the filter is named.
    const std::string jpeg = "\xFF\xD8\xFF\xE0 not really a jpeg \xFF\xD9";
    TPDFStream dct(TPDFStream::typeDCT);
    dct.Append(jpeg);
    const std::string dctText = dct.Serialize();
    EXPECT_NE(dctText.find("/Filter [ /DCTDecode ]"), std::string::npos);
    EXPECT_NE(dctText.find("/Length " + std::to_string(jpeg.size()) + "\n"), std::string::npos);
    EXPECT_NE(dctText.find("stream\n" + jpeg + "\nendstream"), std::string::npos);

    // An empty Flate stream writes no compressed bytes at all, so its length is 0, yet the filter
    // entry stays.
    TPDFStream empty(TPDFStream::typeFlate);
    EXPECT_EQ(empty.Serialize(), "<< /Length 0\n   /Filter [ /FlateDecode ]\n>>\nstream\n\nendstream");
}

TEST(PdfObjects, FlateStreamsRoundTrip)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "BT /F1 12 Tf 72 " + std::to_string(i) + " Td (line) Tj ET\n";
    TPDFStream flate(TPDFStream::typeFlate);
    flate.Append(text);
    // Serialize is called for its effect: afterwards Data() returns the packed bytes instead of
    // the text that was appended.
    flate.Serialize();
    EXPECT_LT(flate.Data().size(), text.size() / 4);
    EXPECT_EQ(inflate_all(flate.Data()), text);

    // Data that does not compress leaves the compressor in several pieces.
    std::string noise;
    uint32_t seed = 12345;
    for (int i = 0; i < 300000; ++i) {
        // The unsigned arithmetic wraps at 32 bits, and the fixed seed makes the noise the same on
        // each run. The top byte is used because the low bits of such a generator repeat after a
        // short cycle.
        seed = seed * 1664525u + 1013904223u;
        noise += static_cast<char>(seed >> 24);
    }
    TPDFStream dense(TPDFStream::typeFlate);
    dense.Append(noise);
    dense.Serialize();
    // Noise has nothing to save, so the packed form is larger than the input by the format's own
    // overhead.
    EXPECT_GT(dense.Data().size(), noise.size());
    EXPECT_EQ(inflate_all(dense.Data()), noise);

    TPDFStream both(TPDFStream::typeFlate85);
    both.Append(text);
    const std::string out = both.Serialize();
    // The filters are listed in the order a reader undoes them: ASCII85 was applied last, so it
    // stands first.
    EXPECT_NE(out.find("/Filter [ /ASCII85Decode /FlateDecode ]"), std::string::npos);
    EXPECT_EQ(both.Data().substr(both.Data().size() - 2), "~>");
}

// Streams are compressed for speed, but PDF files must not grow for it: a
// report's page content and a font program stay within 1 % of what zlib's
// best level makes of them, and read back whole.
TEST(PdfObjects, FlateStreamsStayWithinOnePercentOfTheBestLevel)
{
    // The page content of a guest list of 1,000 rows on one long page, as
    // the PDF writer draws it: each cell framed, its text in a block of its own.
    static const char* const kFirst[] = {"Anna",  "Bernd", "Clara", "Dieter", "Eva",
                                         "Frank", "Greta", "Hans",  "Ines",   "J\374rgen"};
    // Names beyond ASCII are written as single bytes, octal 374 for ü, as they would stand in a
    // content stream with an 8-bit font.
    static const char* const kLast[] = {"Weber", "Schulz", "Becker",  "Hoffmann", "Koch",       "Richter",
                                        "Klein", "Wolf",   "Neumann", "Braun",    "Zimmermann", "Kr\374ger"};
    static const char* const kMenus[] = {"Meat", "Fish", "Vegetarian", "Vegan", "Children"};
    // Each pair is a column's left edge and width, and a column starts where the last one ends:
    // 56.693 + 42.52 = 99.213.
    static const double kColumns[][2] = {{56.693, 42.52}, {99.213, 212.598}, {311.811, 85.039}, {396.85, 127.559}};
    std::string content;
    // Holds one cell's operators, which stay below 160 characters even for the longest names and
    // the far negative y values of the last rows.
    char line[160];
    for (int row = 0; row < 1000; ++row) {
        const double y = 742.677 - 18.43 * (row + 1);
        // Row 12 gives "13", "Clara Schulz", "Table 2" and "Children". Adding row / 10 to the
        // index of the last name shifts the pairing, so the 120 possible names all occur before
        // one repeats.
        const std::string cells[] = {std::to_string(row + 1),
                                     std::string(kFirst[row % 10]) + " " + kLast[(row / 10 + row) % 12],
                                     "Table " + std::to_string(row / 10 + 1), kMenus[row * 7 % 5]};
        for (int c = 0; c < 4; ++c) {
            std::snprintf(line, sizeof line,
                          "q BT\n/Helvetica 13.000000 Tf\n0.000 g\n1 0 0 1 %.3f %.3f Tm (%s) Tj\nET Q\n0.500 w\n"
                          "%.3f %.3f %.3f -18.430 re\nS\n",
                          kColumns[c][0] + 2, y - 13.2, cells[c].c_str(), kColumns[c][0], y, kColumns[c][1]);
            content += line;
        }
    }
    std::vector<std::pair<std::string, std::string>> cases = {{"page content", content}};
    const std::string font = read_file_bytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    // When reading the font gives no bytes, that case is left out and the page content is tested
    // alone.
    if (!font.empty())
        cases.emplace_back("font program", font);
    for (const auto& [what, data] : cases) {
        // compressBound gives the largest size the packed data can have, so compress2 cannot run
        // out of room. The call replaces it with the size reached, which is the measure for the
        // stream below.
        uLongf best = compressBound(data.size());
        std::string zlibBest(best, '\0');
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(zlibBest.data()), &best,
                            reinterpret_cast<const Bytef*>(data.data()), data.size(), Z_BEST_COMPRESSION),
                  Z_OK);
        TPDFStream stream(TPDFStream::typeFlate);
        stream.Append(data);
        stream.Serialize();
        // The 1 % is relative to zlib's result: if that is 100,000 bytes, the stream may take up
        // to 101,000.
        EXPECT_LE(static_cast<double>(stream.Data().size()), 1.01 * static_cast<double>(best))
            << what << ": " << stream.Data().size() << " bytes against " << best;
        EXPECT_EQ(inflate_all(stream.Data()), data) << what;
    }
}

// A filter that always fails and leaves the data untouched. It still names a decoder, so a test
// can see that the name is not written for a step that did not happen.
class FailingFilter : public TPDFFilter {
public:
    bool Encode(std::string&) override { return false; }
    const char* DecodeName() const override { return "FlateDecode"; }
};

TEST(PdfObjects, FailedCompressionWritesPlainData)
{
    TPDFStream flate(TPDFStream::typeFlate, std::make_unique<FailingFilter>(), nullptr);
    flate.Append("abc");
    EXPECT_EQ(flate.Serialize(), "<< /Length 3\n>>\nstream\nabc\nendstream");

    // The two filters stand on their own: when the first fails, the second still encodes the plain
    // data, and /Filter lists just the one that worked.
    TPDFStream both(TPDFStream::typeFlate85, std::make_unique<FailingFilter>(), std::make_unique<TPDFASCII85Filter>());
    both.Append("Man ");
    EXPECT_EQ(both.Serialize(), "<< /Length 7\n   /Filter [ /ASCII85Decode ]\n>>\nstream\n9jqo^~>\nendstream");
}

TEST(PdfObjects, FontStreams)
{
    TList<int> lengths;
    for (int n : {10, 20, 0})
        lengths.Add(n);
    // The three lengths are taken as given and not checked against the data: they add up to 30
    // while the program has 10 bytes.
    TPDFFontStream program("0123456789", lengths);
    EXPECT_EQ(program.Get("Length1")->Serialize(), "10");
    EXPECT_EQ(program.Get("Length3")->Serialize(), "0");
    EXPECT_EQ(program.Get("Length")->Serialize(), "10");
    program.Serialize();
    // /Length starts as the size of the plain program and is brought up to date by Serialize, when
    // the packed size is known.
    EXPECT_EQ(program.Get("Length")->Serialize(), std::to_string(program.Data().size()));
    TPDFFontStream cff("abc", "Type1C");
    EXPECT_EQ(cff.Get("Subtype")->Serialize(), "/Type1C");
    // An empty subtype means no /Subtype entry, rather than one with an empty name.
    TPDFFontStream bare("abc", "");
    EXPECT_FALSE(bare.Contains("Subtype"));
}

// Stands in for a decoded image file with a size of 3 by 2. The kinds as the tests below use them
// are 0 for CMYK, 1 for RGB and 2 for gray.
class FakeImage : public TDRV_Image {
public:
    FakeImage(int kind, bool inverted, bool hasData) : m_kind(kind), m_inverted(inverted), m_hasData(hasData) {}
    int GetWidth() const override { return 3; }
    int GetHeight() const override { return 2; }
    int GetColorKind() const override { return m_kind; }
    bool IsInverted() const override { return m_inverted; }
    int GetBitsPerComponent() const override { return 8; }
    bool GetData(std::string& data) override
    {
        // The data is filled in even when the result is false, so a stream that ignored the result
        // would show it.
        data = "JPEGDATA";
        return m_hasData;
    }

private:
    int m_kind;
    bool m_inverted;
    bool m_hasData;
};

TEST(PdfObjects, ImageStreams)
{
    // One name serves the four streams and is passed by address; it lives on the stack, so it
    // stays with the test and must not be deleted by a stream.
    TPDFName name("Im0");
    TPDFImageStream cmyk(&name, std::make_unique<FakeImage>(0, true, true), TPDFStream::typeDCT);
    const std::string text = cmyk.Serialize();
    for (const char* entry : {"/Type /XObject", "/Subtype /Image", "/Width 3", "/Height 2", "/ColorSpace /DeviceCMYK",
                              "/Decode [ 1 0 1 0 1 0 1 0 ]", "/BitsPerComponent 8", "/Length 8"})
        EXPECT_NE(text.find(entry), std::string::npos) << entry;
    // Also inverted, but a /Decode array is expected just for inverted CMYK, where it swaps the
    // range of each of the four components.
    TPDFImageStream rgb(&name, std::make_unique<FakeImage>(1, true, true), TPDFStream::typeDCT);
    EXPECT_EQ(rgb.Get("ColorSpace")->Serialize(), "/DeviceRGB");
    EXPECT_FALSE(rgb.Contains("Decode"));
    TPDFImageStream gray(&name, std::make_unique<FakeImage>(2, false, true), TPDFStream::typeDCT);
    EXPECT_EQ(gray.Get("ColorSpace")->Serialize(), "/DeviceGray");
    // When the image gives no data, the stream stays bare: no /Type and no content.
    TPDFImageStream none(&name, std::make_unique<FakeImage>(1, false, false), TPDFStream::typeDCT);
    EXPECT_FALSE(none.Contains("Type"));
    EXPECT_EQ(none.Data(), "");
}

TEST(PdfObjects, PageTreeCountsAndForwards)
{
    TPDFDocumentBase document;
    auto catalog = std::make_unique<TPDFCatalog>();
    auto* root = new TPDFPages(&document, nullptr);
    TPDFRef catalogRef(&document, catalog.get(), false);
    catalog->SetPageTree(root, std::make_unique<TPDFRef>(&document, root, true));
    EXPECT_EQ(catalog->PageCount(), 0);
    for (int i = 0; i < 2; ++i) {
        auto page = std::make_unique<TPDFPage>(root);
        TPDFPage* p = page.get();
        // The contents reference is made before AddKid registers the page. With 1 for the catalog
        // and 2 for the root, the contents get 3 and 5 and the pages 4 and 6, the numbers /Kids is
        // checked for.
        p->SetContents(std::make_unique<TPDFRef>(&document, new TPDFStream(TPDFStream::typePlain), true));
        root->AddKid(std::move(page));
        // The page passes appended text on to its contents stream, which is where the last check
        // of this test finds it.
        p->Append("q Q");
    }
    EXPECT_EQ(catalog->PageCount(), 2);
    EXPECT_EQ(root->Get("Count")->Serialize(), "2");
    EXPECT_EQ(root->Get("Kids")->Serialize(), "[ 4 0 R 6 0 R ]");
    auto* firstPage = root->Kids()->At(0)->Resolve();
    auto* contents = static_cast<TPDFPage*>(firstPage)->Contents()->Resolve();
    EXPECT_EQ(static_cast<TPDFStream*>(contents)->Data(), "q Q");
}

TEST(PdfObjects, XrefAndTrailer)
{
    TPDFDocumentBase document;
    std::vector<std::unique_ptr<TPDFRef>> refs;
    for (int i = 0; i < 4; ++i)
        refs.push_back(std::make_unique<TPDFRef>(&document, new TPDFNumber(i), true));
    const std::string out = write_pdf_file(document, refs[0].get(), refs[3].get(), false);
    EXPECT_EQ(out.rfind("%PDF-1.4\n1 0 obj\n0\nendobj\n2 0 obj\n1\nendobj\n", 0), 0u);
    // Size 5 counts the free entry 0 as well. The header takes 9 bytes, so object 1 starts at 9;
    // it is 17 bytes long, which puts object 2 at 26.
    const size_t xref = out.find("xref\n0 5\n0000000000 65535 f \n0000000009 00000 n \n0000000026 00000 n \n");
    ASSERT_NE(xref, std::string::npos);
    EXPECT_EQ(document.XrefOffset(), xref);
    EXPECT_NE(
        out.find("trailer\n<</Size 5\n/Root 1 0 R\n/Info 4 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n"),
        std::string::npos);
    EXPECT_EQ(out.find("/ID"), std::string::npos);

    // A reference that goes away leaves a free entry; the others keep their numbers.
    refs[1].reset();
    // The PDF/A header has a second line of 6 bytes, so object 1 now starts at 15. The null
    // information reference leaves out /Info, and the PDF/A flag adds /ID.
    const std::string again = write_pdf_file(document, refs[0].get(), nullptr, true);
    EXPECT_EQ(again.rfind("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 0), 0u);
    EXPECT_NE(again.find("xref\n0 5\n0000000000 65535 f \n0000000015 00000 n \n0000000000 65535 f \n"),
              std::string::npos);
    EXPECT_NE(again.find("\n3 0 obj\n2\nendobj\n"), std::string::npos);
    EXPECT_NE(again.find("/Root 1 0 R\n/ID [<0102030405060708><0102030405060708>]\n>>"), std::string::npos);
}

}  // namespace
