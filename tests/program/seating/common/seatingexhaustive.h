#pragma once
// The exhaustive optimum of the engine's own objective on small seat sets:
// every assignment of the candidate guests to the free seats (each guest on
// at most one seat, each seat empty or holding an admitted guest; guests
// already sitting stay), scored as the engine scores a trial. Feasible up to
// about 10 seats.

#include <QList>

#include <vector>

class TOV_Guest;
class TOV_Seat;

struct TExhaustiveResult {
    std::vector<TOV_Guest*> best; // guest per seat
    float bestScore = 0;          // in the engine's arithmetic (OracleCandidateScore)
    long long assignments = 0;    // complete assignments scored
};

// candidates: the guests the engine may place (the seat list, and with
// relations any guest of the event).
TExhaustiveResult ExhaustiveOptimum(const QList<TOV_Seat*>& seats, const QList<TOV_Guest*>& candidates);
