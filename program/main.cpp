// The program ov. Until the main window exists this starts the foundation
// services (module start-up, program folders, settings files, language) and
// shows an empty window titled "Orvanel" whose status line tells where the
// program found its folders.

#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "foundation/startup.h"
#include "foundation/versioninfo.h"
#include "guestui/seatingprogressdialog.h"
#include "platform/folders.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace {

int runProgram(QApplication& app)
{
    InitProgramIds();
    OpenProgramSettingsFiles();

    // The system settings as the main window will load them.
    TGenericDataSet systemData;
    systemData.LoadDefaults(QStringLiteral("SYSTEMDATA"));
    systemData.LoadMappedEntries(UserSettingsFile(), QStringLiteral("Settings"));
    SwitchLanguage(systemData.GetField(QStringLiteral("LANGUAGE"), QStringLiteral("DE")));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvanel"));
    window.resize(1024, 768);
    window.statusBar()->showMessage(
        LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("STARTUP_STATUS"),
                         QStringLiteral("Program folder: %s   User data: %s   Language: %s"),
                         {ov::ProgramFolder(), UserDataFolder(), CurrentLanguageCode()}));
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));
    QApplication::setApplicationVersion(TVerInfo().FileVersion());
    RunModuleStartup();
    InstallSeatingProgressDialog();
    int rc = 1;
    try {
        rc = runProgram(app);
    } catch (const EOvError& e) {
        ShowMessageDialog(e.message(), QStringLiteral("Orvanel"), ov::MessageKind::Error, 0, 2, ov::mbOK);
    }
    ReleaseLanguageFiles();
    CloseProgramSettingsFiles();
    RunModuleShutdown();
    return rc;
}
