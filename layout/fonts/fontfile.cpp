/*
 * Turns a font name from the configuration into a path, and reads the file found there through a
 * position that is checked against the end of the data. OpenFontFile asks FindFontFile for the
 * path: it probes the search folders directly and, for a bare file name that none of them holds,
 * falls back to an index of their subfolders. That index is one static object, filled by the first
 * lookup that needs it and kept until ResetFontFileIndex empties it. The stream holds the whole
 * file in memory, so a read just copies bytes and advances the position; one that does not fit
 * throws before the position moves.
 */
#include "fonts/fontfile.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <system_error>

#include "core/exceptions.h"
#include "core/safefiles.h"
#include "core/strutil.h"

namespace {

// Bounds of the walk that indexes the font folders: deep enough for the usual
// layouts (/usr/share/fonts/truetype/<family>/...), bounded against symbolic
// link loops and huge trees.
constexpr int kMaxIndexDepth = 8;
// One budget for a whole build: the running count is passed by reference through every folder and
// subfolder, and each directory entry read uses one, whatever its kind.
constexpr int kMaxIndexEntries = 200000;

std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A name in Windows form keeps only its file name: the folder it names does
// not exist here, the file may lie in one of ours.
std::string reduce_windows_name(const std::string& name)
{
    // A drive letter counts even without a separator: "C:\Fonts\arial.ttf" is cut after the last
    // backslash, while "C:arial.ttf" has none and is cut after the colon at index 1. Both give
    // "arial.ttf"; "truetype/arial.ttf" has neither mark and comes back unchanged.
    const bool drive = name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (!drive && name.find('\\') == std::string::npos)
        return name;
    size_t cut = name.find_last_of("\\/");
    if (cut == std::string::npos)
        cut = drive ? 1 : std::string::npos;
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The folder of the file that holds this code: the layout library itself,
// or the executable it is linked into.
std::string own_binary_folder()
{
    // dladdr names the module that contains the given address, so a function defined here leads to
    // this binary. Any failure gives an empty string, and FontSearchFolders then leaves out the
    // folders relative to the binary.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&FontSearchFolders), &info) == 0 || !info.dli_fname)
        return std::string();
    std::error_code ec;
    std::filesystem::path file = std::filesystem::canonical(info.dli_fname, ec);
    if (ec)
        return std::string();
    return file.parent_path().string();
}

// Bare file names below the font folders -> path, the first one found in
// folder order and, within a folder, in name order.
struct TFontFileIndex {
    bool built = false;
    std::map<std::string, std::string> exact;
    std::map<std::string, std::string> folded;

    void Build()
    {
        // Set before the walk and whatever it finds, so that an empty result is kept too and not
        // searched for again on every lookup.
        built = true;
        int entries = 0;
        for (const std::string& folder : FontSearchFolders()) {
            std::error_code ec;
            if (!std::filesystem::is_directory(folder, ec))
                continue;
            AddFolder(folder, 0, entries);
            if (entries >= kMaxIndexEntries)
                break;
        }
    }

    void AddFolder(const std::filesystem::path& folder, int depth, int& entries)
    {
        std::error_code ec;
        std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
        if (ec)
            return;
        // A directory iterator returns entries in no specified order. Sorting them first makes the
        // choice between files of the same name repeatable.
        std::map<std::string, std::filesystem::path> children;  // name order
        for (; it != std::filesystem::directory_iterator() && entries < kMaxIndexEntries; it.increment(ec)) {
            if (ec)
                break;
            ++entries;
            children.emplace(it->path().filename().string(), it->path());
        }
        for (const auto& [name, path] : children) {
            std::error_code sec;
            const auto status = std::filesystem::status(path, sec);  // follows links
            if (sec)
                continue;
            if (std::filesystem::is_regular_file(status)) {
                // emplace keeps an existing key, so the first file found wins. Names sort by byte
                // value: with "Arial.ttf" and "arial.ttf" in one folder, the folded key
                // "arial.ttf" leads to "Arial.ttf", while the exact map holds both.
                exact.emplace(name, path.string());
                folded.emplace(lower_ascii(name), path.string());
            } else if (std::filesystem::is_directory(status) && depth + 1 < kMaxIndexDepth &&
                       entries < kMaxIndexEntries) {
                // Subfolders are entered in their turn among the files, so "a/x.ttf" is indexed
                // ahead of "x.ttf" beside it. The search folder itself has depth 0, so the deepest
                // level read is 7.
                AddFolder(path, depth + 1, entries);
            }
        }
    }

    std::string Find(const std::string& name)
    {
        if (!built)
            Build();
        auto it = exact.find(name);
        if (it != exact.end())
            return it->second;
        it = folded.find(lower_ascii(name));
        return it != folded.end() ? it->second : std::string();
    }
};

TFontFileIndex& font_file_index()
{
    static TFontFileIndex index;
    return index;
}

}  // namespace

// ---------------------------------------------------------------------------
// TFontStream

bool TFontStream::Open(const std::string& path)
{
    // Closing first means that a failed read leaves an empty, closed stream and not the previous
    // file.
    Close();
    std::string data;
    // A file that shrank while it was read holds what was read.
    if (!read_regular_file(path, data, {.maxSize = kMaxFileSize, .allowEmpty = true, .allowShort = true}))
        return false;
    OpenBytes(std::move(data), path);
    return true;
}

void TFontStream::OpenBytes(std::string bytes, std::string path)
{
    m_data = std::move(bytes);
    m_path = std::move(path);
    m_position = 0;
    m_open = true;
}

void TFontStream::Close()
{
    m_data.clear();
    // clear alone would keep the allocation, which can be as large as the biggest file accepted.
    m_data.shrink_to_fit();
    m_path.clear();
    m_position = 0;
    m_open = false;
}

std::string TFontStream::TakeData()
{
    std::string data = std::move(m_data);
    Close();
    return data;
}

void TFontStream::Require(uint64_t count) const
{
    // Compared with what is left, not by adding count to the position, because a huge 64-bit count
    // could wrap that sum and pass.
    if (count > Remaining())
        throw format_error("unexpected end of font file");
}

void TFontStream::Seek(uint64_t position)
{
    if (position > m_data.size())
        throw format_error("offset beyond the end of the font file");
    m_position = position;
}

void TFontStream::Skip(uint64_t count)
{
    Require(count);
    m_position += count;
}

uint8_t TFontStream::ReadUInt8()
{
    Require(1);
    return static_cast<uint8_t>(m_data[m_position++]);
}

uint16_t TFontStream::ReadUInt16BE()
{
    Require(2);
    // Read as unsigned char, since a plain char of 0x80 or more may be negative and would spoil
    // the shift and the OR. The bytes 01 F4 give 500.
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_position);
    m_position += 2;
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t TFontStream::ReadUInt32BE()
{
    Require(4);
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_position);
    m_position += 4;
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
        (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

std::string TFontStream::ReadBytes(uint64_t count)
{
    Require(count);
    std::string out = m_data.substr(static_cast<size_t>(m_position), static_cast<size_t>(count));
    m_position += count;
    return out;
}

uint64_t TFontStream::CapCount(uint64_t count, uint64_t recordSize) const
{
    if (recordSize == 0)
        return count;
    // With 100 bytes left and 12-byte records, 8 fit: a declared count of 5000 becomes 8, and a
    // count of 3 stays 3.
    const uint64_t fits = Remaining() / recordSize;
    return count < fits ? count : fits;
}

// ---------------------------------------------------------------------------
// Finding font files

std::vector<std::string> FontSearchFolders()
{
    std::vector<std::string> folders;
    const std::string binary = own_binary_folder();
    if (!binary.empty()) {
        folders.push_back(join_path(binary, "fonts"));
        folders.push_back(join_path(binary, "../share/orvanel/fonts"));
    }
    const std::string layoutHome = get_env("OVLAYOUTHOME");
    if (!layoutHome.empty())
        folders.push_back(join_path(layoutHome, "ini/fonts"));
    folders.push_back("/usr/share/fonts");
    folders.push_back("/usr/local/share/fonts");
    const std::string home = get_env("HOME");
    const std::string dataHome = get_env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, and the folder under HOME is used as if the variable
    // were unset.
    if (!dataHome.empty() && dataHome[0] == '/')
        folders.push_back(join_path(dataHome, "fonts"));
    else if (!home.empty())
        folders.push_back(join_path(home, ".local/share/fonts"));
    if (!home.empty())
        folders.push_back(join_path(home, ".fonts"));
    for (std::string& folder : folders)
        normalize_path(folder);
    return folders;
}

void ResetFontFileIndex()
{
    TFontFileIndex& index = font_file_index();
    // The next lookup that reaches the index walks the folders again; nothing is read here.
    index.built = false;
    index.exact.clear();
    index.folded.clear();
}

std::string FindFontFile(const std::string& configured)
{
    std::string name = trim(configured);
    if (name.empty())
        return std::string();
    // Variables are expanded first because their values may themselves be in Windows form.
    name = reduce_windows_name(expand_env(name));
    normalize_path(name);
    if (name.empty())
        return std::string();
    if (name[0] == '/')
        return is_regular_file(name) ? name : std::string();
    if (has_parent_part(name))
        return std::string();
    for (const std::string& folder : FontSearchFolders()) {
        const std::string candidate = join_path_normalized(folder, name);
        if (is_regular_file(candidate))
            return candidate;
    }
    // The index is keyed by bare file names, so a name with a folder part could not match there.
    if (name.find('/') != std::string::npos)
        return std::string();
    const std::string found = font_file_index().Find(name);
    // The index may be older than the disk, so a path it gives is checked again before use.
    return is_regular_file(found) ? found : std::string();
}

bool OpenFontFile(TFontStream& stream, const std::string& name)
{
    stream.Close();
    const std::string path = FindFontFile(name);
    return !path.empty() && stream.Open(path);
}
