#include "drivers/pdf/pdfpage.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/strutil.h"
#include "drivers/pdf/pdfdocument.h"
#include "fonts/rounding.h"

namespace {

int32_t clamp_int32(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A value in hundredths with two decimals (line widths, miter limits).
void append_hundredths(std::string& out, double value)
{
    int64_t v = round_half_away(value * 100.0);
    if (v < 0) {
        out += '-';
        v = -v;
    }
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v / 100);
    out.append(buf, r.ptr);
    const int frac = static_cast<int>(v % 100);
    out += '.';
    out += static_cast<char>('0' + frac / 10);
    out += static_cast<char>('0' + frac % 10);
}

void append_int(std::string& out, int value)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// Line caps and joins outside 0..2 and miter limits below 1 are errors in a
// contents stream; values from outside are brought into range.
int line_style_value(int value) { return value >= 0 && value <= 2 ? value : 0; }

double miter_value(double value) { return std::isfinite(value) && value >= 1.0 ? value : 1.0; }

// The text of one drawing operation of numbers and operators, made in a
// buffer and appended to the contents in one piece.
class TOperatorText {
public:
    TOperatorText& Fixed(int64_t thousandths)
    {
        m_end = pdf_format_fixed(m_end, thousandths);
        return *this;
    }
    template <size_t N>
    TOperatorText& Text(const char (&text)[N])
    {
        static_assert(N - 1 <= kMaxText);
        std::memcpy(m_end, text, N - 1);
        m_end += N - 1;
        return *this;
    }
    void AppendTo(std::string& out) const { out.append(m_buffer, static_cast<size_t>(m_end - m_buffer)); }

private:
    // Room for the longest operation made with it: six numbers and their
    // operators.
    static constexpr size_t kMaxText = 16;
    char m_buffer[8 * (kPdfFixedMaxLength + kMaxText)];
    char* m_end = m_buffer;
};

}  // namespace

char* pdf_format_fixed(char* out, int64_t thousandths)
{
    // Written backwards into a buffer, then copied in place.
    char buf[32];
    char* p = buf + sizeof buf;
    uint64_t v = thousandths < 0 ? static_cast<uint64_t>(-(thousandths + 1)) + 1 : static_cast<uint64_t>(thousandths);
    for (int i = 0; i < 3; ++i, v /= 10)
        *--p = static_cast<char>('0' + v % 10);
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (thousandths < 0)
        *--p = '-';
    const size_t length = static_cast<size_t>(buf + sizeof buf - p);
    std::memcpy(out, p, length);
    return out + length;
}

void pdf_append_fixed(std::string& out, int64_t thousandths)
{
    char text[kPdfFixedMaxLength];
    out.append(text, static_cast<size_t>(pdf_format_fixed(text, thousandths) - text));
}

std::string pdf_rotation_text(int angle)
{
    const double r = angle * 3.1415926535 / 180.0;
    // Truncated, not rounded: 30 degrees gives 0.866 0.499.
    const int c = static_cast<int>(std::cos(r) * 1000.0);
    const int s = static_cast<int>(std::sin(r) * 1000.0);
    std::string out;
    pdf_append_fixed(out, c);
    out += ' ';
    pdf_append_fixed(out, s);
    out += ' ';
    pdf_append_fixed(out, -static_cast<int64_t>(s));
    out += ' ';
    pdf_append_fixed(out, c);
    out += ' ';
    return out;
}

TPDFContentPage::TPDFContentPage(TPDFDocument* document, TPDFPages* node) : TPDFPage(node), m_document(document)
{
    auto* contents = new TPDFStream(TPDFStream::typeFlate);
    m_contentData = &contents->MutableData();
    SetContents(std::make_unique<TPDFRef>(document, contents, true));
    if (node) {
        m_height = node->DefaultHeight;
        m_width = node->DefaultWidth;
    }
}

void TPDFContentPage::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
    Set("MediaBox", std::make_unique<TPDFRect>(0, 0, width, height, true));
}

void TPDFContentPage::SetCropHeight(int height)
{
    const int64_t h = m_height;
    Set("CropBox", std::make_unique<TPDFRect>(0, clamp_int32(h - height), m_width, clamp_int32(2 * h - height), true));
}

int TPDFContentPage::FlipY(int y) const { return clamp_int32(static_cast<int64_t>(m_height) - y); }

// ---------------------------------------------------------------------------
// State

void TPDFContentPage::SelectFont(TPRT_BaseFont* font, const std::string& family, int weight, bool italic, double size)
{
    if (!font)
        return;
    // A fallback font made current by SetBaseFont must give way too, or the
    // next text of the selected font would be set in the fallback.
    if (font != m_state.GetSelectedFont() || font != m_state.GetCurrentFont() || size != m_state.GetFontSize()) {
        m_state.SelectFont(font, family, weight, italic, size);
        m_fontChanged = true;
    }
}

void TPDFContentPage::SetBaseFont(TPRT_BaseFont* font, double size)
{
    if (!font)
        return;
    if (font != m_state.GetCurrentFont() || size != m_state.GetFontSize()) {
        m_state.SetCurrentFont(font, size);
        m_fontChanged = true;
    }
}

void TPDFContentPage::SetFillColor(int kind, int c1, int c2, int c3)
{
    if (m_state.SetFillColor(kind, static_cast<uint8_t>(c1), static_cast<uint8_t>(c2), static_cast<uint8_t>(c3)))
        m_fillChanged = true;
}

void TPDFContentPage::SetStrokeColor(int kind, int c1, int c2, int c3)
{
    if (m_state.SetLineColor(kind, static_cast<uint8_t>(c1), static_cast<uint8_t>(c2), static_cast<uint8_t>(c3)))
        m_strokeChanged = true;
}

void TPDFContentPage::SetTextColor(int kind, int c1, int c2, int c3)
{
    if (m_state.SetTextColor(kind, static_cast<uint8_t>(c1), static_cast<uint8_t>(c2), static_cast<uint8_t>(c3)))
        m_textColorChanged = true;
}

void TPDFContentPage::SetFillPattern(TPDFPattern* pattern)
{
    m_state.SetFillPattern(pattern);
    m_fillChanged = true;
}

void TPDFContentPage::WriteStrokeColor(std::string& out)
{
    if (m_strokeChanged)
        if (TPDFColor* color = m_state.GetLineColor()) {
            out += color->OperatorText();
            out += '\n';
        }
    m_strokeChanged = false;
}

void TPDFContentPage::WriteFillColor(std::string& out)
{
    if (m_fillChanged)
        if (TPDFColor* color = m_state.GetFillColor()) {
            out += color->OperatorText();
            out += '\n';
        }
    m_fillChanged = false;
}

void TPDFContentPage::WriteTextColor(std::string& out)
{
    if (m_textColorChanged)
        if (TPDFColor* color = m_state.GetTextColor()) {
            out += color->OperatorText();
            out += '\n';
        }
    m_textColorChanged = false;
}

void TPDFContentPage::WriteFont(std::string& out)
{
    if (m_fontChanged)
        if (TPRT_BaseFont* font = m_state.GetCurrentFont()) {
            // Every text block names its font again: the name's text is
            // kept while the font keeps its name.
            if (font != m_fontNameFont || !font->HasResourceName(m_fontResourceName)) {
                m_fontNameFont = font;
                m_fontResourceName = font->GetResourceName(false);
                m_fontNameText = pdf_name_text(m_fontResourceName);
            }
            out += m_fontNameText;
            out += ' ';
            // Sizes repeat from text to text: the last one's text is kept.
            const double size = m_state.GetFontSize();
            if (m_fontSizeText.empty() || size != m_fontSize || std::signbit(size) != std::signbit(m_fontSize)) {
                m_fontSize = size;
                m_fontSizeText = double_to_text(size);
            }
            out += m_fontSizeText;
            out += " Tf\n";
        }
    m_fontChanged = false;
}

void TPDFContentPage::WriteLineStyle(std::string& out, const TDrawState& state)
{
    const int cap = line_style_value(state.lineCap);
    const int join = line_style_value(state.lineJoin);
    const double miter = miter_value(state.miterLimit);
    bool capChanged = m_state.SetLineCap(cap);
    bool joinChanged = m_state.SetLineJoin(join);
    bool miterChanged = m_state.SetMiterLimit(miter);
    if (m_lineStyleUnknown) {
        capChanged = joinChanged = miterChanged = true;
        m_lineStyleUnknown = false;
    }
    if (!capChanged && !joinChanged && !miterChanged)
        return;
    out += ' ';
    if (capChanged) {
        append_int(out, cap);
        out += " J ";
    }
    if (joinChanged) {
        append_int(out, join);
        out += " j ";
    }
    if (miterChanged) {
        append_hundredths(out, miter);
        out += " M ";
    }
}

void TPDFContentPage::AfterRestore()
{
    m_fillChanged = true;
    m_strokeChanged = true;
    m_textColorChanged = true;
    m_lineStyleUnknown = true;
}

// ---------------------------------------------------------------------------
// Text blocks

void TPDFContentPage::BeginText()
{
    if (m_textMode)
        return;
    m_fillChanged = true;
    m_strokeChanged = true;
    ContentText() += "q BT\n";
    m_textMode = true;
    m_fontChanged = true;
    m_textColorChanged = true;
}

void TPDFContentPage::EndText()
{
    if (!m_textMode)
        return;
    ContentText() += "ET Q\n";
    m_textMode = false;
}

void TPDFContentPage::FinishText()
{
    EndText();
    m_fillChanged = true;
    m_strokeChanged = true;
}

void TPDFContentPage::CloseOpenLevels()
{
    EndText();
    std::string out;
    for (; m_clipDepth > 0; --m_clipDepth)
        out += "Q\n";
    for (; m_saveDepth > 0; --m_saveDepth)
        out += "Q\n";
    if (!out.empty()) {
        Append(out);
        AfterRestore();
    }
}

// ---------------------------------------------------------------------------
// Text

std::string TPDFContentPage::EncodeText(const uwstring& text) { return m_state.EncodeText(m_document, text); }

std::string TPDFContentPage::EncodeTextRange(const uwstring& glyphs, const uwstring& source,
                                             const TList<int>& charIndices, int first, int end)
{
    return m_state.EncodeTextRange(m_document, glyphs, source, charIndices, first, end);
}

void TPDFContentPage::DrawText(int x, int y, int angle, const uwstring& text)
{
    // Without a font there is nothing a viewer could show; a Tj without its
    // operand or font would make the whole contents stream unreadable.
    if (!m_state.GetCurrentFont())
        return;
    BeginText();
    std::string& out = ContentText();
    WriteFont(out);
    WriteTextColor(out);
    TOperatorText position;
    if (angle == 0)
        position.Text("1 0 0 1 ");
    else
        out += pdf_rotation_text(angle);
    position.Fixed(x).Text(" ").Fixed(FlipY(y)).Text(" Tm ").AppendTo(out);
    m_state.AppendEncodedText(m_document, text, out);
    out += " Tj\n";
}

namespace {

// The source characters of glyphs [first, end): from the lowest character
// index among them to the next character that another glyph starts at (the
// rest of a ligature or cluster belongs to the run). `starts` is filled on
// first use with the sorted character indices.
uwstring source_of_glyphs(const uwstring& source, const TList<int>& charIndices, int first, int end,
                          std::vector<int>& starts)
{
    int low = INT_MAX, high = -1;
    for (int k = std::max(first, 0); k < end && k < charIndices.Count(); ++k) {
        low = std::min(low, charIndices[k]);
        high = std::max(high, charIndices[k]);
    }
    if (high < 0 || low >= source.length())
        return uwstring();
    if (starts.empty()) {
        starts.assign(charIndices.begin(), charIndices.end());
        std::sort(starts.begin(), starts.end());
    }
    const auto next = std::upper_bound(starts.begin(), starts.end(), high);
    const int limit = next == starts.end() ? source.length() : std::min(*next, source.length());
    low = std::max(low, 0);
    return limit > low ? uwstring(source.tempSubString(low, limit - low)) : uwstring();
}

}  // namespace

void TPDFContentPage::DrawGlyphText(int x, int y, int angle, const uwstring& glyphs, const uwstring& source,
                                    const TList<int>& charIndices, const TGlyphPositionList& positions)
{
    if (!m_state.GetCurrentFont())
        return;
    BeginText();
    std::string out;
    WriteFont(out);
    WriteTextColor(out);
    const int n = glyphs.length();
    const std::string matrix = angle == 0 ? std::string("1 0 0 1 ") : pdf_rotation_text(angle);
    const int baseY = FlipY(y);
    auto offset = [&](int i) { return i < positions.Count() ? positions[i] : TGlyphPosition(); };
    int first = 0;
    float runDy = 0.0f;
    int64_t originX = 0, originY = 0;
    // Inside a run the viewer advances by the font's own widths. A glyph-id
    // font knows them, so a glyph that the shaper put elsewhere (kerning, a
    // mark moved onto its base) starts a run of its own at its position.
    TPRT_BaseFont* font = m_state.GetCurrentFont();
    const bool checkPen = font->GetFontKind() == TPRT_BaseFont::kindTrueTypeUnicode;
    const double size = m_state.GetFontSize();
    // The widths of a PDF font are whole thousandths of an em, so the pen
    // drifts a little from the shaper's; a hundredth of an em is not seen.
    const int64_t tolerance = std::max<int64_t>(10, round_half_away(size * 10.0));
    int64_t pen = 0;
    auto glyphX = [&](int i) { return static_cast<int64_t>(x) + round_half_away(offset(i).x * 1000.0); };
    auto advance = [&](int i) {
        return static_cast<int64_t>(round_half_away(font->GlyphAdvance(glyphs.charAt(i)) * size));
    };
    auto startRun = [&](int i) {
        const TGlyphPosition p = offset(i);
        first = i;
        runDy = p.y;
        originX = glyphX(i);
        originY = static_cast<int64_t>(baseY) - round_half_away(p.y * 1000.0);
        if (checkPen)
            pen = originX + advance(i);
    };
    if (n > 0)
        startRun(0);
    std::vector<int> startsSorted;
    for (int i = 1; i <= n; ++i) {
        if (i < n && offset(i).y == runDy) {
            if (!checkPen)
                continue;
            const int64_t off = glyphX(i) - pen;
            if (off >= -tolerance && off <= tolerance) {
                pen += advance(i);
                continue;
            }
        }
        out += matrix;
        pdf_append_fixed(out, clamp_int32(originX));
        out += ' ';
        pdf_append_fixed(out, clamp_int32(originY));
        out += " Tm ";
        std::string operand = EncodeTextRange(glyphs, source, charIndices, first, i);
        // A font that has no glyph ids to show (an 8-bit or built-in font)
        // sets the characters of the glyphs instead of an empty operand.
        if (operand.empty())
            operand = EncodeText(source_of_glyphs(source, charIndices, first, i, startsSorted));
        out += operand.empty() ? std::string("()") : operand;
        out += " Tj\n";
        if (i < n)
            startRun(i);
    }
    Append(out);
}

// ---------------------------------------------------------------------------
// Lines and areas

void TPDFContentPage::DrawLine(int x1, int y1, int x2, int y2, int lineWidth)
{
    EndText();
    std::string& out = ContentText();
    WriteStrokeColor(out);
    TOperatorText line;
    line.Fixed(lineWidth).Text(" w\n").Fixed(x1).Text(" ").Fixed(FlipY(y1)).Text(" m \n");
    line.Fixed(x2).Text(" ").Fixed(FlipY(y2)).Text(" l\nS\n").AppendTo(out);
}

void TPDFContentPage::DrawRect(int x, int y, int width, int height, int lineWidth)
{
    EndText();
    std::string& out = ContentText();
    WriteStrokeColor(out);
    TOperatorText rect;
    rect.Fixed(lineWidth).Text(" w\n").Fixed(x).Text(" ").Fixed(FlipY(y)).Text(" ").Fixed(width).Text(" ");
    rect.Fixed(-static_cast<int64_t>(height)).Text(" re\nS\n").AppendTo(out);
}

void TPDFContentPage::FillRect(int x, int y, int width, int height)
{
    EndText();
    std::string& out = ContentText();
    WriteFillColor(out);
    TOperatorText rect;
    rect.Fixed(x).Text(" ").Fixed(FlipY(y)).Text(" ").Fixed(width).Text(" ").Fixed(-static_cast<int64_t>(height));
    rect.Text(" re\nf\n").AppendTo(out);
}

// A line width belongs to the graphics state, which may not change inside a
// path object, so it is written before the path is begun.
void TPDFContentPage::AppendLineWidth(std::string& out, int lineWidth)
{
    pdf_append_fixed(out, lineWidth);
    out += " w\n";
}

void TPDFContentPage::AppendPolygon(std::string& out, const TPRTPointList& points) const
{
    bool firstPoint = true;
    for (const TPRTPoint& p : points) {
        pdf_append_fixed(out, p.x);
        out += ' ';
        pdf_append_fixed(out, FlipY(p.y));
        out += firstPoint ? " m " : " l ";
        firstPoint = false;
    }
}

void TPDFContentPage::FillPolygon(const TPRTPointList& points)
{
    // "h" and "f" without a point are errors in a contents stream.
    if (points.Count() == 0)
        return;
    EndText();
    std::string out;
    WriteFillColor(out);
    AppendPolygon(out, points);
    out += " h\nf\n";
    Append(out);
}

void TPDFContentPage::DrawPolygon(const TPRTPointList& points, int lineWidth)
{
    if (points.Count() == 0)
        return;
    EndText();
    std::string out;
    WriteStrokeColor(out);
    AppendLineWidth(out, lineWidth);
    AppendPolygon(out, points);
    out += " h\nS\n";
    Append(out);
}

void TPDFContentPage::AppendPath(std::string& out, const TPathCommandList& commands, const TDrawState& state, int* minX,
                                 int* minY, int* maxX, int* maxY, bool* hasPoints) const
{
    auto point = [&](const TPathCommand& command, int index, bool counts) {
        double x = command.ArgValue(index);
        double y = command.ArgValue(index + 1);
        state.matrix.TransformPoint(x, y);
        const int px = round_half_away(x * 1000.0);
        const int py = FlipY(round_half_away(y * 1000.0));
        pdf_append_fixed(out, px);
        out += ' ';
        pdf_append_fixed(out, py);
        if (counts && minX) {
            *minX = std::min(*minX, px);
            *maxX = std::max(*maxX, px);
            *minY = std::min(*minY, py);
            *maxY = std::max(*maxY, py);
        }
    };
    bool any = false;
    for (const TPathCommand* command : commands) {
        if (!command)
            continue;
        switch (command->GetKind()) {
        case TPathCommand::kindMoveTo:
            point(*command, 0, true);
            out += " m ";
            any = true;
            break;
        case TPathCommand::kindLineTo:
            point(*command, 0, true);
            out += " l ";
            any = true;
            break;
        case TPathCommand::kindClose: out += " h "; break;
        case TPathCommand::kindCurveTo:
            point(*command, 0, false);
            out += ' ';
            point(*command, 2, false);
            out += ' ';
            point(*command, 4, true);
            out += " c ";
            any = true;
            break;
        default: break;
        }
    }
    if (hasPoints)
        *hasPoints = any;
}

void TPDFContentPage::DrawImage(int x, int y, int width, int height, TPDFImageStream* image)
{
    if (!image || !image->ResourceName())
        return;
    EndText();
    std::string& out = ContentText();
    out += "q\n";
    const TAffineMatrix& p = m_transformation;
    if (p.IsIdentity()) {
        pdf_append_fixed(out, width);
        out += " 0 0 ";
        pdf_append_fixed(out, height);
        out += ' ';
        pdf_append_fixed(out, x);
        out += ' ';
        pdf_append_fixed(out, static_cast<int64_t>(m_height) - height - y);
    } else {
        // The image's unit square onto w by h user units at the origin of
        // the matrix's space, its top row at y 0, then through the matrix
        // and the page's flip.
        const double w = width, h = height;
        const double values[6] = {p.a * w, -p.b * w,      -p.c * h,
                                  p.d * h, p.c * h + p.e, m_height / 1000.0 - p.d * h - p.f};
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                out += ' ';
            const double v = std::fmax(-9.2e15, std::fmin(9.2e15, values[i] * 1000.0));
            pdf_append_fixed(out, static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5));
        }
        m_transformation.Reset();
    }
    out += " cm\n/";
    out += image->ResourceName()->Text();
    out += " Do\nQ\n";
}

void TPDFContentPage::DrawPath(const TPathCommandList& commands, const TDrawState& state)
{
    EndText();
    std::string out;
    WriteStrokeColor(out);
    TPDFPattern* pattern = m_state.GetFillPattern();
    if (!pattern)
        WriteFillColor(out);
    std::string path;
    WriteLineStyle(path, state);
    if (state.strokeOn) {
        // The width is graphics state: it must be set before the path begins.
        append_hundredths(path, state.ScaledLineWidth());
        path += " w\n";
    }
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    bool hasPoints = false;
    AppendPath(path, commands, state, &minX, &minY, &maxX, &maxY, &hasPoints);
    if (pattern) {
        m_document->PlaceFillPattern(pattern, minX, minY, maxX, maxY, m_height, state.matrix);
        out += "/Pattern cs " + pdf_name_text(pattern->ResourceName()) + " scn\n";
        m_state.SetFillPattern(nullptr);
        m_fillChanged = true;
        m_textColorChanged = true;
    }
    out += path;
    const bool fill = state.fillOn;
    const bool stroke = state.strokeOn;
    if (!hasPoints) {
        // Nothing to paint; a paint operator without a path is an error.
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        Append(out);
        return;
    }
    if (fill && !stroke) {
        out += state.evenOdd ? "f* " : "f ";
    } else if (stroke) {
        if (fill)
            out += state.evenOdd ? "B* " : "B ";
        else
            out += "S ";
    } else {
        // Neither filled nor stroked: the path is not painted.
        out += "n ";
    }
    out += '\n';
    Append(out);
}

// ---------------------------------------------------------------------------
// Clipping and state brackets

void TPDFContentPage::ClipRect(int x, int y, int width, int height)
{
    EndText();
    const int top = FlipY(y);
    m_state.SetClipRect(x, top, width, clamp_int32(-static_cast<int64_t>(height)));
    std::string out = "q\n";
    pdf_append_fixed(out, x);
    out += ' ';
    pdf_append_fixed(out, top);
    out += ' ';
    pdf_append_fixed(out, width);
    out += ' ';
    pdf_append_fixed(out, -static_cast<int64_t>(height));
    out += " re W n\n";
    ++m_clipDepth;
    Append(out);
}

void TPDFContentPage::ClipPolygon(const TPRTPointList& points)
{
    EndText();
    TPRTPointList mapped;
    for (const TPRTPoint& p : points)
        mapped.Add(TPRTPoint{p.x, FlipY(p.y)});
    m_state.SetClipPolygon(mapped);
    std::string out = "q\n";
    if (points.Count() == 0) {
        // An empty polygon leaves nothing visible.
        out += "0.000 0.000 0.000 0.000 re W n\n";
    } else {
        AppendPolygon(out, points);
        out += " h W n\n";
    }
    ++m_clipDepth;
    Append(out);
}

void TPDFContentPage::ResetClip()
{
    EndText();
    m_state.ClearClipRect();
    m_state.ClearClipPolygon();
    // Every rectangle or polygon clip opened its own "q"; all of them end
    // here, also when a second clip came without a reset in between.
    if (m_clipDepth > 0) {
        std::string out;
        for (; m_clipDepth > 0; --m_clipDepth)
            out += "Q\n";
        Append(out);
        m_fontChanged = true;
        m_lineStyleUnknown = true;
    }
    m_fillChanged = true;
    m_strokeChanged = true;
    m_textColorChanged = true;
}

void TPDFContentPage::SaveState()
{
    EndText();
    Append("q\n");
    ++m_saveDepth;
}

void TPDFContentPage::WriteClipPath(const TPathCommandList& commands, const TDrawState& state)
{
    // Path operators are not allowed inside a text block.
    EndText();
    std::string out;
    bool hasPoints = false;
    AppendPath(out, commands, state, nullptr, nullptr, nullptr, nullptr, &hasPoints);
    m_clipPathHasPoints = hasPoints;
    out += '\n';
    Append(out);
}

void TPDFContentPage::ApplyClipPath(int fillRule)
{
    if (!m_clipPathHasPoints) {
        // An empty clipping path leaves nothing visible.
        Append("0.000 0.000 0.000 0.000 re W n\n");
        return;
    }
    Append((fillRule & 0xFF) != 0 ? "h W* n\n" : "h W n\n");
    m_clipPathHasPoints = false;
}

void TPDFContentPage::RestoreState()
{
    EndText();
    // A "Q" without its "q" would make viewers drop the rest of the page.
    if (m_saveDepth == 0)
        return;
    --m_saveDepth;
    Append("Q\n");
    AfterRestore();
}
