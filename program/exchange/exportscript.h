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
// only.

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

class TOV_ExpOpcode {
public:
    TOV_ExpOpcode(TOV_Export* document, class TOV_ExpCommand* owner);
    virtual ~TOV_ExpOpcode();
    virtual void Execute(int dochandle) = 0;
    class TOV_ExpCommand* Owner() const { return FOwner; }

protected:
    TOV_Export* FDocument;
    class TOV_ExpCommand* FOwner;
};

class TOV_ExpText : public TOV_ExpOpcode {
public:
    TOV_ExpText(TOV_Export* document, TOV_ExpCommand* owner, QString text);
    void Execute(int dochandle) override;

private:
    QString FText;
};

class TOV_ExpCommand : public TOV_ExpOpcode {
public:
    enum TControlFlag { cfBreak = 1, cfContinue = 2 };
    TOV_ExpCommand(TOV_Export* document, TOV_ExpCommand* owner, QString command, QStringList attribs);
    void Execute(int dochandle) override;
    void AddChild(std::unique_ptr<TOV_ExpOpcode> child) { FCommandList.push_back(std::move(child)); }
    const QString& Command() const { return FCommand; }
    QString Attrib(const QString& name) const;
    bool HasAttrib(const QString& name) const;
    int FControlFlags = 0;

private:
    bool is(const char* name) const;
    // Runs the children; stops after a child that left one of `stopFlags`
    // on this element.
    void runChildren(int dochandle, int stopFlags);
    void markUpTo(int flag, std::initializer_list<const char*> stops);
    QString FCommand;
    QStringList FAttribs;
    std::vector<std::unique_ptr<TOV_ExpOpcode>> FCommandList;
};

class TOV_Export {
public:
    // Reads the script file; a file that cannot be read or parsed gives a
    // script without root (no output); error() tells why.
    explicit TOV_Export(const QString& templatename);
    // A script given as text.
    static std::unique_ptr<TOV_Export> FromText(const QByteArray& script);
    ~TOV_Export();

    // Runs the script against `event` (nullptr: the main window's open
    // event) with a fresh copy of `exportdata`; the output lines.
    QStringList ExecuteExport(TGenericDataSet* exportdata, TEventDataset* event = nullptr);
    const QString& error() const { return FError; }

    // ---- For the commands ---------------------------------------------------------
    QString ExpandExportValue(const QString& value);
    void AppendText(const QString& text);
    void NewLine();
    TGenericDataSet* ExportData() { return &FExportData; }
    TEventDataset* Event() const { return FEvent; }
    struct TGuestExport* FCurrentGuestExport = nullptr;

private:
    TOV_Export() = default;
    void parse(const QByteArray& bytes);
    friend class TOV_ExportParser;
    TExportDataset FExportData;
    QStringList FExportText;
    std::unique_ptr<TOV_ExpCommand> FDocRoot;
    TEventDataset* FEvent = nullptr;
    QString FError;
};

// The lines as one text, each followed by CR LF.
QString ExportLinesText(const QStringList& lines);
