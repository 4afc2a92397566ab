/*
 * Supplies the PDF driver tests with file access, zlib inflation and a run of the PDF/A validator.
 * Files go into one folder, which is created again whenever its path is asked for, so writing
 * needs no setup. The jar list serves both the check that the validator is installed and the class
 * path that runs it.
 */
#include "pdftestutil.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <zlib.h>

#include "support/testfolder.h"

namespace fs = std::filesystem;

std::string test_output_dir()
{
    const fs::path dir = ovtest::OwnFolder("pdf_out");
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
    // The whole input is handed over at once and the loop collects output by the buffer: 40000
    // bytes arrive as 16384, 16384 and 7232. Truncated input ends the loop with Z_BUF_ERROR, not
    // Z_STREAM_END, so the partial output is dropped.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

namespace {

// The validator and what it loads (Debian: libpdfbox2-java,
// libactivation-java, libjaxb-api-java).
const char* const kPreflightJars[] = {"preflight.jar",       "pdfbox2.jar",          "xmpbox.jar",  "fontbox2.jar",
                                      "commons-logging.jar", "javax.activation.jar", "jaxb-api.jar"};

std::string preflight_classpath()
{
    std::string classpath;
    for (const char* jar : kPreflightJars) {
        if (!classpath.empty())
            classpath += ':';
        classpath += (fs::path("/usr/share/java") / jar).string();
    }
    return classpath;
}

}  // namespace

bool have_preflight()
{
    for (const char* jar : kPreflightJars)
        if (!fs::exists(fs::path("/usr/share/java") / jar))
            return false;
    return have_tool("java");
}

bool preflight(const std::string& path, std::string& output)
{
    run_command("java -cp '" + preflight_classpath() + "' org.apache.pdfbox.preflight.Validator_A1b '" + path + "'",
                output);
    // The verdict comes from the printed text; the exit code is ignored.
    return output.find("is a valid PDF/A-1b file") != std::string::npos;
}
