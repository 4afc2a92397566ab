/*
 * Finds the best seating by trying them all with backtracking. The constructor numbers the people
 * and puts ranks, relations, role scores, admissions and distances into flat arrays, so that the
 * search needs no more calls into guests or seats. Visit walks the seats in order and keeps a
 * running sum up to date through Add, and Run turns the best occupancy back into guests. A search
 * object carries its counters and best result along, so it serves one run.
 */
#include "seatingexhaustive.h"

#include "foundation/programstate.h"
#include "seatingoracle.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/seating.h"
#include "rooms/guest.h"
#include "rooms/seat.h"

#include <QHash>

namespace {

// Depth-first over the seats in order; scores summed in double along the
// way (the best assignment is scored again in the engine's arithmetic).
class Search {
public:
    Search(const QList<TOV_Seat*>& seats, const QList<TOV_Guest*>& candidates) : seats_(seats), n_(seats.size())
    {
        // The whole event is loaded, not just the candidates: its size is the divisor in the
        // objective, and the relation matrix is filled from it.
        QList<TOV_Guest*> all;
        if (TOVMainForm* mf = MainForm(); mf && ProgramState()->EventData())
            ProgramState()->EventData()->GuestList()->GetGuests(all);
        N_ = static_cast<int>(all.size());
        rel_.FillFromList(all, nullptr);
        TRoleConfig* rc = ProgramRoleConfig();

        // People: those already sitting here (fixed), then the candidates.
        occ_.assign(n_, -1);
        // Gives a guest the same index each time, so a candidate listed twice is one person.
        auto person = [&](TOV_Guest* g) {
            const int i = index_.value(g, -1);
            if (i >= 0)
                return i;
            index_.insert(g, static_cast<int>(people_.size()));
            people_.push_back(g);
            return static_cast<int>(people_.size()) - 1;
        };
        for (int q = 0; q < n_; ++q)
            if (TOV_Guest* g = seats_[q]->GetGuest())
                occ_[q] = person(g);
        const int fixedCount = static_cast<int>(people_.size());
        for (TOV_Guest* g : candidates)
            person(g);
        const int P = static_cast<int>(people_.size());
        // Only people numbered after the seated ones may be placed. With two guests seated and
        // three candidates, one of them already seated, there are four people and the free ones
        // are 2 and 3.
        for (int p = fixedCount; p < P; ++p)
            free_.push_back(p);
        pos_.assign(P, -1);
        inv_.resize(P);
        // A higher rank number weighs less: rank 0 gives 1, rank 3 gives 0.25. The + 1 avoids
        // dividing by zero.
        for (int p = 0; p < P; ++p)
            inv_[p] = 1.0 / (rel_.GetGuestRank(people_[p]).TotalRank + 1);
        // Relations are directed, so both (a, b) and (b, a) are stored; the diagonal stays 0.
        relOut_.assign(P * P, 0);
        for (int a = 0; a < P; ++a)
            for (int b = 0; b < P; ++b)
                if (a != b)
                    relOut_[a * P + b] = rel_.GetRelation(people_[a], people_[b]);
        base_.assign(P * n_, 0.0);
        admit_.assign(P * n_, 0);
        for (int p = 0; p < P; ++p)
            for (int q = 0; q < n_; ++q) {
                // The role score counts only on a seat whose role the configuration knows; other
                // seats give the plain 100 times the guest's weight.
                int role = 0;
                const int sr = seats_[q]->ESeatRole();
                if (sr > 0 && rc && rc->FindRoleByID(sr))
                    role = rc->FindRoleByID(sr)->CalculateRoleScore(people_[p]);
                base_[p * n_ + q] = (100.0 + role) * inv_[p];
                admit_[p * n_ + q] = seats_[q]->CanSeatGuest(people_[p]) ? 1 : 0;
            }
        P_ = P;
        dist_.assign(n_ * n_, 0.f);
        for (int i = 0; i < n_; ++i)
            for (int j = 0; j < i; ++j)
                dist_[i * n_ + j] = dist_[j * n_ + i] = seats_[i]->CalcDistance(seats_[j]);
        for (int q = 0; q < n_; ++q)
            if (occ_[q] >= 0) {
                S_ += Add(occ_[q], q);
                ++placedEvent_;
            }
        result_.best.assign(n_, nullptr);
    }

    TExhaustiveResult Run()
    {
        Visit(0);
        for (int q = 0; q < n_; ++q)
            result_.best[q] = bestOcc_.empty() || bestOcc_[q] < 0 ? nullptr : people_[bestOcc_[q]];
        result_.bestScore = OracleCandidateScore(seats_, result_.best);
        return result_;
    }

private:
    // The contribution of p on q to S, with everyone placed so far.
    double Add(int p, int q)
    {
        double c = base_[p * n_ + q];
        // Guests fixed on later seats are in occ_ from the start, so a candidate placed before
        // them is scored against them too. A pair without a relation in either direction adds
        // nothing.
        for (int j = 0; j < n_; ++j) {
            const int h = occ_[j];
            if (h < 0 || h == p || j == q)
                continue;
            const int r1 = relOut_[p * P_ + h];
            const int r2 = relOut_[h * P_ + p];
            if (r1 == 0 && r2 == 0)
                continue;
            c += SeatingPairScore(SeatingDistanceTables(), r1, r2, dist_[q * n_ + j]) * (inv_[p] + inv_[h]);
        }
        // Marks the guest as placed; Visit reads this to keep a guest off a second seat and clears
        // it when backtracking.
        pos_[p] = q;
        return c;
    }

    void Visit(int q)
    {
        if (q == n_) {
            ++result_.assignments;
            // The share of the event's guests who are placed, times the sum per seat. With 2 of 4
            // guests placed, a sum of 300 and 3 seats, this is 0.5 * 300 / 3 = 50.
            const double obj = N_ > 0 ? (static_cast<double>(placedEvent_) / N_) * S_ / n_ : S_ / n_;
            // The first complete assignment is taken whatever its score, even a negative one.
            // After that only a strictly better one wins, so a tie keeps the earlier find.
            if (bestOcc_.empty() || obj > bestObj_) {
                bestObj_ = obj;
                bestOcc_ = occ_;
            }
            return;
        }
        if (occ_[q] >= 0) {
            Visit(q + 1);
            return;
        }
        // Empty is a choice of its own: two free seats and two guests admitted to both give 1 + 4
        // + 2 = 7 assignments.
        Visit(q + 1); // the seat stays free
        for (int p : free_) {
            if (pos_[p] >= 0 || !admit_[p * n_ + q])
                continue;
            const double c = Add(p, q);
            occ_[q] = p;
            S_ += c;
            ++placedEvent_;
            Visit(q + 1);
            // Everything set for this guest is undone before the next one is tried; a leftover
            // pos_ entry would bar the guest from the remaining branches.
            --placedEvent_;
            S_ -= c;
            occ_[q] = -1;
            pos_[p] = -1;
        }
    }

    QList<TOV_Seat*> seats_;
    int n_;
    int N_ = 0;
    int P_ = 0;
    TRelMatrix rel_;
    std::vector<TOV_Guest*> people_;
    QHash<TOV_Guest*, int> index_;
    std::vector<int> free_;
    std::vector<int> occ_;
    std::vector<int> pos_;
    std::vector<double> inv_;
    std::vector<int> relOut_;
    std::vector<double> base_;
    std::vector<float> dist_;
    std::vector<char> admit_;
    double S_ = 0;
    int placedEvent_ = 0;
    double bestObj_ = 0;
    std::vector<int> bestOcc_;
    TExhaustiveResult result_;
};

} // namespace

TExhaustiveResult ExhaustiveOptimum(const QList<TOV_Seat*>& seats, const QList<TOV_Guest*>& candidates)
{
    Search s(seats, candidates);
    return s.Run();
}
