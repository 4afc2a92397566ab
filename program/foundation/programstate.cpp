/*
 * Resolves field names to data sets, runs commands by name and keeps the pointer to the installed
 * state. GetFieldValue() and SetFieldValue() both split the name through Addressed(), which asks
 * DataSetByName() for the qualifier, so reading and writing reach the same place. Commands pass
 * through the functions the shell has set.
 */
#include "foundation/programstate.h"

#include <QAction>

namespace {
TProgramState* g_state = nullptr;

// The data set and field a qualified field name addresses.
std::pair<TGenericDataSet*, QString> Addressed(TProgramState& state, const QString& fieldname,
                                               TGenericDataSet* defaultDataSet)
{
    const qsizetype dot = fieldname.indexOf(u'.');
    // No dot gives -1 and a leading dot 0; both leave the whole name to the default data set.
    // "EVENTPLAN.Title" has its dot at 9 and splits into "EVENTPLAN" and "Title". Only the first
    // dot counts, and an unknown qualifier gives nullptr rather than the default.
    if (dot < 1)
        return {defaultDataSet, fieldname};
    return {state.DataSetByName(fieldname.left(dot)), fieldname.mid(dot + 1)};
}
} // namespace

TProgramState::TProgramState() = default;

TProgramState::~TProgramState()
{
    // A state installed later in place of this one must stay installed when this one goes.
    if (g_state == this)
        g_state = nullptr;
}

TGenericDataSet* TProgramState::DataSetByName(const QString& name)
{
    auto is = [&](const char* s) { return name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    if (is("SYSTEM") || is("SYSTEMDATA"))
        return SystemData();
    // The event's data sets are fetched from their owner at each call, so the pointer should not
    // be kept beyond a change of event.
    if (is("EVENTDATA"))
        return EventDataSet();
    if (is("EVENTPLAN"))
        return EventPlanData();
    if (is("EVENTBUDGET"))
        return EventBudgetData();
    if (is("LOCAL"))
        return LocalData();
    if (is("IMPORTDATA"))
        return ImportData();
    if (is("EXPORTDATA"))
        return ExportData();
    return nullptr;
}

void TProgramState::GetFieldValue(const QString& fieldname, TGenericDataSet* defaultDataSet, QString& value,
                                  bool& found)
{
    value.clear();
    found = false;
    const auto [ds, field] = Addressed(*this, fieldname, defaultDataSet);
    if (ds)
        value = ds->GetField(field, found);
}

bool TProgramState::SetFieldValue(const QString& fieldname, TGenericDataSet* defaultDataSet, const QString& value)
{
    const auto [ds, field] = Addressed(*this, fieldname, defaultDataSet);
    if (!ds)
        return false;
    ds->SetField(field, value);
    return true;
}

void TProgramState::AddCommand(QAction* action)
{
    // Callers must not touch the action afterwards, since it may already be deleted.
    if (commandSink_)
        commandSink_(action);
    else
        delete action;
}

bool TProgramState::RunCommand(const QString& name, const QVariant& subject)
{
    QAction* command = FindCommand(name);
    if (!command)
        return false;
    command->setData(subject);
    command->trigger();
    // The subject is removed once trigger() returns, so it does not linger in the action. Any data
    // the command held before is lost as well, so commands cannot keep their own there.
    command->setData(QVariant());
    return true;
}

TProgramState* ProgramState() { return g_state; }

void InstallProgramState(TProgramState* state) { g_state = state; }
