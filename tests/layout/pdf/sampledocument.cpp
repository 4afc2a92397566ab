/*
 * Draws the three-page sample through the abstract driver interface and lists the text lines a
 * reader should find in the result. Each page function begins its page and sets its own format,
 * font and colours, while the public function ends the page after it. One table of font rows feeds
 * both the drawing and the list of expected texts, so a changed row stays in step on both sides.
 * Plain drawing calls take thousandths of a point, but path commands take whole points.
 */
#include "sampledocument.h"

#include <cmath>

namespace {

// Thousandths of a point: 595275 is 595.275 points, or 210 mm.
constexpr int kA4Width = 595275;
constexpr int kA4Height = 841889;
constexpr int kMargin = 56693;  // 20 mm

struct FontRow {
    const char* family;
    int weight;
    bool italic;
    const char* text;  // UTF-8
};

// The texts include accented letters and the euro sign, which Cp1252 encodes above ASCII, and
// parentheses, which delimit strings in PDF and need care in the writer. In the last two rows the
// letters merely select glyphs of a symbol font, so they do not read back as typed.
const FontRow kFontRows[] = {
    {"Helvetica", 400, false, "Helvetica: Table 1 seats Anna, Jörg and Zoë"},
    {"Helvetica", 700, false, "Helvetica bold: Table 2 costs 45 €"},
    {"Helvetica", 400, true, "Helvetica oblique: dance floor (centre)"},
    {"Helvetica", 700, true, "Helvetica bold oblique: Straße 7"},
    {"Times", 400, false, "Times: Welcome to the gala dinner"},
    {"Times", 700, false, "Times bold: Menu & drinks"},
    {"Times", 400, true, "Times italic: Bride's family"},
    {"Times", 700, true, "Times bold italic: Groom's friends"},
    {"Courier", 400, false, "Courier: 12 guests, 3 tables"},
    {"Courier", 700, false, "Courier bold: seat 04-11"},
    {"Courier", 400, true, "Courier oblique: [reserved]"},
    {"Courier", 700, true, "Courier bold oblique: {empty}"},
    {"Symbol", 400, false, "abgdpSW"},
    {"ZapfDingbats", 400, false, "3456nH"},
};

uwstring utf16(const char* utf8)
{
    uwstring text;
    text.AssignNative(utf8);
    return text;
}

TPRTPointList points(std::initializer_list<TPRTPoint> list)
{
    TPRTPointList result;
    for (const TPRTPoint& p : list)
        result.Add(p);
    return result;
}

// Releases the commands when the enclosing block ends, so a path must be drawn or used as a clip
// inside the block that built it.
struct Path {
    ~Path() { free_path_commands(commands); }
    TPathCommandList commands;
};

// A circle of four Bezier arcs around (cx, cy), points.
void circle(TPathCommandList& path, double cx, double cy, double r)
{
    // 0.5523 times the radius is the usual handle length for a quarter circle. With r = 55 it is
    // about 30.4, so the first arc around (330, 450) runs from (385, 450) to (330, 505) with
    // handles at (385, 480.4) and (360.4, 505).
    const double k = 0.5523 * r;
    path_move_to(path, cx + r, cy);
    path_curve_to(path, cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    path_curve_to(path, cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    path_curve_to(path, cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    path_curve_to(path, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    path_close(path);
}

void text_page(TPRTOutputDriver& d)
{
    d.newpage();
    d.setpageformat(kA4Width, kA4Height);
    d.setfontcolorgray(0);
    d.setfont("Helvetica", 700, false, 18, "Cp1252");
    d.drawtext(kMargin, 70000, utf16("Seating plan of the gala dinner"));
    // Fourteen rows of 24000 bring y from 110000 to 446000. The coloured texts follow at 456000
    // and the shapes start at 486000, so adding a font row moves everything below it.
    int y = 110000;
    for (const FontRow& row : kFontRows) {
        d.setfont(row.family, row.weight, row.italic, 13, "Cp1252");
        d.drawtext(kMargin, y, utf16(row.text));
        y += 24000;
    }
    // Coloured text.
    d.setfont("Helvetica", 400, false, 14, "Cp1252");
    d.setfontcolor(200, 0, 0);
    d.drawtext(kMargin, y + 10000, utf16("Red: cancelled guests"));
    d.setfontcolor(0, 120, 0);
    d.drawtext(300000, y + 10000, utf16("Green: confirmed"));
    d.setfontcolorgray(0);

    // Lines and rectangles.
    y += 40000;
    d.setstrokecolor(0, 0, 200);
    // Five slanted lines, 12 points apart, with widths growing from 0.5 to 4.5 points.
    for (int i = 0; i < 5; ++i)
        d.drawline(kMargin, y + i * 12000, 300000, y + i * 12000 + 30000, 500 + i * 1000);
    d.setstrokecolorgray(0);
    d.drawrect(340000, y, 180000, 90000, 2000);
    d.setfillcolorgray(200);
    // This box and the next lie inside the frame drawn before them, which spans 340000 to 520000
    // across.
    d.fillrect(350000, y + 10000, 70000, 70000);
    d.setfillcolor(255, 160, 0);
    d.fillrect(430000, y + 10000, 80000, 70000);
    d.setstrokecolor(200, 0, 0);
    d.drawline(340000, y + 100000, 520000, y + 100000, 3000);
}

void graphics_page(TPRTOutputDriver& d)
{
    d.newpage();
    d.setpageformat(kA4Height, kA4Width);  // landscape
    d.setfont("Times", 700, false, 20, "Cp1252");
    d.setfontcolorgray(0);
    d.drawtext(kMargin, 60000, utf16("Landscape: shapes, clips and transforms"));

    // Polygons.
    d.setfillcolor(0, 160, 0);
    d.fillpoly(points({{60000, 100000}, {200000, 100000}, {130000, 220000}}));
    d.setstrokecolor(0, 0, 220);
    d.drawpoly(points({{250000, 130000}, {310000, 90000}, {370000, 130000}, {350000, 210000}, {270000, 210000}}), 3000);

    // Paths: a filled and stroked curve shape, a star with both fill rules.
    {
        Path p;
        path_move_to(p.commands, 420, 100);
        path_curve_to(p.commands, 480, 60, 560, 140, 620, 100);
        path_line_to(p.commands, 620, 200);
        path_curve_to(p.commands, 560, 240, 480, 160, 420, 200);
        path_close(p.commands);
        TDrawState s;
        s.fillOn = true;
        s.strokeOn = true;
        // The length is given because a colour byte may be zero: without it, the stroke paint
        // below would end after its second byte. The first letter goes with the number of bytes
        // after it, three for R and one for G.
        s.fillPaint = std::string("R\x40\x80\xFF", 4);
        s.strokePaint = std::string("R\x80\x00\x00", 4);
        s.lineWidth = 3;
        s.lineJoin = 1;
        // The same colours as in the paint strings of s, set through the driver as well; change
        // both together.
        d.setfillcolor(0x40, 0x80, 0xFF);
        d.setstrokecolor(0x80, 0, 0);
        d.drawpath(p.commands, s);
    }
    // Corners 144 degrees apart make the edges cross, and the outline winds twice around the
    // middle. The nonzero rule therefore fills the central pentagon of the first star, and
    // even-odd leaves it open in the second.
    for (int evenOdd = 0; evenOdd < 2; ++evenOdd) {
        Path p;
        const double cx = 90 + evenOdd * 150, cy = 320, r = 60;
        for (int i = 0; i < 5; ++i) {
            const double a = (-90 + i * 144) * 3.14159265358979 / 180;
            if (i == 0)
                path_move_to(p.commands, cx + r * std::cos(a), cy + r * std::sin(a));
            else
                path_line_to(p.commands, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        path_close(p.commands);
        TDrawState s;
        s.evenOdd = evenOdd == 1;
        s.fillPaint = std::string("G\x60", 2);
        d.setfillcolorgray(0x60);
        d.drawpath(p.commands, s);
    }
    // A square under a rotating and scaling matrix, stroked only.
    {
        Path p;
        path_move_to(p.commands, 0, 0);
        path_line_to(p.commands, 40, 0);
        path_line_to(p.commands, 40, 40);
        path_line_to(p.commands, 0, 40);
        path_close(p.commands);
        TDrawState s;
        const double a = 30 * 3.14159265358979 / 180;
        // Rotation by 30 degrees combined with a factor of 1.5, then a move to (450, 280). The
        // corner (40, 0) lands at about (502, 310).
        s.matrix.Set(1.5 * std::cos(a), 1.5 * std::sin(a), -1.5 * std::sin(a), 1.5 * std::cos(a), 450, 280);
        // The factor is also stored on its own and must agree with the one built into the matrix
        // entries.
        s.matrix.scale = 1.5;
        s.fillOn = false;
        s.strokeOn = true;
        s.strokePaint = std::string("R\x00\x90\x90", 4);
        s.lineWidth = 2;
        s.lineCap = 1;
        d.setstrokecolor(0, 0x90, 0x90);
        d.drawpath(p.commands, s);
    }

    // Rectangle clip: a large bar cut to a window.
    d.cliprect(560000, 250000, 120000, 60000);
    d.setfillcolor(220, 40, 40);
    // The bar reaches beyond the window on all four sides, so a clip that is lost or misplaced
    // shows up in the rendering.
    d.fillrect(500000, 200000, 300000, 200000);
    // Must come before the frame below: its line is centred on the clip edge, and its outer half
    // would be cut away.
    d.resetclip();
    d.setstrokecolorgray(0);
    d.drawrect(560000, 250000, 120000, 60000, 500);

    // Polygon clip: a diamond out of a striped area.
    d.clippoly(points({{120000, 400000}, {200000, 440000}, {120000, 520000}, {40000, 440000}}));
    // Eight stripes of 15000 cover exactly the 120000 height of the diamond, from 400000 to
    // 520000.
    for (int i = 0; i < 8; ++i) {
        d.setfillcolorgray(i % 2 ? 40 : 180);
        d.fillrect(40000, 400000 + i * 15000, 160000, 15000);
    }
    d.resetclip();

    // Path clip: a circle through which text and a gradient of bars show.
    {
        Path p;
        circle(p.commands, 330, 450, 55);
        TDrawState s;
        d.savestate();
        d.makeclippath(p.commands, s);
        // From here to removeclippath the drawing shows through the circle alone.
        d.applyclippath(0);
        // Eleven bars cover 270000 to 391000, a little more than the circle, which spans 275 to
        // 385 points. At i = 10 the colour is (200, 100, 55), so the components stay within a
        // byte.
        for (int i = 0; i < 11; ++i) {
            d.setfillcolor(20 * i, 100, 255 - 20 * i);
            d.fillrect(270000 + i * 11000, 390000, 11000, 120000);
        }
        d.setfont("Courier", 700, false, 16, "Cp1252");
        d.setfontcolorgray(255);
        d.drawtext(285000, 455000, utf16("CLIPPED"));
        d.removeclippath();
    }

    // Rotated texts.
    d.setfont("Helvetica", 400, false, 14, "Cp1252");
    d.setfontcolor(0, 0, 160);
    d.drawrtext(480000, 540000, 30, utf16("Rotated by 30 degrees"));
    d.drawrtext(790000, 560000, 90, utf16("Rotated by 90"));
}

void closing_page(TPRTOutputDriver& d)
{
    d.newpage();
    d.setpageformat(kA4Width, kA4Height);
    d.setfont("Times", 400, false, 12, "Cp1252");
    d.setfontcolorgray(0);
    int y = 80000;
    // Integer division seats four guests to a table: guests 1 to 4 give 1, guest 5 gives 8 / 4 =
    // 2, and guest 20 gives 23 / 4 = 5. sample_document_texts expects that last line word for
    // word.
    for (int i = 1; i <= 20; ++i) {
        d.drawtext(kMargin, y,
                   utf16(("Guest " + std::to_string(i) + " sits at table " + std::to_string((i + 3) / 4)).c_str()));
        y += 16000;
    }
    d.setstrokecolorgray(128);
    d.drawline(kMargin, y, kA4Width - kMargin, y, 1000);
    d.setfillcolor(0, 0, 0);
    d.fillrect(kMargin, y + 20000, 20000, 20000);
}

}  // namespace

void draw_sample_document(TPRTOutputDriver& driver)
{
    text_page(driver);
    driver.endpage();
    graphics_page(driver);
    driver.endpage();
    closing_page(driver);
    driver.endpage();
}

std::vector<std::string> sample_document_texts()
{
    // These repeat strings drawn in the page functions and must be changed along with them. The
    // rotated and clipped texts are not listed.
    std::vector<std::string> texts = {"Seating plan of the gala dinner", "Red: cancelled guests",
                                      "Landscape: shapes, clips and transforms", "Guest 20 sits at table 5"};
    // Leaves out the two symbol fonts, whose text does not come back as the letters in the table.
    for (const FontRow& row : kFontRows)
        if (std::string(row.family) != "Symbol" && std::string(row.family) != "ZapfDingbats")
            texts.push_back(row.text);
    return texts;
}
