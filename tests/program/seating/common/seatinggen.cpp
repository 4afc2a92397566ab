/*
 * Fills an event with random guests, links and tables from a specification and returns what was
 * made. Guests come first, because links, special roles and seating pick from them, and tables
 * come before the guests who sit already. The draws come from one generator started with the given
 * seed, so adding or moving a draw changes what follows it for the same seed.
 */
#include "seatinggen.h"

#include "rooms/guestlink.h"

#include <QMap>

#include <algorithm>
#include <cmath>

TSeatingInstance GenerateSeatingInstance(TSeatingEnv& env, const TSeatingInstanceSpec& spec)
{
    TSeatingRandom rnd(spec.seed);
    TSeatingInstance inst;

    // ---- Guests in households
    QList<QList<TOV_Guest*>> households;
    int made = 0;
    int family = 0;
    while (made < spec.guests) {
        const int roll = rnd.Below(100);
        // Of 100 rolls, 40 give a couple, 20 a family of three to five and 40 a single guest.
        int size = roll < 40 ? 2 : roll < 60 ? 3 + rnd.Below(3) : 1;
        // The last household is cut to fit: with 8 of 10 guests made, a family of five becomes
        // two, and is linked as a couple below.
        size = std::min(size, spec.guests - made);
        QList<TOV_Guest*> h;
        for (int i = 0; i < size; ++i) {
            TOV_Guest* g = env.AddGuest(QStringLiteral("First%1").arg(made), QStringLiteral("Last%1").arg(made));
            h << g;
            inst.guests << g;
            ++made;
        }
        households << h;
    }

    // ---- Links, collected per guest and field, then written once
    QMap<TOV_Guest*, QStringList> guestLinks;
    QMap<TOV_Guest*, QStringList> escortLinks;
    QMap<TOV_Guest*, QString> escort;
    auto entry = [](TOV_Guest* other, int pref) {
        return pref == 0 ? other->Key() + ":L0" : FormatLinkEntry(other->Key(), pref);
    };
    for (const QList<TOV_Guest*>& h : households) {
        if (h.size() == 2) {
            // The two directions differ: the first partner's preference is 6 or 5, the second's is
            // 5.
            escort[h[0]] = entry(h[1], rnd.Chance(50) ? 6 : 5);
            escort[h[1]] = entry(h[0], 5);
            if (rnd.Chance(20))
                escortLinks[h[0]] << entry(h[1], 0);
        } else if (h.size() > 2) {
            const QString gid = QStringLiteral("FAM%1").arg(++family);
            for (TOV_Guest* g : h) {
                env.JoinGroup(g, gid);
                // Each member links to each other member with 3 or 4, drawn per direction; a
                // family of four gets 12 entries.
                for (TOV_Guest* o : h)
                    if (o != g)
                        guestLinks[g] << entry(o, 3 + rnd.Below(2));
            }
        }
    }
    const int n = static_cast<int>(inst.guests.size());
    for (TOV_Guest* g : inst.guests) {
        // With a single guest the search for another one below would never end.
        if (n < 2)
            break;
        auto other = [&] {
            TOV_Guest* o = g;
            while (o == g)
                o = inst.guests[rnd.Below(n)];
            return o;
        };
        if (rnd.Chance(60)) {
            TOV_Guest* f = other();
            // The wish is 1 to 3, and in 40 of 100 cases the other guest returns it with the same
            // value.
            const int p = 1 + rnd.Below(3);
            guestLinks[g] << entry(f, p);
            if (rnd.Chance(40))
                guestLinks[f] << entry(g, p);
        }
        // A dislike from -3 to -6. These extra draws may hit a guest already linked, and then both
        // entries stay and count.
        if (rnd.Chance(10))
            guestLinks[g] << entry(other(), -(3 + rnd.Below(4)));
        if (rnd.Chance(5))
            guestLinks[g] << entry(other(), 0);
        if (rnd.Chance(3))
            guestLinks[g] << entry(other(), 6);
    }
    // Nothing is drawn while writing, so the map's order by pointer has no effect on the random
    // sequence.
    for (auto it = guestLinks.begin(); it != guestLinks.end(); ++it) {
        it.key()->GuestData()->SetField("GUESTLINKS", it.value().join('|'));
        inst.linkCount += static_cast<int>(it.value().size());
    }
    for (auto it = escortLinks.begin(); it != escortLinks.end(); ++it) {
        it.key()->GuestData()->SetField("ESCORTLINKS", it.value().join('|'));
        inst.linkCount += static_cast<int>(it.value().size());
    }
    for (auto it = escort.begin(); it != escort.end(); ++it) {
        it.key()->GuestData()->SetField("ESCORTLINK", it.value());
        ++inst.linkCount;
    }
    // The same guest can be drawn twice, so the number asked for is an upper limit.
    for (int i = 0; i < std::min(spec.vipGuests, n); ++i)
        inst.guests[rnd.Below(n)]->SetERole(GuestRoleVip);

    // ---- Rooms of round tables
    const int rooms = std::max(1, spec.rooms);
    // Rounds up per room: 50 guests with 10 percent spare need 55 seats, which makes 28 in each of
    // two rooms.
    const int perRoom = (spec.guests * (100 + spec.spareSeatsPercent) / 100 + rooms - 1) / rooms;
    for (int r = 0; r < rooms; ++r) {
        TOV_Group* room = env.AddRoom(QStringLiteral("Room %1").arg(r + 1));
        inst.rooms << room;
        QList<int> sizes;
        int seats = 0;
        // Whole tables are added until the room has enough, so the last one may overshoot: with
        // tables of 8, a need of 28 ends at 32.
        while (seats < perRoom) {
            const int s = spec.minTableSeats + rnd.Below(spec.maxTableSeats - spec.minTableSeats + 1);
            sizes << s;
            seats += s;
        }
        // A nearly square grid: five tables take three columns, and the fifth stands at column 1,
        // row 1, so at (480, 480).
        const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(sizes.size())))));
        for (int t = 0; t < sizes.size(); ++t) {
            TOV_Table* table = env.AddRoundTable(room, sizes[t], 60 + (t % cols) * 420, 60 + (t / cols) * 420);
            if (r == 0 && t == 0) {
                QList<TOV_Seat*> ts = SeatsOf(table);
                for (int k = 0; k < std::min<int>(spec.roleSeats, ts.size()); ++k)
                    ts[k]->SetESeatRole(SeatRoleVip);
            }
        }
        inst.seatCount += seats;
        inst.tableCount += static_cast<int>(sizes.size());
    }

    // ---- Guests who sit already
    QList<TOV_Seat*> first = SeatsOf(inst.rooms[0]);
    // Each round is one try without a repeat, so fewer guests may end up seated. Without guests
    // the room has no seats, and the loop draws nothing.
    for (int i = 0; i < spec.preseated && !first.isEmpty(); ++i) {
        TOV_Guest* g = inst.guests[rnd.Below(n)];
        TOV_Seat* s = first[rnd.Below(static_cast<int>(first.size()))];
        // Seats with a role are left empty here.
        if (g->IsSeated() || s->IsOccupied() || s->ESeatRole() > 0)
            continue;
        s->SetGuest(g);
    }
    if (spec.seatedElsewhere > 0) {
        // This room is kept apart from the list of rooms and from the seat count. A seat stays
        // empty if its drawn guest already sits somewhere.
        inst.elsewhere = env.AddRoom(QStringLiteral("Elsewhere"));
        QList<TOV_Seat*> row = env.AddSeatRow(inst.elsewhere, spec.seatedElsewhere, 0, 0);
        for (TOV_Seat* s : row) {
            TOV_Guest* g = inst.guests[rnd.Below(n)];
            if (!g->IsSeated())
                s->SetGuest(g);
        }
    }
    return inst;
}
