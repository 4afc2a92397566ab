// Running the tools that check the files tests write (qpdf, poppler,
// ghostscript, xmllint). Commands are made of fixed words and file names the
// test made itself; they run through the shell.
#ifndef OV_TESTS_SUPPORT_TOOLS_H
#define OV_TESTS_SUPPORT_TOOLS_H

#include <filesystem>
#include <string>

// The tool is on the PATH.
bool have_tool(const char* name);
// Runs the command; its exit code (-1 when it could not run or did not exit)
// and, in output, what it wrote to standard output.
int capture_command(const std::string& command, std::string& output);
// The same with standard error mixed into output.
int run_command(const std::string& command, std::string& output);

// The bytes of a file (empty when it cannot be read).
std::string read_file_bytes(const std::filesystem::path& path);

// Copies a file into place whole: written under a name of this process, then
// renamed, so tests running in parallel that copy the same file never read a
// half-written copy.
void copy_file_whole(const std::filesystem::path& from, const std::filesystem::path& to);

#endif
