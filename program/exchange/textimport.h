#pragma once
// Guest lists as delimited text: the import settings (IMPORTDATA, kept in
// ovuser.ini, value maps from ovimport.map), reading a text file or the
// clipboard into records, checking them, and handing them to the guest
// list's import operations in portions with a progress report.
//
// A text is refused whole, with the reason, before anything reaches the
// event: bytes that are not UTF-8 (without a byte-order mark naming UTF-16),
// a quoted value that never closes (a truncated file), a value longer than
// MaxFieldLength, and values a spreadsheet would run as formulas. What the
// preview shows and what the importer reads are split alike: both get the
// records re-joined with the double quote and the one separator character.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TCustomIniFile;
class TGenericDataSet;
class TImportResultData;
class TPersonList;

namespace ovexchange {

// Caps on what one text may make the import build.
inline constexpr qint64 MaxImportBytes = 64 * 1024 * 1024;
inline constexpr int MaxFieldLength = 16384;
inline constexpr int MaxImportRecords = 200000;

// ---- Settings -----------------------------------------------------------------------------------

// "," -> "2C", a tab -> "09": every character as its code in at least two
// upper-case hexadecimal digits.
QString HexCodeText(const QString& text);
// Two digits at a time, a lone last digit completed with "0"; text that is
// no hexadecimal gives the empty text.
QString HexDecodeText(const QString& hex);

// The guest and group settings of `user` (sections "Import Settings" and
// "Group Import Settings") with their defaults, and every section of the
// value map file `mapFile` as IMP_IMPORTMAP_<SECTION> (missing file: none).
void LoadImportSettings(TGenericDataSet* importdata, TCustomIniFile* user, const QString& mapFile);
// Writes the guest settings back, and the group settings.
void SaveImportSettings(TGenericDataSet* importdata, TCustomIniFile* user);

// The separator of a setting: its first character, "," when empty.
QChar SeparatorOf(const QString& setting);
// The quote of a setting: its first character, the double quote when empty.
QChar QuoteOf(const QString& setting);

// ---- Reading ------------------------------------------------------------------------------------

struct TImportText {
    QStringList lines; // physical lines, without their line ends
    QString error;     // why the text cannot be imported; empty when it can
    bool ok() const { return error.isEmpty(); }
};

// Bytes of a file: a UTF-8 or UTF-16 byte-order mark selects the encoding,
// else the text must be UTF-8. `name` names the file in the messages.
TImportText DecodeImportText(const QByteArray& bytes, const QString& name);
// Text already decoded (the clipboard).
TImportText SplitImportText(const QString& text);

// The records of `lines`: a value quoted with `quote` may hold line ends,
// so a record can span lines. Each record is split at `sep`. Fills `error`
// when a quoted value never closes.
QList<QStringList> ParseRecords(const QStringList& lines, QChar sep, QChar quote, QString* error = nullptr);
// Records as lines the guest list's importer and the preview read alike:
// the values joined at `sep`, quoted with the double quote.
QStringList JoinRecords(const QList<QStringList>& records, QChar sep);
// The first problem of the records (a value too long, a formula), with the
// record's and value's position; empty when there is none.
QString CheckRecords(const QList<QStringList>& records, bool skipFirst);

// A value a spreadsheet would run as a formula: it begins with "=", or
// with "+", "-" or "@" and is no number or telephone number.
bool LooksLikeFormula(const QString& value);

// ---- Importing ----------------------------------------------------------------------------------

// Called after each portion: (records done, records in all); false stops
// before the next portion.
using TImportProgress = std::function<bool(int done, int total)>;

struct TTextImportRun {
    QStringList lines; // as JoinRecords made them
    QChar separator = u',';
    bool groups = false;
    QString mapping; // column mapping (comma text)
    bool skipFirst = false;
    bool updateExisting = false;
    QString matchColumns; // key fields of the update mode
};

// The settings of IMPORTDATA for a guest (or, with IMP_GROUPIMPORT set, a
// group) import of `records`.
TTextImportRun TextImportRunFromSettings(TGenericDataSet* importdata, const QList<QStringList>& records);

// Hands the lines to the guest list in portions of `portion` records.
void RunTextImport(TPersonList* list, const TTextImportRun& run, TImportResultData* result,
                   const TImportProgress& progress = {}, int portion = 500);

} // namespace ovexchange
