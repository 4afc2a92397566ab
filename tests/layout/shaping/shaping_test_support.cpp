/*
 * Gives the shaping tests a reference to compare with: it registers a font in the library and runs
 * hb-shape on a font file and a text. The text goes to hb-shape through a temporary file, its
 * context through arguments, and the printed JSON comes back through a pipe to be parsed into
 * glyph records. A program that cannot start, exits with an error or prints something unreadable
 * comes back as false, so callers check the result before they use the glyphs.
 */
#include "shaping_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "fonts/fontconfigxml.h"
#include "fonts/fontregistry.h"

extern char** environ;

namespace {

const char* kHbShape = "/usr/bin/hb-shape";

// Runs a program with an argument vector (no shell) and collects its output.
bool run_program(const std::vector<std::string>& args, std::string& output)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // hb-shape echoes its context texts on the error stream.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // hb-shape reads its arguments (the context texts) in the locale's
    // character set: without a UTF-8 locale, as on a minimal machine where no
    // LANG is set, it refuses the Arabic ones. C.UTF-8 is always there.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0)
            env.emplace_back(*e);
    env.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    // The pointers go into the strings of env, so env must be complete here: a later emplace_back
    // could move the strings and leave the pointers dangling.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end before it reads; while that stays open, read would
    // wait for more instead of returning 0 when the child is done.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    char buffer[4096];
    ssize_t n = 0;
    // The pipe is drained before waitpid, because a child blocked on a full pipe would not exit.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool file_present(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool hb_shape_present() { return access(kHbShape, X_OK) == 0; }

bool register_dejavu()
{
    if (!file_present(kDejaVuSansFile))
        return false;
    return TFontXmlParser(font_registry())
        .ParseText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts><font name=\"DejaVu Sans\" filename=\"" +
                   kDejaVuSansFile +
                   "\" embedded=\"true\" subset=\"true\" weight=\"normal\" italic=\"false\" "
                   "encoding=\"Identity-H\"/></fonts>");
}

std::string utf8(const uwstring& text)
{
    std::string bytes;
    text.ToUTF8(bytes);
    return bytes;
}

bool run_hb_shape(const std::string& fontFile, const uwstring& text, const char* direction, const char* script,
                  const char* language, std::vector<THbGlyph>& out, const uwstring& before, const uwstring& after)
{
    out.clear();
    // The process id keeps test processes that run at the same time from overwriting one another's
    // input.
    const std::string textFile = std::string(OV_BINARY_DIR) + "/hb_shape_input_" + std::to_string(getpid()) + ".txt";
    {
        // The stream lives in a block of its own so that the text is flushed and closed before
        // hb-shape opens the file.
        std::ofstream file(textFile, std::ios::binary);
        file << utf8(text);
    }
    std::vector<std::string> args = {kHbShape,
                                     "--no-glyph-names",
                                     "--output-format=json",
                                     std::string("--direction=") + direction,
                                     std::string("--script=") + script,
                                     std::string("--language=") + language,
                                     "--text-file=" + textFile};
    if (!before.isEmpty())
        args.push_back("--text-before=" + utf8(before));
    if (!after.isEmpty())
        args.push_back("--text-after=" + utf8(after));
    args.push_back(fontFile);
    std::string output;
    const bool ran = run_program(args, output);
    std::remove(textFile.c_str());
    if (!ran)
        return false;
    // Glyph objects are flat, so an opening brace starts one.
    // {"g":5,"cl":0,"dx":0,"dy":0,"ax":600,"ay":0} gives glyph 5, cluster 0 and ax 600. A missing
    // field or another order ends the read with false, though glyphs read before it stay in out.
    for (size_t at = output.find('{'); at != std::string::npos; at = output.find('{', at + 1)) {
        THbGlyph g;
        if (std::sscanf(output.c_str() + at, "{\"g\":%d,\"cl\":%d,\"dx\":%d,\"dy\":%d,\"ax\":%d,\"ay\":%d}", &g.glyph,
                        &g.cluster, &g.dx, &g.dy, &g.ax, &g.ay) != 6)
            return false;
        out.push_back(g);
    }
    return !out.empty();
}
