/*
 * Sets up the program state a seating test needs and takes it down again in a fixed order. The
 * constructor points the program at its folders, publishes the role configuration through the fake
 * main window, installs the services and ends with a first event. The main window holds raw
 * pointers to objects owned here, so NewEvent, OpenEvent and the destructor change those pointers
 * together with the owners. The helpers then fill the current event, writing links and groups as
 * text into guest data fields.
 */
#include "seatingenv.h"

#include "event/eventfile.h"
#include "event/grouplist.h"
#include "event/role.h"
#include "foundation/drawing.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "rooms/guestlink.h"
#include "rooms/scores.h"
#include "rooms/tablefactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One program folder for the whole test program with the shipped table
// tiles, so the table style manager reads each style once.
QString SharedProgramFolder()
{
    static QTemporaryDir dir;
    // A static initialiser runs once, so the tiles are copied on the first call and later
    // environments reuse the same folder.
    static const bool filled = [] {
        QDir(dir.path()).mkpath("config");
        for (const char* sub : {"images/tables", "images/system"}) {
            const QString from = QStringLiteral(OV_SOURCE_DIR "/") + sub;
            const QString to = dir.path() + '/' + sub;
            QDir().mkpath(to);
            const QDir src(from);
            for (const QString& f : src.entryList(QDir::Files))
                QFile::copy(src.filePath(f), to + '/' + f);
        }
        return true;
    }();
    (void)filled;
    return dir.path();
}

} // namespace

TSeatingEnv::TSeatingEnv()
{
    ov::SetProgramFolder(SharedProgramFolder());
    ov::SetUserDataFolder(userDir_.path() + "/Orvanel");
    ov::SetDocumentsFolder(docsDir_.path());
    mainForm_.State().SystemData()->SetField("LANGUAGE", "EN");
    InitSharedGraphics();
    roles_ = std::make_unique<TRoleConfig>(false);
    mainForm_.roleConfig = roles_.get();
    InstallEventServices();
    InstallGuestScores();
    ResetLinkScoreTables();
    ResetSeatingDistanceTables();
    SetSeatingIdleHandler(nullptr);
    // Must come after the roles are made and published, because NewEvent looks roles up and builds
    // the event on ProgramRoleConfig().
    NewEvent();
}

TSeatingEnv::~TSeatingEnv()
{
    SetSeatingIdleHandler(nullptr);
    // The window's pointers are cleared before the objects go, and the event goes before the roles
    // it was built with.
    mainForm_.event = nullptr;
    mainForm_.eventDataSet = nullptr;
    event_.reset();
    mainForm_.roleConfig = nullptr;
    roles_.reset();
    ResetLinkScoreTables();
    ResetSeatingDistanceTables();
    ReleaseLanguageFiles();
    CloseProgramSettingsFiles();
    ov::SetProgramFolder({});
    ov::SetUserDataFolder({});
    ov::SetDocumentsFolder({});
}

void TSeatingEnv::NewEvent()
{
    // The old event is freed before the new one is built, so the role reset that comes with
    // freeing it is over by then. The pointers are cleared first, so code that runs meanwhile
    // finds no dying event in the main window.
    mainForm_.event = nullptr;
    mainForm_.eventDataSet = nullptr;
    event_.reset();
    event_ = std::make_unique<TEventDataset>(ProgramRoleConfig());
    mainForm_.event = event_.get();
    mainForm_.eventDataSet = event_.get();
    // Freeing an event resets the program's roles: make the test roles again.
    if (!roles_->FindRoleByID(SeatRoleVip)) {
        TOV_Role* root = roles_->FindRoleByID(0);
        if (!root)
            root = roles_->AddRole(0, "Root", 0, true);
        // The roles are added first and then linked downwards, 0 to 300 to 301. The parent and
        // compatibility updates come last so that they see both links.
        roles_->AddRole(SeatRoleVip, "VIP", 0, false);
        roles_->AddRole(GuestRoleVip, "VIPGUEST", 0, false);
        root->AddMemberRole(SeatRoleVip);
        roles_->FindRoleByID(SeatRoleVip)->AddMemberRole(GuestRoleVip);
        roles_->RoleList()->UpdateParentRoles();
        roles_->RoleList()->UpdateCompatRoles();
    }
}

void TSeatingEnv::OpenEvent(const QString& path)
{
    // A copy, so that a shipped event is never opened itself.
    const QString copy = docsDir_.filePath(QFileInfo(path).fileName());
    // QFile::copy does not overwrite, so a copy left by opening a file of the same name earlier
    // has to go first.
    QFile::remove(copy);
    QFile::copy(path, copy);
    // Loading comes before any member changes: if it throws, the current event and the window's
    // pointers stay as they were.
    std::unique_ptr<TEventDataset> opened = LoadEventFile(copy);
    // The old event is kept until the window points at the new one.
    std::unique_ptr<TEventDataset> old = std::move(event_);
    event_ = std::move(opened);
    mainForm_.event = event_.get();
    mainForm_.eventDataSet = event_.get();
    old.reset();
    event_->GuestList()->UpdateGuestLinks();
    // Comes after the link update, so that opening a file leaves the event unmodified whatever
    // that update touched.
    event_->SetModified(false);
}

QList<TOV_Guest*> TSeatingEnv::Guests()
{
    QList<TOV_Guest*> guests;
    event_->GuestList()->GetGuests(guests);
    return guests;
}

TOV_Guest* TSeatingEnv::AddGuest(const QString& first, const QString& last)
{
    TOV_Guest* g = event_->AddNewGuest();
    g->GuestData()->SetField("FIRSTNAME", first);
    g->GuestData()->SetField("SURNAME", last);
    g->UpdateGuestName();
    return g;
}

void TSeatingEnv::SetLinks(TOV_Guest* guest, const char* field, const QList<QPair<TOV_Guest*, int>>& links)
{
    // Replaces the whole field. Preference 0 is spelled out by hand as the key plus ":L0", other
    // values go through FormatLinkEntry, and '|' separates the entries.
    QStringList entries;
    for (const auto& [other, pref] : links)
        entries << (pref == 0 ? other->Key() + ":L0" : FormatLinkEntry(other->Key(), pref));
    guest->GuestData()->SetField(QString::fromLatin1(field), entries.join('|'));
}

void TSeatingEnv::Link(TOV_Guest* guest, TOV_Guest* other, int preference)
{
    const QString entry = preference == 0 ? other->Key() + ":L0" : FormatLinkEntry(other->Key(), preference);
    QString links = guest->GuestData()->GetField("GUESTLINKS");
    // Appends to what is there, without a leading '|' on the first entry. An earlier wish about
    // the same guest is kept, not replaced.
    links = links.isEmpty() ? entry : links + '|' + entry;
    guest->GuestData()->SetField("GUESTLINKS", links);
}

void TSeatingEnv::JoinGroup(TOV_Guest* guest, const QString& groupid)
{
    event_->GroupList()->GetOrCreateGroup(groupid);
    guest->GuestData()->SetField("GROUPID", groupid);
}

TOV_Group* TSeatingEnv::AddRoom(const QString& name) { return event_->RoomList()->AddRoomInternal(name); }

TOV_Table* TSeatingEnv::AddRoundTable(TOV_Group* room, int seats, int x, int y)
{
    TOV_Table* t = TableFactory().CreateRoundTable(seats, 0, "rctable2", true);
    room->AddChild(t);
    t->MoveAbsolute(x, y);
    // Recalculated after the move, so that the centre points belong to the final position.
    room->CalcCenterPoints();
    return t;
}

QList<TOV_Seat*> TSeatingEnv::AddSeatRow(TOV_Group* room, int seats, int x, int y)
{
    QList<TOV_Seat*> row;
    // The step equals the seat width, so neighbours touch: from x = 0, three seats start at 0, 60
    // and 120.
    for (int i = 0; i < seats; ++i)
        row << TOV_Seat::CreateSeat(room, TXYWH{x + i * 60, y, 60, 60}, soTopOfTable, slpOnTop, false);
    room->CalcCenterPoints();
    return row;
}

QList<TOV_Seat*> SeatsOf(TOV_Object* obj)
{
    QList<TOV_Seat*> seats;
    obj->GetSeats(seats);
    return seats;
}

QList<TOV_Guest*> SeatingOf(const QList<TOV_Seat*>& seats)
{
    QList<TOV_Guest*> guests;
    for (TOV_Seat* s : seats)
        guests << s->GetGuest();
    return guests;
}
