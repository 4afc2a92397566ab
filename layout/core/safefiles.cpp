/*
 * Checks path names and moves whole files through raw POSIX descriptors. The name checks are pure
 * text work and touch no disk. The read opens first and then judges the open descriptor, so type
 * and size belong to the very file being read. The write gathers everything in a temporary
 * neighbour; the rename comes last, after permissions, flush and close have all succeeded.
 */
#include "core/safefiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

bool has_parent_part(std::string_view path)
{
    size_t start = 0;
    // With <= an empty last part is examined too; "a/b" ends when start reaches 4, one past its
    // size of 3.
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
        // read may deliver less than asked, so it goes on from done until the size fstat saw is
        // reached. A result of 0 means the file ended early; bytes added after fstat are not read.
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

namespace {

bool write_all(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A new file beside the path, made with mode 0666 so that the umask decides
// what others may do with it (mkstemp would make it 0600 whatever the umask
// says); -1 when none can be made.
int create_temporary_beside(const std::string& path, std::string& temp)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + ".";
        for (int i = 0; i < 8; ++i)
            temp += kLetters[device() % (sizeof kLetters - 1)];
        // O_EXCL refuses a name that is already taken, and just that case earns another try; other
        // errors, such as a missing folder, would not go away with a new name.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

bool write_file_atomically(const std::string& path, std::string_view head, std::string_view body)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    std::string temp;
    const int fd = create_temporary_beside(path, temp);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, head) && write_all(fd, body);
    // The umask has already cut the mode given to open, so the old bits, set-id and sticky
    // included, are set explicitly.
    if (ok && exists)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd) == 0;
    // close stands before the && so that the descriptor is released after a failed write as well.
    // Its own error counts, since some file systems report a lost write there.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}
