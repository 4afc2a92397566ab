#pragma once
// What seating tests and the seating benchmark run in: private folders (the
// shipped table tiles copied once), a fake main window holding a real event
// and a real role configuration, a scripted prompt service, the event
// services and the score tables installed, and helpers that add guests,
// links, rooms and round tables.
//
// Roles: 0 "Root" over 300 "VIP" over 301 "VIPGUEST": a seat of role 300
// admits guests of role 301 (and 300).

#include "event/eventdata.h"
#include "event/role.h"
#include "event/seating.h"
#include "platform/prompts.h"
#include "rooms/guest.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/table.h"
#include "support/program/fakemainform.h"
#include "support/prompts/scriptedprompts.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

inline constexpr int SeatRoleVip = 300;
inline constexpr int GuestRoleVip = 301;

class TSeatingEnv {
public:
    TSeatingEnv();
    ~TSeatingEnv();
    TSeatingEnv(const TSeatingEnv&) = delete;
    TSeatingEnv& operator=(const TSeatingEnv&) = delete;

    TEventDataset& Event() { return *event_; }
    TRoleConfig& Roles() { return *roles_; }
    TFakeMainForm& MainWindow() { return mainForm_; }
    ov::ScriptedPromptService& Prompts() { return prompts_; }

    // Every guest of the event in list order.
    QList<TOV_Guest*> Guests();
    // A guest of the event with these names.
    TOV_Guest* AddGuest(const QString& first, const QString& last);
    // Sets a link field ("GUESTLINKS", "ESCORTLINKS", "ESCORTLINK") from
    // (partner, preference) pairs.
    void SetLinks(TOV_Guest* guest, const char* field, const QList<QPair<TOV_Guest*, int>>& links);
    // One wish of guest about other.
    void Link(TOV_Guest* guest, TOV_Guest* other, int preference);
    void JoinGroup(TOV_Guest* guest, const QString& groupid);

    TOV_Group* AddRoom(const QString& name);
    // A round table of `seats` chairs with its top-left corner at (x, y).
    TOV_Table* AddRoundTable(TOV_Group* room, int seats, int x, int y);
    // A straight row of `seats` square seats 60 units apart under a plain
    // table-less parent at (x, y): distances 1, 2, 3 ... seat widths.
    QList<TOV_Seat*> AddSeatRow(TOV_Group* room, int seats, int x, int y);

    // Frees the event and makes a fresh one (rooms, guests, groups).
    void NewEvent();
    // Opens a copy of an event file as the shell does (the file's roles
    // become the program's); throws what the reader throws.
    void OpenEvent(const QString& path);

private:
    QTemporaryDir userDir_;
    QTemporaryDir docsDir_;
    TFakeMainForm mainForm_;
    ov::ScriptedPromptService prompts_;
    std::unique_ptr<TRoleConfig> roles_;
    std::unique_ptr<TEventDataset> event_;
};

// The seats of a room object in tree order.
QList<TOV_Seat*> SeatsOf(TOV_Object* obj);
// Who sits on each seat.
QList<TOV_Guest*> SeatingOf(const QList<TOV_Seat*>& seats);
