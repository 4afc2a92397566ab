#include "event/seating.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/seatingprogress.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// ---------------------------------------------------------------------------
// Distance tables

namespace {

constexpr TSeatingDistanceTables BuiltInDistances{
    // -6      -5      -4    -3   -2   -1    0        1       2     3     4     5     6
    {90.f, 90.f, 20.f, 7.f, 5.f, 1.5f, 100000.f, 90.f, 20.f, 4.f, 2.5f, 1.5f, 1.5f},
    {100000.f, 100000.f, 40.f, 9.f, 4.f, 2.5f, 1000000.f, 100000.f, 40.f, 16.f, 4.f, 2.5f, 2.5f},
    {-1.f, -1.f, -1.f, -1.f, -1.f, -1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f},
    {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, -1.f, -1.f, -1.f, -1.f, -1.f, -1.f},
};

int RunDepth = 0;
std::size_t DistanceRowBudget = std::size_t(1) << 22; // distances kept: 16 MB
std::function<void()> IdleHandler;

// From the start of a run until its result is written back.
class TRunGuard {
public:
    TRunGuard() { ++RunDepth; }
    ~TRunGuard() { --RunDepth; }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;
};

void ProcessPendingEvents()
{
    if (IdleHandler) {
        IdleHandler();
        return;
    }
    if (!QCoreApplication::instance())
        return;
    // The shown progress window is modal to the application, so input can
    // only reach Stop and Abort; without it input waits for the run's end.
    ISeatingProgress* progress = SeatingProgress();
    QCoreApplication::processEvents(progress && progress->IsShown() ? QEventLoop::AllEvents
                                                                    : QEventLoop::ExcludeUserInputEvents);
}

QString PassMessage(const char* key)
{
    return LocalizedText(QStringLiteral("UI_LABELS"), QString::fromLatin1(key), QStringLiteral("PLACEMENT_IN_PROGRESS"))
        .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

void ReadThreshold(TGenericDataSet* ds, const QString& key, float& entry)
{
    entry = static_cast<float>(StrToFloatDefault(ds->GetField(key), entry));
}

} // namespace

TSeatingDistanceTables& SeatingDistanceTables()
{
    static TSeatingDistanceTables tables = BuiltInDistances;
    return tables;
}

void ResetSeatingDistanceTables() { SeatingDistanceTables() = BuiltInDistances; }

void LoadSeatingDistanceThresholds()
{
    TProgramState* ps = ProgramState();
    LoadSeatingDistanceThresholds(ps ? ps->SystemData() : nullptr);
}

void LoadSeatingDistanceThresholds(TGenericDataSet* systemdata)
{
    if (!systemdata)
        return;
    TSeatingDistanceTables& t = SeatingDistanceTables();
    for (int n = 1; n <= 6; ++n) {
        const QString num = QString::number(n);
        ReadThreshold(systemdata, QStringLiteral("DELTA_MIN_NEG_") + num, t.dmin[6 - n]);
        ReadThreshold(systemdata, QStringLiteral("DELTA_MAX_NEG_") + num, t.dmax[6 - n]);
        ReadThreshold(systemdata, QStringLiteral("DELTA_MIN_POS_") + num, t.dmin[6 + n]);
        ReadThreshold(systemdata, QStringLiteral("DELTA_MAX_POS_") + num, t.dmax[6 + n]);
    }
}

// ---------------------------------------------------------------------------
// Arithmetic

int EscortRelationCell(int preference) { return preference >= 0 ? preference + 10 : preference - 10; }

int DecodeRelationCell(int cell)
{
    // Guest links store -6..6 as they are; only escort cells (10..16 and
    // -11..-16) carry the offset.
    if (cell > 6)
        return cell - 10;
    if (cell < -6)
        return cell + 10;
    return cell;
}

float SeatingSeatScore(int roleScore, float guestScore, int totalRank)
{
    float s = 100.f;
    s += static_cast<float>(roleScore);
    s += guestScore;
    if (totalRank > 0)
        s /= static_cast<float>(totalRank + 1);
    return s;
}

float SeatingCandidateScore(float sum, int occupied, int seatCount)
{
    if (occupied < 1)
        return 0;
    const float f = static_cast<float>(occupied * 100) / static_cast<float>(seatCount);
    return sum / static_cast<float>(occupied) * (f / 100.f);
}

float SeatingTrialScore(float candidateScore, int placedGuests, int eventGuests)
{
    if (eventGuests <= 0)
        return candidateScore;
    return static_cast<float>(placedGuests) * candidateScore / static_cast<float>(eventGuests);
}

// ---------------------------------------------------------------------------
// TSeatDistances

namespace {

// Grid cells of four seat widths: a table's seats share a few cells, and
// the strong wishes (a couple, a family) look no further than a few cells.
constexpr double CellSeats = 4;
constexpr std::int64_t CellLimit = std::int64_t(1) << 30;

std::int64_t CellOf(double v, double cellSize)
{
    const double c = std::floor(v / cellSize);
    return static_cast<std::int64_t>(std::clamp(c, -double(CellLimit), double(CellLimit))) + CellLimit;
}

} // namespace

TSeatDistances::TSeatDistances(const QList<TOV_Seat*>& seats) { Update(seats); }

void TSeatDistances::Update(const QList<TOV_Seat*>& seats)
{
    FSeats = seats;
    FCount = static_cast<int>(seats.size());
    FNodes.clear();
    FSeatNode.assign(FCount, -1);
    FBounded = true;

    // One node per seat and per ancestor of a seat.
    QHash<TOV_Object*, int> nodeOf;
    nodeOf.reserve(FCount);
    auto node = [&](TOV_Object* o) {
        auto it = nodeOf.constFind(o);
        if (it != nodeOf.constEnd())
            return it.value();
        const int k = static_cast<int>(FNodes.size());
        FNodes.push_back(TNode{o->EWorldPoint().X, o->EWorldPoint().Y, -1});
        nodeOf.insert(o, k);
        return k;
    };
    for (int i = 0; i < FCount; ++i) {
        seats[i]->MatrixIndex = i;
        FSeatNode[i] = node(seats[i]);
    }
    for (int i = 0; i < FCount; ++i) {
        if (!seats[i]->EParent())
            FBounded = false;
        // Up to the first ancestor linked already: its chain is complete.
        TOV_Object* o = seats[i];
        int k = FSeatNode[i];
        while (TOV_Object* parent = o->EParent()) {
            if (FNodes[k].parent >= 0)
                break;
            const int pk = node(parent);
            FNodes[k].parent = pk;
            o = parent;
            k = pk;
        }
    }
    for (const TNode& n : FNodes)
        if (!std::isfinite(n.x) || !std::isfinite(n.y))
            FBounded = false;

    // The grid: seat indexes sorted by cell.
    FCellSize = CellSeats * RoomUnitsPerSeat;
    FCellKeys.clear();
    FCellStart.clear();
    FCellSeats.clear();
    if (!FBounded)
        return;
    std::vector<std::pair<std::int64_t, int>> keyed;
    keyed.reserve(FCount);
    for (int i = 0; i < FCount; ++i) {
        const TNode& n = FNodes[FSeatNode[i]];
        keyed.emplace_back(CellKey(CellOf(n.x, FCellSize), CellOf(n.y, FCellSize)), i);
    }
    std::sort(keyed.begin(), keyed.end());
    FCellSeats.reserve(keyed.size());
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        if (k == 0 || keyed[k].first != keyed[k - 1].first) {
            FCellKeys.push_back(keyed[k].first);
            FCellStart.push_back(static_cast<int>(k));
        }
        FCellSeats.push_back(keyed[k].second);
    }
    FCellStart.push_back(static_cast<int>(keyed.size()));
}

// As TOV_Object::CalcDistance, step for step in the same float arithmetic.
float TSeatDistances::NodeDistance(int a, int b) const
{
    const TNode& p = FNodes[a];
    const TNode& q = FNodes[b];
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    float d = std::sqrt(dx * dx + dy * dy);
    if (p.parent != q.parent) {
        if (p.parent >= 0 && q.parent >= 0)
            d = NodeDistance(p.parent, q.parent) * 1000 + d;
        else
            d = 100000;
    }
    return d / RoomUnitsPerSeat;
}

float TSeatDistances::DistanceVia(int i, int j, float parentDistance) const
{
    const TNode& p = FNodes[FSeatNode[i]];
    const TNode& q = FNodes[FSeatNode[j]];
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    return (parentDistance * 1000 + d) / RoomUnitsPerSeat;
}

float TSeatDistances::GetDistance(TOV_Seat* seat1, TOV_Seat* seat2) const
{
    const int i = seat1->MatrixIndex;
    const int j = seat2->MatrixIndex;
    if (i < 0 || j < 0 || i >= FCount || j >= FCount)
        return 0;
    return Distance(i, j);
}

bool TSeatDistances::SeatsNear(int i, float radius, std::vector<int>& out) const
{
    // Seats with parents are at least their world distance apart (in seat
    // widths): another table or room only adds to it. The margin covers
    // the rounding of that division.
    if (!FBounded || i < 0 || i >= FCount || !(radius >= 0))
        return false;
    const double reach = double(radius) * RoomUnitsPerSeat * (1 + 1e-4) + 1;
    if (!std::isfinite(reach))
        return false;
    const TNode& n = FNodes[FSeatNode[i]];
    const std::int64_t x0 = CellOf(n.x - reach, FCellSize), x1 = CellOf(n.x + reach, FCellSize);
    const std::int64_t y0 = CellOf(n.y - reach, FCellSize), y1 = CellOf(n.y + reach, FCellSize);
    // A reach over most of the grid is no cheaper than every seat.
    if (double(x1 - x0 + 1) * double(y1 - y0 + 1) > double(FCellKeys.size()))
        return false;
    for (std::int64_t y = y0; y <= y1; ++y) {
        auto it = std::lower_bound(FCellKeys.begin(), FCellKeys.end(), CellKey(x0, y));
        for (; it != FCellKeys.end() && *it <= CellKey(x1, y); ++it) {
            const std::size_t c = static_cast<std::size_t>(it - FCellKeys.begin());
            out.insert(out.end(), FCellSeats.begin() + FCellStart[c], FCellSeats.begin() + FCellStart[c + 1]);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// TRelMatrix

void TRelMatrix::FillFromList(const QList<TOV_Guest*>& guests, const QList<TOV_Guest*>* seatguests)
{
    FGuests = guests;
    FCount = static_cast<int>(guests.size());
    FIndex.clear();
    FIndex.reserve(FCount);
    for (int i = 0; i < FCount; ++i) {
        guests[i]->TestMatrixIndex = i;
        FIndex.insert(guests[i], i);
    }
    FSeatGuest.assign(FCount, seatguests ? 0 : 1);
    if (seatguests)
        for (TOV_Guest* g : *seatguests) {
            const int i = IndexOf(g);
            if (i >= 0)
                FSeatGuest[i] = 1;
        }

    // Cells; a later link to the same guest overwrites an earlier one.
    FMatrix.assign(static_cast<std::size_t>(FCount) * FCount, 0);
    std::vector<std::pair<int, int>> touched;
    auto setCell = [&](int a, TOV_Guest* other, int cell) {
        const int b = IndexOf(other);
        if (b < 0)
            return;
        FMatrix[static_cast<std::size_t>(a) * FCount + b] = static_cast<std::int8_t>(cell);
        if (a != b)
            touched.emplace_back(std::min(a, b), std::max(a, b));
    };
    for (int a = 0; a < FCount; ++a) {
        TOV_Guest* g = FGuests[a];
        const int escorts = g->EscortLinkCount();
        const int plain = g->GuestlinkCount() - escorts;
        for (int i = 0; i < plain; ++i)
            if (TOV_GuestLink* l = g->GetLink(i))
                setCell(a, l->LinkedGuest(), std::clamp<int>(l->Preference(), MinPreference, MaxPreference));
        for (int j = 0; j < escorts; ++j)
            if (TOV_GuestLink* l = g->GetEscortLinkAt(j))
                setCell(a, l->LinkedGuest(),
                        EscortRelationCell(std::clamp<int>(l->Preference(), MinPreference, MaxPreference)));
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());

    // Ranks (every off-diagonal cell counts for both of its guests) and the
    // partner lists the trials walk.
    FRank.assign(FCount, TRankRecord{});
    auto addRank = [](TRankRecord& r, int cell) {
        if (cell > 0) {
            r.PositiveRank += cell;
            ++r.TotalRank;
        } else if (cell < 0) {
            r.NegativeRank += cell;
            ++r.TotalRank;
        }
    };
    std::vector<int> degree(FCount + 1, 0);
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(touched.size());
    for (const auto& [a, b] : touched) {
        const int ab = Cell(a, b);
        const int ba = Cell(b, a);
        if (ab == 0 && ba == 0)
            continue;
        addRank(FRank[a], ab);
        addRank(FRank[b], ab);
        addRank(FRank[a], ba);
        addRank(FRank[b], ba);
        pairs.emplace_back(a, b);
        ++degree[a];
        ++degree[b];
    }
    FRelStart.assign(FCount + 1, 0);
    for (int i = 0; i < FCount; ++i)
        FRelStart[i + 1] = FRelStart[i] + degree[i];
    FRelations.assign(FRelStart[FCount], TRelation{});
    std::vector<int> fill(FRelStart.begin(), FRelStart.end() - 1);
    for (const auto& [a, b] : pairs) {
        const int ab = Cell(a, b);
        const int ba = Cell(b, a);
        const auto d_ab = static_cast<std::int8_t>(DecodeRelationCell(ab));
        const auto d_ba = static_cast<std::int8_t>(DecodeRelationCell(ba));
        FRelations[fill[a]++] = TRelation{b, d_ab, d_ba, static_cast<std::int8_t>(ab), static_cast<std::int8_t>(ba)};
        FRelations[fill[b]++] = TRelation{a, d_ba, d_ab, static_cast<std::int8_t>(ba), static_cast<std::int8_t>(ab)};
    }
    // Pairs come sorted by (a, b): each guest's partners end up in partner
    // order except those added as b, so sort each list once.
    for (int i = 0; i < FCount; ++i)
        std::sort(FRelations.begin() + FRelStart[i], FRelations.begin() + FRelStart[i + 1],
                  [](const TRelation& x, const TRelation& y) { return x.partner < y.partner; });

    // The guests' scores follow their relations.
    for (TOV_Guest* g : guests)
        g->CalculateScore();
}

int TRelMatrix::IndexOf(TOV_Guest* guest) const { return FIndex.value(guest, -1); }

int TRelMatrix::GetRelation(TOV_Guest* guest1, TOV_Guest* guest2) const
{
    const int a = IndexOf(guest1);
    const int b = IndexOf(guest2);
    if (a < 0 || b < 0)
        return 0;
    return DecodeRelationCell(Cell(a, b));
}

TRankRecord TRelMatrix::GetGuestRank(TOV_Guest* guest) const
{
    const int i = IndexOf(guest);
    return i < 0 ? TRankRecord{} : FRank[i];
}

void TRelMatrix::RelatedGuests(int i, std::vector<int>& related) const
{
    related.clear();
    if (i < 0 || i >= FCount || FRank[i].PositiveRank < 1)
        return;
    std::vector<std::pair<int, int>> weighted; // (weight, guest) in guest order
    for (const TRelation* r = RelationsBegin(i); r != RelationsEnd(i); ++r) {
        if (!FSeatGuest[r->partner])
            continue;
        if (r->cellOut >= 1 || r->cellIn >= 1)
            weighted.emplace_back(r->cellOut + r->cellIn, r->partner);
    }
    // Equal weights keep the guest order, so runs repeat exactly.
    std::stable_sort(weighted.begin(), weighted.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    related.reserve(weighted.size());
    for (const auto& w : weighted)
        related.push_back(w.second);
}

void TRelMatrix::GetRelatedGuests(TOV_Guest* guest, QList<TGLItem>& relations) const
{
    relations.clear();
    const int i = IndexOf(guest);
    std::vector<int> related;
    RelatedGuests(i, related);
    for (int x : related)
        relations.append(TGLItem{FGuests[x], Cell(i, x) + Cell(x, i)});
}

// ---------------------------------------------------------------------------
// TSeatGuestPopulation

void TSeatGuestPopulation::CreateSeats(const QList<TOV_Seat*>& seats)
{
    FSeats = seats;
    FGuests.assign(seats.size(), nullptr);
    FScores.assign(seats.size(), 0.f);
}

void TSeatGuestPopulation::ClearPopulation()
{
    std::fill(FGuests.begin(), FGuests.end(), nullptr);
    std::fill(FScores.begin(), FScores.end(), 0.f);
}

void TSeatGuestPopulation::Assign(const TSeatGuestPopulation& population)
{
    FSeats = population.FSeats;
    FGuests = population.FGuests;
    FScores.resize(FGuests.size(), 0.f);
}

// ---------------------------------------------------------------------------
// The trials

namespace {

// What the trials read, copied before the first one: guests are numbered as
// in the relation matrix; guests outside the event's list (none in a sound
// event) follow with no relations.
struct TSeatingSnapshot {
    int n = 0;           // seats
    int eventGuests = 0; // N
    int guestCount = 0;  // N + outsiders
    const TSeatDistances* dist = nullptr;
    const TRelMatrix* rel = nullptr;
    TSeatingDistanceTables tables = SeatingDistanceTables();
    QList<TOV_Guest*> guests;   // by number
    std::vector<int> seatClass; // per seat: its seat-role class
    int classCount = 0;
    std::vector<std::uint8_t> admit;       // [guest * classCount + class]
    std::vector<int> roleScore;            // [guest * classCount + class]
    std::vector<int> totalRank;            // per guest
    std::vector<int> initialGuest;         // per seat, -1 free
    std::vector<int> order;                // the sorted seat list by number
    std::vector<std::vector<int>> related; // per guest of the list (memo)
    std::vector<std::uint8_t> relatedDone;

    bool Admits(int seat, int g) const { return admit[static_cast<std::size_t>(g) * classCount + seatClass[seat]]; }
    int RoleScore(int seat, int g) const
    {
        return roleScore[static_cast<std::size_t>(g) * classCount + seatClass[seat]];
    }
    const std::vector<int>& Related(int g)
    {
        if (!relatedDone[g]) {
            if (g < eventGuests)
                rel->RelatedGuests(g, related[g]);
            relatedDone[g] = 1;
        }
        return related[g];
    }
};

struct TPlacedPartner {
    int pos;
    int out;
    int in;
};

std::size_t RowBudget() { return DistanceRowBudget; }

// The distance up to which relation r scores otherwise than its far value;
// infinite when no distance bounds it.
float NearRadius(const TSeatingDistanceTables& t, int r)
{
    const int i = (r < -6 ? -6 : r > 6 ? 6 : r) + 6;
    const float dmin = t.dmin[i];
    const float dmax = t.dmax[i];
    if (std::isnan(dmin) || std::isnan(dmax))
        return std::numeric_limits<float>::infinity();
    return std::max(dmin, dmax);
}

class TTrialRunner {
public:
    explicit TTrialRunner(TSeatingSnapshot& s)
        : S(s), occ(s.n, -1), testSeat(s.guestCount, -1), candidateScores(s.n, 0.f), rowSlot(s.n, -1),
          freeBits((static_cast<std::size_t>(s.n) + 63) / 64, 0), stamp(s.n, 0)
    {
        maxRows = std::clamp<std::size_t>(RowBudget() / std::max<std::size_t>(1, static_cast<std::size_t>(S.n)), 1,
                                          static_cast<std::size_t>(std::max(1, S.n)));
        allRowsFit = maxRows >= static_cast<std::size_t>(S.n);
        rows.reserve(maxRows * static_cast<std::size_t>(S.n));
        for (int p = 0; p < S.n; ++p)
            MarkFree(p);
        for (int p = 0; p < S.n; ++p)
            if (S.initialGuest[p] >= 0) {
                occ[p] = S.initialGuest[p];
                testSeat[occ[p]] = p;
                MarkTaken(p);
                if (occ[p] < S.eventGuests)
                    ++initialPlaced;
            }
    }

    // Back to the room's present seating.
    void Reset()
    {
        for (int g : placed) {
            occ[testSeat[g]] = -1;
            MarkFree(testSeat[g]);
            testSeat[g] = -1;
        }
        placed.clear();
    }

    bool StartOccupied(int start) const { return occ[start] >= 0; }

    void Place(int g, int pos)
    {
        occ[pos] = g;
        testSeat[g] = pos;
        MarkTaken(pos);
        placed.push_back(g);
    }

    // The first free seat at or after `from`, -1 when there is none.
    int FreeFrom(int from) const
    {
        if (from < 0 || from >= S.n)
            return -1;
        std::size_t w = static_cast<std::size_t>(from) / 64;
        std::uint64_t bits = freeBits[w] & (~std::uint64_t(0) << (from % 64));
        while (!bits) {
            if (++w >= freeBits.size())
                return -1;
            bits = freeBits[w];
        }
        return static_cast<int>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
    }

    int NextFreeSeat(int a) const
    {
        const int after = FreeFrom(a + 1);
        if (after >= 0)
            return after;
        const int first = FreeFrom(0);
        return first >= 0 && first <= a ? first : -1;
    }

    // One trial's placements from `start`.
    void PlaceGuests(int start)
    {
        int cursor = start;
        for (int g : S.order) {
            if (testSeat[g] >= 0)
                continue;
            if (cursor == -1)
                break;
            // The first free seat that admits g, from the cursor round.
            int found = -1;
            for (int i = FreeFrom(cursor); i >= 0 && found < 0; i = FreeFrom(i + 1))
                if (S.Admits(i, g))
                    found = i;
            for (int i = FreeFrom(0); i >= 0 && i < cursor && found < 0; i = FreeFrom(i + 1))
                if (S.Admits(i, g))
                    found = i;
            if (found >= 0)
                Place(g, found);
            else if (occ[cursor] >= 0)
                break; // no free seat left at all
            for (int r : S.Related(g)) {
                if (testSeat[r] != -1)
                    continue;
                const int best = BestSeat(r);
                if (best < 0)
                    break;
                Place(r, best);
            }
            cursor = NextFreeSeat(cursor);
        }
    }

    // The placed partners of g with a relation that scores, by position.
    void PlacedPartners(int g)
    {
        partners.clear();
        if (g >= S.eventGuests)
            return;
        for (const TRelMatrix::TRelation* r = S.rel->RelationsBegin(g); r != S.rel->RelationsEnd(g); ++r) {
            if ((r->out == 0 && r->in == 0) || testSeat[r->partner] < 0)
                continue;
            partners.push_back(TPlacedPartner{testSeat[r->partner], r->out, r->in});
        }
        std::sort(partners.begin(), partners.end(),
                  [](const TPlacedPartner& a, const TPlacedPartner& b) { return a.pos < b.pos; });
    }

    // The first free seat that admits r and is not marked, -1 for none.
    int FirstFreeAdmitted(int r, bool skipMarked) const
    {
        for (int i = FreeFrom(0); i >= 0; i = FreeFrom(i + 1))
            if (S.Admits(i, r) && !(skipMarked && stamp[i] == stampId))
                return i;
        return -1;
    }

    // The free seat that gives r the highest guest score (the first of
    // equal ones); only scores above -100 count. Seats beyond every
    // partner's near radius all score the sum of the far values, so of them
    // only the first can win; the grid names the others.
    int BestSeat(int r)
    {
        PlacedPartners(r);
        if (partners.empty())
            return FirstFreeAdmitted(r, false); // every free seat scores 0
        candidates.clear();
        near.clear();
        // While every seat's row fits the budget, the rows answer faster
        // than the grid could narrow the search.
        bool everySeat = allRowsFit;
        for (std::size_t k = 0; k < partners.size() && !everySeat; ++k) {
            const TPlacedPartner& p = partners[k];
            const float radius = std::max(p.out != 0 ? NearRadius(S.tables, p.out) : 0.f,
                                          p.in != 0 ? NearRadius(S.tables, p.in) : 0.f);
            if (!S.dist->SeatsNear(p.pos, radius, near))
                everySeat = true;
        }
        if (++stampId == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            stampId = 1;
        }
        if (everySeat) {
            for (int i = FreeFrom(0); i >= 0; i = FreeFrom(i + 1))
                if (S.Admits(i, r))
                    candidates.push_back(i);
        } else {
            for (int i : near)
                if (occ[i] < 0 && stamp[i] != stampId && S.Admits(i, r)) {
                    stamp[i] = stampId;
                    candidates.push_back(i);
                }
            std::sort(candidates.begin(), candidates.end());
        }
        sums.assign(candidates.size(), 0.f);
        // Partner after partner, so every seat's sum takes its terms in
        // position order.
        for (const TPlacedPartner& p : partners) {
            if (everySeat) {
                const float* row = Row(p.pos);
                for (std::size_t c = 0; c < candidates.size(); ++c)
                    sums[c] += SeatingPairScore(S.tables, p.out, p.in, row[candidates[c]]);
            } else {
                for (std::size_t c = 0; c < candidates.size(); ++c)
                    sums[c] += SeatingPairScore(S.tables, p.out, p.in, Distance(p.pos, candidates[c]));
            }
        }
        float best = -100.f;
        int bestPos = -1;
        int farPos = everySeat ? -1 : FirstFreeAdmitted(r, true);
        float farSum = 0;
        if (farPos >= 0)
            for (const TPlacedPartner& p : partners)
                farSum += SeatingPairScore(S.tables, p.out, p.in, std::numeric_limits<float>::infinity());
        for (std::size_t c = 0; c <= candidates.size(); ++c) {
            if (farPos >= 0 && (c == candidates.size() || farPos < candidates[c])) {
                if (farSum > best) {
                    best = farSum;
                    bestPos = farPos;
                }
                farPos = -1;
            }
            if (c < candidates.size() && sums[c] > best) {
                best = sums[c];
                bestPos = candidates[c];
            }
        }
        return bestPos;
    }

    float GuestScore(int q, int g)
    {
        PlacedPartners(g);
        float sum = 0;
        for (const TPlacedPartner& p : partners)
            sum += SeatingPairScore(S.tables, p.out, p.in, allRowsFit ? Row(q)[p.pos] : Distance(q, p.pos));
        return sum;
    }

    // The trial's score over the occupied seats in seat order; the scores of
    // free seats are filled in by FreeSeatScores when they are wanted.
    float Evaluate()
    {
        float total = 0;
        int k = 0;
        lastEvaluated.clear();
        evaluated = true;
        for (std::size_t w = 0; w < freeBits.size(); ++w) {
            std::uint64_t taken = ~freeBits[w];
            if (w + 1 == freeBits.size() && S.n % 64)
                taken &= (std::uint64_t(1) << (S.n % 64)) - 1;
            for (; taken; taken &= taken - 1) {
                const int q = static_cast<int>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(taken)));
                const int g = occ[q];
                const float s = SeatingSeatScore(S.RoleScore(q, g), GuestScore(q, g), S.totalRank[g]);
                candidateScores[q] = s;
                lastEvaluated.push_back(q);
                total += s;
                ++k;
            }
        }
        const float c = SeatingCandidateScore(total, k, S.n);
        int placedGuests = initialPlaced;
        for (int g : placed)
            if (g < S.eventGuests)
                ++placedGuests;
        return SeatingTrialScore(c, placedGuests, S.eventGuests);
    }

    // Seat distances, the last two tables' distance kept: a search walks
    // the seats of one table after another.
    float Distance(int i, int j)
    {
        const int pi = S.dist->ParentNode(i);
        const int pj = S.dist->ParentNode(j);
        if (pi == pj || pi < 0 || pj < 0)
            return S.dist->Distance(i, j);
        if (pi != cachedA || pj != cachedB) {
            cachedA = pi;
            cachedB = pj;
            cachedDistance = S.dist->NodeDistance(pi, pj);
        }
        return S.dist->DistanceVia(i, j, cachedDistance);
    }

    // The distances from seat p to every seat. A search over every seat
    // asks for the rows of the partners' seats, which recur from guest to
    // guest and from trial to trial; a fixed budget of rows is kept, the
    // oldest given up first, so the memory does not grow with the seats'
    // square.
    const float* Row(int p)
    {
        const std::size_t n = static_cast<std::size_t>(S.n);
        int slot = rowSlot[p];
        if (slot >= 0)
            return rows.data() + static_cast<std::size_t>(slot) * n;
        if (rowOwner.size() < maxRows) {
            slot = static_cast<int>(rowOwner.size());
            rowOwner.push_back(p);
            rows.resize(rowOwner.size() * n);
        } else {
            slot = static_cast<int>(nextVictim);
            nextVictim = (nextVictim + 1) % maxRows;
            rowSlot[rowOwner[slot]] = -1;
            rowOwner[slot] = p;
        }
        rowSlot[p] = slot;
        float* row = rows.data() + static_cast<std::size_t>(slot) * n;
        for (int j = 0; j < S.n; ++j)
            row[j] = Distance(p, j);
        return row;
    }

    // The seats left free by the last evaluation score -100.
    void FreeSeatScores()
    {
        if (!evaluated)
            return;
        std::vector<float> scores(static_cast<std::size_t>(S.n), -100.f);
        for (int q : lastEvaluated)
            scores[q] = candidateScores[q];
        candidateScores.swap(scores);
    }

    // The seating of the present trial, as placements over the room's.
    std::vector<std::pair<int, int>> Placements() const
    {
        std::vector<std::pair<int, int>> out;
        out.reserve(placed.size());
        for (int g : placed)
            out.emplace_back(testSeat[g], g);
        return out;
    }

    TSeatingSnapshot& S;
    std::vector<int> occ;
    std::vector<int> testSeat;
    std::vector<float> candidateScores;
    std::vector<int> placed;
    int initialPlaced = 0;

private:
    void MarkFree(int p) { freeBits[static_cast<std::size_t>(p) / 64] |= std::uint64_t(1) << (p % 64); }
    void MarkTaken(int p) { freeBits[static_cast<std::size_t>(p) / 64] &= ~(std::uint64_t(1) << (p % 64)); }

    std::size_t maxRows = 1;
    bool allRowsFit = false;
    std::size_t nextVictim = 0;
    std::vector<int> rowSlot;  // per seat: its row's slot, -1 none
    std::vector<int> rowOwner; // per slot: the seat
    std::vector<float> rows;
    int cachedA = -1;
    int cachedB = -1;
    float cachedDistance = 0;
    std::vector<int> lastEvaluated; // the occupied seats of the last evaluation
    bool evaluated = false;
    std::vector<std::uint64_t> freeBits; // per seat: free in this trial
    std::vector<std::uint32_t> stamp;    // per seat: a candidate of the current search
    std::uint32_t stampId = 0;
    std::vector<TPlacedPartner> partners;
    std::vector<int> near;
    std::vector<int> candidates;
    std::vector<float> sums;
};

} // namespace

// ---------------------------------------------------------------------------
// TGuestSeater

QList<TOV_Seat*> TGuestSeater::CollectSeats(TOV_Object* grp, bool bFilterRoleSeats)
{
    QList<TOV_Seat*> seats;
    if (!grp)
        return seats;
    // Distances come from the cached world points: refresh them first.
    grp->CalcCenterPoints();
    grp->GetSeats(seats);
    if (bFilterRoleSeats)
        seats.removeIf([](TOV_Seat* s) { return s->ESeatRole() < 1; });
    return seats;
}

TGuestSeater::TGuestSeater(const QList<TOV_Seat*>& seats) : FDistances(seats) { FSeatPopulation.CreateSeats(seats); }

TGuestSeater::TGuestSeater(TOV_Object* grp, bool bFilterRoleSeats) : TGuestSeater(CollectSeats(grp, bFilterRoleSeats))
{
}

std::unique_ptr<TGuestSeater> TGuestSeater::CreateMultiRoom(const QList<TOV_Group*>& groups, bool bFilterRoleSeats)
{
    QList<TOV_Seat*> seats;
    for (TOV_Group* g : groups)
        seats.append(CollectSeats(g, bFilterRoleSeats));
    return std::unique_ptr<TGuestSeater>(new TGuestSeater(seats));
}

TGuestSeater::~TGuestSeater() = default;

namespace {

void StartSeatingProgress(int n)
{
    if (ISeatingProgress* progress = SeatingProgress()) {
        progress->StartTime();
        progress->SetEPosition(0);
        progress->SetEMinValue(0);
        progress->SetEMaxValue(n - 1);
    }
}

// Numbers the guests: the event's guests by their place in the relation
// matrix, guests from outside it (on a seat or in the list) after them;
// fills the seats' first guests and the list's order.
void NumberGuests(TSeatingSnapshot& S, const TRelMatrix& relations, const QList<TOV_Seat*>& seats,
                  const QList<TOV_Guest*>& allGuests, const QList<TOV_Guest*>& seatguestlist)
{
    S.guests = allGuests;
    S.eventGuests = static_cast<int>(allGuests.size());
    QHash<TOV_Guest*, int> outsiders;
    auto number = [&](TOV_Guest* g) {
        const int i = relations.IndexOf(g);
        if (i >= 0)
            return i;
        auto it = outsiders.find(g);
        if (it != outsiders.end())
            return it.value();
        const int k = static_cast<int>(S.guests.size());
        S.guests.append(g);
        outsiders.insert(g, k);
        return k;
    };
    S.initialGuest.assign(S.n, -1);
    for (int p = 0; p < S.n; ++p)
        if (TOV_Guest* g = seats[p]->GetGuest())
            S.initialGuest[p] = number(g);
    S.order.reserve(seatguestlist.size());
    for (TOV_Guest* g : seatguestlist)
        if (g)
            S.order.push_back(number(g));
    S.guestCount = static_cast<int>(S.guests.size());
}

// Seat-role classes: seats of one role id admit and score alike.
void ClassifySeats(TSeatingSnapshot& S, const QList<TOV_Seat*>& seats, TRoleConfig* rc)
{
    QList<int> classRoles;
    QList<TOV_Seat*> classSeat;
    S.seatClass.assign(S.n, 0);
    for (int p = 0; p < S.n; ++p) {
        const int role = std::max(0, static_cast<int>(seats[p]->ESeatRole()));
        int c = classRoles.indexOf(role);
        if (c < 0) {
            c = static_cast<int>(classRoles.size());
            classRoles << role;
            classSeat << seats[p];
        }
        S.seatClass[p] = c;
    }
    S.classCount = static_cast<int>(classRoles.size());
    S.admit.assign(static_cast<std::size_t>(S.guestCount) * S.classCount, 1);
    S.roleScore.assign(static_cast<std::size_t>(S.guestCount) * S.classCount, 0);
    for (int c = 0; c < S.classCount; ++c) {
        if (classRoles[c] < 1)
            continue;
        TOV_Role* role = rc ? rc->FindRoleByID(classRoles[c]) : nullptr;
        for (int g = 0; g < S.guestCount; ++g) {
            const std::size_t k = static_cast<std::size_t>(g) * S.classCount + c;
            S.admit[k] = classSeat[c]->CanSeatGuest(S.guests[g]) ? 1 : 0;
            if (role)
                S.roleScore[k] = role->CalculateRoleScore(S.guests[g]);
        }
    }
}

struct TTrialResult {
    std::vector<std::pair<int, int>> best; // the best trial's placements (seat, guest)
    bool haveBest = false;
    int trials = 0;
    bool aborted = false;
};

// One trial per free start seat; `score` ends as the last trial's score,
// `bestScore` as the best one's.
TTrialResult RunTrials(TTrialRunner& T, int n, float& score, float& bestScore)
{
    TTrialResult r;
    for (int start = 0; start < n; ++start) {
        T.Reset();
        if (T.StartOccupied(start))
            continue;
        T.PlaceGuests(start);
        score = T.Evaluate();
        ++r.trials;
        if (!r.haveBest || score > bestScore) {
            r.best = T.Placements();
            bestScore = score;
            r.haveBest = true;
        }
        if (ISeatingProgress* progress = SeatingProgress()) {
            progress->SetEPosition(start);
            progress->UpdateTime();
            if (progress->Aborted()) {
                r.aborted = true;
                break;
            }
            if (progress->Stopped())
                break;
        }
        ProcessPendingEvents();
    }
    return r;
}

// Seats the guests of `best` and brings their groups and the lists up to date.
void WriteBackSeating(const TSeatGuestPopulation& best, const QList<TOV_Seat*>& seats)
{
    QList<TOV_GuestGroup*> groups;
    IEventData* event = nullptr; // the seated guests'
    for (int p = 0; p < seats.size(); ++p) {
        TOV_Guest* g = best.GuestAt(p);
        if (!g)
            continue;
        event = g->Event();
        g->SetSeatInternal(seats[p]);
        if (g->Group() && !groups.contains(g->Group()))
            groups << g->Group();
    }
    // Seating changes the groups' summary states and the seat list's counts.
    for (TOV_GuestGroup* grp : groups)
        grp->UpdateGroupState();
    AnnounceGuestsChanged(event);
}

} // namespace

int TGuestSeater::SeatGuestsAutomatic(const QList<TOV_Guest*>& eventGuests, QList<TOV_Guest*>& seatguestlist,
                                      bool bWithRelations)
{
    const int n = FDistances.Count();
    if (n == 0)
        return 0;
    TRunGuard running;
    StartSeatingProgress(n);

    FBestSeatPopulation.reset();
    FRelationMatrix.FillFromList(eventGuests, bWithRelations ? nullptr : &seatguestlist);
    std::stable_sort(seatguestlist.begin(), seatguestlist.end(), [this](TOV_Guest* a, TOV_Guest* b) {
        return FRelationMatrix.GetGuestRank(a).PositiveRank > FRelationMatrix.GetGuestRank(b).PositiveRank;
    });

    TSeatingSnapshot S;
    S.n = n;
    S.dist = &FDistances;
    S.rel = &FRelationMatrix;
    const QList<TOV_Seat*>& seats = FDistances.Seats();
    NumberGuests(S, FRelationMatrix, seats, eventGuests, seatguestlist);
    // The seats are classified by the roles of the event they belong to.
    ClassifySeats(S, seats, dynamic_cast<TRoleConfig*>(RoleConfigOf(seats.front()->Event())));
    S.totalRank.assign(S.guestCount, 0);
    for (int g = 0; g < S.eventGuests; ++g)
        S.totalRank[g] = FRelationMatrix.Rank(g).TotalRank;
    S.related.resize(S.guestCount);
    S.relatedDone.assign(S.guestCount, 0);

    TTrialRunner T(S);
    const TTrialResult result = RunTrials(T, n, FScore, FBestScore);

    // The working values of the last trial stay with the guests.
    T.FreeSeatScores();
    for (int g = 0; g < S.guestCount; ++g)
        S.guests[g]->TestSeatIndex = T.testSeat[g];
    FSeatPopulation.ClearPopulation();
    for (int p = 0; p < n; ++p) {
        FSeatPopulation.SetGuestAt(p, T.occ[p] >= 0 ? S.guests[T.occ[p]] : nullptr);
        FSeatPopulation.SetScoreAt(p, T.candidateScores[p]);
    }
    if (result.haveBest) {
        FBestSeatPopulation = std::make_unique<TSeatGuestPopulation>();
        FBestSeatPopulation->CreateSeats(seats);
        for (int p = 0; p < n; ++p)
            FBestSeatPopulation->SetGuestAt(p, S.initialGuest[p] >= 0 ? S.guests[S.initialGuest[p]] : nullptr);
        for (const auto& [p, g] : result.best)
            FBestSeatPopulation->SetGuestAt(p, S.guests[g]);
    }
    if (result.aborted || !result.haveBest)
        return result.trials;
    WriteBackSeating(*FBestSeatPopulation, seats);
    return result.trials;
}

// ---------------------------------------------------------------------------
// Drivers

namespace {

// Every guest of the event the room belongs to, in list order (none for a
// room of no event).
QList<TOV_Guest*> GuestsOfRoomEvent(TOV_Object* room)
{
    QList<TOV_Guest*> guests;
    TOV_Group* root = room ? room->GetParentGroup() : nullptr;
    if (auto* event = root ? dynamic_cast<TEventDataset*>(root->OwnerEvent()) : nullptr)
        event->GuestList()->GetGuests(guests);
    return guests;
}

template <typename MakeSeater>
int RunPasses(TOV_Object* room, QList<TOV_Guest*>& seatguestlist, bool bWithRelations, bool bRoleSeatsFirst,
              MakeSeater make)
{
    if (SeatingEngineRunning())
        return 0;
    TRunGuard running;
    const QList<TOV_Guest*> eventGuests = GuestsOfRoomEvent(room);
    if (ISeatingProgress* progress = ShowSeatingProgress())
        progress->SetEMessageText(PassMessage("PLACEMENT_IN_PROGRESS_PASS1"));
    int count = 0;
    if (bRoleSeatsFirst) {
        std::unique_ptr<TGuestSeater> seater = make(true);
        count = seater->SeatGuestsAutomatic(eventGuests, seatguestlist, bWithRelations);
    }
    ISeatingProgress* progress = SeatingProgress();
    if (progress && (progress->Aborted() || progress->Stopped())) {
        CloseSeatingProgress();
        return count;
    }
    if (progress)
        progress->SetEMessageText(PassMessage("PLACEMENT_IN_PROGRESS_PASS2"));
    {
        std::unique_ptr<TGuestSeater> seater = make(false);
        count += seater->SeatGuestsAutomatic(eventGuests, seatguestlist, bWithRelations);
    }
    CloseSeatingProgress();
    return count;
}

} // namespace

int SeatGuestsInRoom(TOV_Object* grp, QList<TOV_Guest*>& seatguestlist, bool bWithRelations, bool bRoleSeatsFirst)
{
    if (!grp)
        return 0;
    return RunPasses(grp, seatguestlist, bWithRelations, bRoleSeatsFirst,
                     [grp](bool filter) { return std::make_unique<TGuestSeater>(grp, filter); });
}

int SeatGuestsInRooms(const QList<TOV_Group*>& groups, QList<TOV_Guest*>& seatguestlist, bool bWithRelations,
                      bool bRoleSeatsFirst)
{
    return RunPasses(groups.isEmpty() ? nullptr : groups.first(), seatguestlist, bWithRelations, bRoleSeatsFirst,
                     [&groups](bool filter) { return TGuestSeater::CreateMultiRoom(groups, filter); });
}

bool SeatingEngineRunning() { return RunDepth > 0; }

void SetSeatingDistanceBudget(std::size_t distances)
{
    DistanceRowBudget = distances ? distances : std::size_t(1) << 22;
}

void SetSeatingIdleHandler(std::function<void()> handler) { IdleHandler = std::move(handler); }
