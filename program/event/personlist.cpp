// The person list, the guest index and the guest data set.

#include "event/personlist.h"

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/nameanalysis.h"
#include "event/reportlist.h"
#include "foundation/ovexceptions.h"
#include "foundation/programstate.h"
#include "foundation/txtutils.h"
#include "rooms/eventservices.h"
#include "rooms/guestgroup.h"
#include "rooms/guestlink.h"
#include "rooms/roomgroup.h"
#include "rooms/roomxml.h"
#include "rooms/seat.h"

#include <QIODevice>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

bool HasWildcard(const QString& s) { return s.contains(u'*') || s.contains(u'?'); }

// A text shorter than the prefix never matches, because left() then gives back the whole text:
// "An" against "Anna" compares "An" with "Anna". An empty prefix matches every text.
bool StartsWithCI(const QString& text, const QString& prefix)
{
    return text.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// TGuestDataset

TGuestDataset::TGuestDataset(const QString& guestdata)
{
    // Only a null text leaves the set without fields. An empty text that is not null still goes
    // through SetDataSet, so the two are not interchangeable here.
    if (!guestdata.isNull())
        SetDataSet(QStringLiteral("FIRSTNAME,SURNAME,SYMNAME,CITY,COUNTRY,PHONE,EMAIL"), guestdata);
}

// The new set belongs to the caller. Unlike the constructor's fixed field order, the meaning of
// each value comes from columns, and colsep replaces the comma.
TGuestDataset* TGuestDataset::CreateImport(const QString& guestdata, QChar colsep, const QStringList& columns)
{
    auto* ds = new TGuestDataset();
    ds->SetDataSet(guestdata, columns, colsep);
    return ds;
}

// Copies through the overriding Assign below, so the result is independent of the type of the
// source set. The caller owns it.
TGuestDataset* TGuestDataset::CreateDataset(TGenericDataSet* dataset)
{
    auto* ds = new TGuestDataset();
    ds->Assign(dataset);
    return ds;
}

QString TGuestDataset::GetField(const QString& fieldname)
{
    // The gender is worked out from FIRSTNAME at each read and never taken from a stored field, so
    // it follows a changed first name at once. The first such read in the program creates the
    // NameAnalysis() instance, which loads its name table.
    if (fieldname == QLatin1String("GENDER_BY_FIRSTNAME"))
        return NameAnalysis()->DetermineGender(TGenericDataSet::GetField(QStringLiteral("FIRSTNAME")));
    return TGenericDataSet::GetField(fieldname);
}

QString TGuestDataset::GetField(const QString& fieldname, bool& found)
{
    if (fieldname == QLatin1String("GENDER_BY_FIRSTNAME"))
        return NameAnalysis()->DetermineGender(TGenericDataSet::GetField(QStringLiteral("FIRSTNAME")));
    return TGenericDataSet::GetField(fieldname, found);
}

QString TGuestDataset::GetField(const QString& fieldname, const QString& def)
{
    if (fieldname == QLatin1String("GENDER_BY_FIRSTNAME"))
        return NameAnalysis()->DetermineGender(TGenericDataSet::GetField(QStringLiteral("FIRSTNAME")));
    return TGenericDataSet::GetField(fieldname, def);
}

// The inherited assign comes first, because the loop has to look at the new fields. It then
// reports each listed field that is now absent with an empty value, so that an owner still holding
// a group, link or choice from the old data hears that it is gone.
void TGuestDataset::Assign(TGenericDataSet* dataset)
{
    TGenericDataSet::Assign(dataset);
    static const char* dependent[] = {"MENUE", "DRINK", "ESCORTLINK", "ESCORTLINKS", "GUESTLINKS", "GROUPID"};
    for (const char* name : dependent) {
        const QString field = QString::fromLatin1(name);
        bool found = false;
        // The qualified call asks the generic store directly and skips the override with the
        // computed field.
        TGenericDataSet::GetField(field, found);
        if (!found && OnDataChange) {
            QString empty;
            OnDataChange(field, QString(), empty);
        }
    }
}

void TGuestDataset::writexml(QIODevice& out)
{
    WriteXmlLine(out, "<guest-data>");
    TGenericDataSet::writexml(out);
    WriteXmlLine(out, "</guest-data>");
}

// ---------------------------------------------------------------------------
// TGuestIndex

void TGuestIndex::AddGuest(TOV_Guest* guest)
{
    // Two ways lead through here: a guest that brings a key keeps it, and one without a key is
    // given the next free number. All checks of a given key come before the table or the counter
    // changes, so a refused guest leaves the index as it was.
    QString key = guest->Key();
    if (!key.isEmpty()) {
        bool ok = false;
        const int n = key.toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid guest key").arg(key));
        if (fguestindextable.contains(key))
            throw EOvError(QStringLiteral("The guest key %1 is used twice").arg(key));
        // The step at the end adds one to this number, which would overflow for the largest int.
        if (n == std::numeric_limits<int>::max())
            throw EIntOverflow(QStringLiteral("The guest key %1 is too large").arg(key));
        // With the increment below, a guest with key "7" makes 8 the next number to try. The
        // counter can also move back when a smaller key follows a larger one, which is why the
        // other branch has to test for taken numbers.
        FNextIndex = n;
    } else {
        // A key read earlier may already hold the next index.
        std::vector<int> run;
        // With keys 1, 2 and 3 taken and the counter at 1, the walk collects 1, 2, 3 and stops at
        // 4. If the counter later falls back to 1 after 4 was given out, the stored jump leads
        // from 1 straight to 4, and one more step finds 5.
        while (fguestindextable.contains(QString::number(FNextIndex))) {
            run.push_back(FNextIndex);
            // A stored jump is used only if it leads forward, so the loop advances on every pass
            // and must end. The target is tested again by the loop condition, as it may have been
            // taken since the jump was stored.
            if (const auto past = FTakenRun.constFind(FNextIndex); past != FTakenRun.constEnd() && *past > FNextIndex) {
                FNextIndex = *past;
                continue;
            }
            if (FNextIndex == std::numeric_limits<int>::max())
                throw EIntOverflow(QStringLiteral("No guest key is left"));
            ++FNextIndex;
        }
        // Every number visited now points to the free one found, which shortens the next search
        // from any of them.
        for (const int taken : run)
            FTakenRun.insert(taken, FNextIndex);
        key = QString::number(FNextIndex);
        // The guest learns its key before it enters the table, so key and table entry agree.
        guest->SetKey(key);
    }
    fguestindextable.insert(key, guest);
    ++FNextIndex;
    // The person list marks its own event for what goes in or out.
}

void TGuestIndex::RemoveGuest(const QString& key)
{
    fguestindextable.remove(key);
    // The freed number may lie inside a stored run. A jump kept from before would pass over it and
    // break the rule that all numbers in between are taken.
    FTakenRun.clear();
}

void TGuestIndex::Clear()
{
    fguestindextable.clear();
    FTakenRun.clear();
    FNextIndex = 1;
}

// Looks at every key, so its cost grows with the table. Keys "3" and "10" give 11. The sum is made
// in 64 bits and capped at the largest int, so that a key at the limit does not wrap to a negative
// number.
void TGuestIndex::ValidateNextIndex()
{
    qint64 largest = 0;
    bool any = false;
    for (auto it = fguestindextable.cbegin(); it != fguestindextable.cend(); ++it) {
        bool ok = false;
        const int n = it.key().toInt(&ok);
        const qint64 v = ok ? n : -1;
        largest = any ? std::max(largest, v) : v;
        any = true;
    }
    FNextIndex = any ? static_cast<int>(std::min<qint64>(largest + 1, std::numeric_limits<int>::max())) : 1;
}

// ---------------------------------------------------------------------------
// TPersonList

TPersonList::TPersonList() = default;

TPersonList::~TPersonList() { Clear(); }

TOV_Guest* TPersonList::GuestAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return guestlist[static_cast<size_t>(index)].guest;
}

QString TPersonList::GuestNameAt(int index) const
{
    TOV_Guest* g = GuestAt(index);
    return g ? g->GuestName2() : QString();
}

int TPersonList::IndexOf(const TOV_Guest* guest) const
{
    // Guests know their position; check it before searching.
    const int i = guest ? guest->Index() : -1;
    // The stored position is only a hint. While notices are held, a removal does not renumber the
    // guests behind it, so the entry is compared with the guest and a mismatch falls through to
    // the full search.
    if (i >= 0 && i < count() && guestlist[static_cast<size_t>(i)].guest == guest)
        return i;
    for (int j = 0; j < count(); ++j)
        if (guestlist[static_cast<size_t>(j)].guest == guest)
            return j;
    return -1;
}

// The single gate for list notices. Without a program state, or while the event is loading, a
// notice is dropped and not kept for later. Under a hold only lnGuestListChanged is put off; the
// clearing notice goes out at once.
void TPersonList::Notify(TGuestNotifier::TListNotice notice)
{
    if (!ProgramState() || EventLoading(FEvent))
        return;
    if (FNoticeHold > 0 && notice == TGuestNotifier::lnGuestListChanged) {
        FNoticePending = true;
        return;
    }
    // Positions are renewed before the announcement, so listeners that ask a guest for its index
    // get the new one.
    if (notice == TGuestNotifier::lnGuestListChanged)
        ReIndex();
    if (TGuestNotifier* n = ListNoticesOf(FEvent ? FEvent->Notifier() : nullptr))
        n->AnnounceList(notice);
}

void TPersonList::ReleaseNotices()
{
    // The count drops to zero before Notify is called; otherwise the notice would be held again.
    // The exchange clears the mark, so a later hold starts without an old pending notice. With two
    // nested holds only the second release sends.
    if (FNoticeHold > 0 && --FNoticeHold == 0 && std::exchange(FNoticePending, false))
        Notify(TGuestNotifier::lnGuestListChanged);
}

TListNoticeHold::TListNoticeHold(TEventDataset* event) : FEvent(event)
{
    if (!FEvent)
        return;
    FEvent->GuestList()->HoldNotices();
    FEvent->GroupList()->HoldNotices();
}

TListNoticeHold::~TListNoticeHold()
{
    if (!FEvent)
        return;
    // New groups first: the lists then place the new guests under them.
    FEvent->GroupList()->ReleaseNotices();
    FEvent->GuestList()->ReleaseNotices();
}

// This notice does not pass through Notify, so a hold does not delay it and the guests are not
// renumbered.
void TPersonList::announceGuestsChanged()
{
    if (TGuestNotifier* n = ListNoticesOf(FEvent ? FEvent->Notifier() : nullptr); n && !EventLoading(FEvent))
        emit n->guestsChanged();
}

void TPersonList::Attach(TOV_Guest* guest)
{
    // Both handlers capture this list, so they must be taken off before a guest leaves it or the
    // list goes; RemoveGuest and Clear do that. OnGuestChange serves the list's own counts and
    // filter, OnAnyChange passes the change on to the event's listeners.
    guest->OnGuestChange = [this](TOV_Guest* g) { GuestDataChange(g); };
    guest->OnAnyChange = [this](TOV_Guest* g) {
        if (FEvent && !EventLoading(FEvent))
            emit FEvent->Notifier()->guestChanged(g);
    };
}

// Must run while the guest is still complete and in the list, so that listeners can look it up.
// Only after they have heard does the guest release its holders.
void TPersonList::announceRemoval(TOV_Guest* guest)
{
    if (FEvent)
        emit FEvent->Notifier()->guestAboutToBeRemoved(guest);
    guest->ReleaseHolders();
}

int TPersonList::AddGuest(TOV_Guest* guest)
{
    // The index comes first because it can throw. At that point the list has not been touched and
    // the caller still owns the guest.
    FGuestIndex.AddGuest(guest);
    guestlist.push_back({guest->GuestName(), guest});
    // The guest is already in the list, so the last position is count() - 1. It is set here
    // because a held or dropped notice does not renumber.
    guest->SetIndex(count() - 1);
    guest->SetOwner(this);
    if (FEvent)
        guest->SetEvent(*FEvent);
    // The handlers are attached after owner and event are set, so this set-up does not run through
    // GuestDataChange.
    Attach(guest);
    FDataChanged = true;
    Notify(TGuestNotifier::lnGuestListChanged);
    MarkEventModified(FEvent);
    return 0;
}

// Works like AddGuest, but the guest joins its group before the list notice goes out, so listeners
// find it already placed. A null group adds the guest without one.
int TPersonList::AddGuestInGroup(TOV_Guest* guest, TOV_GuestGroup* group)
{
    FGuestIndex.AddGuest(guest);
    guestlist.push_back({guest->GuestName(), guest});
    guest->SetIndex(count() - 1);
    guest->SetOwner(this);
    if (FEvent)
        guest->SetEvent(*FEvent);
    if (group) {
        // With an event, its group list does the placing and the group id is then written to the
        // guest's data. Without an event there is no group list to ask, and the guest takes the id
        // itself.
        if (FEvent) {
            FEvent->GroupList()->AddGuestToGroup(group->EGroupID(), guest);
            guest->GuestData()->SetFieldInternal(QStringLiteral("GROUPID"), group->EGroupID());
        } else {
            guest->SetGroup(group->EGroupID());
        }
    }
    Attach(guest);
    FDataChanged = true;
    Notify(TGuestNotifier::lnGuestListChanged);
    MarkEventModified(FEvent);
    return 0;
}

// After this call the caller is responsible for the guest's memory. A guest that is not in the
// list but has this list as owner is announced and detached too.
void TPersonList::RemoveGuest(TOV_Guest* guest)
{
    const int index = IndexOf(guest);
    if (index >= 0 || guest->Owner() == this)
        announceRemoval(guest);
    if (guest->Owner() == this)
        guest->SetOwner(nullptr);
    if (index >= 0)
        guestlist.erase(guestlist.begin() + index);
    guest->OnGuestChange = nullptr;
    guest->OnAnyChange = nullptr;
    for (const Line& line : guestlist) {
        TOV_Guest* other = line.guest;
        // Runs backwards because freeing a link takes it out of the guest's links, which would
        // shift those still to be visited on a forward run.
        for (int i = other->GuestlinkCount() - 1; i >= 0; --i) {
            TOV_GuestLink* link = other->GetLink(i);
            if (link && link->LinkedGuest() == guest)
                other->FreeGuestLink(link);
        }
    }
    // The key is given up only if it stands for this very guest. A guest outside the list may
    // carry the same key as a member, whose entry has to stay.
    if (FGuestIndex.GetGuest(guest->Key()) == guest)
        FGuestIndex.RemoveGuest(guest->Key());
    FDataChanged = true;
    Notify(TGuestNotifier::lnGuestListChanged);
    MarkEventModified(FEvent);
}

// Goes in stages over the whole list: announce all, empty the list, detach all, then free all.
// Merging the loops would let a guest still in use meet one already freed.
void TPersonList::Clear()
{
    Notify(TGuestNotifier::lnGuestListClearing);
    // Every holder lets go while all guests are whole.
    for (const Line& line : guestlist)
        announceRemoval(line.guest);
    std::vector<Line> lines;
    // After the swap the list is empty, so anything that asks it during the deletes finds no guest
    // about to be freed.
    lines.swap(guestlist);
    for (const Line& line : lines) {
        line.guest->OnGuestChange = nullptr;
        line.guest->OnAnyChange = nullptr;
        line.guest->SetOwner(nullptr);
    }
    for (const Line& line : lines)
        delete line.guest;
    FGuestIndex.Clear();
    FDataChanged = true;
    Notify(TGuestNotifier::lnGuestListChanged);
}

// A change to one guest makes the head counts stale and runs the current room filter over the
// entire list, not just over that guest.
void TPersonList::GuestDataChange(TOV_Guest* /*guest*/)
{
    FDataChanged = true;
    MarkEventModified(FEvent);
    if (IGuestFilter* filter = CurrentRoomFilterService())
        ApplyFilter(filter);
}

// Confirmed and cancelled exclude each other, while seated and invited are counted independently.
// One guest who is confirmed, seated and invited raises three counts, so the four need not add up
// to count().
void TPersonList::Recount()
{
    fConfirmedCount = fCancelledCount = fSeatedCount = fInvitedCount = 0;
    for (const Line& line : guestlist) {
        TOV_Guest* g = line.guest;
        if (g->GuestState() == csConfirmed)
            ++fConfirmedCount;
        else if (g->GuestState() == csCancelled)
            ++fCancelledCount;
        if (g->IsSeated())
            ++fSeatedCount;
        if (g->Invited())
            ++fInvitedCount;
    }
    FDataChanged = false;
}

int TPersonList::ConfirmedCount()
{
    // Counts are made only when asked for. One recount fills all four and clears the mark, so
    // asking for the other three next costs no further pass.
    if (FDataChanged)
        Recount();
    return fConfirmedCount;
}

int TPersonList::CancelledCount()
{
    if (FDataChanged)
        Recount();
    return fCancelledCount;
}

int TPersonList::SeatedCount()
{
    if (FDataChanged)
        Recount();
    return fSeatedCount;
}

int TPersonList::InvitedCount()
{
    if (FDataChanged)
        Recount();
    return fInvitedCount;
}

// Searches every guest for links that point to the given one. Hits are appended and the result is
// the size of the whole list, so links already in linklist are included in the number.
int TPersonList::GetLinksToGuest(TOV_Guest* guest, QList<TOV_GuestLink*>& linklist)
{
    for (const Line& line : guestlist) {
        TOV_Guest* g = line.guest;
        const int n = g->GuestlinkCount();
        for (int i = 0; i < n; ++i) {
            TOV_GuestLink* link = g->GetLink(i);
            if (link && link->LinkedGuest() == guest)
                linklist << link;
        }
    }
    return static_cast<int>(linklist.size());
}

void TPersonList::UpdateGuestLinks()
{
    // Keys resolve in each guest's own event (this list's), whichever
    // event is open.
    // One rebuild of the relation matrix at the end, not one per guest.
    TGuestLinkNoticeHold hold;
    // Rebuilds the link objects from the keys stored in three text fields of each guest.
    for (const Line& line : guestlist) {
        TOV_Guest* g = line.guest;
        TGenericDataSet* ds = g->GuestData();
        g->UpdateGuestLinks(ds->GetField(QStringLiteral("GUESTLINKS")));
        g->UpdateEscortLinks(ds->GetField(QStringLiteral("ESCORTLINKS")));
        g->UpdateEscortLink(ds->GetField(QStringLiteral("ESCORTLINK")));
    }
}

void TPersonList::UpdateGuestScores()
{
    for (const Line& line : guestlist)
        line.guest->CalculateScore();
}

void UpdateEventScores(IEventData* event)
{
    // The cast gives nullptr both for a null event and for one that is not a TEventDataset, and
    // nothing happens in either case.
    if (auto* ev = dynamic_cast<TEventDataset*>(event))
        ev->GuestList()->UpdateGuestScores();
}

void TPersonList::UpdateGroups()
{
    for (const Line& line : guestlist) {
        const QString id = line.guest->GetFieldValue(QStringLiteral("GROUPID"));
        // A blank GROUPID leaves the guest's present group as it is; it does not take the guest
        // out.
        if (!id.trimmed().isEmpty())
            line.guest->SetGroup(id);
    }
}

void TPersonList::ResetGuestObjectStates()
{
    // Two passes are needed: the rooms to redraw are found by the selected state, which the second
    // pass wipes. Only rooms where a selected guest sits are invalidated.
    for (const Line& line : guestlist) {
        TOV_Guest* g = line.guest;
        if (g->ObjStates().contains(osSelected) && g->Seat()) {
            if (TOV_Group* room = dynamic_cast<TOV_Group*>(g->Seat()->GetTopGroup()))
                room->InvalidateViews();
        }
    }
    for (const Line& line : guestlist)
        line.guest->SetObjStates(TObjectStates{});
}

// Without a filter every guest counts as selected. During loading nothing is touched.
void TPersonList::ApplyFilter(IGuestFilter* filter)
{
    if (EventLoading(FEvent))
        return;
    for (const Line& line : guestlist) {
        if (filter)
            line.guest->ApplyFilter(filter);
        else
            line.guest->SetFilterState(fsSelected);
    }
}

void TPersonList::writexml(QIODevice& textfile)
{
    WriteXmlLine(textfile, "<guests>");
    for (const Line& line : guestlist)
        line.guest->WriteXML(textfile);
    WriteXmlLine(textfile, "</guests>");
}

void TPersonList::ReIndex()
{
    for (int i = 0; i < count(); ++i)
        guestlist[static_cast<size_t>(i)].guest->SetIndex(i);
}

// Unlike the searches that append, this replaces the contents of glist. The pointers stay owned by
// this list, and the return value is 0, not the number of guests.
int TPersonList::GetGuests(QList<TOV_Guest*>& glist) const
{
    glist.clear();
    glist.reserve(count());
    for (const Line& line : guestlist)
        glist << line.guest;
    return 0;
}

void TPersonList::UpdateGuestNames()
{
    for (const Line& line : guestlist)
        line.guest->UpdateGuestName();
    announceGuestsChanged();
}

void TPersonList::UpdateGuestImages()
{
    IRoleConfig* rc = RoleConfigOf(FEvent);
    for (const Line& line : guestlist) {
        TOV_Guest* g = line.guest;
        // Without a role configuration the index is -1 for every guest, which sends them all
        // through the second pass.
        g->SetImageIndex(rc ? rc->RoleImageIndexById(g->GuestData()->GetField(QStringLiteral("IMAGE"))) : -1);
    }
    for (const Line& line : guestlist) {
        TOV_Guest* g = line.guest;
        if (g->ImageIndex() != -1)
            continue;
        // Both picture fields are emptied before the defaulter runs, so it starts from blank
        // values.
        g->GuestData()->SetField(QStringLiteral("OWN_IMAGE"), QString());
        g->GuestData()->SetField(QStringLiteral("IMAGE"), QString());
        if (IDefaulter* d = DefaulterService())
            d->DefaultGuestData(g->GuestData(), QStringLiteral("IMAGES_CHANGE"));
    }
    announceGuestsChanged();
}

// The kind of search is chosen in the order wildcard, exact, prefix. "Ann " with a trailing blank
// finds only names equal to Ann, "Ann" also finds Anna, and "An* " is a wildcard search despite
// its blank. Hits are appended to guests, and the result is that list's full size.
int TPersonList::SelectGuestsByName(const QString& matchgrp, const QString& match, QList<TOV_Guest*>& guests)
{
    const bool exact = match.endsWith(u' ');
    // The trim removes the trailing blank that asked for an exact search, which is why that was
    // read from match beforehand.
    const QString m = FoldToAscii(match.trimmed());
    std::unique_ptr<TIcuRegex> regex;
    if (HasWildcard(match))
        regex = std::make_unique<TIcuRegex>(WildcardToRegex(m));
    const QString grpTrimmed = matchgrp.trimmed();
    const QString g = FoldToAscii(grpTrimmed);
    std::unique_ptr<TIcuRegex> groupRegex;
    if (HasWildcard(matchgrp))
        groupRegex = std::make_unique<TIcuRegex>(WildcardToRegex(g));

    for (const Line& line : guestlist) {
        TOV_Guest* guest = line.guest;
        // A blank group text switches the group test off. Otherwise a guest without a group is
        // passed over.
        if (!grpTrimmed.isEmpty()) {
            TOV_GuestGroup* group = guest->Group();
            if (!group)
                continue;
            const QString name = group->GroupName();
            const QString folded = FoldToAscii(name);
            // One of three ways is enough: the group's name begins with the text as typed, the
            // wildcard pattern fits, or the folded name contains the trimmed text.
            const bool pass = name.left(matchgrp.size()).compare(matchgrp, Qt::CaseInsensitive) == 0 ||
                (groupRegex && groupRegex->IsValid() && groupRegex->Match(folded)) || folded.contains(grpTrimmed);
            if (!pass)
                continue;
        }
        bool pass = false;
        if (regex) {
            // A pattern that does not compile matches nobody; the search does not fall back to the
            // prefix test.
            if (regex->IsValid()) {
                pass = regex->Match(guest->GuestName().trimmed()) || regex->Match(guest->GuestASCIIName()) ||
                    regex->Match(FoldToAscii(guest->GuestNameLast().trimmed())) ||
                    regex->Match(FoldToAscii(guest->GuestName2())) ||
                    regex->Match(FoldToAscii(guest->GuestNameFirst().trimmed()));
            }
        } else if (exact) {
            auto eq = [&m](const QString& s) { return m.compare(s, Qt::CaseInsensitive) == 0; };
            pass = eq(guest->GuestName().trimmed()) || eq(guest->GuestASCIIName()) ||
                eq(guest->GuestNameLast().trimmed()) || eq(guest->GuestName2()) ||
                eq(guest->GuestNameFirst().trimmed());
        } else {
            // The contains test also finds the text in the middle of the name, but with upper and
            // lower case kept apart, while the prefix tests ignore case. An empty search text
            // passes every guest here.
            const QString ascii = guest->GuestASCIIName();
            pass = StartsWithCI(ascii.trimmed(), m) || ascii.contains(m) ||
                StartsWithCI(FoldToAscii(guest->GuestNameLast()).trimmed(), m) ||
                StartsWithCI(FoldToAscii(guest->GuestName2()).trimmed(), m);
        }
        if (pass)
            guests << guest;
    }
    return static_cast<int>(guests.size());
}
