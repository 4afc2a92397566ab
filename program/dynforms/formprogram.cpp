/*
 * Turns XML form text into a tree of commands and runs that tree, sending element and character
 * events to a sink. The parser hangs commands under their owners; Execute walks down from the
 * root, where control words such as if, select, for and include steer the walk and other names are
 * reported to the sink. Attribute values mostly pass through expandValue, which reads fields from
 * the program state, while set and for write to that state. Steps, characters and output are
 * charged to a budget held by TOV_Form, and once it is spent the run is marked stopped and the
 * loops unwind. Included templates are parsed while the tree runs.
 */
#include "dynforms/formprogram.h"

#include "foundation/programstate.h"
#include "plans/plangenerators.h"

#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/xmlerrortext.h"

#include "platform/folders.h"
#include "platform/xmlreader.h"

#include <QFile>
#include <QFileInfo>

using namespace ovforms;

namespace {

// The largest form template read, as for report templates.
constexpr qint64 kMaxFormTemplateBytes = 16 * 1024 * 1024;

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// With useLocal the frame's local data set is handed to the lookup as well; without it only the
// state itself is asked. With no state the value is empty and found is false.
QString fieldValue(TProgramState* state, const QString& ref, bool useLocal, bool* found = nullptr)
{
    QString value;
    bool f = false;
    if (state)
        state->GetFieldValue(ref, useLocal ? state->LocalData() : nullptr, value, f);
    if (found)
        *found = f;
    return value;
}

// Writes go to the local data set, so a value set here is seen by lookups with useLocal, as
// expandValue makes them. Without a state the assignment is dropped.
void setVariable(TProgramState* state, const QString& name, const QString& value)
{
    if (state)
        state->SetFieldValue(name, state->LocalData(), value);
}

// Declared ahead because the commands need it; the body stands in the second unnamed namespace
// near the end, which is the same namespace within this source.
QString expandValue(TProgramState* state, const TOV_FormCommand* command, const QString& whole);

// Spaces around the number are allowed; empty text, "3.5" or a number beyond int gives 0. A caller
// that must tell 0 from unreadable text, like the increment in executeFor, has to convert by
// itself.
int toIntZero(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Builds the command tree from parser events.
class TOV_FormParser : public ov::XmlHandler {
public:
    TOV_FormParser(TOV_Form* form, TOV_FormCommand* current, ov::XmlReader& reader, const QString& fileName)
        : form_(form), current_(current), reader_(reader), fileName_(fileName)
    {
    }

    // Attributes arrive before the startElement they belong to and wait in temp_ until it takes
    // them. The "@" becomes part of the stored name, which is why look-ups ask for "@value" and
    // not "value".
    void attribute(const QString& name, const QString& value) override { temp_.append(u'@' + name + u'=' + value); }
    void startElement(const QString& name) override
    {
        // The sink gets the attributes in this order, without regard to case, and not in the order
        // of the document.
        std::sort(temp_.begin(), temp_.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        if (sameText(name, QStringLiteral("form"))) {
            auto root = std::make_unique<TOV_FormCommand>(form_, nullptr, name, temp_);
            current_ = root.get();
            form_->SetRoot(std::move(root));
        } else if (!current_) {
            // Content outside any command (a template whose top element is
            // not "form" parsed without a parent) has nowhere to go.
            orphanDepth_++;
        } else if (sameText(name, QStringLiteral("include"))) {
            // The new command is not leaked: the TOV_FormOpcode constructor hands it to the child
            // list of current_, which must therefore not be null here.
            current_ = new TOV_IncludeCommand(form_, current_, name, temp_);
        } else {
            current_ = new TOV_FormCommand(form_, current_, name, temp_);
        }
        if (current_) {
            // The place in the source is kept for the budget, which is given file and line with
            // every charge.
            current_->FFileName = fileName_;
            current_->FLine = reader_.lineNumber();
        }
        // Counts orphaned elements too, since reading them was work as well; includes charge this
        // count as steps.
        ++elements_;
        temp_.clear();
    }
    void characters(const QString& text) override
    {
        // Text of white space alone, such as the indentation between elements, makes no command.
        // Other text loses its outer spaces.
        const QString t = text.trimmed();
        if (!t.isEmpty() && current_)
            new TOV_FormText(form_, current_, t);
    }
    void endElement(const QString& name) override
    {
        if (orphanDepth_ > 0) {
            orphanDepth_--;
            return;
        }
        // The end of a "form" leaves current_ on the root, and stop_ keeps the climb from leaving
        // the include whose template is being parsed. Without that check, later content could land
        // beside the include instead of under it.
        if (!sameText(name, QStringLiteral("form")) && current_ && current_ != stop_)
            current_ = current_->FOwner;
    }

    void setStop(TOV_FormCommand* stop) { stop_ = stop; }
    qint64 elements() const { return elements_; }

private:
    TOV_Form* form_;
    TOV_FormCommand* current_;
    ov::XmlReader& reader_;
    QString fileName_;
    TOV_FormCommand* stop_ = nullptr;
    QStringList temp_;
    int orphanDepth_ = 0;
    qint64 elements_ = 0;
};

} // namespace

// ---- Opcodes ------------------------------------------------------------------

TOV_FormOpcode::TOV_FormOpcode(TOV_Form* form, TOV_FormCommand* owner) : FForm(form), FOwner(owner)
{
    // The owner's list takes ownership, so an opcode with an owner must be created with new and
    // never deleted by hand. The root has no owner and is held by the form.
    if (owner)
        owner->FCommandList.emplace_back(this);
}

TOV_FormText::TOV_FormText(TOV_Form* form, TOV_FormCommand* owner, const QString& text)
    : TOV_FormOpcode(form, owner), FText(text)
{
}

void TOV_FormText::Execute()
{
    // Text has no line of its own, so the charge names the owning command. Both charges come
    // before the output: when either fails, nothing is sent.
    if (!FForm->TakeSteps(FOwner) || !FForm->TakeOutput(FOwner, FText.size()))
        return;
    if (FForm->FDynamicFrame)
        FForm->FDynamicFrame->OVFormsCharData(FText);
}

TOV_FormCommand::TOV_FormCommand(TOV_Form* form, TOV_FormCommand* owner, const QString& command,
                                 const QStringList& attribs)
    : TOV_FormOpcode(form, owner), FCommand(command), FAttribs(attribs)
{
}

// The name must include the "@". Only the first "=" separates, so "@value=a=b" gives "a=b". A
// missing attribute and an empty one both give an empty string; HasAttr tells them apart.
QString TOV_FormCommand::Attr(const QString& name) const
{
    for (const QString& line : FAttribs) {
        const int eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

bool TOV_FormCommand::HasAttr(const QString& name) const
{
    for (const QString& line : FAttribs) {
        const int eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The marks looked at are those of this command, set from below by markUpTo. They are not cleared
// here: that is left to select, case and for, which know where a mark ends.
void TOV_FormCommand::runChildren(bool stopOnMarks)
{
    // By index: an include may add children while the tree runs.
    for (size_t i = 0; i < FCommandList.size() && !FForm->Stopped(); ++i) {
        FCommandList[i]->Execute();
        if (stopOnMarks && (FControlFlags & (cfBreak | cfContinue)))
            return;
    }
}

// Start, children, end: a run that stops among the children still sends the end event. The
// exception for a missing template passes it by, so a sink must cope with elements left open in
// that case.
void TOV_FormCommand::reportElement()
{
    if (!FForm->TakeOutput(this, attributeChars()))
        return;
    TFormEventSink* sink = FForm->FDynamicFrame;
    if (sink)
        sink->OVFormsStartElement(FCommand, FAttribs);
    runChildren(false);
    if (sink)
        sink->OVFormsEndElement(FCommand);
}

// Counts the command name plus the full "@name=value" lines: "row" with "@id=7" makes 3 + 5 = 8
// characters.
qint64 TOV_FormCommand::attributeChars() const
{
    qint64 chars = FCommand.size();
    for (const QString& line : FAttribs)
        chars += line.size();
    return chars;
}

// Marks this command and its owners up to and including the nearest one named stop1 or stop2. For
// a break in a case in a select, the break, the case and the select are marked: the case ends its
// children, and the select sees the flag and ends too. Without such an owner the marks reach the
// root.
void TOV_FormCommand::markUpTo(unsigned flag, const QString& stop1, const QString& stop2)
{
    for (TOV_FormCommand* c = this; c; c = c->FOwner) {
        c->FControlFlags |= flag;
        if (c != this && (sameText(c->FCommand, stop1) || sameText(c->FCommand, stop2)))
            return;
    }
}

// "@select" is taken as a plain field reference, looked up without the local data, and neither
// side is expanded. A field that is not found fails the test even when "@value" is empty. Case
// does not matter here, unlike in executeCase.
void TOV_FormCommand::executeIf()
{
    bool found = false;
    const QString value = fieldValue(FForm->FState, Attr(QStringLiteral("@select")), false, &found);
    if (found && sameText(value, Attr(QStringLiteral("@value"))))
        runChildren(false);
}

void TOV_FormCommand::executeSelect()
{
    // The tree is kept and can run many times, so marks of an earlier pass are cleared first.
    FControlFlags = cfNone;
    // Runs all children, not just the first case that matches: each case tests itself, so two
    // cases with the same value both run unless the first holds a break.
    for (size_t i = 0; i < FCommandList.size() && !FForm->Stopped(); ++i) {
        FCommandList[i]->Execute();
        if (FControlFlags & cfBreak) {
            FControlFlags &= ~cfBreak;
            return;
        }
    }
}

void TOV_FormCommand::executeCase()
{
    if (!FOwner)
        return;
    // The value compared with comes from the direct owner, so a case has to stand immediately
    // inside its select. Both sides are expanded again for each case and compared with regard to
    // case.
    if (expandValue(FForm->FState, this, FOwner->Attr(QStringLiteral("@value"))) !=
        expandValue(FForm->FState, this, Attr(QStringLiteral("@value"))))
        return;
    // A mark left from an earlier pass would make runChildren return after the first child.
    FControlFlags = cfNone;
    runChildren(true);
}

void TOV_FormCommand::executeFor()
{
    const QString var = Attr(QStringLiteral("@var"));
    const int start = toIntZero(expandValue(FForm->FState, this, Attr(QStringLiteral("@start"))));
    const int end = toIntZero(expandValue(FForm->FState, this, Attr(QStringLiteral("@end"))));
    bool ok = false;
    // A missing or unreadable increment counts as 1, while an explicit 0 runs nothing, as the loop
    // could not reach its end.
    int inc = expandValue(FForm->FState, this, Attr(QStringLiteral("@increment"))).trimmed().toInt(&ok);
    if (!ok)
        inc = 1;
    if (inc == 0)
        return;
    // Held in 64 bits so that stepping past an end near the limit of int cannot wrap around and
    // loop on.
    qint64 value = start;
    // The end is included and the sign of the increment picks the direction: 1 to 5 by 2 runs 1, 3
    // and 5; 3 to 1 by -1 runs 3, 2 and 1; 3 to 1 by 1 runs nothing.
    while (inc > 0 ? value <= end : value >= end) {
        // Each pass is a step of the run, also one without children: nested
        // loops multiply theirs.
        if (!FForm->TakeSteps(this))
            return;
        // The count lives in value, not in the field, so a body that sets the same variable does
        // not change the number of passes. After the loop the field keeps the last value written.
        setVariable(FForm->FState, var, QString::number(value));
        FControlFlags = cfNone;
        runChildren(true);
        value += inc;
        if (FForm->Stopped())
            return;
        // A continue needs no test here: its mark ended runChildren early and is cleared before
        // the next pass.
        if (FControlFlags & cfBreak) {
            FControlFlags &= ~cfBreak;
            return;
        }
    }
}

// The children are not executed; only text standing directly inside is joined into the title,
// unexpanded. It is passed as an extra attribute of a start event that is followed at once by the
// end event.
void TOV_FormCommand::executeFormTitle()
{
    QString title;
    for (const auto& child : FCommandList)
        if (auto* t = dynamic_cast<TOV_FormText*>(child.get()))
            title += t->FText.trimmed();
    if (!FForm->TakeOutput(this, attributeChars() + title.size()))
        return;
    if (TFormEventSink* sink = FForm->FDynamicFrame) {
        QStringList attrs = FAttribs;
        // Added without the "@" that the parsed attributes carry, and after them, so a sink has to
        // look for "title" by that exact form.
        attrs.append(QStringLiteral("title=") + title);
        sink->OVFormsStartElement(FCommand, attrs);
        sink->OVFormsEndElement(FCommand);
    }
}

// Names are compared without regard to case. Any name not known here, "form" included, falls
// through to reportElement, so a misspelt control word shows up at the sink as an ordinary
// element.
void TOV_FormCommand::Execute()
{
    if (!FForm->TakeSteps(this))
        return;
    const QString& c = FCommand;
    if (sameText(c, QStringLiteral("STATIC"))) {
        const QString v = expandValue(FForm->FState, this, Attr(QStringLiteral("@value")));
        // The children of a STATIC are not run; an empty value sends no event.
        if (!v.isEmpty() && FForm->TakeOutput(this, v.size()) && FForm->FDynamicFrame)
            FForm->FDynamicFrame->OVFormsCharData(v);
    } else if (sameText(c, QStringLiteral("if"))) {
        executeIf();
    } else if (sameText(c, QStringLiteral("select"))) {
        executeSelect();
    } else if (sameText(c, QStringLiteral("case"))) {
        executeCase();
    } else if (sameText(c, QStringLiteral("set"))) {
        setVariable(FForm->FState, Attr(QStringLiteral("@var")),
                    expandValue(FForm->FState, this, Attr(QStringLiteral("@value"))));
    } else if (sameText(c, QStringLiteral("for"))) {
        executeFor();
    } else if (sameText(c, QStringLiteral("break"))) {
        markUpTo(cfBreak, QStringLiteral("select"), QStringLiteral("for"));
    } else if (sameText(c, QStringLiteral("continue"))) {
        markUpTo(cfContinue, QStringLiteral("case"), QStringLiteral("for"));
    } else if (sameText(c, QStringLiteral("form-title"))) {
        executeFormTitle();
    } else {
        reportElement();
    }
}

// A refusal leaves out this include alone: the run is not stopped and the commands after it go on.
// Each refusal is added to FErrors, but FRefusal keeps the first text.
bool TOV_IncludeCommand::mayInclude(const QString& name)
{
    auto refuse = [this](const QString& text) {
        FForm->FErrors.append(text);
        if (FForm->FRefusal.isEmpty())
            FForm->FRefusal = text;
        return false;
    };
    if (FForm->FIncludeDepth >= TOV_Form::kMaxIncludeDepth)
        return refuse(
            LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_INCLUDE_DEPTH"),
                             QStringLiteral("Templates are included more than %d levels deep; %s was left out."),
                             {TOV_Form::kMaxIncludeDepth, name}));
    // A template that includes itself, directly or through others, would
    // run its content again inside itself without end.
    for (TOV_FormCommand* c = FOwner; c && !name.isEmpty(); c = c->FOwner)
        if (auto* outer = dynamic_cast<TOV_IncludeCommand*>(c); outer && sameText(outer->FCachedFormName, name))
            return refuse(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_INCLUDES_ITSELF"),
                                           QStringLiteral("The template %s includes itself; it was left out there."),
                                           {name}));
    return true;
}

// The template is loaded only when the expanded name differs from the last one, so an include
// inside a loop reads its file once as long as the name stays the same.
void TOV_IncludeCommand::Execute()
{
    if (!FForm->TakeSteps(this))
        return;
    const bool isTemplate = HasAttr(QStringLiteral("@template"));
    const QString name = expandValue(FForm->FState, this,
                                     Attr(isTemplate ? QStringLiteral("@template") : QStringLiteral("@plan")));
    if (!mayInclude(name))
        return;
    // Before the first load the cached name is empty, so an empty name loads nothing and runs
    // whatever children there are.
    if (name != FCachedFormName) {
        // The children of the previous name must go first, as Parse only appends to this command.
        FCommandList.clear();
        FCachedFormName = name;
        if (isTemplate) {
            const QString path = InputFormPath(name);
            QFile f(path);
            // An empty name gets here only after another name had been loaded, and then ends the
            // run like a missing file.
            if (name.isEmpty() || !ov::IsRegularFileWithin(path, kMaxFormTemplateBytes) ||
                !f.open(QIODevice::ReadOnly)) {
                // The form cannot be whole without its template: the run ends
                // here (TOV_Form::Execute catches this).
                FCachedFormName.clear();
                throw TFormRunEnded{path.isEmpty() ? name : path};
            }
            // What the template holds is read anew: it counts as steps of the run.
            if (!FForm->TakeSteps(this,
                                  TTemplateBudget::kStepsPerTemplateRead +
                                      FForm->Parse(QString::fromUtf8(f.read(kMaxFormTemplateBytes)), this, path)))
                return;
        } else {
            includePlan(name);
        }
    }
    // Counts the includes now running inside one another, which mayInclude tests. An exception
    // skips the decrement; TOV_Form::Execute sets the depth back to 0 for the next run.
    FForm->FIncludeDepth++;
    runChildren(false);
    FForm->FIncludeDepth--;
}

void TOV_IncludeCommand::includePlan(const QString& name)
{
    // The form of a plan template, made anew from the template; a template
    // that cannot be used is said (and tried again at the next build).
    TPlanFormGenerator generator;
    const QString text = generator.GenerateForm(name);
    if (!generator.Error().isEmpty()) {
        FForm->FErrors.append(generator.Error());
        if (FForm->FRefusal.isEmpty())
            FForm->FRefusal = generator.Error();
        // Forgetting the name makes the next execution generate the form again. The child list was
        // already emptied, so the caller then runs nothing.
        FCachedFormName.clear();
        return;
    }
    if (!text.isEmpty())
        FForm->TakeSteps(this,
                         TTemplateBudget::kStepsPerTemplateRead + FForm->Parse(text, this, PlanTemplatePath(name)));
}

// ---- Program ------------------------------------------------------------------

TOV_Form::TOV_Form(const QString& formId)
{
    const QString path = InputFormPath(formId);
    QFile f(path);
    // A file that is missing, too large or unreadable leaves the form without a root, and Execute
    // then returns without sending events.
    if (ov::IsRegularFileWithin(path, kMaxFormTemplateBytes) && f.open(QIODevice::ReadOnly))
        Parse(QString::fromUtf8(f.read(kMaxFormTemplateBytes)), nullptr, path);
}

std::unique_ptr<TOV_Form> TOV_Form::FromText(const QString& text)
{
    std::unique_ptr<TOV_Form> form(new TOV_Form);
    form->Parse(text, nullptr);
    return form;
}

TOV_Form::~TOV_Form() = default;

void TOV_Form::SetRoot(std::unique_ptr<TOV_FormCommand> root)
{
    // A root replaced while the program runs (a "form" inside a template)
    // stays alive until the program goes.
    if (FFormRoot)
        FOldRoots.push_back(std::move(FFormRoot));
    FFormRoot = std::move(root);
}

// With a parent, the content is added below it; without one, nothing is kept until a "form"
// element makes the root. Returns the number of elements read, also after an error, so that
// callers can charge for the work.
qint64 TOV_Form::Parse(const QString& text, TOV_FormCommand* parent, const QString& fileName)
{
    if (text.trimmed().isEmpty())
        return 0;
    ov::XmlReader reader;
    TOV_FormParser parser(this, parent, reader, fileName);
    parser.setStop(parent);
    if (reader.parse(text, parser))
        return parser.elements();
    // A definition with a syntax error keeps what was read before it; one
    // beyond the reader's bounds is refused (nothing of it was read).
    const ov::XmlError e = reader.firstError();
    FErrors.append(e.toString());
    if (e.kind != ov::XmlErrorKind::Syntax && FRefusal.isEmpty())
        FRefusal = XmlFileErrorText(fileName, e);
    return parser.elements();
}

// Only sets the flag: the loops test Stopped and return by themselves. The first message is kept
// as the refusal.
void TOV_Form::Stop(const QString& message)
{
    FStopped = true;
    if (FRefusal.isEmpty())
        FRefusal = message;
}

// The Take methods return before they get here once the run has stopped, so a spent budget is
// noted once per run and not again at each level of the unwinding.
bool TOV_Form::Charged(bool taken)
{
    if (!taken) {
        FErrors.append(FBudget.SpentText());
        Stop(FBudget.SpentText());
    }
    return taken;
}

bool TOV_Form::TakeSteps(const TOV_FormCommand* command, qint64 steps)
{
    if (FStopped)
        return false;
    return Charged(FBudget.Take(command ? command->FFileName : QString(), command ? command->FLine : 0, steps));
}

bool TOV_Form::TakeChars(const TOV_FormCommand* command, qint64 chars)
{
    if (FStopped)
        return false;
    return Charged(FBudget.TakeChars(command ? command->FFileName : QString(), command ? command->FLine : 0, chars));
}

bool TOV_Form::TakeOutput(const TOV_FormCommand* command, qint64 chars)
{
    if (FStopped)
        return false;
    return Charged(FBudget.TakeOutput(command ? command->FFileName : QString(), command ? command->FLine : 0, chars));
}

// The same tree can be run repeatedly. Sink, state, depth, budget and stop flag are set before the
// root runs, because every command relies on them; FErrors and FRefusal are not cleared here and
// so carry over.
void TOV_Form::Execute(TFormEventSink* frame, TProgramState* state)
{
    FDynamicFrame = frame;
    FState = state;
    FIncludeDepth = 0;
    FBudget.Start();
    FStopped = false;
    FMissingTemplate.clear();
    if (!FFormRoot)
        return;
    try {
        FFormRoot->Execute();
    } catch (const TFormRunEnded& e) {
        FMissingTemplate = e.file;
        FErrors.append(QStringLiteral("template %1 not found").arg(e.file));
    }
}

// ---- Value expansion ------------------------------------------------------------

namespace {

// A step of an expansion that waits for the value of the rest of the text.
struct TPendingStep {
    // How many "$" in a row; 0: an index into the list of the field `ref`.
    qsizetype translations = 0;
    QString ref;
};

// The expansion reads its text once from the front: a "$" or an index
// stands before the rest of the text, whose value it needs; each is noted,
// the rest is expanded, and the notes are applied innermost first. So a text
// of thousands of "$" or nested indexes is neither copied nor recursed into
// at each level. The characters it works through are charged to the run of
// `command`, when there is one.
QString expandValue(TProgramState* state, const TOV_FormCommand* command, const QString& whole)
{
    // The result of the charge is not used: an expansion under way is finished, and the run ends
    // at the next test of the stop flag.
    auto charge = [command](qint64 chars) {
        if (command)
            command->FForm->TakeChars(command, chars);
    };
    charge(whole.size());
    std::vector<TPendingStep> pending;
    QStringView text(whole);
    QString value;
    for (bool rest = true; rest && !text.isEmpty();) {
        rest = false;
        const QChar first = text.at(0);
        if (first == u'$') {
            qsizetype n = 0;
            while (n < text.size() && text.at(n) == u'$')
                ++n;
            // Neighbouring "$" share one note: "$$abc" leaves a count of 2 and the rest "abc".
            pending.push_back({n, {}});
            text = text.mid(n);
            rest = true;
        } else if (first == u'=') {
            if (text.startsWith(QStringLiteral("=count("))) {
                // Cuts the 7 characters of "=count(" and the last one: "=count(LIST)" has 12
                // characters, so 4 are taken from position 7, "LIST". Other text that begins with
                // "=" gives an empty value.
                const QString list = fieldValue(state, text.mid(7, std::max<qsizetype>(0, text.size() - 8)).toString(),
                                                true);
                charge(list.size());
                value = QString::number(CommaTextToList(list).size());
            }
        } else if (first == u'@') {
            const QStringView ref = text.mid(1);
            const qsizetype br = ref.indexOf(u'[');
            if (br >= 1) {
                pending.push_back({0, ref.left(br).toString()});
                // The index runs to the last character, which closes it.
                text = ref.mid(br + 1, std::max<qsizetype>(0, ref.size() - br - 2));
                rest = true;
            } else {
                value = fieldValue(state, ref.toString(), true);
            }
        } else {
            value = text.toString();
        }
    }
    // Backwards, since the last note stands nearest to the value: "$@LIST[2]" first picks the
    // second item and then translates it.
    for (auto step = pending.rbegin(); step != pending.rend(); ++step) {
        if (step->translations == 0) {
            const int n = toIntZero(value);
            const QString list = fieldValue(state, step->ref, true);
            charge(list.size());
            const QStringList items = CommaTextToList(list);
            // Indexes count from 1. Zero, a negative number, one past the end or an index that is
            // no number gives an empty value.
            value = n >= 1 && n <= items.size() ? items.at(n - 1) : QString();
            continue;
        }
        // A translation that finds no other text gives its key: every
        // further "$" would give it again.
        for (qsizetype k = 0; k < step->translations; ++k) {
            charge(value.size());
            QString translated = LocalizedText(QStringLiteral("DATA_TEXT"), value, value);
            if (translated == value)
                break;
            value = std::move(translated);
        }
    }
    return value;
}

} // namespace

// Without a command there is no run to charge, so this expansion is not limited by any budget.
QString ExpandFormValue(TProgramState* state, const QString& text) { return expandValue(state, nullptr, text); }
