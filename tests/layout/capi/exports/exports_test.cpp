// The exports' own logic, with test documents in place of the document
// classes: handles and their errors, the error state the exports keep or
// clear, text cut into pieces, the parse exports, output to buffers and
// files, queries and what happens to exceptions.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/exports_document.h"
#include "api/printmanager.h"
#include "core/icuservices.h"
#include "drivers/driverfactory.h"
#include "exportdocument.h"
#include "formatting/layoutxmldoc.h"
#include "formatting/reportdoc.h"
#include "ovlayout_api.h"

namespace fs = std::filesystem;

namespace {

// The pointers don't own the documents. A document that is destroyed or replaced leaves its entry
// here dangling, so a test may only follow entries whose document still lives.
std::vector<TExportTestDocument*> g_made;
// When set, the next document made reports its deletion here.
bool* g_nextDestroyed = nullptr;

// Layout-XML documents for "" and "XML"; report-markup documents for every
// format the driver factory knows, with a renderer for PGX.
TPRTDocument* test_document_maker(const std::string& format, bool& formatKnown)
{
    // An empty format or "XML" in either case means layout XML. Any other name has to be one the
    // driver factory knows: "pdf/a-1B" passes, while "PDF 1.4" yields driverNone and so no
    // document.
    const bool layoutXml = format.empty() || ascii_equal_nocase(format, "XML");
    formatKnown = layoutXml || output_driver_kind(format) != driverNone;
    if (!formatKnown)
        return nullptr;
    // Ownership goes to the caller with the returned pointer. Every format other than the
    // layout-XML ones gives a report document.
    auto* document = new TExportTestDocument(!layoutXml);
    if (ascii_equal_nocase(format, "PGX")) {
        bool accepted = false;
        // The renderer writes into the document's own output buffer, which is where the PGX test
        // looks for the replayed lines. Only PGX gets a renderer, so documents of the other
        // formats have no driver to replay onto.
        document->renderer = std::make_unique<TPRTRenderer>(document, format, document->OutputBuffer(), accepted);
    }
    document->destroyed = g_nextDestroyed;
    // The flag serves one document only. Left set, it would also be handed to the next document
    // made, and that one's deletion would look like the first one's.
    g_nextDestroyed = nullptr;
    g_made.push_back(document);
    return document;
}

// Runs each test against the real exports with recording documents behind them. The library keeps
// its state between calls, so the fixture clears documents, last error and error list before and
// after each test. Tests then drive the lyt_ functions and read what reached the document from its
// `calls`.
class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_document_maker(test_document_maker);
        lyt_reset();
        // lyt_reset leaves the global error list alone. Reading the list under handle 0 empties
        // it, so this read is what stops entries of an earlier test from showing up in this one.
        lyt_getproperty(0, "ERRORLIST");
        g_made.clear();
    }
    void TearDown() override
    {
        // The reset deletes the documents a test left behind, after the test's local variables
        // have gone. A flag given to `destroyed` must therefore belong to a document that dies
        // within the test body, or the deletion would write to a dead variable.
        lyt_reset();
        lyt_getproperty(0, "ERRORLIST");
        set_document_maker(nullptr);
        g_made.clear();
    }

    // A new document and the test object behind it.
    TExportTestDocument& Create(const char* id, const char* format, lyt_dochandle* handle = nullptr)
    {
        const lyt_dochandle h = lyt_doc_create(id, format);
        EXPECT_NE(h, 0u);
        if (handle)
            *handle = h;
        // The maker appends to g_made while lyt_doc_create runs, so the last entry is the document
        // just made. The reference holds until that document is destroyed or its id is used again.
        return *g_made.back();
    }

    // The status the last call left (through an export that keeps it).
    static int Status() { return lyt_clearimages(); }
    static std::string Error() { return lyt_geterror(); }
    // Each call drains the global list, so a second call shows only what was recorded since. A
    // test that checks the same entries twice has to keep the string.
    static std::string ErrorList() { return lyt_getproperty(0, "ERRORLIST"); }
};

using Calls = std::vector<std::string>;

}  // namespace

// --- Documents: creation, ids, handles ----------------------------------------

TEST_F(ExportsTest, OutputFormatChoosesTheDocumentKind)
{
    const struct {
        const char* format;
        bool made;
        bool report;
    } cases[] = {
        {"", true, false},   {"XML", true, false},  {"xml", true, false},
        {"pgx", true, true}, {"PDF", true, true},   {"pdf/a-1B", true, true},
        {"PS", true, true},  {"BMP", false, false}, {"PDF 1.4", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // Every round uses the id "doc" again, which deletes the document of the round before.
        // Emptying the list drops that stale pointer and lets the size check count this round
        // alone.
        g_made.clear();
        const lyt_dochandle h = lyt_doc_create("doc", c.format);
        EXPECT_EQ(h != 0, c.made);
        if (c.made) {
            ASSERT_EQ(g_made.size(), 1u);
            EXPECT_EQ(g_made[0]->IsReport(), c.report);
            // A handle has to differ from 0, the failure value, and also from the value -1 takes
            // as an unsigned 32-bit number.
            EXPECT_NE(h, 0xFFFFFFFFu);
        } else {
            EXPECT_TRUE(g_made.empty());
            EXPECT_EQ(Status(), LYT_ERR_UNKNOWN_FORMAT);
            EXPECT_EQ(Error(), std::string("unknown output format: ") + c.format);
        }
    }
    // Null texts count as empty: a layout-XML document under the empty id.
    EXPECT_NE(lyt_doc_create(nullptr, nullptr), 0u);
    EXPECT_NE(lyt_doc_find(""), 0u);
}

TEST_F(ExportsTest, TheLibrarysOwnDocumentClasses)
{
    // Removes the fixture's maker so that the library builds its real classes. The handles are
    // then resolved through the print manager, since g_made sees nothing of these documents.
    set_document_maker(nullptr);
    const lyt_dochandle report = lyt_doc_create("ovdoc", "pgx");
    const lyt_dochandle xml = lyt_doc_create("layout", "");
    EXPECT_NE(dynamic_cast<TPRTRDRDocument*>(print_manager().DocumentFromHandle(report)), nullptr);
    EXPECT_NE(dynamic_cast<TPRTXMLDocument*>(print_manager().DocumentFromHandle(xml)), nullptr);
    // PostScript is a report format with its own driver.
    std::string sink;
    ASSERT_NE(create_output_driver("PS", nullptr, sink), nullptr);
    const lyt_dochandle ps = lyt_doc_create("ps", "PS");
    ASSERT_NE(ps, 0u);
    EXPECT_NE(dynamic_cast<TPRTRDRDocument*>(print_manager().DocumentFromHandle(ps)), nullptr);
}

TEST_F(ExportsTest, SecondDocumentUnderAnIdReplacesTheFirst)
{
    bool firstGone = false;
    lyt_dochandle first = 0, second = 0;
    Create("ovdoc", "PGX", &first).destroyed = &firstGone;
    // Ids are matched without regard to case, so "OVDOC" replaces "ovdoc". The refusal is set up
    // only to provoke an error further down whose entry shows the id.
    Create("OVDOC", "PGX", &second).refused = {"NOSUCH"};
    EXPECT_TRUE(firstGone);
    EXPECT_NE(first, second);
    EXPECT_EQ(lyt_doc_find("OvDoc"), second);
    // The old handle now names nothing.
    EXPECT_EQ(lyt_doc_destroy(first), LYT_ERR_GENERAL);
    // Destroying through a dead handle gives the general error with this lower-case text. The
    // other exports answer LYT_ERR_INVALID_DOCUMENT with "Invalid Document handle", so the two
    // checks can't be exchanged.
    EXPECT_EQ(Error(), "invalid document handle");
    EXPECT_EQ(lyt_doc_setencoding(first, "UTF-8"), LYT_ERR_INVALID_DOCUMENT);
    // Errors of the new one carry the id in the letter case of its creation.
    EXPECT_EQ(lyt_rpt_startelement(second, "NOSUCH"), LYT_ERR_UNKNOWN_ELEMENT);
    EXPECT_NE(ErrorList().find("443 [OVDOC] Unknown element: NOSUCH\n"), std::string::npos);
}

TEST_F(ExportsTest, DestroyDeletesTheDocumentAndItsHandleDies)
{
    bool gone = false;
    lyt_dochandle h = 0;
    Create("a", "PGX", &h).destroyed = &gone;
    EXPECT_EQ(lyt_doc_destroy(h), 0);
    EXPECT_TRUE(gone);
    EXPECT_EQ(lyt_doc_find("a"), 0u);
    EXPECT_EQ(lyt_doc_destroy(h), LYT_ERR_GENERAL);
    EXPECT_EQ(lyt_doc_finish(h), LYT_ERR_INVALID_DOCUMENT);
    EXPECT_EQ(Error(), "Invalid Document handle");
}

TEST_F(ExportsTest, KeepingExportsAnswerWithTheLastFailure)
{
    lyt_dochandle h = 0;
    Create("ovdoc", "PGX", &h);
    // Puts a failure into the library's state on purpose. The calls after it that keep the state
    // return this old code although they do their own work: destroying `other` succeeds and still
    // answers LYT_ERR_INVALID_DOCUMENT. Without a failure first, a kept state and a fresh 0 would
    // look alike.
    EXPECT_EQ(lyt_doc_finish(0), LYT_ERR_INVALID_DOCUMENT);
    EXPECT_EQ(lyt_clearimages(), LYT_ERR_INVALID_DOCUMENT);
    // Creating and destroying keep the state too.
    lyt_dochandle other = lyt_doc_create("other", "XML");
    EXPECT_NE(other, 0u);
    EXPECT_EQ(lyt_doc_destroy(other), LYT_ERR_INVALID_DOCUMENT);
    EXPECT_EQ(lyt_doc_appendpgx(h, "V 1.0\n"), LYT_ERR_INVALID_DOCUMENT);
    // Setting the encoding belongs to the exports that start with a clean state. Its 0 replaces
    // the old failure, which the next keeping call confirms.
    EXPECT_EQ(lyt_doc_setencoding(h, "UTF-8"), 0);
    EXPECT_EQ(lyt_clearimages(), 0);
}

// --- Element calls -------------------------------------------------------------

TEST_F(ExportsTest, ElementCallsBeginOnceAndReportRefusals)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "PGX", &h);
    doc.refused = {"NOSUCH"};
    EXPECT_EQ(lyt_rpt_startelement(h, "BLOCK"), 0);
    EXPECT_EQ(lyt_rpt_setattribute(h, "FONT", "Arial"), 0);
    EXPECT_EQ(lyt_rpt_startelement(h, "B"), 0);
    EXPECT_EQ(lyt_rpt_endelement(h, "B"), 0);
    EXPECT_EQ(lyt_rpt_startelement(h, "NOSUCH"), LYT_ERR_UNKNOWN_ELEMENT);
    EXPECT_EQ(Error(), "Unknown element: NOSUCH");
    EXPECT_EQ(lyt_rpt_endelement(h, "nosuch"), LYT_ERR_UNKNOWN_ELEMENT);
    EXPECT_EQ(Error(), "Unknown element: nosuch");
    // The test document answers attribute calls with this number, and the export turns it into
    // status and message: 440 reports the attribute as unknown, 441 reports its value as bad. The
    // message names the attribute in both cases, never the value.
    doc.attributeStatus = 440;
    EXPECT_EQ(lyt_rpt_setattribute(h, "COLOUR", "red"), LYT_ERR_UNKNOWN_ATTRIBUTE);
    EXPECT_EQ(Error(), "unknown attribute: COLOUR");
    doc.attributeStatus = 441;
    EXPECT_EQ(lyt_rpt_setattribute(h, "FONT_STYLE", "wavy"), LYT_ERR_BAD_ATTRIBUTE_VALUE);
    EXPECT_EQ(Error(), "bad attribute value: FONT_STYLE");
    // "begin" comes once, before the first element, however many follow. Refused calls are
    // recorded too, with the name in the caller's letter case, which shows that the document does
    // the refusing and not the export.
    EXPECT_EQ(doc.calls,
              (Calls{"begin", "start BLOCK", "attr FONT=Arial", "start B", "end B", "start NOSUCH", "end nosuch",
                     "attr COLOUR=red", "attr FONT_STYLE=wavy"}));
    // An entry consists of the code, the id in brackets and the message, oldest first. Successful
    // calls in between add nothing.
    EXPECT_EQ(ErrorList(),
              "443 [ovdoc] Unknown element: NOSUCH\n443 [ovdoc] Unknown element: nosuch\n"
              "440 [ovdoc] unknown attribute: COLOUR\n441 [ovdoc] bad attribute value: FONT_STYLE\n");
}

// The text before a feed is sent even when it is empty, then the feed as a piece of its own; a
// remainder after the last feed is sent only if it has characters. "text\n\n" thus gives "text",
// "\n", "", "\n" and no fifth piece. Unlike element calls, printing text causes no "begin".
TEST_F(ExportsTest, PrintedTextIsCutAtLineAndFormFeeds)
{
    const struct {
        const char* text;
        Calls pieces;
    } cases[] = {
        {"Hello", {"chars Hello"}},
        {"one\ntwo", {"chars one", "chars \n", "chars two"}},
        {"text\n\n", {"chars text", "chars \n", "chars ", "chars \n"}},
        {"a\f\nb", {"chars a", "chars \f", "chars ", "chars \n", "chars b"}},
        {"\n", {"chars ", "chars \n"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        lyt_dochandle h = 0;
        // The same id in every round replaces and deletes the document of the round before, so
        // each case starts with an empty call record.
        TExportTestDocument& doc = Create("ovdoc", "PGX", &h);
        EXPECT_EQ(lyt_rpt_printtext(h, c.text), 0);
        EXPECT_EQ(doc.calls, c.pieces);
        doc.calls.clear();
        // The UTF-16 form gives the same pieces.
        const std::u16string wide(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(lyt_rpt_printtextw(h, wide.c_str()), 0);
        EXPECT_EQ(doc.calls, c.pieces);
    }
}

TEST_F(ExportsTest, PrintedTextIsDecodedFromTheDocumentEncoding)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "PGX", &h);
    EXPECT_EQ(lyt_rpt_printtext(h, "caf\xE9"), 0);  // ISO-8859-1 until told otherwise
    EXPECT_EQ(lyt_doc_setencoding(h, "UTF-8"), 0);
    EXPECT_EQ(lyt_rpt_printtext(h, "M\xC3\xBCller"), 0);
    EXPECT_EQ(lyt_rpt_printtextw(h, u"Gro\u00DF\n"), 0);  // through UTF-8 into the same decoding
    // The property is a second way to the setting that lyt_doc_setencoding changes. Byte 0x80 is
    // the euro sign in windows-1252 but a control character in ISO-8859-1 and invalid alone in
    // UTF-8, so the expected "€" proves that the new encoding is in force.
    EXPECT_EQ(lyt_setproperty(h, "encoding", "windows-1252"), 0);
    EXPECT_EQ(lyt_rpt_printtext(h, "\x80"), 0);
    EXPECT_EQ(doc.calls, (Calls{"chars café", "chars Müller", "chars Groß", "chars \n", "chars €"}));
}

TEST_F(ExportsTest, PrintXmlHandsTheMarkupToTheXmlOperations)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "PGX", &h);
    EXPECT_EQ(lyt_rpt_printxml(h, "<BLOCK align=\"center\">Hall</BLOCK>"), 0);
    EXPECT_EQ(lyt_rpt_printxmlw(h, u"<a/>"), 0);
    // The x-prefixed records mark the XML operations, a different road from the start, attr and
    // chars calls. Attribute names arrive in upper case with the element, while element names keep
    // their case: "align" becomes ALIGN but "a" stays "a". No "begin" is sent here.
    EXPECT_EQ(doc.calls, (Calls{"xstart BLOCK ALIGN=center", "xchars Hall", "xend BLOCK", "xstart a", "xend a"}));
}

TEST_F(ExportsTest, XmlSyntaxErrorsAreRecordedWithLineAndColumn)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "PGX", &h);
    const std::string text = "<BLOCK>one\n<B>two</BLOCK>";
    EXPECT_EQ(lyt_rpt_printxml(h, text.c_str()), LYT_ERR_XML_SYNTAX);
    const std::string message = Error();
    EXPECT_EQ(message.rfind("XML Parser Error: ", 0), 0u) << message;
    EXPECT_NE(message.find(" (line 2, col "), std::string::npos) << message;
    // What came before the error stays.
    EXPECT_EQ(doc.calls, (Calls{"xstart BLOCK", "xchars one ", "xstart B", "xchars two"}));
    EXPECT_NE(ErrorList().find("442 [ovdoc] XML Parser Error: "), std::string::npos);

    // Every parse export reports the same way.
    const struct {
        const char* name;
        // Lambdas without captures convert to a plain function pointer, which lets exports with
        // narrow and wide text share one table. A lambda added here must not capture, so its
        // malformed text has to be written inside it.
        int (*call)(lyt_dochandle);
    } exports[] = {
        {"lyt_rpt_printxmlw", [](lyt_dochandle d) { return lyt_rpt_printxmlw(d, u"<a>"); }},
        {"lyt_rpt_xmlprint", [](lyt_dochandle d) { return lyt_rpt_xmlprint(d, "<a></b>"); }},
        {"lyt_rpt_xmlprintw", [](lyt_dochandle d) { return lyt_rpt_xmlprintw(d, u"<a b=></a>"); }},
        {"lyt_doc_appendxml", [](lyt_dochandle d) { return lyt_doc_appendxml(d, "<document"); }},
        {"lyt_doc_appendxmlw", [](lyt_dochandle d) { return lyt_doc_appendxmlw(d, u"</x>"); }},
        {"lyt_doc_xmlappend", [](lyt_dochandle d) { return lyt_doc_xmlappend(d, "<a><b></a>"); }},
        {"lyt_doc_xmlappendw", [](lyt_dochandle d) { return lyt_doc_xmlappendw(d, u"<a>&nosuch;</a>"); }},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.call(h), LYT_ERR_XML_SYNTAX);
        EXPECT_EQ(Error().rfind("XML Parser Error: ", 0), 0u);
        EXPECT_NE(Error().find("(line 1, col "), std::string::npos);
    }
    // A well-formed text clears the error.
    EXPECT_EQ(lyt_doc_xmlappend(h, "<a/>"), 0);
}

TEST_F(ExportsTest, XmlPrintReplaysElementCallsWithTheTextInOnePiece)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "PGX", &h);
    // A is refused and the call still returns 0. This road also sends each attribute as a call of
    // its own, where lyt_rpt_printxml hands them over together with the element.
    doc.refused = {"A"};  // refusals are not reported on this road
    EXPECT_EQ(lyt_rpt_xmlprint(h, "<A b=\"1\">x\ny</A>"), 0);
    // (The input preparation folds the line into a blank.)
    EXPECT_EQ(doc.calls, (Calls{"begin", "start A", "attr B=1", "chars x y", "end A"}));
    // Without an encoding of its own the document's text is read as ISO-8859-1.
    doc.calls.clear();
    EXPECT_EQ(lyt_doc_setencoding(h, ""), 0);
    EXPECT_EQ(lyt_rpt_xmlprint(h, "<C>\xE9</C>"), 0);
    // There is no second "begin", although the record was cleared: the document had already begun
    // with the first text.
    EXPECT_EQ(doc.calls, (Calls{"start C", "chars é", "end C"}));
}

TEST_F(ExportsTest, XmlAppendDecodesWithTheDocumentEncoding)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "XML", &h);
    EXPECT_EQ(lyt_doc_setencoding(h, "UTF-8"), 0);
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows; written together, \x9Fe would be read as one escape.
    EXPECT_EQ(lyt_doc_xmlappend(h,
                                "<FIELD NAME=\"n\">Gr\xC3\xBC\xC3\x9F"
                                "e</FIELD>"),
              0);
    EXPECT_EQ(lyt_doc_xmlappendw(h, u"<B/>"), 0);
    EXPECT_EQ(doc.calls,
              (Calls{"begin", "start FIELD", "attr NAME=n", "chars Grüße", "end FIELD", "start B", "end B"}));
}

TEST_F(ExportsTest, AppendXmlParsesUnderTheEnglishLocale)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "PGX", &h);
    std::string seen;
    // The hook samples the locale while the parse is running, the only moment at which the switch
    // to English can be seen. After the call the caller's locale is back.
    doc.onXmlStart = [&](const std::string&) { seen = library_locale()->getName(); };
    ASSERT_EQ(lyt_setlocale("de_DE"), 0);
    EXPECT_EQ(lyt_doc_appendxml(h, "<document/>"), 0);
    EXPECT_EQ(seen, "en_GB");
    EXPECT_STREQ(library_locale()->getName(), "de_DE");
    EXPECT_EQ(lyt_doc_appendxml(0, "<document/>"), LYT_ERR_INVALID_DOCUMENT);
    EXPECT_STREQ(library_locale()->getName(), "de_DE");
    // The locale belongs to the library and not to a document, so it is set back here for the
    // tests that follow.
    lyt_setlocale("en_GB");
}

// --- Output ---------------------------------------------------------------------

TEST_F(ExportsTest, OutputToTheCallersBufferInTwoCalls)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "XML", &h);
    doc.layoutText = "0123456789";
    // The first call of the pair passes no buffer and learns the size needed, 10 bytes for this
    // text. The second call passes a buffer with at least that size. A missing size pointer counts
    // as too small as well.
    int size = 0;
    EXPECT_EQ(lyt_doc_output2buf(h, nullptr, &size), LYT_BUFFER_TOO_SMALL);
    EXPECT_EQ(Error(), "BUFFER_TOO_SMALL");
    EXPECT_EQ(size, 10);
    EXPECT_EQ(ErrorList(), "");  // -1001 never enters the list

    char buffer[16];
    // The filler makes untouched bytes visible. After the exact fit the eleventh byte is still
    // '#', which shows that no terminator was written, so callers have to go by the size and not
    // by string functions.
    std::memset(buffer, '#', sizeof buffer);
    int smaller = 9;
    EXPECT_EQ(lyt_doc_output2buf(h, buffer, &smaller), LYT_BUFFER_TOO_SMALL);
    EXPECT_EQ(smaller, 10);
    EXPECT_EQ(buffer[0], '#');  // a too small buffer receives nothing
    int exact = 10;
    EXPECT_EQ(lyt_doc_output2buf(h, buffer, &exact), 0);
    EXPECT_EQ(exact, 10);
    EXPECT_EQ(std::string(buffer, 11), "0123456789#");  // no NUL added
    int larger = 16;
    EXPECT_EQ(lyt_doc_output2buf(h, buffer, &larger), 0);
    EXPECT_EQ(larger, 16);  // left as passed in
    EXPECT_EQ(lyt_doc_output2buf(h, buffer, nullptr), LYT_BUFFER_TOO_SMALL);
    // Five output calls have gone by and the layout ran once; later calls reuse its result. The
    // output target is null again because it is set only for the length of a call.
    EXPECT_EQ(doc.layoutRuns, 1);
    EXPECT_EQ(doc.OutputTarget(), nullptr);

    EXPECT_STREQ(lyt_doc_getbuf(h), "0123456789");
    lyt_dochandle e = 0;
    Create("empty", "XML", &e).layoutText.clear();
    // For an empty result the null pointer is no failure: the status stays 0. The same empty
    // result fits into a buffer of size 0.
    EXPECT_EQ(lyt_doc_getbuf(e), nullptr);
    EXPECT_EQ(Status(), 0);
    int zero = 0;
    EXPECT_EQ(lyt_doc_output2buf(e, buffer, &zero), 0);
}

TEST_F(ExportsTest, OutputToAFileAsNamedAndItsFailure)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("ovl-exports-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "XML", &h);
    const std::string target = (folder / "$HOME report.txt").string();  // names are not expanded
    EXPECT_EQ(lyt_doc_output2file(h, target.c_str()), 0);
    std::ifstream in(target, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "laid out");
    EXPECT_EQ(doc.OutputTarget(), nullptr);

    // The folder "missing" is never created, so the file can't be opened. The message quotes the
    // full name as it was passed in.
    const std::string unwritable = (folder / "missing" / "report.txt").string();
    EXPECT_EQ(lyt_doc_output2file(h, unwritable.c_str()), LYT_ERR_OUTPUT);
    EXPECT_EQ(Error(), "Output to \"" + unwritable + "\" failed");
    EXPECT_EQ(doc.OutputTarget(), nullptr);

    // A relative name is relative to the current folder (which has no
    // "data" folder here).
    const fs::path before = fs::current_path();
    // The current folder counts for the whole process. The checks up to its restoring are EXPECTs,
    // which carry on after a failure, so that the old folder is put back in any case.
    fs::current_path(folder);
    EXPECT_EQ(lyt_doc_output2file(h, "out.pdf"), 0) << Error();
    // Blanks around the name are cut off: " out2.pdf " ends up as "out2.pdf".
    EXPECT_EQ(lyt_doc_output2file(h, " out2.pdf "), 0) << Error();
    fs::current_path(before);
    EXPECT_TRUE(fs::is_regular_file(folder / "out.pdf"));
    EXPECT_TRUE(fs::is_regular_file(folder / "out2.pdf"));
    EXPECT_FALSE(fs::exists(folder / "data"));
    fs::remove_all(folder);
}

// A font the configuration names but that cannot be used (a damaged file)
// is not replaced by the default font without a word: the error list says
// which file and why.
TEST_F(ExportsTest, RefusedFontsAreReportedInTheErrorList)
{
    const fs::path folder = fs::temp_directory_path() / ("ovl-fonts-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string cut = (folder / "cut.ttf").string();
    {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        // Only the first 4000 bytes of a real font are copied, so its start looks right but the
        // rest is missing. If the system font isn't installed, the string keeps its 4000 zero
        // bytes, which are no usable font either.
        std::string head(4000, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(cut, std::ios::binary) << head;
    }
    const std::string config = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><fonts><font name=\"Cut\" filename=\"" + cut +
        "\" encoding=\"Identity-H\" embedded=\"true\"/></fonts>";
    EXPECT_EQ(lyt_setfontconfig(config.c_str()), LYT_ERR_FONT_REFUSED);
    EXPECT_EQ(Error().rfind("Font file refused: " + cut + ": ", 0), 0u) << Error();
    // Kept in a variable because reading empties the list and the text is needed for the check and
    // for its failure message. The entry carries OVLAYOUT and no document id, as the font
    // configuration is set without a document.
    const std::string list = ErrorList();
    EXPECT_EQ(list.rfind("452 [OVLAYOUT] Font file refused: " + cut + ": ", 0), 0u) << list;
    fs::remove_all(folder);
}

// --- Properties and queries -------------------------------------------------------

TEST_F(ExportsTest, DocumentAndGlobalProperties)
{
    lyt_dochandle h = 0;
    Create("ovdoc", "PGX", &h);
    EXPECT_EQ(lyt_setproperty(h, "DOCNAME", "Plan"), 0);
    EXPECT_STREQ(lyt_getproperty(h, "docname"), "Plan");
    EXPECT_STREQ(lyt_getproperty(0, "DOCNAME"), "");  // not global
    EXPECT_EQ(Status(), LYT_ERR_UNKNOWN_ATTRIBUTE);
    EXPECT_STREQ(lyt_getproperty(h, "NOSUCH"), "");
    EXPECT_EQ(Error(), "unknown attribute: NOSUCH");
    // The document's own list keeps its entries; the global list empties.
    EXPECT_STREQ(lyt_getproperty(h, "ERRORLIST"), "440 [ovdoc] unknown attribute: NOSUCH\n");
    EXPECT_STREQ(lyt_getproperty(h, "ERRORLIST"), "440 [ovdoc] unknown attribute: NOSUCH\n");
    // The global list gathers the errors of every source: OVLAYOUT marks the query without a
    // document, "ovdoc" the one on the document. The document's own list holds only its own entry
    // and survives being read.
    EXPECT_EQ(ErrorList(), "440 [OVLAYOUT] unknown attribute: DOCNAME\n440 [ovdoc] unknown attribute: NOSUCH\n");
    EXPECT_EQ(ErrorList(), "");
}

TEST_F(ExportsTest, FieldQueries)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "PGX", &h);
    // The box runs from x 1000 to 6000 and from y 2000 to 3000 on page 1. The search at (6000,
    // 3000) below hits exactly its far corner, so changing these numbers moves that edge case too.
    doc.AddField("total", 1000, 2000, 5000, 1000, 1)->SetAttribute("FORMAT", "0.00");
    doc.AddField("guest", 1000, 4000, 5000, 1000, 2);
    // This name is no field; its attributes come from the registered layout figures, of which the
    // last, 350, is the used height. An empty name addresses the document's own properties
    // instead.
    doc.RegisterLayoutInfo("table1", 0, 100, 300, 400, 350);
    doc.SetProperty("DOCNAME", "Plan");

    EXPECT_STREQ(lyt_rpt_getattribute(h, "total", "FORMAT"), "0.00");
    EXPECT_STREQ(lyt_rpt_getattribute(h, "table1", "used_height"), "350");
    EXPECT_STREQ(lyt_rpt_getattribute(h, "", "DOCNAME"), "Plan");
    EXPECT_STREQ(lyt_rpt_getattribute(h, "total", "COLOR"), "");
    EXPECT_EQ(Error(), "unknown attribute: COLOR");
    EXPECT_STREQ(lyt_rpt_getattribute(h, "nofield", "FORMAT"), "");
    EXPECT_EQ(Status(), LYT_ERR_UNKNOWN_ATTRIBUTE);

    const char* names = lyt_rpt_getattributes(h, "total");
    ASSERT_NE(names, nullptr);
    EXPECT_NE(std::string(names).find("FORMAT"), std::string::npos);
    // An unknown field gives null here, while lyt_rpt_getattribute answers "" for the same
    // mistake. The error codes differ as well: field not found here, unknown attribute there.
    EXPECT_EQ(lyt_rpt_getattributes(h, "nofield"), nullptr);
    EXPECT_EQ(Error(), "Field not found: nofield");
    EXPECT_EQ(Status(), LYT_ERR_FIELD_NOT_FOUND);

    // Bounds included, pages apart.
    EXPECT_STREQ(lyt_rpt_findfieldname(h, 6000, 3000, 1), "total");
    EXPECT_STREQ(lyt_rpt_findfieldname(h, 1000, 4000, 2), "guest");
    EXPECT_STREQ(lyt_rpt_findfieldname(h, 1000, 4000, 1), "");
    EXPECT_EQ(Error(), "Field not found for x=1000, y=4000, page=1");
    EXPECT_STREQ(lyt_rpt_findfieldname(h, -5, 2000, 1), "");
    EXPECT_EQ(Error(), "Field not found for x=-5, y=2000, page=1");

    const std::string fieldNames = lyt_rpt_getfieldnames(h);
    EXPECT_EQ(fieldNames, doc.FieldNames());
    EXPECT_NE(fieldNames.find("total"), std::string::npos);
    EXPECT_NE(fieldNames.find("guest"), std::string::npos);
    // The search just before failed, so the 0 shows that listing the names clears the state.
    EXPECT_EQ(Status(), 0);
}

// --- PGX -------------------------------------------------------------------------------

TEST_F(ExportsTest, PgxIsReplayedOntoAReportDocumentsDriver)
{
    const char pgx[] = "V 1.0\nDS\nNP\nPF 595276 841890\nF \"Helvetica\" 0 400 12 Cp1252 12.000000\n"
                       "T 56693 70000 Seating plan\nDL 56693 80000 538583 80000 500\nEP\nDF\n";
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovpdfdoc", "PGX", &h);
    // The PGX lines go straight to the driver, whose output lands in the document's buffer. The
    // format has to be "PGX", as only then does the maker attach a renderer.
    EXPECT_EQ(lyt_doc_appendpgx(h, pgx), 0);
    const std::string& out = doc.OutputBuffer();
    EXPECT_NE(out.find("T 56693 70000 Seating plan"), std::string::npos) << out;
    EXPECT_NE(out.find("DL 56693 80000 538583 80000 500"), std::string::npos) << out;
    EXPECT_TRUE(doc.calls.empty());  // the document's own layout is not involved

    // A document without output driver takes no part; the state is kept.
    lyt_dochandle x = 0;
    TExportTestDocument& xml = Create("x", "XML", &x);
    // Provokes a failure first, so that the next call's answer shows a kept state; a plain 0 could
    // also mean that the PGX had been processed.
    EXPECT_EQ(lyt_doc_finish(0), LYT_ERR_INVALID_DOCUMENT);
    EXPECT_EQ(lyt_doc_appendpgxw(x, u"V 1.0\nNP\n"), LYT_ERR_INVALID_DOCUMENT);
    EXPECT_EQ(xml.OutputBuffer(), "");
}

// --- Loading --------------------------------------------------------------------------

TEST_F(ExportsTest, LoadReadsAFileBelowDataOrMakesNoDocument)
{
    const fs::path folder = fs::temp_directory_path() / ("ovl-load-" + std::to_string(::getpid()));
    fs::create_directories(folder / "data");
    std::ofstream(folder / "data" / "good.xml") << "<BLOCK font=\"Arial\">hello</BLOCK>";
    std::ofstream(folder / "data" / "bad.xml") << "<BLOCK>\n  <B>open\n</BLOCK>";
    std::ofstream(folder / "data" / "empty.xml");
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    const lyt_dochandle good = lyt_doc_load("loaded", "good.xml", "PGX");
    ASSERT_NE(good, 0u);
    EXPECT_EQ(lyt_doc_find("LOADED"), good);
    // A loaded file takes the road of the element calls, with "begin" and separate attributes, and
    // not that of the XML operations.
    EXPECT_EQ(g_made.back()->calls, (Calls{"begin", "start BLOCK", "attr FONT=Arial", "chars hello", "end BLOCK"}));

    bool badGone = false;
    // A failed load returns no handle, so the flag has to be in place before the document is made.
    // It proves that the half-filled document is deleted and not merely left unregistered.
    g_nextDestroyed = &badGone;
    EXPECT_EQ(lyt_doc_load("broken", "bad.xml", "PGX"), 0u);
    EXPECT_TRUE(badGone);
    EXPECT_EQ(Status(), LYT_ERR_XML_SYNTAX);
    EXPECT_EQ(Error().rfind("XML Parser Error: ", 0), 0u);
    EXPECT_NE(Error().find("(line 3, col "), std::string::npos) << Error();
    EXPECT_NE(Error().find(") in \"bad.xml\""), std::string::npos) << Error();
    // The entry stands under OVLAYOUT and not under "broken", and the message adds the file name
    // after the position.
    EXPECT_NE(ErrorList().find("442 [OVLAYOUT] XML Parser Error: "), std::string::npos);
    EXPECT_EQ(lyt_doc_find("broken"), 0u);

    // Missing, empty, outside "data", unknown format: no document, and the
    // one already under the id stays.
    for (const char* name : {"missing.xml", "empty.xml", "../data/good.xml", "/etc/hostname"}) {
        SCOPED_TRACE(name);
        // Below "data", the name "../data/good.xml" would lead back to a good file, so its refusal
        // comes from the rule about leaving the folder and not from a missing file. The handle
        // found afterwards is the old one, so a failed load doesn't replace the document under its
        // id.
        EXPECT_EQ(lyt_doc_load("loaded", name, "PGX"), 0u);
        EXPECT_EQ(lyt_doc_find("loaded"), good);
    }
    EXPECT_EQ(lyt_doc_load("loaded", "good.xml", "TIFF"), 0u);
    EXPECT_EQ(Error(), "unknown output format: TIFF");
    EXPECT_EQ(lyt_doc_find("loaded"), good);

    fs::current_path(previous);
    fs::remove_all(folder);
}

// --- Reset, exceptions ------------------------------------------------------------------

TEST_F(ExportsTest, ResetEndsEveryDocumentAndTheGlobalProperties)
{
    bool gone = false;
    lyt_dochandle h = 0;
    Create("ovdoc", "PGX", &h).destroyed = &gone;
    EXPECT_EQ(lyt_setproperty(0, "PPDPATH", "/opt"), 0);
    EXPECT_EQ(lyt_doc_finish(0), LYT_ERR_INVALID_DOCUMENT);
    EXPECT_EQ(lyt_reset(), 0);
    EXPECT_TRUE(gone);
    EXPECT_EQ(lyt_doc_find("ovdoc"), 0u);
    EXPECT_EQ(Error(), "");
    // The property is gone after the reset, so this query itself fails and adds the second of the
    // two entries checked next. The first stems from the finish call before the reset.
    EXPECT_STREQ(lyt_getproperty(0, "PPDPATH"), "");
    // The error list stays.
    EXPECT_EQ(ErrorList(), "449 [OVLAYOUT] Invalid Document handle\n440 [OVLAYOUT] unknown attribute: PPDPATH\n");
}

TEST_F(ExportsTest, ExceptionsBecomeTheFailureValue)
{
    lyt_dochandle h = 0;
    TExportTestDocument& doc = Create("ovdoc", "PGX", &h);
    // Throws once with a standard exception, whose text gets into the message, and once with a
    // plain int, which has none and is reported as unknown. No exception may leave an export,
    // since its callers may be C code. The "FINE" call shows that the document works on
    // afterwards.
    doc.onStart = [](const std::string& name) {
        if (name == "STD")
            throw std::runtime_error("boom");
        if (name == "OTHER")
            throw 42;
    };
    EXPECT_EQ(lyt_rpt_startelement(h, "STD"), LYT_ERR_GENERAL);
    EXPECT_EQ(Error(), "internal error: boom");
    EXPECT_EQ(lyt_rpt_startelement(h, "OTHER"), LYT_ERR_GENERAL);
    EXPECT_EQ(Error(), "internal error: unknown exception");
    EXPECT_EQ(lyt_rpt_startelement(h, "FINE"), 0);
    // Inside a parse the parse front ends the parse itself.
    EXPECT_EQ(lyt_rpt_xmlprint(h, "<STD/>"), 0);
}
