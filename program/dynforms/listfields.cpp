/*
 * Runs the list view and transfer button fields of a form, with the drag, menu and Delete key
 * handling that list boxes and list views share. A list view holds its rows in fContents, one data
 * set per row, while the form keeps one comma list per column key: SetData splits those lists into
 * rows and writeBack joins them again. User changes alter fContents first, then rebuild the
 * control, write back to the form and, where a row should stay chosen, select it again, because
 * the rebuild drops the selection. A drag travels as a TFormFieldDragObject reached through a
 * global pointer, and the receiving field's DragDrop does the move or copy. The transfer buttons
 * work through the two list fields' own methods.
 */
#include "dynforms/listfields.h"

#include "dynforms/dynframe.h"
#include "dynforms/fieldkinds.h"

#include "controls/ovtrees.h"
#include "foundation/dataset.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/refvariant.h"

#include <QAction>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The format is a mark without payload: it tells that the drag began in a list field, and the
// items themselves are read through gCurrentDrag.
const QString kDragMime = QStringLiteral("application/x-orvanel-formfield-items");
// Set just while startDrag runs its drag loop, and nullptr otherwise. The object belongs to
// startDrag, so a drop handler must not keep the pointer after it returns.
TFormFieldDragObject* gCurrentDrag = nullptr;

// Both casts give nullptr for a null field or one of another type, and the helpers below rely on
// that instead of testing the field first.
TFormField_ListBox* asListBox(TFormField* f) { return dynamic_cast<TFormField_ListBox*>(f); }
TFormField_ListView* asListView(TFormField* f) { return dynamic_cast<TFormField_ListView*>(f); }

// List box and list view declare their drag methods separately, so this helper and the next two
// pick the class by cast. A field of another type yields no drag, refuses to be dragged over and
// ignores drops.
std::unique_ptr<TFormFieldDragObject> startDragOf(TFormField* field)
{
    if (auto* lb = asListBox(field))
        return lb->StartDrag();
    if (auto* lv = asListView(field))
        return lv->StartDrag();
    return nullptr;
}

bool dragOverOf(TFormField* field, const TFormFieldDragObject* source)
{
    if (auto* lb = asListBox(field))
        return lb->DragOver(source);
    if (auto* lv = asListView(field))
        return lv->DragOver(source);
    return false;
}

void dropOn(TFormField* field, const TFormFieldDragObject* source, int position)
{
    if (auto* lb = asListBox(field))
        lb->DragDrop(source, position);
    else if (auto* lv = asListView(field))
        lv->DragDrop(source, position);
}

// A list control that drags its field's selection and hands drops to it.
template <class Base>
class FieldDragControl : public Base {
public:
    FieldDragControl(QWidget* parent, TFormField* field) : Base(parent), field_(field)
    {
        this->setDragEnabled(true);
        this->setAcceptDrops(true);
        this->viewport()->setAcceptDrops(true);
        this->setDropIndicatorShown(true);
        this->setDragDropMode(QAbstractItemView::DragDrop);
    }

protected:
    // Replaces Qt's own drag of model rows. An empty selection ends here, before any drag loop
    // starts.
    void startDrag(Qt::DropActions) override
    {
        std::unique_ptr<TFormFieldDragObject> drag = startDragOf(field_);
        if (!drag || drag->FDraggedData.isEmpty())
            return;
        auto* mime = new QMimeData;
        mime->setData(kDragMime, QByteArray());
        // The joined texts let targets that know nothing of list fields take the drag as plain
        // text, one item per line.
        mime->setText(drag->FDraggedData.join(u'\n'));
        auto* d = new QDrag(this);
        d->setMimeData(mime);
        // exec runs its own event loop and the drop arrives inside it, so the pointer has to be
        // set before the call and reset after it. The result of exec is not used, because the
        // field that takes the drop has already changed the rows.
        gCurrentDrag = drag.get();
        d->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        gCurrentDrag = nullptr;
    }
    const TFormFieldDragObject* sourceOf(const QMimeData* m) const
    {
        // The format alone is not enough: a drag from another running copy of the program carries
        // it too, but gCurrentDrag is nullptr here then, and the field sees it as a foreign drag.
        return m && m->hasFormat(kDragMime) ? gCurrentDrag : nullptr;
    }
    // Entering is judged like moving; without an accepted enter event Qt would send no move or
    // drop events.
    void dragEnterEvent(QDragEnterEvent* e) override { dragMoveEvent(e); }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (dragOverOf(field_, sourceOf(e->mimeData())))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        // A drop below the last row hits no item and is passed on as -1, which the list view takes
        // as "append". The base class handler is not called, so Qt inserts nothing on its own.
        const QModelIndex at = this->indexAt(e->position().toPoint());
        dropOn(field_, sourceOf(e->mimeData()), at.isValid() ? at.row() : -1);
        // The field has moved the items itself.
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }

private:
    TFormField* field_;
};

} // namespace

// The hook is a child of the widget it watches, so it lives as long as that widget and nobody has
// to delete it.
DeleteKeyHook::DeleteKeyHook(QWidget* w, std::function<void()> fn) : QObject(w), FFn(std::move(fn))
{
    w->installEventFilter(this);
}

bool DeleteKeyHook::eventFilter(QObject*, QEvent* e)
{
    // The key is used up even when the callback decides to do nothing, so the control itself does
    // not see Delete.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        FFn();
        return true;
    }
    return false;
}

QListWidget* NewFieldListWidget(QWidget* parent, TFormField* field)
{
    return new FieldDragControl<QListWidget>(parent, field);
}

TDataListView* NewFieldDataListView(QWidget* parent, TFormField* field)
{
    return new FieldDragControl<TDataListView>(parent, field);
}

// Words are matched without regard to case or outer blanks, and unknown ones are skipped: the
// words "drag" and " Reorder" give lbfCanDrag | lbfCanReorder. The two switches count as false
// when absent or unreadable.
unsigned ReadListFieldFlags(const QStringList& attrs)
{
    unsigned flags = 0;
    for (const QString& op : ReadCommaList(AttrValue(attrs, QStringLiteral("@operations")))) {
        const QString w = op.trimmed().toLower();
        if (w == QStringLiteral("drag"))
            flags |= TFormField_ListBox::lbfCanDrag;
        else if (w == QStringLiteral("drop"))
            flags |= TFormField_ListBox::lbfCanDrop;
        else if (w == QStringLiteral("reorder"))
            flags |= TFormField_ListBox::lbfCanReorder;
        else if (w == QStringLiteral("remove"))
            flags |= TFormField_ListBox::lbfCanRemove;
        else if (w == QStringLiteral("popupmenu"))
            flags |= TFormField_ListBox::lbfPopupMenu;
    }
    if (StrToBoolDefault(AttrValue(attrs, QStringLiteral("@multiselect")), false))
        flags |= TFormField_ListBox::lbfMultiselect;
    if (StrToBoolDefault(AttrValue(attrs, QStringLiteral("@sorted")), false))
        flags |= TFormField_ListBox::lbfSorted;
    return flags;
}

// ---- Drag object --------------------------------------------------------------------------------

void TFormFieldDragObject::SetDragData(const QString& commaText)
{
    // Texts alone have no rows behind them. The handles are still resized to the same length, so
    // both lists can be read with one index.
    FDraggedData = ReadCommaList(commaText);
    FDraggedObjects.clear();
    FDraggedObjects.resize(FDraggedData.size());
}

void TFormFieldDragObject::SetDragData(const QStringList& texts, const QList<TGenericDataSet*>& objects)
{
    FDraggedData = texts;
    FDraggedObjects.clear();
    for (TGenericDataSet* o : objects)
        FDraggedObjects.emplace_back(o);
    // Pads with empty handles when fewer objects than texts were given and cuts off surplus ones,
    // which keeps the two lists parallel.
    FDraggedObjects.resize(texts.size());
}

// ---- Action module ------------------------------------------------------------------------------

TListBoxActionModule::TListBoxActionModule(QObject* owner, TFormField* contextField)
    : QObject(owner), FContextField(contextField)
{
    // A list view's id can be a comma list of keys; the first one names the actions. An id of
    // "A,B" gives "A_ITEM_REMOVE", and an empty id leaves just the underscore in front.
    const QStringList ids = ReadCommaList(contextField->Id());
    const QString prefix = ids.isEmpty() ? QString() : ids.first();
    auto make = [&](const char* name, const char* caption) {
        auto* a = new QAction(this);
        const QString design = QLatin1String(name);
        a->setObjectName(prefix + u'_' + design);
        // Each list may label its menu in its own words; the general
        // caption of the action is the default.
        a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), a->objectName(),
                                 LocalizedText(QStringLiteral("ACTION_CAPTIONS"), design, QLatin1String(caption))));
        return a;
    };
    ITEM_REMOVE = make("ITEM_REMOVE", "Remove");
    ITEM_MOVEUP = make("ITEM_MOVEUP", "Move up");
    ITEM_MOVEDOWN = make("ITEM_MOVEDOWN", "Move down");
    ITEM_PROPERTIES = make("ITEM_PROPERTIES", "Properties...");
    // The handlers look up the field's class at each trigger. They don't test the enabled state
    // again, as a disabled QAction does not trigger.
    connect(ITEM_REMOVE, &QAction::triggered, this, [this] {
        if (auto* lb = asListBox(FContextField))
            lb->RemoveSelectedFromField();
        else if (auto* lv = asListView(FContextField))
            lv->RemoveSelectedFromField();
    });
    connect(ITEM_MOVEUP, &QAction::triggered, this, [this] {
        if (auto* lb = asListBox(FContextField))
            lb->MoveSelectedUp();
        else if (auto* lv = asListView(FContextField))
            lv->MoveSelectedUp();
    });
    connect(ITEM_MOVEDOWN, &QAction::triggered, this, [this] {
        if (auto* lb = asListBox(FContextField))
            lb->MoveSelectedDown();
        else if (auto* lv = asListView(FContextField))
            lv->MoveSelectedDown();
    });
    // Details exist for list views alone; for a list box UpdateActions hides this entry.
    connect(ITEM_PROPERTIES, &QAction::triggered, this, [this] {
        if (auto* lv = asListView(FContextField))
            lv->DoEditDetails();
    });
    // The menu has no parent widget, so its life is tied to the module through the destroyed
    // signal. With the menu as context, the connection vanishes if the menu goes first, and it is
    // not deleted twice.
    PopupMenu = new QMenu;
    connect(this, &QObject::destroyed, PopupMenu, [m = PopupMenu] { delete m; });
    PopupMenu->addAction(ITEM_REMOVE);
    PopupMenu->addSeparator();
    PopupMenu->addAction(ITEM_MOVEUP);
    PopupMenu->addAction(ITEM_MOVEDOWN);
    PopupMenu->addSeparator();
    PopupMenu->addAction(ITEM_PROPERTIES);
    // States are worked out just before the menu shows, so selection changes in between need no
    // notice to this module.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

void TListBoxActionModule::UpdateActions()
{
    if (auto* lb = asListBox(FContextField)) {
        ITEM_MOVEUP->setEnabled(lb->CanMoveUp());
        ITEM_MOVEDOWN->setEnabled(lb->CanMoveDown());
        ITEM_REMOVE->setEnabled(lb->CanRemoveSelected());
        ITEM_PROPERTIES->setVisible(false);
    } else if (auto* lv = asListView(FContextField)) {
        ITEM_MOVEUP->setEnabled(lv->CanMoveUp());
        ITEM_MOVEDOWN->setEnabled(lv->CanMoveDown());
        ITEM_REMOVE->setEnabled(lv->CanRemoveSelected());
        ITEM_PROPERTIES->setVisible(true);
        ITEM_PROPERTIES->setEnabled(lv->CanEditDetails());
    }
}

// ---- List view ----------------------------------------------------------------------------------

TFormField_LVColumn::TFormField_LVColumn(TFormField_ListView* ownerLV, QWidget* owner, const QString& id, int colidx)
    : TFormField(owner, id, fftText, QPoint(0, 0), 0, 0, QString(), {}), FOwner(ownerLV), FColIdx(colidx)
{
}

// Reads the column from the rows of the list view, not from the control, so translated cell texts
// don't get into the data. With rows (a, 1) and (b, 2) the second column gives the list of 1 and
// 2.
QString TFormField_LVColumn::GetData()
{
    QStringList items;
    for (int r = 0; r < FOwner->RowCount(); ++r)
        items << FOwner->Row(r)->GetField(fid);
    return WriteCommaList(items);
}

TFormField_ListView::TFormField_ListView(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                         int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs), fFlags(ReadListFieldFlags(attrs))
{
    // Sorting is switched off because item i of the control has to stand for fContents[i]:
    // selection, moves and removals use one index for both.
    fFlags &= ~unsigned(TFormField_ListBox::lbfSorted);
    FTargetFields = ReadCommaList(AttrValue(attrs, QStringLiteral("@dragtargets")));
    FDetailsPrompt = AttrValue(attrs, QStringLiteral("@detail-prompt"));
    FDropEvent = AttrValue(attrs, QStringLiteral("@drop-event"));
    fColAlign = ReadCommaList(AttrValue(attrs, QStringLiteral("@column-align")));
    fColWidths = ReadCommaList(AttrValue(attrs, QStringLiteral("@column-width")));
    if (fFlags & TFormField_ListBox::lbfPopupMenu)
        FActionModule = new TListBoxActionModule(owner, this);
}

// The menu's handlers hold a plain pointer to this field, so the module has to go together with
// it.
TFormField_ListView::~TFormField_ListView() { delete FActionModule; }

// Builds the control, its menu and key hook, and then one column per key in the field's id.
// Columns are appended, so a second call would double them.
void TFormField_ListView::Instantiate()
{
    fControl = makeControl(NewFieldDataListView(fOwner, this));
    // Each row carries its data: a double click shows it in the details
    // prompt, and a confirmed edit is written back.
    fControl->SetDetailsPromptID(FDetailsPrompt);
    fControl->OnChange = [this](TDataListView*) { detailsEdited(); };
    fControl->setSelectionMode((fFlags & TFormField_ListBox::lbfMultiselect) ? QAbstractItemView::ExtendedSelection
                                                                             : QAbstractItemView::SingleSelection);
    fControl->header()->setSectionsClickable(false);
    // A form that gives no height gets a list 100 pixels high.
    placeMain(fControl, fheight > 0 ? fheight : 100);
    if (FActionModule) {
        fControl->setContextMenuPolicy(Qt::CustomContextMenu);
        // The click position comes in viewport coordinates, so it is mapped to the screen through
        // the viewport rather than the control.
        QObject::connect(fControl, &QWidget::customContextMenuRequested, fControl, [this](const QPoint& p) {
            FActionModule->PopupMenu->popup(fControl->viewport()->mapToGlobal(p));
        });
    }
    // The Delete key bypasses the menu action, so the remove flag is tested here.
    new DeleteKeyHook(fControl, [this] {
        if (fFlags & TFormField_ListBox::lbfCanRemove)
            RemoveSelectedFromField();
    });
    // An id of "A,B" makes two columns. Titles come from the text table, with the key itself as
    // fallback.
    const QStringList keys = ReadCommaList(fid);
    QStringList titles;
    for (int i = 0; i < keys.size(); ++i) {
        titles << LocalizedText(QStringLiteral("DATA_TEXT"), keys[i], keys[i]);
        fColumns.push_back(std::make_unique<TFormField_LVColumn>(this, fOwner, keys[i], i));
    }
    // The column count has to be set before the widths, since the header has no sections to size
    // until then.
    fControl->setColumnCount(int(keys.size()));
    fControl->setHeaderLabels(titles);
    for (int i = 0; i < keys.size(); ++i) {
        // A width that is not a number becomes 100. Columns beyond the end of the width list fit
        // their contents instead.
        if (i < fColWidths.size()) {
            bool ok = false;
            const int w = fColWidths[i].trimmed().toInt(&ok);
            fControl->setColumnWidth(i, ok ? w : 100);
        } else {
            fControl->header()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
        }
    }
    UpdateControlState();
}

// The reported width includes the label's share, so the layout reserves room for both. Before
// Instantiate there is nothing to measure.
bool TFormField_ListView::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    size = QSize(fControl->width() + flwidth, fControl->height());
    return true;
}

QWidget* TFormField_ListView::GetWinControl() { return fControl; }

void TFormField_ListView::UpdateControlState()
{
    if (fControl)
        fControl->setEnabled(IsEnabled());
}

void TFormField_ListView::SetData(const QString&)
{
    // writeBack reports its own change to the form, which may come back here. Reloading then would
    // replace rows while they are being written.
    if (fWriting)
        return;
    TdynamicFrame* frame = GetParentForm();
    if (!frame)
        return;
    // Columns of unequal length: the longest decides the number of rows; the
    // shorter ones leave their cells empty.
    std::vector<QStringList> columns;
    size_t rows = 0;
    for (const auto& c : fColumns) {
        columns.push_back(ReadCommaList(frame->LocalFormData()->GetField(c->Id())));
        rows = std::max(rows, size_t(columns.back().size()));
    }
    // Rows that already exist are reused, so fields of theirs that are not shown as columns keep
    // their values. Surplus rows are freed here, and the control must be rebuilt before its items
    // are used again. Lists of three and one entries give three rows, the last two with an empty
    // second cell.
    fContents.resize(rows);
    for (auto& row : fContents)
        if (!row)
            row = std::make_unique<TGenericDataSet>();
    for (size_t c = 0; c < fColumns.size(); ++c)
        for (size_t r = 0; r < rows; ++r)
            fContents[r]->SetField(fColumns[c]->Id(),
                                   r < size_t(columns[c].size()) ? columns[c][qsizetype(r)] : QString());
    rebuild();
}

// Makes the items anew from fContents. It has to follow each change of the rows, because items are
// created with a pointer to their row's data set. The selection is lost, so a caller that wants
// one reads the index before and calls SelectRow after.
void TFormField_ListView::rebuild()
{
    if (!fControl)
        return;
    fControl->clear();
    for (const auto& row : fContents) {
        QStringList cells;
        for (size_t c = 0; c < fColumns.size(); ++c) {
            const QString v = row->GetField(fColumns[c]->Id());
            // The first column is shown translated where a text exists; the row itself keeps the
            // key.
            cells << (c == 0 ? LocalizedText(QStringLiteral("DATA_TEXT"), v, v) : v);
        }
        auto* item = new TDataListItem(fControl, cells, row.get());
        // Stops at the shorter of the two lists, so columns without an entry keep the default
        // alignment. Words other than "center" and "right" mean left.
        for (int c = 0; c < int(fColumns.size()) && c < fColAlign.size(); ++c) {
            const QString a = fColAlign[c].trimmed().toLower();
            item->setTextAlignment(c,
                                   a == QStringLiteral("center")      ? Qt::AlignCenter
                                       : a == QStringLiteral("right") ? Qt::AlignRight | Qt::AlignVCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
}

// Turns the rows back into one comma list per key and tells the form. Without columns there is
// nothing to store and no field to report.
void TFormField_ListView::writeBack()
{
    TdynamicFrame* frame = GetParentForm();
    if (!frame || fColumns.empty())
        return;
    // The lists are all stored before the form is told, so whoever reacts to the change finds
    // columns of equal length.
    for (const auto& c : fColumns)
        frame->LocalFormData()->SetField(c->Id(), c->GetData());
    fWriting = true;
    // One report, in the name of the first column, stands for the whole list; fWriting keeps it
    // from reloading this field.
    frame->FieldChanged(fColumns.front().get());
    fWriting = false;
    frame->SetModified(true);
    frame->UpdateActions();
}

// Index of the row that single-row commands act on, or -1. The current item counts if it is
// selected too; with multiple selection it can be current but deselected, and then the first
// selected item is taken.
int TFormField_ListView::SelectedRow() const
{
    if (!fControl)
        return -1;
    QTreeWidgetItem* cur = fControl->currentItem();
    if (!cur || !cur->isSelected()) {
        const auto sel = fControl->selectedItems();
        cur = sel.isEmpty() ? nullptr : sel.front();
    }
    return cur ? fControl->indexOfTopLevelItem(cur) : -1;
}

void TFormField_ListView::SelectRow(int row)
{
    // Out-of-range rows are ignored, so callers can pass -1, or RowCount() - 1 of an empty list,
    // without a test of their own.
    if (!fControl || row < 0 || row >= fControl->topLevelItemCount())
        return;
    fControl->clearSelection();
    fControl->setCurrentItem(fControl->topLevelItem(row));
    fControl->topLevelItem(row)->setSelected(true);
}

bool TFormField_ListView::CanMoveUp() const
{
    return (fFlags & TFormField_ListBox::lbfCanReorder) && SelectedRow() > 0;
}

bool TFormField_ListView::CanMoveDown() const
{
    const int r = SelectedRow();
    // The last row has nowhere to go: with three rows, indexes 0 and 1 can move down and 2 cannot.
    return (fFlags & TFormField_ListBox::lbfCanReorder) && r >= 0 && r < RowCount() - 1;
}

bool TFormField_ListView::CanRemoveSelected() const
{
    return (fFlags & TFormField_ListBox::lbfCanRemove) && SelectedRow() >= 0;
}

bool TFormField_ListView::CanEditDetails() const { return !FDetailsPrompt.isEmpty() && SelectedRow() >= 0; }

// Swaps the row with its neighbour, so just the two pointers change places and the data sets stay
// where they are. The bounds are tested again, which makes a call at either end do nothing.
void TFormField_ListView::moveSelected(int delta)
{
    const int r = SelectedRow();
    const int to = r + delta;
    if (r < 0 || to < 0 || to >= RowCount())
        return;
    std::swap(fContents[size_t(r)], fContents[size_t(to)]);
    rebuild();
    writeBack();
    SelectRow(to);
}

void TFormField_ListView::MoveSelectedUp() { moveSelected(-1); }

void TFormField_ListView::MoveSelectedDown() { moveSelected(1); }

// Takes out the selected rows, which frees their data sets, and leaves nothing selected. With no
// selection the form is not told of a change.
void TFormField_ListView::RemoveSelectedFromField()
{
    if (!fControl)
        return;
    std::vector<int> rows;
    for (int i = 0; i < fControl->topLevelItemCount(); ++i)
        if (fControl->topLevelItem(i)->isSelected())
            rows.push_back(i);
    if (rows.empty())
        return;
    // Erasing from the back keeps the remaining indexes right. For rows 1 and 3, erasing 1 first
    // would move the old row 3 to index 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        fContents.erase(fContents.begin() + *it);
    rebuild();
    writeBack();
}

// The tests run from left to right, so the prompt opens just when there is a control, a prompt id
// and a selected row.
bool TFormField_ListView::DoEditDetails() { return fControl && CanEditDetails() && fControl->ExecuteDetailsPrompt(); }

void TFormField_ListView::detailsEdited()
{
    // The row has to be read before rebuild clears the selection.
    const int r = SelectedRow();
    rebuild();
    writeBack();
    SelectRow(r);
}

// Makes a row for a drop or transfer. Defaults come first, so the copied object or the text
// overrides them; a text goes into the first column alone. The caller takes ownership.
std::unique_ptr<TGenericDataSet> TFormField_ListView::newRow(const QString& text, TGenericDataSet* object)
{
    auto row = std::make_unique<TGenericDataSet>();
    row->LoadDefaults(QStringLiteral("NEW_COLUMN"));
    if (object)
        row->Assign(object);
    else if (!fColumns.empty())
        row->SetField(fColumns.front()->Id(), text);
    if (!FDropEvent.isEmpty())
        if (TdynamicFrame* frame = GetParentForm())
            if (QAction* a = frame->FindAction(FDropEvent)) {
                // The handler reads and changes the new row through the action's data.
                a->setData(RefVariant(row.get()));
                // Handlers connected directly run inside this call, so the row is complete when it
                // is returned. The action's data is emptied afterwards so that it does not go on
                // referring to the row.
                a->trigger();
                a->setData(QVariant());
            }
    return row;
}

void TFormField_ListView::AddData(const QStringList& seldata, const QList<TGenericDataSet*>& objects)
{
    // The texts decide the number of rows; an entry without a matching object is built from its
    // text.
    for (int i = 0; i < seldata.size(); ++i)
        fContents.push_back(newRow(seldata[i], i < objects.size() ? objects[i] : nullptr));
    rebuild();
    writeBack();
    SelectRow(RowCount() - 1);
}

// Collects the selected rows from top to bottom. Text, object and index are added together, so
// position k in the three lists means the same row.
std::unique_ptr<TFormFieldDragObject> TFormField_ListView::StartDrag()
{
    auto drag = std::make_unique<TFormFieldDragObject>(this);
    QStringList texts;
    QList<TGenericDataSet*> objects;
    if (fControl)
        for (int i = 0; i < fControl->topLevelItemCount(); ++i)
            if (fControl->topLevelItem(i)->isSelected()) {
                texts << (fColumns.empty() ? QString() : Row(i)->GetField(fColumns.front()->Id()));
                objects << Row(i);
                drag->AddDragIndex(i);
            }
    drag->SetDragData(texts, objects);
    return drag;
}

// Accepts foreign drags as well; DragDrop then does nothing, as it gets no source.
bool TFormField_ListView::DragOver(const TFormFieldDragObject*) const { return true; }

void TFormField_ListView::DragDrop(const TFormFieldDragObject* source, int position)
{
    if (!source)
        return;
    int c = position;
    if (source->FDragSourceField == this) {
        // Take the dragged rows out, then put them back at the target in
        // their dragged order.
        std::vector<std::unique_ptr<TGenericDataSet>> moved;
        QList<int> idx = source->FDraggedIndices;
        std::vector<int> sorted(idx.begin(), idx.end());
        std::sort(sorted.begin(), sorted.end());
        // -1 becomes the end of the list. The target is counted in the old numbering and corrected
        // below while rows are taken out.
        int target = c < 0 ? RowCount() : c;
        // Rows are first moved out in dragged order, leaving empty pointers behind. The indexes
        // stay valid during this loop because nothing is erased yet.
        for (int i : idx)
            if (i >= 0 && i < RowCount())
                moved.push_back(std::move(fContents[size_t(i)]));
        // Removes the emptied places from the back; each one above the target shifts it up by one.
        // With A B C D and A dropped on C, the target goes from 2 to 1 and the result is B A C D.
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
            if (*it >= 0 && *it < int(fContents.size())) {
                fContents.erase(fContents.begin() + *it);
                if (*it < target)
                    --target;
            }
        target = std::clamp(target, 0, RowCount());
        for (size_t j = 0; j < moved.size(); ++j)
            fContents.insert(fContents.begin() + target + int(j), std::move(moved[j]));
        // Selects the last row moved. Dragging B and C of A B C D below the end gives A D B C with
        // target 2, so row 3 is selected.
        c = target + int(moved.size()) - 1;
    } else {
        // Another field's items are added as new rows and the source is left alone. value(j)
        // yields an empty handle past the end, and a row freed meanwhile reads nullptr, so newRow
        // falls back to the text.
        const int at = c < 0 ? RowCount() : std::min(c, RowCount());
        for (int j = 0; j < source->FDraggedData.size(); ++j)
            fContents.insert(fContents.begin() + at + j,
                             newRow(source->FDraggedData[j], source->FDraggedObjects.value(j).get()));
        // After an append the last new row is selected, after an insert the first one.
        c = c < 0 ? RowCount() - 1 : at;
    }
    rebuild();
    writeBack();
    SelectRow(c);
}

// ---- Transfer buttons ---------------------------------------------------------------------------

TTransferButtonFrame::TTransferButtonFrame(QWidget* parent)
    : QWidget(parent), ActionTransferRight(new QAction(QStringLiteral("->"), this)),
      ActionTransferLeft(new QAction(QStringLiteral("<-"), this)), Button1(new QPushButton(this)),
      Button2(new QPushButton(this))
{
    resize(51, 55);
    Button1->setGeometry(0, 0, 51, 25);
    Button2->setGeometry(0, 30, 51, 25);
    // The button follows its action: a click triggers it, and a change of the action's enabled
    // state is passed on. Both have to be bound before the first UpdateActions, or the buttons
    // would miss the initial disabling.
    auto bind = [](QPushButton* b, QAction* a) {
        b->setText(a->text());
        QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        QObject::connect(a, &QAction::changed, b, [b, a] { b->setEnabled(a->isEnabled()); });
    };
    bind(Button1, ActionTransferRight);
    bind(Button2, ActionTransferLeft);
    connect(ActionTransferRight, &QAction::triggered, this, [this] { transferRight(); });
    connect(ActionTransferLeft, &QAction::triggered, this, [this] { transferLeft(); });
    // The idle update of the buttons.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { UpdateActions(); });
    // Selections are polled five times a second, as neither list reports a selection change to
    // this frame.
    timer->start(200);
    UpdateActions();
}

void TTransferButtonFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Both buttons take the full width; their heights stay at 25 with a gap of 5 between them.
    Button1->setGeometry(0, 0, width(), 25);
    Button2->setGeometry(0, 30, width(), 25);
}

void TTransferButtonFrame::SetFields(TFormField* left, TFormField* right)
{
    LeftField = left;
    RightField = right;
    UpdateActions();
}

void TTransferButtonFrame::UpdateActions()
{
    auto* lb = asListBox(LeftField);
    // Missing fields or fields of the wrong type give nullptr casts, so the actions are simply
    // disabled until SetFields has supplied usable ones.
    ActionTransferRight->setEnabled(lb && lb->HasSelection() && RightField);
    auto* lv = asListView(RightField);
    ActionTransferLeft->setEnabled(lv && lv->CanRemoveSelected());
}

// Adds the selected keys to the list view as new rows. The list box is only read, so its entries
// stay selected and can be transferred again.
void TTransferButtonFrame::transferRight()
{
    auto* lb = asListBox(LeftField);
    if (!lb)
        return;
    const QStringList sel = lb->GetSelectedData();
    if (auto* lv = asListView(RightField); lv && !sel.isEmpty())
        lv->AddData(sel);
    UpdateActions();
}

// The left arrow just removes the selected rows from the list view; nothing is handed to the list
// box.
void TTransferButtonFrame::transferLeft()
{
    if (auto* lv = asListView(RightField))
        lv->RemoveSelectedFromField();
    UpdateActions();
}

TFormField_TransferButtons::TFormField_TransferButtons(QWidget* owner, const QString& id, TFormFieldType type,
                                                       QPoint pos, int width, int labelWidth, const QString& desc,
                                                       const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs),
      FLeftFieldID(AttrValue(attrs, QStringLiteral("@left-field"))),
      FRightFieldID(AttrValue(attrs, QStringLiteral("@right-field")))
{
}

void TFormField_TransferButtons::Instantiate()
{
    FControl = makeControl(new TTransferButtonFrame(fOwner));
    FControl->setGeometry(fpos.x(), fpos.y(), fwidth > 0 ? fwidth : 51, 55);
    FControl->show();
    // The two lists stand before the buttons on the same page (or frame).
    TFormField* left = nullptr;
    // The ids are resolved once, here. A list built after the buttons would not be found, and its
    // arrow would stay disabled.
    TFormField* right = nullptr;
    if (auto* page = qobject_cast<TFormPage*>(fOwner)) {
        left = page->GetField(FLeftFieldID);
        right = page->GetField(FRightFieldID);
    } else if (TdynamicFrame* frame = GetParentForm()) {
        left = frame->GetField(FLeftFieldID);
        right = frame->GetField(FRightFieldID);
    }
    FControl->SetFields(left, right);
}

bool TFormField_TransferButtons::GetControlSize(QSize& size)
{
    // Uses the same size rule as Instantiate, so it can answer before the control exists.
    size = QSize(fwidth > 0 ? fwidth : 51, 55);
    return true;
}
