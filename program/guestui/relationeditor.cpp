/*
 * Edits a guest's relations as a scrolling column of rows, each pairing a linked guest with a
 * graded like or dislike. The grid is loaded through Clear and AddGuestLink, and GetControlData
 * turns the rows back into one text. A user's choice updates the row first and then emits the
 * grid's changed signal, which runs OnChange; loading from code emits nothing. Notices about the
 * event's guests drop references to departed guests and mark the rows' lists stale, and a list is
 * refilled when its combo is next used or a link is added. Opening and closing rows is a separate
 * step, done by SetEnabled and EnableRows.
 */
#include "guestui/relationeditor.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/imagelist_named.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "guestui/relmatrixwindow.h"
#include "rooms/guest.h"
#include "rooms/guestlink.h"

#include <QAction>
#include <QCollator>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

#include <algorithm>

namespace {

// The mark of the guest combo's new-person entry.
constexpr int NewPersonRole = Qt::UserRole + 1;
// Item data of the relation combo: the code (n for L n, 240 + n for H n)
// and the item's text ("L5" ... "H5").
constexpr int CodeRole = Qt::UserRole;
constexpr int TextRole = Qt::UserRole + 1;

constexpr int RowHeight = 23;

// The picture of a relation item: the small liking sign for "L", the dislike
// sign otherwise, as many times as the item's digit says.
QPixmap RelationItemPicture(const QString& text)
{
    // Room for five signs whatever the digit, 74 by 16 pixels, the same as the icon size set on
    // the relation combo, so the items line up.
    QPixmap pm(2 + 14 * 5 + 2, 16);
    pm.fill(Qt::transparent);
    // "L3" gives 3; a text that is too short or has no digit in second place gives 0 and so an
    // empty picture.
    const int n = text.size() >= 2 && text[1].isDigit() ? text[1].digitValue() : 0;
    if (n <= 0)
        return pm;
    QPainter p(&pm);
    const QImage& sign = RelationImage(text.startsWith(u'L') ? 2 : 1);
    for (int i = 0; i < n; ++i)
        p.drawImage(2 + 14 * i, 0, sign);
    return pm;
}

QAction* AddPersonQuick(TOVMainForm* mf) { return mf ? mf->FindAction(QStringLiteral("ADDPERSON_QUICK")) : nullptr; }

// Gives an empty icon when there is no role configuration or image list, or when the index lies
// outside the list.
QIcon GuestIcon(int imageIndex)
{
    TRoleConfig* roles = ProgramRoleConfig();
    TNamedImageList* images = roles ? roles->TinyRoleImages() : nullptr;
    if (!images || imageIndex < 0 || imageIndex >= images->Count())
        return {};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    images->Draw(p, 0, 0, imageIndex);
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------------------

int TRelationGuestModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children. The new-person entry, when there is
    // one, takes row 0 and moves the guests down by one.
    return parent.isValid() ? 0 : static_cast<int>(FGuests.size()) + (FNewPerson ? 1 : 0);
}

// With the new-person entry, row 0 becomes -1 and yields null, and row 1 yields the first guest. A
// combo's "no selection" index of -1 also ends in null, so callers can pass currentIndex()
// unchecked.
TOV_Guest* TRelationGuestModel::GuestAt(int row) const
{
    const int at = row - (FNewPerson ? 1 : 0);
    return at >= 0 && at < static_cast<int>(FGuests.size()) ? FGuests[static_cast<size_t>(at)].get() : nullptr;
}

// The inverse of GuestAt. The -1 for a null or unlisted guest can go straight to setCurrentIndex,
// where it means no selection.
int TRelationGuestModel::RowOf(const TOV_Guest* guest) const
{
    for (size_t i = 0; guest && i < FGuests.size(); ++i)
        if (FGuests[i].get() == guest)
            return static_cast<int>(i) + (FNewPerson ? 1 : 0);
    return -1;
}

QVariant TRelationGuestModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (IsNewPersonRow(index.row())) {
        // The entry borrows the action's text, in which "&" marks a menu shortcut; a combo item
        // would show it literally.
        if (role == Qt::DisplayRole)
            return FNewPerson->text().remove(u'&');
        return role == NewPersonRole ? QVariant(true) : QVariant();
    }
    TOV_Guest* g = GuestAt(index.row());
    if (!g)
        return {};
    switch (role) {
    case Qt::DisplayRole: return g->GuestName2().isEmpty() ? g->GuestName() : g->GuestName2();
    case Qt::DecorationRole: return GuestIcon(g->ImageIndex());
    default: return {};
    }
}

void TRelationGuestModel::Refill()
{
    TEventDataset* ev = FState ? FState->EventData() : nullptr;
    QList<TOV_Guest*> guests;
    if (ev)
        ev->GuestList()->GetGuests(guests);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The order follows GuestName even where data() shows GuestName2. The sort is stable, so
    // guests with equal names keep the guest list's order.
    std::stable_sort(guests.begin(), guests.end(),
                     [&](TOV_Guest* a, TOV_Guest* b) { return collator.compare(a->GuestName(), b->GuestName()) < 0; });
    // The action and the guests are swapped inside one reset, because both decide the row numbers.
    // The reset does not keep the combo's choice; UpdateGuestList selects the guest again
    // afterwards.
    beginResetModel();
    FNewPerson = AddPersonQuick(FMainWindow);
    FGuests.assign(guests.begin(), guests.end());
    endResetModel();
}

void TRelationGuestCombo::showPopup()
{
    if (BeforeUse)
        BeforeUse();
    TFlatComboBox::showPopup();
}

// Keys can change the choice without opening the popup, so the list has to be refreshed here as
// well.
void TRelationGuestCombo::keyPressEvent(QKeyEvent* e)
{
    if (BeforeUse)
        BeforeUse();
    TFlatComboBox::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

TRelationsFrame::TRelationsFrame(TRelationsGrid* grid)
    : QWidget(grid->FPanel), FGrid(grid), FGuestModel(new TRelationGuestModel(this, grid->State(), grid->MainWindow()))
{
    setFocusPolicy(Qt::TabFocus);
    setAcceptDrops(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FGuestCombo = new TRelationGuestCombo(this);
    FGuestCombo->setObjectName(QStringLiteral("ComboBox1"));
    FGuestCombo->setFixedSize(217, 22);
    FGuestCombo->setIconSize(QSize(16, 16));
    FGuestCombo->setModel(FGuestModel);
    // Ties the refill to use: a stale list costs nothing until the user opens this combo or types
    // in it.
    FGuestCombo->BeforeUse = [this] { UpdateGuestList(); };
    ComboBox2 = new TFlatComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFixedSize(97, 22);
    ComboBox2->setMaxVisibleItems(10);
    ComboBox2->setIconSize(QSize(2 + 14 * 5 + 2, 16));
    for (int n = 5; n >= 1; --n) {
        const QString text = QStringLiteral("L%1").arg(n);
        // The last argument lands in Qt::UserRole, which is CodeRole; findData and itemData rely
        // on that.
        ComboBox2->addItem(RelationItemPicture(text), QString(), n);
        ComboBox2->setItemData(ComboBox2->count() - 1, text, TextRole);
        ComboBox2->setItemData(ComboBox2->count() - 1, text, Qt::ToolTipRole);
    }
    for (int n = 1; n <= 5; ++n) {
        const QString text = QStringLiteral("H%1").arg(n);
        // 240 is 0xF0, so a set high half marks a dislike and the low half holds its grade: H3 is
        // stored as 243, or 0xF3.
        ComboBox2->addItem(RelationItemPicture(text), QString(), 240 + n);
        ComboBox2->setItemData(ComboBox2->count() - 1, text, TextRole);
        ComboBox2->setItemData(ComboBox2->count() - 1, text, Qt::ToolTipRole);
    }
    ComboBox2->setCurrentIndex(-1);
    Button1 = new QToolButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(25, RowHeight);
    Button1->setAutoRaise(true);
    TOVMainForm* mf = grid->MainWindow();
    QAction* remove = mf ? mf->FindAction(QStringLiteral("REMOVERELATION")) : nullptr;
    Button1->setIcon(remove && !remove->icon().isNull() ? remove->icon()
                                                        : style()->standardIcon(QStyle::SP_LineEditClearButton));
    Button1->setEnabled(false);
    layout->addWidget(FGuestCombo);
    layout->addWidget(ComboBox2);
    layout->addWidget(Button1);
    setFixedHeight(RowHeight);
    // The filter sees the combos' events before they do, so drops and wheel turns over them are
    // handled by the row.
    for (QWidget* w : {static_cast<QWidget*>(FGuestCombo), static_cast<QWidget*>(ComboBox2)}) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
    // activated comes only from a user's choice, not from setCurrentIndex, so filling a row from
    // code does not run these handlers.
    connect(FGuestCombo, &QComboBox::activated, this, &TRelationsFrame::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TRelationsFrame::ComboBox2Change);
    connect(Button1, &QToolButton::clicked, this, &TRelationsFrame::Button1Click);
}

void TRelationsFrame::Clear()
{
    SetEGuest(nullptr);
    SetERelationIndex(0);
}

// The list is refreshed first; otherwise a guest added since the last refill would have no row to
// select.
void TRelationsFrame::AddGuestLink(TOV_Guest* guest, int relationindex)
{
    UpdateGuestList();
    SetEGuest(guest);
    SetERelationIndex(relationindex);
}

void TRelationsFrame::AddGuestLink(const TOV_GuestLink& link) { AddGuestLink(link.LinkedGuest(), link.Preference()); }

// Writes the guest's key and grade: 3 gives "key:L3" and -2 gives "key:H2". A grade of 0 takes the
// second form, "key:H0". Without a guest the text is empty, whatever the grade.
QString TRelationsFrame::GetControlData() const
{
    const TOV_Guest* guest = FGuest.get();
    if (!guest)
        return QString();
    return FRelationIndex > 0 ? guest->Key() + QStringLiteral(":L") + QString::number(FRelationIndex)
                              : guest->Key() + QStringLiteral(":H") + QString::number(-FRelationIndex);
}

// Greys both combos by giving them the window colour as their base. The remove button is left
// alone; EnableRowButton sets it separately.
void TRelationsFrame::EnableRow(bool bEnable)
{
    for (QComboBox* c : {static_cast<QComboBox*>(FGuestCombo), ComboBox2}) {
        c->setEnabled(bEnable);
        QPalette pal = c->palette();
        pal.setColor(QPalette::Base, bEnable ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
        c->setPalette(pal);
    }
}

void TRelationsFrame::EnableRowButton(bool bEnable) { Button1->setEnabled(bEnable); }

// Returns at once unless the list was marked stale, so it is cheap to call before each use.
void TRelationsFrame::UpdateGuestList()
{
    if (!FListChanged)
        return;
    FListChanged = false;
    const QSignalBlocker block(FGuestCombo);
    FGuestCombo->setUpdatesEnabled(false);
    FGuestModel->Refill();
    FGuestCombo->setUpdatesEnabled(true);
    // The refill may have moved the guest to another row, so it is looked up again by pointer, not
    // by its old index.
    selectGuest(FGuest.get());
}

void TRelationsFrame::selectGuest(TOV_Guest* guest)
{
    const QSignalBlocker block(FGuestCombo);
    FGuestCombo->setCurrentIndex(guest ? FGuestModel->RowOf(guest) : -1);
}

void TRelationsFrame::BeginUpdate() { setUpdatesEnabled(false); }

void TRelationsFrame::EndUpdate()
{
    setUpdatesEnabled(true);
    FGuestCombo->update();
    ComboBox2->update();
    Button1->update();
}

// Sets the guest from code without emitting changed. The button follows the combo, not FGuest: it
// stays disabled when the guest is null or not in the list.
void TRelationsFrame::SetEGuest(TOV_Guest* guest)
{
    FGuest = guest;
    selectGuest(guest);
    EnableRowButton(FGuestCombo->currentIndex() >= 0);
}

void TRelationsFrame::SetERelationIndex(int value)
{
    FRelationIndex = value;
    // Turns the signed grade into the item code: 4 stays 4, -2 becomes 242, and 0 becomes -1,
    // which clears the choice. A grade without an item, such as 7, also ends with no choice, since
    // findData returns -1.
    const int code = value > 0 ? value : (value < 0 ? 240 - value : -1);
    const QSignalBlocker block(ComboBox2);
    ComboBox2->setCurrentIndex(code < 0 ? -1 : ComboBox2->findData(code, CodeRole));
}

// Asks the combo rather than FGuest, so the new-person entry and an empty choice both count as no
// guest.
bool TRelationsFrame::HasSelectedGuest() const { return FGuestModel->GuestAt(FGuestCombo->currentIndex()) != nullptr; }

void TRelationsFrame::ComboBox1Change(int index)
{
    if (index < 0)
        return;
    if (FGuestModel->IsNewPersonRow(index)) {
        QAction* add = AddPersonQuick(FGrid->MainWindow());
        TOV_Guest* created = nullptr;
        if (add) {
            // The action's data carries the result back. It is emptied before the trigger so that
            // a guest left from an earlier run is not mistaken for a new one.
            add->setData(QVariant());
            add->trigger();
            created = RefTarget<TOV_Guest>(add->data());
        }
        if (created) {
            // The new guest must be in the list before SetEGuest looks for its row, so the refill
            // is forced here.
            InvalidateGuestList();
            UpdateGuestList();
            SetEGuest(created);
        } else {
            SetEGuest(nullptr);
        }
        emit FGrid->changed(this);
        return;
    }
    TOV_Guest* g = FGuestModel->GuestAt(index);
    if (g && g == FGrid->ECurrentGuest()) {
        // A guest has no relation to itself: the choice is undone silently.
        SetEGuest(nullptr);
        return;
    }
    FGuest = g;
    EnableRowButton(g != nullptr);
    emit FGrid->changed(this);
}

void TRelationsFrame::ComboBox2Change(int index)
{
    if (index < 0)
        return;
    const int code = ComboBox2->itemData(index, CodeRole).toInt();
    // Undoes the item code: 243 has bits in 0xF0 and 243 % 16 is 3, giving -3; 4 has none and
    // stays 4.
    FRelationIndex = (code & 0xF0) ? -(code % 16) : code;
    emit FGrid->changed(this);
}

// Empties guest and grade together and emits changed once at the end, so listeners never see a
// half-cleared row.
void TRelationsFrame::Button1Click()
{
    FGuest = nullptr;
    FRelationIndex = 0;
    selectGuest(nullptr);
    const QSignalBlocker block(ComboBox2);
    ComboBox2->setCurrentIndex(-1);
    EnableRowButton(false);
    emit FGrid->changed(this);
}

bool TRelationsFrame::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto* d = static_cast<QDragMoveEvent*>(e);
        const bool ok = FGrid->OnDragOver && FGrid->OnDragOver(d->mimeData());
        ok ? d->acceptProposedAction() : d->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        // The data is checked again at the drop, and the drop is refused when either callback is
        // unset.
        if (FGrid->OnDragOver && FGrid->OnDragOver(d->mimeData()) && FGrid->OnDragDrop) {
            d->acceptProposedAction();
            FGrid->OnDragDrop(d->mimeData());
        } else {
            d->ignore();
        }
        return true;
    }
    case QEvent::Wheel:
        // The wheel scrolls the rows; it never turns a combo's choice
        // behind the user's back.
        if (watched != this) {
            QCoreApplication::sendEvent(FGrid->verticalScrollBar(), e);
            return true;
        }
        return false;
    default: return QWidget::eventFilter(watched, e);
    }
}

// ---------------------------------------------------------------------------

TRelationsGrid::TRelationsGrid(TProgramState* state, QWidget* parent, int rowcount, TOVMainForm* mainWindow)
    : QScrollArea(parent), FPanel(new QWidget), FBaseRowCount(std::max(rowcount, 1)), FState(state),
      FMainWindow(mainWindow)
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // The panel keeps the size placeRows gives it; the scroll range comes from that size.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    FPanel->setAutoFillBackground(false);
    setWidget(FPanel);
    // The base count is at least 1, whatever was asked for, so Frows.first() below has a row to
    // return.
    for (int i = 0; i < FBaseRowCount; ++i)
        appendRow();
    // As wide as a row and the scroll bar; as high as the rows asked for.
    const int rowWidth = Frows.first()->sizeHint().width();
    setFixedWidth(rowWidth + verticalScrollBar()->sizeHint().width());
    // Four rows, for example, give a height of 4 * 23 = 92 pixels; rows added later are reached by
    // scrolling.
    resize(width(), FBaseRowCount * RowHeight);
    connect(this, &TRelationsGrid::changed, this, [this] {
        if (OnChange)
            OnChange();
    });
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        // A row never keeps a guest that goes.
        connect(notices, &TEventNotifier::guestAboutToBeRemoved, this, [this](TOV_Guest* guest) {
            for (TRelationsFrame* row : Frows) {
                // Only marks the list: the notice comes before the removal, so a refill now could
                // pick the guest up again.
                row->InvalidateGuestList();
                if (row->EGuest() == guest)
                    row->SetEGuest(nullptr);
            }
        });
        connect(notices, &TGuestNotifier::guestListChanged, this, [this] { guestListChanged(false); });
        connect(notices, &TGuestNotifier::guestListClearing, this, [this] { guestListChanged(true); });
    }
}

TRelationsGrid::~TRelationsGrid() = default;

// Sets the guest whose relations are edited, which a row refuses as its own choice. It does not
// load that guest's links.
void TRelationsGrid::SetGuest(TOV_Guest* guest) { FCurrentGuest = guest; }

TRelationsFrame* TRelationsGrid::appendRow()
{
    auto* row = new TRelationsFrame(this);
    row->setAutoFillBackground(false);
    // The row's own frame takes its drags too.
    row->installEventFilter(row);
    // The row joins Frows before placeRows runs, since that list decides the positions and the
    // panel's height.
    Frows.append(row);
    placeRows();
    // A child added to a parent that is already visible stays hidden until shown.
    row->show();
    return row;
}

// Stacks the rows in list order and fits the panel to them: three rows sit at 0, 23 and 46, and
// the panel is 69 high. Call it after each change to Frows.
void TRelationsGrid::placeRows()
{
    int top = 0;
    for (TRelationsFrame* row : Frows) {
        row->move(0, top);
        top += RowHeight;
    }
    FPanel->setFixedSize(Frows.isEmpty() ? 0 : Frows.first()->sizeHint().width(), top);
}

void TRelationsGrid::Clear()
{
    while (Frows.size() > FBaseRowCount) {
        // Not deleted at once: the row may be the one whose event is
        // running (a drop that refills the grid).
        TRelationsFrame* row = Frows.takeLast();
        // The row has already left Frows, so no loop reaches it; hiding covers the time until the
        // event loop deletes it.
        row->hide();
        row->deleteLater();
    }
    placeRows();
    for (TRelationsFrame* row : Frows)
        row->Clear();
}

// Fills the first empty row from the top, which may be a gap between filled ones, and appends a
// row only when none is free.
void TRelationsGrid::AddGuestLink(TOV_Guest* guest, int relationindex)
{
    for (TRelationsFrame* row : Frows) {
        if (row->IsEmpty()) {
            row->AddGuestLink(guest, relationindex);
            return;
        }
    }
    // A link without a guest adds nothing to the link text: no row for it.
    if (!guest)
        return;
    TRelationsFrame* row = appendRow();
    row->AddGuestLink(guest, relationindex);
    ensureWidgetVisible(row, 0, 0);
}

void TRelationsGrid::AddGuestLink(const TOV_GuestLink& link) { AddGuestLink(link.LinkedGuest(), link.Preference()); }

// Joins the filled rows from top to bottom, for example "A:L3|B:H2" for keys A and B; empty rows
// leave no separator behind.
QString TRelationsGrid::GetControlData() const
{
    QStringList parts;
    for (const TRelationsFrame* row : Frows)
        if (!row->IsEmpty())
            parts << row->GetControlData();
    return parts.join(u'|');
}

void TRelationsGrid::BeginUpdate()
{
    for (TRelationsFrame* row : Frows)
        row->BeginUpdate();
}

void TRelationsGrid::EndUpdate()
{
    for (TRelationsFrame* row : Frows)
        row->EndUpdate();
}

void TRelationsGrid::EnableRows()
{
    // Keeps at least one empty row, so there is a place to enter a further link.
    if (std::none_of(Frows.begin(), Frows.end(), [](TRelationsFrame* r) { return r->IsEmpty(); }))
        appendRow();
    // A row opens once the row above holds a guest; a row that holds one
    // stays open, also when a row above it was emptied.
    for (int i = 1; i < Frows.size(); ++i)
        Frows[i]->EnableRow(Frows[i]->HasSelectedGuest() || Frows[i - 1]->HasSelectedGuest());
}

void TRelationsGrid::SetEnabled(bool value)
{
    // The rows are disabled, not the grid: a read-only grid still scrolls.
    FPanel->setEnabled(value);
    if (!value) {
        for (TRelationsFrame* row : Frows) {
            row->EnableRow(false);
            row->EnableRowButton(false);
        }
        return;
    }
    if (!Frows.isEmpty())
        Frows.first()->EnableRow(true);
    // Runs before the button loop because it may append a row, which that loop must cover too.
    EnableRows();
    for (TRelationsFrame* row : Frows)
        row->EnableRowButton(row->HasSelectedGuest());
}

void TRelationsGrid::FocusControl()
{
    if (!Frows.isEmpty())
        Frows.first()->FGuestCombo->setFocus();
}

void TRelationsGrid::guestListChanged(bool clearing)
{
    // A row never keeps a guest that left the event: its key would be read
    // from freed memory.
    QList<TOV_Guest*> guests;
    if (!clearing && FState && FState->EventData())
        FState->EventData()->GuestList()->GetGuests(guests);
    // Rows are checked by comparing pointers only, without reading the guest. When clearing, or
    // with no event, the set is empty and every row loses its guest.
    const QSet<TOV_Guest*> present(guests.begin(), guests.end());
    for (TRelationsFrame* row : Frows) {
        row->InvalidateGuestList();
        if (row->EGuest() && !present.contains(row->EGuest()))
            row->SetEGuest(nullptr);
    }
}

void InstallRelationsGrid(std::function<TOVMainForm*()> mainWindow)
{
    // The main window is asked for at each grid's creation, not at installation, so it may come
    // into being later. Without one, the rows offer no new-person entry and use the style's
    // standard clear icon.
    SetRelationsControlFactory([mainWindow](TProgramState* state, QWidget* parent, int rowCount) -> TRelationsControl* {
        return new TRelationsGrid(state, parent, rowCount, mainWindow ? mainWindow() : nullptr);
    });
}
