// libFuzzer target for the PPD reader (built only on request, with a
// compiler that supports -fsanitize=fuzzer):
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DOV_BUILD_PROGRAM=OFF &&
//   cmake --build build/fuzz --target fuzz_lyt_ppd &&
//   build/fuzz/tests/fuzz_lyt_ppd tests/layout/ps/corpus
// The input is the text of a PPD file; the paper tray code of one option is
// asked for, as the PostScript document does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "drivers/ps/ppdfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto file = TPPDFile::FromText(text);
    (void)file->GetValue("InputSlot", "Upper");
    return 0;
}
