/*
 * Adds owner hooks to two item views. In TOVVirtualStringTree the copy and select-all keys go
 * through ExecuteAction, where the owner's handler comes before the built-in command, and edit
 * marks the node being checked for as long as the change runs. TDataListView leads both a double
 * click and ExecuteDetailsPrompt to showDetails, which edits the item's data set through a prompt
 * function shared by all such views.
 */
#include "controls/ovtrees.h"

#include "foundation/ovprompts.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>

// ---- TOVVirtualStringTree ------------------------------------------------------------------

TOVVirtualStringTree::TOVVirtualStringTree(QWidget* parent) : QTreeView(parent) {}

bool TOVVirtualStringTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A click or key on a check box reaches the model through here: while
    // it does, CheckNode names the node (a nested change keeps the outer).
    const bool outer = !FCheckNode.isValid();
    const bool checkable = index.isValid() && (index.flags() & Qt::ItemIsUserCheckable);
    // A persistent index follows its node if handlers insert or remove rows during the change.
    if (outer && checkable)
        FCheckNode = index;
    const bool result = QTreeView::edit(index, trigger, event);
    if (outer && checkable) {
        // Runs before the mark is cleared, so the handler can still ask CheckNode.
        if (OnCheckClick && event && result)
            OnCheckClick(this, index);
        FCheckNode = QPersistentModelIndex();
    }
    return result;
}

bool TOVVirtualStringTree::ExecuteAction(const QString& action)
{
    bool handled = false;
    if (OnExecuteAction)
        OnExecuteAction(this, action, handled);
    if (handled)
        return true;
    if (action == QLatin1String("EditSelectAll")) {
        selectAll();
        return true;
    }
    if (action == QLatin1String("EditCopy")) {
        // The selected rows, their cells separated by tabs.
        QStringList lines;
        // Only rows selected across all their columns are returned, in no useful order, hence the
        // sort by position on screen.
        QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
        std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
            return visualRect(a).top() < visualRect(b).top();
        });
        for (const QModelIndex& row : rows) {
            QStringList cells;
            // Columns follow the model's order, not one the user has dragged them into; hidden
            // ones are left out.
            for (int c = 0; c < model()->columnCount(row.parent()); ++c)
                if (!isColumnHidden(c))
                    cells << model()->index(row.row(), c, row.parent()).data().toString();
            lines << cells.join(QLatin1Char('\t'));
        }
        if (QClipboard* clipboard = QApplication::clipboard())
            clipboard->setText(lines.join(QLatin1Char('\n')));
        return true;
    }
    return false;
}

// The base class sees these keys only if ExecuteAction declines the command.
void TOVVirtualStringTree::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll) && ExecuteAction(QStringLiteral("EditSelectAll")))
        return;
    if (event->matches(QKeySequence::Copy) && ExecuteAction(QStringLiteral("EditCopy")))
        return;
    QTreeView::keyPressEvent(event);
}

// ---- TDataListView -------------------------------------------------------------------------

TDataListView::TDataListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Returns a reference, so assigning to it replaces the prompt for every list view.
TDataListView::TDetailsPrompt& TDataListView::DetailsPrompt()
{
    // The program's dynamic prompt over the item's data.
    static TDetailsPrompt prompt = [](const QString& formId, TGenericDataSet* data) {
        return ShowDynamicPrompt(formId, data);
    };
    return prompt;
}

bool TDataListView::showDetails(QTreeWidgetItem* item)
{
    // The cast gives null for no item as well as for a plain tree item, so both end in false
    // without a prompt.
    auto* dataItem = dynamic_cast<TDataListItem*>(item);
    if (FDetailsPromptID.isEmpty() || !dataItem || !dataItem->Data() || !DetailsPrompt())
        return false;
    if (!DetailsPrompt()(FDetailsPromptID, dataItem->Data()))
        return false;
    if (OnChange)
        OnChange(this);
    return true;
}

bool TDataListView::ExecuteDetailsPrompt() { return showDetails(currentItem()); }

void TDataListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The handler replaces the base class's treatment of the click as well as the prompt.
    if (OnDblClick) {
        OnDblClick(this);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
    // On empty space itemAt gives null and showDetails does nothing.
    showDetails(itemAt(event->position().toPoint()));
}
