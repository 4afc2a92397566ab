// The gestures the edit canvases share, checked on their own: the rectangle
// a size handle gives, when a press becomes a drag, guide lines under the
// pointer and dragged off, and the keys that edit a selection.

#include "roomview/editgestures.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

struct SizingCase {
    const char* what;
    THitTestRegion handle;
    QPointF delta;
    bool keepAspect;
    QRectF expected;
};

TEST(EditGestures, SizeHandlesGiveTheirRectangles)
{
    const QRectF start(20, 20, 40, 20);
    const SizingCase cases[] = {
        {"bottom-right grows right and down", htRBHandle, {10, 2}, false, {20, 20, 50, 22}},
        {"bottom-right keeps the smaller extent", htRBHandle, {10, 2}, true, {20, 20, 44, 22}},
        {"top-left keeps the bottom-right corner", htLTHandle, {5, 4}, false, {25, 24, 35, 16}},
        {"top-left with the aspect kept", htLTHandle, {-20, -1}, true, {18, 19, 42, 21}},
        {"top-right keeps left and bottom", htRTHandle, {6, -3}, false, {20, 17, 46, 23}},
        {"bottom-left keeps right and top", htLBHandle, {-4, 5}, false, {16, 20, 44, 25}},
        {"left edge past the right one flips", htLHandle, {50, 0}, false, {60, 20, 10, 20}},
        {"right edge ignores the height", htRHandle, {10, 7}, false, {20, 20, 50, 20}},
        {"right edge carries the height from the top", htRHandle, {20, 0}, true, {20, 20, 60, 30}},
        {"top edge carries the width from the left", htTHandle, {0, -10}, true, {20, 10, 60, 30}},
        {"bottom edge past the top flips", htBHandle, {0, -30}, false, {20, 10, 40, 10}},
        {"no handle changes nothing", htObjArea, {10, 10}, true, {20, 20, 40, 20}},
    };
    for (const SizingCase& c : cases) {
        const QRectF r = SizedRect(start, c.handle, c.delta, c.keepAspect);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9) << c.what;
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9) << c.what;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9) << c.what;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9) << c.what;
    }
    // Without a height the aspect counts as one to one (no division by 0).
    const QRectF flat = SizedRect(QRectF(0, 0, 10, 0), htRBHandle, {5, 3}, true);
    EXPECT_EQ(flat, QRectF(0, 0, 3, 3));
}

TEST(EditGestures, APressBecomesADragPastItsThreshold)
{
    // The room canvases wait for 5 pixels; the card canvas drags at once.
    EXPECT_FALSE(DragThresholdPassed({10, 10}, {14, 6}, 5));
    EXPECT_TRUE(DragThresholdPassed({10, 10}, {15, 10}, 5));
    EXPECT_TRUE(DragThresholdPassed({10, 10}, {10, 5}, 5));
    EXPECT_FALSE(DragThresholdPassed({10, 10}, {10, 10}, 0));
    EXPECT_TRUE(DragThresholdPassed({10, 10}, {10.01, 10}, 0));
}

TEST(EditGestures, GuideLinesAreHitAcrossAndGoWhenDroppedOff)
{
    THelpLines lines;
    lines.AddHelpLine(hlVert, 30);
    lines.AddHelpLine(hlHorz, 50);
    lines.AddHelpLine(hlVert, 31);
    EXPECT_EQ(HelpLineAt(&lines, {31.9, 5}, 2), 0); // the first line hit wins
    EXPECT_EQ(HelpLineAt(&lines, {32.5, 5}, 2), 2);
    EXPECT_EQ(HelpLineAt(&lines, {33.0, 48.1}, 2), 1);
    EXPECT_EQ(HelpLineAt(&lines, {40, 48}, 2), -1); // 2 away: not hit
    EXPECT_EQ(HelpLineAt(nullptr, {30, 50}, 2), -1);

    MoveHelpLine(*lines.Items(1), {7, 0});
    EXPECT_FALSE(DropHelpLine(lines, 1)); // at the edge it stays
    MoveHelpLine(*lines.Items(0), {-0.5, 9});
    EXPECT_TRUE(DropHelpLine(lines, 0));
    EXPECT_FALSE(DropHelpLine(lines, 7));
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Items(0)->HelpLineType, hlHorz);
    EXPECT_FLOAT_EQ(lines.Items(0)->Position, 0);
}

TEST(EditGestures, KeysWalkMoveAndRemove)
{
    auto keyOf = [](int key, Qt::KeyboardModifiers mods = {}) {
        return EditKeyOf(QKeyEvent(QEvent::KeyPress, key, mods));
    };
    EXPECT_EQ(keyOf(Qt::Key_Tab).kind, TEditKey::Next);
    EXPECT_EQ(keyOf(Qt::Key_Tab, Qt::ShiftModifier).kind, TEditKey::Previous);
    EXPECT_EQ(keyOf(Qt::Key_Backtab).kind, TEditKey::Previous);
    EXPECT_TRUE(keyOf(Qt::Key_Tab, Qt::ControlModifier).add);
    EXPECT_EQ(keyOf(Qt::Key_Left).steps, QPoint(-1, 0));
    EXPECT_EQ(keyOf(Qt::Key_Down, Qt::ShiftModifier).steps, QPoint(0, 10));
    EXPECT_EQ(keyOf(Qt::Key_Delete).kind, TEditKey::Remove);
    EXPECT_EQ(keyOf(Qt::Key_A).kind, TEditKey::None);
}

} // namespace
