/*
 * Turns the role tree into a checkable menu and writes a chosen role to seats. Building and
 * updating are separate passes: the first creates the entries and stores role ids in them, the
 * second walks the same entries and compares those ids with the target seat. The commands are
 * copied into the entries' handlers, so the caller's struct need not outlive the build.
 */
#include "roomview/seatroles.h"

#include "event/role.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"
#include "rooms/seat.h"
#include "rooms/table.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>

namespace {

QIcon roleIcon(TNamedImageList* images, const TOV_Role* role)
{
    const int index = role->ImageIndex();
    if (!images || index < 0 || index >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->GetImage(index)));
}

QString roleCaption(const TOV_Role* role)
{
    // Qt menus read a single & as a mnemonic mark, so it is doubled: "A & B" becomes "A && B" and
    // shows as "A & B".
    QString name = role->DisplayName();
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QAction* addRoleEntry(QMenu* menu, TNamedImageList* images, const TOV_Role* role, const TSeatRoleMenuCommands& commands)
{
    QAction* entry = menu->addAction(roleIcon(images, role), roleCaption(role));
    entry->setObjectName(QStringLiteral("SEATROLESELECT"));
    entry->setCheckable(true);
    entry->setData(role->RoleID());
    // The handler keeps the id, not the role, so it does not depend on the role object living on.
    const int id = role->RoleID();
    QObject::connect(entry, &QAction::triggered, menu, [select = commands.select, id] {
        if (select)
            select(id);
    });
    return entry;
}

void addRole(QMenu* menu, TNamedImageList* images, const TOV_Role* role, const TSeatRoleMenuCommands& commands,
             int depth)
{
    // Nesting stops at depth 16, where a role becomes a plain entry even if it has sub-roles; a
    // cycle in the role tree therefore ends too.
    const QList<TOV_Role*> subs = depth < 16 ? role->GetSubRoleList() : QList<TOV_Role*>();
    if (subs.isEmpty()) {
        addRoleEntry(menu, images, role, commands);
        return;
    }
    QMenu* child = menu->addMenu(roleIcon(images, role), roleCaption(role));
    child->menuAction()->setCheckable(true);
    child->menuAction()->setData(-2); // a heading, no role of its own
    for (const TOV_Role* sub : subs)
        addRole(child, images, sub, commands, depth + 1);
    child->addSeparator();
    addRoleEntry(child, images, role, commands);
}

// Ticks the target seat's role; answers whether an entry below is ticked.
bool updateStates(QMenu* menu, TOV_Object* target)
{
    // A null target fails both casts, which disables the entries and leaves the roles unticked.
    auto* seat = dynamic_cast<TOV_Seat*>(target);
    const bool usable = seat || dynamic_cast<TOV_Table*>(target);
    bool any = false;
    for (QAction* entry : menu->actions()) {
        if (entry->isSeparator())
            continue;
        if (QMenu* child = entry->menu()) {
            const bool ticked = updateStates(child, target);
            // The heading is ticked when an entry anywhere below it is, which leads the user to
            // the current role.
            entry->setChecked(ticked);
            entry->setEnabled(usable);
            any = any || ticked;
            continue;
        }
        const int id = entry->data().toInt();
        if (id < 0) { // "no role"
            entry->setEnabled(usable);
            continue;
        }
        // For a table `seat` is null: its entries are enabled, but no role is ticked. setChecked
        // does not emit triggered, so updating never assigns a role.
        const bool ticked = seat && seat->ESeatRole() == id;
        entry->setChecked(ticked);
        entry->setEnabled(usable);
        any = any || ticked;
    }
    return any;
}

} // namespace

void BuildSeatRoleMenu(QMenu* menu, TRoleConfig* roles, TNamedImageList* images, const TSeatRoleMenuCommands& commands)
{
    menu->clear();
    // Role 0 is the root; only its descendants become entries.
    if (TOV_Role* root = roles ? roles->FindRoleByID(0) : nullptr)
        for (const TOV_Role* role : root->GetSubRoleList())
            addRole(menu, images, role, commands, 0);
    menu->addSeparator();
    QAction* none = menu->addAction(
        LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("SEATROLECLEAR"), QStringLiteral("No role")));
    none->setData(-1);
    QObject::connect(none, &QAction::triggered, menu, [clear = commands.clear] {
        if (clear)
            clear();
    });
}

void UpdateSeatRoleMenu(QMenu* menu, TOV_Object* target) { updateStates(menu, target); }

void FillSeatRoleMenu(QMenu* menu, TRoleConfig* roles, TNamedImageList* images, const TSeatRoleMenuCommands& commands)
{
    BuildSeatRoleMenu(menu, roles, images, commands);
    // The target is asked for at each opening, since the same menu serves whichever object was
    // clicked.
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [menu, target = commands.target] { updateStates(menu, target ? target() : nullptr); });
}

bool ApplySeatRole(TOV_Object* target, int roleId)
{
    if (auto* seat = dynamic_cast<TOV_Seat*>(target)) {
        seat->SetESeatRole(roleId);
        return true;
    }
    auto* table = dynamic_cast<TOV_Table*>(target);
    if (!table)
        return false;
    // Empty seat positions are skipped, and a table without seats still counts as handled.
    for (int i = 0; i < table->SeatCount(); ++i)
        if (TOV_Seat* seat = table->SeatAt(i)) {
            seat->SetHighlighted(false);
            seat->SetESeatRole(roleId);
        }
    return true;
}
