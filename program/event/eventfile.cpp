// Writing the event file, and opening and saving event files.

#include "event/eventfile.h"

#include "event/eventdata.h"
#include "event/eventparser.h"
#include "event/role.h"
#include "foundation/ovexceptions.h"
#include "platform/atomicfile.h"
#include "platform/folders.h"
#include "rooms/helplines.h"
#include "rooms/printarea.h"
#include "rooms/roomgroup.h"
#include "rooms/roomxml.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

// ---------------------------------------------------------------------------
// Writing

void TRoomList::WriteXML(QIODevice& textfile)
{
    WriteXmlLine(textfile, "<rooms>");
    for (const Entry& e : FRooms) {
        TOV_Group* group = e.room->Group();
        WriteXmlLine(textfile, "<room " + XmlAttr("description", group->EName()).trimmed() + ">");
        if (group->HelpLines() && group->HelpLines()->Count() > 0)
            group->HelpLines()->WriteRoomXML(textfile);
        group->WriteXML(textfile);
        if (group->PrintAreas() && group->PrintAreas()->Count() > 0)
            group->PrintAreas()->WriteXML(textfile);
        WriteXmlLine(textfile, "</room>");
    }
    WriteXmlLine(textfile, "</rooms>");
}

// The qualified call writes the event's own fields; an unqualified writexml would find the
// whole-file version below and recurse without end.
void TEventDataset::WriteEventFields(QIODevice& textfile) { TGenericDataSet::writexml(textfile); }

// The reader depends on the section order. Roles come before guests, because the guests element
// resolves the role configuration. Groups come before guests, because a guest's group id makes a
// group that is not there yet. Guests come before rooms, because a seat's guest-ref looks its
// guest up by key, and the seat stays free if nobody has that key.
void TEventDataset::writexml(QIODevice& textfile)
{
    WriteXmlLine(textfile, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    // With version 2.0 the reader takes EVENTROLE as a role id and a group's IMAGE as stored.
    // Under 1.0 it would look EVENTROLE up as a role name and add 210 to the image, so 3 would
    // become 213.
    WriteXmlLine(textfile, "<orvanel-event version=\"2.0\">");
    // An event read without a program configuration owns its roles, and those win over
    // FRoleConfig.
    TRoleConfig* rc = FOwnRoleConfig ? FOwnRoleConfig.get() : FRoleConfig;
    if (rc) {
        rc->WriteUserConfig(textfile);
    } else {
        WriteXmlLine(textfile, "<image-config>");
        WriteXmlLine(textfile, "</image-config>");
        WriteXmlLine(textfile, "<role-config>");
        WriteXmlLine(textfile, "</role-config>");
    }
    WriteXmlLine(textfile, "<event-data>");
    WriteEventFields(textfile);
    WriteXmlLine(textfile, "</event-data>");
    WriteXmlLine(textfile, "<event-plan>");
    FEventPlanData.writexml(textfile);
    WriteXmlLine(textfile, "</event-plan>");
    WriteXmlLine(textfile, "<event-budget>");
    FEventBudgetData.writexml(textfile);
    WriteXmlLine(textfile, "</event-budget>");
    FGroupList.writexml(textfile);
    FGuestList.writexml(textfile);
    FRoomList.WriteXML(textfile);
    FReportList.WriteXML(textfile);
    WriteXmlLine(textfile, "</orvanel-event>");
}

QByteArray EventFileText(TEventDataset* event)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    event->writexml(buffer);
    return buffer.data();
}

// ---------------------------------------------------------------------------
// Files

QByteArray ReadWholeFile(const QString& fileName, qint64 maxSize, const QString& kind)
{
    if (!ov::IsRegularFileWithin(fileName, maxSize))
        throw EEventFileError(fileName + QStringLiteral(": not a readable ") + kind);
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EEventFileError(fileName + QStringLiteral(": ") + f.errorString());
    return f.readAll();
}

std::unique_ptr<TEventDataset> LoadEventFile(const QString& fileName)
{
    const QByteArray bytes = ReadWholeFile(fileName, MaxEventFileSize, QStringLiteral("event file"));
    std::unique_ptr<TEventDataset> event = ParseEventBuffer(bytes, fileName);
    // Stored as an absolute path because SaveEventFile compares it with the absolute path of its
    // target.
    event->SetReadFromFile(QFileInfo(fileName).absoluteFilePath());
    return event;
}

void SaveEventFile(TEventDataset* event, const QString& fileName, QString* backupError)
{
    // The whole text is built in memory first, so an exception while building it leaves the file
    // on disk untouched.
    const QByteArray bytes = EventFileText(event);
    // After a load that did not keep all of the file, the backup of that
    // file keeps it as it was read: the first save over it makes the
    // backup, later saves leave it alone.
    const bool overReadFile = event->LoadDroppedData() && !event->ReadFromFile().isEmpty() &&
        QFileInfo(fileName).absoluteFilePath() == event->ReadFromFile();
    QString backup = ov::ReplaceExtension(fileName, QStringLiteral(".ove.bak"));
    // By now the file on disk is an earlier save without the dropped data; backing it up would
    // replace the only copy of what was read.
    if (overReadFile && event->ReadFileInBackup())
        backup.clear();
    QString error;
    QString notKept;
    if (!ov::WriteFileAtomically(fileName, bytes, &error, backup, backupError ? &notKept : nullptr))
        throw EInOutError(error); // names the file
    if (backupError)
        *backupError = notKept;
    // Set only after the write went through and the backup was kept; a failed write has already
    // thrown above.
    if (overReadFile && notKept.isEmpty())
        event->SetReadFileInBackup(true);
    event->SetModified(false);
}
