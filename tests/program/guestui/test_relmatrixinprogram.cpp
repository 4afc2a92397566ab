// The relation matrix in ov: the filter and order buttons of its corner
// step through their menus with each click and name and picture the
// axis's current filter and order.

#include "programenv.h"

#include "event/eventdata.h"
#include "event/filterset.h"
#include "foundation/programstate.h"
#include "guestui/relmatrixwindow.h"
#include "rooms/guest.h"

#include <QToolButton>

namespace {

// A click on the button itself, not on its menu arrow.
void Click(QToolButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    QApplication::processEvents();
}

// The picture of the entry `id` of the button's menu.
QImage EntryPicture(QToolButton* b, const QString& id)
{
    for (QAction* a : b->menu()->actions())
        if (a->objectName() == id)
            return a->icon().pixmap(16, 16).toImage();
    return {};
}

QImage Shown(QToolButton* b) { return b->icon().pixmap(16, 16).toImage(); }

} // namespace

TEST_F(GuestProgramTest, TheMatrixAxisButtonsStepThroughTheirMenusAndShowTheCurrentEntry)
{
    TOVMainWindow& w = OvWithSample();
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("GUEST_EDITOR")));
    auto* m = Tool<TRelationMatrixWindow>(w, ovwin::RelationMatrix);
    ASSERT_NE(m, nullptr);
    ShowTab(w, m);
    auto* colFilter = m->findChild<QToolButton*>(QStringLiteral("RELMATRIX_H_SHOWFILTER"));
    auto* colOrder = m->findChild<QToolButton*>(QStringLiteral("RELMATRIX_H_SHOWSORT"));
    auto* rowFilter = m->findChild<QToolButton*>(QStringLiteral("RELMATRIX_V_SHOWFILTER"));
    ASSERT_TRUE(colFilter && colOrder && rowFilter);
    ASSERT_TRUE(colFilter->isVisible());

    // No filter and no order to begin with.
    EXPECT_EQ(m->CurrentColumnFilter(), nullptr);
    EXPECT_EQ(colFilter->defaultAction()->text(), "No filter");
    EXPECT_EQ(colOrder->defaultAction()->text(), "Unsorted");
    const QImage unsorted = Shown(colOrder);
    EXPECT_FALSE(unsorted.isNull());

    // Each click runs the next filter of the menu; after the last the first.
    const QStringList filters{"RELMATRIX_H_FILTER_ALL",          "RELMATRIX_H_FILTER_SEATED",
                              "RELMATRIX_H_FILTER_UNSEATED",     "RELMATRIX_H_FILTER_CONFIRMED",
                              "RELMATRIX_H_FILTER_NOTCANCELLED", "RELMATRIX_H_FILTER_ALL"};
    const QStringList captions{"All guests", "Seated", "Not seated", "Confirmed", "Not cancelled", "All guests"};
    TEventDataset* ev = ProgramState()->EventData();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        Click(colFilter);
        ASSERT_NE(m->CurrentColumnFilter(), nullptr) << i;
        EXPECT_EQ(m->CurrentColumnFilter()->FilterID(), filters[i]);
        EXPECT_EQ(colFilter->defaultAction()->text(), captions[i]);
        EXPECT_EQ(Shown(colFilter), EntryPicture(colFilter, filters[i])) << i;
        if (filters[i] == QLatin1String("RELMATRIX_H_FILTER_SEATED")) {
            EXPECT_EQ(m->Matrix()->ColCount(), ev->GuestList()->SeatedCount());
        }
    }
    // The rows keep theirs.
    EXPECT_EQ(m->CurrentRowFilter(), nullptr);
    Click(rowFilter);
    ASSERT_NE(m->CurrentRowFilter(), nullptr);
    EXPECT_EQ(m->CurrentRowFilter()->FilterID(), "RELMATRIX_V_FILTER_ALL");

    // The orders: unsorted, then each order, then unsorted again.
    const QStringList orders{"RELMATRIX_H_SORTER_NAME", "RELMATRIX_H_SORTER_NAME_DESC", "RELMATRIX_H_SORTER_FIRSTNAME",
                             "RELMATRIX_H_SORTER_GROUP", "RELMATRIX_H_SORTER_TABLE"};
    for (const QString& id : orders) {
        Click(colOrder);
        ASSERT_NE(m->CurrentColumnSorter(), nullptr) << id.toStdString();
        EXPECT_EQ(m->CurrentColumnSorter()->SorterID(), id);
        EXPECT_EQ(Shown(colOrder), EntryPicture(colOrder, id));
        EXPECT_NE(Shown(colOrder), unsorted);
        if (id == QLatin1String("RELMATRIX_H_SORTER_NAME")) {
            EXPECT_EQ(colOrder->defaultAction()->text(), "Names A-Z");
        }
    }
    Click(colOrder);
    EXPECT_EQ(m->CurrentColumnSorter(), nullptr);
    EXPECT_EQ(colOrder->defaultAction()->text(), "Unsorted");
    EXPECT_EQ(Shown(colOrder), unsorted);
    SavePicture(*m, QStringLiteral("relationmatrix_axisbuttons.png"));
}
