#pragma once
// Guest and seat lists of reports: GUESTLIST and SEATLIST with their
// COLUMNFIELDs and selections, sent to the layout library as a table.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TEventDataset;
class TOV_DocCommand;
class TOV_Document;
class TOV_Guest;
class TOV_Seat;

namespace ovreports {

enum TConditionOp {
    coAny = 0,
    coEqual = 1,
    coNotEqual = 2,
    coNot = 3,
    coIn = 4,
    coNotIn = 5,
    coSeated = 6,
    coNotSeated = 7,
    coMatch = 8,
    coMatchStart = 9,
    coNotMatch = 10
};

// One row condition: "FIELD==value", "FIELD*=a,b", "SEATED", ...
struct TSelection {
    QString FFieldName;
    TConditionOp FOperator = coAny;
    QString FFieldValue;
    // forSeats: the shorter operator table of seat selections.
    void SetCondition(const QString& condition, bool forSeats);
};

class TSelections {
public:
    explicit TSelections(TOV_Document* owner) : FOwner(owner) {}
    void AddSelection(const TSelection& s) { FSelectionList.push_back(s); }
    int Count() const { return static_cast<int>(FSelectionList.size()); }
    // Every condition holds for the row.
    bool Matches(TOV_Guest* guest) const;
    bool Matches(TOV_Seat* seat) const;
    // A row given by its field values and whether it is seated.
    bool Matches(const std::function<QString(const QString&)>& value, bool seated, bool forSeats) const;

private:
    TOV_Document* FOwner;
    std::vector<TSelection> FSelectionList;
};

} // namespace ovreports

// The configuration of a running GUESTLIST (or SEATLIST).
class TGuestReport {
public:
    explicit TGuestReport(TOV_Document* owner) : FOwner(owner) {}
    void ApplyAttributes(TOV_DocCommand* command);
    void AddColumnAttribs(TOV_DocCommand* command);

    QString FSortedBy, FFilterBy, FFontName, FFontSize;
    QStringList FColumnFields, FColumnHeaders;
    std::vector<QStringList> FColumnAttribs;
    std::unique_ptr<ovreports::TSelections> FSelections;
    TOV_Document* FOwner;
};

class TSeatReport : public TGuestReport {
public:
    using TGuestReport::TGuestReport;
};

// Runs the body of a list command (its COLUMNFIELDs, selections and all
// else it holds) with `report`, its attributes applied, as the document's
// current list of its kind (`current`); the list that was current before,
// that of an enclosing command, is current again afterwards, also when the
// body throws.
template <class TReport>
void RunListBody(TOV_DocCommand* command, TReport*& current, TReport& report);

// The guests of the event that a guest report selects, in list order: its
// conditions, and with filter-by "@TABLE_ID" those seated at the current
// table (tables within the table count as it).
std::vector<TOV_Guest*> ReportGuestRows(TOV_Document* doc, const TGuestReport& report);
// Sorts guests by the report's sort keys ("F1|F2", the first most
// significant); table keys sort by the room first, in the order of the
// rooms of `event`.
void SortGuestRows(TEventDataset* event, std::vector<TOV_Guest*>& rows, const QString& sortedBy);

void RunGuestList(TOV_DocCommand* command);
void RunSeatList(TOV_DocCommand* command);
// COLUMNFIELD, GUESTSELECTION, SEATSELECTION and sel-condition inside a list.
void RunListPart(TOV_DocCommand* command);
