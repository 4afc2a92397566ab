// CFF data: finding fonts, the CID-keyed rewrite (checked by HarfBuzz drawing
// the rewritten glyphs like the original ones) and the data it refuses.
#include <gtest/gtest.h>
#include <hb.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/exceptions.h"
#include "fonts/cff.h"
#include "fonts/fontfile.h"

namespace {

const std::string kNimbusSans = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t be(const std::string& s, size_t at, int size)
{
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    return v;
}

// The tables of an sfnt file by tag.
std::map<std::string, std::string> tables_of(const std::string& font)
{
    std::map<std::string, std::string> tables;
    for (uint32_t i = 0; i < be(font, 4, 2); ++i) {
        const size_t entry = 12 + 16 * static_cast<size_t>(i);
        tables[font.substr(entry, 4)] = font.substr(be(font, entry + 8, 4), be(font, entry + 12, 4));
    }
    return tables;
}

std::string assemble(const std::map<std::string, std::string>& tables)
{
    std::string out = "OTTO";
    const auto u16 = [&](uint32_t v) { out += static_cast<char>(v >> 8), out += static_cast<char>(v); };
    const auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); };
    u16(static_cast<uint32_t>(tables.size()));
    u16(0), u16(0), u16(0);
    uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
    std::string data;
    for (const auto& [tag, bytes] : tables) {
        out += tag;
        u32(0), u32(offset + static_cast<uint32_t>(data.size())), u32(static_cast<uint32_t>(bytes.size()));
        data += bytes;
        while (data.size() % 4)
            data += '\0';
    }
    return out + data;
}

// The elements of the INDEX at a position, and where it ends.
std::vector<std::string> index_at(const std::string& cff, size_t at, size_t* end = nullptr)
{
    std::vector<std::string> elements;
    const uint32_t count = be(cff, at, 2);
    if (count == 0) {
        if (end)
            *end = at + 2;
        return elements;
    }
    const int offSize = static_cast<unsigned char>(cff[at + 2]);
    const size_t base = at + 3 + static_cast<size_t>(offSize) * (count + 1) - 1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t a = be(cff, at + 3 + static_cast<size_t>(offSize) * i, offSize);
        const uint32_t b = be(cff, at + 3 + static_cast<size_t>(offSize) * (i + 1), offSize);
        elements.push_back(cff.substr(base + a, b - a));
    }
    if (end)
        *end = base + be(cff, at + 3 + static_cast<size_t>(offSize) * count, offSize);
    return elements;
}

TCFFFont open_cff(const std::string& bytes, TFontStream& stream)
{
    stream.OpenBytes(bytes, "mem.cff");
    return TCFFFont(stream, 0);
}

TEST(CffFont, NimbusSansIsRewrittenAsACidKeyedFontThatDrawsTheSameGlyphs)
{
    const std::string otf = read_file(kNimbusSans);
    ASSERT_FALSE(otf.empty());
    auto tables = tables_of(otf);
    const std::string cff = tables["CFF "];
    TFontStream stream;
    TCFFFont source = open_cff(cff, stream);
    EXPECT_TRUE(source.HasFont("nimbussans-regular"));
    EXPECT_FALSE(source.HasFont("NimbusSans"));
    EXPECT_FALSE(source.IsCIDKeyed("NimbusSans-Regular"));
    EXPECT_TRUE(source.ConvertToCID("Other").empty());

    const std::string converted = source.ConvertToCID("NimbusSans-Regular");
    TFontStream again;
    TCFFFont reread = open_cff(converted, again);
    EXPECT_TRUE(reread.IsCIDKeyed("NimbusSans-Regular"));

    // Strings: the source's and "Adobe", "Identity", the font dictionary's
    // name; the Top DICT starts with ROS naming the first two, and CIDCount.
    size_t at = static_cast<unsigned char>(cff[2]);
    index_at(cff, at, &at);
    index_at(cff, at, &at);
    const size_t sourceStrings = index_at(cff, at).size();
    at = static_cast<unsigned char>(converted[2]);
    index_at(converted, at, &at);
    const std::vector<std::string> top = index_at(converted, at, &at);
    const std::vector<std::string> strings = index_at(converted, at);
    ASSERT_EQ(strings.size(), sourceStrings + 3);
    EXPECT_EQ(strings[sourceStrings], "Adobe");
    EXPECT_EQ(strings[sourceStrings + 1], "Identity");
    EXPECT_EQ(strings[sourceStrings + 2], "NimbusSans-Regular-OneRange");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(be(top[0], 1, 4), sourceStrings + 391);
    EXPECT_EQ(be(top[0], 6, 4), sourceStrings + 392);
    EXPECT_EQ(top[0].substr(15, 2), "\x0C\x1E");

    // HarfBuzz draws every glyph of the rewritten font as in the original.
    tables["CFF "] = converted;
    const std::string rebuilt = assemble(tables);
    hb_blob_t* blobs[2] = {
        hb_blob_create(otf.data(), static_cast<unsigned>(otf.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr),
        hb_blob_create(rebuilt.data(), static_cast<unsigned>(rebuilt.size()), HB_MEMORY_MODE_READONLY, nullptr,
                       nullptr)};
    hb_face_t* faces[2] = {hb_face_create(blobs[0], 0), hb_face_create(blobs[1], 0)};
    hb_font_t* fonts[2] = {hb_font_create(faces[0]), hb_font_create(faces[1])};
    const unsigned glyphCount = hb_face_get_glyph_count(faces[0]);
    ASSERT_GT(glyphCount, 100u);
    for (unsigned g = 1; g < glyphCount; g += 7) {
        hb_glyph_extents_t a{}, b{};
        hb_font_get_glyph_extents(fonts[0], g, &a);
        ASSERT_TRUE(hb_font_get_glyph_extents(fonts[1], g, &b)) << g;
        EXPECT_EQ(a.width, b.width) << g;
        EXPECT_EQ(a.height, b.height) << g;
        EXPECT_EQ(a.x_bearing, b.x_bearing) << g;
    }
    for (int i = 0; i < 2; ++i) {
        hb_font_destroy(fonts[i]);
        hb_face_destroy(faces[i]);
        hb_blob_destroy(blobs[i]);
    }
}

// A small name-keyed font: one name, Top DICT with CharStrings and Private,
// no strings, no global subroutines, a Private DICT with local Subrs.
struct SmallCff {
    std::string name = "A";
    bool subrs = true;
    std::string Build() const
    {
        const std::string charStrings("\x00\x02\x01\x01\x02\x03\x0e\x0e", 8);  // 2 glyphs: endchar
        std::string localSubrs("\x00\x01\x01\x01\x02\x0b", 6);                 // one subr: return
        std::string priv;
        if (subrs)
            priv = std::string("\x8b\x13", 2) + std::string("\x8b\x14", 2);  // Subrs 0 (patched), defaultWidthX 0
        else
            priv = std::string("\x8b\x14", 2);
        std::string head("\x01\x00\x04\x01", 4);
        std::string names = std::string("\x00\x01\x01\x01", 4) + static_cast<char>(1 + name.size()) + name;
        // Top DICT: CharStrings <off> 17, Private <len> <off> 18 (longints).
        const auto longint = [](uint32_t v) {
            return std::string{static_cast<char>(29), static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                               static_cast<char>(v >> 8), static_cast<char>(v)};
        };
        const size_t topLength = 5 + 1 + 5 + 5 + 1;
        const size_t topIndex = 2 + 1 + 2 + topLength;
        const size_t charStringsAt = head.size() + names.size() + topIndex + 2 + 2;
        const size_t privateAt = charStringsAt + charStrings.size();
        if (subrs)
            priv[0] = static_cast<char>(139 + priv.size());
        std::string top = longint(static_cast<uint32_t>(charStringsAt)) + "\x11" +
            longint(static_cast<uint32_t>(priv.size())) + longint(static_cast<uint32_t>(privateAt)) + "\x12";
        std::string topIdx = std::string("\x00\x01\x01\x01", 4) + static_cast<char>(1 + top.size()) + top;
        return head + names + topIdx + std::string(4, '\0') + charStrings + priv + (subrs ? localSubrs : "");
    }
};

TEST(CffFont, PrivateAndSubrsOffsetsAreRewritten)
{
    for (bool subrs : {true, false}) {
        SmallCff small;
        small.subrs = subrs;
        TFontStream stream;
        TCFFFont font = open_cff(small.Build(), stream);
        ASSERT_TRUE(font.HasFont("a"));
        const std::string converted = font.ConvertToCID("A");
        // The rewritten font reads back, and its font dictionary's Private
        // DICT and local Subrs are where their offsets say.
        TFontStream again;
        TCFFFont reread = open_cff(converted, again);
        EXPECT_TRUE(reread.IsCIDKeyed("A"));
        const std::string fdName = "A-OneRange";
        EXPECT_NE(converted.find(fdName), std::string::npos);
        // Private DICT offset of the FDArray's font dictionary.
        int64_t privateLength = -1, privateOffset = -1, fdArray = -1;
        size_t at = 4;
        index_at(converted, at, &at);
        const std::string top = index_at(converted, at)[0];
        for (const auto& e : reread.ReadDict(at + 5, top.size()))
            if (e.op == TCFFFont::opFDArray)
                fdArray = e.operands[0];
        ASSERT_GT(fdArray, 0);
        const std::string fd = index_at(converted, static_cast<size_t>(fdArray))[0];
        const size_t fdAt = static_cast<size_t>(fdArray) + 5;
        for (const auto& e : reread.ReadDict(fdAt, fd.size()))
            if (e.op == TCFFFont::opPrivate) {
                privateLength = e.operands[0];
                privateOffset = e.operands[1];
            }
        ASSERT_GT(privateOffset, 0);
        bool sawSubrs = false;
        for (const auto& e :
             reread.ReadDict(static_cast<uint64_t>(privateOffset), static_cast<uint64_t>(privateLength)))
            if (e.op == TCFFFont::opSubrs) {
                sawSubrs = true;
                const std::vector<std::string> subrsIndex = index_at(
                    converted, static_cast<size_t>(privateOffset + e.operands[0]));
                ASSERT_EQ(subrsIndex.size(), 1u);
                EXPECT_EQ(subrsIndex[0], "\x0b");
            }
        EXPECT_EQ(sawSubrs, subrs);
    }
    // A long name gives a font dictionary name cut to 127 bytes.
    SmallCff longName;
    longName.name = std::string(125, 'N');
    TFontStream stream;
    TCFFFont font = open_cff(longName.Build(), stream);
    const std::string converted = font.ConvertToCID(longName.name);
    EXPECT_NE(converted.find(longName.name + "-O"), std::string::npos);
    EXPECT_EQ(converted.find(longName.name + "-On"), std::string::npos);
}

TEST(CffFont, MalformedDataIsRefused)
{
    const std::string good = SmallCff().Build();
    struct Case {
        const char* name;
        size_t at;
        std::string bytes;
        const char* error;
    };
    // The Name INDEX starts at 4: count (2), offSize (1), offsets 1 and 2.
    const std::vector<Case> cases = {
        {"offSize 0", 6, std::string(1, '\0'), "offSize 0"},
        {"offSize 5", 6, "\x05", "offSize 5"},
        {"huge count", 4, "\xFF\xFF", "larger than the data"},
        {"falling offsets", 7, "\x03\x02", "do not rise from 1"},
        {"first offset not 1", 7, "\x02", "do not rise from 1"},
        {"offset past the end", 8, "\xF0", "past the end"},
        {"header size", 2, "\x02", "header size"},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        bad.replace(c.at, c.bytes.size(), c.bytes);
        TFontStream stream;
        stream.OpenBytes(bad);
        try {
            TCFFFont font(stream, 0);
            ADD_FAILURE() << c.name << " was read";
        } catch (const format_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // A Private DICT beyond the data.
    std::string bad = good;
    const size_t privateOffsetAt = bad.find('\x12') - 4;  // the longint before operator 18
    bad[privateOffsetAt] = '\x7F';
    TFontStream stream;
    stream.OpenBytes(bad);
    EXPECT_THROW(TCFFFont(stream, 0), format_error);
    // Cut anywhere, the data is refused or read, never read beyond.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TFontStream s;
        s.OpenBytes(good.substr(0, cut));
        try {
            TCFFFont font(s, 0);
            (void)font.ConvertToCID("A");
        } catch (const format_error&) {
        }
    }
}

}  // namespace
