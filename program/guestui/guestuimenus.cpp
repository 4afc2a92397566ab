/*
 * Fills the popup menus and tool bars of the lists from entries of one XML definition file.
 * ListMenuDefinition loads and caches the file; both builders pass the entry they find a lookup
 * that turns action names into actions, and an unknown id leaves the menu or tool bar as it was.
 */
#include "guestui/guestuimenus.h"

#include "controls/mainform.h"
#include "controls/ovmenus.h"
#include "foundation/ovexceptions.h"
#include "foundation/pathutils.h"
#include "guestui/basetreeframe.h"

#include <QFileInfo>
#include <QMenu>
#include <QToolBar>

#include <memory>

TOV_MenuItem* ListMenuDefinition(const QString& id)
{
    static std::unique_ptr<TOV_MenuList> menus;
    static QString readFrom;
    const QString path = ConfigFilePath(QStringLiteral("listmenus.xml"));
    // The file is also read again when the config path has changed. After a missing or unreadable
    // file the cache stays empty, so the next call tries once more.
    if (!menus || readFrom != path) {
        readFrom = path;
        menus.reset();
        try {
            if (QFileInfo::exists(path))
                menus = std::make_unique<TOV_MenuList>(path);
        } catch (const EOvError& e) {
            qWarning("%s", qPrintable(e.message()));
        }
    }
    return menus ? menus->GetItemById(id) : nullptr;
}

namespace {

TActionLookup Lookup(TBaseTreeviewFrame* frame)
{
    return [frame](const QString& name) -> QAction* {
        if (QAction* a = frame->Action(name))
            return a;
        TOVMainForm* mf = frame->MainWindow();
        return mf ? mf->FindAction(name) : nullptr;
    };
}

} // namespace

void BuildGuestUiMenu(QMenu* menu, const QString& id, TBaseTreeviewFrame* frame)
{
    if (TOV_MenuItem* def = ListMenuDefinition(id))
        def->ConfigurePopupMenu(menu, Lookup(frame));
}

void BuildGuestUiToolBar(QToolBar* toolbar, const QString& id, TBaseTreeviewFrame* frame)
{
    if (TOV_MenuItem* def = ListMenuDefinition(id))
        def->ConfigureToolbar(toolbar, Lookup(frame));
}
