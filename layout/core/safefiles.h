// Files named by documents: the check that keeps a name inside the folder it
// is joined to, the one bounded way the library reads such a file whole, and
// the one way it writes a file.
#ifndef OVL_CORE_SAFEFILES_H
#define OVL_CORE_SAFEFILES_H

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// The path has a ".." part ("/" separates parts).
bool has_parent_part(std::string_view path);

// A name from a document that cannot leave the folder it is joined to:
// not empty, relative, without ".." parts and without NUL bytes.
bool is_confined_name(std::string_view name);

// The path names a regular file (following links) of at most maxSize bytes;
// a path with a NUL byte names none.
bool is_regular_file(const std::string& path, uint64_t maxSize = std::numeric_limits<uint64_t>::max());

// What read_regular_file accepts besides a regular file within the cap.
struct TFileReadRules {
    uint64_t maxSize = std::numeric_limits<uint64_t>::max();
    bool allowEmpty = false;
    // A file that shrank while it was read holds what was read; otherwise a
    // short read fails.
    bool allowShort = false;
};

// Reads the regular file whole into out. The open does not block (a FIFO put
// in place of the file is refused, not waited for); a path with a NUL byte,
// anything but a regular file, a file above the cap, an empty file (unless
// allowed) or a short read (unless allowed) gives false and an empty out.
bool read_regular_file(const std::string& path, std::string& out, const TFileReadRules& rules);

// Writes head and then body as the file of the path through a temporary
// file in the same folder, flushed and renamed into place, so a failed write
// leaves the file as it was and leaves nothing behind. A file that is
// replaced keeps its permissions; a new one gets those the process's umask
// gives (read and write for everyone the mask lets through).
bool write_file_atomically(const std::string& path, std::string_view head, std::string_view body);

#endif
