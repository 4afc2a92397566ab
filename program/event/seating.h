#pragma once
// The automatic seating engine: places a list of guests on the free seats of
// a room, a table or several rooms so that guests who like each other sit
// close, guests who dislike each other sit apart, reserved seats get guests
// of a compatible role and as many guests as possible get a seat.
//
// It is a deterministic multi-start greedy search: one trial per free seat as
// the starting point, each trial scored as a whole, the best trial written
// back to the guests. Between trials the window processes pending events so
// that the progress window (seatingprogress.h) shows progress and its Stop
// and Abort buttons work.
//
// Safety while events are processed: before the first trial the engine
// copies everything it reads (seats, distances, relations, admissions, role
// scores, the present seating) into its own arrays; trials read only those.
// Live guests and seats are touched again only when the best trial is
// written back. Between the two, no user command may free or change them:
// the progress window is modal to the whole application (only Stop and Abort
// reach the program), without a window user input is held back until the run
// ends, and SeatingEngineRunning() tells timer-driven work (auto-save,
// auto-load, a second seating run) to wait.
//
// Trials evaluate candidates over each guest's non-zero relations only; the
// results are exactly those of the plain algorithm because every score is
// summed from the same single-precision terms in the same order (a zero term
// leaves a float sum unchanged), through the shared functions below.

#include <QHash>
#include <QList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGenericDataSet;
class TOV_Group;
class TOV_Guest;
class TOV_Object;
class TOV_Seat;

// ---------------------------------------------------------------------------
// Distance tables (relation -6..6, index relation + 6)

struct TSeatingDistanceTables {
    std::array<float, 13> dmin; // up to here the near value
    std::array<float, 13> dmax; // from here on the far value
    std::array<float, 13> vnear;
    std::array<float, 13> vfar;
};

// The program-wide tables of the engine (built-in until settings are read).
TSeatingDistanceTables& SeatingDistanceTables();
void ResetSeatingDistanceTables();

// For n = 1..6: dmin(-n) "DELTA_MIN_NEG_n", dmax(-n) "DELTA_MAX_NEG_n",
// dmin(n) "DELTA_MIN_POS_n", dmax(n) "DELTA_MAX_POS_n", read over the current
// values ("," taken as the decimal point; missing or invalid: unchanged).
// Without an argument the main window's system data set is read.
void LoadSeatingDistanceThresholds();
void LoadSeatingDistanceThresholds(TGenericDataSet* systemdata);

// ---------------------------------------------------------------------------
// The engine's arithmetic. The engine and any plain re-implementation of the
// algorithm (the tests' oracle) compute through these, so that both give
// bit-identical scores.

// Relation cells: a guest link stores its preference (-6..6), an escort link
// its preference + 10 (0..6 -> 10..16) or - 10 (-1..-6 -> -11..-16).
int EscortRelationCell(int preference);
// The relation (-6..6) a cell stands for.
int DecodeRelationCell(int cell);

// DS(r, d): the distance score of relation r at seat distance d, over the
// given tables (a run works on a copy taken at its start).
inline float SeatingDistanceScore(const TSeatingDistanceTables& t, int relation, float distance)
{
    const int i = (relation < -6 ? -6 : relation > 6 ? 6 : relation) + 6;
    const float dmin = t.dmin[i];
    const float dmax = t.dmax[i];
    if (distance <= dmin)
        return t.vnear[i];
    if (distance < dmax && dmax > dmin)
        return t.vnear[i] - (t.vnear[i] - t.vfar[i]) * (distance - dmin) / (dmax - dmin);
    return t.vfar[i];
}

// 100 DS(r1, d) when r1 != 0, plus 100 DS(r2, d) when r2 != 0.
inline float SeatingPairScore(const TSeatingDistanceTables& t, int r1, int r2, float distance)
{
    float s = 0;
    if (r1 != 0)
        s += 100.f * SeatingDistanceScore(t, r1, distance);
    if (r2 != 0)
        s += 100.f * SeatingDistanceScore(t, r2, distance);
    return s;
}
// An occupied seat's score: 100 + roleScore + guestScore, divided by
// totalRank + 1 when totalRank > 0.
float SeatingSeatScore(int roleScore, float guestScore, int totalRank);
// The candidate score from the sum S of the occupied seats' scores, k of n
// seats occupied: 0 when k < 1, else S / k x (k x 100 / n) / 100.
float SeatingCandidateScore(float sum, int occupied, int seatCount);
// A trial's score: placed x candidate / guests when guests > 0.
float SeatingTrialScore(float candidateScore, int placedGuests, int eventGuests);

// ---------------------------------------------------------------------------

struct TRankRecord {
    int PositiveRank = 0;
    int NegativeRank = 0;
    int TotalRank = 0;
};

// A weighted guest (related guests).
struct TGLItem {
    TOV_Guest* FGuest = nullptr;
    int Fdata = 0;
};

// Seat distances of one pass (CalcDistance, seat widths; seats of different
// tables count as far apart), computed on demand from a copy of the seats'
// world points and those of their tables and rooms, so that what a pass
// holds grows with its seats and not with their square. Beside them a grid
// of the seats' world points answers which seats may lie within a distance.
// Sets each seat's MatrixIndex.
class TSeatDistances {
public:
    explicit TSeatDistances(const QList<TOV_Seat*>& seats);
    void Update(const QList<TOV_Seat*>& seats);
    // The distance of the two seats by their matrix indexes.
    float GetDistance(TOV_Seat* seat1, TOV_Seat* seat2) const;
    // Bit for bit what seat i's CalcDistance gives for seat j.
    float Distance(int i, int j) const { return NodeDistance(FSeatNode[i], FSeatNode[j]); }
    // The node of seat i's parent (-1: none), and the distance of two
    // nodes; seats of two parents are their parents' distance apart, times
    // a thousand, plus their own (Via gives it from the parents' distance).
    int ParentNode(int i) const { return FNodes[FSeatNode[i]].parent; }
    float NodeDistance(int a, int b) const;
    float DistanceVia(int i, int j, float parentDistance) const;
    // Appends every seat whose distance from seat i may be radius or less
    // (and possibly others); false when the grid cannot bound them, and then
    // out is left as it was.
    bool SeatsNear(int i, float radius, std::vector<int>& out) const;
    const QList<TOV_Seat*>& Seats() const { return FSeats; }
    int Count() const { return FCount; }
    // The entries held for the distances: points and grid entries.
    std::size_t HeldEntries() const
    {
        return FNodes.size() + FSeatNode.size() + FCellKeys.size() + FCellStart.size() + FCellSeats.size();
    }

private:
    struct TNode {
        float x;
        float y;
        int parent; // -1: none
    };
    static std::int64_t CellKey(std::int64_t cx, std::int64_t cy) { return (cy << 32) + cx; }

    QList<TOV_Seat*> FSeats; // not owned
    int FCount = 0;
    std::vector<TNode> FNodes;           // seats, then their ancestors
    std::vector<int> FSeatNode;          // per seat
    bool FBounded = true;                // every seat has a parent: d >= world distance / seat width
    float FCellSize = 1;                 // world units
    std::vector<std::int64_t> FCellKeys; // sorted, one per occupied cell
    std::vector<int> FCellStart;         // into FCellSeats, one more than FCellKeys
    std::vector<int> FCellSeats;         // seat indexes by cell
};

// The directed relations between all guests of the event: cell[a][b] is what
// guest a feels about guest b (coded as EscortRelationCell for escorts).
// Beside the dense matrix it keeps each guest's non-zero relations, which
// the trials walk.
class TRelMatrix {
public:
    // One partner of a guest: a cell between the two is not 0. out and in
    // are the decoded relations guest -> partner and partner -> guest (both
    // may be 0: an escort of preference 0), cellOut and cellIn the cells.
    struct TRelation {
        int partner;
        std::int8_t out;
        std::int8_t in;
        std::int8_t cellOut;
        std::int8_t cellIn;
    };

    // guests: every guest of the event in list order (each gets its
    // TestMatrixIndex, and its score is computed anew); seatguests: the
    // guests that may be brought in next to a related guest, nullptr for all.
    void FillFromList(const QList<TOV_Guest*>& guests, const QList<TOV_Guest*>* seatguests);
    int Count() const { return FCount; }
    TOV_Guest* GuestAt(int i) const { return FGuests[i]; }
    // The stored cell (escort coding kept).
    int Cell(int a, int b) const { return FMatrix[static_cast<std::size_t>(a) * FCount + b]; }
    // The decoded relation of guest1 to guest2 (0 for guests outside).
    int GetRelation(TOV_Guest* guest1, TOV_Guest* guest2) const;
    TRankRecord GetGuestRank(TOV_Guest* guest) const;
    const TRankRecord& Rank(int i) const { return FRank[i]; }
    bool SeatGuest(int i) const { return FSeatGuest[i] != 0; }
    // Guests that may sit next to `guest`, highest weight first; empty when
    // the guest's positive rank is below 1.
    void GetRelatedGuests(TOV_Guest* guest, QList<TGLItem>& relations) const;
    // The same by matrix index (weights dropped).
    void RelatedGuests(int i, std::vector<int>& related) const;
    // The guest's relations in partner order.
    const TRelation* RelationsBegin(int i) const { return FRelations.data() + FRelStart[i]; }
    const TRelation* RelationsEnd(int i) const { return FRelations.data() + FRelStart[i + 1]; }
    // The matrix index of a guest of the list, -1 for others.
    int IndexOf(TOV_Guest* guest) const;

private:
    QList<TOV_Guest*> FGuests; // not owned
    QHash<TOV_Guest*, int> FIndex;
    int FCount = 0;
    std::vector<std::int8_t> FMatrix;
    std::vector<TRankRecord> FRank;
    std::vector<std::uint8_t> FSeatGuest;
    std::vector<int> FRelStart;
    std::vector<TRelation> FRelations;
};

// One seating candidate: the guest on each seat (nullptr = free) and the
// seats' scores of its last evaluation.
class TSeatGuestPopulation {
public:
    void CreateSeats(const QList<TOV_Seat*>& seats);
    // All seats free, all scores 0.
    void ClearPopulation();
    // Seats and guests of `population` (not its scores).
    void Assign(const TSeatGuestPopulation& population);
    int SeatCount() const { return static_cast<int>(FSeats.size()); }
    TOV_Seat* SeatAt(int i) const { return FSeats[i]; }
    TOV_Guest* GuestAt(int i) const { return FGuests[i]; }
    float ScoreAt(int i) const { return FScores[i]; }
    void SetGuestAt(int i, TOV_Guest* guest) { FGuests[i] = guest; }
    void SetScoreAt(int i, float score) { FScores[i] = score; }

private:
    QList<TOV_Seat*> FSeats;
    std::vector<TOV_Guest*> FGuests;
    std::vector<float> FScores;
};

// One pass of the engine over a set of seats.
class TGuestSeater {
public:
    // The seats of grp's subtree in tree order; with bFilterRoleSeats only
    // those reserved for a role (seat role above 0).
    TGuestSeater(TOV_Object* grp, bool bFilterRoleSeats);
    // The same over the seats of every room group, group after group.
    static std::unique_ptr<TGuestSeater> CreateMultiRoom(const QList<TOV_Group*>& groups, bool bFilterRoleSeats);
    ~TGuestSeater();
    TGuestSeater(const TGuestSeater&) = delete;
    TGuestSeater& operator=(const TGuestSeater&) = delete;

    // Runs the trials and writes the best candidate back; returns the number
    // of trials run. eventGuests: every guest of the event seated in, in list
    // order. seatguestlist is sorted in place (positive rank, highest first;
    // equal ranks keep their order). With bWithRelations any guest of the
    // event may be brought in next to a related guest, without only guests
    // of the list.
    int SeatGuestsAutomatic(const QList<TOV_Guest*>& eventGuests, QList<TOV_Guest*>& seatguestlist,
                            bool bWithRelations);

    int SeatCount() const { return FDistances.Count(); }
    // Score of the last trial and of the best one.
    float Score() const { return FScore; }
    float BestScore() const { return FBestScore; }
    // nullptr before the first scored trial.
    const TSeatGuestPopulation* BestSeatPopulation() const { return FBestSeatPopulation.get(); }
    const TSeatDistances& Distances() const { return FDistances; }
    const TRelMatrix& RelationMatrix() const { return FRelationMatrix; }

private:
    explicit TGuestSeater(const QList<TOV_Seat*>& seats);
    static QList<TOV_Seat*> CollectSeats(TOV_Object* grp, bool bFilterRoleSeats);

    TSeatDistances FDistances;
    TRelMatrix FRelationMatrix;
    TSeatGuestPopulation FSeatPopulation;
    float FScore = 0;
    float FBestScore = 0;
    std::unique_ptr<TSeatGuestPopulation> FBestSeatPopulation;
};

// Seats the guests in the room object grp (a room group or a table) with
// the relations among the guests of the room's event: shows the progress
// window; with bRoleSeatsFirst a first pass over the reserved seats, then a
// pass over all seats. Returns the trials run. A call while the engine runs
// does nothing and returns 0.
int SeatGuestsInRoom(TOV_Object* grp, QList<TOV_Guest*>& seatguestlist, bool bWithRelations, bool bRoleSeatsFirst);
// The same over the seats of all room groups (rooms of one event).
int SeatGuestsInRooms(const QList<TOV_Group*>& groups, QList<TOV_Guest*>& seatguestlist, bool bWithRelations,
                      bool bRoleSeatsFirst);

// True from the start of a seating run until its result is written back.
// Commands and timers that could free or change guests, seats or rooms
// (closing or loading an event, auto-load, deleting, another run) check it
// and wait.
bool SeatingEngineRunning();

// How many seat distances a pass keeps at most (rows of one seat's
// distances to every seat). While every row fits, a pass searches every
// seat; beyond, it looks only near the placed partners, through the grid.
// 0 restores the default (4,194,304: 16 MB; every row fits up to 2,048
// seats). Tests make it small to search small events through the grid.
void SetSeatingDistanceBudget(std::size_t distances);

// What the engine does after each trial to keep the window alive. The
// default processes pending events (user input only while the application-
// modal progress window is shown; otherwise input waits for the run's end).
// Tests install their own; nullptr restores the default.
void SetSeatingIdleHandler(std::function<void()> handler);
