// The table designer as the main window opens it, with one of the user's
// own tables loaded from the object library: the edit keys, grouping, the
// zoom tools and zoom box, guide lines, and the grid a user can see.

#include "roomprogramenv.h"

#include "rooms/segmentobject.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class DesignerTest : public RoomProgramTest {
protected:
    void SetUp() override
    {
        RoomProgramTest::SetUp();
        SeedOwnTable(QStringLiteral("Our table"));
        OvWithSample();
        Run(QStringLiteral("ROOM_DESIGNER"));
        ShowCategory(ObjectLibrary(), QStringLiteral("OWN_TABLES"));
        RunLibraryItemCommand(ObjectLibrary(), Library()->FindObject(QStringLiteral("Our table")),
                              QStringLiteral("EDIT_CUSTOMTABLE"));
        designer = Window().RoomWindows().MadeTableDesigner();
        ASSERT_TRUE(designer && designer->isVisible());
        designer->resize(900, 640);
        designer->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(designer));
        view = designer->View();
        canvas = view->Canvas();
        ASSERT_GT(view->Design()->ChildCount(), 0);
    }
    void TearDown() override
    {
        if (designer)
            designer->SetEModified(false);
        RoomProgramTest::TearDown();
    }
    QList<TOV_SegmentObject*> Seats(TOV_Object* in)
    {
        QList<TOV_SegmentObject*> out;
        for (int i = 0; i < in->ChildCount(); ++i) {
            TOV_Object* c = in->ChildAt(i);
            if (auto* s = dynamic_cast<TOV_SegmentObject*>(c); s && s->IsSeat())
                out << s;
            out << Seats(c);
        }
        return out;
    }
    QPoint Centre(TOV_Object* obj)
    {
        TXYWH r;
        obj->GetObjectWorldRect(r);
        return canvas->ViewToScreen(QPoint(r.x + r.width / 2, r.y + r.height / 2));
    }
    QComboBox* ZoomBox() { return view->findChild<QComboBox*>(QStringLiteral("ZoomCombo")); }
    void PickTool(const char* name)
    {
        QAction* tool = view->FindAction(QString::fromLatin1(name));
        ASSERT_TRUE(tool);
        tool->trigger();
    }
    // A band from the empty corner over the whole design.
    void SelectAll() { Drag(canvas, QPoint(canvas->width() - 2, canvas->height() - 2), QPoint(1, 1)); }

    TFormTableEditor* designer = nullptr;
    TTableDesignerView* view = nullptr;
    TTableDesignerCanvas* canvas = nullptr;
};

TEST_F(DesignerTest, CopyPasteAndDuplicateRunFromTheirKeysAndTheMenuShowsThem)
{
    for (const auto& [name, key] : {std::pair{"EDIT_COPY", QKeySequence(QKeySequence::Copy)},
                                    std::pair{"EDIT_PASTE", QKeySequence(QKeySequence::Paste)},
                                    std::pair{"EDIT_DUPLICATE", QKeySequence(Qt::CTRL | Qt::Key_D)}}) {
        QAction* a = designer->FindAction(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->shortcut(), key) << name;
    }
    TOV_SegmentObject* chair = Seats(view->Design()).value(0);
    ASSERT_TRUE(chair);
    const TXYWH original = chair->ERect();
    const int children = view->Design()->ChildCount();
    const auto onOriginal = [&] {
        int n = 0;
        for (int i = 0; i < view->Design()->ChildCount(); ++i)
            n += view->Design()->ChildAt(i)->ERect() == original ? 1 : 0;
        return n;
    };
    const int there = onOriginal(); // the chair and the edge it stands on
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(chair));
    ASSERT_EQ(canvas->Selection(), QList<TOV_Object*>{chair});

    QApplication::processEvents(); // the commands follow the selection
    QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(canvas->Selection().isEmpty()); // copying leaves nothing selected
    QApplication::processEvents();
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view->Design()->ChildCount(), children + 1);
    // The pasted chair does not hide under its original.
    EXPECT_EQ(onOriginal(), there);
    // Pasted again: not on the first copy either.
    QApplication::processEvents();
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view->Design()->ChildCount(), children + 2);
    QList<TXYWH> rects;
    for (TOV_SegmentObject* s : Seats(view->Design())) {
        EXPECT_FALSE(rects.contains(s->ERect()));
        rects << s->ERect();
    }

    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(chair));
    QApplication::processEvents();
    QTest::keyClick(canvas, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(view->Design()->ChildCount(), children + 3);
    EXPECT_TRUE(designer->EModified());
}

TEST_F(DesignerTest, TheChairsOfAGroupKeepTheirNumbers)
{
    const int seats = Seats(view->Design()).size();
    ASSERT_GT(seats, 1);
    SelectAll();
    ASSERT_GT(canvas->SelectionCount(), 1);
    QAction* group = view->FindAction(QStringLiteral("GROUP_SEGMENTS"));
    view->UpdateActions();
    ASSERT_TRUE(group->isEnabled());
    group->trigger();
    ASSERT_EQ(canvas->SelectionCount(), 1);
    ASSERT_EQ(canvas->Selection().front()->EObjType(), ovObjGroup);
    ASSERT_GT(Seats(canvas->Selection().front()).size(), 1);
    // Every chair, grouped or not, has a number of its own.
    QList<int> numbers;
    for (TOV_SegmentObject* s : Seats(view->Design()))
        numbers << s->SeatIdx();
    std::sort(numbers.begin(), numbers.end());
    QList<int> expected;
    for (int i = 1; i <= seats; ++i)
        expected << i;
    EXPECT_EQ(numbers, expected);
    SavePicture(designer, QStringLiteral("designer_grouped_chairs.png"));
}

// A design saved under a new name is offered the name of its kind, in the
// user's language.
TEST_F(DesignerTest, ADesignSavedAsNewIsOfferedTheNameOfItsKind)
{
    for (const auto& [language, offered] : {std::pair{"LANGUAGE_EN", "Table"}, std::pair{"LANGUAGE_DE", "Tisch"}}) {
        ASSERT_TRUE(Run(QString::fromLatin1(language)));
        prompts.clearRecord();
        prompts.queueForm(false);
        QAction* saveAs = designer->FindAction(QStringLiteral("SAVE_TABLE_AS"));
        ASSERT_TRUE(saveAs);
        saveAs->trigger();
        ASSERT_EQ(prompts.formPrompts().size(), 1) << language;
        ASSERT_FALSE(prompts.formPrompts().front().values.isEmpty());
        EXPECT_EQ(prompts.formPrompts().front().values.front().second, QString::fromLatin1(offered)) << language;
    }
}

TEST_F(DesignerTest, TheZoomToolsShowTheirZoomInTheBoxAndScrollToIt)
{
    QComboBox* box = ZoomBox();
    ASSERT_TRUE(box);
    // Zoom to an object: a chair fills the visible area.
    PickTool("ZOOM_OBJECT");
    TOV_SegmentObject* chair = Seats(view->Design()).value(0);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(chair));
    EXPECT_EQ(view->ZoomFactor(), 200);
    EXPECT_EQ(box->currentText().trimmed(), QStringLiteral("200%"));

    // A click of the zoom band steps over the box's zoom list, back with
    // Ctrl.
    view->SetEZoomFactor(50);
    PickTool("ZOOM_SELECTION");
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(view->ZoomFactor(), 60);
    EXPECT_EQ(box->currentText().trimmed(), QStringLiteral("60%"));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 40));
    EXPECT_EQ(view->ZoomFactor(), 50);

    // A band fills the visible area and is scrolled to.
    view->SetEZoomFactor(100);
    const QPoint from(200, 150), to(260, 190);
    Drag(canvas, from, to);
    const int zoomed = view->ZoomFactor();
    EXPECT_GT(zoomed, 100);
    EXPECT_EQ(box->currentText().trimmed(), QStringLiteral("%1%").arg(zoomed));
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    const int bandLeft = from.x() * zoomed / 100;
    EXPECT_LE(scroll->horizontalScrollBar()->value(), bandLeft);
    EXPECT_GT(scroll->horizontalScrollBar()->value() + scroll->viewport()->width(), bandLeft);

    // Ctrl held while the band is drawn zooms out.
    view->SetEZoomFactor(100);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ControlModifier, to);
    EXPECT_LT(view->ZoomFactor(), 100);
}

TEST_F(DesignerTest, TheZoomBoxTakesNumbersAndAppliesThemWhenLeft)
{
    QComboBox* box = ZoomBox();
    ASSERT_TRUE(box && box->lineEdit());
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("8x0"));
    // The letter is refused (the box may complete the number from its list).
    EXPECT_FALSE(box->lineEdit()->text().contains(u'x'));
    EXPECT_TRUE(box->lineEdit()->text().startsWith(QStringLiteral("80")));
    // Leaving the box applies what was typed.
    canvas->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(view->ZoomFactor(), 80);
}

TEST_F(DesignerTest, GuideLinesMoveAndGoWhenDraggedOffTheEdge)
{
    view->SetEZoomFactor(100);
    canvas->AddHelpLine(Qt::Horizontal, 200);
    THelpLines* lines = view->Design()->HelpLines();
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->Count(), 1);
    canvas->ClearSelection();
    Drag(canvas, QPoint(canvas->width() - 20, 200), QPoint(canvas->width() - 20, 260));
    ASSERT_EQ(lines->Count(), 1);
    EXPECT_NEAR(lines->Items(0)->Position, 260, 1);
    Drag(canvas, QPoint(canvas->width() - 20, 260), QPoint(canvas->width() - 20, -30));
    EXPECT_EQ(lines->Count(), 0);
}

TEST_F(DesignerTest, TheGridOfTheShippedColourIsSeen)
{
    ASSERT_TRUE(canvas->ShowGrid());
    // The stored colour stays as it was written.
    EXPECT_EQ(qAlpha(canvas->GridColor()), 4);
    view->SetEZoomFactor(100);
    QApplication::processEvents();
    const QImage shot = canvas->grab().toImage();
    const QColor background = view->findChild<QScrollArea*>()->viewport()->palette().color(QPalette::Window);
    // Grid dots in an empty part of the canvas.
    int dots = 0;
    for (int y = shot.height() - 120; y < shot.height() - 2; ++y)
        for (int x = shot.width() - 120; x < shot.width() - 2; ++x) {
            const QColor c(shot.pixel(x, y));
            dots += std::abs(c.red() - background.red()) + std::abs(c.blue() - background.blue()) > 40 ? 1 : 0;
        }
    EXPECT_GT(dots, 20);
    // Options of one group exclude each other.
    canvas->SetViewOption(voGuestLabelsFirst, true);
    EXPECT_FALSE(canvas->viewoptions().contains(voGuestLabelsFull));
    canvas->SetViewOption(voGuestRole2, true);
    EXPECT_FALSE(canvas->viewoptions().contains(voGuestRole1));
    EXPECT_TRUE(canvas->viewoptions().contains(voGuestLabelsFirst));
}

} // namespace

namespace {

// Where each selected object stands against the first one: the selection's
// shape.
QList<QPoint> ShapeOf(const QList<TOV_Object*>& objs)
{
    QList<QPoint> shape;
    for (TOV_Object* o : objs)
        shape << QPoint(o->ELeft() - objs.front()->ELeft(), o->ETop() - objs.front()->ETop());
    return shape;
}

QPoint TopLeftOf(const QList<TOV_Object*>& objs)
{
    QPoint tl(objs.front()->ELeft(), objs.front()->ETop());
    for (TOV_Object* o : objs)
        tl = QPoint(std::min(tl.x(), o->ELeft()), std::min(tl.y(), o->ETop()));
    return tl;
}

} // namespace

TEST_F(DesignerTest, AMovedSelectionStopsAsABlockAtTheTopAndLeftEdges)
{
    view->SetEZoomFactor(100);
    QApplication::processEvents();
    SelectAll();
    const QList<TOV_Object*> selected = canvas->Selection();
    ASSERT_GT(selected.size(), 2);
    const QList<QPoint> shape = ShapeOf(selected);
    ASSERT_NE(TopLeftOf(selected), QPoint(0, 0));

    // Shift+Left and Shift+Up, far more often than the block has room.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Up}) {
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(canvas, key, Qt::ShiftModifier);
        EXPECT_EQ(ShapeOf(canvas->Selection()), shape) << "after the key " << key;
    }
    EXPECT_EQ(TopLeftOf(canvas->Selection()), QPoint(0, 0));

    // Back out, then dragged with the mouse far over the corner.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    }
    ASSERT_EQ(TopLeftOf(canvas->Selection()), QPoint(100, 100));
    TOV_Object* grip = selected.back();
    const QPoint from = Centre(grip);
    Drag(canvas, from, from - QPoint(400, 400));
    EXPECT_EQ(canvas->Selection(), selected);
    EXPECT_EQ(ShapeOf(selected), shape);
    // At the corner, give or take the grid the dragged object snaps to.
    const QPoint corner = TopLeftOf(selected);
    EXPECT_TRUE(corner.x() >= 0 && corner.y() >= 0 && corner.x() < 30 && corner.y() < 30)
        << corner.x() << ", " << corner.y();
    EXPECT_TRUE(designer->EModified());
}
