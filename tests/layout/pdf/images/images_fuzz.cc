// libFuzzer target for the picture decoders (built only on request, with a
// compiler that supports -fsanitize=fuzzer):
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DOV_BUILD_PROGRAM=OFF &&
//   cmake --build build/fuzz --target fuzz_lyt_images &&
//   build/fuzz/tests/fuzz_lyt_images tests/layout/pdf/images/corpus
// The input is a picture file; its signature picks the decoder (BMP, JPEG,
// PNG, TIFF), as it does for the drivers. A picture is decoded or refused
// with format_error, never more.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/exceptions.h"
#include "drivers/images/imagedecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TDecodedImage image;
    try {
        decode_image(bytes, 2, image);
    } catch (const format_error&) {
    }
    return 0;
}
