// A small PDF written with the object model and a built-in font, checked by
// tools nobody here wrote: qpdf --check, pdftotext and pdffonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "drivers/pdf/pdffile.h"
#include "drivers/pdf/pdfobjects.h"
#include "fonts/builtinfont.h"
#include "support/testfolder.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

// The objects of a one-page document, owned the way the PDF document owns
// them: catalog, information and resources through their references.
class MinimalPdf : public TPDFDocumentBase {
public:
    // The order of these statements sets the object numbers, since each new reference takes the
    // next one: catalog, page tree, information, resources. A reference made with true owns its
    // object, so the raw pointers kept beside it are for access and are never deleted here.
    explicit MinimalPdf(bool pdfa) : m_pdfa(pdfa)
    {
        m_catalog = new TPDFCatalog();
        m_catalogRef = std::make_unique<TPDFRef>(this, m_catalog, true);
        m_root = new TPDFPages(this, nullptr);
        m_catalog->SetPageTree(m_root, std::make_unique<TPDFRef>(this, m_root, true));
        auto* info = new TPDFDictionary();
        m_infoRef = std::make_unique<TPDFRef>(this, info, true);
        info->Set("Producer", std::make_unique<TPDFString>("Orvanel test (object model)"));
        m_resources = new TPDFDictionary();
        m_resourcesRef = std::make_unique<TPDFRef>(this, m_resources, true);
        m_fonts = new TPDFFontInfo(this);
        // The resources dictionary takes ownership of the font dictionary; m_fonts stays usable
        // for UseFont as long as that entry is not replaced.
        m_resources->Set("Font", std::unique_ptr<TPDFBase>(m_fonts));
        auto procSet = std::make_unique<TPDFArray>();
        procSet->Add(std::make_unique<TPDFName>("PDF"));
        procSet->Add(std::make_unique<TPDFName>("Text"));
        m_resources->Set("ProcSet", std::move(procSet));
        // MediaBox is inherited through the page tree, so it is set once on the root. The values
        // are thousandths of a point and are written as 595.275 by 841.889, an A4 page.
        m_root->Set("MediaBox", std::make_unique<TPDFRect>(0, 0, 595275, 841889, true));
    }

    ~MinimalPdf() override
    {
        // Releasing the catalog first takes the page tree with it, so the pages' aliases of
        // m_resourcesRef are gone before that reference. Plain member destruction would run in the
        // opposite order.
        m_catalogRef.reset();
        m_infoRef.reset();
        m_resourcesRef.reset();
    }

    // The returned page belongs to the page tree once AddKid has run, so the caller must not
    // delete it. Parent and Resources are aliases, which point to existing objects instead of
    // adding new ones.
    TPDFPage* NewPage()
    {
        auto page = std::make_unique<TPDFPage>(m_root);
        TPDFPage* p = page.get();
        p->SetContents(std::make_unique<TPDFRef>(this, new TPDFStream(TPDFStream::typeFlate), true));
        m_root->AddKid(std::move(page));
        p->Set("Parent", TPDFRef::Alias(*m_catalog->PageTreeRef()));
        p->Set("Resources", TPDFRef::Alias(*m_resourcesRef));
        return p;
    }

    // The font's dictionary as an indirect object under its PostScript name.
    void UseFont(TPRT_BaseFont& font)
    {
        // make_pdf encodes its texts with this document before it calls UseFont, and the
        // document's font is looked up here. On null the ASSERT leaves just this function, and the
        // font gets no entry in the resources.
        auto* pdfFont = static_cast<TPDFFont*>(font.FindDocumentFont(this));
        ASSERT_NE(pdfFont, nullptr);
        AdoptFont(pdfFont);
        font.WritePdfFont(this, pdfFont);
        // The document owns the per-document font, so its reference does not.
        m_fonts->Set(font.GetPostScriptName(),
                     std::make_unique<TPDFRef>(this, static_cast<TPDFDictionary*>(pdfFont), false));
    }

    // The order is fixed by the format: the cross-reference table needs the offsets found while
    // the objects are written, and the trailer needs the position of that table.
    std::string Write()
    {
        std::string out;
        WriteHeader(out, m_pdfa);
        WriteObjects(out);
        WriteXref(out);
        WriteTrailer(out, m_catalogRef.get(), m_infoRef.get(), m_pdfa);
        return out;
    }

private:
    bool m_pdfa;
    TPDFCatalog* m_catalog;
    TPDFPages* m_root;
    TPDFDictionary* m_resources;
    TPDFFontInfo* m_fonts;
    std::unique_ptr<TPDFRef> m_catalogRef;
    std::unique_ptr<TPDFRef> m_infoRef;
    std::unique_ptr<TPDFRef> m_resourcesRef;
};

std::string write_file(const std::string& name, const std::string& bytes)
{
    const fs::path dir = ovtest::OwnFolder("pdfobjects_out");
    fs::create_directories(dir);
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string make_pdf(bool pdfa)
{
    // The fonts are declared outside the inner block so that they outlive the document, whose
    // per-document font objects come from them.
    TPRT_BuiltInFont helvetica(0);
    TPRT_BuiltInFont timesBold(5);
    std::string bytes;
    {
        MinimalPdf pdf(pdfa);
        TPDFPage* page = pdf.NewPage();
        // The text has parentheses, which need escaping inside a PDF string, and ä, ß and €, which
        // lie beyond ASCII. The result stands directly before Tj, so it must be a complete string
        // operand.
        const std::string hello = helvetica.EncodeText(&pdf, uwstring(u"Hello (world) \u00E4\u00DF\u20AC"));
        const std::string second = timesBold.EncodeText(&pdf, uwstring(u"Seating plan \\ 2024"));
        // The name after the slash must equal the PostScript name under which UseFont enters the
        // font in the resources, otherwise a reader finds no font for the text.
        page->Append("BT\n/Helvetica 12.000000 Tf\n72.000 770.000 Td\n" + hello + " Tj\nET\n");
        page->Append("BT\n/Times-Bold 14.000000 Tf\n72.000 740.000 Td\n" + second + " Tj\nET\n");
        TPDFColor red(TPDFColor::kindRgb, TPDFColor::usageStroke, 255, 0, 0);
        page->Append(red.Serialize() + "\n72.000 730.000 m 300.000 730.000 l S\n");
        pdf.UseFont(helvetica);
        pdf.UseFont(timesBold);
        bytes = pdf.Write();
    }
    return bytes;
}

TEST(PdfFile, MinimalDocumentPassesQpdfCheck)
{
    if (!have_tool("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    // Both forms are checked because the flag changes the bytes: the PDF/A form has a binary
    // comment after the header and an /ID in the trailer.
    for (bool pdfa : {false, true}) {
        const std::string path = write_file(pdfa ? "minimal_pdfa.pdf" : "minimal.pdf", make_pdf(pdfa));
        std::string output;
        EXPECT_EQ(run_command("qpdf --check '" + path + "'", output), 0) << output;
        EXPECT_NE(output.find("No syntax or stream encoding errors found"), std::string::npos) << output;
    }
}

TEST(PdfFile, TextAndFontsReadBack)
{
    if (!have_tool("pdftotext") || !have_tool("pdffonts"))
        GTEST_SKIP() << "poppler-utils are not installed";
    const std::string path = write_file("minimal_text.pdf", make_pdf(false));
    std::string text;
    ASSERT_EQ(run_command("pdftotext -enc UTF-8 '" + path + "' -", text), 0) << text;
    // The bytes are UTF-8: C3 A4 is ä, C3 9F is ß and E2 82 AC is €.
    EXPECT_NE(text.find("Hello (world) \xC3\xA4\xC3\x9F\xE2\x82\xAC"), std::string::npos) << text;
    EXPECT_NE(text.find("Seating plan \\ 2024"), std::string::npos) << text;
    std::string fonts;
    ASSERT_EQ(run_command("pdffonts '" + path + "'", fonts), 0) << fonts;
    // The space after each name rejects longer names such as Helvetica-Bold.
    EXPECT_NE(fonts.find("Helvetica "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Times-Bold "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Type 1"), std::string::npos) << fonts;
}

}  // namespace
