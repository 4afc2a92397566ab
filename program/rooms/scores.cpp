/*
 * Turns a link's preference and a seat distance into a value by picking one slot in four shared
 * tables and interpolating between a near and a far value. The tables start as a copy of the
 * built-in constants, and loading settings overwrites distance entries only. Lookups read the
 * tables anew on each call, so changed settings show in the next result. InstallGuestScores hands
 * the same functions to the room model, which therefore works from the same tables.
 */
#include "rooms/scores.h"

#include "foundation/dataset.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "rooms/eventservices.h"
#include "rooms/guestlink.h"
#include "rooms/guestservices.h"

#include <algorithm>

namespace {

constexpr TLinkScoreTables BuiltInTables{
    // -6      -5      -4    -3   -2   -1    0        1       2     3     4     5     6
    {90.f, 90.f, 20.f, 7.f, 5.f, 1.5f, 100000.f, 90.f, 20.f, 4.f, 2.5f, 1.5f, 1.5f},
    {100000.f, 100000.f, 40.f, 9.f, 4.f, 2.5f, 1000000.f, 100000.f, 40.f, 16.f, 4.f, 2.5f, 2.5f},
    {-1.f, -1.f, -1.f, -1.f, -1.f, -1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f},
    {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, -1.f, -1.f, -1.f, -1.f, -1.f, -1.f},
};

// Preference -8 counts as -6 and gives slot 0; +3 gives slot 9.
int Slot(int preference) { return std::clamp(preference, MinPreference, MaxPreference) + 6; }

void ReadDelta(TGenericDataSet* ds, const QString& key, float& entry)
{
    entry = static_cast<float>(StrToFloatDefault(ds->GetField(key), entry));
}

class TTableScores : public IGuestScores {
public:
    // The leading :: is needed: without it the call would find this member and recurse without
    // end.
    float GuestLinkValue(int preference, float distance) override { return ::GuestLinkValue(preference, distance); }
    float ValueFar(int preference) override { return LinkValueFar(preference); }
};

} // namespace

TLinkScoreTables& LinkScoreTables()
{
    static TLinkScoreTables tables = BuiltInTables;
    return tables;
}

void ResetLinkScoreTables() { LinkScoreTables() = BuiltInTables; }

void LoadSeatDistanceDeltas()
{
    TProgramState* ps = ProgramState();
    LoadSeatDistanceDeltas(ps ? ps->SystemData() : nullptr);
}

void LoadSeatDistanceDeltas(TGenericDataSet* systemdata)
{
    if (!systemdata)
        return;
    TLinkScoreTables& t = LinkScoreTables();
    for (int n = 1; n <= 6; ++n) {
        const QString num = QString::number(n);
        // Negative preferences lie below the middle slot and positive ones above it: n = 2 fills
        // slots 4 and 8. Slot 6, preference 0, has no setting.
        ReadDelta(systemdata, QStringLiteral("DELTA_MIN_NEG_") + num, t.DistanceFrom[6 - n]);
        ReadDelta(systemdata, QStringLiteral("DELTA_MAX_NEG_") + num, t.DistanceTo[6 - n]);
        ReadDelta(systemdata, QStringLiteral("DELTA_MIN_POS_") + num, t.DistanceFrom[6 + n]);
        ReadDelta(systemdata, QStringLiteral("DELTA_MAX_POS_") + num, t.DistanceTo[6 + n]);
    }
}

float GuestLinkValue(int preference, float distance)
{
    const TLinkScoreTables& t = LinkScoreTables();
    const int i = Slot(preference);
    const float from = t.DistanceFrom[i];
    const float to = t.DistanceTo[i];
    const float vnear = t.ValueNear[i];
    const float vfar = t.ValueFar[i];
    if (distance <= from)
        return vnear;
    // A "to" at or below "from" (preference -2 as built in) jumps at "from".
    if (distance >= to || to <= from)
        return vfar;
    // Built in, preference 3 has from 4 and to 16: distance 7 gives 1 - 2 * 3 / 12 = 0.5, and
    // distance 10 gives 0, the last that LinkSatisfied accepts.
    return vnear - (vnear - vfar) * (distance - from) / (to - from);
}

float GuestLinkValue(const TOV_GuestLink& link, float distance) { return GuestLinkValue(link.Preference(), distance); }

float LinkValueFar(int preference) { return LinkScoreTables().ValueFar[Slot(preference)]; }

bool LinkSatisfied(int preference, double distance)
{
    return GuestLinkValue(preference, static_cast<float>(distance)) >= 0;
}

void InstallGuestScores()
{
    // Static because the service keeps its address after this call returns; repeated calls store
    // the same one.
    static TTableScores scores;
    GuestScoresService() = &scores;
    EventServices().isLinkSatisfied = &LinkSatisfied;
}
