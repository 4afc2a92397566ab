/*
 * Reads a defaulting script into up to three trees of commands and runs one of them on a data set.
 * The file handler creates the nodes, which hang themselves into their owner's list. A run goes
 * from RunWithReason, which publishes the trigger, through ExecuteDefaulting, which sets the
 * section's data set, to the nodes, which change fields and report their names back to the
 * section. The trees are kept and run again, so whatever belongs to one run is reset around it.
 */
#include "event/defaulter.h"

#include "event/filterset.h"

#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "platform/xmlreader.h"

#include <QFileInfo>

namespace {

bool IsSectionName(const QString& name)
{
    return ScriptNameIs(name, "GUESTDATA") || ScriptNameIs(name, "GROUPDATA") || ScriptNameIs(name, "EVENTDATA");
}

const QString& ReasonField()
{
    static const QString f = QStringLiteral("LOCAL.DEFAULT_REASON");
    return f;
}

} // namespace

// ---------------------------------------------------------------------------
// Script nodes

TOV_DefOpcode::TOV_DefOpcode(TOV_Defaults* defaulting, TOV_DefCommand* owner) : FDefaulting(defaulting), FOwner(owner)
{
    // The root is the one node without an owner; its section holds it in FDefRoot.
    if (owner)
        owner->FCommandList.emplace_back(this);
}

TOV_DefText::TOV_DefText(TOV_Defaults* defaulting, TOV_DefCommand* owner, const QString& text)
    : TOV_DefOpcode(defaulting, owner), FText(text)
{
}

void TOV_DefText::Execute()
{
    TGenericDataSet* ds = FDefaulting->DataSet();
    if (!ds || !FOwner)
        return;
    const QString& field = FOwner->Command();
    // A field that has a value keeps it unless the rule says override. So of two plain rules for
    // one empty field the first wins: the second finds the value just written.
    if (!ds->GetField(field).isEmpty() && !FOwner->BoolAttribute(QStringLiteral("override")))
        return;
    QString value = FText;
    // The text is both the key to look up and the default text.
    if (FOwner->BoolAttribute(QStringLiteral("translate")))
        value = LocalizedText(QStringLiteral("DATA_TEXT"), FText, FText);
    ds->SetField(field, value);
    FDefaulting->AddDefaultedField(field);
}

TOV_DefCommand::TOV_DefCommand(TOV_Defaults* defaulting, TOV_DefCommand* owner, const QString& command,
                               const QStringList& attribs)
    : TScriptCommand(defaulting, owner, command, attribs)
{
}

bool TOV_DefCommand::BoolAttribute(const QString& name, bool def) const
{
    return StrToBoolDefault(Attribute(name).trimmed(), def);
}

void TOV_DefCommand::ExecuteOther()
{
    // A rule with content runs its text node, which writes the field named by this element. The
    // attributes erase and clear therefore count only on an element without content, such as an
    // empty COUNTRY element with erase="true".
    if (!FCommandList.empty()) {
        // The tree outlives the run, so flags left by an earlier one are dropped first.
        FControlFlags = {};
        ExecuteChildren({ovscripts::cfBreak, ovscripts::cfContinue});
        return;
    }
    TGenericDataSet* ds = FDefaulting->DataSet();
    // A missing or empty field is left alone and not reported as defaulted.
    if (!ds || ds->GetField(FCommand).isEmpty())
        return;
    // With both attributes set erase wins: it takes the field out of the data set, while clear
    // keeps it with an empty value.
    if (BoolAttribute(QStringLiteral("erase"))) {
        ds->RemoveField(FCommand);
        FDefaulting->AddDefaultedField(FCommand);
    } else if (BoolAttribute(QStringLiteral("clear"))) {
        ds->SetField(FCommand, QString());
        FDefaulting->AddDefaultedField(FCommand);
    }
}

bool TOV_DefCommand::Compare()
{
    const QString op = Attribute(QStringLiteral("operator"));
    const QString lvalue = TrimRightControls(FDefaulting->Evaluate(Attribute(QStringLiteral("lvalue"))));
    const QString rvalue = TrimRightControls(FDefaulting->Evaluate(Attribute(QStringLiteral("rvalue"))));
    if (op == QLatin1String("!=") || op == QLatin1String("<>"))
        return !ScriptTextsEqual(lvalue, rvalue);
    // lvalue lt rvalue: the left value sorts before the right one.
    if (op == QLatin1String("lt"))
        return CompareTextAscii(lvalue, rvalue) < 0;
    if (op == QLatin1String("gt"))
        return CompareTextAscii(lvalue, rvalue) > 0;
    if (op == QLatin1String("*="))
        return ScriptListContains(lvalue, rvalue);
    // Every operator not handled above, "==" and a missing one included, tests for equality.
    return ScriptTextsEqual(lvalue, rvalue);
}

// ---------------------------------------------------------------------------
// Sections

TOV_Defaults::TOV_Defaults(const QString& sectionname, const QStringList& attribs)
    : FDefRoot(std::make_unique<TOV_DefCommand>(this, nullptr, sectionname, attribs))
{
}

TOV_Defaults::~TOV_Defaults() = default;

QString TOV_Defaults::Evaluate(const QString& expression) const
{
    return EvaluateScriptValue(expression, FDataSet, QStringLiteral("EXPORTDATA."));
}

const QStringList* TOV_Defaults::ExecuteDefaulting(TGenericDataSet* dataset)
{
    // A nested call returns before the list is cleared, so the outer run's names and data set stay
    // intact.
    if (FRunning)
        return nullptr;
    // Its destructor runs also when a rule throws: the section can run again and keeps no pointer
    // to the caller's data set.
    struct TRun {
        TOV_Defaults& d;
        ~TRun()
        {
            d.FDataSet = nullptr;
            d.FRunning = false;
        }
    } run{*this};
    FRunning = true;
    // Cleared at the start and not at the end, because the caller reads the list after the run.
    FDefaultedFields.clear();
    FDataSet = dataset;
    FDefRoot->Execute();
    return &FDefaultedFields;
}

// ---------------------------------------------------------------------------
// The script file

class TDefaultingFileHandler : public ov::XmlHandler {
public:
    explicit TDefaultingFileHandler(TOV_Defaulter& defaulter) : defaulter_(defaulter) {}

    // Attributes are reported before the element they belong to; they gather here until
    // startElement takes them.
    void attribute(const QString& name, const QString& value) override { attribs_.append(name + u'=' + value); }

    void startElement(const QString& name) override
    {
        const QStringList attribs = std::move(attribs_);
        // A moved-from list has no defined content, so it is emptied before the next element's
        // attributes come.
        attribs_.clear();
        if (IsSectionName(name)) {
            auto section = std::make_unique<TOV_Defaults>(name, attribs);
            // Taken before the move below: the section changes its owner, not its address, so this
            // pointer and current_ stay valid.
            section_ = section.get();
            current_ = section->DefRoot();
            // A later section of the same name replaces the earlier one.
            if (ScriptNameIs(name, "GUESTDATA"))
                defaulter_.FGuestDataDefaults = std::move(section);
            else if (ScriptNameIs(name, "GROUPDATA"))
                defaulter_.FGroupDataDefaults = std::move(section);
            else
                defaulter_.FEventDataDefaults = std::move(section);
        } else if (section_ && current_) {
            // The new node becomes the owner of what follows until its end tag. Elements outside a
            // section, such as the file's outermost one, make no node.
            current_ = new TOV_DefCommand(section_, current_, name, attribs);
        }
    }

    void characters(const QString& text) override
    {
        // Blank text between elements makes no node; otherwise the indentation inside an "if"
        // would become a value for a field named "if". Other text is stored with its blanks.
        if (section_ && current_ && !text.trimmed().isEmpty())
            new TOV_DefText(section_, current_, text);
    }

    void endElement(const QString& name) override
    {
        if (IsSectionName(name)) {
            section_ = nullptr;
            current_ = nullptr;
        } else if (section_ && current_ && current_->Owner()) {
            // The section's root has no owner, so climbing stops there.
            current_ = current_->Owner();
        }
    }

private:
    TOV_Defaulter& defaulter_;
    QStringList attribs_;
    TOV_Defaults* section_ = nullptr;
    TOV_DefCommand* current_ = nullptr;
};

TOV_Defaulter::TOV_Defaulter(const QString& templatename)
{
    InstallScriptServices();
    TDefaultingFileHandler handler(*this);
    // An absolute path is used as it is; any other name is looked up in the configuration folder.
    ParseScriptFile(QFileInfo(templatename).isAbsolute() ? templatename : ConfigFilePath(templatename), handler);
}

TOV_Defaulter::TOV_Defaulter(const QByteArray& text, const QString& name)
{
    InstallScriptServices();
    TDefaultingFileHandler handler(*this);
    ParseScriptText(text, name, handler);
}

TOV_Defaulter::~TOV_Defaulter() = default;

// The trigger is readable as LOCAL.DEFAULT_REASON for the run only; a run
// started from inside another gets the outer trigger back afterwards.
const QStringList* TOV_Defaulter::RunWithReason(TOV_Defaults* section, TGenericDataSet* dataset,
                                                const QString& trigger_id)
{
    // Left before the trigger is touched, so without a section LOCAL.DEFAULT_REASON does not
    // change.
    if (!section)
        return nullptr;
    TProgramState* ps = ProgramState();
    QString previous;
    if (ps) {
        bool found = false;
        ps->GetFieldValue(ReasonField(), nullptr, previous, found);
        ps->SetFieldValue(ReasonField(), nullptr, trigger_id);
    }
    struct TRestore {
        TProgramState* ps;
        const QString& previous;
        ~TRestore()
        {
            // Runs on an exception too. If the program state has gone or been replaced during the
            // run, the old pointer is not used.
            if (ps && ProgramState() == ps)
                ps->SetFieldValue(ReasonField(), nullptr, previous);
        }
    } restore{ps, previous};
    // The returned list belongs to the section, so it survives the restoring of the trigger.
    return section->ExecuteDefaulting(dataset);
}

const QStringList* TOV_Defaulter::DefaultGuestData(TGenericDataSet* dataset, const QString& trigger_id)
{
    return RunWithReason(FGuestDataDefaults.get(), dataset, trigger_id);
}

const QStringList* TOV_Defaulter::DefaultGroupData(TGenericDataSet* dataset, const QString& trigger_id)
{
    return RunWithReason(FGroupDataDefaults.get(), dataset, trigger_id);
}

void TOV_Defaulter::DefaultEventData(TGenericDataSet* dataset)
{
    // No trigger is published here: a script that reads LOCAL.DEFAULT_REASON sees what the field
    // holds at that moment.
    if (FEventDataDefaults)
        FEventDataDefaults->ExecuteDefaulting(dataset);
}

void TOV_Defaulter::TService::DefaultGuestData(TGenericDataSet* ds, const QString& trigger)
{
    // The interface returns nothing, so the list of defaulted fields is dropped here.
    FOwner->DefaultGuestData(ds, trigger);
}

void TOV_Defaulter::TService::DefaultGroupData(TGenericDataSet* ds, const QString& trigger)
{
    FOwner->DefaultGroupData(ds, trigger);
}
