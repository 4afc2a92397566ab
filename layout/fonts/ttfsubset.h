// Subsets of TrueType font programs for embedding.
//
// A subset keeps the outlines of the glyphs asked for, of glyph 0 and of every
// component of a kept composite glyph (followed to any depth); every other
// glyph becomes empty (no outline, zero metrics), and every glyph keeps its
// id, so glyph ids written in page content stay valid. The PDF writer embeds
// the bytes as a FontFile2 program; the PostScript writer splits them into
// the strings of a Type 42 font (the chunks, with breaks that never cut a
// glyph) and names the glyphs with the names collected here.
//
// The font file is untrusted: reads are bounds-checked, "loca" must fit
// "glyf", composite glyphs that refer back to themselves or nest too deep are
// refused. A refused font leaves the subset failed with the reason in Error().
#ifndef OVL_FONTS_TTFSUBSET_H
#define OVL_FONTS_TTFSUBSET_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/containers.h"

class TFontStream;
struct TGlyph;

class TTrueTypeFontSubset {
public:
    // One table of the output (the first chunk, with an empty tag, holds the
    // offset table and the table directory): its bytes with their padding,
    // and for "glyf" the offsets at which a glyph starts that begin a new
    // piece of at most about 30000 bytes.
    struct TChunk {
        std::string tag;
        std::string data;
        std::vector<uint32_t> breaks;
    };

    // The glyphs to keep, by id. fullTables keeps the tables a simple font
    // needs to find its glyphs by code ("OS/2", "cmap", "name") beside the
    // outline tables. collectionOffset is where the font's table directory
    // starts (0 for a plain file).
    TTrueTypeFontSubset(const std::vector<int>& glyphIds, uint32_t collectionOffset, bool fullTables);
    // The used glyphs of a per-document font; their characters give the glyph
    // names that GlyphNames lists.
    TTrueTypeFontSubset(const TInt32HashTable<std::unique_ptr<TGlyph>>& usedGlyphs, uint32_t collectionOffset,
                        bool fullTables);

    // Builds the subset from the font file once; later calls do nothing. A
    // malformed font leaves the output empty and the subset failed.
    void Build(TFontStream& file);

    bool IsFailed() const { return m_failed; }
    const std::string& Error() const { return m_error; }
    const std::string& Output() const { return m_output; }
    const std::vector<TChunk>& Chunks() const { return m_chunks; }
    // The entries of the new "loca" table: the font's glyph count plus one.
    int LocationCount() const { return static_cast<int>(m_newLocations.size()); }
    // The glyph ids kept, ascending (glyph 0 and the components included).
    const std::vector<int>& KeptGlyphs() const { return m_kept; }
    // Kept glyphs whose character has a standard glyph name, in glyph id
    // order: the names and their glyph ids.
    const std::vector<std::string>& GlyphNames() const { return m_glyphNames; }
    const std::vector<uint16_t>& GlyphNameIds() const { return m_glyphNameIds; }

    // The sfnt checksum: the sum of the big-endian 32-bit words of the data
    // padded with zero bytes to a multiple of four.
    static uint32_t TableChecksum(std::string_view data);

    // Composite glyphs nested deeper than this are refused.
    static constexpr int kMaxComponentDepth = 32;

private:
    struct TSourceTable {
        uint32_t checksum = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
    };

    void ReadTableDirectory(TFontStream& file);
    void ReadLocations(TFontStream& file);
    void CollectComposites(TFontStream& file);
    void AddComponents(TFontStream& file, int glyphId, int depth, std::vector<uint8_t>& state);
    void CopyGlyphs(TFontStream& file);
    void BuildLocaTable();
    void WriteFont(TFontStream& file);
    void ClearUnusedMetrics(TFontStream& file, std::string& hmtx) const;
    const TSourceTable* FindTable(const std::string& tag) const;
    bool IsEmptyGlyph(int glyphId) const;
    void Keep(int glyphId);

    std::vector<int> m_glyphIds;    // the set, in the order first asked for
    std::vector<int> m_characters;  // character of each requested glyph (0: none)
    uint32_t m_collectionOffset;
    bool m_fullTables;

    std::vector<std::pair<std::string, TSourceTable>> m_tables;
    std::vector<uint32_t> m_locations;
    bool m_shortLoca = false;
    uint32_t m_glyfOffset = 0;
    uint32_t m_glyfLength = 0;

    std::vector<int> m_kept;
    std::vector<uint8_t> m_keptFlags;
    std::string m_newGlyf;
    std::vector<uint32_t> m_newLocations;
    std::string m_newLoca;
    std::vector<uint32_t> m_breaks;
    std::vector<std::string> m_glyphNames;
    std::vector<uint16_t> m_glyphNameIds;

    std::string m_output;
    std::vector<TChunk> m_chunks;
    bool m_built = false;
    bool m_failed = false;
    std::string m_error;
};

#endif
