// The room file (.ovr): one room with its help lines and objects, written
// atomically with the previous file kept as NAME.ovr.bak.

#include "rooms/roomgroup.h"

#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "platform/atomicfile.h"
#include "rooms/helplines.h"
#include "rooms/roomxml.h"

#include <QBuffer>
#include <QIODevice>

void TOV_Group::WriteRoomXML(QIODevice& textfile)
{
    WriteXmlLine(textfile, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    WriteXmlLine(textfile, "<room description=\"" + XmlEscapeUtf8(FName) + "\">");
    if (FHelpLines)
        FHelpLines->WriteRoomXML(textfile);
    WriteXML(textfile);
    WriteXmlLine(textfile, "</room>");
}

bool TOV_Group::SaveRoomData(const QString& filename)
{
    // Made whole in memory, then written to a temporary file and renamed
    // into place: a failed write leaves the previous file (and its backup)
    // as they were, and its message names the file once.
    QString error;
    try {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteRoomXML(buffer);
        ov::WriteFileAtomically(filename, buffer.data(), &error,
                                ov::ReplaceExtension(filename, QStringLiteral(".ovr.bak")));
    } catch (const EOvError& e) {
        error = filename + QStringLiteral(": ") + e.message();
    }
    if (error.isEmpty())
        return true;
    ShowMessageDialog(
        error, LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), QStringLiteral("ERROR"), QStringLiteral("Error")),
        ov::MessageKind::Error, 0, 2, ov::mbOK);
    return false;
}
