#pragma once
// What the guest and seat list benchmarks share: the program's folders,
// settings, language and field catalogues, a fake main form whose notices
// follow the benchmark's event, and a main() that runs the benchmarks with
// the offscreen platform.

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/fields.h"
#include "event/role.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "rooms/eventservices.h"
#include "support/program/fakemainform.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

class TListBenchEnv {
public:
    TListBenchEnv()
    {
        ov::SetProgramFolder(QStringLiteral(OV_BIN_DIR));
        ov::SetUserDataFolder(user.path() + QStringLiteral("/Orvanel"));
        OpenProgramSettingsFiles();
        SwitchLanguage(QStringLiteral("EN"));
        CreateFieldCatalogues();
        InstallEventServices();
    }
    TListBenchEnv(const TListBenchEnv&) = delete;
    TListBenchEnv& operator=(const TListBenchEnv&) = delete;
    ~TListBenchEnv()
    {
        notices.FollowEvent(nullptr);
        mainForm.notices = nullptr;
        mainForm.event = nullptr;
        mainForm.eventDataSet = nullptr;
        event.reset();
        mainForm.roleConfig = nullptr;
        roles.reset();
        FreeFieldCatalogues();
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
    }

    // Makes `ev` the open event of the fake main form (with a role
    // configuration of its own when `withRoles`).
    void Open(std::unique_ptr<TEventDataset> ev, bool withRoles)
    {
        if (withRoles) {
            roles = std::make_unique<TRoleConfig>();
            mainForm.roleConfig = roles.get();
        }
        event = std::move(ev);
        mainForm.event = event.get();
        mainForm.eventDataSet = event.get();
        mainForm.notices = &notices;
        notices.FollowEvent(event.get());
    }

    QTemporaryDir user;
    TFakeMainForm mainForm;
    TEventNotices notices;
    std::unique_ptr<TRoleConfig> roles;
    std::unique_ptr<TEventDataset> event;
};

inline int RunOffscreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
