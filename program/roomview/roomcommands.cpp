// The room window's commands: named actions that its tool bars and context
// menus show (menus.xml), each with what it does and when it is enabled.
// This file makes the table, fills the bars and menus and holds the view and
// zoom commands; the drawing tools (roomdrawcommands.cpp), the object
// commands (roomobjectcommands.cpp) and the main window's commands on the
// event's rooms (roomlistcommands.cpp) have files of their own.

#include "foundation/programstate.h"
#include "rooms/guestnotifier.h"
#include "roomview/roomcommands_p.h"
#include "roomview/roomwindow.h"
#include "roomview/seatroles.h"

#include "controls/colorpickcombo.h"
#include "controls/mainform.h"
#include "controls/ovmenus.h"
#include "event/eventdata.h"
#include "event/filterset.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/hugebitset.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/atomicfile.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/graphics.h"
#include "rooms/guest.h"
#include "rooms/infolabel.h"
#include "rooms/objectgroup.h"
#include "rooms/printarea.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/shapes.h"
#include "rooms/table.h"
#include "rooms/userobjects.h"
#include "roomview/librarywindow.h"
#include "roomview/roomprint.h"
#include "roomview/textdialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QBuffer>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

// Default contents of the tool bars and menus when menus.xml has no entry.
// The designer draws info labels always (they are edited there), so its bar
// and menu offer no switch for them.
const char kZoomBar[] = "ZOOM_MINUS ZOOM_PLUS ZOOM_OPT ZOOM_FIT ZOOM_SELECTION ZOOM_OBJECT | ROOMVIEW_MODE_EVENT "
                        "ROOMVIEW_MODE_DESIGN SHOW_RULER | PRINT_ROOM SAVEPDF_ROOM";
// Command names are separated by spaces and "|" stands between groups. The pieces are adjacent
// string literals that the language joins without a gap, so a piece that ends in a name needs its
// trailing space, or two names would merge into one that no lookup finds.
const char kGuestBar[] =
    "SHOW_GUESTNAME_FULL SHOW_GUESTNAME_FIRST SHOW_GUESTNAME_LAST SHOW_GUESTNAME_OFF | SHOW_GUESTROLE1 "
    "SHOW_SEATOCCUPANCY SHOW_SEATNUMBER SHOW_TABLENAME";
// This bar has the single stepping button SHOW_GUESTNAME2, where the other guest bar has one
// button per choice. Both change the same view options of the canvas, so either shows what the
// other has set.
const char kGuestLeftBar[] =
    "SHOW_GUESTNAME2 | SHOW_GUESTSTATE SHOW_POSGUESTLINKS SHOW_NEGGUESTLINKS | SHOW_POSGUESTGROUP "
    "SHOW_NEGGUESTGROUP | SHOW_INFOLABELS SHOW_PRINTAREAS";
const char kDesignBar[] =
    "TOOL_SELECT TOOL_LINEDRAW TOOL_RECTOBJECT TOOL_RRECTOBJECT TOOL_OVALOBJECT TOOL_TEXTOBJECT "
    "TOOL_IMAGEOBJECT PRINTAREA_SELECTION | COPY_SELECTION DUPLICATE_SELECTION INSERT_FROM_CLIPBOARD "
    "REMOVEOBJECT | GROUP_OBJECTS UNGROUP_OBJECTS ROTATE_RIGHT MIRROR_H MIRROR_V | SHOW_GRID SNAP_TO_GRID "
    "| SHOW_PRINTAREAS";
// A default menu may name commands of the main window, such as ADDROOM, and SEATROLESUBMENU,
// because fillBars resolves menu defaults through menuEntry. A default bar is resolved through the
// window's own commands alone and would not find these names.
const char kGuestMenu[] =
    "UNSEATGUEST REMOVEGUESTS SEATROLESUBMENU TABLE_PROPERTIES ADD_OBJECTLABEL LABEL_PROPERTIES "
    "RENAME_PRINTAREA DELETE_PRINTAREA | SHOW_GUESTNAME SHOW_SEATNUMBER SHOW_TABLENAME SHOW_INFOLABELS "
    "SHOW_PRINTAREAS | VIEW_ZOOM_50 VIEW_ZOOM_75 VIEW_ZOOM_100 | PRINT_ROOM SAVEPDF_ROOM | ADDROOM RENAMEROOM "
    "EXPORTROOM REMOVEROOM";
const char kDesignMenu[] =
    "COPY_SELECTION DUPLICATE_SELECTION INSERT_FROM_CLIPBOARD REMOVEOBJECT REMOVETABLE | TO_FRONT TO_BACK "
    "ONE_TO_FRONT ONE_TO_BACK | GROUP_OBJECTS UNGROUP_OBJECTS ROTATE_RIGHT MIRROR_H MIRROR_V UNSEATGUEST "
    "REMOVEGUESTS SEATROLESUBMENU TABLE_PROPERTIES GRAPH_PROPERTIES TEXT_PROPERTIES | ADD_OBJECTLABEL "
    "LABEL_PROPERTIES RENAME_PRINTAREA DELETE_PRINTAREA | SAVE_SELECTION SAVE_AS_FAVORITE ADDTABLE | "
    "SHOW_PRINTAREAS | VIEW_ZOOM_50 VIEW_ZOOM_75 VIEW_ZOOM_100 | PRINT_ROOM SAVEPDF_ROOM";

// Steps the guest names on: full, first, last, none, full again.
void stepGuestNames(TRoomCanvas* c)
{
    // The changes are made to a copy and handed back in one call, so the canvas never holds a
    // half-changed set.
    TViewOptions o = c->viewoptions();
    // The three flags are read before they are cleared below, since the choice of the next step
    // depends on the old state.
    const bool full = o.contains(voGuestLabelsFull), first = o.contains(voGuestLabelsFirst),
               last = o.contains(voGuestLabelsLast);
    o.exclude(voGuestLabelsFull);
    o.exclude(voGuestLabelsFirst);
    o.exclude(voGuestLabelsLast);
    // If more than one flag was set, full wins over first and first over last. With only last set
    // no branch applies and the names stay off; with none set the final branch starts again at
    // full.
    if (full)
        o.include(voGuestLabelsFirst);
    else if (first)
        o.include(voGuestLabelsLast);
    else if (!last)
        o.include(voGuestLabelsFull);
    c->SetViewOptions(o);
    // SetViewOptions only stores the set, so without this repaint the old names would stay on the
    // screen.
    c->update();
}

} // namespace

// Gives a command's caption for use as plain text, for instance as the title of the seat role
// menu. Every ampersand is removed, because Qt reads it in menu texts as the mark of a shortcut
// letter.
QString actionCaption(const QString& name)
{
    return LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name).remove(QLatin1Char('&'));
}

// The commands are built on first demand, so a const lookup may have to build the window first;
// that is why constness is cast away. Callers must be ready for nullptr: fillBars then asks the
// main window, and showGuestNameChoice leaves its button as it is.
QAction* TRoomWindow::Command(const QString& name) const
{
    const_cast<TRoomWindow*>(this)->EnsureBuilt();
    return FCommands.Find(name);
}

// Brings the state of the commands up to date with the window. The timer of createCommands calls
// it regularly, and the context menu calls it just before it opens.
void TRoomWindow::UpdateActions() { FCommands.Update(); }

void TRoomWindow::createViewCommands()
{
    // The command lambdas copy this pointer and keep it after the function returns, so the canvas
    // must stay the same object for as long as the commands can run.
    TRoomCanvas* c = FOVView;
    // Zooming out stops at 10 %, zooming in at 100 % (larger factors only
    // by typing or fitting).
    FCommands.Add({
        {QStringLiteral("ZOOM_MINUS"), [this] { ZoomOut(); }, [this](QAction* a) { a->setEnabled(ZoomFactor() > 10); }},
        {QStringLiteral("ZOOM_PLUS"), [this] { ZoomIn(); }, [this](QAction* a) { a->setEnabled(ZoomFactor() < 100); }},
        {QStringLiteral("ZOOM_OPT"), [this] { SetEZoomFactor(100); },
         [this](QAction* a) { a->setEnabled(ZoomFactor() != 100); }},
        {QStringLiteral("ZOOM_FIT"), [this] { ZoomToFit(); }, [this](QAction* a) { a->setEnabled(FRoom != nullptr); }},
    });

    // Tools and modes (each group checks one).
    auto* tools = new QActionGroup(this);
    // The table itself ends with this function, but the lambdas copy the mode and the names are
    // string literals, so nothing they hold goes stale.
    const std::pair<const char*, TRoomEditMode> toolModes[] = {
        {"TOOL_SELECT", remSelect}, {"ZOOM_SELECTION", remZoomRect}, {"ZOOM_OBJECT", remZoomObj}};
    // The check mark is read from the canvas's edit mode and not remembered here, so a mode set
    // from elsewhere shows at the next update.
    for (const auto& [name, mode] : toolModes)
        tools->addAction(
            FCommands.Add({QString::fromLatin1(name), [c, mode = mode] { c->SetCurrentEditMode(mode); },
                           [c, mode = mode](QAction* a) { a->setChecked(c->CurrentEditMode() == mode); }, true}));
    auto* modes = new QActionGroup(this);
    for (const auto& [name, mode] :
         {std::pair{"ROOMVIEW_MODE_EVENT", vmGuestMode}, std::pair{"ROOMVIEW_MODE_DESIGN", vmRoomDesigner}})
        modes->addAction(FCommands.Add({QString::fromLatin1(name), [this, mode = mode] { SetViewmode(mode); },
                                        [this, mode = mode](QAction* a) { a->setChecked(FViewMode == mode); }, true}));

    // View options.
    const std::pair<const char*, TViewOption> options[] = {
        {"SHOW_GUESTNAME_FULL", voGuestLabelsFull}, {"SHOW_GUESTNAME_FIRST", voGuestLabelsFirst},
        {"SHOW_GUESTNAME_LAST", voGuestLabelsLast}, {"SHOW_GUESTROLE1", voGuestRole1},
        {"SHOW_GUESTROLE2", voGuestRole2},          {"SHOW_GUESTROLE3", voGuestRole3},
        {"SHOW_SEATOCCUPANCY", voSeatOccupied},     {"SHOW_SEATOCCUPANCY2", voSeatOccupied2},
        {"SHOW_SEATNUMBER", voSeatNumbers},         {"SHOW_TABLENAME", voTableLabels},
        {"SHOW_GUESTSTATE", voGuestStates},         {"SHOW_POSGUESTLINKS", voPosGuestLinks},
        {"SHOW_NEGGUESTLINKS", voNegGuestLinks},    {"SHOW_POSGUESTGROUP", voPosGuestGroup},
        {"SHOW_NEGGUESTGROUP", voNegGuestGroup},    {"SHOW_INFOLABELS", voInfoLabels},
        {"SHOW_PRINTAREAS", voPrintAreas},          {"SHOW_MENU", voMenus}};
    // A checkable action has already toggled when its handler runs, so isChecked gives the wanted
    // new state. These actions are in no action group: a checked one can be clicked off again, and
    // options that exclude each other are sorted out by SetViewOption. The marks of those it
    // clears follow at the next update.
    for (const auto& [name, o] : options)
        FCommands.Add(
            {QString::fromLatin1(name),
             [this, c, o = o, name = name] { c->SetViewOption(o, Command(QLatin1String(name))->isChecked()); },
             [c, o = o](QAction* a) { a->setChecked(c->viewoptions().contains(o)); }, true});
    FCommands.Add({
        // Guest names on or off (full names when switched on), and the
        // button that steps through full, first, last and no names with the
        // picture of the choice it leaves.
        {QStringLiteral("SHOW_GUESTNAME"),
         [this, c] { c->SetViewOption(voGuestLabelsFull, Command(QStringLiteral("SHOW_GUESTNAME"))->isChecked()); },
         [c](QAction* a) { a->setChecked((c->viewoptions().bits() & 0x1C) != 0); }, true},
        {QStringLiteral("SHOW_GUESTNAME2"), [c] { stepGuestNames(c); },
         [this, c](QAction* a) { showGuestNameChoice(a, c->viewoptions()); }},
        {QStringLiteral("SHOW_GUESTNAME_OFF"),
         [c] {
             // The handler clears all three options without asking for its own check mark. A click
             // while the names are already off unchecks the action but changes no option, and the
             // next update checks it again.
             c->SetViewOption(voGuestLabelsFull, false);
             c->SetViewOption(voGuestLabelsFirst, false);
             c->SetViewOption(voGuestLabelsLast, false);
         },
         [c](QAction* a) { a->setChecked((c->viewoptions().bits() & 0x1C) == 0); }, true},
        {QStringLiteral("SHOW_GRID"),
         [this] {
             // The window keeps its own flag beside the canvas's setting, and the check mark reads
             // the window's flag. Both have to be set together, or the button and the drawn grid
             // would disagree.
             FShowGrid = Command(QStringLiteral("SHOW_GRID"))->isChecked();
             FOVView->SetShowGrid(FShowGrid);
         },
         [this](QAction* a) { a->setChecked(FShowGrid); }, true},
        {QStringLiteral("SNAP_TO_GRID"),
         [this, c] {
             const bool on = Command(QStringLiteral("SNAP_TO_GRID"))->isChecked();
             // Switching on sets grid and guide line snapping together, and switching off empties
             // the whole set. The check mark looks at the grid mode alone, so with only guide line
             // snapping active the button shows as off.
             c->SetMagnetModes(on ? TMagnetModes{mmGridMagnetic, mmHelpLineMagnetic} : TMagnetModes{});
         },
         [c](QAction* a) { a->setChecked(c->MagnetModes().contains(mmGridMagnetic)); }, true},
        {QStringLiteral("SHOW_RULER"), [this] { SetRulersVisible(Command(QStringLiteral("SHOW_RULER"))->isChecked()); },
         [this](QAction* a) { a->setChecked(FUnitBox && !FUnitBox->isHidden()); }, true},
    });
}

// Runs as the update step of SHOW_GUESTNAME2 and borrows the picture of the command that stands
// for the current choice.
void TRoomWindow::showGuestNameChoice(QAction* a, const TViewOptions& o) const
{
    a->setChecked(false);
    const char* shown = o.contains(voGuestLabelsFull) ? "SHOW_GUESTNAME_FULL"
        : o.contains(voGuestLabelsFirst)              ? "SHOW_GUESTNAME_FIRST"
        : o.contains(voGuestLabelsLast)               ? "SHOW_GUESTNAME_LAST"
                                                      : "SHOW_GUESTNAME_OFF";
    // The name of the choice last shown is kept as a property of the action. Updates come several
    // times a second, so the icon is set only when the choice differs: after a step from full to
    // first the property still says SHOW_GUESTNAME_FULL, the icon changes once, and later updates
    // find both equal.
    if (QAction* choice = Command(QLatin1String(shown)); choice && a->property("shownChoice") != shown) {
        a->setProperty("shownChoice", QLatin1String(shown));
        a->setIcon(choice->icon());
        // Without pictures the button names the choice.
        if (choice->icon().isNull())
            a->setText(choice->text());
    }
}

// Makes the commands that fillBars later looks up by name, then starts the timer that keeps their
// state current.
void TRoomWindow::createCommands()
{
    createViewCommands();
    createEditCommands();
    createDrawingCommands();
    createPropertyCommands();
    createPropertyBar();

    // The state of the commands depends on selection, zoom, modes and more, so it is polled and
    // not pushed by each change. The timer is a child of the window and ends with it.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        // A hidden window skips the work; once shown again it is up to date after at most about
        // one interval of 250 ms.
        if (isVisible()) {
            UpdateActions();
            UpdateStatus();
        }
    });
    timer->start(250);
}

void TRoomWindow::fillBars()
{
    const std::unique_ptr<TOV_MenuList> menus = LoadMenuDefinitions();
    // The window's own commands first, then the main window's (room commands).
    const TActionLookup lookup = [this](const QString& name) {
        // The window's own command wins when both windows have one of that name. Without a host
        // main window, or when it does not know the name either, the result may be nullptr.
        QAction* a = Command(name);
        if (!a)
            if (TOVMainForm* mf = HostMainWindow())
                a = mf->FindAction(name);
        return a;
    };
    // The built-in tool bars show the window's own commands only; its
    // built-in menus hold the seat-role sub-menu too.
    const TActionLookup own = [this](const QString& name) { return Command(name); };
    // The seat role entry is a menu and not a command, so its menu action is supplied here.
    // FSeatRoleMenu is read only when the lambda is called, which is why the lambda can be written
    // before the menu exists.
    const TActionLookup menuEntry = [this, lookup](const QString& name) {
        return name == QLatin1String("SEATROLESUBMENU") ? FSeatRoleMenu->menuAction() : lookup(name);
    };
    auto fill = [&](QToolBar* bar, const char* id, const char* defaults) {
        FillFromMenus(bar, menus.get(), id, defaults, lookup, own);
    };
    auto fillMenu = [&](QMenu* menu, const char* id, const char* defaults) {
        FillFromMenus(menu, menus.get(), id, defaults, lookup, menuEntry);
    };
    // The zoom box is a widget and has no command name, so it cannot come from a menu definition
    // and is added by hand.
    FToolBar->addWidget(FZoomCombo);
    fill(FToolBar, "ROOM_ZOOMTOOLBAR", kZoomBar);
    fill(FGuestBar, "ROOM_GUESTTOOLBAR", kGuestBar);
    fill(FGuestLeftBar, "ROOM_GUESTTOOLBAR_LEFT", kGuestLeftBar);
    fill(FDesignBar, "ROOM_DESIGNTOOLBAR", kDesignBar);
    FGuestMenu = new QMenu(this);
    FDesignMenu = new QMenu(this);
    // This menu has to exist before the two fillMenu calls below, because menuEntry dereferences
    // it when a default list names SEATROLESUBMENU.
    FSeatRoleMenu = new QMenu(actionCaption(QStringLiteral("SEATROLESUBMENU")), this);
    FSeatRoleMenu->setObjectName(QStringLiteral("SEATROLESUBMENU"));
    // The entries are made each time the menu is about to open, so they fit the object that was
    // clicked and the roles of that moment.
    connect(FSeatRoleMenu, &QMenu::aboutToShow, this, [this] { fillSeatRoleMenu(); });
    fillMenu(FGuestMenu, "ROOM_GUESTCONTEXTMENU", kGuestMenu);
    fillMenu(FDesignMenu, "ROOM_DESIGNERCONTEXTMENU", kDesignMenu);
    // With this policy Qt emits customContextMenuRequested for the canvas in place of calling its
    // context menu handler.
    FOVView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FOVView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The flag is raised before UpdateActions, so that the commands are enabled for the object
        // under the click. The popup call below returns at once, so the flag cannot be lowered
        // here; the menus' aboutToHide does that.
        FContextMenuOpen = true;
        UpdateActions();
        TOV_Object* o = FOVView->ContextMenuObject();
        // A cast of nullptr gives nullptr, so a click on empty floor disables the sub-menu just as
        // a click on an object that is neither seat nor table does.
        FSeatRoleMenu->setEnabled(dynamic_cast<TOV_Seat*>(o) || dynamic_cast<TOV_Table*>(o));
        (FViewMode == vmRoomDesigner ? FDesignMenu : FGuestMenu)->popup(FOVView->mapToGlobal(pos));
    });
    // The menu hides before its command runs: the context object counts
    // until the events of that click are handled.
    for (QMenu* menu : {FGuestMenu, FDesignMenu})
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, [this] { FContextMenuOpen = false; }); });
}
