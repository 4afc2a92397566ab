#pragma once
// Private program, user and documents folders, a fake main window holding a
// real role configuration and the open event, and a scripted prompt service.

#include "event/eventdata.h"
#include "event/eventdata_ticks.h"
#include "event/eventfile.h"
#include "event/eventnotifier.h"
#include "event/eventparser.h"
#include "event/fields.h"
#include "event/nameanalysis.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/roomgroup.h"
#include "support/program/fakemainform.h"
#include "support/prompts/scriptedprompts.h"
#include "support/testfolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The repository's shipped files (config, rooms, examples).
inline QString SourceFile(const QString& rel) { return QStringLiteral(OV_SOURCE_DIR) + u'/' + rel; }

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A file in the running test's own folder of the build tree (what a test
// keeps for people to look at; support/testfolder.h).
inline QString OwnFile(const QString& name)
{
    return QString::fromStdString(ovtest::OwnFolder().string()) + u'/' + name;
}

// xmllint's verdict on a file ("" when it accepts it, or when xmllint is
// missing on the machine).
inline QString XmlLint(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty())
        return QString();
    QProcess p;
    p.start(tool, {QStringLiteral("--noout"), path});
    p.waitForFinished(60000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardError());
}

class EventTest : public ::testing::Test {
protected:
    EventTest()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        ov::SetDocumentsFolder(docsDir.path());
        QDir(programDir.path()).mkpath("config");
        QDir(programDir.path()).mkpath("rooms");
        SetCustomizationId(QString());
        mainForm.State().SystemData()->SetField("LANGUAGE", "EN");
        mainForm.notices = &notices;
    }

    void SetUp() override
    {
        InstallEventServices();
        SetEventTickSource([this] { return ++ticks; });
    }

    void TearDown() override
    {
        closeEvent();
        mainForm.roleConfig = nullptr;
        roles.reset();
        FreeNameAnalysis();
        FreeFieldCatalogues();
        SetEventTickSource(nullptr);
    }

    ~EventTest() override
    {
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
        ov::SetProgramFolder({});
        ov::SetUserDataFolder({});
        ov::SetDocumentsFolder({});
    }

    QString program(const QString& rel) const { return programDir.filePath(rel); }

    // The shipped configuration files in the program folder, settings open.
    void shippedConfig()
    {
        for (const char* f : {"config/ovconfig.ini", "config/roles_pro.xml", "config/firstnames.map",
                              "config/ovlang_EN.ini", "config/ovlang_DE.ini", "rooms/defaultroom.xml"}) {
            const QString rel = QString::fromLatin1(f);
            WriteFile(program(rel), ReadAll(SourceFile(rel)));
        }
        // The plan and budget templates that the plan and budget reports print.
        WriteFile(program("config/ovplan.ini"), ReadAll(SourceFile("config/ovplan.ini")));
        for (const QString& t : QDir(SourceFile("config/plans/pro")).entryList(QDir::Files))
            WriteFile(program("config/plans/pro/" + t), ReadAll(SourceFile("config/plans/pro/" + t)));
        CloseProgramSettingsFiles();
        OpenProgramSettingsFiles();
        ReleaseLanguageFiles();
        SwitchLanguage("EN");
    }

    // The program's role configuration (reads config/roles_pro.xml when
    // there is one).
    TRoleConfig* programRoles()
    {
        if (!roles) {
            roles = std::make_unique<TRoleConfig>();
            mainForm.roleConfig = roles.get();
            notices.FollowRoles(roles.get());
        }
        return roles.get();
    }

    // A new event installed as the open event.
    TEventDataset* newEvent()
    {
        programRoles();
        closeEvent();
        event = std::make_unique<TEventDataset>(ProgramRoleConfig());
        install();
        return event.get();
    }

    // The open event: what the fake main window gives, and what the
    // notices follow (as the shell does once the previous event is freed).
    void install()
    {
        notices.FollowEvent(event.get());
        mainForm.event = event.get();
        mainForm.eventDataSet = event.get();
        mainForm.eventPlan = event ? event->EventPlanData() : nullptr;
        mainForm.eventBudget = event ? event->EventBudgetData() : nullptr;
    }

    // Reads an event as the shell does: parse, then replace the open one.
    TEventDataset* open(const QByteArray& text)
    {
        programRoles();
        std::unique_ptr<TEventDataset> read = ParseEventBuffer(text, "test.ove");
        closeEvent();
        event = std::move(read);
        event->SetModified(false);
        install();
        return event.get();
    }

    void closeEvent()
    {
        mainForm.event = nullptr;
        mainForm.eventDataSet = nullptr;
        mainForm.eventPlan = nullptr;
        mainForm.eventBudget = nullptr;
        event.reset();
    }

    static QByteArray text(TEventDataset* ev) { return EventFileText(ev); }

    qint64 ticks = 1000;
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    QTemporaryDir docsDir;
    TFakeMainForm mainForm;
    TEventNotices notices;
    ov::ScriptedPromptService prompts;
    std::unique_ptr<TRoleConfig> roles;
    std::unique_ptr<TEventDataset> event;
};
