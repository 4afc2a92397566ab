// The main window's frame as the preferences dress it (its own texts and
// colours, the windows it shows), and the services it gives the other
// windows: the log console, the picture choosers and the table-group
// question.

#include "controls/dockform.h"
#include "controls/ovcontrols.h"
#include "controls/ovlogger.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "roomview/roomwindow.h"
#include "shell/actionregistry.h"
#include "shell/colormaps.h"
#include "shell/mainwindow.h"
#include "shell/tabbars.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

// ---- Texts and colours ---------------------------------------------------------------------

void TOVMainWindow::TranslateFrame()
{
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
    UpdateCaption();
}

void TOVMainWindow::ColourFrame(const QColor& skin)
{
    ApplyColorMap(this, MainColorMap(skin));
    ApplyColorMap(toolBar_, ToolbarColorMap(skin));
    workflowTabs_->SetColor(skin);
    static_cast<TOVPageControl*>(pageControl_)->PageTabBar()->SetColor(skin);
}

void TOVMainWindow::ForEachWindow(const std::function<void(TDockableForm*)>& dockable,
                                  const std::function<void(TTableView*)>& room) const
{
    for (QWidget* w : docking_->Windows()) {
        if (auto* form = qobject_cast<TDockableForm*>(w))
            dockable(form);
        else if (auto* view = dynamic_cast<TTableView*>(w))
            room(view);
    }
}

// ---- The log console ---------------------------------------------------------------------

void TOVMainWindow::installLogConsole()
{
    // Imports, automatic groups and the role files write their lines here;
    // the console opens with the first one.
    EventServices().logEnabled = [] { return TOVLogger::LogEnabled(); };
    EventServices().log = [](const QString& text) { TOVLogger::Log(text); };
}

void TOVMainWindow::removeLogConsole()
{
    EventServices().logEnabled = {};
    EventServices().log = {};
}

// ---- Picture choosers --------------------------------------------------------------------

namespace {

ov::FileChooserRequest pictureRequest(const QString& startFolder, bool many)
{
    ov::FileChooserRequest request;
    request.mode = many ? ov::FileChooserRequest::Mode::OpenMany : ov::FileChooserRequest::Mode::Open;
    request.folder = startFolder.isEmpty() ? UserImagePath(QString()) : startFolder;
    // Drawings (the shipped clip art among them) load like the pictures.
    request.filter = LocalizedText(
        QStringLiteral("FILE_FILTERS"), QStringLiteral("IMAGE_AND_DRAWING_FILES"),
        QStringLiteral("All pictures (*.jpg *.jpeg *.png *.gif *.bmp *.svg);;JPEG (*.jpg *.jpeg);;"
                       "PNG (*.png);;GIF (*.gif);;Windows Bitmap (*.bmp);;SVG drawing (*.svg)"));
    return request;
}

} // namespace

bool TOVMainWindow::SelectImagePath(QString& path, const QString& startFolder)
{
    const auto files = ov::Prompts().chooseFiles(pictureRequest(startFolder, false));
    if (!files || files->isEmpty())
        return false;
    path = files->first();
    return true;
}

bool TOVMainWindow::SelectImagePathMulti(const QString& startFolder, QStringList& files)
{
    const auto chosen = ov::Prompts().chooseFiles(pictureRequest(startFolder, true));
    if (!chosen || chosen->isEmpty())
        return false;
    files << *chosen;
    return true;
}

// ---- Table groups ------------------------------------------------------------------------

bool TOVMainWindow::AutoGroupTables()
{
    const QString key = QStringLiteral("SYS_CREATETABLEGROUPS");
    const QString setting = systemData_->GetField(key).trimmed();
    if (setting == QLatin1String("1"))
        return true;
    if (setting == QLatin1String("2"))
        return false;
    // Yes or No with "Do not ask again" ticked (YesToAll, NoToAll) is kept.
    const int result = ShowKeyedMessage(QStringLiteral("GROUPASTABLE"), {}, ov::MessageKind::Confirmation,
                                        ov::mbYes | ov::mbNo | ov::mbDoNotAskAgain, 0);
    if (result == ov::mrYesToAll)
        systemData_->SetField(key, QStringLiteral("1"));
    else if (result == ov::mrNoToAll)
        systemData_->SetField(key, QStringLiteral("2"));
    return result == ov::mrYes || result == ov::mrYesToAll;
}
