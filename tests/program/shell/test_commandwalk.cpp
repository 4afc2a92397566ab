// Every command of the main window and of the windows it opens, run once
// as a user runs it, in the program as ov builds it with the sample event:
// the main window in each workflow step, the room windows' bars and context
// menus in both view modes, and the windows the menus open. No command may
// open a window that blocks in an event loop of its own, report an error or,
// when it is enabled, do nothing a user can see.
//
// What a command needs is prepared as a user prepares it (kSituations: a
// selection, a result, a seated guest, another tool in hand); what it asks
// is answered as a user answers it (kAnswers: a file in the test's folder, a
// name, OK), and what the user then sees is checked. A command the walk
// still cannot run is skipped only by name, with its reason (kSkipped); the
// test prints what it skipped. Questions nobody answers are answered by
// their default button or Cancel, so a command whose only work is to ask
// must be listed as such (kOnlyAsk).
//
// The commands come from the windows' own bars and menus; each walk starts
// from a fresh copy of the sample, and a command that changed the event is
// followed by the sample read again, so that no command's effect hides
// another's.

#include "commandwalk.h"
#include "menuclicks.h"
#include "shellenv.h"
#include "walkuser.h"

#include "cards/carddesigner.h"
#include "cards/cardobjects.h"
#include "cards/cardview.h"
#include "controls/colorpickcombo.h"
#include "dynforms/formfield.h"
#include "event/eventdata.h"
#include "exchange/datasources.h"
#include "exchange/dbexplorer.h"
#include "foundation/dataset.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "guestui/fieldselection.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/relmatrixwindow.h"
#include "guestui/rolemanager.h"
#include "guestui/seattreeframe.h"
#include "platform/folders.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxviewer.h"
#include "rooms/printarea.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/segmentobject.h"
#include "rooms/table.h"
#include "rooms/tablefactory.h"
#include "rooms/tablelibrary.h"
#include "roomview/librarywindow.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomprint.h"
#include "roomview/roomwindow.h"
#include "roomview/tabledesigner.h"
#include "roomview/tabledesignercanvas.h"
#include "roomview/tablewizard.h"
#include "roomview/textdialogs.h"
#include "shell/workflow.h"

#include "support/testfolder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

namespace commandwalk {
namespace {

class CommandWalk;

// Commands whose work, with every question answered by its default or
// Cancel, is only to ask: a file chooser, a form or a question that was
// cancelled or answered No. A command the walk answers (kAnswers) is none:
// what the answer makes must show.
const char* const kOnlyAsk[] = {
    // file choosers
    "LOADEVENT", "SAVEEVENTAS", "IMPORTROOM", "EXPORTROOM", "IMPORTREPORT", "EXPORTREPORT", "SAVEREPORTPDF",
    "IMPORTGUESTLIST_FILE", "IMPORTGUESTLIST_EVENT", "EXPORTGUESTLIST_EVENT", "LOADPERSONLIST", "SAVE_SELECTION",
    "SAVEPDF_ROOM", "PRINTREPORT",
    // forms and questions
    "REMOVEROOM", "RENAMEROOM", "REMOVEPERSON", "REMOVEGROUP", "MODIFYGROUP", "REMOVEREPORT", "RENAMEREPORT",
    "EDITREPORT", "ADDREPORT", "ADDPERSON_QUICK", "ADDGROUP", "ADDGROUP2", "SYSCONFIG", "ABOUT_OV", "PRINT",
    "PRINT_ROOM", "TABLE_PROPERTIES", "GRAPH_PROPERTIES", "TEXT_PROPERTIES", "LABEL_PROPERTIES", "ADD_OBJECTLABEL",
    "RENAME_PRINTAREA", "ADDTABLE", "SAVE_AS_FAVORITE", "PRINT_CONFIG",
    // the other windows
    "ActionPrint", "SAVE_PDF", "CONFIG_REPORT", "SAVE_ROLES", "RESET_ROLES", "CARDLAYOUT_NEW", "CARDLAYOUT_DELETE",
    "DB_ADD_DATABASE", "IMPORTGUESTLIST_CLIP", "DB_MODIFY_DATABASE", "DB_ADD_QUERY", "DB_MODIFY_QUERY",
    "EXPORTGUESTLIST_FILE",
    // the table designer's name of a stored table and its question whether
    // to store a changed one
    "SAVE_TABLE", "SAVE_TABLE_AS", "NEW_TABLE", "TE_CLOSE"};

// What a user does before a command so that it has what it needs: in the
// window (the start of its walk name) and for the command named.
struct TSituation {
    const char* window;
    const char* command;
    const char* what; // what the user does, told when it fails
    bool (CommandWalk::*make)();
};
const TSituation* situationFor(const QString& window, const QString& command);

// A command the walk skips: in the window (the start of its walk name), in
// the workflow step ("" for every step), and why.
struct TSkip {
    const char* window;
    const char* step;
    const char* command;
    const char* reason;
};
const TSkip* skipFor(const QString& window, const QString& step, const QString& command);
// A sub-menu whose entries another menu walked offers again, run on
// another target: only its first and its last entry run here.
const TSkip* sampledFor(const QString& window, const QString& command);

// What the walk found that others are mending now: window (the start of its
// walk name), workflow step ("" for every step) and command, and why it
// fails. An entry that no longer fails where it is walked fails the walk,
// so the list is emptied as the fixes land.
struct TKnownFault {
    const char* window;
    const char* step;
    const char* command;
    const char* reason;
};
const TKnownFault* knownFault(const QString& window, const QString& step, const QString& command);

// How the user answers what a command asks: the answers are given before
// the command runs, and the check returned tells afterwards what is wrong
// with what the user sees ("" when it is right).
using TCheck = std::function<QString()>;
struct TAnswer {
    const char* command;
    TCheck (CommandWalk::*answer)();
};
const TAnswer* answerFor(const QString& command);

// A command's name without the "_SEL" of the sub-menu that offers it for
// each room or report, and without the entry number of the sub-menu.
QString baseName(const QString& command)
{
    QString name = command.section(u'>', 0, 0);
    if (name.endsWith(QLatin1String("_SEL")))
        name.chop(4);
    return name;
}

bool onlyAsks(const QString& command)
{
    if (answerFor(command))
        return false;
    const QString name = baseName(command);
    return std::any_of(std::begin(kOnlyAsk), std::end(kOnlyAsk),
                       [&](const char* listed) { return name == QLatin1String(listed); });
}

// Whether a table's entry names `window` (its walk name starts with it),
// `step` ("" matches every step) and `command`.
bool entryMatches(const char* window, const char* step, const char* command, const QString& inWindow,
                  const QString& inStep, const QString& name)
{
    // "NAME_*" names every command that starts with "NAME_".
    const QLatin1String listed(command);
    const bool named = listed.endsWith(u'*') ? baseName(name).startsWith(listed.chopped(1)) : baseName(name) == listed;
    return inWindow.startsWith(QLatin1String(window)) && (!*step || inStep == QLatin1String(step)) && named;
}

struct TFinding {
    QString window, step, command, symptom;
};

template <class T>
bool IsA(QWidget* w)
{
    return dynamic_cast<T*>(w) != nullptr;
}

// A window the main window opens: the command of its menus that shows it
// ("NAME>n": the n-th entry of the command's sub-menu) or what a user does
// to open it, the tool window's name or the window's kind, whether it is
// floated first, and the kind of its canvas, whose context menu is walked
// besides those of its lists. Where the case names an object of a canvas or
// a cell of a list, the user clicks it before opening the menu on it, so
// that the menu's commands have it to work on.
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
    // What the user did before the program started (files of an earlier
    // run), and how the window is opened when no command opens it.
    void (CommandWalk::*before)() = nullptr;
    bool (CommandWalk::*openBy)() = nullptr;
};

// One window to walk: how it is brought back before each command, how its
// menu opens (none for bars), its commands with their states brought up to
// date, and how a user runs one.
struct TTarget {
    QString window;
    std::function<bool()> show;
    std::function<bool()> open;
    std::function<QList<QAction*>()> commands;
    // Default: the action is triggered, as by its menu entry or tool button.
    std::function<void(QAction*, const QString& key)> run;
};

// The box a tool bar shows after the caption `label` (a colour, a width, an
// angle), or nullptr.
QWidget* BoxOf(QAction* label)
{
    for (QObject* o : label->associatedObjects()) {
        auto* bar = qobject_cast<QToolBar*>(o);
        if (!bar)
            continue;
        const QList<QAction*> actions = bar->actions();
        const qsizetype at = actions.indexOf(label);
        if (at < 0 || at + 1 >= actions.size())
            continue;
        QWidget* box = bar->widgetForAction(actions[at + 1]);
        if (qobject_cast<QComboBox*>(box) || qobject_cast<QSpinBox*>(box))
            return box;
    }
    return nullptr;
}

// The database "Guests" of the SQLite file `file` with its query "Bonn",
// as the user set them up in the explorer; what of it a command removed
// is added again. True when anything was.
bool GuestsDatabase(ovexchange::TDBManager& m, const QString& file)
{
    ovexchange::TOVDatabase* s = m.FindByName(QStringLiteral("Guests"));
    if (s && s->GetQueryByName(QStringLiteral("Bonn")))
        return false;
    if (!s) {
        auto source = std::make_unique<ovexchange::TOVDatabase>(nullptr, QStringLiteral("QSQLITE:") + file,
                                                                QStringLiteral("Guests"));
        s = source.get();
        m.AddDataSource(std::move(source));
        s->GetTableByName(QStringLiteral("people"))->ColumnMapping = QStringLiteral(
            "FIRSTNAME=first,SURNAME=last,CITY=town");
    }
    if (!s->GetQueryByName(QStringLiteral("Bonn")))
        s->AddQuery(QStringLiteral("Bonn"), QStringLiteral("SELECT first, last FROM people WHERE town = 'Bonn'"))
            ->ColumnMapping = QStringLiteral("FIRSTNAME=first,SURNAME=last");
    s->SaveDatasource();
    return true;
}

// The explorer as the walk found it at first: a command that removed the
// database or its query leaves the next one nothing to work on, as a
// command that changed the event would (the sample is read again then).
void ExplorerAsAtFirst(QWidget* window)
{
    auto* explorer = dynamic_cast<ovexchange::TFormDBExplorer*>(window);
    if (explorer &&
        GuestsDatabase(*ovexchange::DBManager(),
                       QDir(ov::DocumentsFolder()).filePath(QStringLiteral("guests.sqlite")))) {
        explorer->UpdateDatabaseTree();
        Settle();
    }
}

// Where the walk draws the table designer's two segments: the second
// covers a corner of the first, so that their order shows.
const QRect kFirstSegment(90, 90, 120, 60);
const QRect kLastSegment(170, 120, 120, 60);

// The middle of the card's first object, with the selection tool in hand.
QPoint FirstCardObject(QWidget* canvas);
// The name of the user's own card the walk works on.
const QString kUserCard = QStringLiteral("Walk card");

// How long a command's work may take to show before the walk calls it one
// that does nothing.
constexpr int kLateWorkMs = 10000;

class CommandWalk : public ProgramTest {
public:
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
        // The room printer chosen in the print dialog stays a printer, no
        // file of this test.
        CurrentRoomPrinter().setOutputFileName({});
        user_.reset();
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

    // The program as ov starts it with the sample.
    void Start()
    {
        OvWithSample();
        // Large enough that no tool bar hides a command behind its
        // extension button.
        Window().resize(2000, 1000);
        Settle();
        taker_ = std::make_unique<TSeenTaker>(Window(), QStringList{docsDir.path(), userDir.path()});
        guard_ = std::make_unique<TStrayModalGuard>();
        user_.emplace();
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

    // ---- Workflow steps -------------------------------------------------------------------------

    static QString StepNameOf(int index)
    {
        static const char* const names[] = {"EVENT_EDITOR", "ROOM_DESIGNER", "GUEST_QUICKENTRY", "GUEST_EDITOR",
                                            "GUEST_PLACEMENT"};
        return index >= 0 && index < 5 ? QString::fromLatin1(names[index]) : QStringLiteral("step %1").arg(index);
    }
    QString StepName()
    {
        QTabBar* bar = Window().WorkflowTabs();
        return StepNameOf(bar ? bar->currentIndex() : -1);
    }
    // Whether the current tab is a window of the step: a room window in the
    // room steps, else one of the windows the step shows on a tab (any tab
    // when it shows none).
    bool OnStepPage(int index)
    {
        QWidget* page = Window().PageControl()->currentWidget();
        if (index == 1 || index == 4) {
            auto* room = dynamic_cast<TRoomWindow*>(page);
            return room && room->Viewmode() == (index == 1 ? vmRoomDesigner : vmGuestMode);
        }
        bool any = false;
        for (const TWindowFactory& f : WindowFactories()) {
            QWidget* w = f.workflow == StepNameOf(index) ? Window().ToolWindow(f.name) : nullptr;
            if (w && Window().PageControl()->indexOf(w) >= 0) {
                any = true;
                if (w == page)
                    return true;
            }
        }
        return !any;
    }
    // Chooses the workflow step through its tab, as a user does. When the
    // step's tab is current already but another page came forward (a
    // report, a designer), the user chooses another step and this one again,
    // which brings the step's own window back.
    bool Step(int index)
    {
        QTabBar* bar = Window().WorkflowTabs();
        if (!bar || index >= bar->count())
            return false;
        if (!bar->isVisible())
            if (QAction* shown = Window().FindAction(QStringLiteral("TOGGLE_WORKFLOW")))
                shown->trigger();
        if (bar->currentIndex() == index && !OnStepPage(index)) {
            Click(bar, bar->tabRect(index == 0 ? 2 : 0).center());
            Settle();
        }
        if (bar->currentIndex() != index)
            Click(bar, bar->tabRect(index).center());
        Settle();
        return bar->currentIndex() == index && OnStepPage(index);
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
    // The window of `w` made the active one, as it is once a menu opened on
    // it closes again (and its focus back where it was).
    static void Activate(QWidget* w)
    {
        QWidget* top = w->window();
        if (top->isActiveWindow())
            return;
        top->activateWindow();
        // A window that does not become active in time is walked all the
        // same: what its commands do is checked after each one.
        (void)QTest::qWaitForWindowActive(top, 500);
    }
    static void ClosePopups()
    {
        for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) {
            QApplication::activePopupWidget()->close();
            QApplication::processEvents();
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

    // ---- The walk ---------------------------------------------------------------------------------

    // The keys of a window's commands: a command's name, and for a sub-menu
    // "NAME>n" for each of its entries ("NAME>n>m" in a sub-menu of it).
    // Entries a sub-menu hides, such as the unused places of the recent
    // files, are none.
    static QStringList Keys(const QList<QAction*>& actions)
    {
        QStringList keys;
        std::function<void(QMenu*, const QString&)> entries = [&](QMenu* menu, const QString& path) {
            emit menu->aboutToShow();
            int n = 0;
            for (QAction* entry : menu->actions()) {
                if (entry->isSeparator())
                    continue;
                const QString key = QStringLiteral("%1>%2").arg(path).arg(n++);
                if (!entry->isVisible())
                    continue;
                if (entry->menu())
                    entries(entry->menu(), key);
                else
                    keys << key;
            }
        };
        for (QAction* a : actions) {
            if (QMenu* menu = a->menu())
                entries(menu, NameOf(a));
            else
                keys << a->objectName();
        }
        keys.removeDuplicates();
        return keys;
    }
    // A command's name: its action's, or that of the sub-menu it opens.
    static QString NameOf(QAction* a)
    {
        return a->objectName().isEmpty() && a->menu() ? a->menu()->objectName() : a->objectName();
    }
    // The action of `key`; for an entry of a sub-menu that is off, the
    // sub-menu's entry (so that the entry counts as off).
    static QAction* Find(const QList<QAction*>& actions, const QString& key)
    {
        const QStringList path = key.split(u'>');
        for (QAction* a : actions) {
            if (NameOf(a) != path.front())
                continue;
            for (qsizetype level = 1; a && level < path.size(); ++level) {
                if (!a->menu() || !a->isEnabled())
                    return a;
                // Filled as when it opens.
                emit a->menu()->aboutToShow();
                QAction* entry = nullptr;
                int n = path[level].toInt();
                for (QAction* e : a->menu()->actions())
                    if (!e->isSeparator() && n-- == 0)
                        entry = e;
                a = entry;
            }
            return a;
        }
        return nullptr;
    }

    // Whether the command is the choice already made of an exclusive group
    // (the tool in hand, a view style) or the current workflow step.
    bool Chosen(QAction* action, const QString& key)
    {
        return (action->isChecked() && action->actionGroup() && action->actionGroup()->isExclusive()) ||
            (key == StepName() && key == action->objectName()) || key == QStringLiteral("LANGUAGE_") + language_;
    }
    // The user makes another choice of the group first, so that choosing
    // this one again shows.
    bool ChooseAnother(QAction* action, const QString& key)
    {
        if (key == StepName()) {
            const int step = Window().WorkflowTabs()->currentIndex();
            return Step(step == 0 ? 2 : 0);
        }
        if (key.startsWith(QLatin1String("LANGUAGE_"))) {
            QAction* other = Window().FindAction(language_ == QLatin1String("DE") ? QStringLiteral("LANGUAGE_EN")
                                                                                  : QStringLiteral("LANGUAGE_DE"));
            if (!other)
                return false;
            other->trigger();
            Settle();
            language_ = language_ == QLatin1String("DE") ? QStringLiteral("EN") : QStringLiteral("DE");
            return true;
        }
        for (QAction* other : action->actionGroup()->actions())
            if (other != action && other->isEnabled()) {
                other->trigger();
                Settle();
                return true;
            }
        return false;
    }

    // Runs every command of `target` once.
    void Walk(const TTarget& target)
    {
        ASSERT_TRUE(target.show()) << qPrintable(target.window);
        if (target.open) {
            ASSERT_TRUE(target.open()) << qPrintable(target.window);
        }
        const QStringList keys = Keys(target.commands());
        ClosePopups();
        EXPECT_FALSE(keys.isEmpty()) << qPrintable(target.window);
        Control(target);
        for (const QString& key : keys) {
            if (const TSkip* sampled = sampledFor(target.window, key)) {
                const QString name = key.section(u'>', 0, 0);
                auto inMenu = [&](const QString& k) { return k.section(u'>', 0, 0) == name; };
                const auto first = std::find_if(keys.cbegin(), keys.cend(), inMenu);
                const auto last = std::find_if(keys.crbegin(), keys.crend(), inMenu);
                if (key != *first && key != *last) {
                    Skipped(sampled, target.window, StepName(), key);
                    continue;
                }
            }
            Fresh();
            ClosePopups();
            auto find = [&](const QString& symptom) { findings_.append({target.window, StepName(), key, symptom}); };
            if (!target.show()) {
                find(QStringLiteral("the window could not be shown"));
                continue;
            }
            menuAt_.reset();
            menuOn_ = nullptr;
            // A command skipped by its own name needs nothing prepared.
            if (const TSkip* skipped = skipFor(target.window, StepName(), key);
                skipped && !QLatin1String(skipped->command).endsWith(u'*')) {
                Skipped(skipped, target.window, StepName(), key);
                continue;
            }
            const TSituation* situation = situationFor(target.window, key);
            if (situation && !(this->*situation->make)()) {
                find(QStringLiteral("the walk could not prepare it: ") + QString::fromLatin1(situation->what));
                continue;
            }
            if (target.open && !target.open()) {
                find(QStringLiteral("its menu did not open"));
                continue;
            }
            QAction* action = Find(target.commands(), key);
            if (action && Chosen(action, key)) {
                ClosePopups();
                if (!ChooseAnother(action, key) || (target.open && !target.open())) {
                    if (const TSkip* skipped = skipFor(target.window, StepName(), key))
                        Skipped(skipped, target.window, StepName(), key);
                    else
                        find(QStringLiteral("the walk could not choose another of its group first"));
                    continue;
                }
                action = Find(target.commands(), key);
            }
            QWidget* box = action ? BoxOf(action) : nullptr;
            const QString state = !action                         ? QStringLiteral("not there")
                : !(box ? box->isVisible() : action->isVisible()) ? QStringLiteral("hidden")
                : !(box ? box->isEnabled() : action->isEnabled()) ? QStringLiteral("disabled")
                : Chosen(action, key)                             ? QStringLiteral("chosen already")
                                                                  : QString();
            // A family of commands ("NAME_*") is skipped only where the walk
            // cannot run its members; a command named alone, always.
            if (const TSkip* skipped = skipFor(target.window, StepName(), key);
                skipped && (!state.isEmpty() || !QLatin1String(skipped->command).endsWith(u'*'))) {
                Skipped(skipped, target.window, StepName(), key);
                continue;
            }
            if (!state.isEmpty()) {
                find(QStringLiteral("%1, and neither prepared nor skipped by the walk").arg(state));
                continue;
            }
            RunOne(target, key, action, box);
            menuAt_.reset();
            menuOn_ = nullptr;
        }
        ClosePopups();
    }

    // What a user sees now. The room windows show their selection and
    // commands' states on a timer: they are brought up to date first, as
    // that timer does, so that a picture changes only with what it shows.
    TSeen Seen()
    {
        for (TRoomWindow* w : Window().RoomWindows().Windows())
            if (w->isVisible()) {
                w->UpdateActions();
                w->UpdateStatus();
            }
        return taker_->Take();
    }

    void Skipped(const TSkip* s, const QString& window, const QString& step, const QString& key)
    {
        skipped_.insert(QStringLiteral("%1 (%2, %3): %4").arg(key, window, step, QString::fromLatin1(s->reason)));
    }

    // Nothing done where a command would be: the walk must see no change,
    // or it could not tell a command that does nothing.
    void Control(const TTarget& target)
    {
        menuAt_.reset();
        menuOn_ = nullptr;
        Fresh();
        if (!target.show() || (target.open && !target.open()))
            return;
        ClosePopups();
        const TSeen before = Seen();
        if (target.open && !target.open())
            return;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // An entry that does nothing, clicked as a command's entry is.
            QAction* nothing = menu->addAction(QStringLiteral("nothing"));
            menu->adjustSize();
            Click(menu, menu->actionGeometry(nothing).center());
            menu->removeAction(nothing);
            delete nothing;
        }
        Settle();
        ClosePopups();
        const QStringList changed = Seen().Differences(before);
        EXPECT_TRUE(changed.isEmpty()) << qPrintable(target.window) << ": doing nothing changes "
                                       << qPrintable(changed.join(u','));
    }

    void RunOne(const TTarget& target, const QString& key, QAction* action, QWidget* box)
    {
        const QString step = StepName();
        const QString label = target.window + u' ' + key;
        // A user of its own for each command: what one command was not
        // asked stays unanswered.
        user_.reset();
        user_.emplace();
        const TAnswer* answer = answerFor(key);
        const TCheck check = answer ? (this->*answer->answer)() : TCheck();
        // What the user sees is taken with the menu closed (where it would
        // take the focus) and the menu opened again for the command.
        ClosePopups();
        // Whatever an earlier command copied goes, so that a copy shows
        // (pasting has its situation, which copies first).
        if (!situationFor(target.window, key))
            QGuiApplication::clipboard()->clear();
        const TSeen before = Seen();
        if (target.open) {
            if (!target.open() || !(action = Find(target.commands(), key))) {
                findings_.append({target.window, step, key, QStringLiteral("its menu did not open again")});
                return;
            }
        } else if (!(action = Find(target.commands(), key))) {
            // Looking at what the user sees may fill a menu anew (its
            // entries are then new actions): the command is found again.
            findings_.append({target.window, step, key, QStringLiteral("its entry went before it ran")});
            return;
        }
        if (box)
            box = BoxOf(action);
        const int modalFaults = guard_->faults.size();
        guard_->command = label;
        QElapsedTimer clock;
        clock.start();
        QString thrown;
        try {
            if (box)
                UseBox(box);
            else if (target.run)
                target.run(action, key);
            else
                action->trigger();
            Settle();
        } catch (const std::exception& e) {
            thrown = QString::fromLocal8Bit(e.what());
        } catch (...) {
            thrown = QStringLiteral("?");
        }
        guard_->command.clear();
        const qint64 ms = clock.elapsed();
        if (key.startsWith(QLatin1String("LANGUAGE_")))
            language_ = key.mid(9);
        TSeen after = Seen();
        ++ran_;
        // Some work shows later: a program the command started leaves its
        // note, a window lays itself out on a timer. The walk waits for a
        // change, however loaded the machine is, before it calls a command
        // one that does nothing; only a command that fails (and is not
        // known to) waits.
        if (after.Differences(before).isEmpty() && !onlyAsks(key) && user_->totalAsked() == 0 &&
            !knownFault(target.window, step, key))
            // Whether or not a change comes, `after` holds what is seen.
            (void)QTest::qWaitFor(
                [&] {
                    after = Seen();
                    return !after.Differences(before).isEmpty();
                },
                kLateWorkMs);
        const QStringList changed = after.Differences(before);
        if (changed.contains(QStringLiteral("event")))
            dirty_ = true;
        const QString symptom = check ? check() : QString();
        ClosePopups();
        NormalMode();

        auto find = [&](const QString& symptom) { findings_.append({target.window, step, key, symptom}); };
        if (!thrown.isEmpty())
            find(QStringLiteral("an exception left the command: ") + thrown);
        for (int i = modalFaults; i < guard_->faults.size(); ++i)
            find(QStringLiteral("blocks in a window of its own: ") +
                 guard_->faults[i].section(QStringLiteral(": "), 1));
        for (const ov::MessageRequest& m : user_->messages())
            if (m.kind == ov::MessageKind::Error)
                find(QStringLiteral("reports an error: ") + m.text.simplified().left(160));
        const bool asked = user_->totalAsked() > 0;
        if (!symptom.isEmpty())
            find(symptom);
        if (changed.isEmpty() && !onlyAsks(key))
            find(asked ? QStringLiteral("only asks (%1) and is not listed as asking").arg(whatWasAsked())
                       : QStringLiteral("changes nothing a user sees"));
        else if (changed.isEmpty() && !asked)
            find(QStringLiteral("listed as asking, but asks nothing and changes nothing"));
        if (qEnvironmentVariableIsSet("OV_WALK_VERBOSE") && changed.contains(QStringLiteral("files")))
            for (const QString& f : after.files)
                if (!before.files.contains(f))
                    std::cout << "  file " << qPrintable(f) << '\n';
        if (qEnvironmentVariableIsSet("OV_WALK_VERBOSE"))
            std::cout << qPrintable(QStringLiteral("%1 [%2] %3 ms: %4%5\n")
                                        .arg(label, step)
                                        .arg(ms)
                                        .arg(changed.isEmpty() ? QStringLiteral("-") : changed.join(u','),
                                             asked ? QStringLiteral(" (asked ") + whatWasAsked() + u')' : QString()));
    }

    // A box of a tool bar used as a user does: another colour picked in
    // the palette, another width chosen in the list, another angle typed.
    static void UseBox(QWidget* box)
    {
        if (auto* colors = qobject_cast<TColorPickCombo*>(box)) {
            Click(colors, colors->rect().center());
            Settle();
            TColorPickerForm* palette = TColorPickerForm::Shared();
            if (!palette->isVisible())
                return;
            // The palette's third colour of its second row, unless the box
            // shows that one already.
            TColBtn* pick = palette->ColBtn(11);
            if (pick->SqareColor() == colors->ActiveColor())
                pick = palette->ColBtn(12);
            Click(pick, pick->rect().center());
        } else if (auto* list = qobject_cast<QComboBox*>(box)) {
            list->setFocus();
            QTest::keyClick(list, list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
        } else if (auto* spin = qobject_cast<QSpinBox*>(box)) {
            spin->setFocus();
            spin->selectAll();
            QTest::keyClicks(spin, spin->value() == 45 ? QStringLiteral("90") : QStringLiteral("45"));
            QTest::keyClick(spin, Qt::Key_Return);
        }
        Settle();
    }

    QString whatWasAsked() const
    {
        QStringList what;
        for (const ov::MessageRequest& m : user_->messages())
            what << QStringLiteral("message '%1'").arg(m.text.simplified().left(60));
        for (const ov::FormPromptRequest& f : user_->formPrompts())
            what << QStringLiteral("form %1").arg(f.formId);
        for (const ov::TextPromptRequest& t : user_->textPrompts())
            what << QStringLiteral("text '%1'").arg(t.label);
        if (!user_->fileChoosers().isEmpty())
            what << QStringLiteral("file chooser");
        if (!user_->folderChoosers().isEmpty())
            what << QStringLiteral("folder chooser");
        if (!user_->printDialogs().isEmpty())
            what << QStringLiteral("print dialog");
        if (!user_->colorChoosers().isEmpty())
            what << QStringLiteral("colour chooser");
        for (const QString& d : user_->dialogs())
            what << QStringLiteral("window %1").arg(d);
        return what.join(QStringLiteral(", "));
    }

    // Tells what was walked and skipped: findings not in kKnownFaults fail
    // the test, as do known faults that no longer happen in a window walked.
    void Report(const QStringList& windowsWalked)
    {
        std::cout << qPrintable(QStringLiteral("walked %1 commands, skipped %2:\n").arg(ran_).arg(skipped_.size()));
        QStringList skipped = skipped_.values();
        skipped.sort();
        for (const QString& s : skipped)
            std::cout << "  skipped " << qPrintable(s) << '\n';
        QSet<const TKnownFault*> met;
        for (const TFinding& f : findings_) {
            const TKnownFault* known = knownFault(f.window, f.step, f.command);
            const QString line = QStringLiteral("%1 | %2 | %3 | %4")
                                     .arg(f.command.section(u'>', 0, 0), f.window, f.step, f.symptom);
            if (known) {
                met.insert(known);
                std::cout << "known: " << qPrintable(line) << " (" << known->reason << ")\n";
            } else {
                ADD_FAILURE() << qPrintable(line);
            }
        }
        for (const QString& walked : windowsWalked)
            if (const TKnownFault* f = knownFault(walked, StepName(), QString()); f && !met.contains(f))
                ADD_FAILURE() << "mended, take it off the known faults: " << f->window << ' ' << f->command;
    }

    // ---- The main window ----------------------------------------------------------------------

    TTarget MainWindowAt(int step)
    {
        TTarget t;
        t.window = QStringLiteral("main");
        t.show = [this, step] {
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
    // that those filled on opening are filled) and of its own tool bar: the
    // commands a user reaches there. The bars of the windows on its tabs are
    // walked in those windows.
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
                // event's rooms or reports is run through its entries.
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
        if (QToolBar* bar = Window().MainToolBar())
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && !a->objectName().isEmpty() && !out.contains(a))
                    out << a;
        return out;
    }

    // ---- The room windows ---------------------------------------------------------------------

    TRoomWindow* CurrentRoomWindow() { return dynamic_cast<TRoomWindow*>(Window().PageControl()->currentWidget()); }

    // The room window of the step (designing rooms or seating guests) with
    // a smaller print area drawn (when designing) and the table of the
    // first seated guest selected, as a user clicks it.
    bool ShowRoomWindow(TViewmode mode)
    {
        NormalMode();
        if (!Step(mode == vmRoomDesigner ? 1 : 4))
            return false;
        TRoomWindow* w = CurrentRoomWindow();
        if (!w || !w->Room() || w->Viewmode() != mode)
            return false;
        // The arrow in hand again, whatever tool a command left.
        if (w->Canvas()->CurrentEditMode() != remSelect)
            w->Command(QStringLiteral("TOOL_SELECT"))->trigger();
        if (mode == vmRoomDesigner)
            AddPrintAreaAroundFirstTable(w);
        TOV_Table* table = ContextTable();
        if (table && RoomSelection() != QList<TOV_Object*>{table})
            ClickRoomObject(table);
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
        user_->queueForm(true, {{QStringLiteral("QUERYRESULT"), QStringLiteral("Band")}});
        QTest::mousePress(w->Canvas(), Qt::LeftButton, {}, centre - QPoint(80, 80));
        QTest::mouseMove(w->Canvas(), centre);
        QTest::mouseMove(w->Canvas(), centre + QPoint(80, 80));
        QTest::mouseRelease(w->Canvas(), Qt::LeftButton, {}, centre + QPoint(80, 80));
        w->Command(QStringLiteral("TOOL_SELECT"))->trigger();
        Settle();
        user_->clearRecord();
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
    // A point where a click meets `o` itself (not a seat of a table, not
    // what lies on it); its middle when there is none.
    static QPoint PointOn(TRoomWindow* w, TOV_Object* o)
    {
        TXYWH r;
        o->GetObjectWorldRect(r);
        const QRect shown = w->Canvas()->ViewToScreen(QRect(r.x, r.y, r.width, r.height));
        const QPoint centre = shown.center();
        // From the middle outwards.
        for (int d = 0; d < std::max(shown.width(), shown.height()) / 2; d += 3)
            for (const QPoint p : {centre + QPoint(0, d), centre - QPoint(0, d), centre + QPoint(d, 0),
                                   centre - QPoint(d, 0), centre + QPoint(d, d), centre - QPoint(d, d)})
                if (shown.contains(p) && w->Canvas()->getObjectAt(p) == o)
                    return p;
        return centre;
    }
    static QString ModeName(TViewmode mode)
    {
        return mode == vmRoomDesigner ? QStringLiteral("room (design)") : QStringLiteral("room (guests)");
    }

    // The room window's tool bars, walked in that window.
    TTarget RoomBars(TViewmode mode)
    {
        TTarget t;
        t.window = ModeName(mode) + QStringLiteral(" bars");
        t.show = [this, mode] {
            ClosePopups();
            return ShowRoomWindow(mode);
        };
        t.commands = [this] {
            TRoomWindow* w = CurrentRoomWindow();
            if (!w)
                return QList<QAction*>();
            w->UpdateActions();
            return BarCommands(w);
        };
        return t;
    }

    // The room canvas's context menu on `what` ("seat", "table"), opened
    // with the right mouse button; its entries are clicked.
    TTarget RoomMenu(TViewmode mode, const QString& what)
    {
        TTarget t;
        t.window = ModeName(mode) + u' ' + what + QStringLiteral(" menu");
        t.open = [this, what] {
            TRoomWindow* w = CurrentRoomWindow();
            if (!w)
                return false;
            if (menuAt_) {
                const auto [canvas, p] = *menuAt_;
                Activate(canvas);
                Click(canvas, p, Qt::RightButton);
                QApplication::processEvents();
                return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
            }
            TOV_Object* o = nullptr;
            if (menuOn_) {
                o = menuOn_;
            } else {
                TOV_Seat* seat = FirstSeat(w, true);
                o = what == QLatin1String("seat") ? static_cast<TOV_Object*>(seat)
                                                  : static_cast<TOV_Object*>(seat ? seat->ETable() : nullptr);
            }
            if (!o)
                return false;
            w->Canvas()->ScrollIntoView(o);
            Activate(w);
            Click(w->Canvas(), PointOn(w, o), Qt::RightButton);
            QApplication::processEvents();
            return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
        };
        t.show = [this, mode, open = t.open] {
            ClosePopups();
            roomMenuOpen_ = open;
            return ShowRoomWindow(mode);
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
    // Clicks the entry of `key` in the open popup menu; an entry of a
    // sub-menu ("NAME>n") after a click on the sub-menu's entry has opened
    // it (a sub-menu may fill itself anew then).
    static void ClickInPopup(QAction* action, const QString& key)
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const QStringList path = key.split(u'>');
        for (qsizetype level = 0; menu && level + 1 < path.size(); ++level) {
            // The entry that opens the next sub-menu.
            QAction* entry = nullptr;
            int n = path[level].toInt();
            for (QAction* a : menu->actions()) {
                if (level == 0 ? (a->menu() && NameOf(a) == path[0]) : (!a->isSeparator() && n-- == 0))
                    entry = a;
                if (entry)
                    break;
            }
            if (!entry)
                break;
            Click(menu, menu->actionGeometry(entry).center());
            // It opens after a short delay, as under the mouse; however
            // long a loaded machine takes. A sub-menu that does not open
            // fails the step: its entry would be looked for in the menu
            // still open, and another command clicked.
            if (!QTest::qWaitFor([menu] { return QApplication::activePopupWidget() != menu; }, kLateWorkMs)) {
                ADD_FAILURE() << "the sub-menu did not open: " << qPrintable(key);
                return;
            }
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            action = nullptr;
            if (menu && level + 2 == path.size()) {
                int last = path.back().toInt();
                for (QAction* a : menu->actions())
                    if (!a->isSeparator() && last-- == 0)
                        action = a;
            }
        }
        const QRect at = menu && action ? menu->actionGeometry(action) : QRect();
        if (at.isEmpty()) {
            ADD_FAILURE() << "not in the menu: " << qPrintable(key);
            return;
        }
        Click(menu, at.center());
    }

    // ---- The other windows --------------------------------------------------------------------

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
        ClosePopups();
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
            } else if (c.openBy ? !(this->*c.openBy)() : !Choose(QString::fromLatin1(c.open))) {
                return nullptr;
            }
            w = FindWindow(c);
        }
        if (!w || !w->isVisible())
            return nullptr;
        if (c.ready)
            c.ready(w);
        if (c.floated && !Window().Docking().IsFloating(w)) {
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
            if (!Window().Docking().IsFloating(w))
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
        t.show = [this, &c] { return OpenWindow(c) != nullptr; };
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
            TTarget t;
            t.window = name + QStringLiteral(" menu");
            t.show = [this, &c] { return OpenWindow(c) != nullptr; };
            t.open = [this, &c, index] {
                QWidget* w = nullptr;
                QPoint p;
                if (menuAt_) {
                    std::tie(w, p) = *menuAt_;
                } else {
                    QWidget* window = FindWindow(c);
                    const QList<QWidget*> now = window ? MenuWidgets(c, window) : QList<QWidget*>();
                    if (index >= now.size())
                        return false;
                    w = now[index];
                    if (auto* view = qobject_cast<QAbstractItemView*>(w))
                        w = ClickFirstRow(view);
                    const QPoint object = c.object ? c.object(w) : QPoint();
                    if (object.isNull()) {
                        p = MenuPoint(w);
                    } else {
                        Click(w, object);
                        Settle();
                        p = object;
                    }
                }
                Activate(w);
                QContextMenuEvent event(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
                QApplication::sendEvent(w, &event);
                QApplication::processEvents();
                return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
            };
            t.commands = PopupCommands;
            t.run = ClickInPopup;
            out << t;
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

    // ---- Situations: what a user does before a command ------------------------------------------

    // The room window shown and what is in it.
    TRoomWindow* RoomW() { return CurrentRoomWindow(); }
    TOV_Table* ContextTable()
    {
        TOV_Seat* seat = RoomW() ? FirstSeat(RoomW(), true) : nullptr;
        return seat ? seat->ETable() : nullptr;
    }
    QList<TOV_Object*> RoomTables()
    {
        QList<TOV_Object*> out;
        TOV_Group* room = RoomW() ? RoomW()->Room() : nullptr;
        for (int i = 0; room && i < room->ChildCount(); ++i)
            if (room->ChildAt(i)->IsTable())
                out << room->ChildAt(i);
        return out;
    }
    // A click on a room object, with the keys held.
    void ClickRoomObject(TOV_Object* o, Qt::KeyboardModifiers keys = {})
    {
        TRoomWindow* w = RoomW();
        w->Canvas()->ScrollIntoView(o);
        Settle();
        QTest::mouseClick(w->Canvas(), Qt::LeftButton, keys, Centre(w, o));
        Settle();
    }
    // A free place of the room in view, with room around it for a drawing.
    QPoint FreeSpot()
    {
        TRoomCanvas* c = RoomW()->Canvas();
        const QRect seen = c->visibleRegion().boundingRect().adjusted(20, 20, -100, -80);
        for (int y = seen.top(); y < seen.bottom(); y += 16)
            for (int x = seen.left(); x < seen.right(); x += 16) {
                bool free = true;
                for (const QPoint d : {QPoint(0, 0), QPoint(70, 0), QPoint(0, 50), QPoint(70, 50), QPoint(35, 25)})
                    free = free && !c->getObjectAt(QPoint(x, y) + d);
                if (free)
                    return {x, y};
            }
        return {};
    }
    bool RoomCommand(const char* name)
    {
        QAction* a = RoomW() ? RoomW()->Command(QLatin1String(name)) : nullptr;
        if (!a)
            return false;
        RoomW()->UpdateActions();
        if (!a->isEnabled())
            return false;
        a->trigger();
        Settle();
        return true;
    }
    QList<TOV_Object*> RoomSelection() { return RoomW() ? RoomW()->Canvas()->Selection() : QList<TOV_Object*>(); }

    // Another room view added through the menus, as a user adds one.
    bool SecondRoomView()
    {
        return Choose(QStringLiteral("ADDROOMVIEW")) && Window().RoomWindows().Windows().size() > 1;
    }
    // Another room view added and clicked, as a user picks the window the
    // room commands act on.
    bool SecondRoomViewClicked()
    {
        if (!SecondRoomView())
            return false;
        TRoomWindow* added = Window().RoomWindows().Windows().back();
        if (!added->isVisible())
            return false;
        TRoomCanvas* c = added->Canvas();
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, 4));
        Settle();
        Window().Actions().UpdateAll();
        QAction* remove = Window().FindAction(QStringLiteral("REMOVEROOMVIEW"));
        return remove && remove->isEnabled();
    }
    // Guests copied as text in another program: a name per line.
    bool GuestsOnClipboard()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("Lina\tOtt\nMats\tBerg\n"));
        return true;
    }

    bool RoomZoomedOut() { return RoomCommand("ZOOM_MINUS") && RoomW()->ZoomFactor() != 100; }
    bool RoomTwoTablesSelected()
    {
        const QList<TOV_Object*> tables = RoomTables();
        if (tables.size() < 2)
            return false;
        ClickRoomObject(tables[0]);
        ClickRoomObject(tables[1], Qt::ShiftModifier);
        menuOn_ = tables[0];
        return RoomSelection().size() == 2;
    }
    bool RoomGroupSelected()
    {
        if (!RoomTwoTablesSelected() || !RoomCommand("GROUP_OBJECTS") || RoomSelection().size() != 1)
            return false;
        menuOn_ = RoomSelection().front();
        return dynamic_cast<TOV_ObjectGroup*>(menuOn_) != nullptr;
    }
    // A rectangle drawn with the rectangle tool on a free place; it is
    // selected then.
    bool RoomRectangleDrawn()
    {
        const QPoint at = FreeSpot();
        if (at.isNull() || !RoomCommand("TOOL_RECTOBJECT"))
            return false;
        TRoomCanvas* c = RoomW()->Canvas();
        QTest::mousePress(c, Qt::LeftButton, {}, at);
        QTest::mouseMove(c, at + QPoint(30, 20));
        QTest::mouseMove(c, at + QPoint(60, 40));
        QTest::mouseRelease(c, Qt::LeftButton, {}, at + QPoint(60, 40));
        Settle();
        RoomCommand("TOOL_SELECT");
        if (RoomSelection().size() != 1)
            return false;
        menuOn_ = RoomSelection().front();
        return true;
    }
    // A text written with the text tool on a free place.
    bool RoomTextWritten()
    {
        const QPoint at = FreeSpot();
        if (at.isNull() || !RoomCommand("TOOL_TEXTOBJECT"))
            return false;
        user_->queueDialog([](QDialog& d) { return TypeTextAndOk(d, QStringLiteral("Welcome")); });
        QTest::mouseClick(RoomW()->Canvas(), Qt::LeftButton, {}, at);
        Settle();
        RoomCommand("TOOL_SELECT");
        if (RoomSelection().size() != 1)
            return false;
        menuOn_ = RoomSelection().front();
        return true;
    }
    // A label added to the table through its menu, and the menu opened on
    // the label then.
    bool RoomLabelAdded()
    {
        TOV_Table* table = ContextTable();
        if (!table)
            return false;
        menuOn_ = table;
        if (!roomMenuOpen_ || !roomMenuOpen_())
            return false;
        user_->queueDialog([](QDialog& d) { return TypeTextAndOk(d, QStringLiteral("Family table")); });
        ClickInPopup(Find(PopupCommands(), QStringLiteral("ADD_OBJECTLABEL")), QStringLiteral("ADD_OBJECTLABEL"));
        Settle();
        ClosePopups();
        const QList<TOV_Object*> labels = RoomW()->Room()->GetTreeObjects(TObjectTypes{ovLabel});
        menuOn_ = labels.isEmpty() ? nullptr : labels.back();
        return menuOn_ != nullptr;
    }
    // The print areas shown, and the menu opened on the handle of the last
    // one (the square at its top left corner).
    bool RoomPrintAreaHandle()
    {
        TRoomWindow* w = RoomW();
        if (!w)
            return false;
        // A room without print areas: the user brings the tab of a room
        // with one to the front.
        auto hasAreas = [](TRoomWindow* r) {
            return r->Room() && r->Room()->PrintAreas() && r->Room()->PrintAreas()->Count() > 0;
        };
        if (!hasAreas(w)) {
            QTabWidget* pages = Window().PageControl();
            for (int i = 0; i < pages->count(); ++i)
                if (auto* other = dynamic_cast<TRoomWindow*>(pages->widget(i)); other &&
                    other->Viewmode() == w->Viewmode() && other->Room() && hasAreas(other) && pages->isTabVisible(i)) {
                    Click(pages->tabBar(), pages->tabBar()->tabRect(i).center());
                    Settle();
                    break;
                }
            w = RoomW();
            if (!w || !hasAreas(w))
                return false;
        }
        TPrintAreas* areas = w->Room()->PrintAreas();
        if (QAction* shown = w->Command(QStringLiteral("SHOW_PRINTAREAS")); shown && !shown->isChecked())
            RoomCommand("SHOW_PRINTAREAS");
        const TPrintAreaItem* area = areas->AreaAt(areas->Count() - 1);
        const QPoint handle = w->Canvas()->ViewToScreen(QPoint(area->x() + 8, area->y() + 8));
        w->SetScrollPosition(handle - QPoint(60, 60));
        Settle();
        menuAt_ = {w->Canvas(), w->Canvas()->ViewToScreen(QPoint(area->x() + 8, area->y() + 8))};
        return true;
    }
    // The table at the front of the room (last drawn), or at its back.
    bool RoomFrontTableSelected() { return RoomEndTableSelected(true); }
    bool RoomBackTableSelected() { return RoomEndTableSelected(false); }
    bool RoomEndTableSelected(bool front)
    {
        const QList<TOV_Object*> tables = RoomTables();
        if (tables.size() < 2)
            return false;
        menuOn_ = front ? tables.back() : tables.front();
        ClickRoomObject(menuOn_);
        return RoomSelection() == QList<TOV_Object*>{menuOn_};
    }
    bool RoomTableCopied()
    {
        if (TOV_Table* t = ContextTable())
            ClickRoomObject(t);
        return RoomCommand("COPY_SELECTION") && QGuiApplication::clipboard()->mimeData() &&
            !QGuiApplication::clipboard()->mimeData()->formats().isEmpty();
    }

    // ---- The table designer --------------------------------------------------------------------

    static TFormTableEditor* TableDesigner()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            for (auto* d : w->findChildren<TFormTableEditor*>())
                if (d->isVisible())
                    return d;
        return nullptr;
    }
    // The designer's canvas, its command `name` triggered as its bar does.
    static bool TableCommand(const char* name)
    {
        TFormTableEditor* d = TableDesigner();
        QAction* a = d ? d->FindAction(QLatin1String(name)) : nullptr;
        if (!a)
            return false;
        d->UpdateActions();
        if (!a->isEnabled())
            return false;
        a->trigger();
        Settle();
        return true;
    }
    // A click with the arrow on the segment drawn first (`first`) or last.
    bool TableSegmentClicked(bool first, Qt::KeyboardModifiers keys = {})
    {
        TFormTableEditor* d = TableDesigner();
        if (!d)
            return false;
        TableCommand("TE_TOOL_SELECT");
        QWidget* canvas = d->View()->Canvas();
        const QPoint p = first ? kFirstSegment.center() : kLastSegment.center();
        QTest::mouseClick(canvas, Qt::LeftButton, keys, p);
        Settle();
        menuAt_ = {canvas, p};
        return d->View()->Canvas()->SelectionCount() >= 1;
    }
    bool TableFirstSegmentSelected() { return TableSegmentClicked(true); }
    bool TableLastSegmentSelected() { return TableSegmentClicked(false); }
    // Both segments in a rubber band drawn around them.
    bool TableBothSegmentsSelected()
    {
        TFormTableEditor* d = TableDesigner();
        if (!d)
            return false;
        TableCommand("TE_TOOL_SELECT");
        QWidget* canvas = d->View()->Canvas();
        const QRect band = kFirstSegment.united(kLastSegment).adjusted(-30, -30, 30, 30);
        QTest::mousePress(canvas, Qt::LeftButton, {}, band.topLeft());
        QTest::mouseMove(canvas, band.center());
        QTest::mouseMove(canvas, band.bottomRight());
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, band.bottomRight());
        Settle();
        menuAt_ = {canvas, kFirstSegment.center()};
        return d->View()->Canvas()->SelectionCount() == 2;
    }
    bool TableSegmentsGrouped()
    {
        return TableBothSegmentsSelected() && TableCommand("GROUP_SEGMENTS") &&
            TableDesigner()->View()->Canvas()->SelectionCount() == 1;
    }
    bool TableSegmentCopied() { return TableFirstSegmentSelected() && TableCommand("COPY_SELECTION"); }
    bool TableZoomedOut() { return TableCommand("ZOOM_MINUS"); }

    // ---- The card designer ---------------------------------------------------------------------

    // The card's first object clicked with the arrow; the menu opens on it.
    bool CardObjectClicked()
    {
        TOV_CardViewControl* view = UserCardShown();
        const QPoint p = view ? FirstCardObject(view) : QPoint();
        if (p.isNull())
            return false;
        Click(view, p);
        Settle();
        menuAt_ = {view, p};
        // What an earlier command copied goes, so that a copy shows.
        QGuiApplication::clipboard()->clear();
        // The designer's commands follow the selection on a timer.
        if (TFormCardDesigner* designer = CardDesignerOf(view))
            designer->UpdateActions();
        return view->SelectionCount() > 0;
    }
    static TOV_CardViewControl* CardView()
    {
        TOV_CardViewControl* view = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = dynamic_cast<TOV_CardViewControl*>(w); v && v->isVisible())
                view = v;
        return view;
    }
    // The designer shows the user's own card as it is stored: what an
    // earlier command changed is thrown away, as the user turns to another
    // card, answers No to keeping the changes, and turns back.
    TOV_CardViewControl* UserCardShown()
    {
        TOV_CardViewControl* view = CardView();
        TFormCardDesigner* designer = view ? CardDesignerOf(view) : nullptr;
        auto* cards = designer ? designer->findChild<QComboBox*>(QStringLiteral("CardLayoutCombo")) : nullptr;
        if (!cards)
            return nullptr;
        auto changed = [designer] {
            designer->UpdateActions();
            return designer->Action(QStringLiteral("CARDLAYOUT_SAVE"))->isEnabled();
        };
        auto turnTo = [cards](Qt::Key key) {
            Activate(cards);
            cards->setFocus();
            QTest::keyClick(cards, key);
            Settle();
        };
        if (changed()) {
            user_->queueMessage(ov::mrNo);
            turnTo(Qt::Key_Home);
        }
        // The user's cards come after the program's.
        if (cards->currentText() != kUserCard)
            turnTo(Qt::Key_End);
        if (cards->currentText() != kUserCard || changed())
            return nullptr;
        designer->Action(QStringLiteral("TOOL_SELECT"))->trigger();
        return view;
    }
    // Clicks the middle of the card's object `index` (Shift added when
    // `add`), as a user picks it; the menu opens there.
    bool ClickCardObject(int index, bool add = false)
    {
        TOV_CardViewControl* view = CardView();
        TOV_CardCanvas* card = view ? view->ObjTree() : nullptr;
        if (!card || index >= card->ChildCount())
            return false;
        const TRectF r = card->ChildAt(index)->ERect();
        const QPoint p = view->ToPixel(QPointF(r.X + r.Width / 2, r.Y + r.Height / 2)).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, add ? Qt::ShiftModifier : Qt::KeyboardModifiers(), p);
        Settle();
        menuAt_ = {view, p};
        CardDesignerOf(view)->UpdateActions();
        return true;
    }
    // One object of the user's card clicked: the pictures are its first
    // two objects, the second over a corner of the first, then the text.
    bool CardOneClicked(int index)
    {
        TOV_CardViewControl* view = UserCardShown();
        return view && ClickCardObject(index) && view->SelectionCount() == 1;
    }
    bool CardBackPictureClicked() { return CardOneClicked(0); }
    bool CardFrontPictureClicked() { return CardOneClicked(1); }
    bool CardTextClicked() { return CardOneClicked(2); }
    bool CardPicturesSelected()
    {
        TOV_CardViewControl* view = UserCardShown();
        return view && ClickCardObject(0) && ClickCardObject(1, true) && view->SelectionCount() == 2;
    }
    bool CardPicturesGrouped()
    {
        if (!CardPicturesSelected())
            return false;
        TOV_CardViewControl* view = CardView();
        TFormCardDesigner* designer = CardDesignerOf(view);
        QAction* group = designer->Action(QStringLiteral("GROUP_OBJECTS"));
        if (!group->isEnabled())
            return false;
        group->trigger();
        Settle();
        designer->UpdateActions();
        return view->SelectionCount() == 1 && designer->Action(QStringLiteral("UNGROUP_OBJECTS"))->isEnabled();
    }
    bool UserCardAsStored() { return UserCardShown() != nullptr; }
    // The user's card changed: its first picture turned round.
    bool UserCardChanged()
    {
        if (!CardBackPictureClicked())
            return false;
        TFormCardDesigner* designer = CardDesignerOf(CardView());
        designer->Action(QStringLiteral("ROTATE_180"))->trigger();
        Settle();
        designer->UpdateActions();
        return designer->Action(QStringLiteral("CARDLAYOUT_SAVE"))->isEnabled();
    }
    // The user's own card, made in an earlier run: two pictures, the second
    // over a corner of the first so that their order shows, and a text.
    void EarlierUserCard()
    {
        QFile f(CardsFolderPath(QStringLiteral("usercards.ovc")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<card-config>\n<card-layouts>\n"
                    "<card-layout name=\"%1\" format=\"Flat place card 85 x 55 (A4, 2 x 5)\">\n"
                    "<card left=\"0mm\" top=\"0mm\" width=\"85mm\" height=\"55mm\" >\n"
                    "<image left=\"5mm\" top=\"5mm\" width=\"40mm\" height=\"25mm\" filename=\"rings.svg\" />\n"
                    "<image left=\"30mm\" top=\"10mm\" width=\"25mm\" height=\"25mm\" filename=\"ornament.svg\" />\n"
                    "<text-block left=\"5mm\" top=\"40mm\" width=\"75mm\" height=\"10mm\" "
                    "font-family=\"Liberation Sans\" font-size=\"14\" align=\"left\" "
                    "font-color=\"#FF000000\" >[FIRSTNAME] Ä &quot;\\</text-block>\n"
                    "</card>\n</card-layout>\n</card-layouts>\n</card-config>\n")
                    .arg(kUserCard)
                    .toUtf8());
    }
    static TFormCardDesigner* CardDesignerOf(QWidget* canvas)
    {
        TFormCardDesigner* designer = nullptr;
        for (QWidget* w = canvas; w && !designer; w = w->parentWidget())
            designer = dynamic_cast<TFormCardDesigner*>(w);
        return designer;
    }
    bool CardObjectCopied()
    {
        if (!CardObjectClicked())
            return false;
        TFormCardDesigner* designer = CardDesignerOf(menuAt_->first);
        QAction* copy = designer ? designer->Action(QStringLiteral("COPY_SELECTION")) : nullptr;
        if (!copy || !copy->isEnabled())
            return false;
        copy->trigger();
        Settle();
        return QGuiApplication::clipboard()->mimeData() &&
            !QGuiApplication::clipboard()->mimeData()->formats().isEmpty();
    }

    // ---- The lists -------------------------------------------------------------------------------

    // The first row of the tool window's list clicked, as a user picks it
    // before a command of the window's bar.
    bool FirstRowOf(const char* tool)
    {
        QWidget* w = Window().ToolWindow(QLatin1String(tool));
        QAbstractItemView* list = nullptr;
        for (QAbstractItemView* v : w ? w->findChildren<QAbstractItemView*>() : QList<QAbstractItemView*>())
            if (v->isVisible() && !qobject_cast<QHeaderView*>(v) && !list)
                list = v;
        if (!list || !list->model() || list->model()->rowCount() == 0)
            return false;
        ClickFirstRow(list);
        return list->selectionModel() && list->selectionModel()->hasSelection();
    }
    bool SecondListGuestPicked() { return FirstRowOf("GUESTTREE2"); }
    // An occupied seat of the seat list clicked: the user opens the tables
    // and clicks their seats one after the other until one is taken.
    bool SeatListTakenSeatPicked()
    {
        QWidget* w = Window().ToolWindow(QStringLiteral("SEATTREE"));
        auto* frame = w ? w->findChild<TSeatTreeviewFrame*>() : nullptr;
        QTreeView* tree = frame ? frame->Tree() : nullptr;
        QAction* unseat = frame ? frame->Action(QStringLiteral("UNSEATSEATS")) : nullptr;
        if (!tree || !tree->model() || !unseat)
            return false;
        tree->expandAll();
        Settle();
        QList<QModelIndex> rows;
        std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
            for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
                const QModelIndex index = tree->model()->index(r, 0, parent);
                if (tree->model()->rowCount(index) == 0)
                    rows << index;
                else
                    collect(index);
            }
        };
        collect({});
        for (const QModelIndex& index : rows) {
            tree->scrollTo(index);
            const QPoint p = tree->visualRect(index).center();
            Click(tree->viewport(), p);
            Settle();
            frame->UpdateActions();
            if (unseat->isEnabled()) {
                menuAt_ = {tree->viewport(), p};
                return true;
            }
        }
        return false;
    }
    // A guest's own row of the second list clicked: with the groups shown
    // the first one of the first group (a group's row stands for its
    // guests, but is no guest to remove).
    bool SecondListGuestRowPicked()
    {
        QWidget* w = Window().ToolWindow(QStringLiteral("GUESTTREE2"));
        auto* frame = w ? w->findChild<TGuestTreeviewFrame*>() : nullptr;
        QTreeView* tree = frame ? frame->Tree() : nullptr;
        if (!tree || !tree->model() || tree->model()->rowCount() == 0)
            return false;
        QModelIndex index = tree->model()->index(0, 0);
        while (tree->model()->rowCount(index) > 0) {
            tree->expand(index);
            index = tree->model()->index(0, 0, index);
        }
        tree->scrollTo(index);
        const QPoint p = tree->visualRect(index).center();
        Click(tree->viewport(), p);
        Settle();
        menuAt_ = {tree->viewport(), p};
        frame->UpdateActions();
        return frame->Action(QStringLiteral("REMOVEPERSON"))->isEnabled();
    }

    // The second list shows its groups (the button of its bar) with each
    // group opened or closed as the list's menu leaves them, and its first
    // group clicked; a menu opens on that group.
    bool SecondListGroupPicked() { return SecondListGroups(nullptr); }
    bool SecondListGroupsClosed() { return SecondListGroups("TREE_COLLAPSEALL"); }
    bool SecondListGroupsOpened() { return SecondListGroups("TREE_EXPANDALL"); }
    bool SecondListGroups(const char* openOrClose)
    {
        QWidget* w = Window().ToolWindow(QStringLiteral("GUESTTREE2"));
        auto* frame = w ? w->findChild<TGuestTreeviewFrame*>() : nullptr;
        QAction* groups = frame ? frame->Action(QStringLiteral("SHOWGROUPTREE")) : nullptr;
        if (!groups)
            return false;
        frame->UpdateActions();
        if (!groups->isChecked()) {
            QWidget* button = nullptr;
            for (QObject* o : groups->associatedObjects())
                if (auto* bar = qobject_cast<QToolBar*>(o); bar && bar->isVisible())
                    button = bar->widgetForAction(groups);
            if (!button)
                return false;
            Click(button, button->rect().center());
            Settle();
        }
        QTreeView* tree = frame->Tree();
        if (!tree->model())
            return false;
        for (int row = 0; row < tree->model()->rowCount() && frame->GroupSelCount() != 1; ++row) {
            const QModelIndex index = tree->model()->index(row, 0);
            tree->scrollTo(index);
            Click(tree->viewport(), tree->visualRect(index).center());
            Settle();
            menuAt_ = {tree->viewport(), tree->visualRect(index).center()};
        }
        if (frame->GroupSelCount() != 1)
            return false;
        if (openOrClose) {
            frame->Action(QLatin1String(openOrClose))->trigger();
            Settle();
        }
        frame->UpdateActions();
        return true;
    }

    // ---- The report preview ---------------------------------------------------------------------

    // The preview's last or first page shown, through its bar's button
    // (nothing to do when it shows that page already).
    bool PreviewOnLastPage() { return PreviewPage("DOC_LAST_PAGE"); }
    bool PreviewOnFirstPage() { return PreviewPage("DOC_FIRST_PAGE"); }
    bool PreviewPage(const char* button)
    {
        TPgxViewer* viewer = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = dynamic_cast<TPgxViewer*>(w); v && v->isVisible())
                viewer = v;
        QAction* go = viewer ? Find(BarCommands(viewer), QLatin1String(button)) : nullptr;
        if (!go)
            return false;
        if (!go->isEnabled())
            return true;
        go->trigger();
        Settle();
        return true;
    }

    // The preview zoomed out with its bar's button, so that the zoom it
    // opens with is another one.
    bool PreviewZoomedOut()
    {
        TPgxViewer* viewer = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = dynamic_cast<TPgxViewer*>(w); v && v->isVisible())
                viewer = v;
        QAction* out = viewer ? Find(BarCommands(viewer), QStringLiteral("ZOOM_MINUS")) : nullptr;
        if (!out || !out->isEnabled())
            return false;
        out->trigger();
        Settle();
        return true;
    }

    // ---- The role manager -----------------------------------------------------------------------

    // The first role of the manager's list that is no group clicked; the
    // bar's commands follow the selection.
    bool RoleClicked()
    {
        TRoleManagerWindow* manager = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* m = dynamic_cast<TRoleManagerWindow*>(w); m && m->isVisible())
                manager = m;
        QAbstractItemView* tree = manager ? manager->RoleTreeFrame()->Tree() : nullptr;
        QAction* edit = manager ? Find(BarCommands(manager), QStringLiteral("EDIT_ROLE")) : nullptr;
        if (!tree || !tree->model() || !edit)
            return false;
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            const QModelIndex at = tree->model()->index(row, 0);
            tree->scrollTo(at);
            Click(tree->viewport(), tree->visualRect(at).center());
            Settle();
            menuAt_ = {tree->viewport(), tree->visualRect(at).center()};
            BarCommands(manager);
            if (edit->isEnabled())
                return true;
        }
        return false;
    }

    // ---- The database explorer ------------------------------------------------------------------

    // An SQLite database of guests that the user added to the explorer in
    // an earlier run, with a query "Bonn" on it: the explorer lists it.
    void EarlierDatabase()
    {
        const QString file = docsDir.filePath(QStringLiteral("guests.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("walk"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE people (first text, last text, town text)"));
            q.exec(QStringLiteral("INSERT INTO people VALUES ('Ida','Brandt','Bonn'),('Jost','Vogel','Bonn'),"
                                  "('Kira','Lenz','Köln')"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("walk"));
        ovexchange::TDBManager earlier(UserConfigFilePath(QStringLiteral("dbconfig.ini")));
        GuestsDatabase(earlier, file);
        // The program reads what the earlier run left when it starts.
        ovexchange::ReleaseDBManager();
    }
    static ovexchange::TFormDBExplorer* Explorer()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* e = dynamic_cast<ovexchange::TFormDBExplorer*>(w); e && e->isVisible())
                return e;
        return nullptr;
    }
    // The explorer's node named `text` clicked; the menu opens on it.
    bool ExplorerNodeClicked(const QString& text)
    {
        ovexchange::TFormDBExplorer* e = Explorer();
        if (!e)
            return false;
        const QList<QTreeWidgetItem*> found = e->DatabaseTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return false;
        e->DatabaseTree->scrollToItem(found.front());
        const QPoint p = e->DatabaseTree->visualItemRect(found.front()).center();
        Click(e->DatabaseTree->viewport(), p);
        Settle();
        menuAt_ = {e->DatabaseTree->viewport(), p};
        return e->DatabaseTree->currentItem() == found.front();
    }
    bool ExplorerQueryClicked() { return ExplorerNodeClicked(QStringLiteral("Bonn")); }
    bool ExplorerDatabaseClicked() { return ExplorerNodeClicked(QStringLiteral("Guests")); }
    // The query's rows opened by a double click on it, and its first row
    // clicked in the results.
    bool ExplorerRowsShown()
    {
        ovexchange::TFormDBExplorer* e = Explorer();
        if (!ExplorerQueryClicked())
            return false;
        QTest::mouseDClick(e->DatabaseTree->viewport(), Qt::LeftButton, {}, menuAt_->second);
        Settle();
        menuAt_.reset();
        if (e->Results->rowCount() == 0)
            return false;
        const QRect first = e->ResultList->visualRect(e->Results->index(0, 0));
        Click(e->ResultList->viewport(), first.center());
        Settle();
        menuAt_ = {e->ResultList->viewport(), first.center()};
        return !e->SelectedRows().isEmpty();
    }
    // The rows shown and the menu opened on the results' header.
    bool ExplorerHeaderOfRows()
    {
        if (!ExplorerRowsShown())
            return false;
        QHeaderView* header = Explorer()->ResultList->horizontalHeader();
        menuAt_ = {header->viewport(), QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2)};
        return true;
    }

    // ---- Answers: what a user answers -----------------------------------------------------------

    // A text typed into a text or label window, then OK.
    static int TypeTextAndOk(QDialog& dialog, const QString& text)
    {
        if (auto* texts = dynamic_cast<TTextDialogBase*>(&dialog)) {
            texts->Editor()->setFocus();
            texts->Editor()->selectAll();
            QTest::keyClicks(texts->Editor(), text);
        } else {
            ADD_FAILURE() << "no text to type into in " << qPrintable(dialog.objectName());
        }
        return PressOk(dialog);
    }
    // A file of that name in the documents folder, with the suffix the
    // chooser asks for.
    TWalkUser::TFileAnswer SaveAs(const QString& name)
    {
        return [this, name](const ov::FileChooserRequest& request) {
            QString suffix = request.defaultSuffix;
            if (suffix.isEmpty()) {
                static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
                suffix = pattern.match(request.filter).captured(1);
            }
            const QString file = docsDir.filePath(suffix.isEmpty() ? name : name + u'.' + suffix);
            QFile::remove(file);
            return file;
        };
    }
    // The file the user chose was written, and reads as what it claims to
    // be: a PDF with pages, an XML file to its end.
    TCheck FileWritten()
    {
        return [this]() -> QString {
            if (user_->chosenFiles().isEmpty() && user_->pdfFile().isEmpty())
                return QStringLiteral("the user was not asked for a file");
            const QString file = user_->chosenFiles().isEmpty() ? user_->pdfFile() : user_->chosenFiles().back();
            return ReadableFile(file);
        };
    }
    static QString ReadableFile(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
            return QStringLiteral("no file written: ") + QFileInfo(file).fileName();
        const QByteArray head = f.peek(64);
        if (file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {file});
            info.waitForFinished(20000);
            const QString out = QString::fromUtf8(info.readAllStandardOutput());
            static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
            if (!head.startsWith("%PDF") || pages.match(out).captured(1).toInt() < 1)
                return QStringLiteral("no PDF with pages: ") + QFileInfo(file).fileName();
        } else if (head.trimmed().startsWith("<")) {
            QXmlStreamReader xml(&f);
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                return QStringLiteral("the file written does not read: %1 (%2)")
                    .arg(QFileInfo(file).fileName(), xml.errorString());
        }
        return {};
    }
    // Printing through the print dialog's PDF printer into a file.
    QString PrintFile()
    {
        const QString file = docsDir.filePath(QStringLiteral("printed.pdf"));
        QFile::remove(file);
        user_->printTo(file);
        return file;
    }

    // A room printed: in the print form the printer button chooses the PDF
    // printer, then OK.
    TCheck PrintRoom()
    {
        PrintFile();
        user_->answerForm(QStringLiteral("PRINTROOM"), [](TDynamicPromptForm& form) {
            PressFormButton(form, QStringLiteral("PRINT_CONFIG"));
            // Never to a queue.
            return CurrentRoomPrinter().outputFormat() == QPrinter::PdfFormat;
        });
        return FileWritten();
    }
    // A room saved as PDF: the file chosen, then the form that names it
    // (no printer there) confirmed.
    TCheck SaveRoomPdf()
    {
        user_->answerFile(SaveAs(QStringLiteral("room")));
        user_->answerForm(QStringLiteral("SAVEROOMPDF"), [](TDynamicPromptForm& form) {
            TFormField* file = form.fdynform->GetField(QStringLiteral("ROOMPRT_PDFFILE"));
            EXPECT_NE(file, nullptr) << "the form does not name the PDF file";
            return true;
        });
        return FileWritten();
    }
    TCheck SaveSelection()
    {
        user_->answerFile(SaveAs(QStringLiteral("objects")));
        return FileWritten();
    }
    // A file of the command's kind saved in the documents folder.
    TCheck SaveFile(const QString& name)
    {
        user_->answerFile(SaveAs(name));
        return FileWritten();
    }
    TCheck SaveEvent() { return SaveFile(QStringLiteral("walk event")); }
    TCheck ExportReport() { return SaveFile(QStringLiteral("walkreport")); }
    TCheck SaveReportPdf() { return SaveFile(QStringLiteral("report")); }
    TCheck SaveRoles() { return SaveFile(QStringLiteral("roles")); }
    // Another event file opened: the program shows that event then.
    TCheck OpenEvent()
    {
        const QString file = SampleCopy(QStringLiteral("another wedding.ove"));
        user_->answerFile([file](const ov::FileChooserRequest&) { return file; });
        dirty_ = true;
        return [this, file]() -> QString {
            return QFileInfo(Doc().ELoadedEventFileName()) == QFileInfo(file)
                ? QString()
                : QStringLiteral("the event open is not the file chosen: ") + Doc().ELoadedEventFileName();
        };
    }
    // Printed through the print dialog's PDF printer into a file.
    TCheck PrintToPdf()
    {
        PrintFile();
        return FileWritten();
    }
    // The entries of the report menu, one for each report of the event.
    QStringList ReportEntries()
    {
        QStringList out;
        Window().Actions().UpdateAll();
        const QList<QAction*> commands = MenuAndToolBarCommands();
        for (int n = 0;; ++n) {
            QAction* a = Find(commands, QStringLiteral("SHOWREPORT_SEL>%1").arg(n));
            if (!a || a->menu())
                return out;
            out << a->text();
        }
    }
    TCheck RenameReport()
    {
        user_->queueText(QStringLiteral("Winter list"));
        return [this]() -> QString {
            for (const QString& entry : ReportEntries())
                if (entry.contains(QLatin1String("Winter list")))
                    return {};
            return QStringLiteral("no report entry shows the new name");
        };
    }
    TCheck RemoveReport()
    {
        user_->queueMessage(ov::mrYes);
        const qsizetype reports = ReportEntries().size();
        return [this, reports]() -> QString {
            return ReportEntries().size() == reports - 1 ? QString() : QStringLiteral("the report menu still lists it");
        };
    }
    TCheck ExportRoom()
    {
        user_->answerFile(SaveAs(QStringLiteral("walkroom")));
        return FileWritten();
    }
    // The room or report command's target named anew: the new name is what
    // the user then sees on its tab or in its menu.
    TCheck RenameRoom()
    {
        user_->queueText(QStringLiteral("Winter garden"));
        return [this]() -> QString {
            for (int i = 0; i < Window().PageControl()->count(); ++i)
                if (Window().PageControl()->tabText(i).contains(QLatin1String("Winter garden")))
                    return {};
            return QStringLiteral("no tab shows the new name");
        };
    }
    TCheck RemoveRoom()
    {
        user_->queueMessage(ov::mrYes);
        const int rooms = ProgramState()->EventData()->RoomList()->Count();
        return [this, rooms]() -> QString {
            return ProgramState()->EventData()->RoomList()->Count() == rooms - 1
                ? QString()
                : QStringLiteral("the room is still there");
        };
    }
    // The table named in its form; the name shows in the room.
    TCheck NameTable()
    {
        user_->answerForm(QStringLiteral("RENAME_TABLE"), [](TDynamicPromptForm& form) {
            // A table numbered automatically takes a name once that is off.
            TFormField* automatic = form.fdynform->GetField(QStringLiteral("AUTOMATIC"));
            if (auto* box = automatic ? qobject_cast<QAbstractButton*>(automatic->GetWinControl()) : nullptr;
                box && box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            TypeInto(form, QStringLiteral("TABLENAME"), QStringLiteral("Top table"));
            return true;
        });
        return [this]() -> QString {
            TOV_Group* room = RoomW() ? RoomW()->Room() : nullptr;
            for (int i = 0; room && i < room->ChildCount(); ++i)
                if (room->ChildAt(i)->ELabel() == QLatin1String("Top table"))
                    return {};
            return QStringLiteral("no table has the name given");
        };
    }
    // Types into the field `id` of a shown form as a user does (what it held
    // replaced).
    static void TypeInto(TDynamicPromptForm& form, const QString& id, const QString& text)
    {
        TFormField* field = form.fdynform->GetField(id);
        QWidget* edit = field ? field->GetWinControl() : nullptr;
        if (!edit) {
            ADD_FAILURE() << "no field " << qPrintable(id) << " in the form";
            return;
        }
        edit->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QApplication::processEvents();
    }
    TCheck LabelObject()
    {
        user_->queueDialog([](QDialog& d) { return TypeTextAndOk(d, QStringLiteral("Family table")); });
        return {};
    }
    TCheck EditText()
    {
        user_->queueDialog([](QDialog& d) { return TypeTextAndOk(d, QStringLiteral("Good evening")); });
        return {};
    }
    // The size given in the placement form.
    TCheck PlaceObject()
    {
        user_->answerForm(QStringLiteral("OBJ_PROP"), [](TDynamicPromptForm& form) {
            TypeInto(form, QStringLiteral("WIDTH"), QStringLiteral("333"));
            return true;
        });
        return {};
    }
    TCheck NamePrintArea()
    {
        user_->answerForm(QStringLiteral("NAME_PRINTAREA"), [](TDynamicPromptForm& form) {
            TypeInto(form, QStringLiteral("QUERYRESULT"), QStringLiteral("Stage"));
            return true;
        });
        return {};
    }
    // The selection kept in the user's own objects under a name: the object
    // library lists it.
    TCheck SaveFavorite()
    {
        // A name of its own each time: the library keeps what was saved.
        const QString name = QStringLiteral("Favourite %1").arg(++favourites_);
        user_->answerForm(QStringLiteral("SAVE_OBJECT"), [name](TDynamicPromptForm& form) {
            TypeInto(form, QStringLiteral("QUERYRESULT1"), name);
            return true;
        });
        return [this, name]() -> QString {
            auto* library = dynamic_cast<TFormTableLibrary*>(Window().ToolWindow(ovwin::ObjectLibrary));
            return library && library->Library() && library->Library()->FindObject(name)
                ? QString()
                : QStringLiteral("the library has no object of that name");
        };
    }
    // A rectangular table made by the wizard: its button that makes it.
    TCheck AddTable()
    {
        user_->queueDialog([](QDialog& dialog) {
            auto* wizard = dynamic_cast<TFormTableWizard*>(&dialog);
            if (!wizard) {
                ADD_FAILURE() << "not the table wizard: " << qPrintable(dialog.objectName());
                return int(QDialog::Rejected);
            }
            wizard->UpdateActions();
            return wizard->MakeRectTable() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        const int rooms = ProgramState()->EventData()->RoomList()->Count();
        return [this, rooms]() -> QString {
            return ProgramState()->EventData()->RoomList()->Count() > rooms
                ? QString()
                : QStringLiteral("no room with the new table");
        };
    }

    // The explorer's node removed, answered Yes: the tree no longer lists
    // it.
    TCheck RemoveExplorerNode(const QString& text)
    {
        user_->queueMessage(ov::mrYes);
        return [text]() -> QString {
            ovexchange::TFormDBExplorer* e = Explorer();
            if (!e)
                return QStringLiteral("the explorer is gone");
            return e->DatabaseTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).isEmpty()
                ? QString()
                : QStringLiteral("the explorer still lists ") + text;
        };
    }
    TCheck RemoveDatabase() { return RemoveExplorerNode(QStringLiteral("Guests")); }
    TCheck RemoveQuery() { return RemoveExplorerNode(QStringLiteral("Bonn")); }

    // The OK of a settings window, pressed as a user presses it.
    static int PressOk(QDialog& dialog)
    {
        for (QAction* a : dialog.findChildren<QAction*>())
            if (a->objectName() == QLatin1String("CLOSE_OK")) {
                a->trigger();
                return dialog.result();
            }
        ADD_FAILURE() << "no OK in " << qPrintable(dialog.objectName());
        return QDialog::Rejected;
    }
    TCheck ExportToClipboard()
    {
        user_->queueDialog(PressOk);
        return {};
    }
    // The column chooser with its first shown column taken away, then OK.
    TCheck HideFirstColumn()
    {
        user_->queueDialog([](QDialog& dialog) {
            auto* chooser = dynamic_cast<TFormFieldSel*>(&dialog);
            if (!chooser) {
                ADD_FAILURE() << "not the column chooser: " << qPrintable(dialog.objectName());
                return int(QDialog::Rejected);
            }
            const QString key = QStringLiteral("FSEL_FIELDS");
            QStringList columns = chooser->Frame()->LocalFormData()->GetField(key).split(u',');
            for (QString& column : columns) {
                QStringList parts = column.split(u':');
                if (parts.size() > 1 && parts[1] == QLatin1String("1")) {
                    parts[1] = QStringLiteral("0");
                    column = parts.join(u':');
                    break;
                }
            }
            chooser->Frame()->LocalFormData()->SetField(key, columns.join(u','));
            return PressOk(dialog);
        });
        return {};
    }

    std::unique_ptr<TSeenTaker> taker_;
    std::unique_ptr<TStrayModalGuard> guard_;
    std::optional<TWalkUser> user_;
    QList<TFinding> findings_;
    QSet<QString> skipped_;
    // Where a situation wants the next menu opened (a canvas and a point on
    // it, or a room object).
    std::optional<std::pair<QWidget*, QPoint>> menuAt_;
    TOV_Object* menuOn_ = nullptr;
    // How the room menu being walked opens (for situations that use it).
    std::function<bool()> roomMenuOpen_;
    bool dirty_ = false;
    // The language the program speaks.
    QString language_ = QStringLiteral("EN");
    int ran_ = 0;
    int favourites_ = 0;
    QTemporaryDir binDir_;
    QByteArray pathSaved_;
    QString openerSaved_;
};

// ---- The tables ----------------------------------------------------------------------------------

const TSituation kSituations[] = {
    // The main window.
    {"main", "REMOVEROOMVIEW", "another room view added and clicked", &CommandWalk::SecondRoomViewClicked},
    {"main", "IMPORTGUESTLIST_CLIP", "guests copied as text", &CommandWalk::GuestsOnClipboard},
    {"main", "ZOOM", "the room window zoomed out first", &CommandWalk::RoomZoomedOut},
    // The room windows.
    {"room", "ZOOM_OPT", "another zoom chosen first", &CommandWalk::RoomZoomedOut},
    {"room", "GROUP_OBJECTS", "two tables selected", &CommandWalk::RoomTwoTablesSelected},
    {"room", "UNGROUP_OBJECTS", "two tables grouped", &CommandWalk::RoomGroupSelected},
    {"room", "SEL_LINECOLOR", "a rectangle drawn", &CommandWalk::RoomRectangleDrawn},
    {"room", "SEL_FILLCOLOR", "a rectangle drawn", &CommandWalk::RoomRectangleDrawn},
    {"room", "SEL_LINEWIDTH", "a rectangle drawn", &CommandWalk::RoomRectangleDrawn},
    {"room", "GRAPH_PROPERTIES", "a rectangle drawn", &CommandWalk::RoomRectangleDrawn},
    {"room", "TEXT_PROPERTIES", "a text written", &CommandWalk::RoomTextWritten},
    {"room", "LABEL_PROPERTIES", "a label added to the table", &CommandWalk::RoomLabelAdded},
    {"room", "RENAME_PRINTAREA", "the menu opened on a print area's handle", &CommandWalk::RoomPrintAreaHandle},
    {"room", "DELETE_PRINTAREA", "the menu opened on a print area's handle", &CommandWalk::RoomPrintAreaHandle},
    {"room", "TO_BACK", "the table in front selected", &CommandWalk::RoomFrontTableSelected},
    {"room", "ONE_TO_BACK", "the table in front selected", &CommandWalk::RoomFrontTableSelected},
    {"room", "TO_FRONT", "the table at the back selected", &CommandWalk::RoomBackTableSelected},
    {"room", "ONE_TO_FRONT", "the table at the back selected", &CommandWalk::RoomBackTableSelected},
    {"room", "INSERT_FROM_CLIPBOARD", "a table copied", &CommandWalk::RoomTableCopied},
    // The table designer.
    {"table designer", "GROUP_SEGMENTS", "both segments in a rubber band", &CommandWalk::TableBothSegmentsSelected},
    {"table designer", "UNGROUP_SEGMENTS", "both segments grouped", &CommandWalk::TableSegmentsGrouped},
    {"table designer", "TO_BACK", "the segment in front clicked", &CommandWalk::TableLastSegmentSelected},
    {"table designer", "ONE_TO_BACK", "the segment in front clicked", &CommandWalk::TableLastSegmentSelected},
    {"table designer", "TO_FRONT", "the segment at the back clicked", &CommandWalk::TableFirstSegmentSelected},
    {"table designer", "ONE_TO_FRONT", "the segment at the back clicked", &CommandWalk::TableFirstSegmentSelected},
    {"table designer", "COPY_SELECTION", "a segment clicked", &CommandWalk::TableFirstSegmentSelected},
    {"table designer", "EDIT_COPY", "a segment clicked", &CommandWalk::TableFirstSegmentSelected},
    {"table designer", "DUPLICATE_SELECTION", "a segment clicked", &CommandWalk::TableFirstSegmentSelected},
    {"table designer", "EDIT_DUPLICATE", "a segment clicked", &CommandWalk::TableFirstSegmentSelected},
    {"table designer", "TE_REMOVESEGMENT", "a segment clicked", &CommandWalk::TableFirstSegmentSelected},
    {"table designer", "SAVE_SELECTION", "a segment clicked", &CommandWalk::TableFirstSegmentSelected},
    {"table designer", "GRAPH_PROPERTIES", "a segment clicked", &CommandWalk::TableFirstSegmentSelected},
    {"table designer", "INSERT_FROM_CLIPBOARD", "a segment copied", &CommandWalk::TableSegmentCopied},
    {"table designer", "EDIT_PASTE", "a segment copied", &CommandWalk::TableSegmentCopied},
    {"table designer", "ZOOM_PLUS", "the view zoomed out", &CommandWalk::TableZoomedOut},
    // The card designer.
    {"card designer", "COPY_SELECTION", "a card object clicked", &CommandWalk::CardObjectClicked},
    {"card designer", "DUPLICATE_SELECTION", "a card object clicked", &CommandWalk::CardObjectClicked},
    {"card designer", "INSERT_FROM_CLIPBOARD", "a card object copied", &CommandWalk::CardObjectCopied},
    {"card designer", "REMOVECARDOBJECT", "a card object clicked", &CommandWalk::CardObjectClicked},
    {"card designer", "ROTATE_180", "a card object clicked", &CommandWalk::CardObjectClicked},
    {"card designer", "GROUP_OBJECTS", "the card's two pictures clicked, the second with Shift",
     &CommandWalk::CardPicturesSelected},
    {"card designer", "UNGROUP_OBJECTS", "the card's two pictures grouped", &CommandWalk::CardPicturesGrouped},
    {"card designer", "TO_BACK", "the picture in front clicked", &CommandWalk::CardFrontPictureClicked},
    {"card designer", "ONE_TO_BACK", "the picture in front clicked", &CommandWalk::CardFrontPictureClicked},
    {"card designer", "TO_FRONT", "the picture at the back clicked", &CommandWalk::CardBackPictureClicked},
    {"card designer", "ONE_TO_FRONT", "the picture at the back clicked", &CommandWalk::CardBackPictureClicked},
    {"card designer", "TEXT_PROPERTIES", "the card's text clicked", &CommandWalk::CardTextClicked},
    {"card designer", "CARD_FONT_*", "the card's text clicked", &CommandWalk::CardTextClicked},
    {"card designer", "CARD_TEXTALIGN_*", "the card's text clicked", &CommandWalk::CardTextClicked},
    {"card designer", "CARDLAYOUT_DELETE", "the user's own card shown", &CommandWalk::UserCardAsStored},
    {"card designer", "CARDLAYOUT_SAVE", "the user's own card shown, a picture turned round",
     &CommandWalk::UserCardChanged},
    // The lists.
    {"second guest list", "CANCELGUEST", "the list's first guest clicked", &CommandWalk::SecondListGuestPicked},
    {"second guest list", "CONFIRMGUEST", "the list's first guest clicked", &CommandWalk::SecondListGuestPicked},
    {"second guest list", "INVITEGUEST", "the list's first guest clicked", &CommandWalk::SecondListGuestPicked},
    {"second guest list", "SEATGUEST_AUTOROOM", "the list's first guest clicked", &CommandWalk::SecondListGuestPicked},
    {"second guest list", "UNSEATGUESTS", "the list's first guest clicked", &CommandWalk::SecondListGuestPicked},
    {"seat list", "UNSEATSEATS", "an occupied seat of the list clicked", &CommandWalk::SeatListTakenSeatPicked},
    {"second guest list", "REMOVEPERSON", "a guest's own row of the list clicked",
     &CommandWalk::SecondListGuestRowPicked},
    {"second guest list", "MODIFYGROUP", "the list's groups shown, its first group clicked",
     &CommandWalk::SecondListGroupPicked},
    {"second guest list", "REMOVEGROUP", "the list's groups shown, its first group clicked",
     &CommandWalk::SecondListGroupPicked},
    {"second guest list", "TREE_EXPANDALL", "the list's groups shown and closed, its first group clicked",
     &CommandWalk::SecondListGroupsClosed},
    {"second guest list", "TREE_COLLAPSEALL", "the list's groups shown and opened, its first group clicked",
     &CommandWalk::SecondListGroupsOpened},
    // The report preview, docked and floating.
    {"report preview", "DOC_FIRST_PAGE", "the last page shown", &CommandWalk::PreviewOnLastPage},
    {"report preview", "DOC_PREV_PAGE", "the last page shown", &CommandWalk::PreviewOnLastPage},
    {"report preview", "DOC_NEXT_PAGE", "the first page shown", &CommandWalk::PreviewOnFirstPage},
    {"report preview", "DOC_LAST_PAGE", "the first page shown", &CommandWalk::PreviewOnFirstPage},
    {"floating report preview", "DOC_FIRST_PAGE", "the last page shown", &CommandWalk::PreviewOnLastPage},
    {"floating report preview", "DOC_PREV_PAGE", "the last page shown", &CommandWalk::PreviewOnLastPage},
    {"floating report preview", "DOC_NEXT_PAGE", "the first page shown", &CommandWalk::PreviewOnFirstPage},
    {"floating report preview", "DOC_LAST_PAGE", "the first page shown", &CommandWalk::PreviewOnFirstPage},
    {"report preview", "ZOOM_OPT", "the preview zoomed out", &CommandWalk::PreviewZoomedOut},
    {"floating report preview", "ZOOM_OPT", "the preview zoomed out", &CommandWalk::PreviewZoomedOut},
    // The role manager.
    {"role manager", "EDIT_ROLE", "a role clicked", &CommandWalk::RoleClicked},
    {"role manager", "REMOVE_ROLE", "a role clicked", &CommandWalk::RoleClicked},
    // The database explorer.
    {"database explorer", "DB_MODIFY_DATABASE", "the database clicked", &CommandWalk::ExplorerDatabaseClicked},
    {"database explorer", "DB_REMOVE_DATABASE", "the database clicked", &CommandWalk::ExplorerDatabaseClicked},
    {"database explorer", "DB_ADD_QUERY", "the database clicked", &CommandWalk::ExplorerDatabaseClicked},
    {"database explorer", "DB_REFRESH", "the database clicked", &CommandWalk::ExplorerDatabaseClicked},
    {"database explorer QTreeWidget", "DB_MODIFY_QUERY", "the query clicked", &CommandWalk::ExplorerQueryClicked},
    {"database explorer QTreeWidget", "DB_REMOVE_QUERY", "the query clicked", &CommandWalk::ExplorerQueryClicked},
    {"database explorer", "DB_MODIFY_DATASET", "the query clicked", &CommandWalk::ExplorerQueryClicked},
    {"database explorer", "DBRESULTS_IMPORT", "the query's rows opened, one clicked", &CommandWalk::ExplorerRowsShown},
    {"database explorer", "DBRESULTS_SELECTALL", "the query's rows opened, one clicked",
     &CommandWalk::ExplorerRowsShown},
    {"database explorer QHeaderView", "SELECTCOLUMNS", "the query's rows opened", &CommandWalk::ExplorerHeaderOfRows},
    {"database explorer QHeaderView", "DBCOLUMN_*", "the query's rows opened", &CommandWalk::ExplorerHeaderOfRows},
    {"database explorer", "SELECTCOLUMNS", "the query's rows opened, one clicked", &CommandWalk::ExplorerRowsShown},
};

const TSkip kSkipped[] = {
    {"main", "", "EXIT_ACTION", "ends the program"},
    {"main", "", "TOGGLE_BANNER", "off without a banner picture, and the sample has none"},
    {"main", "", "SAVEEVENT",
     "off while the event is unchanged, and each command starts from the unchanged sample; SAVEEVENTAS saves"},
    {"main", "EVENT_EDITOR", "PRINT", "prints the room window shown: off while none is (walked in the room steps)"},
    {"main", "GUEST_QUICKENTRY", "PRINT", "prints the room window shown: off while none is (walked in the room steps)"},
    {"main", "GUEST_EDITOR", "PRINT", "prints the room window shown: off while none is (walked in the room steps)"},
    {"main", "EVENT_EDITOR", "ZOOM", "zooms the room window shown: off while none is (walked in the room steps)"},
    {"main", "GUEST_QUICKENTRY", "ZOOM", "zooms the room window shown: off while none is (walked in the room steps)"},
    {"main", "GUEST_EDITOR", "ZOOM", "zooms the room window shown: off while none is (walked in the room steps)"},
    {"main", "EVENT_EDITOR", "VIEW_ZOOM_*",
     "zooms the room window shown: off while none is (walked in the room steps)"},
    {"main", "GUEST_QUICKENTRY", "VIEW_ZOOM_*",
     "zooms the room window shown: off while none is (walked in the room steps)"},
    {"main", "GUEST_EDITOR", "VIEW_ZOOM_*",
     "zooms the room window shown: off while none is (walked in the room steps)"},
    {"table designer", "", "CONVERT_TO_SEGMENTS",
     "needs a library table placed in the design; the walk draws plain segments"},
    {"table designer", "", "TE_LABELPOS_*", "needs a seat among the segments; the walk draws plain segments"},
    {"table designer", "", "TEXT_PROPERTIES", "needs a text segment; the walk draws plain segments"},
    {"database explorer QHeaderView", "", "DBCOLUMN_*",
     "one entry per column of the rows shown: the query shows two, the others stay hidden"},
    {"seat list QHeaderView", "", "ST1COLUMN_field1", "the list's first column, which cannot be hidden"},
    {"second guest list QHeaderView", "", "GT2COLUMN_field0", "the list's first column, which cannot be hidden"},
    {"room (guests) table menu", "", "UNSEATGUEST",
     "unseats the guest of the seat the menu is opened on; on a table REMOVEGUESTS unseats them all"},
    {"room (design) table menu", "", "UNSEATGUEST",
     "unseats the guest of the seat the menu is opened on; on a table REMOVEGUESTS unseats them all"},
};

const TSkip kSampled[] = {
    {"room (design) table menu", "", "SEATROLESUBMENU",
     "the roles of the seat menu's sub-menu, set on all the table's seats: its first and last entry run"},
    {"room (guests) table menu", "", "SEATROLESUBMENU",
     "the roles of the seat menu's sub-menu, set on all the table's seats: its first and last entry run"},
};

const TKnownFault kKnownFaults[] = {
    {"room (design) seat menu", "", "LABEL_PROPERTIES",
     "no right click of the walk reaches the label added to the table through its menu (its place is kept "
     "from the table's centre): its label properties are not chosen"},
    {"room (design) table menu", "", "LABEL_PROPERTIES",
     "no right click of the walk reaches the label added to the table through its menu (its place is kept "
     "from the table's centre): its label properties are not chosen"},
    {"room (guests) seat menu", "", "LABEL_PROPERTIES",
     "no right click of the walk reaches the label added to the table through its menu (its place is kept "
     "from the table's centre): its label properties are not chosen"},
    {"room (guests) table menu", "", "LABEL_PROPERTIES",
     "no right click of the walk reaches the label added to the table through its menu (its place is kept "
     "from the table's centre): its label properties are not chosen"},
    {"card designer TOV_CardViewControl", "", "TEXT_PROPERTIES",
     "from the menu opened on the card's text it shows no text dialog and changes nothing, while the bar's button "
     "opens the dialog on the same text"},
    {"card designer", "", "CARDFORMAT_EDIT",
     "asks nothing and changes nothing: the card format form does not reach the user from the card designer"},
    {"relation matrix", "", "RELATION_ESCORT_SUBMENU",
     "an escort chosen in the cell's menu changes nothing a user sees (the other relations of the same cell do), "
     "and the first escort shows as chosen already"},
    {"seat list TOVVirtualStringTree", "", "FINDGUEST",
     "from the seat list's menu it changes nothing a user sees, while the same command of the bar does"},
};

const TAnswer kAnswers[] = {
    {"EXPORTGUESTLIST_CLIP", &CommandWalk::ExportToClipboard},
    {"SELECTCOLUMNS", &CommandWalk::HideFirstColumn},
    {"PRINT_ROOM", &CommandWalk::PrintRoom},
    {"PRINT", &CommandWalk::PrintRoom},
    {"SAVEPDF_ROOM", &CommandWalk::SaveRoomPdf},
    {"SAVE_SELECTION", &CommandWalk::SaveSelection},
    {"EXPORTROOM", &CommandWalk::ExportRoom},
    {"RENAMEROOM", &CommandWalk::RenameRoom},
    {"REMOVEROOM", &CommandWalk::RemoveRoom},
    {"TABLE_PROPERTIES", &CommandWalk::NameTable},
    {"ADD_OBJECTLABEL", &CommandWalk::LabelObject},
    {"LABEL_PROPERTIES", &CommandWalk::LabelObject},
    {"TEXT_PROPERTIES", &CommandWalk::EditText},
    {"GRAPH_PROPERTIES", &CommandWalk::PlaceObject},
    {"RENAME_PRINTAREA", &CommandWalk::NamePrintArea},
    {"SAVE_AS_FAVORITE", &CommandWalk::SaveFavorite},
    {"ADDTABLE", &CommandWalk::AddTable},
    {"SAVEEVENTAS", &CommandWalk::SaveEvent},
    {"LOADEVENT", &CommandWalk::OpenEvent},
    {"EXPORTREPORT", &CommandWalk::ExportReport},
    {"SAVEREPORTPDF", &CommandWalk::SaveReportPdf},
    {"SAVE_PDF", &CommandWalk::SaveReportPdf},
    {"PRINTREPORT", &CommandWalk::PrintToPdf},
    {"ActionPrint", &CommandWalk::PrintToPdf},
    {"SAVE_ROLES", &CommandWalk::SaveRoles},
    {"RENAMEREPORT", &CommandWalk::RenameReport},
    {"REMOVEREPORT", &CommandWalk::RemoveReport},
    {"DB_REMOVE_DATABASE", &CommandWalk::RemoveDatabase},
    {"DB_REMOVE_QUERY", &CommandWalk::RemoveQuery},
};

const TSituation* situationFor(const QString& window, const QString& command)
{
    for (const TSituation& s : kSituations)
        if (s.make && entryMatches(s.window, "", s.command, window, QString(), command))
            return &s;
    return nullptr;
}
const TSkip* skipFor(const QString& window, const QString& step, const QString& command)
{
    for (const TSkip& s : kSkipped)
        if (entryMatches(s.window, s.step, s.command, window, step, command))
            return &s;
    return nullptr;
}
const TSkip* sampledFor(const QString& window, const QString& command)
{
    for (const TSkip& s : kSampled)
        if (command.contains(u'>') && entryMatches(s.window, s.step, s.command, window, QString(), command))
            return &s;
    return nullptr;
}
const TKnownFault* knownFault(const QString& window, const QString& step, const QString& command)
{
    for (const TKnownFault& f : kKnownFaults)
        if (*f.command &&
            (command.isEmpty() ? window.startsWith(QLatin1String(f.window)) && (!*f.step || step == f.step)
                               : entryMatches(f.window, f.step, f.command, window, step, command)))
            return &f;
    return nullptr;
}
const TAnswer* answerFor(const QString& command)
{
    for (const TAnswer& a : kAnswers)
        if (baseName(command) == QLatin1String(a.command))
            return &a;
    return nullptr;
}

// ---- The main window ---------------------------------------------------------------------------

// Every command of the menu bar and tool bar, in each language the program
// ships, in each workflow step (the step decides which windows and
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
    language_ = QString::fromLatin1(GetParam().language);
    Start();
    const TTarget main = MainWindowAt(GetParam().step);
    Walk(main);
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    Window().grab().save(
        QStringLiteral(OV_BINARY_DIR "/pictures/command_walk_%1.png").arg(QString::fromLatin1(GetParam().language)));
    Report({main.window});
}

INSTANTIATE_TEST_SUITE_P(CommandWalk, MainWindowWalk,
                         ::testing::Values(TWalkCase{"EN", 0}, TWalkCase{"DE", 1}, TWalkCase{"EN", 2},
                                           TWalkCase{"DE", 3}, TWalkCase{"EN", 4}),
                         [](const ::testing::TestParamInfo<TWalkCase>& info) {
                             return std::string(info.param.language) + "_step" + std::to_string(info.param.step);
                         });

// ---- The room windows ----------------------------------------------------------------------------

// The entries of the room window's tool bars and of the menus the right
// mouse button opens on an occupied seat and on its table, while guests are
// seated and while the room is designed: each entry clicked in the menu.
class RoomWindowWalk : public CommandWalk, public ::testing::WithParamInterface<TViewmode> {};

TEST_P(RoomWindowWalk, EveryCommandOfItsBarsAndMenusDoesWhatAUserSees)
{
    Start();
    QStringList walked;
    for (const TTarget& target : {RoomBars(GetParam()), RoomMenu(GetParam(), QStringLiteral("seat")),
                                  RoomMenu(GetParam(), QStringLiteral("table"))}) {
        walked << target.window;
        Walk(target);
    }
    ClosePopups();
    if (ShowRoomWindow(GetParam()))
        CurrentRoomWindow()->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/command_walk_%1.png")
                                             .arg(GetParam() == vmRoomDesigner ? "room_design" : "room_guests"));
    Report(walked);
}

INSTANTIATE_TEST_SUITE_P(CommandWalk, RoomWindowWalk, ::testing::Values(vmRoomDesigner, vmGuestMode),
                         [](const ::testing::TestParamInfo<TViewmode>& info) {
                             return std::string(info.param == vmRoomDesigner ? "design" : "guests");
                         });

// ---- The other windows ---------------------------------------------------------------------------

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

// A table designed from nothing: two segments drawn side by side with the
// rectangle tool, as a user draws them, before each command. What an
// earlier command left (a group, a copy, a segment less, another order) is
// taken away first: everything in a rubber band, removed.
void DrawTwoSegments(QWidget* window)
{
    auto* designer = dynamic_cast<TFormTableEditor*>(window);
    TTableDesignerView* view = designer ? designer->View() : nullptr;
    if (!view || !view->Design())
        return;
    TOV_TEGroup* design = view->Design();
    QWidget* canvas = view->Canvas();
    auto drag = [canvas](QPoint from, QPoint to) {
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        Settle();
    };
    designer->FindAction(QStringLiteral("TE_TOOL_SELECT"))->trigger();
    if (design->ChildCount() > 0) {
        drag({2, 2}, {canvas->width() - 3, canvas->height() - 3});
        designer->UpdateActions();
        if (QAction* remove = designer->FindAction(QStringLiteral("TE_REMOVESEGMENT")); remove->isEnabled())
            remove->trigger();
    }
    for (const QRect& r : {kFirstSegment, kLastSegment}) {
        designer->FindAction(QStringLiteral("TE_TOOL_RECTSEGMENT"))->trigger();
        drag(r.topLeft(), r.bottomRight());
    }
    designer->FindAction(QStringLiteral("TE_TOOL_SELECT"))->trigger();
    Click(canvas, {4, canvas->height() - 4});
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
     DrawTwoSegments},
    {"card designer",
     "WINDOW_CARDDESIGNER",
     nullptr,
     IsA<TFormCardDesigner>,
     false,
     IsA<TOV_CardViewControl>,
     FirstCardObject,
     {},
     &CommandWalk::EarlierUserCard},
    {"role manager", "WINDOW_ROLEMANAGER", nullptr, IsA<TRoleManagerWindow>, false, {}},
    {"database explorer",
     "WINDOW_DATABASE",
     nullptr,
     IsA<ovexchange::TFormDBExplorer>,
     false,
     {},
     {},
     ExplorerAsAtFirst,
     &CommandWalk::EarlierDatabase},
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
    if (c.before)
        (this->*c.before)();
    Start();
    ASSERT_NE(OpenWindow(c), nullptr) << c.name << " does not open";
    QStringList walked;
    QList<TTarget> targets{WindowBars(c)};
    targets += MenuTargets(c);
    bool any = false;
    for (const TTarget& target : targets) {
        // A list without a menu of its own is no command.
        if (target.open && (!target.show() || !target.open()))
            continue;
        ClosePopups();
        walked << target.window;
        const int before = ran_ + int(skipped_.size()) + int(findings_.size());
        if (target.open || !target.commands().isEmpty())
            Walk(target);
        any = any || ran_ + int(skipped_.size()) + int(findings_.size()) > before;
    }
    ClosePopups();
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
