// Lower-case, CSS-like style properties of formatting objects: the attribute
// list of a report-markup element applied by ApplyStyle. Each property
// operation reads its names in a fixed order, so a later name overrides an
// earlier one ("margin" then "margin-left"). Absent properties change
// nothing; unreadable lengths give 0 and unknown colours the empty code.
#include <string>

#include "core/containers.h"
#include "core/strutil.h"
#include "fonts/fontconfigxml.h"
#include "formatting/foattr.h"
#include "formatting/foobj.h"
#include "formatting/fosvg.h"
#include "formatting/renderer.h"

namespace {

// One property looked up in a list.
class Property {
public:
    // Presence is kept apart from the value, so a property that is listed with an empty value can
    // be told from one that is not listed. Value() of an absent property is still callable, which
    // ApplyStyle of the text-at object makes use of.
    Property(const TArgStringList& list, const char* propertyName)
    {
        bool found = false;
        m_value = list.GetValue(propertyName, &found);
        m_found = found;
    }
    // Lets callers declare and test a property in one if condition, which limits its name to that
    // branch. Being explicit, it cannot slip into arithmetic or comparisons by accident.
    explicit operator bool() const { return m_found; }
    const std::string& Value() const { return m_value; }

private:
    std::string m_value;
    bool m_found = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// Property operations of the base

void TPRTFOObj::ApplyBorderProperties(const TArgStringList& list)
{
    TPRTRenderer& lengths = Lengths();
    // The shorthands for all four sides come first because SetAll overwrites every side. With
    // border-width and border-width-left both given, the left side keeps its own value and the
    // other three the common one, whatever their order in the list.
    if (Property p{list, "border-width"})
        borderWidths.SetAll(lengths.LengthToMillipoints(0, p.Value()));
    if (Property p{list, "border-color"})
        borderColors.SetAll(lengths.ColorCode(p.Value()));
    if (Property p{list, "border-width-right"})
        borderWidths.right = lengths.LengthToMillipoints(0, p.Value());
    if (Property p{list, "border-width-left"})
        borderWidths.left = lengths.LengthToMillipoints(0, p.Value());
    if (Property p{list, "border-width-top"})
        borderWidths.top = lengths.LengthToMillipoints(0, p.Value());
    if (Property p{list, "border-width-bottom"})
        borderWidths.bottom = lengths.LengthToMillipoints(0, p.Value());
    if (Property p{list, "border-color-top"})
        borderColors.top = lengths.ColorCode(p.Value());
    if (Property p{list, "border-color-bottom"})
        borderColors.bottom = lengths.ColorCode(p.Value());
    if (Property p{list, "border-color-left"})
        borderColors.left = lengths.ColorCode(p.Value());
    if (Property p{list, "border-color-right"})
        borderColors.right = lengths.ColorCode(p.Value());
}

void TPRTFOObj::ApplyMarginProperties(const TArgStringList& list)
{
    TPRTRenderer& lengths = Lengths();
    // Margins are read against a base of 0, not against the parent's size, unlike the widths and
    // heights of ApplyGeometryProperties.
    auto length = [&](const Property& p) { return lengths.LengthToMillipoints(0, p.Value()); };
    if (Property p{list, "margin"})
        margins.SetAll(length(p));
    if (Property p{list, "left-margin"})
        margins.left = length(p);
    if (Property p{list, "right-margin"})
        margins.right = length(p);
    if (Property p{list, "top-margin"})
        margins.top = length(p);
    if (Property p{list, "bottom-margin"})
        margins.bottom = length(p);
    // Both spellings of a side write the same field. If a list holds left-margin and margin-left,
    // the second one wins because it is read later.
    if (Property p{list, "margin-left"})
        margins.left = length(p);
    if (Property p{list, "margin-right"})
        margins.right = length(p);
    if (Property p{list, "margin-top"})
        margins.top = length(p);
    if (Property p{list, "margin-bottom"})
        margins.bottom = length(p);
}

// Splits a width into three forms: a share such as "2*", a percentage such as "50%", and a plain
// length. The first two leave their number in widthValue and their kind in widthMode, so that the
// width can be worked out again when the available width changes.
void TPRTFOObj::SetWidthProperty(const std::string& value)
{
    // A lone "*" or "%" has no number in front of it, so it is not taken as a suffix and goes to
    // the ordinary length conversion below.
    const bool suffixed = value.size() >= 2;
    // Drops the last character and parses the rest. It may be called only after a suffix was
    // found, which ensures there are at least two characters and keeps the length given to substr
    // from wrapping.
    auto numberBefore = [&] { return ParseWholeNumber(trim(std::string_view(value).substr(0, value.size() - 1))); };
    // "2*" gives widthValue 2 and width 0. The zero marks the width as still open, since a share
    // means nothing until the other columns are known.
    if (suffixed && value.back() == '*') {
        widthValue = numberBefore();
        widthMode = foWidthProportional;
        width = 0;
        return;
    }
    const bool percent = suffixed && value.back() == '%';
    // A parent width of 0 means not known yet. Converting now would fix the width at nothing, so
    // only the percentage is stored.
    if (percent && ParentWidth() == 0) {
        // Kept as a percentage until a width to take it of is known.
        widthValue = numberBefore();
        widthMode = foWidthPercent;
        width = 0;
        return;
    }
    width = Lengths().LengthToMillipoints(ParentWidth(), value);
    // With a known parent the percentage is resolved and also remembered: "50%" in a parent of
    // 400000 gives width 200000, widthValue 50 and the percent mode.
    if (percent) {
        widthValue = numberBefore();
        widthMode = foWidthPercent;
    }
}

// Horizontal values are taken of the parent's width and vertical ones of its height, so a
// percentage refers to the matching side. The object's own width is set before its height, but
// neither depends on the other here.
void TPRTFOObj::ApplyGeometryProperties(const TArgStringList& list)
{
    TPRTRenderer& lengths = Lengths();
    if (Property p{list, "id"})
        name = p.Value();
    if (Property p{list, "left"})
        left = lengths.LengthToMillipoints(ParentWidth(), p.Value());
    if (Property p{list, "top"})
        top = lengths.LengthToMillipoints(ParentHeight(), p.Value());
    if (Property p{list, "orientation"})
        paragraph.orientation = ParseOrientation(p.Value());
    if (Property p{list, "width"})
        SetWidthProperty(p.Value());
    if (Property p{list, "height"}) {
        // The -1 stands for a height to be found from the area. It fails the "height > 0" tests in
        // the layout, and heightGiven stays untouched because no actual height was stated.
        if (ascii_equal_nocase(p.Value(), "fit-area")) {
            height = -1;
        } else {
            height = lengths.LengthToMillipoints(ParentHeight(), p.Value());
            heightGiven = 1;
        }
    }
    if (Property p{list, "min-height"})
        minHeight = lengths.LengthToMillipoints(ParentHeight(), p.Value());
}

void TPRTFOObj::ApplyBreakProperties(const TArgStringList&) {}

// Sizes are converted against referenceSize, not the current size, so applying the same percentage
// twice does not compound: "150%" with a reference of 10 points gives 15 both times. Of two
// spellings for one setting, the hyphenated one is read last and wins.
void TPRTFOObj::ApplyFontProperties(const TArgStringList& list)
{
    TPRTRenderer& lengths = Lengths();
    if (Property p{list, "fontname"})
        font.family = p.Value();
    if (Property p{list, "font-family"})
        font.family = p.Value();
    if (Property p{list, "fontsize"})
        font.size = lengths.LengthToPoints(font.referenceSize, p.Value());
    if (Property p{list, "font-size"})
        font.size = lengths.LengthToPoints(font.referenceSize, p.Value());
    if (Property p{list, "fontcolor"})
        font.color = lengths.ColorCode(p.Value());
    if (Property p{list, "font-weight"})
        font.weight = static_cast<int16_t>(ParseFontWeight(p.Value(), false));
    // A value other than "italic" switches italics off, so a style can undo an inherited setting.
    // Underline works the same way with "single".
    if (Property p{list, "font-style"})
        font.italic = ascii_equal_nocase(p.Value(), "italic") ? 1 : 0;
    if (Property p{list, "underline"})
        font.underline = ascii_equal_nocase(p.Value(), "single") ? 1 : 0;
}

void TPRTFOObj::ApplyParagraphProperties(const TArgStringList& list)
{
    TPRTRenderer& lengths = Lengths();
    // The base of -100 makes percentages come out negative, as the paragraph settings expect:
    // "120%" becomes -120, while a length stays positive millipoints. A result of 0, which an
    // unreadable value also gives, would collapse the lines, so it falls back to -100, meaning 100
    // per cent.
    auto percentOrLength = [&](const Property& p) {
        const int32_t v = lengths.LengthToMillipoints(-100, p.Value());
        return v == 0 ? -100 : v;
    };
    if (Property p{list, "align"})
        paragraph.alignment = ParseAlign(p.Value());
    if (Property p{list, "dir"})
        paragraph.direction = ParseDirection(p.Value());
    if (Property p{list, "left-indent"})
        paragraph.leftIndent = lengths.LengthToMillipoints(0, p.Value());
    // This is an exception to absent properties changing nothing: without first-indent the first
    // line follows the left indent, even if that was set by an earlier call. It must come after
    // left-indent is read, so that left-indent 10000 alone gives 10000 for both.
    if (Property p{list, "first-indent"})
        paragraph.firstIndent = lengths.LengthToMillipoints(0, p.Value());
    else
        paragraph.firstIndent = paragraph.leftIndent;
    if (Property p{list, "right-indent"})
        paragraph.rightIndent = lengths.LengthToMillipoints(0, p.Value());
    if (Property p{list, "line-spacing"})
        paragraph.lineSpacing = percentOrLength(p);
    if (Property p{list, "line-height"})
        paragraph.lineHeight = percentOrLength(p);
    if (Property p{list, "wrap-option"})
        paragraph.wrapOption = ParseWrapOption(p.Value());
    // Presence alone turns this on; the value is not looked at.
    if (Property p{list, "auto-font-size"})
        paragraph.autoFontSize = 1;
    if (Property p{list, "background-fill-style"}) {
        // The hatch details are read only together with this style. Any other style name leaves
        // the existing fill as it was, and so does a hatch detail given without the style.
        if (ascii_equal_nocase(p.Value(), "horizontal-hatch")) {
            fill.style = 2;
            if (Property w{list, "hatch-line-width"})
                fill.lineWidth = lengths.LengthToMillipoints(0, w.Value());
            if (Property s{list, "hatch-line-spacing"})
                fill.lineSpacing = lengths.LengthToMillipoints(0, s.Value());
            if (Property c{list, "hatch-line-color"})
                fill.lineColor = lengths.ColorCode(c.Value());
        }
    }
    if (Property p{list, "horizontal-fill"}) {
        // The codes are those of TPRTHatchFill::horizontalPattern and must stay in step with it. A
        // name not in the table keeps the pattern set before.
        static const struct {
            const char* text;
            int32_t code;
        } patterns[] = {{"cdot", 3}, {"dot", 4}, {"bar", 6}, {"hash", 5}, {"asterisk", 7}};
        for (const auto& pattern : patterns)
            if (ascii_equal_nocase(p.Value(), pattern.text)) {
                fill.horizontalPattern = pattern.code;
                break;
            }
    }
    if (Property p{list, "vertical-fill"}) {
        if (ascii_equal_nocase(p.Value(), "Z"))
            fill.verticalPattern = 8;
        else if (ascii_equal_nocase(p.Value(), "X"))
            fill.verticalPattern = 9;
    }
    if (Property p{list, "bgcolor"})
        backgroundColor = lengths.ColorCode(p.Value());
    if (Property p{list, "render-type"})
        paragraph.renderType = ParseRenderType(p.Value());
}

void TPRTFOObj::ApplyBackgroundProperties(const TArgStringList&) {}
void TPRTFOObj::ApplyListProperties(const TArgStringList&) {}

// The default sequence has no font step; classes that carry text call ApplyFontProperties in their
// own override. The break and background steps do nothing here unless a class supplies its own
// version.
void TPRTFOObj::ApplyStyle(const TArgStringList& list)
{
    ApplyGeometryProperties(list);
    ApplyBorderProperties(list);
    ApplyMarginProperties(list);
    ApplyBreakProperties(list);
    ApplyParagraphProperties(list);
    ApplyBackgroundProperties(list);
}

// ---------------------------------------------------------------------------
// Overrides

void TPRTFOParagraph::ApplyBreakProperties(const TArgStringList& list)
{
    if (Property p{list, "orphans"})
        breaks.orphans = ParseWholeNumber(p.Value());
    if (Property p{list, "widows"})
        breaks.widows = ParseWholeNumber(p.Value());
}

// The order matters: borders must be known before the room for them is set, and margins must come
// after that room. With a left border and margin-left of 1000 the margin ends at 1000; without
// margin-left it ends at 4000.
void TPRTFOParagraph::ApplyStyle(const TArgStringList& list)
{
    ApplyGeometryProperties(list);
    ApplyBorderProperties(list);
    // A bordered side gets room for its line; margin properties still override.
    if (borderWidths.left > 0)
        margins.left = 4000;
    if (borderWidths.right > 0)
        margins.right = 3000;
    ApplyMarginProperties(list);
    ApplyBreakProperties(list);
    ApplyFontProperties(list);
    ApplyParagraphProperties(list);
}

void TPRTFOTableCell::ApplyStyle(const TArgStringList& list)
{
    ApplyGeometryProperties(list);
    ApplyBorderProperties(list);
    // As for paragraphs, but with room on all four sides. A side without a border keeps the margin
    // it had, and the margin properties read next can replace any of these values.
    if (borderWidths.left > 0)
        margins.left = 4000;
    if (borderWidths.top > 0)
        margins.top = 4000;
    if (borderWidths.right > 0)
        margins.right = 4000;
    if (borderWidths.bottom > 0)
        margins.bottom = 4000;
    ApplyMarginProperties(list);
    ApplyBreakProperties(list);
    ApplyFontProperties(list);
    ApplyParagraphProperties(list);
}

void TPRTFOTableRow::ApplyBreakProperties(const TArgStringList& list)
{
    // In documents below version 3.0 the row ignores its whole attribute list, because ApplyStyle
    // of the row does nothing beyond this method. That includes the direction read at the end.
    if (DocumentVersion() < 3.0)
        return;
    if (Property p{list, "table-orphans"})
        breaks.tableOrphans = ParseWholeNumber(p.Value());
    if (Property p{list, "table-widows"})
        breaks.tableWidows = ParseWholeNumber(p.Value());
    if (Property p{list, "orphans"})
        breaks.orphans = ParseWholeNumber(p.Value());
    if (Property p{list, "widows"})
        breaks.widows = ParseWholeNumber(p.Value());
    if (Property p{list, "dir"})
        paragraph.direction = ParseDirection(p.Value());
}

void TPRTFOTableRow::ApplyStyle(const TArgStringList& list) { ApplyBreakProperties(list); }

void TPRTFOArea::ApplyGeometryProperties(const TArgStringList& list)
{
    TPRTFOObj::ApplyGeometryProperties(list);
    if (Property p{list, "position"})
        positionMode = ParsePositionMode(p.Value(), positionMode);
}

// background-image governs the whole group: without it the partition, language, resolution, scale
// and printing properties are ignored. An empty name or "none" removes the picture but leaves
// those settings as they were.
void TPRTFOArea::ApplyBackgroundProperties(const TArgStringList& list)
{
    Property image{list, "background-image"};
    if (!image)
        return;
    if (image.Value().empty() || ascii_equal_nocase(image.Value(), "none")) {
        backgroundImage.clear();
        return;
    }
    backgroundImage = image.Value();
    if (Property p{list, "partition"})
        backgroundPartition = p.Value();
    if (Property p{list, "language"})
        backgroundLanguage = p.Value();
    if (Property p{list, "resolution"})
        backgroundResolution = p.Value();
    // With a base of 100 a percentage comes out as its own number, so "50%" is stored as 50.
    if (Property p{list, "background-scale"})
        backgroundScale = Lengths().LengthToMillipoints(100, p.Value());
    if (Property p{list, "background-printing"})
        backgroundPrintingOff = ParseSuppressFlag(p.Value());
}

void TPRTFOArea::ApplyStyle(const TArgStringList& list)
{
    ApplyGeometryProperties(list);
    ApplyBorderProperties(list);
    ApplyMarginProperties(list);
    ApplyBreakProperties(list);
    ApplyParagraphProperties(list);
    ApplyBackgroundProperties(list);
    ApplyFontProperties(list);
}

void TPRTFOImage::ApplyStyle(const TArgStringList& list)
{
    ApplyGeometryProperties(list);
    ApplyBorderProperties(list);
    ApplyMarginProperties(list);
    ApplyBreakProperties(list);
    ApplyParagraphProperties(list);
    if (Property p{list, "href"})
        imageName = p.Value();
    if (Property p{list, "partition"})
        partition = p.Value();
    if (Property p{list, "language"})
        language = p.Value();
}

void TPRTFOPageFormat::ApplyStyle(const TArgStringList& list) { ApplyGeometryProperties(list); }

void TPRTFOVertSpace::ApplyStyle(const TArgStringList& list)
{
    if (Property p{list, "height"})
        height = Lengths().LengthToMillipoints(ParentHeight(), p.Value());
    if (Property p{list, "position"})
        positionMode = ParsePositionMode(p.Value(), positionMode);
}

// The space is kept in height. The position letters are matched exactly, so a lower-case "a" or
// another value leaves the break mode unchanged.
void TPRTFOPageBreak::ApplyStyle(const TArgStringList& list)
{
    if (Property p{list, "space"})
        height = Lengths().LengthToMillipoints(ParentHeight(), p.Value());
    if (Property p{list, "position"}) {
        if (p.Value() == "A")
            breakMode = foBreakAbsolute;
        else if (p.Value() == "S")
            breakMode = foBreakSpace;
    }
}

void TPRTFOTextAt::ApplyStyle(const TArgStringList& list)
{
    TPRTRenderer& lengths = Lengths();
    if (Property p{list, "xpos"})
        left = lengths.LengthToMillipoints(0, p.Value());
    if (Property p{list, "ypos"})
        top = lengths.LengthToMillipoints(0, p.Value());
    // Always applied: a text-at object without orientation is horizontal.
    paragraph.orientation = ParseOrientation(Property{list, "orientation"}.Value());
    if (Property p{list, "font-family"})
        font.family = p.Value();
    if (Property p{list, "font-size"})
        font.size = lengths.LengthToPoints(font.referenceSize, p.Value());
    if (Property p{list, "font-color"})
        font.color = lengths.ColorCode(p.Value());
    if (Property p{list, "position"})
        positionMode = ParsePositionMode(p.Value(), positionMode);
}

void TPRTFOPageFunc::ApplyStyle(const TArgStringList& list)
{
    Property type{list, "type"};
    // Assigned on every call: a list without a type resets the function to "#" even if another
    // type was set before.
    pageFuncType = type ? type.Value() : std::string("#");
}

void TPRTFOPageControl::ApplyStyle(const TArgStringList& list)
{
    if (Property p{list, "paperbin"})
        paperBin = p.Value();
    if (Property p{list, "nextpaperbin"})
        nextPaperBin = p.Value();
}

void TPRTFOList::ApplyListProperties(const TArgStringList& list)
{
    Property type{list, "type"};
    if (!type)
        return;
    const std::string& value = type.Value();
    // Words are compared without regard to case, but the single letters must match exactly, since
    // "A" and "a" or "I" and "i" choose different numberings. An unknown type keeps the current
    // one.
    if (ascii_equal_nocase(value, "circle"))
        listType = foListCircle;
    else if (ascii_equal_nocase(value, "disc"))
        listType = foListDisc;
    else if (ascii_equal_nocase(value, "square"))
        listType = foListSquare;
    else if (value == "A")
        listType = foListUpperAlpha;
    else if (value == "a")
        listType = foListLowerAlpha;
    else if (value == "I")
        listType = foListUpperRoman;
    else if (value == "i")
        listType = foListLowerRoman;
}

// Sets the object's size first and then passes it on to the picture, because the picture's size is
// derived from it. Without a picture only geometry and borders take effect.
void TPRTFOSVGImage::ApplyStyle(const TArgStringList& list)
{
    ApplyGeometryProperties(list);
    ApplyBorderProperties(list);
    TSVGPicture* svg = Picture();
    if (svg == nullptr)
        return;
    // The object counts in millipoints and the picture in points, so 72000 becomes 72.0.
    svg->width = width / 1000.0;
    svg->height = height / 1000.0;
    svg->ApplyRootAttributes(list);
    // A picture without a height takes the view box's proportions: width 200000 with a view box of
    // 100 by 50 gives height 100000. The width test prevents a division by zero. A "fit-area"
    // height is -0.001 here, not 0, so it is left for Layout to work out once the area's width can
    // be used.
    if (svg->height == 0.0 && svg->hasViewBox && svg->viewBoxWidth != 0.0)
        height = round_to_int32(static_cast<double>(width) * svg->viewBoxHeight / svg->viewBoxWidth);
}
