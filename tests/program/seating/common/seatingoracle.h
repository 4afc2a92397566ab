#pragma once
// The plain seating algorithm, step by step as specified, over the live
// guests and seats: a dense relation matrix, every guest score summed over
// every seat, every admission asked of the seat. Slow (cubic and worse) and
// obviously right; the engine must give exactly its result. It never writes
// anything back.

#include <QList>

#include <climits>
#include <vector>

class TOV_Group;
class TOV_Guest;
class TOV_Object;
class TOV_Seat;

struct TOracleResult {
    QList<TOV_Seat*> seats;
    std::vector<TOV_Guest*> best; // the best candidate's guest per seat
    bool haveBest = false;
    float bestScore = 0;
    int trials = 0;
};

// One pass over the seats of grp (or of the groups), as the engine's
// SeatGuestsAutomatic would run it; at most maxTrials scored trials.
TOracleResult OracleSeat(TOV_Object* grp, bool bFilterRoleSeats, QList<TOV_Guest*> seatguestlist, bool bWithRelations,
                         int maxTrials = INT_MAX);
TOracleResult OracleSeatRooms(const QList<TOV_Group*>& groups, bool bFilterRoleSeats, QList<TOV_Guest*> seatguestlist,
                              bool bWithRelations, int maxTrials = INT_MAX);
// The oracle's score of one complete candidate (guest per seat, nullptr =
// free): the trial score the engine maximises.
float OracleCandidateScore(const QList<TOV_Seat*>& seats, const std::vector<TOV_Guest*>& candidate);
