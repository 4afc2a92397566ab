// The confinement check of document names and the bounded file read that
// pictures, fonts, styles, PPDs and input files go through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/safefiles.h"

namespace {

namespace fs = std::filesystem;

// The rule looks at whole path parts: "a..b/..c" passes because its dots belong to longer names,
// while "img/.." is refused although it would not leave the base folder. Absolute, empty and
// NUL-holding names are refused as well.
TEST(SafeFiles, ConfinedNames)
{
    const struct {
        std::string name;
        bool confined;
    } cases[] = {
        {"logo.png", true},
        {"img/logo.png", true},
        {"a..b/..c", true},
        {"./x", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../x", false},
        {"img/../../x", false},
        {"img/..", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_confined_name(c.name), c.confined) << c.name;
    // This check looks for a ".." part alone, so an absolute path without one has none to report.
    EXPECT_TRUE(has_parent_part("/usr/../etc"));
    EXPECT_FALSE(has_parent_part("/usr/share/fonts"));
}

class SafeFileRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time apart; a folder left by an earlier
        // process with the same id is removed first.
        m_dir = fs::temp_directory_path() / ("ovl_safefiles_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_dir / name).string();
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path m_dir;
};

TEST_F(SafeFileRead, ReadsWithinTheCapAndTheEmptyFileRule)
{
    const std::string full = Write("full", "twelve bytes");
    const std::string empty = Write("empty", "");
    std::string out = "old";
    // The cap is inclusive: 12 bytes pass with maxSize 12. With 11 the read fails and leaves the
    // output empty instead of cut short.
    EXPECT_TRUE(read_regular_file(full, out, {.maxSize = 12}));
    EXPECT_EQ(out, "twelve bytes");
    EXPECT_FALSE(read_regular_file(full, out, {.maxSize = 11}));
    EXPECT_EQ(out, "");
    // An empty file counts as a failure unless allowEmpty is set.
    EXPECT_FALSE(read_regular_file(empty, out, {}));
    out = "old";
    EXPECT_TRUE(read_regular_file(empty, out, {.allowEmpty = true}));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(is_regular_file(full, 12));
    EXPECT_FALSE(is_regular_file(full, 11));
}

TEST_F(SafeFileRead, RefusesWhatIsNoRegularFile)
{
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This file has to exist for the last path below: cut at its NUL, that path would name this
    // readable file, so the refusal shows that the whole string is checked.
    const std::string full = Write("full", "x");
    std::string out;
    // The FIFO has no writer: a blocking open would hang here.
    for (const std::string& path :
         {fifo, m_dir.string(), (m_dir / "missing").string(), std::string(), full + std::string("\0zzz", 4)}) {
        EXPECT_FALSE(read_regular_file(path, out, {.allowEmpty = true})) << path;
        EXPECT_FALSE(is_regular_file(path)) << path;
    }
}

}  // namespace
