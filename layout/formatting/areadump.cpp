/*
 * Writes an area tree as text by a depth-first walk that appends to one shared string, so a
 * parent's line comes before those of its children. dump_area_tree takes care of a null root; dump
 * then writes the fields common to all areas, switches on the kind for what the concrete type
 * adds, and recurses. The small helpers turn colours, sides, fonts and texts into single tokens
 * without line breaks of their own making. Many fields appear just when they differ from their
 * usual value, which keeps lines short but makes absence meaningful.
 */
#include "formatting/areadump.h"

#include <cstdio>

#include "formatting/area.h"

namespace {

// %g drops trailing zeros and keeps six significant digits, so 10.0 gives "10" and 10.5 gives
// "10.5", where std::to_string would give "10.000000".
std::string number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The first character stays readable and the bytes after it become hex: 'R' with the bytes 255, 0,
// 128 gives "R:FF0080". An empty code gives "-".
std::string color_text(const std::string& code)
{
    if (code.empty())
        return "-";
    std::string text(1, code[0]);
    text += ':';
    char hex[4];
    for (size_t i = 1; i < code.size(); ++i) {
        // The cast matters where char is signed: a byte of 0xFF would otherwise be widened to a
        // negative int and print as a run of Fs instead of "FF".
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(code[i]));
        text += hex;
    }
    return text;
}

std::string sides(const TPRTSides& s)
{
    return std::to_string(s.left) + "," + std::to_string(s.top) + "," + std::to_string(s.right) + "," +
        std::to_string(s.bottom);
}

bool any(const TPRTSides& s) { return s.left != 0 || s.top != 0 || s.right != 0 || s.bottom != 0; }

// Escaping byte by byte after the conversion works because the bytes of a multi-byte UTF-8
// character never equal a quote, a backslash or a line feed. A line feed becomes \n so that the
// area stays on one line of the dump.
std::string quoted(const uwstring& text)
{
    std::string bytes;
    text.ToUTF8(bytes);
    std::string out = "\"";
    for (char c : bytes) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Weight 400 and unset styles are left out: plain Courier at 10 gives "Courier/10", the same font
// at weight 700 in italic gives "Courier/10/w700/i".
std::string font_text(const TPRTFontRecord& font)
{
    std::string text = (font.family.empty() ? std::string("-") : font.family) + "/" + number(font.size);
    if (font.weight != 400)
        text += "/w" + std::to_string(font.weight);
    if (font.italic)
        text += "/i";
    if (font.underline)
        text += "/u";
    return text;
}

// area must not be null; dump_area_tree tests the root before the first call.
void dump(const TPRTArea* area, int depth, std::string& out)
{
    // Two blanks per level. depth must not be negative, as the conversion to size_t would ask for
    // a huge string.
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += area_class_name(area);
    line += " x=" + std::to_string(area->x) + " y=" + std::to_string(area->y) + " w=" + std::to_string(area->width) +
        " h=" + std::to_string(area->height);
    if (area->baselineOffset != 0)
        line += " bl=" + std::to_string(area->baselineOffset);
    line += " lines=" + std::to_string(area->lineCount);
    if (any(area->insets))
        line += " in=" + sides(area->insets);
    if (any(area->borderWidths))
        line += " border=" + sides(area->borderWidths);
    if (!area->backgroundColor.empty())
        line += " bg=" + color_text(area->backgroundColor);
    // Zero counts as a fixed height and is written; a negative value means there is none. The
    // minimum height below differs: zero is left out there.
    if (area->fixedHeight >= 0)
        line += " fixed=" + std::to_string(area->fixedHeight);
    if (area->minHeight > 0)
        line += " min=" + std::to_string(area->minHeight);
    if (area->paragraph.alignment != 0)
        line += " align=" + std::to_string(area->paragraph.alignment);
    if (area->paragraph.orientation != 0)
        line += " rot=" + std::to_string(area->paragraph.orientation);
    if (area->protectedFlag)
        line += " protected";
    if (!area->Extras().name.empty())
        line += " name=" + area->Extras().name;
    // The static casts rely on the kind matching the concrete class and nothing checks this at run
    // time, so a class that reuses one of these kinds must derive from the type cast to here.
    switch (area->kind) {
    case areaLine: {
        auto* l = static_cast<const TPRTLineArea*>(area);
        line += " avail=" + std::to_string(l->availableWidth) + " free=" + std::to_string(l->leftFreeSpace) + "/" +
            std::to_string(l->rightFreeSpace);
        if (l->firstLine)
            line += " first";
        if (l->endsWithBreak)
            line += " brk";
        break;
    }
    case areaText: {
        auto* t = static_cast<const TPRTText*>(area);
        line += " " + quoted(t->text) + " " + font_text(t->font);
        if (t->underlineLength != 0)
            line += " ul=" + std::to_string(t->underlineLength);
        break;
    }
    case areaSpace: line += " " + font_text(static_cast<const TPRTSpace*>(area)->font); break;
    case areaDelayedText: line += " " + quoted(static_cast<const TPRTDelayedText*>(area)->keyText); break;
    case areaImage: line += " image=" + static_cast<const TPRTImageArea*>(area)->imageName; break;
    case areaRegion:
        line += " avail=" + std::to_string(static_cast<const TPRTRegionArea*>(area)->availableHeight);
        break;
    case areaInlineTable:
        line += " avail=" + std::to_string(static_cast<const TPRTInlineTableArea*>(area)->availableWidth);
        break;
    case areaListItemBullet: line += " " + quoted(static_cast<const TPRTListItemBulletArea*>(area)->bulletText); break;
    case areaTableCell:
    case areaInlineTableCell:
        if (area->widthMode != 0)
            line += " mode=" + std::to_string(area->widthMode) + "/" + std::to_string(area->relativeWidth);
        break;
    default: break;
    }
    out += line;
    out += '\n';
    for (const TPRTArea* child : area->Children())
        dump(child, depth + 1, out);
}

}  // namespace

// The kind decides the name, except where classes share one: areaPlain and areaParagraph need a
// dynamic_cast to tell the derived classes apart, with the general name as fallback.
std::string area_class_name(const TPRTArea* area)
{
    switch (area->kind) {
    case areaPlain:
        if (dynamic_cast<const TPRTQueueArea*>(area))
            return "Queue";
        if (dynamic_cast<const TPRTPageFormatArea*>(area))
            return "PageFormat";
        return "Area";
    case areaTableRow: return "Row";
    case areaTableCell: return "Cell";
    case areaParagraph: return dynamic_cast<const TPRTListItemParaArea*>(area) ? "ItemParagraph" : "Paragraph";
    case areaField: return "Field";
    case areaSpace: return "Space";
    case areaVertSpace: return "VertSpace";
    case areaAreaArea: return "AreaArea";
    case areaImage: return "Image";
    case areaPage: return "Page";
    case areaRegion: return "Region";
    case areaLine: return "Line";
    case areaText: return "Text";
    case areaGroup: return "Group";
    case areaDelayedLayout: return "Delayed";
    case areaDelayedText: return "DelayedText";
    case areaPageFuncText: return "PageFuncText";
    case areaPageControl: return "PageControl";
    case areaInlineTable: return "InlineTable";
    case areaInlineTableRow: return "InlineRow";
    case areaInlineTableCell: return "InlineCell";
    case areaList: return "List";
    case areaListItem: return "ListItem";
    case areaListItemBullet: return "Bullet";
    case areaInlinePara: return "InlineParagraph";
    case areaSVG: return "SVG";
    // A kind without a case still gets a distinct name made from its number, so the dump goes on.
    default: return "Kind" + std::to_string(area->kind);
    }
}

// A null area gives an empty string, without even a line feed.
std::string dump_area_tree(const TPRTArea* area, int depth)
{
    std::string out;
    if (area != nullptr)
        dump(area, depth, out);
    return out;
}
