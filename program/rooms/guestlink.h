#pragma once
// A guest's wish about another guest: sit near (positive preference), sit
// apart (negative) or neutral (0). The links of a guest mirror three fields of
// its data set (GUESTLINKS, ESCORTLINKS, ESCORTLINK); the guest owns its
// links and rebuilds them whenever one of those fields changes. The text form
// of the fields and the guest's link operations live with TOV_Guest
// (guest.h); this header holds the link object and the entry-text helpers.
//
// Field entries are "|"-separated: key ":L" digit (wish), key ":H" digit
// (avoid), a bare key meaning ":L5".

#include <QString>
#include <QStringList>

#include <cstdint>

class TOV_Guest;

// -6..6; every table indexed by a preference has 13 entries.
using TPreference = std::int8_t;
inline constexpr int MinPreference = -6;
inline constexpr int MaxPreference = 6;

class TOV_GuestLink {
public:
    TOV_GuestLink(TOV_Guest* guest, int prefindex);

    TPreference Preference() const { return FPrefIndex; }
    TOV_Guest* LinkedGuest() const { return FLinkedGuest; }

private:
    TPreference FPrefIndex = 0;
    TOV_Guest* FLinkedGuest = nullptr; // not owned
};

// The mark colour (ARGB) of a linked guest by the link's preference
// (clamped to -6..6).
quint32 LinkMarkColor(int preference);

// ---- Entry texts of the link fields -------------------------------------------

// Splits a link field into its entries ("|"-separated, quotes group, blanks
// also separate) and joins them again.
QStringList SplitLinkField(const QString& value);
QString JoinLinkField(const QStringList& entries);

// One entry parsed: the key and the preference. A missing colon, an empty
// preference text or a missing or non-digit digit give 5; a first character
// other than "L" makes it negative; digits beyond 6 are clamped to 6.
void ParseLinkEntry(const QString& entry, QString& key, int& preference);

// key + ":L" + pref, key + ":H" + (-pref), or empty for 0.
QString FormatLinkEntry(const QString& key, int pref);
// Replaces every entry "key:..." (exact case, text before the first colon)
// by key + suffix, or deletes it when suffix is empty after the colon;
// appends key + suffix when nothing matched. Entries without a colon never
// match. Returns the list joined again.
QString SetLinkEntry(const QString& list, const QString& key, const QString& suffix);
// Deletes every entry that begins with key + ":"; returns the list joined.
QString RemoveLinkEntries(const QString& list, const QString& key);
