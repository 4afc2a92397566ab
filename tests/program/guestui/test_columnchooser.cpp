/*
 * Runs the guest list's and the quick entry grid's column choosers through their own SELECTCOLUMNS
 * actions, and checks the pictures that show guest and group state. A test first queues an answer
 * for the chooser and then triggers the action; the queued handler records what the dialog was
 * offered and closes it with OK or Cancel. Field lists travel as text, so the same string form can
 * be compared in the dialog, the view and the user settings. The picture test changes guests
 * directly and samples pixels of the results.
 */
#include "guestuienv.h"

#include "controls/ovstringgrid.h"
#include "dynforms/dynframe.h"
#include "foundation/settingsfiles.h"
#include "guestui/fieldselection.h"
#include "guestui/quickentry.h"
#include "guestui/statepictures.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"

#include <QAction>

#include <functional>

namespace {

class ColumnChooserTest : public GuestUiTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the two form files are then copied from the source tree to
        // the program's folder, before a test opens a chooser.
        GuestUiTest::SetUp();
        for (const char* f : {"config/forms/FIELDSEL_EN.xml", "config/forms/GUESTGRID_EN.xml"})
            WriteFile(program(QString::fromLatin1(f)), ReadAll(SourceFile(QString::fromLatin1(f))));
    }
    // Answers the chooser when it is asked: `fields` on OK, or Cancel when
    // there are none. `shown` gets what the chooser was handed.
    void answerChooser(std::optional<QString> fields)
    {
        // The handler runs later, when the dialog comes up, so `fields` is captured by copy and
        // answerChooser must be called before the action is triggered.
        prompts.queueDialog([this, fields](QDialog& dialog) {
            auto* d = dynamic_cast<TFormFieldSel*>(&dialog);
            if (!d) {
                ADD_FAILURE() << "not the column chooser: " << qPrintable(dialog.objectName());
                return int(QDialog::Rejected);
            }
            const QList<QWidget*> children = d->findChildren<QWidget*>();
            chooserHasList = std::any_of(children.begin(), children.end(),
                                         [](QWidget* w) { return w->inherits("TFieldSelListBox"); });
            // Read before SetField below overwrites the same field, so `shown` holds what was
            // offered, not the answer.
            shown = d->Frame()->LocalFormData()->GetField(QStringLiteral("FSEL_FIELDS"));
            if (fields) {
                d->Frame()->LocalFormData()->SetField(QStringLiteral("FSEL_FIELDS"), *fields);
                d->CloseOk()->trigger();
            } else {
                d->CloseCancel()->trigger();
            }
            return d->result();
        });
    }
    QString shown;
    bool chooserHasList = false;
};

// Titles of the visible columns in the model's order; a column the user had dragged elsewhere
// would still be listed at its model position.
QStringList Headers(QTreeView* tree)
{
    QStringList out;
    for (int c = 0; c < tree->model()->columnCount(); ++c)
        if (!tree->isColumnHidden(c))
            out << tree->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

TEST_F(ColumnChooserTest, GuestListAndGridTakeTheChosenColumnsOnlyOnOk)
{
    openSample();
    TGuestTreeviewFrame& f = makeFrame();
    QAction* select = f.Action(QStringLiteral("SELECTCOLUMNS"));
    ASSERT_NE(select, nullptr);
    f.UpdateAction(select);
    ASSERT_TRUE(select->isEnabled());
    const QString before = f.ColumnFields()->toString();
    const QStringList headersBefore = Headers(f.Tree());

    answerChooser(std::nullopt);
    select->trigger();
    EXPECT_TRUE(chooserHasList);
    EXPECT_EQ(shown, before);
    EXPECT_EQ(f.ColumnFields()->toString(), before);
    EXPECT_EQ(Headers(f.Tree()), headersBefore);

    // Each entry is field, chosen flag and width. EMAIL has flag 0, so only three of the four
    // titles are expected below.
    answerChooser(QStringLiteral("NAME:1:200,CITY:1:150,EMAIL:0:100,INVITED:1:60"));
    select->trigger();
    EXPECT_EQ(Headers(f.Tree()), (QStringList{"Name", "City", "Invited"}));
    EXPECT_EQ(UserSettingsFile()->ReadString(f.FIniSectionPrefix + QStringLiteral(" Config"),
                                             QStringLiteral("ColumnFields"), {}),
              f.ColumnFields()->toString());
    // The boolean column keeps showing check marks.
    TOV_Guest* invited = event->GuestList()->GuestAt(0);
    invited->SetInvited(true);
    const QModelIndex row = f.Model()->IndexOf(f.NodeOfGuest(invited));
    // Column 2 is INVITED: NAME is 0, CITY is 1, and the unchosen EMAIL takes no place.
    EXPECT_EQ(row.siblingAtColumn(2).data().toString(), QStringLiteral("\u2714"));

    // The grid's chooser starts from its own catalogue each time.
    TQuickEntryWindow grid(&mainForm.State());
    QAction* gridSelect = grid.FindAction(QStringLiteral("SELECTCOLUMNS"));
    ASSERT_NE(gridSelect, nullptr);
    answerChooser(QStringLiteral("FIRSTNAME:1:90,SURNAME:1:110"));
    gridSelect->trigger();
    // Two chosen fields give three columns because column 0 is not one of them: FIRSTNAME is at 1,
    // and SURNAME at 2 with its width of 110.
    EXPECT_EQ(grid.StringGrid1->model()->columnCount(), 3);
    EXPECT_EQ(grid.StringGrid1->model()->headerData(1, Qt::Horizontal, Qt::UserRole).toString(), "FIRSTNAME");
    EXPECT_EQ(grid.StringGrid1->columnWidth(2), 110);
    // This round is cancelled; it serves to read back, through `shown`, the list the previous OK
    // left.
    answerChooser(std::nullopt);
    gridSelect->trigger();
    EXPECT_EQ(shown, "FIRSTNAME:1:90,SURNAME:1:110");
    EXPECT_EQ(UserSettingsFile()->ReadString(QStringLiteral("GuestGrid Config"), QStringLiteral("ColumnFields"), {}),
              "FIRSTNAME:1:90,SURNAME:1:110");
}

TEST_F(GuestUiTest, StatePicturesShowInvitationAnswerAndSeat)
{
    TEventDataset* ev = openSample();
    TGuestTreeviewFrame& f = makeFrame();
    auto centre = [](const QPixmap& pm) { return pm.toImage().pixelColor(5, 5); };
    TOV_Guest* g = ev->GuestList()->GuestAt(0);
    const struct {
        bool invited;
        TGroupGuestState state;
        QColor colour;
    } cases[] = {{false, csConfirmed, Qt::white},
                 {true, csUnconfirmed, StateColorOpen()},
                 {true, csConfirmed, StateColorConfirmed()},
                 {true, csCancelled, StateColorCancelled()}};
    for (const auto& c : cases) {
        g->SetInvited(c.invited);
        g->SetGuestState(c.state);
        const QPixmap pm = f.Model()->IndexOf(f.NodeOfGuest(g)).data(Qt::DecorationRole).value<QPixmap>();
        // Stops the test before a pixel is read from an empty image.
        ASSERT_FALSE(pm.isNull());
        EXPECT_EQ(centre(pm), c.colour) << c.invited << " " << int(c.state);
    }
    // Seated guests show the seat mark; other guests do not.
    EXPECT_NE(GuestStatePicture(3).toImage(), GuestStatePicture(7).toImage());
    EXPECT_TRUE(GuestStatePicture(0).isNull());

    // A group whose members all confirmed is green; one with open answers
    // has an open part.
    TOV_GuestGroup* grp = ev->GroupList()->GroupAt(0);
    // With a single member, changing one answer could not produce a mixed group.
    ASSERT_GT(grp->GuestCount(), 1);
    for (int i = 0; i < grp->GuestCount(); ++i) {
        grp->MemberAt(i)->SetInvited(true);
        grp->MemberAt(i)->SetGuestState(csConfirmed);
    }
    // Members were changed through their own setters, so the group's state is recomputed before
    // its index is read.
    grp->UpdateGroupState();
    QImage all = GroupStatePicture(grp->GetStateIndex()).toImage();
    // Two points, left and right of the middle, so a picture only partly in the confirmed colour
    // does not pass.
    EXPECT_EQ(all.pixelColor(3, 5), StateColorConfirmed());
    EXPECT_EQ(all.pixelColor(7, 5), StateColorConfirmed());
    grp->MemberAt(0)->SetGuestState(csUnconfirmed);
    grp->UpdateGroupState();
    QImage some = GroupStatePicture(grp->GetStateIndex()).toImage();
    EXPECT_NE(some, all);
    // The guest's parent node stands for the group, so this checks that the tree itself supplies a
    // picture for it.
    const QPixmap node =
        f.Model()->IndexOf(f.NodeOfGuest(grp->MemberAt(0))->parent).data(Qt::DecorationRole).value<QPixmap>();
    EXPECT_FALSE(node.isNull());
}
