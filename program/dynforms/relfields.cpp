/*
 * Form fields that hold guests, roles and one guest's relations as a list in text form and
 * exchange them by drag and drop. SetData splits the text and looks the objects up in the open
 * event or the role configuration, rebuild fills the widget, and GetData writes the text back. The
 * two list fields keep pairs of entry text and object in fContents, and their list items refer to
 * these pairs by index. The relation grid takes its value from its control instead. Instantiate
 * has to come before SetData, since rebuild does nothing without a control and Instantiate does
 * not fill the one it makes.
 */
#include "dynforms/relfields.h"

#include "dynforms/dynframe.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/role.h"
#include "foundation/imagelist_named.h"
#include "foundation/programstate.h"
#include "rooms/dragobjects.h"
#include "rooms/guest.h"

#include <QAbstractScrollArea>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Answers nullptr both when the field has no program state and when the state has no event, so
// callers test just this one result before looking up a guest.
TEventDataset* openEvent(const TFormField* field)
{
    TProgramState* state = field->State();
    return state ? state->EventData() : nullptr;
}

// Falls back to an empty icon for a missing role configuration, a negative index or a null image,
// so an item without a picture still gets its text.
QIcon smallImage(int index)
{
    TRoleConfig* roles = ProgramRoleConfig();
    if (!roles || index < 0)
        return QIcon();
    const QImage img = roles->SmallRoleImages()->GetImage(index);
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

// The list view of a guest or role list: its selected items leave by drag
// as the program's guest or role drag (of MIME type `mimeType`, made by
// `makeDrag` from the items in list order); the items stay in the list
// whatever the target does with them.
class TDragListView : public QListWidget {
public:
    using TMakeDrag = std::function<std::unique_ptr<TDragObjectEx>(const QList<QListWidgetItem*>&)>;
    TDragListView(QWidget* parent, const char* mimeType, TMakeDrag makeDrag)
        : QListWidget(parent), mimeType_(QString::fromLatin1(mimeType)), makeDrag_(std::move(makeDrag))
    {
        setDragEnabled(true);
    }

protected:
    QStringList mimeTypes() const override { return {mimeType_}; }
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        // The selection comes in no guaranteed order, so a copy is sorted by row; the drag then
        // carries the objects in the order the user sees.
        QList<QListWidgetItem*> ordered = items;
        std::sort(ordered.begin(), ordered.end(),
                  [this](QListWidgetItem* a, QListWidgetItem* b) { return row(a) < row(b); });
        // A null result, from no items or from makeDrag_ finding no object behind them, ends
        // startDrag before a QDrag is made.
        std::unique_ptr<TDragObjectEx> drag = ordered.isEmpty() ? nullptr : makeDrag_(ordered);
        return drag ? new TOVDragMimeData(std::move(drag)) : nullptr;
    }
    // Replaces the view's own startDrag, which removes the dragged rows after a move action. The
    // supported actions passed in are ignored in favour of the fixed set below.
    void startDrag(Qt::DropActions) override
    {
        std::unique_ptr<QMimeData> data(mimeData(selectedItems()));
        if (!data)
            return;
        auto* drag = new QDrag(this);
        // The picture is read while `data` still owns the drag object; after release() the QDrag
        // owns the MIME data.
        if (TDragObjectEx* obj = DragObjectOf(data.get())) {
            const QImage picture = obj->GetDragImage();
            if (!picture.isNull())
                drag->setPixmap(QPixmap::fromImage(picture));
        }
        drag->setMimeData(data.release());
        // Seating (copy), moving and unseating (link) are the targets' to
        // choose; nothing leaves this list.
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    }

private:
    QString mimeType_;
    TMakeDrag makeDrag_;
};

QListWidget* newListView(QWidget* parent, const char* mimeType, TDragListView::TMakeDrag makeDrag)
{
    auto* l = new TDragListView(parent, mimeType, std::move(makeDrag));
    l->setFrameShape(QFrame::Box);
    l->setFrameShadow(QFrame::Plain);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setIconSize(QSize(16, 16));
    return l;
}

// Passes the key presses of a widget to `fn`. When `fn` answers true the key is consumed and the
// widget does not see it; on false it is handled as usual. The widget is the parent and so deletes
// the hook with itself.
class KeyHook : public QObject {
public:
    KeyHook(QWidget* w, std::function<bool(int)> fn) : QObject(w), fn_(std::move(fn)) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        return e->type() == QEvent::KeyPress && fn_(static_cast<QKeyEvent*>(e)->key());
    }

private:
    std::function<bool(int)> fn_;
};

// Hands the drags over a widget to a drop target: `over` decides whether the
// dragged data is accepted, `drop` takes it.
class DropHook : public QObject {
public:
    DropHook(QWidget* target, std::function<bool(const QMimeData*)> over, std::function<void(const QMimeData*)> drop)
        : QObject(target), over_(std::move(over)), drop_(std::move(drop))
    {
        // Without this flag Qt sends the widget no drag events at all, and the filter would have
        // nothing to see.
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (over_(d->mimeData()))
                d->acceptProposedAction();
            else
                d->ignore();
            // True keeps the event from the widget, whose own drag handling could otherwise change
            // the answer just given.
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            // `over_` is asked again at the drop, so the decision rests on the state at that
            // moment and not on the last move.
            if (over_(d->mimeData())) {
                d->acceptProposedAction();
                drop_(d->mimeData());
            } else {
                d->ignore();
            }
            return true;
        }
        default: return false;
        }
    }

private:
    std::function<bool(const QMimeData*)> over_;
    std::function<void(const QMimeData*)> drop_;
};

} // namespace

// The result tells whether the data is a guest drag, not whether it holds guests: a guest drag
// with an empty list answers true. `guests` is overwritten in either case.
bool GuestsOfDrag(const QMimeData* data, QList<TOV_Guest*>& guests)
{
    auto* drag = DragObjectAs<TGuestDragObject>(data);
    guests = drag ? drag->Guests() : QList<TOV_Guest*>();
    return drag != nullptr;
}

void AcceptDrops(QWidget* target, std::function<bool(const QMimeData*)> over,
                 std::function<void(const QMimeData*)> drop)
{
    // In a scroll area the viewport receives the drag events, not the outer widget. A filter on
    // the list view itself would miss them.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(target))
        target = view->viewport();
    // Not a leak: the hook is a child of the target and goes with it.
    new DropHook(target, std::move(over), std::move(drop));
}

// Wraps both callbacks so that they run just for guest drags. The list is passed on as it is, so
// the callbacks check its size and its pointers themselves.
void AcceptGuestDrops(QWidget* target, std::function<bool(const QList<TOV_Guest*>&)> over,
                      std::function<void(const QList<TOV_Guest*>&)> drop)
{
    AcceptDrops(
        target,
        [over = std::move(over)](const QMimeData* data) {
            QList<TOV_Guest*> guests;
            return GuestsOfDrag(data, guests) && over(guests);
        },
        [drop = std::move(drop)](const QMimeData* data) {
            QList<TOV_Guest*> guests;
            if (GuestsOfDrag(data, guests))
                drop(guests);
        });
}

void AcceptRoleDrops(QWidget* target, std::function<bool(const TRoleDragObject&)> over,
                     std::function<void(const TRoleDragObject&)> drop)
{
    AcceptDrops(
        target,
        [over = std::move(over)](const QMimeData* data) {
            auto* roles = DragObjectAs<TRoleDragObject>(data);
            // The pointer test comes first because a drag of another kind gives nullptr here, and
            // `over` takes a reference.
            return roles && over(*roles);
        },
        [drop = std::move(drop)](const QMimeData* data) {
            if (auto* roles = DragObjectAs<TRoleDragObject>(data))
                drop(*roles);
        });
}

// `entry` is the index in the caller's contents and not the row. entriesOf reads it back from
// Qt::UserRole to find the role behind a selected item. The view owns the new item; without a view
// or a role nothing is made.
QListWidgetItem* AddRoleListViewItem(QListWidget* view, TOV_Role* role, int entry)
{
    if (!view || !role)
        return nullptr;
    auto* item = new QListWidgetItem(smallImage(role->ImageIndex()), role->DisplayName(), view);
    item->setData(Qt::UserRole, entry);
    return item;
}

namespace {

// The entries of a guest or role list that the items stand for (each item
// holds the index of its entry).
template <class Entries>
QList<int> entriesOf(const QList<QListWidgetItem*>& items, const Entries& contents)
{
    QList<int> out;
    for (QListWidgetItem* item : items) {
        bool ok = false;
        const int i = item->data(Qt::UserRole).toInt(&ok);
        // An index out of range or an entry without its object is left out, so callers may
        // dereference the object of each index they get back.
        if (ok && i >= 0 && i < static_cast<int>(contents.size()) && contents[static_cast<size_t>(i)].second)
            out << i;
    }
    return out;
}

// An object announced to go: the entries that hold it let go of it at once
// (the value keeps their keys); whether there were any.
template <class Entries, class T>
bool letGo(Entries& contents, const T* gone)
{
    bool listed = false;
    // The loop goes on after a match, since the same object may be listed more than once. Entries
    // are emptied and not erased, which keeps the indexes of the others and the text that GetData
    // writes.
    for (auto& e : contents)
        if (e.second.get() == gone) {
            e.second.reset();
            listed = true;
        }
    return listed;
}

// The drag of the items' entries (a guest or role drag): one object as it
// is, several in list order; none without an entry.
template <class Drag, class T, class Entries>
std::unique_ptr<TDragObjectEx> DragOfEntries(const QList<QListWidgetItem*>& items, const Entries& contents,
                                             void (Drag::*add)(T*))
{
    const QList<int> entries = entriesOf(items, contents);
    // Exactly one entry makes a drag around the object itself; two or more start from an empty
    // drag and go in one by one through `add`, the member function the caller chose for its drag
    // type.
    if (entries.size() == 1)
        return std::make_unique<Drag>(contents[size_t(entries.front())].second.get());
    if (entries.isEmpty())
        return nullptr;
    std::unique_ptr<Drag> drag = Drag::CreateEmpty();
    for (int i : entries)
        (drag.get()->*add)(contents[size_t(i)].second.get());
    return drag;
}

} // namespace

// ---- Guest list ---------------------------------------------------------------------------------

void TFormField_GuestList::Instantiate()
{
    // The lambda reads fContents when a drag starts, not when the list is made, so it works on the
    // entries of that moment.
    fControl = makeControl(newListView(fOwner, MimeGuests, [this](const QList<QListWidgetItem*>& items) {
        return DragOfEntries(items, fContents, &TGuestDragObject::AddGuest);
    }));
    placeMain(fControl, fheight > 0 ? fheight : 100);
    // The enabled check sits in the `over` part, and DropHook asks that again at the drop, so
    // DragDrop is not reached on a disabled field.
    AcceptGuestDrops(
        fControl, [this](const QList<TOV_Guest*>& guests) { return IsEnabled() && DragOver(guests); },
        [this](const QList<TOV_Guest*>& guests) { DragDrop(guests); });
    // A listed guest that goes leaves the list (its key stays in the value).
    if (TEventNotifier* notices = State() ? State()->EventNotices() : nullptr)
        QObject::connect(notices, &TEventNotifier::guestAboutToBeRemoved, fControl, [this](TOV_Guest* gone) {
            if (letGo(fContents, gone))
                rebuild();
        });
    UpdateControlState();
}

void TFormField_GuestList::SetData(const QString& value)
{
    fContents.clear();
    TEventDataset* ev = openEvent(this);
    // A key that finds no guest, or any key while no event is open, is stored with a null pointer.
    // It gets no row, but GetData still writes it, so loading and saving does not lose it.
    for (const QString& key : ReadBarList(value))
        fContents.emplace_back(key, ev ? ev->GetGuest(key) : nullptr);
    rebuild();
}

QString TFormField_GuestList::GetData()
{
    QStringList keys;
    for (const auto& e : fContents)
        keys << e.first;
    return WriteBarList(keys);
}

void TFormField_GuestList::rebuild()
{
    if (!fControl)
        return;
    fControl->clear();
    // Items carry the entry index because rows and entries drift apart. With three entries whose
    // second has no guest, rows 0 and 1 hold the indexes 0 and 2.
    for (size_t i = 0; i < fContents.size(); ++i) {
        TOV_Guest* guest = fContents[i].second.get();
        if (!guest)
            continue;
        auto* item = new QListWidgetItem(smallImage(guest->ImageIndex()), guest->GuestName(), fControl);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

QWidget* TFormField_GuestList::GetWinControl() { return fControl; }

// Answers false and leaves `size` as it was while there is no control. The width counts flwidth on
// top of the control's own width.
bool TFormField_GuestList::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    size = QSize(fControl->width() + flwidth, fControl->height());
    return true;
}

void TFormField_GuestList::UpdateControlState()
{
    if (fControl)
        fControl->setEnabled(IsEnabled());
}

bool TFormField_GuestList::DragOver(const QList<TOV_Guest*>&) const { return true; }

void TFormField_GuestList::DragDrop(const QList<TOV_Guest*>& guests)
{
    if (guests.size() == 1 && guests.front())
        fContents.emplace_back(guests.front()->Key(), guests.front());
    DataChanged();
    rebuild();
}

// ---- Role list ----------------------------------------------------------------------------------

void TFormField_RoleList::Instantiate()
{
    fControl = makeControl(newListView(fOwner, MimeRoles, [this](const QList<QListWidgetItem*>& items) {
        return DragOfEntries(items, fContents, &TRoleDragObject::AddRole);
    }));
    placeMain(fControl, fheight > 0 ? fheight : 100);
    // Delete is consumed even when RemoveSelected finds nothing to do, for instance on a disabled
    // field; other keys go on to the list for moving and selecting.
    new KeyHook(fControl, [this](int key) {
        if (key != Qt::Key_Delete)
            return false;
        RemoveSelected();
        return true;
    });
    AcceptRoleDrops(
        fControl, [this](const TRoleDragObject& drag) { return DragOver(drag); },
        [this](const TRoleDragObject& drag) { DragDrop(drag); });
    // A listed role that goes leaves the list (its id stays in the value).
    if (TEventNotifier* notices = State() ? State()->EventNotices() : nullptr)
        QObject::connect(notices, &TEventNotifier::roleAboutToBeRemoved, fControl, [this](TOV_Role* gone) {
            if (letGo(fContents, gone))
                rebuild();
        });
    makeLabel();
    UpdateControlState();
}

void TFormField_RoleList::SetData(const QString& value)
{
    fContents.clear();
    TRoleConfig* config = ProgramRoleConfig();
    for (const QString& entry : ReadBarList(value)) {
        TOV_Role* role = nullptr;
        // An empty entry is not looked up, and text that is no number is looked up as -1. For
        // example \" 12\" finds the role with id 12, while the stored text keeps its space, so
        // GetData gives back what was loaded.
        if (!entry.isEmpty() && config) {
            bool ok = false;
            const int id = entry.trimmed().toInt(&ok);
            role = config->FindRoleByID(ok ? id : -1);
        }
        fContents.emplace_back(entry, role);
    }
    rebuild();
}

QString TFormField_RoleList::GetData()
{
    QStringList ids;
    for (const auto& e : fContents)
        ids << e.first;
    return WriteBarList(ids);
}

void TFormField_RoleList::rebuild()
{
    if (!fControl)
        return;
    fControl->clear();
    // Entries without a role are passed too: AddRoleListViewItem ignores them, and the index still
    // counts them.
    for (size_t i = 0; i < fContents.size(); ++i)
        AddRoleListViewItem(fControl, fContents[i].second.get(), static_cast<int>(i));
}

QWidget* TFormField_RoleList::GetWinControl() { return fControl; }

bool TFormField_RoleList::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    size = QSize(fControl->width() + flwidth, fControl->height());
    return true;
}

void TFormField_RoleList::UpdateControlState()
{
    // The view stays usable for scrolling; drops and Delete check the field.
    if (!fControl)
        return;
    // A disabled field shows the parent's window colour as its background, which is the visible
    // sign of the state because the widget itself is not disabled here.
    QPalette pal = fControl->palette();
    pal.setColor(QPalette::Base,
                 IsEnabled() ? QColor(Qt::white) : fControl->parentWidget()->palette().color(QPalette::Window));
    fControl->setPalette(pal);
}

bool TFormField_RoleList::DragOver(const TRoleDragObject&) const { return IsEnabled(); }

void TFormField_RoleList::DragDrop(const TRoleDragObject& drag)
{
    if (!IsEnabled())
        return;
    if (TOV_Role* role = drag.Role()) {
        const QString id = QString::number(role->RoleID());
        // A role is listed once. The comparison uses the stored text, trimmed, so a loaded \" 12\"
        // counts as role 12 and a drop of that role adds no second entry.
        const bool listed = std::any_of(fContents.begin(), fContents.end(),
                                        [&](const auto& e) { return e.first.trimmed() == id; });
        if (!listed)
            fContents.emplace_back(id, role);
    }
    DataChanged();
    rebuild();
}

void TFormField_RoleList::RemoveSelected()
{
    if (!fControl || !IsEnabled())
        return;
    // The selected entries, from the last to the first.
    QList<int> entries = entriesOf(fControl->selectedItems(), fContents);
    // The ids are collected before anything is erased, because each erase shifts the indexes
    // behind it. With the entries 4, 7 and 9 and the first and last selected, the ids are 9 and 4,
    // and 7 remains.
    std::sort(entries.begin(), entries.end(), std::greater<int>());
    QStringList ids;
    for (int i : entries)
        ids << QString::number(fContents[size_t(i)].second->RoleID());
    for (const QString& id : ids) {
        for (auto it = fContents.begin(); it != fContents.end(); ++it)
            if (it->first.trimmed() == id) {
                fContents.erase(it);
                // Leaving the loop is required: erase invalidates the iterator. It also means that
                // each selected item removes one entry.
                break;
            }
    }
    DataChanged();
    rebuild();
}

// ---- Relations grid -----------------------------------------------------------------------------

namespace {

// The factory is a static inside the function, so it exists from the first call on, whatever the
// order in which other static objects are set up.
TRelationsControlFactory& relationsControlFactory()
{
    static TRelationsControlFactory factory;
    return factory;
}

} // namespace

void SetRelationsControlFactory(TRelationsControlFactory factory) { relationsControlFactory() = std::move(factory); }

TPlainRelationsGrid::TPlainRelationsGrid(QWidget* parent, int rowCount)
    : QWidget(parent), FTable(new QTableWidget(this)), FRowCount(rowCount)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FTable);
    FTable->setColumnCount(2);
    FTable->horizontalHeader()->hide();
    FTable->verticalHeader()->hide();
    // The same 23 pixels per row that the relation field uses for its height, so FRowCount rows
    // fill the space the field reserves; a change here has to be made there too.
    FTable->verticalHeader()->setDefaultSectionSize(23);
    FTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    FTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    FTable->setColumnWidth(1, 60);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setRowCount(rowCount);
}

void TPlainRelationsGrid::Clear()
{
    // Each link holds the spin box of its row, so the links have to go together with the cells.
    // Setting the row count afterwards removes the rows that addRow had added beyond the initial
    // number.
    FLinks.clear();
    FTable->clearContents();
    FTable->setRowCount(FRowCount);
}

// Grows the table only past its end, so the blank rows are used first: with 5 rows the sixth guest
// has index 5 and makes the count 6.
void TPlainRelationsGrid::addRow(int row)
{
    if (row >= FTable->rowCount())
        FTable->setRowCount(row + 1);
}

void TPlainRelationsGrid::AddGuestLink(TOV_Guest* guest, int strength)
{
    // Besides a null guest, the guest being edited is refused, so nobody gets a relation to
    // themselves. Callers may pass the result of a failed lookup directly.
    if (!guest || guest == FGuest.get())
        return;
    // The next row is the number of links. A link whose guest went still counts, so its row is not
    // reused before Clear.
    const int row = int(FLinks.size());
    addRow(row);
    auto* spin = new QSpinBox;
    spin->setRange(-9, 9);
    // The value is set before the signal is connected, so filling a row does not report a change.
    // The range of -9 to 9 keeps each strength to the one digit that the field's rebuild reads
    // back.
    spin->setValue(std::clamp(strength, -9, 9));
    connect(spin, &QSpinBox::valueChanged, this, [this] {
        if (!FUpdating && OnChange)
            OnChange();
    });
    FTable->setItem(row, 0, new QTableWidgetItem(guest->GuestName()));
    FTable->setCellWidget(row, 1, spin);
    FLinks.emplace_back(guest, spin);
}

void TPlainRelationsGrid::EnableRows()
{
    for (auto& [guest, spin] : FLinks)
        spin->setEnabled(isEnabled());
}

// The order matters: EnableRows copies isEnabled() to the spin boxes, so the grid's own state has
// to be set first.
void TPlainRelationsGrid::SetEnabled(bool value)
{
    setEnabled(value);
    EnableRows();
}

void TPlainRelationsGrid::FocusControl() { FTable->setFocus(); }

QString TPlainRelationsGrid::GetControlData() const
{
    QStringList entries;
    for (const auto& [guest, spin] : FLinks) {
        if (!guest)
            continue; // a guest that went
        const int s = spin->value();
        // The sign is carried by the letter: 3 gives \":L3\", -2 gives \":H2\" and 0 gives
        // \":H0\".
        entries << guest->Key() + (s > 0 ? QStringLiteral(":L%1").arg(s) : QStringLiteral(":H%1").arg(-s));
    }
    return entries.join(u'|');
}

TFormField_RelationGrid::TFormField_RelationGrid(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos,
                                                 int width, int labelWidth, const QString& desc,
                                                 const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs)
{
    bool ok = false;
    const int rows = AttrValue(attrs, QStringLiteral("@rowcount")).trimmed().toInt(&ok);
    // A missing, unreadable, zero or negative @rowcount gives 5 rows.
    FRowCount = ok && rows > 0 ? rows : 5;
}

void TFormField_RelationGrid::Instantiate()
{
    const TRelationsControlFactory& factory = relationsControlFactory();
    // A factory may also answer nullptr; the field then uses the plain grid just as it does
    // without a factory.
    Fcontrol = factory ? factory(State(), fOwner, FRowCount) : nullptr;
    if (!Fcontrol)
        Fcontrol = new TPlainRelationsGrid(fOwner, FRowCount);
    QWidget* w = makeControl(Fcontrol->Widget());
    w->setObjectName(fid);
    placeMain(w, FRowCount * 23);
    // The caption in front of the rows, as other fields have it (the label
    // column would stay blank otherwise).
    makeLabel();
    Fcontrol->OnChange = [this] {
        DataChanged();
        // A row that took a guest opens the next one.
        if (IsEnabled())
            Fcontrol->EnableRows();
    };
    Fcontrol->OnDragOver = [this](const QMimeData* data) {
        QList<TOV_Guest*> guests;
        return IsEnabled() && GuestsOfDrag(data, guests) && DragOver(guests);
    };
    Fcontrol->OnDragDrop = [this](const QMimeData* data) {
        QList<TOV_Guest*> guests;
        if (IsEnabled() && GuestsOfDrag(data, guests) && DragOver(guests))
            DragDrop(guests);
    };
    UpdateControlState();
}

// The shortcut below needs a non-empty fContents, so a first load goes through to rebuild even
// when its text equals what the empty control reports.
void TFormField_RelationGrid::SetData(const QString& value)
{
    // The grid's own change coming back: its rows (and the spin box that is
    // reporting the change) stay.
    if (Fcontrol && !fContents.isEmpty() && value == Fcontrol->GetControlData())
        return;
    fContents = ReadBarList(value);
    rebuild();
}

void TFormField_RelationGrid::rebuild()
{
    if (!Fcontrol)
        return;
    TdynamicFrame* frame = GetParentForm();
    // The own guest is set before the rows are added, because AddGuestLink needs it to refuse that
    // guest.
    if (TOV_Guest* own = frame ? frame->UserData.As<TOV_Guest>() : nullptr)
        Fcontrol->SetGuest(own);
    Fcontrol->BeginUpdate();
    Fcontrol->Clear();
    TEventDataset* ev = openEvent(this);
    for (const QString& entry : fContents) {
        const int colon = entry.indexOf(u':');
        const QString key = colon < 0 ? entry : entry.left(colon);
        // Only the first character after the letter is read as the strength. \"k:H3\" gives -3 and
        // \"k:L7\" gives 7; a bare \"k\" or \"k:\" gives 5; \"k:Hx\" has no digit and gives -5.
        // Any letter other than L makes the strength negative.
        const QString code = colon < 0 ? QStringLiteral("L5") : entry.mid(colon + 1);
        int strength = 5;
        if (!code.isEmpty()) {
            bool ok = false;
            const int n = code.mid(1, 1).toInt(&ok);
            strength = ok ? n : 5;
            if (!code.startsWith(u'L'))
                strength = -strength;
        }
        Fcontrol->AddGuestLink(ev ? ev->GetGuest(key) : nullptr, strength);
    }
    Fcontrol->EndUpdate();
    Fcontrol->EnableRows();
}

QString TFormField_RelationGrid::GetData() { return Fcontrol ? Fcontrol->GetControlData() : QString(); }

QWidget* TFormField_RelationGrid::GetWinControl() { return Fcontrol ? Fcontrol->Widget() : nullptr; }

bool TFormField_RelationGrid::SetFocus()
{
    // The focus is passed on only when the widget is visible and enabled, as a hidden or disabled
    // one could not take it.
    if (Fcontrol && fenabled && Fcontrol->Widget()->isVisible() && Fcontrol->Widget()->isEnabled())
        Fcontrol->FocusControl();
    return false;
}

bool TFormField_RelationGrid::GetControlSize(QSize& size)
{
    if (!Fcontrol)
        return false;
    // The height comes from the row count and not from the widget, matching the height given to
    // placeMain.
    size = QSize(Fcontrol->Widget()->width() + flwidth, FRowCount * 23);
    return true;
}

void TFormField_RelationGrid::UpdateControlState()
{
    if (Fcontrol)
        Fcontrol->SetEnabled(IsEnabled());
}

bool TFormField_RelationGrid::DragOver(const QList<TOV_Guest*>& guests) const
{
    TdynamicFrame* frame = GetParentForm();
    // A drag of several guests leaves `single` null, so a frame with an own guest accepts it even
    // if that guest is among them; DragDrop then skips it. A drag of the own guest alone is
    // refused.
    TOV_Guest* single = guests.size() == 1 ? guests.front() : nullptr;
    return single != (frame ? frame->UserData.As<TOV_Guest>() : nullptr);
}

void TFormField_RelationGrid::DragDrop(const QList<TOV_Guest*>& guests)
{
    if (!Fcontrol)
        return;
    for (TOV_Guest* g : guests) {
        if (!g || g == Fcontrol->Guest())
            continue;
        // Dropping a guest here also marks the guest as invited. This acts on the guest object
        // itself and not just on the field's value.
        g->SetInvited(true);
        Fcontrol->AddGuestLink(g, 5);
    }
    DataChanged();
    // The value is the control's own data, so SetData returns early unless fContents is still
    // empty; in that case it takes the entries over and rebuilds the rows.
    SetData(GetData());
    // The rows that took the guests open the next one, as a choice does.
    if (IsEnabled())
        Fcontrol->EnableRows();
}
