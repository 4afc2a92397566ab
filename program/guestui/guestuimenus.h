#pragma once
// The tool bars and node menus of the guest and seat lists come from the
// lists' menu definitions (config/listmenus.xml), read once on first use.
// Entries name actions: the frame's own first, then the main window's.

#include <QString>

class QMenu;
class QToolBar;
class TBaseTreeviewFrame;
class TOV_MenuItem;

// The entry `id` of the lists' menu definitions, nullptr when missing.
TOV_MenuItem* ListMenuDefinition(const QString& id);

void BuildGuestUiMenu(QMenu* menu, const QString& id, TBaseTreeviewFrame* frame);
void BuildGuestUiToolBar(QToolBar* toolbar, const QString& id, TBaseTreeviewFrame* frame);
