#pragma once
// What the role windows (role manager, role pictures, face builder) share:
// their tool bars and menus from the menu definitions of the lists
// (config/listmenus.xml), the texts of their own actions, and running a
// command so that no exception leaves it.

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolBar;

// Entries name the window's own actions (`own`) first, then the main
// window's.
void BuildRoleWindowToolBar(QToolBar* toolbar, const QString& id, const QList<QAction*>& own);
void BuildRoleWindowMenu(QMenu* menu, const QString& id, const QList<QAction*>& own);
// Caption (ACTION_CAPTIONS), hint (ACTION_HINTS) and tool tip of each named
// action.
void TranslateRoleWindowActions(const QList<QAction*>& actions);
// Runs a command; an error is shown in the user's language.
void RunRoleWindowCommand(const std::function<void()>& command);
