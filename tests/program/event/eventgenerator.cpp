/*
 * Builds two kinds of events in memory without random numbers: names, fields, links and places
 * follow from loop counters and short name tables. Both builders open a build scope, create the
 * guests, write the wishes that need other guests' keys, then make the rooms, assign the seats,
 * fit the rooms and update the guest links. The wedding keeps its guests in one list whose order
 * decides menus, wishes and seating, so inserting a guest shifts these for the guests behind it.
 */
#include "eventgenerator.h"

#include "event/eventdata.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "foundation/ovutils.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/helplines.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/table.h"
#include "rooms/tablefactory.h"

#include <QStringList>

namespace {

// The name tables hold 24 entries each and the cities 8. The code below indexes them with a
// literal % 24 or % 8, so a change of length must be made there too.
const char* const kFirstMale[] = {"Anton",  "Bernd",  "Carl",   "David", "Emil",   "Felix",  "Georg",  "Hans",
                                  "Ingo",   "Jonas",  "Klaus",  "Lukas", "Martin", "Nico",   "Oliver", "Paul",
                                  "Robert", "Stefan", "Thomas", "Uwe",   "Volker", "Walter", "Pieter", "Jürgen"};
const char* const kFirstFemale[] = {"Anna",   "Birgit", "Clara", "Doris", "Elke",  "Frieda", "Greta", "Hanna",
                                    "Ines",   "Julia",  "Karin", "Lena",  "Maria", "Nina",   "Olga",  "Petra",
                                    "Renate", "Sabine", "Tanja", "Ute",   "Vera",  "Élodie", "Zoë",   "Ursula"};
const char* const kSurnames[] = {"Meier",   "Schmidt",  "Becker",  "Wagner",  "Hoffmann", "Koch",
                                 "Richter", "Klein",    "Wolf",    "Neumann", "Schwarz",  "Zimmermann",
                                 "Krüger",  "Hartmann", "Lange",   "Werner",  "Krause",   "Lehmann",
                                 "Köhler",  "van Dam",  "O'Neill", "Brandt",  "Vogel",    "Jung"};
const char* const kCities[] = {"Hamburg", "Köln", "München", "Graz", "Basel", "Utrecht", "Lyon", "Bremen"};

// A room with a table of the factory at (x, y).
TOV_Table* Place(TOV_Group* room, TOV_Table* table, int x, int y)
{
    room->AddChild(table);
    table->MoveAbsolute(x, y);
    return table;
}

QList<TOV_Seat*> SeatsOf(TOV_Object* table)
{
    QList<TOV_Seat*> seats;
    table->GetSeats(seats);
    return seats;
}

TOV_Guest* NewGuest(TEventDataset* ev, const QString& first, const QString& last, const QString& gender)
{
    // The line is comma text, where a blank also separates: "van Dam" must
    // be quoted or it would fill SURNAME with "van" and SYMNAME with "Dam".
    auto* ds = new TGuestDataset(ListToCommaText({first, last}));
    ds->SetField("GENDER", gender);
    TOV_Guest* g = ev->AddNewGuestInGroup2(nullptr, ds);
    return g;
}

// Entries in the field are separated by '|': adding "B:H3" to a field that holds "A:L4" gives
// "A:L4|B:H3".
void Link(TOV_Guest* a, const QString& field, const QString& entry)
{
    const QString old = a->GuestData()->GetField(field);
    a->GuestData()->SetField(field, old.isEmpty() ? entry : old + u'|' + entry);
}

// Both directions are written, since each guest stores only the partner's key. An earlier partner
// of either guest is overwritten here but keeps its own link.
void Couple(TOV_Guest* a, TOV_Guest* b)
{
    a->GuestData()->SetField("ESCORTLINK", b->Key());
    b->GuestData()->SetField("ESCORTLINK", a->Key());
}

// The event is built as a reader fills one: its lists stay silent and
// nothing is marked modified until it is done.
class TBuildScope {
public:
    // The pointer is not owned. It stays valid when the builder returns, because moving the
    // unique_ptr to the caller does not move the event, so the destructor can still end the
    // reading state.
    explicit TBuildScope(TEventDataset* event) : FEvent(event) { FEvent->SetBeingRead(true); }
    ~TBuildScope() { FEvent->SetBeingRead(false); }
    TBuildScope(const TBuildScope&) = delete;
    TBuildScope& operator=(const TBuildScope&) = delete;

private:
    TEventDataset* FEvent;
};

} // namespace

std::unique_ptr<TEventDataset> BuildSampleWedding()
{
    auto ev = std::make_unique<TEventDataset>(ProgramRoleConfig());
    TRoleConfig* rc = ProgramRoleConfig();
    const TBuildScope building(ev.get());

    ev->SetField("EVT_TITLE", "Wedding of Anna & Jonas");
    ev->SetField("EVT_DATE", "2027-06-12");
    ev->SetField("EVT_LOCATION", "Gut Rosenhof <Festsaal>");
    ev->SetField("EVT_FISH_COST", "38.50");
    ev->SetField("EVT_MEAT_COST", "42");
    ev->SetField("EVT_VEGGIE_COST", "34.90");
    ev->SetField("EVT_KIDS_COST", "15");
    ev->SetField("EVT_WINE_COST", "18");
    ev->SetField("EVT_JUICE_COST", "6.5");
    ev->SetField("EVT_DJ_PRICE", "900");
    ev->SetField("EVT_PHO_PRICE", "1450.00");
    ev->EventPlanData()->SetField("PLAN_CEREMONY", "14:00");
    ev->EventPlanData()->SetField("PLAN_DINNER", "18:30");
    ev->EventPlanData()->SetField("PLAN_NOTES", "Speeches after the main course\nCake at 22:00");
    ev->EventBudgetData()->SetField("BUDGET_TOTAL", "25000");
    ev->EventBudgetData()->SetField("BUDGET_FLOWERS", "1200.50");

    // A role of the event's own under the witnesses, with a coloured image.
    TOV_Role* maids = nullptr;
    // Without a role configuration, or if the new role is not made, maids stays null and the
    // bridesmaids below fall back to role 3.
    if (rc) {
        // Image 300 is added before the role refers to it; the bridesmaids' IMAGE field uses the
        // same number.
        rc->AddRoleImage(300, "Lilac", ritColor, "#C080E0", "circle");
        maids = rc->AddNewRole(rc->FindRoleByID(3));
        if (maids) {
            maids->SetRoleName("Bridesmaids");
            maids->SetRoleInfo("Help the bride & keep the rings");
            maids->SetImage(300);
        }
    }

    // The couple, parents, witnesses and families.
    TOV_Guest* bride = NewGuest(ev.get(), "Anna", "Meier", "FEMALE");
    TOV_Guest* groom = NewGuest(ev.get(), "Jonas", "Schmidt", "MALE");
    bride->GuestData()->SetField("EVENTROLE", "11");
    groom->GuestData()->SetField("EVENTROLE", "12");
    Couple(bride, groom);

    // The order matters: the bride is 0 and the groom 1, and the passes below pick guests by their
    // position. The finished list has 115 guests.
    QList<TOV_Guest*> all{bride, groom};
    // Counts couples and children across the calls of family, so that first names carry on from
    // one family to the next instead of starting over.
    int n = 0;
    // Creates the couples, then the children, then gives the members their common fields and
    // appends them to the full list. The returned list starts with the first couple's husband,
    // which the bride's and groom's links below rely on.
    auto family = [&](const QString& groupid, const QString& groupname, const QString& surname, int couples,
                      int children, int role) {
        QList<TOV_Guest*> members;
        for (int c = 0; c < couples; ++c) {
            TOV_Guest* m = NewGuest(ev.get(), kFirstMale[n % 24], surname, "MALE");
            TOV_Guest* f = NewGuest(ev.get(), kFirstFemale[n % 24], surname, "FEMALE");
            ++n;
            Couple(m, f);
            members << m << f;
        }
        for (int c = 0; c < children; ++c) {
            // The offset of 7 moves children away from the names their mothers just took: in a
            // family starting at n = 2 with two couples, the mothers use entries 2 and 3 and the
            // first child entry 11.
            TOV_Guest* k = NewGuest(ev.get(), kFirstFemale[(n + 7) % 24], surname, "FEMALE");
            k->GuestData()->SetField("EVENTROLE", "7");
            k->GuestData()->SetField("MENUE", "KIDS");
            k->GuestData()->SetField("DRINK", "JUICE");
            ++n;
            members << k;
        }
        for (TOV_Guest* g : members) {
            g->GuestData()->SetField("GROUPID", groupid);
            // n no longer changes in this loop, so a whole family shares one city. After the first
            // family n is 1, which gives entry 1.
            g->GuestData()->SetField("CITY", kCities[n % 8]);
            // Children already have role 7 and keep it; the family's role goes only to members
            // without one.
            if (role > 0 && g->GuestData()->GetField("EVENTROLE").isEmpty())
                g->GuestData()->SetField("EVENTROLE", QString::number(role));
        }
        // Nothing here creates the group directly. It is looked up after the members have their
        // GROUPID, and is named only if it is found.
        if (TOV_GuestGroup* grp = ev->GroupList()->GetGroupById(groupid)) {
            grp->GroupData()->SetField("GROUPNAME", groupname);
            grp->GroupData()->SetField("GROUPINFO", "Family of " + surname);
        }
        all << members;
        return members;
    };
    const QList<TOV_Guest*> brideParents = family("FAM_MEIER", "Family Meier", "Meier", 1, 0, 21);
    const QList<TOV_Guest*> groomParents = family("FAM_SCHMIDT", "Family Schmidt", "Schmidt", 1, 0, 21);
    family("FAM_MEIER2", "Meier siblings", "Meier", 2, 3, 22);
    family("FAM_SCHMIDT2", "Schmidt siblings", "Schmidt", 2, 2, 22);
    family("FAM_GRAND", "Grandparents", "Becker", 2, 0, 23);
    family("FAM_KOCH", "Family Koch", "Koch", 2, 4, 2);
    family("FAM_WOLF", "Family Wolf & Co.", "Wolf", 3, 2, 2);
    family("FAM_VANDAM", "Family van Dam", "van Dam", 2, 2, 2);

    // Witnesses, friends, colleagues, staff.
    TOV_Guest* bestMan = NewGuest(ev.get(), "Lukas", "Hartmann", "MALE");
    bestMan->GuestData()->SetField("EVENTROLE", "31");
    all << bestMan;
    for (int i = 0; i < 3; ++i) {
        TOV_Guest* m = NewGuest(ev.get(), kFirstFemale[(i * 5 + 3) % 24], kSurnames[(i + 14) % 24], "FEMALE");
        m->GuestData()->SetField("EVENTROLE", maids ? QString::number(maids->RoleID()) : "3");
        m->GuestData()->SetField("IMAGE", "300");
        m->GuestData()->SetField("OWN_IMAGE", "1");
        all << m;
    }
    // The steps 7 and 5 share no factor with 24, so a pair of names first repeats after 24
    // friends: friend 24 is named like friend 0 but has another address and group.
    for (int i = 0; i < 36; ++i) {
        const char* const* firstNames = i % 2 ? kFirstFemale : kFirstMale;
        TOV_Guest* f = NewGuest(ev.get(), firstNames[(i * 7) % 24], kSurnames[(i * 5) % 24], i % 2 ? "FEMALE" : "MALE");
        f->GuestData()->SetField("EVENTROLE", "4");
        f->GuestData()->SetField("GROUPID", i < 18 ? "FRIENDS_UNI" : "FRIENDS_CLUB");
        f->GuestData()->SetField("EMAIL", QString("friend%1@example.org").arg(i));
        // The friend is not in the list yet, so the last entry is the one before: friends 0 and 1
        // become a couple, then 4 and 5, and so on. Appending first would couple a guest with
        // itself.
        if (i % 4 == 1)
            Couple(all.last(), f);
        all << f;
    }
    if (TOV_GuestGroup* g = ev->GroupList()->GetGroupById("FRIENDS_UNI"))
        g->GroupData()->SetField("GROUPNAME", "Friends from university");
    for (int i = 0; i < 20; ++i) {
        // Here even numbers are women and odd ones men, the reverse of the friends loop.
        const char* const* firstNames = i % 2 ? kFirstMale : kFirstFemale;
        TOV_Guest* c = NewGuest(ev.get(), firstNames[(i * 11) % 24], kSurnames[(i * 7 + 3) % 24],
                                i % 2 ? "MALE" : "FEMALE");
        c->GuestData()->SetField("EVENTROLE", "5");
        c->GuestData()->SetField("GROUPID", "WORK");
        c->GuestData()->SetField("PHONE", QString("+49 40 555 %1").arg(100 + i));
        all << c;
    }
    for (int i = 0; i < 4; ++i) {
        TOV_Guest* s = NewGuest(ev.get(), kFirstMale[(i * 3 + 1) % 24], kSurnames[(i * 9 + 5) % 24], "MALE");
        s->GuestData()->SetField("EVENTROLE", i < 2 ? "62" : "61");
        s->GuestData()->SetField("INVITED", "0");
        all << s;
    }
    // Guests not yet placed, one of them cancelled.
    for (int i = 0; i < 6; ++i) {
        TOV_Guest* l = NewGuest(ev.get(), kFirstFemale[(i * 13 + 2) % 24], kSurnames[(i * 3 + 11) % 24], "FEMALE");
        // The first is cancelled and the next three confirmed. The last two get no answer here,
        // but the pass below still confirms by position: index 113 is confirmed, 114 is not.
        if (i == 0)
            l->GuestData()->SetField("CANCELLED", "1");
        else if (i < 4)
            l->GuestData()->SetField("CONFIRMED", "1");
        all << l;
    }

    // Menus, drinks, answers and wishes.
    for (int i = 0; i < all.size(); ++i) {
        TOV_Guest* g = all[i];
        TGenericDataSet* ds = g->GuestData();
        if (ds->GetField("MENUE").isEmpty())
            ds->SetField("MENUE", i % 3 == 0 ? "FISH" : i % 3 == 1 ? "MEAT" : "VEGGIE");
        if (ds->GetField("DRINK").isEmpty())
            ds->SetField("DRINK", i % 4 == 0 ? "JUICE" : "WINE");
        if (i % 5 != 4 && ds->GetField("CANCELLED").isEmpty())
            ds->SetField("CONFIRMED", "1");
        // The first four guests get no wishes from this pass. The two rules can meet: guest 77 is
        // divisible by 7 and by 11, so it links to guest 1 with L4 and to guest 41 with H3.
        if (i > 3 && i % 7 == 0)
            Link(g, "GUESTLINKS", all[(i * 3) % all.size()]->Key() + ":L4");
        if (i > 3 && i % 11 == 0)
            Link(g, "GUESTLINKS", all[(i * 5 + 1) % all.size()]->Key() + ":H3");
    }
    Link(bride, "GUESTLINKS", brideParents[0]->Key() + ":L6");
    Link(groom, "GUESTLINKS", groomParents[0]->Key() + ":L6");
    Link(bestMan, "GUESTLINKS", groom->Key() + ":L5");

    // Rooms: the banquet hall with the head table and round tables, and the
    // garden with long tables and a row of seats.
    TOV_Group* hall = ev->RoomList()->AddRoomInternal("Banquet hall & terrace");
    TOV_Table* head = Place(hall, TableFactory().CreateRectTable(1, 4, 0, 4, 0, 0, "rctable2", 0, 0, false), 600, 60);
    head->SetEName("Head table");
    QList<TOV_Table*> rounds;
    // A grid of three by three with a step of 420: table 4 is in column 1 and row 1, at (540,
    // 740).
    for (int t = 0; t < 9; ++t)
        rounds << Place(hall, TableFactory().CreateRoundTable(10, 0, "rctable2", true), 120 + (t % 3) * 420,
                        320 + (t / 3) * 420);
    hall->AddHelpLine(hlHorz, 300);
    hall->AddHelpLine(hlVert, 1400);
    hall->AddPrintArea("Whole hall", TXYWH{0, 0, 1500, 1600});

    TOV_Group* garden = ev->RoomList()->AddRoomInternal("Garden");
    QList<TOV_Table*> longTables;
    for (int t = 0; t < 2; ++t)
        longTables << Place(garden, TableFactory().CreateRectTable(1, 5, 0, 5, 0, 5, "rctable2", 0, 0, false), 100,
                            100 + t * 300);
    TOV_Table* row = Place(garden, TableFactory().CreateSeatRow(6, 1, 0, 0, "rctable2", 0, 0, false), 100, 700);
    row->SetEName("Musicians");

    // The head table: bride, groom, best man, one bridesmaid; seat roles
    // on the couple's seats.
    QList<TOV_Seat*> headSeats = SeatsOf(head);
    // The indexes below need at least three seats. With fewer than four the head table stays empty
    // and its seat roles unset.
    if (headSeats.size() >= 4) {
        // The seat roles 11 and 12 match the EVENTROLE values given to the bride and groom above.
        headSeats[1]->SetSeatRoleRaw(11);
        headSeats[2]->SetSeatRoleRaw(12);
        headSeats[0]->SetGuest(bestMan);
        headSeats[1]->SetGuest(bride);
        headSeats[2]->SetGuest(groom);
    }
    // Families and friends at the round tables, colleagues in the garden.
    int next = 2;
    // Puts the next suitable guest on the seat, or leaves it empty when the list has run out.
    auto seatNext = [&](TOV_Seat* seat) {
        while (next < all.size()) {
            TOV_Guest* g = all[next++];
            // The best man is named explicitly because he has no seat yet if the head table was
            // too small.
            if (g->Seat() || g->GuestState() == csCancelled || g == bestMan)
                continue;
            const QString role = g->GuestData()->GetField("EVENTROLE");
            // Role 5 sits in the garden and roles 61 and 62 in the row of seats, both filled
            // below.
            if (role == "5" || role == "61" || role == "62")
                continue;
            seat->SetGuest(g);
            return;
        }
    };
    // Filling table by table in list order keeps families and friends next to each other.
    for (TOV_Table* t : rounds)
        for (TOV_Seat* s : SeatsOf(t))
            seatNext(s);
    QList<TOV_Seat*> gardenSeats;
    for (TOV_Table* t : longTables)
        gardenSeats << SeatsOf(t);
    // Counts used seats, not guests; when the seats run out, the remaining guests of role 5 stay
    // unseated.
    int gs = 0;
    for (TOV_Guest* g : all)
        if (g->GuestData()->GetField("EVENTROLE") == "5" && gs < gardenSeats.size())
            gardenSeats[gs++]->SetGuest(g);
    QList<TOV_Seat*> rowSeats = SeatsOf(row);
    for (TOV_Seat* s : rowSeats)
        s->SetSeatRoleRaw(6);
    int rs = 0;
    for (TOV_Guest* g : all)
        if ((g->GuestData()->GetField("EVENTROLE") == "62" || g->GuestData()->GetField("EVENTROLE") == "61") &&
            rs < rowSeats.size())
            rowSeats[rs++]->SetGuest(g);

    // Seats are one seat wide and deep, so that they show and can be hit.
    for (TOV_Group* r : {hall, garden}) {
        QList<TOV_Seat*> seats;
        r->GetSeats(seats);
        // Only seats without any size are changed, and they keep their top left corner. This comes
        // before FitSize so that the rooms are fitted to the final seats.
        for (TOV_Seat* s : seats)
            if (s->EWidth() == 0 && s->EHeight() == 0)
                s->SetERect({s->ELeft(), s->ETop(), RoomUnitsPerSeat, RoomUnitsPerSeat});
    }
    hall->FitSize();
    garden->FitSize();
    TOV_Report* report = ev->ReportList()->AddReportInternal("guestlist.ovx", "Guest list by table");
    report->FReportData()->SetField("SORTING", "TABLE");
    // Comes last, after the escort and wish fields have been written as plain text keys.
    ev->GuestList()->UpdateGuestLinks();
    return ev;
}

// The guest number decides everything: number / seatsPerTable gives the surname and the group, and
// seats are filled in the same order, so a group sits together when each table yields
// seatsPerTable seats.
std::unique_ptr<TEventDataset> GenerateLargeEvent(int tables, int seatsPerTable)
{
    auto ev = std::make_unique<TEventDataset>(ProgramRoleConfig());
    const TBuildScope building(ev.get());
    ev->SetField("EVT_NAME", QString("Gala with %1 tables").arg(tables));
    ev->SetField("EVT_MEAT_COST", "40");
    const int count = tables * seatsPerTable;
    QList<TOV_Guest*> guests;
    guests.reserve(count);
    for (int i = 0; i < count; ++i) {
        const bool male = i % 2 == 0;
        // With 10 seats per table, guest 25 is odd, so she takes female name 25 / 2 = 12, surname
        // 25 / 10 = 2 and the number 25 / 24 = 1: "Maria", "Becker 1".
        auto* ds = new TGuestDataset(
            ListToCommaText({QString::fromUtf8(male ? kFirstMale[i % 24] : kFirstFemale[(i / 2) % 24]),
                             QString::fromUtf8(kSurnames[(i / seatsPerTable) % 24]) + u' ' + QString::number(i / 24)}));
        ds->SetField("GENDER", male ? "MALE" : "FEMALE");
        ds->SetField("CITY", kCities[i % 8]);
        ds->SetField("EMAIL", QString("guest%1@example.org").arg(i));
        ds->SetField("MENUE", "MEAT");
        guests << ev->AddNewGuestInGroup2(nullptr, ds);
        if (i % 3 != 0)
            guests.last()->GuestData()->SetField("CONFIRMED", "1");
    }
    // A second pass, because the links need the keys of guests that come later: guest 0 refers to
    // guests 1, 2 and 37.
    for (int i = 0; i < count; ++i) {
        TOV_Guest* g = guests[i];
        TGenericDataSet* ds = g->GuestData();
        // The table number is padded to four digits, so table 3 gives "T0003".
        ds->SetField("GROUPID", QString("T%1").arg(i / seatsPerTable, 4, 10, QLatin1Char('0')));
        // i ^ 1 pairs 0 with 1, 2 with 3 and so on. With an odd count the last guest has no
        // partner and gets its own key. An odd seatsPerTable splits some couples over two tables.
        ds->SetField("ESCORTLINK", guests[(i ^ 1) < count ? (i ^ 1) : i]->Key());
        // The modulo wraps at the end: of 100 guests, guest 99 links to guests 1 and 36.
        ds->SetField("GUESTLINKS", guests[(i + 2) % count]->Key() + ":L4|" + guests[(i + 37) % count]->Key() + ":H3");
    }
    TOV_Group* room = ev->RoomList()->AddRoomInternal("Ballroom");
    const int perRow = 25;
    int gi = 0;
    for (int t = 0; t < tables; ++t) {
        TOV_Table* table = TableFactory().CreateRoundTable(seatsPerTable, 0, "rctable2", true);
        room->AddChild(table);
        // Table 27 stands in column 2 of row 1, at (640, 320).
        table->MoveAbsolute((t % perRow) * 320, (t / perRow) * 320);
        QList<TOV_Seat*> seats;
        table->GetSeats(seats);
        for (TOV_Seat* s : seats)
            if (gi < count)
                s->SetGuest(guests[gi++]);
    }
    room->FitSize();
    ev->GuestList()->UpdateGuestLinks();
    // Clears the modified mark after the last change, so the caller gets the event as unmodified.
    ev->SetModified(false);
    return ev;
}
