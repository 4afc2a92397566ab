// The main window's colours and texts beyond its construction, and the
// services it gives the other windows: the colour scheme applied to every
// window and menu, the colour picker's texts, the help, the log console,
// the picture choosers, the table-group question and the tip of the day.

#include "controls/colorpickcombo.h"
#include "controls/dockform.h"
#include "controls/ovlogger.h"
#include "foundation/dataset.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "platform/colour.h"
#include "platform/prompts.h"
#include "reports/pgxviewer.h"
#include "rooms/eventservices.h"
#include "roomview/roomwindow.h"
#include "shell/colormaps.h"
#include "shell/configform.h"
#include "shell/mainwindow.h"
#include "shell/startwindows.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

// ---- Colours -------------------------------------------------------------------------------

void TOVMainWindow::applyMenuColors()
{
    // Every menu of the program (menu bar, its menus, context menus) in the
    // menu bar's colour map: white, the selected entry in the skin colour.
    const TColorMap map = MenubarColorMap(ov::ColorToQColor(state_->ColorMapColor()), QApplication::palette());
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Window, map.menuColor);
    pal.setColor(QPalette::Base, map.menuColor);
    pal.setColor(QPalette::Button, map.menuColor);
    pal.setColor(QPalette::Highlight, map.selectedColor);
    pal.setColor(QPalette::HighlightedText, map.selectedFontColor);
    QApplication::setPalette(pal, "QMenu");
    QApplication::setPalette(pal, "QMenuBar");
    menuBar()->setPalette(pal);
}

void TOVMainWindow::forEachWindow(const std::function<void(TDockableForm*)>& dockable,
                                  const std::function<void(TTableView*)>& room) const
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& w : toolWindows_)
        if (w)
            windows << w.data();
    for (int i = 0; i < pageControl_->count(); ++i)
        if (QWidget* page = pageControl_->widget(i); page && !windows.contains(page))
            windows << page;
    for (QWidget* w : windows) {
        if (auto* form = qobject_cast<TDockableForm*>(w))
            dockable(form);
        else if (auto* view = dynamic_cast<TTableView*>(w))
            room(view);
    }
}

void TOVMainWindow::ApplyColors()
{
    UpdateFormColors();
    forEachWindow([](TDockableForm* form) { form->UpdateFormColors(); },
                  [](TTableView* view) { view->UpdateFormColors(); });
    help_->ApplyColors(state_->ColorMapColor());
}

void TOVMainWindow::InitColorPickerCaptions()
{
    TColorPickerTexts& t = ColorPickerTexts();
    const QString captions = QStringLiteral("ACTION_CAPTIONS");
    const QString hints = QStringLiteral("ACTION_HINTS");
    t.otherCaption = LocalizedText(captions, QStringLiteral("COLORPICKER_OTHERCOLORS"),
                                   QStringLiteral("&Other colors..."));
    t.noneCaption = LocalizedText(captions, QStringLiteral("COLORPICKER_TRANSPARENT"), QStringLiteral("None"));
    t.noneHint = LocalizedText(hints, QStringLiteral("COLORPICKER_TRANSPARENT"), QString());
    t.otherHint = LocalizedText(hints, QStringLiteral("COLORPICKER_OTHERCOLORS"),
                                QStringLiteral("Open standard Windows Color Dialogue"));
    t.customHint = LocalizedText(hints, QStringLiteral("COLORPICKER_CUSTOMCOLOR"),
                                 QStringLiteral("Custom Color, from standard Windows Color Dialogue"));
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
