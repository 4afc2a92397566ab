// The program ov: starts the modules, shows the splash window, builds the
// main window from the settings, language, menu and data files, opens the
// event named on the command line (or the new-event template) and offers
// the tip of the day.

#include "controls/ovlogger.h"
#include "exchange/datasources.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "foundation/startup.h"
#include "foundation/versioninfo.h"
#include "shell/mainwindow.h"
#include "shell/programwindows.h"
#include "shell/startwindows.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));
    QApplication::setApplicationVersion(TVerInfo().FileVersion());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    RunModuleStartup();
    RegisterProgramWindows();
    int rc = 1;
    try {
        InitProgramIds();
        CreateSplash();
        OpenProgramSettingsFiles();
        TOVMainWindow window;
        const QStringList args = QApplication::arguments();
        window.show();
        window.FormShow(args.size() > 1 ? args.at(1) : QString());
        FreeSplash();
        QTimer::singleShot(0, &window, [&window] { window.Help().ShowTipOfTheDayAtStart(); });
        rc = app.exec();
    } catch (const EOvError& e) {
        FreeSplash();
        ShowMessageDialog(e.message(), QStringLiteral("Orvanel"), ov::MessageKind::Error, 0, 2, ov::mbOK);
    }
    FreeSplash();
    // The data sources close their connections while Qt SQL still has them.
    ovexchange::ReleaseDBManager();
    TOVLogger::FreeConsole();
    ReleaseLanguageFiles();
    CloseProgramSettingsFiles();
    RunModuleShutdown();
    return rc;
}
