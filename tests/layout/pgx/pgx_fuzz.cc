// libFuzzer target for the PGX reader and replay (built only on request,
// with a compiler that supports -fsanitize=fuzzer):
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DOV_BUILD_PROGRAM=OFF &&
//   cmake --build build/fuzz --target fuzz_lyt_pgx &&
//   build/fuzz/tests/fuzz_lyt_pgx tests/layout/pgx/corpus
// The input is PGX text as lyt_doc_appendpgx takes it. It is read and played
// onto a recording driver that passes every call on to a PDF driver, which
// writes the file at the end.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "drivers/pdf/pdfdriver.h"
#include "drivers/pgx/pgxreplay.h"
#include "drivers/recordingdriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string pdf;
    TPDFOutputDriver target(nullptr, pdf, false);
    TRecordingDriver driver(&target);
    std::ostringstream messages;
    replay_pgx_text(text, &driver, false, &messages);
    return 0;
}
