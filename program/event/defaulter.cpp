#include "event/defaulter.h"

#include "event/filterset.h"

#include "foundation/dataset.h"
#include "foundation/mainform.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/xmlreader.h"

#include <QFileInfo>

namespace {

bool Is(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool IsSectionName(const QString& name)
{
    return Is(name, "GUESTDATA") || Is(name, "GROUPDATA") || Is(name, "EVENTDATA");
}

QString AttributeOf(const QStringList& attribs, const QString& name)
{
    for (const QString& line : attribs) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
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
    if (!ds->GetField(field).isEmpty() && !FOwner->BoolAttribute(QStringLiteral("override")))
        return;
    QString value = FText;
    if (FOwner->BoolAttribute(QStringLiteral("translate")))
        value = LocalizedText(QStringLiteral("DATA_TEXT"), FText, FText);
    ds->SetField(field, value);
    FDefaulting->AddDefaultedField(field);
}

TOV_DefCommand::TOV_DefCommand(TOV_Defaults* defaulting, TOV_DefCommand* owner, const QString& command,
                               const QStringList& attribs)
    : TOV_DefOpcode(defaulting, owner), FCommand(command), FAttribs(attribs)
{
}

QString TOV_DefCommand::Attribute(const QString& name) const
{
    return AttributeOf(FAttribs, name);
}

bool TOV_DefCommand::BoolAttribute(const QString& name, bool def) const
{
    return StrToBoolDefault(Attribute(name).trimmed(), def);
}

void TOV_DefCommand::ExecuteChildren(TControlFlags stopOn)
{
    for (const auto& child : FCommandList) {
        child->Execute();
        if (!(FControlFlags & stopOn).isEmpty())
            break;
    }
}

void TOV_DefCommand::Execute()
{
    const TControlFlags breakOrContinue{cfBreak, cfContinue};
    if (Is(FCommand, "root")) {
        for (const auto& child : FCommandList)
            child->Execute();
    } else if (Is(FCommand, "select")) {
        FControlFlags = {};
        for (const auto& child : FCommandList) {
            child->Execute();
            if (FControlFlags.contains(cfBreak)) {
                FControlFlags.exclude(cfBreak);
                break;
            }
        }
    } else if (Is(FCommand, "case")) {
        const QString selected =
            FOwner ? FDefaulting->Evaluate(FOwner->Attribute(QStringLiteral("value"))) : QString();
        if (selected == FDefaulting->Evaluate(Attribute(QStringLiteral("value")))) {
            FControlFlags = {};
            ExecuteChildren(breakOrContinue);
        }
    } else if (Is(FCommand, "if")) {
        if (Compare()) {
            FControlFlags = {};
            ExecuteChildren(breakOrContinue);
        }
    } else if (Is(FCommand, "break")) {
        SetBreak();
    } else if (Is(FCommand, "continue")) {
        SetContinue();
    } else if (Is(FCommand, "set")) {
        const QString var = Attribute(QStringLiteral("var"));
        const QString value = FDefaulting->Evaluate(Attribute(QStringLiteral("value")));
        TGenericDataSet* ds = FDefaulting->DataSet();
        if (TOVMainForm* mf = MainForm())
            mf->SetFieldValue(var, ds, value);
        else if (ds && var.indexOf(u'.') < 1)
            ds->SetField(var, value);
    } else {
        ExecuteFieldRule();
    }
}

void TOV_DefCommand::ExecuteFieldRule()
{
    if (!FCommandList.empty()) {
        FControlFlags = {};
        ExecuteChildren({cfBreak, cfContinue});
        return;
    }
    TGenericDataSet* ds = FDefaulting->DataSet();
    if (!ds || ds->GetField(FCommand).isEmpty())
        return;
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
    return ScriptTextsEqual(lvalue, rvalue);
}

void TOV_DefCommand::SetBreak()
{
    for (TOV_DefCommand* node = this; node; node = node->FOwner) {
        node->FControlFlags.include(cfBreak);
        if (Is(node->FCommand, "select") || Is(node->FCommand, "for") || Is(node->FCommand, "OV_Export"))
            break;
    }
}

// As in the filter scripts: up to and including the nearest case or for;
// without one up to the section root, which ends the run.
void TOV_DefCommand::SetContinue()
{
    for (TOV_DefCommand* node = this; node; node = node->FOwner) {
        node->FControlFlags.include(cfContinue);
        if (node != this && (Is(node->FCommand, "case") || Is(node->FCommand, "for")))
            break;
    }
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
    if (FRunning)
        return nullptr;
    struct TRun {
        TOV_Defaults& d;
        ~TRun()
        {
            d.FDataSet = nullptr;
            d.FRunning = false;
        }
    } run{*this};
    FRunning = true;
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

    void attribute(const QString& name, const QString& value) override { attribs_.append(name + u'=' + value); }

    void startElement(const QString& name) override
    {
        const QStringList attribs = std::move(attribs_);
        attribs_.clear();
        if (IsSectionName(name)) {
            auto section = std::make_unique<TOV_Defaults>(name, attribs);
            section_ = section.get();
            current_ = section->DefRoot();
            // A later section of the same name replaces the earlier one.
            if (Is(name, "GUESTDATA"))
                defaulter_.FGuestDataDefaults = std::move(section);
            else if (Is(name, "GROUPDATA"))
                defaulter_.FGroupDataDefaults = std::move(section);
            else
                defaulter_.FEventDataDefaults = std::move(section);
        } else if (section_ && current_) {
            current_ = new TOV_DefCommand(section_, current_, name, attribs);
        }
    }

    void characters(const QString& text) override
    {
        if (section_ && current_ && !text.trimmed().isEmpty())
            new TOV_DefText(section_, current_, text);
    }

    void endElement(const QString& name) override
    {
        if (IsSectionName(name)) {
            section_ = nullptr;
            current_ = nullptr;
        } else if (section_ && current_ && current_->Owner()) {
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
    if (!section)
        return nullptr;
    TOVMainForm* mf = MainForm();
    QString previous;
    if (mf) {
        bool found = false;
        mf->GetFieldValue(ReasonField(), nullptr, previous, found);
        mf->SetFieldValue(ReasonField(), nullptr, trigger_id);
    }
    struct TRestore {
        TOVMainForm* mf;
        const QString& previous;
        ~TRestore()
        {
            if (mf && MainForm() == mf)
                mf->SetFieldValue(ReasonField(), nullptr, previous);
        }
    } restore{mf, previous};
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
    if (FEventDataDefaults)
        FEventDataDefaults->ExecuteDefaulting(dataset);
}

void TOV_Defaulter::TService::DefaultGuestData(TGenericDataSet* ds, const QString& trigger)
{
    FOwner->DefaultGuestData(ds, trigger);
}

void TOV_Defaulter::TService::DefaultGroupData(TGenericDataSet* ds, const QString& trigger)
{
    FOwner->DefaultGroupData(ds, trigger);
}
