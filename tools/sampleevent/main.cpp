// Writes the sample event of examples/ (sample_wedding.ove): the wedding the
// event generator of the tests builds, saved as the program saves events.
//
//   ov_sample_event [output file]     (default: examples/sample_wedding.ove)
//
// It runs the program's event code with the shipped configuration in a
// private program folder, a fixed clock and a main window for tests, so that
// the same code always writes the same file.

#include "eventgenerator.h"

#include "event/eventdata.h"
#include "event/eventdata_ticks.h"
#include "event/eventfile.h"
#include "event/role.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "rooms/guestgroup.h"
#include "support/program/fakemainform.h"
#include "support/prompts/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const QString SourceDir = QStringLiteral(OV_SOURCE_DIR);

bool CopyShippedFile(const QString& programDir, const QString& rel)
{
    const QString target = QDir(programDir).filePath(rel);
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(SourceDir + u'/' + rel, target);
}

QByteArray SampleEventText()
{
    QTemporaryDir programDir, userDir, docsDir;
    ov::SetProgramFolder(programDir.path());
    ov::SetUserDataFolder(userDir.path() + QStringLiteral("/Orvanel"));
    ov::SetDocumentsFolder(docsDir.path());
    SetCustomizationId(QString());

    TFakeMainForm mainForm;
    ov::ScriptedPromptService prompts;
    mainForm.State().SystemData()->SetField(QStringLiteral("LANGUAGE"), QStringLiteral("EN"));

    InstallEventServices();
    qint64 ticks = 1000;
    SetEventTickSource([&ticks] { return ++ticks; });
    QStringList shipped = {"config/ovconfig.ini",  "config/roles_pro.xml", "config/firstnames.map",
                           "config/ovlang_EN.ini", "config/ovlang_DE.ini", "rooms/defaultroom.xml"};
    // The table tiles: the table builders size and place each segment by
    // its tile, so without them every segment of a table is 0 by 0.
    for (const QString& tile : QDir(SourceDir + QStringLiteral("/images/tables")).entryList({"*.png"}, QDir::Files))
        shipped << QStringLiteral("images/tables/") + tile;
    for (const QString& f : shipped) {
        if (!CopyShippedFile(programDir.path(), f)) {
            std::fprintf(stderr, "ov_sample_event: cannot copy %s\n", qPrintable(f));
            return {};
        }
    }
    OpenProgramSettingsFiles();
    SwitchLanguage(QStringLiteral("EN"));
    auto roles = std::make_unique<TRoleConfig>();
    mainForm.roleConfig = roles.get();

    TOV_GuestGroup::ResetColorCounterForTests();
    QByteArray text;
    {
        std::unique_ptr<TEventDataset> sample = BuildSampleWedding();
        text = EventFileText(sample.get());
    }
    mainForm.roleConfig = nullptr;
    roles.reset();
    SetEventTickSource(nullptr);
    ReleaseLanguageFiles();
    CloseProgramSettingsFiles();
    ov::SetProgramFolder({});
    ov::SetUserDataFolder({});
    ov::SetDocumentsFolder({});
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Rooms carry actions and role pictures are drawn: a GUI application.
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2) {
        std::fprintf(stderr, "usage: ov_sample_event [output file]\n");
        return 2;
    }
    const QString output = args.size() == 2 ? args[1] : SourceDir + QStringLiteral("/examples/sample_wedding.ove");
    const QByteArray text = SampleEventText();
    if (text.isEmpty())
        return 1;
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        std::fprintf(stderr, "ov_sample_event: cannot write %s: %s\n", qPrintable(output),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
