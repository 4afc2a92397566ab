#pragma once
// The seat list: every table of every room of the open event with its seats
// and the guests on them. Seats are filtered, found by their guest's name,
// freed, and take guests dragged onto them or onto their tables.

#include "controls/dockform.h"
#include "event/filterset.h"
#include "guestui/basetreeframe.h"

#include <QImage>

class TOV_Group;
class TOV_Object;
class TOV_Seat;

class TSeatTreeviewFrame : public TBaseTreeviewFrame, public TFilterActionList {
    Q_OBJECT
public:
    // `mainWindow` (nullptr: none): the main window's services.
    explicit TSeatTreeviewFrame(TProgramState* state, TOV_FilterSet* filters, QWidget* parent = nullptr,
                                TOVMainForm* mainWindow = nullptr);
    ~TSeatTreeviewFrame() override;

    int SeatCount() const { return FSeatCount; }
    int TableCount() const { return FTableCount; }
    int SelCount() const;
    int GroupSelCount() const;
    TOV_Seat* SelectedSeat() const;
    TOV_Object* SelectedTable() const;
    TOV_Filter* CurrentFilter() const { return FCurrentFilter; }
    void SetCurrentFilter(TOV_Filter* filter);
    QString StatusText() const;

    // Fills the tree from the rooms of the open event (the selection and
    // the collapsed tables stay).
    void FillSeatTree();
    void ClearSeatTree();
    // The list messages: the rows follow the rooms' tables and seats,
    // rebuilt whole only when much differs; a guest's change shows on its
    // seat.
    void SeatListChanged();
    void GuestListChanged();
    void GuestListClearing();
    // Removal notices of the room objects: a table about to be freed takes
    // its row and its seats' rows along; any other object those of the
    // tables and seats that go with it.
    void TableRemoving(TOV_Object* table);
    void ObjectRemoving(TOV_Object* obj);
    // Selects the next visible seat below (or above) whose guest's names
    // contain the text; no wrap-around.
    bool SelectSeatByGuestName(const QString& text, bool below);
    // FINDSEATBYGUEST: the find dialog (not modal) whose Find Next selects
    // the next seat in its direction whose guest's names hold its text.
    void FINDSEATBYGUESTExecute();
    void FINDSEATBYGUESTUpdate(QAction* action);
    void UnseatSelectedSeats();
    // The drop of guests on a node (the seat list's drop rules).
    bool DropGuests(const QList<TOV_Guest*>& guests, TTreeNode* target);

    // ---- Hooks ---------------------------------------------------------------------------------
    void ApplyListFilter() override;
    void SelectionChanged() override;
    void CreateColumns() override;
    void FindDialogNext() override;
    TOV_Guest* SearchCandidate(TTreeNode* node) const override;
    QVariant NodeData(TTreeNode* node, int column, int role) const override;
    TSortKey NodeSortKey(TTreeNode* node, int column) const override;
    QMimeData* CreateDragData(const QList<TTreeNode*>& nodes) const override;
    bool CanDropData(const QMimeData* data, TTreeNode* target) const override;
    bool DropData(const QMimeData* data, TTreeNode* target) override;

    // ---- Filter action list --------------------------------------------------------------------
    TOwnerKind OwnerKind() const override { return okSeatTreeFrame; }
    void AddAction(QAction* action) override;
    void SEATLIST_FILTERExecute(QAction* sender) override;
    void SEATLIST_FILTERUpdate(QAction* sender) override;

private:
    void createFrameActions();
    void updateStatusBar();
    // Brings the rows in line with the rooms without a rebuild; false when
    // a rebuild is the shorter way.
    bool syncWithRooms();
    void guestChanged(TOV_Guest* guest);
    QString emptySeatText() const;

    TOV_FilterSet* FFilters;
    TOV_Filter* FCurrentFilter = nullptr;
    int FSeatCount = 0;
    int FTableCount = 0;
    QImage FSeatImage;
};

// The dockable window of the seat list.
class TSeatTreeWindow : public TDockableForm {
    Q_OBJECT
public:
    // `mainWindow` (nullptr: a window on its own): the main window's
    // services for the window and its list; `state`: the program's state
    // whose event the list shows (nullptr: none).
    explicit TSeatTreeWindow(TProgramState* state, TOV_FilterSet* filters, QWidget* parent = nullptr,
                             TOVMainForm* mainWindow = nullptr);
    ~TSeatTreeWindow() override;
    TSeatTreeviewFrame* SeatTreeviewFrame() const { return FFrame; }
    void UpdateFormUIL() override;
    // Repaints the seat tree view.
    void Update();

private:
    TSeatTreeviewFrame* FFrame = nullptr;
};
