#pragma once
// Report templates and their interpreter.
//
// A template is XML in which the interpreter's commands (for-each, if,
// OV_FIELD, GUESTLIST, ...) stand beside elements of the layout library
// (BLOCK, TABLE, ...). TOV_DocumentParser turns it into a tree of opcodes
// once; TOV_Document runs the tree against the open event of the program's
// state it is handed into a library document each time the report is
// produced and returns the PGX text, or writes a PDF file through a second
// library document.

#include "dynforms/templatebudget.h"
#include "foundation/objectref.h"
#include "ovlayout_api.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TOV_Document;
class TOV_DocCommand;
class TOV_Report;
class TOV_Object;
class TOV_Guest;
class TGenericDataSet;
class TEventDataset;
class TGuestReport;
class TProgramState;
class TSeatReport;

// The interpreter's own names: the form programs have a command tree of the
// same shape and names (dynforms/formprogram.h), and one program holds both.
namespace ovreports {
enum TControlFlag : unsigned { cfNone = 0, cfBreak = 1, cfContinue = 2 };
using TControlFlags = unsigned;
class TOV_IncludeCommand;
} // namespace ovreports

class TOV_DocOpcode {
public:
    // A node with an owner is appended to the owner's children, which own it.
    TOV_DocOpcode(TOV_Document* document, TOV_DocCommand* owner);
    virtual ~TOV_DocOpcode() = default;
    TOV_DocOpcode(const TOV_DocOpcode&) = delete;
    TOV_DocOpcode& operator=(const TOV_DocOpcode&) = delete;

    virtual void Execute(lyt_dochandle dochandle) = 0;
    TOV_DocCommand* Owner() const { return FOwner; }
    TOV_Document* Document() const { return FDocument; }

protected:
    TOV_Document* FDocument;
    lyt_dochandle FDocHandle = 0;
    TOV_DocCommand* FOwner;
};

class TOV_DocText : public TOV_DocOpcode {
public:
    TOV_DocText(TOV_Document* document, TOV_DocCommand* owner, const QString& text);
    void Execute(lyt_dochandle dochandle) override;
    const QString& Text() const { return FText; }

private:
    QString FText;
};

// Markup of an OV_XML element, handed to the library as one piece.
class TOV_DocXML : public TOV_DocOpcode {
public:
    TOV_DocXML(TOV_Document* document, TOV_DocCommand* owner);
    void Execute(lyt_dochandle dochandle) override;
    QString& Writer() { return FWriter; }

private:
    QString FWriter;
};

class TOV_DocCommand : public TOV_DocOpcode {
public:
    // attribs: name=value pairs sorted by name without regard to case.
    TOV_DocCommand(TOV_Document* document, TOV_DocCommand* owner, const QString& command, const QStringList& attribs);
    void Execute(lyt_dochandle dochandle) override;

    const QString& Command() const { return FCommand; }
    const QStringList& Attribs() const { return FAttribs; }
    bool HasAttribute(const QString& name) const;
    // The value as written; empty when missing.
    QString Attribute(const QString& name) const;
    // The value expanded (ExpandValue).
    QString Expanded(const QString& name) const;
    int ChildCount() const { return static_cast<int>(FCommandList.size()); }
    TOV_DocOpcode* Child(int index) const { return FCommandList[static_cast<size_t>(index)].get(); }
    void AddChild(std::unique_ptr<TOV_DocOpcode> child) { FCommandList.push_back(std::move(child)); }
    // Puts `child` in the place of the child at `index`, which goes.
    void ReplaceChild(int index, std::unique_ptr<TOV_DocOpcode> child)
    {
        FCommandList[static_cast<size_t>(index)] = std::move(child);
    }
    void ClearChildren() { FCommandList.clear(); }
    ovreports::TControlFlags& ControlFlags() { return FControlFlags; }
    lyt_dochandle DocHandle() const { return FDocHandle; }
    // Where the command stands (for messages): its template file and line.
    const QString& FileName() const { return FFileName; }
    qint64 Line() const { return FLine; }
    void SetSource(const QString& file, qint64 line)
    {
        FFileName = file;
        FLine = line;
    }

    // Every child in order.
    void RunPlain();
    // Stops after the child that set a break or continue flag on this command.
    void RunGuarded();
    // Sends the command as a library element: start, attributes, children
    // (guarded), end.
    void RunAsElement();

protected:
    QString FCommand;
    QStringList FAttribs;
    std::vector<std::unique_ptr<TOV_DocOpcode>> FCommandList;
    ovreports::TControlFlags FControlFlags = ovreports::cfNone;
    QString FFileName;
    qint64 FLine = 0;

private:
    void RunSelect();
    void RunForEach();
    void RunIf();
    void RunCase();
    void RunFor();
    void RunSet();
    void RunAdd();
    void RunField();
    void RunExpand();
    void RunPageStyle();
    void RunPageFormat();
    void RunPicture();
    void MarkUpTo(ovreports::TControlFlag flag, const QStringList& stops);
};

// Content loaded at run time from a template file or the event plan.
// Includes nest at most TOV_Document::kMaxIncludeDepth deep, and a template
// is not included again inside its own content: such an include stays
// empty and the run's error list says why. What an include reads counts
// against the run's budget, each time it reads it.
class ovreports::TOV_IncludeCommand : public TOV_DocCommand {
public:
    using TOV_DocCommand::TOV_DocCommand;
    void Execute(lyt_dochandle dochandle) override;
    // Drops what the include read: the next run reads it again.
    void Forget();

private:
    // False when the include may not load (too deep, a cycle, or the run's
    // budget spent).
    bool Load();
    // Parses the report text of a plan template as the include's children.
    void LoadPlan(const QString& plan);
    QString FCachedReportName;
    // The language the children were read in: a template name gives another
    // file in another language.
    QString FCachedLanguage;
    bool FLoaded = false;
};

// The document holds its report through a handle: a report that leaves the
// event while a window still holds the document leaves it without settings.
// The program's state gives the event the report shows and the data sets
// that qualified field names ("LOCAL.SELCOUNT") reach; without one a
// document reaches the report's settings only, and no event.
class TOV_Document {
public:
    // Reads and parses the template file; throws EOvError when it cannot be
    // read or is not well-formed XML.
    TOV_Document(TProgramState* state, TOV_Report* owner, const QString& templatename);
    // A document from template text (card markup and tests).
    static std::unique_ptr<TOV_Document> FromText(TProgramState* state, TOV_Report* owner, const QByteArray& text);
    ~TOV_Document();
    TOV_Document(const TOV_Document&) = delete;
    TOV_Document& operator=(const TOV_Document&) = delete;

    // Runs the report; the PGX text as lines (empty without the library).
    QStringList Execute();
    // Runs the report and writes it as PDF. False, with the reason in
    // errorText, when the library produced no page or no file.
    bool OutputToPDF(const QString& pdffilename, QString* errorText = nullptr);

    TOV_DocCommand* DocRoot() const { return FDocRoot.get(); }
    void SetDocRoot(std::unique_ptr<TOV_DocCommand> root) { FDocRoot = std::move(root); }
    TOV_Report* OwnerReport() const { return FOwnerReport.get(); }
    TProgramState* State() const { return FState; }
    // The open event of the state; nullptr when there is none.
    TEventDataset* Event() const;
    // The report's settings, the default data set of every field access.
    TGenericDataSet* ReportData() const;

    // What the last run left out or could not do and why (an include too
    // deep or of itself, a run stopped by its budget, elements of the
    // template the interpreter or the layout library did not serve, cards
    // without a layout), in the user's language; emptied when a run starts.
    const QStringList& Errors() const { return FErrors; }
    void AddError(const QString& text);

    // Bounds of a run that its template cannot raise: how deep includes
    // nest, and the steps of one run (dynforms/templatebudget.h).
    static constexpr int kMaxIncludeDepth = 16;
    // What one piece sent to the layout library costs besides its command
    // (an element with its attributes, a text, a cell of a list), and what a
    // picture of a room or table costs, which the library asks the program
    // to draw.
    static constexpr qint64 kStepsPerElement = 5;
    static constexpr qint64 kStepsPerPicture = 1000;
    // Takes `steps` of the run's budget for `command` (each command run,
    // each pass of a loop or for-each, each element an include reads, each
    // piece sent to the library); false once the budget is spent: the run
    // then stops where it is, and the error list names the template and
    // line.
    bool TakeSteps(const TOV_DocCommand* command, qint64 steps = 1);
    // The characters of the run take their steps too, and their bounds stop
    // the run as the steps do (dynforms/templatebudget.h); the message names
    // the command that runs. TakeChars: characters worked through.
    // TakeValue: before a value of `chars` characters is made. TakeOutput:
    // before `chars` characters go to the library.
    bool TakeChars(qint64 chars);
    bool TakeValue(qint64 chars);
    bool TakeOutput(const TOV_DocCommand* command, qint64 chars);
    // Before `command` writes a value of `chars` characters into the field
    // `name`: the fields this document writes hold at most kMaxHeldChars
    // together, over all its runs (their values outlast the run).
    bool TakeHeld(const TOV_DocCommand* command, const QString& name, qint64 chars);
    static constexpr qint64 kMaxHeldChars = qint64(8) << 20;
    // Stops the run with `message`.
    void Stop(const QString& message);
    bool Stopped() const { return FBudget.Spent(); }
    const TTemplateBudget& Budget() const { return FBudget; }
    TTemplateBudget& Budget() { return FBudget; }

    // ---- Run state -------------------------------------------------------
    TOV_Object* FCurrentContextObject = nullptr;
    TOV_Guest* FCurrentContextGuest = nullptr;
    TOV_Object* FcurrentRoomContext = nullptr;
    QString FCurrentRoomContextId;
    QString FCurrentTableContextId;
    QString FCurrentContextObjectId;
    // The command that runs: charges made while it runs name its line.
    const TOV_DocCommand* FRunningCommand = nullptr;
    TGuestReport* FCurrentGuestReport = nullptr;
    TSeatReport* FCurrentSeatReport = nullptr;
    float FPageWidth = 0, FPageHeight = 0;
    float FBodyMarginLeft = 0, FBodyMarginTop = 0, FBodyMarginRight = 0, FBodyMarginBottom = 0;

private:
    TOV_Document(TProgramState* state, TOV_Report* owner);
    void Parse(const QByteArray& text, const QString& name);
    // Runs the tree into a new PGX document; the UTF-8 PGX text.
    QByteArray RunToPgx();
    void ResetRunState();
    // `taken`, after adding the budget's message to the errors when false.
    bool Charged(bool taken);

    // What the includes of a run stopped by its budget read is dropped: a
    // report run again and again does not pile up what it read.
    void ForgetIncludes(TOV_DocCommand* command);

    TProgramState* FState;
    TRef<TOV_Report> FOwnerReport;
    std::unique_ptr<TOV_DocCommand> FDocRoot;
    QStringList FErrors;
    TTemplateBudget FBudget{TTemplateBudget::kReportSteps, TTemplateBudget::kReportOutputChars};
    // The size of each field the document wrote (by upper-case name), and
    // their sum.
    QHash<QString, qint64> FHeld;
    qint64 FHeldChars = 0;
};

// Makes `command` the document's running command (FRunningCommand) for as
// long as the scope lasts.
class TRunningCommandScope {
public:
    TRunningCommandScope(TOV_Document* document, const TOV_DocCommand* command)
        : FDocument(document), FOuter(document->FRunningCommand)
    {
        document->FRunningCommand = command;
    }
    ~TRunningCommandScope() { FDocument->FRunningCommand = FOuter; }
    TRunningCommandScope(const TRunningCommandScope&) = delete;
    TRunningCommandScope& operator=(const TRunningCommandScope&) = delete;

private:
    TOV_Document* FDocument;
    const TOV_DocCommand* FOuter;
};

// The value of an attribute text: "$key" translated, "'text'" unquoted,
// "=count(..)" and "=concat(a,b)", "@field" and "@field[index]"; anything
// else as it is.
QString ExpandValue(TOV_Document* document, const QString& text);

// Parses template text into the document, below `current` (nullptr: the
// template's OV_REPORT element becomes the root); the number of elements
// read. Throws EOvError with the parser's message, line and column for text
// that is not well-formed.
qint64 ParseTemplate(TOV_Document* document, TOV_DocCommand* current, const QByteArray& text, const QString& name);

// "The report template FILE cannot be read." in the user's language.
QString TemplateUnreadableText(const QString& file);

// Parses the markup of a sheet of place cards below `document`: every
// OV_PLACECARD element becomes a cell (a command without owner) appended to
// `cells`. Throws EOvError like ParseTemplate.
void ParsePlaceCardMarkup(TOV_Document* document, const QByteArray& text, const QString& name,
                          std::vector<std::unique_ptr<TOV_DocCommand>>& cells);

// Reads a length with an optional unit (CM, MM, IN, PT, TW; "," accepted as
// the decimal point) in millimetres; 0 when it is no number.
float ReportLengthToMillimetres(const QString& text);
