#include "drivers/ps/psfontwriter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/exceptions.h"
#include "core/strutil.h"
#include "drivers/ps/psdocument.h"
#include "drivers/ps/psobjects.h"
#include "fonts/cff.h"
#include "fonts/fontfile.h"
#include "fonts/rounding.h"
#include "fonts/truetype.h"
#include "fonts/ttfsubset.h"
#include "fonts/type1.h"

namespace {

std::unique_ptr<TPSName> name(std::string text) { return std::make_unique<TPSName>(std::move(text)); }
std::unique_ptr<TPSNumber> number(int32_t value) { return std::make_unique<TPSNumber>(value); }

int units_per_em(TPRT_TTFFont& font) { return font.GetUnitsPerEm() > 0 ? font.GetUnitsPerEm() : 1000; }

// A value of the font's units in thousandths of an em, truncated.
int32_t per_mille(TPRT_TTFFont& font, int64_t value) { return static_cast<int32_t>(value * 1000 / units_per_em(font)); }

// The font's bounding box in the glyph space of a Type 42 font (the em is
// one unit there), as decimal numbers.
std::unique_ptr<TPSArray> em_box(TPRT_TTFFont& font)
{
    auto box = std::make_unique<TPSArray>();
    for (int value : {font.GetXMin(), font.GetYMin(), font.GetXMax(), font.GetYMax()})
        box->Add(std::make_unique<TPSFloat>(per_mille(font, value)));
    return box;
}

// The chunks of a built subset as the parts of an sfnts array: a table
// begins a new string, and so does each glyph the subset marked as a break,
// which keeps every string far below the 65,535 bytes a string may hold.
std::vector<TPSFontPart> sfnts_parts(const TTrueTypeFontSubset& subset)
{
    std::vector<TPSFontPart> parts;
    for (const TTrueTypeFontSubset::TChunk& chunk : subset.Chunks())
        parts.push_back({chunk.tag, chunk.data, chunk.breaks});
    return parts;
}

// Builds the subset from the font's file; false when the file is gone or the
// subset failed.
bool build_subset(TPRT_TTFFont& font, TTrueTypeFontSubset& subset)
{
    TFontStream file;
    if (!font.OpenProgram(file))
        return false;
    subset.Build(file);
    return !subset.IsFailed() && !subset.Chunks().empty();
}

// A font whose program cannot be written is defined as Courier under its
// name, so that the pages still print (their text in the wrong font) instead
// of stopping at a font the printer does not know; the document's error list
// says so.
void write_substitute(TPSDocument& document, TPRT_BaseFont& font, const std::string& resourceName,
                      const std::string& reason)
{
    report_font_not_embedded(document, font.GetPostScriptName(), reason + "; Courier prints in its place");
    TPSStream text;
    text.Append(ps_name_text(resourceName) + " /Courier findfont definefont pop\n");
    document.WritePSFontStreamResource(resourceName, text);
}

// ---------------------------------------------------------------------------
// CFF outlines: the "CFF " table as a font set read by StartData.

// The program of a glyph-id font: CID-keyed as the table has it or converted
// so; the table itself for an 8-bit font. Empty when it cannot be read.
std::string cff_program(TPRT_TTFFont& font, bool cidKeyed)
{
    TFontStream file;
    if (!font.OpenProgram(file))
        return std::string();
    try {
        file.Seek(font.GetCFFOffset());
        const std::string table = file.ReadBytes(font.GetCFFLength());
        TFontStream data;
        data.OpenBytes(table);
        TCFFFont cff(data, 0);
        const std::string& psName = font.GetPostScriptName();
        if (!cff.HasFont(psName))
            return std::string();
        if (!cidKeyed || cff.IsCIDKeyed(psName))
            return table;
        return cff.ConvertToCID(psName);
    } catch (const format_error&) {
        return std::string();
    }
}

std::string font_set_text(const std::string& fontName, const std::string& program)
{
    const std::string length = std::to_string(program.size());
    const std::string setName = ps_name_text(fontName + "-FontSet");
    std::string text = "/FontSetInit /ProcSet findresource begin\n%%BeginData: " +
        std::to_string(setName.size() + length.size() + 12 + program.size()) + " Binary Bytes\n" + setName + " " +
        length + " StartData ";
    text += program;
    text += "\n%%EndData\n";
    return text;
}

std::string identity_cmap_text();
std::string glyph_unicode_map(const TPSFont& psFont);

// The CID font a CFF font set defined, copied under a name of its own with
// the characters of its glyphs in its FontInfo, so that text can be taken
// back out of the file (Ghostscript reads GlyphNames2Unicode for this).
std::string cid_font_with_characters(const std::string& cffName, const std::string& copyName, const TPSFont& psFont)
{
    const std::string map = glyph_unicode_map(psFont);
    if (map.empty())
        return std::string();
    return ps_name_text(cffName) +
        " /CIDFont findresource\n"
        "dup length 2 add dict begin\n"
        "{1 index /FID ne {def} {pop pop} ifelse} forall\n"
        "/CIDFontName " +
        ps_name_text(copyName) +
        " def\n"
        "/FontInfo currentdict /FontInfo known {FontInfo dup length 1 add dict copy} {1 dict} ifelse\n"
        "dup /GlyphNames2Unicode " +
        map +
        " put def\n"
        "currentdict end\n" +
        ps_name_text(copyName) + " exch /CIDFont defineresource pop\n";
}

void write_cff_font(TPRT_TTFFont& font, TPSDocument& document, TPSFont& psFont, bool glyphIds,
                    const std::string& resourceName)
{
    const std::string program = cff_program(font, glyphIds);
    if (program.empty()) {
        write_substitute(document, font, resourceName, "its CFF outlines cannot be read");
        return;
    }
    const std::string& cffName = font.GetPostScriptName();
    TPSStream text;
    // The font set defines its font under the name the CFF data gives it. A
    // font of that name written before (one file in two encodings, two files
    // whose fonts have one name) is kept and put back after it.
    const bool keep = document.DefinesFont(cffName);
    if (keep)
        text.Append(ps_name_text(cffName) + " findfont\n");
    text.Append(font_set_text(cffName, program));
    if (glyphIds) {
        text.Append(identity_cmap_text());
        std::string cidFont = cffName;
        if (const std::string copy = cid_font_with_characters(cffName, "CID+" + resourceName, psFont); !copy.empty()) {
            text.Append(copy);
            cidFont = "CID+" + resourceName;
        }
        text.Append(ps_name_text(resourceName) + " /Adobe-Identity-UCS [" + ps_name_text(cidFont) +
                    "] composefont pop\n");
    } else {
        // The used codes re-encoded to their glyph names.
        std::string vector = "[";
        for (int code = font.GetLowestUsedCode(); code <= font.GetHighestUsedCode(); ++code) {
            if (!psFont.IsCodeUsed(code) || font.CodeGlyphName(code).empty())
                continue;
            vector.append(" ").append(std::to_string(code) + " " + ps_name_text(font.CodeGlyphName(code)));
        }
        vector += " ]";
        text.Append(vector + " " + ps_name_text(resourceName) + " " + ps_name_text(cffName) + " RE\n");
    }
    if (keep)
        text.Append(ps_name_text(cffName) + " exch definefont pop\n");
    document.WritePSFontStreamResource(resourceName, text);
}

// ---------------------------------------------------------------------------
// Type 42

void write_type42_font(TPRT_TTFFont& font, TPSDocument& document, TPSFont& psFont)
{
    if (font.IsSubset()) {
        int lowest = 255, highest = 0;
        for (int code = 0; code < 256; ++code) {
            if (!psFont.IsCodeUsed(code))
                continue;
            lowest = std::min(lowest, code);
            highest = std::max(highest, code);
        }
        font.SetUsedCodeRange(lowest, highest);
    }
    const std::string resourceName = font.GetPostScriptFontName(font.IsSubset());
    if (font.IsCFF()) {
        write_cff_font(font, document, psFont, false, resourceName);
        return;
    }
    // The font is defined under its FontName: the name the pages use (a
    // configured PostScript name, the subset name, the name with the suffix
    // that tells it from another font of that name).
    const std::string& fontName = resourceName;

    // The glyphs of the used codes; a glyph shown by several codes keeps the
    // first of them.
    TInt32HashTable<std::unique_ptr<TGlyph>> glyphs(500, 75);
    std::vector<std::pair<std::string, int>> codeNames;
    for (int code = font.GetLowestUsedCode(); code <= font.GetHighestUsedCode(); ++code) {
        const TGlyph* glyph = font.FindGlyph(font.IsSymbolic() ? code : font.CodeUnicode(code));
        if (!glyph)
            continue;
        if (!glyphs.Contains(glyph->glyphId)) {
            auto kept = std::make_unique<TGlyph>();
            kept->glyphId = glyph->glyphId;
            kept->character = font.CodeUnicode(code);
            glyphs.Put(glyph->glyphId, std::move(kept));
        }
        if (psFont.IsCodeUsed(code) && !font.CodeGlyphName(code).empty())
            codeNames.emplace_back(font.CodeGlyphName(code), glyph->glyphId);
    }
    TTrueTypeFontSubset subset(glyphs, font.GetCollectionOffset(), true);
    // Without its outlines the dictionary would be no font at all.
    if (!build_subset(font, subset)) {
        write_substitute(document, font, resourceName, "its glyphs cannot be read");
        return;
    }

    TPSFont& dict = psFont;
    dict.Set("FontType", number(42));
    dict.Set("FontMatrix", std::make_unique<TPSArray>(1, 0, 0, 1, 0, 0));
    dict.Set("PaintType", number(0));
    dict.Set("FontName", name(fontName));
    dict.Set("FontBBox", em_box(font));
    auto info = std::make_unique<TPSDictionary>("FontInfo");
    info->Set("Ascent", number(per_mille(font, font.GetTypoAscender())));
    info->Set("CapHeight", number(per_mille(font, static_cast<uint16_t>(font.GetCapHeight()))));
    info->Set("Descent", number(per_mille(font, font.GetTypoDescender())));
    info->Set("FontBBox",
              std::make_unique<TPSArray>(per_mille(font, font.GetXMin()), per_mille(font, font.GetYMin()),
                                         per_mille(font, font.GetXMax()), per_mille(font, font.GetYMax())));
    info->Set("FontName", name(font.GetBaseFontName()));
    info->Set("ItalicAngle", number(round_half_away(font.GetItalicAngle())));
    info->Set("StemV", number(80));
    dict.Set("FontInfo", std::move(info));
    if (!font.GetEncodingName().empty()) {
        auto encoding = std::make_unique<TPSArray>();
        for (int code = 0; code < 256; ++code) {
            const std::string& glyphName = font.CodeGlyphName(code);
            encoding->Add(name(psFont.IsCodeUsed(code) && !glyphName.empty() ? glyphName : ".notdef"));
        }
        dict.Set("Encoding", std::move(encoding));
    }
    auto charStrings = std::make_unique<TPSDictionary>();
    charStrings->Set(".notdef", number(0));
    for (size_t i = 0; i < subset.GlyphNames().size(); ++i)
        charStrings->Set(subset.GlyphNames()[i], number(subset.GlyphNameIds()[i]));
    // Every name the encoding gives a used code reaches its glyph, also where
    // the code's glyph name is not the standard name of its character.
    for (const auto& [glyphName, glyphId] : codeNames)
        charStrings->Set(glyphName, number(glyphId));
    dict.Set("CharStrings", std::move(charStrings));
    dict.Set("sfnts", std::make_unique<TPSFontStream>(sfnts_parts(subset)));
    document.WritePSFontResource(resourceName, dict);
}

// ---------------------------------------------------------------------------
// CIDFontType 2 under a Type 0 font

// The characters of the glyphs shown, for programs that turn the file into
// text or PDF (the FontInfo entry that Ghostscript reads for this): glyph id
// to UTF-16BE text.
std::string glyph_unicode_map(const TPSFont& psFont)
{
    std::string entries;
    psFont.UsedGlyphs().ForEach([&](const int& id, const TGlyph* glyph) {
        if (!glyph || glyph->character <= 0 || id < 0 || id > 0xFFFF)
            return;
        std::u32string characters = glyph->characters;
        if (characters.empty())
            characters.assign(1, static_cast<char32_t>(glyph->character));
        std::string hex;
        for (char32_t c : characters) {
            if (c > 0x10FFFF)
                continue;
            if (c > 0xFFFF) {
                hex += hex_word(static_cast<int>(0xD800 + ((c - 0x10000) >> 10)));
                hex += hex_word(static_cast<int>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                hex += hex_word(static_cast<int>(c));
            }
        }
        if (!hex.empty())
            entries += std::to_string(id) + " <" + hex + ">\n";
    });
    return entries.empty() ? std::string() : "<<\n" + entries + ">>";
}

std::string glyph_unicode_info(const TPSFont& psFont)
{
    const std::string map = glyph_unicode_map(psFont);
    return map.empty() ? std::string() : "/FontInfo << /GlyphNames2Unicode " + map + " >> def\n";
}

std::string identity_cmap_text()
{
    return "/CIDInit /ProcSet findresource begin\n"
           "12 dict begin\n"
           "begincmap\n"
           "/CIDSystemInfo\n"
           "<< /Registry (Adobe)\n"
           "   /Ordering (Identity)\n"
           "   /Supplement 0\n"
           ">> def\n"
           "/CMapName /Adobe-Identity-UCS def\n"
           "/CMapType 1 def\n"
           "1 begincodespacerange\n"
           "  <0000>   <FFFF>\n"
           "endcodespacerange\n"
           "1 begincidrange\n"
           "<0000> <FFFF> 0\n"
           "endcidrange\n"
           "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end end\n";
}

void write_cid_font(TPRT_TTFFontUnicode& font, TPSDocument& document, TPSFont& psFont)
{
    // The name of the Type 0 font the pages use; the CID font is found under
    // it behind "CID+".
    const std::string resourceName = font.GetPostScriptFontName(true);
    if (font.IsCFF()) {
        write_cff_font(font, document, psFont, true, resourceName);
        return;
    }
    TTrueTypeFontSubset subset(psFont.UsedGlyphs(), font.GetCollectionOffset(), false);
    if (!build_subset(font, subset)) {
        write_substitute(document, font, resourceName, "its glyphs cannot be read");
        return;
    }
    const int count = subset.LocationCount();
    const std::string n = std::to_string(count);
    const std::string cidName = "CID+" + resourceName;

    TPSStream cmap;
    cmap.Append(identity_cmap_text());

    TPSStream cidFont;
    cidFont.Append("/CIDInit /ProcSet findresource begin\n");
    const std::string escapedName = pdf_escape_string(cidName);
    cidFont.Append("(" + escapedName + ")\n");
    cidFont.Append("15 dict begin\n/CIDFontType 2 def\n");
    cidFont.Append("/CIDFontName " + ps_name_text(cidName) + " def\n");
    cidFont.Append("/CIDSystemInfo\n<< /Registry (Adobe)\n   /Ordering (Identity)\n   /Supplement 0\n>> def\n");
    cidFont.Append("/FontBBox " + em_box(font)->Serialize() + " def\n");
    cidFont.Append("/FontType 42 def\n/FontMatrix [ 1.0 0.0 0.0 1.0 0.0 0.0 ] def\n");
    cidFont.Append("/CIDCount " + n + " def\n/GDBytes 2 def\n");
    cidFont.Append("/CIDMap " + ps_identity_cidmap(count) + " def\n");
    cidFont.Append("/CharStrings << /.notdef 0 >> def\n");
    cidFont.Append(glyph_unicode_info(psFont));
    cidFont.Append("/sfnts \n" + TPSFontStream(sfnts_parts(subset)).Text() + " def\n");
    cidFont.Append("/Encoding [] def\ncurrentdict end\n/CIDFont defineresource pop\nend\n");
    document.WritePSCIDFontResource(resourceName, cidFont, cmap);
}

}  // namespace

std::string ps_identity_cidmap(int n)
{
    const std::string count = std::to_string(n);
    std::string text = count;
    text += " 32000 le {% Use a single string.\n   ";
    text += count;
    text += " 2 mul string 0 .fill_identity_cmap\n"
            "} { % We must use 2 strings.\n"
            "   maxstring 2 mul string 0 .fill_identity_cmap\n   ";
    text += count;
    text += " maxstring sub 2 mul string maxstring .fill_identity_cmap 2 array astore\n} ifelse\n";
    return text;
}

void write_ps_truetype_font(TPRT_TTFFont& font, TPSDocument& document, TPSFont& psFont)
{
    if (font.IsFailed())
        return;
    if (auto* unicode = dynamic_cast<TPRT_TTFFontUnicode*>(&font))
        write_cid_font(*unicode, document, psFont);
    else
        write_type42_font(font, document, psFont);
}

std::string normalize_line_ends(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        out += '\n';
        // A two-byte line end of the other kind counts once.
        if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c)
            ++i;
    }
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

std::string type1_program_font_name(std::string_view clearText)
{
    const size_t key = clearText.find("/FontName");
    if (key == std::string_view::npos)
        return std::string();
    size_t at = key + 9;
    while (at < clearText.size() && (clearText[at] == ' ' || clearText[at] == '\t'))
        ++at;
    if (at >= clearText.size() || clearText[at] != '/')
        return std::string();
    const size_t start = ++at;
    while (at < clearText.size() && static_cast<unsigned char>(clearText[at]) > ' ' &&
           std::string_view("()<>[]{}/%").find(clearText[at]) == std::string_view::npos)
        ++at;
    return std::string(clearText.substr(start, at - start));
}

void write_ps_type1_font(TPRT_T1Font& font, TPSDocument& document)
{
    if (font.IsFailed())
        return;
    const std::string encoding = font.GetEncodingName();
    // The pages ask for the re-encoded copy of the resource name; the copy is
    // made from the font the printer knows, or from the one the embedded
    // program defines under its own FontName.
    const std::string resourceName = font.GetPostScriptFontName(false);
    std::string sourceName = font.GetConfiguredPostScriptName().empty() ? font.GetPostScriptName()
                                                                        : font.GetConfiguredPostScriptName();
    if (!encoding.empty())
        document.AddEncoding(encoding);
    if (font.IsEmbeddingConfigured()) {
        TType1Program program;
        try {
            program = font.ReadProgram();
        } catch (const format_error& e) {
            // The printer's own copy of the font, if it has one, is used.
            report_font_not_embedded(document, font.GetPostScriptName(), e.what());
        }
        if (!program.Empty()) {
            TPSStream text;
            text.Append(normalize_line_ends(program.segments[0]));
            // eexec takes the encrypted part in hexadecimal as well.
            text.Append(hex_dump(program.segments[1], 80));
            text.Append(normalize_line_ends(program.segments[2]));
            document.WritePSFontStreamResource(resourceName, text);
            const std::string programName = type1_program_font_name(program.segments[0]);
            if (!programName.empty())
                sourceName = programName;
        }
    }
    document.AddReencodedFont(resourceName, encoding, sourceName);
}
