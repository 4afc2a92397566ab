/*
 * Builds and takes down the program state a benchmark runs in. The constructor sets the folders
 * before it opens the settings and language, and the destructor goes backwards, from the event to
 * the settings files. The environment owns the event and roles; the main form only borrows raw
 * pointers to them.
 */
#include "common/benchenv.h"

#include "event/fields.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "rooms/eventservices.h"

#include <QDir>
#include <QFile>

TBenchEnv::TBenchEnv(const TBenchSetup& setup)
    : fieldCatalogues_(setup.fieldCatalogues), eventNotices_(setup.eventNotices)
{
    // One entry in either list is enough to switch to the temporary folder, which then holds just
    // the listed files.
    if (setup.shippedFiles.isEmpty() && setup.writtenFiles.isEmpty()) {
        ov::SetProgramFolder(QStringLiteral(OV_BIN_DIR));
    } else {
        ov::SetProgramFolder(programDir.path());
        // Neither copying nor opening a file creates its directory, so "config" has to exist
        // first.
        QDir(programDir.path()).mkpath(QStringLiteral("config"));
        for (const QString& f : setup.shippedFiles)
            QFile::copy(QStringLiteral(OV_SOURCE_DIR "/") + f, programDir.filePath(f));
        // WriteOnly truncates, so an entry named like a shipped file replaces that copy's content.
        for (const auto& [name, content] : setup.writtenFiles) {
            QFile file(programDir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
        }
    }
    ov::SetUserDataFolder(user.path() + QStringLiteral("/Orvanel"));
    OpenProgramSettingsFiles();
    SwitchLanguage(QStringLiteral("EN"));
    if (fieldCatalogues_)
        CreateFieldCatalogues();
    InstallEventServices();
    if (setup.roles)
        CreateRoles();
}

TBenchEnv::~TBenchEnv()
{
    // Notices and form let go of the event before it is destroyed, so neither is left with a
    // dangling pointer.
    notices.FollowEvent(nullptr);
    mainForm.notices = nullptr;
    mainForm.event = nullptr;
    mainForm.eventDataSet = nullptr;
    event.reset();
    mainForm.roleConfig = nullptr;
    roles.reset();
    if (fieldCatalogues_)
        FreeFieldCatalogues();
    ReleaseLanguageFiles();
    CloseProgramSettingsFiles();
}

void TBenchEnv::CreateRoles()
{
    roles = std::make_unique<TRoleConfig>();
    mainForm.roleConfig = roles.get();
}

void TBenchEnv::Open(std::unique_ptr<TEventDataset> ev)
{
    event = std::move(ev);
    mainForm.event = event.get();
    mainForm.eventDataSet = event.get();
    if (eventNotices_) {
        mainForm.notices = &notices;
        notices.FollowEvent(event.get());
    }
}
