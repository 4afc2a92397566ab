/*
 * Checks the life of formatting object trees: what a new object takes from its parent, who owns
 * it, how subtrees are cloned, and how questions about the tree are answered. Constructing an
 * object with a parent adds it to that parent's children and copies part of the parent's style at
 * that moment, so tests set up a parent before making its children. Objects start with one
 * reference, which the parent holds for a child and the test holds for a root. Objects made with
 * new therefore end through Release at the root, while parentless ones may also live on the stack.
 * The page master tests at the end cover regions, which are owned outside the children list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/exceptions.h"
#include "fo_test_support.h"
#include "formatting/foobj.h"
#include "formatting/fopagestyle.h"
#include "formatting/fosvg.h"
#include "formatting/svgpicture.h"

namespace {

// Deletes a root at the end of a test (roots own their subtree).
struct RootGuard {
    // The guard drops the reference the test got from new, so a test that uses it must not release
    // the same root itself.
    TPRTFOObj* root;
    // Runs as well when an ASSERT leaves the test early, so a failed test does not leak its tree.
    ~RootGuard() { TPRTFOObj::Release(root); }
};

TEST(FOConstruction, ParagraphUnderTableTakesWidthAndFontGroupHasNoMargins)
{
    auto* table = new TPRTFOTable(nullptr);
    RootGuard guard{table};
    table->width = 150000;
    table->font.family = "Courier";
    table->font.weight = 700;
    table->font.size = 9.0;
    table->paragraph.alignment = 2;
    table->paragraph.lineSpacing = -150;
    table->paragraph.leftIndent = 7000;  // not inherited
    table->margins.SetAll(1234);         // not inherited

    auto* paragraph = new TPRTFOParagraph(table);
    EXPECT_EQ(paragraph->parent, table);
    EXPECT_EQ(paragraph->kind, foParagraph);
    EXPECT_EQ(paragraph->width, 150000);
    // These are the paragraph's own defaults, space above and below, and not the 1234 set on the
    // table.
    EXPECT_EQ(paragraph->margins, (TPRTSides{0, 3000, 0, 3000}));
    EXPECT_EQ(paragraph->font.family, "Courier");
    EXPECT_EQ(paragraph->font.weight, 700);
    EXPECT_EQ(paragraph->font.size, 9.0);
    EXPECT_EQ(paragraph->paragraph.alignment, 2);
    EXPECT_EQ(paragraph->paragraph.lineSpacing, -150);
    // The paragraph block is copied field by field: alignment and line spacing come across, while
    // the indent starts again at 0.
    EXPECT_EQ(paragraph->paragraph.leftIndent, 0);

    auto* group = new TPRTFOGroup(table);
    // A group starts without margins, which shows that the 3000 above belongs to the paragraph
    // class and not to the common base.
    EXPECT_EQ(group->margins, TPRTSides{});
    EXPECT_EQ(group->width, 150000);
    // Stops the test on a wrong count, since the two lines below index into the list.
    ASSERT_EQ(table->children.Count(), 2);
    EXPECT_EQ(table->children[0], paragraph);
    EXPECT_EQ(table->children[1], group);
}

TEST(FOConstruction, RootDefaults)
{
    TPRTFOObj object(nullptr);
    // The creator already owns this one reference, so no AddRef follows a new. Since this object
    // is on the stack, it must never be handed to Release.
    EXPECT_EQ(object.refCount, 1);
    EXPECT_EQ(object.kind, foBase);
    EXPECT_EQ(object.font.family, "Arial");
    EXPECT_EQ(object.font.weight, 400);
    EXPECT_EQ(object.font.size, 12.0);
    // Separate from the size of 12. Percentage font sizes are taken from this value, so 150% means
    // 15 points.
    EXPECT_EQ(object.font.referenceSize, 10.0);
    EXPECT_EQ(object.font.color, "G");
    EXPECT_EQ(object.paragraph.lineSpacing, -100);
    EXPECT_EQ(object.paragraph.lineHeight, -100);
    EXPECT_EQ(object.width, 0);
    EXPECT_EQ(object.Depth(), 0);
}

// Sets a few unusual values on one root and then makes one child of many classes, so that each
// check separates what is inherited from what the class sets itself. The children need no release
// of their own, because the guard frees them with the root.
TEST(FOConstruction, ClassDefaults)
{
    auto* root = new TPRTFOObj(nullptr);
    RootGuard guard{root};
    root->width = 90000;
    root->paragraph.autoFontSize = 1;
    root->paragraph.renderType = 2;

    auto* rowFormat = new TPRTFORowFormat(root);
    EXPECT_EQ(rowFormat->margins, (TPRTSides{2000, 2000, 2000, 2000}));
    EXPECT_EQ(rowFormat->borderWidths, (TPRTSides{500, 500, 500, 500}));
    EXPECT_EQ(rowFormat->width, 90000);

    auto* row = new TPRTFOTableRow(root);
    EXPECT_EQ(row->headerRow, 0);
    EXPECT_EQ(row->width, 90000);

    auto* cell = new TPRTFOTableCell(row, nullptr);
    EXPECT_EQ(cell->margins, (TPRTSides{2000, 2000, 2000, 2000}));
    // The -1 differs from a border of width 0 and from the 500 that a row format starts with.
    EXPECT_EQ(cell->borderWidths, (TPRTSides{-1, -1, -1, -1}));

    auto* paragraph = new TPRTFOParagraph(root);
    EXPECT_EQ(paragraph->paragraph.autoFontSize, 1);
    // The parent's 2 is not passed on to a paragraph, although the auto font size is. The image
    // below does take it, so the classes differ here.
    EXPECT_EQ(paragraph->paragraph.renderType, 0);

    auto* image = new TPRTFOImage(root);
    EXPECT_EQ(image->compression, 2);
    EXPECT_EQ(image->quality, 0);
    EXPECT_EQ(image->width, 90000);
    EXPECT_EQ(image->paragraph.renderType, 2);  // all eleven words from the parent

    auto* area = new TPRTFOArea(root);
    EXPECT_EQ(area->kind, foArea);
    EXPECT_EQ(area->positionMode, foPosAbsolute);
    EXPECT_EQ(area->backgroundScale, 100);

    // An object made inside an expression is not lost: its constructor has already put it in the
    // children of root.
    EXPECT_EQ((new TPRTFOPageFunc(root))->pageFuncType, "#");
    EXPECT_EQ((new TPRTFOVertSpace(root))->positionMode, foPosRelative);
    EXPECT_EQ((new TPRTFOTextAt(root))->positionMode, foPosAbsolute);
    EXPECT_EQ((new TPRTFOPageBreak(root))->breakMode, foBreakAlways);
    EXPECT_EQ((new TPRTFOUnorderedList(root))->listType, foListDisc);
    EXPECT_EQ((new TPRTFOOrderedList(root))->listType, foListNumbers);
    EXPECT_EQ((new TPRTFOInlineParagraph(root))->width, 90000);
}

TEST(FOConstruction, ListItemsAreNumberedAndTakeTheListType)
{
    auto* list = new TPRTFOUnorderedList(nullptr);
    RootGuard guard{list};
    list->listType = foListSquare;
    auto* first = new TPRTFOListItem(list);
    // Needed only to take number 2, so that the next item becomes the third.
    new TPRTFOListItem(list);
    auto* third = new TPRTFOListItem(list);
    // The number is fixed at construction from the item's place in its parent, counted from 1.
    EXPECT_EQ(first->itemNumber, 1);
    EXPECT_EQ(third->itemNumber, 3);
    EXPECT_EQ(third->listType, foListSquare);

    // Under something that is not a list the type stays numbers.
    auto* loose = new TPRTFOListItem(third);
    EXPECT_EQ(loose->listType, foListNumbers);
    EXPECT_EQ(loose->itemNumber, 1);
}

TEST(FOConstruction, QueueKindsFromNames)
{
    // The numbers are the stored queue kinds. Names in mixed and upper case are included because
    // matching ignores case, and a partial name such as footer must give 0 rather than the nearest
    // kind.
    const struct {
        const char* name;
        int32_t kind;
    } cases[] = {{"header-page", 4},
                 {"HEADER-FIRST-PAGE", 5},
                 {"header-last-page", 6},
                 {"header-one-page", 7},
                 {"Header-Dynamic", 8},
                 {"footer-page", 9},
                 {"footer-first-page", 10},
                 {"footer-last-page", 11},
                 {"footer-one-page", 12},
                 {"footer-dynamic", 13},
                 {"footer", 0},
                 {"", 0}};
    for (const auto& c : cases) {
        TPRTFOQueue queue(static_cast<TPRTFOObj*>(nullptr), c.name);
        // The streamed name tells which row of the table failed, as the loop has no test name of
        // its own.
        EXPECT_EQ(queue.queueKind, c.kind) << c.name;
        // The name is kept exactly as passed in, including its capitals and also when no kind was
        // found.
        EXPECT_EQ(queue.queueName, c.name);
        EXPECT_EQ(queue.kind, foQueue);
    }
}

TEST(FOConstruction, CellTakesTheColumnDefinitionAtItsIndex)
{
    auto* root = new TPRTFOTable(nullptr);
    RootGuard guard{root};
    auto* format = new TPRTFORowFormat(root);
    format->font.family = "Times";
    // Must happen before the columns are made, since they copy the margins in their constructor
    // and do not follow later changes.
    format->margins.SetAll(1000);
    // The first argument is the parent, the second the object to take margins and borders from.
    // They are the same here and differ at the end of this test.
    auto* column0 = new TPRTFOColumnDef(format, format);
    auto* column1 = new TPRTFOColumnDef(format, format);
    EXPECT_EQ(column0->kind, foColumnDef);
    EXPECT_EQ(column0->font.family, "Times");
    EXPECT_EQ(column0->margins, (TPRTSides{1000, 1000, 1000, 1000}));
    EXPECT_EQ(column0->borderWidths, (TPRTSides{500, 500, 500, 500}));
    column1->backgroundColor = "G\x80";
    column1->borderWidths.SetAll(700);
    column1->paragraph.alignment = 1;
    column1->borderColors.SetAll("R\x01\x02\x03");

    auto* row = new TPRTFOTableRow(root);
    // A cell finds its column by its position in the row: the first cell made reads column0, the
    // second column1. The row and the columns must therefore exist in order before the cells.
    auto* cell0 = new TPRTFOTableCell(row, format);
    auto* cell1 = new TPRTFOTableCell(row, format);
    auto* cell2 = new TPRTFOTableCell(row, format);
    // The font comes through the column definition, for the row itself hangs under a table with
    // Arial.
    EXPECT_EQ(cell0->font.family, "Times");
    EXPECT_EQ(cell1->backgroundColor, "G\x80");
    EXPECT_EQ(cell1->borderWidths, (TPRTSides{700, 700, 700, 700}));
    EXPECT_EQ(cell1->paragraph.alignment, 1);
    EXPECT_EQ(cell1->borderColors.bottom, "R\x01\x02\x03");
    // No column definition at index 2: the defaults stay.
    EXPECT_EQ(cell2->borderWidths, (TPRTSides{-1, -1, -1, -1}));
    EXPECT_EQ(cell2->margins, (TPRTSides{2000, 2000, 2000, 2000}));
    EXPECT_EQ(cell2->font.family, "Arial");

    // A column defined from something that is not a row format.
    auto* other = new TPRTFOColumnDef(format, root);
    EXPECT_EQ(other->margins, (TPRTSides{2000, 2000, 2000, 2000}));
    EXPECT_EQ(other->borderWidths, (TPRTSides{500, 500, 500, 500}));
    EXPECT_EQ(other->font.family, "Times");  // inherited from its parent as every object
}

// ---------------------------------------------------------------------------
// Sharing and destruction

TEST(FOSharing, ChildOutlivingItsParentForgetsIt)
{
    auto* parent = new TPRTFOGroup(nullptr);
    auto* child = new TPRTFOParagraph(parent);
    auto* grandchild = new TPRTFOText(child, uwstring(u"x"));
    // The second reference belongs to the test and lets the child survive its parent.
    child->AddRef();
    EXPECT_EQ(child->refCount, 2);

    TPRTFOObj::Release(parent);
    // Deleting the parent gives back only the parent's own reference, so the count falls from 2 to
    // 1 and the child lives on.
    EXPECT_EQ(child->refCount, 1);
    // The back pointer has to be cleared; otherwise the child would try to remove itself from a
    // deleted parent when it is released later.
    EXPECT_EQ(child->parent, nullptr);
    ASSERT_EQ(child->children.Count(), 1);
    EXPECT_EQ(grandchild->parent, child);
    TPRTFOObj::Release(child);  // must not touch the deleted group
}

TEST(FOSharing, DeletingAChildRemovesItFromItsParent)
{
    auto* parent = new TPRTFOGroup(nullptr);
    RootGuard guard{parent};
    auto* a = new TPRTFOText(parent, uwstring(u"a"));
    auto* b = new TPRTFOText(parent, uwstring(u"b"));
    // The only reference is the one counted for the parent, so this deletes the object. Its
    // removal from the list prevents the parent from releasing it a second time.
    TPRTFOObj::Release(a);
    ASSERT_EQ(parent->children.Count(), 1);
    EXPECT_EQ(parent->children[0], b);
}

TEST(FOSharing, ReleaseListDropsOneReferenceEach)
{
    TList<TPRTFOObj*> list;
    auto* kept = new TPRTFOGroup(nullptr);
    // One reference for the list and one for the test. The other group has a single reference and
    // is deleted with the list.
    kept->AddRef();
    list.Add(new TPRTFOGroup(nullptr));
    list.Add(kept);
    // Empty slots occur in real child lists after a detach, so releasing a list has to tolerate
    // them.
    list.Add(nullptr);
    release_fo_list(list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(kept->refCount, 1);
    TPRTFOObj::Release(kept);
    TPRTFOObj::Release(nullptr);
}

TEST(FOSharing, DetachedEntriesAreNullAndSkipped)
{
    auto* group = new TPRTFOGroup(nullptr);
    auto* queue = new TPRTFOQueue(group, "header-page");
    new TPRTFOText(group, uwstring(u"after"));
    // The parent's reference passes to the caller, who must now release the queue, as the last
    // line of this test does.
    queue->DetachFromParent();
    // Detaching leaves the slot in place, so the positions of later children do not shift.
    // Deleting a child, in contrast, shortens the list.
    ASSERT_EQ(group->children.Count(), 2);
    EXPECT_EQ(group->children[0], nullptr);
    EXPECT_EQ(queue->parent, nullptr);
    queue->DetachFromParent();  // no parent: nothing

    // Walks skip the hole: a clone has one child, deletion is clean.
    TPRTFOObj* copy = group->Clone();
    // The copy is built from the existing children only, so the hole is not carried over and
    // indexes may differ from the source.
    EXPECT_EQ(copy->children.Count(), 1);
    TPRTFOObj::Release(copy);
    TPRTFOObj::Release(group);
    TPRTFOObj::Release(queue);
}

TEST(FOSharing, NestingDeeperThanTheLimitIsRefused)
{
    auto* root = new TPRTFOGroup(nullptr);
    TPRTFOObj* last = root;
    // The root has depth 0 and each pass goes one level down, so after kMaxDepth passes the last
    // object sits exactly on the limit, which is still allowed.
    for (int i = 0; i < TPRTFOObj::kMaxDepth; ++i)
        last = new TPRTFOPageFunc(last);
    EXPECT_EQ(last->Depth(), TPRTFOObj::kMaxDepth);
    EXPECT_THROW(new TPRTFOPageFunc(last), parse_error);
    // The refused object must leave no trace in the list, or the parent would later release an
    // object that was never completed.
    EXPECT_EQ(last->children.Count(), 0);
    // The search goes down through the nested levels from the root.
    EXPECT_TRUE(root->ContainsPageFunction());

    // Cloning and releasing go through the whole depth as well. The limit on nesting also bounds
    // how deep these walks can get.
    TPRTFOObj* copy = root->Clone();
    TPRTFOObj::Release(copy);
    TPRTFOObj::Release(root);
}

// ---------------------------------------------------------------------------
// Cloning

TEST(FOClone, ParagraphWithTwoTextsCopiesStyleButNotNames)
{
    auto* group = new TPRTFOGroup(nullptr);
    RootGuard guard{group};
    auto* paragraph = new TPRTFOParagraph(group);
    paragraph->name = "p1";
    paragraph->objectId = "obj";
    paragraph->paragraphFlag = 1;
    // Nearly every field gets a number of its own, so a field that is skipped or swapped in the
    // copy shows up. A new field that should be cloned needs a line here and a check below.
    paragraph->margins = {1, 2, 3, 4};
    paragraph->borderWidths = {5, 6, 7, 8};
    paragraph->backgroundColor = "G\x10";
    paragraph->borderColors.SetAll("G\x20");
    paragraph->breaks = {1, 2, 3, 4, 1};
    paragraph->paragraph.alignment = 3;
    paragraph->fill = {2, 8, 4, 100, 200, "G\x30"};
    paragraph->left = 11;
    paragraph->top = 12;
    paragraph->explicitAreaWidth = 13;
    paragraph->width = 14;
    paragraph->widthValue = 15;
    paragraph->widthMode = 2;
    paragraph->height = 16;
    paragraph->heightGiven = 1;
    paragraph->minHeight = 17;
    paragraph->aspectX = 4;
    paragraph->aspectY = 3;
    new TPRTFOText(paragraph, uwstring(u"first"));
    new TPRTFOText(paragraph, uwstring(u"second"));

    auto* copy = dynamic_cast<TPRTFOParagraph*>(paragraph->Clone());
    ASSERT_NE(copy, nullptr);
    RootGuard copyGuard{copy};
    // A clone is a root of its own even if its source had a parent, and the caller owns it. That
    // is why it has a guard separate from that of the group.
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->refCount, 1);
    EXPECT_EQ(copy->kind, foParagraph);
    // Name and id identify one particular object, so the copy starts without them.
    EXPECT_EQ(copy->name, "");
    EXPECT_EQ(copy->objectId, "");
    EXPECT_EQ(copy->paragraphFlag, 1);
    EXPECT_EQ(copy->margins, paragraph->margins);
    EXPECT_EQ(copy->borderWidths, paragraph->borderWidths);
    EXPECT_EQ(copy->backgroundColor, paragraph->backgroundColor);
    EXPECT_EQ(copy->borderColors, paragraph->borderColors);
    EXPECT_EQ(copy->breaks, paragraph->breaks);
    EXPECT_EQ(copy->paragraph, paragraph->paragraph);
    EXPECT_EQ(copy->fill, TPRTHatchFill{});  // fill and aspect are not copied
    EXPECT_EQ(copy->aspectX, 0);
    EXPECT_EQ(copy->aspectY, 0);
    EXPECT_EQ(copy->left, 11);
    EXPECT_EQ(copy->top, 12);
    EXPECT_EQ(copy->explicitAreaWidth, 13);
    EXPECT_EQ(copy->width, 14);
    EXPECT_EQ(copy->widthValue, 15);
    EXPECT_EQ(copy->widthMode, 2);
    EXPECT_EQ(copy->height, 16);
    EXPECT_EQ(copy->heightGiven, 1);
    EXPECT_EQ(copy->minHeight, 17);

    ASSERT_EQ(copy->children.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* text = dynamic_cast<TPRTFOText*>(copy->children[i]);
        ASSERT_NE(text, nullptr);
        // The children are copied too and not shared: they are different objects that point to the
        // new parent and have one reference.
        EXPECT_NE(text, paragraph->children[i]);
        EXPECT_EQ(text->parent, copy);
        EXPECT_EQ(text->refCount, 1);
    }
    // The static_cast is enough here, as the loop above has already checked the class of both
    // children.
    EXPECT_EQ(static_cast<TPRTFOText*>(copy->children[0])->text, uwstring(u"first"));
    EXPECT_EQ(static_cast<TPRTFOText*>(copy->children[1])->text, uwstring(u"second"));
}

// Fills the members that single classes add to the base and clones them in one tree. The index
// used for a copy below is the order of creation here, so a new object belongs at the end.
TEST(FOClone, ClassMembersAreCopied)
{
    auto* root = new TPRTFOGroup(nullptr);
    RootGuard guard{root};
    root->protectedFlag = 1;
    auto* list = new TPRTFOOrderedList(root);
    list->listType = foListUpperRoman;
    auto* item = new TPRTFOListItem(list);
    item->label = uwstring(u"I.");
    auto* image = new TPRTFOImage(root);
    image->imageName = "logo.png";
    image->partition = "p";
    image->language = "de";
    image->compression = 1;
    image->quality = 80;
    auto* area = new TPRTFOArea(root);
    area->backgroundImage = "bg";
    area->backgroundScale = 50;
    area->backgroundPrintingOff = 1;
    area->positionMode = foPosRelative;
    auto* brk = new TPRTFOPageBreak(root);
    brk->breakMode = foBreakSpace;
    auto* control = new TPRTFOPageControl(root);
    control->paperBin = "PAPERBIN2";
    control->nextPaperBin = "PAPERBIN3";
    auto* textAt = new TPRTFOTextAt(root);
    textAt->text = uwstring(u"at");
    textAt->positionMode = foPosRelativeAbsolute;
    new TPRTFOQueue(root, "footer-page");  // its kind and name come from the name

    // The deleter must be Release, so that the copy ends through the reference count like other
    // objects of this kind.
    std::unique_ptr<TPRTFOObj, void (*)(TPRTFOObj*)> copy(root->Clone(), TPRTFOObj::Release);
    auto* group = dynamic_cast<TPRTFOGroup*>(copy.get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->protectedFlag, 1);
    // The list item is not counted, as it hangs under the list and not directly under the group.
    ASSERT_EQ(group->children.Count(), 7);
    auto* listCopy = dynamic_cast<TPRTFOOrderedList*>(group->children[0]);
    ASSERT_NE(listCopy, nullptr);
    EXPECT_EQ(listCopy->listType, foListUpperRoman);
    auto* itemCopy = dynamic_cast<TPRTFOListItem*>(listCopy->children[0]);
    ASSERT_NE(itemCopy, nullptr);
    // The item is the first child of the copied list and so gets number 1 there again.
    EXPECT_EQ(itemCopy->itemNumber, 1);
    EXPECT_EQ(itemCopy->label, uwstring());  // built again at layout
    auto* imageCopy = dynamic_cast<TPRTFOImage*>(group->children[1]);
    ASSERT_NE(imageCopy, nullptr);
    EXPECT_EQ(imageCopy->imageName, "logo.png");
    EXPECT_EQ(imageCopy->partition, "p");
    EXPECT_EQ(imageCopy->language, "de");
    EXPECT_EQ(imageCopy->compression, 1);
    EXPECT_EQ(imageCopy->quality, 80);
    auto* areaCopy = dynamic_cast<TPRTFOArea*>(group->children[2]);
    ASSERT_NE(areaCopy, nullptr);
    EXPECT_EQ(areaCopy->backgroundImage, "bg");
    EXPECT_EQ(areaCopy->backgroundScale, 50);
    EXPECT_EQ(areaCopy->backgroundPrintingOff, 1);
    EXPECT_EQ(areaCopy->positionMode, foPosRelative);
    EXPECT_EQ(dynamic_cast<TPRTFOPageBreak*>(group->children[3])->breakMode, foBreakSpace);
    auto* controlCopy = dynamic_cast<TPRTFOPageControl*>(group->children[4]);
    EXPECT_EQ(controlCopy->paperBin, "PAPERBIN2");
    EXPECT_EQ(controlCopy->nextPaperBin, "PAPERBIN3");
    auto* textAtCopy = dynamic_cast<TPRTFOTextAt*>(group->children[5]);
    EXPECT_EQ(textAtCopy->text, uwstring(u"at"));
    EXPECT_EQ(textAtCopy->positionMode, foPosRelativeAbsolute);
    auto* queueCopy = dynamic_cast<TPRTFOQueue*>(group->children[6]);
    // The queue kind was never set by hand; it is derived from the name, so the two agree in the
    // copy.
    EXPECT_EQ(queueCopy->queueKind, foQueueFooterPage);
    EXPECT_EQ(queueCopy->queueName, "footer-page");
}

// A clone shares the picture of its source instead of copying it. The counter of living pictures
// shows that releasing one of the two owners keeps it and releasing the last one frees it.
TEST(FOClone, SharedSvgPictureIsFreedOnce)
{
    FakePictureFactory factory;
    auto* svg = new TPRTFOSVGImage(nullptr);
    ASSERT_NE(svg->Picture(), nullptr);
    EXPECT_EQ(FakePicture::alive, 1);
    TPRTFOObj* copy = svg->Clone();
    EXPECT_EQ(static_cast<TPRTFOSVGImage*>(copy)->Picture(), svg->Picture());
    TPRTFOObj::Release(svg);
    EXPECT_EQ(FakePicture::alive, 1);  // the copy still draws it
    TPRTFOObj::Release(copy);
    EXPECT_EQ(FakePicture::alive, 0);
}

TEST(FOClone, WithoutAPictureFactoryAnSvgObjectHasAnInlinePicture)
{
    // No factory object exists in this test, so the object falls back to the built-in picture
    // class. A factory still installed from elsewhere would change the result.
    TPRTFOSVGImage svg(nullptr);
    EXPECT_NE(dynamic_cast<TSVGInlinePicture*>(svg.Picture()), nullptr);
}

// ---------------------------------------------------------------------------
// Tree questions

TEST(FOTree, IsInTableRow)
{
    auto* table = new TPRTFOTable(nullptr);
    RootGuard guard{table};
    auto* row = new TPRTFOTableRow(table);
    auto* cell = new TPRTFOTableCell(row, nullptr);
    auto* text = new TPRTFOText(cell, uwstring(u"t"));
    // The question is answered by walking up the parents, so depth does not matter: the text is
    // two levels below the row.
    EXPECT_TRUE(text->IsInTableRow());
    // The walk begins with the object itself, which is why a row counts as being in a row.
    EXPECT_TRUE(row->IsInTableRow());
    EXPECT_FALSE(table->IsInTableRow());

    TPRTFOTableRow lonely(nullptr);
    EXPECT_FALSE(lonely.IsInTableRow());  // the root itself is not tested
}

TEST(FOTree, AddTextMakesATextChildWithTheObjectsFont)
{
    TPRTFOParagraph paragraph(nullptr);
    paragraph.font.family = "Courier";
    paragraph.font.underline = 1;
    paragraph.AddText(uwstring(u"hello"));
    ASSERT_EQ(paragraph.children.Count(), 1);
    auto* text = dynamic_cast<TPRTFOText*>(paragraph.children[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, uwstring(u"hello"));
    // The font is copied when the child is made, so the paragraph's font must be set before
    // AddText.
    EXPECT_EQ(text->font.family, "Courier");
    EXPECT_EQ(text->font.underline, 1);
    EXPECT_EQ(text->font.variableText, 0);
}

TEST(FOTree, PageBreakTest)
{
    TPRTFOPageBreak brk(nullptr);
    EXPECT_TRUE(brk.NeedsBreak(100000, 0));  // always without a mode
    brk.breakMode = foBreakSpace;
    brk.height = 50000;
    // The arguments are the height of the body area and the position reached in it. 100000 - 50001
    // leaves 49999, one unit less than the 50000 asked for.
    EXPECT_TRUE(brk.NeedsBreak(100000, 50001));   // 49999 left
    EXPECT_FALSE(brk.NeedsBreak(100000, 50000));  // exactly fits
    EXPECT_TRUE(brk.NeedsBreak(0, 0));            // no body area: height 0
    brk.breakMode = foBreakAbsolute;
    // With a height of exactly half the area, this mode gives the same two answers as the one
    // before.
    EXPECT_TRUE(brk.NeedsBreak(100000, 50001));
    EXPECT_FALSE(brk.NeedsBreak(100000, 50000));
    // Extreme values do not wrap around into "fits".
    brk.breakMode = foBreakSpace;
    brk.height = 2147483647;
    // The position plus the wanted space is 4294967294, which as a 32-bit integer would wrap to -2
    // and look as if it fitted. The comparison therefore needs a wider type or another form.
    EXPECT_TRUE(brk.NeedsBreak(0, 2147483647));
}

// ---------------------------------------------------------------------------
// Page masters

TEST(FOPageMaster, DefaultsAreA4WithThreeRegions)
{
    TPRTFOPageMaster master(nullptr);
    EXPECT_EQ(master.kind, foPageMaster);
    EXPECT_EQ(master.parent, nullptr);
    // A4 is 210 by 297 mm: 210 / 25.4 * 72000 = 595275.6 and 297 / 25.4 * 72000 = 841889.8, both
    // rounded up.
    EXPECT_EQ(master.width, 595276);
    EXPECT_EQ(master.height, 841890);
    EXPECT_EQ(master.paperBin, "PAPERBIN0");
    ASSERT_NE(master.headerRegion, nullptr);
    const struct {
        TPRTFORegion* region;
        int left, top, width, height;
    } regions[] = {{master.headerRegion, 72000, 36000, 504000, 72000},
                   {master.footerRegion, 72000, 756000, 504000, 72000},
                   {master.bodyRegion, 72000, 72000, 432000, 648000}};
    for (const auto& r : regions) {
        EXPECT_EQ(r.region->kind, foRegion);
        // The regions have no parent, because the master holds them in its own fields and not in
        // its children.
        EXPECT_EQ(r.region->parent, nullptr);
        EXPECT_EQ(r.region->left, r.left);
        EXPECT_EQ(r.region->top, r.top);
        EXPECT_EQ(r.region->width, r.width);
        EXPECT_EQ(r.region->height, r.height);
        EXPECT_EQ(r.region->font.family, "Arial");
        EXPECT_EQ(r.region->font.size, 12.0);
        EXPECT_EQ(r.region->font.color, "G");
    }
    // The rectangle stores edges and not sizes, so it must agree with the body region: 72000 +
    // 432000 = 504000 to the right and 72000 + 648000 = 720000 at the bottom.
    EXPECT_EQ(master.bodyRect.right, 504000);
    EXPECT_EQ(master.bodyRect.bottom, 720000);
}

TEST(FOPageMaster, ApplyPageStyleRebuildsTheRegions)
{
    TPRTFOPageMaster master(nullptr);
    new TPRTFOText(master.headerRegion, uwstring(u"old header"));  // dropped with its region
    TPRTPageStyle style;
    style.pageWidth = 600000;
    style.pageHeight = 800000;
    style.bodyMarginLeft = 10000;
    style.bodyMarginTop = 20000;
    style.bodyMarginRight = 30000;
    style.bodyMarginBottom = 40000;
    style.headerMarginTop = 5000;
    style.headerMarginLeft = 6000;
    style.headerMarginRight = 7000;
    style.footerMarginLeft = 8000;
    style.footerMarginRight = 9000;
    style.footerHeight = 50000;
    style.fontName = "Times";
    style.fontSize = 9.0;
    style.orphans = 2;
    style.widows = 3;
    style.tableOrphans = 4;
    style.tableWidows = 5;
    style.lineHeight = -120;
    style.paperBin = "PAPERBIN4";
    style.printerOrientation = "landscape";
    // Replaces the three region objects. Pointers taken from the master before this call must not
    // be used afterwards, so the checks read its fields again.
    master.ApplyPageStyle(style);

    EXPECT_EQ(master.width, 600000);
    EXPECT_EQ(master.height, 800000);
    EXPECT_EQ(master.paperBin, "PAPERBIN4");
    EXPECT_EQ(master.printerOrientation, "landscape");
    EXPECT_EQ(master.breaks, (TPRTBreakControl{2, 3, 4, 5, 0}));
    // Header: from its top margin down to the page bottom.
    EXPECT_EQ(master.headerRegion->left, 6000);
    EXPECT_EQ(master.headerRegion->top, 5000);
    EXPECT_EQ(master.headerRegion->width, 600000 - 7000 - 6000);
    EXPECT_EQ(master.headerRegion->height, 800000 - 5000);
    EXPECT_EQ(master.headerRegion->children.Count(), 0);
    EXPECT_EQ(master.footerRegion->left, 8000);
    // The footer is placed from the bottom edge, 800000 - 50000, and so moves with its height.
    EXPECT_EQ(master.footerRegion->top, 750000);
    EXPECT_EQ(master.footerRegion->width, 600000 - 9000 - 8000);
    EXPECT_EQ(master.footerRegion->height, 50000);
    EXPECT_EQ(master.bodyRegion->left, 10000);
    EXPECT_EQ(master.bodyRegion->top, 20000);
    // Body sizes are the page less both margins: 600000 - 10000 - 30000 = 560000 wide and 800000 -
    // 20000 - 40000 = 740000 high.
    EXPECT_EQ(master.bodyRegion->width, 560000);
    EXPECT_EQ(master.bodyRegion->height, 740000);
    for (TPRTFORegion* region : {master.headerRegion, master.footerRegion, master.bodyRegion}) {
        EXPECT_EQ(region->font.family, "Times");
        EXPECT_EQ(region->font.size, 9.0);
        EXPECT_EQ(region->paragraph.lineHeight, -120);
    }
    // The break settings go to the master and the body region, but the header keeps 0.
    EXPECT_EQ(master.bodyRegion->breaks.orphans, 2);
    EXPECT_EQ(master.headerRegion->breaks.orphans, 0);
}

TEST(FOPageMaster, CloneOwnsItsRegions)
{
    auto* master = new TPRTFOPageMaster(nullptr);
    master->headerRegion->font.family = "Courier";
    master->paragraph.alignment = 2;
    std::unique_ptr<TPRTFOObj, void (*)(TPRTFOObj*)> copy(master->Clone(), TPRTFOObj::Release);
    auto* clone = dynamic_cast<TPRTFOPageMaster*>(copy.get());
    ASSERT_NE(clone, nullptr);
    // If both masters held the same regions, releasing the first would leave the clone with
    // deleted objects.
    EXPECT_NE(clone->headerRegion, master->headerRegion);
    EXPECT_EQ(clone->headerRegion->parent, nullptr);
    // Cloning a region must not leave the copy attached to its source.
    EXPECT_EQ(master->headerRegion->children.Count(), 0);
    EXPECT_EQ(clone->headerRegion->font.family, "Courier");
    // The paper bin is not carried over: the master started with PAPERBIN0, so whoever uses a
    // clone must set the bin again.
    EXPECT_EQ(clone->paperBin, "");
    EXPECT_EQ(clone->paragraph.alignment, 2);
    EXPECT_EQ(clone->bodyRegion->width, 432000);
    TPRTFOObj::Release(master);  // the clone's regions live on
    EXPECT_EQ(clone->bodyRegion->kind, foRegion);
}

}  // namespace
