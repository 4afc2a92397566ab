/*
 * Checks how style properties, given as name and value strings, end up in the fields of formatting
 * objects. A table of cases drives one parameterised test: a maker hangs a fresh object under a
 * parent of known size, the pairs become a TArgStringList, the object applies it, and a check
 * reads the resulting fields. Lengths are held in thousandths of a point, so 1pt is 1000 and 1in
 * is 72000, while font sizes stay in points. The separate tests at the end cover what that fixed
 * parent cannot show: a parent without a width, a field preset before the call, and SVG pictures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fo_test_support.h"
#include "formatting/foobj.h"
#include "formatting/fosvg.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Turns the braces of a case into the argument type that ApplyStyle and ApplyListProperties take.
// Values stay plain strings here; units, percent signs and keywords are interpreted only by the
// object under test.
TArgStringList properties(const Pairs& pairs)
{
    // As the XML front builds them: names compared without regard to case.
    TArgStringList list(false, dupAccept, true);
    for (const auto& [key, value] : pairs)
        list.Add(key, value);
    return list;
}

using Maker = std::function<TPRTFOObj*(TPRTFOObj* parent)>;
using Check = std::function<void(const TPRTFOObj&)>;

// One row of the table. Maker and check are std::function members, so a row can pair a named maker
// with a lambda written in place, and a new case needs no code outside the table.
struct StyleCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* label;
    Maker make;
    // Several cases put the weaker of two names last, which shows that precedence comes from the
    // name and not from the position in this list.
    Pairs list;
    // Receives a const base reference: a check can read fields but not change them, and it needs
    // as<T>() to reach members of a derived class.
    Check check;
};

// The makers return a plain pointer, but the object belongs to the parent, whose children it joins
// during construction. Callers must not delete it.
TPRTFOObj* make_base(TPRTFOObj* parent) { return new TPRTFOObj(parent); }
TPRTFOObj* make_paragraph(TPRTFOObj* parent) { return new TPRTFOParagraph(parent); }
// The null row format means there is no column definition to copy from, so the cell starts with
// its class defaults: margins of 2000 and border widths of -1. The cell cases rely on both.
TPRTFOObj* make_cell(TPRTFOObj* parent) { return new TPRTFOTableCell(parent, nullptr); }
TPRTFOObj* make_row(TPRTFOObj* parent) { return new TPRTFOTableRow(parent); }
TPRTFOObj* make_area(TPRTFOObj* parent) { return new TPRTFOArea(parent); }
TPRTFOObj* make_image(TPRTFOObj* parent) { return new TPRTFOImage(parent); }
// This kind is the one that the test body sends through ApplyListProperties.
TPRTFOObj* make_list(TPRTFOObj* parent) { return new TPRTFOUnorderedList(parent); }
TPRTFOObj* make_space(TPRTFOObj* parent) { return new TPRTFOVertSpace(parent); }
TPRTFOObj* make_break(TPRTFOObj* parent) { return new TPRTFOPageBreak(parent); }
TPRTFOObj* make_text_at(TPRTFOObj* parent) { return new TPRTFOTextAt(parent); }
TPRTFOObj* make_func(TPRTFOObj* parent) { return new TPRTFOPageFunc(parent); }
TPRTFOObj* make_control(TPRTFOObj* parent) { return new TPRTFOPageControl(parent); }
TPRTFOObj* make_format(TPRTFOObj* parent) { return new TPRTFOPageFormat(parent); }

template <class T>
const T& as(const TPRTFOObj& object)
{
    // The cast is to a reference, so an object of the wrong class throws std::bad_cast and fails
    // the test instead of being read as something it is not.
    return dynamic_cast<const T&>(object);
}

// Each case applies the list to a fresh object under a parent 300000 wide
// and 100000 high (ApplyStyle, or ApplyListProperties for the list cases).
class FOStyle : public ::testing::TestWithParam<StyleCase> {};

// Runs the whole path for one table row. The parent lives on the stack and owns the object, so
// both go away at the end of the body, also when a check has failed.
TEST_P(FOStyle, Applies)
{
    const StyleCase& c = GetParam();
    TPRTFOGroup parent(nullptr);
    // The size must be set before the object is made and styled: some classes copy the parent's
    // width in their constructor, and percentages are resolved against the parent while the list
    // is applied.
    parent.width = 300000;
    parent.height = 100000;
    TPRTFOObj* object = c.make(&parent);
    const TArgStringList list = properties(c.list);
    // The choice depends on the kind of the object and not on the row, so a row that uses
    // make_list can only test list properties.
    if (object->kind == foUnorderedList)
        object->ApplyListProperties(list);
    else
        object->ApplyStyle(list);
    c.check(*object);
}

// The length is passed explicitly because the colour contains zero bytes; built from the literal
// alone, the string would end after its second byte.
const std::string kRed("R\xFF\x00\x00", 4);

// The lambda at the end names each test after its label instead of its index, so adding a row in
// the middle does not rename the others. The checks take auto&, which becomes const TPRTFOObj&
// when they are stored as a Check.
INSTANTIATE_TEST_SUITE_P(
    Properties, FOStyle,
    ::testing::Values(
        // Margins: the later name wins; percentages have reference 0.
        StyleCase{"MarginThenMarginTop",
                  make_base,
                  {{"margin", "5mm"}, {"margin-top", "1cm"}},
                  [](auto& o) {
                      // The general margin fills four sides and margin-top then replaces one. 5mm
                      // is 5 / 25.4 * 72 = 14.173pt, stored as 14173, and 1cm is twice that,
                      // 28346. The second value of TPRTSides is the top.
                      EXPECT_EQ(o.margins, (TPRTSides{14173, 28346, 14173, 14173}));
                  }},
        StyleCase{"OldMarginNamesLoseToNewOnes",
                  make_base,
                  {{"margin-left", "2pt"}, {"left-margin", "1pt"}},
                  [](auto& o) { EXPECT_EQ(o.margins.left, 2000); }},
        StyleCase{"MarginPercentIsZero",
                  make_base,
                  {{"margin", "10%"}},
                  [](auto& o) { EXPECT_EQ(o.margins, TPRTSides{}); }},
        // Borders
        StyleCase{"BorderWidthPercentIsZero",
                  make_base,
                  {{"border-width", "50%"}},
                  [](auto& o) { EXPECT_EQ(o.borderWidths, TPRTSides{}); }},
        StyleCase{"BorderWidthAll",
                  make_base,
                  {{"border-width", "1pt"}},
                  [](auto& o) {
                      EXPECT_EQ(o.borderWidths, (TPRTSides{1000, 1000, 1000, 1000}));
                  }},
        StyleCase{"BorderSides",
                  make_base,
                  {{"border-width", "1pt"},
                   {"border-width-top", "3pt"},
                   {"border-color", "red"},
                   {"border-color-bottom", "nonsense"}},
                  [](auto& o) {
                      // As with margins, the side's own property replaces the shared value,
                      // whatever the other sides hold.
                      EXPECT_EQ(o.borderWidths, (TPRTSides{1000, 3000, 1000, 1000}));
                      EXPECT_EQ(o.borderColors.left, kRed);
                      // A colour name that cannot be resolved still replaces the shared one, so
                      // this side does not fall back to red.
                      EXPECT_EQ(o.borderColors.bottom, "");
                  }},
        // Border rule of paragraphs and cells
        StyleCase{"ParagraphLeftBorderGivesMargin4000",
                  make_paragraph,
                  {{"border-width-left", "1pt"}},
                  [](auto& o) {
                      // Giving a paragraph a left border also moves its left margin, from the
                      // default 0 to 4000. A margin-left in the same list is applied after this
                      // rule and wins, as the next case shows with 2mm, or 5669.
                      EXPECT_EQ(o.margins.left, 4000);
                      // The top has no border here and keeps the paragraph default.
                      EXPECT_EQ(o.margins.top, 3000);
                  }},
        StyleCase{"ParagraphMarginAfterBorderRule",
                  make_paragraph,
                  {{"border-width-left", "1pt"}, {"margin-left", "2mm"}},
                  [](auto& o) { EXPECT_EQ(o.margins.left, 5669); }},
        StyleCase{"ParagraphBothBorders",
                  make_paragraph,
                  {{"border-width", "0.5pt"}},
                  [](auto& o) {
                      // A border of 0.5pt gives the same 4000 as the 1pt border above, so the
                      // margin is a fixed amount and not computed from the border width.
                      EXPECT_EQ(o.margins.left, 4000);
                      // The rule is not symmetric: the right side gets 3000 where the left gets
                      // 4000.
                      EXPECT_EQ(o.margins.right, 3000);
                  }},
        StyleCase{"CellBorderRaisesThatSide",
                  make_cell,
                  {{"border-width-top", "1pt"}},
                  [](auto& o) {
                      // Only the side with a border goes up, from the cell default of 2000 to
                      // 4000.
                      EXPECT_EQ(o.margins, (TPRTSides{2000, 4000, 2000, 2000}));
                      // Sides that were not named stay at -1, which keeps them distinct from a
                      // border explicitly set to 0.
                      EXPECT_EQ(o.borderWidths, (TPRTSides{-1, 1000, -1, -1}));
                  }},
        StyleCase{"CellWithoutBordersKeepsDefaults",
                  make_cell,
                  {{"align", "right"}},
                  [](auto& o) {
                      // Applying a list without any border property must not trigger the margin
                      // rule, so the constructor's values are still there.
                      EXPECT_EQ(o.margins, (TPRTSides{2000, 2000, 2000, 2000}));
                      EXPECT_EQ(o.borderWidths, (TPRTSides{-1, -1, -1, -1}));
                      EXPECT_EQ(o.paragraph.alignment, 1);
                  }},
        StyleCase{"CellTakesFonts",
                  make_cell,
                  {{"font-weight", "bold"}},
                  [](auto& o) { EXPECT_EQ(o.font.weight, 700); }},
        // Geometry
        StyleCase{"Id", make_base, {{"id", "total"}}, [](auto& o) { EXPECT_EQ(o.name, "total"); }},
        StyleCase{"LeftTopOfParent",
                  make_base,
                  {{"left", "10%"}, {"top", "10%"}},
                  [](auto& o) {
                      // The two offsets use different references: left takes 10% of the parent's
                      // width, 300000, and top takes 10% of its height, 100000.
                      EXPECT_EQ(o.left, 30000);
                      EXPECT_EQ(o.top, 10000);
                  }},
        StyleCase{"OrientationVertical",
                  make_base,
                  {{"orientation", "vertical"}},
                  [](auto& o) { EXPECT_EQ(o.paragraph.orientation, 90); }},
        StyleCase{"WidthPercent",
                  make_base,
                  {{"width", "50%"}},
                  [](auto& o) {
                      // The percentage is resolved at once, 50% of 300000, but its number and mode
                      // are kept beside the result so that the width can be worked out again
                      // later.
                      EXPECT_EQ(o.width, 150000);
                      EXPECT_EQ(o.widthValue, 50);
                      EXPECT_EQ(o.widthMode, foWidthPercent);
                  }},
        StyleCase{"WidthStar",
                  make_base,
                  {{"width", "2*"}},
                  [](auto& o) {
                      // A share has no length of its own, so the width stays 0 and only the factor
                      // 2 and the mode are recorded.
                      EXPECT_EQ(o.width, 0);
                      EXPECT_EQ(o.widthValue, 2);
                      EXPECT_EQ(o.widthMode, foWidthProportional);
                  }},
        StyleCase{"LoneStarIsALength",
                  make_base,
                  {{"width", "*"}},
                  [](auto& o) {
                      // Without a number in front, the star is not taken as a share. It goes
                      // through the length path and yields 0 there, which leaves the mode
                      // absolute.
                      EXPECT_EQ(o.width, 0);
                      EXPECT_EQ(o.widthMode, foWidthAbsolute);
                  }},
        StyleCase{"WidthLength", make_base, {{"width", "72pt"}}, [](auto& o) { EXPECT_EQ(o.width, 72000); }},
        StyleCase{"HeightFitArea",
                  make_base,
                  {{"height", "fit-area"}},
                  [](auto& o) {
                      // The -1 is a marker and not a length. heightGiven stays 0 with it, so code
                      // that uses the height must test for the marker before calculating with it.
                      EXPECT_EQ(o.height, -1);
                      EXPECT_EQ(o.heightGiven, 0);
                  }},
        StyleCase{"HeightPercentOfParent",
                  make_base,
                  {{"height", "25%"}},
                  [](auto& o) {
                      // Heights resolve against the parent's height, 25% of 100000, and count as
                      // given.
                      EXPECT_EQ(o.height, 25000);
                      EXPECT_EQ(o.heightGiven, 1);
                  }},
        StyleCase{"MinHeight", make_base, {{"min-height", "1in"}}, [](auto& o) { EXPECT_EQ(o.minHeight, 72000); }},
        // Paragraph settings
        StyleCase{"AlignCentered",
                  make_base,
                  {{"align", "centered"}},
                  [](auto& o) { EXPECT_EQ(o.paragraph.alignment, 2); }},
        StyleCase{"FirstIndentDefaultsToLeftIndent",
                  make_base,
                  {{"left-indent", "10pt"}},
                  [](auto& o) {
                      EXPECT_EQ(o.paragraph.leftIndent, 10000);
                      // With no first-indent in the list, the first line follows the left indent,
                      // so the paragraph has a straight edge. An explicit value replaces this and
                      // may be negative, as in the next case.
                      EXPECT_EQ(o.paragraph.firstIndent, 10000);
                  }},
        StyleCase{"FirstIndentGiven",
                  make_base,
                  {{"left-indent", "10pt"}, {"first-indent", "-5pt"}},
                  [](auto& o) { EXPECT_EQ(o.paragraph.firstIndent, -5000); }},
        StyleCase{"RightIndent",
                  make_base,
                  {{"right-indent", "4pt"}},
                  [](auto& o) { EXPECT_EQ(o.paragraph.rightIndent, 4000); }},
        StyleCase{"LineHeightZero",
                  make_base,
                  {{"line-height", "0"}},
                  [](auto& o) { EXPECT_EQ(o.paragraph.lineHeight, -100); }},
        StyleCase{"LineSpacingPercent",
                  make_base,
                  {{"line-spacing", "150%"}},
                  [](auto& o) { EXPECT_EQ(o.paragraph.lineSpacing, -150); }},
        StyleCase{"LineSpacingZero",
                  make_base,
                  {{"line-spacing", "0pt"}},
                  [](auto& o) { EXPECT_EQ(o.paragraph.lineSpacing, -100); }},
        StyleCase{"DirWrapRender",
                  make_base,
                  {{"dir", "rtl"}, {"wrap-option", "truncate"}, {"render-type", "suppress"}},
                  [](auto& o) {
                      EXPECT_EQ(o.paragraph.direction, 1);
                      EXPECT_EQ(o.paragraph.wrapOption, 1);
                      EXPECT_EQ(o.paragraph.renderType, 1);
                  }},
        StyleCase{"AutoFontSizeAnyValue",
                  make_base,
                  {{"auto-font-size", "no"}},
                  [](auto& o) { EXPECT_EQ(o.paragraph.autoFontSize, 1); }},
        StyleCase{"Hatch",
                  make_base,
                  {{"background-fill-style", "horizontal-hatch"},
                   {"hatch-line-width", "1pt"},
                   {"hatch-line-spacing", "5pt"},
                   {"hatch-line-color", "red"}},
                  [](auto& o) {
                      // The horizontal style is stored as 2 and the two leader patterns stay 0.
                      // Width and spacing are lengths, hence 1000 and 5000.
                      EXPECT_EQ(o.fill, (TPRTHatchFill{2, 0, 0, 1000, 5000, kRed}));
                  }},
        StyleCase{"HatchSettingsNeedTheStyle",
                  make_base,
                  {{"background-fill-style", "vertical-hatch"}, {"hatch-line-width", "1pt"}},
                  [](auto& o) { EXPECT_EQ(o.fill, TPRTHatchFill{}); }},
        StyleCase{"Leaders",
                  make_base,
                  {{"horizontal-fill", "DOT"}, {"vertical-fill", "x"}},
                  [](auto& o) {
                      // Leaders share the fill structure with the hatch but are set on their own,
                      // without a background-fill-style.
                      EXPECT_EQ(o.fill.horizontalPattern, 4);
                      EXPECT_EQ(o.fill.verticalPattern, 9);
                  }},
        StyleCase{"UnknownFillsLeaveThePattern",
                  make_base,
                  {{"horizontal-fill", "wave"}, {"vertical-fill", "Y"}},
                  [](auto& o) {
                      // An unknown leader name is ignored without an error and the default 0
                      // remains.
                      EXPECT_EQ(o.fill.horizontalPattern, 0);
                      EXPECT_EQ(o.fill.verticalPattern, 0);
                  }},
        StyleCase{"BgColor", make_base, {{"bgcolor", "red"}}, [](auto& o) { EXPECT_EQ(o.backgroundColor, kRed); }},
        // Fonts: the base applies none, paragraphs and AREAs do.
        StyleCase{"BaseIgnoresFonts",
                  make_base,
                  {{"font-family", "Courier"}},
                  [](auto& o) { EXPECT_EQ(o.font.family, "Arial"); }},
        StyleCase{"ParagraphFonts",
                  make_paragraph,
                  {{"fontname", "Times"},
                   {"font-size", "150%"},
                   {"fontcolor", "red"},
                   {"font-weight", "900"},
                   {"font-style", "italic"},
                   {"underline", "single"}},
                  [](auto& o) {
                      EXPECT_EQ(o.font.family, "Times");
                      // A percentage refers to the font's reference size of 10 and not to its
                      // current size of 12: 150% gives 15, where the current size would have given
                      // 18.
                      EXPECT_EQ(o.font.size, 15.0);
                      EXPECT_EQ(o.font.color, kRed);
                      EXPECT_EQ(o.font.weight, 900);
                      EXPECT_EQ(o.font.italic, 1);
                      EXPECT_EQ(o.font.underline, 1);
                  }},
        StyleCase{"ObliqueClearsItalic",
                  make_paragraph,
                  {{"font-style", "oblique"}, {"underline", "double"}},
                  [](auto& o) {
                      // Only the exact keywords switch these flags on; oblique and double are
                      // accepted but end up as 0.
                      EXPECT_EQ(o.font.italic, 0);
                      EXPECT_EQ(o.font.underline, 0);
                  }},
        StyleCase{"FontFamilyOverridesFontname",
                  make_paragraph,
                  {{"font-family", "B"}, {"fontname", "A"}},
                  [](auto& o) { EXPECT_EQ(o.font.family, "B"); }},
        StyleCase{"ParagraphBreaks",
                  make_paragraph,
                  {{"orphans", "2"}, {"widows", "3"}},
                  [](auto& o) {
                      EXPECT_EQ(o.breaks.orphans, 2);
                      EXPECT_EQ(o.breaks.widows, 3);
                  }},
        StyleCase{"BaseIgnoresBreaks", make_base, {{"orphans", "2"}}, [](auto& o) { EXPECT_EQ(o.breaks.orphans, 0); }},
        // Table rows: breaks only.
        StyleCase{"RowBreaks",
                  make_row,
                  {{"table-orphans", "4"},
                   {"table-widows", "5"},
                   {"orphans", "6"},
                   {"widows", "7"},
                   {"dir", "rtl"},
                   {"margin", "1pt"}},
                  [](auto& o) {
                      // The order is orphans, widows, the two table counterparts and a last field
                      // that stays 0. The distinct numbers 4 to 7 would expose a swapped pair.
                      EXPECT_EQ(o.breaks, (TPRTBreakControl{6, 7, 4, 5, 0}));
                      // The text direction is taken by a row as well, although its margin below is
                      // not.
                      EXPECT_EQ(o.paragraph.direction, 1);
                      EXPECT_EQ(o.margins, TPRTSides{});
                  }},
        // AREA objects
        StyleCase{"AreaPosition",
                  make_area,
                  {{"position", "RA"}, {"font-size", "8pt"}},
                  [](auto& o) {
                      // The position letters are compared exactly. The next case passes a
                      // lower-case r, which matches nothing and leaves the constructor's absolute
                      // mode.
                      EXPECT_EQ(as<TPRTFOArea>(o).positionMode, foPosRelativeAbsolute);
                      EXPECT_EQ(o.font.size, 8.0);
                  }},
        StyleCase{"AreaPositionExact",
                  make_area,
                  {{"position", "r"}},
                  [](auto& o) { EXPECT_EQ(as<TPRTFOArea>(o).positionMode, foPosAbsolute); }},
        StyleCase{"AreaBackground",
                  make_area,
                  {{"background-image", "paper.jpg"},
                   {"partition", "p"},
                   {"language", "de"},
                   {"resolution", "300"},
                   {"background-scale", "80%"},
                   {"background-printing", "view-only"}},
                  [](auto& o) {
                      const auto& a = as<TPRTFOArea>(o);
                      EXPECT_EQ(a.backgroundImage, "paper.jpg");
                      EXPECT_EQ(a.backgroundPartition, "p");
                      EXPECT_EQ(a.backgroundLanguage, "de");
                      // The resolution is kept as text, unlike the scale, which is parsed to the
                      // number 80.
                      EXPECT_EQ(a.backgroundResolution, "300");
                      EXPECT_EQ(a.backgroundScale, 80);
                      EXPECT_EQ(a.backgroundPrintingOff, 1);
                  }},
        StyleCase{"AreaBackgroundNone",
                  make_area,
                  {{"background-image", "NONE"}, {"background-scale", "80%"}},
                  [](auto& o) {
                      // The keyword for no image is recognised in capitals too. It also switches
                      // off the related settings: the 80% is skipped and the scale stays at its
                      // default of 100.
                      EXPECT_EQ(as<TPRTFOArea>(o).backgroundImage, "");
                      EXPECT_EQ(as<TPRTFOArea>(o).backgroundScale, 100);
                  }},
        StyleCase{"AreaBackgroundPrinted",
                  make_area,
                  {{"background-image", "a"}, {"background-printing", "true"}},
                  [](auto& o) { EXPECT_EQ(as<TPRTFOArea>(o).backgroundPrintingOff, 0); }},
        // Images
        StyleCase{"ImageHref",
                  make_image,
                  {{"href", "logo.png"}, {"partition", "system"}, {"margin", "1pt"}},
                  [](auto& o) {
                      EXPECT_EQ(as<TPRTFOImage>(o).imageName, "logo.png");
                      EXPECT_EQ(as<TPRTFOImage>(o).partition, "system");
                      EXPECT_EQ(as<TPRTFOImage>(o).language, "");
                      // An image reads its own properties in addition to the common ones, so the
                      // margin arrives too.
                      EXPECT_EQ(o.margins.left, 1000);
                  }},
        // Lists
        StyleCase{"ListUpperRoman",
                  make_list,
                  {{"type", "I"}},
                  [](auto& o) { EXPECT_EQ(as<TPRTFOList>(o).listType, foListUpperRoman); }},
        StyleCase{"ListLowerRoman",
                  make_list,
                  {{"type", "i"}},
                  [](auto& o) { EXPECT_EQ(as<TPRTFOList>(o).listType, foListLowerRoman); }},
        StyleCase{"ListCircleAnyCase",
                  make_list,
                  {{"type", "Circle"}},
                  [](auto& o) { EXPECT_EQ(as<TPRTFOList>(o).listType, foListCircle); }},
        StyleCase{"ListLetters",
                  make_list,
                  {{"type", "a"}},
                  [](auto& o) { EXPECT_EQ(as<TPRTFOList>(o).listType, foListLowerAlpha); }},
        StyleCase{"ListUnknownKeepsType",
                  make_list,
                  {{"type", "1"}},
                  [](auto& o) { EXPECT_EQ(as<TPRTFOList>(o).listType, foListDisc); }},
        // Own lists
        StyleCase{"VertSpace",
                  make_space,
                  {{"height", "50%"}, {"position", "A"}, {"margin", "1pt"}},
                  [](auto& o) {
                      // Half of the parent's height of 100000. This class reads a short list of
                      // its own, which is why the margin in the same list has no effect.
                      EXPECT_EQ(o.height, 50000);
                      EXPECT_EQ(as<TPRTFOVertSpace>(o).positionMode, foPosAbsolute);
                      EXPECT_EQ(o.margins, TPRTSides{});
                  }},
        StyleCase{"PageBreakSpace",
                  make_break,
                  {{"space", "2cm"}, {"position", "S"}},
                  [](auto& o) {
                      // The space is stored in the ordinary height field, where NeedsBreak finds
                      // it: 2 / 2.54 * 72000 is 56692.9, rounded to 56693.
                      EXPECT_EQ(o.height, 56693);
                      EXPECT_EQ(as<TPRTFOPageBreak>(o).breakMode, foBreakSpace);
                  }},
        StyleCase{"TextAt",
                  make_text_at,
                  {{"xpos", "1in"},
                   {"ypos", "2in"},
                   {"orientation", "top-down"},
                   {"font-family", "Courier"},
                   {"font-size", "8pt"},
                   {"font-color", "red"},
                   {"fontcolor", "blue"},
                   {"position", "R"}},
                  [](auto& o) {
                      EXPECT_EQ(o.left, 72000);
                      EXPECT_EQ(o.top, 144000);
                      EXPECT_EQ(o.paragraph.orientation, 270);
                      EXPECT_EQ(o.font.family, "Courier");
                      EXPECT_EQ(o.font.size, 8.0);
                      // font-color beats the older spelling fontcolor even though the latter comes
                      // second and says blue.
                      EXPECT_EQ(o.font.color, kRed);
                      EXPECT_EQ(as<TPRTFOTextAt>(o).positionMode, foPosRelative);
                  }},
        StyleCase{"PageFuncType",
                  make_func,
                  {{"type", "#t"}},
                  [](auto& o) { EXPECT_EQ(as<TPRTFOPageFunc>(o).pageFuncType, "#t"); }},
        StyleCase{"PageFuncWithoutType",
                  make_func,
                  {{"id", "x"}},
                  [](auto& o) { EXPECT_EQ(as<TPRTFOPageFunc>(o).pageFuncType, "#"); }},
        StyleCase{
            "PageControl",
            make_control,
            {{"paperbin", "PAPERBIN1"}, {"nextpaperbin", "PAPERBIN2"}},
            [](auto& o) {
                EXPECT_EQ(as<TPRTFOPageControl>(o).paperBin, "PAPERBIN1");
                EXPECT_EQ(as<TPRTFOPageControl>(o).nextPaperBin, "PAPERBIN2");
            }},
        StyleCase{
            "PageFormatGeometryOnly",
            make_format,
            {{"width", "10cm"}, {"margin", "1pt"}},
            [](auto& o) {
                // 10 / 2.54 * 72000 is 283464.6, rounded up. The geometry properties are applied,
                // while the margin is left out.
                EXPECT_EQ(o.width, 283465);
                EXPECT_EQ(o.margins, TPRTSides{});
            }}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.label); });

TEST(FOStyle, PercentWidthUnderAParentWithoutWidthIsKeptForLater)
{
    TPRTFOGroup parent(nullptr);
    TPRTFOObj* object = new TPRTFOObj(&parent);
    object->ApplyStyle(properties({{"width", "50%"}}));
    // Half of an unknown width is 0 for now. The value and mode checked below are what allow a
    // later pass to compute the real width.
    EXPECT_EQ(object->width, 0);
    EXPECT_EQ(object->widthValue, 50);
    EXPECT_EQ(object->widthMode, foWidthPercent);
}

TEST(FOStyle, TextAtOrientationIsAlwaysApplied)
{
    TPRTFOTextAt textAt(nullptr);
    // A preset that differs from the default is needed here; otherwise the test could not tell a
    // reset to 0 from a field left untouched.
    textAt.paragraph.orientation = 90;
    textAt.ApplyStyle(properties({{"xpos", "1pt"}}));
    EXPECT_EQ(textAt.paragraph.orientation, 0);
}

TEST(FOStyle, SvgPictureTakesTheSizeAndDerivesAMissingHeight)
{
    // Must exist before the SVG objects, because they get their picture from the factory in force.
    // The static_cast below depends on that picture being a FakePicture.
    FakePictureFactory factory;
    TPRTFOSVGImage svg(nullptr);
    auto* picture = static_cast<FakePicture*>(svg.Picture());
    svg.ApplyStyle(properties({{"width", "200pt"}, {"viewBox", "0 0 400 300"}, {"border-width", "1pt"}}));
    // The picture takes its size in points, while the formatting object counts in thousandths of a
    // point.
    EXPECT_EQ(picture->width, 200.0);
    EXPECT_EQ(svg.borderWidths.top, 1000);
    // The height follows from the proportions of the view box: 200pt * 300 / 400 = 150pt, or
    // 150000.
    EXPECT_EQ(svg.height, 150000);

    // A height the picture was given stays.
    TPRTFOSVGImage sized(nullptr);
    sized.ApplyStyle(properties({{"width", "200pt"}, {"height", "20pt"}, {"viewBox", "0 0 400 300"}}));
    EXPECT_EQ(sized.height, 20000);
    EXPECT_EQ(sized.Picture()->height, 20.0);

    // A degenerate view box derives nothing.
    TPRTFOSVGImage flat(nullptr);
    flat.ApplyStyle(properties({{"width", "200pt"}, {"viewBox", "0 0 0 300"}}));
    // With a view box width of 0 the proportion would mean dividing by zero, so the height stays
    // at its default.
    EXPECT_EQ(flat.height, 0);
}

}  // namespace
