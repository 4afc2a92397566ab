#include "support/pdfsupport.h"

#include "drivers/pdf/pdfdriver.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/pdf/pdfpage.h"
#include "drivers/pgx/pgxreplay.h"

std::string replay_pgx_into_pdf(const std::string& pgx)
{
    std::string out;
    TPDFOutputDriver driver(nullptr, out, false);
    driver.startdocument();
    replay_pgx_text(pgx, &driver, true);
    driver.finish();
    return out;
}

std::string page_content(TPDFContentPage* page)
{
    if (!page || !page->Contents())
        return std::string();
    auto* stream = dynamic_cast<TPDFStream*>(page->Contents()->Resolve());
    return stream ? stream->Data() : std::string();
}
