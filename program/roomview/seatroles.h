#pragma once
// The seat-role sub-menu of the room windows' context menus: one entry per
// role below the root role (nested for roles with sub-roles, each such
// sub-menu ending with the role itself), then "no role". The entries carry
// the role id as their data; choosing one gives the seat (or every seat of
// the table) under the context menu that role.

#include <functional>

class QMenu;
class TNamedImageList;
class TOV_Object;
class TRoleConfig;

struct TSeatRoleMenuCommands {
    std::function<void(int roleId)> select;
    std::function<void()> clear;
    // The seat or table the menu acts on (nullptr: none, entries disabled).
    std::function<TOV_Object*()> target;
};

// Fills `menu` from the role configuration (`images`: the small role
// pictures, may be null); its ticks and enabled states are set by
// UpdateSeatRoleMenu.
void BuildSeatRoleMenu(QMenu* menu, TRoleConfig* roles, TNamedImageList* images, const TSeatRoleMenuCommands& commands);

// Ticks the entry of the target seat's role and enables the entries when
// the target is a seat or a table.
void UpdateSeatRoleMenu(QMenu* menu, TOV_Object* target);

// Builds `menu` from the role configuration (`images`: the small role
// pictures, may be null) and keeps the ticks and enabled states of its
// entries in step with the target each time it opens.
void FillSeatRoleMenu(QMenu* menu, TRoleConfig* roles, TNamedImageList* images, const TSeatRoleMenuCommands& commands);

// Gives the seat, or every seat of the table (whose highlights go), the
// role `roleId` (-1: none). False when `target` is neither.
bool ApplySeatRole(TOV_Object* target, int roleId);
