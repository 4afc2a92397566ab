// The drawing operations of a PostScript page: what each writes into the
// page's content, in the procedures of OVPRTprocs.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "core/strutil.h"
#include "drivers/drvimage.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/pdf/pdfpage.h"
#include "drivers/ps/epsimage.h"
#include "drivers/ps/psdocument.h"
#include "drivers/svgtypes.h"
#include "fonts/basefont.h"
#include "fonts/rounding.h"

namespace {

// Coordinates and sizes travel as integer thousandths of a point: 12500 stands for 12.5 points.
void pt(std::string& out, int64_t thousandths) { pdf_append_fixed(out, thousandths); }

std::string pt(int64_t thousandths)
{
    std::string out;
    pdf_append_fixed(out, thousandths);
    return out;
}

// A double in points as thousandths, rounded half away from zero and kept
// inside 64 bits.
int64_t thousandths(double points)
{
    const double v = points * 1000.0;
    // Only a NaN differs from itself. Without this test fmin would discard it and return the upper
    // limit, putting the point far off the page instead of at 0.
    if (!(v == v))
        return 0;
    return round_half_away(std::fmax(-9.0e15, std::fmin(9.0e15, v)));
}

// A value in hundredths with two decimals (line widths, miter limits).
void hundredths(std::string& out, double value)
{
    // The clamp keeps the scaled value inside an int, so the limit is 200000 in either direction.
    // A width of 0.75 is passed on as 75 with two decimals.
    out += fixed_to_text(static_cast<int>(round_half_away(std::fmax(-2e7, std::fmin(2e7, value * 100.0)))), 2);
}

}  // namespace

TPSPage::TPSPage(TPSDocument* document, int number) : m_document(document), m_number(number) {}

std::string TPSPage::GetProperty(const std::string& key) const
{
    // The flag, not the text, decides: a page property set to an empty string still hides the
    // document's property.
    bool found = false;
    std::string value = m_properties.Get(key, std::string(), &found);
    return found ? value : m_document->GetProperty(key);
}

// ---------------------------------------------------------------------------
// Text

void TPSPage::BeginText()
{
    // Consecutive text calls share one open block; EndText closes it before other drawing.
    if (m_textMode)
        return;
    m_content += "q BT\n";
    m_textMode = true;
    // Colour and font are written afresh in each block, since whatever the previous block selected
    // was undone by its "Q".
    ForceColor = true;
    FontChanged = true;
}

void TPSPage::EndText()
{
    if (!m_textMode)
        return;
    m_content += "ET Q\n";
    m_textMode = false;
    // The "Q" brings back the colour from before the block, so m_lastColor no longer tells what is
    // in force.
    ForceColor = true;
}

void TPSPage::SelectFont()
{
    TPRT_BaseFont* font = m_state.GetCurrentFont();
    if (FontChanged && font) {
        std::string name;
        // An embedded font of a kind other than 0 is selected by the name of its own program, or
        // of its subset. Others use the name their re-encoded copy is defined under, such as
        // _Helvetica_Cp1252.
        if (font->IsEmbedded() && font->GetFontKind() != 0)
            name = font->GetPostScriptFontName(font->IsSubset());
        else
            name = std::string(1, '_') + font->GetPostScriptFontName(false) + '_' + font->GetEncodingName();
        m_content += ps_name_text(name) + " " + double_to_text(m_state.GetFontSize()) + " Tf\n";
    }
    // Cleared even when no font is current, so whoever sets a font later must raise the flag
    // again.
    FontChanged = false;
}

void TPSPage::DrawText(int x, int y, int angle, const uwstring& text)
{
    // The order matters: BeginText raises the font and colour flags that the next two calls act
    // on.
    BeginText();
    SelectFont();
    ApplyTextColor();
    const std::string encoded = m_state.EncodeText(m_document, text);
    if (encoded.empty())
        return;
    std::string& out = m_content;
    pt(out, x);
    out += ' ';
    pt(out, y);
    out += ' ';
    // The operands are x, y, the angle only for Rshow, then the string; Tshow takes no angle.
    if (angle != 0)
        out += std::to_string(angle) + " ";
    out += encoded;
    out += angle != 0 ? " Rshow\n" : " Tshow\n";
}

// Splits the glyphs into runs of equal y and shows each run with one string. Offsets y of 0, 0, 3,
// 3, 0 give the runs 0-1, 2-3 and 4. Only the first glyph's position is written for a run; surplus
// glyphs or positions are left out.
void TPSPage::DrawGlyphRuns(int x, int y, int angle, const uwstring& glyphs, const uwstring& text,
                            const TList<int>& charIndices, const TGlyphPositionList& positions)
{
    BeginText();
    SelectFont();
    ApplyTextColor();
    const int count = std::min(glyphs.length(), positions.Count());
    int s = 0;
    while (s < count) {
        int e = s + 1;
        while (e < count && positions[e].y == positions[s].y)
            ++e;
        // The positions are in points while x and y are already thousandths, so the offsets are
        // converted before they are added.
        const int64_t dx = thousandths(positions[s].x), dy = thousandths(positions[s].y);
        const std::string run = m_state.EncodeTextRange(m_document, glyphs, text, charIndices, s, e);
        std::string& out = m_content;
        if (run.empty()) {
            // Nothing the font can show: a show without its string would
            // stop the whole job.
            s = e;
            continue;
        }
        if (angle == 0) {
            pt(out, x + dx);
            out += ' ';
            pt(out, y - dy);
            out += " " + run + " Tshow\n";
        } else {
            const double a = angle * 3.1415926535 / 180.0;
            // Turns the offset (dx, -dy) by the angle in degrees around the text origin. At 90
            // degrees an offset of dx 10000, dy 0 becomes about 0, 10000, so the run moves up the
            // page.
            const double rx = dx * std::cos(a) - (-dy) * std::sin(a), ry = dx * std::sin(a) + (-dy) * std::cos(a);
            pt(out, x + round_half_away(rx));
            out += ' ';
            pt(out, y + round_half_away(ry));
            out += ' ';
            out += std::to_string(angle);
            out += ' ';
            out += run;
            out += " Rshow\n";
        }
        s = e;
    }
}

// ---------------------------------------------------------------------------
// Colours

void TPSPage::ApplyColor(TPDFColor* color, bool)
{
    if (!color)
        return;
    std::string text = color->Serialize();
    // g and G, rg and RG are the same operators in PostScript.
    std::string key = text;
    // Lower case is used only for the comparison. After "1 0 0 RG", a fill with "1 0 0 rg" writes
    // nothing, because PostScript has one current colour for both; the text written keeps its own
    // case.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!ForceColor && key == m_lastColor)
        return;
    m_content += text + "\n";
    m_lastColor = key;
    ForceColor = false;
}

void TPSPage::ApplyFillColor() { ApplyColor(m_state.GetFillColor(), false); }
void TPSPage::ApplyStrokeColor() { ApplyColor(m_state.GetLineColor(), true); }
void TPSPage::ApplyTextColor() { ApplyColor(m_state.GetTextColor(), false); }

// ---------------------------------------------------------------------------
// Lines, rectangles, polygons

void TPSPage::DrawLine(int x1, int y1, int x2, int y2, int width)
{
    // The text block must end before the colour is applied: its "Q" would otherwise undo the
    // colour, and EndText is also what forces the colour to be written again.
    EndText();
    ApplyStrokeColor();
    m_content += pt(x1) + " " + pt(y1) + " m \n" + pt(x2) + " " + pt(y2) + " l\n" + pt(width) + " w S\n";
}

void TPSPage::DrawRect(int x, int y, int w, int h, int lineWidth)
{
    EndText();
    ApplyStrokeColor();
    m_content += pt(x) + " " + pt(y) + " " + pt(w) + " " + pt(h) + " re\n" + pt(lineWidth) + " w S\n";
}

void TPSPage::FillRect(int x, int y, int w, int h)
{
    EndText();
    ApplyFillColor();
    m_content += pt(x) + " " + pt(y) + " " + pt(w) + " " + pt(h) + " re\nf\n";
}

// Writes the points as they stand, without the flip that AppendPath does. The closing "h" has no
// blank after it, so callers begin their operator with one.
void TPSPage::AppendPolygon(std::string& out, const TPRTPointList& points) const
{
    // Any number of points: move to the first, lines to the others, closed.
    for (int i = 0; i < points.Count(); ++i) {
        pt(out, points[i].x);
        out += ' ';
        pt(out, points[i].y);
        out += i == 0 ? " m " : " l ";
    }
    out += "h";
}

void TPSPage::FillPolygon(const TPRTPointList& points)
{
    EndText();
    // Tested after EndText, so an empty polygon still closes an open text block but writes no path
    // and no colour.
    if (points.Count() == 0)
        return;
    ApplyFillColor();
    AppendPolygon(m_content, points);
    m_content += " f\n";
}

void TPSPage::DrawPolygon(const TPRTPointList& points, int width)
{
    EndText();
    if (points.Count() == 0)
        return;
    ApplyStrokeColor();
    AppendPolygon(m_content, points);
    m_content += ' ';
    m_content += pt(width);
    m_content += " w S\n";
}

// ---------------------------------------------------------------------------
// Paths

void TPSPage::AppendPath(std::string& out, const TPathCommandList& commands, const TDrawState& state, int64_t box[4],
                         bool& hasPoints) const
{
    hasPoints = false;
    // The box starts inside out so that the first recorded point sets all four sides. It means
    // nothing while hasPoints is false.
    box[0] = box[1] = INT64_MAX;
    box[2] = box[3] = INT64_MIN;
    auto point = [&](const TPathCommand& command, int index, bool record) {
        double x = command.ArgValue(index), y = command.ArgValue(index + 1);
        state.matrix.TransformPoint(x, y);
        // The matrix result counts y from the top, PostScript from the bottom. With a Height of
        // 842000, a y of 100 points becomes 742000.
        const int64_t px = thousandths(x), py = static_cast<int64_t>(Height) - thousandths(y);
        pt(out, px);
        out += ' ';
        pt(out, py);
        if (record) {
            box[0] = std::min(box[0], px), box[1] = std::min(box[1], py);
            box[2] = std::max(box[2], px), box[3] = std::max(box[3], py);
            hasPoints = true;
        }
    };
    for (int i = 0; i < commands.Count(); ++i) {
        const TPathCommand* command = commands[i];
        if (!command)
            continue;
        if (i > 0 && i % 4 == 0)
            out += '\n';
        switch (command->GetKind()) {
        case TPathCommand::kindMoveTo:
            point(*command, 0, true);
            out += " m ";
            break;
        case TPathCommand::kindLineTo:
            point(*command, 0, true);
            out += " l ";
            break;
        case TPathCommand::kindClose: out += " h "; break;
        case TPathCommand::kindCurveTo:
            // The two control points are written but not recorded, so the box covers the end
            // points of a curve and not its full bulge.
            point(*command, 0, false);
            out += ' ';
            point(*command, 2, false);
            out += ' ';
            point(*command, 4, true);
            out += " c ";
            break;
        default: break;
        }
    }
}

void TPSPage::DrawPath(const TPathCommandList& commands, const TDrawState& state)
{
    EndText();
    ApplyStrokeColor();
    // A path that is not filled leaves FillPattern waiting for the next one that is.
    TPSGradientPattern* pattern = state.fillOn ? FillPattern : nullptr;
    if (!pattern)
        ApplyFillColor();
    // Line style, each part only when it changed.
    if (m_state.SetLineCap(state.lineCap)) {
        m_content += ' ';
        m_content += std::to_string(state.lineCap);
        m_content += " J ";
    }
    if (m_state.SetLineJoin(state.lineJoin))
        m_content += std::to_string(state.lineJoin) + " j ";
    if (m_state.SetMiterLimit(state.miterLimit)) {
        hundredths(m_content, state.miterLimit);
        m_content += " M ";
    }
    // The path is collected in b while colours and line style go straight to m_content, so they
    // stand before the path in the output.
    std::string b;
    int64_t box[4];
    bool hasPoints = false;
    AppendPath(b, commands, state, box, hasPoints);
    std::string e;
    if (pattern && hasPoints) {
        // The box is in 64 bits but SetGeometry is given ints; far-off coordinates are clamped,
        // since a plain cast would change their value.
        pattern->SetGeometry(static_cast<int>(std::clamp<int64_t>(box[0], INT_MIN, INT_MAX)),
                             static_cast<int>(std::clamp<int64_t>(box[1], INT_MIN, INT_MAX)),
                             static_cast<int>(std::clamp<int64_t>(box[2], INT_MIN, INT_MAX)),
                             static_cast<int>(std::clamp<int64_t>(box[3], INT_MIN, INT_MAX)), Height, state.matrix);
        // This text expects the path to be set as clip inside a "q", and its own "Q newpath" ends
        // that "q". The fill then paints either the path itself or the unit square under the
        // pattern's matrix.
        e = pattern->Serialize() + " dup /Matrix get concat matrix makepattern setpattern\n";
        e += pattern->UserSpace() ? " f\nQ newpath\n" : " 0 0 1 1 re f\nQ newpath\n";
    }
    if (pattern)
        FillPattern = nullptr;  // a gradient fills one path
    // Without a recorded point, as with an empty list or only closes, no painting operator is
    // written.
    if (!hasPoints) {
        m_content += b + "\n";
        return;
    }
    std::string lineWidth;
    hundredths(lineWidth, state.ScaledLineWidth());
    const bool fill = state.fillOn, stroke = state.strokeOn;
    if (fill && !stroke) {
        if (!e.empty())
            b += std::string(state.evenOdd ? " q eoclip" : " q clip") + "\n" + e;
        else
            b += state.evenOdd ? " f* " : " f ";
    } else if (stroke && !fill) {
        // The fill colour may have been applied above and replaced the stroke colour, so it is
        // applied again. It lands ahead of the path, which is still in b.
        ApplyStrokeColor();
        b += lineWidth + " w S ";
    } else if (fill && stroke) {
        // The stroke colour is set outside the "q". The fill colour goes into b directly, not
        // through ApplyColor, so m_lastColor still names the stroke colour that "Q" restores.
        ApplyStrokeColor();
        b += "q ";
        if (TPDFColor* color = m_state.GetFillColor(); color && e.empty())
            b += color->Serialize() + " ";
        if (!e.empty())
            b += std::string(state.evenOdd ? "q eoclip" : "q clip") + "\n" + e;
        else
            b += state.evenOdd ? " f* " : " f ";
        // Filling uses up the current path; the outer "Q" brings it back for the stroke. A
        // gradient has an inner "q" of its own, so its "Q newpath" does not lose the path for
        // good.
        b += " Q " + lineWidth + " w S";
    } else {
        // Neither filled nor stroked: the path is dropped.
        b += " newpath";
    }
    m_content += b + "\n";
}

// Writes only the path, with no clip operator; ApplyClipPath must follow to close it and make it
// the clip.
void TPSPage::WriteClipPath(const TPathCommandList& commands, const TDrawState& state)
{
    std::string b;
    int64_t box[4];
    bool hasPoints = false;
    AppendPath(b, commands, state, box, hasPoints);
    m_content += b + "\n";
}

// A nonzero rule selects the even-odd operator. The clip operators leave the path in place, so
// newpath removes it before the next drawing.
void TPSPage::ApplyClipPath(int rule) { m_content += rule != 0 ? "h eoclip newpath\n\n" : "h clip newpath\n\n"; }

void TPSPage::ApplyClipRect()
{
    // A call with a rectangle writes a "q" and one without writes a "Q", so the two must
    // alternate. The sizes are subtracted in 64 bits, because right minus left can exceed an int.
    if (const TPRTRect* r = m_state.GetClipRect()) {
        m_content += "q\n" + pt(r->left) + " " + pt(r->top) + " " + pt(static_cast<int64_t>(r->right) - r->left) + " " +
            pt(static_cast<int64_t>(r->bottom) - r->top) + " re W newpath\n";
        return;
    }
    m_content += "Q\n";
    // The "Q" also discards the colour and font chosen under the clip.
    ForceColor = true;
    FontChanged = true;
}

void TPSPage::ClipPolygon(const TPRTPointList& points)
{
    // The clip lasts until resetclip, whose "Q" ends it.
    m_content += "q\n";
    // With no points, a rectangle of no size becomes the clip, so the "W" still has a path to work
    // on.
    if (points.Count() > 0)
        AppendPolygon(m_content, points);
    else
        m_content += "0 0 0 0 re";
    m_content += " W newpath\n";
}

void TPSPage::SaveState()
{
    // Ended before the "q" is written; otherwise the "Q" of EndText would close this saved state
    // instead of the text block's own.
    EndText();
    m_content += "q\n";
}

void TPSPage::RestoreState()
{
    EndText();
    m_content += "Q\n";
    // The font needs no flag here, as BeginText raises it for the next text block.
    ForceColor = true;
}

// ---------------------------------------------------------------------------
// Images

void TPSPage::DrawImage(int x, int y, int w, int h, const TPSImageStream& image)
{
    TDRV_Image* picture = image.Image();
    if (!picture)
        return;
    const auto* eps = dynamic_cast<const TEPSImage*>(picture);
    std::string& out = m_content;
    const TAffineMatrix& p = m_transform;
    if (p.IsIdentity()) {
        // The image's y is its top edge measured downwards, while PostScript wants the bottom
        // edge. Height 842000, y 100000 and h 200000 give 542000.
        const int64_t X = x, Y = static_cast<int64_t>(Height) - h - y;
        if (eps) {
            // Scale factors in thousandths: the box's points onto w by h.
            out += "BeginEPSF\n" + pt(X) + " " + pt(Y) + " translate\n0.0 rotate\n";
            out += pt(w / eps->BoxWidth()) + " " + pt(h / eps->BoxHeight()) + " scale\n";
            // Moves the lower left corner of the EPS box to the origin, so that the program's own
            // coordinates start at the image's corner. The negation is done in 64 bits to hold for
            // the smallest int as well.
            out += std::to_string(-static_cast<int64_t>(eps->Llx())) + " " +
                std::to_string(-static_cast<int64_t>(eps->Lly())) + " translate\n";
            out += std::to_string(eps->Llx()) + " " + std::to_string(eps->Lly()) + " " +
                std::to_string(eps->BoxWidth()) + " " + std::to_string(eps->BoxHeight()) +
                " rectclip\nnewpath\n%%BeginDocument: included EPS\n";
            out += eps->Program() + "\n%%EndDocument\nEndEPSF\n\n";
        } else {
            // The form is drawn in a unit square, which this matrix stretches to w by h and moves
            // to X, Y.
            out += "gsave\n\n[" + pt(w) + " 0 0 " + pt(h) + " " + pt(X) + " " + pt(Y) + "] concat\n" + image.Name() +
                "Form ovexecform\ngrestore\n";
        }
        return;
    }
    // The unit square of the image onto w by h user units at the origin of
    // the matrix's space, its top row at y 0, then through the matrix and
    // the flip into PostScript space: M(u, v) = F(P(w u, h (1 - v))).
    const double W = w, Hh = h, pageHeight = Height / 1000.0;
    // Position comes from the matrix alone; x and y are not used in this branch. As a check, the
    // top left corner (0, 1) lands at p.e, pageHeight - p.f, because the p.c and p.d terms cancel
    // out.
    TAffineMatrix m(p.a * W, -p.b * W, -p.c * Hh, p.d * Hh, p.c * Hh + p.e, pageHeight - p.d * Hh - p.f);
    if (eps) {
        // The EPS box onto the unit square first.
        const double bw = eps->BoxWidth(), bh = eps->BoxHeight();
        // For a box with Llx 50 and a width of 100, x 50 becomes 0 and x 150 becomes 1.
        TAffineMatrix box(1.0 / bw, 0, 0, 1.0 / bh, -eps->Llx() / bw, -eps->Lly() / bh);
        box.Multiply(m);
        m = box;
    }
    std::string coefficients;
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        if (!coefficients.empty())
            coefficients += ' ';
        coefficients += pt(thousandths(v));
    }
    if (eps)
        out += "BeginEPSF\n [" + coefficients + "] concat newpath\n%%BeginDocument: included EPS\n" + eps->Program() +
            "\n%%EndDocument\nEndEPSF\n\n";
    else
        out += "gsave\n [" + coefficients + "] concat " + image.Name() + "Form ovexecform\ngrestore\n";
    // The matrix applies to one image; the next is placed by its x and y again unless a new matrix
    // is set.
    m_transform.Reset();
}
