#pragma once
// The scripted export (process_export.xml, root OV_EXPORT): a small XML
// script describes the delimited text the guest list leaves the program as:
// guest lists with columns, guest selections, variables, conditions and
// loops. TOV_Export reads the script once and runs it against the open
// event with a copy of the caller's settings (EXPORTDATA or a report's).
//
// Settings the interpreter reads itself: EXP_FIELDSEP (separator, ","),
// EXP_FIELDQUOTE (quote, the double quote) and EXP_NEUTRALISEFORMULAS
// ("1": a value a spreadsheet would run as a formula is written with a
// leading apostrophe). A GUESTLIST with invited="true" lists invited guests
// only. Values are written as the lists show them (GuestValueText of
// event/importdata.h), so that the import reads them back.

#include "foundation/dataset.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TEventDataset;
class TOV_Guest;
class TOV_Export;

namespace ovexport {

enum TConditionOp { coAny, coEqual, coNotEqual, coNot, coIn, coSeated, coNotSeated, coMatch, coMatchStart };

struct TGuestSelection {
    QString FFieldName;
    TConditionOp FOperator = coAny;
    QString FFieldValue;
};

class TGuestSelections {
public:
    // Parses one condition text ("FIELD==value", "FIELD*=a,b", "SEATED", ...).
    void SetCondition(const QString& text);
    bool Matches(TOV_Guest* guest) const;
    const std::vector<TGuestSelection>& Conditions() const { return FSelectionList; }

private:
    std::vector<TGuestSelection> FSelectionList;
};

} // namespace ovexport

class TExportDataset : public TGenericDataSet {};

// The command tree (exportcommands.h).
class TOV_ExpCommand;

class TOV_Export {
public:
    // Reads the script file; a file that cannot be read or parsed gives a
    // script without root (no output); error() tells why.
    explicit TOV_Export(const QString& templatename);
    ~TOV_Export();

    // Runs the script against `event` (nullptr: no event) with a fresh copy
    // of `exportdata`; the output lines.
    QStringList ExecuteExport(TGenericDataSet* exportdata, TEventDataset* event);
    const QString& error() const { return FError; }

    // ---- For the commands ---------------------------------------------------------
    // The value of an attribute text (see the header comment of the
    // script files; the export adds 'quoted' literals and expands both
    // parts of =concat(a,b)).
    QString ExpandExportValue(const QString& value) const;
    QString Evaluate(const QString& expression) const { return ExpandExportValue(expression); }
    void AppendText(const QString& text);
    void NewLine();
    TGenericDataSet* DataSet() const { return FExportData.get(); }
    TEventDataset* Event() const { return FEvent; }
    struct TGuestExport* FCurrentGuestExport = nullptr;

private:
    TOV_Export();
    QString expandAt(const QString& value, int depth) const;
    friend class TOV_ExportParser;
    std::unique_ptr<TExportDataset> FExportData;
    QStringList FExportText;
    std::unique_ptr<TOV_ExpCommand> FDocRoot;
    TEventDataset* FEvent = nullptr;
    QString FError;
};

// The lines as one text, each followed by CR LF.
QString ExportLinesText(const QStringList& lines);
