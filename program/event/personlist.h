#pragma once
// The event's persons: TPersonList owns every guest (TOV_Guest) of the event
// in the order they were added, with TGuestIndex, the look-up of guests by
// their key. Guest keys are decimal numbers in text form, unique within the
// event. The list keeps head counts, renumbers its guests, tells the guest
// windows about changes (messages 1044 and 1047, not while an event file is
// read), writes the guests section of the event file and answers name
// searches.
//
// TGuestDataset is the field store of one guest, a generic data set with the
// computed field GENDER_BY_FIRSTNAME.

#include "foundation/dataset.h"
#include "rooms/guest.h"
#include "rooms/guestnotifier.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TEventDataset;
class TOV_GuestGroup;
class TOV_GuestLink;
class IGuestFilter;
class TImportResultData;

// ---------------------------------------------------------------------------

class TGuestDataset : public TGenericDataSet {
public:
    // Fields from one comma-separated line in the order FIRSTNAME, SURNAME,
    // SYMNAME, CITY, COUNTRY, PHONE, EMAIL; a null line gives an empty set.
    explicit TGuestDataset(const QString& guestdata = QString());
    // Fields from one delimited line through the column mapping.
    static TGuestDataset* CreateImport(const QString& guestdata, QChar colsep, const QStringList& columns);
    static TGuestDataset* CreateDataset(TGenericDataSet* dataset);

    using TGenericDataSet::GetField;
    QString GetField(const QString& fieldname) override;
    QString GetField(const QString& fieldname, bool& found) override;
    QString GetField(const QString& fieldname, const QString& def) override;
    // Inherited; then the owner hears of MENUE, DRINK, ESCORTLINK,
    // ESCORTLINKS, GUESTLINKS and GROUPID fields the data set now lacks.
    void Assign(TGenericDataSet* dataset) override;
    // <guest-data>, the fields, </guest-data>.
    void writexml(QIODevice& out) override;
};

// ---------------------------------------------------------------------------

class TGuestIndex {
public:
    TGuestIndex() = default;

    // A guest with a key moves the next index to that key's number; a guest
    // without one gets the next index as its key. Throws EConvertError for a
    // key that is not a decimal number; EOvError for a key already taken.
    void AddGuest(TOV_Guest* guest);
    TOV_Guest* GetGuest(const QString& key) const { return fguestindextable.value(key, nullptr); }
    void RemoveGuest(const QString& key);
    void Clear();
    // The next index past the largest key (1 for an empty table).
    void ValidateNextIndex();
    int NextIndex() const { return FNextIndex; }
    int Count() const { return static_cast<int>(fguestindextable.size()); }

private:
    QHash<QString, TOV_Guest*> fguestindextable;
    int FNextIndex = 1;
    // For a taken key number, a number past it such that every number
    // between them is taken too: the next free key is found without walking
    // the same run of keys again. Emptied when a key goes.
    QHash<int, int> FTakenRun;
};

// ---------------------------------------------------------------------------

class TPersonList : public TGuestOwner {
public:
    TPersonList();
    ~TPersonList() override;
    TPersonList(const TPersonList&) = delete;
    TPersonList& operator=(const TPersonList&) = delete;

    bool IsPersonList() const override { return true; }
    // The event the list belongs to (groups and links resolve there).
    void SetOwnerEvent(TEventDataset* event) { FEvent = event; }
    TEventDataset* OwnerEvent() const { return FEvent; }

    int count() const { return static_cast<int>(guestlist.size()); }
    TOV_Guest* GuestAt(int index) const;
    QString GuestNameAt(int index) const;
    TGuestIndex* GuestIndex() { return &FGuestIndex; }
    const TGuestIndex* GuestIndex() const { return &FGuestIndex; }
    int IndexOf(const TOV_Guest* guest) const;

    bool DataChanged() const { return FDataChanged; }
    void SetDataChanged() { FDataChanged = true; }
    int ConfirmedCount();
    int CancelledCount();
    int SeatedCount();
    int InvitedCount();

    // Takes ownership. Throws (see TGuestIndex::AddGuest) without taking it.
    int AddGuest(TOV_Guest* guest);
    int AddGuestInGroup(TOV_Guest* guest, TOV_GuestGroup* group);
    // The guest leaves the list (not freed); links of others to it are
    // freed. The event's notices announce it first (guestAboutToBeRemoved).
    void RemoveGuest(TOV_Guest* guest) override;
    // Frees every guest, each announced before the first is freed.
    void Clear();
    int GetLinksToGuest(TOV_Guest* guest, QList<TOV_GuestLink*>& linklist);
    void UpdateGuestLinks();
    // Computes every guest's score anew (after its links or seats changed).
    void UpdateGuestScores();
    void UpdateGroups();
    void ResetGuestObjectStates();
    void ApplyFilter(IGuestFilter* filter);
    // The guests section; throws EInOutError.
    void writexml(QIODevice& textfile);
    void ReIndex();
    int GetGuests(QList<TOV_Guest*>& glist) const;
    void UpdateGuestNames();
    void UpdateGuestImages();
    // Wildcard (* ?), exact (a trailing blank) or prefix search over the
    // guests' names, optionally within groups whose name matches matchgrp.
    int SelectGuestsByName(const QString& matchgrp, const QString& match, QList<TOV_Guest*>& guests);

    // The handler every guest of the list calls when its data change.
    void GuestDataChange(TOV_Guest* guest);

    // While held, the list keeps its guestListChanged notice and sends it
    // once when the last hold is released (TListNoticeHold).
    void HoldNotices() { ++FNoticeHold; }
    void ReleaseNotices();

    // Guest import and merge (bodies in importdata.cpp).
    // A person address file: one guest per non-blank line. The whole file is
    // checked first: a refused file throws EInOutError and changes nothing;
    // with `replaceGuests` the list's guests go only once the file passed.
    void LoadData(const QString& filename, bool replaceGuests = false);
    void ImportData(const QStringList& impdata, const QString& colmatches, const QString& colmapping, QChar colsep,
                    bool bSkipFirst, bool bUpdateExisting, bool bTestRun, TImportResultData* importresult);
    void ImportDataGroup(const QStringList& impdata, const QString& colmapping, QChar colsep, bool bSkipFirst,
                         bool bTestRun, TImportResultData* importresult);
    // The same for records already split into values (ImportData splits
    // its lines into them); `columns` names the field of each value. Texts
    // an export wrote (choices, yes and no, role and group names) read back
    // into what they stand for, and a guest with a group joins it at once.
    void ImportRecords(const QList<QStringList>& records, const QString& colmatches, const QStringList& columns,
                       bool bUpdateExisting, bool bTestRun, TImportResultData* importresult);
    void ImportRecordsGroup(const QList<QStringList>& records, const QStringList& columns, bool bTestRun,
                            TImportResultData* importresult);
    // Items are freed and set to nullptr as they are consumed. The windows
    // hear of the new guests once, at the end; `progress` (when given)
    // hears how many entries are done, now and then.
    void ImportDBEntries(QList<TGenericDataSet*>& entries,
                         const std::function<void(int done, int total)>& progress = {});
    // Merge by registration code; removes unmatched coded guests only when
    // the batch is complete, not empty and not a test run. The caller keeps
    // the entries.
    void ImportDatasets(const QList<TGenericDataSet*>& entries, bool bComplete, bool bTestRun = false,
                        TImportResultData* importresult = nullptr);

private:
    void Recount();
    void Notify(TGuestNotifier::TListNotice notice);
    // Guests changed in bulk (names, pictures): guestsChanged.
    void announceGuestsChanged();
    void Attach(TOV_Guest* guest);
    void announceRemoval(TOV_Guest* guest);

    bool FDataChanged = true;
    int fConfirmedCount = 0;
    int fCancelledCount = 0;
    int fSeatedCount = 0;
    int fInvitedCount = 0;
    struct Line {
        QString name;
        TOV_Guest* guest;
    };
    std::vector<Line> guestlist; // owns the guests
    TGuestIndex FGuestIndex;
    TEventDataset* FEvent = nullptr;
    int FNoticeHold = 0;
    bool FNoticePending = false;
};

// While a hold lives, the guest and group lists of `event` keep their
// notices that the lists changed and send each once when the last hold
// goes: the windows catch up with an import of thousands of guests once,
// not once per guest. Removal and clearing notices are never held.
class TListNoticeHold {
public:
    explicit TListNoticeHold(TEventDataset* event);
    ~TListNoticeHold();
    TListNoticeHold(const TListNoticeHold&) = delete;
    TListNoticeHold& operator=(const TListNoticeHold&) = delete;

private:
    TEventDataset* FEvent;
};

// Computes the scores of the event's guests anew (nothing for nullptr).
void UpdateEventScores(IEventData* event);
