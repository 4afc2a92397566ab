/*
 * Keeps a square table of relation values mirrored from the guests' links and serves it to a table
 * view. Update collects the guests, filters and sorts the shown rows and columns, then
 * LoadRelations fills the table. Each guest carries its own place numbers (MatrixIndex,
 * MatrixRowIndex, MatrixColumnIndex), so lookups need no search, but those numbers must be renewed
 * whenever a list is reordered. An edit goes through SetRelation into the guest's links, and the
 * table is then refilled from them. The Qt model holds no copy, so it has to be told after the
 * matrix changes.
 */
#include "guestui/relmatrix.h"

#include "event/eventdata.h"
#include "event/filterset.h"
#include "event/personlist.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "rooms/guest.h"
#include "rooms/guestlink.h"
#include "rooms/guestnotifier.h"

#include <cstdlib>

// Pictures come in three runs: dislikes from 4, likings from 10, escorts from 16. So -3 gives 0 +
// 3 + 3 = 6, 4 gives 6 + 4 + 3 = 13 and 12 gives 12 + 2 + 3 = 17. A negative escort value shares
// the dislike pictures: -12 gives 5, as -2 does.
int RelationImageIndex(int value)
{
    if (value == 0 || value == 10 || value == -10)
        return -1;
    int s = std::abs(value);
    if (s > 10)
        s -= 10;
    // Caps the strength so that an index cannot run into the next run: 8 gives 15, the last before
    // the escorts.
    s = std::min(s, 6);
    const int base = value < 0 ? 0 : (value <= 10 ? 6 : 12);
    return base + s + 3;
}

// ---------------------------------------------------------------------------

void TRelationMatrix::Update(TPersonList* guestlist)
{
    FGuests.clear();
    FGuestsRows.clear();
    FGuestsCols.clear();
    const int n = guestlist ? guestlist->count() : 0;
    for (int i = 0; i < n; ++i) {
        TOV_Guest* g = guestlist->GuestAt(i);
        g->MatrixIndex = static_cast<int>(FGuests.size());
        FGuests.emplace_back(g);
        // -1 stays for a guest that the filter rejects and clears the position left by an earlier
        // Update.
        g->MatrixRowIndex = -1;
        g->MatrixColumnIndex = -1;
        if (!FCurrentFilter_Rows || FCurrentFilter_Rows->EvaluateFilter(g->GuestData(), g)) {
            g->MatrixRowIndex = static_cast<int>(FGuestsRows.size());
            FGuestsRows.emplace_back(g);
        }
        if (!FCurrentFilter_Cols || FCurrentFilter_Cols->EvaluateFilter(g->GuestData(), g)) {
            g->MatrixColumnIndex = static_cast<int>(FGuestsCols.size());
            FGuestsCols.emplace_back(g);
        }
    }
    SortRows();
    SortColumns();
    // Sized by all guests, not the shown ones, so a relation can be read whatever the filters
    // hide.
    FMatrix.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
    LoadRelations();
}

TOV_Guest* TRelationMatrix::at(const TGuestRefs& list, int i)
{
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

// Handles whose guest is gone are dropped here, so the list can get shorter. Callers must check
// for a sorter first and renumber afterwards.
void TRelationMatrix::sortWith(TOV_Sorter* sorter, TGuestRefs& list)
{
    QList<TOV_Guest*> guests;
    guests.reserve(static_cast<qsizetype>(list.size()));
    for (const TRef<TOV_Guest>& g : list)
        if (g)
            guests << g.get();
    sorter->DoSort(guests);
    list.assign(guests.begin(), guests.end());
}

void TRelationMatrix::renumberRows()
{
    for (size_t i = 0; i < FGuestsRows.size(); ++i)
        if (TOV_Guest* g = FGuestsRows[i].get())
            g->MatrixRowIndex = static_cast<int>(i);
}

void TRelationMatrix::renumberCols()
{
    for (size_t i = 0; i < FGuestsCols.size(); ++i)
        if (TOV_Guest* g = FGuestsCols[i].get())
            g->MatrixColumnIndex = static_cast<int>(i);
}

void TRelationMatrix::SortRows()
{
    if (!FCurrentSorter_Rows)
        return;
    sortWith(FCurrentSorter_Rows, FGuestsRows);
    renumberRows();
}

void TRelationMatrix::SortColumns()
{
    if (!FCurrentSorter_Cols)
        return;
    sortWith(FCurrentSorter_Cols, FGuestsCols);
    renumberCols();
}

TOV_Guest* TRelationMatrix::GetRowGuest(int row) const { return at(FGuestsRows, row); }

TOV_Guest* TRelationMatrix::GetColGuest(int col) const { return at(FGuestsCols, col); }

// The guest's place in the table; -1 when it is not the guest stored there
// (a guest of another event or one added since the last Update).
int TRelationMatrix::index(const TOV_Guest* g) const
{
    // MatrixIndex belongs to the guest and may be stale, so it counts only if the table holds this
    // very guest at that place.
    if (!g || at(FGuests, g->MatrixIndex) != g)
        return -1;
    return g->MatrixIndex;
}

int TRelationMatrix::GetRelation(const TOV_Guest* guest1, const TOV_Guest* guest2) const
{
    const int a = index(guest1);
    const int b = index(guest2);
    if (a < 0 || b < 0)
        return 0;
    // Row-major: with 4 guests, the relation of guest 2 towards guest 1 is at 2 * 4 + 1 = 9.
    return FMatrix[static_cast<size_t>(a) * static_cast<size_t>(FGuests.size()) + static_cast<size_t>(b)];
}

int TRelationMatrix::GetRelationFromMatrix(int row, int col) const
{
    return GetRelation(GetRowGuest(row), GetColGuest(col));
}

int TRelationMatrix::GetInverseRelationFromMatrix(int row, int col) const
{
    return GetRelation(GetColGuest(col), GetRowGuest(row));
}

int TRelationMatrix::GetInverseRow(int col) const
{
    const TOV_Guest* g = GetColGuest(col);
    // Relies on the number stored in the guest, which is right only because sorting renumbers.
    return g ? g->MatrixRowIndex : -1;
}

int TRelationMatrix::GetInverseColumn(int row) const
{
    const TOV_Guest* g = GetRowGuest(row);
    return g ? g->MatrixColumnIndex : -1;
}

bool TRelationMatrix::CanRelate(int row, int col) const
{
    // The guests decide, not the positions: with different row and column
    // selections the same position shows two different guests.
    const TOV_Guest* r = GetRowGuest(row);
    const TOV_Guest* c = GetColGuest(col);
    return r && c && r != c;
}

void TRelationMatrix::LoadRelations()
{
    ++FLoadCount;
    // The loop below writes only links that exist, so a removed relation disappears only through
    // this reset.
    std::fill(FMatrix.begin(), FMatrix.end(), std::int8_t(0));
    const size_t n = static_cast<size_t>(FGuests.size());
    auto put = [&](size_t a, const TOV_GuestLink* link, bool escort) {
        const int b = link ? index(link->LinkedGuest()) : -1;
        if (b < 0)
            return;
        int v = link->Preference();
        // Moves the value away from zero to mark an escort: 3 becomes 13, -2 becomes -12. A
        // preference of 0 becomes 10, which has no picture.
        if (escort)
            v = v >= 0 ? v + 10 : v - 10;
        // With several links to the same guest, the last one read wins, so an escort link
        // overrides a guest link.
        FMatrix[a * n + static_cast<size_t>(b)] = static_cast<std::int8_t>(v);
    };
    for (size_t a = 0; a < n; ++a) {
        const TOV_Guest* g = FGuests[a].get();
        if (!g)
            continue;
        // This count includes the escort links, which take the last places: with 5 links, 2 of
        // them escorts, indexes 3 and 4 are escorts.
        const int links = g->GuestlinkCount();
        const int escorts = g->EscortLinkCount();
        // Guest links first, then the escort links and the escort itself.
        for (int i = 0; i < links; ++i)
            put(a, g->GetLink(i), i >= links - escorts);
    }
    if (TEventDataset* ev = FState ? FState->EventData() : nullptr)
        ev->GuestList()->UpdateGuestScores();
}

void TRelationMatrix::SetRelation(int row, int col, int value)
{
    TOV_Guest* r = GetRowGuest(row);
    TOV_Guest* c = GetColGuest(col);
    // Also covers null guests, so r and c can be used without checks from here on.
    if (!CanRelate(row, col))
        return;
    FMatrix[static_cast<size_t>(r->MatrixIndex) * static_cast<size_t>(FGuests.size()) +
            static_cast<size_t>(c->MatrixIndex)] = static_cast<std::int8_t>(value);
    // Remembered to tell whether the link changes below already caused a refill. The hold must end
    // with its block, before the count is compared.
    const quint64 loads = FLoadCount;
    {
        // One relation writes up to four fields; the window is rebuilt once.
        TGuestLinkNoticeHold hold;
        // Takes the escort mark off again, the reverse of LoadRelations: 12 stores an escort link
        // with preference 2.
        if (value > 9)
            r->AddEscortLink(c, value - 10);
        else if (value < -10)
            r->AddEscortLink(c, value + 10);
        else if (value != 0)
            r->AddGuestLink(c, value);
        else
            r->RemoveGuestLink(c);
    }
    // The window's rebuild refilled the table already.
    if (FLoadCount == loads)
        LoadRelations();
}

// ---------------------------------------------------------------------------

TRelationMatrixModel::TRelationMatrixModel(TRelationMatrix* matrix, QObject* parent)
    : QAbstractTableModel(parent), FMatrix(matrix)
{
}

int TRelationMatrixModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, hence 0 below a valid parent. The minimum of 1 also keeps the last
    // index in RelationsChanged valid.
    return parent.isValid() ? 0 : std::max(1, FMatrix->RowCount());
}

int TRelationMatrixModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(1, FMatrix->ColCount());
}

QVariant TRelationMatrixModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case RelationRole: return FMatrix->GetRelationFromMatrix(index.row(), index.column());
    case InverseRelationRole: return FMatrix->GetInverseRelationFromMatrix(index.row(), index.column());
    default: return {};
    }
}

QVariant TRelationMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A section without a guest, such as the one of the blank cell, gives an empty header.
    TOV_Guest* g = orientation == Qt::Horizontal ? FMatrix->GetColGuest(section) : FMatrix->GetRowGuest(section);
    if (!g)
        return {};
    if (role == Qt::DisplayRole)
        return g->GuestName();
    if (role == GuestRole)
        return RefVariant(g);
    return {};
}

void TRelationMatrixModel::Reset()
{
    // Nothing happens between the two calls because the matrix has already changed; call this
    // after Update, so that the view reads the new counts.
    beginResetModel();
    endResetModel();
}

void TRelationMatrixModel::RelationsChanged()
{
    // Both roles are named because one changed relation is also the inverse relation of the cell
    // where the two guests swap places.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {RelationRole, InverseRelationRole});
}
