#include "foundation/mainform.h"

#include "foundation/dataset.h"
#include "foundation/listchangeevent.h"

#include <QObject>

namespace {
TOVMainForm* g_mainForm = nullptr;
int g_deliveryDepth = 0;
} // namespace

QEvent::Type ListChangeEvent::type()
{
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

void TListenerList::Add(QObject* listener)
{
    if (listener && !Contains(listener))
        items_.append(listener);
}

void TListenerList::Remove(QObject* listener) { items_.removeAll(listener); }

bool TListenerList::Contains(const QObject* listener) const
{
    for (const auto& p : items_)
        if (p.data() == listener)
            return true;
    return false;
}

int TListenerList::Count() const
{
    int n = 0;
    for (const auto& p : items_)
        n += p ? 1 : 0;
    return n;
}

void TListenerList::Send(int message) const
{
    // A copy: a listener may unregister itself (or others) while it handles
    // the message.
    const auto items = items_;
    ++g_deliveryDepth;
    struct Leave {
        ~Leave() { --g_deliveryDepth; }
    } leave;
    for (const auto& p : items) {
        if (p) {
            // Delivered directly: listeners also get their messages in
            // tests and tools that run without an application object.
            ListChangeEvent e(message);
            p->event(&e);
        }
    }
}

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

void TOVMainForm::NotifySeatListChange()
{
    if (!FLoading())
        seatListeners_.Send(OV_MSG_SEATLIST_CHANGED);
}

TOVMainForm* MainForm() { return g_mainForm; }

void InstallMainForm(TOVMainForm* form) { g_mainForm = form; }
