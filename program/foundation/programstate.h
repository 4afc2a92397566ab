#pragma once
// The program's state as the room and event models reach it: the named data
// sets, the open event, whether the program is between states (an event
// being read or replaced, the program closing), the role configuration, the
// event notices, the defaulting rules, the colour of the colour scheme, the
// version information and the hooks the shell installs for what the models
// need of the program's windows. Nothing here is a window.
//
// The shell makes one before any window uses the main window's services,
// fills it and installs it; the fake main window of the tests fills its own.
// The models find it through ProgramState() and cope with none installed.

#include "foundation/dataset.h"

#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class IRoleConfig;
class TEventDataset;
class TEventNotifier;
class TOV_Defaulter;
class TVerInfo;

// The open event as the data sets that fields name: the event itself, the
// event as a generic data set, its plan and its budget (all nullptr when no
// event is open).
struct TOpenEvent {
    TEventDataset* event = nullptr;
    TGenericDataSet* data = nullptr;
    TGenericDataSet* plan = nullptr;
    TGenericDataSet* budget = nullptr;
};

class TProgramState {
public:
    TProgramState();
    // Uninstalls itself when it is the installed one.
    ~TProgramState();
    TProgramState(const TProgramState&) = delete;
    TProgramState& operator=(const TProgramState&) = delete;

    // ---- Named data sets -------------------------------------------------
    // The program's own data sets live as long as the state.
    TGenericDataSet* SystemData() { return &system_; }
    TGenericDataSet* ImportData() { return &import_; }
    TGenericDataSet* LocalData() { return &local_; }
    TGenericDataSet* ExportData() { return &export_; }
    TEventDataset* EventData() const { return OpenEvent().event; }
    TGenericDataSet* EventDataSet() const { return OpenEvent().data; }
    TGenericDataSet* EventPlanData() const { return OpenEvent().plan; }
    TGenericDataSet* EventBudgetData() const { return OpenEvent().budget; }
    // The event is owned elsewhere and replaced while the program runs, so
    // the state asks its owner each time.
    void SetOpenEvent(std::function<TOpenEvent()> source) { openEvent_ = std::move(source); }

    // The data set of a qualifier, compared without regard to case: SYSTEM
    // and SYSTEMDATA, EVENTDATA, EVENTPLAN, EVENTBUDGET, LOCAL, IMPORTDATA,
    // EXPORTDATA; nullptr for any other name (GUESTDATA included) or when the
    // data set does not exist.
    TGenericDataSet* DataSetByName(const QString& name);
    // "DATASET.FIELD" (a "." at the second character or later) reads from the
    // named data set, a plain name from `defaultDataSet`. value is emptied
    // and found set false first.
    void GetFieldValue(const QString& fieldname, TGenericDataSet* defaultDataSet, QString& value, bool& found);
    // The same addressing; stores through SetField. False when the qualifier
    // names no data set.
    bool SetFieldValue(const QString& fieldname, TGenericDataSet* defaultDataSet, const QString& value);

    // ---- Between states --------------------------------------------------
    // True while the open event is read or replaced and while the program
    // closes: lists send no notices and mark nothing modified then.
    bool Loading() const { return loading_ && loading_(); }
    void SetLoading(std::function<bool()> source) { loading_ = std::move(source); }

    // ---- Program-wide objects (not owned) ---------------------------------
    // The program's roles (event/role.h: ProgramRoleConfig() gives them with
    // their whole interface). Objects of no event, the seats of the table
    // designer and of the library, name these.
    IRoleConfig* RoleConfig() const { return roleConfig_; }
    void SetRoleConfig(IRoleConfig* config) { roleConfig_ = config; }
    // The typed notices of the open event and the program's roles
    // (event/eventnotifier.h); the same object for the whole run.
    TEventNotifier* EventNotices() const { return notices_; }
    void SetEventNotices(TEventNotifier* notices) { notices_ = notices; }
    TOV_Defaulter* Defaulter() const { return defaulter_; }
    void SetDefaulter(TOV_Defaulter* defaulter) { defaulter_ = defaulter; }
    TVerInfo* VerInfo() const { return verInfo_; }
    void SetVerInfo(TVerInfo* info) { verInfo_ = info; }
    // Grows by one at each tick of the blink timer; blinking marks show on
    // even counts.
    int BlinkCounter() const { return blinkCounter_; }
    void SetBlinkCounter(int counter) { blinkCounter_ = counter; }
    // The colour of the colour scheme (platform colour value).
    static constexpr int DefaultColorMapColor = 0x00F0E2E2;
    int ColorMapColor() const { return colorMapColor_; }
    void SetColorMapColor(int color) { colorMapColor_ = color; }

    // ---- The program's commands -------------------------------------------
    // The models make commands (the filters' and orders' actions) and run
    // commands by name (a room's commands) without knowing the windows that
    // hold them: the shell installs where commands go and how they are found.
    //
    // Hands `action` to the program's commands, which own it from then on;
    // with no place installed it is freed.
    void AddCommand(QAction* action);
    void SetCommandSink(std::function<void(QAction*)> sink) { commandSink_ = std::move(sink); }
    // The command of that name, or nullptr.
    QAction* FindCommand(const QString& name) const { return commandFinder_ ? commandFinder_(name) : nullptr; }
    // Runs the command of that name with `subject` as its data while it runs
    // (the command reads what it acts on from there); false when there is no
    // such command.
    bool RunCommand(const QString& name, const QVariant& subject);
    void SetCommandFinder(std::function<QAction*(const QString&)> finder) { commandFinder_ = std::move(finder); }

private:
    TOpenEvent OpenEvent() const { return openEvent_ ? openEvent_() : TOpenEvent{}; }

    TGenericDataSet system_;
    TGenericDataSet import_;
    TGenericDataSet local_;
    TGenericDataSet export_;
    std::function<TOpenEvent()> openEvent_;
    std::function<bool()> loading_;
    IRoleConfig* roleConfig_ = nullptr;
    TEventNotifier* notices_ = nullptr;
    TOV_Defaulter* defaulter_ = nullptr;
    TVerInfo* verInfo_ = nullptr;
    int colorMapColor_ = DefaultColorMapColor;
    int blinkCounter_ = 0;
    std::function<void(QAction*)> commandSink_;
    std::function<QAction*(const QString&)> commandFinder_;
};

// The installed program state, or nullptr.
TProgramState* ProgramState();
// Installs `state` (not owned); nullptr uninstalls.
void InstallProgramState(TProgramState* state);
