/*
 * Runs PGX text through a PDF driver into a string, saves the text and the result side by side,
 * and reads a page's contents stream back.
 */
#include "support/pdfsupport.h"

#include "drivers/pdf/pdfdriver.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/pdf/pdfpage.h"
#include "drivers/pgx/pgxreplay.h"

#include <fstream>

std::string replay_pgx_into_pdf(const std::string& pgx)
{
    std::string out;
    TPDFOutputDriver driver(nullptr, out, false);
    driver.startdocument();
    replay_pgx_text(pgx, &driver, true);
    driver.finish();
    return out;
}

std::filesystem::path save_pgx_and_pdf(const std::string& pgx, const std::filesystem::path& folder,
                                       const std::string& stem)
{
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the PGX text is on disk before
    // the replay starts and stays there when the replay gives nothing.
    std::ofstream(folder / (stem + ".pgx"), std::ios::binary) << pgx;
    const std::string pdf = replay_pgx_into_pdf(pgx);
    if (pdf.empty())
        return {};
    const std::filesystem::path pdfPath = folder / (stem + ".pdf");
    std::ofstream(pdfPath, std::ios::binary) << pdf;
    return pdfPath;
}

std::string page_content(TPDFContentPage* page)
{
    if (!page || !page->Contents())
        return std::string();
    // The cast gives null for contents that are not a single stream, and the result is then empty.
    auto* stream = dynamic_cast<TPDFStream*>(page->Contents()->Resolve());
    return stream ? stream->Data() : std::string();
}
