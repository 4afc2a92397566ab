/*
 * Measures text in a font, splits it among fallback fonts and encodes it as string operands for
 * PDF and PostScript documents. Measuring reads a table of 256 widths, one per code, which has to
 * be filled before any text is measured. SplitWalk hands stretches of text to the fonts of the
 * fallback list, where the font itself stands first. The encoding methods also record the codes or
 * glyphs used in the document's own TDRV_Font, which is looked up by document id and made on first
 * need. The random, symbol and writer hooks are globals shared by all fonts and set without
 * locking.
 */
#include "fonts/basefont.h"

#include <algorithm>
#include <cstdlib>

#include "core/strutil.h"
#include "fonts/encodings.h"
#include "fonts/fontkey.h"
#include "fonts/glyphlist.h"

namespace {

int default_random() { return std::rand(); }

TSubsetRandomSource g_subsetRandom = default_random;
TSymbolFallbackSource g_symbolFallback = nullptr;

// Units outside this range are not offered to the symbol source; SplitWalk replaces them with "?"
// at once.
bool is_symbol_character(char16_t unit) { return unit >= 0x2000 && unit <= 0x2BFF; }

// Set once, while the first document of the format is made (before any font
// can be written into one).
TPdfFontWriter g_pdfFontWriter = nullptr;
TPSFontWriter g_psFontWriter = nullptr;

// Writes the high byte first, so 0x0141 becomes the bytes 01 41. Bits above the low sixteen are
// lost.
void append_be(std::string& out, int unit)
{
    out += static_cast<char>((unit >> 8) & 0xFF);
    out += static_cast<char>(unit & 0xFF);
}

// The character at an index of a text: the code point of a surrogate pair
// that starts there, else the unit.
int character_at(const uwstring& text, int index)
{
    // Zero stands for "no character", so an index of -1 or one past the end needs no check by the
    // caller.
    if (index < 0 || index >= text.length())
        return 0;
    if (text.IsSurrogatePairAt(index))
        return text.CodePointAt(index);
    return text.charAt(index);
}

// The characters a glyph stands for: those of its cluster (from its
// character index to the next cluster's) when the cluster is this one glyph,
// as for a ligature; otherwise the one character at its index. starts holds
// the character index of every glyph of the run, sorted.
std::u32string cluster_characters(const uwstring& text, const std::vector<int>& starts, int index)
{
    std::u32string characters;
    const int first = character_at(text, index);
    if (first == 0)
        return characters;
    characters += static_cast<char32_t>(first);
    // More than one glyph at the same index means that the cluster was split into several glyphs,
    // and none of them can claim all its characters. With starts {0, 0, 2} and index 0 the range
    // holds two entries, so the glyph gets just the character at 0.
    const auto range = std::equal_range(starts.begin(), starts.end(), index);
    if (range.second - range.first != 1)
        return characters;
    // The next larger start ends the cluster, and the last cluster runs to the end of the text.
    // With starts {0, 3} and index 0, a ligature glyph gets the characters at 0, 1 and 2.
    const int clusterEnd = range.second == starts.end() ? text.length() : std::min(*range.second, text.length());
    // A code point above 0xFFFF takes two units, so the step must be two or its low surrogate
    // would be added as a character of its own.
    for (int at = index + (first > 0xFFFF ? 2 : 1); at < clusterEnd;) {
        const int c = character_at(text, at);
        characters += static_cast<char32_t>(c);
        at += c > 0xFFFF ? 2 : 1;
    }
    return characters;
}

// "<~", the ASCII85 of the bytes and "~>": a PostScript string of any bytes.
std::string ascii85_text(std::string_view bytes)
{
    std::string out("<~");
    // Just the opening mark is added here; the closing "~>" has to come from ascii85_encode.
    out += ascii85_encode(bytes);
    return out;
}

// "(", the escaped bytes and ")".
std::string pdf_string_text(std::string_view bytes)
{
    std::string out("(");
    out += pdf_escape_string(bytes);
    out += ')';
    return out;
}

}  // namespace

// Null brings back the default, so MakeSubsetTag can call the source without testing it.
void set_subset_random_source(TSubsetRandomSource source) { g_subsetRandom = source ? source : default_random; }

// Null is allowed and turns the symbol step of SplitWalk off.
void set_symbol_fallback_source(TSymbolFallbackSource source) { g_symbolFallback = source; }

void set_pdf_font_writer(TPdfFontWriter writer) { g_pdfFontWriter = writer; }

void set_ps_font_writer(TPSFontWriter writer) { g_psFontWriter = writer; }

int TTextFragment::MeasureText(const uwstring& t) const
{
    if (!font)
        return 0;
    return round_half_away(font->GetTextWidth(t) * size);
}

// ---------------------------------------------------------------------------

TPRT_BaseFont::TPRT_BaseFont() : m_documentFonts(500, 75) { m_fallbacks.Add(this); }

TPRT_BaseFont::~TPRT_BaseFont()
{
    // Each per-document font unlinks itself from this table as it goes.
    std::vector<TDRV_Font*> fonts;
    // The fonts are gathered first because each deletion changes the table, which must not happen
    // while ForEach is walking it.
    m_documentFonts.ForEach([&](int, TDRV_Font* f) { fonts.push_back(f); });
    for (TDRV_Font* f : fonts)
        delete f;
    m_documentFonts.Clear();
}

const std::string& TPRT_BaseFont::GetKey()
{
    // The key is built on the first call and then kept, so the names, weight and italic setting
    // must be final by then. A negative configured weight or italic value means "not set" and
    // falls back to the font's own.
    if (m_key.empty()) {
        const std::string& name = m_configuredName.empty() ? m_familyName : m_configuredName;
        const int weight = m_configuredWeight >= 0 ? m_configuredWeight : GetWeight();
        const bool italic = m_configuredItalic >= 0 ? m_configuredItalic != 0 : IsItalic();
        m_key = MakeFontKey(name, weight, italic);
    }
    return m_key;
}

std::string TPRT_BaseFont::GetResourceName(bool preferSubset) const
{
    if (preferSubset && !m_subsetName.empty())
        return m_subsetName + m_resourceSuffix;
    return m_postScriptName + m_resourceSuffix;
}

bool TPRT_BaseFont::HasResourceName(std::string_view name) const
{
    // The length is compared first, which keeps both substr calls in range, and the two parts are
    // compared without building the joined name. The subset name is not considered, so a tagged
    // name does not match.
    return name.size() == m_postScriptName.size() + m_resourceSuffix.size() &&
        name.substr(0, m_postScriptName.size()) == m_postScriptName &&
        name.substr(m_postScriptName.size()) == m_resourceSuffix;
}

std::string TPRT_BaseFont::GetPostScriptFontName(bool preferSubset) const
{
    if (!m_configuredPostScriptName.empty())
        return m_configuredPostScriptName;
    return GetResourceName(preferSubset);
}

std::string TPRT_BaseFont::GetWindowsName() const { return m_windowsName.empty() ? m_configuredName : m_windowsName; }

std::string TPRT_BaseFont::NormalizeEncodingName(std::string_view name)
{
    // An empty name means Windows-1252. Names that match no alias are returned unchanged, with
    // their case kept.
    if (name.empty() || ascii_equal_nocase(name, "WINANSIENCODING") || ascii_equal_nocase(name, "WINANSI"))
        return "Cp1252";
    if (ascii_equal_nocase(name, "MACROMANENCODING") || ascii_equal_nocase(name, "MACROMAN"))
        return "MacRoman";
    return std::string(name);
}

std::string TPRT_BaseFont::GetPdfEncodingName(std::string_view name)
{
    // Expects names as NormalizeEncodingName returns them: other Windows aliases such as "WINANSI"
    // are not recognised here and pass through as they are.
    if (name.empty() || ascii_equal_nocase(name, "Cp1252"))
        return "WinAnsiEncoding";
    if (ascii_equal_nocase(name, "MACROMAN"))
        return "MacRomanEncoding";
    return std::string(name);
}

std::string TPRT_BaseFont::CleanPostScriptName(std::string_view name)
{
    std::string clean;
    for (char c : name) {
        // The limit counts characters kept, not characters read, so dropped ones use up none of
        // the 127.
        if (clean.size() >= 127)
            break;
        // Spaces become hyphens, while control characters, bytes from 127 up and the PostScript
        // delimiters are dropped: "My Font (1)" becomes "My-Font-1".
        const auto b = static_cast<unsigned char>(c);
        if (b == ' ')
            clean += '-';
        else if (b > 32 && b < 127 && std::string_view("()<>[]{}/%").find(c) == std::string_view::npos)
            clean += c;
    }
    return clean;
}

std::string TPRT_BaseFont::MakeSubsetTag(std::string_view name)
{
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        // The mask keeps r within 0 to 32767 whatever the source returns, so the scaled value
        // stays within 0 to 25. For example 16384 gives 13, an "N", and 32767 gives 25, a "Z".
        const int r = g_subsetRandom() & 0x7FFF;
        tag += static_cast<char>('A' + r * 26 / 32768);
    }
    tag += '+';
    tag += name;
    return tag;
}

// ---------------------------------------------------------------------------
// Code tables and widths

void TPRT_BaseFont::BuildWidthTable()
{
    // A symbol font's codes are its characters, so each code is passed as both, with no glyph
    // name, and no encoding is consulted.
    if (m_symbol) {
        for (int i = 0; i < 256; ++i)
            m_widths[i] = GetCharMetrics(i, i, std::string());
        return;
    }
    const std::string encoding = GetEncodingName();
    for (int i = 0; i < 256; ++i) {
        const uwstring decoded = pdf_encodings().ToUnicode(std::string(1, static_cast<char>(i)), encoding);
        // A code that the encoding leaves undefined is treated as a question mark and gets that
        // character's glyph name.
        const char16_t u = decoded.length() > 0 ? decoded.charAt(0) : u'?';
        const char* name = glyph_list().GlyphName(u);
        m_unicodeValues[i] = u;
        m_glyphNames[i] = name ? name : ".notdef";
        m_widths[i] = GetCharMetrics(i, u, m_glyphNames[i]);
    }
}

bool TPRT_BaseFont::WinAnsiCodeOf(int character, int& code)
{
    // In these two ranges Windows-1252 and Unicode agree, so no look-up is needed. Characters
    // elsewhere go through the table, as the euro sign U+20AC does to reach code 0x80. A result of
    // false comes with code 0, but character 0 itself gives code 0 and true.
    if ((character >= 0 && character <= 0x7F) || (character >= 0xA0 && character <= 0xFF)) {
        code = character;
        return true;
    }
    code = character >= 0 && character <= 0xFFFF ? pdf_encodings().WinAnsiCode(static_cast<char16_t>(character)) : 0;
    return code != 0;
}

int TPRT_BaseFont::CharWidth(int character)
{
    if (m_winAnsi) {
        int code = 0;
        // The result is ignored on purpose: a character without a code takes the width stored for
        // code 0.
        WinAnsiCodeOf(character, code);
        return m_widths[code];
    }
    uwstring one;
    one.append(static_cast<UChar32>(character));
    return GetTextWidth(one);
}

bool TPRT_BaseFont::HasChar(int character)
{
    if (m_winAnsi) {
        int code = 0;
        // A zero width counts as "not in the font", the same test by which MeasureWinAnsi stops.
        return WinAnsiCodeOf(character, code) && m_widths[code] != 0;
    }
    uwstring one;
    one.append(static_cast<UChar32>(character));
    int firstMissing = -1, count = 0;
    const std::string bytes = pdf_encodings().FromUnicodeUntilMissing(one, GetEncodingName(), firstMissing, count);
    // Being encodable is not enough: at least one of the bytes must also have a width in this
    // font.
    if (firstMissing != -1)
        return false;
    for (unsigned char b : bytes)
        if (m_widths[b] != 0)
            return true;
    return false;
}

int TPRT_BaseFont::GetTextWidth(const uwstring& text)
{
    int width = 0;
    if (m_winAnsi) {
        for (int i = 0; i < text.length(); ++i) {
            int code = 0;
            WinAnsiCodeOf(text.charAt(i), code);
            width += m_widths[code];
        }
        return width;
    }
    for (unsigned char b : pdf_encodings().FromUnicode(text, GetEncodingName()))
        width += m_widths[b];
    return width;
}

int TPRT_BaseFont::MeasureSupportedPrefix(const uwstring& text, int& firstMissing, int& count)
{
    // Measuring through GetCharWidths makes both methods stop at the same character; the list of
    // widths is thrown away.
    TList<int> unused;
    return GetCharWidths(text, firstMissing, count, unused);
}

int TPRT_BaseFont::MeasureWinAnsi(const uwstring& text, int& firstMissing, int& count, TList<int>* widths) const
{
    firstMissing = -1;
    count = 0;
    int total = 0;
    const int length = text.length();
    const char16_t* units = text.getBuffer();
    if (widths != nullptr)
        widths->Reserve(widths->Count() + length);
    for (int i = 0; i < length; ++i) {
        const char16_t c = units[i];
        int code = 0;
        // A character without a Cp1252 code is one the font cannot show,
        // as HasChar says, so that a fallback font gets it.
        const int w = WinAnsiCodeOf(c, code) ? m_widths[code] : 0;
        // Control characters up to 31 may have no width and still count as shown, so a line break
        // or tab does not send the text to a fallback font. The stop leaves count equal to
        // firstMissing, and the caller cuts the text there.
        if (w == 0 && c > 31) {
            firstMissing = i;
            break;
        }
        total += w;
        if (widths != nullptr)
            widths->Add(w);
        ++count;
    }
    return total;
}

int TPRT_BaseFont::GetCharWidths(const uwstring& text, int& firstMissing, int& count, TList<int>& widths)
{
    if (m_winAnsi)
        return MeasureWinAnsi(text, firstMissing, count, &widths);
    firstMissing = -1;
    count = 0;
    int total = 0;
    // Widths are appended, one per encoded byte, to whatever the list already holds. firstMissing
    // stays -1 when the whole text can be encoded.
    const std::string bytes = pdf_encodings().FromUnicodeUntilMissing(text, GetEncodingName(), firstMissing, count);
    for (unsigned char b : bytes) {
        total += m_widths[b];
        widths.Add(m_widths[b]);
    }
    return total;
}

// ---------------------------------------------------------------------------
// Fallback

void TPRT_BaseFont::AddFallbackFont(TPRT_BaseFont* font)
{
    // Null is kept out because the loops over the fallback list use its entries without a check.
    if (font)
        m_fallbacks.Add(font);
}

int TPRT_BaseFont::SplitTextByFont(const uwstring& text, double size, TTextFragmentList& fragments)
{
    return SplitWalk(text, size, &fragments, nullptr, false);
}

bool TPRT_BaseFont::MeasureWhole(const uwstring& text, double size, TTextFragment& fragment)
{
    // SplitWalk's first step.
    if (text.length() == 0 || m_fallbacks.Count() == 0)
        return false;
    TPRT_BaseFont* font = m_fallbacks[0];
    int firstMissing = -1, count = 0;
    const int w = font->MeasureSupportedPrefix(text, firstMissing, count);
    // On false the fragment is left untouched, and the caller has to split the text with
    // SplitTextByFont instead.
    if (firstMissing != -1 || count != text.length())
        return false;
    fragment.text = text;
    fragment.width = round_half_away(w * size);
    fragment.lineHeight = font->GetMetric(0, size);
    fragment.ascender = font->GetMetric(1, size);
    fragment.font = font;
    fragment.size = size;
    return true;
}

void TPRT_BaseFont::GetFallbackCharWidths(const uwstring& text, TList<int>& widths)
{
    // The size does not matter here, since no fragments are made and widths are not scaled.
    SplitWalk(text, 0.0, nullptr, &widths, false);
}

int TPRT_BaseFont::SplitWalk(const uwstring& text, double size, TTextFragmentList* fragments, TList<int>* widths,
                             bool replacing)
{
    // Most texts are shown by the first font whole: one piece, as the walk
    // below makes it, without taking the text apart.
    if (text.length() > 0 && m_fallbacks.Count() > 0) {
        TPRT_BaseFont* font = m_fallbacks[0];
        int firstMissing = -1, count = 0;
        // The list has to be empty for this short cut, because Clear would also drop widths that
        // the caller had gathered earlier. A list with entries is filled further below, after the
        // text has been measured.
        if (widths && !fragments && widths->Count() == 0) {
            // Measured straight into the empty list, which is emptied again
            // when the first font does not show everything.
            font->GetCharWidths(text, firstMissing, count, *widths);
            if (firstMissing == -1 && count == text.length())
                return 0;
            widths->Clear();
        }
        const int w = font->MeasureSupportedPrefix(text, firstMissing, count);
        if (firstMissing == -1 && count == text.length()) {
            // Appending is safe for the earlier entries now, as the font is known to show the
            // whole text.
            if (widths)
                font->GetCharWidths(text, firstMissing, count, *widths);
            if (!fragments)
                return 0;
            auto fragment = std::make_unique<TTextFragment>();
            fragment->text = text;
            fragment->width = round_half_away(w * size);
            fragment->lineHeight = font->GetMetric(0, size);
            fragment->ascender = font->GetMetric(1, size);
            fragment->font = font;
            fragment->size = size;
            const int total = fragment->width;
            fragments->push_back(std::move(fragment));
            return total;
        }
    }
    uwstring rest = text;
    // A stack of later parts of the text, the nearest on top. Take "aXb", where the first font
    // lacks X and the second has it: the first font takes "a", "b" is pushed, the second font
    // takes "X", and then "b" is popped and starts again with the first font. The pieces come out
    // in text order.
    std::vector<uwstring> pending;
    int total = 0;
    while (rest.length() > 0) {
        uwstring piece;
        bool made = false;
        for (TPRT_BaseFont* font : m_fallbacks) {
            int firstMissing = -1, count = 0;
            int w;
            if (widths)
                w = font->GetCharWidths(rest, firstMissing, count, *widths);
            else
                w = font->MeasureSupportedPrefix(rest, firstMissing, count);
            piece = rest.Mid(0, count);
            // After this cut rest begins with the first character this font lacks, and the next
            // font carries on from there.
            rest.remove(0, count);
            if (piece.length() > 0) {
                made = true;
                if (fragments) {
                    auto fragment = std::make_unique<TTextFragment>();
                    fragment->text = piece;
                    fragment->width = round_half_away(w * size);
                    fragment->lineHeight = font->GetMetric(0, size);
                    fragment->ascender = font->GetMetric(1, size);
                    fragment->font = font;
                    fragment->size = size;
                    // Each piece is rounded before it is added, so the total equals the sum of the
                    // fragment widths. Two pieces of 2.4 give 4, although 4.8 would round to 5.
                    total += fragment->width;
                    fragments->push_back(std::move(fragment));
                }
            }
            if (firstMissing != -1) {
                // rest[0] is the character this font lacks; later parts that
                // it shows wait on the stack.
                for (int k = 1; k < rest.length(); ++k) {
                    // The search stops at the nearest character this font shows, so a fallback
                    // font is offered just the gap before it. The tail must be copied before rest
                    // is truncated.
                    if (font->HasChar(rest.charAt(k))) {
                        pending.push_back(rest.Mid(k, -1));
                        rest.truncate(k);
                        break;
                    }
                }
            }
            // Nothing is left of rest once a font has shown it to the end, so the remaining fonts
            // are not asked.
            if (made && firstMissing == -1)
                break;
        }
        // An empty piece means that the last font tried took nothing, so rest still starts with a
        // character no font in the list could show at this turn.
        if (piece.length() == 0 && rest.length() > 0 && !replacing && is_symbol_character(rest.charAt(0)) &&
            g_symbolFallback) {
            // A bullet or symbol the fonts lack comes from the symbol font.
            TPRT_BaseFont* symbols = g_symbolFallback(rest.charAt(0));
            if (symbols && symbols != this && symbols->HasChar(rest.charAt(0))) {
                piece = rest.Mid(0, 1);
                rest.remove(0, 1);
                int firstMissing = -1, count = 0;
                const int w = widths ? symbols->GetCharWidths(piece, firstMissing, count, *widths)
                                     : symbols->MeasureSupportedPrefix(piece, firstMissing, count);
                if (fragments) {
                    auto fragment = std::make_unique<TTextFragment>();
                    fragment->text = piece;
                    fragment->width = round_half_away(w * size);
                    fragment->lineHeight = symbols->GetMetric(0, size);
                    fragment->ascender = symbols->GetMetric(1, size);
                    fragment->font = symbols;
                    fragment->size = size;
                    total += fragment->width;
                    fragments->push_back(std::move(fragment));
                }
            }
        }
        // Dropping a unit here guarantees that each turn of the outer loop shortens the text, even
        // with an empty fallback list.
        if (piece.length() == 0 && rest.length() > 0) {
            rest.remove(0, 1);
            // Within the split of the replacement itself a character that no
            // font shows is dropped, so a font list without "?" cannot loop.
            if (!replacing)
                total += SplitWalk(uwstring(u"?"), size, fragments, widths, true);
        }
        // The gap is finished, so the walk returns to the part put aside last, which follows it
        // directly in the text.
        if (rest.length() == 0 && !pending.empty()) {
            rest = pending.back();
            pending.pop_back();
        }
    }
    return total;
}

bool TPRT_BaseFont::AssignFallbackFonts(const uwstring& text, int first, int end, TList<TPRT_BaseFont*>& fonts)
{
    if (first < 0)
        first = 0;
    if (end > text.length())
        end = text.length();
    const int needed = end > first ? end - first : 0;
    // Entry k of the list belongs to the unit at first + k. Entries the caller passed in are kept
    // up to the needed length; just the ones missing are filled with this font.
    if (fonts.Count() > needed) {
        TList<TPRT_BaseFont*> kept;
        for (int i = 0; i < needed; ++i)
            kept.Add(fonts[i]);
        fonts = kept;
    }
    while (fonts.Count() < needed)
        fonts.Add(this);
    bool result = true;
    for (int i = first; i < end; ++i) {
        const char16_t unit = text.charAt(i);
        if (HasCode(unit))
            continue;
        // False reports that this font lacks a unit, even if a fallback font has it. When none
        // does, the entry keeps its earlier value.
        result = false;
        for (TPRT_BaseFont* font : m_fallbacks) {
            if (font->HasCode(unit)) {
                fonts[i - first] = font;
                break;
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Per-document fonts and text encoding

TDRV_Font* TPRT_BaseFont::FindDocumentFont(const TDRV_Document* document) const
{
    if (!document)
        return nullptr;
    return m_documentFonts.Find(document->GetDocumentId(), nullptr);
}

TDRV_Font* TPRT_BaseFont::GetDocumentFont(TDRV_Document* document, bool subset)
{
    if (!document)
        return nullptr;
    // An existing font is returned whatever subset says, so the first call for a document decides
    // about subsetting.
    if (TDRV_Font* found = FindDocumentFont(document))
        return found;
    return document->MakeFont(this, subset);
}

void TPRT_BaseFont::WritePostScriptFont(TPSDocumentBase* document, TPSFont* font)
{
    // With no writer set nothing is written and no error is raised; the same holds for
    // WritePdfFont.
    if (TPSFontWriter writer = g_psFontWriter)
        writer(*this, document, font);
}

void TPRT_BaseFont::WritePdfFont(TPDFDocumentBase* document, TPDFFont* font)
{
    if (TPdfFontWriter writer = g_pdfFontWriter)
        writer(*this, document, font);
}

std::string TPRT_BaseFont::EncodeText(TDRV_Document* document, const uwstring& text)
{
    const int docKind = document ? document->GetDocumentKind() : 0;
    // Without a document this is null: the text is still encoded, but no use is recorded.
    TDRV_Font* docFont = GetDocumentFont(document, m_subset);
    std::string bytes;
    if (m_fontKind == kindCJK) {
        for (int i = 0; i < text.length(); ++i) {
            const char16_t unit = text.charAt(i);
            // The code written in the text and the code recorded as used come from separate
            // mappings and may differ.
            append_be(bytes, TextCodeOf(unit));
            if (docFont)
                docFont->AddUsedCode(UsedCodeOf(unit));
        }
    } else if (m_fontKind == kindTrueTypeUnicode) {
        if (m_symbol) {
            for (unsigned char b : pdf_encodings().FromUnicode(text, "symboltt")) {
                int glyphId = 0, width = 0;
                // A character without a glyph is left out of the output, so the text can hold
                // fewer codes than characters.
                if (!FindGlyph(b, glyphId, width))
                    continue;
                if (docFont)
                    docFont->AddGlyph(glyphId, width, m_unicodeValues[b]);
                append_be(bytes, glyphId);
            }
        } else {
            for (int i = 0; i < text.length(); ++i) {
                const int character = character_at(text, i);
                int glyphId = 0, width = 0;
                if (!FindGlyph(character, glyphId, width))
                    continue;
                if (docFont)
                    docFont->AddGlyphIfAbsent(glyphId, width, character);
                append_be(bytes, glyphId);
            }
        }
    } else {
        bytes = pdf_encodings().FromUnicode(text, GetEncodingName());
        // For 8-bit fonts the codes are tracked just for a subset.
        if (docFont && m_subset)
            for (unsigned char b : bytes)
                docFont->SetCodeUsed(b);
    }
    const bool twoByte = m_fontKind == kindCJK || m_fontKind == kindTrueTypeUnicode;
    // ASCII85 is used for two-byte text in PostScript alone; 8-bit text takes the parenthesised
    // form for either kind of document.
    return twoByte && docKind == TDRV_Document::kindPostScript ? ascii85_text(bytes) : pdf_string_text(bytes);
}

void TPRT_BaseFont::AppendEncodedText(TDRV_Document* document, const uwstring& text, std::string& out)
{
    // A negative value means "not decided yet". The answer is kept after the first call, so the
    // encoding must not change later.
    if (m_cp1252Text < 0)
        m_cp1252Text = m_fontKind != kindCJK && m_fontKind != kindTrueTypeUnicode &&
            ascii_equal_nocase(GetEncodingName(), "Cp1252");
    if (m_cp1252Text == 0) {
        out += EncodeText(document, text);
        return;
    }
    // What EncodeText makes of an 8-bit font's text in Windows-1252, without
    // the encoding service's look-up by name and the temporary strings: the
    // characters the encoding lacks are left out, the codes used marked in
    // a subset, the bytes escaped as a PDF string.
    TDRV_Font* docFont = GetDocumentFont(document, m_subset);
    const TPDFEncodings& encodings = pdf_encodings();
    char bytes[256];
    size_t used = 0;
    out += '(';
    const int n = text.length();
    const char16_t* units = text.getBuffer();
    for (int i = 0; i < n; ++i) {
        const char16_t c = units[i];
        // U+00A0 goes through the table here, unlike in WinAnsiCodeOf, whose direct range starts
        // at 0xA0. Code 0 means that nothing is written.
        const uint8_t b = (c <= 0x7F || (c >= 0xA1 && c <= 0xFF)) ? static_cast<uint8_t>(c) : encodings.WinAnsiCode(c);
        if (b == 0)
            continue;
        if (docFont && m_subset)
            docFont->SetCodeUsed(b);
        bytes[used++] = static_cast<char>(b);
        // Emptying the buffer as soon as it is full keeps the next write in bounds. For 300 codes,
        // 256 are flushed here and the other 44 after the loop.
        if (used == sizeof bytes) {
            pdf_append_escaped(out, std::string_view(bytes, used));
            used = 0;
        }
    }
    pdf_append_escaped(out, std::string_view(bytes, used));
    out += ')';
}

std::string TPRT_BaseFont::EncodeTextRange(TDRV_Document* document, const uwstring& glyphs, const uwstring& shapedText,
                                           const TList<int>& charIndices, int first, int end)
{
    // The empty result tells the caller that glyph output is not possible; an empty range in a
    // supported document still gives its string delimiters.
    if (!document || m_fontKind != kindTrueTypeUnicode)
        return std::string();
    const int docKind = document->GetDocumentKind();
    if (docKind != TDRV_Document::kindPdf && docKind != TDRV_Document::kindPostScript)
        return std::string();
    // Asks for a subset whatever m_subset says, which matters if the document has no font for this
    // one yet.
    TDRV_Font* docFont = GetDocumentFont(document, true);
    if (first < 0)
        first = 0;
    if (end > glyphs.length())
        end = glyphs.length();
    std::string bytes;
    // Cluster starts in text order, made when the first new glyph needs them.
    std::vector<int> starts;
    for (int i = first; i < end; ++i) {
        // The units of glyphs are glyph ids, not characters; the two values skipped below produce
        // no output.
        const int glyphId = glyphs.charAt(i);
        if (glyphId == 0xFFFE || glyphId == 0xFFFF)
            continue;
        // The characters are recorded the first time a glyph appears in the document, so later
        // uses do not change them.
        if (docFont && !docFont->HasGlyph(glyphId)) {
            // A glyph without an index gets -1, for which cluster_characters returns no
            // characters.
            const int index = i < charIndices.Count() ? charIndices[i] : -1;
            if (starts.empty()) {
                // The starts come from the whole run, not just from first to end, so that a
                // cluster at the edge of the range still finds its true end. Sorting is needed
                // because glyph order may differ from text order, as in right-to-left text, and
                // equal_range relies on sorted input.
                for (int k = 0; k < glyphs.length() && k < charIndices.Count(); ++k)
                    starts.push_back(charIndices[k]);
                std::sort(starts.begin(), starts.end());
            }
            docFont->AddGlyph(glyphId, GlyphAdvance(glyphId), cluster_characters(shapedText, starts, index));
        }
        append_be(bytes, glyphId);
    }
    return docKind == TDRV_Document::kindPostScript ? ascii85_text(bytes) : pdf_string_text(bytes);
}
