/*
 * Tests how formatting objects turn attribute text into stored values. One table calls the value
 * parsers directly and compares the number returned. A second table builds an object under a sized
 * parent, calls SetAttribute once, then compares the status and the affected fields. The plain
 * tests cover what one table row cannot express: objects without a parent, and sequences in which
 * one call builds on the last. In these cases 0 means the attribute was accepted, while 440 and
 * 441 mean it was refused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "formatting/foattr.h"
#include "formatting/foobj.h"

namespace {

// ---------------------------------------------------------------------------
// Value parsers

struct ParserCase {
    // The parsers in the table share this signature, so one test body can serve them through a
    // pointer. ParsePositionMode takes a second argument and therefore has its own test below.
    int32_t (*parse)(std::string_view);
    const char* value;
    // For text the parser does not recognise this is its fallback, as with 0 for "diagonal".
    int32_t code;
};

// Carries no state of its own. The instantiated cases run under the prefix "Tables/", which keeps
// them apart from the plain TEST that uses the same suite name.
class FOValueParser : public ::testing::TestWithParam<ParserCase> {};

TEST_P(FOValueParser, Reads)
{
    // GetParam returns a reference into gtest's own storage, so it is valid only while the test
    // runs.
    const ParserCase& c = GetParam();
    // The cases have no name generator and are known only by index, so the input is streamed to
    // show which row failed.
    EXPECT_EQ(c.parse(c.value), c.code) << '"' << c.value << '"';
}

// Keywords match in any case, as "RIGHT" and "Center" show. Unrecognised text yields a normal
// code: "middle" gives 0, the same as "left", so the number alone cannot reveal bad input.
// ParseSuppressFlag gives 1 for "false" and "0" as well as for its keywords, but 0 for "true".
// ParseOrientation accepts names or numbers: "top-down" is 270, "-30" stays negative, and "$10" is
// hexadecimal, so 16. ParseWholeNumber ignores surrounding blanks, reads "x1F" as 31, and rejects
// "12a" as a whole instead of returning 12.
INSTANTIATE_TEST_SUITE_P(
    Tables, FOValueParser,
    ::testing::Values(ParserCase{ParseAlign, "left", 0}, ParserCase{ParseAlign, "RIGHT", 1},
                      ParserCase{ParseAlign, "Center", 2}, ParserCase{ParseAlign, "justify", 3},
                      ParserCase{ParseAlign, "end", 6}, ParserCase{ParseAlign, "start", 5},
                      ParserCase{ParseAlign, "centered", 2}, ParserCase{ParseAlign, "middle", 0},
                      ParserCase{ParseAlign, "", 0}, ParserCase{ParseDirection, "RTL", 1},
                      ParserCase{ParseDirection, "ltr", 0}, ParserCase{ParseDirection, "rl", 0},
                      ParserCase{ParseWrapOption, "wrap", 0}, ParserCase{ParseWrapOption, "asis-truncate", 1},
                      ParserCase{ParseWrapOption, "ASIS-OVERFLOW", 2}, ParserCase{ParseWrapOption, "truncate", 1},
                      ParserCase{ParseWrapOption, "overflow", 2}, ParserCase{ParseWrapOption, "clip", 0},
                      ParserCase{ParseRenderType, "normal", 0}, ParserCase{ParseRenderType, "Suppress", 1},
                      ParserCase{ParseRenderType, "hidden", 2}, ParserCase{ParseRenderType, "none", 0},
                      ParserCase{ParseSuppressFlag, "suppress", 1}, ParserCase{ParseSuppressFlag, "View-Only", 1},
                      ParserCase{ParseSuppressFlag, "false", 1}, ParserCase{ParseSuppressFlag, "0", 1},
                      ParserCase{ParseSuppressFlag, "true", 0}, ParserCase{ParseSuppressFlag, "", 0},
                      ParserCase{ParseOrientation, "Horizontal", 0}, ParserCase{ParseOrientation, "vertical", 90},
                      ParserCase{ParseOrientation, "bottom-up", 90}, ParserCase{ParseOrientation, "TOP-DOWN", 270},
                      ParserCase{ParseOrientation, "45", 45}, ParserCase{ParseOrientation, "-30", -30},
                      ParserCase{ParseOrientation, "$10", 16}, ParserCase{ParseOrientation, "diagonal", 0},
                      ParserCase{ParseWholeNumber, " 12 ", 12}, ParserCase{ParseWholeNumber, "x1F", 31},
                      ParserCase{ParseWholeNumber, "12a", 0}, ParserCase{ParseWholeNumber, "", 0}));

// The second argument is what comes back when the text matches no mode. Passing 7 makes that
// fallback easy to tell from a recognised mode.
TEST(FOValueParser, PositionModesAreExact)
{
    EXPECT_EQ(ParsePositionMode("A", 7), foPosAbsolute);
    EXPECT_EQ(ParsePositionMode("R", 7), foPosRelative);
    EXPECT_EQ(ParsePositionMode("RA", 7), foPosRelativeAbsolute);
    // Here case matters, unlike the keywords in the table above: "a" is not "A", so the fallback 7
    // is returned.
    EXPECT_EQ(ParsePositionMode("a", 7), 7);
    EXPECT_EQ(ParsePositionMode("ra", 7), 7);
}

// ---------------------------------------------------------------------------
// Attributes: each case sets one attribute on a fresh object (of the class
// the case names) under a parent 200000 wide and 100000 high, then checks
// the status and the fields.

using Maker = std::function<TPRTFOObj*(TPRTFOObj* parent)>;
using Check = std::function<void(const TPRTFOObj&)>;

// One row of the attribute table. The test body is the same for each row, so all that differs
// between classes and attributes sits in make and check.
struct AttrCase {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores, as gtest requires.
    const char* label;
    // A factory and not a ready object, so that each case starts from constructor defaults and no
    // setting leaks from one row to the next.
    Maker make;
    const char* name;
    const char* value;
    // The expected return of SetAttribute. Refusals come in two codes: an unknown name gives 440,
    // a bad FONT_STYLE or COMPRESSION value gives 441, yet a bad ALIGN or TYPE value gives 440.
    int status;
    // Runs for refused attributes too, where it can confirm which value the field holds after the
    // refusal.
    Check check;
};

// The makers return raw pointers because the constructor links the new object to its parent.
// Releasing a parent destroys its children too, as the document tests show for a group.
TPRTFOObj* make_base(TPRTFOObj* parent) { return new TPRTFOObj(parent); }
TPRTFOObj* make_image(TPRTFOObj* parent) { return new TPRTFOImage(parent); }
TPRTFOObj* make_break(TPRTFOObj* parent) { return new TPRTFOPageBreak(parent); }
TPRTFOObj* make_format(TPRTFOObj* parent) { return new TPRTFOPageFormat(parent); }
TPRTFOObj* make_control(TPRTFOObj* parent) { return new TPRTFOPageControl(parent); }
// The parent matters most for this class, because attributes it does not handle itself are passed
// up to the parent.
TPRTFOObj* make_func(TPRTFOObj* parent) { return new TPRTFOPageFunc(parent); }
TPRTFOObj* make_text_at(TPRTFOObj* parent) { return new TPRTFOTextAt(parent); }
TPRTFOObj* make_area(TPRTFOObj* parent) { return new TPRTFOArea(parent); }

// Casting to a reference makes a mismatch loud: if a row pairs a maker with a check for another
// class, dynamic_cast throws std::bad_cast and the test fails instead of reading a foreign field.
template <class T>
const T& as(const TPRTFOObj& object)
{
    return dynamic_cast<const T&>(object);
}

class FOAttribute : public ::testing::TestWithParam<AttrCase> {};

// The sizes must be in place before SetAttribute, since percentages are resolved during the call
// and not later.
TEST_P(FOAttribute, Sets)
{
    const AttrCase& c = GetParam();
    // The two sides differ so that a percentage reveals its reference: 10% gives 20000 when taken
    // from the width and 10000 when taken from the height.
    TPRTFOGroup parent(nullptr);
    parent.width = 200000;
    parent.height = 100000;
    // Created after the parent has its size, so a constructor or attribute that looks at the
    // parent sees the final numbers.
    TPRTFOObj* object = c.make(&parent);
    // Half the parent's width, so LEFT_INDENT "10%" must give 10000; taking the parent's width by
    // mistake would give 20000. It also lets the WIDTH "" case show that the width goes to 0.
    object->width = 100000;  // the reference of indents
    // EXPECT and not ASSERT, so the field check below still runs and reports when the status is
    // wrong.
    EXPECT_EQ(object->SetAttribute(c.name, c.value), c.status);
    c.check(*object);
}

// Has an empty body, so the cases that use it test the status alone.
const Check unchanged = [](const TPRTFOObj&) {};

// Attribute names match in any case, as "id" and "border_width_right" show. Lengths are stored in
// thousandths of a point, so "1pt" is 1000 and "1in" is 72000. Percentages depend on the
// attribute: BORDER_WIDTH_TOP "1%" is 1000, from the parent's height, but BORDER_WIDTH_LEFT "1%"
// is 2000, from its width. MARGIN "5%" gives 10000 on all four sides, from the width, whereas
// MARGIN_TOP "5%" gives 5000. Line spacing and line height keep a percentage as a negative number,
// so "150%" is -150 and "14pt" is 14000; a line height of "0" becomes -100.
INSTANTIATE_TEST_SUITE_P(
    Vocabulary, FOAttribute,
    ::testing::Values(
        AttrCase{"Id", make_base, "id", "block7", 0, [](auto& o) { EXPECT_EQ(o.name, "block7"); }},
        AttrCase{"ObjectId", make_base, "OBJECT_ID", "seat:12", 0,
                 [](auto& o) { EXPECT_EQ(o.objectId, "seat:12"); }},
        AttrCase{"LeftPercentOfParentWidth", make_base, "LEFT", "10%", 0, [](auto& o) { EXPECT_EQ(o.left, 20000); }},
        AttrCase{"TopPercentOfParentHeight", make_base, "TOP", "10%", 0, [](auto& o) { EXPECT_EQ(o.top, 10000); }},
        AttrCase{"WidthProportional", make_base, "WIDTH", "3*", 0,
                 [](auto& o) {
                     // A share such as "3*" has no length yet, so the width is cleared from 100000
                     // to 0 and the 3 is kept in widthValue.
                     EXPECT_EQ(o.width, 0);
                     EXPECT_EQ(o.widthValue, 3);
                     EXPECT_EQ(o.widthMode, foWidthProportional);
                 }},
        AttrCase{"WidthPercent", make_base, "WIDTH", "50%", 0,
                 [](auto& o) {
                     // Half of the parent's 200000. The percentage is resolved at once, but the 50
                     // and the mode are kept beside the result.
                     EXPECT_EQ(o.width, 100000);
                     EXPECT_EQ(o.widthValue, 50);
                     EXPECT_EQ(o.widthMode, foWidthPercent);
                 }},
        AttrCase{"WidthAbsoluteKeepsMode", make_base, "WIDTH", "10pt", 0,
                 [](auto& o) {
                     // Ten points at 1000 units each; an absolute length needs no reference.
                     EXPECT_EQ(o.width, 10000);
                     EXPECT_EQ(o.widthMode, foWidthAbsolute);
                 }},
        AttrCase{"WidthEmpty", make_base, "WIDTH", "", 0, [](auto& o) { EXPECT_EQ(o.width, 0); }},
        AttrCase{"Height", make_base, "HEIGHT", "1in", 0,
                 [](auto& o) {
                     EXPECT_EQ(o.height, 72000);
                     // Marks the height as set by attribute. The FormatHeight case sets the same
                     // "1in" and expects 0 here.
                     EXPECT_EQ(o.heightGiven, 1);
                 }},
        AttrCase{"MinHeight", make_base, "MIN_HEIGHT", "50%", 0, [](auto& o) { EXPECT_EQ(o.minHeight, 50000); }},
        AttrCase{"AspectX", make_base, "ASPECT_X", "4", 0, [](auto& o) { EXPECT_EQ(o.aspectX, 4); }},
        AttrCase{"AspectYHex", make_base, "ASPECT_Y", "$10", 0, [](auto& o) { EXPECT_EQ(o.aspectY, 16); }},
        AttrCase{"AspectBadIsZero", make_base, "ASPECT_Y", "three", 0, [](auto& o) { EXPECT_EQ(o.aspectY, 0); }},
        AttrCase{"AlignEnd", make_base, "ALIGN", "end", 0, [](auto& o) { EXPECT_EQ(o.paragraph.alignment, 6); }},
        AttrCase{"AlignJustify", make_base, "ALIGN", "JUSTIFY", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.alignment, 3); }},
        AttrCase{"AlignCenteredRefused", make_base, "ALIGN", "centered", 440,
                 [](auto& o) { EXPECT_EQ(o.paragraph.alignment, 0); }},
        AttrCase{"WrapOption", make_base, "WRAP_OPTION", "asis-truncate", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.wrapOption, 1); }},
        AttrCase{"LineSpacingPercent", make_base, "LINE_SPACING", "150%", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.lineSpacing, -150); }},
        AttrCase{"LineSpacingPoints", make_base, "LINE_SPACING", "14pt", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.lineSpacing, 14000); }},
        AttrCase{"LineHeightZero", make_base, "LINE_HEIGHT", "0", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.lineHeight, -100); }},
        AttrCase{"LineHeightPercent", make_base, "LINE_HEIGHT", "120%", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.lineHeight, -120); }},
        AttrCase{"LeftIndentOfOwnWidth", make_base, "LEFT_INDENT", "10%", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.leftIndent, 10000); }},
        AttrCase{"FirstIndent", make_base, "FIRST_INDENT", "2pt", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.firstIndent, 2000); }},
        AttrCase{"RightIndent", make_base, "RIGHT_INDENT", "3pt", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.rightIndent, 3000); }},
        AttrCase{"Font", make_base, "FONT", "Times New Roman", 0,
                 [](auto& o) { EXPECT_EQ(o.font.family, "Times New Roman"); }},
        AttrCase{"FaceEmptyKeepsFamily", make_base, "FACE", "", 0, [](auto& o) { EXPECT_EQ(o.font.family, "Arial"); }},
        AttrCase{"FontSizePercentOfReference", make_base, "FONT_SIZE", "150%", 0,
                 [](auto& o) { EXPECT_EQ(o.font.size, 15.0); }},
        AttrCase{"SizeEmptyKeepsSize", make_base, "SIZE", "", 0, [](auto& o) { EXPECT_EQ(o.font.size, 12.0); }},
        AttrCase{"FontStyleBoldLowerCase", make_base, "FONT_STYLE", "bold", 0,
                 [](auto& o) { EXPECT_EQ(o.font.weight, 700); }},
        AttrCase{"FontStyleItalic", make_base, "FONT_STYLE", "ITALIC", 0,
                 [](auto& o) { EXPECT_EQ(o.font.italic, 1); }},
        AttrCase{"FontStyleUnderline", make_base, "FONT_STYLE", "underline", 0,
                 [](auto& o) { EXPECT_EQ(o.font.underline, 1); }},
        AttrCase{"FontStyleBad", make_base, "FONT_STYLE", "oblique", 441,
                 [](auto& o) {
                     // The refused style leaves the weight at its default of 400, and italic stays
                     // off.
                     EXPECT_EQ(o.font.weight, 400);
                     EXPECT_EQ(o.font.italic, 0);
                 }},
        AttrCase{"FontStyleEmpty", make_base, "FONT_STYLE", "", 0, unchanged},
        AttrCase{"FontWeightName", make_base, "FONT_WEIGHT", "semibold", 0,
                 [](auto& o) { EXPECT_EQ(o.font.weight, 600); }},
        AttrCase{"FontWeightUnknownIs400", make_base, "FONT_WEIGHT", "750", 0,
                 [](auto& o) { EXPECT_EQ(o.font.weight, 400); }},
        AttrCase{"FontColor", make_base, "FONT_COLOR", "red", 0,
                 [](auto& o) { EXPECT_EQ(o.font.color, std::string("R\xFF\x00\x00", 4)); }},
        AttrCase{"FontColorUnknownIsEmpty", make_base, "FONT_COLOR", "no-such-colour", 0,
                 [](auto& o) { EXPECT_EQ(o.font.color, ""); }},
        AttrCase{"AutoFontSizeTrue", make_base, "AUTO_FONTSIZE", "true", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.autoFontSize, 1); }},
        AttrCase{"AutoFontSizeOther", make_base, "AUTO_FONTSIZE", "yes", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.autoFontSize, 0); }},
        AttrCase{"BorderWidth", make_base, "BORDER_WIDTH", "1pt", 0,
                 [](auto& o) { EXPECT_EQ(o.borderWidths, (TPRTSides{1000, 1000, 1000, 1000})); }},
        AttrCase{"BorderWidthLeftOfWidth", make_base, "BORDER_WIDTH_LEFT", "1%", 0,
                 [](auto& o) { EXPECT_EQ(o.borderWidths.left, 2000); }},
        AttrCase{"BorderWidthTopOfHeight", make_base, "BORDER_WIDTH_TOP", "1%", 0,
                 [](auto& o) { EXPECT_EQ(o.borderWidths.top, 1000); }},
        AttrCase{"BorderWidthRight", make_base, "border_width_right", "2pt", 0,
                 [](auto& o) { EXPECT_EQ(o.borderWidths.right, 2000); }},
        AttrCase{"BorderWidthBottom", make_base, "BORDER_WIDTH_BOTTOM", "3pt", 0,
                 [](auto& o) { EXPECT_EQ(o.borderWidths.bottom, 3000); }},
        AttrCase{"BorderColor", make_base, "BORDER_COLOR", "#000080", 0,
                 [](auto& o) {
                     // A colour is a four-byte string: the letter R, then one byte each for red,
                     // green and blue. The explicit length 4 is needed because the zero bytes
                     // would otherwise end the string after the R.
                     EXPECT_EQ(o.borderColors.left, std::string("R\x00\x00\x80", 4));
                     // BORDER_COLOR covers all four sides, so checking the left one and then
                     // equality is enough.
                     EXPECT_TRUE(o.borderColors.AllEqual());
                 }},
        AttrCase{"BorderColorTop", make_base, "BORDER_COLOR_TOP", "black", 0,
                 [](auto& o) {
                     // Black consists of three zero bytes, so without the length argument the
                     // expected string would be just "R".
                     EXPECT_EQ(o.borderColors.top, std::string("R\x00\x00\x00", 4));
                     // The attribute for one side leaves the left side as it was constructed.
                     EXPECT_EQ(o.borderColors.left, "");
                 }},
        AttrCase{"Margin", make_base, "MARGIN", "5%", 0,
                 [](auto& o) { EXPECT_EQ(o.margins, (TPRTSides{10000, 10000, 10000, 10000})); }},
        AttrCase{"MarginTopOfHeight", make_base, "MARGIN_TOP", "5%", 0,
                 [](auto& o) { EXPECT_EQ(o.margins.top, 5000); }},
        AttrCase{"MarginRight", make_base, "MARGIN_RIGHT", "1pt", 0,
                 [](auto& o) { EXPECT_EQ(o.margins.right, 1000); }},
        AttrCase{"BackgroundFill", make_base, "BACKGROUND_FILL", "white", 0,
                 [](auto& o) { EXPECT_EQ(o.backgroundColor, std::string("R\xFF\xFF\xFF", 4)); }},
        AttrCase{"Orientation45", make_base, "ORIENTATION", "45", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.orientation, 45); }},
        AttrCase{"OrientationTopDown", make_base, "ORIENTATION", "top-down", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.orientation, 270); }},
        AttrCase{"RenderType", make_base, "RENDER_TYPE", "hidden", 0,
                 [](auto& o) { EXPECT_EQ(o.paragraph.renderType, 2); }},
        AttrCase{"Unknown", make_base, "COLOUR", "red", 440, unchanged},
        AttrCase{"AreaUsesBase", make_area, "MARGIN_LEFT", "1pt", 0, [](auto& o) { EXPECT_EQ(o.margins.left, 1000); }},
        // Images
        AttrCase{"ImageName", make_image, "IMAGE_NAME", "logo", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOImage>(o).imageName, "logo"); }},
        AttrCase{"ImagePartition", make_image, "partition", "system", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOImage>(o).partition, "system"); }},
        AttrCase{"ImageLanguage", make_image, "LANGUAGE", "EN", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOImage>(o).language, "EN"); }},
        AttrCase{"CompressionTrue", make_image, "COMPRESSION", "true", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOImage>(o).compression, 1); }},
        AttrCase{"CompressionNone", make_image, "PDF_IMGCOMPRESSION", "none", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOImage>(o).compression, 0); }},
        AttrCase{"CompressionJpeg", make_image, "IMGCOMPRESSION", "Jpeg", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOImage>(o).compression, 2); }},
        AttrCase{"CompressionBad", make_image, "COMPRESSION", "zip", 441,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOImage>(o).compression, 2); }},
        AttrCase{"Quality", make_image, "PDF_JPEGQUALITY", "85", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOImage>(o).quality, 85); }},
        AttrCase{"QualityShortName", make_image, "QUALITY", "70", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOImage>(o).quality, 70); }},
        AttrCase{"ImageFallsBackToBase", make_image, "HEIGHT", "2pt", 0, [](auto& o) { EXPECT_EQ(o.height, 2000); }},
        AttrCase{"ImageUnknown", make_image, "HREF", "x", 440, unchanged},
        // Page breaks
        AttrCase{"BreakSpace", make_break, "SPACE", "50%", 0, [](auto& o) { EXPECT_EQ(o.height, 50000); }},
        AttrCase{"BreakPositionA", make_break, "POSITION", "A", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOPageBreak>(o).breakMode, foBreakAbsolute); }},
        AttrCase{"BreakPositionS", make_break, "POSITION", "S", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOPageBreak>(o).breakMode, foBreakSpace); }},
        AttrCase{"BreakPositionLowerCaseIgnored", make_break, "POSITION", "a", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOPageBreak>(o).breakMode, foBreakAlways); }},
        AttrCase{"BreakOtherName", make_break, "MARGIN", "1pt", 440, unchanged},
        // Page formats and controls
        AttrCase{"FormatWidth", make_format, "WIDTH", "50%", 0,
                 [](auto& o) {
                     // 50% of the parent's 200000, as for the base class.
                     EXPECT_EQ(o.width, 100000);
                     // A page format stores only the resolved length. The base class would record
                     // foWidthPercent for the same text.
                     EXPECT_EQ(o.widthMode, foWidthAbsolute);
                 }},
        AttrCase{"FormatHeight", make_format, "HEIGHT", "1in", 0,
                 [](auto& o) {
                     EXPECT_EQ(o.height, 72000);
                     // Page formats take the height without marking it as given, unlike the Height
                     // case above.
                     EXPECT_EQ(o.heightGiven, 0);
                 }},
        AttrCase{"FormatOther", make_format, "MARGIN", "1pt", 440, unchanged},
        AttrCase{"PaperBin", make_control, "PAPERBIN", "PAPERBIN2", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOPageControl>(o).paperBin, "PAPERBIN2"); }},
        AttrCase{"NextPaperBin", make_control, "nextpaperbin", "tray", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOPageControl>(o).nextPaperBin, "tray"); }},
        AttrCase{"ControlOther", make_control, "ID", "x", 440, unchanged},
        // Page functions
        AttrCase{"FuncTypeTotal", make_func, "TYPE", "#T", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOPageFunc>(o).pageFuncType, "#t"); }},
        AttrCase{"FuncTypeNext", make_func, "type", "#+", 0,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOPageFunc>(o).pageFuncType, "#+"); }},
        AttrCase{"FuncTypeBad", make_func, "TYPE", "#*", 440,
                 [](auto& o) { EXPECT_EQ(as<TPRTFOPageFunc>(o).pageFuncType, "#"); }},
        AttrCase{"FuncFontGoesToParent", make_func, "FONT", "Courier", 0,
                 [](auto& o) {
                     // The font lands on the parent and not on the page function, which is why the
                     // check reaches through o.parent. A name such as "NOPE" that nobody knows
                     // still ends in 440.
                     EXPECT_EQ(o.parent->font.family, "Courier");
                     // The page function's own font keeps the default family.
                     EXPECT_EQ(o.font.family, "Arial");
                 }},
        AttrCase{"FuncUnknownFromParent", make_func, "NOPE", "1", 440, unchanged},
        // Text-at objects take style properties only
        AttrCase{"TextAtRefusesAll", make_text_at, "ID", "x", 440, [](auto& o) { EXPECT_EQ(o.name, ""); }}),
    [](const ::testing::TestParamInfo<AttrCase>& info) { return std::string(info.param.label); });

// Kept out of the table because the fixture always supplies a parent, and because the three calls
// act on one object in turn.
TEST(FOAttribute, WidthWithoutParent)
{
    TPRTFOObj object(nullptr);
    // A mode other than absolute is preset, so that a call that leaves it alone can be told from
    // one that resets it.
    object.widthMode = foWidthProportional;
    // With no parent there is nothing to take 50% of, yet the attribute is still accepted with
    // status 0.
    EXPECT_EQ(object.SetAttribute("WIDTH", "50%"), 0);
    EXPECT_EQ(object.width, 0);
    EXPECT_EQ(object.widthMode, foWidthProportional);  // unchanged
    // A share needs no reference when it is set, so it works the same with or without a parent.
    EXPECT_EQ(object.SetAttribute("WIDTH", "3*"), 0);
    EXPECT_EQ(object.width, 0);
    EXPECT_EQ(object.SetAttribute("WIDTH", "2cm"), 0);
    // 2 cm is 2 / 2.54 * 72000 = 56692.9, which is rounded to 56693 and not cut to 56692.
    EXPECT_EQ(object.width, 56693);
}

// A page function hands FONT to its parent, so without one the attribute has nowhere to go and is
// refused.
TEST(FOAttribute, PageFunctionWithoutParentRefusesFont)
{
    TPRTFOPageFunc func(nullptr);
    EXPECT_EQ(func.SetAttribute("FONT", "Courier"), 440);
    // The refusal must not fall back to setting the function's own font.
    EXPECT_EQ(func.font.family, "Arial");
}

// FONT_STYLE values are commands that each change part of the font, so the result depends on the
// calls made before.
TEST(FOAttribute, NormalClearsItalicAndBoldButNotUnderline)
{
    TPRTFOObj object(nullptr);
    // The styles add up: afterwards the font is bold, italic and underlined. ASSERT stops the test
    // here, because the checks below mean nothing unless all three were accepted.
    for (const char* style : {"BOLD", "ITALIC", "UNDERLINE"})
        ASSERT_EQ(object.SetAttribute("FONT_STYLE", style), 0);
    // Resets weight and italic together, while the underline survives.
    EXPECT_EQ(object.SetAttribute("FONT_STYLE", "normal"), 0);
    EXPECT_EQ(object.font.weight, 400);
    EXPECT_EQ(object.font.italic, 0);
    EXPECT_EQ(object.font.underline, 1);
    // Underlining is removed by its own keyword.
    EXPECT_EQ(object.SetAttribute("FONT_STYLE", "NOUNDERLINE"), 0);
    EXPECT_EQ(object.font.underline, 0);
    // "normal" has already brought the weight back to 400, so bold is set again to give NOBOLD
    // something to undo.
    EXPECT_EQ(object.SetAttribute("FONT_STYLE", "BOLD"), 0);
    EXPECT_EQ(object.SetAttribute("FONT_STYLE", "NOBOLD"), 0);
    EXPECT_EQ(object.font.weight, 400);
}

TEST(FOAttribute, FontSizeIsOfTheReferenceNotTheCurrentSize)
{
    TPRTFOObj object(nullptr);
    // A current size far from the reference separates the two readings: 150% of 30 would be 45,
    // while the expected 15 is 150% of 10.
    object.font.size = 30.0;
    EXPECT_EQ(object.SetAttribute("FONT_SIZE", "150%"), 0);
    EXPECT_EQ(object.font.size, 15.0);
    // An absolute size needs no reference. Font sizes are held in points, so "9pt" is 9.0 and not
    // 9000.
    EXPECT_EQ(object.SetAttribute("SIZE", "9pt"), 0);
    EXPECT_EQ(object.font.size, 9.0);
}

}  // namespace
