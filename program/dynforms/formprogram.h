#pragma once
// A form definition is a small program: template commands (if, select, case,
// set, for, break, continue, STATIC, form-title, include) run every time the
// form is built; every other element is reported to the receiving frame as
// start-element, character-data and end-element events in document order.
//
// Attributes are kept as lines "@name=value" (sorted by name); a missing
// attribute reads as the empty text. Variables of "set" and "for" live in the
// main window's LOCAL data set.
//
// Safety limits: includes nest at most kMaxIncludeDepth deep, and a template
// is not included again inside its own content (that include stays empty);
// every step of one run (each command, each pass of a loop, each element an
// include reads) draws from one budget (dynforms/templatebudget.h), and the
// run stops where it is spent; an include of a missing template file ends
// the run: the elements after it are not reported, and MissingTemplate()
// names the file. A definition the XML reader refuses (beyond its bounds),
// a template that includes itself and a run stopped by its budget leave
// Refusal(): what to tell the user.

#include "dynforms/templatebudget.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TOV_Form;
class TProgramState;

// Receives the form elements of a running program (the dynamic frame).
class TFormEventSink {
public:
    virtual ~TFormEventSink() = default;
    virtual void OVFormsStartElement(const QString& name, const QStringList& attributes) = 0;
    virtual void OVFormsCharData(const QString& text) = 0;
    virtual void OVFormsEndElement(const QString& name) = 0;
};

// The command tree of a form program. Its names are the forms' own: the
// report templates have a command tree of the same shape and names
// (reports/reportdocument.h), and one program holds both.
namespace ovforms {

class TOV_FormCommand;

enum TControlFlag : unsigned { cfNone = 0, cfBreak = 1, cfContinue = 2 };

class TOV_FormOpcode {
public:
    TOV_FormOpcode(TOV_Form* form, TOV_FormCommand* owner);
    virtual ~TOV_FormOpcode() = default;
    virtual void Execute() = 0;

    TOV_Form* FForm;
    TOV_FormCommand* FOwner;
};

class TOV_FormText : public TOV_FormOpcode {
public:
    TOV_FormText(TOV_Form* form, TOV_FormCommand* owner, const QString& text);
    void Execute() override;
    QString FText;
};

class TOV_FormCommand : public TOV_FormOpcode {
public:
    TOV_FormCommand(TOV_Form* form, TOV_FormCommand* owner, const QString& command, const QStringList& attribs);
    void Execute() override;

    // The value of "@name" (name with the "@"), compared without regard to case.
    QString Attr(const QString& name) const;
    bool HasAttr(const QString& name) const;

    QString FCommand;
    QStringList FAttribs;
    std::vector<std::unique_ptr<TOV_FormOpcode>> FCommandList;
    unsigned FControlFlags = cfNone;
    // Where the command stands (for messages): its file and line.
    QString FFileName;
    qint64 FLine = 0;

protected:
    void runChildren(bool stopOnMarks);
    void reportElement();
    // The characters of the name and attributes the frame receives.
    qint64 attributeChars() const;

private:
    void executeFor();
    void executeCase();
    void executeSelect();
    void executeIf();
    void executeFormTitle();
    void markUpTo(unsigned flag, const QString& stop1, const QString& stop2);
};

// Thrown by an include whose template file is missing; ends the run.
struct TFormRunEnded {
    QString file;
};

class TOV_IncludeCommand : public TOV_FormCommand {
public:
    using TOV_FormCommand::TOV_FormCommand;
    void Execute() override;
    QString FCachedFormName;

private:
    void includePlan(const QString& name);
    // False, after saying so, when `name` is already being included around
    // this include.
    bool mayInclude(const QString& name);
};

} // namespace ovforms

class TOV_Form {
public:
    static constexpr int kMaxIncludeDepth = 16;

    // Reads the definition of `formId` (a missing file gives an empty program).
    explicit TOV_Form(const QString& formId);
    // A program from a text (tests, generated forms).
    static std::unique_ptr<TOV_Form> FromText(const QString& text);
    ~TOV_Form();

    // Runs the program into `frame`; its fields and variables are those of
    // `state` (nullptr: none, every field reads empty).
    void Execute(TFormEventSink* frame, TProgramState* state);

    // Parses `text` (read from `fileName`) with `parent` as the current
    // command (nullptr: top); the number of elements read.
    qint64 Parse(const QString& text, ovforms::TOV_FormCommand* parent, const QString& fileName = {});

    ovforms::TOV_FormCommand* Root() const { return FFormRoot.get(); }
    const QStringList& Errors() const { return FErrors; }
    // Empty unless the definition (or a template it includes) was refused or
    // a run stopped.
    const QString& Refusal() const { return FRefusal; }
    // Ends the run: every command returns at once (elements it opened are
    // closed). The first message stays.
    void Stop(const QString& message);
    bool Stopped() const { return FStopped; }
    // Takes `steps` of the run's budget for `command`; false (the run
    // stopped, the budget's message the refusal) once it is spent.
    bool TakeSteps(const ovforms::TOV_FormCommand* command, qint64 steps = 1);
    // As TakeSteps for the characters `command` works through, and before it
    // reports `chars` characters to the frame (dynforms/templatebudget.h).
    bool TakeChars(const ovforms::TOV_FormCommand* command, qint64 chars);
    bool TakeOutput(const ovforms::TOV_FormCommand* command, qint64 chars);
    const TTemplateBudget& Budget() const { return FBudget; }
    TTemplateBudget& Budget() { return FBudget; }
    // The template file whose absence ended the last run; empty when the
    // run went to its end.
    const QString& MissingTemplate() const { return FMissingTemplate; }

    void SetRoot(std::unique_ptr<ovforms::TOV_FormCommand> root);

    std::unique_ptr<ovforms::TOV_FormCommand> FFormRoot;
    std::vector<std::unique_ptr<ovforms::TOV_FormCommand>> FOldRoots;
    TFormEventSink* FDynamicFrame = nullptr;
    TProgramState* FState = nullptr;
    QStringList FErrors;
    int FIncludeDepth = 0;
    TTemplateBudget FBudget{TTemplateBudget::kFormSteps, TTemplateBudget::kFormOutputChars};
    bool FStopped = false;
    QString FRefusal;
    QString FMissingTemplate;

private:
    TOV_Form() = default;
    // `taken`; when false the run stops with the budget's message.
    bool Charged(bool taken);
};

// The value expansion of form attributes: "$K" translated (DATA_TEXT), "@F"
// or "@F[i]" a field value, "=count(F)" the number of comma items, anything
// else itself. Fields are read from `state` (nullptr: they read empty).
QString ExpandFormValue(TProgramState* state, const QString& text);
