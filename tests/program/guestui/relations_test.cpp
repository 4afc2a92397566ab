// The relation matrix window over the sample event and over small events:
// selections, ordering, filters, the mirror button, cell edits from keys and
// the menu (each writing only the row guest's links), and the relation
// editor's rows.

#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "guestuienv.h"
#include "program/shell/shellenv.h"

#include "event/eventdata.h"
#include "guestui/guestwindows.h"
#include "guestui/relationeditor.h"
#include "guestui/relmatrixwindow.h"
#include "rooms/guest.h"
#include "rooms/guestlink.h"
#include "shell/actionregistry.h"
#include "shell/windows_guestui.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

namespace {

// The matrix window's status line as the user reads it.
QString StatusLine(const QWidget& w) { return w.findChild<QLabel*>(QStringLiteral("StatusBar1"))->text(); }

// Delivers the key press straight to the widget with sendEvent, so it is handled before this
// returns and needs neither focus nor a running event loop. The event carries no text and no
// release follows; the handler has to go by key code and modifiers.
void SendGridKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

// Holds one matrix window at a time over the event of the base fixture. A test first makes the
// event, then calls makeWindow, and only then uses the matrix positions stored in the guests.
class RelationMatrixTest : public GuestUiTest {
protected:
    void TearDown() override
    {
        // The window was given the filter set and the main form's state, so it has to go before
        // the base fixture releases the filters.
        window.reset();
        GuestUiTest::TearDown();
    }

    // The set must outlive the window. A test that passes a set of its own therefore resets the
    // window before that set goes out of scope, as TearDown would come too late.
    TRelationMatrixWindow& makeWindow(TOV_FilterSet* set)
    {
        window = std::make_unique<TRelationMatrixWindow>(&mainForm.State(), set);
        window->resize(900, 700);
        window->UpdateRelationMatrix();
        return *window;
    }

    // A new event of guests named as given.
    QList<TOV_Guest*> smallEvent(const QStringList& names)
    {
        // The guests are created in the order of the names, so out[i] is the guest of names[i]
        // and, without a sorter, also the guest of matrix row and column i.
        TEventDataset* ev = newEvent();
        QList<TOV_Guest*> out;
        for (const QString& n : names) {
            TOV_Guest* g = ev->AddNewGuest();
            g->GuestData()->SetField(QStringLiteral("FIRSTNAME"), n);
            g->GuestData()->SetField(QStringLiteral("SURNAME"), QStringLiteral("Test"));
            g->UpdateGuestName();
            out << g;
        }
        return out;
    }

    // Rows and columns can be sorted and filtered apart, so each guest is asked for its position
    // on its own axis. Both positions come from the matrix and are valid only once makeWindow has
    // filled it.
    void setCurrent(TOV_Guest* row, TOV_Guest* col)
    {
        window->Grid()->setCurrentIndex(window->Grid()->model()->index(row->MatrixRowIndex, col->MatrixColumnIndex));
    }

    static QString field(TOV_Guest* g, const char* name) { return g->GuestData()->GetField(QString::fromLatin1(name)); }

    std::unique_ptr<TRelationMatrixWindow> window;
};

} // namespace

// Recomputes from the guests' link lists what each matrix cell should hold, then checks that a
// re-read of all links costs one rebuild and leaves the scores as a fresh calculation gives them.
TEST_F(RelationMatrixTest, SampleLinksFillTheTableAndThePictureShowsThem)
{
    TEventDataset* ev = openSample();
    TRelationMatrixWindow& w = makeWindow(filters.get());
    TRelationMatrix& m = *w.Matrix();
    const int n = ev->GuestList()->count();
    ASSERT_EQ(m.RowCount(), n);
    ASSERT_EQ(m.ColCount(), n);
    EXPECT_EQ(w.Grid()->model()->rowCount(), n);
    EXPECT_EQ(w.windowTitle(), "Relations");

    int links = 0;
    for (int i = 0; i < n; ++i) {
        TOV_Guest* g = ev->GuestList()->GuestAt(i);
        // Escort links stand at the end of a guest's link list, so their number is enough to tell
        // them apart: with 3 links and 1 escort, the link at k = 2 is the escort.
        const int escorts = g->EscortLinkCount();
        for (int k = 0; k < g->GuestlinkCount(); ++k) {
            TOV_GuestLink* l = g->GetLink(k);
            int v = l->Preference();
            // The matrix keeps an escort's preference ten further from zero, on its own side: 2
            // becomes 12, -2 becomes -12, and 0 becomes 10, which keeps it distinct from a cell
            // without a relation.
            if (k >= g->GuestlinkCount() - escorts)
                v = v >= 0 ? v + 10 : v - 10;
            // A later link to the same guest overwrites an earlier one.
            bool later = false;
            for (int k2 = k + 1; k2 < g->GuestlinkCount(); ++k2)
                later = later || g->GetLink(k2)->LinkedGuest() == l->LinkedGuest();
            if (!later) {
                EXPECT_EQ(m.GetRelation(g, l->LinkedGuest()), v) << g->GuestName().toStdString();
            }
            ++links;
        }
    }
    // Guards against a sample without links, for which the loop above would pass without comparing
    // a single cell.
    EXPECT_GT(links, 20);
    // Every guest's links re-read: one rebuild, not one per guest, which
    // computes every guest's score anew.
    for (int i = 0; i < n; ++i)
        ev->GuestList()->GuestAt(i)->SetGuestScore(12345);
    // Read after the scores were overwritten, so that the difference below counts just the loads
    // caused by UpdateGuestLinks.
    const quint64 loads = m.LoadCount();
    ev->GuestList()->UpdateGuestLinks();
    EXPECT_EQ(m.LoadCount(), loads + 1);
    for (int i = 0; i < n; ++i) {
        TOV_Guest* g = ev->GuestList()->GuestAt(i);
        // The score left by the rebuild has to be taken before CalculateScore overwrites it. Had
        // the rebuild skipped a guest, 12345 would still stand here and differ from the fresh
        // value.
        const float rebuilt = g->GuestScore();
        g->CalculateScore();
        EXPECT_FLOAT_EQ(rebuilt, g->GuestScore()) << g->GuestName().toStdString();
    }

    // A cell of the sample with a relation, made current for the picture.
    TOV_Guest* g = nullptr;
    for (int i = 0; i < n && !g; ++i)
        if (ev->GuestList()->GuestAt(i)->Escort())
            g = ev->GuestList()->GuestAt(i);
    ASSERT_NE(g, nullptr);
    // The cell is brought into view first because the picture shows just the visible part of the
    // grid.
    w.Grid()->scrollTo(w.Grid()->model()->index(g->MatrixRowIndex, g->Escort()->MatrixColumnIndex));
    setCurrent(g, g->Escort());
    EXPECT_EQ(StatusLine(w), g->GuestName() + " \u00BB " + g->Escort()->GuestName() + " (Escort)");
    savePicture(w, QStringLiteral("relmatrix.png"));
}

// The cases run one after another on the same cell, each starting from what the previous one left.
// Their order matters: Shift+2 has to clear the H4 entry before it, and the plain 5 has to clear
// the escort link.
TEST_F(RelationMatrixTest, KeysAndMenuWriteOnlyTheRowGuestAndRebuildOnce)
{
    const QList<TOV_Guest*> g = smallEvent({"Anna", "Bert", "Clara"});
    TRelationMatrixWindow& w = makeWindow(filters.get());
    TOV_Guest* a = g[0];
    TOV_Guest* b = g[1];
    const QString bk = b->Key();
    // Row Anna, column Bert: the edits below belong to Anna's links, with Bert's key in the entry.
    setCurrent(a, b);

    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int relation;
        QString guestlinks;
        QString escortlink;
    };
    // A plain digit gives a liking (L), Ctrl a dislike (H), also together with Shift, and Shift
    // alone an escort, stored as digit plus ten. Key_At stands for Shift+2 on keyboards that
    // report the shifted character instead of the digit. It repeats the value already set and
    // still counts as an edit with its own rebuild.
    const Case cases[] = {
        {Qt::Key_3, Qt::NoModifier, 3, bk + ":L3", ""},
        {Qt::Key_2, Qt::ControlModifier, -2, bk + ":H2", ""},
        {Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier, -4, bk + ":H4", ""},
        {Qt::Key_2, Qt::ShiftModifier, 12, "", bk + ":L2"},
        {Qt::Key_At, Qt::ShiftModifier, 12, "", bk + ":L2"},
        {Qt::Key_5, Qt::NoModifier, 5, bk + ":L5", ""},
        {Qt::Key_Delete, Qt::NoModifier, 0, "", ""},
        // Digits of the keypad set nothing.
        {Qt::Key_3, Qt::KeypadModifier, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relation);
        const quint64 loads = w.Matrix()->LoadCount();
        // Cleared for each case, so that a modified event afterwards is the work of this key and
        // not of an earlier one.
        event->SetModified(false);
        SendGridKey(w.Grid(), c.key, c.mods);
        EXPECT_EQ(w.Matrix()->GetRelation(a, b), c.relation);
        EXPECT_EQ(field(a, "GUESTLINKS"), c.guestlinks);
        EXPECT_EQ(field(a, "ESCORTLINK"), c.escortlink);
        // ESCORT holds the bare key of the same guest that ESCORTLINK names with its preference;
        // the two fields are filled and emptied together.
        EXPECT_EQ(field(a, "ESCORT"), c.escortlink.isEmpty() ? QString() : bk);
        // The other direction is a relation of its own.
        EXPECT_EQ(w.Matrix()->GetRelation(b, a), 0);
        EXPECT_TRUE(field(b, "GUESTLINKS").isEmpty());
        if (c.mods != Qt::KeypadModifier) {
            // However many fields one edit writes, the matrix is refilled once.
            EXPECT_EQ(w.Matrix()->LoadCount(), loads + 1);
            EXPECT_TRUE(event->Modified());
        }
        // Only the two escort cases exceed 10 (both 12); the largest plain liking used here is 5.
        // The status line has to lose its suffix again when the next key replaces the escort.
        EXPECT_EQ(StatusLine(w).endsWith("(Escort)"), c.relation > 10);
    }

    // B's cell towards A shows A's liking faintly: its own value is none.
    SendGridKey(w.Grid(), Qt::Key_3);
    // Row and column are swapped against the edited cell: this one is Bert's view of Anna. Its own
    // role gives 0, while the inverse role reads the 3 from Anna's row.
    const QModelIndex back = w.Grid()->model()->index(b->MatrixRowIndex, a->MatrixColumnIndex);
    EXPECT_EQ(back.data(TRelationMatrixModel::RelationRole).toInt(), 0);
    EXPECT_EQ(back.data(TRelationMatrixModel::InverseRelationRole).toInt(), 3);

    // The menu: its entry of the current relation is checked, and choosing
    // another sets it.
    ASSERT_TRUE(w.OpenRelationMenu(a->MatrixRowIndex, b->MatrixColumnIndex));
    EXPECT_TRUE(w.Action("RELATION_POSITIVE_3")->isChecked());
    EXPECT_FALSE(w.Action("RELATION_NONE")->isChecked());
    // OpenRelationMenu returns while the menu is still open, so the test closes it itself. The
    // actions below are then triggered directly and act on the current cell, Anna to Bert.
    w.RelationMenu()->hide();
    // A command is found by its name in any case.
    w.Action("relation_negative_4")->trigger();
    EXPECT_EQ(field(a, "GUESTLINKS"), bk + ":H4");
    // A relation to one guest is kept either in GUESTLINKS or in ESCORTLINK. Turning the dislike
    // into an escort has to remove the H4 entry as well as write the new one, and RELATION_NONE
    // has to clear the escort fields too.
    w.Action("RELATION_ESCORT_5")->trigger();
    EXPECT_EQ(field(a, "ESCORTLINK"), bk + ":L5");
    EXPECT_TRUE(field(a, "GUESTLINKS").isEmpty());
    w.Action("RELATION_NONE")->trigger();
    EXPECT_TRUE(field(a, "ESCORTLINK").isEmpty());
    EXPECT_TRUE(field(a, "ESCORT").isEmpty());

    // A guest never relates to itself, by menu or key.
    EXPECT_FALSE(w.OpenRelationMenu(a->MatrixRowIndex, a->MatrixColumnIndex));
    setCurrent(a, a);
    // Anna's links were emptied by RELATION_NONE just before, so an entry found after this key
    // could only be one to herself.
    SendGridKey(w.Grid(), Qt::Key_4);
    EXPECT_TRUE(field(a, "GUESTLINKS").isEmpty());
    EXPECT_EQ(StatusLine(w), QString());
}

// Whether a cell is a guest's own has to be decided by comparing the guests, not the row and
// column numbers, which agree only while both axes show the same order.
TEST_F(RelationMatrixTest, CellsOfTwoGuestsAtEqualPositionsAcceptRelations)
{
    smallEvent({"Anna", "Bert", "Clara", "Dora", "Emil"});
    TRelationMatrixWindow& w = makeWindow(filters.get());
    // Rows by name descending, columns in list order: the same position
    // shows two different guests except in the middle.
    w.SetCurrentRowSorter(filters->GetSorter("RELMATRIX_V_SORTER_NAME_DESC"));
    w.RebuildGrid();
    TRelationMatrix& m = *w.Matrix();
    // The rows run Emil, Dora, Clara, Bert, Anna and the columns Anna, Bert, Clara, Dora, Emil.
    // Cell (0,0) is therefore Emil to Anna and opens the menu, while (2,2) is Clara to herself and
    // refuses. Hiding a menu that did not open does nothing.
    for (int i = 0; i < m.RowCount(); ++i) {
        const bool different = m.GetRowGuest(i) != m.GetColGuest(i);
        EXPECT_EQ(w.OpenRelationMenu(i, i), different) << i;
        w.RelationMenu()->hide();
    }
    ASSERT_NE(m.GetRowGuest(0), m.GetColGuest(0));
    w.Grid()->setCurrentIndex(w.Grid()->model()->index(0, 0));
    SendGridKey(w.Grid(), Qt::Key_2);
    EXPECT_EQ(m.GetRelation(m.GetRowGuest(0), m.GetColGuest(0)), 2);
}

// Each axis has its own filter and sorter, with H in the names for columns and V for rows. The
// test sets them apart, swaps them with the mirror command and back, and ends with a selection
// that matches nobody.
TEST_F(RelationMatrixTest, FiltersSortersAndMirrorSelectTheAxes)
{
    TEventDataset* ev = openSample();
    TRelationMatrixWindow& w = makeWindow(filters.get());
    TRelationMatrix& m = *w.Matrix();
    // The shipped set has no all-persons filters: every guest on both axes.
    EXPECT_EQ(w.CurrentColumnFilter(), nullptr);
    EXPECT_EQ(w.CurrentRowFilter(), nullptr);

    w.SetCurrentColumnFilter(filters->GetFilter("RELMATRIX_H_FILTER_SEATED"));
    w.SetCurrentRowSorter(filters->GetSorter("RELMATRIX_V_SORTER_NAME"));
    // One rebuild follows both settings, and the rows and columns are read only after it.
    w.RebuildGrid();
    EXPECT_EQ(m.ColCount(), ev->GuestList()->SeatedCount());
    EXPECT_EQ(m.RowCount(), ev->GuestList()->count());
    for (int i = 0; i < m.ColCount(); ++i)
        EXPECT_TRUE(m.GetColGuest(i)->IsSeated());
    // Neighbours are compared in lower case by the rules of the locale. Equal names may stand in
    // either order, hence LE and not LT.
    for (int i = 1; i < m.RowCount(); ++i)
        EXPECT_LE(QString::localeAwareCompare(m.GetRowGuest(i - 1)->GuestName2().toLower(),
                                              m.GetRowGuest(i)->GuestName2().toLower()),
                  0)
            << i;
    // Unseated guests have no column; the inverse look-ups say so.
    TOV_Guest* unseated = nullptr;
    for (int i = 0; i < m.RowCount() && !unseated; ++i)
        if (!m.GetRowGuest(i)->IsSeated())
            unseated = m.GetRowGuest(i);
    ASSERT_NE(unseated, nullptr);
    // The inverse look-ups lead from a position on one axis to the same guest's position on the
    // other. An unseated guest has a row but no column, which gives -1; a seated one, as in column
    // 0, is found among the unfiltered rows.
    EXPECT_EQ(m.GetInverseColumn(unseated->MatrixRowIndex), -1);
    EXPECT_EQ(m.GetInverseRow(0), m.GetColGuest(0)->MatrixRowIndex);

    // Mirroring exchanges the axes and translates each choice to its counterpart: the column's
    // H_FILTER_SEATED becomes the row's V_FILTER_SEATED, and the row's V_SORTER_NAME the column's
    // H_SORTER_NAME. An axis without a choice hands that over too, so the column filter becomes
    // null.
    w.Action("RELMAT_MIRROR")->trigger();
    EXPECT_EQ(w.CurrentRowFilter(), filters->GetFilter("RELMATRIX_V_FILTER_SEATED"));
    EXPECT_EQ(w.CurrentColumnFilter(), nullptr);
    EXPECT_EQ(w.CurrentColumnSorter(), filters->GetSorter("RELMATRIX_H_SORTER_NAME"));
    EXPECT_EQ(w.CurrentRowSorter(), nullptr);
    EXPECT_EQ(m.RowCount(), ev->GuestList()->SeatedCount());
    // A second mirror has to restore the first state exactly, which holds only if the translation
    // of names works in both directions.
    w.Action("RELMAT_MIRROR")->trigger();
    EXPECT_EQ(w.CurrentColumnFilter(), filters->GetFilter("RELMATRIX_H_FILTER_SEATED"));
    EXPECT_EQ(w.CurrentRowSorter(), filters->GetSorter("RELMATRIX_V_SORTER_NAME"));

    // With neither sorter nor filter on the rows, they follow the guest list, so row 0 is its
    // first guest.
    w.Action("MATROWSORT_UNSORTED")->trigger();
    EXPECT_EQ(w.CurrentRowSorter(), nullptr);
    EXPECT_EQ(m.GetRowGuest(0), ev->GuestList()->GuestAt(0));

    // A selection that shows nobody still shows one cell, which refuses.
    auto none = std::make_unique<TOV_FilterSet>(QByteArray(R"(<OV_FILTERS>
  <FILTER id="MATROWFILTER_NOBODY" type="RELMATRIX_V_FILTER"><sel-condition value="FIRSTNAME==nobody at all"/></FILTER>
</OV_FILTERS>)"),
                                                QStringLiteral("none.xml"));
    w.SetCurrentRowFilter(none->GetFilter("MATROWFILTER_NOBODY"));
    w.RebuildGrid();
    // The matrix itself is empty while the grid's model still reports one row. Code that takes a
    // row from the grid can therefore not assume that the matrix has a guest for it.
    EXPECT_EQ(m.RowCount(), 0);
    EXPECT_EQ(w.Grid()->model()->rowCount(), 1);
    EXPECT_FALSE(w.OpenRelationMenu(0, 0));
    // The set in `none` ends with this test, before TearDown runs, and the window still refers to
    // one of its filters.
    window.reset();
}

// When the set has filters with the all-persons names, the window starts with them instead of with
// no filter. Mirroring then exchanges MATCOL and MATROW in the names, as it does H and V in the
// shipped ones.
TEST_F(RelationMatrixTest, AllPersonsFiltersCarryTheGuestCommandsNamesAndMirror)
{
    smallEvent({"Anna", "Bert", "Clara"});
    TOV_FilterSet set(QByteArray(R"(<OV_FILTERS>
  <FILTER id="MATCOLFILTER_ALLPERSONS" type="RELMATRIX_H_FILTER"><sel-condition value="ANY"/></FILTER>
  <FILTER id="MATROWFILTER_ALLPERSONS" type="RELMATRIX_V_FILTER"><sel-condition value="ANY"/></FILTER>
  <FILTER id="MATROWFILTER_ANNA" type="RELMATRIX_V_FILTER"><sel-condition value="FIRSTNAME==Anna"/></FILTER>
  <FILTER id="MATCOLFILTER_ANNA" type="RELMATRIX_H_FILTER"><sel-condition value="FIRSTNAME==Anna"/></FILTER>
</OV_FILTERS>)"),
                      QStringLiteral("matrix.xml"));
    TRelationMatrixWindow& w = makeWindow(&set);
    EXPECT_EQ(TRelationMatrixWindow::AllPersonsColumnFilter, "MATCOLFILTER_ALLPERSONS");
    EXPECT_EQ(w.CurrentColumnFilter(), set.GetFilter("MATCOLFILTER_ALLPERSONS"));
    EXPECT_EQ(w.CurrentRowFilter(), set.GetFilter("MATROWFILTER_ALLPERSONS"));
    w.SetCurrentRowFilter(set.GetFilter("MATROWFILTER_ANNA"));
    w.Mirror();
    EXPECT_EQ(w.CurrentColumnFilter(), set.GetFilter("MATCOLFILTER_ANNA"));
    EXPECT_EQ(w.CurrentRowFilter(), set.GetFilter("MATROWFILTER_ALLPERSONS"));
    // Anna's filter has moved to the columns and leaves one, while the rows took over the
    // all-persons filter and show all three guests.
    EXPECT_EQ(w.Matrix()->ColCount(), 1);
    EXPECT_EQ(w.Matrix()->RowCount(), 3);
    window.reset();
}

// The current cell is remembered by its two guests, not by its numbers, so it has to be found
// again after a rebuild that may shift rows and columns.
TEST_F(RelationMatrixTest, GuestListChangesRebuildAndKeepTheCurrentCell)
{
    const QList<TOV_Guest*> g = smallEvent({"Anna", "Bert"});
    TRelationMatrixWindow& w = makeWindow(filters.get());
    setCurrent(g[1], g[0]);
    TOV_Guest* c = event->AddNewGuest();
    // The test calls nothing on the window itself; the guest-list message is what brings the
    // matrix up to date.
    notices.AnnounceList(TGuestNotifier::lnGuestListChanged);
    EXPECT_EQ(w.Matrix()->RowCount(), 3);
    EXPECT_EQ(w.Matrix()->GetRowGuest(w.Grid()->currentIndex().row()), g[1]);
    EXPECT_EQ(w.Matrix()->GetColGuest(w.Grid()->currentIndex().column()), g[0]);
    EXPECT_EQ(c->MatrixIndex, 2);
}

// ---------------------------------------------------------------------------
// The relation editor

namespace {

// Derived from the matrix fixture for its small events. The editor tests make no matrix window, so
// the inherited pointer stays empty.
class RelationEditorTest : public RelationMatrixTest {
protected:
    void TearDown() override
    {
        editor.reset();
        RelationMatrixTest::TearDown();
    }
    TRelationsGrid& makeEditor(int rows)
    {
        editor = std::make_unique<TRelationsGrid>(&mainForm.State(), nullptr, rows, &mainForm);
        return *editor;
    }
    // The row in the guest model is also the item index of the combo box, so it can go straight to
    // setCurrentIndex. A combo box with another kind of model gives -1.
    static int guestItem(QComboBox* combo, TOV_Guest* g)
    {
        auto* guests = qobject_cast<TRelationGuestModel*>(combo->model());
        return guests ? guests->RowOf(g) : -1;
    }
    std::unique_ptr<TRelationsGrid> editor;
};

} // namespace

// Follows one grid through filling, a refused choice, an accepted one, removal and disabling. Each
// step builds on the rows left by the one before.
TEST_F(RelationEditorTest, RowsGiveTheLinkTextAndReportChoices)
{
    const QList<TOV_Guest*> g = smallEvent({"Anna", "Bert", "Clara", "Dora"});
    TRelationsGrid& e = makeEditor(4);
    e.SetGuest(g[0]);
    e.AddGuestLink(g[1], 3);
    e.AddGuestLink(g[2], -2);
    EXPECT_EQ(e.GetControlData(), g[1]->Key() + ":L3|" + g[2]->Key() + ":H2");
    // The relation box keeps the link text, such as "L3", one role above the number that findData
    // searches below.
    EXPECT_EQ(e.Row(0)->ComboBox2->currentData(Qt::UserRole + 1).toString(), "L3");
    EXPECT_EQ(e.Row(1)->ComboBox2->currentData(Qt::UserRole + 1).toString(), "H2");
    EXPECT_TRUE(e.Row(0)->Button1->isEnabled());
    EXPECT_FALSE(e.Row(2)->Button1->isEnabled());

    // Rows 1 and 2 hold guests, row 3 none: row 3 is open, row 4 is not.
    e.EnableRows();
    EXPECT_TRUE(e.Row(2)->FGuestCombo->isEnabled());
    EXPECT_FALSE(e.Row(3)->FGuestCombo->isEnabled());

    QList<TRelationsFrame*> reported;
    QObject::connect(&e, &TRelationsGrid::changed, &e, [&](TRelationsFrame* r) { reported << r; });
    TRelationsFrame* row = e.Row(2);
    // The edited guest cannot be chosen: the row stays empty, silently.
    row->UpdateGuestList();
    row->FGuestCombo->setCurrentIndex(guestItem(row->FGuestCombo, g[0]));
    // Changing the index from code does not emit activated, which a user's choice would. The test
    // emits it, since the row acts on that signal.
    emit row->FGuestCombo->activated(row->FGuestCombo->currentIndex());
    EXPECT_TRUE(row->IsEmpty());
    EXPECT_EQ(row->FGuestCombo->currentIndex(), -1);
    EXPECT_TRUE(reported.isEmpty());
    // Another guest and "H4".
    row->FGuestCombo->setCurrentIndex(guestItem(row->FGuestCombo, g[3]));
    emit row->FGuestCombo->activated(row->FGuestCombo->currentIndex());
    const int h4 = row->ComboBox2->findData(244);
    // A missing entry would give -1, and setting that index would merely clear the box and hide
    // the failure.
    ASSERT_GE(h4, 0);
    row->ComboBox2->setCurrentIndex(h4);
    emit row->ComboBox2->activated(h4);
    EXPECT_EQ(row->ERelationIndex(), -4);
    // One report for the guest and one for the relation. The refused guest left none.
    EXPECT_EQ(reported, (QList<TRelationsFrame*>{row, row}));
    EXPECT_TRUE(e.GetControlData().endsWith("|" + g[3]->Key() + ":H4"));
    row->SetERelationIndex(-4);
    EXPECT_EQ(row->ComboBox2->currentIndex(), h4);
    // Zero has no entry in the box, so nothing is selected, yet the guest stays in the row. Its
    // link text then ends in H0: zero is written with H, not L.
    row->SetERelationIndex(0);
    EXPECT_EQ(row->ComboBox2->currentIndex(), -1);
    EXPECT_TRUE(e.GetControlData().endsWith("|" + g[3]->Key() + ":H0"));

    // The remove button empties its row, which then adds nothing.
    e.Row(0)->Button1->click();
    // Emptying a row does not move the others up. Clara stays in the second row and Dora in the
    // third, and the text simply passes over the gap.
    EXPECT_EQ(e.GetControlData(), g[2]->Key() + ":H2|" + g[3]->Key() + ":H0");
    EXPECT_EQ(reported.size(), 3);
    // The rows below it keep their guests open for changes.
    e.EnableRows();
    // An empty row above closes an empty row, as with the fourth one earlier, but not a row that
    // holds a guest.
    EXPECT_TRUE(e.Row(1)->FGuestCombo->isEnabled());
    EXPECT_TRUE(e.Row(1)->ComboBox2->isEnabled());

    e.SetEnabled(false);
    EXPECT_FALSE(e.Row(0)->FGuestCombo->isEnabled());
    EXPECT_FALSE(e.Row(0)->Button1->isEnabled());
    // Enabling again does not switch everything on. Each row's controls follow what it holds, so
    // the remove button of the emptied row stays off.
    e.SetEnabled(true);
    EXPECT_TRUE(e.Row(2)->FGuestCombo->isEnabled());
    EXPECT_TRUE(e.Row(2)->Button1->isEnabled());
    EXPECT_TRUE(e.Row(1)->FGuestCombo->isEnabled());
    EXPECT_FALSE(e.Row(0)->Button1->isEnabled()) << "the emptied row";
}

// The number of rows asked for fixes the visible height and is the least the grid keeps. More
// links add rows that scroll, and a refill with fewer takes them away again.
TEST_F(RelationEditorTest, MoreLinksThanRowsGetRowsOfTheirOwnAndScroll)
{
    const QList<TOV_Guest*> g = smallEvent({"Anna", "Bert", "Clara", "Dora", "Emil", "Fritz", "Gerda"});
    TRelationsGrid& e = makeEditor(4);
    e.show();
    EXPECT_EQ(e.height(), 4 * 23);
    e.SetGuest(g[0]);
    QStringList expected;
    for (int i = 1; i < 7; ++i) {
        // Odd i gives likings and even i dislikes, for i from 1 to 6: 2, -3, 4, -5, 1, -2. The
        // remainder keeps the strength within 1 to 5.
        e.AddGuestLink(g[i], i % 2 ? i % 5 + 1 : -(i % 5) - 1);
        expected << FormatLinkEntry(g[i]->Key(), i % 2 ? i % 5 + 1 : -(i % 5) - 1);
    }
    // Six links in a grid of four rows: none lost, in their order.
    EXPECT_EQ(e.RowCount(), 6);
    EXPECT_EQ(e.GetControlData(), expected.join(u'|'));
    // The rows keep their height and scroll within the grid's.
    EXPECT_EQ(e.height(), 4 * 23);
    EXPECT_EQ(e.widget()->height(), 6 * 23);
    // Lets the pending layout work run before the scroll bar is read. Six rows of 23 make 138 in a
    // height of 92, which leaves 46 to scroll.
    QCoreApplication::processEvents();
    EXPECT_TRUE(e.verticalScrollBar()->isVisible());
    EXPECT_EQ(e.verticalScrollBar()->maximum(), 2 * 23);
    // Every row holds a guest: one more, empty, for the next relation.
    e.SetEnabled(true);
    ASSERT_EQ(e.RowCount(), 7);
    EXPECT_TRUE(e.Row(6)->IsEmpty());
    EXPECT_TRUE(e.Row(6)->FGuestCombo->isEnabled());
    // A refill with fewer links is back at the rows asked for.
    e.Clear();
    e.AddGuestLink(g[1], 2);
    // No event loop runs in the test, so deletions put off with deleteLater are carried out here
    // before the rows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(e.RowCount(), 4);
    EXPECT_EQ(e.widget()->height(), 4 * 23);
    EXPECT_EQ(e.GetControlData(), g[1]->Key() + ":L2");
}

// The guest box offers the main window's new-person command as its first item. The row triggers
// that action and takes the new guest from the action's data.
TEST_F(RelationEditorTest, GuestListsFollowTheEventAndNewPersonsAreChosen)
{
    const QList<TOV_Guest*> g = smallEvent({"Bert", "anna"});
    // The main window's new-person command reports the guest it made.
    auto* add = new QAction(QStringLiteral("New person..."));
    add->setObjectName(QStringLiteral("ADDPERSON_QUICK"));
    TOV_Guest* made = nullptr;
    QObject::connect(add, &QAction::triggered, add, [&] {
        made = event->AddNewGuest();
        made->GuestData()->SetField(QStringLiteral("FIRSTNAME"), QStringLiteral("Neu"));
        made->UpdateGuestName();
        add->setData(RefVariant(made));
    });
    // The action has to be known to the main form under its object name before the guest list is
    // filled, or the command entry would be missing from it.
    mainForm.AddAction(add);

    TRelationsGrid& e = makeEditor(3);
    TRelationsFrame* row = e.Row(0);
    row->UpdateGuestList();
    // The command entry plus two guests, so the guests start at item 1. "anna" comes first there;
    // by character code the capital B would sort before it.
    ASSERT_EQ(row->FGuestCombo->count(), 3);
    EXPECT_EQ(row->FGuestCombo->itemText(0), "New person...");
    // Sorted by name without regard to case.
    EXPECT_EQ(row->GuestModel()->GuestAt(1), g[1]);

    // A guest added elsewhere shows once the guest-list message came (the
    // list is kept until then).
    TOV_Guest* c = event->AddNewGuest();
    row->UpdateGuestList();
    EXPECT_GE(guestItem(row->FGuestCombo, c), 0);

    int changes = 0;
    QObject::connect(&e, &TRelationsGrid::changed, &e, [&] { ++changes; });
    row->FGuestCombo->setCurrentIndex(0);
    emit row->FGuestCombo->activated(0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(row->EGuest(), made);
    // The box must leave the command entry it was clicked on and show the new guest. Creating the
    // guest and choosing it count as one change.
    EXPECT_EQ(row->FGuestCombo->currentIndex(), guestItem(row->FGuestCombo, made));
    EXPECT_EQ(changes, 1);

    // A guest that leaves the event leaves its row.
    e.Row(1)->AddGuestLink(g[0], 2);
    event->GuestList()->RemoveGuest(g[0]);
    // The guest is out of the list but has to stay alive until the message below is handled,
    // because the row still refers to it. The pointer frees it when the test ends.
    std::unique_ptr<TOV_Guest> gone(g[0]);
    notices.AnnounceList(TGuestNotifier::lnGuestListChanged);
    EXPECT_TRUE(e.Row(1)->IsEmpty());
    // Only the new guest is left, and no relation was chosen for it, hence H0.
    EXPECT_EQ(e.GetControlData(), made->Key() + ":H0");
}

TEST_F(RelationEditorTest, SampleGuestsRelationsPicture)
{
    TEventDataset* ev = openSample();
    TOV_Guest* guest = nullptr;
    for (int i = 0; i < ev->GuestList()->count() && !guest; ++i)
        if (ev->GuestList()->GuestAt(i)->GuestlinkCount() >= 2)
            guest = ev->GuestList()->GuestAt(i);
    ASSERT_NE(guest, nullptr);
    TRelationsGrid& e = makeEditor(5);
    e.SetGuest(guest);
    // Clearing after SetGuest makes sure that the rows hold just the links added below, each once
    // and in the guest's order.
    e.Clear();
    for (int i = 0; i < guest->GuestlinkCount(); ++i)
        e.AddGuestLink(*guest->GetLink(i));
    e.EnableRows();
    QStringList expected;
    for (int i = 0; i < guest->GuestlinkCount(); ++i)
        expected << FormatLinkEntry(guest->GetLink(i)->LinkedGuest()->Key(), guest->GetLink(i)->Preference());
    EXPECT_EQ(e.GetControlData(), expected.join(u'|'));
    savePicture(e, QStringLiteral("relationeditor.png"));
}

// ---------------------------------------------------------------------------
// The matrix in the main window

namespace {

// Runs the matrix inside the real main window, where its commands, the document and the guest list
// take part, instead of as a window of its own.
class RelationMatrixShellTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The window kinds have to be registered before ShownMatrix asks the main window for
        // RELMATRIX by name.
        RegisterGuestUIWindows();
    }
    // The main window shown with the sample event, and its relation matrix.
    TRelationMatrixWindow* ShownMatrix()
    {
        TOVMainWindow& w = Window();
        w.resize(1200, 800);
        w.show();
        w.FormShow(SampleCopy());
        // Gives null when the main window has no such tool window or one of another type, so the
        // tests assert on it before use.
        return dynamic_cast<TRelationMatrixWindow*>(w.ToolWindow(QStringLiteral("RELMATRIX")));
    }
};

} // namespace

TEST_F(RelationMatrixShellTest, MainWindowMakesTheMatrixOverTheOpenEvent)
{
    TRelationMatrixWindow* m = ShownMatrix();
    ASSERT_NE(m, nullptr);
    TOVMainWindow& w = Window();
    TEventDataset* ev = ProgramState()->EventData();
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(m->Matrix()->RowCount(), ev->GuestList()->count());
    EXPECT_EQ(m->Matrix()->GetRowGuest(0), ev->GuestList()->GuestAt(0));

    // The matrix's page, beside the guest list.
    w.ShowDockPanel(nullptr, true, m);
    QApplication::processEvents();
    auto* list = dynamic_cast<TGuestTreeWindow*>(w.ToolWindow(QStringLiteral("GUESTTREE")));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());

    // A relation set in the matrix marks the event modified.
    TOV_Guest* a = ev->GuestList()->GuestAt(0);
    TOV_Guest* b = ev->GuestList()->GuestAt(ev->GuestList()->count() - 1);
    // ApplyRelation works on the current cell, so the cell is chosen first. Choosing it must not
    // mark the document modified, which is checked before the relation is set.
    m->Grid()->setCurrentIndex(m->Grid()->model()->index(a->MatrixRowIndex, b->MatrixColumnIndex));
    EXPECT_FALSE(Doc().Modified());
    m->ApplyRelation(-3);
    EXPECT_TRUE(Doc().Modified());
    EXPECT_EQ(m->Matrix()->GetRelation(a, b), -3);
    // Looks for the entry within the field, since a guest of the sample may have other links
    // beside it.
    EXPECT_TRUE(a->GuestData()->GetField(QStringLiteral("GUESTLINKS")).contains(b->Key() + ":H3"));

    // Choosing a cell selects its row guest in the guest list; a rebuild of
    // the matrix leaves the list's selection alone.
    EXPECT_EQ(list->GuestTreeviewFrame()->SelectedGuests(), QList<TOV_Guest*>{a});
    // A guest other than the matrix's current one. After the rebuild the matrix is still on the
    // first guest and the list on this one, so restoring the current cell did not count as
    // choosing it.
    TOV_Guest* c = ev->GuestList()->GuestAt(2);
    list->GuestTreeviewFrame()->SelectGuest(c, false, true);
    m->UpdateRelationMatrix();
    EXPECT_EQ(m->Matrix()->GetRowGuest(m->Grid()->currentIndex().row()), a);
    EXPECT_EQ(list->GuestTreeviewFrame()->SelectedGuests(), QList<TOV_Guest*>{c});
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/relmatrix_mainwindow.png")));
}

TEST_F(RelationMatrixShellTest, MainWindowFilterAndSortCommandsSetTheMatrixAxes)
{
    TRelationMatrixWindow* m = ShownMatrix();
    ASSERT_NE(m, nullptr);
    TOVMainWindow& w = Window();
    TEventDataset* ev = ProgramState()->EventData();
    ASSERT_NE(ev, nullptr);
    const int all = ev->GuestList()->count();
    // With every guest seated, the seated filter would leave all columns in place and the counts
    // below would prove nothing.
    ASSERT_LT(ev->GuestList()->SeatedCount(), all);
    ASSERT_EQ(m->Matrix()->ColCount(), all);

    // A column filter of the shipped set: only seated guests across, the
    // action checked, the row axis and its actions left alone.
    QAction* seatedH = w.FindAction(QStringLiteral("RELMATRIX_H_FILTER_SEATED"));
    QAction* seatedV = w.FindAction(QStringLiteral("RELMATRIX_V_FILTER_SEATED"));
    QAction* unseatedH = w.FindAction(QStringLiteral("RELMATRIX_H_FILTER_UNSEATED"));
    ASSERT_TRUE(seatedH && seatedV && unseatedH);
    // The check mark is brought up to date by Update, not read live from the matrix, so each
    // isChecked below is preceded by one.
    w.Actions().Update(seatedH);
    EXPECT_FALSE(seatedH->isChecked());
    seatedH->trigger();
    EXPECT_EQ(m->CurrentColumnFilter() ? m->CurrentColumnFilter()->FilterID() : QString(),
              QStringLiteral("RELMATRIX_H_FILTER_SEATED"));
    EXPECT_EQ(m->CurrentRowFilter(), nullptr);
    EXPECT_EQ(m->Matrix()->ColCount(), ev->GuestList()->SeatedCount());
    EXPECT_EQ(m->Matrix()->RowCount(), all);
    for (int i = 0; i < m->Matrix()->ColCount(); ++i)
        EXPECT_TRUE(m->Matrix()->GetColGuest(i)->IsSeated());
    for (QAction* a : {seatedH, seatedV, unseatedH})
        w.Actions().Update(a);
    EXPECT_TRUE(seatedH->isChecked());
    EXPECT_FALSE(seatedV->isChecked());
    EXPECT_FALSE(unseatedH->isChecked());
    // The second filter replaces the first instead of narrowing it further; both together would
    // leave no column at all.
    unseatedH->trigger();
    EXPECT_EQ(m->Matrix()->ColCount(), all - ev->GuestList()->SeatedCount());
    w.Actions().Update(seatedH);
    w.Actions().Update(unseatedH);
    EXPECT_FALSE(seatedH->isChecked());
    EXPECT_TRUE(unseatedH->isChecked());

    // A row sorter re-sorts the rows; the columns keep their order.
    QAction* byName = w.FindAction(QStringLiteral("RELMATRIX_V_SORTER_NAME_DESC"));
    ASSERT_NE(byName, nullptr);
    const TOV_Guest* firstCol = m->Matrix()->GetColGuest(0);
    byName->trigger();
    EXPECT_EQ(m->CurrentRowSorter() ? m->CurrentRowSorter()->SorterID() : QString(),
              QStringLiteral("RELMATRIX_V_SORTER_NAME_DESC"));
    EXPECT_EQ(m->CurrentColumnSorter(), nullptr);
    EXPECT_EQ(m->Matrix()->GetColGuest(0), firstCol);
    ASSERT_EQ(m->Matrix()->RowCount(), all);
    // If the list already stood in descending order, the order check below would pass without any
    // sorting. At least one row has to differ from the list.
    bool moved = false;
    for (int i = 0; i < all; ++i)
        moved = moved || m->Matrix()->GetRowGuest(i) != ev->GuestList()->GuestAt(i);
    EXPECT_TRUE(moved);
    for (int i = 1; i < all; ++i)
        EXPECT_GE(QString::localeAwareCompare(m->Matrix()->GetRowGuest(i - 1)->GuestName2().toLower(),
                                              m->Matrix()->GetRowGuest(i)->GuestName2().toLower()),
                  0)
            << i;
    w.Actions().Update(byName);
    EXPECT_TRUE(byName->isChecked());
}
