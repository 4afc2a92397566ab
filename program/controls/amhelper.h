#pragma once
// Edits the entries of a menu bar (the client items of the action
// manager): finds an entry by its action or caption, adds an action, a
// category of actions or a separator beside an entry, and removes entries.
// An entry is the QAction shown in a menu (a sub-menu's is its menuAction).
// Without a menu bar every operation does nothing and finds nothing.

#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class TActionManagerHelper {
public:
    explicit TActionManagerHelper(QMenuBar* actionManager = nullptr) : FActionManager(actionManager) {}
    QMenuBar* ActionManager() const { return FActionManager; }
    // Forgotten when the menu bar goes.
    void SetActionManager(QMenuBar* bar) { FActionManager = bar; }

    // The first entry, in menu order, for `action`, or whose caption equals
    // `caption` (letter case and "&" marks ignored); nullptr when none.
    QAction* FindItemByAction(QAction* action) const;
    QAction* FindItemByCaption(const QString& caption) const;
    // Adds `action` to the menu that holds `client`, before it (after it
    // with `after`); the added entry.
    QAction* AddAction(QAction* action, QAction* client, bool after);
    // A sub-menu captioned `category` holding `actions` (those whose
    // "category" property equals it, letter case ignored), placed as in
    // AddAction; its entry.
    QAction* AddCategory(const QString& category, const QList<QAction*>& actions, QAction* client, bool after);
    QAction* AddSeparator(QAction* item, bool after);
    // Removes the entries of these actions, or of that caption.
    void DeleteActionItems(const QList<QAction*>& actions);
    void DeleteItem(const QString& caption);

private:
    // The menu (or the bar) that holds `item`.
    QWidget* holderOf(QAction* item) const;
    QPointer<QMenuBar> FActionManager;
};
