// The guest and seat list windows of the main window, and the main window's
// guest, group and seating commands, which act on the first guest list.

#include "shell/windows_guestui.h"

#include "event/defaulter.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/filterset.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "guestui/groupcommands.h"
#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/quickentry.h"
#include "guestui/relationeditor.h"
#include "guestui/relmatrixwindow.h"
#include "guestui/seattreeframe.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/roomgroup.h"
#include "shell/actionregistry.h"
#include "shell/windowfactory.h"
#include "shell/windows_tickets.h"
#include "shell/workflow.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

// The filters of the guest lists, read once from the program's filters.xml.
TOV_FilterSet* GuestUiFilters()
{
    static std::unique_ptr<TOV_FilterSet> filters;
    static QString readFrom;
    const QString path = ConfigFilePath(QStringLiteral("filters.xml"));
    if (!filters || readFrom != path) {
        readFrom = path;
        filters.reset();
        try {
            if (QFileInfo::exists(path))
                filters = std::make_unique<TOV_FilterSet>(path);
        } catch (const EOvError& e) {
            qWarning("%s", qPrintable(e.message()));
        }
    }
    return filters.get();
}

namespace {

TGuestTreeviewFrame* GuestFrame(TGuestTreeWindow* w) { return w ? w->GuestTreeviewFrame() : nullptr; }

TGuestTreeviewFrame* FirstFrame(const IProgramWindows* windows) { return GuestFrame(windows->GuestListWindow(false)); }

// The frame FINDGUEST acts on: the second list when it has the focus and the
// first does not.
TGuestTreeviewFrame* FindFrame(const IProgramWindows* windows)
{
    TGuestTreeviewFrame* first = FirstFrame(windows);
    TGuestTreeviewFrame* second = GuestFrame(windows->GuestListWindow(true));
    QWidget* focus = QApplication::focusWidget();
    const bool inFirst = first && focus && first->isAncestorOf(focus);
    const bool inSecond = second && focus && second->isAncestorOf(focus);
    return !inFirst && inSecond ? second : first;
}

// A main-window action that runs the frame action of the same name and takes
// its state from it.
// `first`, when given, runs before and may take the command (true).
void AddForwarder(TActionRegistry& actions, const QString& name, const QString& frameAction,
                  std::function<TGuestTreeviewFrame*()> frameOf, std::function<bool(QAction*)> first = {})
{
    actions.Add(
        name,
        [name, frameAction, frameOf, first](QAction* self) {
            if (first && first(self))
                return;
            // Ticketing mode has a command of its own for some (FINDGUEST).
            if (QAction* ticketing = TicketingCommand(name)) {
                if (ticketing->isEnabled())
                    ticketing->trigger();
                return;
            }
            if (TGuestTreeviewFrame* f = frameOf())
                if (QAction* a = f->Action(frameAction))
                    a->trigger();
        },
        [name, frameAction, frameOf](QAction* act) {
            if (QAction* ticketing = TicketingCommand(name)) {
                act->setEnabled(ticketing->isEnabled());
                return;
            }
            TGuestTreeviewFrame* f = frameOf();
            QAction* a = f ? f->Action(frameAction) : nullptr;
            if (!a) {
                act->setEnabled(false);
                return;
            }
            f->UpdateAction(a);
            act->setEnabled(a->isEnabled());
            act->setCheckable(a->isCheckable());
            act->setChecked(a->isChecked());
        });
}

void FillRoomMenu(QMenu* menu, TShellServices* window)
{
    menu->clear();
    TEventDataset* ev = window->State().EventData();
    if (!ev)
        return;
    for (int i = 0; i < ev->RoomList()->Count(); ++i) {
        TOV_Group* room = ev->RoomList()->RoomGroupAt(i);
        QString name = ev->RoomList()->RoomNameAt(i);
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = menu->addAction(LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("SEATGUEST_ROOM"),
                                                         QStringLiteral("in Room \"%s\""), {name}));
        QObject::connect(item, &QAction::triggered, menu, [room, window] {
            if (TGuestTreeviewFrame* f = FirstFrame(window))
                f->SeatSelectedGuests(room);
        });
    }
}

// A new person asked for in the prompt "NEW_GUEST" (the relation editor's
// and the guest pickers' "new person" entry), and the left site's windows
// shown and hidden from the menus and their caption's close button.
void InstallQuickGuestAndWindowCommands(TShellServices& window)
{
    TActionRegistry& actions = window.Actions();
    TShellServices* w = &window;
    actions.Add(
        QStringLiteral("ADDPERSON_QUICK"),
        [w](QAction* a) {
            // The new guest (or nothing, when cancelled) is left in the data.
            a->setData(QVariant());
            TEventDataset* ev = w->State().EventData();
            if (!ev)
                return;
            std::unique_ptr<TOV_Guest> guest(TOV_Guest::CreateEmpty(*ev));
            TGenericDataSet* data = guest->GuestData();
            if (!ShowDynamicPrompt(QStringLiteral("NEW_GUEST"), data))
                return;
            if (TOV_Defaulter* d = w->State().Defaulter())
                d->DefaultGuestData(guest->GuestData(), QStringLiteral("NEW_GUEST_QUICK"));
            guest->UpdateGuestName();
            try {
                ev->GuestList()->AddGuestInGroup(guest.get(), nullptr);
            } catch (const EOvError& e) {
                ShowErrorMessage(e.message());
                return;
            }
            TOV_Guest* added = guest.release();
            added->SetInvited(true);
            MarkEventModified(ev);
            AnnounceGuestListChanged(ev);
            a->setData(RefVariant(added));
        },
        [w](QAction* a) { a->setEnabled(w->State().EventData() != nullptr); });
    // A toggle: checked exactly while its window is shown.
    auto toggle = [&actions, w](const QString& name, const QString& window, void (IShellWindows::*show)(bool)) {
        actions.Add(
            name, [w, show](QAction* a) { (w->*show)(a->isChecked()); },
            [w, window](QAction* a) {
                QWidget* tool = w->ToolWindow(window);
                a->setEnabled(tool != nullptr);
                a->setChecked(tool && tool->isVisibleTo(w->Frame()));
            },
            true);
    };
    toggle(QStringLiteral("WINDOW_GUESTLIST"), ovwin::GuestList, &IShellWindows::ShowGuestTree);
    toggle(QStringLiteral("WINDOW_GUESTGROUPTREE"), ovwin::GuestList, &IShellWindows::ShowGuestTree);
    toggle(QStringLiteral("WINDOW_LIBRARY"), ovwin::ObjectLibrary, &IShellWindows::ShowTableLibrary);
    // The other lists show or hide where they are (a tab, a floating frame,
    // the left site); shown, they come to the front.
    for (const auto& [name, window] : {std::pair{QStringLiteral("WINDOW_RELATIONMATRIX"), ovwin::RelationMatrix},
                                       std::pair{QStringLiteral("WINDOW_SEATLIST"), ovwin::SeatList},
                                       std::pair{QStringLiteral("WINDOW_GUESTLIST2"), ovwin::GuestList2},
                                       std::pair{QStringLiteral("WINDOW_QUICKENTRY"), ovwin::QuickEntry}}) {
        actions.Add(
            name,
            [w, window = window](QAction* a) {
                QWidget* tool = w->ToolWindow(window);
                w->ShowToolWindow(tool, a->isChecked());
                if (tool && a->isChecked())
                    w->ShowDockPanel(nullptr, true, tool);
            },
            [w, window = window](QAction* a) {
                QWidget* tool = w->ToolWindow(window);
                a->setEnabled(tool != nullptr);
                a->setChecked(w->ToolWindowShown(tool));
            },
            true);
    }
}

void InstallGuestCommands(TShellServices& window)
{
    TActionRegistry& actions = window.Actions();
    if (actions.Find(QStringLiteral("EDITGROUP")))
        return;
    TShellServices* w = &window;
    auto firstFrame = [w] { return FirstFrame(w); };
    for (const char* name : {"ADDPERSON", "REMOVEPERSON", "MODIFYGUEST", "INVITEGUEST", "UNINVITEGUEST", "CONFIRMGUEST",
                             "UNCONFIRMGUEST", "CANCELGUEST", "FINDGUESTSEAT", "SEATGUEST_AUTOROOM", "UNSEATGUESTS",
                             "GUESTLIST_SELECTALL", "SHOWGROUPTREE", "MODIFYGROUP", "REMOVEGROUP"})
        AddForwarder(actions, QString::fromLatin1(name), QString::fromLatin1(name), firstFrame);
    // Run by a room's own seat action, SEATGUEST seats the selected guests
    // in that room only (its group is in the command's data).
    AddForwarder(actions, QStringLiteral("SEATGUEST"), QStringLiteral("SEATGUEST_AUTOROOM"), firstFrame,
                 [w](QAction* self) {
                     TOV_Group* room = RefTarget<TOV_Group>(self->data());
                     if (!room)
                         return false;
                     if (TGuestTreeviewFrame* f = FirstFrame(w))
                         f->SeatSelectedGuests(room);
                     return true;
                 });
    AddForwarder(actions, QStringLiteral("FINDGUEST"), QStringLiteral("FINDGUEST"), [w] { return FindFrame(w); });
    // Finding a seat by its guest's name: the seat list's find dialog.
    auto seatList = [w] { return dynamic_cast<TSeatTreeWindow*>(w->ToolWindow(ovwin::SeatList)); };
    actions.Add(
        QStringLiteral("FINDSEATBYGUEST"),
        [seatList](QAction*) {
            if (TSeatTreeWindow* list = seatList())
                list->SeatTreeviewFrame()->FINDSEATBYGUESTExecute();
        },
        [seatList](QAction* act) {
            if (TSeatTreeWindow* list = seatList())
                list->SeatTreeviewFrame()->FINDSEATBYGUESTUpdate(act);
            else
                act->setEnabled(false);
        });

    // The guest window shows its guest again, editable.
    actions.Add(
        QStringLiteral("MODIFYGUESTDATA"),
        [w](QAction*) {
            if (TGuestFormWindow* form = w->GuestFormWindow())
                form->ModifyGuest();
        },
        [w](QAction* a) {
            TGuestFormWindow* form = w->GuestFormWindow();
            a->setEnabled(form && form->FGuest() && !form->FormEnabled());
        });
    actions.Add(QStringLiteral("SEATLISTCHANGE"),
                [w](QAction*) { w->State().EventNotices()->AnnounceList(TGuestNotifier::lnSeatListChanged); });
    QAction* seatIn = actions.Add(QStringLiteral("SEATGUEST_SEL"), {}, [w](QAction* act) {
        act->setEnabled(FirstFrame(w) && FirstFrame(w)->SelCount() > 0);
    });
    auto* menu = new QMenu(window.Frame());
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, w] { FillRoomMenu(menu, w); });
    seatIn->setMenu(menu);
    // Creating and editing groups; the new group (or nothing) is left in
    // the command's data.
    for (const bool withMembers : {true, false}) {
        actions.Add(
            withMembers ? QStringLiteral("ADDGROUP") : QStringLiteral("ADDGROUP2"),
            [w, withMembers](QAction* a) {
                a->setData(QVariant());
                TOV_GuestGroup* g = AddGroupWithPrompt(w->State().EventData(), w->NEWGROUPNAME_VALIDATE(), withMembers);
                a->setData(RefVariant(g));
            },
            [w](QAction* a) { a->setEnabled(w->State().EventData() != nullptr); });
    }
    actions.Add(QStringLiteral("EDITGROUP"), [w](QAction* a) {
        TOV_GuestGroup* g = RefTarget<TOV_GuestGroup>(a->data());
        TEventDataset* ev = w->State().EventData();
        if (!g || !ev)
            return;
        // Only a group of the open event.
        for (int i = 0; i < ev->GroupList()->count(); ++i)
            if (ev->GroupList()->GroupAt(i) == g) {
                g->ShowGroupProperties(w->NEWGROUPNAME_VALIDATE());
                return;
            }
    });
    if (QAction* validate = actions.Find(QStringLiteral("NEWGROUPNAME_VALIDATE"))) {
        QObject::connect(validate, &QAction::triggered, validate,
                         [w, validate] { ValidateNewGroupName(validate, w->State().EventData()); });
        actions.SetUpdate(validate, &UpdateNewGroupNameValidate);
    } else {
        auto* own = new TValidateAction(QStringLiteral("NEWGROUPNAME_VALIDATE"));
        own->OnUpdate = &UpdateNewGroupNameValidate;
        QObject::connect(own, &QAction::triggered, own,
                         [w, own] { ValidateNewGroupName(own, w->State().EventData()); });
        actions.Adopt(own, &UpdateNewGroupNameValidate);
    }
    InstallQuickGuestAndWindowCommands(window);
    // Menus and captions again, now that the commands exist.
    window.ApplyLanguage();
}

QWidget* CreateGuestTree(TShellServices& services, QWidget* parent, bool second)
{
    auto* window = new TGuestTreeWindow(&services.State(), GuestUiFilters(), second, parent, &services, &services);
    InstallGuestCommands(services);
    return window;
}

bool TypeIs(const QString& type, const char* name)
{
    return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The main window's matrix filter and order commands (made from filters.xml)
// choose the column (H) or row (V) filter or order of this matrix window;
// each is checked while its filter or order is the axis's current one.
void BindMatrixCommands(TShellServices& services, TRelationMatrixWindow* matrix)
{
    TOV_FilterSet* filters = GuestUiFilters();
    if (!filters)
        return;
    QPointer<TRelationMatrixWindow> w(matrix);
    TShellServices* main = &services;
    auto check = [main](QAction* sender, const QString& current, const QString& id) {
        sender->setEnabled(main->State().EventData() != nullptr);
        sender->setCheckable(true);
        sender->setChecked(!current.isEmpty() && current.compare(id, Qt::CaseInsensitive) == 0);
    };
    for (int i = 0; i < filters->FilterCount(); ++i) {
        TOV_Filter* f = filters->FilterAt(i);
        const bool columns = TypeIs(f->FilterType(), "RELMATRIX_H_FILTER");
        auto* act = dynamic_cast<TGuestFilterAction*>(main->FindAction(f->FilterID()));
        if (!act || (!columns && !TypeIs(f->FilterType(), "RELMATRIX_V_FILTER")))
            continue;
        const QString id = f->FilterID();
        act->OnExecute = [w, columns, id](QAction*) {
            if (w)
                w->ApplyAxisFilter(columns, id);
        };
        act->OnUpdate = [w, check, columns, id](QAction* sender) {
            TOV_Filter* current = w ? (columns ? w->CurrentColumnFilter() : w->CurrentRowFilter()) : nullptr;
            check(sender, current ? current->FilterID() : QString(), id);
        };
    }
    for (int i = 0; i < filters->SorterCount(); ++i) {
        TOV_Sorter* s = filters->SorterAt(i);
        const bool columns = TypeIs(s->SorterType(), "RELMATRIX_H_SORTER");
        auto* act = dynamic_cast<TGuestSortAction*>(main->FindAction(s->SorterID()));
        if (!act || (!columns && !TypeIs(s->SorterType(), "RELMATRIX_V_SORTER")))
            continue;
        const QString id = s->SorterID();
        act->OnExecute = [w, columns, id](QAction*) {
            if (w)
                w->ApplyAxisSorter(columns, id);
        };
        act->OnUpdate = [w, check, columns, id](QAction* sender) {
            TOV_Sorter* current = w ? (columns ? w->CurrentColumnSorter() : w->CurrentRowSorter()) : nullptr;
            check(sender, current ? current->SorterID() : QString(), id);
        };
    }
}

QWidget* CreateMatrix(TShellServices& services, QWidget* parent)
{
    auto* matrix = new TRelationMatrixWindow(&services.State(), GuestUiFilters(), parent, &services, &services);
    BindMatrixCommands(services, matrix);
    return matrix;
}

} // namespace

void RegisterGuestUIWindows()
{
    // The guest window's relations are edited in the relation editor.
    InstallRelationsGrid();
    RegisterWindowFactory({ovwin::GuestList, QStringLiteral("GUEST_PLACEMENT"), TDockSite::Left,
                           [](TShellServices& s, QWidget* p) { return CreateGuestTree(s, p, false); }});
    RegisterWindowFactory({ovwin::SeatList, QStringLiteral("GUEST_PLACEMENT"), TDockSite::Left,
                           [](TShellServices& s, QWidget* p) -> QWidget* {
                               return new TSeatTreeWindow(&s.State(), GuestUiFilters(), p, &s);
                           }});
    RegisterWindowFactory(
        {ovwin::QuickEntry, QStringLiteral("GUEST_QUICKENTRY"), TDockSite::Central,
         [](TShellServices& s, QWidget* p) -> QWidget* { return new TQuickEntryWindow(&s.State(), p, &s, &s); }});
    RegisterWindowFactory({ovwin::GuestList2, QStringLiteral("GUEST_EDITOR"), TDockSite::Central,
                           [](TShellServices& s, QWidget* p) { return CreateGuestTree(s, p, true); }});
    RegisterWindowFactory({ovwin::RelationMatrix, QStringLiteral("GUEST_EDITOR"), TDockSite::Central, &CreateMatrix});
    // The guest form is the guest editing step's own window: it comes to the
    // front when the step is chosen, so it registers last.
    TWindowFactory guestForm{ovwin::GuestForm, QStringLiteral("GUEST_EDITOR"), TDockSite::Central,
                             [](TShellServices& s, QWidget* p) -> QWidget* {
                                 // The relations of the forms made from now on (this window's,
                                 // the modal guest forms') use this main window's services.
                                 InstallRelationsGrid(
                                     [alive = QPointer<QMainWindow>(s.Frame()), services = &s]() -> TOVMainForm* {
                                         return alive ? services : nullptr;
                                     });
                                 auto* form = new TGuestFormWindow(&s.State(), p);
                                 form->SetMainWindow(&s);
                                 return form;
                             }};
    // Before another event is opened the window lets go of its guest,
    // asking about unapplied edits (Cancel keeps the event open).
    guestForm.releaseEvent = [](QWidget* w) { return static_cast<TGuestFormWindow*>(w)->SetGuest(nullptr, false); };
    RegisterWindowFactory(std::move(guestForm));
}
