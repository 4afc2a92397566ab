/*
 * Finds menu entries by walking the bar's tree afresh on each request and edits the widget that
 * holds the entry found. The adding methods first ask holderOf for the neighbour's holder, then
 * place the new entry through insertBeside. The removing methods look up the holder in the same
 * way but only detach the action, so it stays alive for its owner.
 */
#include "controls/amhelper.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace {

// Works on its own copy, so the entry keeps its marks: "&Open" compares as "Open".
QString plain(QString caption) { return caption.remove(QLatin1Char('&')); }

// Every entry of the bar and its menus, depth first in menu order, with the
// widget that holds it; `visit` returns true to stop.
bool walk(QWidget* holder, const std::function<bool(QAction*, QWidget*)>& visit)
{
    for (QAction* a : holder->actions()) {
        if (visit(a, holder))
            return true;
        // An entry is visited before its sub-menu, and a true result passes up through the
        // recursion to end the whole walk.
        if (QMenu* sub = a->menu())
            if (walk(sub, visit))
                return true;
    }
    return false;
}

void insertBeside(QWidget* holder, QAction* entry, QAction* client, bool after)
{
    const QList<QAction*> entries = holder->actions();
    const qsizetype at = entries.indexOf(client);
    // Qt inserts before a given action and appends for nullptr: in A, B, C, after B means before
    // C, and after C means nullptr. The client must be in this holder.
    QAction* before = after ? (at + 1 < entries.size() ? entries[at + 1] : nullptr) : client;
    holder->insertAction(before, entry);
}

} // namespace

QAction* TActionManagerHelper::FindItemByAction(QAction* action) const
{
    QAction* found = nullptr;
    if (FActionManager && action)
        walk(FActionManager, [&](QAction* a, QWidget*) {
            if (a == action)
                found = a;
            return found != nullptr;
        });
    return found;
}

QAction* TActionManagerHelper::FindItemByCaption(const QString& caption) const
{
    QAction* found = nullptr;
    if (FActionManager)
        walk(FActionManager, [&](QAction* a, QWidget*) {
            if (!a->isSeparator() && plain(a->text()).compare(plain(caption), Qt::CaseInsensitive) == 0)
                found = a;
            return found != nullptr;
        });
    return found;
}

QWidget* TActionManagerHelper::holderOf(QAction* item) const
{
    QWidget* holder = nullptr;
    if (FActionManager && item)
        walk(FActionManager, [&](QAction* a, QWidget* h) {
            if (a == item)
                holder = h;
            return holder != nullptr;
        });
    return holder;
}

QAction* TActionManagerHelper::AddAction(QAction* action, QAction* client, bool after)
{
    QWidget* holder = holderOf(client);
    if (!holder || !action)
        return nullptr;
    insertBeside(holder, action, client, after);
    return action;
}

QAction* TActionManagerHelper::AddCategory(const QString& category, const QList<QAction*>& actions, QAction* client,
                                           bool after)
{
    QWidget* holder = holderOf(client);
    if (!holder)
        return nullptr;
    // The holder owns the new menu, which is added even when no action matches.
    auto* menu = new QMenu(category, holder);
    for (QAction* a : actions)
        if (a && a->property("category").toString().compare(category, Qt::CaseInsensitive) == 0)
            menu->addAction(a);
    QAction* entry = menu->menuAction();
    insertBeside(holder, entry, client, after);
    entry->setVisible(true);
    return entry;
}

QAction* TActionManagerHelper::AddSeparator(QAction* item, bool after)
{
    QWidget* holder = holderOf(item);
    if (!holder)
        return nullptr;
    auto* separator = new QAction(holder);
    separator->setSeparator(true);
    insertBeside(holder, separator, item, after);
    return separator;
}

void TActionManagerHelper::DeleteActionItems(const QList<QAction*>& actions)
{
    // Each pass searches again and detaches the action from the first holder found; an action that
    // is not in the bar gives a null holder and is skipped.
    for (QAction* action : actions)
        if (QWidget* holder = holderOf(FindItemByAction(action)))
            holder->removeAction(action);
}

void TActionManagerHelper::DeleteItem(const QString& caption)
{
    QAction* item = FindItemByCaption(caption);
    if (QWidget* holder = holderOf(item))
        holder->removeAction(item);
}
