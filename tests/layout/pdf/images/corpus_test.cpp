// The seeds of the picture decoders' fuzz target, replayed: each one is
// decoded or refused with a reason. OV_UPDATE_GOLDEN=1 writes the seeds
// anew from the test pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../pdftestutil.h"
#include "core/exceptions.h"
#include "drivers/images/imagedecoders.h"
#include "imagefixtures.h"

namespace {

namespace fs = std::filesystem;

// The path starts from the source directory, so the test finds the seeds whatever the working
// directory is.
const fs::path kCorpus = fs::path(OV_SOURCE_DIR) / "tests/layout/pdf/images/corpus";

TEST(ImageCorpus, EverySeedIsDecodedOrRefused)
{
    // After writing, the test goes on to replay the seeds. Files in the directory that are not in
    // the table stay and are replayed too.
    if (std::getenv("OV_UPDATE_GOLDEN")) {
        fs::create_directories(kCorpus);
        const std::pair<const char*, std::string> seeds[] = {
            {"rgb.jpg", make_jpeg(3)},
            {"cmyk.jpg", make_jpeg(4)},
            {"rgba.png", make_png_rgba()},
            {"gray.png", make_png_gray()},
            {"lzw.tif", make_tiff_rgb()},
            {"1.bmp", make_bmp({.bits = 1})},
            {"core8.bmp", make_bmp({.bits = 8, .coreHeader = true})},
            {"16.bmp", make_bmp({.bits = 16, .bitfields = true})},
            {"32.bmp", make_bmp({.bits = 32})},
            {"topdown24.bmp", make_bmp({.bits = 24, .topDown = true})},
            {"rle4.bmp", make_bmp({.bits = 4, .rle = true})},
            {"rle8.bmp", make_bmp({.bits = 8, .rle = true})},
        };
        for (const auto& [name, bytes] : seeds)
            std::ofstream(kCorpus / name, std::ios::binary) << bytes;
    }
    int decoded = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus)) {
        TDecodedImage image;
        try {
            // The same kind, 2, is passed for each seed, including JPEG, PNG and TIFF, so the
            // decoder has to go by the signature.
            decode_image(read_file(entry.path().string()), 2, image);
            ++decoded;
        } catch (const format_error& error) {
            // Only format_error counts as a refusal; another exception fails the test.
            EXPECT_NE(std::string(error.what()), "") << entry.path();
        }
    }
    // The table has twelve seeds and all of them must decode. Further files may be refused.
    EXPECT_GE(decoded, 12);
}

}  // namespace
