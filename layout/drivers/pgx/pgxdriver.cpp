/*
 * Turns the drawing calls of the layout into lines of PGX text, each a mnemonic followed by its
 * fields, appended to one output string in call order. Font selection only records state and sets
 * a resend flag; the text operations call FlushFont, which writes the pending font lines just
 * before the text. Colours are written at once, but only when the state reports a change or a page
 * operation has set their resend flag. Integer coordinates go out as they come, while path points
 * and gradient values arrive as doubles and are scaled by 1000. Complete lines are the unit
 * throughout, so no operation may leave one unfinished.
 */
#include "drivers/pgx/pgxdriver.h"

#include <charconv>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "core/iconvconv.h"
#include "core/strutil.h"
#include "drivers/pgx/pgxformat.h"
#include "fonts/fontregistry.h"
#include "fonts/rounding.h"

namespace {

std::string n(int value) { return std::to_string(value); }

// The mnemonic and the integers of a line, each after a blank, in a buffer
// of kLineBuffer bytes that is appended in one piece.
constexpr size_t kMaxLineNumbers = 8;
// Enough for the longest line: 8 characters of mnemonic and 8 numbers of a blank plus at most 11
// characters (-2147483648) make 104, and the caller's closing newline or blank makes 105 of the
// 112 bytes.
constexpr size_t kLineBuffer = 16 + 12 * kMaxLineNumbers;

// Returns the number of characters written; no terminating null is added, so callers must use the
// length.
size_t format_numbers(char* line, const char* mnemonic, std::initializer_list<int> values)
{
    // Both limits are checked before the first write, since the mnemonic loop below has no bounds
    // check of its own.
    if (values.size() > kMaxLineNumbers || std::char_traits<char>::length(mnemonic) > 8)
        throw std::length_error("PGX line of too many numbers");
    char* p = line;
    while (*mnemonic != 0)
        *p++ = *mnemonic++;
    for (const int value : values) {
        *p++ = ' ';
        // The error code can be ignored because an int never needs more than 11 of the 12
        // characters offered.
        p = std::to_chars(p, p + 12, value).ptr;
    }
    return static_cast<size_t>(p - line);
}

// A line of a mnemonic and integers, written straight into the output.
void write_numbers(std::string& out, const char* mnemonic, std::initializer_list<int> values)
{
    char line[kLineBuffer];
    size_t length = format_numbers(line, mnemonic, values);
    // Overwrites nothing: the length returned is the first free position, and the buffer size
    // leaves room for this character.
    line[length++] = '\n';
    out.append(line, length);
}

// A text line: mnemonic, integers, the escaped text.
void write_text_line(std::string& out, const char* mnemonic, std::initializer_list<int> values, std::string_view bytes)
{
    char line[kLineBuffer];
    size_t length = format_numbers(line, mnemonic, values);
    line[length++] = ' ';
    // Only the head of the line passes through the fixed buffer. The text is escaped straight into
    // the output, so its length is not limited by kLineBuffer.
    out.append(line, length);
    pgx_append_escaped(out, bytes);
    out += '\n';
}

std::string quoted(const std::string& bytes)
{
    // The quotes keep an empty value visible as a field of its own, so the fields after it do not
    // shift.
    std::string out(1, '"');
    out += pgx_escape(bytes);
    out += '"';
    return out;
}

// A coordinate of the driver (points) as PGX units.
std::string units(double points) { return n(round_half_away(points * 1000.0)); }

// Keeps the low 8 bits, so 256 becomes 0 and -1 becomes 255. The colour setters use it for both
// the recorded state and the written line, which therefore agree.
int byte_of(int value) { return value & 0xFF; }

}  // namespace

// --- TPGXDocument ---

TPGXDocument::TPGXDocument(std::string& output) : m_output(output) { WriteLine(kPgxVersionLine); }

void TPGXDocument::WriteLine(const std::string& line)
{
    // The newline is added here, so callers pass the line without one. Text that already ends in a
    // newline, such as lastFLine, is appended to the output directly instead.
    m_output += line;
    m_output += '\n';
}

std::string TPGXDocument::Utf8(const uwstring& text) { return m_utf8.FromUnicode(text); }

// The reference points to a member buffer that the next call overwrites. Each text operation
// writes the bytes out before it converts another text; code that needs two texts at once must use
// Utf8.
const std::string& TPGXDocument::TextBytes(const uwstring& text)
{
    m_textBytes.clear();
    // When the direct conversion fails, the assignment replaces the whole buffer, so a partly
    // converted text cannot remain in front of the converter's result.
    if (!utf16_append_utf8(m_textBytes, text.getBuffer(), text.length()))
        m_textBytes = m_utf8.FromUnicode(text);
    return m_textBytes;
}

// Builds the common form of the F, Fx and Fs lines. The size is always the current one of the
// graphics state and appears twice: rounded to a whole number in the middle and unrounded at the
// end, so 10.5 is written as 11 and then as the text of 10.5.
std::string TPGXDocument::FontLine(const char* mnemonic, const std::string& name, bool italic, int weight,
                                   const std::string& encoding) const
{
    const double size = m_state.GetFontSize();
    std::string line = mnemonic;
    line += ' ';
    line += quoted(name);
    line += italic ? " 1 " : " 0 ";
    line += n(weight);
    line += ' ';
    line += n(round_half_away(size));
    line += ' ';
    line += pgx_escape_word(encoding);
    line += ' ';
    line += double_to_text(size);
    return line;
}

// Must run before a text line is written, so that a reader already has the font when it reaches
// the text. When both kinds are pending, the F line goes first and the fallback's Fx line after
// it, because the last one counts.
void TPGXDocument::FlushFont()
{
    if (resendF) {
        // Without any selection there is no font to name.
        if (m_state.GetSelectedFont()) {
            const std::string line = FontLine("F", m_state.GetFamilyName(), m_state.GetItalic(), m_state.GetWeight(),
                                              m_state.GetFontEncoding());
            WriteLine(line);
            // Kept with its newline so that newpage can repeat it unchanged.
            lastFLine = line + "\n";
        }
        // Cleared even when no font was selected; the next effective setfont sets it again.
        resendF = false;
    }
    if (resendFx) {
        if (currentFont) {
            WriteLine(FontLine("Fx", currentFont->GetWindowsName(), currentFont->IsItalic(), currentFont->GetWeight(),
                               currentFont->GetEncodingName()));
            WriteLine(FontLine("Fs", currentFont->GetResourceName(false), currentFont->IsItalic(),
                               currentFont->GetWeight(), currentFont->GetEncodingName()));
        }
        resendFx = false;
    }
}

// --- TPGXOutputDriver ---

TPGXOutputDriver::TPGXOutputDriver(TPRTDocument* document, std::string& output)
    : TPRTOutputDriver(document), m_document(std::make_unique<TPGXDocument>(output))
{
    // Runs in the constructor body, after m_document was created, so whatever the registry writes
    // through this driver follows the version line.
    font_registry().ApplyPgxProperties(this);
}

TPGXOutputDriver::~TPGXOutputDriver() = default;

void TPGXOutputDriver::setfont(const std::string& family, int weight, bool italic, double size, const std::string&)
{
    TPRT_BaseFont* font = font_registry().FindFont(family, weight, italic);
    // An unknown font leaves the earlier selection in force and writes nothing.
    if (!font)
        return;
    TPRT_GraphicsState& state = m_document->State();
    // A font object set for a fallback run ends with the next selection by
    // family: readers take the last F or Fx line, so the F line must follow.
    const bool endsFallback = m_document->currentFont && m_document->currentFont != font;
    // Selecting the same font and size again is dropped, unless a fallback font is active: then
    // the F line is needed to make readers leave the fallback.
    if (font == state.GetSelectedFont() && size == state.GetFontSize() && !endsFallback)
        return;
    // Only marks the line as due. Several selections without text between them therefore end in a
    // single F line, the one for the last selection.
    m_document->resendF = true;
    if (endsFallback) {
        // Without a current font, FlushFont writes the F line alone, so no Fx line can follow it
        // and bring the fallback back.
        m_document->currentFont = nullptr;
        m_document->resendFx = false;
    }
    state.SelectFont(font, family, weight, italic, size);
}

void TPGXOutputDriver::setcurrentfont(const std::string& family, int weight, bool italic, double size,
                                      const std::string&)
{
    // Resolves the family and then continues as for a font object: the font becomes the current
    // font and the selected family stays as it was.
    TPRT_BaseFont* font = font_registry().FindFont(family, weight, italic);
    if (font)
        setbasefont(font, size);
}

void TPGXOutputDriver::setbasefont(TPRT_BaseFont* font, double size)
{
    if (font != m_document->currentFont) {
        m_document->currentFont = font;
        // As with setfont, the lines are not written here but by FlushFont at the next text.
        m_document->resendFx = true;
    }
    m_document->State().SetCurrentFont(font, size);
}

void TPGXOutputDriver::drawtext(int x, int y, const uwstring& text)
{
    const std::string& bytes = m_document->TextBytes(text);
    // The converted bytes stay valid across this call, because FlushFont does not touch the text
    // buffer.
    m_document->FlushFont();
    write_text_line(m_document->Output(), "T", {x, y}, bytes);
}

void TPGXOutputDriver::drawrtext(int x, int y, int angle, const uwstring& text)
{
    const std::string& bytes = m_document->TextBytes(text);
    m_document->FlushFont();
    write_text_line(m_document->Output(), "RT", {x, y, angle}, bytes);
}

void TPGXOutputDriver::drawcomplextext(int x, int y, int direction, const uwstring& text)
{
    const std::string& bytes = m_document->TextBytes(text);
    m_document->FlushFont();
    write_text_line(m_document->Output(), "CT", {x, y, direction}, bytes);
}

void TPGXOutputDriver::drawrcomplextext(int x, int y, int direction, int angle, const uwstring& text)
{
    const std::string& bytes = m_document->TextBytes(text);
    m_document->FlushFont();
    write_text_line(m_document->Output(), "RCT", {x, y, direction, angle}, bytes);
}

void TPGXOutputDriver::drawglyphtext(int x, int y, const uwstring& glyphs, const uwstring&, const TList<int>&,
                                     const TGlyphPositionList&)
{
    // Only the glyph string is written. The source text, the character indices and the glyph
    // positions are ignored, and so they do not reach the output.
    const std::string bytes = m_document->Utf8(glyphs);
    m_document->FlushFont();
    m_document->WriteLine("TG " + n(x) + " " + n(y) + " " + pgx_escape(bytes));
}

void TPGXOutputDriver::drawrglyphtext(int x, int y, int angle, const uwstring& glyphs, const uwstring&,
                                      const TList<int>&, const TGlyphPositionList&)
{
    const std::string bytes = m_document->Utf8(glyphs);
    m_document->FlushFont();
    m_document->WriteLine("RTG " + n(x) + " " + n(y) + " " + n(angle) + " " + pgx_escape(bytes));
}

void TPGXOutputDriver::drawline(int x1, int y1, int x2, int y2, int lineWidth)
{
    write_numbers(m_document->Output(), "DL", {x1, y1, x2, y2, lineWidth});
}

void TPGXOutputDriver::drawrect(int x, int y, int width, int height, int lineWidth)
{
    write_numbers(m_document->Output(), "DR", {x, y, width, height, lineWidth});
}

void TPGXOutputDriver::fillrect(int x, int y, int width, int height)
{
    write_numbers(m_document->Output(), "FR", {x, y, width, height});
}

void TPGXOutputDriver::cliprect(int x, int y, int width, int height)
{
    write_numbers(m_document->Output(), "CR", {x, y, width, height});
}

// The end of a clip has no mnemonic of its own: it is a clip rectangle of four zeros, the same
// line that cliprect writes for an empty rectangle at the origin.
void TPGXOutputDriver::resetclip() { m_document->WriteLine("CR 0 0 0 0"); }

void TPGXOutputDriver::drawexternalobject(int x, int y, int width, int height, std::string name)
{
    m_document->WriteLine("EO " + n(x) + " " + n(y) + " " + n(width) + " " + n(height) + " " + pgx_escape(name));
}

void TPGXOutputDriver::WritePoints(const char* mnemonic, const TPRTPointList& points, const std::string& tail)
{
    std::string line = mnemonic;
    line += ' ';
    // The count comes first, so a reader can tell the coordinates from the tail. Two points (0, 0)
    // and (1000, 500) with line width 20 give "DP 2 0 0 1000 500 20".
    line += n(points.Count());
    for (const TPRTPoint& p : points) {
        line += ' ';
        line += n(p.x);
        line += ' ';
        line += n(p.y);
    }
    line += tail;
    m_document->WriteLine(line);
}

// The tail is a single blank, so the line ends in a blank after the last coordinate; clippoly does
// the same.
void TPGXOutputDriver::fillpoly(const TPRTPointList& points) { WritePoints("FP", points, " "); }

void TPGXOutputDriver::drawpoly(const TPRTPointList& points, int lineWidth)
{
    std::string tail(1, ' ');
    tail += n(lineWidth);
    WritePoints("DP", points, tail);
}

void TPGXOutputDriver::clippoly(const TPRTPointList& points) { WritePoints("CP", points, " "); }

void TPGXOutputDriver::WritePathCommands(const char* prefix, const TPathCommandList& commands,
                                         const TAffineMatrix& matrix, bool closeAtEnd)
{
    // The prefix separates the two uses of the same command letters: "DP" gives DPm, DPl, DPc and
    // DPz for drawing, "CP" gives CPm and so on for clipping.
    const std::string p = prefix;
    auto point = [&](const TPathCommand& c, int index) {
        // The index names the x argument and y is the one after it, which is why a curve asks for
        // 0, 2 and 4. The point passes through the matrix before it is scaled, so the output needs
        // no matrix of its own.
        double x = c.ArgValue(index), y = c.ArgValue(index + 1);
        matrix.TransformPoint(x, y);
        return units(x) + " " + units(y);
    };
    int lastKind = -1;
    for (const TPathCommand* command : commands) {
        // Null entries are skipped and do not count as the last command.
        if (!command)
            continue;
        lastKind = command->GetKind();
        switch (command->GetKind()) {
        case TPathCommand::kindMoveTo: m_document->WriteLine(p + "m " + point(*command, 0)); break;
        case TPathCommand::kindLineTo: m_document->WriteLine(p + "l " + point(*command, 0)); break;
        case TPathCommand::kindClose: m_document->WriteLine(p + "z"); break;
        case TPathCommand::kindCurveTo:
            // The two control points and the end point go on one line, which ends in a blank.
            m_document->WriteLine(p + "c " + point(*command, 0) + " " + point(*command, 2) + " " + point(*command, 4) +
                                  " ");
            break;
        default: break;
        }
    }
    // Adds the closing command only if the path does not already end in one, so a clip path never
    // gets two in a row at its end.
    if (closeAtEnd && lastKind != TPathCommand::kindClose)
        m_document->WriteLine(p + "z");
}

void TPGXOutputDriver::drawpath(const TPathCommandList& commands, const TDrawState& state)
{
    auto at = [](const std::string& paint, size_t i) {
        // A paint string that is too short yields 0 for the missing bytes. The cast keeps bytes
        // above 127 positive where char is signed.
        return i < paint.size() ? static_cast<unsigned char>(paint[i]) : 0;
    };
    // Colours go through the ordinary setters, ahead of the path's DPb line, so unchanged ones are
    // not repeated and later operations know what was set. A paint that is empty or starts with
    // another letter writes no colour line.
    const std::string& stroke = state.strokePaint;
    if (!stroke.empty() && stroke[0] == 'R')
        setstrokecolor(at(stroke, 1), at(stroke, 2), at(stroke, 3));
    else if (!stroke.empty() && stroke[0] == 'G')
        setstrokecolorgray(at(stroke, 1));
    const std::string& fill = state.fillPaint;
    if (!fill.empty() && fill[0] == 'R')
        setfillcolor(at(fill, 1), at(fill, 2), at(fill, 3));
    else if (!fill.empty() && fill[0] == 'G')
        setfillcolorgray(at(fill, 1));

    m_document->WriteLine("DPb");
    WritePathCommands("DP", commands, state.matrix, false);
    // The closing line carries everything needed to paint the path: the fill, stroke and even-odd
    // flags, the width in thousandths, cap, join, and the miter limit in hundredths. A filled,
    // unstroked path of scaled width 0.5 with cap 0, join 0 and miter limit 4 gives "DPf 1 0 0 500
    // 0 0 400".
    m_document->WriteLine(std::string("DPf ") + (state.fillOn ? "1" : "0") + (state.strokeOn ? " 1" : " 0") +
                          (state.evenOdd ? " 1 " : " 0 ") + n(round_half_away(state.ScaledLineWidth() * 1000.0)) + " " +
                          n(state.lineCap) + " " + n(state.lineJoin) + " " +
                          n(round_half_away(state.miterLimit * 100.0)));
}

void TPGXOutputDriver::makeclippath(const TPathCommandList& commands, const TDrawState& state)
{
    // Only opens and describes the clip path; applyclippath writes the CPf line with the fill
    // rule. Unlike drawn paths, clip paths are closed at the end.
    m_document->WriteLine("CPb");
    WritePathCommands("CP", commands, state.matrix, true);
}

// Every fill rule other than 0 is written as 1.
void TPGXOutputDriver::applyclippath(int fillRule) { m_document->WriteLine(fillRule == 0 ? "CPf 0" : "CPf 1"); }

void TPGXOutputDriver::removeclippath() { m_document->WriteLine("CPr"); }

void TPGXOutputDriver::setfillcolor(int red, int green, int blue)
{
    // The state is updated before the test and not inside it. Within the condition, a set resend
    // flag could skip the update and the next comparison would use an old colour.
    const bool changed = m_document->State().SetFillColor(1, byte_of(red), byte_of(green), byte_of(blue));
    // The flag forces the line out although the colour is unchanged, which is needed after page
    // operations.
    if (changed || m_document->resendFill) {
        m_document->WriteLine("FCr " + n(byte_of(red)) + " " + n(byte_of(green)) + " " + n(byte_of(blue)));
        m_document->resendFill = false;
    }
}

void TPGXOutputDriver::setfillcolorgray(int gray)
{
    const bool changed = m_document->State().SetFillColor(0, byte_of(gray));
    // The gray and RGB setters share one flag, since a line of either kind sets the fill colour
    // again.
    if (changed || m_document->resendFill) {
        m_document->WriteLine("FCg " + n(byte_of(gray)));
        m_document->resendFill = false;
    }
}

void TPGXOutputDriver::setstrokecolor(int red, int green, int blue)
{
    const bool changed = m_document->State().SetLineColor(1, byte_of(red), byte_of(green), byte_of(blue));
    if (changed || m_document->resendLine) {
        m_document->WriteLine("LCr " + n(byte_of(red)) + " " + n(byte_of(green)) + " " + n(byte_of(blue)));
        m_document->resendLine = false;
    }
}

void TPGXOutputDriver::setstrokecolorgray(int gray)
{
    const bool changed = m_document->State().SetLineColor(0, byte_of(gray));
    if (changed || m_document->resendLine) {
        m_document->WriteLine("LCg " + n(byte_of(gray)));
        m_document->resendLine = false;
    }
}

void TPGXOutputDriver::setfontcolor(int red, int green, int blue)
{
    const bool changed = m_document->State().SetTextColor(1, byte_of(red), byte_of(green), byte_of(blue));
    if (changed || m_document->resendText) {
        m_document->WriteLine("TCr " + n(byte_of(red)) + " " + n(byte_of(green)) + " " + n(byte_of(blue)));
        m_document->resendText = false;
    }
}

void TPGXOutputDriver::setfontcolorgray(int gray)
{
    const bool changed = m_document->State().SetTextColor(0, byte_of(gray));
    if (changed || m_document->resendText) {
        m_document->WriteLine("TCg " + n(byte_of(gray)));
        m_document->resendText = false;
    }
}

void TPGXOutputDriver::setfillgradient(const TSVGGradient& gradient, const TDrawState& state)
{
    // Only user space coordinates pass through the matrix. Values relative to the bounding box are
    // merely scaled, so 0.5 is written as 500.
    const bool user = gradient.units == TSVGGradient::unitsUserSpace;
    std::string head = " " + n(gradient.units) + " " + n(gradient.spread);
    if (const auto* linear = dynamic_cast<const TSVGLinearGradient*>(&gradient)) {
        double x1 = linear->x1, y1 = linear->y1, x2 = linear->x2, y2 = linear->y2;
        if (user) {
            state.matrix.TransformPoint(x1, y1);
            state.matrix.TransformPoint(x2, y2);
        }
        m_document->WriteLine("FGl" + head + " " + units(x1) + " " + units(y1) + " " + units(x2) + " " + units(y2) +
                              " " + gradient.StopsText());
    } else if (const auto* radial = dynamic_cast<const TSVGRadialGradient*>(&gradient)) {
        double cx = radial->cx, cy = radial->cy, r = radial->r, fx = radial->fx, fy = radial->fy;
        if (user) {
            state.matrix.TransformPoint(cx, cy);
            state.matrix.TransformPoint(fx, fy);
            // A radius is a length and not a point, so it takes the matrix's scale only, without
            // rotation or translation.
            r *= state.matrix.GetScale();
        }
        m_document->WriteLine("FGr" + head + " " + units(cx) + " " + units(cy) + " " + units(r) + " " + units(fx) +
                              " " + units(fy) + " " + gradient.StopsText());
    } else {
        m_document->WriteLine("");
    }
}

void TPGXOutputDriver::setvarcolor(bool on)
{
    const uint8_t value = on ? 1 : 0;
    // Repeated calls with the same value write nothing. newpage sets the stored value to 0, so the
    // mode has to be switched on again on each new page.
    if (value == m_document->varColor)
        return;
    m_document->varColor = value;
    m_document->WriteLine(on ? "VC 1" : "VC 0");
}

void TPGXOutputDriver::setprintignore(bool on)
{
    const uint8_t value = on ? 1 : 0;
    if (value == m_document->printIgnore)
        return;
    m_document->printIgnore = value;
    m_document->WriteLine(on ? "PI 1" : "PI 0");
}

void TPGXOutputDriver::getimagesize(const std::string&, const std::string&, const std::string&, int, int,
                                    TPRTImageSize& size)
{
    // No image is looked up here; the caller gets a default-constructed size whatever it asks for.
    size = TPRTImageSize();
}

void TPGXOutputDriver::drawbitmap(int x, int y, int width, int height, const std::string& partition,
                                  const std::string& language, const std::string& file, int compression, int quality)
{
    TDriverImageServices* images = driver_image_services();
    std::string name;
    // Without image services, or when the name cannot be resolved, the image is left out and no
    // line is written. Otherwise the resolved name goes into the line in place of the file
    // argument.
    if (!images || !images->ResolveImageName(partition, language, file, "LYT", name))
        return;
    m_document->WriteLine("DB " + n(x) + " " + n(y) + " " + n(width) + " " + n(height) + " " + n(compression) + " " +
                          n(quality) + " " + quoted(partition) + " " + quoted(language) + " " + quoted(name));
}

void TPGXOutputDriver::settransform(double a, double b, double c, double d, double e, double f)
{
    // The coefficients are written as decimal numbers and not in thousandths, unlike the
    // coordinates of the other lines.
    m_document->WriteLine("TM " + double_to_text(a) + " " + double_to_text(b) + " " + double_to_text(c) + " " +
                          double_to_text(d) + " " + double_to_text(e) + " " + double_to_text(f));
}

void TPGXOutputDriver::setdrawmode(bool on) { m_document->WriteLine(on ? "DM 1" : "DM 0"); }

void TPGXOutputDriver::startdocument() { m_document->WriteLine("DS"); }

void TPGXOutputDriver::enddocument()
{
    // Must come before the DF line, so that anything the registry writes to the document still
    // lies inside it.
    font_registry().EmbedDocumentFonts(m_document.get());
    m_document->WriteLine("DF");
}

void TPGXOutputDriver::newpage()
{
    TPGXDocument& doc = *m_document;
    // The new page starts without known colours or fonts, so the next setters and the next text
    // write them even when nothing changed. A fallback font that is still active is named again
    // too.
    doc.resendFill = doc.resendLine = doc.resendText = doc.resendF = doc.resendFx = true;
    doc.varColor = 0;
    doc.WriteLine("NP");
    // Repeats the last F line directly after NP, independently of resendF, which makes the next
    // text write the current selection again.
    doc.Output() += doc.lastFLine;
}

void TPGXOutputDriver::endpage()
{
    TPGXDocument& doc = *m_document;
    doc.WriteLine("EP");
    // Set after the page is closed, so that drawing which goes on elsewhere does not rely on
    // colours or the font selection of this page.
    doc.resendFill = doc.resendLine = doc.resendText = doc.resendF = true;
}

void TPGXOutputDriver::setpage(int page)
{
    TPGXDocument& doc = *m_document;
    doc.WriteLine("SP " + n(page));
    // Drawing now continues on another page, whose colours and selected font the recorded state
    // does not describe, so they are sent again.
    doc.resendFill = doc.resendLine = doc.resendText = doc.resendF = true;
}

void TPGXOutputDriver::setpageformat(int width, int height)
{
    m_document->WriteLine("PF " + n(width) + " " + n(height));
}

void TPGXOutputDriver::setcropheight(int height) { m_document->WriteLine("CH " + n(height)); }

void TPGXOutputDriver::setproperty(const std::string& key, const std::string& value)
{
    m_document->WriteLine("P " + quoted(key) + " " + quoted(value));
}

void TPGXOutputDriver::setmetainfo(const std::string& id, const uwstring& title, const uwstring& description)
{
    // One filled field is enough for the line; the empty ones are then written as empty quotes, so
    // the order of id, title and description holds.
    if (id.empty() && title.isEmpty() && description.isEmpty())
        return;
    m_document->WriteLine("MI " + quoted(id) + " " + quoted(m_document->Utf8(title)) + " " +
                          quoted(m_document->Utf8(description)));
}

void TPGXOutputDriver::startsvgpath(int cursor, int pointerEvents, const std::string& events)
{
    m_document->WriteLine("SVGbp " + n(cursor) + " " + n(pointerEvents) + " " + quoted(events));
}

void TPGXOutputDriver::startsvggroup(int cursor, const std::string& events)
{
    m_document->WriteLine("SVGbg " + n(cursor) + " " + quoted(events));
}

void TPGXOutputDriver::endsvggroup() { m_document->WriteLine("SVGeg"); }

void TPGXOutputDriver::endsvgpath() { m_document->WriteLine("SVGep"); }

void TPGXOutputDriver::setcontexttext(bool after, const uwstring& text)
{
    // The base class is told first and keeps its own handling; the line written here comes in
    // addition to it.
    TPRTOutputDriver::setcontexttext(after, text);
    m_document->WriteLine(std::string(after ? "CTC 1 " : "CTC 0 ") + pgx_escape(m_document->Utf8(text)));
}
