#include "guestui/guestform.h"

#include "dynforms/dynframe.h"
#include "dynforms/formfield.h"
#include "event/eventdata.h"
#include "foundation/dataset.h"
#include "foundation/listchangeevent.h"
#include "foundation/mainform.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"

#include <QAction>
#include <QDate>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QDate ReadShortDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale locale;
    for (const QString& format : {locale.dateFormat(QLocale::ShortFormat), QStringLiteral("d.M.yyyy"),
                                  QStringLiteral("d.M.yy"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("M/d/yyyy")}) {
        QDate d = QDate::fromString(t, format);
        if (d.isValid()) {
            // Two-digit years count from 1900 in Qt; take the last hundred years.
            if (!format.contains(QLatin1String("yyyy")) && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

} // namespace

TGuestFormWindow::TGuestFormWindow(QWidget* parent) : TDockableForm(parent)
{
    FCaptionID = QStringLiteral("GUESTDATA");
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(226, 226, 240));
    setPalette(pal);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    layout->addWidget(scroll);
    fdynform = new TdynamicFrame;
    scroll->setWidget(fdynform);
    createActions();
    fdynform->CustomActions = GuestFormActions;
    fdynform->OnApplyData = [this](TdynamicFrame*) { applied(); };
    loadForm();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    SetGuest(nullptr, false);
    GuestForm1 = this;
    if (TOVMainForm* mf = MainForm())
        mf->AddGuestListChangeListener(this);
}

TGuestFormWindow::~TGuestFormWindow()
{
    if (TOVMainForm* mf = MainForm())
        mf->RemoveGuestListChangeListener(this);
    if (GuestForm1 == this)
        GuestForm1 = nullptr;
}

void TGuestFormWindow::loadForm()
{
    fdynform->LoadForm2(QStringLiteral("GUESTDATA"));
    fdynform->BuildForm();
    fdynform->FitSize();
    fdynform->resize(fdynform->MaxSize().expandedTo(fdynform->size()));
}

void TGuestFormWindow::createActions()
{
    auto add = [this](const char* name, std::function<void()> run) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QLatin1String(name), QLatin1String(name)));
        if (run)
            connect(a, &QAction::triggered, this, run);
        GuestFormActions << a;
        return a;
    };
    add("GUESTINVITED_UPDATE", {});
    add("BUILD_NAME", [this] { buildName(); });
    add("ROLE_UPDATE", [this] { roleUpdate(); });
    add("IMAGESEL_UPDATE", [this] { imageSelUpdate(); });
    add("DEFAULTING", [this] { defaulting(); });
    add("ESCORT_UPDATE", [this] { escortUpdate(); });
    add("ESCORTLINK_UPDATE", [this] { escortLinkUpdate(); });
    add("CALC_AGE", [this] { calcAge(); });
    QAction* modify = add("MODIFYBUTTON", [this] { ModifyGuest(); });
    // The form's discard button ends editing, also when nothing was changed:
    // the guest lists leave a guest being edited in place, so without it an
    // unchanged or just applied guest could not be left.
    QAction* discard = add("CANCELBUTTON", [this] { DiscardEdits(); });
    // Their states follow the window (there is no idle update here).
    modify->setEnabled(false);
    discard->setEnabled(false);
}

void TGuestFormWindow::updateEditActions()
{
    if (QAction* modify = FindAction(QStringLiteral("MODIFYBUTTON")))
        modify->setEnabled(fguest_ && !FormEnabled());
    if (QAction* discard = FindAction(QStringLiteral("CANCELBUTTON")))
        discard->setEnabled(fguest_ && FormEnabled());
}

void TGuestFormWindow::DiscardEdits()
{
    if (!fguest_ || !FormEnabled())
        return;
    if (fdynform->IsModified())
        fdynform->RevertData()->trigger();
    SetGuest(fguest_, false);
}

QAction* TGuestFormWindow::FindAction(const QString& name) const
{
    for (QAction* a : GuestFormActions)
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

bool TGuestFormWindow::FormEnabled() { return fdynform->FormEnabled(); }

QWidget* TGuestFormWindow::FieldControl(const QString& fid) const
{
    TFormField* f = fdynform->GetField(fid);
    return f ? f->GetWinControl() : nullptr;
}

bool TGuestFormWindow::ShowPage(const QString& page) { return fdynform->ShowPage(page); }

TGenericDataSet* TGuestFormWindow::LocalData() const { return fdynform->LocalFormData(); }
TGenericDataSet* TGuestFormWindow::BoundDataSet() const { return fdynform->ExternalDataset(); }
void* TGuestFormWindow::BoundGuest() const { return fdynform->UserData; }
bool TGuestFormWindow::IsModified() const { return fdynform->IsModified(); }
QAction* TGuestFormWindow::ApplyAction() const { return fdynform->ApplyData(); }
QAction* TGuestFormWindow::RevertAction() const { return fdynform->RevertData(); }

void TGuestFormWindow::ModifyGuest()
{
    if (!fguest_ || FormEnabled())
        return;
    SetGuest(fguest_, true);
    fdynform->Activate();
}

bool TGuestFormWindow::SetGuest(TOV_Guest* guest, bool enableForm)
{
    if (guest != fguest_) {
        if (fguest_ && fdynform->IsModified()) {
            const int answer = AskYesNoCancel(QStringLiteral("GUESTDATA_MODIFIED_APPLY"));
            if (answer == ov::mrCancel)
                return false;
            if (answer == ov::mrYes) {
                QAction* apply = fdynform->ApplyData();
                apply->setEnabled(true);
                apply->trigger();
            }
        }
        fguest_ = guest;
        fguestKey_ = guest ? guest->Key() : QString();
        fdynform->UserData = guest;
        fdynform->SetDataSet(guest ? guest->GuestData() : nullptr);
    }
    fdynform->SetFormEnabled(guest && enableForm);
    updateEditActions();
    return true;
}

void TGuestFormWindow::letGo()
{
    // The data set is about to go: no question, nothing applied.
    fguest_ = nullptr;
    fguestKey_.clear();
    fdynform->UserData = nullptr;
    fdynform->SetDataSet(nullptr);
    fdynform->SetFormEnabled(false);
    updateEditActions();
}

bool TGuestFormWindow::event(QEvent* e)
{
    if (e->type() == ListChangeEvent::type()) {
        const int message = static_cast<ListChangeEvent*>(e)->message();
        if (message == OV_MSG_GUESTLIST_CLEARING && fguest_) {
            letGo();
        } else if (message == OV_MSG_GUESTLIST_CHANGED && fguest_) {
            TEventDataset* ev = MainForm() ? MainForm()->FEventData() : nullptr;
            if (!ev || ev->GetGuest(fguestKey_) != fguest_) {
                // The guest left the event (it still exists while the list
                // tells of it): pending edits are asked about first.
                if (!SetGuest(nullptr, false))
                    letGo();
            }
        }
        return true;
    }
    return TDockableForm::event(e);
}

void TGuestFormWindow::applied()
{
    TOVMainForm* mf = MainForm();
    QAction* change = mf ? mf->FindAction(QStringLiteral("GUESTDATACHANGE")) : nullptr;
    if (!change || !fguest_)
        return;
    change->setData(QVariant::fromValue<void*>(fguest_));
    change->trigger();
    change->setData(QVariant::fromValue<void*>(nullptr));
}

void TGuestFormWindow::UpdateFormUIL()
{
    const bool enabled = FormEnabled();
    loadForm();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    fdynform->SetDataSet(fguest_ ? fguest_->GuestData() : nullptr);
    fdynform->SetFormEnabled(fguest_ && enabled);
}

// ---- Field events ------------------------------------------------------------------------------

void TGuestFormWindow::setLocal(const QString& field, const QString& value, bool notify)
{
    TGenericDataSet* local = fdynform->LocalFormData();
    if (notify)
        local->SetField(field, value);
    else
        local->SetFieldInternal(field, value);
    fdynform->UpdateField(field, false);
}

void TGuestFormWindow::buildName()
{
    TGenericDataSet* local = fdynform->LocalFormData();
    const QString first = local->GetField(QStringLiteral("FIRSTNAME")).trimmed();
    const QString second = local->GetField(QStringLiteral("SECONDNAME")).trimmed();
    const QString last = local->GetField(QStringLiteral("SURNAME")).trimmed();
    TGenericDataSet* sys = MainForm() ? MainForm()->FSystemData() : nullptr;
    QString name = first;
    if (sys && sys->GetFieldAsBoolean(QStringLiteral("SYS_INCLUDETITLE2INNAME"), false))
        name = (local->GetField(QStringLiteral("TITLE2")).trimmed() + QLatin1Char(' ') + first).trimmed();
    auto trimRight = [](QString s) {
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    };
    if (!second.isEmpty())
        name = trimRight(name) + QLatin1Char(' ') + second;
    if (!last.isEmpty())
        name = trimRight(name) + QLatin1Char(' ') + last;
    setLocal(QStringLiteral("NAME"), name, true);
}

void TGuestFormWindow::calcAge()
{
    TGenericDataSet* local = fdynform->LocalFormData();
    const QDate birth = ReadShortDate(local->GetField(QStringLiteral("BTHDAT")));
    int age = 0;
    if (birth.isValid()) {
        const QDate today = QDate::currentDate();
        age = today.year() - birth.year();
        if (birth.month() > today.month() || (birth.month() == today.month() && today.day() < birth.day()))
            --age;
    }
    if (age < 0)
        return;
    setLocal(QStringLiteral("AGE"), QString::number(age), true);
}

void TGuestFormWindow::roleUpdate()
{
    TGenericDataSet* local = fdynform->LocalFormData();
    if (!local->GetField(QStringLiteral("OWN_IMAGE")).isEmpty())
        return;
    const int id = local->GetField(QStringLiteral("EVENTROLE")).trimmed().toInt();
    IRoleConfig* config = RoleConfigService();
    IRole* role = id > 0 && config ? config->FindRoleByID(id) : nullptr;
    if (role && role->ImageID() > 0)
        setLocal(QStringLiteral("IMAGE"), QString::number(role->ImageID()), true);
}

void TGuestFormWindow::imageSelUpdate()
{
    TGenericDataSet* local = fdynform->LocalFormData();
    if (!local->GetField(QStringLiteral("IMAGE")).isEmpty())
        local->SetFieldInternal(QStringLiteral("OWN_IMAGE"), QStringLiteral("1"));
}

void TGuestFormWindow::escortUpdate()
{
    const QString escort = fdynform->LocalFormData()->GetField(QStringLiteral("ESCORT")).trimmed();
    setLocal(QStringLiteral("ESCORTLINK"), escort.isEmpty() ? QString() : escort + QStringLiteral(":L5"), false);
}

void TGuestFormWindow::escortLinkUpdate()
{
    const QString link = fdynform->LocalFormData()->GetField(QStringLiteral("ESCORTLINK"));
    const int colon = link.indexOf(QLatin1Char(':'));
    setLocal(QStringLiteral("ESCORT"), colon < 0 ? QString() : link.left(colon).trimmed(), false);
}

void TGuestFormWindow::defaulting()
{
    const QString trigger = fdynform->CurrentEventField();
    IDefaulter* d = DefaulterService();
    if (trigger.isEmpty() || !d)
        return;
    TGenericDataSet* local = fdynform->LocalFormData();
    QHash<QString, QString> before;
    for (int i = 0; i < local->Count(); ++i)
        before.insert(local->NameAt(i), local->ValueAt(i));
    d->DefaultGuestData(local, trigger);
    QStringList changed;
    for (int i = 0; i < local->Count(); ++i)
        if (before.value(local->NameAt(i)) != local->ValueAt(i))
            changed << local->NameAt(i);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        bool found = false;
        local->GetField(it.key(), found);
        if (!found && !it.value().isEmpty())
            changed << it.key();
    }
    for (const QString& f : changed)
        fdynform->UpdateField(f, false);
}
