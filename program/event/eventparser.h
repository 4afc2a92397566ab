#pragma once
// The one reader of the program's XML vocabulary of events: event files
// (.ove), room files (.ovr) and the room template, report files (.ovx),
// roles files and object XML (the object library, the clipboard). It walks
// the text with the program's XML reader and builds what each element stands
// for: event fields, plan and budget, roles and role images, guest groups,
// guests, rooms with their objects and seatings, reports.
//
// Room objects are made by the classes that own them: each registers its
// element with RegisterRoomElement (rooms/roomxmlreader.h) and the reader
// calls its constructor from attributes. An element among the room objects
// that no class reads is kept whole and written back unchanged
// (rooms/keptelement.h); an object element outside any room is skipped with
// a warning.
//
// A text that does not parse completely is refused with its line and
// column, also when a class raised the error: the entry points throw
// EEventFileError and nothing read is kept. Everything a text creates
// resolves against the document being read, never against the event that
// is open. Repeated guest keys (compared as numbers), group ids or role ids
// refuse the text; references to missing keys are dropped with a warning
// naming the line; numbers that overflow refuse the text, except in the
// attributes of room objects, which read them as 0 with a warning.

#include "foundation/ovexceptions.h"
#include "platform/xmlreader.h"
#include "rooms/roomxml.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class TEventDataset;
class IEventData;
class TGenericDataSet;
class TOV_Group;
class TOV_Guest;
class TOV_GuestGroup;
class TOV_Object;
class TOV_Report;
class TOV_Role;
class TOV_Seat;
class TOV_RoleImage;
class TRoleConfig;
struct TRoomElementHandler;

// A text refused by the reader: "line L, column C: message" (or the
// handler's own message), with the file name in front when one is known.
class EEventFileError : public EOvError {
public:
    using EOvError::EOvError;
};

// What one text may build, far beyond any real event (the largest the
// program is measured with seats 5,000 guests at 500 tables, about 20,000
// room objects): a text beyond them is refused where it passes them, before
// it can take the program's memory and minutes of its time.
inline constexpr int MaxRoomsPerText = 2000;
// Room objects: tables and their parts, seats, shapes, pictures, texts,
// labels, object groups, guide lines and print areas.
inline constexpr int MaxRoomObjectsPerText = 100000;
inline constexpr int MaxSeatsPerText = 50000;
// As many guests as seats; groups, relations (the entries of the guests'
// link fields), reports, role images and role members likewise far beyond
// any event.
inline constexpr int MaxGuestsPerText = 50000;
inline constexpr int MaxGroupsPerText = 20000;
inline constexpr int MaxRelationsPerText = 250000;
inline constexpr int MaxReportsPerText = 1000;
inline constexpr int MaxRoleImagesPerText = 2048;
inline constexpr int MaxMemberRolesPerText = 20000;
// Fields of one record (a guest, a group, the event, its plan or budget, a
// report, an object's metadata), and of all records together.
inline constexpr int MaxFieldsPerRecord = 1000;
inline constexpr int MaxFieldsPerText = 1000000;

class TEventParser : public ov::XmlHandler {
public:
    // event: where events, guests, groups, rooms and reports go (nullptr: no
    // event elements are taken; object XML only).
    explicit TEventParser(TEventDataset* event);
    ~TEventParser() override;

    TRoleConfig* CurrentRoleConfig() const { return FCurrentRoleConfig; }
    void SetCurrentRoleConfig(TRoleConfig* rc) { FCurrentRoleConfig = rc; }
    TOV_Object* CurrentObject() const { return FCurrentObject; }
    void SetCurrentObject(TOV_Object* obj) { FCurrentObject = obj; }
    // Roles files: the first role of a role-config section clears only the
    // roles that do not belong to guest groups.
    void SetRoleFileMode(bool b) { FRoleFileMode = b; }
    // Room files without an event: the room element names this group.
    void SetRoomTarget(TOV_Group* group) { FRoomTarget = group; }
    // Object XML without an event: guest references seat the guests of this
    // event, moving them from where they sat.
    void SetGuestRefEvent(IEventData* ev) { FGuestRefEvent = ev; }

    // Parses; throws EEventFileError on a syntax error or a refused value,
    // and lets errors of the object constructors pass.
    void Parse(const QByteArray& text);

    TOV_Object* ResultRoomObject() const { return FResultRoomObject; }
    int Format() const { return FFormat; }
    const QStringList& Warnings() const { return FWarnings; }
    // A warning said that something of the text was not kept.
    bool DroppedData() const { return FDroppedData; }
    // The line where the guest's link fields were read (0 when unknown).
    qint64 LinkLine(TOV_Guest* guest) const { return FLinkLines.value(guest, 0); }

    // ---- ov::XmlHandler ----------------------------------------------------------
    void attribute(const QString& name, const QString& value) override;
    void startElement(const QString& name) override;
    void characters(const QString& text) override;
    void endElement(const QString& name) override;

    // The text had a guests section (the role configuration was resolved).
    bool SawGuests() const { return FSawGuests; }
    // Check a roles file without keeping anything (no pictures are loaded).
    void SetValidateOnly(bool b) { FValidateOnly = b; }

private:
    // What an element was, so its end does the matching half.
    enum ElementKind {
        kPlain,     // nothing to undo
        kObject,    // opened a room object (Frame::object)
        kSkip,      // skipped with everything inside
        kRoom,      // a room element
        kDataBlock, // guest-data, event-data, METADATA, ...
        kField,     // a field element inside a data block
        kRoleInfo,  // role-infotext
        kGuest,
        kGuestGroup,
        kRole,
        kRoleImage,
        kGuests,
        kReport,
    };
    struct Frame;
    using StartHandler = void (TEventParser::*)(const TXmlAttribs& attribs, Frame& frame);
    using EndHandler = void (TEventParser::*)(const Frame& frame);
    struct Frame {
        TOV_Object* object = nullptr;     // the object this element opened
        TOV_Object* prevObject = nullptr; // the current object before it
        const TRoomElementHandler* handler = nullptr;
        int kind = kPlain;        // what the element was
        int textKind = 0;         // 1 a text object, 2 a label
        EndHandler end = nullptr; // what the element's end does
    };
    // One row of the element table (names in lower case).
    struct ElementRow {
        const char* name;
        StartHandler start;
        EndHandler end;
    };
    static const ElementRow* FindElementRow(const QString& key);

    void Refuse(const QString& message);
    // A warning of the load; `dropped`: something of the text is not kept.
    void Warn(const QString& message, bool dropped = true);
    qint64 Line() const;
    void WarnOverflowingNumbers(const QString& name, const TXmlAttribs& attribs);
    // Refuses an object whose far edges overflow where it stands, at the
    // coordinate that makes them (the largest).
    void CheckEdgesAtStart(TOV_Object* obj, const TXmlAttribs& attribs);
    // Line and column of an attribute of the start tag being read; the end
    // of the tag when it is not found.
    std::pair<qint64, qint64> AttributePlace(const QString& attribute);
    bool SkipOutsideRoom(const QString& name, Frame& frame);
    // One more room, room object (a seat when `seat`) of the text; refuses
    // the text beyond its bounds.
    void CountRoom();
    void CountRoomObject(bool seat = false);
    // One more of something else the text builds, refused beyond `bound`.
    void CountBuilt(int& built, int bound, const char* key, const char* text);
    // Refuses the text when its groups, with `adding` more, pass the bound.
    void CheckGroupCount(int adding);
    static QString SeatName(TOV_Seat* seat);
    void CheckGuestKeyUnique(int key);
    bool AmongRoomObjects() const;
    void StartKeptElement(const QString& name, const TXmlAttribs& attribs, Frame& frame);
    void EndKeptElement();
    void StartEventElement(const QString& key, const QString& name, const TXmlAttribs& attribs, Frame& frame);
    void EndEventElement(const Frame& frame);
    void FieldText(const QString& text);
    void RestoreFieldOrder();
    TRoleConfig* RoleConfigForSection();
    void ClearRolesForSection(TRoleConfig* rc);
    void OpenDataBlock(TGenericDataSet* ds, int dataSetKind, Frame& frame);

    // The element table's handlers.
    void StartRoomObject(const QString& key, const QString& name, const TXmlAttribs& attribs, Frame& frame);
    void StartEventRoot(const TXmlAttribs& attribs, Frame& frame);
    void StartRoomRootCopy(const TXmlAttribs& attribs, Frame& frame);
    void StartLineBreak(const TXmlAttribs& attribs, Frame& frame);
    void StartReport(const TXmlAttribs& attribs, Frame& frame);
    void EndReport(const Frame& frame);
    void StartRoom(const TXmlAttribs& attribs, Frame& frame);
    void EndRoom(const Frame& frame);
    void StartHelpLine(const TXmlAttribs& attribs, Frame& frame);
    void StartPrintArea(const TXmlAttribs& attribs, Frame& frame);
    void StartObjectGroup(const TXmlAttribs& attribs, Frame& frame);
    void StartRoomGroup(const TXmlAttribs& attribs, Frame& frame);
    void EndObject(const Frame& frame);
    void StartGuestRef(const TXmlAttribs& attribs, Frame& frame);
    void StartRoleConfig(const TXmlAttribs& attribs, Frame& frame);
    void StartRole(const TXmlAttribs& attribs, Frame& frame);
    void EndRole(const Frame& frame);
    void StartMemberRole(const TXmlAttribs& attribs, Frame& frame);
    void StartRoleInfo(const TXmlAttribs& attribs, Frame& frame);
    void EndRoleInfo(const Frame& frame);
    void StartImageConfig(const TXmlAttribs& attribs, Frame& frame);
    void StartRoleImage(const TXmlAttribs& attribs, Frame& frame);
    void EndRoleImage(const Frame& frame);
    void StartGuests(const TXmlAttribs& attribs, Frame& frame);
    void EndGuests(const Frame& frame);
    void StartGuest(const TXmlAttribs& attribs, Frame& frame);
    void EndGuest(const Frame& frame);
    void StartGuestData(const TXmlAttribs& attribs, Frame& frame);
    void StartMetaData(const TXmlAttribs& attribs, Frame& frame);
    void StartGroupData(const TXmlAttribs& attribs, Frame& frame);
    void StartEventData(const TXmlAttribs& attribs, Frame& frame);
    void StartEventPlan(const TXmlAttribs& attribs, Frame& frame);
    void StartEventBudget(const TXmlAttribs& attribs, Frame& frame);
    void StartReportData(const TXmlAttribs& attribs, Frame& frame);
    void EndDataBlock(const Frame& frame);
    void StartGuestGroups(const TXmlAttribs& attribs, Frame& frame);
    void StartGuestGroup(const TXmlAttribs& attribs, Frame& frame);
    void EndGuestGroup(const Frame& frame);

    TEventDataset* FEventDataSet;
    TXmlAttribs FTempAttributes;
    TOV_Object* FCurrentObject = nullptr;
    TOV_Guest* FCurrentGuest = nullptr;
    TRoleConfig* FCurrentRoleConfig = nullptr;
    TOV_Role* FCurrentRole = nullptr;
    TOV_RoleImage* FCurrentRoleImage = nullptr;
    TOV_GuestGroup* FCurrentGuestGroup = nullptr;
    TOV_Object* FResultRoomObject = nullptr;
    TGenericDataSet* FCurrentDataSet = nullptr;
    QString FCurrentDataSetKey;
    int FFormat = 0;
    bool FRoleConfigStart = false;
    TOV_Group* FRoom = nullptr;
    TOV_Report* FReport = nullptr;

    // Reading state of this implementation.
    TOV_Group* FRoomTarget = nullptr;
    IEventData* FGuestRefEvent = nullptr;
    bool FTopGroupSeen = false;
    bool FRoleFileMode = false;
    bool FValidateOnly = false;
    bool FSawGuests = false;
    bool FOwnerlessBlock = false; // a data block whose owner is missing
    int FDataSetKind = 0;         // 1 guest data, 2 group data, 0 other
    int FFieldDepth = 0;
    QString FFieldText;
    bool FFieldHasText = false;
    QStringList FBlockOrder;    // fields stored in the current guest or group block
    QSet<QString> FBlockFields; // FBlockOrder case-folded
    QString FRoleInfoText;
    bool FRoleInfoHasText = false;
    int FSkipDepth = 0;
    int FRoomsBuilt = 0;
    int FRoomObjectsBuilt = 0;
    int FSeatsBuilt = 0;
    int FGuestsBuilt = 0;
    int FRelationsBuilt = 0;
    int FReportsBuilt = 0;
    int FRoleImagesBuilt = 0;
    int FMemberRolesBuilt = 0;
    int FFieldsBuilt = 0;
    QList<Frame> FStack;
    QSet<int> FRoleIdsRead;
    QStringList FWarnings;
    bool FDroppedData = false;
    // The element being kept whole (rooms/keptelement.h).
    struct {
        bool pending = false;
        qint64 start = 0;
        QString name;
        TXmlAttribs attribs;
        TOV_Object* parent = nullptr;
        bool afterMetaData = false;
    } FKept;
    bool FInRoom = false;
    QSet<const TOV_Object*> FMetaDataRead;      // objects whose METADATA was read
    QHash<int, qint64> FGuestKeyLines;          // guest key -> line of its guest
    QHash<const TOV_Guest*, qint64> FLinkLines; // guest -> line of its link fields
    ov::XmlReader* FReader = nullptr;
};

// ---- Entry points -------------------------------------------------------------------

// A new event (with its EVENTDATA defaults) read from the text. The roles of
// the file are read into a configuration of their own, which the program's
// role configuration takes over once the whole text was read. Throws
// EEventFileError (fileName in front of the message when given).
std::unique_ptr<TEventDataset> ParseEventBuffer(const QByteArray& text, const QString& fileName = QString());
// A room of the text (a room file, the room template): a new room root named
// after the room element. Throws EEventFileError.
std::unique_ptr<TOV_Group> ParseRoomXml(const QByteArray& text);
// The first object of object XML (nullptr when none), detached and owned by
// the caller; guest references seat the guests of `guestEvent` (none
// without). Throws EEventFileError.
std::unique_ptr<TOV_Object> ParseObjectXml(const QByteArray& text, IEventData* guestEvent = nullptr);
// A report file: its reports are added to the event (none without one); the
// number added. Only report definitions are taken: anything else the text
// holds (guests, groups, roles, rooms) is ignored. Throws EEventFileError;
// nothing is added then.
int ParseReportXml(TEventDataset* event, const QByteArray& text);
// Object XML (the clipboard's) read into the group. Throws EEventFileError;
// the group is unchanged then.
void ParseXmlIntoGroup(TOV_Group* group, const QByteArray& text);

// Reads a roles file into the configuration (all or nothing). False when the
// text does not parse; `error` receives the reason.
bool ParseRoleConfigXml(TRoleConfig* rc, const QByteArray& text, QString* error = nullptr);
