// The result list of the explorer in ov: its header menu, the column
// choice kept per table (shown columns, order, widths), the row cap, the
// import of rows and its context menu, the picture of dragged rows.

#include "event/personlist.h"
#include "explorerinprogram.h"
#include "foundation/programstate.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "roomview/roomwindow.h"
#include "support/prompts/scriptedprompts.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QPointer>
#include <QProgressDialog>

using namespace ovexchange;

namespace {

// Tests the list through the mouse and the menus as a user would, then compares what the header
// shows with what the configuration file stores for the table "people". The helpers read both
// sides: titles and widths in the order seen on screen, and the stored line as text.
class ExplorerResultTest : public ExplorerInProgramTest {
protected:
    // The caps outlive a test, so they are set back here; otherwise the next test would still run
    // with a cap of four rows or one megabyte.
    void TearDown() override
    {
        SetResultRowCap(0);
        SetResultByteCap(0);
        ExplorerInProgramTest::TearDown();
    }
    // Mapped columns are headed by the translated name of the guest field. A column without a
    // mapping, such as "mail", is headed by its own name.
    static QString Title(const char* field) { return LocalizedText("DATA_TEXT", field, field); }
    static QByteArray StoredColumns()
    {
        const QByteArray text = DBConfigText();
        // The key is 15 characters long, so the value begins at 15 past its start and ends before
        // the line break. An empty result means that no choice has been stored yet.
        const qsizetype at = text.indexOf("Columns.people=");
        return at < 0 ? QByteArray() : text.mid(at + 15, text.indexOf('\n', at) - at - 15);
    }
    // Goes by visible position and asks for the logical column there, because after a drag the two
    // differ. A column that is not shown gives no entry: with "town" stored as 0, the list is just
    // 230 and 90.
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
        // The middle of the section, away from its borders, where a press would start a change of
        // width.
        const QPoint from(h->sectionViewportPosition(h->logicalIndex(v)) + h->sectionSize(h->logicalIndex(v)) / 2, y);
        const QPoint onto(h->sectionViewportPosition(h->logicalIndex(to)) + 5, y);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        // A first short move towards the target makes the header take the press as a drag and not
        // as a click; the next one brings the section to its place.
        QTest::mouseMove(port, from + QPoint(onto.x() < from.x() ? -10 : 10, 0));
        QTest::mouseMove(port, onto);
        QTest::mouseRelease(port, Qt::LeftButton, {}, onto);
        // Lets queued reactions to the move run before the caller looks at the order or the file.
        QApplication::processEvents();
    }
};

TEST_F(ExplorerResultTest, TheHeaderMenuOffersTheFirstEightColumnsAndTheChoiceIsKept)
{
    // Three rows, with eight columns c1 to c8 beyond first, last, town and mail.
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
    // The menu has other entries too, so the columns are picked by their object names, and entries
    // that are not visible do not count.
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
    Choose(menu, explorer->Action("DBCOLUMN_field3"));
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME"), Title("CITY"), "mail"}));
    // Choosing an entry closes the menu, so it is opened again for the second choice.
    menu = RightClick(header->viewport(), QPoint(20, header->height() / 2));
    // The fields are numbered from 0 in the table's order: field2 is "town", shown as City, and
    // field3 above was "mail".
    Choose(menu, explorer->Action("DBCOLUMN_field2"));
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME"), "mail"}));
    // Each entry is column, shown or not, and width. The hidden "town" keeps its place and its
    // width with a 0. Only the beginning is compared, as further columns may follow.
    EXPECT_TRUE(StoredColumns().startsWith("first:1:100,last:1:100,town:0:100,mail:1:100"))
        << StoredColumns().constData();

    // Opened again, after a restart too, the table shows the choice.
    DoubleClickNode(explorer, Node(explorer, "people"));
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME"), "mail"}));
    w.close();
    // Destroys the first main window before the second is made. The reference to it and the
    // explorer pointer are dead from here; the pointer is set anew on the next line.
    window.reset();
    explorer = OpenExplorer(OvWithSample());
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    EXPECT_EQ(ShownTitles(explorer), (QStringList{Title("FIRSTNAME"), Title("SURNAME"), "mail"}));
}

TEST_F(ExplorerResultTest, StoredWidthsApplyAndAMovedColumnKeepsItsPlace)
{
    // The stored order differs from the table's, where "first" comes before "last", so the header
    // shows whether order, widths and the hidden column are all taken from the file.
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
    // The width goes with its column: "first" keeps its 90 at the new place.
    EXPECT_TRUE(StoredColumns().startsWith("first:1:90,last:1:230")) << StoredColumns().constData();
    // Its border dragged 40 pixels to the right.
    QHeaderView* h = explorer->ResultList->horizontalHeader();
    // The last pixel of the first section, close enough to the border for the header to take hold
    // of it: with a width of 90 that is 89 pixels from the section's start.
    const int edge = h->sectionViewportPosition(h->logicalIndex(0)) + h->sectionSize(h->logicalIndex(0)) - 1;
    const int y = h->height() / 2;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(h->viewport(), QPoint(edge + 20, y));
    QTest::mouseMove(h->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    // The width goes from 90 to 130. The file may be written a little after the release, so the
    // test waits for it, up to three seconds.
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
    // Without this the check after the next right click would prove nothing, as the context would
    // have been empty all along.
    ASSERT_NE(Window().ContextRoomWindow(), nullptr);

    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    QMenu* menu = RightClick(explorer->ResultList->viewport(), QPoint(30, 10));
    ASSERT_NE(menu, nullptr);
    // Opening the list's menu is enough to clear the context, before anything is chosen. If the
    // room stayed, shared commands in this menu would act on it.
    EXPECT_EQ(Window().ContextRoomWindow(), nullptr);
    EXPECT_EQ(w.CentralTabs().ContextReport(), nullptr);
    Choose(menu, explorer->Action("DBRESULTS_SELECTALL"));
    ASSERT_EQ(explorer->SelectedRows().size(), 3);

    const int before = ProgramState()->EventData()->GuestList()->count();
    // Messages are counted from here, so that just the one about the import is expected, whatever
    // came before it.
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
    // Six rows exist; the last two are left out and the user is told so.
    EXPECT_EQ(explorer->Results->rowCount(), 4);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("the first 4")) << prompts.messages()[0].text.toStdString();
}

TEST_F(ExplorerResultTest, ResultsPastTheByteCapAreNamedWithTheCap)
{
    // Rows of 600,000 bytes of text (2 bytes a character): one fits into
    // 1 MB.
    SetResultByteCap(1024 * 1024);
    // Hex writes two digits a byte, so 150,000 zero bytes give 300,000 characters, or 600,000
    // bytes. A second row would bring the total to at least 1,200,000, past the cap of 1,048,576.
    ConfigureSource(MakeGuestFile(QStringLiteral("wide.sqlite"), 6),
                    "Query.Wide=SELECT first, last, replace(hex(zeroblob(150000)), '0', 'w') AS town FROM people\n"
                    "FieldMap.Wide=FIRSTNAME=first,SURNAME=last,CITY=town\n");
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    DoubleClickNode(explorer, Node(explorer, "Wide"));
    EXPECT_EQ(explorer->Results->rowCount(), 1);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("the first 1 rows")) << prompts.messages()[0].text.toStdString();
    EXPECT_TRUE(prompts.messages()[0].text.contains("at most 1 MB")) << prompts.messages()[0].text.toStdString();
}

// A view whose column is built long: opened as a table, its rows show with
// the value's beginning, and the user is told which column was cut.
TEST_F(ExplorerResultTest, ALongValueOfAViewIsCutAndItsColumnNamed)
{
    SetResultByteCap(1024 * 1024);
    const QString file = MakeGuestFile(QStringLiteral("long.sqlite"), 3);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("longview"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        // Each value has 4,000,000 characters, or 8,000,000 bytes, so not even one row fits whole.
        // The blank in the view's name and the apostrophe in the column's also test that both are
        // quoted properly.
        EXPECT_TRUE(QSqlQuery(db).exec("CREATE VIEW \"long view\" AS SELECT first, last, "
                                       "replace(hex(zeroblob(2000000)), '0', 'w') AS \"town's\" FROM people"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("longview"));
    ConfigureConnection("QSQLITE:" + file, "FieldMap.long view=FIRSTNAME=first,SURNAME=last,CITY=town's\n");
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    // The tables have to be listed before the view's node can be found.
    OpenTablesFolder(explorer);
    ASSERT_NE(Node(explorer, "long view"), nullptr);
    DoubleClickNode(explorer, Node(explorer, "long view"));
    // The first row fills the result, its value cut to what is left.
    ASSERT_EQ(explorer->Results->rowCount(), 1);
    ASSERT_NE(explorer->Results->Result(), nullptr);
    // The names take 2 * (4 + 5) = 18 bytes of the 1,048,576. The 1,048,558 left hold 524,279
    // characters at two bytes each.
    EXPECT_EQ(explorer->Results->Result()->RecordAt(0)->GetField("town's"),
              QString((ResultByteCap() - 2 * (4 + 5)) / 2, u'w')); // "Anna", "Meyer", then the value
    // Two things were lost, and each has its own message, in this order: the rest of the value,
    // then the rows after the first.
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages()[0].text.contains("town's")) << prompts.messages()[0].text.toStdString();
    EXPECT_TRUE(prompts.messages()[0].text.contains("1 MB")) << prompts.messages()[0].text.toStdString();
    EXPECT_TRUE(prompts.messages()[1].text.contains("the first 1 rows")) << prompts.messages()[1].text.toStdString();
}

// Catches the drag a widget starts (Qt's drag gives the widget its QDrag
// as a child).
class DragCatcher : public QObject {
public:
    explicit DragCatcher(QWidget* source) { source->installEventFilter(this); }
    // Null when no child came, when the last one was no QDrag, or when it has been deleted since.
    QDrag* drag() const { return qobject_cast<QDrag*>(FChild.data()); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the pointer is noted here. The event is sent from the base constructor, when the
        // child is not yet a QDrag and a cast would fail; that is why the cast waits until drag()
        // is called.
        if (event->type() == QEvent::ChildAdded)
            FChild = static_cast<QChildEvent*>(event)->child();
        // The event goes on to the widget: the filter only watches.
        return false;
    }

private:
    QPointer<QObject> FChild;
};

TEST_F(ExplorerResultTest, DraggedRowsShowTheOneRowOrTheSeveralRowsPicture)
{
    ConfigureSource(MakeGuestFile());
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    ASSERT_EQ(explorer->Results->rowCount(), 3);
    QTableView* list = explorer->ResultList;
    // The centre of the row's first cell, in the coordinates of the viewport, which is also where
    // the mouse events are sent.
    auto spot = [list](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
    struct Case {
        QList<int> rows;
        const char* picture;
    } cases[] = {{{1}, "dbdrag0.png"}, {{0, 1, 2}, "dbdrag1.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // A plain click replaces the selection left by the case before; the clicks with Ctrl then
        // add the other rows. For the case with one row there are none.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot(c.rows.first()));
        for (int row : c.rows.mid(1))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, spot(row));
        // Compared as a list, so the rows of a case have to be given in rising order.
        ASSERT_EQ(explorer->SelectedRows(), c.rows);
        DragCatcher catcher(list);
        const QPoint from = spot(c.rows.first());
        // The press lands on a row already selected and without Ctrl, so the whole selection is
        // dragged and not this row alone.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        // The first move makes the list ready to drag, the next starts it.
        QTest::mouseMove(list->viewport(), from + QPoint(2, 1));
        // Goes past the distance at which Qt takes a press for a drag; a shorter move would leave
        // it a click and the catcher empty.
        QTest::mouseMove(list->viewport(), from + QPoint(QApplication::startDragDistance() + 10, 4));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                            from + QPoint(QApplication::startDragDistance() + 10, 4));
        QDrag* drag = catcher.drag();
        ASSERT_NE(drag, nullptr) << "the rows were dragged";
        const TNamedImageList* pictures = w.DBDragImages();
        const QImage expected = pictures->GetImage(pictures->GetIndexByName(c.picture));
        ASSERT_FALSE(expected.isNull());
        const QImage shown = drag->pixmap().toImage();
        // Images of different formats can compare as unequal though they look the same, so both
        // are brought to one format first.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(drag->hotSpot(), QPoint(0, 0));
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        EXPECT_TRUE(shown.save(QStringLiteral(OV_BINARY_DIR "/pictures/exchange_drag_") + c.picture));
    }
}

// Answers as the test's prompts do and notes, at each question, how far the
// import's progress window has counted.
class ProgressWatch : public ov::ScriptedPromptService {
public:
    // Runs while the import waits for its answer, so the progress window is read exactly as it
    // stands at that question. The answer itself comes from the queue of the base class.
    ov::MessageAnswer message(const ov::MessageRequest& request) override
    {
        QProgressDialog* progress = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("ImportProgress"))
                progress = qobject_cast<QProgressDialog*>(w);
        // Minus one in both places means that no progress window existed, which cannot be confused
        // with one still at 0.
        counted << (progress ? QPoint(progress->value(), progress->maximum()) : QPoint(-1, -1));
        return ScriptedPromptService::message(request);
    }
    QList<QPoint> counted; // value, maximum
};

TEST_F(ExplorerResultTest, ImportedRowsReachTheWindowsOnceWhileAProgressWindowCountsThem)
{
    ConfigureSource(MakeGuestFile(QStringLiteral("many.sqlite"), 600));
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    ASSERT_EQ(explorer->Results->rowCount(), 600);
    int notices = 0;
    // The explorer is the context object, so the connection ends with it.
    QObject::connect(ProgramState()->EventData()->Notifier(), &TGuestNotifier::guestListChanged, explorer,
                     [&] { ++notices; });
    TPersonList* guests = ProgramState()->EventData()->GuestList();

    // Row 450 first: the whole table then has a name the event knows there.
    explorer->ResultList->selectRow(450);
    PressTool(explorer, "DBRESULTS_IMPORT");
    // Taken after row 450 came in, so this count already includes that guest.
    const int before = guests->count();
    // The import of the single row has sent a notice of its own, which must not count for the
    // large one.
    notices = 0;
    ProgressWatch watch;
    // Answers the question about the guest already known: No leaves the row out, so 599 of the 600
    // are added.
    watch.queueMessage(ov::mrNo);
    Choose(RightClick(explorer->ResultList->viewport(), QPoint(30, 10)), explorer->Action("DBRESULTS_SELECTALL"));
    PressTool(explorer, "DBRESULTS_IMPORT");
    EXPECT_EQ(guests->count(), before + 599);
    EXPECT_EQ(notices, 1) << "the windows hear of the new guests once";
    ASSERT_GE(watch.counted.size(), 1);
    // The count moves on in steps of several rows, not at each one, so it still stands at 400 when
    // row 450 asks.
    EXPECT_EQ(watch.counted[0], QPoint(400, 600)) << "asked at row 450: the progress window had counted 400 of 600";

    // Rows dropped on a guest list come in the same way.
    notices = 0;
    explorer->ResultList->clearSelection();
    explorer->ResultList->selectRow(0);
    // The caller owns the data made by the model, and it has to outlive the three events below,
    // which only point to it.
    std::unique_ptr<QMimeData> rows(
        explorer->Results->mimeData(explorer->ResultList->selectionModel()->selectedIndexes()));
    ASSERT_NE(rows, nullptr);
    QWidget* list = Window().GuestListWindow(false)->GuestTreeviewFrame()->Tree()->viewport();
    const QPoint at(10, list->height() - 5);
    // A drop is preceded by an enter and a move, as in a real drag. Each event is sent directly
    // and handled before the next line, so the counts can be read right after the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    // Row 0 came in with the large import, so it is asked about as well; Yes adds it a second
    // time, which makes 599 + 1 = 600.
    watch.queueMessage(ov::mrYes);
    QDropEvent drop(QPointF(at), Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &drop);
    EXPECT_EQ(guests->count(), before + 600);
    EXPECT_EQ(notices, 1);
    // One row in all and none counted yet when the question comes.
    EXPECT_EQ(watch.counted.last(), QPoint(0, 1)) << "the drop's progress window";
}

} // namespace
