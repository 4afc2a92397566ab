// The room model's face of the event file reader (event/roomreader.h):
// room files, object XML and the table factory's objects.

#include "event/roomreader.h"

#include "event/eventparser.h"
#include "platform/folders.h"
#include "rooms/eventservices.h"
#include "rooms/tableservices.h"

#include <QFile>

namespace {

// Room files larger than this are refused unread.
constexpr qint64 MaxRoomFileSize = 256LL * 1024 * 1024;

} // namespace

TRoomReadResult ReadRoomXml(const QByteArray& data)
{
    TRoomReadResult result;
    try {
        result.root = ParseRoomXml(data);
    } catch (const EOvError& e) {
        result.root.reset();
        result.error = e.message();
    }
    return result;
}

TRoomReadResult ReadRoomObjects(const QByteArray& data, IEventData* guestEvent)
{
    TRoomReadResult result;
    auto root = std::make_unique<TOV_Group>(nullptr, TXYWH{});
    try {
        TEventParser parser(nullptr);
        parser.SetCurrentObject(root.get());
        parser.SetGuestRefEvent(guestEvent);
        parser.Parse(data);
        root->CalcCenterPoints();
        result.root = std::move(root);
    } catch (const EOvError& e) {
        result.error = e.message();
    }
    return result;
}

TRoomReadResult ReadRoomFile(const QString& fileName)
{
    TRoomReadResult result;
    if (!ov::IsRegularFileWithin(fileName, MaxRoomFileSize)) {
        result.error = fileName + QStringLiteral(": not a readable room file");
        return result;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        result.error = fileName + QStringLiteral(": ") + f.errorString();
        return result;
    }
    result = ReadRoomXml(f.readAll());
    if (!result.root)
        result.error = fileName + QStringLiteral(": ") + result.error;
    return result;
}

void InstallRoomObjectReader()
{
    // The first object of the text, taken out of the temporary root it was
    // read into (which frees everything else).
    TableServices().objectReader = [](const QByteArray& xmltext) -> TOV_Object* {
        TRoomReadResult result = ReadRoomObjects(xmltext);
        if (!result.root || result.root->ChildCount() == 0)
            return nullptr;
        TOV_Object* first = result.root->ChildAt(0);
        result.root->RemoveChild(first);
        return first;
    };
}
