// The PDF document of the PDF driver: objects, pages and their sizes,
// information dictionary, XMP packet, PDF/A checks and the written file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>

#include "core/errorreport.h"
#include "pdftestutil.h"

namespace {

// Returns what stands between "N 0 obj" and "endobj", or an empty string if the object is not
// there. The line break in front of the number keeps a search for object 1 from stopping at "11 0
// obj". An absent object passes any EXPECT_FALSE on its text, so pair such checks with a positive
// one.
std::string object_text(const std::string& file, int number)
{
    std::string head = "\n";
    head += std::to_string(number);
    head += " 0 obj\n";
    const size_t start = file.find(head);
    if (start == std::string::npos)
        return std::string();
    const size_t end = file.find("\nendobj\n", start);
    return file.substr(start + head.size(), end - start - head.size());
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Positions of the parts in the text, which must all be present.
std::vector<size_t> positions(const std::string& text, std::initializer_list<const char*> parts)
{
    std::vector<size_t> result;
    for (const char* part : parts) {
        const size_t pos = text.find(part);
        // A missing part is reported without stopping, and its npos is still stored, so the result
        // keeps one entry per part.
        EXPECT_NE(pos, std::string::npos) << part;
        result.push_back(pos);
    }
    return result;
}

// Pins the object numbers that other tests rely on: catalog 1, page tree 2, information 3,
// resources 4, then contents 5 and page 6. Creating objects in another order would break the
// lookups by number throughout this suite.
TEST(PdfDocument, PlainDocumentWithOneEmptyPage)
{
    PdfFixture f;
    f.driver.endpage();
    f.driver.finish();
    const std::string& file = f.output;
    // The tenth character is the number of object 1, so no binary comment follows the version
    // line.
    EXPECT_EQ(file.substr(0, 10), "%PDF-1.4\n1");
    EXPECT_EQ(object_text(file, 1), "<< /Pages 2 0 R\n   /Type /Catalog\n>>");
    EXPECT_TRUE(contains(object_text(file, 2), "/Kids [ 6 0 R ]"));
    EXPECT_TRUE(contains(object_text(file, 2), "/Count 1"));
    EXPECT_EQ(object_text(file, 3), "<< /Producer (Marlisk PDF 2.0)\n>>");
    EXPECT_TRUE(contains(object_text(file, 4), "/ProcSet [ /PDF /ImageC ]"));
    // Empty data is not encoded.
    EXPECT_TRUE(contains(object_text(file, 5), "/Length 0"));
    EXPECT_TRUE(contains(object_text(file, 5), "stream\n\nendstream"));
    const std::string page = object_text(file, 6);
    EXPECT_TRUE(contains(page, "/Type /Page"));
    EXPECT_TRUE(contains(page, "/Parent 2 0 R"));
    EXPECT_TRUE(contains(page, "/Resources 4 0 R"));
    EXPECT_TRUE(contains(page, "/Contents 5 0 R"));
    EXPECT_TRUE(contains(page, "/MediaBox [ 0.000 0.000 595.275 841.889 ]"));
    // Seven entries are the six objects plus entry 0, the head of the free list that the format
    // demands.
    EXPECT_TRUE(contains(file, "xref\n0 7\n0000000000 65535 f \n"));
    EXPECT_TRUE(contains(file, "trailer\n<</Size 7\n/Root 1 0 R\n/Info 3 0 R\n>>\nstartxref\n"));
    EXPECT_FALSE(contains(file, "/ID"));
    EXPECT_EQ(file.substr(file.size() - 6), "%%EOF\n");

    // The file is written once.
    const size_t size = file.size();
    f.driver.finish();
    EXPECT_EQ(f.output.size(), size);
}

// The size belongs to the page that is current when setpageformat() is called, so changing it
// after newpage() leaves the earlier page alone. Each page takes two object numbers, contents then
// page, which puts the pages at 6, 8 and 10.
TEST(PdfDocument, EveryPageKeepsItsOwnSize)
{
    PdfFixture f;
    f.driver.setpageformat(595275, 841889);
    f.driver.newpage();
    f.driver.setpageformat(841889, 595275);
    f.driver.fillrect(0, 0, 1000, 1000);
    f.driver.newpage();  // takes the last format
    f.driver.setpage(1);
    // A crop height of 100 points keeps the top of the page: the lower edge moves up to 841.889 -
    // 100 = 741.889. The box keeps the full page height, so its upper edge is 741.889 + 841.889 =
    // 1583.778.
    f.driver.setcropheight(100000);
    f.driver.finish();
    EXPECT_TRUE(contains(object_text(f.output, 6), "/MediaBox [ 0.000 0.000 595.275 841.889 ]"));
    EXPECT_TRUE(contains(object_text(f.output, 6), "/CropBox [ 0.000 741.889 595.275 1583.778 ]"));
    EXPECT_TRUE(contains(object_text(f.output, 8), "/MediaBox [ 0.000 0.000 841.889 595.275 ]"));
    EXPECT_TRUE(contains(object_text(f.output, 10), "/MediaBox [ 0.000 0.000 841.889 595.275 ]"));
}

// startdocument() moves the base for page numbers. Two pages exist before it, so setpage(1)
// afterwards selects the third page of the file. A number outside the current part clears the
// current page instead of being clamped to the nearest one.
TEST(PdfDocument, PagesOfALaterDocumentPartCountFromOne)
{
    PdfFixture f;
    f.driver.newpage();
    f.driver.startdocument();
    f.driver.newpage();
    TPDFContentPage* third = f.driver.CurrentPage();
    f.driver.newpage();
    f.driver.setpage(1);
    EXPECT_EQ(f.driver.CurrentPage(), third);
    // The part has two pages; 3 does not fall back to counting from the start of the file.
    f.driver.setpage(3);
    EXPECT_EQ(f.driver.CurrentPage(), nullptr);
    f.driver.setpage(-5);
    EXPECT_EQ(f.driver.CurrentPage(), nullptr);
}

// The part of the key after the prefix becomes the entry name, whatever its case. Known names get
// their standard spelling, such as CreationDate; others get one capital, so XY turns into Xy.
// Trapped is written as a name, dates get "D:" and "Z", and parentheses and backslashes in strings
// are escaped.
TEST(PdfDocument, InformationDictionaryEntries)
{
    PdfFixture f;
    struct Case {
        const char* key;
        const char* value;
        const char* entry;  // null: no entry
    } cases[] = {
        {"PDF_INFO_title", "A&B", "/Title (A&B)"},
        {"PDF_INFO_XY", "v", "/Xy (v)"},
        {"PDF_INFO_COMPANY", "Orvanel", "/Company (Orvanel)"},
        {"PDF_INFO_TRAPPED", "true", "/Trapped /True"},
        {"PDF_INFO_CREATIONDATE", "20240102030405", "/CreationDate (D:20240102030405Z)"},
        {"PDF_INFO_MODDATE", "2024", "/ModDate (D:2024Z)"},
        {"PDF_INFO_SUBJECT", "a (b) \\", "/Subject (a \\(b\\) \\\\)"},
        // Not ASCII: UTF-16BE with a byte-order mark.
        {"PDF_INFO_AUTHOR",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         nullptr},
    };
    for (const Case& c : cases)
        f.driver.setproperty(c.key, c.value);
    // A name of a single letter is not accepted, neither here nor for the catalog below.
    f.driver.setproperty("PDF_INFO_X", "ignored");
    f.driver.setproperty("PDF_ROOTINFO_LANG", "de-DE");
    // What the document keeps in its catalog cannot be replaced.
    f.driver.setproperty("PDF_ROOTINFO_PAGES", "x");
    f.driver.setproperty("PDF_ROOTINFO_TYPE", "x");
    f.driver.setproperty("PDF_ROOTINFO_METADATA", "x");
    f.driver.setproperty("PDF_ROOTINFO_X", "x");
    f.driver.finish();
    const std::string info = object_text(f.output, 3);
    // The author has no entry in the table because its bytes include zeros, which a C string
    // cannot hold; it is checked separately below.
    for (const Case& c : cases) {
        if (c.entry) {
            EXPECT_TRUE(contains(info, c.entry)) << c.key << "\n" << info;
        }
    }
    // Each letter takes two bytes after the mark FE FF, so "G" is 00 47. The length must come from
    // sizeof, less the closing zero, since the string constructor would otherwise stop at the
    // first zero byte.
    const char author[] = "/Author (\xFE\xFF\0G\0r\0\xFC\0\xDF\0e)";
    EXPECT_TRUE(contains(info, std::string(author, sizeof author - 1))) << info;
    EXPECT_FALSE(contains(info, "ignored"));
    EXPECT_FALSE(contains(info, "/X "));
    const std::string catalog = object_text(f.output, 1);
    EXPECT_TRUE(contains(catalog, "/Lang (de-DE)"));
    EXPECT_TRUE(contains(catalog, "/Pages 2 0 R"));
    EXPECT_TRUE(contains(catalog, "/Type /Catalog"));
    // All four rejected values were "x", so one search for "(x)" covers them.
    EXPECT_FALSE(contains(catalog, "(x)"));
}

// PDF/A adds the colour profile, output intent and XMP packet as objects 3 to 5, so the
// information dictionary moves from 3 to 6 and the page from 6 to 9.
TEST(PdfDocument, PdfaFileCarriesOutputIntentXmpAndContentIdentifier)
{
    PdfFixture f(true);
    f.driver.setproperty("PDF_INFO_TITLE", "A&B <x>");
    f.driver.setproperty("PDF_INFO_AUTHOR", "Author");
    f.driver.setproperty("PDF_INFO_SUBJECT", "Subject");
    f.driver.setproperty("PDF_INFO_KEYWORDS", "Keywords");
    f.driver.setproperty("PDF_INFO_CREATOR", "Creator");
    f.driver.setproperty("PDF_INFO_CREATIONDATE", "20240102030405");
    f.driver.setproperty("PDF_INFO_MODDATE", "2024");
    f.driver.setproperty("XMP_METADATA", "a");
    // A second XMP_METADATA value is appended on a new line and does not replace the first.
    f.driver.setproperty("XMP_METADATA", "b");
    f.driver.setfillcolor(0, 128, 255);
    f.driver.fillrect(0, 0, 10000, 10000);
    f.driver.finish();
    const std::string& file = f.output;
    // Four bytes above 127 in a comment tell transfer programs that the file is binary.
    EXPECT_EQ(file.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    EXPECT_TRUE(f.driver.Errors().empty());
    EXPECT_TRUE(f.driver.Document().ClaimedPDFA());

    EXPECT_TRUE(contains(object_text(file, 1), "/OutputIntents [ 4 0 R ]"));
    EXPECT_TRUE(contains(object_text(file, 1), "/Metadata 5 0 R"));
    const std::string profile = object_text(file, 3);
    EXPECT_TRUE(contains(profile, "/N 3"));
    EXPECT_TRUE(contains(profile, "/Alternate /DeviceRGB"));
    EXPECT_TRUE(contains(profile, "/Filter [ /FlateDecode ]"));
    const std::string intent = object_text(file, 4);
    EXPECT_TRUE(contains(intent, "/S /GTS_PDFA1"));
    EXPECT_TRUE(contains(intent, "/DestOutputProfile 3 0 R"));
    EXPECT_TRUE(contains(intent, "/Info (sRGB IEC61966-2.1)"));
    EXPECT_TRUE(contains(object_text(file, 6), "/Producer (Marlisk PDF 2.0)"));
    EXPECT_TRUE(contains(object_text(file, 9), "/Contents 8 0 R"));

    const std::string xmp = object_text(file, 5);
    EXPECT_TRUE(contains(xmp, "/Subtype /XML"));
    // PDF/A-1 wants the metadata readable without decoding, so this stream must stay uncompressed
    // while the profile is deflated.
    EXPECT_FALSE(contains(xmp, "/Filter"));
    EXPECT_TRUE(contains(xmp, "<pdfaid:part>1</pdfaid:part>\n   <pdfaid:conformance>B</pdfaid:conformance>"));
    EXPECT_TRUE(contains(xmp, "</rdf:Description>\n\na\nb\n"));
    EXPECT_TRUE(contains(xmp, "<rdf:li xml:lang=\"x-default\">A&amp;B &lt;x&gt;</rdf:li>"));
    // A full 14-digit date is turned into the ISO form; the bare year is passed on as it is.
    EXPECT_TRUE(contains(xmp, "<xmp:CreateDate>2024-01-02T03:04:05Z</xmp:CreateDate>"));
    EXPECT_TRUE(contains(xmp, "<xmp:ModifyDate>2024</xmp:ModifyDate>"));
    // The order of the information table.
    const std::vector<size_t> order = positions(xmp,
                                                {"<pdf:Keywords>", "<xmp:CreateDate>", "<xmp:CreatorTool>",
                                                 "<dc:creator>", "<xmp:ModifyDate>", "<dc:description>", "<dc:title>",
                                                 "<pdf:Producer>"});
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(contains(xmp, "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>\n\nendstream"));

    // The identifier comes from the content: the same content gives the same
    // one, other content another.
    const std::regex idPattern("/ID \\[<([0-9A-F]{32})><([0-9A-F]{32})>\\]");
    std::smatch match;
    // Fatal, because the groups read next exist only after a match.
    ASSERT_TRUE(std::regex_search(file, match, idPattern));
    // Both halves are equal in a file that has not been updated since it was first written.
    EXPECT_EQ(match[1], match[2]);
    // Builds a whole document that differs in its gray value alone. If no identifier were found
    // the result would be empty for both values, and the EXPECT_NE below would fail.
    auto identifier = [&](int gray) {
        PdfFixture g(true);
        g.driver.setfillcolorgray(gray);
        g.driver.fillrect(0, 0, 10000, 10000);
        g.driver.finish();
        std::smatch m;
        return std::regex_search(g.output, m, idPattern) ? m[1].str() : std::string();
    };
    EXPECT_EQ(identifier(10), identifier(10));
    EXPECT_NE(identifier(10), identifier(11));
}

// Each font that is not embedded is reported once under code 461, then a closing 460 says that
// conformance is given up. The claim in the XMP packet depends on this outcome, so the fonts have
// to be checked before the packet is completed.
TEST(PdfDocument, PdfaWithABuiltInFontReportsAndClaimsNothing)
{
    // Static, so that the reporter lambda can reach it without a capture. It outlives the test,
    // hence the clear() in case the test runs again in the same process.
    static std::vector<std::string> reports;
    reports.clear();
    set_error_reporter([](TPRTDocument*, int code, const std::string& message, bool flag) {
        reports.push_back(std::to_string(code) + (flag ? "! " : " ") + message);
    });
    PdfFixture f(true);
    f.driver.setfont("Helvetica", 400, false, 12, "");
    f.driver.drawtext(72000, 72000, uwstring(u"Text"));
    f.driver.setfont("Times", 700, false, 12, "");
    f.driver.drawtext(72000, 92000, uwstring(u"Text"));
    f.driver.finish();
    // Taken out before the first assertion that can leave the test, so that later tests do not
    // report into this list.
    set_error_reporter(nullptr);

    ASSERT_EQ(reports.size(), 3u);
    // Sorts just the two font reports; the summary has to come last by itself.
    std::sort(reports.begin(), reports.begin() + 2);  // the font order is the dictionary's
    EXPECT_EQ(reports[0], "461! Font 'Helvetica' not embedded!");
    EXPECT_EQ(reports[1], "461! Font 'Times-Bold' not embedded!");
    EXPECT_EQ(reports[2], "460 PDF/A creation failed due to configuration errors");
    EXPECT_EQ(f.driver.Errors().size(), 3u);
    EXPECT_FALSE(f.driver.Document().ClaimedPDFA());
    // The file is complete but does not claim conformance.
    EXPECT_EQ(f.output.substr(f.output.size() - 6), "%%EOF\n");
    EXPECT_TRUE(contains(f.output, "<?xpacket end=\"r\"?>"));
    EXPECT_FALSE(contains(f.output, "pdfaid"));
}

// The packet is laid down when the driver starts in PDF/A mode and stays when the mode is switched
// off, but without the "pdfaid" entries. Header comment and identifier follow the setting in force
// at the end.
TEST(PdfDocument, SwitchingPdfaOffKeepsACompletePacketWithoutAClaim)
{
    PdfFixture f(true);
    f.driver.setproperty("pdfa", "false");
    f.driver.finish();
    EXPECT_EQ(f.output.substr(0, 10), "%PDF-1.4\n1");
    EXPECT_FALSE(contains(f.output, "pdfaid"));
    EXPECT_TRUE(contains(f.output, "<?xpacket end=\"r\"?>"));
    EXPECT_FALSE(contains(f.output, "/ID"));
    EXPECT_TRUE(f.driver.Errors().empty());

    // Switched on later: binary comment, identifier and checks, but nothing
    // to claim conformance with.
    PdfFixture g(false);
    // Property name and value are both accepted in capitals.
    g.driver.setproperty("PDFA", "TRUE");
    g.driver.finish();
    EXPECT_EQ(g.output.substr(0, 10), "%PDF-1.4\n%");
    EXPECT_TRUE(contains(g.output, "/ID [<"));
    EXPECT_FALSE(g.driver.Document().ClaimedPDFA());
}

// Three levels are open at the end: savestate(), the clip and the text block. finish() closes them
// innermost first, so the stream ends in "ET Q", "Q", "Q"; leaving one out would give unbalanced
// contents.
TEST(PdfDocument, OpenLevelsAreClosedWhenTheFileIsWritten)
{
    PdfFixture f;
    f.driver.setfont("Courier", 400, false, 10, "");
    f.driver.savestate();
    f.driver.cliprect(0, 0, 1000, 1000);
    f.driver.drawtext(0, 100000, uwstring(u"open"));
    TPDFContentPage* page = f.driver.CurrentPage();
    f.driver.finish();
    auto* stream = dynamic_cast<TPDFStream*>(page->Contents()->Resolve());
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsEncoded());
    // The page contents are deflated by finish(), so the operators can be read only after
    // inflating.
    std::string raw = inflate_bytes(stream->Data());
    // With fewer than nine bytes the subtraction below would wrap around and substr() would throw.
    ASSERT_GE(raw.size(), 9u);
    EXPECT_EQ(raw.substr(raw.size() - 9), "ET Q\nQ\nQ\n");
}

// Plain ASCII is kept as it is, anything else becomes UTF-16BE after FE FF. U+1F600 needs a
// surrogate pair: less 0x10000 it is 0xF600, whose upper bits give D83D and lower ten bits DE00.
// In the control character case the length 7 takes in the literal's closing zero, which is dropped
// just like \x01.
TEST(PdfDocument, TextStringsAndXmpValues)
{
    EXPECT_EQ(pdf_text_string_bytes("Plain text\t1"), "Plain text\t1");
    EXPECT_EQ(pdf_text_string_bytes("\xE2\x82\xAC"), std::string("\xFE\xFF\x20\xAC", 4));
    EXPECT_EQ(pdf_text_string_bytes("\xF0\x9F\x98\x80"), std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6));
    EXPECT_EQ(xmp_escape("a\"&'<>"), "a&quot;&amp;&apos;&lt;&gt;");
    // Control characters that XML forbids are dropped; broken UTF-8 becomes U+FFFD.
    EXPECT_EQ(xmp_escape(std::string("a\x01"
                                     "b\tc\xFF",
                                     7)),
              "ab\tc\xEF\xBF\xBD");
    // Just 14 characters that are all digits are converted. Thirteen digits, or thirteen and a
    // letter, come back unchanged.
    EXPECT_EQ(xmp_date("20241231235959"), "2024-12-31T23:59:59Z");
    EXPECT_EQ(xmp_date("2024123123595"), "2024123123595");
    EXPECT_EQ(xmp_date("2024123123595x"), "2024123123595x");
    // RFC 1321 test values.
    auto hex = [](const std::string& bytes) {
        std::string out;
        char buf[3];
        // Unsigned, since a negative char would be widened and print as more than the two digits
        // the buffer holds.
        for (unsigned char b : bytes) {
            std::snprintf(buf, sizeof buf, "%02x", b);
            out += buf;
        }
        return out;
    };
    EXPECT_EQ(hex(md5_digest("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex(md5_digest("abc")), "900150983cd24fb0d6963f7d28e17f72");
    // 80 bytes, more than one 64-byte MD5 block, so the step from block to block is covered as
    // well.
    EXPECT_EQ(hex(md5_digest("12345678901234567890123456789012345678901234567890123456789012345678901234567890")),
              "57edf4a22be3c955ac49da2e2107b67a");
}

}  // namespace
