#include "shell/personimport.h"

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/personlist.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "shell/eventdocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

TPersonImport::TPersonImport(TEventDocument& document, TEventNotices& notices, std::function<void()> imported)
    : document_(document), notices_(notices), imported_(std::move(imported))
{
}

bool TPersonImport::LoadPersonList(const QString& file)
{
    TEventDataset* event = document_.Event();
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
    if (document_.OnReleaseEditors && !document_.OnReleaseEditors())
        return false;
    // A file refused by its checks leaves every guest where it was.
    try {
        event->GuestList()->LoadData(file, true);
    } catch (const EOvError& e) {
        ShowMessageDialog(e.message(), QCoreApplication::applicationName(), ov::MessageKind::Error, 0, 2, ov::mbOK);
        return false;
    }
    event->SetEModified(true);
    AnnounceGuestListChanged(event);
    notices_.AnnounceList(TGuestNotifier::lnSeatListChanged);
    if (imported_)
        imported_();
    return true;
}
