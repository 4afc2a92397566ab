#include "pdftestutil.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <zlib.h>

namespace fs = std::filesystem;

std::string test_output_dir()
{
    const fs::path dir = fs::path(OV_BINARY_DIR) / "tests" / "pdf_out";
    fs::create_directories(dir);
    return dir.string();
}

std::string write_test_file(const std::string& name, const std::string& bytes)
{
    const std::string path = (fs::path(test_output_dir()) / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string inflate_bytes(const std::string& bytes)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::string();
    std::string out;
    char buffer[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}
