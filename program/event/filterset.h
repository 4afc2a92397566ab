#pragma once
// Filters and sorters of guests and seats, read at start-up from the script
// file "filters.xml" of the configuration folder.
//
// A filter (TOV_Filter) is a small script: a tree of command nodes (root,
// select, case, if, break, continue, set, blocks) and selection conditions
// ("SEATED", "CITY==Paris", "COUNTRY*=DE,AT,CH", ...) evaluated once per
// guest or seat; the conditions of a run are combined by "and". A sorter
// (TOV_Sorter) names a guest field and an order. The program has one filter
// set (TOV_FilterSet), created by the main window; it makes one action per
// filter and sorter so that menus and tool bars can offer them by id.
//
// Shipped file format:
//   <OV_FILTERS>
//     <FILTER id="FILTER_SEATED" type="PERSONLIST_FILTER">
//       <sel-condition value="SEATED"/>
//     </FILTER>
//     <SORTER id="SORT_NAME_H" type="RELMATRIX_H_SORTER" fieldname="NAME2" order="1"/>
//   </OV_FILTERS>

#include "event/filterscript.h"
#include "rooms/eventservices.h" // IGuestFilter

#include <QAction>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TGenericDataSet;
class TOV_Guest;
class TOV_Seat;
class TOV_Filter;
class TOV_FilterCommand;

// The filters' own operators: form fields and report lists have operators of
// the same names.
namespace ovscripts {
enum TConditionOp : std::uint8_t {
    coAny,
    coEqual,
    coNotEqual,
    coNot,
    coIn,
    coNotIn,
    coSeated,
    coNotSeated,
    coConfirmed,
    coNotConfirmed,
    coCancelled,
};
} // namespace ovscripts

// ---------------------------------------------------------------------------
// Script nodes

class TOV_FilterOpcode {
public:
    // A node with an owner is appended to the owner's command list (which
    // owns it from then on).
    TOV_FilterOpcode(TOV_Filter* filter, TOV_FilterCommand* owner);
    virtual ~TOV_FilterOpcode() = default;
    TOV_FilterOpcode(const TOV_FilterOpcode&) = delete;
    TOV_FilterOpcode& operator=(const TOV_FilterOpcode&) = delete;

    virtual void Execute() = 0;
    TOV_Filter* Filter() const { return FFilter; }
    TOV_FilterCommand* Owner() const { return FOwner; }

protected:
    TOV_Filter* FFilter;
    TOV_FilterCommand* FOwner;
};

class TOV_FilterCommand : public TScriptCommand<TOV_FilterOpcode, TOV_FilterCommand> {
public:
    // attribs: the element's attributes as name=value lines.
    TOV_FilterCommand(TOV_Filter* filter, TOV_FilterCommand* owner, const QString& command, const QStringList& attribs);

private:
    friend class TScriptCommand<TOV_FilterOpcode, TOV_FilterCommand>;
    TOV_Filter* ScriptContext() const { return FFilter; }
    bool Compare();
    // Any other element is a block that runs its children.
    void ExecuteOther();
};

class TOV_FilterCondition : public TOV_FilterOpcode {
public:
    TOV_FilterCondition(TOV_Filter* filter, TOV_FilterCommand* owner, const QString& condition);

    void Execute() override;
    // Parses a selection condition: a keyword or field, operator, value.
    void SetCondition(const QString& condition);
    const QString& FieldName() const { return FFieldName; }
    ovscripts::TConditionOp Operator() const { return FOperator; }
    const QString& FieldValue() const { return FFieldValue; }

private:
    QString FFieldName;
    ovscripts::TConditionOp FOperator = ovscripts::coAny;
    QString FFieldValue;
};

// ---------------------------------------------------------------------------
// Actions (menus and tool bars name them by the filter or sorter id)

class TGuestFilterAction : public QAction {
public:
    explicit TGuestFilterAction(const QString& filterid, QObject* parent = nullptr);
    const QString& FilterID() const { return FFilterID; }
    // The bound handlers (empty when the action list's owner has none).
    std::function<void(QAction*)> OnExecute;
    std::function<void(QAction*)> OnUpdate;
    // Runs the update handler (the idle update dispatcher calls it).
    void Update();

private:
    QString FFilterID;
};

class TGuestSortAction : public QAction {
public:
    explicit TGuestSortAction(const QString& sorterid, QObject* parent = nullptr);
    const QString& SorterID() const { return FSorterID; }
    std::function<void(QAction*)> OnExecute;
    std::function<void(QAction*)> OnUpdate;
    void Update();

private:
    QString FSorterID;
};

// An action list that filter and sort actions are placed in, and the window
// it belongs to: the main window's action manager, or the action list of a
// guest tree frame, a seat tree frame or a ticket frame. The frames bind
// their filter handlers through the virtuals.
class TFilterActionList {
public:
    enum TOwnerKind { okMainWindow, okGuestTreeFrame, okSeatTreeFrame, okTicketFrame, okOther };
    virtual ~TFilterActionList() = default;
    virtual TOwnerKind OwnerKind() const = 0;
    // Places the action in the list, which owns it from then on.
    virtual void AddAction(QAction* action) = 0;
    // Frame handlers: PERSONLIST_FILTER (guest tree and ticket frames),
    // SEATLIST_FILTER (seat tree frames).
    virtual void PERSONLIST_FILTERExecute(QAction* sender);
    virtual void PERSONLIST_FILTERUpdate(QAction* sender);
    virtual void SEATLIST_FILTERExecute(QAction* sender);
    virtual void SEATLIST_FILTERUpdate(QAction* sender);
};

// The program's commands: actions go to ProgramState()->AddCommand.
class TMainFormFilterActionList : public TFilterActionList {
public:
    TOwnerKind OwnerKind() const override { return okMainWindow; }
    void AddAction(QAction* action) override;
};

// ---------------------------------------------------------------------------
// Filters and sorters

class TOV_Filter : public IGuestFilter {
public:
    TOV_Filter(const QString& filterid, const QString& filtertype);
    ~TOV_Filter() override;

    const QString& FilterID() const { return FFilterID; }
    const QString& FilterType() const { return FFilterType; }
    // The last action made for the filter (nullptr once it is freed).
    TGuestFilterAction* Action() const { return FAction; }
    void SetAction(TGuestFilterAction* action) { FAction = action; }
    // The root command (named after the FILTER element).
    TOV_FilterCommand* FilterRoot() const { return FFilterRoot.get(); }
    void SetFilterRoot(std::unique_ptr<TOV_FilterCommand> root) { FFilterRoot = std::move(root); }

    // The guest passes the filter; `guest` may be nullptr.
    bool EvaluateFilter(TGenericDataSet* dataset, TOV_Guest* guest) override;
    // The seat passes the filter (an empty seat passes what only a guest
    // can answer).
    bool EvaluateSeatFilter(TOV_Seat* seat);

    // State of the evaluation under way (the script nodes read it).
    TGenericDataSet* DataSet() const { return FDataSet; }
    TOV_Guest* Guest() const { return FGuest; }
    TOV_Seat* Seat() const { return FSeat; }
    bool CurrentResult() const { return FCurrentResult; }
    void SetCurrentResult(bool value) { FCurrentResult = value; }
    // A value expression of this filter's scripts.
    QString Evaluate(const QString& expression) const;

private:
    class TRunScope;
    bool Run();

    TGenericDataSet* FDataSet = nullptr;
    TOV_Guest* FGuest = nullptr;
    TOV_Seat* FSeat = nullptr;
    std::unique_ptr<TOV_FilterCommand> FFilterRoot;
    QString FFilterID;
    QString FFilterType;
    bool FCurrentResult = true;
    QPointer<TGuestFilterAction> FAction;
};

class TOV_Sorter {
public:
    TOV_Sorter(const QString& sorterid, const QString& sortertype, const QString& fieldname, std::int8_t order);

    const QString& SorterID() const { return FSorterID; }
    const QString& SorterType() const { return FSorterType; }
    const QString& SortByFieldName() const { return FSortByFieldName; }
    std::int8_t SortOrder() const { return FSortOrder; }
    TGuestSortAction* Action() const { return FAction; }
    void SetAction(TGuestSortAction* action) { FAction = action; }

    // Sorts by the field (TSortValueCollator) in the sorter's order; equal
    // fields by ascending guest key.
    void DoSort(QList<TOV_Guest*>& guestlist) const;

private:
    QString FSorterID;
    QString FSortByFieldName;
    std::int8_t FSortOrder;
    QString FSorterType;
    QPointer<TGuestSortAction> FAction;
};

class TOV_FilterSet {
public:
    // Reads the script file; throws EScriptFileError.
    explicit TOV_FilterSet(const QString& templatename);
    // The same from a text in memory (`name` names it in errors).
    TOV_FilterSet(const QByteArray& text, const QString& name);
    ~TOV_FilterSet();
    TOV_FilterSet(const TOV_FilterSet&) = delete;
    TOV_FilterSet& operator=(const TOV_FilterSet&) = delete;

    // The first filter / sorter with that id (without regard to case).
    TOV_Filter* GetFilter(const QString& filterid) const;
    TOV_Sorter* GetSorter(const QString& sorterid) const;
    int FilterCount() const { return static_cast<int>(FFilters.size()); }
    TOV_Filter* FilterAt(int index) const { return FFilters[static_cast<size_t>(index)].get(); }
    int SorterCount() const { return static_cast<int>(FSorters.size()); }
    TOV_Sorter* SorterAt(int index) const { return FSorters[static_cast<size_t>(index)].get(); }

    // One action per filter (group 85) and per sorter (group 86), named
    // after its id, bound by the filter's type and the list's owner.
    void CreateActions(TFilterActionList& actions);

private:
    friend class TFilterFileHandler;
    std::vector<std::unique_ptr<TOV_Filter>> FFilters;
    std::vector<std::unique_ptr<TOV_Sorter>> FSorters;
};

// Connects the room model's hook to the program's defaulting rules:
// DefaulterService() answers with ProgramState()->Defaulter(). The current room
// filter (CurrentRoomFilterService()) is the room windows' own: their module
// installs it. Idempotent; creating a filter set or defaulting rules calls it.
void InstallScriptServices();
