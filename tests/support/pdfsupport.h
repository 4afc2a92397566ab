// PDF output in tests and benchmarks: PGX text replayed into a whole PDF
// file, and the contents stream of a page.
#ifndef OV_TESTS_SUPPORT_PDFSUPPORT_H
#define OV_TESTS_SUPPORT_PDFSUPPORT_H

#include <filesystem>
#include <string>

class TPDFContentPage;

// The PGX text replayed onto a new PDF driver (document started, finished):
// the bytes of the PDF file.
std::string replay_pgx_into_pdf(const std::string& pgx);

// Writes the PGX text as <stem>.pgx into the folder (made when missing) and
// its PDF replay as <stem>.pdf; the PDF file's path, empty when the replay
// gave no bytes (then no PDF file is written).
std::filesystem::path save_pgx_and_pdf(const std::string& pgx, const std::filesystem::path& folder,
                                       const std::string& stem);

// The unencoded contents stream of a page; empty without one.
std::string page_content(TPDFContentPage* page);

#endif
