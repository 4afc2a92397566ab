#pragma once
// The main window's services, as the foundation, the room model and the event
// model use them. TOVMainForm is the interface; the real main window (shell)
// implements it, TFakeMainForm (tests/support/program/fakemainform.h)
// implements it for tests. Exactly one instance is installed at a time and reached through
// MainForm(); code must cope with none being installed (MainForm() == nullptr)
// where it says so.
//
// Qualified field access (GetFieldValue / SetFieldValue) is implemented here
// once, over the data-set accessors that implementations provide.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QEvent;
class QObject;
class QWidget;

class TGenericDataSet;
class TEventDataset;
class TEventNotifier;
class TRoleConfig;
class TOV_Guest;
class TOV_Role;
class TOV_Defaulter;
class TNamedImageList;
class TVerInfo;
class TUILAction;

// True while a list notice (guest list changed, ... of rooms/guestnotifier.h)
// is delivered: no modal box is shown then (the message dialog answers with
// its default button).
bool ListenerDeliveryActive();

// Held by the code that delivers a list notice.
class TListDeliveryScope {
public:
    TListDeliveryScope();
    ~TListDeliveryScope();
    TListDeliveryScope(const TListDeliveryScope&) = delete;
    TListDeliveryScope& operator=(const TListDeliveryScope&) = delete;
};

class TOVMainForm {
public:
    TOVMainForm();
    virtual ~TOVMainForm();

    // ---- Named data sets -------------------------------------------------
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

    virtual TGenericDataSet* FSystemData() = 0;
    virtual TGenericDataSet* FImportData() = 0;
    virtual TGenericDataSet* FLocalData() = 0;
    virtual TGenericDataSet* FExportData() = 0;
    // The open event (nullptr when none) and, as generic data sets, the event
    // itself, its plan and its budget.
    virtual TEventDataset* FEventData() = 0;
    virtual TGenericDataSet* EventDataSet() = 0;
    virtual TGenericDataSet* EventPlanData() = 0;
    virtual TGenericDataSet* EventBudgetData() = 0;

    // ---- The open event's state ------------------------------------------
    // True while an event file is being read.
    virtual bool FLoading() const = 0;

    // ---- Program-wide services ---------------------------------------------
    virtual TRoleConfig* RoleConfig() = 0;
    TRoleConfig* GetRoleConfig() { return RoleConfig(); }
    // The typed notices of the open event and the program's roles
    // (event/eventnotifier.h: guests, groups, roles and room objects that
    // go, guests and seats that changed). The object stays the same for
    // the whole run: a window connects once, when it is made, and keeps
    // hearing of every event opened later.
    virtual TEventNotifier* EventNotices() = 0;
    virtual TOV_Defaulter* FDefaulter() = 0;
    // The colour of the colour scheme (platform colour value).
    virtual int OV_ColorMapColor() const = 0;
    virtual TVerInfo* VerInfo1() = 0;

    // ---- Actions ---------------------------------------------------------
    // The main window's own actions. The commands of a window (the room
    // windows' filters and room commands, the relation matrix's filters and
    // orders) are registered by that window's module when it is made.
    //
    // The action of that name, or nullptr.
    virtual QAction* FindAction(const QString& actname) = 0;
    // Adds an action to the main window's action manager; the main window
    // owns it from then on.
    virtual void AddAction(QAction* action) = 0;
    virtual void LanguageChangeExecute(TUILAction* action) = 0;
    virtual void LanguageChangeUpdate(TUILAction* action) = 0;
    // The validation action of the group-properties prompt.
    virtual QAction* NEWGROUPNAME_VALIDATE() = 0;

    // ---- Window pictures -----------------------------------------------------
    // (The role pictures belong to the role configuration, event/role.h.)
    virtual TNamedImageList* ActionImages() = 0;
    // The large (24 x 24) pictures of the actions, at the same indexes as
    // ActionImages.
    virtual TNamedImageList* LargeActionImages() { return nullptr; }
    virtual TNamedImageList* DBDragImages() = 0;

    // ---- Windows -----------------------------------------------------------
    // The picture open dialog, opening in `startFolder` (the user's images
    // folder when empty); false when cancelled.
    virtual bool SelectImagePath(QString& path, const QString& startFolder) = 0;
    bool SelectImagePath(QString& path) { return SelectImagePath(path, QString()); }
    // The same with several files: true when the user chose files, which
    // are appended to `files`; on cancel `files` stays as it was.
    virtual bool SelectImagePathMulti(const QString& startFolder, QStringList& files) = 0;
    // Whether tables grouped together become one table group
    // (SYS_CREATETABLEGROUPS: 1 yes, 2 no, else the user is asked).
    virtual bool AutoGroupTables() { return false; }
    virtual void ShowDockPanel(QWidget* panel, bool makeVisible, QWidget* client) = 0;
    // Incremented by the blink timer; blinking marks show on even counts.
    virtual int BlinkCounter() const = 0;
    // Shows where a guest sits: the seat's room window in front, the seat
    // blinking and scrolled into view, the guest's related guests marked.
    // Nothing for a guest without a seat.
    virtual void DoFindGuestSeat(TOV_Guest* guest) { (void)guest; }
    // The blink timer of marked seats (blinking relations, the seat search).
    virtual void StartBlinking() {}
    virtual void StopBlinking() {}
    // Forgets the room window, report and preview that the last tab or room
    // menu chose, so that shared commands act on the guest lists.
    virtual void ClearContextTargets() {}
    // Forgets only the room window, as the program's pop-up menus do.
    virtual void ClearContextRoomView() {}
    // Set while a room is printed or saved as PDF (no second one starts).
    bool IsPrinting() const { return printing_; }
    void SetPrinting(bool on) { printing_ = on; }

private:
    bool printing_ = false;
};

// The installed main window services, or nullptr.
TOVMainForm* MainForm();
// Installs `form` (not owned); nullptr uninstalls.
void InstallMainForm(TOVMainForm* form);
