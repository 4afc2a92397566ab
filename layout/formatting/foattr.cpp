// The upper-case attribute vocabulary of formatting objects (the element
// interface's SetAttribute), class by class, and the value parsers it shares
// with the style properties.
#include "formatting/foattr.h"

#include <string>

#include "core/containers.h"
#include "core/strutil.h"
#include "fonts/fontconfigxml.h"
#include "formatting/foobj.h"
#include "formatting/renderer.h"

namespace {

// A row of a keyword table. Rows are tried from the top, several texts may share a code (CENTER
// and CENTERED both give 2), and the code means something only within its own table.
struct Keyword {
    const char* text;
    int32_t code;
};

// N comes from the array itself, so a table needs no end marker and must be passed as an array,
// not as a pointer.
template <size_t N>
bool find_keyword(std::string_view value, const Keyword (&table)[N], int32_t& code)
{
    for (const Keyword& entry : table)
        if (ascii_equal_nocase(value, entry.text)) {
            // The code is written only on a match. ParseOrientation and the ALIGN attribute depend
            // on a miss leaving their variable as it was.
            code = entry.code;
            return true;
        }
    return false;
}

// Works by starting the result at the fallback and letting find_keyword overwrite it, which is why
// the found/not found answer can be dropped.
template <size_t N>
int32_t keyword_or(std::string_view value, const Keyword (&table)[N], int32_t fallback)
{
    int32_t code = fallback;
    find_keyword(value, table, code);
    return code;
}

// The empty test comes first because back() on an empty string is undefined.
bool ends_with_char(const std::string& value, char c) { return !value.empty() && value.back() == c; }

// The whole number before the last character ("3*", "50%"), trimmed.
int32_t number_before_suffix(const std::string& value)
{
    // The value must not be empty, or size() - 1 would wrap around; SetWidthAttribute makes sure
    // of it with ends_with_char. Trimming lets "3 *" read as 3.
    return ParseWholeNumber(trim(std::string_view(value).substr(0, value.size() - 1)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Value parsers

int32_t ParseAlign(std::string_view value)
{
    // A value outside the table gives the same 0 as LEFT, so a caller that has to refuse bad
    // values needs its own find_keyword call, as ALIGN does below.
    static const Keyword table[] = {{"LEFT", 0}, {"RIGHT", 1}, {"CENTER", 2},  {"JUSTIFY", 3},
                                    {"END", 6},  {"START", 5}, {"CENTERED", 2}};
    return keyword_or(value, table, 0);
}

int32_t ParseDirection(std::string_view value)
{
    static const Keyword table[] = {{"ltr", 0}, {"rtl", 1}};
    return keyword_or(value, table, 0);
}

int32_t ParseWrapOption(std::string_view value)
{
    static const Keyword table[] = {
        {"WRAP", 0}, {"ASIS-TRUNCATE", 1}, {"ASIS-OVERFLOW", 2}, {"TRUNCATE", 1}, {"OVERFLOW", 2}};
    return keyword_or(value, table, 0);
}

int32_t ParseRenderType(std::string_view value)
{
    static const Keyword table[] = {{"NORMAL", 0}, {"SUPPRESS", 1}, {"HIDDEN", 2}};
    return keyword_or(value, table, 0);
}

// The listed words switch printing of the background off, so FALSE and 0 answer 1 while TRUE,
// which is not in the table, answers 0.
int32_t ParseSuppressFlag(std::string_view value)
{
    static const Keyword table[] = {{"SUPPRESS", 1}, {"VIEW-ONLY", 1}, {"FALSE", 1}, {"0", 1}};
    return keyword_or(value, table, 0);
}

int32_t ParseOrientation(std::string_view value)
{
    static const Keyword table[] = {{"horizontal", 0}, {"vertical", 90}, {"bottom-up", 90}, {"top-down", 270}};
    int32_t code = 0;
    // Keywords go first; the rest is read as degrees and not reduced to a full turn, so "45" gives
    // 45 and "450" stays 450.
    if (find_keyword(value, table, code))
        return code;
    return ParseWholeNumber(value);
}

// Compares exact upper-case letters, unlike the keyword tables: "a" or "ra" gives the fallback.
int32_t ParsePositionMode(std::string_view value, int32_t fallback)
{
    if (value == "A")
        return foPosAbsolute;
    if (value == "R")
        return foPosRelative;
    if (value == "RA")
        return foPosRelativeAbsolute;
    return fallback;
}

// An unreadable value and a plain "0" give the same result, so callers cannot tell them apart.
int32_t ParseWholeNumber(std::string_view value) { return str_to_int_def(value, 0); }

// ---------------------------------------------------------------------------
// Base vocabulary

int TPRTFOObj::SetAttribute(const std::string& attributeName, const std::string& value)
{
    // Only the name is put in upper case, because SetBaseAttribute compares its keys exactly; the
    // value goes on unchanged since names, fonts and IDs keep their case.
    return SetBaseAttribute(to_upper(attributeName), value);
}

void TPRTFOObj::SetWidthAttribute(const std::string& value)
{
    TPRTRenderer& lengths = Lengths();
    // Without a parent there is nothing to take a share or percentage of, so the value goes
    // straight to the length conversion and the width mode stays as it was.
    if (parent == nullptr) {
        width = lengths.LengthToMillipoints(0, value);
    } else if (ends_with_char(value, '*')) {
        // "3*" keeps 3 as the share and sets the width to 0, as no length can be worked out from
        // this object alone.
        widthValue = number_before_suffix(value);
        widthMode = foWidthProportional;
        width = 0;
    } else if (ends_with_char(value, '%')) {
        // "50%" is kept as 50 beside the length worked out now. That length uses the parent's
        // width of this moment and does not follow later changes to it.
        widthValue = number_before_suffix(value);
        widthMode = foWidthPercent;
        width = lengths.LengthToMillipoints(parent->width, value);
    } else {
        width = lengths.LengthToMillipoints(parent->width, value);
    }
}

// The key must already be in upper case. Relative values use the parent's sizes as they are at the
// call, so the parent's width and height have to be set before its children's attributes.
int TPRTFOObj::SetBaseAttribute(const std::string& key, const std::string& value)
{
    TPRTRenderer& lengths = Lengths();
    const int parentWidth = ParentWidth();
    const int parentHeight = ParentHeight();
    auto length = [&](int reference) { return lengths.LengthToMillipoints(reference, value); };

    if (key == "ID") {
        name = value;
    } else if (key == "OBJECT_ID") {
        objectId = value;
    } else if (key == "LEFT") {
        left = length(parentWidth);
    } else if (key == "TOP") {
        top = length(parentHeight);
    } else if (key == "WIDTH") {
        SetWidthAttribute(value);
    } else if (key == "HEIGHT") {
        height = length(parentHeight);
        // Records that a height was given, even one of 0; TPRTFOParagraph::BeginLayout then fixes
        // the area's height. MIN_HEIGHT does not set this mark.
        heightGiven = 1;
    } else if (key == "MIN_HEIGHT") {
        minHeight = length(parentHeight);
    } else if (key == "ASPECT_X") {
        aspectX = ParseWholeNumber(value);
    } else if (key == "ASPECT_Y") {
        aspectY = ParseWholeNumber(value);
    } else if (key == "ALIGN") {
        // Unlike the style property, "CENTERED" is refused here.
        static const Keyword table[] = {{"LEFT", 0}, {"RIGHT", 1},  {"START", 5},
                                        {"END", 6},  {"CENTER", 2}, {"JUSTIFY", 3}};
        // Writes straight into the alignment, so a refused value keeps the old one. The answer is
        // foAttrUnknown here, not foAttrBadValue.
        if (!find_keyword(value, table, paragraph.alignment))
            return foAttrUnknown;
    } else if (key == "WRAP_OPTION") {
        paragraph.wrapOption = ParseWrapOption(value);
    } else if (key == "LINE_SPACING") {
        paragraph.lineSpacing = length(-100);
    } else if (key == "LINE_HEIGHT") {
        const int32_t lineHeight = length(-100);
        // A zero result is replaced by -100, the same number used as the reference, so this
        // attribute cannot store a line height of 0.
        paragraph.lineHeight = lineHeight == 0 ? -100 : lineHeight;
    } else if (key == "LEFT_INDENT") {
        // Indents are measured against the object's own width, not the parent's, so WIDTH must be
        // set before a relative indent.
        paragraph.leftIndent = length(width);
    } else if (key == "FIRST_INDENT") {
        paragraph.firstIndent = length(width);
    } else if (key == "RIGHT_INDENT") {
        paragraph.rightIndent = length(width);
    } else if (key == "FONT" || key == "FACE") {
        // An empty font name counts as taken but keeps the present family, and the renderer is
        // left alone.
        if (!value.empty()) {
            font.family = value;
            SelectRendererFont();
        }
    } else if (key == "FONT_SIZE" || key == "SIZE") {
        if (!value.empty()) {
            // A relative size is measured against referenceSize, not against the size it replaces.
            font.size = lengths.LengthToPoints(font.referenceSize, value);
            SelectRendererFont();
        }
    } else if (key == "FONT_STYLE") {
        if (value.empty())
            return foAttrTaken;
        // A style word changes one trait and leaves the others, so BOLD followed by ITALIC gives
        // bold italic.
        int status = foAttrTaken;
        const std::string style = to_upper(value);
        if (style == "BOLD")
            font.weight = 700;
        else if (style == "NOBOLD")
            font.weight = 400;
        else if (style == "ITALIC")
            font.italic = 1;
        else if (style == "NOITALIC")
            font.italic = 0;
        else if (style == "UNDERLINE")
            font.underline = 1;
        else if (style == "NOUNDERLINE")
            font.underline = 0;
        else if (style == "NORMAL") {
            // NORMAL resets slant and weight only; an underline stays until NOUNDERLINE.
            font.italic = 0;
            font.weight = 400;
        } else
            status = foAttrBadValue;
        SelectRendererFont();
        return status;
    } else if (key == "FONT_WEIGHT") {
        if (!value.empty()) {
            font.weight = static_cast<int16_t>(ParseFontWeight(value, false));
            SelectRendererFont();
        }
    } else if (key == "FONT_COLOR") {
        font.color = lengths.ColorCode(value);
    } else if (key == "AUTO_FONTSIZE") {
        // Values other than TRUE in any case or "1" switch the automatic size off; none is
        // refused.
        paragraph.autoFontSize = (ascii_equal_nocase(value, "TRUE") || value == "1") ? 1 : 0;
    } else if (key == "BORDER_WIDTH") {
        // The four sides share one length measured against the parent's width, while
        // BORDER_WIDTH_TOP and BORDER_WIDTH_BOTTOM use its height. In a parent 2000 wide and 3000
        // high, a relative value is therefore taken of 2000 here and of 3000 there.
        borderWidths.SetAll(length(parentWidth));
    } else if (key == "BORDER_WIDTH_LEFT") {
        borderWidths.left = length(parentWidth);
    } else if (key == "BORDER_WIDTH_RIGHT") {
        borderWidths.right = length(parentWidth);
    } else if (key == "BORDER_WIDTH_TOP") {
        borderWidths.top = length(parentHeight);
    } else if (key == "BORDER_WIDTH_BOTTOM") {
        borderWidths.bottom = length(parentHeight);
    } else if (key == "BORDER_COLOR") {
        borderColors.SetAll(lengths.ColorCode(value));
    } else if (key == "BORDER_COLOR_LEFT") {
        borderColors.left = lengths.ColorCode(value);
    } else if (key == "BORDER_COLOR_TOP") {
        borderColors.top = lengths.ColorCode(value);
    } else if (key == "BORDER_COLOR_RIGHT") {
        borderColors.right = lengths.ColorCode(value);
    } else if (key == "BORDER_COLOR_BOTTOM") {
        borderColors.bottom = lengths.ColorCode(value);
    } else if (key == "MARGIN") {
        // Overwrites the four sides, so MARGIN has to come before a single side such as
        // MARGIN_LEFT that is meant to differ.
        margins.SetAll(length(parentWidth));
    } else if (key == "MARGIN_LEFT") {
        margins.left = length(parentWidth);
    } else if (key == "MARGIN_RIGHT") {
        margins.right = length(parentWidth);
    } else if (key == "MARGIN_TOP") {
        margins.top = length(parentHeight);
    } else if (key == "MARGIN_BOTTOM") {
        margins.bottom = length(parentHeight);
    } else if (key == "BACKGROUND_FILL") {
        backgroundColor = lengths.ColorCode(value);
    } else if (key == "ORIENTATION") {
        paragraph.orientation = ParseOrientation(value);
    } else if (key == "RENDER_TYPE") {
        paragraph.renderType = ParseRenderType(value);
    } else {
        return foAttrUnknown;
    }
    return foAttrTaken;
}

// ---------------------------------------------------------------------------
// Class vocabularies

int TPRTFOImage::SetAttribute(const std::string& attributeName, const std::string& value)
{
    // The image's own names are tested first and the rest goes to the base vocabulary with the key
    // already in upper case.
    const std::string key = to_upper(attributeName);
    if (key == "IMAGE_NAME") {
        imageName = value;
    } else if (key == "PARTITION") {
        partition = value;
    } else if (key == "LANGUAGE") {
        language = value;
    } else if (key == "PDF_IMGCOMPRESSION" || key == "IMGCOMPRESSION" || key == "COMPRESSION") {
        static const Keyword table[] = {{"NONE", 0}, {"FALSE", 0}, {"0", 0},       {"DEFLATE", 1}, {"TRUE", 1},
                                        {"1", 1},    {"JPEG", 2},  {"DEFAULT", 2}, {"2", 2}};
        // The attribute is known but its value is not, hence foAttrBadValue; the compression set
        // before stays.
        if (!find_keyword(value, table, compression))
            return foAttrBadValue;
    } else if (key == "PDF_IMGQUALITY" || key == "IMGQUALITY" || key == "PDF_JPEGQUALITY" || key == "JPEGQUALITY" ||
               key == "QUALITY") {
        quality = ParseWholeNumber(value);
    } else {
        return SetBaseAttribute(key, value);
    }
    return foAttrTaken;
}

// Does not fall back to the base vocabulary, so HEIGHT or MARGIN is unknown here; SPACE is what
// fills the height.
int TPRTFOPageBreak::SetAttribute(const std::string& attributeName, const std::string& value)
{
    const std::string key = to_upper(attributeName);
    if (key == "SPACE") {
        height = Lengths().LengthToMillipoints(ParentHeight(), value);
    } else if (key == "POSITION") {
        // Exact letters; any other value keeps the mode and is still taken.
        if (value == "A")
            breakMode = foBreakAbsolute;
        else if (value == "S")
            breakMode = foBreakSpace;
    } else {
        return foAttrUnknown;
    }
    return foAttrTaken;
}

// WIDTH bypasses SetWidthAttribute, so a page format has no proportional or percentage mode, and
// HEIGHT does not set heightGiven.
int TPRTFOPageFormat::SetAttribute(const std::string& attributeName, const std::string& value)
{
    const std::string key = to_upper(attributeName);
    if (key == "WIDTH")
        width = Lengths().LengthToMillipoints(ParentWidth(), value);
    else if (key == "HEIGHT")
        height = Lengths().LengthToMillipoints(ParentHeight(), value);
    else
        return foAttrUnknown;
    return foAttrTaken;
}

int TPRTFOPageControl::SetAttribute(const std::string& attributeName, const std::string& value)
{
    const std::string key = to_upper(attributeName);
    if (key == "PAPERBIN")
        paperBin = value;
    else if (key == "NEXTPAPERBIN")
        nextPaperBin = value;
    else
        return foAttrUnknown;
    return foAttrTaken;
}

int TPRTFOPageFunc::SetAttribute(const std::string& attributeName, const std::string& value)
{
    if (ascii_equal_nocase(attributeName, "TYPE")) {
        // Stores the spelling of the list, not the caller's: "#T" is kept as "#t", which
        // TPRTFOPageFunc::Layout compares exactly.
        for (const char* type : {"#", "#t", "#+", "#-"})
            if (ascii_equal_nocase(value, type)) {
                pageFuncType = type;
                return foAttrTaken;
            }
        return foAttrUnknown;
    }
    // Font and other settings of a page number belong to its paragraph.
    return parent != nullptr ? parent->SetAttribute(attributeName, value) : foAttrUnknown;
}

// Refuses whatever it is given, so position and orientation of a text-at object cannot be set
// through this call.
int TPRTFOTextAt::SetAttribute(const std::string&, const std::string&) { return foAttrUnknown; }
