// The database explorer window and the main window's guest-list import and
// export commands. The commands' work is the exchange subsystem's
// (exchange/exchangecommands.h); here they become actions.

#include "event/fields.h"
#include "exchange/datasources.h"
#include "exchange/dbexplorer.h"
#include "exchange/exchangecommands.h"
#include "exchange/textimport.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "platform/prompts.h"
#include "shell/actionregistry.h"
#include "shell/personimport.h"
#include "shell/windowfactory.h"
#include "shell/workflow.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QTabWidget>

namespace {

void InstallExchangeCommands(TShellServices& window)
{
    TActionRegistry& actions = window.Actions();
    if (actions.Find(QStringLiteral("IMPORTGUESTLIST_FILE")))
        return;
    // The guest and group fields the import offers for its columns.
    if (!GuestDatasetFields())
        CreateFieldCatalogues();
    // The import settings as the last run left them.
    TProgramState& state = window.State();
    ovexchange::LoadImportSettings(state.ImportData(), UserSettingsFile(),
                                   ConfigFilePath(QStringLiteral("ovimport.map")));
    TShellServices* w = &window;
    TProgramState* s = &state;
    auto withEvent = [s](QAction* a) { a->setEnabled(s->EventData() != nullptr); };
    actions.Add(QStringLiteral("IMPORTGUESTLIST"), [](QAction*) {});
    actions.Add(QStringLiteral("EXPORTGUESTLIST"), [](QAction*) {});
    actions.Add(
        QStringLiteral("IMPORTGUESTLIST_CLIP"), [s, w](QAction*) { ovexchange::ImportGuestListClip(*s, *w); },
        [s](QAction* a) { a->setEnabled(s->EventData() && ovexchange::ClipboardHasText()); });
    actions.Add(
        QStringLiteral("IMPORTGUESTLIST_FILE"), [s, w](QAction*) { ovexchange::ImportGuestListFile(*s, *w); },
        withEvent);
    actions.Add(
        QStringLiteral("IMPORTGUESTLIST_EVENT"), [s](QAction*) { ovexchange::ImportGuestListEvent(*s); }, withEvent);
    actions.Add(
        QStringLiteral("EXPORTGUESTLIST_EVENT"), [s](QAction*) { ovexchange::ExportGuestListEvent(*s); }, withEvent);
    actions.Add(
        QStringLiteral("EXPORTGUESTLIST_CLIP"), [s](QAction*) { ovexchange::ExportGuestListClip(*s); }, withEvent);
    actions.Add(
        QStringLiteral("EXPORTGUESTLIST_FILE"), [s](QAction*) { ovexchange::ExportGuestListFile(*s); }, withEvent);
    actions.Add(
        QStringLiteral("LOADPERSONLIST"),
        [s, w](QAction*) {
            ov::FileChooserRequest request;
            request.mode = ov::FileChooserRequest::Mode::Open;
            request.folder = s->SystemData()->GetField(QStringLiteral("OVA_DATADIR"), DocumentsDataPath(QString()));
            request.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("ADDRESS_FILES"),
                                           QStringLiteral("Person Address Database (*.ova)")) +
                QStringLiteral(";;*.ova");
            const auto files = ov::Prompts().chooseFiles(request);
            if (!files || files->isEmpty())
                return;
            s->SystemData()->SetField(QStringLiteral("OVA_DATADIR"), QFileInfo(files->first()).absolutePath());
            w->PersonImport().LoadPersonList(files->first());
        },
        withEvent);
    // The explorer: a page of the central tabs, shown and hidden.
    actions.Add(
        QStringLiteral("WINDOW_DATABASE"),
        [w](QAction*) {
            QWidget* explorer = w->ToolWindow(ovwin::DBExplorer);
            if (!explorer)
                return;
            QTabWidget* pages = w->PageControl();
            const int index = pages->indexOf(explorer);
            if (index >= 0 && pages->currentIndex() == index) {
                pages->removeTab(index);
                explorer->hide();
                return;
            }
            w->ShowDockPanel(nullptr, true, explorer);
        },
        [w](QAction* a) {
            QWidget* explorer = w->ToolWindow(ovwin::DBExplorer);
            a->setCheckable(true);
            a->setChecked(explorer && w->PageControl()->indexOf(explorer) >= 0);
        });
    window.ApplyLanguage();
}

} // namespace

void RegisterExchangeWindows()
{
    RegisterWindowFactory(
        {ovwin::DBExplorer, QString(), TDockSite::Hidden, [](TShellServices& s, QWidget* p) -> QWidget* {
             InstallExchangeCommands(s);
             // The data sources live while the main window does: their
             // connections must close before Qt's list of connections goes
             // with the application.
             QObject::connect(s.Frame(), &QObject::destroyed, [] { ovexchange::ReleaseDBManager(); });
             auto* explorer = new ovexchange::TFormDBExplorer(s.State(), s, p);
             // Its page's tab follows its caption (a language switch
             // renames it); a tab's text reads "&" as a mnemonic mark.
             QTabWidget* pages = s.PageControl();
             QObject::connect(explorer, &QWidget::windowTitleChanged, pages, [pages, explorer](const QString& title) {
                 if (const int index = pages->indexOf(explorer); index >= 0)
                     pages->setTabText(index, QString(title).replace(u'&', QStringLiteral("&&")));
             });
             return explorer;
         }});
}
