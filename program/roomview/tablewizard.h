#pragma once
// The table wizard: a small modal dialog that builds one table from a few
// numbers and puts it into the open event. The first page picks the table
// type, the type's page ("<TYPE>_DATA") takes the seat counts; confirming
// builds the table through the table factory in a new room of its own and
// shows that room in a room window. The dialog's body is the form
// definition "TABLEWIZ", whose buttons name the wizard's actions.
//
// The new room of a rectangular table is named like every new room
// (DEFAULT_DESCRIPTIONS, NEW_ROOM) and opens where an added room opens. An
// L-shaped table gets a room window of its own; the title typed for it
// names its room, so the window keeps it (across a language switch, and
// when the event is opened again). The table is never handed to a window
// without a room. The objects the wizard made are held in handles their
// room clears, so a window that removes them leaves the wizard nothing
// stale.

#include "controls/commandtable.h"
#include "foundation/objectref.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class QAction;
class TGenericDataSet;
class TOV_Group;
class TOV_Object;
class TRoomWindow;
class TRoomWindows;
class TdynamicFrame;

class TFormTableWizard : public QDialog {
public:
    // The wizard's rooms open in windows among `windows`.
    explicit TFormTableWizard(TRoomWindows& windows, QWidget* parent = nullptr);
    ~TFormTableWizard() override;

    // The wizard's values at their start, bound to the form, and the
    // dialog's size taken from the form.
    void InitValues();
    // InitValues, then the dialog modally (through the prompt service),
    // centred on its parent; the dialog's result.
    int ShowModal();

    TdynamicFrame* Frame() const { return fdynform; }
    TGenericDataSet* DataSet() const { return fdataset.get(); }
    // Runs the actions' enabled rules.
    void UpdateActions();

    // TABLEWIZARD_MAKERECTTABLE and TABLEWIZARD_MAKELTABLE without closing
    // the dialog; true when the table stands in its new room.
    bool MakeRectTable();
    bool MakeLTable();

    // What the last build made: nullptr before, and once it went.
    TOV_Group* CreatedRoom() const { return FCreatedRoom.get(); }
    TOV_Object* CreatedTable() const { return FCreatedTable.get(); }
    TRoomWindow* CreatedWindow() const { return FCreatedWindow.data(); }

private:
    int fieldAsInt(const char* key) const;
    // The local values of the form copied into the wizard's data set.
    void takeValues();
    // A new room named `name` (the default name when blank) in the open
    // event for the table (nullptr without event); `ownWindow` opens it in
    // a new room window, otherwise where an added room opens.
    TRoomWindow* newRoomWindow(bool ownWindow, const QString& name);
    bool placeTable(TOV_Object* table, bool ownWindow, const QString& roomName);
    // The type's seat counts replace those of the type shown before, unless
    // the user changed them.
    void applyTypeDefaults(const QString& type);

    TdynamicFrame* fdynform = nullptr;
    std::unique_ptr<TGenericDataSet> fdataset;
    // The commands the form's buttons run.
    TCommandTable FCommands{this, {}};
    TRef<TOV_Group> FCreatedRoom;
    TRef<TOV_Object> FCreatedTable;
    QPointer<TRoomWindow> FCreatedWindow;
    TRoomWindows& FWindows;
    QString FDefaultsType;
};

// Adds `table` (no parent yet) to the room the window shows: the room
// takes it as its child, grows to hold it, and the canvas follows. False
// (nothing done, the caller keeps the table) when the window shows no room.
bool AddTableToRoomWindow(TRoomWindow& window, TOV_Object* table);

// ADDTABLE: a new wizard over `parent`, shown modally.
void ShowTableWizard(TRoomWindows& windows, QWidget* parent);
