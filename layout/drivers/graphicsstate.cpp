/*
 * Keeps the current fonts, colours, line style, fill and clip of a page stream, and passes
 * measuring and encoding on to the fonts. SelectFont sets both font pointers, and SetCurrentFont
 * then moves only the current one, so text can be encoded with a fallback font while widths still
 * come from the selection. Colours go through replace_color, which keeps an equal colour object
 * and otherwise builds a new one. The fonts, fill pattern and fill image are plain pointers that
 * nothing here deletes, so they must stay alive while they are set.
 */
#include "drivers/graphicsstate.h"

#include "drivers/outputdriver.h"
#include "drivers/pdf/pdfobjects.h"
#include "fonts/rounding.h"

namespace {

// Stores a new colour unless an equal one is there; kinds outside gray, RGB
// and CMYK never compare equal.
bool replace_color(std::unique_ptr<TPDFColor>& slot, int usage, int kind, uint8_t c1, uint8_t c2, uint8_t c3,
                   uint8_t c4)
{
    const bool knownKind = kind >= TPDFColor::kindGray && kind <= TPDFColor::kindCmyk;
    if (slot && knownKind && slot->Equals(kind, c1, c2, c3, c4))
        return false;
    // The old colour object is destroyed here, so a pointer taken earlier from GetTextColor,
    // GetFillColor or GetLineColor must not be used after a setter has returned true.
    slot = std::make_unique<TPDFColor>(kind, usage, c1, c2, c3, c4);
    return true;
}

int16_t clamp_weight(int weight)
{
    // The weight is stored in 16 bits; a plain cast would turn 40000 into a negative number, while
    // this gives 32767.
    return static_cast<int16_t>(weight < INT16_MIN ? INT16_MIN : weight > INT16_MAX ? INT16_MAX : weight);
}

}  // namespace

// Only the text colour has a starting value. The fill and line colours start as null, so their
// first setter call stores a colour and returns true, whatever the colour is.
TPRT_GraphicsState::TPRT_GraphicsState()
    : m_textColor(std::make_unique<TPDFColor>(TPDFColor::kindGray, TPDFColor::usageFill, 0))
{
}

TPRT_GraphicsState::~TPRT_GraphicsState() = default;

void TPRT_GraphicsState::SelectFont(TPRT_BaseFont* font, const std::string& family, int weight, bool italic,
                                    double size)
{
    m_selectedFont = font;
    m_currentFont = font;
    // The cached encoding name belongs to the previous selection; without this reset
    // GetFontEncoding would go on returning it.
    m_fontEncodingKnown = false;
    m_size = size;
    m_weight = clamp_weight(weight);
    m_italic = italic;
    m_familyName = family;
}

void TPRT_GraphicsState::SetCurrentFont(TPRT_BaseFont* font, double size)
{
    // The encoding cache stays valid here because it depends on the selected font, which does not
    // change.
    m_currentFont = font;
    m_size = size;
}

int TPRT_GraphicsState::GetTextWidth(const uwstring& text) const
{
    if (!m_selectedFont)
        return 0;
    // The font answers in thousandths of an em: a width of 500 at size 12 gives 6000, that is 6
    // points.
    return round_half_away(static_cast<double>(m_selectedFont->GetTextWidth(text)) * m_size);
}

int TPRT_GraphicsState::GetFontMetric(int kind) const
{
    return m_selectedFont ? m_selectedFont->GetMetric(kind, m_size) : 0;
}

double TPRT_GraphicsState::GetLineHeightFactor() const
{
    return m_selectedFont ? m_selectedFont->GetLineHeightFactor() : 12.0;
}

int TPRT_GraphicsState::GetCharPositions(const uwstring& text, TList<int>& positions, int start) const
{
    positions.Clear();
    if (!m_selectedFont)
        return 0;
    m_selectedFont->GetFallbackCharWidths(text, positions);
    // Cumulate in 64 bits: a long text of wide glyphs must not wrap.
    int64_t sum = 0;
    for (int i = 0; i < positions.Count(); ++i) {
        sum += positions[i];
        positions[i] = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum);
    }
    // An empty text ends here too, since no start lies below a count of 0. That keeps the index of
    // the last entry below from becoming -1.
    if (start < 0 || start >= positions.Count())
        return 0;
    // The sums are scaled, not the single widths, so rounding errors do not add up: three widths
    // of 333 at size 1.1 end at 1099, where rounding each one first would give 1098.
    for (int i = start; i < positions.Count(); ++i)
        positions[i] = round_half_away(static_cast<double>(positions[i]) * m_size);
    return positions[positions.Count() - 1];
}

const std::string& TPRT_GraphicsState::GetFontEncoding() const
{
    if (!m_fontEncodingKnown) {
        // Without a selected font the empty name is cached as well, until the next SelectFont.
        m_fontEncoding = m_selectedFont ? m_selectedFont->GetEncodingName() : std::string();
        m_fontEncodingKnown = true;
    }
    return m_fontEncoding;
}

std::string TPRT_GraphicsState::EncodeText(TDRV_Document* document, const uwstring& text) const
{
    return m_currentFont ? m_currentFont->EncodeText(document, text) : std::string();
}

void TPRT_GraphicsState::AppendEncodedText(TDRV_Document* document, const uwstring& text, std::string& out) const
{
    if (m_currentFont)
        m_currentFont->AppendEncodedText(document, text, out);
}

std::string TPRT_GraphicsState::EncodeTextRange(TDRV_Document* document, const uwstring& glyphs,
                                                const uwstring& shapedText, const TList<int>& charIndices, int first,
                                                int end) const
{
    if (!m_currentFont)
        return std::string();
    return m_currentFont->EncodeTextRange(document, glyphs, shapedText, charIndices, first, end);
}

int TPRT_GraphicsState::SplitTextByFont(const uwstring& text, TTextFragmentList& fragments) const
{
    // Cleared before the font test, so a caller without a selected font does not see fragments of
    // an earlier text.
    fragments.clear();
    if (!m_selectedFont)
        return 0;
    return m_selectedFont->SplitTextByFont(text, m_size, fragments);
}

bool TPRT_GraphicsState::SetTextColor(int kind, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4)
{
    return replace_color(m_textColor, TPDFColor::usageFill, kind, c1, c2, c3, c4);
}

bool TPRT_GraphicsState::SetFillColor(int kind, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4)
{
    if (!replace_color(m_fillColor, TPDFColor::usageFill, kind, c1, c2, c3, c4))
        return false;
    m_fillPattern = nullptr;
    return true;
}

bool TPRT_GraphicsState::SetLineColor(int kind, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4)
{
    return replace_color(m_lineColor, TPDFColor::usageStroke, kind, c1, c2, c3, c4);
}

bool TPRT_GraphicsState::SetLineCap(int cap)
{
    if (cap == m_lineCap)
        return false;
    m_lineCap = cap;
    return true;
}

bool TPRT_GraphicsState::SetLineJoin(int join)
{
    if (join == m_lineJoin)
        return false;
    m_lineJoin = join;
    return true;
}

bool TPRT_GraphicsState::SetMiterLimit(double limit)
{
    if (limit == m_miterLimit)
        return false;
    m_miterLimit = limit;
    return true;
}

bool TPRT_GraphicsState::SetFillPattern(TPDFPattern* pattern)
{
    // No comparison is made: the call returns true even for the pattern already set, and null
    // removes the pattern.
    m_fillPattern = pattern;
    return true;
}

bool TPRT_GraphicsState::SetFillImage(TImageData* image)
{
    m_fillImage = image;
    return true;
}

bool TPRT_GraphicsState::SetClipRect(int x, int y, int width, int height)
{
    // Dropping the other kind of clip in both setters keeps at most one of them set. Both return
    // true without comparing, so setting the same clip again counts as a change.
    m_clipPolygon.reset();
    m_clipRect = std::make_unique<TPRTRect>(rect_from_size(x, y, width, height));
    return true;
}

bool TPRT_GraphicsState::ClearClipRect()
{
    // The answer has to be taken before the reset; it tells whether there was a clip to remove.
    const bool had = m_clipRect != nullptr;
    m_clipRect.reset();
    return had;
}

bool TPRT_GraphicsState::SetClipPolygon(const TPRTPointList& points)
{
    m_clipRect.reset();
    m_clipPolygon = std::make_unique<TPRTPointList>(points);
    return true;
}

bool TPRT_GraphicsState::ClearClipPolygon()
{
    const bool had = m_clipPolygon != nullptr;
    m_clipPolygon.reset();
    return had;
}
