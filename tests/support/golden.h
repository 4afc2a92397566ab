// Golden files: output compared with a reviewed file of the repository.
// Run a test with OV_UPDATE_GOLDEN=1 to rewrite its golden files instead
// (then review the difference before committing).
#ifndef OV_TESTS_SUPPORT_GOLDEN_H
#define OV_TESTS_SUPPORT_GOLDEN_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ovtest {

// True when the test run rewrites golden files (OV_UPDATE_GOLDEN=1).
inline bool UpdatingGoldenFiles()
{
    const char* update = std::getenv("OV_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

// Compares `actual` with the golden file at `path` (absolute, or relative to
// the repository's tests/ folder), or rewrites the file.
inline void ExpectGolden(const std::string& path, const std::string& actual)
{
    const std::filesystem::path file = std::filesystem::path(path).is_absolute()
        ? path
        : std::string(OV_SOURCE_DIR) + "/tests/" + path;
    if (UpdatingGoldenFiles()) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden file " << file.string();
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "differs from the golden file " << file.string()
                                      << " (OV_UPDATE_GOLDEN=1 rewrites it)";
}

} // namespace ovtest

#endif
