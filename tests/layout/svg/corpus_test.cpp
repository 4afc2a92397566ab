// Replays the seeds of the SVG fuzz target: each must read and draw.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "svg_fuzz.cc"

TEST(SvgFuzzCorpus, EverySeedReadsAndDraws)
{
    const std::filesystem::path folder = std::filesystem::path(OV_SOURCE_DIR) / "tests/layout/svg/corpus";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        SCOPED_TRACE(entry.path().filename().string());
        // The target returns 0 for whatever text it gets, so the real check is that reading and
        // drawing finish without a crash or an uncaught exception.
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0);
        ++seeds;
    }
    // An empty folder would otherwise pass without testing a thing.
    EXPECT_GT(seeds, 0);
}
