#pragma once
// What the role windows (role manager, role pictures, face builder) share:
// their tool bars and menus from the menu definitions of the lists
// (config/listmenus.xml), the texts of their own actions, and running a
// command so that no exception leaves it.

#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

class QAction;
class QMenu;
class QToolBar;
class TCommandTable;
class TOVMainForm;

// Entries name the window's own commands (`own`) first, then those of the
// main window handed to the window (`mainWindow`, may be nullptr).
void BuildRoleWindowToolBar(QToolBar* toolbar, const QString& id, const TCommandTable& own, TOVMainForm* mainWindow);
void BuildRoleWindowMenu(QMenu* menu, const QString& id, const TCommandTable& own, TOVMainForm* mainWindow);
// Caption (ACTION_CAPTIONS), hint (ACTION_HINTS) and tool tip of each named
// action.
void TranslateRoleWindowActions(const QList<QAction*>& actions);
// Runs a command; an error is shown in the user's language.
void RunRoleWindowCommand(const std::function<void()>& command);
// The same as what a command table runs.
inline std::function<void()> RoleWindowCommand(std::function<void()> command)
{
    return [command = std::move(command)] { RunRoleWindowCommand(command); };
}

// Brings the rows of a list model in line with the objects it is to show,
// in their order, one change at a time so that the model can announce each
// (the rows that stay keep their selection and what was expanded): rows
// whose object went or is not wanted go (a wanted object keeps its first
// row), wanted objects without a row get one in their place. When the rows
// that stay are in another order than `wanted`, all rows are made anew.
template <class T>
void SyncRows(int rowCount, const std::function<const T*(int row)>& objectAt, const QList<T*>& wanted,
              const std::function<void(int row)>& removeRow, const std::function<void(int row, T* object)>& insertRow)
{
    QList<const T*> kept;
    for (int i = rowCount - 1; i >= 0; --i) {
        const T* object = objectAt(i);
        bool stays = object && wanted.contains(object);
        for (int j = 0; stays && j < i; ++j)
            stays = objectAt(j) != object;
        if (stays)
            kept.prepend(object);
        else
            removeRow(i);
    }
    const bool inOrder = std::is_sorted(
        kept.begin(), kept.end(), [&wanted](const T* a, const T* b) { return wanted.indexOf(a) < wanted.indexOf(b); });
    if (!inOrder) {
        for (int i = static_cast<int>(kept.size()) - 1; i >= 0; --i)
            removeRow(i);
        kept.clear();
    }
    int rows = static_cast<int>(kept.size());
    for (int i = 0; i < wanted.size(); ++i)
        if (i >= rows || objectAt(i) != wanted[i]) {
            insertRow(i, wanted[i]);
            ++rows;
        }
}
