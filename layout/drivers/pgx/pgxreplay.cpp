/*
 * Plays PGX text onto an output driver. Each line is parsed into one reused record, and a switch
 * on the record's type turns it into driver calls. Path records instead gather in a draw path or a
 * clip path until a later record hands the whole path to the driver. The driver has to be set
 * before the first record, since records without one are dropped, and the replay closes with
 * enddocument. The free functions filter the property keys and image names that the text may pass
 * on, and turn gradient colours into paints.
 */
#include "drivers/pgx/pgxreplay.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "core/strutil.h"
#include "drivers/pgx/pgxparser.h"

namespace {

bool starts_nocase(std::string_view text, std::string_view prefix)
{
    // The length test comes first, so a text shorter than the prefix fails instead of being
    // compared in part.
    return text.size() >= prefix.size() && compare_text_nocase(text.substr(0, prefix.size()), prefix) == 0;
}

// Pairs of hexadecimal digits to bytes; false unless every digit is one.
bool hex_bytes(std::string_view digits, std::string& out)
{
    if (digits.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        const int hi = hex_digit_value(digits[i]), lo = hex_digit_value(digits[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // Bytes are appended as they are read, so "12GG" leaves one byte in out although the
        // result is false. Callers drop the buffer then.
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// A paint is the letter R and three raw bytes, which may be zero, so it must be handled by its
// length and not as a C string. It is set only on success.
bool parse_rgb(std::string_view text, std::string& paint)
{
    std::string bytes;
    if (!text.empty() && text[0] == '#') {
        std::string_view digits = text.substr(1);
        if (digits.size() == 3) {
            // Each digit of the short form is doubled: "#18F" is read as "1188FF".
            const std::string doubled{digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
            if (!hex_bytes(doubled, bytes))
                return false;
        } else if (digits.size() != 6 || !hex_bytes(digits, bytes)) {
            return false;
        }
        paint = "R" + bytes;
        return true;
    }
    if (starts_nocase(text, "rgb(") && text.back() == ')') {
        // Five characters go: the four of "rgb(" and the closing bracket. "rgb(1,2,3)" leaves
        // "1,2,3".
        std::string_view inner = text.substr(4, text.size() - 5);
        int values[3];
        for (int k = 0; k < 3; ++k) {
            // The first two numbers need a comma after them; the third takes all that is left.
            const size_t comma = k < 2 ? inner.find(',') : inner.size();
            if (comma == std::string_view::npos)
                return false;
            // The default of -1 lets the range test below also turn away a text that is no number.
            const int v = str_to_int_def(trim(std::string(inner.substr(0, comma))), -1);
            if (v < 0 || v > 255)
                return false;
            values[k] = v;
            inner = k < 2 ? inner.substr(comma + 1) : std::string_view();
        }
        paint = {'R', static_cast<char>(values[0]), static_cast<char>(values[1]), static_cast<char>(values[2])};
        return true;
    }
    static const struct {
        const char* name;
        unsigned char r, g, b;
    } kNames[] = {
        {"black", 0, 0, 0},        {"white", 255, 255, 255}, {"red", 255, 0, 0},      {"green", 0, 128, 0},
        {"blue", 0, 0, 255},       {"yellow", 255, 255, 0},  {"gray", 128, 128, 128}, {"grey", 128, 128, 128},
        {"silver", 192, 192, 192}, {"maroon", 128, 0, 0},    {"navy", 0, 0, 128},     {"lime", 0, 255, 0},
    };
    for (const auto& entry : kNames)
        if (compare_text_nocase(text, entry.name) == 0) {
            paint = {'R', static_cast<char>(entry.r), static_cast<char>(entry.g), static_cast<char>(entry.b)};
            return true;
        }
    return false;
}

}  // namespace

bool pgx_replay_property_allowed(std::string_view key)
{
    static const char* const kExact[] = {"XMP_METADATA", "PDFA", "PAPERBIN", "NEXTPAPERBIN"};
    for (const char* allowed : kExact)
        if (compare_text_nocase(key, allowed) == 0)
            return true;
    // The two families match by their start, so whatever follows the prefix is accepted.
    return starts_nocase(key, "PDF_INFO_") || starts_nocase(key, "PDF_ROOTINFO_");
}

std::string pgx_replay_image_name(std::string_view name)
{
    // A picture the host delivers ("EXT:" and the host's own name for it) is
    // never read as a file here: the host's image-data resolver looks it up
    // and keeps it inside the host's folders. Cut down to its file name it
    // would be looked for among the partition's pictures and not be found.
    if (name.size() > 4 && compare_prefix_nocase(name, "EXT:", 4) == 0 && name.find('\0') == std::string_view::npos)
        return std::string(name);
    // Both kinds of slash count on every platform: "a/b\c.png" gives "c.png". A name that ends in
    // a slash gives an empty one.
    const size_t cut = name.find_last_of("/\\");
    std::string_view file = cut == std::string_view::npos ? name : name.substr(cut + 1);
    // A zero byte is refused because a C file function would end the name there and open another
    // file than the one checked.
    if (file == "." || file == ".." || file.find('\0') != std::string_view::npos)
        return std::string();
    return std::string(file);
}

std::string pgx_color_to_paint(std::string_view colour)
{
    if (starts_nocase(colour, "GRAY")) {
        int percent = str_to_int_def(std::string(colour.substr(4)), 0);
        percent = std::clamp(percent, 0, 100);
        // The percentage is turned round, as 0 gives the byte 255 and 100 gives 0. For "GRAY25",
        // 25 * 255 / 100 is 63 in whole numbers, so the byte is 192. The clamp above keeps the
        // result within a byte.
        return {'G', static_cast<char>(255 - percent * 255 / 100)};
    }
    std::string paint;
    if (parse_rgb(colour, paint))
        return paint;
    // Eight hexadecimal digits after the percent sign become the letter K and four bytes.
    // Characters after the ninth are ignored.
    if (colour.size() >= 9 && colour[0] == '%') {
        std::string bytes;
        if (hex_bytes(colour.substr(1, 8), bytes))
            return "K" + bytes;
    }
    return std::string();
}

void replay_pgx_text(std::string_view text, TPRTOutputDriver* driver, bool documentStarted, std::ostream* messages)
{
    TPgxRenderer renderer;
    if (messages)
        renderer.SetMessageStream(messages);
    renderer.SetDriver(driver, documentStarted);
    // Each line is played as it is read, all of them through one record.
    TPgxParser parser;
    // The type 0 is only a start value; reading a line resets the record and sets the real type.
    TPgxRecord record(0);
    pgx_for_each_line(text, [&](std::string_view line) {
        // Lines whose mnemonic is not read are passed over without a message.
        if (parser.ParseLineInto(line, record))
            renderer.ReplayRecord(record);
    });
    renderer.EndReplay();
}

TPgxRenderer::TPgxRenderer() : m_messages(&std::cerr) {}

TPgxRenderer::~TPgxRenderer()
{
    // The renderer owns the path commands, and a text may end before a started path was used up.
    free_path_commands(m_drawPath);
    free_path_commands(m_clipPath);
}

void TPgxRenderer::SetDriver(TPRTOutputDriver* driver, bool documentStarted)
{
    m_driver = driver;
    m_documentStarted = documentStarted;
}

void TPgxRenderer::ReplayRecord(const TPgxRecord& record)
{
    // Play and PlayGradient use the driver without a test of their own, so this check has to stay
    // in front of them.
    if (m_driver)
        Play(record);
}

void TPgxRenderer::EndReplay()
{
    if (m_driver)
        m_driver->enddocument();
}

void TPgxRenderer::DrawRotatedText(int x, int y, int angle, const uwstring& text)
{
    if (m_driver)
        m_driver->drawrtext(x, y, angle, text);
}

void TPgxRenderer::DrawRotatedComplexText(int x, int y, int direction, int angle, const uwstring& text)
{
    if (m_driver)
        m_driver->drawrcomplextext(x, y, direction, angle, text);
}

const uwstring& TPgxRenderer::Text(const TPgxRecord& record, int index)
{
    // One buffer for every text of the replay: a driver takes what it
    // keeps of a text before the next record is played.
    m_text.remove();
    // The reference returned is to the shared buffer, so the next call changes the text an earlier
    // caller still holds.
    m_text.AssignNative(record.GetText(index));
    return m_text;
}

void TPgxRenderer::BuildPoints(const TPgxRecord& record, TPRTPointList& points) const
{
    // The claimed count is held to the pairs really present. A record of a count, three points and
    // a width has 8 arguments, and (8 - 1) / 2 is 3, so the width is not taken for a point. A
    // negative count adds none.
    const int count = std::min(record.GetInt(0), (record.ArgCount() - 1) / 2);
    for (int i = 0; i < count; ++i) {
        TPRTPoint p;
        p.x = record.GetInt(2 * i + 1);
        p.y = record.GetInt(2 * i + 2);
        points.Add(p);
    }
}

void TPgxRenderer::PlayGradient(const TPgxRecord& record, bool radial)
{
    // Units and spread come first, then four coordinates for a linear gradient or five for a
    // radial one, so the stop count is at index 6 or 7 and its pairs follow.
    const int countAt = radial ? 7 : 6;
    // Two stops of a linear gradient make 11 arguments, and (11 - 6 - 1) / 2 is 2. A larger claim
    // is cut to that, so no stop is made up from missing arguments.
    const int count = std::min(record.GetInt(countAt), (record.ArgCount() - countAt - 1) / 2);
    std::unique_ptr<TSVGGradient> gradient;
    if (radial) {
        auto g = std::make_unique<TSVGRadialGradient>();
        // Coordinates arrive as whole thousandths: 500 means 0.5.
        g->cx = record.GetInt(2) / 1000.0;
        g->cy = record.GetInt(3) / 1000.0;
        g->r = record.GetInt(4) / 1000.0;
        g->fx = record.GetInt(5) / 1000.0;
        g->fy = record.GetInt(6) / 1000.0;
        gradient = std::move(g);
    } else {
        auto g = std::make_unique<TSVGLinearGradient>();
        g->x1 = record.GetInt(2) / 1000.0;
        g->y1 = record.GetInt(3) / 1000.0;
        g->x2 = record.GetInt(4) / 1000.0;
        g->y2 = record.GetInt(5) / 1000.0;
        gradient = std::move(g);
    }
    gradient->units = record.GetInt(0);
    gradient->spread = record.GetInt(1);
    for (int k = 0; k < count; ++k) {
        TSVGStop stop;
        // Offsets are in hundredths, unlike the coordinates: 50 means 0.5.
        stop.offset = record.GetInt(countAt + 1 + 2 * k) / 100.0;
        // The first two digits are the opacity; the replay paints opaque.
        const std::string colour = record.GetString(countAt + 2 + 2 * k);
        std::string hex(1, '#');
        if (colour.size() > 2)
            hex.append(colour, 2, std::string::npos);
        // "FF336699" has become "#336699" here. A colour of two characters or fewer leaves a lone
        // "#", which gives the empty paint; the stop is still added.
        stop.paint = pgx_color_to_paint(hex);
        stop.opacity = 1.0;
        gradient->stops.push_back(stop);
    }
    // A fresh state is passed, not m_drawState, so the settings of the last painted path do not
    // reach the gradient. The gradient itself is gone when this method returns.
    const TDrawState state;
    m_driver->setfillgradient(*gradient, state);
}

void TPgxRenderer::Play(const TPgxRecord& r)
{
    TPRTOutputDriver& d = *m_driver;
    // Path coordinates are written in thousandths, so 12500 becomes 12.5. Other records pass their
    // whole numbers on unscaled.
    auto point = [&](int index) { return r.GetInt(index) / 1000.0; };
    switch (r.GetType()) {
    case 1:
        // The document was started when its driver was made; a DS in the
        // text must not start it a second time.
        if (!m_documentStarted) {
            d.startdocument();
            m_documentStarted = true;
        }
        break;
    case 2: d.enddocument(); break;
    case 3: d.setpageformat(r.GetInt(0), r.GetInt(1)); break;
    case 4: d.newpage(); break;
    case 5: d.endpage(); break;
    case 6: d.setpage(r.GetInt(0)); break;
    case 7:
    case 8: {
        // A sixth argument holds the size with its fraction and wins over the whole number at
        // index 3. ArgCount has to decide, as GetDouble gives 0.0 for a missing argument.
        const double size = r.ArgCount() >= 6 ? r.GetDouble(5) : static_cast<double>(r.GetInt(3));
        if (r.GetType() == 7)
            d.setfont(r.GetString(0), r.GetInt(2), r.GetBool(1), size, r.GetString(4));
        else
            d.setcurrentfont(r.GetString(0), r.GetInt(2), r.GetBool(1), size, r.GetString(4));
        break;
    }
    // Known types without a driver call have their own empty case, which keeps them from being
    // reported as not handled.
    case 9: break;
    case 10: d.drawtext(r.GetInt(0), r.GetInt(1), Text(r, 2)); break;
    case 11: DrawRotatedText(r.GetInt(0), r.GetInt(1), r.GetInt(2), Text(r, 3)); break;
    case 12: d.drawline(r.GetInt(0), r.GetInt(1), r.GetInt(2), r.GetInt(3), r.GetInt(4)); break;
    case 13: d.drawrect(r.GetInt(0), r.GetInt(1), r.GetInt(2), r.GetInt(3), r.GetInt(4)); break;
    case 14: d.fillrect(r.GetInt(0), r.GetInt(1), r.GetInt(2), r.GetInt(3)); break;
    case 15:
        // A zero in either of the last two numbers lifts the clip instead of setting an empty one.
        if (r.GetInt(2) != 0 && r.GetInt(3) != 0)
            d.cliprect(r.GetInt(0), r.GetInt(1), r.GetInt(2), r.GetInt(3));
        else
            d.resetclip();
        break;
    case 16: d.setfillcolor(r.GetByte(0), r.GetByte(1), r.GetByte(2)); break;
    case 17: d.setfillcolorgray(r.GetByte(0)); break;
    case 18: d.setfontcolor(r.GetByte(0), r.GetByte(1), r.GetByte(2)); break;
    case 19: d.setfontcolorgray(r.GetByte(0)); break;
    case 20: d.setstrokecolor(r.GetByte(0), r.GetByte(1), r.GetByte(2)); break;
    case 21: d.setstrokecolorgray(r.GetByte(0)); break;
    case 22: break;
    case 23: {
        // Names from PGX never reach outside the image folders.
        const std::string file = pgx_replay_image_name(r.GetString(8));
        // Only the name at index 8 decides whether the bitmap is drawn; the other two may be
        // passed on empty.
        if (!file.empty())
            d.drawbitmap(r.GetInt(0), r.GetInt(1), r.GetInt(2), r.GetInt(3), pgx_replay_image_name(r.GetString(6)),
                         pgx_replay_image_name(r.GetString(7)), file, r.GetInt(4), r.GetInt(5));
        break;
    }
    case 24: d.setdrawmode(r.GetBool(0)); break;
    case 25:
    case 26:
    case 27: {
        TPRTPointList points;
        BuildPoints(r, points);
        // The width stands behind the last point, so its index comes from the points really read:
        // three points put it at 7.
        if (r.GetType() == 25)
            d.drawpoly(points, r.GetInt(2 * points.Count() + 1));
        else if (r.GetType() == 26)
            d.fillpoly(points);
        else
            d.clippoly(points);
        break;
    }
    case 28: d.setprintignore(r.GetBool(0)); break;
    case 29: d.setvarcolor(r.GetBool(0)); break;
    case 30:
        // A key that is not allowed is dropped without a message.
        if (pgx_replay_property_allowed(r.GetString(0)))
            d.setproperty(r.GetString(0), r.GetString(1));
        break;
    case 31: d.drawexternalobject(r.GetInt(0), r.GetInt(1), r.GetInt(2), r.GetInt(3), r.GetString(4)); break;
    case 32: d.setcropheight(r.GetInt(0)); break;
    // This is the one record that empties the draw path. Painting leaves it as it is, so a second
    // paint record would draw the same path again.
    case 33: free_path_commands(m_drawPath); break;
    case 34: path_move_to(m_drawPath, point(0), point(1)); break;
    case 35: path_line_to(m_drawPath, point(0), point(1)); break;
    case 36: path_close(m_drawPath); break;
    case 37: path_curve_to(m_drawPath, point(0), point(1), point(2), point(3), point(4), point(5)); break;
    case 38:
        // The state stays in the member after the call, because a later clip record passes it to
        // makeclippath as well.
        m_drawState.fillOn = r.GetBool(0);
        m_drawState.strokeOn = r.GetBool(1);
        m_drawState.evenOdd = r.GetBool(2);
        m_drawState.lineWidth = r.GetInt(3) / 1000.0;
        m_drawState.lineCap = r.GetInt(4);
        m_drawState.lineJoin = r.GetInt(5);
        // The miter limit is in hundredths while the line width is in thousandths: 400 means 4.0,
        // but a width of 1500 means 1.5.
        m_drawState.miterLimit = r.GetInt(6) / 100.0;
        d.drawpath(m_drawPath, m_drawState);
        break;
    case 39: break;
    case 40: path_move_to(m_clipPath, point(0), point(1)); break;
    case 41: path_line_to(m_clipPath, point(0), point(1)); break;
    case 42: path_close(m_clipPath); break;
    case 43: path_curve_to(m_clipPath, point(0), point(1), point(2), point(3), point(4), point(5)); break;
    case 44:
        // The state is saved before the clip is applied, so what is saved does not yet include
        // this clip.
        d.savestate();
        d.makeclippath(m_clipPath, m_drawState);
        d.applyclippath(r.GetBool(0) ? 1 : 0);
        // Type 39 does nothing here, so without this the next clip path would be added to the end
        // of the old one.
        free_path_commands(m_clipPath);
        break;
    case 45: d.removeclippath(); break;
    case 46: PlayGradient(r, false); break;
    case 47: PlayGradient(r, true); break;
    case 48: {
        // This has to be a copy: both calls of Text fill the same buffer, and a reference would
        // show the second text twice.
        const uwstring first = Text(r, 1);
        d.setmetainfo(r.GetString(0), first, Text(r, 2));
        break;
    }
    case 49: d.startsvgpath(r.GetInt(0), r.GetInt(1), r.GetString(2)); break;
    case 50: d.endsvgpath(); break;
    case 51: d.startsvggroup(r.GetInt(0), r.GetString(1)); break;
    case 52: d.endsvggroup(); break;
    case 53: d.drawcomplextext(r.GetInt(0), r.GetInt(1), r.GetInt(2), Text(r, 3)); break;
    case 54: DrawRotatedComplexText(r.GetInt(0), r.GetInt(1), r.GetInt(2), r.GetInt(3), Text(r, 4)); break;
    case 55: d.setcontexttext(r.GetBool(0), Text(r, 1)); break;
    case 56:
        d.settransform(r.GetDouble(0), r.GetDouble(1), r.GetDouble(2), r.GetDouble(3), r.GetDouble(4), r.GetDouble(5));
        break;
    default:
        // A null stream set by SetMessageStream silences the message, and the replay goes on
        // either way.
        if (m_messages)
            *m_messages << "PGX record of type " << r.GetType() << " not handled.\n";
        break;
    }
}
