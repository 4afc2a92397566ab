// Choosing the output driver by the output-format name of a document.
#ifndef OVL_DRIVERS_DRIVERFACTORY_H
#define OVL_DRIVERS_DRIVERFACTORY_H

#include <memory>
#include <string>
#include <string_view>

#include "drivers/outputdriver.h"

enum TOutputDriverKind {
    driverNone = 0,
    driverPdf = 1,   // "PDF", "PDF1.4", "PDF-1.4", "PDF14", "PDF-14"
    driverPdfA = 2,  // "PDFA", "PDF/A", "PDF/A-1b"
    driverPgx = 3,   // "PGX"
    driverPs = 4,    // "PS"
};

// The driver kind of an output-format name (case ignored); driverNone for
// any other name.
TOutputDriverKind output_driver_kind(std::string_view format);

// A new driver for the format that writes into output (the caller's byte
// string, which must outlive the driver); null for an unknown format or a
// driver that is not part of this build. startdocument is not called.
std::unique_ptr<TPRTOutputDriver> create_output_driver(std::string_view format, TPRTDocument* document,
                                                       std::string& output);

// Provided by the driver folders (drivers/pdf, drivers/ps).
TPRTOutputDriver* new_pdf_output_driver(TPRTDocument* document, std::string& output, bool pdfa);
TPRTOutputDriver* new_ps_output_driver(TPRTDocument* document, std::string& output);

#endif
