#pragma once
// Guest lists as delimited text: the import settings (IMPORTDATA, kept in
// ovuser.ini, value maps from ovimport.map), reading a text file or the
// clipboard into records, checking them, and handing them to the guest
// list's import operations in portions with a progress report.
//
// A text is refused whole, with the reason and the line, before anything
// reaches the event: bytes that are not UTF-8 (or not UTF-16 when a
// byte-order mark says so), a quoted value that never closes (a truncated
// file), a line of more than MaxImportColumns values, an imported value
// longer than MaxFieldLength or one a spreadsheet would run as a formula,
// a number outside the range of its field, and a text that would make more
// than MaxImportGuests guests. The preview and the importer read the same
// records: both split the text with the separator and quote of the settings
// (ParseRecords).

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
inline constexpr int MaxImportColumns = 1024;
// Guests one import makes: the lines' guests, their escorts and the members
// of imported groups together.
inline constexpr int MaxImportGuests = 20000;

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
// Text already decoded.
TImportText SplitImportText(const QString& text);
// The clipboard's text: refused when it is larger than a file may be
// (MaxImportBytes as UTF-8).
TImportText ClipboardImportText(const QString& text);

// The records of `lines`: a value quoted with `quote` may hold line ends,
// so a record can span lines. Each record is split at `sep`. Fills `error`
// when a quoted value never closes or a record has more than
// MaxImportColumns values (the records before it are returned);
// `firstLines` gets the line (counted from 1) each record begins on.
QList<QStringList> ParseRecords(const QStringList& lines, QChar sep, QChar quote, QString* error = nullptr,
                                QList<int>* firstLines = nullptr);
// The first problem of the values the import takes (the columns `columns`
// maps to a field): a value too long, a formula; with the value's column
// and line (from `firstLines`, else the record's number). Empty when there
// is none.
QString CheckRecords(const QList<QStringList>& records, const QStringList& columns, bool skipFirst,
                     const QList<int>* firstLines = nullptr);

// The numbers a field takes, as its editors (the quick entry, the forms)
// take them: from `least` to `most`, whole numbers unless `decimals`.
struct TFieldRange {
    QString field;
    qint64 least = 0;
    qint64 most = 0;
    bool decimals = false;
};
// The first value the import would store in a field of `ranges` that the
// field's editors refuse (a number outside its range, a fraction where it
// takes whole numbers, no number), with the value's column and line and the
// field's range. Blank values are no value. Empty when there is none.
QString CheckFieldRanges(const QList<QStringList>& records, const QStringList& columns, bool skipFirst,
                         const QList<int>* firstLines, const QList<TFieldRange>& ranges);

// A value a spreadsheet would run: "=" and more, a link to another program
// ("+cmd|' /C calc'!A0"), or "+", "-" or "@" before an expression of
// references, calls, numbers and operators ("+A1*2", "@SUM(A1:A2)",
// "-A1+A2"). Numbers, phone numbers and text after a sign are data, brackets
// or not ("- Gast(in)", "+1 Begleiter(in)", "-Müller(geb. Schmidt)",
// "@home").
bool LooksLikeFormula(const QString& value);

// ---- Importing ----------------------------------------------------------------------------------

// Called after each portion: (records done, records in all); false stops
// before the next portion.
using TImportProgress = std::function<bool(int done, int total)>;

struct TTextImportRun {
    QList<QStringList> records; // as ParseRecords made them
    bool groups = false;
    QStringList columns; // the field of each column (the column mapping)
    bool skipFirst = false;
    bool updateExisting = false;
    QString matchColumns; // key fields of the update mode
    bool generateEscorts = false;
};

// The settings of IMPORTDATA for a guest (or, with IMP_GROUPIMPORT set, a
// group) import of `records`.
TTextImportRun TextImportRunFromSettings(TGenericDataSet* importdata, const QList<QStringList>& records);

// The most guests the run makes: a guest per line, its escorts, the
// members of its groups.
qint64 PlannedGuests(const TTextImportRun& run);
// Why the run is refused before it starts (too many guests); empty when it
// may run.
QString CheckPlannedGuests(const TTextImportRun& run);

// Hands the records to the guest list in portions of `portion` records;
// the windows hear of the new guests and groups once, at the end.
void RunTextImport(TPersonList* list, const TTextImportRun& run, TImportResultData* result,
                   const TImportProgress& progress = {}, int portion = 500);

} // namespace ovexchange
