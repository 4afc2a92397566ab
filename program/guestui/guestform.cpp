#include "guestui/guestform.h"

#include "controls/mainform.h"
#include "controls/ovmenus.h"
#include "dynforms/dynframe.h"
#include "dynforms/formfield.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDate>
#include <QLocale>
#include <QMenu>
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

// The fields of `src` into `dst` as they are, without change events.
void copyFields(TGenericDataSet* src, TGenericDataSet* dst)
{
    dst->Clear();
    for (int i = 0; i < src->Count(); ++i)
        dst->SetFieldInternal(src->NameAt(i), src->ValueAt(i));
}

std::unique_ptr<TGenericDataSet> copyOf(TGenericDataSet* src)
{
    auto copy = std::make_unique<TGuestDataset>();
    copyFields(src, copy.get());
    return copy;
}

// The stored value of a field (no computed value, no default).
QString rawField(const TGenericDataSet* ds, const QString& name)
{
    for (int i = 0; i < ds->Count(); ++i)
        if (ds->NameAt(i).compare(name, Qt::CaseInsensitive) == 0)
            return ds->ValueAt(i);
    return QString();
}

// The field names of both data sets, those of `a` first in their order.
QStringList fieldNamesOf(const TGenericDataSet* a, const TGenericDataSet* b)
{
    QStringList names = a->FieldNames();
    for (const QString& n : b->FieldNames())
        if (!names.contains(n, Qt::CaseInsensitive))
            names << n;
    return names;
}

} // namespace

TGuestFormWindow::TGuestFormWindow(TProgramState* state, QWidget* parent) : TDockableForm(parent) { init(state); }

TGuestFormWindow::TGuestFormWindow(TProgramState* state, TOwnForm, QWidget* parent) : TDockableForm(parent), own_(true)
{
    init(state);
}

void TGuestFormWindow::init(TProgramState* state)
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
    fdynform = new TdynamicFrame(state);
    fdynform->SetMainWindow([this] { return MainWindow(); });
    scroll->setWidget(fdynform);
    createActions();
    fdynform->CustomActions = commands_.Actions();
    fdynform->OnApplyData = [this](TdynamicFrame*) { applied(); };
    loadForm();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    SetGuest(nullptr, false);
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        // The guest goes: its fields (and the frame's reference to it) go
        // from the form while it is still there; the handles let go of it
        // right after.
        connect(notices, &TEventNotifier::guestAboutToBeRemoved, this, [this](TOV_Guest* g) {
            if (fguest_.get() == g)
                letGo();
        });
        connect(notices, &TEventNotifier::guestChanged, this, &TGuestFormWindow::guestChanged);
        if (!own_) {
            connect(notices, &TGuestNotifier::guestsAboutToChange, this, &TGuestFormWindow::guestsAboutToChange);
            connect(notices, &TGuestNotifier::guestsChanged, this, &TGuestFormWindow::guestsChanged);
        }
    }
}

TGuestFormWindow::~TGuestFormWindow() { fdynform->SetDataSet(nullptr); }

void TGuestFormWindow::guestsAboutToChange()
{
    if (fchanging_++ > 0 || !fguest_)
        return;
    // Nothing the user typed is lost: it goes into the guest before the
    // command changes it.
    if (fdynform->IsModified())
        applyEdits();
    fheld_ = fguest_;
    letGo();
}

void TGuestFormWindow::guestsChanged()
{
    // Also sent alone (guests' pictures or seats changed in bulk).
    if (fchanging_ == 0 || --fchanging_ > 0)
        return;
    TOV_Guest* guest = fheld_.get();
    fheld_.reset();
    if (guest && !fguest_)
        SetGuest(guest, false);
}

void TGuestFormWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (own_) {
        TDockableForm::contextMenuEvent(event);
        return;
    }
    // Filled when it is asked for: the main window's commands exist by then.
    if (!GuestFormPopupMenu)
        GuestFormPopupMenu = new QMenu(this);
    GuestFormPopupMenu->clear();
    ConfigurePopupMenuFromDefinitions(GuestFormPopupMenu, QStringLiteral("GUESTFORM_CONTEXTMENU"),
                                      [this](const QString& name) -> QAction* {
                                          if (QAction* a = FindAction(name))
                                              return a;
                                          TOVMainForm* mf = MainWindow();
                                          return mf ? mf->FindAction(name) : nullptr;
                                      });

    if (GuestFormPopupMenu->isEmpty()) {
        TDockableForm::contextMenuEvent(event);
        return;
    }
    GuestFormPopupMenu->popup(event->globalPos());
    event->accept();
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
    commands_.Add({{QStringLiteral("GUESTINVITED_UPDATE")},
                   {QStringLiteral("BUILD_NAME"), [this] { buildName(); }},
                   {QStringLiteral("ROLE_UPDATE"), [this] { roleUpdate(); }},
                   {QStringLiteral("IMAGESEL_UPDATE"), [this] { imageSelUpdate(); }},
                   {QStringLiteral("DEFAULTING"), [this] { defaulting(); }},
                   {QStringLiteral("ESCORT_UPDATE"), [this] { escortUpdate(); }},
                   {QStringLiteral("ESCORTLINK_UPDATE"), [this] { escortLinkUpdate(); }},
                   {QStringLiteral("CALC_AGE"), [this] { calcAge(); }}});
    // The buttons' states follow the window (there is no idle update here).
    QAction* modify = commands_.Add({QStringLiteral("MODIFYBUTTON"), [this] { ModifyGuest(); },
                                     [this](QAction* a) { a->setEnabled(fguest_ && !FormEnabled()); }});
    // The form's discard button ends editing, also when nothing was changed:
    // the guest lists leave a guest being edited in place, so without it an
    // unchanged or just applied guest could not be left.
    QAction* discard = commands_.Add({QStringLiteral("CANCELBUTTON"), [this] { DiscardEdits(); },
                                      [this](QAction* a) { a->setEnabled(fguest_ && FormEnabled()); }});
    modify->setEnabled(false);
    discard->setEnabled(false);
}

void TGuestFormWindow::updateEditActions() { commands_.Update(); }

void TGuestFormWindow::DiscardEdits()
{
    if (!fguest_ || !FormEnabled())
        return;
    if (fdynform->IsModified())
        fdynform->RevertData()->trigger();
    SetGuest(fguest_.get(), false);
}

QAction* TGuestFormWindow::FindAction(const QString& name) const { return commands_.Find(name); }

bool TGuestFormWindow::FormEnabled() const { return fdynform->FormEnabled(); }

bool TGuestFormWindow::IsModified() const { return fdynform->IsModified(); }
QAction* TGuestFormWindow::RevertAction() const { return fdynform->RevertData(); }

void TGuestFormWindow::ModifyGuest()
{
    if (!fguest_ || FormEnabled())
        return;
    SetGuest(fguest_.get(), true);
    fdynform->Activate();
}

bool TGuestFormWindow::SetGuest(TOV_Guest* guest, bool enableForm)
{
    if (guest != fguest_.get()) {
        if (fguest_ && fdynform->IsModified()) {
            const int answer = AskYesNoCancel(QStringLiteral("GUESTDATA_MODIFIED_APPLY"));
            if (answer == ov::mrCancel)
                return false;
            if (answer == ov::mrYes)
                applyEdits();
        }
        bind(guest);
    }
    fdynform->SetFormEnabled(guest && enableForm);
    updateEditActions();
    return true;
}

void TGuestFormWindow::applyEdits()
{
    QAction* apply = fdynform->ApplyData();
    apply->setEnabled(true);
    apply->trigger();
}

void TGuestFormWindow::bind(TOV_Guest* guest)
{
    fguest_ = guest;
    fguestKey_ = guest ? guest->Key() : QString();
    fdynform->UserData = guest;
    std::unique_ptr<TGenericDataSet> working = guest ? copyOf(guest->GuestData()) : nullptr;
    fbaseline_ = guest ? copyOf(guest->GuestData()) : nullptr;
    fdynform->SetDataSet(working.get());
    fworking_ = std::move(working);
    // The fields as the form shows them (a check box shows an empty field
    // as "0"): what differs from these later is what the user changed.
    fshown_ = guest ? copyOf(fdynform->LocalFormData()) : nullptr;
}

void TGuestFormWindow::letGo()
{
    // The guest is about to go: no question, nothing applied.
    const bool wasShown = bool(fguest_);
    bind(nullptr);
    fdynform->SetFormEnabled(false);
    if (wasShown)
        updateEditActions();
}

void TGuestFormWindow::applied()
{
    if (!fguest_ || !fworking_ || !fshown_)
        return;
    // Only what the user changed goes into the guest: fields changed
    // elsewhere since the guest was shown keep their new values.
    TGenericDataSet* target = fguest_->GuestData();
    const TRef<TOV_Guest> guest = fguest_;
    fapplying_ = true;
    for (const QString& name : fieldNamesOf(fworking_.get(), fshown_.get())) {
        const QString edited = rawField(fworking_.get(), name);
        if (edited != rawField(fshown_.get(), name))
            target->SetField(name, edited);
    }
    fapplying_ = false;
    if (!guest || fguest_.get() != guest.get())
        return; // the guest went while its fields were written
    // The window goes on with what the guest holds now.
    const bool enabled = FormEnabled();
    bind(guest.get());
    fdynform->SetFormEnabled(enabled);
    updateEditActions();
    // The lists showing the guest follow its event's notice.
    guest->UpdateGuestName();
    MarkEventModified(guest->Event());
    AnnounceGuestChanged(guest.get());
    emit guestApplied();
}

void TGuestFormWindow::guestChanged(TOV_Guest* guest)
{
    if (guest != fguest_.get() || !guest || fapplying_ || !fworking_ || !fbaseline_ || !fshown_)
        return;
    TGenericDataSet* now = guest->GuestData();
    if (!fdynform->IsModified()) {
        // Nothing of the user's to keep: the guest as it is now.
        const bool enabled = FormEnabled();
        bind(guest);
        fdynform->SetFormEnabled(enabled);
        return;
    }
    // Unapplied edits: a field changed elsewhere shows its new value unless
    // the user changed it here; apply then writes only the user's fields.
    TGenericDataSet* local = fdynform->LocalFormData();
    for (const QString& name : fieldNamesOf(now, fbaseline_.get())) {
        const QString value = rawField(now, name);
        const QString before = rawField(fbaseline_.get(), name);
        if (value == before)
            continue;
        fbaseline_->SetFieldInternal(name, value);
        if (rawField(local, name) == rawField(fshown_.get(), name)) {
            fworking_->SetFieldInternal(name, value);
            local->SetFieldInternal(name, value);
            fdynform->UpdateField(name, true);
            fshown_->SetFieldInternal(name, rawField(local, name));
        }
    }
}

void TGuestFormWindow::UpdateFormUIL()
{
    const bool enabled = FormEnabled();
    // The program's own roles take their names in the new language before
    // the role box is filled again, whichever window hears of the switch
    // first.
    if (TRoleConfig* roles = ProgramRoleConfig())
        roles->UpdateUIL();
    loadForm();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    bind(fguest_.get());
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
    TGenericDataSet* sys = fdynform->State() ? fdynform->State()->SystemData() : nullptr;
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
    IRoleConfig* config = ProgramRoleConfig();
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
