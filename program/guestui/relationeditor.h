#pragma once
// The relation editor: one guest's relations to other guests as rows, each
// naming another guest and a liking or dislike of strength 1 to 5. The
// editor never writes a guest: it gives its host the link text
// ("key:L3|key:H2") and reports each change; the host stores the text and
// sets the guest's link fields from it when the user applies.
//
// TRelationsFrame is one row (guest combo, relation combo, remove button);
// TRelationsGrid stacks the rows, gathers the link text, passes the rows'
// drags to its host and refreshes the rows' guest lists after guest-list
// changes. It is the control of the forms' relation grid field.
//
// The grid starts with the rows its host asks for and shows that many; a
// link that finds every row taken gets a row of its own (no relation is
// lost), and the rows scroll.
//
// Rows hold their guests, and the guest combos list theirs, through handles
// (a model over the event's guests): a guest that leaves the event leaves
// every row and list at once.

#include "controls/ovcontrols.h"
#include "dynforms/relationscontrol.h"
#include "foundation/objectref.h"
#include "rooms/guest.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMimeData;
class QToolButton;
class TOV_Guest;
class TOV_GuestLink;
class TOVMainForm;
class TProgramState;
class TRelationsGrid;

// The items of a row's guest combo: the command that adds a person first
// (when the main window has it), then the open event's guests sorted by
// name. Made anew when the row asks (its list is stale and about to be
// used).
class TRelationGuestModel : public QAbstractListModel {
    Q_OBJECT
public:
    // `mainWindow` (nullptr: none) gives the new-person entry; the guests
    // are those of the event of `state` (nullptr: none).
    TRelationGuestModel(QObject* parent, TProgramState* state, TOVMainForm* mainWindow)
        : QAbstractListModel(parent), FState(state), FMainWindow(mainWindow)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The event's guests as they are now.
    void Refill();
    // The guest of a row, nullptr for the new-person entry or a guest gone.
    TOV_Guest* GuestAt(int row) const;
    bool IsNewPersonRow(int row) const { return FNewPerson && row == 0; }
    int RowOf(const TOV_Guest* guest) const;

private:
    TProgramState* FState;
    TOVMainForm* FMainWindow;
    QAction* FNewPerson = nullptr;
    std::vector<TRef<TOV_Guest>> FGuests;
};

// The guest combo of a row: its list is brought up to date before it drops
// down or takes a key. Its text stays black while the row is off.
class TRelationGuestCombo : public TFlatComboBox {
    Q_OBJECT
public:
    using TFlatComboBox::TFlatComboBox;
    std::function<void()> BeforeUse;
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TRelationsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TRelationsFrame(TRelationsGrid* grid);

    bool IsEmpty() const { return !FGuest; }
    void Clear();
    void AddGuestLink(TOV_Guest* guest, int relationindex);
    void AddGuestLink(const TOV_GuestLink& link);
    // The row's part of the link text, empty without a guest.
    QString GetControlData() const;
    void EnableRow(bool bEnable);
    void EnableRowButton(bool bEnable);
    // Refills the guest list when it is stale.
    void UpdateGuestList();
    void InvalidateGuestList() { FListChanged = true; }
    void BeginUpdate();
    void EndUpdate();

    TOV_Guest* EGuest() const { return FGuest.get(); }
    void SetEGuest(TOV_Guest* guest);
    int ERelationIndex() const { return FRelationIndex; }
    void SetERelationIndex(int value);
    // A guest (not the new-person entry) is selected in the guest combo.
    bool HasSelectedGuest() const;

    TRelationGuestCombo* FGuestCombo;
    QComboBox* ComboBox2;
    QToolButton* Button1;
    TRelationGuestModel* GuestModel() const { return FGuestModel; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void Button1Click();
    void selectGuest(TOV_Guest* guest);

    TRelationsGrid* FGrid;
    TRelationGuestModel* FGuestModel;
    TRef<TOV_Guest> FGuest;
    int FRelationIndex = 0;
    bool FListChanged = true;
};

class TRelationsGrid : public QScrollArea, public TRelationsControl {
    Q_OBJECT
public:
    // `mainWindow` (nullptr: none): the main window's services, whose
    // commands add a new person and picture the rows' remove button.
    // `state`: the program's state whose guests the rows offer (nullptr:
    // none).
    TRelationsGrid(TProgramState* state, QWidget* parent, int rowcount, TOVMainForm* mainWindow = nullptr);
    ~TRelationsGrid() override;

    TOVMainForm* MainWindow() const { return FMainWindow; }
    TProgramState* State() const { return FState; }

    QWidget* Widget() override { return this; }
    // The guest whose relations are edited; no row can choose it.
    void SetGuest(TOV_Guest* guest) override;
    TOV_Guest* Guest() const override { return FCurrentGuest.get(); }
    TOV_Guest* ECurrentGuest() const { return FCurrentGuest.get(); }

    // Empties every row; rows added for surplus links go.
    void Clear() override;
    // Gives the link to the first row without a guest; when every row
    // holds one, a guest gets a new row.
    void AddGuestLink(TOV_Guest* guest, int relationindex) override;
    void AddGuestLink(const TOV_GuestLink& link);
    // The non-empty rows as "key:L<n>" (relation above 0) or "key:H<n>",
    // joined by "|".
    QString GetControlData() const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    // Rows from the second on are enabled when the row above has a guest;
    // when every row has one, an empty row is added for the next relation.
    void EnableRows() override;
    void SetEnabled(bool value) override;
    void FocusControl() override;

    int RowCount() const { return static_cast<int>(Frows.size()); }
    TRelationsFrame* Row(int i) const { return Frows[i]; }

signals:
    // A row changed by the user.
    void changed(TRelationsFrame* row);

private:
    friend class TRelationsFrame;
    // The guest list changed (`clearing`: is about to be emptied): a row
    // never keeps a guest that left the event.
    void guestListChanged(bool clearing);
    TRelationsFrame* appendRow();
    void placeRows();
    QWidget* FPanel;
    QList<TRelationsFrame*> Frows;
    int FBaseRowCount;
    TRef<TOV_Guest> FCurrentGuest;
    TProgramState* FState;
    TOVMainForm* FMainWindow;
};

// Makes the relation grid field of the forms use TRelationsGrid, handed the
// main window's services that `mainWindow` gives when a grid is made (none:
// grids on their own).
void InstallRelationsGrid(std::function<TOVMainForm*()> mainWindow = {});
