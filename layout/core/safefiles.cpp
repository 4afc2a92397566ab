#include "core/safefiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool has_parent_part(std::string_view path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

bool is_confined_name(std::string_view name)
{
    return !name.empty() && name.front() != '/' && name.find('\0') == std::string_view::npos && !has_parent_part(name);
}

bool is_regular_file(const std::string& path, uint64_t maxSize)
{
    struct stat st {};
    return !path.empty() && path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) <= maxSize;
}

bool read_regular_file(const std::string& path, std::string& out, const TFileReadRules& rules)
{
    out.clear();
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<uint64_t>(st.st_size) <= rules.maxSize && (st.st_size > 0 || rules.allowEmpty);
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        if (done < out.size()) {
            if (rules.allowShort)
                out.resize(done);
            else
                ok = false;
        }
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}
