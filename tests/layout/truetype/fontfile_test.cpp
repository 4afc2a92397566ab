// Finding and reading font files: the search folders, the names that are
// refused, and the bounds of the stream reader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/exceptions.h"
#include "fonts/fontfile.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder that stands in for OVLAYOUTHOME and HOME.
class FontFolders : public ::testing::Test {
protected:
    // Builds a fresh tree with one font file below each of the two roots, then points the
    // variables at it. The old values are saved before they are overwritten, and the index is
    // reset last, when the tree and the variables are both in place.
    void SetUp() override
    {
        // The process id keeps two test runs at the same time out of each other's folder.
        m_root = fs::temp_directory_path() / ("ov-fontfile-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "layout/ini/fonts/sub");
        fs::create_directories(m_root / "home/.fonts/deep/er");
        Write(m_root / "layout/ini/fonts/sub/My Font.ttf", "layout");
        Write(m_root / "home/.fonts/deep/er/Other.TTF", "home");
        Save("OVLAYOUTHOME", m_savedLayout);
        Save("HOME", m_savedHome);
        Save("XDG_DATA_HOME", m_savedData);
        ::setenv("OVLAYOUTHOME", (m_root / "layout").c_str(), 1);
        ::setenv("HOME", (m_root / "home").c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ResetFontFileIndex();
    }

    // Undoes SetUp: the variables first, then the index, so that a later test does not search a
    // tree that is about to be deleted.
    void TearDown() override
    {
        Restore("OVLAYOUTHOME", m_savedLayout);
        Restore("HOME", m_savedHome);
        Restore("XDG_DATA_HOME", m_savedData);
        ResetFontFileIndex();
        fs::remove_all(m_root);
    }

    static void Write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Opens a font by name and returns all its bytes, so the short texts written in SetUp tell
    // which file was found. "(none)" stands for a name that did not open.
    static std::string Contents(const std::string& name)
    {
        TFontStream stream;
        if (!OpenFontFile(stream, name))
            return "(none)";
        return std::string(stream.Data());
    }

    fs::path m_root;

private:
    // An unset variable and an empty one both give an empty value here, so the flag is what lets
    // Restore choose between setenv and unsetenv.
    struct Saved {
        bool set = false;
        std::string value;
    };
    static void Save(const char* name, Saved& saved)
    {
        const char* v = std::getenv(name);
        saved.set = v != nullptr;
        // The text is copied, as a later setenv may overwrite what getenv points to.
        saved.value = v ? v : "";
    }
    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.set)
            ::setenv(name, saved.value.c_str(), 1);
        else
            ::unsetenv(name);
    }
    Saved m_savedLayout, m_savedHome, m_savedData;
};

TEST_F(FontFolders, SearchOrderAndStandardFolders)
{
    const auto folders = FontSearchFolders();
    // Gives the position of a folder in the list, or folders.size() when it is absent. The strict
    // comparisons below form one chain that ends at folders.size(), so together they prove that
    // all five folders are listed and in this order.
    const auto at = [&](const std::string& f) {
        return std::find(folders.begin(), folders.end(), f) - folders.begin();
    };
    const std::string layout = (m_root / "layout/ini/fonts").string();
    const std::string home = (m_root / "home").string();
    ASSERT_LT(at(layout), static_cast<long>(folders.size()));
    EXPECT_LT(at(layout), at("/usr/share/fonts"));
    EXPECT_LT(at("/usr/share/fonts"), at("/usr/local/share/fonts"));
    EXPECT_LT(at("/usr/local/share/fonts"), at(home + "/.local/share/fonts"));
    EXPECT_LT(at(home + "/.local/share/fonts"), at(home + "/.fonts"));
    EXPECT_LT(at(home + "/.fonts"), static_cast<long>(folders.size()));

    ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    // No index reset comes between: the folder list has to follow the variable by itself.
    const auto withData = FontSearchFolders();
    EXPECT_NE(std::find(withData.begin(), withData.end(), (m_root / "data/fonts").string()), withData.end());
}

TEST_F(FontFolders, RelativeNamesAreFoundInTheFontFolders)
{
    struct {
        const char* name;
        const char* contents;
    } cases[] = {
        {"sub/My Font.ttf", "layout"},              // joined with a folder
        {"My Font.ttf", "layout"},                  // bare name anywhere below the folders
        {"my font.TTF", "layout"},                  // letter case ignored when nothing matches exactly
        {"Other.TTF", "home"},                      // below ~/.fonts
        {" Other.TTF ", "home"},                    // blanks around the name
        {"C:\\Windows\\Fonts\\Other.TTF", "home"},  // Windows form: only the file name counts
        {"%WINDIR%\\Fonts\\Other.TTF", "home"},     // an unset variable in Windows form
        {"../fonts/sub/My Font.ttf", "(none)"},     // climbing out of a folder
        {"sub/../sub/My Font.ttf", "(none)"},
        {"sub/..", "(none)"},
        {"deep/Other.TTF", "(none)"},  // a path below a folder must be exact
        {"", "(none)"},
        {"sub", "(none)"},  // a folder
        {"Missing.ttf", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Contents(c.name), c.contents) << c.name;

    // A bare name also finds the installed fonts below /usr/share/fonts.
    EXPECT_EQ(FindFontFile("DejaVuSans.ttf"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

TEST_F(FontFolders, AbsoluteNamesAndVariables)
{
    const std::string absolute = (m_root / "home/.fonts/deep/er/Other.TTF").string();
    EXPECT_EQ(Contents(absolute), "home");
    EXPECT_EQ(Contents((m_root / "home//.fonts/deep/er/Other.TTF").string()), "home");
    ::setenv("OV_TEST_FONT_DIR", (m_root / "home/.fonts/deep").c_str(), 1);
    // A set variable is replaced by its value and the path after it stays whole, unlike the unset
    // %WINDIR% above, where the bare file name is searched for.
    EXPECT_EQ(Contents("%OV_TEST_FONT_DIR%/er/Other.TTF"), "home");
    ::unsetenv("OV_TEST_FONT_DIR");
    EXPECT_EQ(Contents((m_root / "home").string()), "(none)");  // a folder
    EXPECT_EQ(Contents((m_root / "home/none.ttf").string()), "(none)");
}

TEST_F(FontFolders, OnlyRegularFilesOfBoundedSizeOpen)
{
    const fs::path fifo = m_root / "layout/ini/fonts/pipe.ttf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TFontStream stream;
    EXPECT_FALSE(stream.Open(fifo.string()));  // returns at once: never waits for a writer
    EXPECT_EQ(Contents("pipe.ttf"), "(none)");

    // A sparse file over the size cap is refused before anything is read.
    const fs::path big = m_root / "layout/ini/fonts/big.ttf";
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate gives the file its size without writing data. One byte over the cap is the
    // smallest size that must be refused.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(TFontStream::kMaxFileSize + 1)), 0);
    ::close(fd);
    EXPECT_FALSE(stream.Open(big.string()));
    EXPECT_FALSE(stream.IsOpen());
}

TEST(FontStream, ReadsStopAtTheEnd)
{
    TFontStream stream;
    stream.OpenBytes(std::string("\x01\x02\x03\x04\x05\x06\x07", 7), "x");
    EXPECT_EQ(stream.ReadUInt32BE(), 0x01020304u);
    EXPECT_EQ(stream.ReadInt16BE(), 0x0506);
    EXPECT_EQ(stream.Remaining(), 1u);
    EXPECT_THROW(stream.ReadUInt16BE(), format_error);
    EXPECT_EQ(stream.Position(), 6u);  // a failed read moves nothing
    EXPECT_EQ(stream.ReadUInt8(), 7);
    EXPECT_THROW(stream.ReadUInt8(), format_error);
    // The end itself, 7, is a valid position; 8 is not.
    EXPECT_NO_THROW(stream.Seek(7));
    EXPECT_THROW(stream.Seek(8), format_error);
    EXPECT_THROW(stream.Seek(UINT64_MAX), format_error);
    stream.Seek(2);
    EXPECT_THROW(stream.Skip(6), format_error);
    // From position 2 the sum 2 + UINT64_MAX wraps to 1, so a check that adds first would accept
    // this count.
    EXPECT_THROW(stream.ReadBytes(UINT64_MAX), format_error);
    EXPECT_EQ(stream.ReadBytes(5), std::string("\x03\x04\x05\x06\x07", 5));
    stream.Seek(1);
    // From position 1 six bytes remain. They hold one item of 4 bytes and three of 2, so 100 is
    // cut to 6 / 4 = 1, a count of 1 stays, and 0xFFFFFFFF becomes 6 / 2 = 3.
    EXPECT_EQ(stream.CapCount(100, 4), 1u);
    EXPECT_EQ(stream.CapCount(1, 4), 1u);
    EXPECT_EQ(stream.CapCount(0xFFFFFFFFu, 2), 3u);
    // All 7 bytes are handed over, whatever the position, and the stream is closed by it.
    EXPECT_EQ(stream.TakeData().size(), 7u);
    EXPECT_FALSE(stream.IsOpen());
}

}  // namespace
