/*
 * Turns PostScript objects into text and connects fonts to the PostScript document. An array asks
 * its elements for their text and a dictionary leaves that to its entry table, while numbers and
 * names go through plain conversions or the PDF formatting helpers. The sfnts data works
 * differently: its whole text is built when the stream is constructed. On the font side, a
 * document makes a TPSFont, WriteFont hands it to the font for writing, and write_ps_font,
 * registered by the first document constructed, picks the writer by the font's class.
 */
#include "drivers/ps/psobjects.h"

#include "drivers/pdf/pdfobjects.h"
#include "drivers/ps/psdocument.h"
#include "drivers/ps/psfontwriter.h"
#include "fonts/builtinfont.h"
#include "fonts/truetype.h"
#include "fonts/type1.h"

void TPSBase::Set(std::string_view key, std::unique_ptr<TPSBase> value)
{
    Set(std::make_unique<TPSName>(std::string(key)), std::move(value));
}

std::string TPSNumber::Serialize() { return std::to_string(m_value); }

TPSFloat::TPSFloat(double thousandths) : m_value(round_half_away(thousandths)) {}

std::string TPSFloat::Serialize() { return pdf_fixed_text(m_value); }

std::string ps_name_text(std::string_view name) { return pdf_name_text(name); }

// Cuts off the first character, so it relies on pdf_name_text putting the slash there.
std::string dsc_name(std::string_view name) { return pdf_name_text(name).substr(1); }

std::string TPSName::Serialize() { return ps_name_text(m_text); }

TPSArray::TPSArray(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f)
{
    for (int32_t v : {a, b, c, d, e, f})
        Add(std::make_unique<TPSNumber>(v));
}

TPSArray::TPSArray(int32_t a, int32_t b, int32_t c, int32_t d)
{
    for (int32_t v : {a, b, c, d})
        Add(std::make_unique<TPSNumber>(v));
}

// Add releases its unique_ptr into a list of raw pointers, which makes the array the owner that
// must delete them.
TPSArray::~TPSArray()
{
    for (TPSBase* e : m_elements)
        delete e;
}

std::string TPSArray::Serialize()
{
    std::string out = "[";
    for (int i = 0; i < m_elements.Count(); ++i) {
        if (TPSBase* e = m_elements[i]) {
            out += ' ';
            out += e->Serialize();
        }
        // The index counts null elements too, although they write nothing. The first line holds
        // indices 0 to 8, later lines eight each.
        if (i > 0 && i % 8 == 0)
            out += '\n';
    }
    out += " ]";
    return out;
}

// The key overload forwards to the virtual Set, which already resolves to TPSDictionary::Set here
// because m_entries is constructed before this body runs.
TPSDictionary::TPSDictionary(std::string_view type) { Set("Type", std::make_unique<TPSName>(std::string(type))); }

void TPSDictionary::Set(std::unique_ptr<TPSName> key, std::unique_ptr<TPSBase> value)
{
    m_entries.Set(std::move(key), std::move(value));
}

std::string TPSDictionary::Serialize() { return m_entries.Count() == 0 ? std::string() : m_entries.Serialize(); }

namespace {

// Writes the hexadecimal strings of the sfnts array: 72 digits a line, a new
// string at each offset of a part and after 30000 bytes past the last one.
class TSfntsWriter {
public:
    explicit TSfntsWriter(std::string& out) : m_out(out) {}

    void WritePart(const TPSFontPart& part)
    {
        static const char kHex[] = "0123456789ABCDEF";
        constexpr uint64_t kStringLimit = 30000;
        size_t nextOffset = 0;
        // Gives the first offset beyond the position; nextOffset only moves forward, so the
        // offsets must ascend. With offsets 0, 100 and 250 and 40000 bytes, the boundaries are
        // 100, 250 and 30250, giving strings of 100, 150, 30000 and 9750 bytes.
        auto boundaryAfter = [&](uint64_t position) {
            while (nextOffset < part.offsets.size() && part.offsets[nextOffset] <= position)
                ++nextOffset;
            if (nextOffset < part.offsets.size())
                return static_cast<uint64_t>(part.offsets[nextOffset]);
            return position + kStringLimit;
        };
        m_out += '<';
        uint64_t boundary = boundaryAfter(0);
        const uint64_t n = part.bytes.size();
        for (uint64_t i = 0; i < n; ++i) {
            const unsigned char b = static_cast<unsigned char>(part.bytes[i]);
            m_line += kHex[b >> 4];
            m_line += kHex[b & 15];
            if (m_line.size() == 72) {
                m_out += m_line;
                m_out += '\n';
                m_line.clear();
            }
            if (i + 1 == boundary) {
                // The digits still waiting in m_line belong to the string being closed, so they
                // must go out before its ">".
                Flush();
                m_out += ">\n<";
                boundary = boundaryAfter(i + 1);
            }
        }
        Flush();
        m_out += ">\n";
    }

private:
    void Flush()
    {
        m_out += m_line;
        m_line.clear();
    }

    std::string& m_out;
    std::string m_line;
};

}  // namespace

TPSFontStream::TPSFontStream(const std::vector<TPSFontPart>& parts)
{
    m_text.assign(1, '[');
    TSfntsWriter writer(m_text);
    // WritePart opens and closes its own strings, so no string spans two parts.
    for (const TPSFontPart& part : parts)
        writer.WritePart(part);
    m_text += "]\n";
}

// ---------------------------------------------------------------------------
// Fonts: the document's per-document fonts and how each kind of font writes
// its resources into it.
//
// Built-in fonts are re-encoded; TrueType, OpenType and Type 1 fonts write
// their programs (drivers/ps/psfontwriter.cpp).

namespace {

// The text fonts are re-encoded with the Cp1252 vector; Symbol and
// ZapfDingbats keep their own encoding, which their text codes are in (a
// Cp1252 vector names glyphs they do not have, and they would show nothing).
void write_builtin_font(TPRT_BuiltInFont& font, TPSDocumentBase& document)
{
    const std::string& name = font.GetPostScriptName();
    if (name == "Symbol" || name == "ZapfDingbats") {
        document.AddFontInOwnEncoding(font.GetPostScriptFontName(false), font.GetEncodingName());
        return;
    }
    document.AddEncoding(font.GetEncodingName());
    document.AddReencodedFont(font.GetPostScriptFontName(false), "Cp1252");
}

void write_ps_font(TPRT_BaseFont& font, TPSDocumentBase* document, TPSFont* psFont)
{
    if (!document)
        return;
    // Built-in fonts come first because they need only the TPSDocumentBase interface; the program
    // writers below need the full TPSDocument.
    if (auto* builtIn = dynamic_cast<TPRT_BuiltInFont*>(&font)) {
        write_builtin_font(*builtIn, *document);
        return;
    }
    auto* psDocument = dynamic_cast<TPSDocument*>(document);
    if (!psDocument)
        return;
    // A TrueType font also needs the TPSFont, whereas the Type 1 writer does without it.
    if (auto* trueType = dynamic_cast<TPRT_TTFFont*>(&font); trueType && psFont)
        write_ps_truetype_font(*trueType, *psDocument, *psFont);
    else if (auto* type1 = dynamic_cast<TPRT_T1Font*>(&font))
        write_ps_type1_font(*type1, *psDocument);
}

}  // namespace

TPSDocumentBase::TPSDocumentBase()
{
    // The static initialiser registers the writer once per process, however many documents are
    // constructed.
    static const bool writerInstalled = (set_ps_font_writer(&write_ps_font), true);
    (void)writerInstalled;
}

TDRV_Font* TPSDocumentBase::MakeFont(TPRT_BaseFont* font, bool subset) { return new TPSFont(this, font, subset); }

void TPSDocumentBase::WriteFont(TPRT_BaseFont& font, TDRV_Font& documentFont)
{
    // A document font of another kind is ignored without an error.
    if (auto* psFont = dynamic_cast<TPSFont*>(&documentFont))
        font.WritePostScriptFont(this, psFont);
}
