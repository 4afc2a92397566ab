// Shared pieces of the XSI tests: a private style folder, golden files and a
// dump of collected attribute lists.
//
// OV_UPDATE_GOLDEN=1 rewrites the golden files; review them before committing.
#ifndef OV_TESTS_XSITESTUTIL_H
#define OV_TESTS_XSITESTUTIL_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/containers.h"
#include "support/golden.h"

namespace xsitest {

inline std::string source_path(const std::string& name)
{
    return std::string(OV_SOURCE_DIR) + "/tests/layout/xsi/" + name;
}

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline void check_golden(const std::string& name, const std::string& actual)
{
    ovtest::ExpectGolden(source_path("golden/" + name), actual);
}

// One line per entry: NAME=value.
inline std::string dump(const TArgStringList& list)
{
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += list.Key(i) + "=" + list.Value(i) + "\n";
    return out;
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "ovxsi.XXXXXX").string();
        if (::mkdtemp(templ.data()))
            m_path = templ;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Make(const std::string& relName, const std::string& text) const
    {
        const std::filesystem::path p = std::filesystem::path(m_path) / relName;
        std::filesystem::create_directories(p.parent_path());
        write_file(p.string(), text);
        return p.string();
    }

private:
    std::string m_path;
};

}  // namespace xsitest

#endif
