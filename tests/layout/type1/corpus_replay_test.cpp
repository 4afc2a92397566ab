// The fuzz target's seeds run through the target itself, so that a seed that
// once crashed stays a test without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "type1_fuzz.cc"

TEST(Type1FuzzCorpus, EverySeedRuns)
{
    const std::filesystem::path folder = std::filesystem::path(OV_SOURCE_DIR) / "tests/layout/type1/corpus";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}
