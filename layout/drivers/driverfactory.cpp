/*
 * Looks a format name up in a fixed table of spellings and builds the driver for the kind found,
 * so a new spelling needs only a table row, while a new kind also needs a case in the switch.
 */
#include "drivers/driverfactory.h"

#include "core/strutil.h"
#include "drivers/pgx/pgxdriver.h"

TOutputDriverKind output_driver_kind(std::string_view format)
{
    static const struct {
        const char* name;
        TOutputDriverKind kind;
    } kNames[] = {
        {"PDF", driverPdf},    {"PDF1.4", driverPdf}, {"PDF-1.4", driverPdf}, {"PDF14", driverPdf},
        {"PDF-14", driverPdf}, {"PDFA", driverPdfA},  {"PDF/A", driverPdfA},  {"PDF/A-1b", driverPdfA},
        {"PGX", driverPgx},    {"PS", driverPs},
    };
    // The first equal entry wins, and a name without an entry, such as "PDF-1.7", gives
    // driverNone.
    for (const auto& entry : kNames)
        if (compare_text_nocase(format, entry.name) == 0)
            return entry.kind;
    return driverNone;
}

std::unique_ptr<TPRTOutputDriver> create_output_driver(std::string_view format, TPRTDocument* document,
                                                       std::string& output)
{
    switch (output_driver_kind(format)) {
    // The builder returns a raw pointer, which the unique_ptr takes over at once; the last
    // argument alone separates PDF from PDF/A.
    case driverPdf: return std::unique_ptr<TPRTOutputDriver>(new_pdf_output_driver(document, output, false));
    case driverPdfA: return std::unique_ptr<TPRTOutputDriver>(new_pdf_output_driver(document, output, true));
    case driverPgx: return std::make_unique<TPGXOutputDriver>(document, output);
    case driverPs: return std::unique_ptr<TPRTOutputDriver>(new_ps_output_driver(document, output));
    case driverNone: break;
    }
    return nullptr;
}
