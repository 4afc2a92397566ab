// The room window's commands: named actions that its tool bars and context
// menus show (menus.xml), each with what it does and when it is enabled.

#include "foundation/programstate.h"
#include "rooms/guestnotifier.h"
#include "roomview/roomwindow.h"
#include "roomview/seatroles.h"

#include "controls/colorpickcombo.h"
#include "controls/ovmenus.h"
#include "event/eventdata.h"
#include "event/filterset.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/hugebitset.h"
#include "foundation/mainform.h"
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
const char kGuestBar[] =
    "SHOW_GUESTNAME_FULL SHOW_GUESTNAME_FIRST SHOW_GUESTNAME_LAST SHOW_GUESTNAME_OFF | SHOW_GUESTROLE1 "
    "SHOW_SEATOCCUPANCY SHOW_SEATNUMBER SHOW_TABLENAME";
const char kGuestLeftBar[] =
    "SHOW_GUESTNAME2 | SHOW_GUESTSTATE SHOW_POSGUESTLINKS SHOW_NEGGUESTLINKS | SHOW_POSGUESTGROUP "
    "SHOW_NEGGUESTGROUP | SHOW_INFOLABELS SHOW_PRINTAREAS";
const char kDesignBar[] =
    "TOOL_SELECT TOOL_LINEDRAW TOOL_RECTOBJECT TOOL_RRECTOBJECT TOOL_OVALOBJECT TOOL_TEXTOBJECT "
    "TOOL_IMAGEOBJECT PRINTAREA_SELECTION | COPY_SELECTION DUPLICATE_SELECTION INSERT_FROM_CLIPBOARD "
    "REMOVEOBJECT | GROUP_OBJECTS UNGROUP_OBJECTS ROTATE_RIGHT MIRROR_H MIRROR_V | SHOW_GRID SNAP_TO_GRID "
    "| SHOW_PRINTAREAS";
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

QString actionCaption(const QString& name)
{
    return LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name).remove(QLatin1Char('&'));
}

// Steps the guest names on: full, first, last, none, full again.
void stepGuestNames(TRoomCanvas* c)
{
    TViewOptions o = c->viewoptions();
    const bool full = o.contains(voGuestLabelsFull), first = o.contains(voGuestLabelsFirst),
               last = o.contains(voGuestLabelsLast);
    o.exclude(voGuestLabelsFull);
    o.exclude(voGuestLabelsFirst);
    o.exclude(voGuestLabelsLast);
    if (full)
        o.include(voGuestLabelsFirst);
    else if (first)
        o.include(voGuestLabelsLast);
    else if (!last)
        o.include(voGuestLabelsFull);
    c->SetViewOptions(o);
    c->update();
}

} // namespace

QString SafeFileName(const QString& name)
{
    QString out;
    for (QChar c : name.trimmed()) {
        const bool reserved = QStringLiteral("/\\:*?\"<>|").contains(c);
        out += (reserved || c.category() == QChar::Other_Control) ? QChar(u'_') : c;
    }
    out = out.trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    out = out.left(100).trimmed();
    return out.isEmpty() ? QStringLiteral("room") : out;
}

QAction* TRoomWindow::Command(const QString& name) const
{
    const_cast<TRoomWindow*>(this)->EnsureBuilt();
    return FCommands.Find(name);
}

void TRoomWindow::Execute(const QString& name)
{
    EnsureBuilt();
    UpdateActions();
    if (QAction* a = Command(name); a && a->isEnabled())
        a->trigger();
}

void TRoomWindow::UpdateActions() { FCommands.Update(); }

TOV_Object* TRoomWindow::commandTable() const
{
    // From the context menu the commands act on the object it was opened
    // on; from the tool bar (or the keyboard) on the one selected object.
    TOV_Object* obj = FContextMenuOpen ? FOVView->ContextMenuObject() : nullptr;
    if (!obj && FOVView->Selection().size() == 1)
        obj = FOVView->Selection().front();
    if (auto* seat = dynamic_cast<TOV_Seat*>(obj))
        obj = seat->ETable();
    return obj && obj->EObjType() == ovTable ? obj : nullptr;
}

void TRoomWindow::createViewCommands()
{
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
    const std::pair<const char*, TRoomEditMode> toolModes[] = {
        {"TOOL_SELECT", remSelect}, {"ZOOM_SELECTION", remZoomRect}, {"ZOOM_OBJECT", remZoomObj}};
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
             c->SetViewOption(voGuestLabelsFull, false);
             c->SetViewOption(voGuestLabelsFirst, false);
             c->SetViewOption(voGuestLabelsLast, false);
         },
         [c](QAction* a) { a->setChecked((c->viewoptions().bits() & 0x1C) == 0); }, true},
        {QStringLiteral("SHOW_GRID"),
         [this] {
             FShowGrid = Command(QStringLiteral("SHOW_GRID"))->isChecked();
             FOVView->SetShowGrid(FShowGrid);
         },
         [this](QAction* a) { a->setChecked(FShowGrid); }, true},
        {QStringLiteral("SNAP_TO_GRID"),
         [this, c] {
             const bool on = Command(QStringLiteral("SNAP_TO_GRID"))->isChecked();
             c->SetMagnetModes(on ? TMagnetModes{mmGridMagnetic, mmHelpLineMagnetic} : TMagnetModes{});
         },
         [c](QAction* a) { a->setChecked(c->MagnetModes().contains(mmGridMagnetic)); }, true},
        {QStringLiteral("SHOW_RULER"), [this] { SetRulersVisible(Command(QStringLiteral("SHOW_RULER"))->isChecked()); },
         [this](QAction* a) { a->setChecked(FUnitBox && !FUnitBox->isHidden()); }, true},
    });
}

void TRoomWindow::showGuestNameChoice(QAction* a, const TViewOptions& o) const
{
    a->setChecked(false);
    const char* shown = o.contains(voGuestLabelsFull) ? "SHOW_GUESTNAME_FULL"
        : o.contains(voGuestLabelsFirst)              ? "SHOW_GUESTNAME_FIRST"
        : o.contains(voGuestLabelsLast)               ? "SHOW_GUESTNAME_LAST"
                                                      : "SHOW_GUESTNAME_OFF";
    if (QAction* choice = Command(QLatin1String(shown)); choice && a->property("shownChoice") != shown) {
        a->setProperty("shownChoice", QLatin1String(shown));
        a->setIcon(choice->icon());
        // Without pictures the button names the choice.
        if (choice->icon().isNull())
            a->setText(choice->text());
    }
}

void TRoomWindow::createEditCommands()
{
    TRoomCanvas* c = FOVView;
    auto hasRoom = [this] { return FRoom != nullptr; };
    auto selected = [c] { return c->SelectionCount(); };
    auto designer = [this] { return FViewMode == vmRoomDesigner; };
    auto table = [this] { return dynamic_cast<TOV_Table*>(commandTable()); };
    FCommands.Add({
        {QStringLiteral("REMOVEOBJECT"), [c] { c->RemoveSelection(); },
         [hasRoom, selected, designer](QAction* a) {
             a->setEnabled(hasRoom() && selected() > 0);
             a->setVisible(!hasRoom() || designer());
         }},
        {QStringLiteral("COPY_SELECTION"), [c] { c->CopySelectionToClipboard(); },
         [c](QAction* a) { a->setEnabled(c->CanCopy()); }},
        {QStringLiteral("DUPLICATE_SELECTION"), [c] { c->DuplicateSelection(); },
         [c](QAction* a) { a->setEnabled(c->CanCopy()); }},
        {QStringLiteral("INSERT_FROM_CLIPBOARD"), [c] { c->PasteFromClipboard(); },
         [hasRoom](QAction* a) { a->setEnabled(hasRoom() && TRoomCanvas::CanPaste()); }},
        {QStringLiteral("GROUP_OBJECTS"),
         [c] {
             if (TOV_Object* g = c->Group(c->SelectedObjects()))
                 c->SelectObject(g, true);
         },
         [hasRoom, selected](QAction* a) { a->setEnabled(hasRoom() && selected() > 1); }},
        {QStringLiteral("UNGROUP_OBJECTS"), [c] { c->UngroupSelection(); },
         [c](QAction* a) {
             a->setEnabled(c->Selection().size() == 1 && dynamic_cast<TOV_ObjectGroup*>(c->Selection().front()));
         }},
    });
    for (const TOrderStep& order : OrderSteps)
        FCommands.Add({QString::fromLatin1(order.name),
                       [this, c, move = order.step] {
                           TOV_Object* o = c->Selection().value(0);
                           if (!o)
                               return;
                           (o->*move)();
                           FRoom->TreeChange();
                           FRoom->InvalidateViews();
                           ContentModified();
                       },
                       [c, forward = order.forward](QAction* a) { a->setEnabled(c->CanReorderSelected(forward)); }});

    // Table commands: every change marks the event modified.
    const std::pair<const char*, void (*)(TOV_Table*)> tableChanges[] = {
        {"MIRROR_H", [](TOV_Table* t) { t->mirror(true, false); }},
        {"MIRROR_V", [](TOV_Table* t) { t->mirror(false, true); }},
        {"ROTATE_RIGHT", [](TOV_Table* t) {
             t->rotate();
             t->RotateCreationParams();
         }}};
    for (const auto& [name, change] : tableChanges)
        FCommands.Add({QString::fromLatin1(name),
                       [this, table, change = change] {
                           if (TOV_Table* t = table()) {
                               change(t);
                               FOVView->FitSize();
                               if (FRoom)
                                   FRoom->InvalidateViews();
                               ContentModified();
                           }
                       },
                       [table](QAction* a) { a->setEnabled(table() != nullptr); }});
    FCommands.Add({
        // The guest of the seat the context menu was opened on leaves it.
        {QStringLiteral("UNSEATGUEST"), [this] { unseatContextGuest(); },
         [this](QAction* a) {
             auto* seat = FContextMenuOpen ? dynamic_cast<TOV_Seat*>(FOVView->ContextMenuObject()) : nullptr;
             a->setEnabled(seat && seat->GetGuest());
         }},
        {QStringLiteral("REMOVEGUESTS"),
         [this, table] {
             if (TOV_Table* t = table()) {
                 t->UnseatAllGuests();
                 AnnounceSeatListChanged(GuestNoticesOf(OpenEvent()));
                 if (FRoom)
                     FRoom->InvalidateViews();
                 ContentModified();
             }
         },
         [this](QAction* a) {
             TOV_Object* t = commandTable();
             a->setEnabled(t && t->HasGuests());
         }},
        // The table under the context menu goes, its guests unseated first
        // (so the seat lists and counts hear of them as of any unseating).
        {QStringLiteral("REMOVETABLE"), [this] { removeCommandTable(); },
         [table, designer](QAction* a) {
             a->setEnabled(table() != nullptr);
             a->setVisible(designer());
         }},
        {QStringLiteral("SAVE_SELECTION"), [this] { SaveSelection(); },
         [hasRoom, selected](QAction* a) { a->setEnabled(hasRoom() && selected() > 0); }},
    });
}

void TRoomWindow::unseatContextGuest()
{
    auto* seat = FContextMenuOpen ? dynamic_cast<TOV_Seat*>(FOVView->ContextMenuObject()) : nullptr;
    TOV_Guest* guest = seat ? seat->GetGuest() : nullptr;
    if (!guest)
        return;
    guest->Unseat();
    AnnounceSeatListChanged(GuestNoticesOf(OpenEvent()));
    UpdateOpenEventScores();
    if (FRoom)
        FRoom->InvalidateViews();
    ContentModified();
}

void TRoomWindow::removeCommandTable()
{
    auto* t = dynamic_cast<TOV_Table*>(commandTable());
    if (!t || !FRoom)
        return;
    TRoomCanvas* c = FOVView;
    t->UnseatAllGuests();
    c->ClearSelection();
    FRoom->RemoveObject(t);
    c->FContextObject = nullptr;
    AnnounceSeatListChanged(GuestNoticesOf(OpenEvent()));
    c->FitSize();
    FRoom->InvalidateViews();
    ContentModified();
}

void TRoomWindow::createCommands()
{
    createViewCommands();
    createEditCommands();
    createDrawingCommands();
    createPropertyCommands();
    createPropertyBar();

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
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
        QAction* a = Command(name);
        if (!a && MainForm())
            a = MainForm()->FindAction(name);
        return a;
    };
    // The built-in tool bars show the window's own commands only; its
    // built-in menus hold the seat-role sub-menu too.
    const TActionLookup own = [this](const QString& name) { return Command(name); };
    const TActionLookup menuEntry = [this, lookup](const QString& name) {
        return name == QLatin1String("SEATROLESUBMENU") ? FSeatRoleMenu->menuAction() : lookup(name);
    };
    auto fill = [&](QToolBar* bar, const char* id, const char* defaults) {
        FillFromMenus(bar, menus.get(), id, defaults, lookup, own);
    };
    auto fillMenu = [&](QMenu* menu, const char* id, const char* defaults) {
        FillFromMenus(menu, menus.get(), id, defaults, lookup, menuEntry);
    };
    FToolBar->addWidget(FZoomCombo);
    fill(FToolBar, "ROOM_ZOOMTOOLBAR", kZoomBar);
    fill(FGuestBar, "ROOM_GUESTTOOLBAR", kGuestBar);
    fill(FGuestLeftBar, "ROOM_GUESTTOOLBAR_LEFT", kGuestLeftBar);
    fill(FDesignBar, "ROOM_DESIGNTOOLBAR", kDesignBar);
    FGuestMenu = new QMenu(this);
    FDesignMenu = new QMenu(this);
    FSeatRoleMenu = new QMenu(actionCaption(QStringLiteral("SEATROLESUBMENU")), this);
    FSeatRoleMenu->setObjectName(QStringLiteral("SEATROLESUBMENU"));
    connect(FSeatRoleMenu, &QMenu::aboutToShow, this, [this] { fillSeatRoleMenu(); });
    fillMenu(FGuestMenu, "ROOM_GUESTCONTEXTMENU", kGuestMenu);
    fillMenu(FDesignMenu, "ROOM_DESIGNERCONTEXTMENU", kDesignMenu);
    FOVView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FOVView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        FContextMenuOpen = true;
        UpdateActions();
        TOV_Object* o = FOVView->ContextMenuObject();
        FSeatRoleMenu->setEnabled(dynamic_cast<TOV_Seat*>(o) || dynamic_cast<TOV_Table*>(o));
        (FViewMode == vmRoomDesigner ? FDesignMenu : FGuestMenu)->popup(FOVView->mapToGlobal(pos));
    });
    // The menu hides before its command runs: the context object counts
    // until the events of that click are handled.
    for (QMenu* menu : {FGuestMenu, FDesignMenu})
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, [this] { FContextMenuOpen = false; }); });
}

void TRoomWindow::createDrawingCommands()
{
    TRoomCanvas* c = FOVView;
    auto* tools = Command(QStringLiteral("TOOL_SELECT"))->actionGroup();
    auto tool = [&](const char* name, TRoomEditMode mode) {
        QAction* a = FCommands.Add({QString::fromLatin1(name), [c, mode] { c->SetCurrentEditMode(mode); },
                                    [c, mode](QAction* act) { act->setChecked(c->CurrentEditMode() == mode); }, true});
        tools->addAction(a);
    };
    tool("TOOL_LINEDRAW", remLine);
    tool("TOOL_RECTOBJECT", remRect);
    tool("TOOL_RRECTOBJECT", remRoundRect);
    tool("TOOL_OVALOBJECT", remOval);
    tool("TOOL_TEXTOBJECT", remText);
    tool("TOOL_IMAGEOBJECT", remImage);
    tool("PRINTAREA_SELECTION", remPrintArea);

    // Print areas, by the icon square under the last right click.
    FCommands.Add({QStringLiteral("RENAME_PRINTAREA"),
                   [this, c] {
                       TPrintAreaItem* area = c->ContextPrintArea();
                       QString name = area ? area->AreaName() : QString();
                       if (!area || !ShowQueryDialog(QStringLiteral("NAME_PRINTAREA"), name))
                           return;
                       area->SetAreaName(name);
                       ContentModified();
                       c->update();
                   },
                   [c](QAction* a) {
                       // Visible first: a hidden action is disabled by Qt.
                       const bool on = c->ContextPrintArea() != nullptr;
                       a->setVisible(on);
                       a->setEnabled(on);
                   }});
    FCommands.Add({QStringLiteral("DELETE_PRINTAREA"), [c] { c->DeleteContextPrintArea(); },
                   [c](QAction* a) {
                       // Visible first: a hidden action is disabled by Qt.
                       const bool on = c->ContextPrintArea() != nullptr;
                       a->setVisible(on);
                       a->setEnabled(on);
                   }});

    // Seat roles of the context seat or of every seat of the context table.
    FCommands.Add({QStringLiteral("SEATROLECLEAR"), [this] { setContextSeatRole(-1); }});

    // A copy of the one selected object in the user's library.
    FCommands.Add({QStringLiteral("SAVE_AS_FAVORITE"),
                   [c] {
                       try {
                           SaveAsFavorite(c);
                           if (ITableLibrary* library = EventServices().tableLibrary)
                               library->SaveUserObjects(UserObjectsFilePath());
                       } catch (const std::exception& e) {
                           ov::MessageRequest msg;
                           msg.kind = ov::MessageKind::Error;
                           msg.text = QString::fromUtf8(e.what());
                           ov::Prompts().message(msg);
                       }
                   },
                   [c](QAction* a) { a->setEnabled(c->Selection().size() == 1); }});
}

void TRoomWindow::createPropertyCommands()
{
    TRoomCanvas* c = FOVView;
    auto one = [c]() -> TOV_Object* { return c->Selection().size() == 1 ? c->Selection().front() : nullptr; };
    FCommands.Add({QStringLiteral("TABLE_PROPERTIES"), [this] { RenameTable(); },
                   [this, c](QAction* a) {
                       TOV_Object* o = c->ContextMenuObject();
                       a->setEnabled(FRoom && o && (o->IsTable() || (o->EParent() && o->EParent()->IsTable())));
                   }});
    FCommands.Add({QStringLiteral("GRAPH_PROPERTIES"), [this] { EditGraphProperties(); },
                   [this, one](QAction* a) {
                       TOV_Object* o = one();
                       const bool fits = dynamic_cast<TOV_ImageObject*>(o) || dynamic_cast<TOV_ShapeObject*>(o);
                       a->setVisible(o && FViewMode == vmRoomDesigner);
                       a->setEnabled(fits);
                   }});
    FCommands.Add({QStringLiteral("TEXT_PROPERTIES"),
                   [this, c, one] {
                       auto* t = dynamic_cast<TOV_TextObject*>(one());
                       if (!t)
                           return;
                       if (!EditTextObject(t))
                           return;
                       c->FitSize();
                       if (FRoom)
                           FRoom->InvalidateViews();
                       ContentModified();
                   },
                   [this, one](QAction* a) {
                       const bool text = dynamic_cast<TOV_TextObject*>(one()) != nullptr;
                       a->setVisible(text && FViewMode == vmRoomDesigner);
                       a->setEnabled(FRoom && text);
                   }});
    FCommands.Add({QStringLiteral("ADD_OBJECTLABEL"), [this] { AddObjectLabel(); },
                   [c](QAction* a) {
                       TOV_Object* o = c->ContextMenuObject();
                       const TObjectType t = o ? o->EObjType() : ovUnknown;
                       const bool on = t == ovGroup || t == ovChair || t == ovTable;
                       a->setVisible(on);
                       a->setEnabled(on);
                   }});
    FCommands.Add({QStringLiteral("LABEL_PROPERTIES"),
                   [this, c] {
                       auto* label = dynamic_cast<TOV_LabelObject*>(c->ContextMenuObject());
                       if (!label)
                           return;
                       if (!EditLabelObject(label))
                           return;
                       ContentModified();
                       c->FitSize();
                       if (FRoom)
                           FRoom->InvalidateViews();
                   },
                   [c](QAction* a) {
                       const bool on = c->ContextMenuObject() && c->ContextMenuObject()->EObjType() == ovLabel;
                       a->setVisible(on);
                       a->setEnabled(on);
                   }});
    // Printing and PDF: never while another room print runs.
    FCommands.Add({QStringLiteral("PRINT_ROOM"), [c] { PrintRoomOfCanvas(c); },
                   [this](QAction* a) {
                       const bool busy = MainForm() && MainForm()->IsPrinting();
                       a->setEnabled(!busy && FRoom && FRoom->EWidth() > 0 && FRoom->EHeight() > 0);
                   }});
    FCommands.Add({QStringLiteral("SAVEPDF_ROOM"), [c] { SaveRoomPDFOfCanvas(c); }});
}

namespace {

// A line-width item: a black bar as high as the width ("none" is empty).
QIcon widthBar(int width)
{
    QPixmap pm(48, 18);
    pm.fill(Qt::transparent);
    if (width > 0) {
        QPainter p(&pm);
        p.fillRect(QRectF(2, (18 - std::min(width, 16)) / 2.0, 44, std::min(width, 16)), Qt::black);
    }
    return QIcon(pm);
}

} // namespace

void TRoomWindow::createPropertyBar()
{
    FPropBar = new QToolBar(this);
    FPropBar->setObjectName(QStringLiteral("RoomDesignerToolbarTop"));
    FPropBar->setIconSize(QSize(48, 18));
    auto label = [this](const char* name) {
        QAction* a = FCommands.Add({QString::fromLatin1(name), [] {}});
        a->setEnabled(false);
        FPropBar->addAction(a);
        return a;
    };
    label("SEL_ROTATE");
    FAngleEdit = new QSpinBox(FPropBar);
    FAngleEdit->setRange(-360, 360);
    FAngleEdit->setAlignment(Qt::AlignRight);
    FAngleEdit->setKeyboardTracking(false);
    FPropBar->addWidget(FAngleEdit);
    connect(FAngleEdit, &QSpinBox::valueChanged, this, [this](int v) { ApplyAngle(v); });
    // The program's colour picker (its palette, any other colour, no colour).
    auto colorBox = [this, &label](TColorPickCombo*& box, const char* name) {
        label(name);
        box = new TColorPickCombo(FPropBar);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(48);
        FPropBar->addWidget(box);
    };
    colorBox(FLineColorBox, "SEL_LINECOLOR");
    connect(FLineColorBox, &TColorPickCombo::colorChanged, this,
            [this] { ApplyLineColor(FLineColorBox->ActiveGPColor()); });
    label("SEL_LINEWIDTH");
    FLineWidthCombo = new QComboBox(FPropBar);
    FLineWidthCombo->setIconSize(QSize(48, 18));
    for (int w : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16})
        FLineWidthCombo->addItem(widthBar(w), QString(), w);
    FPropBar->addWidget(FLineWidthCombo);
    connect(FLineWidthCombo, &QComboBox::activated, this,
            [this](int i) { ApplyLineWidth(FLineWidthCombo->itemData(i).toInt()); });
    colorBox(FFillColorBox, "SEL_FILLCOLOR");
    connect(FFillColorBox, &TColorPickCombo::colorChanged, this,
            [this] { ApplyFillColor(FFillColorBox->ActiveGPColor()); });
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(box->indexOf(FDesignBar) + 1, FPropBar);
    FPropBar->setVisible(FViewMode == vmRoomDesigner);
    FCommands.AddUpdate([this] { updatePropertyBar(); });
}

void TRoomWindow::updatePropertyBar()
{
    if (!FPropBar)
        return;
    FPropBar->setVisible(FViewMode == vmRoomDesigner);
    TOV_Object* o = FOVView->Selection().size() == 1 ? FOVView->Selection().front() : nullptr;
    auto* shape = dynamic_cast<TOV_ShapeObject*>(o);
    const bool line = dynamic_cast<TOV_LineObject*>(o) != nullptr;
    const bool nothing = FOVView->Selection().isEmpty();
    const bool angle = FRoom && o && !line;
    FAngleEdit->setEnabled(angle);
    if (!FAngleEdit->hasFocus()) {
        const QSignalBlocker quiet(FAngleEdit);
        FAngleEdit->setValue(angle ? o->angle() : 0);
    }
    auto show = [](TColorPickCombo* box, QRgb c) {
        if (box->ActiveGPColor() == c)
            return;
        const QSignalBlocker quiet(box);
        box->SetActiveGPColor(c);
    };
    FLineColorBox->setEnabled(FRoom && (shape || nothing));
    FFillColorBox->setEnabled(FRoom && ((shape && !line) || nothing));
    FLineWidthCombo->setEnabled(FRoom && (shape || nothing));
    if (shape) {
        show(FLineColorBox, shape->LineColor());
        if (!line)
            show(FFillColorBox, shape->FillColor());
        if (!FLineWidthCombo->view()->isVisible()) {
            const int i = FLineWidthCombo->findData(shape->LineWidth());
            if (i >= 0)
                FLineWidthCombo->setCurrentIndex(i);
        }
    }
}

TOV_Object* TRoomWindow::singleSelected() const
{
    return FOVView->Selection().size() == 1 ? FOVView->Selection().front() : nullptr;
}

void TRoomWindow::changeShape(const std::function<void(TOV_ShapeObject*)>& change, bool lines)
{
    TOV_Object* o = singleSelected();
    auto* shape = dynamic_cast<TOV_ShapeObject*>(o);
    if (!shape || (!lines && dynamic_cast<TOV_LineObject*>(o)))
        return;
    change(shape);
    ContentModified();
    FOVView->update();
}

void TRoomWindow::ApplyAngle(int angle)
{
    EnsureBuilt();
    TOV_Object* o = singleSelected();
    if (!o || !FRoom || dynamic_cast<TOV_LineObject*>(o) || o->angle() == angle)
        return;
    o->SetAngle(angle);
    FOVView->FitSize();
    FRoom->InvalidateViews();
    ContentModified();
}

void TRoomWindow::ApplyLineColor(QRgb color)
{
    EnsureBuilt();
    changeShape([color](TOV_ShapeObject* s) { s->SetLineColor(color); }, true);
    FOVView->SetCurrentLineColor(color);
}

void TRoomWindow::ApplyFillColor(QRgb color)
{
    EnsureBuilt();
    // A line has no inside to fill.
    changeShape([color](TOV_ShapeObject* s) { s->SetFillColor(color); }, false);
    FOVView->SetCurrentFillColor(color);
}

void TRoomWindow::ApplyLineWidth(int width)
{
    EnsureBuilt();
    changeShape([width](TOV_ShapeObject* s) { s->SetLineWidth(width); }, true);
    FOVView->SetCurrentLineWidth(width);
}

bool TRoomWindow::RenameTable()
{
    EnsureBuilt();
    TOV_Object* ctx = FOVView->ContextMenuObject();
    TOV_Object* t = ctx && ctx->IsTable()                    ? ctx
        : ctx && ctx->EParent() && ctx->EParent()->IsTable() ? ctx->EParent()
                                                             : nullptr;
    if (!t || !FRoom)
        return false;
    // A table of a table group names the group.
    TOV_Object* o = TOV_Object::FindOutermostTable(t);
    TOV_Object* r = o && o != t && dynamic_cast<TOV_ObjectGroup*>(o) ? o : t;
    QString name = r->ELabel();
    const bool automatic = t->ELabel().trimmed().isEmpty();
    auto* d = new TGenericDataSet;
    std::unique_ptr<TGenericDataSet> owner(d);
    if (r->EMetaData())
        d->Assign(r->EMetaData());
    if (automatic) {
        d->SetField(QStringLiteral("AUTOMATIC"), QStringLiteral("1"));
        if (auto* table = dynamic_cast<TOV_Table*>(t))
            name = table->AutoName();
    }
    d->SetField(QStringLiteral("TABLENAME"), name);
    if (!ShowDynamicPrompt(QStringLiteral("RENAME_TABLE"), d))
        return false;
    name = d->GetField(QStringLiteral("TABLENAME"));
    bool automaticNow = StrToBoolDefault(d->GetField(QStringLiteral("AUTOMATIC")), false);
    if (name.trimmed().isEmpty())
        automaticNow = true;
    if (automaticNow)
        name.clear();
    r->SetELabel(name);
    int count = 0;
    FRoom->RenumTables(count);
    FRoom->InvalidateViews();
    ContentModified();
    // The table fields of the dialog, also those it emptied (an empty
    // field is no field of the data set).
    TGenericDataSet* meta = r->EnsureMetaData();
    QStringList emptied;
    for (int i = 0; i < meta->Count(); ++i)
        if (meta->NameAt(i).startsWith(QLatin1String("TABLE"), Qt::CaseInsensitive) &&
            d->GetField(meta->NameAt(i)).isEmpty())
            emptied << meta->NameAt(i);
    for (const QString& field : emptied)
        meta->RemoveField(field);
    meta->UpdateFrom(d, QStringLiteral("TABLE"));
    return true;
}

bool EditObjectPlacement(TOV_Object* o, bool positionOnly)
{
    if (!o)
        return false;
    auto* d = new TGenericDataSet;
    std::unique_ptr<TGenericDataSet> owner(d);
    d->SetField(QStringLiteral("XPOS"), QString::number(o->ELeft()));
    d->SetField(QStringLiteral("YPOS"), QString::number(o->ETop()));
    d->SetField(QStringLiteral("WIDTH"), QString::number(o->EWidth()));
    d->SetField(QStringLiteral("HEIGHT"), QString::number(o->EHeight()));
    if (positionOnly) {
        // The form offers the position only.
        d->SetField(QStringLiteral("_UPDATEFIELDS_"), QStringLiteral("_POS_ONLY"));
        d->SetField(QStringLiteral("_POS_ONLY"), QStringLiteral("1"));
    }
    if (!ShowDynamicPrompt(QStringLiteral("OBJ_PROP"), d))
        return false;
    // A value that is no number keeps the old one.
    auto value = [d](const char* field, int old) {
        bool isInt = false;
        const int v = d->GetField(QString::fromLatin1(field)).trimmed().toInt(&isInt);
        return isInt ? v : old;
    };
    const int x = value("XPOS", o->ELeft()), y = value("YPOS", o->ETop());
    const int w = value("WIDTH", o->EWidth()), h = value("HEIGHT", o->EHeight());
    o->SetEWidth(w);
    o->SetEHeight(h);
    o->SetETopLeft(TPoint{x, y});
    o->UpdateObject();
    return true;
}

bool TRoomWindow::EditGraphProperties()
{
    EnsureBuilt();
    TOV_Object* o = FOVView->Selection().size() == 1 ? FOVView->Selection().front() : nullptr;
    if (!dynamic_cast<TOV_ImageObject*>(o) && !dynamic_cast<TOV_ShapeObject*>(o))
        return false;
    const bool ok = EditObjectPlacement(o, false);
    if (ok) {
        ContentModified();
        if (FRoom)
            FRoom->InvalidateViews();
    }
    FOVView->FitSize();
    return ok;
}

bool TRoomWindow::AddObjectLabel()
{
    EnsureBuilt();
    TOV_Object* o = FOVView->ContextMenuObject();
    if (!o || !FRoom)
        return false;
    const TObjectType t = o->EObjType();
    TInfoLabelBase* label = t == ovGroup || t == ovChair || t == ovTable ? o->AddObjectLabel() : nullptr;
    ContentModified();
    FOVView->update();
    auto* l = dynamic_cast<TOV_LabelObject*>(label);
    if (!l)
        return false;
    const bool added = EditLabelObject(l);
    if (added) {
        FOVView->FitSize();
    } else {
        FOVView->DeselectObject(l);
        FRoom->RemoveObject(l);
    }
    ContentModified();
    FRoom->InvalidateViews();
    return added;
}

void TRoomWindow::setContextSeatRole(int role)
{
    if (!ApplySeatRole(FOVView->ContextMenuObject(), role))
        return;
    AnnounceSeatListChanged(GuestNoticesOf(OpenEvent()));
    if (FRoom)
        FRoom->InvalidateViews();
    ContentModified();
}

void TRoomWindow::fillSeatRoleMenu()
{
    // Rebuilt each time it opens: the roles may have changed since.
    TSeatRoleMenuCommands commands;
    commands.select = [this](int id) { setContextSeatRole(id); };
    commands.clear = [this] { setContextSeatRole(-1); };
    TOVMainForm* mf = MainForm();
    BuildSeatRoleMenu(FSeatRoleMenu, mf ? ProgramRoleConfig() : nullptr, nullptr, commands);
    UpdateSeatRoleMenu(FSeatRoleMenu, FOVView->ContextMenuObject());
}

bool TRoomWindow::SaveSelection()
{
    EnsureBuilt();
    const QList<TOV_Object*> objs = FOVView->SelectedObjects();
    if (!FRoom || objs.isEmpty())
        return false;
    return SaveObjectsFile(objs, FRoom->EName());
}

bool SaveObjectsFile(const QList<TOV_Object*>& objs, const QString& fallbackName)
{
    if (objs.isEmpty())
        return false;
    TGenericDataSet* sys = ProgramState() ? ProgramState()->SystemData() : nullptr;
    ov::FileChooserRequest req;
    req.mode = ov::FileChooserRequest::Mode::Save;
    req.caption = actionCaption(QStringLiteral("SAVE_SELECTION"));
    req.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("OBJECT_FILES"),
                               QStringLiteral("Orvanel Objects (*.ovo)")) +
        QStringLiteral(";;*.ovo");
    req.defaultSuffix = QStringLiteral("ovo");
    req.folder = sys ? sys->GetField(QStringLiteral("OVO_DATADIR"), QString()) : QString();
    const QString proposed = objs.size() == 1 && !objs.front()->EName().isEmpty() ? objs.front()->EName()
                                                                                  : fallbackName;
    req.fileName = SafeFileName(proposed) + QStringLiteral(".ovo");
    const std::optional<QStringList> chosen = ov::Prompts().chooseFiles(req);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString file = chosen->front();
    if (sys)
        sys->SetField(QStringLiteral("OVO_DATADIR"), QFileInfo(file).absolutePath() + u'/');
    // Copies in a group of their own at 0, 0: the selection stays in place
    // (making the group moves the objects; they go back).
    QList<TPoint> places;
    for (TOV_Object* o : objs)
        places << o->ETopLeft();
    std::unique_ptr<TOV_ObjectGroup> group(TOV_ObjectGroup::CreateFromList(objs, nullptr, false));
    for (qsizetype i = 0; i < objs.size(); ++i)
        objs[i]->MoveRelative(places[i].x - objs[i]->ELeft(), places[i].y - objs[i]->ETop());
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    text.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    QString error;
    try {
        group->MoveAbsolute(0, 0);
        group->WriteXML(text);
    } catch (...) {
        error = file;
    }
    if (error.isEmpty() && ov::WriteFileAtomically(file, text.data(), &error))
        return true;
    ov::MessageRequest msg;
    msg.kind = ov::MessageKind::Error;
    msg.text = error;
    ov::Prompts().message(msg);
    return false;
}

// ---------------------------------------------------------------------------
// Room commands of the main window

namespace {

TEventDataset* openEvent()
{
    TOVMainForm* mf = MainForm();
    return mf ? ProgramState()->EventData() : nullptr;
}

void markModified() { MarkEventModified(OpenEvent()); }

TRoom* roomRecord(TOV_Group* room)
{
    TEventDataset* ev = openEvent();
    if (!ev || !room)
        return nullptr;
    const int index = ev->RoomList()->IndexOfGroup(room);
    return index >= 0 ? ev->RoomList()->RoomAt(index) : nullptr;
}

QString dataFolder(const QString& key)
{
    TGenericDataSet* sys = ProgramState() ? ProgramState()->SystemData() : nullptr;
    return sys ? sys->GetField(key, QString()) : QString();
}

void storeFolder(const QString& key, const QString& file)
{
    if (TGenericDataSet* sys = ProgramState() ? ProgramState()->SystemData() : nullptr)
        sys->SetField(key, QFileInfo(file).absolutePath() + u'/');
}

QString roomFilesFilter()
{
    return LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("ROOM_FILES"),
                         QStringLiteral("Orvanel Room (*.ovr)")) +
        QStringLiteral(";;*.ovr");
}

} // namespace

TRoomWindow* GetTableView(TRoomWindows& windows, TOV_Group* room)
{
    const bool shared = EMultiRoomViews();
    if (shared)
        for (TRoomWindow* w : windows.Windows())
            return w;
    return windows.NewRoomView(shared, room);
}

TRoomWindow* OpenRoomView(TRoomWindows& windows, TOV_Group* room)
{
    if (!room)
        return nullptr;
    TRoomWindow* w = GetTableView(windows, room);
    if (w->Room() != room)
        w->SetRoom(room);
    // The window comes forward (a shared one too).
    if (TOVMainForm* mf = MainForm())
        mf->ShowDockPanel(nullptr, true, w);
    return w;
}

TOV_Group* AddRoomCommand(TRoomWindows& windows)
{
    TEventDataset* ev = openEvent();
    if (!ev)
        return nullptr;
    TOV_Group* room = nullptr;
    try {
        room = ev->RoomList()->AddRoom(LocalizedText(QStringLiteral("DEFAULT_DESCRIPTIONS"), QStringLiteral("NEW_ROOM"),
                                                     QStringLiteral("New Room")));
    } catch (const std::exception&) {
        return nullptr;
    }
    markModified();
    OpenRoomView(windows, room);
    windows.UpdateRoomLists();
    return room;
}

bool RemoveRoomCommand(TRoomWindows& windows, TOV_Group* room)
{
    TEventDataset* ev = openEvent();
    TRoom* record = roomRecord(room);
    if (!ev || !record)
        return false;
    // Yes and No in the user's language; No is the default.
    if (AskYesNo(QStringLiteral("CONFIRM_ROOM_DELETE"), {room->EName()}, 1) != ov::mrYes)
        return false;
    // Windows showing the room and holders of its objects (the seat list)
    // hear of it from the room as it goes: a window of that room alone
    // closes, the multi-room windows show the event's first room left. The
    // room list announces the changed seat list itself.
    ev->RoomList()->RemoveRoom(record);
    for (TRoomWindow* w : windows.Windows())
        w->FollowEvent();
    windows.UpdateRoomLists();
    markModified();
    return true;
}

bool RenameRoomCommand(TRoomWindows& windows, TOV_Group* room)
{
    if (!roomRecord(room))
        return false;
    ov::TextPromptRequest req;
    req.caption = LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("RENAME_ROOM"),
                                QStringLiteral("RENAME_ROOM"));
    req.value = room->EName();
    const std::optional<QString> name = ov::Prompts().promptText(req);
    if (!name || name->trimmed().isEmpty())
        return false;
    roomRecord(room)->SetName(name->trimmed());
    room->SetEName(name->trimmed());
    room->UpdateViewCaptions();
    windows.UpdateRoomLists();
    markModified();
    return true;
}

// The room file the user chooses for the command `command`, to write (with
// `fileName` proposed) or to read; its folder is remembered. Empty when
// cancelled.
static QString chooseRoomFile(const char* command, ov::FileChooserRequest::Mode mode, const QString& fileName = {})
{
    ov::FileChooserRequest req;
    req.mode = mode;
    req.caption = actionCaption(QString::fromLatin1(command));
    req.filter = roomFilesFilter();
    if (mode == ov::FileChooserRequest::Mode::Save)
        req.defaultSuffix = QStringLiteral("ovr");
    req.folder = dataFolder(QStringLiteral("OVR_DATADIR"));
    req.fileName = fileName;
    const std::optional<QStringList> chosen = ov::Prompts().chooseFiles(req);
    if (!chosen || chosen->isEmpty())
        return {};
    storeFolder(QStringLiteral("OVR_DATADIR"), chosen->front());
    return chosen->front();
}

bool ExportRoomCommand(TOV_Group* room)
{
    if (!roomRecord(room))
        return false;
    const QString file = chooseRoomFile("EXPORTROOM", ov::FileChooserRequest::Mode::Save,
                                        SafeFileName(room->EName()) + QStringLiteral(".ovr"));
    return !file.isEmpty() && room->SaveRoomData(file);
}

TOV_Group* ImportRoomCommand(TRoomWindows& windows)
{
    TEventDataset* ev = openEvent();
    if (!ev)
        return nullptr;
    const QString file = chooseRoomFile("IMPORTROOM", ov::FileChooserRequest::Mode::Open);
    if (file.isEmpty())
        return nullptr;
    TOV_Group* room = nullptr;
    try {
        room = ev->RoomList()->ImportRoom(file);
    } catch (const std::exception& e) {
        ov::MessageRequest msg;
        msg.kind = ov::MessageKind::Error;
        msg.text = QString::fromUtf8(e.what());
        ov::Prompts().message(msg);
        return nullptr;
    }
    if (room) {
        markModified();
        OpenRoomView(windows, room);
        windows.UpdateRoomLists();
    }
    return room;
}

// ---------------------------------------------------------------------------
// Room windows and the room filter

namespace {

TOV_FilterSet* roomFilters = nullptr;
TOV_Filter* currentRoomFilter = nullptr;

} // namespace

bool EMultiRoomViews()
{
    TGenericDataSet* sys = ProgramState() ? ProgramState()->SystemData() : nullptr;
    return StrToBoolDefault(
        sys ? sys->GetField(QStringLiteral("SYS_MULTIROOMVIEW"), QStringLiteral("0")) : QStringLiteral("0"), false);
}

TRoomWindow* AddRoomViewCommand(TRoomWindows& windows, TViewmode mode, QWidget* parent)
{
    auto* w = new TRoomWindow(mode, EMultiRoomViews(), windows, parent);
    w->setObjectName(mode == vmRoomDesigner ? QStringLiteral("ROOMDESIGNER") : QStringLiteral("ROOMVIEW"));
    windows.UpdateRoomLists();
    if (TEventDataset* ev = openEvent(); ev && ev->RoomList()->Count() > 0)
        w->SetRoom(ev->RoomList()->RoomGroupAt(0));
    return w;
}

bool RemoveRoomViewCommand(TRoomWindows& windows, TRoomWindow* w)
{
    if (!w || windows.Windows().size() < 2)
        return false;
    w->SetRoom(nullptr);
    w->hide();
    delete w; // a tab page holding it goes with it
    windows.UpdateRoomLists();
    return true;
}

TRoomWindow* EditRoomCommand(TRoomWindows& windows, TOV_Group* room)
{
    if (!roomRecord(room))
        return nullptr;
    TRoomWindow* first = nullptr;
    for (TRoomWindow* w : windows.Showing(room)) {
        w->SetViewmode(vmRoomDesigner);
        if (!first)
            first = w;
    }
    if (!first) {
        // No window shows it yet: it opens as an added room does.
        first = OpenRoomView(windows, room);
        first->SetViewmode(vmRoomDesigner);
    }
    return first;
}

void SetRoomFilterSet(TOV_FilterSet* filters)
{
    roomFilters = filters;
    currentRoomFilter = nullptr;
    EventServices().currentRoomFilter = [] { return static_cast<IGuestFilter*>(currentRoomFilter); };
}

TOV_Filter* CurrentRoomFilter() { return currentRoomFilter; }

void ResetRoomFilter()
{
    currentRoomFilter = roomFilters ? roomFilters->GetFilter(QStringLiteral("ROOMFILTER_NOFILTER")) : nullptr;
}

void SelectRoomFilter(const QString& filterId)
{
    currentRoomFilter = roomFilters ? roomFilters->GetFilter(filterId) : nullptr;
    ApplyRoomFilter();
}

void ApplyRoomFilter()
{
    TEventDataset* ev = openEvent();
    if (!ev)
        return;
    ev->GuestList()->ApplyFilter(currentRoomFilter);
    for (int i = 0; i < ev->RoomList()->Count(); ++i)
        ev->RoomList()->RoomGroupAt(i)->InvalidateViews();
}
