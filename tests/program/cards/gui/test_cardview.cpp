// The card canvas driven as a user drives it: clicks, rubber bands, drags,
// handles, keys, guide lines, the tools that place texts, frames and
// pictures, the clipboard, zoom and printing.

#include "program/cards/gui/cardguienv.h"

#include <QClipboard>
#include <QPainter>
#include <QScrollArea>

namespace {

class CardCanvas : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        view.SetObjTree(&card);
        view.SetHelpLines(&lines);
        view.OnModified = [this] { ++modified; };
        view.OnDeleteKey = [this] { ++deletes; };
        view.TextDialog = [this] {
            if (!dialog)
                dialog = std::make_unique<TFormCardTextInput>(TestFontFamilies(), nullptr);
            return dialog.get();
        };
        view.resize(700, 500);
        view.show();
    }
    TOV_CardObject* text(const TRectF& r) { return AddTestText(&card, r, "x"); }
    QPoint px(double x, double y) const { return Px(view, x, y); }

    TOV_CardCanvas card{R(0, 0, 120, 80)};
    THelpLines lines;
    TOV_CardViewControl view;
    std::unique_ptr<TFormCardTextInput> dialog;
    int modified = 0;
    int deletes = 0;
};

TEST_F(CardCanvas, ClicksAndRubberBandsSelect)
{
    TOV_CardObject* a = text(R(10, 10, 20, 10));
    TOV_CardObject* b = text(R(50, 10, 20, 10));
    TOV_CardObject* c = text(R(10, 40, 20, 10));
    Click(&view, px(15, 15), {});
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({a}));
    Click(&view, px(55, 15), Qt::ShiftModifier);
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({a, b}));
    Click(&view, px(15, 15), Qt::ControlModifier);
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({b}));
    // A band over empty card: only what lies wholly inside.
    Drag(&view, px(5, 35), px(40, 60));
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({c}));
    EXPECT_TRUE(c->Selected());
    EXPECT_FALSE(b->Selected());
    // With Shift the band adds.
    Drag(&view, px(45, 5), px(80, 30), Qt::ShiftModifier);
    EXPECT_EQ(view.SelectionCount(), 2);
    // A click on the bare card clears it.
    Click(&view, px(100, 70), {});
    EXPECT_EQ(view.SelectionCount(), 0);
}

TEST_F(CardCanvas, DragsMoveTheSelectionAsABlock)
{
    TOV_CardObject* a = text(R(3, 10, 20, 10));
    TOV_CardObject* b = text(R(10, 30, 20, 10));
    view.SelectObject(a, true);
    view.SelectObject(b, false);
    Drag(&view, px(15, 35), px(25, 45));
    EXPECT_NEAR(a->ERect().X, 13, 0.5);
    EXPECT_NEAR(b->ERect().Y, 40, 0.5);
    EXPECT_GT(modified, 0);
    // Against the left edge the whole selection stops with the first object.
    a->MoveAbsolute(3, 10);
    b->MoveAbsolute(10, 30);
    view.MoveSelection(-5, 0);
    EXPECT_FLOAT_EQ(a->ERect().X, 0);
    EXPECT_FLOAT_EQ(b->ERect().X, 7);
}

TEST_F(CardCanvas, HandlesSizeWithAndWithoutProportions)
{
    TOV_CardObject* o = text(R(20, 20, 40, 20));
    view.SelectObject(o, true);
    // The bottom-right handle by (+10, +2) mm, Shift held: 44 x 22.
    Drag(&view, px(60, 40), px(70, 42), Qt::ShiftModifier);
    EXPECT_NEAR(o->ERect().Width, 44, 0.3);
    EXPECT_NEAR(o->ERect().Height, 22, 0.3);
    // The left handle past the right edge flips the object.
    o->SetERect(R(20, 20, 40, 20));
    Drag(&view, px(20, 30), px(70, 30));
    EXPECT_NEAR(o->ERect().X, 60, 0.3);
    EXPECT_NEAR(o->ERect().Width, 10, 0.3);
}

TEST_F(CardCanvas, KeysMoveCycleAndDelete)
{
    TOV_CardObject* a = text(R(10, 10, 10, 10));
    TOV_CardObject* b = text(R(30, 10, 10, 10));
    view.setFocus();
    // Shift+Tab with nothing selected: the topmost object.
    Key(&view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({b}));
    Key(&view, Qt::Key_Tab);
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({a}));
    Key(&view, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({a, b}));
    Key(&view, Qt::Key_Right);
    Key(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(a->ERect().X, 11);
    EXPECT_FLOAT_EQ(b->ERect().Y, 20);
    Key(&view, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
}

TEST_F(CardCanvas, GuideLinesAreDraggedAndDraggedOff)
{
    lines.AddHelpLine(hlVert, 30);
    lines.AddHelpLine(hlHorz, 50);
    TOV_CardObject* obj = nullptr;
    int line = -1;
    QPointF at;
    EXPECT_EQ(view.HitTestSelection(QPointF(31.9, 5), obj, line, at), htVertHelpLine);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(view.HitTestSelection(QPointF(32.0, 5), obj, line, at), htNone);
    Drag(&view, px(31, 5), px(45, 5));
    EXPECT_NEAR(lines.Items(0)->Position, 45, 0.3);
    // Left of the card and released: gone.
    Drag(&view, px(45, 5), QPoint(-2, px(45, 5).y()));
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.Items(0)->HelpLineType, hlHorz);
}

TEST_F(CardCanvas, ToolsPlaceTextsFramesAndPictures)
{
    ScriptedCardText typed({"Dear [First name]", "", "Table [Table]"});
    view.SetCurrentEditMode(TCardEditMode::remText);
    Click(&view, px(12, 14), {});
    ASSERT_EQ(card.ChildCount(), 1);
    auto* t = dynamic_cast<TOV_CardTextObject*>(card.ChildAt(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->EText(), QStringLiteral("Dear [FIRSTNAME]"));
    EXPECT_NEAR(t->ERect().X, 12, 0.3);
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({t}));
    EXPECT_EQ(view.CurrentEditMode(), TCardEditMode::remSelect);
    // A cancelled dialog places nothing and keeps the tool.
    view.SetCurrentEditMode(TCardEditMode::remTextRect);
    Drag(&view, px(60, 60), px(20, 50));
    EXPECT_EQ(card.ChildCount(), 1);
    EXPECT_EQ(view.CurrentEditMode(), TCardEditMode::remTextRect);
    Drag(&view, px(60, 60), px(20, 50));
    ASSERT_EQ(card.ChildCount(), 2);
    EXPECT_EQ(card.ChildAt(1)->EObjType(), ovCardTextField);
    EXPECT_NEAR(card.ChildAt(1)->ERect().X, 20, 0.5);
    EXPECT_NEAR(card.ChildAt(1)->ERect().Width, 40, 0.5);
    EXPECT_NEAR(card.ChildAt(1)->ERect().Height, 10, 0.5);
    // A picture at its print size.
    shippedCards();
    QString chosenIn;
    view.ChoosePicture = [&chosenIn](const QString& folder) {
        chosenIn = folder;
        return QDir(folder).filePath("ornament.svg");
    };
    view.SetCurrentEditMode(TCardEditMode::remImage);
    Click(&view, px(80, 10), {});
    ASSERT_EQ(card.ChildCount(), 3);
    auto* image = dynamic_cast<TOV_CardImageObject*>(card.ChildAt(2));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->EImageName(), QStringLiteral("ornament.svg"));
    EXPECT_TRUE(chosenIn.endsWith("images/clipart"));
    EXPECT_GT(image->ERect().Width, 10);
}

// A member of a turned group, copied, comes back as an object of the card
// where and as turned as the group shows it, beside the member.
TEST_F(CardCanvas, ACopiedGroupMemberComesBackWhereItsGroupShowsIt)
{
    TOV_CardObjectGroup* group = card.GroupObjects(
        TOV_CardObjectList({text(R(40, 20, 20, 10)), text(R(60, 30, 20, 10))}));
    ASSERT_TRUE(group);
    group->SetAngle(180);
    view.SelectObject(group->ChildAt(0), true);
    view.CopySelectionToClipboard();
    view.PasteFromClipboard();
    ASSERT_EQ(card.ChildCount(), 2);
    EXPECT_EQ(card.ChildAt(1)->ERect(), R(65, 35, 20, 10));
    EXPECT_EQ(card.ChildAt(1)->Angle(), 180);
}

TEST_F(CardCanvas, CopiesGoToTheClipboardAndComeBackUnselected)
{
    TOV_CardObject* a = text(R(10, 10, 20, 10));
    view.SelectObject(a, true);
    view.CopySelectionToClipboard();
    EXPECT_EQ(view.SelectionCount(), 0);
    EXPECT_TRUE(TOV_CardViewControl::ClipboardHasCardObjects());
    EXPECT_TRUE(QApplication::clipboard()->text().contains("<card-objects>"));
    view.PasteFromClipboard();
    view.PasteFromClipboard();
    ASSERT_EQ(card.ChildCount(), 3);
    // Each copy stands beside the objects already there, never hidden
    // under one.
    EXPECT_EQ(card.ChildAt(1)->ERect(), R(15, 15, 20, 10));
    EXPECT_EQ(card.ChildAt(2)->ERect(), R(20, 20, 20, 10));
    EXPECT_EQ(view.SelectionCount(), 0);
    // Plain text on the clipboard is never pasted.
    QApplication::clipboard()->setText("<card-objects/>");
    EXPECT_FALSE(TOV_CardViewControl::ClipboardHasCardObjects());
    view.PasteFromClipboard();
    EXPECT_EQ(card.ChildCount(), 3);
    // Duplicates lie 5 mm further and are the new selection.
    view.SelectObject(card.ChildAt(0), true);
    view.DuplicateSelection();
    ASSERT_EQ(card.ChildCount(), 4);
    EXPECT_EQ(card.ChildAt(3)->ERect(), R(15, 15, 20, 10));
    EXPECT_EQ(view.Selection(), TOV_CardObjectList({card.ChildAt(3)}));
}

TEST_F(CardCanvas, ZoomMapsPixelsToMillimetres)
{
    const double dpi = view.logicalDpiX();
    view.SetZoomFactor(200);
    EXPECT_NEAR(view.GetPoint(QPointF(dpi * 2, 0)).x(), 25.4, 1e-6);
    view.SetZoomFactor(100);
    EXPECT_GE(view.width(), int(120 / 25.4 * dpi + 15));
    EXPECT_EQ(view.SelectionRect(), TRectF{});
    TOV_CardObject* o = text(R(10.4f, 20.6f, 30.2f, 10.1f));
    view.SelectObject(o, true);
    EXPECT_EQ(view.SelectionRect(), R(10, 21, 31, 10));
}

TEST_F(CardCanvas, PrintsTheCardWithoutShadowOrHandles)
{
    TOV_CardObject* o = text(R(10, 10, 40, 20));
    view.SelectObject(o, true);
    // A5 landscape paper at 4 dots per millimetre.
    QImage paper(840, 592, QImage::Format_ARGB32_Premultiplied);
    paper.fill(Qt::white);
    QPainter g(&paper);
    view.DrawForPrint(g, QSizeF(210, 148), 4.0);
    g.end();
    const double scale = std::min((148.0 - 30) / 80, (210.0 - 30) / 120);
    auto at = [&paper, scale](double x, double y) {
        return qGray(paper.pixel(int((15 + x * scale) * 4), int((15 + y * scale) * 4)));
    };
    // The outline is drawn; right of and below the card, where the screen
    // shows its shadow, the paper stays white.
    EXPECT_LT(at(120.5, 40), 100);
    EXPECT_GT(at(121.5, 40), 240);
    EXPECT_GT(at(60, 81.5), 240);
    // No handle square at the selected object's corner.
    const int handleX = int((15 + 50 * scale) * 4), handleY = int((15 + 30 * scale) * 4);
    EXPECT_GT(qGray(paper.pixel(handleX, handleY)), 200);
}

} // namespace
