#pragma once
// The main window's services as the program's windows use them. TOVMainForm
// is the interface; the real main window (shell) implements it,
// TFakeMainForm (tests/support/program/fakemainform.h) implements it for
// tests. Exactly one instance is installed at a time and reached through
// MainForm(); code must cope with none being installed (MainForm() ==
// nullptr) where it says so. The program's state (data sets, open event,
// roles, notices, ...) is not among these services: everything reaches it
// through foundation/programstate.h. It belongs to the windows' layer: the
// model libraries (foundation, rooms, event, plans) cannot include it.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QEvent;
class QObject;
class QWidget;

class TNamedImageList;

class TOVMainForm {
public:
    TOVMainForm();
    virtual ~TOVMainForm();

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
