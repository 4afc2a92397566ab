#pragma once
// Guest and table scores: the value of one guest link at a seat distance.
// Every link carries a preference from -6 (sit far apart) to +6 (sit side by
// side); once both guests sit, the link is worth between -1 and +1 by the
// distance of their seats, read from four program-wide tables indexed by the
// preference. A guest's score is the mean of its links' values in percent
// (TOV_Guest::CalculateScore), a table's the mean of its seated guests'
// scores (TOV_Table::CalculateScore).
//
// The guests and the link marks reach these tables through the room model's
// hooks: InstallGuestScores() puts them into GuestScoresService()
// (guestservices.h) and EventServices().isLinkSatisfied (eventservices.h).

#include <array>

class TGenericDataSet;
class TOV_GuestLink;

// The four tables, each indexed by preference + 6. Distances are in the
// units of CalcDistance (seat widths).
struct TLinkScoreTables {
    std::array<float, 13> DistanceFrom; // up to here the link has its near value
    std::array<float, 13> DistanceTo;   // from here on it has its far value
    std::array<float, 13> ValueNear;
    std::array<float, 13> ValueFar;
};

// The program-wide tables (built-in contents until settings are read).
TLinkScoreTables& LinkScoreTables();
// The built-in contents again (the program itself never restores them: a
// setting that disappears keeps the value read last).
void ResetLinkScoreTables();

// Reads "DELTA_MIN_NEG_n", "DELTA_MAX_NEG_n", "DELTA_MIN_POS_n" and
// "DELTA_MAX_POS_n" (n = 1..6) over the distance tables; "." or "," as the
// decimal separator; a missing or invalid value keeps the current entry.
// Without an argument the main window's system data set is read.
void LoadSeatDistanceDeltas();
void LoadSeatDistanceDeltas(TGenericDataSet* systemdata);

// The value (-1..1) of a link of that preference at that distance.
// Preferences outside -6..6 count as the nearest end.
float GuestLinkValue(int preference, float distance);
float GuestLinkValue(const TOV_GuestLink& link, float distance);
// The value of a link whose partner is unseated or at another table.
float LinkValueFar(int preference);
// The link's value at that distance is at least 0.
bool LinkSatisfied(int preference, double distance);

// Installs the tables as the room model's score service and link rule.
// Idempotent; the main window calls it at start-up, tests call it too.
void InstallGuestScores();
