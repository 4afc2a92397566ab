/*
 * Cuts a TrueType font down to the glyphs a document uses and writes the result as a new font
 * program. Build runs the steps in a fixed order: the table directory, the glyph locations, the
 * set of kept glyphs with their components, the copied outlines, the new location table and
 * finally the assembled file. The steps pass their results on through members, so none of them
 * works without the ones before it. Glyph ids don't change: a dropped glyph keeps its slot in the
 * location table with zero length. A format_error in a step ends the run, leaving a failed state,
 * a message and no output.
 */
#include "fonts/ttfsubset.h"

#include <algorithm>

#include "core/exceptions.h"
#include "fonts/drvfont.h"
#include "fonts/fontfile.h"
#include "fonts/glyphlist.h"

namespace {

constexpr uint32_t kVersionTrueType = 0x00010000;
constexpr uint32_t kVersionCFF = 0x4F54544F;  // "OTTO"
// By the sfnt rules the 32-bit words of a finished font add up to this number; WriteFont picks the
// adjustment in 'head' to make that so.
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;
// Limit in bytes for a stretch of glyph data between two break positions, see CopyGlyphs.
constexpr uint32_t kBreakSize = 30000;

// Composite glyph flags.
constexpr uint16_t kArgsAreWords = 0x0001;
// The three scale flags stand for 2, 4 or 8 extra bytes in a component record; AddComponents takes
// the first one set, in the order kHaveScale, kHaveXYScale, kHaveTwoByTwo.
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;

// Both lists are in byte order of the tags (capitals first), because WriteFont writes the
// directory in list order and sfnt directories are sorted by tag.
const char* const kFullTables[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head",
                                   "hhea", "hmtx", "loca", "maxp", "name", "prep"};
// The shorter list leaves out "OS/2", "cmap" and "name", so such a subset can be addressed by
// glyph id but has no character map of its own.
const char* const kOutlineTables[] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};

void append_u16(std::string& out, uint32_t value)
{
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void append_u32(std::string& out, uint32_t value)
{
    append_u16(out, value >> 16);
    append_u16(out, value & 0xFFFF);
}

// Overwrites four bytes in place, high byte first; the string must already reach to at + 4.
void put_u32(std::string& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// Does no bounds check: the caller makes sure that at + 1 lies inside the data.
uint16_t u16_at(std::string_view data, size_t at)
{
    return static_cast<uint16_t>((static_cast<unsigned char>(data[at]) << 8) |
                                 static_cast<unsigned char>(data[at + 1]));
}

void pad4(std::string& data)
{
    while (data.size() % 4)
        data += '\0';
}

}  // namespace

// The characters are all 0 here, which CopyGlyphs reads as "unknown", so a subset made from bare
// ids collects no glyph names.
TTrueTypeFontSubset::TTrueTypeFontSubset(const std::vector<int>& glyphIds, uint32_t collectionOffset, bool fullTables)
    : m_glyphIds(glyphIds), m_characters(glyphIds.size(), 0), m_collectionOffset(collectionOffset),
      m_fullTables(fullTables)
{
}

TTrueTypeFontSubset::TTrueTypeFontSubset(const TInt32HashTable<std::unique_ptr<TGlyph>>& usedGlyphs,
                                         uint32_t collectionOffset, bool fullTables)
    : m_collectionOffset(collectionOffset), m_fullTables(fullTables)
{
    // The two lists run in parallel: entry k of one belongs to entry k of the other. The order in
    // which the table hands out its entries doesn't matter, since the kept glyphs are sorted
    // later.
    usedGlyphs.ForEach([&](const int& id, const TGlyph* glyph) {
        m_glyphIds.push_back(id);
        m_characters.push_back(glyph ? glyph->character : 0);
    });
}

// Adds the data as big-endian 32-bit words, wrapping on overflow. A short last word is filled with
// zero bytes, so the sum is the same before and after pad4: the bytes 00 00 00 01 02 give 1 +
// 0x02000000 = 0x02000001.
uint32_t TTrueTypeFontSubset::TableChecksum(std::string_view data)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

void TTrueTypeFontSubset::Build(TFontStream& file)
{
    // One attempt per object: after a success or a failure a further call returns at once and
    // keeps the first result.
    if (m_built || m_failed)
        return;
    try {
        ReadTableDirectory(file);
        ReadLocations(file);
        CollectComposites(file);
        CopyGlyphs(file);
        BuildLocaTable();
        WriteFont(file);
        m_built = true;
    } catch (const format_error& e) {
        m_failed = true;
        m_error = e.what();
        // WriteFont fills these last, but clearing them here guarantees that a failed subset
        // exposes no partial font.
        m_output.clear();
        m_chunks.clear();
    }
}

const TTrueTypeFontSubset::TSourceTable* TTrueTypeFontSubset::FindTable(const std::string& tag) const
{
    for (const auto& [name, table] : m_tables)
        if (name == tag)
            return &table;
    return nullptr;
}

void TTrueTypeFontSubset::ReadTableDirectory(TFontStream& file)
{
    // The collection offset leads to this font's directory only. The table offsets inside it count
    // from the start of the file, so it isn't added to them.
    file.Seek(m_collectionOffset);
    // A file with fewer than four bytes left gets version 0 and is refused by the same test as an
    // unknown format.
    const uint32_t version = file.Remaining() >= 4 ? file.ReadUInt32BE() : 0;
    if (version != kVersionTrueType && version != kVersionCFF)
        throw format_error("not a valid ttf or otf file");
    const uint64_t count = file.CapCount(file.ReadUInt16BE(), 16);
    file.Skip(6);
    for (uint64_t i = 0; i < count; ++i) {
        std::string tag = file.ReadBytes(4);
        TSourceTable table;
        table.checksum = file.ReadUInt32BE();
        table.offset = file.ReadUInt32BE();
        table.length = file.ReadUInt32BE();
        // The sum is made in 64 bits; in 32 bits a large offset plus length could wrap around and
        // pass the test.
        if (static_cast<uint64_t>(table.offset) + table.length > file.Size())
            throw format_error("table '" + tag + "' lies beyond the end of the file");
        // When a tag occurs twice, the first entry wins.
        if (!FindTable(tag))
            m_tables.emplace_back(std::move(tag), table);
    }
}

void TTrueTypeFontSubset::ReadLocations(TFontStream& file)
{
    const TSourceTable* head = FindTable("head");
    if (!head)
        throw format_error("table 'head' does not exist");
    // The two bytes at offset 50 give the location format. The length test covers them and also
    // the adjustment field at offset 8 that WriteFont overwrites.
    if (head->length < 54)
        throw format_error("table 'head' is too short");
    file.Seek(static_cast<uint64_t>(head->offset) + 50);
    m_shortLoca = file.ReadUInt16BE() == 0;

    const TSourceTable* loca = FindTable("loca");
    if (!loca)
        throw format_error("table 'loca' does not exist");
    const TSourceTable* glyf = FindTable("glyf");
    if (!glyf)
        throw format_error("table 'glyf' does not exist");
    m_glyfOffset = glyf->offset;
    m_glyfLength = glyf->length;

    file.Seek(loca->offset);
    // The table has one entry more than there are glyphs, the last one marking the end of the
    // glyph data. A short table of 10 bytes has 5 entries and so describes 4 glyphs.
    const uint32_t count = loca->length / (m_shortLoca ? 2 : 4);
    m_locations.resize(count);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The short format stores half the offset, so a stored 150 means byte 300.
        const uint32_t location = m_shortLoca ? file.ReadUInt16BE() * 2u : file.ReadUInt32BE();
        // Locations that run backwards or past the glyph data would copy bytes
        // of other tables, or lengths that wrap around.
        if (location < previous || location > m_glyfLength)
            throw format_error("table 'loca' does not fit table 'glyf' (entry " + std::to_string(i) + ")");
        m_locations[i] = previous = location;
    }
}

// A glyph's length is the distance to the next location. The id must be below the glyph count, or
// the second lookup would run past the end.
bool TTrueTypeFontSubset::IsEmptyGlyph(int glyphId) const
{
    const auto id = static_cast<size_t>(glyphId);
    return m_locations[id] == m_locations[id + 1];
}

void TTrueTypeFontSubset::CollectComposites(TFontStream& file)
{
    const int glyphCount = m_locations.empty() ? 0 : static_cast<int>(m_locations.size()) - 1;
    // 0: not examined, 1: its components are being followed, 2: done.
    std::vector<uint8_t> state(static_cast<size_t>(glyphCount), 0);
    m_keptFlags.assign(static_cast<size_t>(glyphCount), 0);
    m_kept.clear();
    // Glyph 0 is what sfnt fonts show for a missing character, so it is kept whether or not it was
    // asked for.
    Keep(0);
    for (int id : m_glyphIds)
        Keep(id);
    // The walk follows components of components (AddComponents recurses), so
    // nested composites keep all their parts.
    const size_t asked = m_kept.size();
    for (size_t i = 0; i < asked; ++i)
        AddComponents(file, m_kept[i], 0, state);
    // CopyGlyphs walks the glyph ids upwards with a single cursor into this list and would skip
    // entries that are out of order.
    std::sort(m_kept.begin(), m_kept.end());
}

// Ids outside the font are dropped silently and a repeated id is stored once, so m_kept holds
// valid, distinct ids that can index m_locations.
void TTrueTypeFontSubset::Keep(int glyphId)
{
    if (glyphId >= 0 && static_cast<size_t>(glyphId) < m_keptFlags.size() &&
        !m_keptFlags[static_cast<size_t>(glyphId)]) {
        m_keptFlags[static_cast<size_t>(glyphId)] = 1;
        m_kept.push_back(glyphId);
    }
}

// Follows the parts of a composite glyph depth first, keeping each part within the font's range.
// The state marks make a part shared by several composites be read once, and turn a glyph met
// again while still being followed into an error instead of endless recursion.
void TTrueTypeFontSubset::AddComponents(TFontStream& file, int glyphId, int depth, std::vector<uint8_t>& state)
{
    const auto id = static_cast<size_t>(glyphId);
    if (state[id] == 2)
        return;
    if (state[id] == 1)
        throw format_error("composite glyph " + std::to_string(glyphId) + " contains itself");
    if (depth > kMaxComponentDepth)
        throw format_error("composite glyph " + std::to_string(glyphId) + " is nested too deep");
    if (IsEmptyGlyph(glyphId)) {
        state[id] = 2;
        return;
    }
    const uint32_t length = m_locations[id + 1] - m_locations[id];
    file.Seek(static_cast<uint64_t>(m_glyfOffset) + m_locations[id]);
    // The glyph is copied into memory because the recursion below moves the file position.
    const std::string glyph = file.ReadBytes(length);
    const auto truncated = [&] { return format_error("glyph " + std::to_string(glyphId) + " is truncated"); };
    if (glyph.size() < 10)
        throw truncated();
    // The header starts with the contour count, and a negative count marks a composite. A simple
    // glyph has no components and is done.
    if (static_cast<int16_t>(u16_at(glyph, 0)) >= 0) {
        state[id] = 2;
        return;
    }
    state[id] = 1;
    const int glyphCount = static_cast<int>(state.size());
    // Component records start after the 10-byte glyph header.
    size_t at = 10;
    for (;;) {
        if (at + 4 > glyph.size())
            throw truncated();
        const uint16_t flags = u16_at(glyph, at);
        const int component = u16_at(glyph, at + 2);
        at += 4;
        // A component beyond the font's glyphs is left out, as glyph ids
        // beyond them are.
        if (component < glyphCount) {
            Keep(component);
            AddComponents(file, component, depth + 1, state);
        }
        if (!(flags & kMoreComponents))
            break;
        // Skips the arguments and the scale to reach the next record. With flags 0x0029 (words,
        // scale, more components) the first record takes 4 + 4 + 2 bytes, so the next one starts
        // at 20.
        at += (flags & kArgsAreWords) ? 4 : 2;
        if (flags & kHaveScale)
            at += 2;
        else if (flags & kHaveXYScale)
            at += 4;
        else if (flags & kHaveTwoByTwo)
            at += 8;
    }
    state[id] = 2;
}

// Appends the kept outlines in glyph order and notes where each glyph now starts. A dropped or
// empty glyph adds nothing, so the next location equals its own; the last entry ends up as the
// total length.
void TTrueTypeFontSubset::CopyGlyphs(TFontStream& file)
{
    const TGlyphList& names = glyph_list();
    m_newGlyf.clear();
    m_breaks.clear();
    m_newLocations.assign(m_locations.size(), 0);
    uint32_t running = 0;
    uint32_t lastBreak = 0;
    size_t next = 0;
    for (size_t a = 0; a < m_locations.size(); ++a) {
        m_newLocations[a] = running;
        if (next >= m_kept.size() || static_cast<size_t>(m_kept[next]) != a)
            continue;
        const int id = m_kept[next++];
        // Looks for the first entry with this id and a known character; that one decides, even if
        // its character has no name. This comes before the test for empty glyphs, so a blank glyph
        // can still get its name.
        for (size_t k = 0; k < m_glyphIds.size(); ++k) {
            if (m_glyphIds[k] != id || m_characters[k] == 0)
                continue;
            if (const char* name = names.GlyphName(m_characters[k])) {
                m_glyphNames.emplace_back(name);
                m_glyphNameIds.push_back(static_cast<uint16_t>(id));
            }
            break;
        }
        if (IsEmptyGlyph(id))
            continue;
        const uint32_t length = m_locations[a + 1] - m_locations[a];
        // The break goes before the glyph that would exceed the limit, so no glyph is split. With
        // 25000 bytes since the last break and a glyph of 6000, the sum of 31000 passes 30000 and
        // a break is set at the 25000 mark.
        if (m_newGlyf.size() + length - lastBreak > kBreakSize) {
            lastBreak = static_cast<uint32_t>(m_newGlyf.size());
            m_breaks.push_back(lastBreak);
        }
        file.Seek(static_cast<uint64_t>(m_glyfOffset) + m_locations[a]);
        m_newGlyf += file.ReadBytes(length);
        running += length;
    }
}

void TTrueTypeFontSubset::BuildLocaTable()
{
    m_newLoca.clear();
    m_newLoca.reserve(m_newLocations.size() * (m_shortLoca ? 2 : 4));
    for (uint32_t location : m_newLocations) {
        // The format must stay that of the source, because 'head' is copied with its format field
        // unchanged. Halving loses nothing: short source locations are even, and so are the
        // lengths between them.
        if (m_shortLoca)
            append_u16(m_newLoca, location / 2);
        else
            append_u32(m_newLoca, location);
    }
}

// The metrics of glyphs that are not kept are zero: they would otherwise
// carry a table of the whole font's size into every subset (10 KB for
// Liberation Sans, 4.6 KB compressed), for glyphs that have no outline. The
// last full metric stays, because the glyphs after it take its advance.
void TTrueTypeFontSubset::ClearUnusedMetrics(TFontStream& file, std::string& hmtx) const
{
    const TSourceTable* hhea = FindTable("hhea");
    if (!hhea || hhea->length < 36)
        return;
    file.Seek(hhea->offset + 34);
    // The first longMetrics glyphs have 4 bytes (advance and bearing), the later ones 2 bytes
    // (bearing). With 3 long metrics, glyph 1 lies at 4 and glyph 5 at 3 * 4 + 2 * 2 = 16.
    const size_t longMetrics = file.ReadUInt16BE();
    for (size_t glyph = 0; glyph < m_keptFlags.size(); ++glyph) {
        if (m_keptFlags[glyph])
            continue;
        size_t at = 0, length = 0;
        if (glyph + 1 < longMetrics) {
            at = glyph * 4;
            length = 4;
        } else if (glyph >= longMetrics) {
            at = longMetrics * 4 + (glyph - longMetrics) * 2;
            length = 2;
        } else {
            continue;
        }
        // Positions grow with the glyph id, so once one lies past the end of the table the later
        // ones do too.
        if (at + length > hmtx.size())
            break;
        hmtx.replace(at, length, length, '\0');
    }
}

void TTrueTypeFontSubset::WriteFont(TFontStream& file)
{
    std::vector<TChunk> tables;
    // A table the source font lacks is skipped, and the directory is counted from what was really
    // collected.
    const auto addTable = [&](const char* tag) {
        const TSourceTable* source = FindTable(tag);
        if (!source)
            return;
        TChunk chunk;
        chunk.tag = tag;
        if (chunk.tag == "glyf") {
            chunk.data = m_newGlyf;
            chunk.breaks = m_breaks;
        } else if (chunk.tag == "loca") {
            chunk.data = m_newLoca;
        } else {
            file.Seek(source->offset);
            chunk.data = file.ReadBytes(source->length);
            // The whole-file checksum is made again below.
            if (chunk.tag == "head")
                put_u32(chunk.data, 8, 0);
            // This moves the file position, which does no harm because the table's bytes have been
            // read by now.
            if (chunk.tag == "hmtx")
                ClearUnusedMetrics(file, chunk.data);
        }
        tables.push_back(std::move(chunk));
    };
    if (m_fullTables)
        for (const char* tag : kFullTables)
            addTable(tag);
    else
        for (const char* tag : kOutlineTables)
            addTable(tag);

    const auto numTables = static_cast<uint16_t>(tables.size());
    // The search fields come from the largest power of two not above the table count. Nine tables
    // give entrySelector 3, searchRange 16 * 8 = 128 and a last field of 144 - 128 = 16.
    uint16_t entrySelector = 0;
    while ((2u << entrySelector) <= numTables)
        ++entrySelector;
    const auto searchRange = static_cast<uint16_t>(16u << entrySelector);
    TChunk directory;
    append_u32(directory.data, kVersionTrueType);
    append_u16(directory.data, numTables);
    append_u16(directory.data, searchRange);
    append_u16(directory.data, entrySelector);
    append_u16(directory.data, static_cast<uint16_t>(numTables * 16 - searchRange));
    // Table data begins after the 12-byte header and 16 bytes per directory entry, at 156 for nine
    // tables.
    uint32_t offset = 12 + numTables * 16u;
    size_t headOffset = 0;
    for (TChunk& table : tables) {
        directory.data += table.tag;
        append_u32(directory.data, TableChecksum(table.data));
        append_u32(directory.data, offset);
        // The directory records the length without padding, so this must come before pad4; the
        // offset then advances by the padded size, which keeps each table on a 4-byte boundary.
        append_u32(directory.data, static_cast<uint32_t>(table.data.size()));
        if (table.tag == "head")
            headOffset = offset;
        pad4(table.data);
        offset += static_cast<uint32_t>(table.data.size());
    }

    // The chunks, the directory first, hold the same bytes as m_output in the same order, split by
    // table.
    m_output = directory.data;
    m_chunks.clear();
    m_chunks.push_back(std::move(directory));
    for (TChunk& table : tables) {
        m_output += table.data;
        m_chunks.push_back(std::move(table));
    }
    if (headOffset != 0) {
        // Must be computed while the field in 'head' is still zero and the directory is complete.
        // The subtraction may wrap, as the checksum itself does.
        const uint32_t adjustment = kChecksumMagic - TableChecksum(m_output);
        put_u32(m_output, headOffset + 8, adjustment);
        // The chunks are separate copies, so the adjustment has to be written there as well to
        // match m_output.
        for (TChunk& chunk : m_chunks)
            if (chunk.tag == "head")
                put_u32(chunk.data, 8, adjustment);
    }
}
