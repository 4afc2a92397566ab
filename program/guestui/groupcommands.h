#pragma once
// Creating and editing guest groups from the main window's commands: the
// new group shown in the group prompt (dropped again, with its number, when
// the prompt is cancelled), and the check of the group name while the
// prompt is open.

#include <QAction>

#include <functional>

class TEventDataset;
class TGenericDataSet;
class TOV_GuestGroup;

// ADDGROUP (`withMembers`) and ADDGROUP2: a new group in the prompt
// "GROUPDATA" with `validate` checking its name. On OK the group joins the
// event (ADDGROUP also creates its male, female and undetermined members
// from the prompt's counts); on cancel it is freed and its number and
// colours go to the next new group. The new group, or nullptr.
TOV_GuestGroup* AddGroupWithPrompt(TEventDataset* ev, QAction* validate, bool withMembers);

// The group data set a validate action carries while the group prompt is
// open (nullptr when none).
TGenericDataSet* ValidatedDataset(const QAction* action);
// NEWGROUPNAME_VALIDATE: refuses (disables the action) a blank name and a
// name another group of `ev` has, the latter with the message
// "GROUPNAME_ALREADY_EXISTS"; accepts anything else.
void ValidateNewGroupName(QAction* action, TEventDataset* ev);
// Its update: without a data set enabled; with one, only for a name that
// is not blank.
void UpdateNewGroupNameValidate(QAction* action);

// An action with an update the prompt dialogs call while they are open, so
// that their OK follows it.
class TValidateAction : public QAction {
    Q_OBJECT
public:
    explicit TValidateAction(const QString& name, QObject* parent = nullptr);
    std::function<void(QAction*)> OnUpdate;
    Q_INVOKABLE void Update();
};
