// Guest links: the link object, the entry texts of the link fields and the
// guest's link operations (reading the fields into link lists, the combined
// link index, editing the fields, marking linked guests for display).

#include "rooms/guestlink.h"

#include "foundation/dataset.h"
#include "foundation/ovutils.h"
#include "rooms/guest.h"
#include "rooms/guestnotifier.h"
#include "rooms/guestservices.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"

#include <algorithm>
#include <array>

namespace {

// Keeps a preference within the range the colour table is built for, so an outlying value gets the
// nearest end instead of an index outside the table.
int ClampPreference(int pref) { return std::clamp(pref, MinPreference, MaxPreference); }

// "key:" as every entry of that key begins.
QString KeyPrefix(const QString& key) { return key + u':'; }

} // namespace

// The preference is clamped before the cast, so a link never holds a value outside the range,
// whatever number the caller passes.
TOV_GuestLink::TOV_GuestLink(TOV_Guest* guest, int prefindex)
    : FPrefIndex(static_cast<TPreference>(ClampPreference(prefindex))), FLinkedGuest(guest)
{
}

quint32 LinkMarkColor(int preference)
{
    static constexpr std::array<quint32, 13> colors = {
        0xE0FF0000, 0xC0FF0000, 0xB0FF0000, 0x90FF0000, 0x70FF0000, 0x50FF0000, 0x3000FF00,
        0x5000FF00, 0x7000FF00, 0x9000FF00, 0xB000FF00, 0xC000FF00, 0xE000FF00,
    };
    // Subtracting the minimum turns the lowest preference into index 0. The table needs one entry
    // for each value from MinPreference to MaxPreference. Zero lands on the seventh, 0x3000FF00,
    // and so shares its base colour with the positive preferences.
    return colors[static_cast<size_t>(ClampPreference(preference) - MinPreference)];
}

// ---- Entry texts ------------------------------------------------------------------

QStringList SplitLinkField(const QString& value) { return DelimitedTextToList(value, u'|', u'"'); }

QString JoinLinkField(const QStringList& entries) { return ListToDelimitedText(entries, u'|', u'"'); }

void ParseLinkEntry(const QString& entry, QString& key, int& preference)
{
    // The first colon ends the key: "A12:H3" gives the key "A12" and -3. An entry without a colon
    // is all key and counts as "L5".
    const qsizetype colon = entry.indexOf(u':');
    QString preftext;
    if (colon < 0) {
        key = entry;
        preftext = QStringLiteral("L5");
    } else {
        key = entry.left(colon);
        preftext = entry.mid(colon + 1);
    }
    // Set before the early return, so "A12:" with nothing after the colon also gives 5.
    preference = 5;
    if (preftext.isEmpty())
        return;
    // Only one digit is read: ":L12" gives 1. Digits 7 to 9 would leave the
    // preference range that every score and colour table is indexed by.
    int d = 5;
    // isDigit also accepts digits of other scripts, whose distance from '0' is no digit value; the
    // test for less than 128 keeps them out. "L9" is cut to the maximum, and a letter without a
    // digit keeps 5.
    if (preftext.size() >= 2 && preftext[1].isDigit() && preftext[1].unicode() < 128)
        d = std::min(preftext[1].unicode() - u'0', MaxPreference);
    // Only a capital L makes the value positive. Any other first character makes it negative, so
    // "H" alone gives -5.
    preference = preftext[0] == u'L' ? d : -d;
}

// The sign becomes the letter: 3 gives "key:L3" and -4 gives "key:H4". Zero gives an empty text,
// which callers treat as "no entry". With an empty key the result is just the suffix SetLinkEntry
// expects. The value must lie in the preference range to read back unchanged.
QString FormatLinkEntry(const QString& key, int pref)
{
    if (pref > 0)
        return key + QStringLiteral(":L") + QString::number(pref);
    if (pref < 0)
        return key + QStringLiteral(":H") + QString::number(-pref);
    return QString();
}

// Sets, replaces or removes the entries of one key. With the list "A:L5|B:H2" and the key B, the
// suffix ":L3" gives "A:L5|B:L3", and an empty suffix gives "A:L5". Entries without a colon never
// match and stay.
QString SetLinkEntry(const QString& list, const QString& key, const QString& suffix)
{
    QStringList entries = SplitLinkField(list);
    const qsizetype suffixColon = suffix.indexOf(u':');
    const bool keep = suffixColon >= 0 && suffixColon + 1 < suffix.size();
    bool matched = false;
    // Backwards, so that removing an entry does not shift those still to be visited. The loop does
    // not stop at the first match, so duplicates of the key are treated alike.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const qsizetype colon = entries[i].indexOf(u':');
        if (colon < 0 || entries[i].left(colon) != key)
            continue;
        matched = true;
        if (keep)
            entries[i] = key + suffix;
        else
            entries.removeAt(i);
    }
    // An entry without preference would read back as a wish of strength 5:
    // nothing is appended for an empty suffix.
    if (!matched && keep)
        entries.append(key + suffix);
    return JoinLinkField(entries);
}

QString RemoveLinkEntries(const QString& list, const QString& key)
{
    QStringList entries = SplitLinkField(list);
    // The colon belongs to the comparison: removing "A1" must not take "A12:L3" along.
    const QString prefix = KeyPrefix(key);
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (entries[i].startsWith(prefix))
            entries.removeAt(i);
    }
    return JoinLinkField(entries);
}

// ---------------------------------------------------------------------------
// The guest's link operations

void TOV_Guest::RebuildLinks(std::vector<std::unique_ptr<TOV_GuestLink>>& list, const QString& newvalue)
{
    if (newvalue.isEmpty()) {
        list.clear();
        return;
    }
    // Keys name guests of the guest's own event.
    IEventData* ev = Event();
    // Without an event no key can be resolved, so the present links stay. Only an empty value
    // clears the list in that case.
    if (!ev)
        return;
    list.clear();
    for (const QString& entry : SplitLinkField(newvalue)) {
        QString key;
        int pref = 5;
        ParseLinkEntry(entry, key, pref);
        // A key that names no guest is skipped, so the list can be shorter than the field. The
        // field text is not changed, and a later rebuild can still find the guest.
        if (TOV_Guest* guest = ev->GetGuest(key))
            list.push_back(std::make_unique<TOV_GuestLink>(guest, pref));
    }
}

void TOV_Guest::UpdateGuestLinks(const QString& newvalue)
{
    RebuildLinks(FGuestLinks, newvalue);
    AnnounceGuestLinksChanged(Event());
}

void TOV_Guest::UpdateEscortLinks(const QString& newvalue)
{
    RebuildLinks(FEscortLinks, newvalue);
    AnnounceGuestLinksChanged(Event());
}

// A guest has one escort at most, so only the first entry counts: "A:L5|B:L3" links to A. The old
// link is dropped before the lookup, and an unknown key therefore leaves no escort.
void TOV_Guest::UpdateEscortLink(const QString& newvalue)
{
    if (newvalue.isEmpty()) {
        FEscortLink.reset();
    } else if (IEventData* ev = Event()) {
        FEscortLink.reset();
        const QStringList entries = SplitLinkField(newvalue);
        if (!entries.isEmpty()) {
            QString key;
            int pref = 5;
            ParseLinkEntry(entries.first(), key, pref);
            if (TOV_Guest* guest = ev->GetGuest(key))
                FEscortLink = std::make_unique<TOV_GuestLink>(guest, pref);
        }
    }
    AnnounceGuestLinksChanged(Event());
}

int TOV_Guest::EscortLinkCount() const { return static_cast<int>(FEscortLinks.size()) + (FEscortLink ? 1 : 0); }

int TOV_Guest::GuestlinkCount() const { return static_cast<int>(FGuestLinks.size()) + EscortLinkCount(); }

// Any index outside the list, even a negative one, gives the single escort link, or null when
// there is none. GetLink relies on this for its last position.
TOV_GuestLink* TOV_Guest::GetEscortLinkAt(int index) const
{
    if (index >= 0 && index < static_cast<int>(FEscortLinks.size()))
        return FEscortLinks[static_cast<size_t>(index)].get();
    return FEscortLink.get();
}

// The combined order is guest links, escort links, then the single escort link. With three guest
// links, two escort links and an escort the count is 6: index 4 becomes escort index 1, and index
// 5 becomes 2, which gives the single link. Callers stay below GuestlinkCount().
TOV_GuestLink* TOV_Guest::GetLink(int index) const
{
    if (index >= 0 && index < static_cast<int>(FGuestLinks.size()))
        return FGuestLinks[static_cast<size_t>(index)].get();
    return GetEscortLinkAt(index - static_cast<int>(FGuestLinks.size()));
}

TOV_Guest* TOV_Guest::Escort() const { return FEscortLink ? FEscortLink->LinkedGuest() : nullptr; }

// Works on the field texts, not on the link lists, which RebuildLinks makes from such texts. A
// preference of zero gives an empty suffix and so removes the link.
void TOV_Guest::AddGuestLink(TOV_Guest* guest, int pref)
{
    if (!guest)
        return;
    const QString key = guest->Key();
    const QString suffix = FormatLinkEntry(QString(), pref);
    bool changed = false;
    // A guest is not kept as escort and ordinary link at once. ESCORT repeats the key of
    // ESCORTLINK, so both are emptied together.
    if (Field(QStringLiteral("ESCORTLINK")).startsWith(KeyPrefix(key))) {
        WriteField(QStringLiteral("ESCORTLINK"), QString());
        WriteField(QStringLiteral("ESCORT"), QString());
        changed = true;
    }
    const QString gl = Field(QStringLiteral("GUESTLINKS"));
    const QString gl2 = SetLinkEntry(gl, key, suffix);
    if (gl2 != gl) {
        WriteField(QStringLiteral("GUESTLINKS"), gl2);
        changed = true;
    }
    if (changed) {
        InvalidateViews();
        // The other guest may sit in a different room, whose view needs refreshing too.
        guest->InvalidateViews();
    }
}

void TOV_Guest::AddEscortLink(TOV_Guest* guest, int pref)
{
    if (!guest)
        return;
    const QString el = Field(QStringLiteral("ESCORTLINK")).trimmed();
    const QString gl = Field(QStringLiteral("GUESTLINKS")).trimmed();
    const QString key = guest->Key();
    const QString newEL = FormatLinkEntry(key, pref);
    bool changed = false;
    if (!el.isEmpty()) {
        const qsizetype colon = el.indexOf(u':');
        // An escort entry without a colon has no preference to hand on, and the method leaves all
        // fields as they are.
        if (colon < 0)
            return;
        const QString old = el.left(colon);
        const QString oldSuffix = el.mid(colon);
        // The previous escort keeps its preference as an ordinary link.
        const QString gl2 = old != key ? SetLinkEntry(gl, old, oldSuffix) : gl;
        // The new escort must not stay among the ordinary links as well. With escort "A:L5" and
        // links "B:L1|C:L2", making B the escort with 3 gives the links "C:L2|A:L5" and the escort
        // "B:L3".
        const QString gl3 = RemoveLinkEntries(gl2, key);
        if (newEL != el) {
            WriteField(QStringLiteral("ESCORTLINK"), newEL);
            WriteField(QStringLiteral("ESCORT"), key);
            changed = true;
        }
        if (gl3 != gl) {
            WriteField(QStringLiteral("GUESTLINKS"), gl3);
            changed = true;
        }
    } else {
        const QString gl3 = RemoveLinkEntries(gl, key);
        if (gl3 != gl) {
            WriteField(QStringLiteral("GUESTLINKS"), gl3);
            changed = true;
        }
        // A preference of zero sets no escort here; only the ordinary link to the guest is gone.
        if (!newEL.isEmpty()) {
            WriteField(QStringLiteral("ESCORTLINK"), newEL);
            WriteField(QStringLiteral("ESCORT"), key);
            changed = true;
        }
    }
    if (changed) {
        InvalidateViews();
        guest->InvalidateViews();
    }
}

// Clears the guest from all three link fields of this guest. Links the other guest holds to this
// one are not touched.
void TOV_Guest::RemoveGuestLink(TOV_Guest* guest)
{
    if (!guest)
        return;
    const QString key = guest->Key();
    for (const QString& field : {QStringLiteral("GUESTLINKS"), QStringLiteral("ESCORTLINKS")}) {
        const QString value = Field(field);
        const QString reduced = RemoveLinkEntries(value, key);
        if (reduced != value)
            WriteField(field, reduced);
    }
    if (Field(QStringLiteral("ESCORTLINK")).startsWith(KeyPrefix(key))) {
        WriteField(QStringLiteral("ESCORTLINK"), QString());
        WriteField(QStringLiteral("ESCORT"), QString());
    }
    guest->InvalidateViews();
    InvalidateViews();
}

// Finds the link by its address and destroys it, so the caller's pointer is invalid afterwards.
// The field text stays, and a rebuild from it would create the link again.
void TOV_Guest::FreeGuestLink(TOV_GuestLink* gl)
{
    if (!gl)
        return;
    if (FEscortLink.get() == gl) {
        FEscortLink.reset();
        return;
    }
    for (auto* list : {&FGuestLinks, &FEscortLinks}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (it->get() == gl) {
                list->erase(it);
                return;
            }
        }
    }
}

void TOV_Guest::InvalidateViews()
{
    if (!FSeat)
        return;
    if (TOV_Group* room = FSeat->GetParentGroup())
        room->InvalidateViews();
}

bool TOV_Guest::MarkLinkedGuests()
{
    if (!FSeat)
        return false;
    bool marked = false;
    const int n = GuestlinkCount();
    for (int i = 0; i < n; ++i) {
        TOV_GuestLink* link = GetLink(i);
        TOV_Guest* other = link ? link->LinkedGuest() : nullptr;
        // The distance is measured between two seats, so guests without one are passed over.
        if (!other || !other->Seat())
            continue;
        const float d = FSeat->CalcDistance(other->Seat());
        const int pref = link->Preference();
        const bool ok = IsLinkSatisfied(pref, d);
        TObjectStates st = other->ObjStates();
        // The state is added to those the guest already has. If several links lead to one guest,
        // the states add up, while colour and type come from the last link; the single escort link
        // is last in order.
        st.include(ok ? osLinked : osBlinking);
        other->FObjStates = st;
        other->FMarkColor = LinkMarkColor(pref);
        other->FGroupType = static_cast<std::int8_t>(pref > 0 ? 1 : (pref < 0 ? -1 : 0));
        marked = true;
    }
    return marked;
}
