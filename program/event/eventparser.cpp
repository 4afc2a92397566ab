// The event file reader: one element table for event files, room files, the
// room template, report files, roles files and object XML.

#include "event/eventparser.h"
#include "rooms/guestnotifier.h"

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/reportlist.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "foundation/xmlerrortext.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/guestlink.h"
#include "rooms/keptelement.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/roomxmlreader.h"
#include "rooms/seat.h"

#include <QHash>
#include <QRegularExpression>

#include <limits>
#include <utility>

namespace {

// The room objects of the vocabulary. Their classes register their
// elements with RegisterRoomElement; the element of a kind whose class is
// not there is kept whole (rooms/keptelement.h).
bool IsObjectElement(const QString& key)
{
    static const QStringList names = {
        QStringLiteral("table"),   QStringLiteral("dancefloor"), QStringLiteral("table-segment"),
        QStringLiteral("label"),   QStringLiteral("tb-segment"), QStringLiteral("seat"),
        QStringLiteral("line"),    QStringLiteral("rect"),       QStringLiteral("rrect"),
        QStringLiteral("oval"),    QStringLiteral("shape"),      QStringLiteral("text"),
        QStringLiteral("picture"),
    };
    return names.contains(key);
}

// A text that is a decimal integer but does not fit 32 bits.
bool OverflowsInt(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype first = t.startsWith(u'+') || t.startsWith(u'-') ? 1 : 0;
    if (first >= t.size())
        return false;
    for (qsizetype i = first; i < t.size(); ++i)
        if (t.at(i) < u'0' || t.at(i) > u'9')
            return false;
    bool ok = false;
    t.toInt(&ok);
    return !ok;
}

bool IsDecimalKey(const QString& key)
{
    bool ok = false;
    key.toInt(&ok);
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------

TEventParser::TEventParser(TEventDataset* event) : FEventDataSet(event) {}

TEventParser::~TEventParser()
{
    // A group whose element never ended (the text broke off) was never
    // handed to the group list.
    delete FCurrentGuestGroup;
}

void TEventParser::Refuse(const QString& message)
{
    QString where;
    if (FReader)
        where = QStringLiteral("line %1, column %2: ").arg(FReader->lineNumber()).arg(FReader->columnNumber());
    throw EEventFileError(where + message);
}

void TEventParser::Warn(const QString& message, bool dropped)
{
    QString where;
    if (FReader)
        where = QStringLiteral("line %1: ").arg(FReader->lineNumber());
    FWarnings << where + message;
    FDroppedData = FDroppedData || dropped;
}

qint64 TEventParser::Line() const { return FReader ? FReader->lineNumber() : 0; }

namespace {

QString boundText(const char* key, const char* def, int bound)
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QString::fromLatin1(key), QString::fromLatin1(def),
                            {static_cast<long long>(bound)});
}

} // namespace

void TEventParser::CountRoom()
{
    if (++FRoomsBuilt > MaxRoomsPerText)
        Refuse(boundText("EVENTFILE_TOO_MANY_ROOMS", "the file holds more than %d rooms", MaxRoomsPerText));
}

void TEventParser::CountRoomObject(bool seat)
{
    if (++FRoomObjectsBuilt > MaxRoomObjectsPerText)
        Refuse(boundText("EVENTFILE_TOO_MANY_OBJECTS", "the file builds more than %d room objects",
                         MaxRoomObjectsPerText));
    if (seat && ++FSeatsBuilt > MaxSeatsPerText)
        Refuse(boundText("EVENTFILE_TOO_MANY_SEATS", "the file builds more than %d seats", MaxSeatsPerText));
}

void TEventParser::CountBuilt(int& built, int bound, const char* key, const char* text)
{
    if (++built > bound)
        Refuse(boundText(key, text, bound));
}

// Groups come from their elements and from the group ids of guests.
void TEventParser::CheckGroupCount(int adding)
{
    if (FEventDataSet && FEventDataSet->GroupList()->count() + adding > MaxGroupsPerText)
        Refuse(boundText("EVENTFILE_TOO_MANY_GROUPS", "the file holds more than %d guest groups", MaxGroupsPerText));
}

void TEventParser::Parse(const QByteArray& text)
{
    ov::XmlReader reader;
    FReader = &reader;
    try {
        const bool ok = reader.parse(text, *this);
        FReader = nullptr;
        if (!ok) {
            throw EEventFileError(XmlErrorAt(reader.firstError()));
        }
    } catch (const EEventFileError&) {
        FReader = nullptr;
        throw;
    } catch (const EOvError& e) {
        // An error of a constructor (a key that is not a number, a number
        // that overflows): the text is refused at this place.
        const QString where = FReader
            ? QStringLiteral("line %1, column %2: ").arg(FReader->lineNumber()).arg(FReader->columnNumber())
            : QString();
        FReader = nullptr;
        throw EEventFileError(where + e.message());
    }
}

TRoleConfig* TEventParser::RoleConfigForSection()
{
    if (!FCurrentRoleConfig)
        FCurrentRoleConfig = ProgramRoleConfig();
    return FCurrentRoleConfig;
}

void TEventParser::attribute(const QString& name, const QString& value) { FTempAttributes.Add(name, value); }

void TEventParser::startElement(const QString& name)
{
    const TXmlAttribs attribs = FTempAttributes;
    FTempAttributes.Clear();
    Frame frame;
    frame.object = nullptr;
    frame.prevObject = FCurrentObject;

    if (FSkipDepth > 0) {
        ++FSkipDepth;
        return;
    }
    // Inside a data block every element is a field (a field may be named like
    // any element of the vocabulary); only "br" is not.
    if (FCurrentDataSet || FOwnerlessBlock) {
        const QString key = name.toLower();
        if (key != QLatin1String("br") && FFieldDepth == 0) {
            // A name that cannot be an element name comes as
            // <field name="...">.
            const bool named = key == QLatin1String("field") && attribs.Has(QStringLiteral("name"));
            FCurrentDataSetKey = named ? attribs.Value(QStringLiteral("name")) : name;
            FFieldText.clear();
            FFieldHasText = false;
        }
        ++FFieldDepth;
        frame.kind = kField;
        FStack.append(frame);
        return;
    }

    const QString key = name.toLower();
    StartEventElement(key, name, attribs, frame);
    if (frame.kind == kSkip) {
        FSkipDepth = 1;
        return;
    }
    FStack.append(frame);
}

// ---------------------------------------------------------------------------
// The element table: what the start of each element of the vocabulary does,
// and what its end undoes. Elements the table does not name are room
// objects of the classes that registered them, or are ignored (their
// content is not).

const TEventParser::ElementRow* TEventParser::FindElementRow(const QString& key)
{
    static const ElementRow rows[] = {
        {"orvanel-event", &TEventParser::StartEventRoot, nullptr},
        {"orvanel-report", nullptr, nullptr},
        {"orvanel-roles", nullptr, nullptr},
        {"reports", nullptr, nullptr},
        {"rooms", nullptr, nullptr},
        {"group", &TEventParser::StartRoomRootCopy, nullptr},
        {"br", &TEventParser::StartLineBreak, nullptr},
        {"report", &TEventParser::StartReport, &TEventParser::EndReport},
        {"room", &TEventParser::StartRoom, &TEventParser::EndRoom},
        {"help-line", &TEventParser::StartHelpLine, nullptr},
        {"printarea", &TEventParser::StartPrintArea, nullptr},
        {"object-group", &TEventParser::StartObjectGroup, &TEventParser::EndObject},
        {"orvanel-room", &TEventParser::StartRoomGroup, &TEventParser::EndObject},
        {"guest-ref", &TEventParser::StartGuestRef, nullptr},
        {"role-config", &TEventParser::StartRoleConfig, nullptr},
        {"role", &TEventParser::StartRole, &TEventParser::EndRole},
        {"member-role", &TEventParser::StartMemberRole, nullptr},
        {"role-infotext", &TEventParser::StartRoleInfo, &TEventParser::EndRoleInfo},
        {"image-config", &TEventParser::StartImageConfig, nullptr},
        {"roleimage", &TEventParser::StartRoleImage, &TEventParser::EndRoleImage},
        {"guests", &TEventParser::StartGuests, &TEventParser::EndGuests},
        {"guest", &TEventParser::StartGuest, &TEventParser::EndGuest},
        {"guest-data", &TEventParser::StartGuestData, &TEventParser::EndDataBlock},
        {"metadata", &TEventParser::StartMetaData, &TEventParser::EndDataBlock},
        {"guest-groups", &TEventParser::StartGuestGroups, nullptr},
        {"guest-group", &TEventParser::StartGuestGroup, &TEventParser::EndGuestGroup},
        {"guestgroup-data", &TEventParser::StartGroupData, &TEventParser::EndDataBlock},
        {"event-data", &TEventParser::StartEventData, &TEventParser::EndDataBlock},
        {"event-plan", &TEventParser::StartEventPlan, &TEventParser::EndDataBlock},
        {"event-budget", &TEventParser::StartEventBudget, &TEventParser::EndDataBlock},
        {"report-data", &TEventParser::StartReportData, &TEventParser::EndDataBlock},
    };
    static const QHash<QString, const ElementRow*> byName = [] {
        QHash<QString, const ElementRow*> h;
        for (const ElementRow& row : rows)
            h.insert(QString::fromLatin1(row.name), &row);
        return h;
    }();
    return byName.value(key, nullptr);
}

void TEventParser::StartEventElement(const QString& key, const QString& name, const TXmlAttribs& attribs, Frame& frame)
{
    frame.kind = kPlain;
    if (const ElementRow* row = FindElementRow(key)) {
        if (row->start)
            (this->*row->start)(attribs, frame);
        if (frame.kind != kPlain && frame.kind != kSkip && !frame.end)
            frame.end = row->end;
        return;
    }
    StartRoomObject(key, name, attribs, frame);
}

// A room object of a class that registered its element; kinds nobody
// registered yet are skipped whole.
void TEventParser::StartRoomObject(const QString& key, const QString& name, const TXmlAttribs& attribs, Frame& frame)
{
    const TRoomElementHandler* h = FindRoomElement(key);
    const bool registered = h && h->start;
    // Among room objects every element is one; elsewhere (the wrapper of
    // clipboard text, an element of a later version at the top of an
    // event) only the kinds of the vocabulary are: others are ignored and
    // their content is read.
    if (!registered && !IsObjectElement(key) && !AmongRoomObjects())
        return;
    if (!FCurrentObject) {
        // Outside any room an object would have no owner, and a guest put
        // on one of its seats would sit nowhere.
        Warn(QStringLiteral("a \"%1\" element outside any room is skipped with everything inside").arg(name));
        frame.kind = kSkip;
        return;
    }
    CountRoomObject(key == QLatin1String("seat"));
    if (!registered) {
        StartKeptElement(name, attribs, frame);
        return;
    }
    WarnOverflowingNumbers(name, attribs);
    frame.object = h->start(FCurrentObject, attribs);
    frame.handler = h;
    if (frame.object) {
        CheckEdgesAtStart(frame.object, attribs);
        frame.kind = kObject;
        frame.textKind = key == QLatin1String("text") ? 1 : key == QLatin1String("label") ? 2 : 0;
        frame.end = &TEventParser::EndObject;
        FCurrentObject = frame.object;
    }
}

// Inside a room element, or inside an object's element.
bool TEventParser::AmongRoomObjects() const
{
    if (FInRoom)
        return true;
    for (const Frame& f : FStack)
        if (f.kind == kObject)
            return true;
    return false;
}

// An element no class reads is kept whole as the text it is in the file
// and written back unchanged in its place (rooms/keptelement.h).
void TEventParser::StartKeptElement(const QString& name, const TXmlAttribs& attribs, Frame& frame)
{
    frame.kind = kSkip;
    const qint64 start = FReader ? FReader->startTagOffset() : -1;
    if (start < 0) {
        Warn(QStringLiteral("the \"%1\" element could not be kept and was skipped").arg(name));
        return;
    }
    FKept.pending = true;
    FKept.start = start;
    FKept.name = name;
    FKept.attribs = attribs;
    FKept.parent = FCurrentObject;
    FKept.afterMetaData = FMetaDataRead.contains(FCurrentObject);
}

void TEventParser::EndKeptElement()
{
    FKept.pending = false;
    const QString text = FReader->sourceText(FKept.start, FReader->tokenEndOffset());
    if (text.isEmpty()) {
        Warn(QStringLiteral("the \"%1\" element could not be kept and was skipped").arg(FKept.name));
        return;
    }
    new TOV_KeptElement(FKept.parent, FKept.name, text, FKept.attribs, FKept.afterMetaData);
}

// The object classes read a number that does not fit as 0. A shape's
// outline and a table's creation parameters are bytes in hexadecimal, no
// number, whatever their digits.
void TEventParser::WarnOverflowingNumbers(const QString& name, const TXmlAttribs& attribs)
{
    static const QStringList hexBytes = {QStringLiteral("pathpoints"), QStringLiteral("pathtypes"),
                                         QStringLiteral("creation-params")};
    for (int i = 0; i < attribs.Count(); ++i) {
        if (hexBytes.contains(attribs.NameAt(i), Qt::CaseInsensitive))
            continue;
        if (OverflowsInt(attribs.ValueAt(i)))
            Warn(QStringLiteral("%1: %2 \"%3\" is out of range and was read as 0")
                     .arg(name, attribs.NameAt(i), attribs.ValueAt(i).trimmed()));
    }
}

void TEventParser::CheckEdgesAtStart(TOV_Object* obj, const TXmlAttribs& attribs)
{
    TXYWH bounds;
    obj->GetRotatedBounds(bounds);
    int edge = 0;
    if (!__builtin_add_overflow(bounds.x, bounds.width, &edge) &&
        !__builtin_add_overflow(bounds.y, bounds.height, &edge))
        return;
    static const QStringList coordinates = {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("width"),
                                            QStringLiteral("height")};
    QString largest;
    qint64 largestValue = -1;
    for (int i = 0; i < attribs.Count(); ++i) {
        if (!coordinates.contains(attribs.NameAt(i), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const qint64 v = attribs.ValueAt(i).trimmed().toLongLong(&ok);
        if (ok && qAbs(v) > largestValue) {
            largestValue = qAbs(v);
            largest = attribs.NameAt(i);
        }
    }
    const auto [line, column] = AttributePlace(largest);
    throw EEventFileError(QStringLiteral("line %1, column %2: ").arg(line).arg(column) +
                          EIntOverflow(QStringLiteral("Integer overflow")).message());
}

std::pair<qint64, qint64> TEventParser::AttributePlace(const QString& attribute)
{
    const qint64 line = FReader ? FReader->lineNumber() : 0;
    const qint64 column = FReader ? FReader->columnNumber() : 0;
    const qint64 start = FReader && !attribute.isEmpty() ? FReader->startTagOffset() : -1;
    if (start < 0)
        return {line, column};
    const QString tag = FReader->sourceText(start, FReader->tokenEndOffset());
    const QRegularExpression name(QStringLiteral("\\s(%1)\\s*=").arg(QRegularExpression::escape(attribute)));
    const QRegularExpressionMatch m = name.match(tag);
    if (!m.hasMatch())
        return {line, column};
    const qsizetype at = m.capturedStart(1);
    const qint64 attributeLine = line - QStringView(tag).mid(at).count(u'\n');
    qsizetype lineStart = tag.lastIndexOf(u'\n', at);
    if (lineStart >= 0)
        return {attributeLine, at - lineStart};
    // The tag begins on the attribute's line: count from that line's start.
    const QString before = FReader->sourceText(std::max<qint64>(0, start - 100000), start);
    lineStart = before.lastIndexOf(u'\n');
    return {attributeLine, before.size() - lineStart + at};
}

void TEventParser::StartEventRoot(const TXmlAttribs& attribs, Frame&)
{
    const QString version = attribs.Value(QStringLiteral("version"));
    if (version == QLatin1String("1.0"))
        FFormat = 1;
    else if (version == QLatin1String("2.0"))
        FFormat = 2;
    if (FEventDataSet)
        FEventDataSet->GroupList()->Clear();
}

// Object text holding a whole room root (a copied room): the root being read
// takes its geometry and name. Inside a room element the room's own group
// stays what the room element made, and its objects go to that room.
void TEventParser::StartRoomRootCopy(const TXmlAttribs& attribs, Frame&)
{
    if (FRoom || FTopGroupSeen || !FCurrentObject || FCurrentObject->EParent() || FCurrentObject->ChildCount() != 0 ||
        !dynamic_cast<TOV_Group*>(FCurrentObject))
        return;
    FTopGroupSeen = true;
    std::unique_ptr<TOV_Group> g(TOV_Group::CreateFromXML(nullptr, attribs));
    FCurrentObject->SetERect(g->ERect());
    if (FCurrentObject->EName().isEmpty())
        FCurrentObject->SetEName(g->EName());
}

// A line break in the content of a text object (CR LF) or a label (LF).
void TEventParser::StartLineBreak(const TXmlAttribs&, Frame&)
{
    for (auto it = FStack.crbegin(); it != FStack.crend(); ++it) {
        if (it->kind != kObject)
            continue;
        if (it->textKind != 0 && it->handler && it->handler->text)
            it->handler->text(it->object, it->textKind == 1 ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        break;
    }
}

void TEventParser::StartReport(const TXmlAttribs& attribs, Frame& frame)
{
    if (!FEventDataSet)
        return;
    CountBuilt(FReportsBuilt, MaxReportsPerText, "EVENTFILE_TOO_MANY_REPORTS", "the file holds more than %d reports");
    FReport = FEventDataSet->ReportList()->AddReportInternal(attribs.Value(QStringLiteral("template")),
                                                             attribs.Value(QStringLiteral("description")));
    frame.kind = kReport;
}

void TEventParser::EndReport(const Frame&) { FReport = nullptr; }

void TEventParser::StartRoom(const TXmlAttribs& attribs, Frame& frame)
{
    if (FRoomTarget || FEventDataSet)
        CountRoom();
    if (FRoomTarget) {
        FRoomTarget->SetEName(attribs.Value(QStringLiteral("description")));
        FRoom = FRoomTarget;
    } else if (FEventDataSet) {
        FRoom = FEventDataSet->RoomList()->AddRoomInternal(attribs.Value(QStringLiteral("description")));
    } else {
        Warn(QStringLiteral("a room element outside an event or room file is ignored"));
        frame.kind = kSkip;
        return;
    }
    FCurrentObject = FRoom;
    FInRoom = true;
    frame.kind = kRoom;
}

void TEventParser::EndRoom(const Frame&)
{
    if (FRoom) {
        FRoom->CalcCenterPoints();
        FRoom->AdjustSize();
        FRoom->FitViewSize();
    }
    FCurrentObject = nullptr;
    FInRoom = false;
}

void TEventParser::StartHelpLine(const TXmlAttribs& attribs, Frame&)
{
    if (auto* room = dynamic_cast<TOV_Group*>(FCurrentObject); room && !room->EParent()) {
        CountRoomObject();
        room->AddHelpLineFromXML(attribs);
    }
}

void TEventParser::StartPrintArea(const TXmlAttribs& attribs, Frame&)
{
    if (auto* room = dynamic_cast<TOV_Group*>(FCurrentObject); room && !room->EParent()) {
        CountRoomObject();
        room->AddPrintAreaFromXML(attribs);
    }
}

// A class that registered "object-group" makes it; else the reader does.
void TEventParser::StartObjectGroup(const TXmlAttribs& attribs, Frame& frame)
{
    const QString key = QStringLiteral("object-group");
    if (FindRoomElement(key)) {
        StartRoomObject(key, key, attribs, frame);
        return;
    }
    if (SkipOutsideRoom(key, frame))
        return;
    CountRoomObject();
    frame.object = TOV_ObjectGroup::CreateFromXML(FCurrentObject, attribs);
    frame.kind = kObject;
    FCurrentObject = frame.object;
}

bool TEventParser::SkipOutsideRoom(const QString& name, Frame& frame)
{
    if (FCurrentObject)
        return false;
    Warn(QStringLiteral("a \"%1\" element outside any room is skipped with everything inside").arg(name));
    frame.kind = kSkip;
    return true;
}

void TEventParser::StartRoomGroup(const TXmlAttribs& attribs, Frame& frame)
{
    if (SkipOutsideRoom(QStringLiteral("orvanel-room"), frame))
        return;
    CountRoomObject();
    frame.object = TOV_Group::CreateFromXML(FCurrentObject, attribs);
    frame.kind = kObject;
    FCurrentObject = frame.object;
}

void TEventParser::EndObject(const Frame& frame)
{
    TOV_Object* obj = frame.object;
    if (frame.handler && frame.handler->end)
        frame.handler->end(obj);
    // An object whose far edges overflow is refused at its element, not
    // later where the room takes its size.
    TXYWH bounds;
    obj->GetRotatedBounds(bounds);
    CheckedAdd(bounds.x, bounds.width);
    CheckedAdd(bounds.y, bounds.height);
    if (frame.textKind != 0)
        obj->UpdateObject(); // text objects and labels lay out their text
    if (!frame.handler && dynamic_cast<TOV_ObjectGroup*>(obj)) {
        int counter = 0;
        obj->RenumSeats(counter);
    }
    if (!obj->EParent())
        FResultRoomObject = obj;
    FCurrentObject = frame.prevObject;
}

void TEventParser::StartGuestRef(const TXmlAttribs& attribs, Frame&)
{
    TEventDataset* ev = FEventDataSet;
    auto* seat = dynamic_cast<TOV_Seat*>(FCurrentObject);
    if (seat && !ev && FGuestRefEvent) {
        // A copy of objects takes the guests of the event it is read for
        // along.
        if (TOV_Guest* guest = FGuestRefEvent->GetGuest(attribs.Value(QStringLiteral("key"))))
            seat->SetGuest(guest);
        return;
    }
    if (!seat || !ev)
        return;
    const QString guestKey = attribs.Value(QStringLiteral("key"));
    TOV_Guest* guest = ev->GetGuest(guestKey);
    if (!guest) {
        Warn(QStringLiteral("%1: guest %2 does not exist; the seat stays free").arg(SeatName(seat), guestKey));
    } else if (guest->Seat() || seat->GetGuest()) {
        Warn(QStringLiteral("%1: guest %2 is seated twice; the second seat stays free").arg(SeatName(seat), guestKey));
    } else {
        // Seated as stored: no role check and no question.
        seat->AttachGuest(guest);
        guest->AttachSeat(seat);
        if (guest->GuestState() == csCancelled)
            Warn(QStringLiteral("%1: guest %2 is cancelled and stays seated as stored").arg(SeatName(seat), guestKey),
                 false);
    }
}

// "seat 3 of Table 2" (or of the object that holds it) for warnings.
QString TEventParser::SeatName(TOV_Seat* seat)
{
    QString where = QStringLiteral("seat %1").arg(seat->SeatID());
    if (TOV_Object* table = seat->ETableObject())
        where += QStringLiteral(" of %1").arg(table->ETableID());
    else if (seat->EParent() && !seat->EParent()->EName().isEmpty())
        where += QStringLiteral(" of \"%1\"").arg(seat->EParent()->EName());
    return where;
}

void TEventParser::StartRoleConfig(const TXmlAttribs&, Frame&)
{
    RoleConfigForSection();
    FRoleConfigStart = true;
    FRoleIdsRead.clear();
}

// The first role of a section replaces the roles read before.
void TEventParser::ClearRolesForSection(TRoleConfig* rc)
{
    FRoleConfigStart = false;
    if (!FRoleFileMode) {
        rc->Clear();
        return;
    }
    // A roles file replaces the roles but leaves the guest groups' roles of
    // the open event alone.
    TOV_RoleList* list = rc->RoleList();
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->RoleAt(i)->RoleType() != rtGuestGroupRole)
            list->RemoveRoleQuietly(list->RoleAt(i));
}

void TEventParser::StartRole(const TXmlAttribs& attribs, Frame& frame)
{
    TRoleConfig* rc = RoleConfigForSection();
    if (!rc)
        return;
    if (FRoleConfigStart)
        ClearRolesForSection(rc);
    const QString idText = attribs.Value(QStringLiteral("id"));
    if (OverflowsInt(idText))
        Refuse(QStringLiteral("role id %1 is out of range").arg(idText));
    const int id = attribs.IntValue(QStringLiteral("id"));
    if (!HugeBitsetInRange(id)) {
        Warn(QStringLiteral("role id %1 is out of range; the role is ignored").arg(id));
        frame.kind = kSkip;
        return;
    }
    if (FRoleIdsRead.contains(id))
        Refuse(QStringLiteral("the role id %1 is used twice").arg(id));
    FRoleIdsRead.insert(id);
    if (TOV_Role* existing = rc->FindRoleByID(id); existing && existing->RoleType() == rtGuestGroupRole) {
        Warn(QStringLiteral("role %1 belongs to a guest group; the role of the file is ignored").arg(id));
        frame.kind = kSkip;
        return;
    }
    FCurrentRole = rc->AddRoleFromXML(attribs);
    frame.kind = kRole;
}

void TEventParser::EndRole(const Frame&) { FCurrentRole = nullptr; }

void TEventParser::StartMemberRole(const TXmlAttribs& attribs, Frame&)
{
    if (!FCurrentRole)
        return;
    CountBuilt(FMemberRolesBuilt, MaxMemberRolesPerText, "EVENTFILE_TOO_MANY_MEMBER_ROLES",
               "the file names more than %d role members");
    const QString idText = attribs.Value(QStringLiteral("id"));
    FCurrentRole->AddMemberRole(OverflowsInt(idText) ? -1 : attribs.IntValue(QStringLiteral("id"), -1));
}

void TEventParser::StartRoleInfo(const TXmlAttribs&, Frame& frame)
{
    FRoleInfoText.clear();
    FRoleInfoHasText = false;
    frame.kind = kRoleInfo;
}

void TEventParser::EndRoleInfo(const Frame&)
{
    if (FCurrentRole && FRoleInfoHasText)
        FCurrentRole->SetRoleInfo(FRoleInfoText);
    FRoleInfoText.clear();
    FRoleInfoHasText = false;
}

void TEventParser::StartImageConfig(const TXmlAttribs&, Frame&) { RoleConfigForSection(); }

void TEventParser::StartRoleImage(const TXmlAttribs& attribs, Frame& frame)
{
    CountBuilt(FRoleImagesBuilt, MaxRoleImagesPerText, "EVENTFILE_TOO_MANY_ROLE_IMAGES",
               "the file holds more than %d role images");
    if (TRoleConfig* rc = RoleConfigForSection(); rc && !FValidateOnly)
        FCurrentRoleImage = rc->AddRoleImageFromXML(attribs);
    frame.kind = kRoleImage;
}

void TEventParser::EndRoleImage(const Frame&) { FCurrentRoleImage = nullptr; }

void TEventParser::StartGuests(const TXmlAttribs&, Frame& frame)
{
    if (!FEventDataSet)
        return;
    FSawGuests = true;
    FEventDataSet->GuestList()->Clear();
    FGuestKeyLines.clear();
    if (FCurrentRoleConfig)
        FCurrentRoleConfig->ResolveRoleConfig();
    else
        FCurrentRoleConfig = ProgramRoleConfig();
    frame.kind = kGuests;
}

void TEventParser::EndGuests(const Frame&)
{
    if (FEventDataSet)
        FEventDataSet->GuestList()->GuestIndex()->ValidateNextIndex();
}

void TEventParser::StartGuest(const TXmlAttribs& attribs, Frame& frame)
{
    TEventDataset* ev = FEventDataSet;
    if (!ev)
        return;
    CountBuilt(FGuestsBuilt, MaxGuestsPerText, "EVENTFILE_TOO_MANY_GUESTS", "the file holds more than %d guests");
    const QString guestKey = attribs.Value(QStringLiteral("key"));
    for (const char* a : {"key", "ticket-number", "tickets-printed", "role", "alternate-role"}) {
        const QString text = attribs.Value(QString::fromLatin1(a));
        if (OverflowsInt(text))
            Refuse(QStringLiteral("guest %1: %2 \"%3\" is out of range").arg(guestKey, QString::fromLatin1(a), text));
    }
    if (!guestKey.isEmpty() && !IsDecimalKey(guestKey)) {
        Warn(QStringLiteral("guest \"%1\": the key is not a number; the guest is skipped").arg(guestKey));
        frame.kind = kSkip;
        return;
    }
    // Keys are numbers: "05", "+5" and " 5" are the key 5.
    if (!guestKey.isEmpty())
        CheckGuestKeyUnique(guestKey.trimmed().toInt());
    TOV_Guest* guest = TOV_Guest::CreateFromXML(attribs, *ev);
    ev->RaiseTicketNumber(guest->TicketNumber());
    try {
        ev->GuestList()->AddGuest(guest);
    } catch (...) {
        delete guest;
        throw;
    }
    if (guestKey.isEmpty())
        CheckGuestKeyUnique(guest->Key().toInt()); // the key the list gave it
    FCurrentGuest = guest;
    frame.kind = kGuest;
}

void TEventParser::CheckGuestKeyUnique(int key)
{
    if (const auto it = FGuestKeyLines.constFind(key); it != FGuestKeyLines.constEnd())
        Refuse(
            QStringLiteral("the guest key %1 is used twice, on line %2 and on line %3").arg(key).arg(*it).arg(Line()));
    FGuestKeyLines.insert(key, Line());
}

void TEventParser::EndGuest(const Frame&)
{
    if (FCurrentGuest && FEventDataSet) {
        const QString groupid = FCurrentGuest->GetFieldValue(QStringLiteral("GROUPID"));
        if (!groupid.isEmpty()) {
            FEventDataSet->GroupList()->AddGuestToGroup(groupid, FCurrentGuest);
            CheckGroupCount(0);
        }
    }
    FCurrentGuest = nullptr;
}

// The field block of an owner, or (without one) a block whose fields are
// read and dropped.
void TEventParser::OpenDataBlock(TGenericDataSet* ds, int dataSetKind, Frame& frame)
{
    FCurrentDataSet = ds;
    FOwnerlessBlock = !ds;
    FDataSetKind = ds ? dataSetKind : 0;
    FFieldDepth = 0;
    frame.kind = kDataBlock;
}

void TEventParser::StartGuestData(const TXmlAttribs&, Frame& frame)
{
    OpenDataBlock(FCurrentGuest ? FCurrentGuest->GuestData() : nullptr, 1, frame);
}

void TEventParser::StartMetaData(const TXmlAttribs&, Frame& frame)
{
    if (FCurrentObject)
        FMetaDataRead.insert(FCurrentObject);
    OpenDataBlock(FCurrentObject ? FCurrentObject->EnsureMetaData() : nullptr, 0, frame);
}

void TEventParser::StartGroupData(const TXmlAttribs&, Frame& frame)
{
    OpenDataBlock(FCurrentGuestGroup ? FCurrentGuestGroup->GroupData() : nullptr, 2, frame);
}

void TEventParser::StartEventData(const TXmlAttribs&, Frame& frame) { OpenDataBlock(FEventDataSet, 0, frame); }

void TEventParser::StartEventPlan(const TXmlAttribs&, Frame& frame)
{
    OpenDataBlock(FEventDataSet ? FEventDataSet->EventPlanData() : nullptr, 0, frame);
}

void TEventParser::StartEventBudget(const TXmlAttribs&, Frame& frame)
{
    OpenDataBlock(FEventDataSet ? FEventDataSet->EventBudgetData() : nullptr, 0, frame);
}

void TEventParser::StartReportData(const TXmlAttribs&, Frame& frame)
{
    OpenDataBlock(FReport ? FReport->FReportData() : nullptr, 0, frame);
}

void TEventParser::EndDataBlock(const Frame&)
{
    if (FDataSetKind != 0)
        RestoreFieldOrder();
    FBlockOrder.clear();
    FBlockFields.clear();
    FCurrentDataSet = nullptr;
    FOwnerlessBlock = false;
    FDataSetKind = 0;
    FFieldDepth = 0;
}

void TEventParser::StartGuestGroups(const TXmlAttribs&, Frame&)
{
    if (FEventDataSet)
        FEventDataSet->GroupList()->Clear();
}

void TEventParser::StartGuestGroup(const TXmlAttribs& attribs, Frame& frame)
{
    TEventDataset* ev = FEventDataSet;
    if (!ev)
        return;
    const QString id = attribs.Value(QStringLiteral("groupid"));
    if (id.trimmed().isEmpty()) {
        Warn(QStringLiteral("a guest group without id is skipped"));
        frame.kind = kSkip;
        return;
    }
    if (FCurrentGuestGroup)
        Refuse(QStringLiteral("guest group %1 inside another guest group").arg(id));
    CheckGroupCount(1);
    if (ev->GroupList()->GetGroupById(id))
        Refuse(QStringLiteral("the group id %1 is used twice").arg(id));
    if (OverflowsInt(attribs.Value(QStringLiteral("role-id"))))
        Refuse(QStringLiteral("group %1: the role id is out of range").arg(id));
    FCurrentGuestGroup = TOV_GuestGroup::CreateFromXML(attribs, *FEventDataSet);
    frame.kind = kGuestGroup;
}

void TEventParser::EndGuestGroup(const Frame&)
{
    if (FCurrentGuestGroup && FEventDataSet) {
        TOV_GuestGroup* group = FCurrentGuestGroup;
        FCurrentGuestGroup = nullptr;
        try {
            FEventDataSet->GroupList()->AddGroup(group);
        } catch (...) {
            delete group;
            throw;
        }
    }
    FCurrentGuestGroup = nullptr;
}

void TEventParser::characters(const QString& text)
{
    if (FSkipDepth > 0)
        return;
    if (FCurrentDataSet && !FCurrentDataSetKey.isEmpty()) {
        FFieldText += text;
        FFieldHasText = true;
        return;
    }
    if (FCurrentDataSet || FOwnerlessBlock)
        return;
    if (!FStack.isEmpty() && FStack.last().kind == kRoleInfo) {
        FRoleInfoText += text;
        FRoleInfoHasText = true;
        return;
    }
    // Text of a text or label object.
    for (auto it = FStack.crbegin(); it != FStack.crend(); ++it) {
        if (it->kind != kObject)
            continue;
        if (it->handler && it->handler->text && it->object) {
            const QString trimmed = text.trimmed();
            if (!trimmed.isEmpty())
                it->handler->text(it->object, trimmed);
        }
        break;
    }
}

void TEventParser::FieldText(const QString& text)
{
    QString value = text;
    const QString& key = FCurrentDataSetKey;
    if (FDataSetKind == 1 && key == QLatin1String("EVENTROLE") && FFormat <= 1) {
        TRoleConfig* rc = FCurrentRoleConfig ? FCurrentRoleConfig : ProgramRoleConfig();
        TOV_Role* role = rc ? rc->FindRoleByName(text.trimmed()) : nullptr;
        value = role ? QString::number(role->RoleID()) : QString();
    } else if (FDataSetKind == 1 && key == QLatin1String("IMAGE") && FFormat == 0) {
        value = text.trimmed();
    } else if (FDataSetKind == 2 && key == QLatin1String("IMAGE") && FFormat <= 1) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        const qint64 image = static_cast<qint64>(ok ? n : 0) + 210;
        value = QString::number(image);
    }
    TGenericDataSet* ds = FCurrentDataSet;
    const int before = ds->Count();
    ds->SetField(key, value);
    const int added = ds->Count() - before; // with what the change handlers added
    if (added > 0) {
        if (ds->Count() > MaxFieldsPerRecord)
            Refuse(boundText("EVENTFILE_TOO_MANY_FIELDS", "a record holds more than %d fields", MaxFieldsPerRecord));
        FFieldsBuilt += added;
        if (FFieldsBuilt > MaxFieldsPerText)
            Refuse(
                boundText("EVENTFILE_TOO_MANY_FIELDS_IN_ALL", "the file holds more than %d fields", MaxFieldsPerText));
    }
    if (FDataSetKind == 1)
        CheckGroupCount(0); // a guest's group id makes its group
    if (FDataSetKind == 1 && FCurrentGuest &&
        (key == QLatin1String("GUESTLINKS") || key == QLatin1String("ESCORTLINKS") ||
         key == QLatin1String("ESCORTLINK"))) {
        FLinkLines.insert(FCurrentGuest, Line());
        FRelationsBuilt += static_cast<int>(std::min<qsizetype>(SplitLinkField(value).size(), MaxRelationsPerText + 1));
        if (FRelationsBuilt > MaxRelationsPerText)
            Refuse(boundText("EVENTFILE_TOO_MANY_RELATIONS", "the file holds more than %d relations",
                             MaxRelationsPerText));
    }
    if (FDataSetKind != 0) {
        const QString folded = key.toCaseFolded();
        if (!FBlockFields.contains(folded)) {
            FBlockFields.insert(folded);
            FBlockOrder << key;
        }
    }
}

// A guest's or group's fields keep the order of the file: fields that the
// change handlers set on the way (the display name after the first name)
// would otherwise move ahead of where the file has them.
void TEventParser::RestoreFieldOrder()
{
    if (FCurrentDataSet && !FBlockOrder.isEmpty())
        FCurrentDataSet->MoveFieldsToFront(FBlockOrder);
}

void TEventParser::endElement(const QString& /*name*/)
{
    if (FSkipDepth > 0) {
        if (--FSkipDepth == 0 && FKept.pending)
            EndKeptElement();
        return;
    }
    if (FStack.isEmpty())
        return;
    const Frame frame = FStack.takeLast();

    if (frame.kind == kField) {
        --FFieldDepth;
        // A field's text is stored when its element (or an element inside
        // it, such as a "br") ends; what follows is not part of the field.
        if (FCurrentDataSet && !FCurrentDataSetKey.isEmpty() && FFieldHasText)
            FieldText(FFieldText);
        FCurrentDataSetKey.clear();
        FFieldText.clear();
        FFieldHasText = false;
        return;
    }
    FCurrentDataSetKey.clear();
    EndEventElement(frame);
}

void TEventParser::EndEventElement(const Frame& frame)
{
    if (frame.end)
        (this->*frame.end)(frame);
}

// ---------------------------------------------------------------------------
// Entry points

namespace {

// A dry run over the text: true when it parses completely.
bool WellFormed(const QByteArray& text, QString* error)
{
    ov::XmlHandler none;
    ov::XmlReader reader;
    if (reader.parse(text, none))
        return true;
    if (error)
        *error = XmlErrorAt(reader.firstError());
    return false;
}

// A file refused while it is read says, like any other file the program
// cannot open, that it was not opened; the reader's place and reason follow
// on their own line, with their own punctuation.
QString WithFile(const QString& fileName, const QString& message)
{
    if (fileName.isEmpty())
        return message;
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("EVENTFILE_NOT_READ"),
                            QStringLiteral("The event file %s cannot be read and was not opened; the open event "
                                           "stays as it was.\n%s"),
                            {fileName, message});
}

} // namespace

std::unique_ptr<TEventDataset> ParseEventBuffer(const QByteArray& text, const QString& fileName)
{
    InstallEventServices();
    // The event holds no roles until the file's were read.
    auto event = std::make_unique<TEventDataset>(nullptr);
    event->SetBeingRead(true);
    // The file's roles are read into a configuration of their own that
    // starts as the system's (roles_pro.xml), so the open event's roles stay
    // untouched until the whole file was read.
    TRoleConfig* program = ProgramRoleConfig();
    auto staged = program ? std::make_unique<TRoleConfig>(false, *program) : std::make_unique<TRoleConfig>(false);
    staged->RoleList()->SetSilent(true);
    // What the file makes finds its roles through the event it is made for:
    // the event resolves them against the staged configuration while it is
    // read, and that configuration's new group roles avoid the ids the
    // event's seats and guests name.
    event->SetReadRoleConfig(staged.get());
    staged->SetReadEvent(event.get());
    {
        // The links of every guest are read and resolved below; the
        // relation matrix is rebuilt once when the hold goes. A file refused
        // while it is read frees the event before the hold goes, and the
        // notice must not reach it.
        TGuestLinkNoticeHold linkHold;
        staged->ReadSystemRoleConfigXML();
        TEventParser parser(event.get());
        parser.SetCurrentRoleConfig(staged.get());
        try {
            parser.Parse(text);
        } catch (const EOvError& e) {
            // Freed while it still resolves against the staged roles, so
            // groups and guests let go of those, not the program's.
            event.reset();
            staged->SetReadEvent(nullptr);
            throw EEventFileError(WithFile(fileName, e.message()));
        }
        for (const QString& w : parser.Warnings())
            event->AddLoadWarning(w);
        bool dropped = parser.DroppedData();
        if (!parser.SawGuests())
            staged->ResolveRoleConfig();

        // Links resolve once every guest is known; keys that name nobody are
        // dropped with a warning.
        TPersonList* guests = event->GuestList();
        guests->UpdateGuestLinks();
        for (int i = 0; i < guests->count(); ++i) {
            TOV_Guest* g = guests->GuestAt(i);
            for (const char* field : {"GUESTLINKS", "ESCORTLINKS", "ESCORTLINK"}) {
                for (const QString& entry : SplitLinkField(g->GuestData()->GetField(QString::fromLatin1(field)))) {
                    QString key;
                    int pref = 0;
                    ParseLinkEntry(entry, key, pref);
                    if (!key.isEmpty() && !event->GetGuest(key)) {
                        event->AddLoadWarning(QStringLiteral("line %1: guest %2: link to guest %3, who does not exist")
                                                  .arg(parser.LinkLine(g))
                                                  .arg(g->Key(), key));
                        dropped = true;
                    }
                }
            }
        }
        guests->ReIndex();
        event->GroupList()->ReIndex();
        event->SetLoadDroppedData(dropped);
    }

    staged->RoleList()->SetSilent(false);
    staged->SetReadEvent(nullptr);
    event->SetReadRoleConfig(nullptr);
    if (program) {
        program->TakeOver(*staged, event.get());
        event->SetRoleConfig(program);
        // Image ids of user images are known now.
        TPersonList* guests = event->GuestList();
        for (int i = 0; i < guests->count(); ++i) {
            TOV_Guest* g = guests->GuestAt(i);
            g->SetImageIndex(program->RoleImageIndexById(g->GuestData()->GetField(QStringLiteral("IMAGE"))));
        }
        TGroupList* groups = event->GroupList();
        for (int i = 0; i < groups->count(); ++i) {
            TOV_GuestGroup* g = groups->GroupAt(i);
            const QString image = g->GroupData()->GetField(QStringLiteral("IMAGE"));
            if (!image.isEmpty())
                g->SetImageIndex(program->GroupRoleImageIndexById(image));
        }
    } else {
        event->SetOwnRoleConfig(std::move(staged));
    }
    event->SetBeingRead(false);
    for (int i = 0; i < event->RoomList()->Count(); ++i) {
        TOV_Group* room = event->RoomList()->RoomGroupAt(i);
        room->FitViewSize();
    }
    return event;
}

std::unique_ptr<TOV_Group> ParseRoomXml(const QByteArray& text)
{
    auto group = std::make_unique<TOV_Group>(nullptr, TXYWH{});
    TEventParser parser(nullptr);
    parser.SetCurrentObject(group.get());
    parser.SetRoomTarget(group.get());
    parser.Parse(text);
    group->CalcCenterPoints();
    return group;
}

std::unique_ptr<TOV_Object> ParseObjectXml(const QByteArray& text, IEventData* guestEvent)
{
    auto group = std::make_unique<TOV_Group>(nullptr, TXYWH{});
    TEventParser parser(nullptr);
    parser.SetCurrentObject(group.get());
    parser.SetGuestRefEvent(guestEvent);
    parser.Parse(text);
    if (group->ChildCount() == 0)
        return nullptr;
    TOV_Object* first = group->ChildAt(0);
    group->RemoveChild(first);
    first->CalcCenterPoints();
    return std::unique_ptr<TOV_Object>(first);
}

namespace {

// What a report file brings into its event: its reports with their
// settings, nothing else. Every other element of the event vocabulary
// (guests, groups, roles, rooms, event data) is skipped with its content, so
// that such a file cannot change the event.
class TReportFileFilter : public ov::XmlHandler {
public:
    explicit TReportFileFilter(TEventParser& parser) : FParser(parser) {}

    void attribute(const QString& name, const QString& value) override { FAttributes.append({name, value}); }
    void startElement(const QString& name) override
    {
        const QList<QPair<QString, QString>> attributes = std::exchange(FAttributes, {});
        if (FSkipDepth > 0 || !Taken(name.toLower())) {
            ++FSkipDepth;
            return;
        }
        FPath.append(name.toLower());
        for (const auto& a : attributes)
            FParser.attribute(a.first, a.second);
        FParser.startElement(name);
    }
    void characters(const QString& text) override
    {
        if (FSkipDepth == 0)
            FParser.characters(text);
    }
    void endElement(const QString& name) override
    {
        if (FSkipDepth > 0) {
            --FSkipDepth;
            return;
        }
        FPath.removeLast();
        FParser.endElement(name);
    }

private:
    // orvanel-report > [reports >] report > report-data > the settings.
    bool Taken(const QString& key) const
    {
        const QString parent = FPath.isEmpty() ? QString() : FPath.last();
        if (FPath.contains(QLatin1String("report-data")))
            return true;
        if (parent.isEmpty())
            return key == QLatin1String("orvanel-report");
        if (parent == QLatin1String("orvanel-report"))
            return key == QLatin1String("report") || key == QLatin1String("reports");
        if (parent == QLatin1String("reports"))
            return key == QLatin1String("report");
        return parent == QLatin1String("report") && key == QLatin1String("report-data");
    }

    TEventParser& FParser;
    QList<QPair<QString, QString>> FAttributes;
    QStringList FPath;
    int FSkipDepth = 0;
};

} // namespace

int ParseReportXml(TEventDataset* ev, const QByteArray& text)
{
    QString error;
    if (!WellFormed(text, &error))
        throw EEventFileError(error);
    if (!ev)
        return 0;
    TReportList* reports = ev->ReportList();
    const int before = reports->Count();
    TEventParser parser(ev);
    TReportFileFilter filter(parser);
    ov::XmlReader reader;
    try {
        if (!reader.parse(text, filter)) {
            const ov::XmlError e = reader.firstError();
            throw EEventFileError(QStringLiteral("line %1, column %2: %3").arg(e.line).arg(e.column).arg(e.message));
        }
    } catch (const EOvError& e) {
        // Nothing of a refused file stays.
        while (reports->Count() > before)
            reports->RemoveReport(reports->ReportAt(reports->Count() - 1));
        if (dynamic_cast<const EEventFileError*>(&e))
            throw;
        throw EEventFileError(QStringLiteral("line %1, column %2: %3")
                                  .arg(reader.lineNumber())
                                  .arg(reader.columnNumber())
                                  .arg(e.message()));
    }
    for (int i = before; i < reports->Count(); ++i)
        emit ev->Notifier()->reportAdded(reports->ReportAt(i));
    if (reports->Count() > before)
        ev->SetEModified(true);
    return reports->Count() - before;
}

void ParseXmlIntoGroup(TOV_Group* group, const QByteArray& text)
{
    QString error;
    if (!WellFormed(text, &error))
        throw EEventFileError(error);
    TEventParser parser(nullptr);
    parser.SetCurrentObject(group);
    parser.Parse(text);
    group->CalcCenterPoints();
}

bool ParseRoleConfigXml(TRoleConfig* rc, const QByteArray& text, QString* error)
{
    if (!WellFormed(text, error))
        return false;
    // Checked in a scratch configuration first, so a refused file changes
    // nothing.
    {
        TRoleConfig scratch(false);
        scratch.RoleList()->SetSilent(true);
        TEventParser check(nullptr);
        check.SetCurrentRoleConfig(&scratch);
        check.SetRoleFileMode(true);
        check.SetValidateOnly(true);
        try {
            check.Parse(text);
        } catch (const EOvError& e) {
            if (error)
                *error = e.message();
            return false;
        }
    }
    TEventParser parser(nullptr);
    parser.SetCurrentRoleConfig(rc);
    parser.SetRoleFileMode(true);
    try {
        parser.Parse(text);
    } catch (const EOvError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    for (const QString& w : parser.Warnings())
        LogText(w);
    return true;
}
