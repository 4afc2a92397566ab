/*
 * Runs two dialogs whose contents come from named forms loaded into a TdynamicFrame: one edits the
 * caller's settings, the other shows version information. Each constructor makes its actions
 * first, hands them to the frame as CustomActions and only then calls build(), which loads the
 * form and sizes the dialog. In the settings dialog, Open() takes a snapshot of the values and
 * installs a change handler, closeOk() checks the auto-save folder before the frame applies the
 * edits, and Closed() removes the handler again.
 */
#include "shell/configform.h"

#include "dynforms/dynframe.h"
#include "event/eventdata.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "foundation/versioninfo.h"
#include "platform/colour.h"
#include "platform/prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The dialog's background colour, 0x00F0E2E2 in platform order.
const int kConfigBackground = 15786722;

// The object name is also the key into ACTION_CAPTIONS and the fallback passed for the caption.
// The owner is both parent and connection context, so the callback stops with it.
QAction* makeAction(QObject* owner, const char* name, std::function<void()> run)
{
    auto* a = new QAction(owner);
    a->setObjectName(QLatin1String(name));
    a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), a->objectName(), a->objectName()));
    QObject::connect(a, &QAction::triggered, owner, [run = std::move(run)] { run(); });
    return a;
}

// The form's OK and Cancel buttons name the dialog's buttons; they run the
// dialog's own closing actions.
QAction* makeAlias(QObject* owner, const char* name, QAction* target)
{
    // The target is captured by value, so it must exist before its alias is made.
    return makeAction(owner, name, [target] { target->trigger(); });
}

void setBackground(QWidget* w, int color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ov::ColorToQColor(color));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The views read a missing or unknown setting as their default: the dialog
// shows that default, and units under the names its choices use.
void showViewDefaults(TGenericDataSet* system)
{
    TGenericDataSet defaults;
    defaults.LoadDefaults(QStringLiteral("SYSTEMDATA"));
    for (const char* key : {"SYS_ROOMVIEW_RULERUNIT", "SYS_REPORTVIEW_RULERUNIT"}) {
        const QString field = QLatin1String(key);
        // A default that is itself no known unit gives centimetres.
        const TOVUnit fallback = UnitFromName(defaults.GetField(field), ovUnitCentimeter);
        system->SetField(field, UnitName(UnitFromName(system->GetField(field).trimmed(), fallback)));
    }
    for (const char* key : {"SYS_ROOMVIEW_ZOOMFACTOR", "SYS_REPORTVIEW_ZOOMFACTOR"}) {
        const QString field = QLatin1String(key);
        QString zoom = system->GetField(field).trimmed();
        bool ok = false;
        // Only the local copy loses its percent sign: "120%" parses as 120 and the setting stays
        // as it is, while an empty text fails and takes the default.
        zoom.remove(u'%').toInt(&ok);
        if (!ok)
            system->SetField(field, defaults.GetField(field, QStringLiteral("100%")));
    }
}

} // namespace

// The prefix chooses the base: "$10" gives 16, "10" gives ten. A negative number, one beyond 32
// bits or a colour name fails to parse and gives the fallback.
unsigned ParseGridColor(const QString& value)
{
    const QString text = value.trimmed();
    bool ok = false;
    unsigned color = 0;
    if (text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char('$')))
        color = text.mid(1).toUInt(&ok, 16);
    else
        color = text.toUInt(&ok, 10);
    return ok ? color : 0x040000FFu;
}

// ---- Settings dialog ---------------------------------------------------------------------

TConfigForm::TConfigForm(TProgramState& state, QWidget* window, TGenericDataSet* settings, TSettingsDialogHooks hooks)
    : QDialog(window), window_(window), settings_(settings), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("ConfigForm1"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setBackground(this, kConfigBackground);
    CLOSE_OK = makeAction(this, "CLOSE_OK", [this] { closeOk(); });
    CLOSE_CANCEL = makeAction(this, "CLOSE_CANCEL", [this] { done(QDialog::Rejected); });
    GUESTNAMES_UPDATE = makeAction(this, "GUESTNAMES_UPDATE", [this] {
        // Calling an empty std::function throws, so each hook is tested before use.
        if (hooks_.updateGuestNames)
            hooks_.updateGuestNames();
    });
    frame_ = new TdynamicFrame(&state, this);
    frame_->CustomActions = {CLOSE_OK, CLOSE_CANCEL, GUESTNAMES_UPDATE, makeAlias(this, "OK_BUTTON", CLOSE_OK),
                             makeAlias(this, "CANCEL_BUTTON", CLOSE_CANCEL)};
    frame_->OnApplyData = [this](TdynamicFrame*) { applied(); };
    build();
}

// The settings belong to the caller and their change handler captures this dialog, so it must be
// gone before the dialog is.
TConfigForm::~TConfigForm() { Closed(); }

void TConfigForm::build()
{
    frame_->LoadForm2(QStringLiteral("CONFIG"));
    frame_->BuildForm();
    frame_->FitSize();
    frame_->move(0, 0);
    setFixedSize(frame_->size());
    frame_->ApplyAnchors();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("CONFIG"), QStringLiteral("CONFIG")));
}

void TConfigForm::UpdateFormUIL()
{
    build();
    // A rebuilt form needs its data bound again, but only while the dialog is open; otherwise the
    // next Open() binds it.
    if (hooked_)
        frame_->SetDataSet(settings_);
}

void TConfigForm::Open()
{
    TGenericDataSet* system = settings_;
    // Comes before the snapshot and the handler, so filling in defaults is not reported as a
    // change by the user.
    showViewDefaults(system);
    shownValues_.clear();
    for (int i = 0; i < system->Count(); ++i)
        shownValues_.insert(system->NameAt(i).toUpper(), system->ValueAt(i));
    // Only the settings that really change while the dialog is open have
    // their effects; the frame's apply writes every field anew.
    system->OnDataChange = [this](const QString& field, const QString&, QString& newValue) {
        // The snapshot is keyed in upper case, so the spelling of a field name does not matter.
        const QString key = field.toUpper();
        const QString old = shownValues_.value(key);
        if (old == newValue)
            return;
        if (hooks_.changed)
            hooks_.changed(field, old, newValue);
        // Stored after the hook, which receives the value by reference and may alter it. The next
        // comparison is with the latest value: going from A to B and back to A reports two
        // changes, writing B twice only one.
        shownValues_.insert(key, newValue);
    };
    hooked_ = true;
    frame_->SetDataSet(system);
    frame_->UpdateField(QStringLiteral("SYS_AUTOSAVE"), true);
    frame_->Activate();
}

void TConfigForm::Closed()
{
    // Makes a second call harmless: ShowModal() calls this and the destructor does so again.
    if (!hooked_)
        return;
    hooked_ = false;
    if (settings_)
        settings_->OnDataChange = nullptr;
}

int TConfigForm::ShowModal()
{
    Open();
    // Centred on its window.
    if (window_) {
        const QRect owner = window_->frameGeometry();
        // With the owner's centre at (800, 500) and a dialog of 400 by 300, the top left corner
        // lands at (600, 350).
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
    const int result = ov::Prompts().runDialog(*this);
    Closed();
    return result;
}

void TConfigForm::focusPath()
{
    if (TFormField* field = frame_->GetField(QStringLiteral("SYS_AUTOSAVEPATH")))
        field->SetFocus();
}

// Works on the frame's local form data, so a failed check returns with the dialog still open and
// nothing applied.
void TConfigForm::closeOk()
{
    TGenericDataSet* local = frame_->LocalFormData();
    const QString location = local->GetField(QStringLiteral("SYS_AUTOSAVELOCATION"));
    const QString path = local->GetField(QStringLiteral("SYS_AUTOSAVEPATH")).trimmed();
    const bool fixedFolder = location.compare(QLatin1String("STATIC"), Qt::CaseInsensitive) == 0;
    if (fixedFolder && path.isEmpty()) {
        const QString name = LocalizedText(QStringLiteral("FORM_FIELDNAMES"), QStringLiteral("SYS_AUTOSAVEPATH"),
                                           QStringLiteral("Auto-Save file path"));
        ShowKeyedMessage(QStringLiteral("FIELD_MANDATORY"), {name}, ov::MessageKind::Information, ov::mbOK, 2);
        focusPath();
        return;
    }
    // Also true when the path names an ordinary file; mkpath then fails and the error message
    // follows.
    if (fixedFolder && !QFileInfo(path).isDir()) {
        if (ShowKeyedMessage(QStringLiteral("CONFIRM_DIR_CREATE"), {path}, ov::MessageKind::Confirmation,
                             ov::mbOK | ov::mbCancel, 2) != ov::mrOk) {
            focusPath();
            return;
        }
        if (!QDir().mkpath(path)) {
            ShowKeyedMessage(QStringLiteral("DIR_CREATE_ERROR"), {path}, ov::MessageKind::Error, ov::mbOK, 2);
            focusPath();
            return;
        }
    }
    // A disabled QAction ignores trigger(), so the form is marked modified and its actions
    // refreshed before the apply action runs, even if the user edited nothing.
    frame_->SetModified(true);
    frame_->UpdateActions();
    frame_->ApplyData()->trigger();
    done(QDialog::Accepted);
}

void TConfigForm::applied()
{
    if (hooks_.applied)
        hooks_.applied();
}

// ---- About box ---------------------------------------------------------------------------

TFormAbout::TFormAbout(TProgramState& state, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    // Owned by this dialog and deleted in its destructor.
    data_ = new TGenericDataSet;
    const TVerInfo info;
    const QString product = info.ProductName().isEmpty() ? QStringLiteral("Orvanel") : info.ProductName();
    data_->SetField(QStringLiteral("PRODUCT"), product);
    data_->SetField(QStringLiteral("VERSION"), info.FileVersion());
    data_->SetField(QStringLiteral("COPYRIGHT"), info.LegalCopyright());
    // Made ahead of the action list because OK_BUTTON forwards to it.
    QAction* ok = makeAction(this, "CLOSE_OK", [this] { done(QDialog::Accepted); });
    frame_ = new TdynamicFrame(&state, this);
    frame_->CustomActions = {makeAction(this, "CLOSE_FORM", [this] { done(QDialog::Rejected); }),
                             makeAction(this, "CLOSE_CANCEL", [this] { done(QDialog::Rejected); }), ok,
                             makeAlias(this, "OK_BUTTON", ok)};
    UpdateFormColors(state.ColorMapColor());
    build();
}

TFormAbout::~TFormAbout() { delete data_; }

void TFormAbout::build()
{
    frame_->LoadForm2(QStringLiteral("ABOUT"));
    frame_->BuildForm();
    frame_->FitSize();
    // The frame sits slightly up and to the left inside a fixed dialog size, whereas the settings
    // dialog takes its size from the frame.
    frame_->move(-2, -4);
    setFixedSize(400, 260);
    frame_->SetDataSet(data_);
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("ABOUT"), QStringLiteral("ABOUT")));
}

void TFormAbout::UpdateFormUIL() { build(); }

void TFormAbout::UpdateFormColors(int color) { setBackground(this, color); }
