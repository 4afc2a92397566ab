/*
 * Lets the user choose a guest, group, role or picture on a form and turns that choice into the
 * text the form stores. The object combos share one base: their items carry handles to program
 * objects, and SetData and GetData translate between a stored key and the item holding the object.
 * Notices about changed lists mostly just mark the items as stale; the refill happens before the
 * next key press, mouse click or SetData, while guests or groups that go are dealt with sooner.
 * The picture combo works alike but identifies its items by the image id in their text. The image
 * list offers no choice and shows the picture that belongs to the current value.
 */
#include "dynforms/pickerfields.h"

#include "dynforms/dynframe.h"
#include "dynforms/relfields.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "event/roleimagedrag.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

// The context of a field's connections to the list notices (it goes with
// the field's control); rebuilds stale items before the user opens the list
// or types.
class TPickerListener : public QObject {
public:
    // As a child of the control the listener goes with it at the latest; the fields delete it
    // earlier when they go first.
    TPickerListener(QWidget* control, std::function<void()> beforeUse)
        : QObject(control), beforeUse_(std::move(beforeUse))
    {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // An event filter runs before the widget handles the event, so the popup opened by this
        // very click already shows the refreshed items.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
            beforeUse_();
        // onKey may be unset. When it returns true the key ends here and the combo does not see
        // it.
        if (e->type() == QEvent::KeyPress && onKey && onKey(static_cast<QKeyEvent*>(e)))
            return true;
        return false;
    }
    std::function<bool(QKeyEvent*)> onKey;

private:
    std::function<void()> beforeUse_;
};

namespace {

constexpr int kComboHeight = 24;

TEventDataset* openEvent(const TFormField* field)
{
    TProgramState* state = field->State();
    return state ? state->EventData() : nullptr;
}

TEventNotifier* notices(const TFormField* field)
{
    TProgramState* state = field->State();
    return state ? state->EventNotices() : nullptr;
}

// Hands the notices named to `field`'s ListMessage, for as long as `context`
// exists.
template <class Field>
void listenTo(QObject* context, Field* field, std::initializer_list<TGuestNotifier::TListNotice> which)
{
    TEventNotifier* n = notices(field);
    if (!n)
        return;
    // The lambda holds a plain pointer to the field, so the context must not outlive the field.
    // That is why the fields delete their listener in the destructor.
    for (TGuestNotifier::TListNotice notice : which)
        QObject::connect(n, TGuestNotifier::ListSignal(notice), context,
                         [field, notice] { field->ListMessage(notice); });
}

QIcon tinyImage(int index)
{
    // No configuration, a negative index or a missing picture give an empty icon, and the item is
    // then shown with its text alone.
    TRoleConfig* roles = ProgramRoleConfig();
    if (!roles || index < 0)
        return QIcon();
    const QImage img = roles->TinyRoleImages()->GetImage(index);
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

// The object of a combo's item when it is a T still there.
template <class T>
T* itemTarget(const QComboBox* combo, int index)
{
    // Index -1, the combo's "nothing current", is sorted out here, so callers can pass
    // currentIndex() unchecked.
    return combo && index >= 0 ? RefTarget<T>(combo->itemData(index)) : nullptr;
}

void setEnabledLook(QComboBox* c, bool enabled)
{
    c->setEnabled(enabled);
    QPalette pal = c->palette();
    // Disabled combos take the background of their parent, so they look like part of the page
    // instead of an empty input.
    pal.setColor(QPalette::Base, enabled ? QColor(Qt::white) : c->parentWidget()->palette().color(QPalette::Window));
    c->setPalette(pal);
}

} // namespace

// ---- Object combos ------------------------------------------------------------------------------

TObjectComboField::TObjectComboField(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                     int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs)
{
}

TObjectComboField::~TObjectComboField()
{
    // The connections end now, not with the control.
    delete fListener;
}

// Builds the combo, the "+" button and the listener. The listener has to exist before
// registerListener, which uses it as context for the connections.
void TObjectComboField::Instantiate()
{
    fControl = makeControl(new QComboBox(fOwner));
    fControl->setEditable(false);
    placeMain(fControl, ftype == fftGuestCombo ? std::max(fheight, kComboHeight) : kComboHeight);
    fControl->setIconSize(QSize(16, 16));
    // activated comes from user choices alone, so setCurrentIndex in SetData does not report a
    // change back to the form.
    QObject::connect(fControl, &QComboBox::activated, fControl, [this] { SelectionChanged(); });
    fNewBtn = makeControl(new QToolButton(fOwner));
    // The button stands directly right of the combo and has its height, so the combo must have
    // been placed first.
    fNewBtn->setGeometry(fControl->geometry().right() + 1, fpos.y(), 20, fControl->height());
    fNewBtn->setText(QStringLiteral("+"));
    fNewBtn->setAutoRaise(true);
    // The action is looked up at each use: the form may be handed the main
    // window after it was built.
    QObject::connect(fNewBtn, &QToolButton::clicked, fNewBtn, [this] {
        if (QAction* a = NewItemCommand()) {
            a->trigger();
            // The command leaves a handle to the new guest or group (nothing
            // when cancelled).
            NewItemCreated(a->data());
        }
    });
    fNewBtn->show();
    fListener = new TPickerListener(fControl, [this] { RebuildIfNeeded(); });
    registerListener(fListener);
    makeLabel();
    RebuildIfNeeded();
    UpdateControlState();
}

QWidget* TObjectComboField::GetWinControl() { return fControl; }

QAction* TObjectComboField::NewItemCommand() const
{
    TdynamicFrame* frame = GetParentForm();
    TOVMainForm* mainWindow = frame ? frame->MainWindow() : nullptr;
    // Without a form, a main window or a matching action there is no command, and the "+" button
    // stays disabled.
    return mainWindow ? mainWindow->FindAction(NewItemAction()) : nullptr;
}

bool TObjectComboField::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    const int lh = fLabel ? fLabel->height() : 0;
    // The button counts towards the width, and a label taller than the combo decides the height.
    size = QSize(fControl->width() + flwidth + (fNewBtn ? fNewBtn->width() : 0), std::max(fControl->height(), lh));
    return true;
}

void TObjectComboField::UpdateControlState()
{
    if (!fControl)
        return;
    setEnabledLook(fControl, IsEnabled());
    if (fNewBtn) {
        QAction* command = NewItemCommand();
        // Looked up again at each state update, so the button comes alive once the form has a main
        // window that offers the command.
        fNewBtn->setEnabled(IsEnabled() && command);
        if (command)
            fNewBtn->setToolTip(command->toolTip());
    }
}

void TObjectComboField::SetVisible(bool visible)
{
    // The new-item button keeps its visibility.
    if (fControl)
        fControl->setVisible(visible);
    if (fLabel)
        fLabel->setVisible(visible);
}

// Refills the items if a notice marked them stale. Callers that search for an object call this
// first, as the object may be missing from the old items. Without a control the mark stays set for
// later.
void TObjectComboField::RebuildIfNeeded()
{
    if (FListChanged && fControl) {
        rebuild();
        FListChanged = false;
    }
}

// The object handle is stored as the item's data, where itemTarget looks for it. An empty QVariant
// marks an entry that stands for no object.
void TObjectComboField::addItem(const QString& text, const QVariant& object, const QIcon& icon)
{
    fControl->addItem(icon, text, object);
}

void TObjectComboField::SelectionChanged()
{
    // Choosing an entry without an object ends as index -1, so the combo shows nothing rather than
    // the placeholder text.
    if (fControl && !HoldsObject(fControl->currentIndex()))
        fControl->setCurrentIndex(-1);
    DataChanged();
}

// The program sets the index here, which does not emit activated, so the change has to be reported
// by hand.
void TObjectComboField::NewItemCreated(const QVariant& made)
{
    if (selectMade(made))
        SelectionChanged();
}

template <class T>
T* TTypedComboField<T>::ItemObject(int index) const
{
    return itemTarget<T>(fControl, index);
}

template <class T>
T* TTypedComboField<T>::SelectedObject() const
{
    return fControl ? ItemObject(fControl->currentIndex()) : nullptr;
}

template <class T>
bool TTypedComboField<T>::SelectObject(const T* object)
{
    // nullptr picks the first item that stands for nothing.
    for (int i = 0; i < fControl->count(); ++i)
        if (ItemObject(i) == object) {
            fControl->setCurrentIndex(i);
            return true;
        }
    return false;
}

template <class T>
bool TTypedComboField<T>::selectMade(const QVariant& made)
{
    // A cancelled command leaves no object behind; the choice then stays as it was and no change
    // is reported.
    T* object = RefTarget<T>(made);
    if (!object)
        return false;
    // The new object has no item until the stale list is refilled, so the search has to come
    // second.
    RebuildIfNeeded();
    return SelectObject(object);
}

// The template's methods are defined in this source file, so the types used elsewhere have to be
// instantiated here. A combo for a further type needs its own line.
template class TTypedComboField<TOV_Guest>;
template class TTypedComboField<TOV_GuestGroup>;
template class TTypedComboField<TOV_Role>;

// ---- Guests -------------------------------------------------------------------------------------

void TFormField_GuestCombo::registerListener(QObject* context)
{
    listenTo(context, this, {TGuestNotifier::lnGuestListChanged, TGuestNotifier::lnGuestListClearing});
}

void TFormField_GuestCombo::rebuild()
{
    // The choice is held as a handle because clear() drops the items; should the guest be gone by
    // now, the handle reads nullptr.
    const TRef<TOV_Guest> keep = SelectedObject();
    // Tells "nothing current" from "placeholder current", which both yield a null object but are
    // treated differently at the end.
    const bool hadSelection = fControl->currentIndex() >= 0;
    fControl->clear();
    addItem(
        LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("NO_SELECTION"), QStringLiteral("<no selection>")),
        QVariant(), QIcon());
    if (TEventDataset* ev = openEvent(this)) {
        TPersonList* list = ev->GuestList();
        std::vector<std::pair<QString, TOV_Guest*>> items;
        for (int i = 0; i < list->count(); ++i)
            items.emplace_back(list->GuestNameAt(i), list->GuestAt(i));
        // Sorts by name without regard to case; guests of equal name keep their order in the guest
        // list.
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
        for (const auto& [name, guest] : items)
            addItem(name, RefVariant(guest), tinyImage(guest->ImageIndex()));
    }
    // With nothing current before, the placeholder at index 0 is shown. Otherwise the old choice
    // is looked up again, and a guest that still exists but is no longer listed leaves the combo
    // at -1.
    if (!hadSelection)
        fControl->setCurrentIndex(0);
    else if (!SelectObject(keep.get()))
        fControl->setCurrentIndex(-1);
}

// An empty or unknown key, or a guest without an item, shows the placeholder at index 0. No change
// is reported.
void TFormField_GuestCombo::SetData(const QString& value)
{
    if (!fControl)
        return;
    RebuildIfNeeded();
    TEventDataset* ev = openEvent(this);
    TOV_Guest* g = ev && !value.isEmpty() ? ev->GetGuest(value) : nullptr;
    if (!g || !SelectObject(g))
        fControl->setCurrentIndex(0);
}

QString TFormField_GuestCombo::GetData()
{
    TOV_Guest* g = SelectedGuest();
    return g ? g->Key() : QString();
}

void TFormField_GuestCombo::SelectionChanged()
{
    // A guest cannot be chosen for itself.
    TdynamicFrame* frame = GetParentForm();
    // The middle test matters: with no choice and no guest in UserData both sides would be nullptr
    // and compare equal.
    if (frame && SelectedObject() && SelectedObject() == frame->UserData.As<TOV_Guest>())
        fControl->setCurrentIndex(-1);
    TObjectComboField::SelectionChanged();
}

// A changed list is normally just marked, since rebuilding at each notice would be wasted work
// while nobody uses the combo.
void TFormField_GuestCombo::ListMessage(TGuestNotifier::TListNotice notice)
{
    if (notice == TGuestNotifier::lnGuestListChanged) {
        FListChanged = true;
        TOV_Guest* g = SelectedGuest();
        TEventDataset* ev = openEvent(this);
        if (g && (!ev || ev->GuestList()->IndexOf(g) < 0)) {
            // The chosen guest is gone.
            fControl->setCurrentIndex(-1);
            RebuildIfNeeded();
        }
    } else if (notice == TGuestNotifier::lnGuestListClearing) {
        FListChanged = true;
    }
}

void TFormField_GuestCombo::Instantiate()
{
    TObjectComboField::Instantiate();
    // The enabled state is asked at drag time, so the drop handling need not be set up again when
    // the field is switched on or off.
    AcceptGuestDrops(
        fControl, [this](const QList<TOV_Guest*>& guests) { return IsEnabled() && DragOver(guests); },
        [this](const QList<TOV_Guest*>& guests) { DragDrop(guests); });
}

bool TFormField_GuestCombo::DragOver(const QList<TOV_Guest*>& guests) const
{
    TdynamicFrame* frame = GetParentForm();
    // Takes exactly one guest, and not the one the form is editing. A form without user data
    // refuses the drag.
    return guests.size() == 1 && frame && frame->UserData && frame->UserData.As<TOV_Guest>() != guests.front();
}

void TFormField_GuestCombo::DragDrop(const QList<TOV_Guest*>& guests)
{
    if (guests.size() != 1 || !fControl)
        return;
    // A guest that has no item clears the choice. The change is reported in either case.
    if (!SelectObject(guests.front()))
        fControl->setCurrentIndex(-1);
    DataChanged();
}

// ---- Groups -------------------------------------------------------------------------------------

void TFormField_GroupCombo::registerListener(QObject* context)
{
    listenTo(context, this, {TGuestNotifier::lnGroupListChanged, TGuestNotifier::lnGroupListClearing});
}

// Groups keep the order of the group list. A former group that is no longer listed falls back to
// the placeholder at index 0, unlike a guest, who leaves the combo at -1.
void TFormField_GroupCombo::rebuild()
{
    const TRef<TOV_GuestGroup> keep = SelectedObject();
    fControl->clear();
    addItem(LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("NO_GROUP"), QStringLiteral("<no group>")),
            QVariant(), QIcon());
    if (TEventDataset* ev = openEvent(this)) {
        TGroupList* list = ev->GroupList();
        for (int i = 0; i < list->count(); ++i)
            addItem(list->GroupNameAt(i), RefVariant(list->GroupAt(i)), tinyImage(list->GroupAt(i)->ImageIndex()));
    }
    if (!SelectObject(keep.get()))
        fControl->setCurrentIndex(0);
}

// Works like the guest combo: an empty key, an unknown group or one without an item selects the
// placeholder.
void TFormField_GroupCombo::SetData(const QString& value)
{
    if (!fControl)
        return;
    RebuildIfNeeded();
    TEventDataset* ev = openEvent(this);
    TOV_GuestGroup* g = ev && !value.isEmpty() ? ev->GetGroup(value) : nullptr;
    if (!g || !SelectObject(g))
        fControl->setCurrentIndex(0);
}

QString TFormField_GroupCombo::GetData()
{
    TOV_GuestGroup* g = SelectedGroup();
    return g ? g->EGroupID() : QString();
}

void TFormField_GroupCombo::SelectionChanged()
{
    TdynamicFrame* frame = GetParentForm();
    // The group being edited cannot be chosen for itself. The test for a choice comes first so
    // that two null pointers don't count as a match.
    if (frame && SelectedObject() && SelectedObject() == frame->UserData.As<TOV_GuestGroup>())
        fControl->setCurrentIndex(-1);
    TObjectComboField::SelectionChanged();
}

// Unlike guests, groups are refilled at once. When the list is about to be cleared the items go
// immediately, so none of them refers to a group that is being removed; the mark brings the list
// back at the next use.
void TFormField_GroupCombo::ListMessage(TGuestNotifier::TListNotice notice)
{
    if (notice == TGuestNotifier::lnGroupListChanged) {
        FListChanged = true;
        RebuildIfNeeded();
    } else if (notice == TGuestNotifier::lnGroupListClearing) {
        fControl->clear();
        FListChanged = true;
    }
}

// ---- Roles --------------------------------------------------------------------------------------

void TFormField_RoleCombo::registerListener(QObject* context)
{
    listenTo(context, this, {TGuestNotifier::lnRoleListChanged});
}

void TFormField_RoleCombo::checkStamp()
{
    // Roles added, renamed or given pictures since the items were made.
    if (RoleChangeStamp() != fBuiltStamp)
        FListChanged = true;
}

void TFormField_RoleCombo::rebuild()
{
    // Noted at the start, so the items made below count as current until the next role change.
    fBuiltStamp = RoleChangeStamp();
    fControl->clear();
    addItem(LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("NO_ROLE"), QStringLiteral("<no role>")),
            QVariant(), QIcon());
    TRoleConfig* config = ProgramRoleConfig();
    if (!config || !config->RoleList())
        return;
    std::vector<TOV_Role*> roles;
    for (int i = 0; i < config->RoleList()->count(); ++i) {
        TOV_Role* r = config->RoleList()->RoleAt(i);
        // Roles of guest groups and the role with id 0 are not offered.
        if (r && r->RoleType() != rtGuestGroupRole && r->RoleID() != 0)
            roles.push_back(r);
    }
    // Compared in lower case by the rules of the user's language, so accented letters sort where
    // readers expect them. Equal names keep their list order.
    std::stable_sort(roles.begin(), roles.end(), [](TOV_Role* a, TOV_Role* b) {
        return QString::localeAwareCompare(a->DisplayName().toLower(), b->DisplayName().toLower()) < 0;
    });
    for (TOV_Role* r : roles)
        addItem(r->DisplayName(), RefVariant(r), tinyImage(r->ImageIndex()));
}

void TFormField_RoleCombo::SetData(const QString& value)
{
    if (!fControl)
        return;
    checkStamp();
    RebuildIfNeeded();
    TRoleConfig* config = ProgramRoleConfig();
    // A value that is not a number reads as 0. As the role with id 0 has no item, such a value
    // ends on the placeholder like an empty one.
    TOV_Role* r = config && !value.isEmpty() ? config->FindRoleByID(value.trimmed().toInt()) : nullptr;
    if (!r || !SelectObject(r))
        fControl->setCurrentIndex(0);
}

QString TFormField_RoleCombo::GetData()
{
    TOV_Role* r = SelectedRole();
    // The id is written in decimal, the form SetData reads back; no role gives an empty string.
    return r ? QString::number(r->RoleID()) : QString();
}

void TFormField_RoleCombo::ListMessage(TGuestNotifier::TListNotice notice)
{
    if (notice == TGuestNotifier::lnRoleListChanged)
        FListChanged = true;
}

void TFormField_RoleCombo::Instantiate()
{
    TObjectComboField::Instantiate();
    // A role that goes leaves the list at once: its item must not outlive it.
    if (TEventNotifier* n = notices(this))
        QObject::connect(n, &TEventNotifier::roleAboutToBeRemoved, fControl, [this](TOV_Role* gone) {
            // Runs from the back because removeItem shifts the items that follow; going forward
            // would skip one after each removal.
            for (int i = fControl->count() - 1; i >= 0; --i)
                if (RefTarget<TOV_Role>(fControl->itemData(i)) == gone) {
                    // Has to be read before removeItem, which makes the combo pick another current
                    // item by itself.
                    const bool current = fControl->currentIndex() == i;
                    fControl->removeItem(i);
                    if (current)
                        fControl->setCurrentIndex(0);
                }
        });
    AcceptRoleDrops(
        fControl, [this](const TRoleDragObject& drag) { return IsEnabled() && DragOver(drag); },
        [this](const TRoleDragObject& drag) { DragDrop(drag); });
}

bool TFormField_RoleCombo::DragOver(const TRoleDragObject& drag) const
{
    // One real role and nothing else: drags with groups, and roles that belong to a guest group,
    // are refused, matching what rebuild leaves out.
    return drag.Roles().size() == 1 && drag.GuestGroups().isEmpty() && drag.Roles().front() &&
        !drag.Roles().front()->GuestGroup();
}

void TFormField_RoleCombo::DragDrop(const TRoleDragObject& drag)
{
    if (drag.Roles().size() != 1 || !fControl)
        return;
    // Brings the items up to date first, so a role created since the last fill can be found by its
    // drop.
    checkStamp();
    RebuildIfNeeded();
    SelectObject(drag.Roles().front());
    DataChanged();
}

// ---- Image combo --------------------------------------------------------------------------------

TFormField_ImageCombo::TFormField_ImageCombo(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos,
                                             int width, int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs)
{
    if (AttrValue(attrs, QStringLiteral("@images")).compare(QStringLiteral("GROUPIMAGES"), Qt::CaseInsensitive) == 0)
        fMode = icmGroups;
    const QString size = AttrValue(attrs, QStringLiteral("@size")).toUpper();
    // Sizes other than "LARGE" and "SMALL", including a missing one, mean normal.
    fSize = size == QStringLiteral("LARGE") ? icsLarge : size == QStringLiteral("SMALL") ? icsSmall : icsNormal;
}

TFormField_ImageCombo::~TFormField_ImageCombo() { delete fListener; }

namespace {

TNamedImageList* imagesOfSize(TFormField_ImageCombo::TImageComboSize s)
{
    TRoleConfig* roles = ProgramRoleConfig();
    // Callers have to cope with nullptr: Instantiate falls back to a fixed size and Fill makes
    // items without icons.
    if (!roles)
        return nullptr;
    switch (s) {
    case TFormField_ImageCombo::icsSmall: return roles->SmallRoleImages();
    case TFormField_ImageCombo::icsLarge: return roles->LargeRoleImages();
    default: return roles->RoleImages();
    }
}

} // namespace

void TFormField_ImageCombo::Instantiate()
{
    fControl = makeControl(new QComboBox(fOwner));
    TNamedImageList* images = imagesOfSize(fSize);
    // The icon size sets the combo's measures. Without usable images it is 32 x 32, which makes
    // the combo 40 high and, if the form gives no width, 59 wide.
    const QSize imageSize = images && images->Width() > 0 ? QSize(images->Width(), images->Height()) : QSize(32, 32);
    fControl->setIconSize(imageSize);
    fControl->setMaxVisibleItems(8);
    placeMain(fControl, imageSize.height() + 8);
    if (fwidth <= 0)
        fControl->resize(imageSize.width() + 27, fControl->height());
    makeLabel();
    Fill();
    QObject::connect(fControl, &QComboBox::activated, fControl, [this] { DataChanged(); });
    fListener = new TPickerListener(fControl, [this] {
        if (fListChanged)
            Fill();
    });
    // Delete empties the choice, which a combo that is not editable has no other key for here.
    // Returning true keeps the key from the combo.
    fListener->onKey = [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Delete)
            return false;
        ClearSelection();
        return true;
    };
    // The listener is the context, so the connection ends when the destructor deletes it and the
    // lambda cannot reach a dead field.
    if (TEventNotifier* n = notices(this))
        QObject::connect(n, &TGuestNotifier::roleImagesChanged, fListener, [this] { fListChanged = true; });
    AcceptDrops(
        fControl,
        [this](const QMimeData* data) {
            // The cast gives nullptr for drags of other kinds, so only role image drags reach
            // DragOver.
            auto* drag = DragObjectAs<TRoleImageDragObject>(data);
            return drag && IsEnabled() && DragOver(*drag);
        },
        [this](const QMimeData* data) {
            if (auto* drag = DragObjectAs<TRoleImageDragObject>(data))
                DragDrop(*drag);
        });
    UpdateControlState();
}

bool TFormField_ImageCombo::DragOver(const TRoleImageDragObject& drag) const { return drag.DraggedImage() != nullptr; }

void TFormField_ImageCombo::DragDrop(const TRoleImageDragObject& drag)
{
    if (!fControl)
        return;
    if (fListChanged)
        Fill();
    if (const TOV_RoleImage* image = drag.DraggedImage()) {
        // Items carry the image id as text, so the dropped image is found by that. One that is not
        // listed, such as a group image in a guest combo, leaves the choice unchanged.
        const int at = fControl->findText(QString::number(image->ImageId()));
        if (at >= 0)
            fControl->setCurrentIndex(at);
    }
    DataChanged();
}

// Lists the images that suit the mode, with their id as text. The id is also what survives a
// refill: the old text is kept and looked up again at the end.
void TFormField_ImageCombo::Fill()
{
    fListChanged = false;
    TRoleConfig* config = ProgramRoleConfig();
    if (!fControl || !config || !config->RoleImageList())
        return;
    const QString keep = fControl->currentText();
    fControl->clear();
    TNamedImageList* images = imagesOfSize(fSize);
    TOV_RoleImageList* list = config->RoleImageList();
    for (int i = 0; i < list->count(); ++i) {
        TOV_RoleImage* img = list->ImageAt(i);
        if (!img || img->NoSelection())
            continue;
        if (fMode == icmGroups ? !img->IsGroupImage() : !img->IsGuestImage())
            continue;
        QIcon icon;
        // An image whose picture is missing is still listed, without an icon, so a stored id can
        // be shown and kept.
        if (images && img->ImageIndex() >= 0) {
            const QImage im = images->GetImage(img->ImageIndex());
            if (!im.isNull())
                icon = QIcon(QPixmap::fromImage(im));
        }
        fControl->addItem(icon, QString::number(img->ImageId()), img->ImageIndex());
    }
    // findText gives -1 if the former image is gone or nothing was chosen. This also undoes the
    // choice of the first item that the combo makes by itself when filled.
    fControl->setCurrentIndex(fControl->findText(keep));
}

void TFormField_ImageCombo::SetData(const QString& value)
{
    if (!fControl)
        return;
    if (fListChanged)
        Fill();
    bool ok = false;
    // Going through a number evens out the spelling: " 007 " becomes 7 and finds the item "7".
    // Text that is no number is looked up as 0.
    int id = value.trimmed().toInt(&ok);
    if (!ok)
        id = 0;
    // Every listed item is an image of the configuration, under its id.
    const bool inRange = id >= -32768 && id <= 32767;
    // Ids outside the range, such as 70000, select nothing without a search.
    fControl->setCurrentIndex(inRange ? fControl->findText(QString::number(id)) : -1);
}

// With no item current the text is empty, so a cleared choice is stored as an empty value.
QString TFormField_ImageCombo::GetData() { return fControl ? fControl->currentText() : QString(); }

QWidget* TFormField_ImageCombo::GetWinControl() { return fControl; }

void TFormField_ImageCombo::UpdateControlState()
{
    if (fControl)
        fControl->setEnabled(IsEnabled());
}

bool TFormField_ImageCombo::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    // Derived from the icon size, not from the control's actual width, so a width given by the
    // form does not show up here.
    size = QSize(fControl->iconSize().width() + 27, fControl->iconSize().height() + 8);
    return true;
}

void TFormField_ImageCombo::ClearSelection()
{
    if (!fControl)
        return;
    fControl->setCurrentIndex(-1);
    // Setting the index in code does not emit activated, so the form has to be told here.
    DataChanged();
}

// ---- Image list ---------------------------------------------------------------------------------

void TFormField_ImageList::Instantiate()
{
    // Loads the pictures named by the options: the display part of an option is the file, its
    // choice part the value that shows it. The label becomes large enough for the biggest picture,
    // so it need not be resized when the value changes.
    fControl = makeControl(new QLabel(fOwner));
    QSize size;
    for (const QString& option : foptions) {
        const QString file = OptionDisplay(option);
        if (file.isEmpty())
            continue;
        QImage img(DataFolderPath(file, QStringLiteral("roles")));
        int index = -1;
        if (!img.isNull()) {
            FImageList.push_back(img);
            index = int(FImageList.size()) - 1;
            size = size.expandedTo(img.size());
        }
        // Options whose file could not be loaded are noted with -1, while the loaded ones count
        // on. If the second of three files fails, the table holds 0, -1 and 1.
        fImageTable.emplace_back(OptionChoice(option), index);
    }
    // Without a single loaded picture the size is still invalid (-1 x -1), so it is raised to 1 x
    // 1.
    fControl->setGeometry(fpos.x(), fpos.y(), std::max(size.width(), 1), std::max(size.height(), 1));
    fControl->show();
}

void TFormField_ImageList::SetData(const QString& value)
{
    // Reset first, so a value without an entry shows nothing. Keys are compared without regard to
    // case, and since the search does not stop at a hit, the last of several equal keys wins.
    fShown = -1;
    for (const auto& [key, index] : fImageTable)
        if (key.compare(value, Qt::CaseInsensitive) == 0)
            fShown = index;
    if (!fControl)
        return;
    // -1 covers an unknown value as well as a picture that failed to load; both leave the label
    // empty.
    if (fShown >= 0)
        fControl->setPixmap(QPixmap::fromImage(FImageList[size_t(fShown)]));
    else
        fControl->clear();
}

void TFormField_ImageList::UpdateControlState()
{
    if (fControl)
        fControl->setEnabled(IsEnabled());
}

bool TFormField_ImageList::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    size = fControl->size();
    return true;
}
