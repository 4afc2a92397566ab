#pragma once
// The ticket selection tree of the ticket window: the event's guests under
// their groups (or as a flat list), of which the guests matching the search
// text are shown, with their escorts and the other members of their groups.
// A tick selects a guest's ticket for printing; ticks always show the
// guests' own selection, so the print run takes the ticked guests from here.

#include "dynforms/ticketselfield.h"
#include "event/filterset.h"
#include "guestui/basetreeframe.h"

#include <QHash>
#include <QList>

#include <functional>

class TOV_Guest;
class TOV_GuestGroup;
class TEventDataset;

class TTicketSelFrame : public TBaseTreeviewFrame, public TTicketSelControl, public TFilterActionList {
    Q_OBJECT
public:
    // How a guest matched the search: not, directly, as escort of a
    // match, as member of a match's group.
    enum TMatchKind { mkNone = 0, mkDirect = 1, mkEscort = 2, mkGroupMember = 3 };
    enum TTreeViewMode { tvmShowGroups, tvmHideGroups };
    // The model's role of a guest row's ticket state (TicketStateIndex).
    static constexpr int StateImageRole = Qt::UserRole + 20;

    // `filters` gives the filter actions (not owned, may be nullptr).
    // `mainWindow` (nullptr: none): the main window's services.
    // `state`: the program's state whose event the list shows (nullptr: none).
    explicit TTicketSelFrame(TProgramState* state, TOV_FilterSet* filters = nullptr, QWidget* parent = nullptr,
                             TOVMainForm* mainWindow = nullptr);
    ~TTicketSelFrame() override;

    // ---- TTicketSelControl --------------------------------------------------------------------
    QWidget* Widget() override { return this; }
    QString ESelString() const override { return FSelString; }
    void SetESelString(const QString& selection) override;

    void UpdateSelection();
    TTreeViewMode ViewMode() const { return FTreeViewMode; }
    void SetViewMode(TTreeViewMode mode);
    // Marks the guests and their escorts and group members.
    void FillResultTree(const QList<TOV_Guest*>& guests);
    int MatchKind(const TOV_Guest* guest) const;
    // The state picture index of a guest's row (statepictures.h): its
    // ticket's selection and print count, 8 while the search left it out.
    int TicketStateIndex(const TOV_Guest* guest) const;

    // The ticked guests among the matches, in tree order (hidden ones too).
    QList<TOV_Guest*> GetTicketGuests() const;
    void ShowOnlyTicketGuests();
    void UncheckAllPrinted();
    int TicketSelCount() const;
    int SelCount() const;
    TOV_Guest* SelectedGuest() const;
    bool AutoSelectEscort() const { return FAutoSelectEscort; }
    void SetAutoSelectEscort(bool on) { FAutoSelectEscort = on; }
    bool AutoSelectGroup() const { return FAutoSelectGroup; }
    void SetAutoSelectGroup(bool on) { FAutoSelectGroup = on; }

    // A user's tick or untick of a node (a click on its box or the space key).
    void UserCheck(TTreeNode* node, bool ticked);
    Qt::CheckState NodeCheckState(TTreeNode* node) const;
    TTreeNode* NodeOfGuest(TOV_Guest* guest) const;
    bool NodeShown(const TTreeNode* node) const;
    QString StatusText() const;

    // The filter that hides the guests it does not take (nullptr: none).
    TOV_Filter* CurrentFilter() const { return FCurrentFilter; }
    void SetCurrentFilter(TOV_Filter* filter);
    // MODIFYGUEST: the selected guest in the modal guest form.
    void ModifyGuest();

    void CheckSelected(bool ticked);
    void SelectAllUnprinted();
    void ResetTicketingData();

    // ---- Hooks -----------------------------------------------------------------------------------
    void SelectionChanged() override;
    void LoadColumnSettings() override;
    void CreateColumns() override;
    TOV_Guest* SearchCandidate(TTreeNode* node) const override;
    QVariant NodeData(TTreeNode* node, int column, int role) const override;
    TSortKey NodeSortKey(TTreeNode* node, int column) const override;
    void ApplyListFilter() override;

    // ---- Filter action list -------------------------------------------------------------------
    TOwnerKind OwnerKind() const override { return okTicketFrame; }
    void AddAction(QAction* action) override;
    void PERSONLIST_FILTERExecute(QAction* sender) override;
    void PERSONLIST_FILTERUpdate(QAction* sender) override;

private:
    void createFrameActions();
    void buildTree();
    void markMatches(const QString& selection);
    void applyVisibility();
    bool guestShown(TOV_Guest* guest) const;
    void setNodeHidden(TTreeNode* node, bool hidden);
    // A derived tick: the guest's selection follows, a printed and
    // unselected guest stays unticked.
    void derivedCheck(TOV_Guest* guest, bool ticked);
    void sortByFirstColumn();
    // The find dialog's Find Next (FIND_GUEST, Ctrl+F): the next shown guest
    // whose names hold its text, in its direction and with its match case,
    // wrapping around; a beep when none does.
    void FindDialogNext() override;
    void updateStatusBar();
    TEventDataset* eventData() const;

    QString FSelString;
    TTreeViewMode FTreeViewMode = tvmShowGroups;
    bool FAutoSelectEscort = true;
    bool FAutoSelectGroup = true;
    // The kinds by guest key: nothing here outlives a guest.
    QHash<QString, int> FMatchKinds;
    TOV_FilterSet* FFilters = nullptr;
    TOV_Filter* FCurrentFilter = nullptr;
};

// Makes the ticket selection field of forms show this tree; `filters` gives
// the filter set of the trees it makes, `mainWindow` the main window's
// services they are handed (none: trees on their own).
void RegisterTicketSelTree(std::function<TOV_FilterSet*()> filters = {}, std::function<TOVMainForm*()> mainWindow = {});
