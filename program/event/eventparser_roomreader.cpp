// The room model's face of the event file reader (event/roomreader.h):
// room files, object XML and the table factory's objects.

#include "event/roomreader.h"

#include "event/eventfile.h"
#include "event/eventparser.h"
#include "rooms/eventservices.h"
#include "rooms/tableservices.h"

namespace {

// Room files larger than this are refused unread.
constexpr qint64 MaxRoomFileSize = 256LL * 1024 * 1024;

} // namespace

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

std::unique_ptr<TOV_Group> ParseRoomFile(const QString& path)
{
    const QByteArray bytes = ReadWholeFile(path, MaxRoomFileSize, QStringLiteral("room file"));
    try {
        return ParseRoomXml(bytes);
    } catch (const EEventFileError& e) {
        throw EEventFileError(path + QStringLiteral(": ") + e.message());
    }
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
