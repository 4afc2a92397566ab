/*
 * Puts a fake main form and its program state in place of the installed ones and restores those at
 * the end. The state reaches the form through callbacks, so commands sent to it land in the action
 * list that FindAction searches. Picture dialogs are logged and answered from a field.
 */
#include "support/program/fakemainform.h"

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/role.h"
#include "foundation/programstate.h"

#include <QAction>

TFakeMainForm::TFakeMainForm() : previous_(MainForm()), previousState_(ProgramState())
{
    // The callbacks read the fields when asked, so a test may change event or loading at any time.
    state_.SetOpenEvent([this] { return TOpenEvent{event, eventDataSet, eventPlan, eventBudget}; });
    state_.SetLoading([this] { return loading; });
    state_.SetCommandSink([this](QAction* action) { AddAction(action); });
    state_.SetCommandFinder([this](const QString& name) { return FindAction(name); });
    InstallMainForm(this);
    InstallProgramState(&state_);
}

TFakeMainForm::~TFakeMainForm()
{
    // Restores only what is still this fake's own; a form or state installed later stays.
    if (MainForm() == this)
        InstallMainForm(previous_);
    if (ProgramState() == &state_)
        InstallProgramState(previousState_);
}

// The roleConfig field calls this with null during construction, before alive_ exists, so the null
// case must not touch alive_.
void TFakeMainForm::SetProgramRoles(TRoleConfig* roles)
{
    state_.SetRoleConfig(roles);
    // The configuration may outlive the fake: then it names no event.
    if (roles)
        roles->SetEventSource(
            [this, alive = std::weak_ptr<int>(alive_)]() -> IEventData* { return alive.expired() ? nullptr : event; });
}

QAction* TFakeMainForm::FindAction(const QString& actname)
{
    for (const auto& a : actions_)
        if (a->objectName() == actname)
            return a.get();
    return nullptr;
}

// Takes ownership of the action; when names repeat, FindAction returns the one added first.
void TFakeMainForm::AddAction(QAction* action) { actions_.emplace_back(action); }

QAction* TFakeMainForm::NEWGROUPNAME_VALIDATE()
{
    // Made on first use and kept outside actions_, so FindAction does not see it.
    if (!validateAction_) {
        validateAction_ = std::make_unique<QAction>();
        validateAction_->setObjectName(QStringLiteral("NEWGROUPNAME_VALIDATE"));
    }
    return validateAction_.get();
}

bool TFakeMainForm::SelectImagePath(QString& path, const QString&)
{
    calls << QStringLiteral("SelectImagePath");
    if (imagePathAnswer.isEmpty())
        return false;
    path = imagePathAnswer;
    return true;
}

bool TFakeMainForm::SelectImagePathMulti(const QString&, QStringList& files)
{
    calls << QStringLiteral("SelectImagePathMulti");
    if (imagePathAnswer.isEmpty())
        return false;
    files << imagePathAnswer;
    return true;
}
