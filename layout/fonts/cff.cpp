/*
 * Reads a CFF font set into memory and rewrites one of its fonts as a CID-keyed font with a single
 * font dictionary. The constructor walks the leading INDEX structures in file order and notes
 * where each font's Private DICT, local subroutines and CharStrings lie. ConvertToCID looks a font
 * up by name, copies its glyph programs and subroutines byte for byte, and builds new dictionaries
 * and offsets around them. Positions count from the start of the CFF data, except the Subrs
 * offset, which counts from its Private DICT. Malformed data throws format_error, while an unknown
 * name gives an empty result.
 */
#include "fonts/cff.h"

#include "core/exceptions.h"
#include "core/strutil.h"
#include "fonts/fontfile.h"

namespace {

// The standard strings that every String INDEX extends.
constexpr int64_t kStandardStrings = 391;
constexpr size_t kMaxFontDictName = 127;

void append_u8(std::string& out, uint32_t value) { out += static_cast<char>(value & 0xFF); }
void append_u16(std::string& out, uint32_t value)
{
    append_u8(out, value >> 8);
    append_u8(out, value);
}
// Writes the low offSize bytes of the value, highest first: 0x1234 with offSize 2 gives 12 34.
void append_offset(std::string& out, uint32_t value, int offSize)
{
    for (int shift = 8 * (offSize - 1); shift >= 0; shift -= 8)
        append_u8(out, value >> shift);
}
// A DICT integer operand in its fixed five-byte form.
void append_longint(std::string& out, int64_t value)
{
    // 29 announces a four-byte number. The cast keeps the two's complement bits, so negative
    // values read back correctly in ReadDict.
    append_u8(out, 29);
    append_offset(out, static_cast<uint32_t>(value), 4);
}
void append_operator(std::string& out, int op)
{
    // Two-byte operators are held as 1200 plus their second byte, as ReadDict builds them: 1230 is
    // written as 12, 30.
    if (op >= 1200) {
        append_u8(out, 12);
        append_u8(out, static_cast<uint32_t>(op - 1200));
    } else {
        append_u8(out, static_cast<uint32_t>(op));
    }
}

int offset_size_for(uint64_t largest)
{
    return largest < 0x100 ? 1 : largest < 0x10000 ? 2 : largest < 0x1000000 ? 3 : 4;
}

// An INDEX of the given elements, with the smallest offSize that holds them.
std::string make_index(const std::vector<std::string>& elements)
{
    std::string out;
    append_u16(out, static_cast<uint32_t>(elements.size()));
    // An empty INDEX is just its two count bytes, with no offSize and no offsets; ReadIndex
    // expects the same.
    if (elements.empty())
        return out;
    // Offsets in an INDEX start at 1, so the last and largest is the data size plus 1. For "ab"
    // and "c" it is 4, giving offSize 1 and the offsets 1, 3, 4. Data of 255 bytes already needs
    // offSize 2.
    uint64_t total = 1;
    for (const std::string& e : elements)
        total += e.size();
    const int offSize = offset_size_for(total);
    append_u8(out, static_cast<uint32_t>(offSize));
    uint32_t offset = 1;
    append_offset(out, offset, offSize);
    for (const std::string& e : elements) {
        offset += static_cast<uint32_t>(e.size());
        append_offset(out, offset, offSize);
    }
    for (const std::string& e : elements)
        out += e;
    return out;
}

format_error malformed(const std::string& what) { return format_error("malformed CFF data: " + what); }

}  // namespace

TCFFFont::TCFFFont(TFontStream& stream, uint64_t baseOffset)
{
    // Everything from baseOffset to the end of the stream is kept, so offsets found in the data
    // index m_data directly.
    stream.Seek(baseOffset);
    m_data = stream.ReadBytes(stream.Remaining());
    if (m_data.size() < 4)
        throw malformed("no header");
    // The header states its own length in its third byte. The Name INDEX starts there, not at a
    // fixed 4.
    m_headerSize = static_cast<uint8_t>(m_data[2]);
    if (m_headerSize < 4)
        throw malformed("header size " + std::to_string(m_headerSize));
    // An INDEX has no stored length; its end is known only once it is read, so these four must be
    // read in this order.
    m_names = ReadIndex(m_headerSize);
    m_topDicts = ReadIndex(m_names.end);
    m_strings = ReadIndex(m_topDicts.end);
    m_globalSubrs = ReadIndex(m_strings.end);
    // Font k uses Top DICT k, so this check keeps the offset lookups in the loop below within
    // range.
    if (m_topDicts.count < m_names.count)
        throw malformed("fewer Top DICTs than fonts");

    for (uint32_t k = 0; k < m_names.count; ++k) {
        TFontEntry font;
        font.name = m_names.Element(m_data, k);
        font.topDictIndex = k;
        const uint64_t start = m_topDicts.dataBase + m_topDicts.offsets[k];
        for (const TDictEntry& e : ReadDict(start, m_topDicts.offsets[k + 1] - m_topDicts.offsets[k])) {
            if (e.op == opROS && !e.operands.empty())
                font.cidKeyed = e.operands[0] != 0;
            else if (e.op == opPrivate && e.operands.size() >= 2) {
                // The Private operator holds the size first and the offset second.
                font.privateLength = e.operands[0];
                font.privateOffset = e.operands[1];
            } else if (e.op == opCharStrings && !e.operands.empty())
                font.charStringsOffset = e.operands[0];
        }
        if (font.privateOffset >= 0) {
            // The offset is tested before it is subtracted from the data size, so the unsigned
            // subtraction cannot wrap round.
            if (font.privateLength < 0 || static_cast<uint64_t>(font.privateOffset) > m_data.size() ||
                static_cast<uint64_t>(font.privateLength) > m_data.size() - static_cast<uint64_t>(font.privateOffset))
                throw malformed("Private DICT outside the data");
            for (const TDictEntry& e :
                 ReadDict(static_cast<uint64_t>(font.privateOffset), static_cast<uint64_t>(font.privateLength)))
                if (e.op == opSubrs && !e.operands.empty())
                    font.subrsOffset = e.operands[0];
        }
        m_fonts.push_back(std::move(font));
    }
}

TCFFFont::TIndex TCFFFont::ReadIndex(uint64_t position) const
{
    TIndex index;
    index.start = position;
    if (position + 2 > m_data.size())
        throw malformed("INDEX at " + std::to_string(position) + " past the end");
    index.count = (static_cast<unsigned char>(m_data[position]) << 8) |
        static_cast<unsigned char>(m_data[position + 1]);
    // The offsets stay empty here, so Element must not be called on an INDEX with count 0.
    if (index.count == 0) {
        index.end = position + 2;
        return index;
    }
    if (position + 3 > m_data.size())
        throw malformed("INDEX at " + std::to_string(position) + " past the end");
    index.offSize = static_cast<uint8_t>(m_data[position + 2]);
    if (index.offSize < 1 || index.offSize > 4)
        throw malformed("offSize " + std::to_string(index.offSize));
    const uint64_t offsetsStart = position + 3;
    // There is one more offset than elements; the last one marks the end of the data.
    const uint64_t offsetsLength = static_cast<uint64_t>(index.offSize) * (index.count + 1ull);
    // Each element takes an offset: a count beyond the bytes left is a lie.
    if (offsetsStart + offsetsLength > m_data.size())
        throw malformed("INDEX count " + std::to_string(index.count) + " larger than the data");
    // One byte before the data, as offsets start at 1. An INDEX at position 10 with two elements
    // and offSize 1 has its offsets at 13 to 15 and dataBase 15; offset 1 then means byte 16, and
    // a last offset of 4 gives the end 19.
    index.dataBase = offsetsStart + offsetsLength - 1;
    index.offsets.resize(index.count + 1ull);
    uint32_t previous = 1;
    for (uint64_t i = 0; i <= index.count; ++i) {
        uint32_t offset = 0;
        for (int b = 0; b < index.offSize; ++b)
            offset = (offset << 8) | static_cast<unsigned char>(m_data[offsetsStart + i * index.offSize + b]);
        // Equal neighbours are allowed and make an empty element. A falling offset would make the
        // length computed in Element wrap to a huge number.
        if ((i == 0 && offset != 1) || offset < previous)
            throw malformed("INDEX offsets at " + std::to_string(position) + " do not rise from 1");
        if (index.dataBase + offset > m_data.size())
            throw malformed("INDEX data at " + std::to_string(position) + " past the end");
        index.offsets[i] = previous = offset;
    }
    index.end = index.dataBase + index.offsets.back();
    return index;
}

std::string TCFFFont::TIndex::Element(const std::string& data, uint32_t i) const
{
    return data.substr(dataBase + offsets[i], offsets[i + 1] - offsets[i]);
}

// Splits a DICT into entries of operands and the operator that follows them. Each entry also keeps
// its byte span, which lets ConvertToCID copy an entry unchanged without encoding its operands
// again.
std::vector<TCFFFont::TDictEntry> TCFFFont::ReadDict(uint64_t position, uint64_t length)
{
    if (position > m_data.size() || length > m_data.size() - position)
        throw malformed("DICT outside the data");
    const uint64_t end = position + length;
    std::vector<TDictEntry> entries;
    TDictEntry entry;
    entry.begin = position;
    uint64_t at = position;
    const auto byte = [&]() -> int {
        // The limit is the end of this DICT, not of the data, so a cut-off number cannot take
        // bytes from whatever follows.
        if (at >= end)
            throw malformed("DICT operand cut off");
        return static_cast<unsigned char>(m_data[at++]);
    };
    while (at < end) {
        const int b0 = byte();
        if (b0 == 28) {
            // The high byte is read in its own statement, because C++ does not fix the order in
            // which the two sides of | are evaluated. FF FE gives -2.
            const int hi = byte();
            entry.operands.push_back(static_cast<int16_t>((hi << 8) | byte()));
        } else if (b0 == 29) {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v = (v << 8) | static_cast<uint32_t>(byte());
            entry.operands.push_back(static_cast<int32_t>(v));
        } else if (b0 == 30) {
            // A real number is packed in half-bytes and ends at the first byte with a half-byte of
            // 15.
            for (;;) {
                const int b = byte();
                if ((b & 0x0F) == 0x0F || (b >> 4) == 0x0F)
                    break;
            }
            // The 0 only holds the operand's place; the real value survives in the entry's byte
            // span.
            entry.operands.push_back(0);
        } else if (b0 >= 32 && b0 <= 246) {
            // One byte covers -107 to 107: 139 is 0.
            entry.operands.push_back(b0 - 139);
        } else if (b0 >= 247 && b0 <= 250) {
            // Two bytes cover 108 to 1131: 247, 0 gives 108 and 250, 255 gives 768 + 255 + 108 =
            // 1131. The next branch mirrors this for -108 to -1131.
            entry.operands.push_back((b0 - 247) * 256 + byte() + 108);
        } else if (b0 >= 251 && b0 <= 254) {
            entry.operands.push_back(-(b0 - 251) * 256 - byte() - 108);
        } else if (b0 <= 21) {
            // The operator closes the entry, and the next one begins at the byte after it.
            entry.op = b0 == 12 ? 1200 + byte() : b0;
            entry.end = at;
            entries.push_back(std::move(entry));
            entry = TDictEntry();
            entry.begin = at;
        }
        // 22-27, 31 and 255 are reserved: passed over.
        if (entry.operands.size() > 48)
            throw malformed("too many DICT operands");
    }
    // Operands at the end with no operator after them are not returned.
    return entries;
}

const TCFFFont::TFontEntry* TCFFFont::Find(const std::string& name) const
{
    // Case is ignored and the first match wins. The pointer refers into m_fonts.
    for (const TFontEntry& font : m_fonts)
        if (ascii_equal_nocase(font.name, name))
            return &font;
    return nullptr;
}

bool TCFFFont::HasFont(const std::string& name) const { return Find(name) != nullptr; }

bool TCFFFont::IsCIDKeyed(const std::string& name) const
{
    // An unknown name gives false, just like a font that is not CID-keyed; HasFont tells them
    // apart.
    const TFontEntry* font = Find(name);
    return font && font->cidKeyed;
}

std::string TCFFFont::Range(uint64_t position, uint64_t length) const
{
    if (position > m_data.size() || length > m_data.size() - position)
        throw malformed("range outside the data");
    return m_data.substr(position, length);
}

std::string TCFFFont::ConvertToCID(const std::string& name)
{
    const TFontEntry* font = Find(name);
    if (!font)
        return std::string();
    if (font->charStringsOffset < 0)
        throw malformed("font without CharStrings");
    const TIndex charStrings = ReadIndex(static_cast<uint64_t>(font->charStringsOffset));
    const int64_t glyphCount = charStrings.count;
    // The id of the first string appended below. With 10 strings in the font set it is 401, so the
    // three new ones get 401, 402 and 403.
    const int64_t stringCount = static_cast<int64_t>(m_strings.count) + kStandardStrings;

    // The pieces whose size does not depend on where things go.
    std::string fontDictName = font->name + "-OneRange";
    if (fontDictName.size() > kMaxFontDictName)
        fontDictName.resize(kMaxFontDictName);
    // The old strings keep their places, so string ids in the copied Top DICT entries stay valid.
    // The new ones must follow in this order, as topDict refers to the first two by number.
    std::vector<std::string> strings;
    for (uint32_t i = 0; i < m_strings.count; ++i)
        strings.push_back(m_strings.Element(m_data, i));
    strings.push_back("Adobe");
    strings.push_back("Identity");
    strings.push_back(fontDictName);
    const std::string stringIndex = make_index(strings);
    // Offsets inside an INDEX are relative to it, so a whole INDEX can be moved as raw bytes.
    const std::string globalSubrs = Range(m_globalSubrs.start, m_globalSubrs.end - m_globalSubrs.start);
    const std::string charStringsData = Range(charStrings.start, charStrings.end - charStrings.start);

    std::string fdSelect;
    // FDSelect format 3 with one range: from glyph 0 on, font dictionary 0 applies, and the glyph
    // count closes the range.
    append_u8(fdSelect, 3);
    append_u16(fdSelect, 1);
    append_u16(fdSelect, 0);
    append_u8(fdSelect, 0);
    append_u16(fdSelect, static_cast<uint32_t>(glyphCount));
    // Every glyph's CID is its glyph id: one range from CID 1 covering the
    // glyphs after .notdef.
    std::string charset;
    if (glyphCount > 1) {
        // Format 2 stores the first CID and how many follow it. For 200 glyphs that is 1 and 198,
        // covering CIDs 1 to 199. With fewer than two glyphs the subtraction would go negative,
        // hence the other branch.
        append_u8(charset, 2);
        append_u16(charset, 1);
        append_u16(charset, static_cast<uint32_t>(glyphCount - 2));
    } else {
        append_u8(charset, 0);
    }

    // The Private DICT, its Subrs made to point right behind it, where the
    // local subroutines follow.
    std::string privateDict, localSubrs;
    if (font->privateOffset >= 0) {
        const auto privateStart = static_cast<uint64_t>(font->privateOffset);
        bool hasSubrs = false;
        for (const TDictEntry& e : ReadDict(privateStart, static_cast<uint64_t>(font->privateLength))) {
            // The old offset no longer fits once the DICT is repacked, so the entry is left out
            // here and written anew at the end.
            if (e.op == opSubrs) {
                hasSubrs = true;
                continue;
            }
            privateDict += m_data.substr(e.begin, e.end - e.begin);
        }
        if (hasSubrs && font->subrsOffset >= 0) {
            const TIndex subrs = ReadIndex(privateStart + static_cast<uint64_t>(font->subrsOffset));
            localSubrs = Range(subrs.start, subrs.end - subrs.start);
            // The 6 bytes are this entry itself, a five-byte number and a one-byte operator. After
            // 40 bytes of other entries the offset is 46, exactly the finished DICT's size.
            append_longint(privateDict, static_cast<int64_t>(privateDict.size()) + 6);
            append_operator(privateDict, opSubrs);
        }
    }

    // The Top DICT: its size is known before the offsets it holds are, as
    // every offset is a five-byte number.
    std::string copied;
    const uint64_t topStart = m_topDicts.dataBase + m_topDicts.offsets[font->topDictIndex];
    const uint64_t topLength = m_topDicts.offsets[font->topDictIndex + 1] - m_topDicts.offsets[font->topDictIndex];
    for (const TDictEntry& e : ReadDict(topStart, topLength)) {
        // Entries that topDict writes itself are dropped to avoid duplicates, and Encoding goes
        // because a CID-keyed font has none. Others, such as a font matrix, are carried over.
        switch (e.op) {
        case opEncoding:
        case opFDArray:
        case opFDSelect:
        case opCharset:
        case opCharStrings:
        case opPrivate:  // lives in the font dictionary now
        case opROS:
        case opCIDCount: continue;
        default: copied += m_data.substr(e.begin, e.end - e.begin);
        }
    }
    const auto topDict = [&](uint64_t fdArray, uint64_t fdSelectAt, uint64_t charsetAt, uint64_t charStringsAt) {
        std::string d;
        // ROS has to be the first entry of a CID-keyed font's Top DICT. Its operands are the
        // string ids of registry and ordering, then supplement 0.
        append_longint(d, stringCount);
        append_longint(d, stringCount + 1);
        append_longint(d, 0);
        append_operator(d, opROS);
        // CIDs equal glyph ids and run from 0 to glyphCount - 1, so the count is the glyph count.
        append_longint(d, glyphCount);
        append_operator(d, opCIDCount);
        append_longint(d, static_cast<int64_t>(fdArray));
        append_operator(d, opFDArray);
        append_longint(d, static_cast<int64_t>(fdSelectAt));
        append_operator(d, opFDSelect);
        append_longint(d, static_cast<int64_t>(charsetAt));
        append_operator(d, opCharset);
        append_longint(d, static_cast<int64_t>(charStringsAt));
        append_operator(d, opCharStrings);
        return d + copied;
    };
    const auto fontDict = [&](uint64_t privateAt) {
        std::string d;
        // The size covers the Private DICT alone; the local subroutines behind it are reached
        // through its Subrs offset.
        append_longint(d, static_cast<int64_t>(privateDict.size()));
        append_longint(d, static_cast<int64_t>(privateAt));
        append_operator(d, opPrivate);
        return d;
    };

    std::string header = Range(0, m_headerSize);
    const std::string nameIndex = make_index({font->name});
    // A trial build with zero offsets gives the final size, which the positions below need before
    // the real offsets exist.
    const size_t topIndexSize = make_index({topDict(0, 0, 0, 0)}).size();
    const size_t fdArraySize = make_index({fontDict(0)}).size();
    // These sums must follow the order in which the pieces are joined below. Moving or adding a
    // piece there without changing them would leave the dictionaries pointing at the wrong bytes.
    const uint64_t fdSelectAt = header.size() + nameIndex.size() + topIndexSize + stringIndex.size() +
        globalSubrs.size();
    const uint64_t charsetAt = fdSelectAt + fdSelect.size();
    const uint64_t fdArrayAt = charsetAt + charset.size();
    const uint64_t privateAt = fdArrayAt + fdArraySize;
    const uint64_t charStringsAt = privateAt + privateDict.size() + localSubrs.size();

    std::string out = header + nameIndex;
    out += make_index({topDict(fdArrayAt, fdSelectAt, charsetAt, charStringsAt)});
    out += stringIndex + globalSubrs + fdSelect + charset;
    out += make_index({fontDict(privateAt)});
    out += privateDict + localSubrs + charStringsData;
    return out;
}
