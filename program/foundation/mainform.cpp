#include "foundation/mainform.h"

#include "foundation/dataset.h"

#include <QObject>

namespace {
TOVMainForm* g_mainForm = nullptr;
int g_deliveryDepth = 0;
} // namespace

TListDeliveryScope::TListDeliveryScope() { ++g_deliveryDepth; }

TListDeliveryScope::~TListDeliveryScope() { --g_deliveryDepth; }

bool ListenerDeliveryActive() { return g_deliveryDepth > 0; }

TOVMainForm::TOVMainForm() = default;

TOVMainForm::~TOVMainForm()
{
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

TGenericDataSet* TOVMainForm::DataSetByName(const QString& name)
{
    auto is = [&](const char* s) { return name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    if (is("SYSTEM") || is("SYSTEMDATA"))
        return FSystemData();
    if (is("EVENTDATA"))
        return EventDataSet();
    if (is("EVENTPLAN"))
        return EventPlanData();
    if (is("EVENTBUDGET"))
        return EventBudgetData();
    if (is("LOCAL"))
        return FLocalData();
    if (is("IMPORTDATA"))
        return FImportData();
    if (is("EXPORTDATA"))
        return FExportData();
    return nullptr;
}

void TOVMainForm::GetFieldValue(const QString& fieldname, TGenericDataSet* defaultDataSet, QString& value, bool& found)
{
    value.clear();
    found = false;
    TGenericDataSet* ds = defaultDataSet;
    QString field = fieldname;
    const qsizetype dot = fieldname.indexOf(u'.');
    if (dot >= 1) {
        ds = DataSetByName(fieldname.left(dot));
        field = fieldname.mid(dot + 1);
    }
    if (!ds)
        return;
    value = ds->GetField(field, found);
}

bool TOVMainForm::SetFieldValue(const QString& fieldname, TGenericDataSet* defaultDataSet, const QString& value)
{
    TGenericDataSet* ds = defaultDataSet;
    QString field = fieldname;
    const qsizetype dot = fieldname.indexOf(u'.');
    if (dot >= 1) {
        ds = DataSetByName(fieldname.left(dot));
        field = fieldname.mid(dot + 1);
    }
    if (!ds)
        return false;
    ds->SetField(field, value);
    return true;
}

TOVMainForm* MainForm() { return g_mainForm; }

void InstallMainForm(TOVMainForm* form) { g_mainForm = form; }
