// Whole layouts dumped as area trees and compared with reviewed files
// (golden/*.txt; OV_UPDATE_GOLDEN=1 rewrites them).
#include "layout_test_support.h"

namespace {

// Builds small trees of formatting objects, lays them out and compares the resulting area tree, as
// text, with a stored file. A Scene owns the document and the root group, and the paragraphs and
// rows of a test are created below that group. Dump then lays the group out into an area, arranges
// the area and turns it into text, so the tree must be complete before it is called. The page
// split test does these steps itself, because it needs the area afterwards to split it.
struct Scene {
    explicit Scene(double version = 5.0) : document(version), group(new TPRTFOGroup(nullptr, &document))
    {
        courier(group);
        group->width = 300000;
    }
    // The body runs before the members are destroyed, so the group is released while the document
    // it was built on still exists.
    ~Scene() { TPRTFOObj::Release(group); }

    TPRTFOParagraph* Paragraph()
    {
        auto* p = new TPRTFOParagraph(group);
        courier(p);
        return p;
    }
    std::string Dump()
    {
        TPRTGroupArea area(nullptr, &document);
        area.x = 72000;
        area.width = 300000;
        group->Layout(&area);
        area.Arrange();
        return dump_area_tree(&area);
    }

    // Must stay declared before group: members are initialised in declaration order, and the
    // group's constructor is given this document's address.
    TLayoutTestDocument document;
    TPRTFOGroup* group;
};

TEST(GoldenLayout, Paragraphs)
{
    Scene scene;
    TPRTFOParagraph* plain = scene.Paragraph();
    plain->margins = {4000, 3000, 3000, 3000};
    plain->borderWidths = {500, 500, 500, 500};
    add_text(plain, u"The quick brown fox jumps over the lazy dog and ");
    auto* bold = add_text(plain, u"keeps running");
    bold->font.weight = 700;
    bold->font.size = 14.0;
    add_text(plain, u" until the line ends.");
    add_text(plain, u"\n");
    add_text(plain, u"Second line after a break.");

    TPRTFOParagraph* justified = scene.Paragraph();
    justified->paragraph.alignment = alignJustify;
    justified->paragraph.firstIndent = 12000;
    justified->paragraph.lineSpacing = -150;
    add_text(justified, u"Justified text fills every line but the last one exactly to the right edge.");

    TPRTFOParagraph* centred = scene.Paragraph();
    centred->paragraph.alignment = alignCenter;
    auto* underlined = add_text(centred, u"centred and underlined ");
    underlined->font.underline = 1;
    (new TPRTFOPageFunc(centred))->pageFuncType = "#";
    expect_golden("paragraphs.txt", scene.Dump());
}

TEST(GoldenLayout, BlockRows)
{
    Scene scene;
    auto* row = new TPRTFOTableRow(scene.group);
    row->backgroundColor = std::string("G\xE0", 2);
    auto* fixed = new TPRTFOTableCell(row, nullptr);
    fixed->width = 90000;
    add_text(fixed, u"Fixed width cell");
    auto* share = new TPRTFOTableCell(row, nullptr);
    share->widthValue = 25;
    share->widthMode = foWidthPercent;
    add_text(share, u"A quarter of the row, with text that wraps");
    // The three cells cover the three ways to get a width: a set width, a percentage, and none
    // given.
    auto* rest = new TPRTFOTableCell(row, nullptr);
    rest->borderWidths.SetAll(1000);
    rest->paragraph.alignment = alignRight;
    add_text(rest, u"The rest");
    for (TPRTFOObj* cell : row->children)
        courier(cell);
    expect_golden("blockrow.txt", scene.Dump());
}

TEST(GoldenLayout, InlineTableAndList)
{
    Scene scene;
    TPRTFOParagraph* p = scene.Paragraph();
    add_text(p, u"Guests per table:");
    auto* table = new TPRTFOTable(p);
    const char16_t* cells[3][2] = {{u"Table", u"Guests"}, {u"1", u"Anna, Ben, Carla"}, {u"2", u"Dora"}};
    // The reference is needed: a plain auto would turn the inner array into a pointer, which the
    // loop below could not walk.
    for (auto& r : cells) {
        auto* row = new TPRTFOTableRow(table);
        for (const char16_t* text : r)
            add_text(new TPRTFOTableCell(row, nullptr), text);
    }
    auto* list = new TPRTFOOrderedList(p);
    list->listType = foListLowerRoman;
    add_text(new TPRTFOListItem(list), u"first item");
    add_text(new TPRTFOListItem(list), u"a second item long enough to take a second line of its own");
    add_text(p, u"After the list.");
    scene.document.renderer->SelectFont("Courier", 400, false, 10.0);
    expect_golden("inlinetable_list.txt", scene.Dump());
}

TEST(GoldenLayout, GroupSplitForAPage)
{
    Scene scene(3.0);
    scene.group->width = 200000;
    for (int i = 0; i < 3; ++i) {
        TPRTFOParagraph* p = scene.Paragraph();
        add_text(p, u"Paragraph text of several words that runs over more than one line of the page body.");
    }
    TPRTGroupArea area(nullptr, &scene.document);
    area.width = 200000;
    scene.group->Layout(&area);
    area.Arrange();
    // The arguments are the available height, the orphans and the widows. When nothing can stay,
    // the call returns the area itself, which is a local object, so the assertion must come before
    // the release at the end.
    TPRTArea* rest = area.SplitForPage(60000, 2, 2);
    ASSERT_NE(rest, &area);
    expect_golden("groupsplit.txt", dump_area_tree(&area) + "--- continuation\n" + dump_area_tree(rest));
    TPRTArea::Release(rest);
}

}  // namespace
