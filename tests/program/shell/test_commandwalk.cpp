// Every command of the main window and of the windows it opens, run once
// as a user runs it, in the program as ov builds it with the sample event:
// in each workflow step, and in the room windows in both view modes. Every
// question is answered by its default button or Cancel. No command may open
// a window that blocks in an event loop of its own, report an error or, when
// it is enabled, do nothing a user can see, unless it is one of the few
// commands whose only work is to ask (kOnlyAsk).
//
// The commands come from the windows' own registries; each walk starts from
// a fresh copy of the sample, and a command that changed the event is
// followed by the sample read again, so that no command's effect hides
// another's.

#include "commandwalk.h"
#include "shellenv.h"

#include "cards/carddesigner.h"
#include "cards/cardobjects.h"
#include "cards/cardview.h"
#include "event/eventdata.h"
#include "exchange/dbexplorer.h"
#include "foundation/dataset.h"
#include "guestui/fieldselection.h"
#include "guestui/guestwindows.h"
#include "guestui/relmatrixwindow.h"
#include "guestui/rolemanager.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxviewer.h"
#include "rooms/printarea.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/segmentobject.h"
#include "rooms/table.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"
#include "roomview/tabledesigner.h"
#include "roomview/tabledesignercanvas.h"
#include "shell/workflow.h"

#include "support/testfolder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <iostream>
#include <vector>

namespace commandwalk {
namespace {

// Commands whose work, with every question answered by its default or
// Cancel, is only to ask: a file chooser, a form or a question that was
// cancelled or answered No.
const char* const kOnlyAsk[] = {
    // file choosers
    "LOADEVENT", "SAVEEVENTAS", "IMPORTROOM", "EXPORTROOM", "IMPORTREPORT", "EXPORTREPORT", "SAVEREPORTPDF",
    "IMPORTGUESTLIST_FILE", "IMPORTGUESTLIST_EVENT", "EXPORTGUESTLIST_EVENT", "LOADPERSONLIST", "SAVE_SELECTION",
    "SAVEPDF_ROOM", "PRINTREPORT",
    // forms and questions
    "REMOVEROOM", "RENAMEROOM", "REMOVEPERSON", "REMOVEREPORT", "RENAMEREPORT", "EDITREPORT", "ADDREPORT",
    "ADDPERSON_QUICK", "ADDGROUP", "ADDGROUP2", "SYSCONFIG", "ABOUT_OV", "PRINT", "PRINT_ROOM", "TABLE_PROPERTIES",
    "GRAPH_PROPERTIES", "TEXT_PROPERTIES", "LABEL_PROPERTIES", "ADD_OBJECTLABEL", "RENAME_PRINTAREA", "ADDTABLE",
    "SAVE_AS_FAVORITE", "PRINT_CONFIG",
    // the other windows
    "ActionPrint", "SAVE_PDF", "CONFIG_REPORT", "SAVE_ROLES", "RESET_ROLES", "CARDLAYOUT_NEW", "DB_ADD_DATABASE",
    // the table designer's name of a stored table and its question whether
    // to store a changed one
    "SAVE_TABLE", "SAVE_TABLE_AS", "NEW_TABLE", "TE_CLOSE"};

// The OK of a settings window, pressed as a user presses it.
int PressOk(QDialog& dialog)
{
    for (QAction* a : dialog.findChildren<QAction*>())
        if (a->objectName() == QLatin1String("CLOSE_OK")) {
            a->trigger();
            return dialog.result();
        }
    ADD_FAILURE() << "no OK in " << qPrintable(dialog.objectName());
    return QDialog::Rejected;
}

// The column chooser with its first shown column taken away, then OK.
int HideFirstColumn(QDialog& dialog)
{
    auto* chooser = dynamic_cast<TFormFieldSel*>(&dialog);
    if (!chooser) {
        ADD_FAILURE() << "not the column chooser: " << qPrintable(dialog.objectName());
        return QDialog::Rejected;
    }
    const QString key = QStringLiteral("FSEL_FIELDS");
    QStringList columns = chooser->LocalData()->GetField(key).split(u',');
    for (QString& column : columns) {
        QStringList parts = column.split(u':');
        if (parts.size() > 1 && parts[1] == QLatin1String("1")) {
            parts[1] = QStringLiteral("0");
            column = parts.join(u':');
            break;
        }
    }
    chooser->LocalData()->SetField(key, columns.join(u','));
    return PressOk(dialog);
}

// Commands whose window the walk answers as a user does, so that their
// work is seen: what they make is the point, not the asking.
struct TAnswer {
    const char* command;
    int (*answer)(QDialog&);
};
const TAnswer kAnswered[] = {{"EXPORTGUESTLIST_CLIP", PressOk}, {"SELECTCOLUMNS", HideFirstColumn}};

int (*answerFor(const QString& command))(QDialog&)
{
    for (const TAnswer& a : kAnswered)
        if (command == QLatin1String(a.command))
            return a.answer;
    return nullptr;
}

// What the walk found that others are mending now: window, workflow step
// ("" for every step) and command, and why it fails. An entry that no
// longer fails where it is walked fails the walk, so the list is emptied as
// the fixes land.
struct TKnownFault {
    const char* window;
    const char* step;
    const char* command;
    const char* reason;
};
const std::vector<TKnownFault> kKnownFaults = {};

// A command's name without the "_SEL" of the sub-menu that offers it for
// each room or report.
QString baseName(const QString& command)
{
    QString name = command.section(u'>', 0, 0);
    if (name.endsWith(QLatin1String("_SEL")))
        name.chop(4);
    return name;
}

bool onlyAsks(const QString& command)
{
    const QString name = baseName(command);
    for (const char* listed : kOnlyAsk)
        if (name == QLatin1String(listed))
            return true;
    return false;
}

bool stepMatches(const TKnownFault& f, const QString& step) { return !*f.step || step == QLatin1String(f.step); }

const TKnownFault* knownFault(const QString& window, const QString& step, const QString& command)
{
    for (const TKnownFault& f : kKnownFaults)
        if (window == QLatin1String(f.window) && stepMatches(f, step) && baseName(command) == QLatin1String(f.command))
            return &f;
    return nullptr;
}

struct TFinding {
    QString window, step, command, symptom;
};

// A window the main window opens: the command of its menus that shows it
// ("NAME>n": the n-th entry of the command's sub-menu), the tool window's
// name or the window's kind, whether it is floated first, and the kind of
// its canvas, whose context menu is walked besides those of its lists.
// Where the case names an object of a canvas or a cell of a list, the user
// clicks it before opening the menu on it, so that the menu's commands have
// it to work on.
struct TWindowCase {
    const char* name;
    const char* open;
    const char* tool;
    std::function<bool(QWidget*)> is;
    bool floated;
    std::function<bool(QWidget*)> canvas;
    std::function<QPoint(QWidget*)> object = {};
    // What a user does first in the window, so that its commands have
    // something to work on.
    std::function<void(QWidget*)> ready = {};
};
template <class T>
bool IsA(QWidget* w)
{
    return dynamic_cast<T*>(w) != nullptr;
}

// One window to walk: what to bring back before each command, and its
// commands with their states brought up to date.
struct TTarget {
    QString window;
    std::function<bool()> prepare;
    std::function<QList<QAction*>()> commands;
    // How a user runs a command here (default: the action is triggered, as
    // by its menu entry or tool button).
    std::function<void(QAction*)> run;
};

class CommandWalk : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A blinking text cursor would change the pictures by itself.
        QApplication::setCursorFlashTime(0);
        fakeDesktopPrograms();
        // ov finds the layout library beside itself; the test program lives
        // in another folder than ov.
        OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
        openerSaved_ = DocumentOpenerProgram();
        DocumentOpenerProgram() = binDir_.filePath(QStringLiteral("xdg-open"));
    }
    void TearDown() override
    {
        DocumentOpenerProgram() = openerSaved_;
        OVLayoutDLL().SetLibraryPath({});
        qputenv("PATH", pathSaved_);
        guard_.reset();
        ProgramTest::TearDown();
    }

    // The help and mail programs of the desktop leave a note in the
    // documents folder: what they were asked to open is a file a test sees.
    void fakeDesktopPrograms()
    {
        for (const char* name : {"xdg-open", "xdg-email"}) {
            const QString path = binDir_.filePath(QString::fromLatin1(name));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1/%2.log'\n")
                        .arg(docsDir.path(), QString::fromLatin1(name))
                        .toUtf8());
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        pathSaved_ = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(binDir_.path()) + ':' + pathSaved_);
    }

    // The program as ov starts it with the sample, in workflow step `step`.
    void Start()
    {
        OvWithSample();
        taker_ = std::make_unique<TSeenTaker>(Window(), QStringList{docsDir.path(), userDir.path()});
        guard_ = std::make_unique<TStrayModalGuard>();
    }

    // The sample again when the last command changed the event.
    void Fresh()
    {
        if (!dirty_)
            return;
        dirty_ = false;
        Window().SetEModified(false);
        ASSERT_TRUE(Doc().LoadEventFile(SampleCopy(), false));
        Settle();
    }

    // Chooses the workflow step through its tab, as a user does.
    bool Step(int index)
    {
        QTabBar* bar = Window().WorkflowTabs();
        if (!bar || index >= bar->count())
            return false;
        if (!bar->isVisible())
            if (QAction* shown = Window().FindAction(QStringLiteral("TOGGLE_WORKFLOW")))
                shown->trigger();
        if (bar->currentIndex() != index)
            Click(bar, bar->tabRect(index).center());
        Settle();
        return bar->currentIndex() == index;
    }
    QString StepName() const
    {
        QTabBar* bar = const_cast<CommandWalk*>(this)->Window().WorkflowTabs();
        static const char* const names[] = {"EVENT_EDITOR", "ROOM_DESIGNER", "GUEST_QUICKENTRY", "GUEST_EDITOR",
                                            "GUEST_PLACEMENT"};
        const int i = bar ? bar->currentIndex() : -1;
        return i >= 0 && i < 5 ? QString::fromLatin1(names[i]) : QStringLiteral("step %1").arg(i);
    }
    // Leaves ticketing mode when a command entered it.
    void NormalMode()
    {
        if (QAction* exit = Window().FindAction(QStringLiteral("TICKETING_EXIT_ACTION"))) {
            Window().Actions().Update(exit);
            if (exit->isEnabled() && exit->isVisible() && !Window().PageControl()->isVisible()) {
                exit->trigger();
                Settle();
            }
        }
    }

    // A guest of the guest list selected, as a user clicks one.
    void SelectFirstGuest()
    {
        TGuestTreeWindow* list = Window().GuestListWindow(false);
        auto* view = list ? qobject_cast<QAbstractItemView*>(list->GuestListTreeView()) : nullptr;
        if (!view || !view->isVisible() || !view->model() || view->selectionModel()->hasSelection())
            return;
        QModelIndex index = view->model()->index(0, 0);
        while (index.isValid() && view->model()->rowCount(index) > 0)
            index = view->model()->index(0, 0, index);
        if (!index.isValid())
            return;
        view->scrollTo(index);
        Click(view->viewport(), view->visualRect(index).center());
        Settle();
    }

    // The keys of a window's commands: a command's name, and for a sub-menu
    // "NAME>n" for each of its first entries.
    static QStringList Keys(const QList<QAction*>& actions)
    {
        QStringList keys;
        for (QAction* a : actions) {
            if (QMenu* menu = a->menu()) {
                int n = 0;
                for (QAction* entry : menu->actions())
                    if (!entry->isSeparator() && n < 3)
                        keys << QStringLiteral("%1>%2").arg(a->objectName()).arg(n++);
            } else {
                keys << a->objectName();
            }
        }
        keys.removeDuplicates();
        return keys;
    }
    static QAction* Find(const QList<QAction*>& actions, const QString& key)
    {
        const QString name = key.section(u'>', 0, 0);
        for (QAction* a : actions) {
            if (a->objectName() != name)
                continue;
            if (!key.contains(u'>'))
                return a;
            QMenu* menu = a->menu();
            if (!menu || !a->isEnabled())
                return nullptr;
            int n = key.section(u'>', 1).toInt();
            for (QAction* entry : menu->actions())
                if (!entry->isSeparator() && n-- == 0)
                    return entry;
        }
        return nullptr;
    }

    // Runs every command of `target` once.
    void Walk(const TTarget& target, const QStringList& skip = {})
    {
        ASSERT_TRUE(target.prepare()) << qPrintable(target.window);
        const QStringList keys = Keys(target.commands());
        EXPECT_FALSE(keys.isEmpty()) << qPrintable(target.window);
        for (const QString& key : keys) {
            if (skip.contains(key.section(u'>', 0, 0)))
                continue;
            Fresh();
            if (!target.prepare()) {
                findings_.append({target.window, StepName(), key, QStringLiteral("the window could not be shown")});
                continue;
            }
            QAction* action = Find(target.commands(), key);
            // The choice already made of a group (the current workflow step,
            // the tool in hand) has nothing to do.
            const bool chosen = action &&
                ((action->isChecked() && action->actionGroup() && action->actionGroup()->isExclusive()) ||
                 key == StepName());
            if (!action || !action->isEnabled() || !action->isVisible() || chosen) {
                ++disabled_;
                continue;
            }
            RunOne(target, key, action);
        }
    }

    void RunOne(const TTarget& target, const QString& key, QAction* action)
    {
        const QString step = StepName();
        const QString label = target.window + u' ' + key;
        const TSeen before = taker_->Take();
        prompts.clearRecord();
        if (auto answer = answerFor(key))
            prompts.queueDialog(answer);
        const int modalFaults = guard_->faults.size();
        guard_->command = label;
        QElapsedTimer clock;
        clock.start();
        QString thrown;
        try {
            if (target.run)
                target.run(action);
            else
                action->trigger();
            Settle();
        } catch (const std::exception& e) {
            thrown = QString::fromLocal8Bit(e.what());
        } catch (...) {
            thrown = QStringLiteral("?");
        }
        guard_->command.clear();
        const TSeen after = taker_->Take();
        ++ran_;
        const QStringList changed = after.Differences(before);
        if (changed.contains(QStringLiteral("event")))
            dirty_ = true;
        NormalMode();

        auto find = [&](const QString& symptom) { findings_.append({target.window, step, key, symptom}); };
        if (!thrown.isEmpty())
            find(QStringLiteral("an exception left the command: ") + thrown);
        for (int i = modalFaults; i < guard_->faults.size(); ++i)
            find(QStringLiteral("blocks in a window of its own: ") +
                 guard_->faults[i].section(QStringLiteral(": "), 1));
        for (const ov::MessageRequest& m : prompts.messages())
            if (m.kind == ov::MessageKind::Error)
                find(QStringLiteral("reports an error: ") + m.text.simplified().left(160));
        const bool asked = prompts.totalAsked() > 0;
        if (changed.isEmpty() && !onlyAsks(key))
            find(asked ? QStringLiteral("only asks (%1) and is not listed as asking").arg(whatWasAsked())
                       : QStringLiteral("changes nothing a user sees"));
        else if (changed.isEmpty() && !asked)
            find(QStringLiteral("listed as asking, but asks nothing and changes nothing"));
        if (qEnvironmentVariableIsSet("OV_WALK_VERBOSE"))
            std::cout << qPrintable(QStringLiteral("%1 [%2] %3 ms: %4%5\n")
                                        .arg(label, step)
                                        .arg(clock.elapsed())
                                        .arg(changed.isEmpty() ? QStringLiteral("-") : changed.join(u','),
                                             asked ? QStringLiteral(" (asked ") + whatWasAsked() + u')' : QString()));
    }

    QString whatWasAsked() const
    {
        QStringList what;
        for (const ov::MessageRequest& m : prompts.messages())
            what << QStringLiteral("message '%1'").arg(m.text.simplified().left(60));
        for (const ov::FormPromptRequest& f : prompts.formPrompts())
            what << QStringLiteral("form %1").arg(f.formId);
        for (const ov::TextPromptRequest& t : prompts.textPrompts())
            what << QStringLiteral("text '%1'").arg(t.label);
        if (!prompts.fileChoosers().isEmpty())
            what << QStringLiteral("file chooser");
        if (!prompts.folderChoosers().isEmpty())
            what << QStringLiteral("folder chooser");
        if (!prompts.printDialogs().isEmpty())
            what << QStringLiteral("print dialog");
        if (!prompts.colorChoosers().isEmpty())
            what << QStringLiteral("colour chooser");
        for (const QString& d : prompts.dialogs())
            what << QStringLiteral("window %1").arg(d);
        return what.join(QStringLiteral(", "));
    }

    // Tells what was found: findings not in kKnownFaults fail the test, as
    // do known faults that no longer happen in a window walked.
    void Report(const QStringList& windowsWalked)
    {
        std::cout << qPrintable(QStringLiteral("walked %1 commands (%2 disabled)\n").arg(ran_).arg(disabled_));
        QSet<const TKnownFault*> met;
        for (const TFinding& f : findings_) {
            const TKnownFault* known = knownFault(f.window, f.step, f.command);
            const QString line = QStringLiteral("%1 | %2 | %3 | %4")
                                     .arg(f.command.section(u'>', 0, 0), f.window, f.step, f.symptom);
            if (known) {
                met.insert(known);
                std::cout << "known: " << qPrintable(line) << '\n';
            } else {
                ADD_FAILURE() << qPrintable(line);
            }
        }
        for (const TKnownFault& f : kKnownFaults)
            if (!met.contains(&f) && windowsWalked.contains(QLatin1String(f.window)) && stepMatches(f, StepName()))
                ADD_FAILURE() << "mended, take it off the known faults: " << f.window << ' ' << f.command;
    }

    // ---- The windows -------------------------------------------------------------------------

    TTarget MainWindowAt(int step)
    {
        TTarget t;
        t.window = QStringLiteral("main");
        t.prepare = [this, step] {
            NormalMode();
            if (!Step(step))
                return false;
            SelectFirstGuest();
            return true;
        };
        t.commands = [this] {
            Window().Actions().UpdateAll();
            return MenuAndToolBarCommands();
        };
        return t;
    }

    // The entries of the main window's menu bar (its sub-menus opened, so
    // that those filled on opening are filled) and tool bars: the commands
    // a user reaches.
    QList<QAction*> MenuAndToolBarCommands()
    {
        QList<QAction*> out;
        std::function<void(QMenu*)> open = [&](QMenu* menu) {
            emit menu->aboutToShow();
            for (QAction* a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                QMenu* sub = a->menu();
                if (sub)
                    emit sub->aboutToShow();
                // A sub-menu of commands is opened; one filled with the
                // event's rooms or reports is run through its first entries.
                const bool ofCommands = sub &&
                    std::any_of(sub->actions().cbegin(), sub->actions().cend(),
                                [](QAction* e) { return !e->isSeparator() && !e->objectName().isEmpty(); });
                if (ofCommands)
                    open(sub);
                else if (!a->objectName().isEmpty() && !out.contains(a))
                    out << a;
            }
        };
        for (QAction* a : Window().menuBar()->actions())
            if (QMenu* menu = a->menu())
                open(menu);
        for (QToolBar* bar : Window().findChildren<QToolBar*>())
            if (bar->isVisible())
                for (QAction* a : bar->actions())
                    if (!a->isSeparator() && !a->objectName().isEmpty() && !out.contains(a))
                        out << a;
        return out;
    }

    TRoomWindow* CurrentRoomWindow() { return dynamic_cast<TRoomWindow*>(Window().PageControl()->currentWidget()); }

    // The room window of the step (designing rooms or seating guests) with
    // the first table selected, as a user clicks it.
    bool ShowRoomWindow(TViewmode mode)
    {
        NormalMode();
        if (!Step(mode == vmRoomDesigner ? 1 : 4))
            return false;
        TRoomWindow* w = CurrentRoomWindow();
        if (!w || !w->Room() || w->Viewmode() != mode)
            return false;
        TOV_Table* table = FirstSeat(w, false) ? FirstSeat(w, false)->ETable() : nullptr;
        if (table && !table->Selected()) {
            w->Canvas()->ScrollIntoView(table);
            Click(w->Canvas(), Centre(w, table));
            Settle();
        }
        return true;
    }
    // The sample's one print area is the whole hall, larger than the view:
    // switching print areas on or off would show nothing. A user draws a
    // smaller one around the first table with the print area tool.
    void AddPrintAreaAroundFirstTable(TRoomWindow* w)
    {
        TPrintAreas* areas = w->Room()->PrintAreas();
        TOV_Seat* seat = FirstSeat(w, true);
        QAction* tool = w->Command(QStringLiteral("PRINTAREA_SELECTION"));
        if ((areas && areas->Count() > 1) || !seat || !tool)
            return;
        w->Canvas()->ScrollIntoView(seat->ETable());
        const QPoint centre = Centre(w, seat->ETable());
        tool->trigger();
        prompts.queueForm(true, {{QStringLiteral("QUERYRESULT"), QStringLiteral("Band")}});
        QTest::mousePress(w->Canvas(), Qt::LeftButton, {}, centre - QPoint(80, 80));
        QTest::mouseMove(w->Canvas(), centre);
        QTest::mouseMove(w->Canvas(), centre + QPoint(80, 80));
        QTest::mouseRelease(w->Canvas(), Qt::LeftButton, {}, centre + QPoint(80, 80));
        w->Command(QStringLiteral("TOOL_SELECT"))->trigger();
        Settle();
        prompts.clearRecord();
    }
    static TOV_Seat* FirstSeat(TRoomWindow* w, bool occupied)
    {
        TOV_Group* room = w->Room();
        for (int i = 0; room && i < room->SeatCount(); ++i)
            if (TOV_Seat* seat = room->GetNthSeat(i); seat && (seat->EGuest() != nullptr) == occupied)
                return seat;
        return nullptr;
    }
    static QPoint Centre(TRoomWindow* w, TOV_Object* o)
    {
        TXYWH r;
        o->GetObjectWorldRect(r);
        return w->Canvas()->ViewToScreen(QRect(r.x, r.y, r.width, r.height)).center();
    }

    // The room canvas's context menu on `what` ("seat", "table", "room"),
    // opened with the right mouse button; its entries are clicked.
    TTarget RoomMenu(TViewmode mode, const QString& what)
    {
        TTarget t;
        t.window = QStringLiteral("room menu (%1, %2)")
                       .arg(what, mode == vmRoomDesigner ? QStringLiteral("design") : QStringLiteral("guests"));
        t.prepare = [this, mode, what] {
            if (QWidget* open = QApplication::activePopupWidget())
                open->close();
            if (!ShowRoomWindow(mode))
                return false;
            TRoomWindow* w = CurrentRoomWindow();
            if (mode == vmRoomDesigner)
                AddPrintAreaAroundFirstTable(w);
            TOV_Seat* seat = FirstSeat(w, true);
            TOV_Object* o = what == QLatin1String("seat") ? static_cast<TOV_Object*>(seat)
                                                          : static_cast<TOV_Object*>(seat ? seat->ETable() : nullptr);
            if (!o)
                return false;
            w->Canvas()->ScrollIntoView(o);
            Click(w->Canvas(), Centre(w, o), Qt::RightButton);
            QApplication::processEvents();
            return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
        };
        t.commands = PopupCommands;
        t.run = ClickInPopup;
        return t;
    }
    // The entries of the open popup menu; one is run by a click on it.
    static QList<QAction*> PopupCommands()
    {
        QList<QAction*> out;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* a : menu->actions())
                if (!a->objectName().isEmpty() || a->menu())
                    out << a;
        return out;
    }
    static void ClickInPopup(QAction* action)
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // An entry of a sub-menu: the sub-menu is opened by a click on its
        // entry first.
        if (menu && !menu->actions().contains(action))
            for (QAction* entry : menu->actions())
                if (QMenu* sub = entry->menu(); sub && sub->actions().contains(action)) {
                    Click(menu, menu->actionGeometry(entry).center());
                    // It opens after a short delay, as under the mouse.
                    for (int i = 0; i < 50 && QApplication::activePopupWidget() == menu; ++i)
                        QTest::qWait(10);
                    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    break;
                }
        const QRect at = menu ? menu->actionGeometry(action) : QRect();
        if (!menu || at.isEmpty()) {
            ADD_FAILURE() << "not in the menu: " << qPrintable(action->objectName());
            return;
        }
        Click(menu, at.center());
    }

    // ---- The other windows -------------------------------------------------------------------

    // Runs the main window's command `key` ("NAME" or "NAME>n", the n-th
    // entry of its sub-menu) as a user chooses it in the menus.
    bool Choose(const QString& key)
    {
        Window().Actions().UpdateAll();
        QAction* a = Find(MenuAndToolBarCommands(), key);
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        Settle();
        return true;
    }

    // The window `c` opened through the main window's menus (and floated
    // when the case asks), brought forward; nullptr when it cannot be shown.
    QWidget* OpenWindow(const TWindowCase& c)
    {
        NormalMode();
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
        QWidget* w = FindWindow(c);
        if (!w || !w->isVisible()) {
            // A window on a tab behind the current one is shown already,
            // and its command, a switch, would hide it: a user clicks its
            // tab.
            QTabWidget* pages = Window().PageControl();
            const int tab = w ? pages->indexOf(w) : -1;
            if (tab >= 0 && pages->isTabVisible(tab)) {
                Click(pages->tabBar(), pages->tabBar()->tabRect(tab).center());
                Settle();
            } else if (!Choose(QString::fromLatin1(c.open))) {
                return nullptr;
            }
            w = FindWindow(c);
        }
        if (!w || !w->isVisible())
            return nullptr;
        if (c.ready)
            c.ready(w);
        if (c.floated && !Window().IsFloating(w)) {
            QTabBar* bar = Window().PageControl()->tabBar();
            const int index = Window().PageControl()->indexOf(w);
            if (index < 0)
                return nullptr;
            const QPoint from = bar->tabRect(index).center();
            const QPoint to = bar->mapFromGlobal(QGuiApplication::primaryScreen()->availableGeometry().center());
            QTest::mousePress(bar, Qt::LeftButton, {}, from);
            QTest::mouseMove(bar, from + QPoint(30, 30));
            QTest::mouseMove(bar, to);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
            Settle();
            if (!Window().IsFloating(w))
                return nullptr;
        }
        return w;
    }
    QWidget* FindWindow(const TWindowCase& c)
    {
        if (c.tool)
            return Window().ToolWindow(QString::fromLatin1(c.tool));
        QWidget* found = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (c.is(w) && (!found || (w->isVisible() && !found->isVisible())))
                found = w;
        return found;
    }

    // The entries of the window's tool bars and menu bar.
    static QList<QAction*> BarCommands(QWidget* window)
    {
        QList<QAction*> out;
        auto add = [&](const QList<QAction*>& actions) {
            for (QAction* a : actions)
                if (!a->isSeparator() && (!a->objectName().isEmpty() || a->menu()) && !out.contains(a))
                    out << a;
        };
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            if (bar->isVisible())
                add(bar->actions());
        for (QMenuBar* bar : window->findChildren<QMenuBar*>())
            if (bar->isVisible())
                for (QAction* top : bar->actions())
                    if (QMenu* menu = top->menu()) {
                        emit menu->aboutToShow();
                        add(menu->actions());
                    }
        return out;
    }

    TTarget WindowBars(const TWindowCase& c)
    {
        TTarget t;
        t.window = QString::fromLatin1(c.name);
        t.prepare = [this, &c] { return OpenWindow(c) != nullptr; };
        t.commands = [this, &c] {
            QWidget* w = FindWindow(c);
            return w ? BarCommands(w) : QList<QAction*>();
        };
        return t;
    }

    // The places of the window where a right click opens a menu: its lists
    // and trees (on their first row, clicked first as a user does), the
    // widgets with a menu of their own and the canvas the case names.
    static QList<QWidget*> MenuWidgets(const TWindowCase& c, QWidget* window)
    {
        QList<QWidget*> out;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            auto* view = qobject_cast<QAbstractItemView*>(w);
            auto* inView = qobject_cast<QAbstractItemView*>(w->parentWidget());
            if (view || (c.canvas && c.canvas(w)) ||
                (w->contextMenuPolicy() == Qt::CustomContextMenu && !(inView && inView->viewport() == w)))
                out << w;
        }
        return out;
    }
    QList<TTarget> MenuTargets(const TWindowCase& c)
    {
        QList<TTarget> out;
        QWidget* window = OpenWindow(c);
        const QList<QWidget*> places = window ? MenuWidgets(c, window) : QList<QWidget*>();
        for (int index = 0; index < places.size(); ++index) {
            const QString name = QStringLiteral("%1 %2 %3")
                                     .arg(QString::fromLatin1(c.name),
                                          QString::fromLatin1(places[index]->metaObject()->className()))
                                     .arg(index);
            out << ContextMenu(
                name,
                [this, &c, index]() -> QWidget* {
                    QWidget* w = OpenWindow(c);
                    const QList<QWidget*> now = w ? MenuWidgets(c, w) : QList<QWidget*>();
                    if (index >= now.size())
                        return nullptr;
                    if (auto* view = qobject_cast<QAbstractItemView*>(now[index]))
                        return ClickFirstRow(view);
                    return now[index];
                },
                [&c](QWidget* w) {
                    const QPoint object = c.object ? c.object(w) : QPoint();
                    if (object.isNull())
                        return MenuPoint(w);
                    Click(w, object);
                    Settle();
                    return object;
                });
        }
        return out;
    }
    static QWidget* ClickFirstRow(QAbstractItemView* view)
    {
        if (view->model() && view->model()->rowCount() > 0) {
            const QModelIndex first = view->model()->index(0, 0);
            view->scrollTo(first);
            if (!view->selectionModel() || !view->selectionModel()->isSelected(first))
                Click(view->viewport(), view->visualRect(first).center());
            Settle();
        }
        return view->viewport();
    }
    static QPoint MenuPoint(QWidget* w)
    {
        if (auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget()))
            if (view->viewport() == w && view->model() && view->model()->rowCount() > 0)
                return view->visualRect(view->model()->index(0, 0)).center();
        return w->rect().center();
    }

    TTarget ContextMenu(const QString& name, std::function<QWidget*()> place, std::function<QPoint(QWidget*)> point)
    {
        TTarget t;
        t.window = name + QStringLiteral(" menu");
        t.prepare = [place, point] {
            QWidget* w = place();
            if (!w)
                return false;
            const QPoint p = point(w);
            QContextMenuEvent event(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
            QApplication::sendEvent(w, &event);
            QApplication::processEvents();
            return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
        };
        t.commands = PopupCommands;
        t.run = ClickInPopup;
        return t;
    }

    std::unique_ptr<TSeenTaker> taker_;
    std::unique_ptr<TStrayModalGuard> guard_;
    QList<TFinding> findings_;
    bool dirty_ = false;
    int ran_ = 0, disabled_ = 0;
    QTemporaryDir binDir_;
    QByteArray pathSaved_;
    QString openerSaved_;
};

// ---- The main window ---------------------------------------------------------------------------

// Every command of the menu bar and tool bar, in each language the program
// ships, each in another workflow step (the step decides which windows and
// selections the commands act on).
struct TWalkCase {
    const char* language;
    int step;
};
void PrintTo(const TWalkCase& c, std::ostream* os) { *os << c.language << " step " << c.step; }

class MainWindowWalk : public CommandWalk, public ::testing::WithParamInterface<TWalkCase> {};

TEST_P(MainWindowWalk, EveryMenuAndToolBarCommandDoesWhatAUserSees)
{
    UseLanguage(QString::fromLatin1(GetParam().language));
    Start();
    // Exit ends the program: it is not walked.
    Walk(MainWindowAt(GetParam().step), {QStringLiteral("EXIT_ACTION")});
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    Window().grab().save(
        QStringLiteral(OV_BINARY_DIR "/pictures/command_walk_%1.png").arg(QString::fromLatin1(GetParam().language)));
    Report({QStringLiteral("main")});
}

INSTANTIATE_TEST_SUITE_P(CommandWalk, MainWindowWalk,
                         ::testing::Values(TWalkCase{"EN", 4}, TWalkCase{"DE", 1}, TWalkCase{"EN", 2},
                                           TWalkCase{"DE", 3}),
                         [](const ::testing::TestParamInfo<TWalkCase>& info) {
                             return std::string(info.param.language) + "_step" + std::to_string(info.param.step);
                         });

// ---- The room windows' context menus ------------------------------------------------------------

// The entries of the menus the right mouse button opens on an occupied seat
// and on its table, while guests are seated and while the room is designed:
// each entry clicked in the menu.
TEST_F(CommandWalk, EveryEntryOfTheRoomMenusDoesWhatAUserSees)
{
    Start();
    QStringList walked;
    for (const TViewmode mode : {vmGuestMode, vmRoomDesigner})
        for (const char* what : {"seat", "table"}) {
            const TTarget target = RoomMenu(mode, QString::fromLatin1(what));
            walked << target.window;
            Walk(target);
        }
    if (QWidget* open = QApplication::activePopupWidget())
        open->close();
    Report(walked);
}

// ---- The other windows ---------------------------------------------------------------------------

// The middle of the card's first object, with the selection tool in hand.
QPoint FirstCardObject(QWidget* canvas)
{
    auto* view = dynamic_cast<TOV_CardViewControl*>(canvas);
    TFormCardDesigner* designer = nullptr;
    for (QWidget* w = canvas; w && !designer; w = w->parentWidget())
        designer = dynamic_cast<TFormCardDesigner*>(w);
    TOV_CardCanvas* card = view ? view->ObjTree() : nullptr;
    if (!designer || !card || card->ChildCount() == 0)
        return {};
    designer->Action(QStringLiteral("TOOL_SELECT"))->trigger();
    const TRectF r = card->ChildAt(0)->ERect();
    return view->ToPixel(QPointF(r.X + r.Width / 2, r.Y + r.Height / 2)).toPoint();
}

// A table designed from nothing: one segment drawn with the rectangle
// tool, as a user draws it.
void DrawASegment(QWidget* window)
{
    auto* designer = dynamic_cast<TFormTableEditor*>(window);
    TTableDesignerView* view = designer ? designer->View() : nullptr;
    if (!view || !view->Design() || view->Design()->ChildCount() > 0)
        return;
    designer->FindAction(QStringLiteral("TE_TOOL_RECTSEGMENT"))->trigger();
    QWidget* canvas = view->Canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, {90, 90});
    QTest::mouseMove(canvas, {150, 120});
    QTest::mouseMove(canvas, {210, 150});
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {210, 150});
    designer->FindAction(QStringLiteral("TE_TOOL_SELECT"))->trigger();
    Settle();
}

// The first cell of the relation matrix that relates two guests (the
// first row's guest with the second column's).
QPoint FirstRelationCell(QWidget* viewport)
{
    auto* grid = viewport ? dynamic_cast<TRelationGridView*>(viewport->parentWidget()) : nullptr;
    if (!grid || !grid->model() || grid->model()->rowCount() < 1 || grid->model()->columnCount() < 2)
        return {};
    const QModelIndex cell = grid->model()->index(0, 1);
    grid->scrollTo(cell);
    return grid->visualRect(cell).center();
}

// Each window the main window opens, opened through its menus as a user
// does: the entries of its tool bars and menu bar, and of the context menus
// of its lists and canvases.
const TWindowCase kWindows[] = {
    {"table designer",
     "WINDOW_TABLEDESIGNER",
     nullptr,
     IsA<TFormTableEditor>,
     false,
     IsA<TTableDesignerCanvas>,
     {},
     DrawASegment},
    {"card designer", "WINDOW_CARDDESIGNER", nullptr, IsA<TFormCardDesigner>, false, IsA<TOV_CardViewControl>,
     FirstCardObject},
    {"role manager", "WINDOW_ROLEMANAGER", nullptr, IsA<TRoleManagerWindow>, false, {}},
    {"database explorer", "WINDOW_DATABASE", nullptr, IsA<ovexchange::TFormDBExplorer>, false, {}},
    {"report preview", "SHOWREPORT_SEL>0", nullptr, IsA<TPgxViewer>, false, {}},
    {"floating report preview", "SHOWREPORT_SEL>0", nullptr, IsA<TPgxViewer>, true, {}},
    {"seat list", "WINDOW_SEATLIST", "SEATTREE", {}, false, {}},
    {"quick entry", "WINDOW_QUICKENTRY", "QUICKENTRY", {}, false, {}},
    {"relation matrix", "WINDOW_RELATIONMATRIX", "RELMATRIX", {}, false, {}, FirstRelationCell},
    {"second guest list", "WINDOW_GUESTLIST2", "GUESTTREE2", {}, false, {}},
};

class WindowWalk : public CommandWalk, public ::testing::WithParamInterface<const TWindowCase*> {};

TEST_P(WindowWalk, EveryCommandOfItsBarsAndMenusDoesWhatAUserSees)
{
    const TWindowCase& c = *GetParam();
    Start();
    ASSERT_NE(OpenWindow(c), nullptr) << c.name << " does not open through " << c.open;
    QStringList walked;
    QList<TTarget> targets{WindowBars(c)};
    targets += MenuTargets(c);
    bool any = false;
    for (const TTarget& target : targets) {
        // A list without a menu of its own is no command.
        if (target.window != QLatin1String(c.name) && !target.prepare())
            continue;
        walked << target.window;
        const int before = ran_ + disabled_;
        if (!target.commands().isEmpty() || target.window != QLatin1String(c.name))
            Walk(target);
        any = any || ran_ + disabled_ > before;
    }
    if (QWidget* open = QApplication::activePopupWidget())
        open->close();
    EXPECT_TRUE(any) << c.name << " offers no command";
    if (QWidget* w = OpenWindow(c))
        w->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/command_walk_%1.png")
                           .arg(QString::fromLatin1(c.name).replace(u' ', u'_')));
    Report(walked);
}

INSTANTIATE_TEST_SUITE_P(CommandWalk, WindowWalk, ::testing::ValuesIn([] {
                             std::vector<const TWindowCase*> all;
                             for (const TWindowCase& c : kWindows)
                                 all.push_back(&c);
                             return all;
                         }()),
                         [](const ::testing::TestParamInfo<const TWindowCase*>& info) {
                             std::string name = info.param->name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
} // namespace commandwalk
