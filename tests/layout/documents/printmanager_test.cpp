// The print manager: documents by id and handle, the error state and its
// bounded list, global properties, PPD files, named styles and decoding.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "api/printmanager.h"
#include "fonts/fontregistry.h"
#include "formatting/imagemanager.h"
#include "support/testfolder.h"
#include "testdocument.h"

namespace fs = std::filesystem;

namespace {

class PrintManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pm.Reset();
        pm.ErrorListText(nullptr);
    }
    void TearDown() override
    {
        pm.Reset();
        pm.ErrorListText(nullptr);
    }

    // Bound anew for each test, as the framework builds one fixture object per test; this matters
    // because the last test in the file releases the shared manager.
    TPrintManager& pm = print_manager();
};

// Counts each call of the load hook, failed ones included; the test sets it to zero before use.
int g_ppdLoads = 0;

// The PostScript side's printer description is opaque here: the test's
// loader keeps the path it was given.
TPPDFile* as_ppd(std::string* path) { return reinterpret_cast<TPPDFile*>(path); }
// Correct only for pointers made by as_ppd, since it casts back to the string that was really
// stored.
const std::string& ppd_path(TPPDFile* file) { return *reinterpret_cast<std::string*>(file); }

TPPDFileHooks counting_ppd_hooks()
{
    TPPDFileHooks hooks;
    hooks.load = [](const std::string& path) -> TPPDFile* {
        // Counted before the "broken" check, so that a load that throws still shows; this is how
        // the test tells a repeated attempt from a cached result.
        ++g_ppdLoads;
        if (path.find("broken") != std::string::npos)
            throw format_error("bad PPD");
        // The string passes to the manager, which gives it back through the destroy hook.
        return as_ppd(new std::string(path));
    };
    // The cast back to std::string is needed for the delete: the object was allocated as a string,
    // and deleting it under another type is undefined.
    hooks.destroy = [](TPPDFile* file) { delete reinterpret_cast<std::string*>(file); };
    return hooks;
}

}  // namespace

TEST_F(PrintManagerTest, IdsIgnoreLetterCaseAndANewDocumentReplacesTheOld)
{
    bool firstGone = false;
    auto* first = new TTestDocument;
    // The flag is set when the document is deleted; it lives outside the document because the
    // pointer may not be followed after that.
    first->destroyed = &firstGone;
    const uint32_t h1 = pm.AddDocument("ovdoc", first);
    EXPECT_EQ(h1, first->Handle());
    EXPECT_EQ(pm.FindDocument("OVDOC"), first);
    EXPECT_EQ(pm.DocumentFromHandle(h1), first);

    auto* second = new TTestDocument;
    pm.AddDocument("OvDoc", second);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(pm.FindDocument("ovdoc"), second);
    // The old handle dies with its document and is not passed on to the one that took over the id.
    EXPECT_EQ(pm.DocumentFromHandle(h1), nullptr);
    // The context is the id in the letter case the document was created with.
    second->ReportError(440, "unknown attribute: X");
    EXPECT_EQ(pm.ErrorContext(), "OvDoc");

    EXPECT_EQ(pm.DocumentFromHandle(0), nullptr);
    EXPECT_EQ(pm.DocumentFromHandle(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(pm.FindDocument("other"), nullptr);
}

TEST_F(PrintManagerTest, DestroyAndResetDeleteEveryDocument)
{
    bool aGone = false, bGone = false;
    auto* a = new TTestDocument;
    a->destroyed = &aGone;
    auto* b = new TTestDocument;
    b->destroyed = &bGone;
    pm.AddDocument("a", a);
    pm.AddDocument("b", b);
    // One document under two ids: destroying it must remove both entries, or the Reset further
    // down would meet a deleted document.
    pm.AddDocument("alias of b", b);
    EXPECT_EQ(pm.FindDocument("a"), a);
    EXPECT_EQ(pm.FindDocument("alias of b"), b);

    EXPECT_TRUE(pm.DestroyDocument(b));
    EXPECT_TRUE(bGone);
    EXPECT_EQ(pm.FindDocument("alias of b"), nullptr);
    EXPECT_FALSE(pm.DestroyDocument(nullptr));

    pm.SetGlobalProperty("XSIPATH", "/styles");
    pm.SetError(nullptr, 449, "invalid document handle");
    pm.Reset();
    EXPECT_TRUE(aGone);
    EXPECT_EQ(pm.FindDocument("a"), nullptr);
    EXPECT_EQ(pm.ErrorCode(), 0);
    EXPECT_EQ(pm.ErrorMessage(), "");
    bool found = true;
    EXPECT_EQ(pm.GetGlobalProperty("XSIPATH", &found), "");
    EXPECT_FALSE(found);
    // The error list survives a reset.
    EXPECT_EQ(pm.GetGlobalProperty("ERRORLIST"), "449 [OVLAYOUT] invalid document handle\n");
}

TEST_F(PrintManagerTest, ErrorListOfTheLibraryAndOfADocument)
{
    auto* doc = new TTestDocument;
    pm.AddDocument("ovdoc", doc);
    pm.SetError(nullptr, 449, "invalid document handle");
    doc->ReportError(440, "unknown attribute: FOO");
    // Becomes the current error but stays out of the list, whose lowest code is -999.
    pm.SetError(doc, -1001, "BUFFER_TOO_SMALL");
    EXPECT_EQ(pm.ErrorCode(), -1001);
    EXPECT_EQ(pm.ErrorContext(), "ovdoc");

    // The document's own list leaves the entries where they are.
    EXPECT_EQ(doc->GetProperty("ERRORLIST"), "440 [ovdoc] unknown attribute: FOO\n");
    EXPECT_EQ(doc->GetProperty("ERRORLIST"), "440 [ovdoc] unknown attribute: FOO\n");
    bool found = false;
    // Reading the list through the global property returns the library's and the document's
    // entries in the order they were added and empties it, so the reads that follow find nothing,
    // the document's own included.
    EXPECT_EQ(pm.GetGlobalProperty("errorlist", &found),
              "449 [OVLAYOUT] invalid document handle\n440 [ovdoc] unknown attribute: FOO\n");
    EXPECT_TRUE(found);
    EXPECT_EQ(pm.GetGlobalProperty("ERRORLIST"), "");
    EXPECT_EQ(doc->GetProperty("ERRORLIST"), "");

    // Codes from -999 up enter the list, the same text twice too.
    pm.SetError(nullptr, -999, "lowest listed");
    pm.SetError(nullptr, -1000, "not listed");
    pm.SetError(doc, 460, "twice");
    pm.SetError(doc, 460, "twice");
    // The entry with -999 and the two equal ones make three; -1000 falls just below the limit.
    EXPECT_EQ(pm.ErrorEntryCount(), 3);

    // A document that is no longer registered has the context "unknown",
    // and clearing leaves the list alone.
    TTestDocument loose;
    loose.ReportError(10, "Output to \"x\" failed");
    EXPECT_EQ(pm.ErrorContext(), "unknown");
    pm.ClearError();
    EXPECT_EQ(pm.ErrorContext(), "");
    EXPECT_EQ(pm.ErrorCode(), 0);
    EXPECT_EQ(pm.ErrorEntryCount(), 4);
    EXPECT_EQ(pm.ContextName(nullptr), "OVLAYOUT");
}

TEST_F(PrintManagerTest, ErrorListIsBoundedAndDropsTheOldestFirst)
{
    auto* doc = new TTestDocument;
    pm.AddDocument("long run", doc);
    const int total = TPrintManager::kMaxErrorEntries + 25;
    for (int i = 0; i < total; ++i)
        doc->ReportError(451, "SVG error: " + std::to_string(i));
    EXPECT_EQ(pm.ErrorEntryCount(), TPrintManager::kMaxErrorEntries);
    const std::string list = doc->GetProperty("ERRORLIST");
    // The total is the limit plus 25, so entries 0 to 24 have been dropped and 25 is the oldest
    // left.
    EXPECT_EQ(list.substr(0, list.find('\n')), "451 [long run] SVG error: 25");
    // The text ends in a line break, so the search starts at the character before it (size - 2)
    // and finds the break ahead of the last line; adding 1 gives that line's first character.
    EXPECT_EQ(list.substr(list.rfind('\n', list.size() - 2) + 1),
              "451 [long run] SVG error: " + std::to_string(total - 1) + "\n");
    EXPECT_EQ(pm.ErrorMessage(), "SVG error: " + std::to_string(total - 1));
}

TEST_F(PrintManagerTest, GlobalPropertiesAndFontConfiguration)
{
    pm.SetGlobalProperty("PPDPATH", "/a;/b");
    pm.SetGlobalProperty("ppdpath", "/c");
    EXPECT_EQ(pm.GetGlobalProperty("PpdPath"), "/c");
    EXPECT_EQ(pm.ErrorCode(), 0);

    // Cut off inside a tag, so loading fails with code 1 in the library's own context; the
    // well-formed text below sets no error and can be read back.
    pm.SetGlobalProperty("FONTCONFIG", "<fonts><font name=");
    EXPECT_EQ(pm.ErrorCode(), 1);
    EXPECT_EQ(pm.ErrorMessage(), "error loading font configuration");
    EXPECT_EQ(pm.ErrorContext(), "OVLAYOUT");
    pm.ClearError();
    pm.SetGlobalProperty("fontconfig", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts>\n</fonts>");
    EXPECT_EQ(pm.ErrorCode(), 0);
    EXPECT_EQ(pm.GetGlobalProperty("FONTCONFIG").substr(0, 5), "<?xml");
    // The built-in fonts answer, with the registry's weight steps.
    EXPECT_TRUE(pm.HasFont("Helvetica", 400, false));
    EXPECT_TRUE(pm.HasFont("Helvetica", 600, false));
    EXPECT_FALSE(pm.HasFont("No Such Family", 400, false));
}

TEST_F(PrintManagerTest, PrinterDescriptionsAreFoundAlongTheirFoldersAndCached)
{
    const fs::path root = ovtest::OwnFolder("documents-ppd");
    fs::create_directories(root / "one");
    fs::create_directories(root / "two" / "sub");
    std::ofstream(root / "two" / "laser.ppd") << "*PPD-Adobe: \"4.3\"\n";
    std::ofstream(root / "two" / "sub" / "ink.ppd") << "*PPD-Adobe: \"4.3\"\n";
    std::ofstream(root / "two" / "broken.ppd") << "garbage";
    // The folder "one" holds no files, so finding laser.ppd shows that the search goes on to the
    // next folder in the list, which is separated by a semicolon.
    const std::string folders = (root / "one").string() + ";" + (root / "two").string();
    TPrintManager pm;  // its own manager, so that its cache is freed with it
    pm.SetGlobalProperty("PPDPATH", folders);
    pm.SetPPDFileHooks(counting_ppd_hooks());
    g_ppdLoads = 0;

    TPPDFile* laser = pm.GetPPDFile("laser.ppd");
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(ppd_path(laser), (root / "two" / "laser.ppd").string());
    EXPECT_EQ(pm.GetPPDFile("laser.ppd"), laser);
    EXPECT_EQ(g_ppdLoads, 1);
    EXPECT_NE(pm.GetPPDFile("sub/ink.ppd"), nullptr);

    // Not found, refused names and unreadable files: null, nothing cached, searched again.
    for (const char* name : {"missing.ppd", "broken.ppd", "../two/laser.ppd", "sub/../laser.ppd", ""}) {
        const int before = g_ppdLoads;
        EXPECT_EQ(pm.GetPPDFile(name), nullptr) << name;
        EXPECT_EQ(pm.GetPPDFile(name), nullptr) << name;
        // The broken file is found and loaded on both requests, giving 2; the other names never
        // reach the loader. Relative names with ".." are refused even where they lead to an
        // existing file.
        EXPECT_EQ(g_ppdLoads - before, std::string(name) == "broken.ppd" ? 2 : 0) << name;
    }
    // An absolute name (the printer's own description) is used as it is.
    const std::string absolute = (root / "two" / "laser.ppd").string();
    TPPDFile* named = pm.GetPPDFile(absolute);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(ppd_path(named), absolute);
    EXPECT_EQ(pm.GetPPDFile((root / "two" / "missing.ppd").string()), nullptr);
    EXPECT_EQ(pm.GetPPDFile(root.string()), nullptr);  // a folder
    // Entries are kept by the name asked for: "laser.ppd", "sub/ink.ppd" and the absolute path
    // make three, although the first and last are the same file.
    EXPECT_EQ(pm.PPDCacheCount(), 3);

    // Without the PostScript side's hooks no file is ever read.
    TPrintManager plain;
    plain.SetGlobalProperty("PPDPATH", folders);
    EXPECT_EQ(plain.GetPPDFile("laser.ppd"), nullptr);
    fs::remove_all(root);
}

TEST_F(PrintManagerTest, NamedStylesAddWhatTheElementDoesNotSet)
{
    TArgStringList element(false, dupAccept, true);
    element.Add("FONT-SIZE", "20pt");
    element.Add("COLOR", "red");
    TArgStringList merged;
    EXPECT_TRUE(pm.ApplyNamedStyle(element, merged, "h1"));
    ASSERT_EQ(merged.Count(), 5);
    // The element's own entries come first in their order, then those of the style, 2 + 3 = 5;
    // there is no second font-size, so 20pt stands.
    const char* expected[][2] = {{"FONT-SIZE", "20pt"},
                                 {"COLOR", "red"},
                                 {"margin-top", "6pt"},
                                 {"margin-bottom", "6pt"},
                                 {"font-weight", "bold"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(merged.Key(i), expected[i][0]);
        EXPECT_EQ(merged.Value(i), expected[i][1]);
    }
    EXPECT_TRUE(pm.ApplyNamedStyle(TArgStringList(), merged, "H5"));
    EXPECT_EQ(merged.GetValue("font-style"), "italic");
    // The merged list is filled afresh on each call: it goes from 5 entries to 4 here, then to 2
    // for LI.
    EXPECT_EQ(merged.Count(), 4);
    EXPECT_TRUE(pm.ApplyNamedStyle(TArgStringList(), merged, "LI"));
    EXPECT_EQ(merged.Count(), 2);
    // An unknown style leaves the element's own list.
    EXPECT_FALSE(pm.ApplyNamedStyle(element, merged, "P"));
    EXPECT_EQ(merged.Count(), 2);
}

TEST_F(PrintManagerTest, DecodeTextFallsBackToOneUnitPerByte)
{
    struct Case {
        std::string bytes;
        const char* encoding;
        uwstring expected;
    };
    // Byte E9 becomes the unit U+00E9 under ISO-8859-1 and under an unknown name alike, whereas
    // known encodings are really decoded: three UTF-8 bytes, or the single CP1252 byte 80, give
    // one euro sign.
    const Case cases[] = {
        {"A\xE9", "ISO-8859-1", uwstring(u"A\u00E9")},
        {"A\xE9", "", uwstring(u"A\u00E9")},
        {"A\xE9", "NO-SUCH-ENCODING", uwstring(u"A\u00E9")},
        {"\xE2\x82\xAC", "UTF-8", uwstring(u"\u20AC")},
        {"\x80", "CP1252", uwstring(u"\u20AC")},
        {"", "UTF-8", uwstring()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pm.DecodeText(c.bytes, c.encoding), c.expected) << c.encoding;
    EXPECT_EQ(pm.DefaultEncoding(), "ISO-8859-1");
}

TEST_F(PrintManagerTest, ImageFrontsReachTheImageStore)
{
    pm.SetImageData("obj1", "\xFF\xD8", 2, 3);
    int32_t kind = 0;
    // Stored as "obj1" and found as "OBJ1", so ids ignore letter case. The kind that comes back is
    // the last argument, 3, not the 2 before it.
    const std::string* bytes = image_manager().GetImageData("OBJ1", kind);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, "\xFF\xD8");
    EXPECT_EQ(kind, 3);
    pm.ClearImages();
    EXPECT_EQ(image_manager().StoredCount(), 0);
}

TEST(PrintManagerLife, ANewManagerInstallsItselfAndLeavesWhenDeleted)
{
    // The shared manager has to go first, so that the host checked below can only be the local
    // one.
    release_print_manager();
    {
        TPrintManager own;
        EXPECT_EQ(document_host(), &own);
        TTestDocument doc;
        doc.ReportError(1, "seen");
        EXPECT_EQ(own.ErrorMessage(), "seen");
    }
    EXPECT_EQ(document_host(), nullptr);
    TTestDocument doc;
    doc.ReportError(1, "nobody listens");  // no host: nothing happens
    EXPECT_EQ(doc.GetProperty("ERRORLIST"), "");
    // The library's manager is made again on first use.
    EXPECT_EQ(print_manager().ErrorCode(), 0);
    EXPECT_EQ(document_host(), &print_manager());
}
