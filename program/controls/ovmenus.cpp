/*
 * Turns menu definitions in XML into trees of entries and builds menu bars, popup menus and tool
 * bars from them. A TOV_MenuList reads the file and lets TOV_MenuParser hang one tree per root
 * element into its map; GetItemById hands out a root, whose Configure methods or
 * CreateActionClients walk the tree. The recursive fillMenu serves menu bars and popups alike.
 * Widgets get the actions that the look-up returns, so the definitions may be dropped after a
 * fill. The seat-role filler is shared by all menus and must be installed before a fill that needs
 * it.
 */
#include "controls/ovmenus.h"

#include "controls/ovcontrols.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/xmlerrortext.h"
#include "platform/xmlreader.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <type_traits>

// FParent only points back and is null for a root; ownership runs downwards through FSubItems.
TOV_MenuItem::TOV_MenuItem(TOV_MenuItem* owner, TOV_MenuType type, const QString& action)
    : FParent(owner), FType(type), FAction(action)
{
}

TOV_MenuItem* TOV_MenuItem::Add(TOV_MenuType type, const QString& action)
{
    // Each entry is allocated on its own, so the returned pointer stays valid when the vector
    // grows.
    FSubItems.push_back(std::make_unique<TOV_MenuItem>(this, type, action));
    return FSubItems.back().get();
}

namespace {

QAction* lookUp(const TActionLookup& lookup, const QString& name)
{
    // Calling an empty std::function would throw, so a missing look-up counts as "no action", as
    // does an entry without a name.
    return (lookup && !name.isEmpty()) ? lookup(name) : nullptr;
}

QString menuCaption(const QString& key) { return LocalizedText(QStringLiteral("MENU_CAPTIONS"), key, key); }

} // namespace

namespace {

TSeatRoleMenuFiller& seatRoleMenuFiller()
{
    // A local static exists by its first use, whatever the order of static initialisation.
    static TSeatRoleMenuFiller filler;
    return filler;
}

} // namespace

void SetSeatRoleMenuFiller(TSeatRoleMenuFiller filler) { seatRoleMenuFiller() = std::move(filler); }

// Appends the sub-items to the menu and calls itself for nested entries. The order of the tests
// matters: the seat-role entry comes before captions and sub-items, and in a menu bar a caption
// wins over the entry's action.
void TOV_MenuItem::fillMenu(QMenu* menu, const TActionLookup& lookup, TFillMode mode) const
{
    for (const auto& sub : FSubItems) {
        if (sub->FType == TOV_MenuType::mnuSeparator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = lookUp(lookup, sub->FAction);
        if (sub->FAction.compare(QLatin1String("SEATROLESUBMENU"), Qt::CaseInsensitive) == 0) {
            QMenu* child = menu->addMenu(
                action ? action->text() : LocalizedText(QStringLiteral("ACTION_CAPTIONS"), sub->FAction, sub->FAction));
            child->menuAction()->setObjectName(QStringLiteral("SEATROLESUBMENU"));
            // The enabled state is taken once, at the time of the fill.
            if (action)
                child->menuAction()->setEnabled(action->isEnabled());
            if (seatRoleMenuFiller())
                seatRoleMenuFiller()(child);
            continue;
        }
        if (mode == TFillMode::MenuBar && !sub->FCaption.isEmpty()) {
            // In a menu bar a caption key heads a sub-menu.
            QMenu* child = menu->addMenu(menuCaption(sub->FCaption));
            // A caption without sub-items still gives a sub-menu, which then stays empty.
            child->menuAction()->setObjectName(sub->FCaption);
            sub->fillMenu(child, lookup, mode);
            continue;
        }
        if (!sub->FSubItems.empty()) {
            // An entry with entries of its own opens them; below the first
            // level of a context menu only entries with a command are shown.
            if (!action && mode == TFillMode::PopupSub)
                continue;
            // Both popup modes turn into PopupSub, so a missing action leaves a placeholder on the
            // first level but nothing further down.
            const TFillMode below = mode == TFillMode::MenuBar ? mode : TFillMode::PopupSub;
            // An action that brings its own menu goes in as it is; the sub-items defined for it
            // are not used.
            if (action && action->menu<QMenu*>()) {
                menu->addAction(action);
                continue;
            }
            QMenu* child = action ? menu->addMenu(action->icon(), action->text())
                                  : menu->addMenu(menuCaption(sub->FCaption.isEmpty() ? sub->FAction : sub->FCaption));
            child->menuAction()->setObjectName(action ? action->objectName() : sub->FAction);
            // Title and states follow the action on every change. With the sub-menu as context
            // object the connection ends when it is destroyed, so the captured pointer is not used
            // afterwards.
            if (action)
                QObject::connect(action, &QAction::changed, child, [child, action] {
                    child->setTitle(action->text());
                    child->menuAction()->setEnabled(action->isEnabled());
                    child->menuAction()->setVisible(action->isVisible());
                });
            sub->fillMenu(child, lookup, below);
        } else if (action) {
            // A context menu's entry is its command, whether or not it names
            // a caption key (the command's caption shows).
            menu->addAction(action);
        } else if (mode == TFillMode::PopupTop) {
            // An entry whose action does not exist stays visible in a
            // context menu, without a command behind it.
            QAction* placeholder = menu->addAction(sub->FCaption.isEmpty() ? sub->FAction : menuCaption(sub->FCaption));
            placeholder->setEnabled(false);
        }
    }
}

// Builds only the top level itself and leaves the menus below to fillMenu. Separators on this
// level are dropped, as are entries with neither caption, sub-items nor a found action.
void TOV_MenuItem::CreateActionClients(QMenuBar* bar, const TActionLookup& lookup) const
{
    bar->clear();
    for (const auto& sub : FSubItems) {
        if (sub->FType == TOV_MenuType::mnuSeparator)
            continue;
        QAction* action = lookUp(lookup, sub->FAction);
        if (!sub->FCaption.isEmpty() || !sub->FSubItems.empty()) {
            // The title is the caption's text, else the action's text, else the bare action name.
            QString title = sub->FCaption.isEmpty() ? (action ? action->text() : sub->FAction)
                                                    : menuCaption(sub->FCaption);
            QMenu* menu = bar->addMenu(title);
            menu->menuAction()->setObjectName(sub->FCaption.isEmpty() ? sub->FAction : sub->FCaption);
            sub->fillMenu(menu, lookup, TFillMode::MenuBar);
        } else if (action) {
            bar->addAction(action);
        }
    }
}

void TOV_MenuItem::ConfigurePopupMenu(QMenu* menu, const TActionLookup& lookup) const
{
    // Clearing first lets the same menu be configured again without doubling its entries.
    menu->clear();
    fillMenu(menu, lookup, TFillMode::PopupTop);
}

// Appends to whatever the tool bar already holds, unlike the menu methods, which clear first.
void TOV_MenuItem::ConfigureToolbar(QToolBar* toolbar, const TActionLookup& lookup) const
{
    for (const auto& sub : FSubItems) {
        if (sub->FType == TOV_MenuType::mnuSeparator) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = lookUp(lookup, sub->FAction);
        if (!action)
            continue;
        if (!sub->FSubItems.empty()) {
            auto* button = new TOVToolbutton(toolbar);
            button->setDefaultAction(action);
            // A tool button does not take ownership of its menu, so the button is made the parent
            // to delete the popup along with it.
            auto* popup = new QMenu(button);
            sub->ConfigurePopupMenu(popup, lookup);
            button->setMenu(popup);
            toolbar->addWidget(button);
        } else {
            toolbar->addAction(action);
        }
    }
}

// ---- Parsing -----------------------------------------------------------------------------

class TOV_MenuParser : public ov::XmlHandler {
public:
    // The parser writes straight into the list's map, so the list must outlive it.
    explicit TOV_MenuParser(TOV_MenuList& list) : list_(list) {}

    void startDocument() override
    {
        current_ = nullptr;
        old_ = nullptr;
    }
    // Attributes are collected before the startElement they belong to, which reads and then clears
    // them. Names are lowered to match in any letter case; values stay as written.
    void attribute(const QString& name, const QString& value) override { attributes_.insert(name.toLower(), value); }
    // current_ is the innermost open entry; it is null outside a menu and while an unknown element
    // is skipped, when old_ remembers where to resume. Elements outside any menu, such as one
    // enclosing all the bars, change neither.
    void startElement(const QString& name) override
    {
        const QString n = name.toLower();
        const QString action = attributes_.value(QStringLiteral("action"));
        TOV_MenuType rootType = TOV_MenuType::mnuItem;
        bool root = true;
        if (n == QLatin1String("menubar"))
            rootType = TOV_MenuType::mnuMain;
        else if (n == QLatin1String("toolbar"))
            rootType = TOV_MenuType::mnuToolbar;
        else if (n == QLatin1String("contextmenu"))
            rootType = TOV_MenuType::mnuPopup;
        else
            root = false;
        if (root) {
            auto item = std::make_unique<TOV_MenuItem>(nullptr, rootType, action);
            if (rootType == TOV_MenuType::mnuToolbar && attributes_.value(QStringLiteral("size")) == QLatin1String("2"))
                item->FSize = 2;
            // The raw pointer is taken before the move and stays good, because the map then owns
            // the same object.
            current_ = item.get();
            const QString id = attributes_.value(QStringLiteral("id")).toUpper();
            // A later root with the same id replaces the earlier tree.
            list_.FMenuList[id] = std::move(item);
        } else if ((n == QLatin1String("menu") || n == QLatin1String("item")) && current_) {
            const bool separator = attributes_.value(QStringLiteral("type"))
                                       .compare(QLatin1String("separator"), Qt::CaseInsensitive) == 0;
            // The new entry becomes current, so elements nested in it attach to it until
            // endElement steps back to its parent.
            current_ = current_->Add(separator ? TOV_MenuType::mnuSeparator : TOV_MenuType::mnuItem, action);
            current_->FCaption = attributes_.value(QStringLiteral("caption"));
        } else if (current_) {
            // Anything else inside a menu is skipped as a whole.
            old_ = current_;
            current_ = nullptr;
            // Counts the open elements of the skipped part, this one included: for an x that holds
            // one y it runs 1, 2, 1, 0, and at 0 the menu resumes.
            depth_ = 1;
            attributes_.clear();
            return;
        } else if (old_) {
            ++depth_;
        }
        // Without this the next element would inherit attributes it does not have.
        attributes_.clear();
    }
    void endElement(const QString&) override
    {
        // While an entry is current, the element that ends is that entry, so stepping to the
        // parent keeps pace with the document.
        if (current_) {
            if (current_->FParent)
                current_ = current_->FParent;
            else
                current_ = nullptr; // the root ends
        } else if (old_ && --depth_ <= 0) {
            current_ = old_;
            old_ = nullptr;
        }
    }

private:
    TOV_MenuList& list_;
    QHash<QString, QString> attributes_;
    TOV_MenuItem* current_ = nullptr;
    TOV_MenuItem* old_ = nullptr;
    int depth_ = 0;
};

void TOV_MenuList::parse(const QByteArray& text, const QString& name)
{
    TOV_MenuParser parser(*this);
    ov::XmlReader reader;
    if (!reader.parse(text, parser))
        throw EOvError(XmlFileErrorText(name, reader.firstError()));
}

TOV_MenuList::TOV_MenuList(const QString& templatename)
{
    QFile file(templatename);
    if (!file.open(QIODevice::ReadOnly))
        throw EOvError(QStringLiteral("Cannot open file \"%1\". %2").arg(templatename, file.errorString()));
    // If parsing throws, construction fails and the entries read so far are destroyed, so no
    // caller sees half a list.
    parse(file.readAll(), templatename);
}

TOV_MenuList::~TOV_MenuList() = default;

// The list keeps ownership; the pointer is good only as long as the list lives.
TOV_MenuItem* TOV_MenuList::GetItemById(const QString& id) const
{
    auto it = FMenuList.find(id.toUpper());
    return it == FMenuList.end() ? nullptr : it->second.get();
}

bool ConfigurePopupMenuFromDefinitions(QMenu* menu, const QString& id, const TActionLookup& lookup)
{
    const QString path = ConfigFilePath(QStringLiteral("menus.xml"));
    if (!QFileInfo::exists(path))
        return false;
    try {
        const TOV_MenuList menus(path);
        if (TOV_MenuItem* item = menus.GetItemById(id)) {
            // The menu is first touched here, after file and entry have been found, which keeps it
            // unchanged in the failing cases.
            item->ConfigurePopupMenu(menu, lookup);
            return true;
        }
    } catch (const EOvError& e) {
        qWarning("%s", qPrintable(e.message()));
    }
    return false;
}

std::unique_ptr<TOV_MenuList> LoadMenuDefinitions()
{
    try {
        const QString path = ConfigFilePath(QStringLiteral("menus.xml"));
        if (QFileInfo::exists(path))
            return std::make_unique<TOV_MenuList>(path);
    } catch (...) {
        // Without a readable menu file the built-in defaults serve.
    }
    return nullptr;
}

namespace {

template <class Bar>
void fillFromMenus(Bar* bar, const TOV_MenuList* menus, const char* id, const char* defaults,
                   const TActionLookup& lookup, const TActionLookup& defaultLookup)
{
    // An entry that is found is final, even if it adds nothing; the defaults serve only when the
    // list or the id is missing.
    if (menus)
        if (TOV_MenuItem* item = menus->GetItemById(QString::fromLatin1(id))) {
            // The choice must be made at compile time, since neither method accepts the other kind
            // of widget.
            if constexpr (std::is_same_v<Bar, QToolBar>)
                item->ConfigureToolbar(bar, lookup);
            else
                item->ConfigurePopupMenu(bar, lookup);
            return;
        }
    const TActionLookup& find = defaultLookup ? defaultLookup : lookup;
    for (const QString& name : QString::fromLatin1(defaults).split(u' ', Qt::SkipEmptyParts)) {
        // "A | B" gives A, a separator and B. The bar needs blanks around it: "A|B" would be
        // looked up as one name. Names without an action are passed over.
        if (name == QLatin1String("|"))
            bar->addSeparator();
        else if (QAction* a = find(name))
            bar->addAction(a);
    }
}

} // namespace

void FillFromMenus(QToolBar* bar, const TOV_MenuList* menus, const char* id, const char* defaults,
                   const TActionLookup& lookup, const TActionLookup& defaultLookup)
{
    fillFromMenus(bar, menus, id, defaults, lookup, defaultLookup);
}

void FillFromMenus(QMenu* menu, const TOV_MenuList* menus, const char* id, const char* defaults,
                   const TActionLookup& lookup, const TActionLookup& defaultLookup)
{
    fillFromMenus(menu, menus, id, defaults, lookup, defaultLookup);
}
