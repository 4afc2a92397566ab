// Formatting objects in a document: what they take from it (version,
// renderer, VAR state, default font, first-page master), what they tell it
// (forgetting, errors), and the operations that read or fill areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drivers/graphicsstate.h"
#include "fo_test_support.h"
#include "formatting/area.h"
#include "formatting/document.h"
#include "formatting/foobj.h"

namespace {

// Releases the tree at the end of the scope, also when an ASSERT leaves the test early. Declare it
// after the document: locals are destroyed in reverse order, and the document must still exist
// when the objects tell it that they are going.
struct RootGuard {
    TPRTFOObj* root;
    ~RootGuard() { TPRTFOObj::Release(root); }
};

// The same for areas. Leave it out where the test releases the area itself, or the area would be
// released twice.
struct AreaGuard {
    TPRTArea* area;
    ~AreaGuard() { TPRTArea::Release(area); }
};

// Errors the document reports, as the print manager would record them.
class RecordingHost : public TDocumentHost {
public:
    // Installs itself as the one global host, and the destructor sets the host to null instead of
    // restoring an earlier one, so instances must not overlap.
    RecordingHost() { set_document_host(this); }
    ~RecordingHost() override { set_document_host(nullptr); }
    // Stores code and message as one string, for example "451 SVG error: bad path", so a test can
    // compare the whole list, order included.
    void SetError(const TPRTDocument*, int code, const std::string& message) override
    {
        errors.push_back(std::to_string(code) + " " + message);
    }
    std::string DocumentErrorList(const TPRTDocument*) override { return {}; }
    std::vector<std::string> errors;
};

// Runs each class under a version below the limit, at it and above it.
TEST(FODocument, BreakSettingsAreInheritedFromVersion3)
{
    for (const double version : {2.0, 3.0, 4.5}) {
        FakeDocument document;
        document.SetVersion(version);
        auto* root = new TPRTFOGroup(nullptr, &document);
        RootGuard guard{root};
        // Must be set before the children are made, because they copy the settings in their
        // constructors. No value is zero, so a copy differs from the defaults.
        root->breaks = {3, 4, 5, 6, 1};
        // The limit is inclusive: version 3.0 itself inherits.
        const bool inherits = version >= 3.0;
        const TPRTBreakControl expected = inherits ? root->breaks : TPRTBreakControl{};
        // No pointer is kept, because the new child belongs to root and goes when the guard
        // releases it.
        EXPECT_EQ((new TPRTFOGroup(root))->breaks, expected) << version;
        EXPECT_EQ((new TPRTFOTableRow(root))->breaks, expected) << version;
        EXPECT_EQ((new TPRTFOParagraph(root))->breaks, expected) << version;
        EXPECT_EQ((new TPRTFOField(root, nullptr))->breaks, expected) << version;
        // Other classes never take them.
        EXPECT_EQ((new TPRTFOTable(root))->breaks, TPRTBreakControl{}) << version;
    }
}

TEST(FODocument, TableRowBreakPropertiesNeedVersion3)
{
    FakeDocument document;
    document.SetVersion(2.0);
    // Built without a document, which is assigned afterwards, so the version must be looked up
    // when the style is applied.
    TPRTFOTableRow row(nullptr);
    row.document = &document;
    TArgStringList list(false, dupAccept, true);
    list.Add("orphans", "3");
    list.Add("widows", "4");
    row.ApplyStyle(list);
    // Under version 2 both properties are dropped and the defaults stay.
    EXPECT_EQ(row.breaks, TPRTBreakControl{});
    document.SetVersion(3.0);
    // The same row and list now take effect, which shows that the version is read at each call and
    // not remembered.
    row.ApplyStyle(list);
    EXPECT_EQ(row.breaks.orphans, 3);
    EXPECT_EQ(row.breaks.widows, 4);
}

TEST(FODocument, TextMadeInsideVarIsVariable)
{
    FakeDocument document;
    TPRTFOParagraph paragraph(nullptr);
    paragraph.document = &document;
    paragraph.AddText(uwstring(u"fixed"));
    // Switched between the two calls. The first text must keep 0, so the flag is copied when the
    // text is made and not looked up later.
    document.variableText = true;
    paragraph.AddText(uwstring(u"variable"));
    ASSERT_EQ(paragraph.children.Count(), 2);
    EXPECT_EQ(paragraph.children[0]->font.variableText, 0);
    EXPECT_EQ(paragraph.children[1]->font.variableText, 1);
    // The text takes the paragraph's document, although the paragraph got it only after
    // construction.
    EXPECT_EQ(paragraph.children[1]->document, &document);
}

TEST(FODocument, DestroyedObjectsAreForgottenByTheDocument)
{
    FakeDocument document;
    auto* group = new TPRTFOGroup(nullptr, &document);
    auto* paragraph = new TPRTFOParagraph(group);
    auto* text = new TPRTFOText(paragraph, uwstring(u"t"));
    // Released by hand, without a guard, because the destruction is what is tested. From here on
    // the three pointers serve only for comparing addresses.
    TPRTFOObj::Release(group);
    const auto& f = document.forgotten;
    // ASSERT protects the indexing below from a list that is too short.
    ASSERT_EQ(f.size(), 3u);
    // The parent first, then its children from the last to the first.
    EXPECT_EQ(f[0], group);
    EXPECT_EQ(f[1], paragraph);
    EXPECT_EQ(f[2], text);
}

TEST(FODocument, FontAttributesSelectTheRenderersFont)
{
    FakeDocument document;
    TPRTFOParagraph paragraph(nullptr);
    paragraph.document = &document;
    // Setting a font attribute also selects the font in the document's renderer, so the graphics
    // state must follow at once.
    ASSERT_EQ(paragraph.SetAttribute("SIZE", "20pt"), 0);
    EXPECT_EQ(document.renderer->GraphicsState().GetFontSize(), 20.0);
    // A refused style must not keep the next valid attribute from selecting its font.
    ASSERT_EQ(paragraph.SetAttribute("FONT_STYLE", "nonsense"), 441);
    ASSERT_EQ(paragraph.SetAttribute("FONT_SIZE", "9pt"), 0);
    EXPECT_EQ(document.renderer->GraphicsState().GetFontSize(), 9.0);
    // Style properties leave the selection alone.
    TArgStringList list(false, dupAccept, true);
    list.Add("font-size", "30pt");
    // The object's own size becomes 30 here, while the renderer stays at the 9 selected before.
    paragraph.ApplyStyle(list);
    EXPECT_EQ(paragraph.font.size, 30.0);
    EXPECT_EQ(document.renderer->GraphicsState().GetFontSize(), 9.0);
    EXPECT_TRUE(document.Take().empty());  // nothing reaches the driver
}

TEST(FODocument, EmLengthsUseTheDocumentsRenderer)
{
    FakeDocument document;
    // 1em becomes 20 points, or 20000 units. A new object's own font is 12 points, so using that
    // instead would give 12000.
    document.renderer->SelectFont("Helvetica", 400, false, 20.0);
    TPRTFOObj object(nullptr, &document);
    ASSERT_EQ(object.SetAttribute("MARGIN", "1em"), 0);
    EXPECT_EQ(object.margins.left, 20000);
}

TEST(FODocument, PageMasterTakesTheDocumentsFontAndQueuesTheHeaderFont)
{
    FakeDocument document;
    // The defaults have to be set before the page master is built, because its constructor copies
    // them into its own font and its regions.
    document.defaultFontSize = 9.5;
    document.defaultTextColor = std::string("R\x10\x20\x30", 4);
    TPRTFOPageMaster master(&document);
    EXPECT_EQ(master.font.size, 9.5);
    EXPECT_EQ(master.bodyRegion->font.color, document.defaultTextColor);
    EXPECT_EQ(master.bodyRegion->document, &document);

    // The header region gets a family of its own, so the queue's font can be traced to this region
    // and not to the document's default.
    master.headerRegion->font.family = "Courier";
    document.firstMaster = &master;
    // A "header-page" queue takes its font from the header region of the document's first master,
    // so firstMaster must be set before this line.
    TPRTFOQueue queue(&document, "header-page");
    EXPECT_EQ(queue.document, &document);
    EXPECT_EQ(queue.font.family, "Courier");
    // The size was never changed on the region, so it is still the document's default of 9.5.
    EXPECT_EQ(queue.font.size, 9.5);
}

// ---------------------------------------------------------------------------
// Rebuilding objects from areas

TEST(FOFromArea, StyleOfTheAreaIsCopied)
{
    auto* area = new TPRTParagraphArea(nullptr, nullptr);
    AreaGuard guard{area};
    // Each side has a different number, so a swapped side or a mix-up of insets and border widths
    // would show.
    area->insets = {1, 2, 3, 4};
    area->borderWidths = {5, 6, 7, 8};
    area->backgroundColor = "G\x11";
    area->borderColors.SetAll("G\x22");
    area->breaks = {1, 2, 3, 4, 1};
    area->paragraph.alignment = 3;
    area->SetFill({2, 9, 5, 100, 200, "G\x33"});
    area->width = 180000;
    area->explicitWidth = 0;

    TPRTFOParagraph paragraph(nullptr);
    // Preset to 7 so that the zeros expected below prove a reset and not just untouched defaults.
    paragraph.left = paragraph.top = paragraph.height = paragraph.minHeight = 7;
    paragraph.heightGiven = 1;
    paragraph.CopyStyleFromArea(area);
    EXPECT_EQ(paragraph.margins, area->insets);
    EXPECT_EQ(paragraph.borderWidths, area->borderWidths);
    EXPECT_EQ(paragraph.backgroundColor, area->backgroundColor);
    EXPECT_EQ(paragraph.borderColors, area->borderColors);
    EXPECT_EQ(paragraph.breaks, area->breaks);
    EXPECT_EQ(paragraph.paragraph, area->paragraph);
    // The area keeps its fill among its extras, whereas the object has it as a direct field.
    EXPECT_EQ(paragraph.fill, area->Extras().fill);
    EXPECT_EQ(paragraph.left, 0);
    EXPECT_EQ(paragraph.top, 0);
    EXPECT_EQ(paragraph.height, 0);
    EXPECT_EQ(paragraph.minHeight, 0);
    EXPECT_EQ(paragraph.heightGiven, 0);
    // With explicitWidth at 0 the area's actual width is used.
    EXPECT_EQ(paragraph.width, 180000);
    EXPECT_EQ(paragraph.explicitAreaWidth, 0);

    area->explicitWidth = 90000;
    paragraph.CopyStyleFromArea(area);
    // An explicit width wins over the actual 180000, and is also remembered in explicitAreaWidth.
    EXPECT_EQ(paragraph.width, 90000);
    EXPECT_EQ(paragraph.explicitAreaWidth, 90000);
}

TEST(FOFromArea, RowsAndCellsResetTheirGeometry)
{
    auto* area = new TPRTTableCellArea(nullptr, nullptr);
    AreaGuard guard{area};
    area->width = 50000;
    area->relativeWidth = 0;
    area->widthMode = 0;

    TPRTFOTableRow row(nullptr);
    // Filled with junk so that the reset of each field can be seen.
    row.width = row.widthValue = row.height = row.left = 5;
    row.widthMode = 2;
    row.CopyStyleFromArea(area);
    // The area is 50000 wide, but a row takes none of it.
    EXPECT_EQ(row.width, 0);
    EXPECT_EQ(row.widthValue, 0);
    EXPECT_EQ(row.widthMode, 0);
    EXPECT_EQ(row.height, 0);
    EXPECT_EQ(row.left, 0);

    TPRTFOTableCell cell(nullptr, nullptr);
    cell.CopyStyleFromArea(area);
    // Without a relative width the cell takes the area's width as it is.
    EXPECT_EQ(cell.width, 50000);
    // Now the cell has a relative width, so the 30 and its mode are carried over instead of the
    // 50000.
    area->relativeWidth = 30;
    area->widthMode = 2;
    cell.CopyStyleFromArea(area);
    EXPECT_EQ(cell.width, 0);  // shared out again from the value
    EXPECT_EQ(cell.widthValue, 30);
    EXPECT_EQ(cell.widthMode, 2);
}

TEST(FOFromArea, WidthIsTakenOnlyWhenMissing)
{
    auto* area = new TPRTParagraphArea(nullptr, nullptr);
    AreaGuard guard{area};
    area->width = 100000;
    area->insets = {4000, 0, 3000, 0};

    TPRTFOParagraph paragraph(nullptr);
    // The width is still 0, which counts as missing, so the area's full width is taken and the
    // insets are ignored.
    paragraph.TakeWidthFromArea(area);
    EXPECT_EQ(paragraph.width, 100000);
    // Any width already set stays, even one as small as 5.
    paragraph.width = 5;
    paragraph.TakeWidthFromArea(area);
    EXPECT_EQ(paragraph.width, 5);

    TPRTFOField field(nullptr, nullptr);
    field.TakeWidthFromArea(area);
    // A field takes the inner width: 100000 less 4000 on the left and 3000 on the right.
    EXPECT_EQ(field.width, 93000);

    // Building from an area takes the full width in the constructor, again without subtracting
    // insets.
    TPRTFOArea box(nullptr, area);
    EXPECT_EQ(box.width, 100000);
    EXPECT_EQ(box.kind, foArea);
}

TEST(FOFromArea, TextAreasGiveTextFontAndVariableFlagButKeepTheVarState)
{
    FakeDocument document;
    auto* line = new TPRTLineArea(nullptr, &document, true);
    AreaGuard guard{line};
    auto* text = new TPRTText(line, &document);
    text->text = uwstring(u"Total");
    text->font.family = "Times";
    text->font.size = 8.0;
    // Only the text is variable. The space after it is not, so a flag that leaked from one to the
    // other would show.
    text->font.variableText = 1;
    auto* space = new TPRTSpace(line, &document);
    space->font.family = "Courier";

    TPRTFOParagraph paragraph(nullptr);
    paragraph.document = &document;
    paragraph.AddTextFromArea(text);
    paragraph.AddTextFromArea(space);
    // Adding variable text must not leave the document's own flag switched on, or text made later
    // would become variable as well.
    EXPECT_FALSE(document.variableText);
    ASSERT_EQ(paragraph.children.Count(), 2);
    // The list holds base pointers, so a cast is needed to reach the text field.
    auto* first = static_cast<TPRTFOText*>(paragraph.children[0]);
    auto* second = static_cast<TPRTFOText*>(paragraph.children[1]);
    EXPECT_EQ(first->text, uwstring(u"Total"));
    EXPECT_EQ(first->font.family, "Times");
    EXPECT_EQ(first->font.size, 8.0);
    EXPECT_EQ(first->font.variableText, 1);
    // A space area has no text of its own and becomes a text object holding one blank.
    EXPECT_EQ(second->text, uwstring(u" "));
    EXPECT_EQ(second->font.family, "Courier");
    EXPECT_EQ(second->font.variableText, 0);
    EXPECT_EQ(paragraph.font.family, "Courier");  // the object takes the last font
}

// ---------------------------------------------------------------------------
// Layout of the simple classes

TEST(FOLayout, QueueHandsItsReferenceToTheQueueArea)
{
    auto* group = new TPRTFOGroup(nullptr);
    RootGuard guard{group};
    auto* queue = new TPRTFOQueue(group, "footer-dynamic");
    auto* area = new TPRTQueueArea(nullptr, nullptr, "");
    // Layout moves the queue from the group to the area. The checks below follow that single
    // reference.
    EXPECT_EQ(queue->Layout(area), 0);
    EXPECT_EQ(area->queueObject, queue);
    EXPECT_EQ(area->queueName, "footer-dynamic");
    EXPECT_EQ(queue->parent, nullptr);
    // The slot is set to null and not removed, so the count stays 1 and code that walks the
    // children must expect null entries.
    ASSERT_EQ(group->children.Count(), 1);
    EXPECT_EQ(group->children[0], nullptr);
    // The one remaining reference is the area's, since the group has given up its own.
    EXPECT_EQ(queue->refCount, 1);
    TPRTArea::Release(area);  // deletes the queue with it

    // Any other area: nothing happens.
    auto* other = new TPRTFOQueue(group, "header-page");
    auto* plain = new TPRTGroupArea(nullptr, nullptr);
    AreaGuard plainGuard{plain};
    other->Layout(plain);
    EXPECT_EQ(other->parent, group);
}

TEST(FOLayout, VerticalSpaceTakesModeAndHeight)
{
    TPRTFOVertSpace space(nullptr);
    space.height = 12000;
    // Modes 0 to 2 pass on the height. Mode 3 is still copied to the area, but the height stays 0.
    for (const int mode : {0, 1, 2, 3}) {
        auto* area = new TPRTVertSpace(nullptr, nullptr);
        // Declared inside the loop, so each area is released before the next one is made.
        AreaGuard guard{area};
        space.positionMode = mode;
        space.Layout(area);
        EXPECT_EQ(area->positionMode, mode);
        EXPECT_EQ(area->height, mode <= 2 ? 12000 : 0);
    }
}

// Layout returns 1 when the condition of the break is met and 0 when it is not.
TEST(FOLayout, PageBreakAgainstTheBodyRegion)
{
    auto* body = new TPRTRegionArea(nullptr, nullptr);
    AreaGuard guard{body};
    body->height = 700000;
    body->availableHeight = 60000;  // 640000 used
    TPRTFOPageBreak brk(nullptr);
    brk.breakMode = foBreakSpace;
    // 50000 fits into the 60000 still available, so the result is 0.
    brk.height = 50000;
    EXPECT_EQ(brk.Layout(body), 0);
    // One unit more than is available turns the result to 1.
    brk.height = 60001;
    EXPECT_EQ(brk.Layout(body), 1);
    EXPECT_EQ(brk.Layout(nullptr), 1);  // no body area: height 0
    brk.breakMode = foBreakAbsolute;
    // In absolute mode the height is a position, compared with the 640000 already used. Being
    // exactly there gives 0; one unit less means the position has been passed and gives 1.
    brk.height = 640000;
    EXPECT_EQ(brk.Layout(body), 0);
    brk.height = 639999;
    EXPECT_EQ(brk.Layout(body), 1);
}

TEST(FOLayout, PageMasterSizesThePage)
{
    FakeDocument document;
    TPRTFOPageMaster master(&document);
    auto* page = new TPRTPageArea(&document);
    AreaGuard guard{page};
    EXPECT_EQ(master.Layout(page), 0);
    // The default page is A4 in thousandths of a point: 210 mm / 25.4 * 72000 = 595276 and 297 mm
    // gives 841890.
    EXPECT_EQ(page->width, 595276);
    EXPECT_EQ(page->height, 841890);
    EXPECT_EQ(page->headerRegion->x, 72000);
    EXPECT_EQ(page->headerRegion->y, 36000);
    EXPECT_EQ(page->footerRegion->y, 756000);
    EXPECT_EQ(page->bodyRegion->width, 432000);
    EXPECT_EQ(page->bodyRegion->height, 648000);
    // Nothing has been placed yet, so the whole height of the body is available.
    EXPECT_EQ(page->bodyRegion->availableHeight, 648000);
    EXPECT_EQ(document.Take(), (std::vector<std::string>{"setpageformat 595276 841890"}));

    auto* notAPage = new TPRTGroupArea(nullptr, &document);
    AreaGuard other{notAPage};
    // An area that is not a page is accepted with 0 but gets no size.
    EXPECT_EQ(master.Layout(notAPage), 0);
    EXPECT_EQ(notAPage->width, 0);
}

TEST(FOLayout, SvgPictureSizesItsArea)
{
    // Declared before the image so that it is in place when Picture() is first called.
    FakePictureFactory factory;
    RecordingHost host;
    FakeDocument document;
    TPRTFOSVGImage svg(nullptr);
    svg.document = &document;
    ASSERT_NE(svg.Picture(), nullptr);
    // A 4:3 view box, from which the height follows once the width is known.
    svg.Picture()->viewBoxWidth = 400;
    svg.Picture()->viewBoxHeight = 300;
    svg.Picture()->hasViewBox = true;
    svg.Picture()->errors = {"SVG error: bad path", "SVG error: bad transform"};
    // Order is left, top, right, bottom. Left and right add up to 4000 and top and bottom to 6000,
    // so the two directions cannot be confused.
    svg.margins = {1000, 2000, 3000, 4000};
    svg.borderWidths.SetAll(500);
    svg.paragraph.alignment = 2;

    auto* area = new TPRTSVGArea(nullptr, &document);
    AreaGuard guard{area};
    area->width = 204000;
    area->insets = {2000, 0, 2000, 0};
    EXPECT_EQ(svg.Layout(area), 0);
    EXPECT_EQ(area->picture.get(), svg.Picture());
    EXPECT_EQ(svg.width, 200000);  // the area's width less its insets
    // The width of 200000 less the left and right margins, 1000 and 3000.
    EXPECT_EQ(area->width, 196000);
    EXPECT_EQ(area->borderWidths, svg.borderWidths);
    EXPECT_EQ(area->paragraph.alignment, 2);
    // The picture is measured in points, so 200000 units are 200.0, and the view box gives a
    // height of 200 * 300 / 400 = 150.
    EXPECT_EQ(svg.Picture()->width, 200.0);
    EXPECT_EQ(svg.Picture()->height, 150.0);
    EXPECT_EQ(svg.height, 150000);
    EXPECT_EQ(area->height, 150000);
    EXPECT_TRUE(svg.Picture()->errorsReported);
    // Each message is reported separately under code 451, in the picture's order.
    EXPECT_EQ(host.errors, (std::vector<std::string>{"451 SVG error: bad path", "451 SVG error: bad transform"}));

    // A given height is the area's fixed height less the margins; errors are not reported twice.
    auto* second = new TPRTSVGArea(nullptr, &document);
    AreaGuard secondGuard{second};
    // The first call left svg.height at 150000, so this layout treats the height as given.
    svg.Layout(second);
    EXPECT_EQ(host.errors.size(), 2u);
    // The top and bottom margins, 2000 and 4000, come off the area, while the picture itself keeps
    // its 150 points.
    EXPECT_EQ(second->height, 150000 - 6000);
    EXPECT_EQ(second->fixedHeight, 144000);
    EXPECT_EQ(svg.Picture()->height, 150.0);
}

TEST(FOLayout, SvgWithoutPictureOrViewBox)
{
    TPRTFOSVGImage svg(nullptr);  // no factory: an inline picture without a view box
    svg.width = 50000;
    auto* area = new TPRTSVGArea(nullptr, nullptr);
    AreaGuard guard{area};
    EXPECT_EQ(svg.Layout(area), 0);
    EXPECT_NE(area->picture, nullptr);
    // The area has no width to offer, so the image's own 50000 is used.
    EXPECT_EQ(area->width, 50000);
    // Without a view box there is no ratio to derive a height from, so it stays 0.
    EXPECT_EQ(area->height, 0);
}

}  // namespace
