// The walk over the main window and every window it shows when the language
// or the skin colour changes: texts, menus, counts and colour maps anew.

#include "controls/dockform.h"
#include "controls/ovcontrols.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "platform/colour.h"
#include "roomview/roomwindow.h"
#include "shell/actionregistry.h"
#include "shell/colormaps.h"
#include "shell/configform.h"
#include "shell/mainwindow.h"
#include "shell/startwindows.h"
#include "shell/tabbars.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

void TOVMainWindow::ApplyLanguage()
{
    InitColorPickerCaptions();
    actions_->TranslateAll(this);
    buildMenus();
    workflowTabs_->UpdateTabs();
    // The roles' names in the new language before any window lists them.
    if (roleConfig_)
        roleConfig_->UpdateUIL();
    for (int i = 0; i < 4; ++i)
        if (countLabels_[i])
            countLabels_[i]->clear(); // re-read the hints
    updateStatusBar();
    // The tool windows and the pages the modules open themselves (report
    // previews, further room windows); room windows are table views.
    forEachWindow([](TDockableForm* form) { form->UpdateFormUIL(); }, [](TTableView* view) { view->UpdateFormUIL(); });
    if (configForm_)
        configForm_->UpdateFormUIL();
    help_->ApplyLanguage();
    UpdateCaption();
}

void TOVMainWindow::LanguageChangeExecute(TUILAction* action)
{
    if (!action)
        return;
    SwitchLanguage(action->fUIL);
    systemData_->SetField(QStringLiteral("LANGUAGE"), CurrentLanguageCode());
    ApplyLanguage();
}

void TOVMainWindow::LanguageChangeUpdate(TUILAction* action)
{
    if (!action)
        return;
    action->setCheckable(true);
    action->setChecked(action->fUIL.compare(CurrentLanguageCode(), Qt::CaseInsensitive) == 0);
}

void TOVMainWindow::UpdateFormColors()
{
    const QColor skin = ov::ColorToQColor(state_->ColorMapColor());
    ApplyColorMap(this, MainColorMap(skin));
    ApplyColorMap(toolBar_, ToolbarColorMap(skin));
    applyMenuColors();
    workflowTabs_->SetColor(skin);
    static_cast<TOVPageControl*>(pageControl_)->PageTabBar()->SetColor(skin);
    help_->ApplyColors(state_->ColorMapColor());
}
