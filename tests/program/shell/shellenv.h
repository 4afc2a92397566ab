#pragma once
// A program folder (the one the build assembles), a private user data and
// documents folder, English texts, scripted prompts and the main window
// built offscreen.

#include "controls/dockform.h"
#include "controls/ovmenus.h"
#include "event/eventdata.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "foundation/startup.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "shell/actionregistry.h"
#include "shell/eventdocument.h"
#include "shell/mainwindow.h"
#include "shell/programwindows.h"
#include "shell/windowfactory.h"
#include "shell/windows_reports.h"
#include "support/program/textfile.h"
#include "support/prompts/scriptedprompts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <memory>

// The menu definitions `text`, read from a file as the program reads its
// menus.xml.
inline std::unique_ptr<TOV_MenuList> ReadMenuDefinitions(const QByteArray& text)
{
    QTemporaryDir dir;
    return std::make_unique<TOV_MenuList>(WriteTextFile(dir, QStringLiteral("menus.xml"), text));
}

// The picture a dragged window shows under the mouse, nullptr while no
// window is being dragged.
inline TAlphaBlendForm* DockDragPicture()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* picture = qobject_cast<TAlphaBlendForm*>(w))
            return picture;
    return nullptr;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ov::SetProgramFolder(QStringLiteral(OV_BIN_DIR));
        ov::SetUserDataFolder(userDir.path() + QStringLiteral("/Orvanel"));
        ov::SetDocumentsFolder(docsDir.path());
        OpenProgramSettingsFiles();
        UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("LANGUAGE"), QStringLiteral("EN"));
        UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("ShowTipOfTheDay"),
                                        QStringLiteral("0"));
        // The windows of the modules, as the program registers them.
        RegisterReportsWindows();
    }
    void TearDown() override
    {
        window.reset();
        // Every window a test registered goes, also when the test stopped
        // early, so the next test starts with the windows it asks for.
        std::vector<QString> registered;
        for (const TWindowFactory& f : WindowFactories())
            registered.push_back(f.name);
        for (const QString& name : registered)
            UnregisterWindowFactory(name);
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
        ov::SetProgramFolder({});
        ov::SetUserDataFolder({});
        ov::SetDocumentsFolder({});
    }

    TOVMainWindow& Window()
    {
        if (!window)
            window = std::make_unique<TOVMainWindow>();
        return *window;
    }
    TEventDocument& Doc() { return Window().Document(); }
    // The main window at a fixed place with a copy of the sample event open,
    // shown, its commands' states updated.
    TOVMainWindow& ShownWithSample()
    {
        TOVMainWindow& w = Window();
        w.setGeometry(100, 80, 1200, 800);
        w.FormShow(SampleCopy());
        w.show();
        w.Actions().UpdateAll();
        QApplication::processEvents();
        return w;
    }

    // A copy of the sample event in the documents folder.
    QString SampleCopy(const QString& name = QStringLiteral("wedding.ove"))
    {
        const QString path = docsDir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QStringLiteral(OV_SOURCE_DIR "/examples/sample_wedding.ove"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = docsDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A lock that another process on another machine holds.
    static void ForeignLock(const QString& eventFile, const QString& pid = QStringLiteral("1"))
    {
        QFile f(eventFile + QStringLiteral(".lock"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Lock]\nUser=someone\nSystemName=elsewhere\nProcessId=%1\n").arg(pid).toUtf8());
    }
    void Modify() { Window().SetEModified(true); }

    QTemporaryDir userDir;
    QTemporaryDir docsDir;
    ov::ScriptedPromptService prompts;
    std::unique_ptr<TOVMainWindow> window;
};

// The main window as ov builds it: the modules started and every module's
// windows registered as main() does, the window shown, then an event
// opened. Tests of a command reach it from here, through the menus, tool
// buttons and context menus a user clicks; nothing is handed to a window
// that the program does not hand it.
class ProgramTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RunModuleStartup();
        RegisterProgramWindows();
    }
    // The language of the program's texts ("EN" unless a test says
    // otherwise before the window is made).
    void UseLanguage(const QString& language)
    {
        UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("LANGUAGE"), language);
    }
    // As main(): the window shown first, then the event opened (a copy of
    // the sample; an empty path opens the new-event template).
    TOVMainWindow& Ov(const QString& eventFile)
    {
        TOVMainWindow& w = Window();
        w.setGeometry(100, 80, 1200, 800);
        w.show();
        w.FormShow(eventFile);
        w.Actions().UpdateAll();
        QApplication::processEvents();
        return w;
    }
    TOVMainWindow& OvWithSample() { return Ov(SampleCopy()); }

    // The entry of the command `name` in the main window's menu bar (also
    // in a sub-menu), its state updated as when the menu opens; nullptr
    // when no menu has it.
    QAction* MenuEntry(const QString& name)
    {
        Window().Actions().UpdateAll();
        QList<QMenu*> menus;
        for (QAction* top : Window().menuBar()->actions())
            if (top->menu())
                menus << top->menu();
        while (!menus.isEmpty()) {
            QMenu* menu = menus.takeFirst();
            emit menu->aboutToShow();
            for (QAction* a : menu->actions()) {
                if (a->objectName() == name)
                    return a;
                if (a->menu())
                    menus << a->menu();
            }
        }
        return nullptr;
    }
    // Chooses the command in the menu bar as a user does; false when it is
    // not there or off.
    bool ChooseMenuEntry(const QString& name)
    {
        QAction* entry = MenuEntry(name);
        if (!entry || !entry->isEnabled())
            return false;
        entry->trigger();
        QApplication::processEvents();
        return true;
    }
    // Chooses the entry `text` of the command's sub-menu (the rooms or
    // reports a command lists).
    bool ChooseSubMenuEntry(const QString& name, const QString& text)
    {
        QAction* entry = MenuEntry(name);
        if (!entry || !entry->isEnabled() || !entry->menu())
            return false;
        for (QAction* a : entry->menu()->actions())
            if (QString(a->text()).remove(QLatin1Char('&')) == QString(text).remove(QLatin1Char('&'))) {
                a->trigger();
                QApplication::processEvents();
                return true;
            }
        return false;
    }
};
