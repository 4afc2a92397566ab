/*
 * Turns driver calls into lines of text and hands the same arguments to the target, if there is
 * one. The helpers at the top and the static formatters render the arguments, each override joins
 * them behind its operation name, and Line appends the result to m_text, which Text and Lines read
 * back. A call is normally recorded before it is forwarded; getimagesize does the reverse, because
 * its line also holds the answer. No order or pairing of calls is checked, so the trace shows just
 * what the caller did.
 */
#include "drivers/recordingdriver.h"

#include <cstdio>

#include "drivers/pgx/pgxformat.h"
#include "fonts/basefont.h"

namespace {

std::string b(bool flag) { return flag ? "1" : "0"; }

// Loops in this file count with k, since a local variable named i would hide this function.
std::string i(int value) { return std::to_string(value); }

// Prints count bytes starting at from, two digits each. Bytes past the end count as 00, so a paint
// cut short still has its full width: FF 80 with a count of 3 gives FF8000.
std::string hex(const std::string& bytes, size_t from, size_t count)
{
    std::string out;
    char buf[4];
    for (size_t k = 0; k < count; ++k) {
        // Without the cast, a byte such as 80 would be negative where char is signed, print as
        // FFFFFF80 and be cut to FFF by the small buffer.
        const unsigned char c = from + k < bytes.size() ? static_cast<unsigned char>(bytes[from + k]) : 0;
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

std::string matrix_text(const TAffineMatrix& m)
{
    using R = TRecordingDriver;
    return "[" + R::Number(m.a) + " " + R::Number(m.b) + " " + R::Number(m.c) + " " + R::Number(m.d) + " " +
        R::Number(m.e) + " " + R::Number(m.f) + "]";
}

// The blank goes before each element but the first, so an empty list prints as [] and no blank
// trails.
std::string int_list(const TList<int>& values)
{
    std::string out = "[";
    for (int k = 0; k < values.Count(); ++k) {
        if (k)
            out += ' ';
        out += std::to_string(values[k]);
    }
    return out + "]";
}

// The string carries glyph numbers in place of characters, so its units are printed as decimal
// numbers and not as quoted text: units 36 and 72 give [36 72].
std::string glyph_ids(const uwstring& glyphs)
{
    std::string out = "[";
    for (int k = 0; k < glyphs.length(); ++k) {
        if (k)
            out += ' ';
        out += std::to_string(static_cast<unsigned>(glyphs.charAt(k)));
    }
    return out + "]";
}

// Unlike Points, which prints integers, the coordinates here go through Number and may have
// decimals, as in [0,0 6.25,0].
std::string positions_text(const TGlyphPositionList& positions)
{
    std::string out = "[";
    for (int k = 0; k < positions.Count(); ++k) {
        if (k)
            out += ' ';
        out += TRecordingDriver::Number(positions[k].x);
        out += ',';
        out += TRecordingDriver::Number(positions[k].y);
    }
    return out + "]";
}

}  // namespace

// The document goes to the base class alone; the target keeps whatever it was built with. The
// target must stay alive as long as calls are forwarded to it.
TRecordingDriver::TRecordingDriver(TPRTOutputDriver* target, TPRTDocument* document)
    : TPRTOutputDriver(document), m_target(target)
{
}

// Splits the whole text anew on each call. The result is a copy, so it survives Clear, whereas the
// reference from Text follows later changes.
std::vector<std::string> TRecordingDriver::Lines() const { return pgx_split_lines(m_text); }

// The one place that adds to m_text. The line must hold no raw line feed, or one call would read
// as two; texts from callers therefore go through Quote first.
void TRecordingDriver::Line(const std::string& line)
{
    m_text += line;
    m_text += '\n';
}

std::string TRecordingDriver::Quote(const std::string& bytes)
{
    // Parentheses matter here: this is the constructor taking a count and a character, giving a
    // string of one quote.
    std::string out(1, '"');
    out += pgx_escape(bytes);
    out += '"';
    return out;
}

// Converts to UTF-8 first, so both overloads escape bytes in the same way.
std::string TRecordingDriver::Quote(const uwstring& text) { return Quote(text.ToUTF8()); }

// Prints six decimals, then trims: 12.500000 becomes 12.5, and 12.000000 loses its zeros and then
// the point. Differences beyond the sixth decimal do not show in a trace.
std::string TRecordingDriver::Number(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", value);
    std::string s = buf;
    // Infinity and NaN print without a point and must stay as they are. The point also ends the
    // trimming, so the zeros of 100 are kept.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // A tiny negative value such as -0.0000001 is rounded to -0.000000 and trimmed to -0. It is
    // made equal to 0 so that rounding noise does not change a trace.
    if (s == "-0")
        s = "0";
    return s;
}

// The first byte selects the colour kind and the raw component bytes follow it. An R paint with
// the bytes FF 00 00 prints as R:FF0000.
std::string TRecordingDriver::Paint(const std::string& paint)
{
    if (paint.empty())
        return "-";
    switch (paint[0]) {
    case 'R': return "R:" + hex(paint, 1, 3);
    case 'G': return "G:" + hex(paint, 1, 1);
    case 'K': return "K:" + hex(paint, 1, 4);
    // An unknown kind is dumped whole, its first byte included, so nothing is lost: X followed by
    // the byte 01 gives ?:5801.
    default: return "?:" + hex(paint, 0, paint.size());
    }
}

std::string TRecordingDriver::Path(const TPathCommandList& commands)
{
    std::string out = "[";
    // A flag and not an index decides about the blank, because null commands are skipped and the
    // first one printed need not be the first in the list.
    bool first = true;
    for (const TPathCommand* command : commands) {
        if (!command)
            continue;
        if (!first)
            out += ' ';
        first = false;
        switch (command->GetKind()) {
        case TPathCommand::kindMoveTo: out += "M"; break;
        case TPathCommand::kindLineTo: out += "L"; break;
        case TPathCommand::kindClose: out += "Z"; break;
        case TPathCommand::kindCurveTo: out += "C"; break;
        default:
            // An unknown kind shows its number and still gets its arguments below, so it stays
            // visible in the trace.
            out += '?';
            out += std::to_string(command->GetKind());
            break;
        }
        for (int k = 0; k < command->ArgCount(); ++k) {
            out += ' ';
            out += Number(command->ArgValue(k));
        }
    }
    return out + "]";
}

// Prints the fields in a fixed order, whether or not fill or stroke is on. A change here alters
// the lines of drawpath, makeclippath and setfillgradient, and with them the traces tests expect.
std::string TRecordingDriver::State(const TDrawState& s)
{
    return "fill=" + b(s.fillOn) + " fillpaint=" + Paint(s.fillPaint) + " fillopacity=" + Number(s.fillOpacity) +
        " stroke=" + b(s.strokeOn) + " strokepaint=" + Paint(s.strokePaint) + " width=" + Number(s.lineWidth) +
        " evenodd=" + b(s.evenOdd) + " join=" + i(s.lineJoin) + " cap=" + i(s.lineCap) +
        " miter=" + Number(s.miterLimit) + " matrix=" + matrix_text(s.matrix);
}

std::string TRecordingDriver::Points(const TPRTPointList& points)
{
    std::string out = "[";
    for (int k = 0; k < points.Count(); ++k) {
        if (k)
            out += ' ';
        out += std::to_string(points[k].x);
        out += ',';
        out += std::to_string(points[k].y);
    }
    return out + "]";
}

// The dynamic type decides the leading word and the geometry; units, spread and stops are common
// to all kinds. A gradient that is neither linear nor radial is still recorded, as other.
std::string TRecordingDriver::Gradient(const TSVGGradient& g)
{
    std::string out;
    if (const auto* linear = dynamic_cast<const TSVGLinearGradient*>(&g)) {
        out = "linear units=" + i(g.units) + " spread=" + i(g.spread) + " x1=" + Number(linear->x1) +
            " y1=" + Number(linear->y1) + " x2=" + Number(linear->x2) + " y2=" + Number(linear->y2);
    } else if (const auto* radial = dynamic_cast<const TSVGRadialGradient*>(&g)) {
        out = "radial units=" + i(g.units) + " spread=" + i(g.spread) + " cx=" + Number(radial->cx) +
            " cy=" + Number(radial->cy) + " r=" + Number(radial->r) + " fx=" + Number(radial->fx) +
            " fy=" + Number(radial->fy);
    } else {
        out = "other units=" + i(g.units) + " spread=" + i(g.spread);
    }
    out += " stops=[";
    // A stop is offset, paint and opacity joined by colons. An opaque red stop halfway gives
    // 0.5:R:FF0000:1; the colon after the R belongs to the paint.
    for (size_t k = 0; k < g.stops.size(); ++k) {
        if (k)
            out += ' ';
        out += Number(g.stops[k].offset);
        out += ':';
        out += Paint(g.stops[k].paint);
        out += ':';
        out += Number(g.stops[k].opacity);
    }
    return out + "]";
}

void TRecordingDriver::setfont(const std::string& family, int weight, bool italic, double size,
                               const std::string& encoding)
{
    // The line is written before the target is called, so the trace still holds the call if the
    // target throws.
    Line("setfont " + Quote(family) + " " + i(weight) + " " + b(italic) + " " + Number(size) + " " + Quote(encoding));
    if (m_target)
        m_target->setfont(family, weight, italic, size, encoding);
}

void TRecordingDriver::setcurrentfont(const std::string& family, int weight, bool italic, double size,
                                      const std::string& encoding)
{
    Line("setcurrentfont " + Quote(family) + " " + i(weight) + " " + b(italic) + " " + Number(size) + " " +
         Quote(encoding));
    if (m_target)
        m_target->setcurrentfont(family, weight, italic, size, encoding);
}

void TRecordingDriver::setbasefont(TPRT_BaseFont* font, double size)
{
    // The registry key identifies the font, as a pointer value would differ from run to run. The
    // bare word null cannot be mistaken for a font whose key is null, since keys are quoted. A
    // null font is passed on to the target as well.
    Line("setbasefont " + (font ? Quote(font->GetKey()) : std::string("null")) + " " + Number(size));
    if (m_target)
        m_target->setbasefont(font, size);
}

void TRecordingDriver::drawtext(int x, int y, const uwstring& text)
{
    Line("drawtext " + i(x) + " " + i(y) + " " + Quote(text));
    if (m_target)
        m_target->drawtext(x, y, text);
}

void TRecordingDriver::drawrtext(int x, int y, int angle, const uwstring& text)
{
    Line("drawrtext " + i(x) + " " + i(y) + " " + i(angle) + " " + Quote(text));
    if (m_target)
        m_target->drawrtext(x, y, angle, text);
}

void TRecordingDriver::drawcomplextext(int x, int y, int direction, const uwstring& text)
{
    Line("drawcomplextext " + i(x) + " " + i(y) + " " + i(direction) + " " + Quote(text));
    if (m_target)
        m_target->drawcomplextext(x, y, direction, text);
}

void TRecordingDriver::drawrcomplextext(int x, int y, int direction, int angle, const uwstring& text)
{
    Line("drawrcomplextext " + i(x) + " " + i(y) + " " + i(direction) + " " + i(angle) + " " + Quote(text));
    if (m_target)
        m_target->drawrcomplextext(x, y, direction, angle, text);
}

// Glyphs, text, indices and positions are each printed at their own length. No check is made that
// the lengths match, so a mismatch shows up in the trace.
void TRecordingDriver::drawglyphtext(int x, int y, const uwstring& glyphs, const uwstring& text,
                                     const TList<int>& charIndices, const TGlyphPositionList& positions)
{
    Line("drawglyphtext " + i(x) + " " + i(y) + " " + glyph_ids(glyphs) + " " + Quote(text) + " " +
         int_list(charIndices) + " " + positions_text(positions));
    if (m_target)
        m_target->drawglyphtext(x, y, glyphs, text, charIndices, positions);
}

void TRecordingDriver::drawrglyphtext(int x, int y, int angle, const uwstring& glyphs, const uwstring& text,
                                      const TList<int>& charIndices, const TGlyphPositionList& positions)
{
    Line("drawrglyphtext " + i(x) + " " + i(y) + " " + i(angle) + " " + glyph_ids(glyphs) + " " + Quote(text) + " " +
         int_list(charIndices) + " " + positions_text(positions));
    if (m_target)
        m_target->drawrglyphtext(x, y, angle, glyphs, text, charIndices, positions);
}

void TRecordingDriver::drawline(int x1, int y1, int x2, int y2, int lineWidth)
{
    Line("drawline " + i(x1) + " " + i(y1) + " " + i(x2) + " " + i(y2) + " " + i(lineWidth));
    if (m_target)
        m_target->drawline(x1, y1, x2, y2, lineWidth);
}

void TRecordingDriver::drawrect(int x, int y, int width, int height, int lineWidth)
{
    Line("drawrect " + i(x) + " " + i(y) + " " + i(width) + " " + i(height) + " " + i(lineWidth));
    if (m_target)
        m_target->drawrect(x, y, width, height, lineWidth);
}

void TRecordingDriver::fillrect(int x, int y, int width, int height)
{
    Line("fillrect " + i(x) + " " + i(y) + " " + i(width) + " " + i(height));
    if (m_target)
        m_target->fillrect(x, y, width, height);
}

void TRecordingDriver::cliprect(int x, int y, int width, int height)
{
    Line("cliprect " + i(x) + " " + i(y) + " " + i(width) + " " + i(height));
    if (m_target)
        m_target->cliprect(x, y, width, height);
}

void TRecordingDriver::drawexternalobject(int x, int y, int width, int height, std::string name)
{
    Line("drawexternalobject " + i(x) + " " + i(y) + " " + i(width) + " " + i(height) + " " + Quote(name));
    if (m_target)
        m_target->drawexternalobject(x, y, width, height, name);
}

void TRecordingDriver::fillpoly(const TPRTPointList& points)
{
    Line("fillpoly " + Points(points));
    if (m_target)
        m_target->fillpoly(points);
}

// The line width follows the closing bracket of the points, which sets it apart from the
// coordinates.
void TRecordingDriver::drawpoly(const TPRTPointList& points, int lineWidth)
{
    Line("drawpoly " + Points(points) + " " + i(lineWidth));
    if (m_target)
        m_target->drawpoly(points, lineWidth);
}

void TRecordingDriver::clippoly(const TPRTPointList& points)
{
    Line("clippoly " + Points(points));
    if (m_target)
        m_target->clippoly(points);
}

void TRecordingDriver::drawpath(const TPathCommandList& commands, const TDrawState& state)
{
    Line("drawpath " + Path(commands) + " " + State(state));
    if (m_target)
        m_target->drawpath(commands, state);
}

// The recorder keeps no state stack of its own; saving is left to the target.
void TRecordingDriver::savestate()
{
    Line("savestate");
    if (m_target)
        m_target->savestate();
}

// Prints the same arguments as drawpath, so only the operation name tells a clip path from a
// painted one.
void TRecordingDriver::makeclippath(const TPathCommandList& commands, const TDrawState& state)
{
    Line("makeclippath " + Path(commands) + " " + State(state));
    if (m_target)
        m_target->makeclippath(commands, state);
}

void TRecordingDriver::applyclippath(int fillRule)
{
    Line("applyclippath " + i(fillRule));
    if (m_target)
        m_target->applyclippath(fillRule);
}

void TRecordingDriver::removeclippath()
{
    Line("removeclippath");
    if (m_target)
        m_target->removeclippath();
}

void TRecordingDriver::resetclip()
{
    Line("resetclip");
    if (m_target)
        m_target->resetclip();
}

void TRecordingDriver::setfillcolor(int red, int green, int blue)
{
    Line("setfillcolor " + i(red) + " " + i(green) + " " + i(blue));
    if (m_target)
        m_target->setfillcolor(red, green, blue);
}

void TRecordingDriver::setfillcolorgray(int gray)
{
    Line("setfillcolorgray " + i(gray));
    if (m_target)
        m_target->setfillcolorgray(gray);
}

// The state is recorded along with the gradient, so its matrix can be checked too.
void TRecordingDriver::setfillgradient(const TSVGGradient& gradient, const TDrawState& state)
{
    Line("setfillgradient " + Gradient(gradient) + " " + State(state));
    if (m_target)
        m_target->setfillgradient(gradient, state);
}

void TRecordingDriver::setstrokecolor(int red, int green, int blue)
{
    Line("setstrokecolor " + i(red) + " " + i(green) + " " + i(blue));
    if (m_target)
        m_target->setstrokecolor(red, green, blue);
}

void TRecordingDriver::setstrokecolorgray(int gray)
{
    Line("setstrokecolorgray " + i(gray));
    if (m_target)
        m_target->setstrokecolorgray(gray);
}

void TRecordingDriver::setfontcolor(int red, int green, int blue)
{
    Line("setfontcolor " + i(red) + " " + i(green) + " " + i(blue));
    if (m_target)
        m_target->setfontcolor(red, green, blue);
}

void TRecordingDriver::setfontcolorgray(int gray)
{
    Line("setfontcolorgray " + i(gray));
    if (m_target)
        m_target->setfontcolorgray(gray);
}

void TRecordingDriver::setvarcolor(bool on)
{
    Line("setvarcolor " + b(on));
    if (m_target)
        m_target->setvarcolor(on);
}

void TRecordingDriver::setprintignore(bool on)
{
    Line("setprintignore " + b(on));
    if (m_target)
        m_target->setprintignore(on);
}

void TRecordingDriver::getimagesize(const std::string& partition, const std::string& language, const std::string& file,
                                    int compression, int quality, TPRTImageSize& size)
{
    // Without a target, the caller gets this default size; values left in the argument from
    // earlier reach neither the caller nor the trace.
    size = TPRTImageSize();
    if (m_target)
        m_target->getimagesize(partition, language, file, compression, quality, size);
    // Must come after the target's call, which fills in size. The part behind the arrow is the
    // answer, the part before it the question.
    Line("getimagesize " + Quote(partition) + " " + Quote(language) + " " + Quote(file) + " " + i(compression) + " " +
         i(quality) + " -> " + i(size.width) + " " + i(size.height));
}

// The three names are quoted one by one, so a blank inside a name does not blur where the next
// argument begins.
void TRecordingDriver::drawbitmap(int x, int y, int width, int height, const std::string& partition,
                                  const std::string& language, const std::string& file, int compression, int quality)
{
    Line("drawbitmap " + i(x) + " " + i(y) + " " + i(width) + " " + i(height) + " " + Quote(partition) + " " +
         Quote(language) + " " + Quote(file) + " " + i(compression) + " " + i(quality));
    if (m_target)
        m_target->drawbitmap(x, y, width, height, partition, language, file, compression, quality);
}

// The six numbers stand without the brackets that matrix_text puts around the matrix of a draw
// state. The name b_ leaves b to the flag helper above.
void TRecordingDriver::settransform(double a, double b_, double c, double d, double e, double f)
{
    Line("settransform " + Number(a) + " " + Number(b_) + " " + Number(c) + " " + Number(d) + " " + Number(e) + " " +
         Number(f));
    if (m_target)
        m_target->settransform(a, b_, c, d, e, f);
}

void TRecordingDriver::setdrawmode(bool on)
{
    Line("setdrawmode " + b(on));
    if (m_target)
        m_target->setdrawmode(on);
}

void TRecordingDriver::startdocument()
{
    Line("startdocument");
    if (m_target)
        m_target->startdocument();
}

void TRecordingDriver::enddocument()
{
    Line("enddocument");
    if (m_target)
        m_target->enddocument();
}

// Recorded apart from enddocument; neither call triggers the other here.
void TRecordingDriver::finish()
{
    Line("finish");
    if (m_target)
        m_target->finish();
}

void TRecordingDriver::newpage()
{
    Line("newpage");
    if (m_target)
        m_target->newpage();
}

void TRecordingDriver::endpage()
{
    Line("endpage");
    if (m_target)
        m_target->endpage();
}

void TRecordingDriver::setpage(int page)
{
    Line("setpage " + i(page));
    if (m_target)
        m_target->setpage(page);
}

void TRecordingDriver::setpageformat(int width, int height)
{
    Line("setpageformat " + i(width) + " " + i(height));
    if (m_target)
        m_target->setpageformat(width, height);
}

void TRecordingDriver::setcropheight(int height)
{
    Line("setcropheight " + i(height));
    if (m_target)
        m_target->setcropheight(height);
}

void TRecordingDriver::setproperty(const std::string& key, const std::string& value)
{
    Line("setproperty " + Quote(key) + " " + Quote(value));
    if (m_target)
        m_target->setproperty(key, value);
}

// The id is already a byte string, while title and description are converted to UTF-8 by the other
// Quote overload.
void TRecordingDriver::setmetainfo(const std::string& id, const uwstring& title, const uwstring& description)
{
    Line("setmetainfo " + Quote(id) + " " + Quote(title) + " " + Quote(description));
    if (m_target)
        m_target->setmetainfo(id, title, description);
}

void TRecordingDriver::startsvgpath(int cursor, int pointerEvents, const std::string& events)
{
    Line("startsvgpath " + i(cursor) + " " + i(pointerEvents) + " " + Quote(events));
    if (m_target)
        m_target->startsvgpath(cursor, pointerEvents, events);
}

void TRecordingDriver::startsvggroup(int cursor, const std::string& events)
{
    Line("startsvggroup " + i(cursor) + " " + Quote(events));
    if (m_target)
        m_target->startsvggroup(cursor, events);
}

void TRecordingDriver::endsvggroup()
{
    Line("endsvggroup");
    if (m_target)
        m_target->endsvggroup();
}

void TRecordingDriver::endsvgpath()
{
    Line("endsvgpath");
    if (m_target)
        m_target->endsvgpath();
}

// With a target, its answer counts, so putting a recorder in front does not change the mode the
// caller sees. Otherwise the base class's default applies.
int TRecordingDriver::setfileopenmode()
{
    return m_target ? m_target->setfileopenmode() : TPRTOutputDriver::setfileopenmode();
}

// The target's answer takes precedence, so SetSupportsGlyphPositions has no effect while there is
// one.
bool TRecordingDriver::supportsglyphpositions()
{
    return m_target ? m_target->supportsglyphpositions() : m_glyphPositions;
}

void TRecordingDriver::setcontexttext(bool after, const uwstring& text)
{
    // The one recorded call that the base class handles as well, so the recorder's inherited part
    // learns of the context text, not just the target.
    TPRTOutputDriver::setcontexttext(after, text);
    Line("setcontexttext " + b(after) + " " + Quote(text));
    if (m_target)
        m_target->setcontexttext(after, text);
}
