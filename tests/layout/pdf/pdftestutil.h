// Helpers of the PDF driver tests: a driver over an output text, the text of
// the current page's contents stream, and running the tools that check the
// files we write.
#ifndef OV_TESTS_LAYOUT_PDF_PDFTESTUTIL_H
#define OV_TESTS_LAYOUT_PDF_PDFTESTUTIL_H

#include <memory>
#include <string>

#include "drivers/pdf/pdfdriver.h"
#include "drivers/pdf/pdfpage.h"
#include "support/pdfsupport.h"
#include "support/tools.h"

// A PDF driver with its document started and one A4 page begun.
struct PdfFixture {
    explicit PdfFixture(bool pdfa = false) : driver(nullptr, output, pdfa)
    {
        driver.startdocument();
        driver.newpage();
    }
    std::string Content() { return page_content(driver.CurrentPage()); }
    // The contents stream text written since the last call.
    std::string Fresh()
    {
        const std::string all = Content();
        std::string fresh = all.substr(std::min(seen, all.size()));
        seen = all.size();
        return fresh;
    }

    std::string output;
    TPDFOutputDriver driver;
    size_t seen = 0;
};

// The folder of this test's output files in the build tree (created).
std::string test_output_dir();
std::string write_test_file(const std::string& name, const std::string& bytes);
std::string read_file(const std::string& path);
// The bytes of a zlib stream; empty when they do not inflate.
std::string inflate_bytes(const std::string& bytes);

// The PDF/A-1b validator (PDFBox preflight) and Java are installed.
bool have_preflight();
// Runs the validator; true when it finds the file valid.
bool preflight(const std::string& path, std::string& output);

#endif
