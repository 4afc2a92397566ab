// The document base: properties, the output cycle and its targets, the image
// list, the field table, layout infos and the queries behind the exports.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "api/printmanager.h"
#include "drivers/pdf/pdfdriver.h"
#include "drivers/recordingdriver.h"
#include "formatting/imagemanager.h"
#include "formatting/xmltree.h"
#include "testdocument.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own below the build tree, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = std::string(OV_BINARY_DIR) + "/tests/documents-XXXXXX";
        // mkdtemp writes the folder's real name over the X's, so it needs the string's own
        // writable buffer. A throw here means the destructor does not run for a folder that was
        // not made.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        path = pattern;
    }
    ~TempFolder()
    {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (fs::path(path) / name).string(); }

    std::string path;
};

// Reads the bytes unchanged. A missing file gives an empty string, so existence has to be tested
// separately where it matters.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A driver that asks for its output to be appended (as PostScript does with
// FILEOPENMODE APPEND).
class TAppendingDriver : public TRecordingDriver {
public:
    int setfileopenmode() override { return 1; }
};

// Each test starts with an empty error list and no documents.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        print_manager().Reset();
        print_manager().ErrorListText(nullptr);
    }
    void TearDown() override
    {
        print_manager().Reset();
        print_manager().ErrorListText(nullptr);
        // The image store is shared by the whole process; without this, images added by one test
        // would be found by the next.
        image_manager().Clear();
    }
};

}  // namespace

TEST_F(DocumentTest, PropertiesSetTheDocumentsOwnValues)
{
    struct Case {
        const char* name;
        const char* value;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        std::string (*read)(const TPRTDocument&);
        const char* expected;
    };
    auto encoding = [](const TPRTDocument& d) { return d.Encoding(); };
    auto report = [](const TPRTDocument& d) { return std::string(d.ReportMode() ? "on" : "off"); };
    const Case cases[] = {
        {"ENCODING", " windows-1252 ", encoding, "CP1252"},
        {"encoding", "UTF-8", encoding, "UTF-8"},
        {"Encoding", "\tWINDOWS-1250\n", encoding, "CP1250"},
        {"ENCODING", "", encoding, ""},
        {"REPORT", "true", report, "on"},
        {"report", "1", report, "on"},
        {"REPORT", "yes", report, "off"},
        {"DOCNAME", "Seating plan", [](const TPRTDocument& d) { return d.DocumentName(); }, "Seating plan"},
        {"printer-orientation", "landscape", [](const TPRTDocument& d) { return d.PrinterOrientation(); }, "landscape"},
    };
    for (const Case& c : cases) {
        // A new document for each case keeps the value of one case from satisfying another.
        TTestDocument doc;
        doc.SetProperty(c.name, c.value);
        EXPECT_EQ(c.read(doc), c.expected) << c.name << "=" << c.value;
        bool found = false;
        // The property keeps the text as given, while the document's own value is the normalised
        // one: " windows-1252 " stays stored with its blanks, and Encoding() answers "CP1252".
        EXPECT_EQ(doc.GetProperty(c.name, &found), c.value);
        EXPECT_TRUE(found);
    }

    TTestDocument doc;
    EXPECT_EQ(doc.Encoding(), "ISO-8859-1");
    EXPECT_EQ(doc.PageFormatName(), "A4");
    EXPECT_DOUBLE_EQ(doc.Version(), 3.0);
    doc.SetEncoding("windows-1251");
    EXPECT_EQ(doc.Encoding(), "CP1251");
    // SetEncoding goes the same way as the property: it stores the raw name and maps it for
    // Encoding().
    EXPECT_EQ(doc.GetProperty("ENCODING"), "windows-1251");
    // A later value replaces the earlier; an unknown name is stored and nothing more.
    doc.SetProperty("colour", "red");
    doc.SetProperty("COLOUR", "blue");
    EXPECT_EQ(doc.GetProperty("Colour"), "blue");
    bool found = true;
    // The flag tells a missing property from one stored empty, since both read as "".
    EXPECT_EQ(doc.GetProperty("missing", &found), "");
    EXPECT_FALSE(found);
}

TEST_F(DocumentTest, ImageListHoldsTheResolvedImagesInDrawingOrder)
{
    TTestDocument doc;
    bool found = false;
    // IMAGELIST is answered by the document without having been set, so it is found even while no
    // image is recorded.
    EXPECT_EQ(doc.GetProperty("IMAGELIST", &found), "");
    EXPECT_TRUE(found);

    // The argument orders differ: AddImage takes "system" or "frame" first and the name third,
    // RecordImageUse takes the name first and that group last.
    ASSERT_TRUE(image_manager().AddImage("system", "", "logo.png", "LYT", "png bytes"));
    ASSERT_TRUE(image_manager().AddImage("frame", "de", "seat.jpg", "LYT", "jpeg bytes"));
    doc.RecordImageUse("logo.bmp", "", "system");  // stored as PNG: the name takes the stored kind
    doc.RecordImageUse("missing", "", "system");   // not in the store: not recorded
    doc.RecordImageUse("", "", "system");
    doc.RecordImageUse("SEAT", "de", "frame");
    // Names are matched without extension and letter case. The entry keeps the spelling used in
    // the document and takes the stored extension, so "SEAT" is listed as SEAT.jpg, and an empty
    // middle part adds no slash.
    EXPECT_EQ(doc.GetProperty("imagelist"), "system/logo.png\nframe/de/SEAT.jpg");
}

TEST_F(DocumentTest, FileTargetReplacesOrAppends)
{
    TempFolder tmp;
    const std::string path = tmp.File("out.txt");
    TTestDocument doc;
    doc.layoutText = "first";
    // Blanks around the file name are trimmed. No test deletes a target after handing it over.
    doc.SetOutputTarget(new TPRTOutputTarget("  " + path + "  "));
    EXPECT_TRUE(doc.Output());
    // The first Output ran the layout; the second writes the buffer as it stands now. That is why
    // the file holds the changed text and layoutRuns stays at 1.
    doc.OutputBuffer() = "second";
    EXPECT_TRUE(doc.Output());
    EXPECT_EQ(read_file(path), "second");
    EXPECT_EQ(doc.layoutRuns, 1);

    // The driver's open mode 1 appends.
    TTestDocument appending;
    // The open mode comes from the renderer's driver and not from the target, so the test swaps
    // the renderer. Both calls append to the "second" already in the file.
    appending.renderer = std::make_unique<TPRTRenderer>(&appending, std::make_unique<TAppendingDriver>());
    appending.layoutText = "+more";
    appending.SetOutputTarget(new TPRTOutputTarget(path));
    EXPECT_TRUE(appending.Output());
    EXPECT_TRUE(appending.Output());
    EXPECT_EQ(read_file(path), "second+more+more");
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);
}

// A new file gets the permissions the process's umask leaves (a saved PDF a
// colleague or a print server can read); a replaced file keeps its own.
TEST_F(DocumentTest, FileTargetFollowsTheUmaskAndKeepsAReplacedFilesMode)
{
    TempFolder tmp;
    // umask can only be read by setting it. The mask belongs to the whole process, so the saved
    // one is put back at the end; otherwise files of later tests would get other permissions.
    const mode_t saved = ::umask(0);
    struct stat st {};
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        ::umask(mask);
        // The mask is part of the name (022 gives "new18.pdf"), so each round starts with a file
        // that does not exist yet.
        const std::string path = tmp.File("new" + std::to_string(mask) + ".pdf");
        TTestDocument doc;
        doc.layoutText = "text";
        doc.SetOutputTarget(new TPRTOutputTarget(path));
        EXPECT_TRUE(doc.Output());
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // A new file starts from 0666 less the mask: 0644 for 022, 0640 for 027 and 0600 for 077.
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << std::oct << mask;

        ::chmod(path.c_str(), 0640);
        // The file now exists with mode 0640. For masks 022 and 077 that differs from what a new
        // file would get, so these rounds show that the old mode is carried over.
        EXPECT_TRUE(doc.Output());
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << std::oct << mask;
    }
    ::umask(saved);
}

TEST_F(DocumentTest, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    TempFolder tmp;
    auto* doc = new TTestDocument;
    // The name given here is the one that errors of this document report as their context.
    print_manager().AddDocument("failing", doc);
    // Missing folders are not created, so the write fails with error 10 and the path in the
    // message.
    doc->SetOutputTarget(new TPRTOutputTarget(tmp.File("no/such/folder/out.pdf")));
    EXPECT_FALSE(doc->Output());
    EXPECT_EQ(print_manager().ErrorCode(), 10);
    EXPECT_EQ(print_manager().ErrorMessage(), "Output to \"" + tmp.File("no/such/folder/out.pdf") + "\" failed");
    EXPECT_EQ(print_manager().ErrorContext(), "failing");
    // The output text stays and can be written again.
    EXPECT_EQ(std::string(doc->OutputText(), static_cast<size_t>(doc->OutputSize())), "laid out");

    // A folder in the file's place is not replaced.
    fs::create_directory(tmp.File("taken"));
    doc->SetOutputTarget(new TPRTOutputTarget(tmp.File("taken")));
    EXPECT_FALSE(doc->Output());
    EXPECT_TRUE(fs::is_directory(tmp.File("taken")));

    // An old file stays as it was when the new text cannot be written.
    const std::string old = tmp.File("old.txt");
    std::ofstream(old) << "old text";
    ::chmod(tmp.path.c_str(), 0500);  // no temporary file can be made beside it
    doc->SetOutputTarget(new TPRTOutputTarget(old));
    // The result is kept and checked later, because the folder must be writable again first, or
    // TempFolder could not remove its contents.
    const bool written = doc->Output();
    ::chmod(tmp.path.c_str(), 0700);
    // Root is not bound by the folder's permissions and may succeed here, so the check applies to
    // other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_EQ(read_file(old), "old text");
    }

    // A memory target too small gets nothing and names no file.
    char small[4] = {'x', 'x', 'x', 'x'};
    // The text "laid out" has 8 bytes and the buffer 4. The copy is refused as a whole, so not
    // even the first 4 bytes change.
    doc->SetOutputTarget(new TPRTOutputTarget(small, 4));
    EXPECT_FALSE(doc->Output());
    EXPECT_EQ(std::string(small, 4), "xxxx");
    EXPECT_EQ(print_manager().ErrorMessage(), "Output to \"\" failed");
}

TEST_F(DocumentTest, FailedOutputWritesNothingAndReportsNothingMore)
{
    TempFolder tmp;
    TTestDocument doc;
    // A document marked as failed writes no file, and Output returns false without adding an
    // error: the code stays 0 instead of becoming 10.
    doc.SetOutputFailed();
    doc.SetOutputTarget(new TPRTOutputTarget(tmp.File("never.pdf")));
    EXPECT_FALSE(doc.Output());
    EXPECT_FALSE(fs::exists(tmp.File("never.pdf")));
    EXPECT_EQ(print_manager().ErrorCode(), 0);
    // Without a target there is nothing to write either.
    TTestDocument plain;
    // Output returns false without a target, yet the layout has run.
    EXPECT_FALSE(plain.Output());
    EXPECT_EQ(plain.layoutRuns, 1);
}

TEST_F(DocumentTest, MemoryAndStringTargetsReceiveExactlyTheOutput)
{
    TTestDocument doc;
    doc.layoutText = "PGX text";
    // The layout can be finished without a target, so a caller can learn the size first and then
    // provide a buffer that fits.
    doc.FinishLayout();
    ASSERT_EQ(doc.OutputSize(), 8);
    char buffer[10];
    // The target is told of 8 of the 10 bytes. The two "#" left over show that no terminating zero
    // is added and nothing is written past the size.
    std::memset(buffer, '#', sizeof buffer);
    doc.SetOutputTarget(new TPRTOutputTarget(buffer, doc.OutputSize()));
    EXPECT_TRUE(doc.Output());
    EXPECT_EQ(std::string(buffer, 10), "PGX text##");

    std::string text = "old";
    // A string target is replaced, not appended to: "old" is gone.
    doc.SetOutputTarget(new TPRTOutputTarget(&text));
    EXPECT_TRUE(doc.Output());
    EXPECT_EQ(text, "PGX text");
    doc.SetOutputTarget(nullptr);
    EXPECT_EQ(doc.OutputTarget(), nullptr);

    TTestDocument empty;
    empty.layoutText.clear();
    empty.FinishLayout();
    // Empty output is a null pointer with size 0, so callers must look at the size before they
    // read the text.
    EXPECT_EQ(empty.OutputText(), nullptr);
    EXPECT_EQ(empty.OutputSize(), 0);
}

TEST_F(DocumentTest, HandlesAreUniqueAndNeverTheRejectedValues)
{
    // The set outlives the documents, each of which is destroyed at the end of its round, so this
    // also shows that a handle is not given out again once its document is gone.
    std::set<uint32_t> seen;
    for (int i = 0; i < 50; ++i) {
        TTestDocument doc;
        EXPECT_NE(doc.Handle(), 0u);
        EXPECT_NE(doc.Handle(), 0xFFFFFFFFu);
        EXPECT_TRUE(seen.insert(doc.Handle()).second);
    }
}

TEST_F(DocumentTest, FieldTableQueriesAndLayoutInfos)
{
    TTestDocument doc;
    doc.SetEncoding("UTF-8");
    // The root is declared after the document and so is destroyed before it. This order matters
    // because deleted field nodes remove themselves from the document's field table.
    TXMLRootNode root(&doc);
    TXMLNode* total = root.AddElement("FIELD");
    total->SetAttribute("NAME", "total");
    total->SetAttribute("X", "1");
    total->SetAttribute("content", "42 \xE2\x82\xAC");
    TXMLNode* other = root.AddElement("field");
    // FIELDNAME registers a field just as NAME does, and the element name may be in either letter
    // case.
    other->SetAttribute("FIELDNAME", "Other");
    EXPECT_EQ(doc.FindField("TOTAL"), total);

    bool found = false;
    EXPECT_EQ(doc.GetAttribute("total", "content", &found), "42 \xE2\x82\xAC");
    EXPECT_TRUE(found);
    EXPECT_EQ(doc.GetAttribute("total", "x", &found), "1");
    // An attribute the field lacks and a field that does not exist both give "" with the flag
    // cleared.
    EXPECT_EQ(doc.GetAttribute("total", "nothing", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(doc.GetAttribute("nobody", "NAME", &found), "");
    EXPECT_FALSE(found);
    // The table's order is the hash map's, with the letter case first given.
    std::vector<std::string> keys;
    doc.FieldTable().Keys(keys);
    // The map's order is not fixed, so the expected text is built from its own keys.
    EXPECT_EQ(doc.FieldNames(), keys[0] + "\n" + keys[1]);
    EXPECT_NE(doc.FieldNames().find("Other"), std::string::npos);

    // Names of a field: its attributes in map order, then CONTENT.
    std::vector<std::string> names;
    EXPECT_TRUE(doc.GetAttributeNames("total", names));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.back(), "CONTENT");
    // The attribute names are compared as a set because their order depends on the map; CONTENT
    // alone has a fixed place at the end.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end() - 1), (std::set<std::string>{"NAME", "X"}));
    // A failed query empties the list, so names from the previous call do not remain in it.
    EXPECT_FALSE(doc.GetAttributeNames("nobody", names));
    EXPECT_TRUE(names.empty());

    // Layout infos answer when no field has the name; a second record replaces the first.
    doc.RegisterLayoutInfo("box", 1, 2, 3, 4, 5);
    // The numbers are left, top, width, height and used height. Record names and attribute names
    // both ignore letter case.
    doc.RegisterLayoutInfo("BOX", 10, 20, 30, 40, 50);
    EXPECT_EQ(doc.GetAttribute("box", "LEFT"), "10");
    EXPECT_EQ(doc.GetAttribute("box", "top"), "20");
    EXPECT_EQ(doc.GetAttribute("box", "Width"), "30");
    EXPECT_EQ(doc.GetAttribute("box", "HEIGHT"), "40");
    EXPECT_EQ(doc.GetAttribute("box", "used_height", &found), "50");
    EXPECT_TRUE(found);
    // Only recorded values can be asked for: RIGHT is not worked out from left and width, although
    // 10 + 30 would give it.
    EXPECT_EQ(doc.GetAttribute("box", "RIGHT", &found), "");
    EXPECT_FALSE(found);

    // An empty name reads document properties.
    doc.SetProperty("DOCNAME", "plan");
    EXPECT_EQ(doc.GetAttribute("", "docname", &found), "plan");
    EXPECT_TRUE(found);
}

TEST_F(DocumentTest, DocumentAttributeNamesListTheReservedNamesOnce)
{
    TTestDocument doc;
    doc.SetProperty("DOCNAME", "x");
    doc.SetProperty("imagelist", "stored");
    doc.SetProperty("ErrorList", "stored");
    doc.SetProperty("ENCODING", "UTF-8");
    bool found = false;
    // An empty field name asks for the document's own names. ERRORLIST and IMAGELIST lead the list
    // even when properties of these names are stored, and in whatever letter case they were stored
    // they are not listed again.
    const std::string text = doc.GetAttributeNamesText("", &found);
    EXPECT_TRUE(found);
    std::vector<std::string> properties;
    // The remaining names follow in the property map's order, which is taken from the map itself
    // instead of being assumed.
    doc.Properties().Keys(properties);
    std::string expected = "ERRORLIST\nIMAGELIST";
    for (const std::string& p : properties)
        if (p == "DOCNAME" || p == "ENCODING")
            expected += "\n" + p;
    EXPECT_EQ(text, expected);
    EXPECT_EQ(doc.GetAttributeNamesText("nobody", &found), "");
    EXPECT_FALSE(found);
}

TEST_F(DocumentTest, FindFieldAtIncludesTheEdgesAndSkipsFieldsNeverDrawn)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    // The cast relies on AddElement creating a TXMLFieldNode for "FIELD"; only that type has the
    // layout results.
    auto* a = static_cast<TXMLFieldNode*>(root.AddElement("FIELD"));
    a->SetAttribute("NAME", "a");
    // Left, top, width, height and page: the field covers 1000 to 4000 across and 2000 to 6000
    // down on page 1.
    a->SetLayoutResult(1000, 2000, 3000, 4000, 1);
    auto* never = static_cast<TXMLFieldNode*>(root.AddElement("FIELD"));
    never->SetAttribute("NAME", "never");
    EXPECT_EQ(never->Left(), -1);

    struct Case {
        int x, y, page;
        bool hit;
    };
    // Points on the edges count as hits, so (4000, 6000) finds the field and 4001 misses it. The
    // last case asks for -1 throughout, the left value of a field that was not drawn, which must
    // not match.
    const Case cases[] = {
        {1000, 2000, 1, true}, {4000, 6000, 1, true},  {2500, 3000, 1, true},  {4001, 3000, 1, false},
        {999, 3000, 1, false}, {2500, 6001, 1, false}, {2500, 3000, 2, false}, {-1, -1, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.FindFieldAt(c.x, c.y, c.page), c.hit ? a : nullptr) << c.x << "," << c.y << " p" << c.page;
    bool found = false;
    // The layout results can also be read as attributes, from the node as well as through the
    // document.
    EXPECT_EQ(a->GetAttribute("FIELD_LEFT", found), "1000");
    EXPECT_TRUE(found);
    EXPECT_EQ(doc.GetAttribute("a", "FIELD_PAGENUM"), "1");

    // Sums beyond the int32 range do not wrap around.
    a->SetLayoutResult(2000000000, 0, 2000000000, 10, 3);
    // The right edge is 2000000000 + 2000000000 = 4000000000; in 32 bits that would wrap to
    // -294967296 and the point would be missed.
    EXPECT_EQ(doc.FindFieldAt(2100000000, 5, 3), a);
}

TEST_F(DocumentTest, ADeletedFieldNodeLeavesTheFieldTable)
{
    TTestDocument doc;
    // Created with new so that the nodes can be deleted while the document lives on and its table
    // can still be examined.
    auto* root = new TXMLRootNode(&doc);
    TXMLNode* field = root->AddElement("FIELD");
    field->SetAttribute("NAME", "first");
    field->SetAttribute("FIELD_NAME", "second");
    // One node is registered under both of its names, so the table has two entries for it.
    EXPECT_EQ(doc.FieldTable().Count(), 2);
    // A second node under a name replaces the first there only.
    TXMLNode* later = root->AddElement("FIELD");
    later->SetAttribute("NAME", "second");
    EXPECT_EQ(doc.FindField("second"), later);
    EXPECT_EQ(doc.FindField("first"), field);
    delete root;
    // Deleting the tree removes the entries of both nodes, and the position search below no longer
    // meets a deleted node.
    EXPECT_EQ(doc.FieldTable().Count(), 0);
    EXPECT_EQ(doc.FieldNames(), "");
    EXPECT_EQ(doc.FindFieldAt(0, 0, -1), nullptr);
}

TEST_F(DocumentTest, PdfaReportsReachTheDocumentAndStopItsOutput)
{
    TempFolder tmp;
    auto* doc = new TTestDocument;
    print_manager().AddDocument("ovpdfdoc", doc);
    std::string pdf;
    {
        // The driver lives in a block of its own, so it is destroyed before the checks. Its
        // reports reach the error list through the document it was given.
        TPDFOutputDriver driver(doc, pdf, true);
        driver.startdocument();
        driver.newpage();
        // Helvetica is used without being embedded, which PDF/A does not allow; this is what sets
        // off the errors checked below.
        driver.setfont("Helvetica", 400, false, 12, "");
        driver.drawtext(72000, 72000, uwstring(u"Text"));
        driver.endpage();
        driver.finish();
    }
    EXPECT_TRUE(doc->OutputFailed());
    // ErrorCode gives the later of the two errors. The list keeps both in the order they occurred:
    // 461 names the font, and 460 then declares the whole output failed.
    EXPECT_EQ(print_manager().ErrorCode(), 460);
    EXPECT_EQ(doc->GetProperty("ERRORLIST"),
              "461 [ovpdfdoc] Font 'Helvetica' not embedded!\n"
              "460 [ovpdfdoc] PDF/A creation failed due to configuration errors\n");
    doc->SetOutputTarget(new TPRTOutputTarget(tmp.File("a.pdf")));
    // The target is set after the failure and is valid in itself, so it is the failed state that
    // keeps the file from being written.
    EXPECT_FALSE(doc->Output());
    EXPECT_FALSE(fs::exists(tmp.File("a.pdf")));
}
