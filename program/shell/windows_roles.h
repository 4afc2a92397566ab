#pragma once
// The role windows in the main window: the role manager
// (WINDOW_ROLEMANAGER) and the role pictures window (WINDOW_ROLEIMAGES),
// each made on first use and kept until the program ends, and the face
// builder behind the pictures of built faces.

#include "controls/dockform.h"
#include "guestui/roleimagewindow.h"
#include "guestui/rolemanager.h"

#include <QPointer>

class TShellServices;

// Registers the role windows with the window factories and installs the
// face maker of role pictures (called once at start-up).
void RegisterRoleWindows();

// Hidden tool window of the main window that owns the role windows and
// their commands.
class TRoleWindows : public TDockableForm {
    Q_OBJECT
public:
    explicit TRoleWindows(TShellServices& mainWindow, QWidget* parent = nullptr);
    ~TRoleWindows() override;

    TRoleManagerWindow* RoleManager();
    TRoleManagerWindow* ExistingRoleManager() const { return FRoleManager; }
    TFormImageSelection* RoleImages();
    // Lets go of the role shown in the role manager (asking about unapplied
    // edits); false when the user keeps them.
    bool ReleaseEvent();

    void UpdateFormUIL() override;

private:
    void TranslateRoles();
    TShellServices& FMainWindow;
    QPointer<TRoleManagerWindow> FRoleManager;
    QPointer<TFormImageSelection> FRoleImages;
};
