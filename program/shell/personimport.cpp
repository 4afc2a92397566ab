// Reading a person list into the open event in place of its guests.

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/personlist.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "shell/actionregistry.h"
#include "shell/mainwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

bool TOVMainWindow::LoadPersonList(const QString& file)
{
    TEventDataset* event = state_->EventData();
    if (!event)
        return false;
    // The guests go only once the file is known to be readable.
    QFile check(file);
    if (!check.open(QIODevice::ReadOnly) || QFileInfo(file).isDir()) {
        ShowMessageDialog(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("FILE_READ_ERROR"),
                                           QStringLiteral("The file %s cannot be read."), {file}),
                          QCoreApplication::applicationName(), ov::MessageKind::Error, 0, 2, ov::mbOK);
        return false;
    }
    check.close();
    // Every guest goes: the windows let go of what they edit first.
    if (!releaseEditors())
        return false;
    // A file refused by its checks leaves every guest where it was.
    try {
        event->GuestList()->LoadData(file, true);
    } catch (const EOvError& e) {
        ShowMessageDialog(e.message(), QCoreApplication::applicationName(), ov::MessageKind::Error, 0, 2, ov::mbOK);
        return false;
    }
    SetEModified(true);
    AnnounceGuestListChanged(event);
    notices_->AnnounceList(TGuestNotifier::lnSeatListChanged);
    if (QAction* editor = FindAction(QStringLiteral("GUEST_EDITOR")))
        actions_->Update(editor);
    updateStatusBar();
    return true;
}
