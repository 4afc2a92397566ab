#pragma once
// The guest list: all persons of the open event as a group tree (each group
// with its members, then the guests without a group) or as a flat list, with
// filters, sorting, the find bar and the commands that add, remove, invite,
// confirm, cancel, seat and unseat guests and edit and remove groups.

#include "event/filterset.h"
#include "guestui/basetreeframe.h"

#include <functional>

class IProgramWindows;
class TEventDataset;
class TGenericDataSet;
class TOV_Group;
class TOV_Object;
class TOV_Guest;
class TOV_GuestGroup;

enum TTreeViewMode { tvmShowGroups, tvmHideGroups };

class TGuestTreeviewFrame : public TBaseTreeviewFrame, public TFilterActionList {
    Q_OBJECT
public:
    // `filters` gives the filter actions (not owned, may be nullptr).
    // `windows` (nullptr: a list on its own) reaches the guest and quick
    // entry windows the list's commands keep in step and the seat finder
    // that finds seats and blinks relations; `mainWindow` (nullptr: none)
    // edits groups and docks the guest window for the list's commands.
    explicit TGuestTreeviewFrame(TProgramState* state, TOV_FilterSet* filters, QWidget* parent = nullptr,
                                 bool second = false, IProgramWindows* windows = nullptr,
                                 TOVMainForm* mainWindow = nullptr);
    ~TGuestTreeviewFrame() override;

    TTreeViewMode ViewMode() const { return FTreeViewMode; }
    void SetViewMode(TTreeViewMode mode);
    TOV_Filter* CurrentFilter() const { return FCurrentFilter; }
    void SetCurrentFilter(TOV_Filter* filter);

    int GuestCount() const;
    int GroupCount() const;
    int SelCount() const;
    int SelSeatCount() const;
    int GroupSelCount() const;
    TOV_Guest* SelectedGuest() const;
    TOV_GuestGroup* SelectedGroup() const;
    // The selected guests and the visible members of selected groups.
    QList<TOV_Guest*> SelectedGuests() const;

    // Whole rebuilds (loading, another view mode, list-wide changes); the
    // selection and the collapsed groups stay.
    void FillGroupTree();
    void FillGuestList();
    // The list messages: the rows follow the event's guests and groups,
    // rebuilt whole only when much differs.
    void GuestListChanged();
    void GuestListClearing();
    void GroupListChanged();
    TTreeNode* NodeOfGuest(TOV_Guest* guest) const;
    TTreeNode* UpdateGuest(TOV_Guest* guest);
    TTreeNode* AddGroupNode(TOV_GuestGroup* group);
    void SelectGuest(TOV_Guest* guest, bool toggle, bool exclusive);
    void UpdateSelectionData();
    void UpdateFilter() { ApplyListFilter(); }
    QString StatusText() const;

    // Commands.
    void AddNewGuest();
    void RemoveSelectedPersons();
    void RemoveSelectedGroups();
    void InviteSelectedGuests() { setSelectedInvited(true); }
    void UninviteSelectedGuests() { setSelectedInvited(false); }
    void SetSelectedGuestsState(int state);
    void UnseatSelectedGuests();
    // Seats the selected guests in one room (a room group or a table).
    void SeatSelectedGuests(TOV_Object* room);
    // Seats them over all rooms of the list, in one run of the engine.
    void SeatSelectedGuests(const QList<TOV_Group*>& rooms);
    // SEATGUEST: in the room of a room's seat action, else over all rooms.
    void SEATGUESTExecute(QAction* sender);

    // ---- Hooks --------------------------------------------------------------------------------
    void ApplyListFilter() override;
    void SelectionChanged() override;
    void ClickEnded() override;
    void OpenSelected() override;
    bool HasTreeLevels() const override { return FTreeViewMode == tvmShowGroups; }
    void CreateColumns() override;
    TOV_Guest* SearchCandidate(TTreeNode* node) const override;
    QVariant NodeData(TTreeNode* node, int column, int role) const override;
    TSortKey NodeSortKey(TTreeNode* node, int column) const override;
    QMimeData* CreateDragData(const QList<TTreeNode*>& nodes) const override;
    bool CanDropData(const QMimeData* data, TTreeNode* target) const override;
    bool DropData(const QMimeData* data, TTreeNode* target) override;
    // Database rows dropped on the list become guests.
    bool DropDBEntries(class TDBEntryDragObject* rows);

    // ---- Filter action list -------------------------------------------------------------------
    TOwnerKind OwnerKind() const override { return okGuestTreeFrame; }
    void AddAction(QAction* action) override;
    void PERSONLIST_FILTERExecute(QAction* sender) override;
    void PERSONLIST_FILTERUpdate(QAction* sender) override;

protected:
    virtual void InitIdentifiers();

private:
    void createFrameActions();
    // The guest window follows the list's guest, asking first about its
    // unapplied edits.
    void showInGuestForm(TOV_Guest* guest);
    IProgramWindows* FWindows = nullptr;
    // A bulk change of the selected guests, the guest window released
    // around it; false (nothing changed) when the user keeps its edits.
    bool changeSelectedGuests(const std::function<void(TOV_Guest*)>& change);
    void setSelectedInvited(bool invited);
    // Removal notices: the rows of what goes go first.
    void guestGoing(TOV_Guest* guest);
    void groupGoing(TOV_GuestGroup* group);
    // Change notice: the guest's row shows its data, under its group, and
    // is filtered again.
    void guestChanged(TOV_Guest* guest);
    // Brings the rows in line with the event without a rebuild: rows for
    // new guests and groups, guests moved to their groups; false when a
    // rebuild is the shorter way.
    bool syncWithEvent();
    // The filter on one guest's row (and its group's row).
    void filterGuestNode(TTreeNode* n);
    // Sorts once the present changes are through (one sort for many).
    void scheduleSort();
    TEventDataset* eventData() const;
    TTreeNode* addGuestNode(TTreeNode* parent, TOV_Guest* guest);
    TTreeNode* groupNode(TOV_GuestGroup* group) const;
    void updateStatusBar();
    void repaintTree();

    TOV_FilterSet* FFilters;
    bool FSecond;
    TTreeViewMode FTreeViewMode = tvmShowGroups;
    TOV_Filter* FCurrentFilter = nullptr;
    bool FSortPending = false;
    // Rows removed by notices since the last list message.
    bool FRowsRemoved = false;
    QString FOwnCaptionID;
    QString FOwnIniSectionPrefix;
};

// Rows of an external database (one guest data set each, consumed as the
// guest list's database import takes them) imported into the guest list of
// `event` under a progress window, as every import does; the number of
// guests added.
int ImportDBRows(TEventDataset* event, QList<TGenericDataSet*>& entries);
