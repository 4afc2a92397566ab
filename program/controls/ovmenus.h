#pragma once
// Menu definitions: the program's menu bars, tool bars and context menus are
// read from menus.xml of the configuration folder and bound to actions by
// name. A TOV_MenuList holds one tree per MenuBar, ToolBar or ContextMenu
// element, keyed by its id (letter case ignored); a tree fills a QMenuBar, a
// QMenu or a QToolBar with the actions a look-up function finds.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

enum class TOV_MenuType { mnuMain, mnuPopup, mnuToolbar, mnuCaption, mnuItem, mnuSeparator };

// Finds an action by name; nullptr when there is none.
using TActionLookup = std::function<QAction*(const QString& name)>;

// Fills the seat-role sub-menu: an entry named SEATROLESUBMENU of a popup
// menu becomes a sub-menu that this function fills (the main window
// installs it; without it the sub-menu stays empty).
using TSeatRoleMenuFiller = std::function<void(QMenu* menu)>;
void SetSeatRoleMenuFiller(TSeatRoleMenuFiller filler);

class TOV_MenuItem {
public:
    TOV_MenuItem(TOV_MenuItem* owner, TOV_MenuType type, const QString& action);
    TOV_MenuItem* Add(TOV_MenuType type, const QString& action);

    TOV_MenuItem* FParent = nullptr;
    TOV_MenuType FType;
    QString FAction;
    QString FCaption; // key of MENU_CAPTIONS; empty when none
    std::vector<std::unique_ptr<TOV_MenuItem>> FSubItems;
    int FSize = 0; // 2: a tool bar of large pictures
    int Size() const { return FSize; }

    // Fills a menu bar: an entry with a caption key is a sub-menu headed by
    // that key's text, any other entry the action found. Existing content is
    // removed first.
    void CreateActionClients(QMenuBar* bar, const TActionLookup& lookup) const;
    // Rebuilds a popup menu from the sub-items: each entry is its action
    // (a caption key heads no sub-menu here), an entry with entries of its
    // own opens them. First-level entries whose action is missing stay as
    // disabled items captioned with their key; below, they are left out.
    void ConfigurePopupMenu(QMenu* menu, const TActionLookup& lookup) const;
    // Adds tool buttons for the sub-items in document order; entries without
    // action are skipped, an entry with sub-items gets a drop-down menu.
    void ConfigureToolbar(QToolBar* toolbar, const TActionLookup& lookup) const;

private:
    enum class TFillMode { MenuBar, PopupTop, PopupSub };
    void fillMenu(QMenu* menu, const TActionLookup& lookup, TFillMode mode) const;
};

// Rebuilds `menu` from the entry `id` of the program's menus.xml. False,
// the menu left as it was, when the file or the entry is missing or the
// file cannot be read.
bool ConfigurePopupMenuFromDefinitions(QMenu* menu, const QString& id, const TActionLookup& lookup);

class TOV_MenuList {
public:
    // Reads and parses the file; throws EOvError when it cannot be read or
    // is not well-formed.
    explicit TOV_MenuList(const QString& templatename);
    ~TOV_MenuList();

    TOV_MenuItem* GetItemById(const QString& id) const;

private:
    void parse(const QByteArray& text, const QString& name);
    std::map<QString, std::unique_ptr<TOV_MenuItem>> FMenuList; // upper-case id
    friend class TOV_MenuParser;
};

// The configuration's menus.xml; nullptr when there is none or it cannot be
// read (the built-in defaults serve then).
std::unique_ptr<TOV_MenuList> LoadMenuDefinitions();
// Fills a tool bar or a menu from the entry `id` of `menus`, else with the
// actions named by `defaults` (names between blanks, "|" a separator) that
// `defaultLookup` finds (empty: `lookup`).
void FillFromMenus(QToolBar* bar, const TOV_MenuList* menus, const char* id, const char* defaults,
                   const TActionLookup& lookup, const TActionLookup& defaultLookup = {});
void FillFromMenus(QMenu* menu, const TOV_MenuList* menus, const char* id, const char* defaults,
                   const TActionLookup& lookup, const TActionLookup& defaultLookup = {});
