// Font files: finding them along the font search path and reading them as
// untrusted binary input.
//
// Every font class opens its files through OpenFontFile. Names come from the
// font configuration, which only the host program sends (lyt_setfontconfig
// and the global property FONTCONFIG): an absolute name is that program's own
// choice and is opened as given; a relative name is looked for in the font
// folders only and may not climb out of them.
#ifndef OVL_FONTS_FONTFILE_H
#define OVL_FONTS_FONTFILE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes of one font file and a read position. Every read is checked
// against the end of the data: a read past it raises format_error, so a
// truncated or corrupt file can never lead a reader outside its buffer.
// Numbers are big-endian as in sfnt files; positions are 64-bit.
class TFontStream {
public:
    // Larger files are refused (the largest real collections are far below).
    static constexpr uint64_t kMaxFileSize = 256ull << 20;

    TFontStream() = default;
    TFontStream(const TFontStream&) = delete;
    TFontStream& operator=(const TFontStream&) = delete;

    // Reads a regular file of at most kMaxFileSize bytes; false (and closed)
    // when it cannot.
    bool Open(const std::string& path);
    // A stream over bytes already in memory.
    void OpenBytes(std::string bytes, std::string path = std::string());
    void Close();

    bool IsOpen() const { return m_open; }
    const std::string& Path() const { return m_path; }
    uint64_t Size() const { return m_data.size(); }
    std::string_view Data() const { return m_data; }
    // Hands the bytes over and closes the stream.
    std::string TakeData();

    uint64_t Position() const { return m_position; }
    uint64_t Remaining() const { return m_position < m_data.size() ? m_data.size() - m_position : 0; }
    // Positions at or before the end are valid; others raise format_error.
    void Seek(uint64_t position);
    void Skip(uint64_t count);

    uint8_t ReadUInt8();
    uint16_t ReadUInt16BE();
    int16_t ReadInt16BE() { return static_cast<int16_t>(ReadUInt16BE()); }
    uint32_t ReadUInt32BE();
    // The next count bytes.
    std::string ReadBytes(uint64_t count);

    // How many records of recordSize bytes the data can still hold, at most
    // count: counts read from a file never size anything beyond the file.
    uint64_t CapCount(uint64_t count, uint64_t recordSize) const;

private:
    void Require(uint64_t count) const;

    std::string m_data;
    std::string m_path;
    uint64_t m_position = 0;
    bool m_open = false;
};

// Opens a font file by the name the configuration gives. Environment
// variables written %NAME% are expanded. An absolute name is opened as it is;
// a name in Windows form (drive letter or backslashes) is reduced to its file
// name; a relative name is looked for in each folder of FontSearchFolders,
// then, for a bare file name, anywhere below those folders (letter case
// ignored when no exact match exists). A relative name with a ".." part is
// refused. Only regular files are opened. False when nothing opened.
bool OpenFontFile(TFontStream& stream, const std::string& name);

// The path OpenFontFile would open for the name; empty when none.
std::string FindFontFile(const std::string& name);

// The folders searched for relative names, in order: the program folder's
// "fonts" folder beside the library (or the installed share folder),
// $OVLAYOUTHOME/ini/fonts, then /usr/share/fonts, /usr/local/share/fonts,
// ~/.local/share/fonts (or $XDG_DATA_HOME/fonts) and ~/.fonts.
std::vector<std::string> FontSearchFolders();

// The file names below the font folders are indexed on the first search by
// bare name; this forgets the index (new folders or files are seen again).
void ResetFontFileIndex();

#endif
