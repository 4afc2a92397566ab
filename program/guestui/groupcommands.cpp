/*
 * Creates a guest group through a prompt and checks its name meanwhile. The group exists before
 * the prompt opens, since the prompt edits its data directly; it joins the event's list only after
 * OK, and each failure on the way drops it again. The validate functions reach the same kind of
 * data through the pointer held in the action's data.
 */
#include "guestui/groupcommands.h"

#include "event/eventdata.h"
#include "event/grouplist.h"
#include "foundation/dataset.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovprompts.h"
#include "foundation/refvariant.h"
#include "rooms/eventservices.h"
#include "rooms/guestgroup.h"

TOV_GuestGroup* AddGroupWithPrompt(TEventDataset* ev, QAction* validate, bool withMembers)
{
    if (!ev)
        return nullptr;
    TOV_GuestGroup* group = TOV_GuestGroup::CreateEmpty(*ev);
    TGenericDataSet* ds = group->GroupData();
    if (!ShowDynamicPrompt(QStringLiteral("GROUPDATA"), ds, validate)) {
        ev->GroupList()->DropNewGroup(group, true);
        return nullptr;
    }
    group->SyncNameAndKey();
    IDefaulter* defaulter = DefaulterService();
    // Without members the defaults run before the group joins the event. With members they wait
    // until AddGroup has succeeded, but still come before the counts are read, so a count set by
    // them takes effect.
    if (!withMembers && defaulter)
        defaulter->DefaultGroupData(ds, QStringLiteral("NEW_GROUP"));
    try {
        ev->GroupList()->AddGroup(group);
    } catch (const EOvError&) {
        // The id typed in is taken by another group.
        ShowErrorMessage(QStringLiteral("GROUPID_ALREADY_EXISTS"), {group->EGroupID()});
        // Dropped only after the message, which still reads the id from the group.
        ev->GroupList()->DropNewGroup(group, false);
        return nullptr;
    }
    if (withMembers) {
        if (defaulter)
            defaulter->DefaultGroupData(ds, QStringLiteral("NEW_GROUP"));
        group->populateGroup(ds->GetFieldAsInteger(QStringLiteral("_GROUPMALES"), 0),
                             ds->GetFieldAsInteger(QStringLiteral("_GROUPFEMALES"), 0),
                             ds->GetFieldAsInteger(QStringLiteral("_GROUPUNDET"), 0));
        // The counts are used up; a later reader finds 0 instead of guests already created.
        for (const char* f : {"_GROUPMALES", "_GROUPFEMALES", "_GROUPUNDET", "_CREATE_GUESTS"})
            ds->SetFieldInternal(QString::fromLatin1(f), QStringLiteral("0"));
    }
    return group;
}

TGenericDataSet* ValidatedDataset(const QAction* action)
{
    return action ? RefTarget<TGenericDataSet>(action->data()) : nullptr;
}

void ValidateNewGroupName(QAction* action, TEventDataset* ev)
{
    TGenericDataSet* ds = ValidatedDataset(action);
    if (!ds) {
        action->setEnabled(true);
        return;
    }
    const QString name = ds->GetField(QStringLiteral("GROUPNAME")).trimmed();
    if (name.isEmpty()) {
        action->setEnabled(false);
        return;
    }
    TOV_GuestGroup* other = ev ? ev->GroupList()->FindGroupByName(name) : nullptr;
    // A group may keep its own name: ids are compared without case, so "g1" and "G1" are the same
    // group.
    if (other && other->EGroupID().compare(ds->GetField(QStringLiteral("GROUPID")), Qt::CaseInsensitive) != 0) {
        action->setEnabled(false);
        ShowInfoMessage(QStringLiteral("GROUPNAME_ALREADY_EXISTS"), {name});
        return;
    }
    action->setEnabled(true);
}

void UpdateNewGroupNameValidate(QAction* action)
{
    TGenericDataSet* ds = ValidatedDataset(action);
    // Tests for a blank name only; a duplicate stays enabled here until ValidateNewGroupName
    // refuses it.
    action->setEnabled(!ds || !ds->GetField(QStringLiteral("GROUPNAME")).trimmed().isEmpty());
}

TValidateAction::TValidateAction(const QString& name, QObject* parent) : QAction(name, parent) { setObjectName(name); }

// Without a handler the enabled state stays as it is.
void TValidateAction::Update()
{
    if (OnUpdate)
        OnUpdate(this);
}
