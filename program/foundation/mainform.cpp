/*
 * Answers the main window's data-set, field and status requests by passing them on to the program
 * state, which is fetched anew on each call, so no pointer to it is kept here. While there is no
 * program state, each of these calls gives a neutral answer instead: null, false, zero, an empty
 * text or the default colour. Apart from that, two process-wide variables are kept: the installed
 * main window and the depth of running list deliveries.
 */
#include "foundation/mainform.h"

#include "foundation/dataset.h"
#include "foundation/programstate.h"

#include <QObject>

namespace {
TOVMainForm* g_mainForm = nullptr;
// A count, not a flag, so that deliveries may nest: two scopes raise it to 2, and when the inner
// one ends it is still 1, so delivery stays active until the outer one ends too.
int g_deliveryDepth = 0;
} // namespace

TListDeliveryScope::TListDeliveryScope() { ++g_deliveryDepth; }

TListDeliveryScope::~TListDeliveryScope() { --g_deliveryDepth; }

bool ListenerDeliveryActive() { return g_deliveryDepth > 0; }

TOVMainForm::TOVMainForm() = default;

TOVMainForm::~TOVMainForm()
{
    // Only the installed form clears the pointer; destroying one that was already replaced leaves
    // its successor installed.
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

namespace {
// Calls the given accessor on the current state; T is deduced from the accessor's return type.
template <class T>
T* Stated(T* (TProgramState::*get)())
{
    TProgramState* state = ProgramState();
    return state ? (state->*get)() : nullptr;
}
// The same for const accessors, whose member pointers are a different type that the overload above
// does not accept.
template <class T>
T* Stated(T* (TProgramState::*get)() const)
{
    const TProgramState* state = ProgramState();
    return state ? (state->*get)() : nullptr;
}
} // namespace

TGenericDataSet* TOVMainForm::DataSetByName(const QString& name)
{
    TProgramState* state = ProgramState();
    return state ? state->DataSetByName(name) : nullptr;
}

void TOVMainForm::GetFieldValue(const QString& fieldname, TGenericDataSet* defaultDataSet, QString& value, bool& found)
{
    if (TProgramState* state = ProgramState()) {
        state->GetFieldValue(fieldname, defaultDataSet, value, found);
        return;
    }
    // Without a state the outputs are still reset, so a caller that reuses its variables does not
    // take an earlier result for this one.
    value.clear();
    found = false;
}

bool TOVMainForm::SetFieldValue(const QString& fieldname, TGenericDataSet* defaultDataSet, const QString& value)
{
    TProgramState* state = ProgramState();
    return state && state->SetFieldValue(fieldname, defaultDataSet, value);
}

TGenericDataSet* TOVMainForm::SystemData() { return Stated(&TProgramState::SystemData); }
TGenericDataSet* TOVMainForm::ImportData() { return Stated(&TProgramState::ImportData); }
TGenericDataSet* TOVMainForm::LocalData() { return Stated(&TProgramState::LocalData); }
TGenericDataSet* TOVMainForm::ExportData() { return Stated(&TProgramState::ExportData); }
TEventDataset* TOVMainForm::EventData() { return Stated(&TProgramState::EventData); }
TGenericDataSet* TOVMainForm::EventDataSet() { return Stated(&TProgramState::EventDataSet); }
TGenericDataSet* TOVMainForm::EventPlanData() { return Stated(&TProgramState::EventPlanData); }
TGenericDataSet* TOVMainForm::EventBudgetData() { return Stated(&TProgramState::EventBudgetData); }
TRoleConfig* TOVMainForm::RoleConfig() { return Stated(&TProgramState::RoleConfig); }
TEventNotifier* TOVMainForm::EventNotices() { return Stated(&TProgramState::EventNotices); }
TOV_Defaulter* TOVMainForm::Defaulter() { return Stated(&TProgramState::Defaulter); }
TVerInfo* TOVMainForm::VerInfo1() { return Stated(&TProgramState::VerInfo); }

bool TOVMainForm::Loading() const
{
    const TProgramState* state = ProgramState();
    return state && state->Loading();
}

int TOVMainForm::BlinkCounter() const
{
    const TProgramState* state = ProgramState();
    return state ? state->BlinkCounter() : 0;
}

int TOVMainForm::OV_ColorMapColor() const
{
    const TProgramState* state = ProgramState();
    return state ? state->ColorMapColor() : TProgramState::DefaultColorMapColor;
}

TOVMainForm* MainForm() { return g_mainForm; }

// The form installed before is neither deleted nor told; its owner stays responsible for it.
void InstallMainForm(TOVMainForm* form) { g_mainForm = form; }
