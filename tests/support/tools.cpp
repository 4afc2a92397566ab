/*
 * Runs shell commands and hands back their exit code and output, and reads or copies whole files
 * for the tests.
 */
#include "support/tools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

bool have_tool(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

int capture_command(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1; one the shell cannot find gives
    // the shell's own 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a pipeline the added redirection reaches only the last command.
int run_command(const std::string& command, std::string& output) { return capture_command(command + " 2>&1", output); }

std::string read_file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void copy_file_whole(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::path partial = to;
    partial += ".";
    partial += std::to_string(::getpid());
    std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing);
    // The partial file lies beside the target, so the rename stays on one file system and replaces
    // the target in one step.
    std::filesystem::rename(partial, to);
}
