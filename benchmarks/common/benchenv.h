#pragma once
// What the program's benchmarks set up before they measure: the program and
// user folders, the settings files, the English language files, the event
// services, and a fake main form that holds the benchmark's event.

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/role.h"
#include "support/program/fakemainform.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct TBenchSetup {
    // Files of the source tree ("config/ovconfig.ini", ...) copied into a
    // temporary program folder; with none, the build's program folder serves.
    QStringList shippedFiles;
    // Files written into the temporary program folder as they are given
    // (name, content), after the shipped ones.
    QList<QPair<QString, QByteArray>> writtenFiles;
    bool fieldCatalogues = false;
    // A role configuration of the main form's own (CreateRoles()).
    bool roles = false;
    // The main form's notices follow the opened event.
    bool eventNotices = false;
};

class TBenchEnv {
public:
    explicit TBenchEnv(const TBenchSetup& setup);
    TBenchEnv(const TBenchEnv&) = delete;
    TBenchEnv& operator=(const TBenchEnv&) = delete;
    ~TBenchEnv();

    // Gives the fake main form a role configuration of its own.
    void CreateRoles();
    // Makes `ev` the open event of the fake main form.
    void Open(std::unique_ptr<TEventDataset> ev);

    QTemporaryDir programDir;
    QTemporaryDir user;
    TFakeMainForm mainForm;
    TEventNotices notices;
    std::unique_ptr<TRoleConfig> roles;
    std::unique_ptr<TEventDataset> event;

private:
    bool fieldCatalogues_ = false;
    bool eventNotices_ = false;
};
