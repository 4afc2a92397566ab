/*
 * Loads a TrueType or OpenType font, maps character codes to glyphs and measures text in
 * thousandths of the font size. The constructors store the settings and call Construct, which runs
 * LoadFontFile and then sets up names and width tables; a format_error on the way ends up in
 * m_failed and m_loadError instead of leaving the constructor. Text measuring goes through
 * SelectMap and FindGlyph over the maps read at load time. OpenProgram and GetFontTable go back to
 * the font's bytes, taken from m_fileBuffer when it is filled and else from the file. The glyph-id
 * font shares the loading and measures by code point instead of by 8-bit code.
 */
#include "fonts/truetype.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/exceptions.h"
#include "core/iconvconv.h"
#include "core/strutil.h"
#include "fonts/encodings.h"
#include "fonts/fontfile.h"

namespace {

constexpr uint32_t kVersionTrueType = 0x00010000;
constexpr uint32_t kVersionCFF = 0x4F54544F;  // "OTTO"

// A character map subtable may map at most this many codes (every Unicode
// code point once): the ranges of a corrupt file could otherwise run for
// billions of codes. The total is checked before anything is mapped.
constexpr uint64_t kMaxCmapCodes = 0x110000;

void check_code_count(uint64_t codes)
{
    if (codes > kMaxCmapCodes)
        throw format_error("cmap subtable maps too many codes");
}

}  // namespace

// ---------------------------------------------------------------------------
// Character maps

void TPRT_TTFFont::TCharMap::Clear()
{
    // The map holds pointers into glyphs, so it is emptied before the glyphs they point to go
    // away.
    map.Clear();
    glyphs.clear();
    loaded = false;
}

void TPRT_TTFFont::TCharMap::Put(int key, int glyphId, int character, int width)
{
    // The map stores the address of the new element, so glyphs must be a container that leaves its
    // elements in place while it grows.
    glyphs.push_back(TGlyph{glyphId, width, character, nullptr, {}});
    map.Put(key, &glyphs.back());
}

// ---------------------------------------------------------------------------
// Construction

TPRT_TTFFont::TPRT_TTFFont(int fontKind, const std::string& fileName, const std::string& encoding, bool embedded,
                           bool subset)
    : m_tables(500, 75)
{
    // Only stores settings and reads nothing; the constructors that delegate here call Construct
    // afterwards, when the font kind is already set.
    m_fontKind = static_cast<int16_t>(fontKind);
    m_symbol = false;  // set when the cmap lists a Windows Symbol subtable
    m_fileName = fileName;
    // A font of a collection is named with its index after the last comma: "a.ttc,1" becomes the
    // file "a.ttc" and the index "1". The index stays text until LoadFontFile checks it.
    const size_t comma = fileName.rfind(',');
    if (comma != std::string::npos) {
        m_collectionIndex = fileName.substr(comma + 1);
        m_fileName = fileName.substr(0, comma);
    }
    m_encoding = NormalizeEncodingName(encoding);
    m_embedded = embedded;
    m_subset = subset;
}

TPRT_TTFFont::TPRT_TTFFont(const std::string& fileName, const std::string& encoding, bool embedded, bool subset)
    : TPRT_TTFFont(kindTrueType8Bit, fileName, encoding, embedded, subset)
{
    TFontStream file;
    // A file that does not open is passed as null, so Construct records the failure in the same
    // way as any other.
    Construct(OpenFontFile(file, m_fileName) ? &file : nullptr);
}

TPRT_TTFFont::TPRT_TTFFont(TFontStream& file, const std::string& fileName, const std::string& encoding, bool embedded,
                           bool subset)
    : TPRT_TTFFont(kindTrueType8Bit, fileName, encoding, embedded, subset)
{
    // The stream belongs to the caller, so the font takes its own copy of the bytes. Later reads
    // then come from that copy and not from a file of this name.
    Construct(&file);
    if (!m_failed)
        m_fileBuffer = std::string(file.Data());
}

TPRT_TTFFont::~TPRT_TTFFont() = default;

void TPRT_TTFFont::Construct(TFontStream* file)
{
    if (!file || !file->IsOpen()) {
        m_failed = true;
        m_loadError = "font file not found";
        return;
    }
    try {
        LoadFontFile(*file);
        // Kept so that later reads can tell whether the file on disk is still the one that was
        // loaded.
        m_fileSize = file->Size();
    } catch (const format_error& e) {
        m_failed = true;
        m_loadError = e.what();
        return;
    }

    // Only fonts without a CFF table get a subset tag. The tag is made from the plain PostScript
    // name, so it has to be built before that name is replaced for embedding.
    const bool subsetProgram = m_subset && !m_cff;
    if (subsetProgram)
        m_subsetName = MakeSubsetTag(m_postScriptName);
    if (subsetProgram && m_embedded)
        m_postScriptName = m_subsetName;
    if (m_fontKind == kindTrueType8Bit) {
        // Measure8Bit takes the code of each character from WinAnsiCodeOf for this encoding and
        // asks pdf_encodings() for the others.
        if (ascii_equal_nocase(m_encoding, "Cp1252"))
            m_winAnsi = true;
        BuildWidthTable();
    } else if (m_symbol) {
        // The glyph-id font has no 8-bit encoding; its symbol text is coded
        // byte for byte, so the tables are built over the identity.
        std::string encoding = std::move(m_encoding);
        m_encoding.clear();
        m_symbol = false;
        BuildWidthTable();
        // Both members must come back before Construct returns: SelectMap chooses by m_symbol, and
        // the glyph-id font reads the end of m_encoding to find out whether it is vertical.
        m_encoding = std::move(encoding);
        m_symbol = true;
    }
    if (subsetProgram)
        m_resourceName = m_subsetName;
    // Taken after the tag was applied, so an embedded subset carries it here too. An embedded CFF
    // font adds its encoding: "Foo" with "Identity-H" gives "Foo-Identity-H".
    m_baseFontName = m_postScriptName;
    if (m_cff && m_embedded)
        m_baseFontName += "-" + m_encoding;
}

void TPRT_TTFFont::LoadFontFile(TFontStream& file)
{
    file.Seek(0);
    if (!m_collectionIndex.empty()) {
        // Text that is not a number gives -1 and is refused together with negative indexes.
        const int index = str_to_int_def(m_collectionIndex, -1);
        if (index < 0)
            throw format_error("the font index must be positive");
        if (file.Remaining() < 4 || file.ReadBytes(4) != "ttcf")
            throw format_error("not a valid ttc file");
        file.Skip(4);  // version
        const uint32_t count = file.ReadUInt32BE();
        if (static_cast<uint32_t>(index) >= count)
            throw format_error("the font index is too large");
        // The offsets of the fonts follow as 4-byte values, so index 2 skips 8 bytes.
        file.Skip(static_cast<uint64_t>(index) * 4);
        m_collectionOffset = file.ReadUInt32BE();
        file.Seek(m_collectionOffset);
    }
    // A file too short for a version reads as 0 and fails the test below with the same message as
    // a wrong version.
    const uint32_t version = file.Remaining() >= 4 ? file.ReadUInt32BE() : 0;
    if (version != kVersionTrueType && version != kVersionCFF)
        throw format_error("not a valid ttf or otf file");
    ReadTableDirectory(file);

    TTableLocation cff;
    // Whether the font counts as CFF depends on this table, not on the version number. The blank
    // belongs to the tag, as tags are four characters long.
    if (FindTable("CFF ", cff)) {
        m_cff = true;
        m_cffOffset = cff.offset;
        m_cffLength = cff.length;
    }
    // The order matters: ReadMetrics supplies unitsPerEm and the number of advances for
    // ReadAdvanceWidths, and the character maps store a width with each glyph, so they come last.
    ReadPostScriptName(file);
    ReadNameRecords(file, 1, m_familyName);
    ReadMetrics(file);
    ReadAdvanceWidths(file);
    ReadCharacterMaps(file);
}

void TPRT_TTFFont::ReadTableDirectory(TFontStream& file)
{
    const uint16_t count = file.ReadUInt16BE();
    file.Skip(6);  // searchRange, entrySelector, rangeShift
    for (int i = 0; i < count; ++i) {
        const std::string tag = file.ReadBytes(4);
        TTableLocation location;
        location.checksum = file.ReadUInt32BE();
        // Offsets count from the start of the file, in a collection too, which is why the readers
        // seek to them without adding m_collectionOffset.
        location.offset = file.ReadUInt32BE();
        location.length = file.ReadUInt32BE();
        m_tables.Put(tag, location);
    }
}

bool TPRT_TTFFont::FindTable(std::string_view tag, TTableLocation& location) const
{
    bool found = false;
    // A missing table resets location to its default, so a value from an earlier lookup does not
    // survive.
    location = m_tables.Get(std::string(tag), TTableLocation(), &found);
    return found;
}

TTableLocation TPRT_TTFFont::RequireTable(const char* tag) const
{
    // For tables the font cannot do without: the exception ends loading and marks the font as
    // failed. "CFF " and "post" are looked up with FindTable because they may be absent.
    TTableLocation location;
    if (!FindTable(tag, location))
        throw format_error(std::string("table '") + tag + "' does not exist");
    return location;
}

// ---------------------------------------------------------------------------
// Names

std::string TPRT_TTFFont::ReadNameText(TFontStream& file, int platformId, uint64_t position, int length)
{
    file.Seek(position);
    const std::string bytes = file.ReadBytes(static_cast<uint64_t>(length));
    // Platforms 0 and 3 store two bytes per character, high byte first; names of other platforms
    // are returned byte for byte.
    if (platformId != 0 && platformId != 3)
        return bytes;
    std::string text;
    iconv_t handle = iconv_cached("Cp1252", "UCS-2BE");
    if (iconv_usable(handle)) {
        iconv_bytes(handle, bytes, text);
        return text;
    }
    // Without a converter the low byte of each pair is taken, so 00 41 gives "A". This holds for
    // characters below 256 only.
    for (size_t i = 1; i < bytes.size(); i += 2)
        text += bytes[i];
    return text;
}

void TPRT_TTFFont::ReadPostScriptName(TFontStream& file)
{
    const TTableLocation table = RequireTable("name");
    file.Seek(static_cast<uint64_t>(table.offset) + 2);
    const uint16_t count = file.ReadUInt16BE();
    const uint16_t stringOffset = file.ReadUInt16BE();
    // The records start 6 bytes into the table and take 12 bytes each. Each round seeks afresh,
    // because reading a name moves the position into the string storage.
    const uint64_t records = static_cast<uint64_t>(table.offset) + 6;
    for (uint64_t i = 0; i < count; ++i) {
        file.Seek(records + i * 12);
        const uint16_t platformId = file.ReadUInt16BE();
        file.Skip(4);  // encodingID, languageID
        const uint16_t nameId = file.ReadUInt16BE();
        const uint16_t length = file.ReadUInt16BE();
        const uint16_t offset = file.ReadUInt16BE();
        if (nameId == 6) {
            // The name goes into PDF and PostScript files as it is: a damaged
            // table must not put a blank, a delimiter or a line end there.
            m_postScriptName = CleanPostScriptName(
                ReadNameText(file, platformId, static_cast<uint64_t>(table.offset) + stringOffset + offset, length));
            if (!m_postScriptName.empty())
                return;
            // The first record with name id 6 decides. When nothing is left of it after cleaning,
            // later ones are not tried and the file name is used.
            break;
        }
    }
    // Configured names are full paths here; the name is made of the file's own.
    m_postScriptName = CleanPostScriptName(extract_file_name(m_fileName));
    if (m_postScriptName.empty())
        throw format_error("the font has no PostScript name");
}

void TPRT_TTFFont::ReadNameRecords(TFontStream& file, int nameId, std::string& target)
{
    const TTableLocation table = RequireTable("name");
    file.Seek(static_cast<uint64_t>(table.offset) + 2);
    const uint16_t count = file.ReadUInt16BE();
    const uint16_t stringOffset = file.ReadUInt16BE();
    const uint64_t records = static_cast<uint64_t>(table.offset) + 6;
    // Stops at the first text that is not empty, so an empty record is passed over. If no record
    // fits, target stays empty without an error.
    for (uint64_t i = 0; i < count && target.empty(); ++i) {
        file.Seek(records + i * 12);
        const uint16_t platformId = file.ReadUInt16BE();
        file.Skip(4);
        const uint16_t recordNameId = file.ReadUInt16BE();
        const uint16_t length = file.ReadUInt16BE();
        const uint16_t offset = file.ReadUInt16BE();
        if (recordNameId == nameId)
            target = ReadNameText(file, platformId, static_cast<uint64_t>(table.offset) + stringOffset + offset,
                                  length);
    }
}

// ---------------------------------------------------------------------------
// Metrics

void TPRT_TTFFont::ReadMetrics(TFontStream& file)
{
    const TTableLocation head = RequireTable("head");
    file.Seek(static_cast<uint64_t>(head.offset) + 16);
    file.ReadUInt16BE();  // flags
    m_unitsPerEm = file.ReadUInt16BE();
    // Every metric is divided by it.
    if (m_unitsPerEm == 0)
        throw format_error("unitsPerEm is 0");
    file.Skip(16);  // created, modified
    m_xMin = file.ReadInt16BE();
    m_yMin = file.ReadInt16BE();
    m_xMax = file.ReadInt16BE();
    m_yMax = file.ReadInt16BE();
    file.ReadUInt16BE();  // macStyle

    const TTableLocation hhea = RequireTable("hhea");
    file.Seek(static_cast<uint64_t>(hhea.offset) + 4);
    m_ascender = file.ReadInt16BE();
    m_descender = file.ReadInt16BE();
    m_lineGap = file.ReadInt16BE();
    m_advanceWidthMax = file.ReadInt16BE();
    file.Skip(6);  // minLeftSideBearing, minRightSideBearing, xMaxExtent
    m_caretSlopeRise = file.ReadInt16BE();
    m_caretSlopeRun = file.ReadInt16BE();
    file.Skip(12);
    m_numberOfHMetrics = file.ReadUInt16BE();

    const TTableLocation os2 = RequireTable("OS/2");
    file.Seek(os2.offset);
    const uint16_t version = file.ReadUInt16BE();
    file.ReadInt16BE();  // xAvgCharWidth
    // A weight of 5 becomes 50 and then 500. Zero is left out of the loop, since multiplying it
    // would never reach 100.
    m_weight = file.ReadUInt16BE();
    // Some fonts give the weight class in tens (5 for 500).
    if (m_weight > 0)
        while (m_weight < 100)
            m_weight *= 10;
    file.Skip(13 * 2 + 10 + 16 + 4);  // widths, sub- and superscripts, strikeout, class, panose, ranges, vendor
    file.Skip(3 * 2);                 // fsSelection, usFirstCharIndex, usLastCharIndex
    m_typoAscender = file.ReadInt16BE();
    m_typoDescender = file.ReadInt16BE();
    file.Skip(3 * 2);  // sTypoLineGap, usWinAscent, usWinDescent
    if (version != 0)
        file.Skip(8);  // ulCodePageRange1 and 2
    // The cap height exists from version 2 of the table on. Older fonts get seven tenths of the
    // em: 2048 units give 1433.
    if (version < 2) {
        m_capHeight = m_unitsPerEm * 7 / 10;
    } else {
        file.Skip(2);  // sxHeight
        m_capHeight = file.ReadInt16BE();
    }

    TTableLocation post;
    if (FindTable("post", post)) {
        file.Seek(static_cast<uint64_t>(post.offset) + 4);
        // A 16.16 fixed-point number: the fraction is added to a negative whole part as well, so
        // -13 and 0x8000 give -12.5.
        const int16_t whole = file.ReadInt16BE();
        const uint16_t fraction = file.ReadUInt16BE();
        m_italicAngle = whole + fraction / 65536.0;
        file.Skip(4);  // underlinePosition, underlineThickness
        m_fixedPitch = file.ReadUInt32BE() != 0;
    } else {
        // Without a "post" table the angle comes from the caret slope of "hhea", which must have
        // been read before; rise 1 and run 0 give 0 degrees.
        m_italicAngle = std::atan2(static_cast<double>(m_caretSlopeRun), static_cast<double>(m_caretSlopeRise)) *
            180.0 / 3.141592653589793;
        m_fixedPitch = false;
    }
}

void TPRT_TTFFont::ReadAdvanceWidths(TFontStream& file)
{
    const TTableLocation hmtx = RequireTable("hmtx");
    file.Seek(hmtx.offset);
    m_advanceWidths.clear();
    // The count comes from the file, so the memory set aside is capped by CapCount; the loop still
    // reads the full count.
    m_advanceWidths.reserve(static_cast<size_t>(file.CapCount(m_numberOfHMetrics, 4)));
    for (int i = 0; i < m_numberOfHMetrics; ++i) {
        const uint16_t advance = file.ReadUInt16BE();
        // Widths are kept in thousandths of the em, truncated: 1229 units of 2048 give 600.
        m_advanceWidths.push_back(static_cast<int32_t>(advance * 1000 / m_unitsPerEm));
        file.Skip(2);  // left side bearing
    }
}

int TPRT_TTFFont::WidthOfGlyph(int glyphId) const
{
    if (m_advanceWidths.empty())
        return 0;
    // The table may list fewer advances than there are glyphs; the rest share the last one. With
    // 500, 600 and 700 stored, glyph 10 is 700 wide. Negative ids take the last width too.
    if (glyphId < 0 || static_cast<size_t>(glyphId) >= m_advanceWidths.size())
        return m_advanceWidths.back();
    return m_advanceWidths[static_cast<size_t>(glyphId)];
}

int TPRT_TTFFont::GetMetric(int kind, double size)
{
    // Font units become thousandths of a unit of size: at size 12 with 2000 units per em, 2400
    // units give 14400.
    const auto scaled = [&](double value) { return round_half_away(size * value * 1000.0 / m_unitsPerEm); };
    switch (kind) {
    case 0: {
        // The descender is normally negative, so its absolute value is added to the ascender. If
        // the "hhea" pair gives no positive height, the "OS/2" pair is used.
        const int lineHeight = scaled(std::abs(static_cast<int>(m_descender)) + m_ascender);
        if (lineHeight > 0)
            return lineHeight;
        return scaled(std::abs(static_cast<int>(m_typoDescender)) + m_typoAscender);
    }
    case 1: return scaled(m_typoAscender);
    case 2: return scaled(m_capHeight);
    case 3: return scaled(m_typoDescender);
    // An angle in degrees, so neither the size nor the em takes part.
    case 4: return round_half_away(m_italicAngle);
    case 5: return scaled(m_xMin);
    case 6: return scaled(m_yMin);
    case 7: return scaled(m_xMax);
    case 8: return scaled(m_yMax);
    case 9: return scaled(m_ascender);
    case 10: return scaled(m_descender);
    case 11: return scaled(m_lineGap);
    case 12: return scaled(m_advanceWidthMax);
    // This case and the next depend on the size alone: size 12 gives -1200 and 600.
    case 13: return round_half_away(size * -100.0);
    case 14: return round_half_away(size * 50.0);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Character maps

void TPRT_TTFFont::ReadCharacterMaps(TFontStream& file)
{
    const TTableLocation cmap = RequireTable("cmap");
    file.Seek(static_cast<uint64_t>(cmap.offset) + 2);
    const uint16_t count = file.ReadUInt16BE();
    // The offsets are collected first and the subtables read afterwards, because ReadCmapFormat4
    // needs the final m_symbol, wherever the symbol record stands in the list. An offset of 0
    // means that the subtable is absent.
    uint32_t macRoman = 0, windowsSymbol = 0, windowsBmp = 0, windowsFull = 0;
    for (int i = 0; i < count; ++i) {
        const uint16_t platformId = file.ReadUInt16BE();
        const uint16_t encodingId = file.ReadUInt16BE();
        const uint32_t offset = file.ReadUInt32BE();
        if (platformId == 1 && encodingId == 0) {
            macRoman = offset;
        } else if (platformId == 3 && encodingId == 0) {
            windowsSymbol = offset;
            m_symbol = true;
        } else if (platformId == 3 && encodingId == 1) {
            windowsBmp = offset;
        } else if (platformId == 3 && encodingId == 10) {
            windowsFull = offset;
        }
    }
    // Leaves the stream just behind the format field, where each of the ReadCmapFormat methods
    // expects it.
    const auto seekFormat = [&](uint32_t offset) {
        file.Seek(static_cast<uint64_t>(cmap.offset) + offset);
        return file.ReadUInt16BE();
    };
    if (macRoman != 0) {
        const uint16_t format = seekFormat(macRoman);
        if (format == 0)
            ReadCmapFormat0(file, m_map8Bit);
        else if (format == 4)
            ReadCmapFormat4(file, m_map8Bit);
        else if (format == 6)
            ReadCmapFormat6(file, m_map8Bit);
    }
    if (windowsBmp != 0 && seekFormat(windowsBmp) == 4)
        ReadCmapFormat4(file, m_mapBmp);
    // Read after the Macintosh subtable, so that it wins: both fill m_map8Bit, and the reader
    // clears the map first.
    if (windowsSymbol != 0 && seekFormat(windowsSymbol) == 4)
        ReadCmapFormat4(file, m_map8Bit);
    if (windowsFull != 0) {
        const uint16_t format = seekFormat(windowsFull);
        if (format == 0)
            ReadCmapFormat0(file, m_mapUcs4);
        else if (format == 4)
            ReadCmapFormat4(file, m_mapUcs4);
        else if (format == 6)
            ReadCmapFormat6(file, m_mapUcs4);
        else if (format == 12)
            ReadCmapFormat12(file, m_mapUcs4);
    }
}

void TPRT_TTFFont::ReadCmapFormat0(TFontStream& file, TCharMap& map)
{
    map.Clear();
    file.Skip(4);  // length, language
    for (int code = 0; code < 256; ++code) {
        const int glyphId = file.ReadUInt8();
        // Codes with glyph 0 get an entry as well, so FindGlyph returns a glyph for all 256 codes.
        map.Put(code, glyphId, code, WidthOfGlyph(glyphId));
    }
    map.loaded = true;
}

void TPRT_TTFFont::ReadCmapFormat4(TFontStream& file, TCharMap& map)
{
    map.Clear();
    const uint16_t length = file.ReadUInt16BE();
    file.Skip(2);  // language
    // The file stores twice the number of segments.
    const int segCount = file.ReadUInt16BE() / 2;
    file.Skip(6);  // searchRange, entrySelector, rangeShift
    // A segment takes 8 bytes, 2 in each of four arrays. A count the file cannot hold is refused
    // here, before the arrays are read.
    std::vector<uint16_t> endCode(static_cast<size_t>(file.CapCount(segCount, 8)));
    if (endCode.size() != static_cast<size_t>(segCount))
        throw format_error("cmap format 4 subtable is truncated");
    std::vector<uint16_t> startCode(endCode.size()), idDelta(endCode.size()), idRangeOffset(endCode.size());
    for (uint16_t& v : endCode)
        v = file.ReadUInt16BE();
    file.Skip(2);  // reservedPad
    for (uint16_t& v : startCode)
        v = file.ReadUInt16BE();
    for (uint16_t& v : idDelta)
        v = file.ReadUInt16BE();
    for (uint16_t& v : idRangeOffset)
        v = file.ReadUInt16BE();
    // The array runs to the end of the subtable as its length gives it; a
    // length beyond the file is taken as far as the file goes.
    const int declared = length / 2 - segCount * 4 - 8;
    // In 16-bit units, 8 belong to the header and padding and 4 to each segment. A length of 64
    // bytes with 2 segments leaves 32 - 8 - 8 = 16 glyph ids.
    std::vector<uint16_t> glyphIds(declared > 0 ? static_cast<size_t>(file.CapCount(declared, 2)) : 0);
    for (uint16_t& v : glyphIds)
        v = file.ReadUInt16BE();

    // Segments whose end lies before their start count nothing, and the loop below does not enter
    // them either. Overlapping segments count more than once.
    uint64_t codes = 0;
    for (int i = 0; i < segCount; ++i)
        if (endCode[i] >= startCode[i])
            codes += endCode[i] - startCode[i] + 1u;
    check_code_count(codes);
    for (int i = 0; i < segCount; ++i) {
        // c is an int so that it can pass an end code of 0xFFFF without wrapping round; 0xFFFF
        // itself closes the table and is not mapped.
        for (int c = startCode[i]; c <= endCode[i] && c != 0xFFFF; ++c) {
            int glyphId;
            if (idRangeOffset[i] == 0) {
                // The delta works modulo 65536 and so can be negative: code 0x41 with delta 0xFFC2
                // gives 0x10003, cut to glyph 3.
                glyphId = (c + idDelta[i]) & 0xFFFF;
            } else {
                // The range offset is a byte distance from its own place in idRangeOffset, and
                // glyphIds starts where that array ends; i - segCount bridges the two. With 3
                // segments, i = 1, an offset of 4 and the third code of the segment, the index is
                // 2 + 1 + 2 - 3 = 2.
                const int64_t index = static_cast<int64_t>(idRangeOffset[i] / 2) + i + c - segCount - startCode[i];
                // An index outside the array leaves the code without an entry, and the other codes
                // are still read.
                if (index < 0 || index >= static_cast<int64_t>(glyphIds.size()))
                    continue;
                const uint16_t value = glyphIds[static_cast<size_t>(index)];
                // A stored 0 means no glyph, so the delta must not turn it into another one.
                glyphId = value == 0 ? 0 : (value + idDelta[i]) & 0xFFFF;
            }
            // Symbol fonts put their characters at U+F020-U+F0FF; they are
            // looked up by the 8-bit code.
            const int code = m_symbol ? (c & 0xFF) : c;
            map.Put(code, glyphId, code, WidthOfGlyph(glyphId));
        }
    }
    map.loaded = true;
}

void TPRT_TTFFont::ReadCmapFormat6(TFontStream& file, TCharMap& map)
{
    map.Clear();
    file.Skip(4);  // length, language
    const int firstCode = file.ReadUInt16BE();
    const int entryCount = file.ReadUInt16BE();
    for (int k = 0; k < entryCount; ++k) {
        // One glyph id per code without gaps: with first code 32 the entry k = 33 is code 65. The
        // character is stored as 0, unlike in formats 0 and 4; lookups go by the key.
        const int glyphId = file.ReadUInt16BE();
        map.Put(firstCode + k, glyphId, 0, WidthOfGlyph(glyphId));
    }
    map.loaded = true;
}

void TPRT_TTFFont::ReadCmapFormat12(TFontStream& file, TCharMap& map)
{
    map.Clear();
    file.Skip(2);         // reserved
    file.ReadUInt32BE();  // length
    file.Skip(4);         // language
    const uint32_t groups = file.ReadUInt32BE();
    // No groups, or a count that is negative as a signed number, leaves the map empty but loaded.
    if (static_cast<int32_t>(groups) > 0) {
        // The groups are read twice, once to count the codes and once to map them, so the start is
        // remembered.
        const uint64_t first = file.Position();
        uint64_t codes = 0;
        for (uint32_t g = 0; g < groups; ++g) {
            const uint32_t start = file.ReadUInt32BE();
            const uint32_t end = file.ReadUInt32BE();
            file.Skip(4);
            if (end >= start)
                codes += static_cast<uint64_t>(end) - start + 1;
            // Checked after each group, so a corrupt table stops at the first group that goes over
            // the limit.
            check_code_count(codes);
        }
        file.Seek(first);
        for (uint32_t g = 0; g < groups; ++g) {
            const uint32_t start = file.ReadUInt32BE();
            const uint32_t end = file.ReadUInt32BE();
            const uint32_t startGlyph = file.ReadUInt32BE();
            // With a 32-bit counter a group ending at 0xFFFFFFFF would never finish.
            for (uint64_t c = start; c <= end; ++c) {
                // Glyph ids run along with the codes: a group from 0x1F600 with start glyph 900
                // maps 0x1F602 to 902.
                const int glyphId = static_cast<int>(startGlyph + static_cast<uint32_t>(c - start));
                map.Put(static_cast<int>(c), glyphId, 0, WidthOfGlyph(glyphId));
            }
        }
    }
    map.loaded = true;
}

const TPRT_TTFFont::TCharMap* TPRT_TTFFont::SelectMap() const
{
    // One map serves the whole font; a code missing from it is not looked up in the others. The
    // full Unicode map goes first, even for symbol fonts. After it a symbol font prefers its 8-bit
    // map and other fonts the BMP map. The loaded flag says that a subtable was read, not that it
    // has entries.
    if (m_mapUcs4.loaded)
        return &m_mapUcs4;
    if (m_symbol) {
        if (m_map8Bit.loaded)
            return &m_map8Bit;
        return m_mapBmp.loaded ? &m_mapBmp : nullptr;
    }
    if (m_mapBmp.loaded)
        return &m_mapBmp;
    return m_map8Bit.loaded ? &m_map8Bit : nullptr;
}

const TGlyph* TPRT_TTFFont::FindGlyph(int code) const
{
    const TCharMap* map = SelectMap();
    // Null means that the font has no usable map or the map has no entry. An entry can still carry
    // glyph 0.
    return map ? map->map.Find(code, nullptr) : nullptr;
}

bool TPRT_TTFFont::FindGlyph(int character, int& glyphId, int& width)
{
    const TGlyph* glyph = FindGlyph(character);
    // On false, glyphId and width keep the values the caller gave them.
    if (!glyph)
        return false;
    glyphId = glyph->glyphId;
    width = glyph->width;
    return true;
}

int TPRT_TTFFont::GlyphAdvance(int glyphId) { return WidthOfGlyph(glyphId); }

int TPRT_TTFFont::GetCharMetrics(int code, int character, const std::string& glyphName)
{
    // Only the character counts here; code and glyphName are not used. A missing character has
    // width 0.
    const TGlyph* glyph = FindGlyph(character);
    return glyph ? glyph->width : 0;
}

// ---------------------------------------------------------------------------
// Measuring with an 8-bit encoding

int TPRT_TTFFont::Measure8Bit(const uwstring& text, int& firstMissing, int& count, TList<int>* widths)
{
    firstMissing = -1;
    count = 0;
    // Finds the longest prefix the font can show; only that part is measured. Control characters
    // below 32 pass without a glyph. If the third of four characters is missing, firstMissing and
    // count are both 2; if none is, firstMissing stays -1.
    for (int i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        if (unit < 32 || FindGlyph(unit)) {
            ++count;
        } else {
            firstMissing = i;
            break;
        }
    }
    int total = 0;
    const auto add = [&](int width) {
        total += width;
        if (widths)
            widths->Add(width);
    };
    if (m_winAnsi) {
        for (int i = 0; i < count; ++i) {
            int code = 0;
            WinAnsiCodeOf(text.charAt(i), code);
            add(m_widths[code]);
        }
    } else {
        // One width is added for each encoded byte. The bytes are taken as unsigned, since codes
        // from 128 on would otherwise become negative indexes.
        for (unsigned char b : pdf_encodings().FromUnicode(text.Mid(0, count), GetEncodingName()))
            add(m_widths[b]);
    }
    return total;
}

int TPRT_TTFFont::MeasureSupportedPrefix(const uwstring& text, int& firstMissing, int& count)
{
    return Measure8Bit(text, firstMissing, count, nullptr);
}

int TPRT_TTFFont::GetCharWidths(const uwstring& text, int& firstMissing, int& count, TList<int>& widths)
{
    return Measure8Bit(text, firstMissing, count, &widths);
}

// ---------------------------------------------------------------------------
// Raw tables

bool TPRT_TTFFont::OpenProgram(TFontStream& file) const
{
    if (m_failed)
        return false;
    // Bytes in memory go first; they are the only source for a font that was built from a stream.
    if (!m_fileBuffer.empty()) {
        file.OpenBytes(m_fileBuffer, m_fileName);
        return true;
    }
    if (!OpenFontFile(file, m_fileName))
        return false;
    // A file of another size has been replaced since loading, and the stored table offsets would
    // not fit it.
    if (file.Size() == m_fileSize)
        return true;
    file.Close();
    return false;
}

std::string_view TPRT_TTFFont::GetFontTable(uint32_t tag)
{
    // The tag holds its first letter in the highest byte: 0x47535542 is "GSUB".
    const char name[4] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                          static_cast<char>(tag)};
    TTableLocation location;
    if (m_failed || !FindTable(std::string_view(name, 4), location))
        return std::string_view();
    if (m_fileBuffer.empty()) {
        TFontStream file;
        // A file that changed since the font was read is not this font any more.
        if (!OpenFontFile(file, m_fileName) || file.Size() != m_fileSize)
            return std::string_view();
        // The first request keeps the whole file, so later tables need no file access and
        // OpenProgram uses the same bytes. The returned views point into this buffer and end with
        // the font.
        m_fileBuffer = file.TakeData();
    }
    const uint64_t size = m_fileBuffer.size();
    if (location.offset > size)
        return std::string_view();
    // A table that runs past the end is cut: offset 1000 and length 500 in a file of 1200 bytes
    // give 200 bytes.
    const uint64_t length = std::min<uint64_t>(location.length, size - location.offset);
    return std::string_view(m_fileBuffer.data() + location.offset, static_cast<size_t>(length));
}

// ---------------------------------------------------------------------------
// The glyph-id font

TPRT_TTFFontUnicode::TPRT_TTFFontUnicode(const std::string& fileName, const std::string& encoding, bool embedded)
    : TPRT_TTFFont(kindTrueTypeUnicode, fileName, encoding, embedded, true)
{
    // The base constructor used here only stores the settings, so the kind is already that of the
    // glyph-id font when Construct decides about the width tables. The subset flag is fixed to
    // true.
    TFontStream file;
    Construct(OpenFontFile(file, m_fileName) ? &file : nullptr);
    m_vertical = ends_with(m_encoding, "V", true);
}

TPRT_TTFFontUnicode::TPRT_TTFFontUnicode(TFontStream& file, const std::string& fileName, const std::string& encoding,
                                         bool embedded)
    : TPRT_TTFFont(kindTrueTypeUnicode, fileName, encoding, embedded, true)
{
    Construct(&file);
    // As in the 8-bit font, the caller's stream is copied for later reads, and only when loading
    // succeeded.
    if (!m_failed)
        m_fileBuffer = std::string(file.Data());
    m_vertical = ends_with(m_encoding, "V", true);
}

int TPRT_TTFFontUnicode::MeasureUnicode(const uwstring& text, int& firstMissing, int& count, TList<int>* widths)
{
    firstMissing = -1;
    count = 0;
    int total = 0;
    int i = 0;
    while (i < text.length()) {
        // A surrogate pair is looked up as one code point, yet count and firstMissing stay in
        // UTF-16 units, so a missing pair is reported at its first unit.
        const bool pair = text.IsSurrogatePairAt(i);
        const int character = pair ? text.CodePointAt(i) : text.charAt(i);
        const TGlyph* glyph = FindGlyph(character);
        // A control character without a glyph is accepted and measured as 0 in horizontal text.
        if (!glyph && character >= 32) {
            firstMissing = i;
            break;
        }
        const int units = pair ? 2 : 1;
        count += units;
        if (m_vertical) {
            // Vertical text moves one full em per UTF-16 unit, so a pair takes 2000; GetTextWidth
            // counts the same way.
            total += 1000 * units;
            if (widths)
                for (int u = 0; u < units; ++u)
                    widths->Add(1000);
        } else {
            const int width = glyph ? glyph->width : 0;
            total += width;
            if (widths) {
                // The list must have one entry per UTF-16 unit: a pair of width 600 adds 0 for its
                // first unit and 600 for its second.
                if (pair)
                    widths->Add(0);
                widths->Add(width);
            }
        }
        i += units;
    }
    return total;
}

int TPRT_TTFFontUnicode::MeasureSupportedPrefix(const uwstring& text, int& firstMissing, int& count)
{
    return MeasureUnicode(text, firstMissing, count, nullptr);
}

int TPRT_TTFFontUnicode::GetCharWidths(const uwstring& text, int& firstMissing, int& count, TList<int>& widths)
{
    return MeasureUnicode(text, firstMissing, count, &widths);
}

int TPRT_TTFFontUnicode::GetTextWidth(const uwstring& text)
{
    if (m_vertical)
        return text.length() * 1000;
    int total = 0;
    // Unlike MeasureUnicode, this does not stop at a missing character; it adds 0 for it and goes
    // on to the end.
    for (int i = 0; i < text.length(); ++i) {
        const bool pair = text.IsSurrogatePairAt(i);
        total += GetCharMetrics(0, pair ? text.CodePointAt(i) : text.charAt(i), std::string());
        if (pair)
            ++i;
    }
    return total;
}
