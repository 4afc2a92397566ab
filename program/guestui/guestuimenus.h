#pragma once
// The tool bars and node menus of the guest and seat lists come from the
// lists' menu definitions (config/listmenus.xml), read once on first use.
// Entries name actions: the frame's own first, then the main window's.

#include <QString>

class QMenu;
class QToolBar;
class TBaseTreeviewFrame;

void BuildGuestUiMenu(QMenu* menu, const QString& id, TBaseTreeviewFrame* frame);
void BuildGuestUiToolBar(QToolBar* toolbar, const QString& id, TBaseTreeviewFrame* frame);
