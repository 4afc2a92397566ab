// The tree frame's selection of nodes and its find bar: finding guests by
// their names, forwards and backwards, with wildcards or without.

#include "guestui/basetreeframe.h"

#include "controls/ovtrees.h"
#include "foundation/txtutils.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/seat.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

// ---- Selection -------------------------------------------------------------------------------

QList<TTreeNode*> TBaseTreeviewFrame::SelectedNodes() const
{
    QList<TTreeNode*> out;
    const QModelIndexList rows = FTree->selectionModel()->selectedRows();
    for (const QModelIndex& i : rows)
        out << FModel->NodeOf(i);
    // The selection model's order need not follow the tree, so nodes are sorted by top row first.
    // A top node at row 1 has the key (1, 0), its first child (1, 1) and the next top node (2, 0),
    // which puts a parent before its children.
    std::sort(out.begin(), out.end(), [](const TTreeNode* a, const TTreeNode* b) {
        auto key = [](const TTreeNode* n) {
            return n->parent && n->parent->parent ? std::pair(n->parent->row, n->row + 1) : std::pair(n->row, 0);
        };
        return key(a) < key(b);
    });
    return out;
}

TBaseTreeviewFrame::TViewState TBaseTreeviewFrame::SaveViewState() const
{
    TViewState state;
    // The state keeps the objects behind the nodes and not the node pointers, so it can be applied
    // after the nodes have been rebuilt.
    auto ref = [](const TTreeNode* n) { return n->object; };
    for (const QModelIndex& i : FTree->selectionModel()->selectedRows())
        if (TTreeNode* n = FModel->NodeOf(i))
            state.selected << ref(n);
    if (TTreeNode* n = FModel->NodeOf(FTree->selectionModel()->currentIndex()))
        state.current = ref(n);
    for (const auto& top : FModel->Root()->children)
        if (!top->children.empty() && !FTree->isExpanded(FModel->IndexOf(top.get())))
            state.collapsed << ref(top.get());
    return state;
}

void TBaseTreeviewFrame::RestoreViewState(const TViewState& state)
{
    // Everything is expanded first and the recorded nodes are collapsed after that, so groups
    // added since the state was saved appear open.
    FTree->expandAll();
    for (const auto& c : state.collapsed)
        if (TTreeNode* n = FModel->NodeOfObject(c))
            FTree->collapse(FModel->IndexOf(n));
    // A state with neither a selection nor a current node leaves the present selection alone.
    if (state.selected.isEmpty() && std::holds_alternative<std::monostate>(state.current))
        return;
    QItemSelection sel;
    for (const auto& s : state.selected)
        if (TTreeNode* n = FModel->NodeOfObject(s))
            sel.select(FModel->IndexOf(n), FModel->IndexOf(n, FModel->columnCount() - 1));
    // NoUpdate moves the current index without touching the selection, which the next call then
    // replaces as a whole.
    if (TTreeNode* n = FModel->NodeOfObject(state.current))
        FTree->selectionModel()->setCurrentIndex(FModel->IndexOf(n), QItemSelectionModel::NoUpdate);
    FTree->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

TTreeNode* TBaseTreeviewFrame::FirstSelectedNode() const
{
    const QList<TTreeNode*> nodes = SelectedNodes();
    return nodes.isEmpty() ? nullptr : nodes.first();
}

void TBaseTreeviewFrame::SelectAll()
{
    QItemSelection all;
    for (TTreeNode* n : FModel->AllNodes())
        if (!n->hidden && !(n->parent && n->parent->hidden))
            all.select(FModel->IndexOf(n), FModel->IndexOf(n, FModel->columnCount() - 1));
    FTree->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void TBaseTreeviewFrame::SelectNode(TTreeNode* node, bool exclusive)
{
    if (!node)
        return;
    const QModelIndex i = FModel->IndexOf(node);
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    // Clearing in the same command as selecting replaces the old selection in one step. Without it
    // the node is added to the selection.
    if (exclusive)
        flags |= QItemSelectionModel::Clear;
    FTree->selectionModel()->setCurrentIndex(i, flags);
    FTree->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

// ---- Find bar ---------------------------------------------------------------------------------

void TBaseTreeviewFrame::ShowFindBar()
{
    SearchPanel->show();
    // The panel must be shown first, since UpdateFindState reports no results while it is hidden.
    UpdateFindState();
    FindEdit->setFocus();
}

void TBaseTreeviewFrame::findEditChanged(const QString& text)
{
    FFindText = text;
    UpdateFindState();
}

void TBaseTreeviewFrame::UpdateFindState()
{
    // isHidden tells whether the panel itself was hidden; isVisible would also be false whenever a
    // parent is not on screen.
    if (!FFindText.isEmpty() && !SearchPanel->isHidden()) {
        // These searches change no selection; they just find out whether the next and previous
        // commands would have a hit.
        FHasNextResult = FindGuestByName(FFindText, sdBelow, SpeedButton1->isChecked(), true);
        FHasPrevResult = FindGuestByName(FFindText, sdAbove, SpeedButton1->isChecked(), true);
    } else {
        FHasNextResult = FHasPrevResult = false;
    }
    QPalette pal = FindEdit->palette();
    // The field turns red when neither direction has a hit. An empty text keeps the normal
    // colours.
    if (FHasNextResult || FHasPrevResult || FFindText.isEmpty()) {
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
    } else {
        pal.setColor(QPalette::Base, QColor(255, 0, 0));
        pal.setColor(QPalette::Text, Qt::white);
    }
    FindEdit->setPalette(pal);
    UpdateActions();
}

bool TBaseTreeviewFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FindEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            SearchPanel->hide();
            FTree->setFocus();
            // Runs after the panel is hidden, so both results become false and the find commands
            // are disabled.
            UpdateFindState();
            return true;
        case Qt::Key_Down: DownButton->click(); return true;
        case Qt::Key_Up: UpButton->click(); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TBaseTreeviewFrame::GuestMatches(TOV_Guest* guest, const QString& findname, bool matchcase)
{
    if (!guest)
        return false;
    QString s = findname.trimmed();
    const bool pattern = s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
    auto prep = [matchcase](const QString& t) { return matchcase ? t : t.toUpper(); };
    if (pattern) {
        // Stars on both ends let the pattern match anywhere in a name: "me?er" is searched as
        // "*me?er*". Because the pattern is folded to ASCII, the folded first and last names are
        // tried beside the originals.
        const QString rx = WildcardToRegex(QStringLiteral("*") + FoldToAscii(s) + QStringLiteral("*"));
        const TIcuRegex re(rx, !matchcase);
        if (re.IsValid()) {
            const QString first = guest->GuestNameFirst();
            const QString last = guest->GuestNameLast();
            for (const QString& t :
                 {guest->GuestName(), last, first, guest->GuestASCIIName(), FoldToAscii(first), FoldToAscii(last)})
                if (re.Match(t))
                    return true;
            return false;
        }
        s = rx;
    }
    // Without matchcase both sides are converted to upper case, so the plain search ignores case.
    const QString needle = prep(s);
    return prep(guest->GuestName()).contains(needle) || prep(guest->GuestName2()).contains(needle) ||
        prep(guest->GuestASCIIName()).contains(needle);
}

bool TBaseTreeviewFrame::searchNodes(const QString& findname, TSearchDirection direction, bool matchcase,
                                     bool wraparound, bool select)
{
    const std::vector<TTreeNode*> nodes = FModel->AllNodes();
    const int n = static_cast<int>(nodes.size());
    if (n == 0 || findname.trimmed().isEmpty())
        return false;
    const bool below = direction != sdAbove;
    int start = 0;
    int cur = 0;
    // The search starts beside the first selected node in tree order, so repeated calls that
    // select their hit move on through the list.
    if (TTreeNode* first = FirstSelectedNode()) {
        start = static_cast<int>(std::find(nodes.begin(), nodes.end(), first) - nodes.begin());
        cur = below ? start + 1 : start - 1;
    } else {
        // With five nodes, no selection and wraparound, the order going down is 1, 2, 3, 4, 0, and
        // going up 3, 2, 1, 0, 4.
        start = below ? 0 : n - 1;
        cur = below ? 1 : n - 2;
    }
    if (cur < 0 || cur >= n) {
        if (!wraparound)
            return false;
        cur = below ? 0 : n - 1;
    }
    // The step limit ends the loop even if the selected node is not in the list; start is then n,
    // a position cur does not reach.
    for (int steps = 0; steps <= n; ++steps) {
        TTreeNode* node = nodes[static_cast<size_t>(cur)];
        const bool visible = !node->hidden && !(node->parent && node->parent->hidden);
        // A node without a guest yields null here, which GuestMatches rejects.
        if (visible && GuestMatches(SearchCandidate(node), findname, matchcase)) {
            if (select)
                SelectNode(node, true);
            return true;
        }
        // The start node is tested before the search gives up, so a selected guest that is the
        // sole match still counts as a hit.
        if (wraparound && cur == start)
            return false;
        cur += below ? 1 : -1;
        if (cur < 0 || cur >= n) {
            if (!wraparound)
                return false;
            cur = below ? 0 : n - 1;
        }
    }
    return false;
}

bool TBaseTreeviewFrame::FindGuestByName(const QString& findname, TSearchDirection direction, bool matchcase,
                                         bool wraparound)
{
    return searchNodes(findname, direction, matchcase, wraparound, false);
}

bool TBaseTreeviewFrame::SelectGuestByName(const QString& findname, TSearchDirection direction, bool matchcase,
                                           bool wraparound)
{
    return searchNodes(findname, direction, matchcase, wraparound, true);
}
