/*
 * Searches for the best seating by brute force, as a yardstick for the engine. Each free seat in
 * turn starts a trial that copies the present seating, places the listed guests and their related
 * guests, and scores the result; the highest score is returned. Fill must run before ranks or
 * relations are read, since it builds the index, cells and ranks they use. Seats are addressed by
 * position, and that order decides ties.
 */
#include "seatingoracle.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/seating.h"
#include "foundation/programstate.h"
#include "rooms/guest.h"
#include "rooms/guestlink.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"

#include <QHash>

#include <algorithm>

namespace {

// Within a trial, cand (guest per seat) and testSeat (seat per guest) mirror each other, so a
// placement must update both. Only the probe in BestSeat touches cand alone, and it undoes that.
class PlainSeater {
public:
    // D is sized from the member n, so n must stay declared before D. Each pair is measured once
    // and mirrored; the diagonal stays 0.
    explicit PlainSeater(const QList<TOV_Seat*>& s) : seats(s), n(static_cast<int>(s.size())), D(n * n, 0.f)
    {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j)
                D[i * n + j] = D[j * n + i] = seats[i]->CalcDistance(seats[j]);
    }

    // Sorts the list it is given in place; the Oracle functions pass their own by-value copy, so
    // their caller's order survives.
    TOracleResult Run(QList<TOV_Guest*>& seatguestlist, bool bWithRelations, int maxTrials)
    {
        TOracleResult res;
        res.seats = seats;
        if (n == 0)
            return res;
        if (TOVMainForm* mf = MainForm(); mf && ProgramState()->EventData())
            ProgramState()->EventData()->GuestList()->GetGuests(guests);
        // A null list makes every guest eligible to be brought in as a related guest. Links to
        // guests off the list still count in the ranks either way. The sort below needs these
        // ranks.
        Fill(bWithRelations ? nullptr : &seatguestlist);
        std::stable_sort(seatguestlist.begin(), seatguestlist.end(),
                         [this](TOV_Guest* a, TOV_Guest* b) { return Rank(a).PositiveRank > Rank(b).PositiveRank; });
        for (int start = 0; start < n && res.trials < maxTrials; ++start) {
            // a. the present seating
            testSeat.clear();
            cand.assign(n, nullptr);
            for (int p = 0; p < n; ++p)
                if (TOV_Guest* g = seats[p]->GetGuest()) {
                    cand[p] = g;
                    testSeat[g] = p;
                }
            // b.
            if (cand[start])
                continue;
            // c.
            int cursor = start;
            for (TOV_Guest* g : seatguestlist) {
                // Already placed, either in the present seating or as a related guest of someone
                // earlier in the list.
                if (TestSeat(g) >= 0)
                    continue;
                if (cursor == -1)
                    break;
                int i = cursor;
                do {
                    if (!cand[i] && seats[i]->CanSeatGuest(g))
                        break;
                    i = (i + 1) % n;
                } while (i != cursor);
                if (cand[i])
                    break;
                // After a full circle without an admitting seat, i is back at cursor and this
                // fails. The guest stays unplaced, but its related guests are still tried below.
                if (seats[i]->CanSeatGuest(g)) {
                    cand[i] = g;
                    testSeat[g] = i;
                }
                for (TOV_Guest* r : Related(g)) {
                    if (TestSeat(r) != -1)
                        continue;
                    const int b = BestSeat(r);
                    // One related guest without an acceptable seat ends the chain; weaker
                    // relations after it are not tried for g.
                    if (b < 0)
                        break;
                    cand[b] = r;
                    testSeat[r] = b;
                }
                // Moves on from the old cursor, not from the seat taken: if seat 2 refused g and g
                // took 3, the search goes on at 4, and seat 2 comes up again only after wrapping
                // round.
                cursor = NextFree(cursor);
            }
            // d.
            float score = Evaluate();
            int k = 0;
            for (TOV_Guest* g : guests)
                if (TestSeat(g) >= 0)
                    ++k;
            // Scales by the share of event guests seated: 50 with 3 of 4 seated becomes 37.5.
            score = SeatingTrialScore(score, k, static_cast<int>(guests.size()));
            ++res.trials;
            // e.
            if (!res.haveBest || score > res.bestScore) {
                res.best = cand;
                res.bestScore = score;
                res.haveBest = true;
            }
        }
        return res;
    }

    // The candidate score of a complete candidate, with the relations of
    // the whole event.
    float Score(const std::vector<TOV_Guest*>& candidate)
    {
        if (TOVMainForm* mf = MainForm(); mf && ProgramState()->EventData())
            ProgramState()->EventData()->GuestList()->GetGuests(guests);
        Fill(nullptr);
        // The candidate must hold n entries in the same order as seats.
        cand = candidate;
        testSeat.clear();
        for (int p = 0; p < n; ++p)
            if (cand[p])
                testSeat[cand[p]] = p;
        int k = 0;
        for (TOV_Guest* g : guests)
            if (TestSeat(g) >= 0)
                ++k;
        return SeatingTrialScore(Evaluate(), k, static_cast<int>(guests.size()));
    }

private:
    int TestSeat(TOV_Guest* g) const { return testSeat.value(g, -1); }
    int Index(TOV_Guest* g) const { return index.value(g, -1); }
    // A guest outside the event's list gets an empty record, so it sorts as rank 0.
    TRankRecord Rank(TOV_Guest* g) const
    {
        const int i = Index(g);
        return i < 0 ? TRankRecord{} : rank[i];
    }
    // Row a holds a's own link to b, still encoded; Relation gives the decoded value.
    int Cell(int a, int b) const { return cells[a * G + b]; }
    int Relation(TOV_Guest* a, TOV_Guest* b) const
    {
        const int ia = Index(a);
        const int ib = Index(b);
        return ia < 0 || ib < 0 ? 0 : DecodeRelationCell(Cell(ia, ib));
    }

    void Fill(const QList<TOV_Guest*>* seatguests)
    {
        G = static_cast<int>(guests.size());
        index.clear();
        for (int i = 0; i < G; ++i)
            index[guests[i]] = i;
        seatGuest.assign(G, seatguests == nullptr);
        if (seatguests)
            for (TOV_Guest* g : *seatguests)
                if (Index(g) >= 0)
                    seatGuest[Index(g)] = true;
        cells.assign(G * G, 0);
        for (int a = 0; a < G; ++a) {
            TOV_Guest* g = guests[a];
            const int escorts = g->EscortLinkCount();
            for (int i = 0; i < g->GuestlinkCount() - escorts; ++i)
                if (TOV_GuestLink* l = g->GetLink(i); l && Index(l->LinkedGuest()) >= 0)
                    cells[a * G + Index(l->LinkedGuest())] = l->Preference();
            // Escorts come second, so they overwrite a plain link to the same guest. A preference
            // of 5 is stored as 15: it weighs 15 in ranks but decodes to 5 for scoring.
            for (int j = 0; j < escorts; ++j)
                if (TOV_GuestLink* l = g->GetEscortLinkAt(j); l && Index(l->LinkedGuest()) >= 0)
                    cells[a * G + Index(l->LinkedGuest())] = EscortRelationCell(l->Preference());
        }
        rank.assign(G, TRankRecord{});
        for (int j = 0; j < G; ++j)
            for (int i = 0; i < G; ++i) {
                if (i == j)
                    continue;
                // Both directions count: a mutual plain wish of 5 gives each guest PositiveRank 10
                // and TotalRank 2.
                for (int c : {Cell(j, i), Cell(i, j)}) {
                    if (c > 0) {
                        rank[j].PositiveRank += c;
                        ++rank[j].TotalRank;
                    } else if (c < 0) {
                        rank[j].NegativeRank += c;
                        ++rank[j].TotalRank;
                    }
                }
            }
    }

    QList<TOV_Guest*> Related(TOV_Guest* g) const
    {
        QList<TOV_Guest*> out;
        const int gi = Index(g);
        if (gi < 0 || rank[gi].PositiveRank < 1)
            return out;
        QList<QPair<int, TOV_Guest*>> items;
        // One positive direction is enough, even if the other is negative. The sort key is the sum
        // of encoded cells, so 6 one way and an escort's 15 the other give 21.
        for (int x = 0; x < G; ++x)
            if (x != gi && seatGuest[x] && (Cell(gi, x) >= 1 || Cell(x, gi) >= 1))
                items << qMakePair(Cell(gi, x) + Cell(x, gi), guests[x]);
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& it : items)
            out << it.second;
        return out;
    }

    // Keep the sum in ascending seat order: the tests compare scores bit for bit, and float
    // rounding depends on order.
    float GuestScore(int s) const
    {
        float sum = 0;
        for (int j = 0; j < n; ++j)
            if (j != s && cand[j])
                sum += SeatingPairScore(SeatingDistanceTables(), Relation(cand[s], cand[j]), Relation(cand[j], cand[s]),
                                        D[s * n + j]);
        return sum;
    }

    int BestSeat(TOV_Guest* r)
    {
        // Also a threshold: a seat scoring -100 or less is never chosen, so r can be refused
        // although free seats admit it.
        float best = -100.f;
        int bestPos = -1;
        for (int i = 0; i < n; ++i) {
            if (cand[i] || !seats[i]->CanSeatGuest(r))
                continue;
            cand[i] = r;
            const float s = GuestScore(i);
            // Must be cleared before the next probe, or r would be scored against itself in the
            // earlier seat.
            cand[i] = nullptr;
            if (s > best) {
                best = s;
                bestPos = i;
            }
        }
        return bestPos;
    }

    // Looks after a first, then wraps and tests a itself last; -1 means every seat is taken.
    int NextFree(int a) const
    {
        for (int i = a + 1; i < n; ++i)
            if (!cand[i])
                return i;
        for (int i = 0; i <= a; ++i)
            if (!cand[i])
                return i;
        return -1;
    }

    float Evaluate() const
    {
        TRoleConfig* rc = ProgramRoleConfig();
        std::vector<float> scores(n, 0.f);
        int k = 0;
        for (int q = 0; q < n; ++q) {
            if (!cand[q]) {
                scores[q] = -100.f;
                continue;
            }
            scores[q] = 100.f;
            const int role = seats[q]->ESeatRole();
            if (role > 0 && rc && rc->FindRoleByID(role))
                scores[q] += static_cast<float>(rc->FindRoleByID(role)->CalculateRoleScore(cand[q]));
            ++k;
        }
        float S = 0;
        for (int q = 0; q < n; ++q) {
            if (!cand[q])
                continue;
            scores[q] += GuestScore(q);
            // Dividing by the number of links plus one keeps well-connected guests from
            // dominating: 100 base, 100 role and 50 guest score with 4 links give 250 / 5 = 50.
            const int total = Rank(cand[q]).TotalRank;
            if (total > 0)
                scores[q] /= static_cast<float>(total + 1);
            S += scores[q];
        }
        // A sum of 300 with 3 of 6 seats filled gives 50; with nobody seated the result is 0.
        return SeatingCandidateScore(S, k, n);
    }

    QList<TOV_Seat*> seats;
    int n;
    std::vector<float> D;
    QList<TOV_Guest*> guests;
    int G = 0;
    QHash<TOV_Guest*, int> index;
    std::vector<int> cells;
    std::vector<TRankRecord> rank;
    // By guest index: who may be brought in as a related guest.
    std::vector<bool> seatGuest;
    QHash<TOV_Guest*, int> testSeat;
    std::vector<TOV_Guest*> cand;
};

QList<TOV_Seat*> Collect(TOV_Object* grp, bool bFilterRoleSeats)
{
    QList<TOV_Seat*> seats;
    grp->CalcCenterPoints();
    grp->GetSeats(seats);
    // Keeps only seats with a role of 1 or more.
    if (bFilterRoleSeats)
        seats.removeIf([](TOV_Seat* s) { return s->ESeatRole() < 1; });
    return seats;
}

} // namespace

TOracleResult OracleSeat(TOV_Object* grp, bool bFilterRoleSeats, QList<TOV_Guest*> seatguestlist, bool bWithRelations,
                         int maxTrials)
{
    PlainSeater p(Collect(grp, bFilterRoleSeats));
    return p.Run(seatguestlist, bWithRelations, maxTrials);
}

TOracleResult OracleSeatRooms(const QList<TOV_Group*>& groups, bool bFilterRoleSeats, QList<TOV_Guest*> seatguestlist,
                              bool bWithRelations, int maxTrials)
{
    QList<TOV_Seat*> seats;
    // The order of groups fixes the seat positions, and so the order of starts and ties. All rooms
    // share one search, so relations are scored across rooms too.
    for (TOV_Group* g : groups)
        seats << Collect(g, bFilterRoleSeats);
    PlainSeater p(seats);
    return p.Run(seatguestlist, bWithRelations, maxTrials);
}

float OracleCandidateScore(const QList<TOV_Seat*>& seats, const std::vector<TOV_Guest*>& candidate)
{
    PlainSeater p(seats);
    return p.Score(candidate);
}
