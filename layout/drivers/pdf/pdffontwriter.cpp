/*
 * Fills the dictionaries of TrueType, Type 1 and CJK fonts and adds the objects they refer to:
 * descriptors, widths, character maps and font programs. The three public writers take a font that
 * has gathered its metrics and a per-document font that knows which codes or glyphs the text used,
 * so they must run after the text is drawn. TrueType fonts split into a simple form with one-byte
 * codes and a composite form whose codes are glyph ids. Objects are numbered in the order in which
 * they are made indirect. A program that cannot be embedded is reported, and the rest of the
 * dictionary stays.
 */
#include "drivers/pdf/pdffontwriter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/strutil.h"
#include "drivers/pdf/pdffile.h"
#include "drivers/pdf/pdfobjects.h"
#include "fonts/cff.h"
#include "fonts/cjkfont.h"
#include "fonts/fontfile.h"
#include "fonts/rounding.h"
#include "fonts/truetype.h"
#include "fonts/ttfsubset.h"
#include "fonts/type1.h"

namespace {

std::unique_ptr<TPDFName> name(std::string text) { return std::make_unique<TPDFName>(std::move(text)); }
std::unique_ptr<TPDFNumber> number(int64_t value) { return std::make_unique<TPDFNumber>(value); }

// Makes the object an indirect object of the document (the next number) and
// returns the reference that owns it.
std::unique_ptr<TPDFRef> indirect(TPDFDocumentBase& document, std::unique_ptr<TPDFBase> object)
{
    return std::make_unique<TPDFRef>(&document, object.release(), true);
}

// The font descriptor of a TrueType font, without its program; every value
// scaled to thousandths of an em with truncation.
std::unique_ptr<TPDFDictionary> make_descriptor(TPRT_TTFFont& font)
{
    // The fallback to 1000 keeps the division below from dividing by zero. With 2048 units per em,
    // 1434 becomes 700 and -434 becomes -211, since integer division cuts toward zero.
    const int unitsPerEm = font.GetUnitsPerEm() > 0 ? font.GetUnitsPerEm() : 1000;
    const auto scaled = [unitsPerEm](int value) { return static_cast<int32_t>(value * 1000 / unitsPerEm); };
    auto descriptor = std::make_unique<TPDFDictionary>("FontDescriptor");
    descriptor->Set("Ascent", number(scaled(font.GetTypoAscender())));
    descriptor->Set("CapHeight", number(scaled(font.GetCapHeight())));
    descriptor->Set("Descent", number(scaled(font.GetTypoDescender())));
    descriptor->Set("FontBBox",
                    std::make_unique<TPDFRect>(scaled(font.GetXMin()), scaled(font.GetYMin()), scaled(font.GetXMax()),
                                               scaled(font.GetYMax()), false));
    descriptor->Set("FontName", name(font.GetBaseFontName()));
    descriptor->Set("ItalicAngle", number(round_half_away(font.GetItalicAngle())));
    descriptor->Set("StemV", number(80));
    // Flag 1 means fixed pitch; 4 (symbolic) and 32 (nonsymbolic) exclude each other, so one of
    // the two is set in every case. A fixed-pitch text font gets 33.
    descriptor->Set("Flags", number((font.IsFixedPitch() ? 1 : 0) + (font.IsSymbolic() ? 4 : 32)));
    return descriptor;
}

// The bytes of the font's "CFF " table; empty when it cannot be read.
std::string read_cff_table(TPRT_TTFFont& font, TFontStream& file)
{
    try {
        file.Seek(font.GetCFFOffset());
        return file.ReadBytes(font.GetCFFLength());
    } catch (const format_error&) {
        return std::string();
    }
}

// The program of a glyph-id font with CFF outlines: CID-keyed, as the CFF
// data has it or rewritten so; empty when the file cannot be read. Malformed
// CFF data gives no program (the font then counts as not embedded).
std::string cid_font_program(TPRT_TTFFont& font)
{
    TFontStream file;
    if (!font.OpenProgram(file))
        return std::string();
    try {
        const std::string table = read_cff_table(font, file);
        TFontStream cffData;
        cffData.OpenBytes(table);
        TCFFFont cff(cffData, 0);
        const std::string& name = font.GetPostScriptName();
        // The table goes out unchanged when it is already CID-keyed or does not hold a font of
        // this name. Only a name-keyed font is converted, because the composite font addresses its
        // glyphs by number and not by name.
        if (!cff.HasFont(name) || cff.IsCIDKeyed(name))
            return table;
        return cff.ConvertToCID(name);
    } catch (const format_error&) {
        return std::string();
    }
}

// Embeds the subset of the glyphs as /FontFile2 of the descriptor.
bool embed_truetype_subset(TPRT_TTFFont& font, TTrueTypeFontSubset& subset, TPDFDocumentBase& document,
                           TPDFDictionary& descriptor)
{
    TFontStream file;
    // Both failures are reported here, and the result goes straight into SetHasProgram, so callers
    // need no report of their own.
    if (!font.OpenProgram(file)) {
        report_font_not_embedded(document, font.GetPostScriptName(), "the font file cannot be read");
        return false;
    }
    subset.Build(file);
    if (subset.IsFailed() || subset.Output().empty()) {
        report_font_not_embedded(document, font.GetPostScriptName(), "its glyphs cannot be read");
        return false;
    }
    // A TrueType program is a single segment, so the list holds just its whole size; a Type 1
    // program passes one length for each segment.
    TList<int> lengths;
    lengths.Add(static_cast<int>(subset.Output().size()));
    descriptor.Set("FontFile2", indirect(document, std::make_unique<TPDFFontStream>(subset.Output(), lengths)));
    return true;
}

// /Encoding of a simple font: the standard name for Cp1252 and MacRoman,
// else /Differences naming the used codes from lowest to highest.
void set_simple_encoding(TPRT_BaseFont& font, TPDFFont& pdfFont, int lowest, int highest)
{
    const std::string encoding = font.GetEncodingName();
    // Without an encoding name no /Encoding is written, which leaves the font's built-in encoding
    // in force.
    if (encoding.empty())
        return;
    if (ascii_equal_nocase(encoding, "Cp1252") || ascii_equal_nocase(encoding, "MacRoman")) {
        pdfFont.Set("Encoding", name(TPRT_BaseFont::GetPdfEncodingName(encoding)));
        return;
    }
    auto differences = std::make_unique<TPDFArray>();
    bool previousUsed = false;
    for (int code = lowest; code <= highest; ++code) {
        const bool used = pdfFont.IsCodeUsed(code);
        // A code number is written only where a run of used codes begins, because PDF counts
        // upward from it for the names that follow. Used codes 65, 66 and 68 give 65, two names,
        // 68, one name.
        if (used && !previousUsed)
            differences->Add(number(code));
        if (used)
            differences->Add(name(font.CodeGlyphName(code)));
        previousUsed = used;
    }
    auto dictionary = std::make_unique<TPDFDictionary>("Encoding");
    dictionary->Set("Differences", std::move(differences));
    pdfFont.Set("Encoding", std::move(dictionary));
}

// ---------------------------------------------------------------------------
// Simple fonts

void write_simple_font(TPRT_TTFFont& font, TPDFDocumentBase& document, TPDFFont& pdfFont)
{
    if (font.IsSubset()) {
        // The bounds start crossed so that the first used code sets both: after code 65 they are
        // 65 and 65, and code 90 then raises only the upper one. The range is stored in the font
        // and read back below; a font that is not a subset keeps the range it already has.
        int lowest = 255, highest = 0;
        for (int code = 0; code < 256; ++code) {
            if (!pdfFont.IsCodeUsed(code))
                continue;
            lowest = std::min(lowest, code);
            highest = std::max(highest, code);
        }
        font.SetUsedCodeRange(lowest, highest);
    }
    const int lowest = font.GetLowestUsedCode();
    const int highest = font.GetHighestUsedCode();

    pdfFont.Set("Subtype", name(font.IsCFF() ? "Type1" : "TrueType"));
    pdfFont.Set("BaseFont", name(font.GetBaseFontName()));
    auto descriptorRef = indirect(document, make_descriptor(font));
    // The plain pointer stays usable after the reference moves into the font dictionary, since the
    // dictionary object itself does not move. It is needed because the font program is attached to
    // the descriptor only at the end.
    auto* descriptor = static_cast<TPDFDictionary*>(descriptorRef->Object());
    pdfFont.Set("FontDescriptor", std::move(descriptorRef));

    set_simple_encoding(font, pdfFont, lowest, highest);

    // /Widths is indexed by code minus /FirstChar, so unused codes inside the range need an entry
    // too and get 0. Leaving them out would shift the width of every later code.
    auto widths = std::make_unique<TPDFArray>();
    for (int code = lowest; code <= highest; ++code)
        widths->Add(number(pdfFont.IsCodeUsed(code) ? font.CodeWidth(code) : 0));
    pdfFont.Set("Widths", indirect(document, std::move(widths)));
    pdfFont.Set("FirstChar", number(lowest));
    pdfFont.Set("LastChar", number(highest));

    // Up to here the font is complete without a program, so a font that is not to be embedded
    // keeps its descriptor and widths and is simply not marked as having one.
    if (!font.IsEmbeddingConfigured())
        return;
    if (font.IsCFF()) {
        TFontStream file;
        // CFF outlines are embedded as the whole table, not as a subset. An unopened file and an
        // unreadable table both end as an empty string and share one report.
        const std::string program = font.OpenProgram(file) ? read_cff_table(font, file) : std::string();
        if (program.empty()) {
            report_font_not_embedded(document, font.GetPostScriptName(), "its CFF outlines cannot be read");
            return;
        }
        descriptor->Set("FontFile3", indirect(document, std::make_unique<TPDFFontStream>(program, "Type1C")));
        pdfFont.SetHasProgram(true);
        return;
    }
    std::vector<int> glyphIds;
    for (int code = lowest; code <= highest; ++code) {
        // A symbol font finds its glyphs by byte code, others by character.
        const TGlyph* glyph = font.FindGlyph(font.IsSymbolic() ? code : font.CodeUnicode(code));
        // Codes for which the font has no glyph are passed over, so the list can be shorter than
        // the code range.
        if (glyph)
            glyphIds.push_back(glyph->glyphId);
    }
    TTrueTypeFontSubset subset(glyphIds, font.GetCollectionOffset(), true);
    pdfFont.SetHasProgram(embed_truetype_subset(font, subset, document, *descriptor));
}

// ---------------------------------------------------------------------------
// Composite fonts

// " [ 3 [ 500 600 ] 10 [ 250 ] ]": the widths other than 1000 in runs of
// consecutive glyph ids; empty when every width is 1000.
std::string widths_array(const TList<const TGlyph*>& glyphs)
{
    std::string out = "[ ";
    int previous = -10;
    bool any = false;
    for (const TGlyph* glyph : glyphs) {
        // 1000 is the /DW value the composite font writes, so such glyphs can be left out. As
        // previous is not advanced, they also end a run: with glyph 4 at 1000, glyphs 3 and 5 get
        // separate brackets.
        if (glyph->width == 1000)
            continue;
        // Only an id exactly one above the last written glyph joins the open bracket, so runs
        // depend on the order of the list. Glyphs 3, 4 and 10 open a bracket at 3, extend it with
        // 4, then close it and open another at 10.
        if (any && glyph->glyphId == previous + 1) {
            out.append(" ").append(std::to_string(glyph->width));
        } else {
            if (any)
                out += " ] ";
            out += std::to_string(glyph->glyphId) + " [ " + std::to_string(glyph->width);
        }
        previous = glyph->glyphId;
        any = true;
    }
    if (!any)
        return std::string();
    return out + " ] ]";
}

void write_composite_font(TPRT_TTFFontUnicode& font, TPDFDocumentBase& document, TPDFFont& pdfFont)
{
    pdfFont.Set("Subtype", name("Type0"));
    pdfFont.Set("BaseFont", name(font.GetBaseFontName()));

    // This one list feeds the ToUnicode map, the widths and the PDF/A glyph set, so the three
    // describe the same glyphs. Null entries are dropped here because the later loops dereference
    // without a test.
    TList<const TGlyph*> glyphs;
    pdfFont.UsedGlyphs().ForEach([&](const int&, TGlyph* glyph) {
        if (glyph)
            glyphs.Add(glyph);
    });

    // Compressed like the other streams: a guest list's two maps take 2 KB
    // written plainly, a third of that compressed.
    auto cmap = std::make_unique<TPDFStream>(TPDFStream::typeFlate);
    cmap->Append(make_to_unicode_cmap(glyphs));
    pdfFont.Set("ToUnicode", indirect(document, std::move(cmap)));

    auto descendant = std::make_unique<TPDFDictionary>("Font");
    descendant->Set("Subtype", name(font.IsCFF() ? "CIDFontType0" : "CIDFontType2"));
    descendant->Set("BaseFont", name(font.GetBaseFontName()));
    // The map applies only to TrueType outlines. Identity makes the CID equal to the glyph id,
    // matching the Identity encoding set below, so the two-byte codes in the text select glyphs
    // directly.
    if (!font.IsCFF())
        descendant->Set("CIDToGIDMap", name("Identity"));
    auto systemInfo = std::make_unique<TPDFDictionary>();
    systemInfo->Set("Registry", std::make_unique<TPDFString>("Adobe"));
    systemInfo->Set("Ordering", std::make_unique<TPDFString>("Identity"));
    systemInfo->Set("Supplement", number(0));
    descendant->Set("CIDSystemInfo", std::move(systemInfo));
    if (!font.IsVertical()) {
        descendant->Set("DW", number(1000));
        const std::string widths = widths_array(glyphs);
        if (!widths.empty())
            descendant->Set("W", std::make_unique<TPDFLiteral>(widths));
    }
    // Ownership of the descendant passes into the array before its descriptor exists, so this
    // pointer is kept to add the descriptor afterwards.
    TPDFDictionary* descendantFont = descendant.get();
    auto descendants = std::make_unique<TPDFArray>();
    descendants->Add(indirect(document, std::move(descendant)));
    pdfFont.Set("DescendantFonts", std::move(descendants));
    // The configuration may write the name in any letter case; PDF knows
    // only these two spellings.
    pdfFont.Set("Encoding", name(font.IsVertical() ? "Identity-V" : "Identity-H"));

    auto descriptorRef = indirect(document, make_descriptor(font));
    auto* descriptor = static_cast<TPDFDictionary*>(descriptorRef->Object());
    descendantFont->Set("FontDescriptor", std::move(descriptorRef));

    if (!font.IsEmbeddingConfigured())
        return;
    if (document.IsPDFA()) {
        const int highest = pdfFont.GetHighestGlyphId();
        // One bit for each CID from 0 to the highest, with the high bit of a byte first. Highest
        // id 10 gives (10 + 8) / 8 = 2 bytes, and glyph 10 sets 0x80 >> 2 = 0x20 in byte 1. The
        // range test in the loop keeps the index inside the buffer.
        std::string bits(static_cast<size_t>((highest + 8) / 8), '\0');
        for (const TGlyph* glyph : glyphs)
            if (glyph->glyphId >= 0 && glyph->glyphId < 0xFFFE && glyph->glyphId <= highest)
                bits[static_cast<size_t>(glyph->glyphId / 8)] |= static_cast<char>(0x80 >> (glyph->glyphId % 8));
        // With no glyphs the set becomes a single byte that marks only glyph 0, so the stream is
        // never empty.
        if (glyphs.Count() == 0)
            bits.assign(1, '\x80');
        auto cidSet = std::make_unique<TPDFStream>(TPDFStream::typeFlate);
        cidSet->Append(bits);
        descriptor->Set("CIDSet", indirect(document, std::move(cidSet)));
    }
    if (font.IsCFF()) {
        const std::string program = cid_font_program(font);
        if (program.empty()) {
            report_font_not_embedded(document, font.GetPostScriptName(), "its CFF outlines cannot be read");
            return;
        }
        // The subtype tells a reader that the program is CID-keyed; the simple font uses Type1C
        // for its CFF table instead.
        descriptor->Set("FontFile3", indirect(document, std::make_unique<TPDFFontStream>(program, "CIDFontType0C")));
        pdfFont.SetHasProgram(true);
        return;
    }
    TTrueTypeFontSubset subset(pdfFont.UsedGlyphs(), font.GetCollectionOffset(), false);
    pdfFont.SetHasProgram(embed_truetype_subset(font, subset, document, *descriptor));
}

// The destination of a ToUnicode entry: UTF-16BE in upper-case hexadecimal.
std::string utf16_hex(const TGlyph& glyph)
{
    // A glyph can stand for several characters, as a ligature does; when it lists none, its single
    // character is used.
    std::u32string characters = glyph.characters;
    if (characters.empty())
        characters = std::u32string(1, static_cast<char32_t>(glyph.character));
    std::string out;
    for (char32_t c : characters) {
        if (c > 0x10FFFF)
            continue;
        // Characters above U+FFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600: the upper
        // ten bits, 0x3D, give D83D and the lower ten, 0x200, give DE00, so the result is
        // D83DDE00.
        if (c > 0xFFFF) {
            out += hex_word(static_cast<int>(0xD800 + ((c - 0x10000) >> 10)));
            out += hex_word(static_cast<int>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out += hex_word(static_cast<int>(c));
        }
    }
    return out;
}

}  // namespace

std::string make_to_unicode_cmap(const TList<const TGlyph*>& glyphs)
{
    std::vector<std::string> lines;
    for (const TGlyph* glyph : glyphs) {
        // Glyphs without a character have nothing to map to, and ids outside 0 to FFFF do not fit
        // the two-byte code space declared below. A destination can still come out empty when its
        // characters all lie beyond U+10FFFF, and then the line is dropped too.
        if (glyph->character <= 0 || glyph->glyphId < 0 || glyph->glyphId > 0xFFFF)
            continue;
        const std::string destination = utf16_hex(*glyph);
        const std::string source = hex_word(glyph->glyphId);
        if (!destination.empty())
            lines.push_back("<" + source + "> <" + destination + ">\n");
    }
    std::string out = "/CIDInit /ProcSet findresource begin\n"
                      "12 dict begin\n"
                      "begincmap\n"
                      "/CIDSystemInfo\n"
                      "<< /Registry (Adobe)\n"
                      "/Ordering (Identity)\n"
                      "/Supplement 0\n"
                      ">> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n"
                      "/CMapType 1 def\n"
                      "1 begincodespacerange\n"
                      "<0000> <FFFF>\n"
                      "endcodespacerange\n";
    // A bfchar block may hold at most 100 entries and states its count first, which is why the
    // lines are collected before writing. 250 lines give blocks of 100, 100 and 50; no lines give
    // no block, and the map stays well formed.
    for (size_t first = 0; first < lines.size(); first += 100) {
        const size_t end = std::min(lines.size(), first + 100);
        out += std::to_string(end - first) + " beginbfchar\n";
        for (size_t i = first; i < end; ++i)
            out += lines[i];
        out += "endbfchar\n";
    }
    out += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end end\n";
    return out;
}

void write_type1_font(TPRT_T1Font& font, TPDFDocumentBase& document, TPDFFont& pdfFont)
{
    if (font.IsFailed())
        return;
    pdfFont.Set("Subtype", name("Type1"));
    pdfFont.Set("BaseFont", name(font.GetPostScriptName()));
    // Stays null for a standard font, which readers know by name: it gets no descriptor, no widths
    // and no program, and the null also blocks the embedding step below.
    TPDFDictionary* descriptor = nullptr;
    if (!font.IsStandardFont()) {
        auto dictionary = std::make_unique<TPDFDictionary>("FontDescriptor");
        dictionary->Set("Ascent", number(font.GetAscender()));
        dictionary->Set("CapHeight", number(font.GetCapHeight()));
        dictionary->Set("Descent", number(font.GetDescender()));
        const int* box = font.GetFontBox();
        dictionary->Set("FontBBox", std::make_unique<TPDFRect>(box[0], box[1], box[2], box[3], false));
        dictionary->Set("FontName", name(font.GetPostScriptName()));
        dictionary->Set("ItalicAngle", number(font.GetItalicAngle()));
        dictionary->Set("StemV", number(font.GetStemV()));
        const std::string& psName = font.GetPostScriptName();
        // Small capitals are recognised from the name alone: "Caps" anywhere in exactly this case,
        // or a final "SC" in any case. The length test keeps the substring start from wrapping
        // below zero.
        const bool smallCaps = psName.find("Caps") != std::string::npos ||
            (psName.size() >= 2 && ascii_equal_nocase(psName.substr(psName.size() - 2), "SC"));
        // 131072 is the small-caps flag and 262144 the force-bold flag, the latter only for weight
        // 700 exactly. A proportional bold text font gets 32 + 262144 = 262176.
        dictionary->Set("Flags",
                        number((font.IsFixedPitch() ? 1 : 0) + (font.IsSymbolic() ? 4 : 32) + (smallCaps ? 131072 : 0) +
                               (font.GetWeight() == 700 ? 262144 : 0)));
        descriptor = dictionary.get();
        pdfFont.Set("FontDescriptor", indirect(document, std::move(dictionary)));
    }
    set_simple_encoding(font, pdfFont, font.GetFirstChar(), font.GetLastChar());
    if (!font.IsStandardFont()) {
        auto widths = std::make_unique<TPDFArray>();
        for (int code = font.GetFirstChar(); code <= font.GetLastChar(); ++code)
            widths->Add(number(pdfFont.IsCodeUsed(code) ? font.CodeWidth(code) : 0));
        pdfFont.Set("Widths", indirect(document, std::move(widths)));
    }
    if (descriptor && font.IsEmbeddingConfigured()) {
        // A malformed program file leaves the font without its program (it
        // then counts as not embedded, which a PDF/A file reports).
        TType1Program program;
        // If reading throws, program keeps its empty state, so the test after the handler skips
        // the embedding and the dictionary is still finished with /FirstChar and /LastChar.
        try {
            program = font.ReadProgram();
        } catch (const format_error& e) {
            report_font_not_embedded(document, font.GetPostScriptName(), e.what());
        }
        if (!program.Empty()) {
            // The lengths follow the order of the segments, because a reader must know where the
            // clear text of a Type 1 program ends and its encrypted part begins.
            TList<int> lengths;
            for (const std::string& segment : program.segments)
                lengths.Add(static_cast<int>(segment.size()));
            descriptor->Set("FontFile",
                            indirect(document, std::make_unique<TPDFFontStream>(program.Joined(), lengths)));
            pdfFont.SetHasProgram(true);
        }
    }
    pdfFont.Set("FirstChar", number(font.GetFirstChar()));
    pdfFont.Set("LastChar", number(font.GetLastChar()));
}

void write_truetype_font(TPRT_TTFFont& font, TPDFDocumentBase& document, TPDFFont& pdfFont)
{
    if (font.IsFailed())
        return;
    // The Unicode font is also a TPRT_TTFFont, so it has to be recognised first; the simple writer
    // would otherwise accept it and write one-byte codes.
    if (auto* unicode = dynamic_cast<TPRT_TTFFontUnicode*>(&font))
        write_composite_font(*unicode, document, pdfFont);
    else
        write_simple_font(font, document, pdfFont);
}

// Writes a composite font that is never embedded: no program stream is made, so a reader has to
// supply the font itself from the names, the character collection and the metrics given here.
void write_cjk_font(TPRT_CJKFont& font, TPDFDocumentBase& document, TPDFFont& pdfFont)
{
    if (font.IsFailed())
        return;
    pdfFont.Set("Subtype", name("Type0"));
    pdfFont.Set("BaseFont", name(font.GetBaseFontName()));
    auto descendant = std::make_unique<TPDFDictionary>("Font");
    descendant->Set("Subtype", name("CIDFontType0"));
    descendant->Set("BaseFont", name(font.GetPostScriptName()));
    auto systemInfo = std::make_unique<TPDFDictionary>();
    systemInfo->Set("Registry", std::make_unique<TPDFString>(font.GetFontProperty("Registry")));
    systemInfo->Set("Ordering", std::make_unique<TPDFString>(font.GetFontProperty("Ordering")));
    systemInfo->Set("Supplement", number(font.GetSupplement()));
    descendant->Set("CIDSystemInfo", std::move(systemInfo));

    auto descriptor = std::make_unique<TPDFDictionary>("FontDescriptor");
    descriptor->Set("Ascent", number(font.GetAscent()));
    descriptor->Set("CapHeight", number(font.GetCapHeight()));
    descriptor->Set("Descent", number(font.GetDescent()));
    const int* box = font.GetFontBBox();
    descriptor->Set("FontBBox", std::make_unique<TPDFRect>(box[0], box[1], box[2], box[3], false));
    descriptor->Set("FontName", name(font.GetPostScriptName()));
    descriptor->Set("ItalicAngle", number(font.GetItalicAngle()));
    descriptor->Set("StemV", number(font.GetStemV()));
    descriptor->Set("Flags", number(font.GetFlags()));
    descendant->Set("FontDescriptor", indirect(document, std::move(descriptor)));

    // The used codes of a CJK font serve as CIDs. They are sorted because both width builders are
    // to receive them in ascending order, whatever order the map visits them in.
    std::vector<int> cids;
    pdfFont.UsedCodes().ForEach([&](const int& cid, void*) { cids.push_back(cid); });
    std::sort(cids.begin(), cids.end());
    const std::string widths = TPRT_CJKFont::BuildWidthArray(cids, font.HorizontalWidths());
    if (!widths.empty())
        descendant->Set("W", std::make_unique<TPDFLiteral>(widths));
    // Vertical fonts add vertical metrics in /W2 on top of /W. They write no /DW, for which PDF
    // assumes 1000, the same value the horizontal branch states.
    if (font.IsVertical()) {
        const std::string vertical = TPRT_CJKFont::BuildVerticalWidthArray(cids, font.VerticalWidths(),
                                                                           font.HorizontalWidths());
        if (!vertical.empty())
            descendant->Set("W2", std::make_unique<TPDFLiteral>(vertical));
    } else {
        descendant->Set("DW", number(1000));
    }
    auto descendants = std::make_unique<TPDFArray>();
    descendants->Add(indirect(document, std::move(descendant)));
    pdfFont.Set("DescendantFonts", std::move(descendants));
    if (!font.GetCMapName().empty())
        pdfFont.Set("Encoding", name(font.GetCMapName()));
}
