#pragma once
// Guest import and merge: what happens to the event's guest and group lists
// once an outside source has been read into text lines or data sets. The
// operations are members of the person list (TPersonList, personlist.h;
// their bodies are in importdata.cpp); the import dialogs, the database
// reader and the exchange reader call them:
// - LoadData: a person address file (.ova), one guest per non-blank line;
// - ImportData: delimited text lines of guests, inserted, or merged into
//   existing guests by key fields (update mode), with automatic escorts;
// - ImportDataGroup: delimited lines of groups with generated members;
// - ImportDBEntries: rows of an external database, asking about duplicates;
// - ImportDatasets: records of the exchange format, merged by registration
//   code (EVENT_Anmeldecode).
// TImportResultData collects what one run did and reports it (ShowWarnings).
//
// A test run changes nothing: it fills the result as the real run would
// (added names without guests). Guests are only ever removed by a complete,
// non-empty exchange batch that is not a test run.

#include "platform/checkedformat.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Caps on a person address file, as on a text import: a file past one is
// refused whole (EInOutError naming the file, the line and the reason) and
// loads no guest.
namespace ov {
inline constexpr qint64 MaxAddressFileBytes = 64 * 1024 * 1024;
inline constexpr int MaxAddressFileLines = 200000;
inline constexpr int MaxAddressFileGuests = 20000;
inline constexpr int MaxAddressFileValues = 1024;
inline constexpr int MaxAddressFileValueLength = 16384;
} // namespace ov

class TEventDataset;
class TOV_Guest;
class TRoleConfig;

// Escorts or group members one count of an import asks for at most.
inline constexpr int MaxGeneratedGuests = 100;

// A guest's value as the lists show it to the user, which an export writes:
// a choice in the user's language (GENDER "female", MENUE "Fish"), yes or
// no, the name of the guest's role and of its group.
QString GuestValueText(TOV_Guest* guest, const QString& field);

// Reads such texts back into what the event stores (an import of an
// exported list): a choice's text into its code, yes and no into 1 and 0,
// a role's name into its id, a group's name into its id when the event has
// the group. Anything else stays as it is. With `makeRoles`, a role name
// the event's roles do not know becomes a role of the event's (as a group
// name becomes a group); the role lists hear of them when the reader goes.
class TGuestValueReader {
public:
    TGuestValueReader(TEventDataset* event, bool makeRoles);
    ~TGuestValueReader();
    TGuestValueReader(const TGuestValueReader&) = delete;
    TGuestValueReader& operator=(const TGuestValueReader&) = delete;
    QString StoredValue(const QString& field, const QString& value);

private:
    const QHash<QString, QString>& choices(const QString& field);
    // The roles the event's guests resolve theirs against (the program's
    // without an event).
    TRoleConfig* roleConfig() const;
    int roleId(const QString& name);
    TEventDataset* FEvent;
    bool FMakeRoles;
    bool FRolesMade = false;
    QHash<QString, QHash<QString, QString>> FChoices; // field -> folded text -> code
    QHash<QString, int> FRoles;                       // folded role name -> id
    bool FRolesRead = false;
};

class TImportResultData {
public:
    using TEntry = QPair<QString, TOV_Guest*>;

    TImportResultData() = default;
    TImportResultData(const TImportResultData&) = delete;
    TImportResultData& operator=(const TImportResultData&) = delete;

    // The format (checked) with the arguments, appended to the log lines.
    void AddLogMessage(const QString& format, std::initializer_list<ov::FormatArg> args);
    // "IMPORT_RESULTS" with insert, update, conflict and unmatched counts
    // when logging is enabled.
    void LogResults();
    // Tells the user the outcome; true when the run was clean (no conflicts,
    // no unmatched keys) and imported something.
    bool ShowWarnings();

    const QStringList& LogLines() const { return FLogLines; }
    // Key texts that more than one existing guest shares, each with the
    // later guest.
    QList<TEntry>& COnflictKeyList() { return FConflictKeyList; }
    // Display names of the added guests (the guest is nullptr in a test run).
    QList<TEntry>& AddedKeyList() { return FAddedKeyList; }
    // Key texts of the updated guests.
    QList<TEntry>& UpdatedKeyList() { return FUpdatedKeyList; }
    // Key texts of lines that matched no guest.
    QStringList& UnmatchedKeyList() { return FUnmatchedKeyList; }

    int EInsertCount() const { return static_cast<int>(FAddedKeyList.size()); }
    int EUpdateCount() const { return static_cast<int>(FUpdatedKeyList.size()); }
    int EUnmatchedCount() const { return static_cast<int>(FUnmatchedKeyList.size()); }
    int EConflictCount() const { return static_cast<int>(FConflictKeyList.size()); }

    // The run was a test run (set by the import operations).
    bool ETestRun() const { return FTestRun; }
    void SetTestRun(bool value) { FTestRun = value; }

private:
    QStringList FLogLines;
    QList<TEntry> FConflictKeyList;
    QList<TEntry> FAddedKeyList;
    QList<TEntry> FUpdatedKeyList;
    QStringList FUnmatchedKeyList;
    bool FTestRun = false;
};
