#include "shell/windows_roles.h"

#include "event/eventnotifier.h"
#include "event/role.h"
#include "foundation/programstate.h"
#include "guestui/facefactory.h"
#include "guestui/roleimagewindow.h"
#include "guestui/rolemanager.h"
#include "shell/actionregistry.h"
#include "shell/windowfactory.h"

#include <QAction>
#include <QMainWindow>

namespace {

const QString kRoleWindows = QStringLiteral("ROLEWINDOWS");

// Shows a tool window in front, or hides it when it is shown.
void ToggleToolWindow(QWidget* w)
{
    if (w->isVisible()) {
        w->hide();
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

void RegisterRoleWindows()
{
    InstallFaceFactory();
    TWindowFactory f;
    f.name = kRoleWindows;
    f.site = TDockSite::Hidden;
    f.create = [](TShellServices& services, QWidget* parent) -> QWidget* { return new TRoleWindows(services, parent); };
    f.releaseEvent = [](QWidget* w) { return static_cast<TRoleWindows*>(w)->ReleaseEvent(); };
    RegisterWindowFactory(std::move(f));
}

TRoleWindows::TRoleWindows(TShellServices& mainWindow, QWidget* parent) : TDockableForm(parent), FMainWindow(mainWindow)
{
    setObjectName(kRoleWindows);
    TActionRegistry& a = FMainWindow.Actions();
    a.Add(
        QStringLiteral("WINDOW_ROLEMANAGER"), [this](QAction*) { ToggleToolWindow(RoleManager()); },
        [this](QAction* act) {
            act->setCheckable(true);
            act->setChecked(FRoleManager && FRoleManager->isVisible());
        });
    a.Add(
        QStringLiteral("WINDOW_ROLEIMAGES"), [this](QAction*) { ToggleToolWindow(RoleImages()); },
        [this](QAction* act) {
            act->setCheckable(true);
            act->setChecked(FRoleImages && FRoleImages->isVisible());
        });
    // The menus are built before the tool windows: again, with these
    // commands in them.
    FMainWindow.ApplyLanguage();
    // The program's own roles show their names in the user's language; an
    // opened event brings its roles (the role list message follows).
    TranslateRoles();
    if (TEventNotifier* notices = FMainWindow.State().EventNotices())
        connect(notices, &TGuestNotifier::roleListChanged, this, &TRoleWindows::TranslateRoles);
}

void TRoleWindows::TranslateRoles()
{
    if (TRoleConfig* roles = ProgramRoleConfig())
        roles->UpdateUIL();
}

TRoleWindows::~TRoleWindows()
{
    delete FRoleManager.data();
    delete FRoleImages.data();
    FreeFaceBuilder();
}

TRoleManagerWindow* TRoleWindows::RoleManager()
{
    if (!FRoleManager)
        FRoleManager = new TRoleManagerWindow(&FMainWindow.State(), FMainWindow.Frame(), &FMainWindow, &FMainWindow);
    return FRoleManager;
}

TFormImageSelection* TRoleWindows::RoleImages()
{
    if (!FRoleImages)
        FRoleImages = new TFormImageSelection(&FMainWindow.State(), FMainWindow.Frame(), &FMainWindow);
    return FRoleImages;
}

bool TRoleWindows::ReleaseEvent() { return !FRoleManager || FRoleManager->SetRole(nullptr, false); }

void TRoleWindows::UpdateFormUIL()
{
    TranslateRoles();
    if (FRoleManager)
        FRoleManager->UpdateFormUIL();
    if (FRoleImages)
        FRoleImages->UpdateFormUIL();
    // The face builder is made again, in the new language, when next used.
    FreeFaceBuilder();
}
