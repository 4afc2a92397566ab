// The result list of the explorer in ov: its header menu, the column
// choice kept per table (shown columns, order, widths), the row cap, the
// import of rows and its context menu.

#include "event/personlist.h"
#include "explorerinprogram.h"
#include "foundation/programstate.h"
#include "roomview/roomwindow.h"

using namespace ovexchange;

namespace {

class ExplorerResultTest : public ExplorerInProgramTest {
protected:
    void TearDown() override
    {
        SetResultRowCap(0);
        ExplorerInProgramTest::TearDown();
    }
    static QString Title(const char* field) { return LocalizedText("DATA_TEXT", field, field); }
    static QByteArray StoredColumns()
    {
        const QByteArray text = DBConfigText();
        const qsizetype at = text.indexOf("Columns.people=");
        return at < 0 ? QByteArray() : text.mid(at + 15, text.indexOf('\n', at) - at - 15);
    }
    static QList<int> Widths(TFormDBExplorer* e)
    {
        QList<int> widths;
        QHeaderView* h = e->ResultList->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            widths << h->sectionSize(h->logicalIndex(v));
        return widths;
    }
    // The header's section at visible position `v` dragged by the mouse
    // onto the left half of position `to`.
    static void DragSection(TFormDBExplorer* e, int v, int to)
    {
        QHeaderView* h = e->ResultList->horizontalHeader();
        QWidget* port = h->viewport();
        const int y = h->height() / 2;
        const QPoint from(h->sectionViewportPosition(h->logicalIndex(v)) + h->sectionSize(h->logicalIndex(v)) / 2, y);
        const QPoint onto(h->sectionViewportPosition(h->logicalIndex(to)) + 5, y);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        QTest::mouseMove(port, from + QPoint(onto.x() < from.x() ? -10 : 10, 0));
        QTest::mouseMove(port, onto);
        QTest::mouseRelease(port, Qt::LeftButton, {}, onto);
        QApplication::processEvents();
    }
};

TEST_F(ExplorerResultTest, TheHeaderMenuOffersTheFirstEightColumnsAndTheChoiceIsKept)
{
    ConfigureSource(MakeGuestFile(QStringLiteral("wide.sqlite"), 3, 8));
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    ASSERT_EQ(explorer->Results->rowCount(), 3);
    // Without a stored choice only the mapped columns show.
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME"), Title("CITY")}));

    QHeaderView* header = explorer->ResultList->horizontalHeader();
    QMenu* menu = RightClick(header->viewport(), QPoint(20, header->height() / 2));
    ASSERT_EQ(menu, explorer->HeaderMenu);
    SavePicture(*explorer, QStringLiteral("exchange_explorer_header_menu.png"));
    // Twelve columns: the first eight are offered, ticked when shown.
    QStringList offered;
    QList<bool> ticked;
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->objectName().startsWith(QLatin1String("DBCOLUMN_field"))) {
            offered << a->text();
            ticked << a->isChecked();
        }
    EXPECT_EQ(offered,
              (QStringList{Title("FIRSTNAME"), Title("SURNAME"), Title("CITY"), "mail", "c1", "c2", "c3", "c4"}));
    EXPECT_EQ(ticked, (QList<bool>{true, true, true, false, false, false, false, false}));
    EXPECT_TRUE(menu->actions().contains(explorer->Action("SELECTCOLUMNS")));

    // "mail" shown, "City" hidden: each through the header menu.
    Choose(menu, explorer->ColumnAction(3));
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME"), Title("CITY"), "mail"}));
    menu = RightClick(header->viewport(), QPoint(20, header->height() / 2));
    Choose(menu, explorer->ColumnAction(2));
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME"), "mail"}));
    EXPECT_TRUE(StoredColumns().startsWith("first:1:100,last:1:100,town:0:100,mail:1:100"))
        << StoredColumns().constData();

    // Opened again, after a restart too, the table shows the choice.
    DoubleClickNode(explorer, Node(explorer, "people"));
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME"), "mail"}));
    w.close();
    window.reset();
    explorer = OpenExplorer(OvWithSample());
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME"), "mail"}));
}

TEST_F(ExplorerResultTest, StoredWidthsApplyAndAMovedColumnKeepsItsPlace)
{
    ConfigureSource(MakeGuestFile(), "Columns.people=last:1:230,first:1:90,town:0:100\n");
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("SURNAME"), Title("FIRSTNAME")}));
    EXPECT_EQ(Widths(explorer), (QList<int>{230, 90}));

    // The first name dragged before the last name.
    DragSection(explorer, 1, 0);
    QApplication::processEvents();
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME")}));
    EXPECT_TRUE(StoredColumns().startsWith("first:1:90,last:1:230")) << StoredColumns().constData();
    // Its border dragged 40 pixels to the right.
    QHeaderView* h = explorer->ResultList->horizontalHeader();
    const int edge = h->sectionViewportPosition(h->logicalIndex(0)) + h->sectionSize(h->logicalIndex(0)) - 1;
    const int y = h->height() / 2;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(h->viewport(), QPoint(edge + 20, y));
    QTest::mouseMove(h->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    EXPECT_TRUE(QTest::qWaitFor([] { return StoredColumns().startsWith("first:1:130,last:1:230"); }, 3000))
        << StoredColumns().constData();

    // Opened again, the table keeps the order and the widths.
    DoubleClickNode(explorer, Node(explorer, "people"));
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME")}));
    EXPECT_EQ(Widths(explorer), (QList<int>{130, 230}));
}

TEST_F(ExplorerResultTest, ImportedRowsAreCountedAndTheListsMenuLeavesTheRoomAndReportTabs)
{
    ConfigureSource(MakeGuestFile());
    TOVMainWindow& w = OvWithSample();
    // A room's tab menu made that room the context of the shared commands.
    ASSERT_TRUE(OpenRoomTabMenu(w));
    ASSERT_NE(Window().ContextRoomWindow(), nullptr);

    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    QMenu* menu = RightClick(explorer->ResultList->viewport(), QPoint(30, 10));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Window().ContextRoomWindow(), nullptr);
    EXPECT_EQ(w.ContextReport(), nullptr);
    EXPECT_EQ(w.ContextReportView(), nullptr);
    Choose(menu, explorer->Action("DBRESULTS_SELECTALL"));
    ASSERT_EQ(explorer->SelectedRows().size(), 3);

    const int before = ProgramState()->EventData()->GuestList()->count();
    const qsizetype asked = prompts.messages().size();
    PressTool(explorer, "DBRESULTS_IMPORT");
    EXPECT_EQ(ProgramState()->EventData()->GuestList()->count(), before + 3);
    ASSERT_EQ(prompts.messages().size(), asked + 1);
    EXPECT_EQ(prompts.messages().last().text, "3 guests were imported.");
}

TEST_F(ExplorerResultTest, RowsPastTheCapAreNamed)
{
    SetResultRowCap(4);
    ConfigureSource(MakeGuestFile(QStringLiteral("many.sqlite"), 6));
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    EXPECT_EQ(explorer->Results->rowCount(), 4);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("the first 4")) << prompts.messages()[0].text.toStdString();
}

} // namespace
