/*
 * Redirects the program's global folders to temporary ones for the lifetime of one object and puts
 * them back when it goes. A test creates it first, writes its input files through the helpers, and
 * then runs the code that looks the folders up.
 */
#pragma once
// A private program folder, user data folder and documents folder for one
// test, a fake main window and a scripted prompt service.

#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "support/program/fakemainform.h"
#include "support/prompts/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

struct FoundationTestEnv {
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    QTemporaryDir docsDir;
    TFakeMainForm mainForm;
    ov::ScriptedPromptService prompts;

    FoundationTestEnv()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        ov::SetDocumentsFolder(docsDir.path());
        QDir(programDir.path()).mkpath("config");
        SetCustomizationId(QString());
    }

    // The body runs before the members are destroyed, so language and settings files are let go
    // while the temporary folders still exist and the folder settings still point to them.
    ~FoundationTestEnv()
    {
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
        ov::SetProgramFolder({});
        ov::SetUserDataFolder({});
        ov::SetDocumentsFolder({});
        SetCustomizationId(QString());
    }

    QString program(const QString& rel) const { return programDir.filePath(rel); }
    QString user(const QString& rel) const { return userDir.path() + "/Orvanel/" + rel; }

    // Creates missing parent folders first, which the user folder needs because the constructor
    // only names it. An existing file is replaced.
    static void write(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }

    // The marker text lets a test tell a file that does not exist from an empty one.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};
