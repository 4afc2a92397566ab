#pragma once
// What the preview and report command tests share: a print dialog that
// prints into a PDF file or the CUPS queue, a stand-in mail client, and
// the clicks of a user in the main window's menus and a preview's tool bar.

#include "platform/prompts.h"
#include "reports/pgxviewer.h"
#include "shell/actionregistry.h"
#include "shell/mainwindow.h"
#include "support/prompts/scriptedprompts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

// The print dialog's answer: prints into a PDF file.
class PrintToFile : public ov::ScriptedPromptService {
public:
    QString file;
    bool choosePrinter(ov::PrintDialogRequest& request) override
    {
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(file);
        return ov::ScriptedPromptService::choosePrinter(request);
    }
};

// The print dialog's answer: the CUPS queue of the tests.
class PrintToQueue : public ov::ScriptedPromptService {
public:
    QString queue;
    bool choosePrinter(ov::PrintDialogRequest& request) override
    {
        request.printer->setPrinterName(queue);
        return ov::ScriptedPromptService::choosePrinter(request);
    }
};

// A stand-in xdg-email on the PATH that records its arguments and fails
// while OV_MAIL_FAIL is set.
class StandInMailClient {
public:
    StandInMailClient()
    {
        QFile script(bin.filePath("xdg-email"));
        script.open(QIODevice::WriteOnly);
        script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log() +
                             "'; [ -f \"$a\" ] && cp \"$a\" '" + bin.filePath("attached") +
                             "'; done\n[ -n \"$OV_MAIL_FAIL\" ] && { echo 'no mail client' >&2; exit 3; }\nexit 0\n")
                         .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    }
    ~StandInMailClient() { qputenv("PATH", oldPath); }
    QString log() const { return bin.filePath("args.txt"); }
    QString attached() const { return bin.filePath("attached"); }

private:
    QTemporaryDir bin;
    QByteArray oldPath;
};

// Clicks an entry of a menu that the main window's menu bar or a sub-menu
// holds, as the user does, with the menu open. The actions are up to date
// (the update refills list sub-menus: their entries are made anew).
inline void ClickMenuEntry(TOVMainWindow& w, QAction* entry)
{
    ASSERT_NE(entry, nullptr);
    QMenu* menu = nullptr;
    for (QObject* o : entry->associatedObjects())
        if ((menu = qobject_cast<QMenu*>(o)))
            break;
    ASSERT_NE(menu, nullptr) << entry->objectName().toStdString();
    menu->popup(w.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect at = menu->actionGeometry(entry);
    ASSERT_TRUE(at.isValid());
    QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
    QApplication::processEvents();
}

// Chooses the entry `caption` of a list sub-menu (the reports of the event).
inline void ChooseFromListMenu(TOVMainWindow& w, const char* list, const QString& caption)
{
    QAction* action = w.Actions().Find(QString::fromLatin1(list));
    ASSERT_TRUE(action && action->menu());
    w.Actions().UpdateAll();
    for (QAction* entry : action->menu()->actions())
        if (entry->text() == caption) {
            ClickMenuEntry(w, entry);
            return;
        }
    ADD_FAILURE() << "no entry " << caption.toStdString() << " in " << list;
}

inline void ClickToolButton(TPgxViewer& view, const char* action)
{
    auto* bar = view.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    view.UpdateActions();
    QWidget* button = bar->widgetForAction(view.Action(QString::fromLatin1(action)));
    ASSERT_NE(button, nullptr) << action;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

// The text pdftotext reads from a PDF file.
inline QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
