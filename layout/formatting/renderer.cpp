/*
 * Turns document lengths and colour texts into millipoints and byte codes, and passes drawing
 * calls to an output driver that may be null. Parsing runs on integers or range-checked doubles,
 * so odd input ends as 0 or a clamped value instead of an overflow. Text, line and rectangle calls
 * first send their points through m_transform, then choose a plain or a rotated driver operation;
 * paths, images and embedded objects go on with their coordinates unchanged. BeginRotation and
 * EndRotation keep a stack of transforms and must be paired. Font selection, widths and em lengths
 * share m_state, so a font has to be selected before measuring.
 */
#include "formatting/renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/strutil.h"
#include "drivers/driverfactory.h"
#include "drivers/graphicsstate.h"
#include "drivers/outputdriver.h"
#include "fonts/fontregistry.h"
#include "fonts/rounding.h"
#include "formatting/colormanager.h"
#include "formatting/imagemanager.h"

namespace {

// Scales for a number without a unit: "10" becomes 8000 millipoints as pixels and 10000 as points.
// ParseLength repeats both values as literals for "PX" and "PT", so a change belongs in both
// places.
constexpr double kMillipointsPerPixel = 800.0;
constexpr double kMillipointsPerPoint = 1000.0;
// A leader is never longer than this many characters, whatever the font.
constexpr int64_t kMaxLeaderCharacters = 1000000;

int clamp_to_int(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// Adds in 64 bits because int overflow is undefined; a sum past the range sticks at the limit, so
// 2147483000 + 1000 gives 2147483647.
int add(int a, int b) { return clamp_to_int(static_cast<int64_t>(a) + b); }

// Truncated toward zero and kept within the int range; NaN gives 0.
int truncate_to_int(double value)
{
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast, since converting a double outside the int range is
    // undefined behaviour.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// A length in millipoints only when it fits the int range; else it reads as 0.
int millipoints_or_zero(double value)
{
    // The bounds are the first values that would round out of range: 2147483647.4 still rounds to
    // INT_MAX, while 2147483647.5 would round one past it.
    if (!std::isfinite(value) || value >= 2147483647.5 || value <= -2147483648.5)
        return 0;
    return round_half_away(value);
}

// A decimal number with an optional fraction ("50", "-12.5") as mantissa and
// count of fraction digits; false for anything else. Fraction digits past
// the ninth are dropped, which keeps the mantissa in 64 bits.
bool read_fixed_decimal(std::string_view text, int64_t& mantissa, int& fractionDigits)
{
    size_t i = 0;
    bool negative = false;
    // The sign is consumed here, so a second sign or one further on fails as an unknown character.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    mantissa = 0;
    fractionDigits = 0;
    int intDigits = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros count as integer digits too, so an eleven-digit text is refused even
            // when its value is small.
            if (!point) {
                if (++intDigits > 10)
                    return false;
            } else if (fractionDigits >= 9) {
                // Surplus digits are skipped rather than ending the loop, so a stray letter after
                // them still makes the text invalid.
                continue;
            } else {
                ++fractionDigits;
            }
            mantissa = mantissa * 10 + (c - '0');
        } else {
            return false;
        }
    }
    if (negative)
        mantissa = -mantissa;
    // Rejects texts without a digit, such as "", "-" and "."; the output parameters have been
    // written by then, so callers must check the result first.
    return anyDigit;
}

// reference × percentage / 100, truncated toward zero; 0 when the result
// does not fit an int.
int percentage_of(int reference, std::string_view number)
{
    int64_t mantissa = 0;
    int fractionDigits = 0;
    __int128 numerator;
    __int128 denominator = 100;
    // Exact integer arithmetic avoids binary fractions. For reference 20000 and "12.5" the
    // mantissa is 125 with one fraction digit, so 2500000 / 1000 gives 2500. The product can need
    // more than 64 bits, hence __int128.
    if (read_fixed_decimal(number, mantissa, fractionDigits)) {
        numerator = static_cast<__int128>(reference) * mantissa;
        for (int k = 0; k < fractionDigits; ++k)
            denominator *= 10;
    } else {
        // Whole numbers may also be written in hexadecimal ("$1F", "x1F").
        numerator = static_cast<__int128>(reference) * str_to_int_def(number, 0);
    }
    const __int128 result = numerator / denominator;
    if (result > INT_MAX || result < INT_MIN)
        return 0;
    return static_cast<int>(result);
}

// The two characters at position read as a hexadecimal byte; unreadable or
// missing characters give 0.
char hex_pair(std::string_view text, size_t position)
{
    // Needed because substr throws when the position lies beyond the end of the text.
    if (position >= text.size())
        return 0;
    // At the end of the text substr may return a single character, which then counts as the low
    // digit: a lone "F" gives 15.
    const std::string_view pair = text.substr(position, 2);
    int value = 0;
    for (char c : pair) {
        const int d = hex_digit_value(c);
        if (d < 0)
            return 0;
        value = value * 16 + d;
    }
    return static_cast<char>(value);
}

// A rotation by whole degrees composed like TAffineMatrix::Rotate, with exact
// coefficients for quarter turns so that turned integer points stay exact.
TAffineMatrix rotation_matrix(int degrees)
{
    double cosine, sine;
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // remainder: -90 becomes 270 and reaches the exact case.
    switch (((degrees % 360) + 360) % 360) {
    case 0: cosine = 1, sine = 0; break;
    case 90: cosine = 0, sine = 1; break;
    case 180: cosine = -1, sine = 0; break;
    case 270: cosine = 0, sine = -1; break;
    default: {
        // The library cosine of a quarter turn is a tiny non-zero number. As Transform truncates,
        // such an error could move a point by a whole millipoint, which is why quarter turns never
        // come here.
        const double angle = degrees * 3.141592653589793 / 180.0;
        cosine = std::cos(angle);
        sine = std::sin(angle);
    }
    }
    TAffineMatrix m(cosine, -sine, sine, cosine, 0, 0);
    // Keeps the angle as given, not reduced to 0..359; IsRotated takes the remainder itself.
    m.rotation = degrees;
    return m;
}

}  // namespace

TPRTRenderer::TPRTRenderer(TPRTDocument* document, std::string_view outputFormat, std::string& output, bool& success)
    : m_document(document), m_state(std::make_unique<TPRT_GraphicsState>())
{
    // Both constructors install the image services before startdocument, so they are in place once
    // the driver begins work.
    install_driver_image_services();
    m_driver = create_output_driver(outputFormat, document, output);
    // With success false the object still exists: drawing calls do nothing, while length parsing
    // and measuring go on working.
    success = m_driver != nullptr;
    if (m_driver)
        m_driver->startdocument();
}

TPRTRenderer::TPRTRenderer(TPRTDocument* document, std::unique_ptr<TPRTOutputDriver> driver)
    : m_document(document), m_driver(std::move(driver)), m_state(std::make_unique<TPRT_GraphicsState>())
{
    install_driver_image_services();
    if (m_driver)
        m_driver->startdocument();
}

TPRTRenderer::~TPRTRenderer()
{
    // The driver goes first; left to the default order, m_state would be destroyed before it,
    // being declared later. No enddocument or finish is sent from here, so callers use EndDocument
    // and FinishOutput beforehand.
    m_driver.reset();
    m_state.reset();
}

// ---------------------------------------------------------------------------
// Lengths and colours

int TPRTRenderer::ParseLength(int reference, std::string_view text, double bareFactor) const
{
    std::string t = trim(text);
    // Accepts a decimal comma, so "2,5cm" reads like "2.5cm".
    std::replace(t.begin(), t.end(), ',', '.');
    if (t.empty())
        return 0;
    // Percentages are handled before units and never touch a double; 50% of 20001 is truncated to
    // 10000.
    if (t.back() == '%')
        return percentage_of(reference, trim(std::string_view(t).substr(0, t.size() - 1)));

    // Takes the last two characters whatever they are. For a bare "120" that is "20", which
    // matches no unit and leaves factor at 0, the mark for "no unit found".
    const std::string unit = to_upper(trim(std::string_view(t).substr(t.size() >= 2 ? t.size() - 2 : 0)));
    // Millipoints per unit. "10mm" gives 28346.4567, rounded to 28346. An em follows the selected
    // font size, so "2em" at size 12 gives 24000; without a positive size an em counts as 10
    // points.
    double factor = 0;
    if (unit == "CM")
        factor = 28346.4567;
    else if (unit == "MM")
        factor = 2834.64567;
    else if (unit == "PT")
        factor = 1000;
    else if (unit == "IN")
        factor = 72000;
    else if (unit == "TW")
        factor = 50;
    else if (unit == "PX")
        factor = 800;
    else if (unit == "EM")
        factor = m_state->GetFontSize() > 0 ? m_state->GetFontSize() * 1000 : 10000;

    std::string number;
    if (factor != 0) {
        // The second trim allows a space before the unit, as in "10 mm".
        number = trim(std::string_view(t).substr(0, t.size() - 2));
    } else {
        factor = bareFactor;
        number = t;
    }
    int errorPos = -1;
    const double value = str_to_double(number, &errorPos);
    // An unreadable number yields 0, which callers cannot tell from a real zero length.
    if (errorPos >= 0)
        return 0;
    return millipoints_or_zero(value * factor);
}

int TPRTRenderer::LengthToMillipoints(int reference, std::string_view text)
{
    return ParseLength(reference, text, kMillipointsPerPixel);
}

int TPRTRenderer::LengthToMillipointsPt(int reference, std::string_view text)
{
    return ParseLength(reference, text, kMillipointsPerPoint);
}

double TPRTRenderer::LengthToPoints(double reference, std::string_view text)
{
    // Only a truly empty text gets the default; one made of blanks is trimmed in ParseLength and
    // gives 0.
    if (text.empty())
        return 12.0;
    // The reference goes to millipoints and the result back to points, so a bare "10" gives 8.0.
    // The call is virtual, so an override of LengthToMillipoints also changes this result.
    return LengthToMillipoints(round_half_away(reference * 1000.0), text) / 1000.0;
}

std::string TPRTRenderer::ColorCode(std::string_view text)
{
    // Five characters are required so that a number can follow; plain "gray" falls through to the
    // colour manager as a name.
    if (text.size() >= 5 &&
        (compare_prefix_nocase(text, "GRAY", 4) == 0 || compare_prefix_nocase(text, "GREY", 4) == 0)) {
        const int percent = std::clamp(str_to_int_zero(text.substr(4)), 0, 100);
        // The percentage counts darkness, and the XOR with 255 inverts it: "GRAY25" gives 63, then
        // 192, while "GRAY100" gives 0, black. The braces build the string from single bytes, so a
        // zero byte still counts toward the length that the colour setters check.
        return std::string{'G', static_cast<char>((percent * 255 / 100) ^ 255)};
    }
    uint8_t red = 0, green = 0, blue = 0;
    if (color_manager().ParseColor(text, red, green, blue))
        return std::string{'R', static_cast<char>(red), static_cast<char>(green), static_cast<char>(blue)};
    // Two hex digits per byte follow the "%", so "%00FF0080" gives "K" and the bytes 0, 255, 0,
    // 128. Bytes missing from a shorter text become 0.
    if (!text.empty() && text.front() == '%')
        return std::string{'K', hex_pair(text, 1), hex_pair(text, 3), hex_pair(text, 5), hex_pair(text, 7)};
    return std::string();
}

// ---------------------------------------------------------------------------
// Document and pages

void TPRTRenderer::StartDocument()
{
    // The constructors have already sent startdocument once; this call sends it again.
    if (m_driver)
        m_driver->startdocument();
}

void TPRTRenderer::EndDocument()
{
    if (m_driver)
        m_driver->enddocument();
}

void TPRTRenderer::FinishOutput()
{
    if (m_driver)
        m_driver->finish();
}

void TPRTRenderer::NewPage()
{
    if (m_driver)
        m_driver->newpage();
}

void TPRTRenderer::EndPage()
{
    if (m_driver)
        m_driver->endpage();
}

void TPRTRenderer::SetProperty(const std::string& key, const std::string& value)
{
    if (m_driver)
        m_driver->setproperty(key, value);
}

void TPRTRenderer::SelectPage(int page)
{
    if (m_driver)
        m_driver->setpage(page);
}

void TPRTRenderer::SetPageFormat(int width, int height)
{
    if (m_driver)
        m_driver->setpageformat(width, height);
}

void TPRTRenderer::SetCropHeight(int height)
{
    if (m_driver)
        m_driver->setcropheight(height);
}

void TPRTRenderer::SetMetaInfo(const std::string& id, const uwstring& title, const uwstring& description)
{
    if (m_driver && (!id.empty() || !title.isEmpty() || !description.isEmpty()))
        m_driver->setmetainfo(id, title, description);
}

void TPRTRenderer::BeginPicture(int cursor, int pointerEvents, const std::string& events)
{
    if (m_driver)
        m_driver->startsvgpath(cursor, pointerEvents, events);
}

void TPRTRenderer::BeginGroup(int cursor, const std::string& events)
{
    if (m_driver)
        m_driver->startsvggroup(cursor, events);
}

void TPRTRenderer::EndGroup()
{
    if (m_driver)
        m_driver->endsvggroup();
}

void TPRTRenderer::EndPicture()
{
    if (m_driver)
        m_driver->endsvgpath();
}

bool TPRTRenderer::HasCapability() { return m_driver && m_driver->supportsglyphpositions(); }

// ---------------------------------------------------------------------------
// Fonts and measuring

void TPRTRenderer::SelectFont(const std::string& family, int weight, bool italic, double size)
{
    TPRT_BaseFont* font = font_registry().FindFont(family, weight, italic);
    // An unknown font leaves the former selection in force, its size included, so later measuring
    // still uses the old one.
    if (!font)
        return;
    if (font != m_state->GetSelectedFont() || size != m_state->GetFontSize())
        m_state->SelectFont(font, family, weight, italic, size);
}

int TPRTRenderer::TextWidth(const uwstring& text) const { return m_state->GetTextWidth(text); }

int TPRTRenderer::GetAscent() const { return m_state->GetFontMetric(1); }

int TPRTRenderer::GetLineHeight() const { return m_state->GetFontMetric(0); }

// ---------------------------------------------------------------------------
// Drawing

void TPRTRenderer::Transform(int& x, int& y) const
{
    // Both inputs are copied first because the second formula needs the old x after x has been
    // overwritten.
    const double px = x, py = y;
    x = truncate_to_int(m_transform.a * px + m_transform.c * py + m_transform.e);
    y = truncate_to_int(m_transform.b * px + m_transform.d * py + m_transform.f);
}

TPRTPointList TPRTRenderer::Corners(int x, int y, int width, int height) const
{
    // Gives five points, clockwise on the page before turning, with the first repeated to close
    // the outline. For 1000, 2000, 300, 400 they are (1000,2000), (1300,2000), (1300,2400),
    // (1000,2400) and (1000,2000).
    const int right = add(x, width), bottom = add(y, height);
    TPRTPointList points;
    for (TPRTPoint p : {TPRTPoint{x, y}, TPRTPoint{right, y}, TPRTPoint{right, bottom}, TPRTPoint{x, bottom}}) {
        Transform(p.x, p.y);
        points.Add(p);
    }
    points.Add(points[0]);
    return points;
}

void TPRTRenderer::DrawText(int x, int y, const uwstring& text)
{
    if (!m_driver)
        return;
    // The two tests are separate. Nested turns of 90 and -90 about different points cancel the
    // angle but leave a shift, so the anchor still has to move although the plain operation
    // suffices. Only the anchor is turned here; the driver gets the angle to turn the text itself.
    if (IsTransformed())
        Transform(x, y);
    if (IsRotated())
        m_driver->drawrtext(x, y, m_transform.rotation, text);
    else
        m_driver->drawtext(x, y, text);
}

void TPRTRenderer::DrawShapedText(int x, int y, int rightToLeft, const uwstring& text)
{
    if (!m_driver)
        return;
    if (IsTransformed())
        Transform(x, y);
    if (IsRotated())
        m_driver->drawrcomplextext(x, y, rightToLeft, m_transform.rotation, text);
    else
        m_driver->drawcomplextext(x, y, rightToLeft, text);
}

void TPRTRenderer::DrawGlyphText(int x, int y, const uwstring& text, const uwstring& glyphs,
                                 const TList<int>& charIndices, const TGlyphPositionList& positions)
{
    if (!m_driver)
        return;
    if (IsTransformed())
        Transform(x, y);
    // The driver takes glyphs before text, the reverse of this method's parameters; both have the
    // same type, so the compiler would not notice a swap.
    if (IsRotated())
        m_driver->drawrglyphtext(x, y, m_transform.rotation, glyphs, text, charIndices, positions);
    else
        m_driver->drawglyphtext(x, y, glyphs, text, charIndices, positions);
}

void TPRTRenderer::DrawLine(int x1, int y1, int x2, int y2, int lineWidth)
{
    if (!m_driver)
        return;
    // Turning both end points is enough, so no rotated driver operation is needed; the line width
    // stays as it is.
    if (IsTransformed()) {
        Transform(x1, y1);
        Transform(x2, y2);
    }
    m_driver->drawline(x1, y1, x2, y2, lineWidth);
}

void TPRTRenderer::DrawRect(int x, int y, int width, int height, int lineWidth)
{
    if (!m_driver)
        return;
    // A turned rectangle can't be given as a corner plus width and height, so it goes out as a
    // polygon. Without an angle the transform can only shift, and moving the corner alone is
    // correct. FillRect and ClipRect follow the same scheme.
    if (IsRotated()) {
        m_driver->drawpoly(Corners(x, y, width, height), lineWidth);
        return;
    }
    if (IsTransformed())
        Transform(x, y);
    m_driver->drawrect(x, y, width, height, lineWidth);
}

void TPRTRenderer::FillRect(int x, int y, int width, int height)
{
    if (!m_driver)
        return;
    if (IsRotated()) {
        m_driver->fillpoly(Corners(x, y, width, height));
        return;
    }
    if (IsTransformed())
        Transform(x, y);
    m_driver->fillrect(x, y, width, height);
}

void TPRTRenderer::ClipRect(int x, int y, int width, int height)
{
    if (!m_driver)
        return;
    if (IsRotated()) {
        m_driver->clippoly(Corners(x, y, width, height));
        return;
    }
    if (IsTransformed())
        Transform(x, y);
    m_driver->cliprect(x, y, width, height);
}

void TPRTRenderer::SaveState()
{
    if (m_driver)
        m_driver->savestate();
}

void TPRTRenderer::RestoreState()
{
    // Undoing SaveState and dropping a clip path are the same driver call.
    if (m_driver)
        m_driver->removeclippath();
}

void TPRTRenderer::SetClipPath(const TPathCommandList& path, const TDrawState& state)
{
    // The path goes out in its own coordinates; m_transform is not applied here, nor in DrawPath.
    if (m_driver)
        m_driver->makeclippath(path, state);
}

void TPRTRenderer::ApplyClip(int fillRule)
{
    if (m_driver)
        m_driver->applyclippath(fillRule);
}

void TPRTRenderer::SetMatrix(double a, double b, double c, double d, double e, double f)
{
    if (m_driver)
        m_driver->settransform(a, b, c, d, e, f);
}

void TPRTRenderer::DrawImage(int x, int y, int width, int height, const std::string& partition,
                             const std::string& language, const std::string& fileName, int compression, int quality)
{
    // The position is not turned, even between BeginRotation and EndRotation; the same holds for
    // DrawEmbeddedObject.
    if (m_driver)
        m_driver->drawbitmap(x, y, width, height, partition, language, fileName, compression, quality);
}

void TPRTRenderer::DrawEmbeddedObject(int x, int y, int width, int height, const std::string& name)
{
    if (m_driver)
        m_driver->drawexternalobject(x, y, width, height, name);
}

void TPRTRenderer::SetTextColorCode(std::string_view code)
{
    if (!m_driver || code.empty())
        return;
    // Empty, short and "K" codes send nothing, so the driver keeps its earlier colour. The casts
    // matter because char may be signed, and a byte above 127 could otherwise arrive as a negative
    // number.
    if (code[0] == 'R' && code.size() >= 4)
        m_driver->setfontcolor(static_cast<uint8_t>(code[1]), static_cast<uint8_t>(code[2]),
                               static_cast<uint8_t>(code[3]));
    else if (code[0] == 'G' && code.size() >= 2)
        m_driver->setfontcolorgray(static_cast<uint8_t>(code[1]));
}

void TPRTRenderer::SetLineColorCode(std::string_view code)
{
    if (!m_driver || code.empty())
        return;
    if (code[0] == 'R' && code.size() >= 4)
        m_driver->setstrokecolor(static_cast<uint8_t>(code[1]), static_cast<uint8_t>(code[2]),
                                 static_cast<uint8_t>(code[3]));
    else if (code[0] == 'G' && code.size() >= 2)
        m_driver->setstrokecolorgray(static_cast<uint8_t>(code[1]));
}

void TPRTRenderer::SetFillColorCode(std::string_view code)
{
    if (!m_driver || code.empty())
        return;
    if (code[0] == 'R' && code.size() >= 4)
        m_driver->setfillcolor(static_cast<uint8_t>(code[1]), static_cast<uint8_t>(code[2]),
                               static_cast<uint8_t>(code[3]));
    else if (code[0] == 'G' && code.size() >= 2)
        m_driver->setfillcolorgray(static_cast<uint8_t>(code[1]));
}

void TPRTRenderer::DrawPath(const TPathCommandList& path, const TDrawState& state, const TSVGGradient* fillGradient)
{
    if (!m_driver)
        return;
    // Colours must reach the driver before drawpath. A paint that is no full "R" or "G" code
    // leaves the colour set by an earlier call.
    SetLineColorCode(state.strokePaint);
    if (fillGradient)
        m_driver->setfillgradient(*fillGradient, state);
    else
        SetFillColorCode(state.fillPaint);
    m_driver->drawpath(path, state);
}

void TPRTRenderer::DrawLeader(int x, int y, int width, int height, int pattern, int side)
{
    if (!m_driver)
        return;
    char16_t character;
    switch (pattern) {
    case 3: character = u'\u2022'; break;
    case 4: character = u'.'; break;
    case 5: character = u'#'; break;
    case 7: character = u'*'; break;
    // The negative height makes the bar grow upwards: with height 10000 it starts 1500 above y and
    // ends 4500 above it. Font and side play no part.
    case 6: FillRect(x, add(y, -truncate_to_int(height * 0.15)), width, truncate_to_int(-height * 0.3)); return;
    default: return;
    }
    const int charWidth = TextWidth(uwstring(1, character));
    // Guards the division below, for instance when the character has no width in the selected
    // font.
    if (charWidth <= 0)
        return;
    // Only whole characters are drawn: a width of 10000 with characters of 2780 gives 3. A
    // negative width gives a count of 0 or less and draws nothing.
    const int64_t count = std::min<int64_t>(width / charWidth, kMaxLeaderCharacters);
    if (count <= 0)
        return;
    // Flush right puts the unused rest in front: in that example 3 characters take 8340, so the
    // text starts 1660 after x. Any side other than 1 is flush left.
    const int start = side == 1 ? clamp_to_int(static_cast<int64_t>(x) + width - count * charWidth) : x;
    DrawText(start, y, uwstring(static_cast<int>(count), character));
}

void TPRTRenderer::DrawFillMark(int x, int y, int width, int height, int pattern)
{
    if (!m_driver)
        return;
    // Black stays the driver's line colour afterwards, and is set even for a pattern that draws
    // nothing, so callers set their own colour again.
    m_driver->setstrokecolorgray(0);
    const int right = add(x, width), bottom = add(y, height);
    // Top edge, falling diagonal and bottom edge. DrawLine applies the transform, so the mark
    // turns with its area.
    if (pattern == 8) {
        DrawLine(x, y, right, y, 1000);
        DrawLine(right, y, x, bottom, 1000);
        DrawLine(x, bottom, right, bottom, 1000);
    } else if (pattern == 9) {
        DrawLine(x, y, right, bottom, 1000);
        DrawLine(x, bottom, right, y, 1000);
    }
}

// ---------------------------------------------------------------------------
// Rotation

void TPRTRenderer::BeginRotation(int x, int y, int degrees)
{
    // Saved even for 0 degrees, so each EndRotation finds its own entry.
    m_savedTransforms.push_back(m_transform);
    TAffineMatrix turn;
    // Moves the pivot to the origin, turns, and moves back, which leaves the pivot itself in
    // place: (1000, 2000) goes to (0, 0) and returns to (1000, 2000).
    turn.Translate(-static_cast<double>(x), -static_cast<double>(y));
    turn.Multiply(rotation_matrix(degrees));
    turn.Translate(static_cast<double>(x), static_cast<double>(y));
    // The inner rotation first, then whatever the enclosing areas turn.
    turn.Multiply(m_transform);
    m_transform = turn;
}

void TPRTRenderer::EndRotation()
{
    // An EndRotation without a partner falls back to the identity, since back() on an empty vector
    // is undefined.
    if (m_savedTransforms.empty()) {
        m_transform.Reset();
        return;
    }
    // Restores the saved copy instead of turning back by the opposite angle, so no rounding error
    // builds up over many rotations.
    m_transform = m_savedTransforms.back();
    m_savedTransforms.pop_back();
}
