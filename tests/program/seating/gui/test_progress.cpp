// The progress dialog, Stop and Abort during a run, the application-wide
// block while the engine processes events, and seating whole events.

#include "seatinggen.h"
#include "seatingoracle.h"

#include "event/eventdata_ticks.h"
#include "event/seating.h"
#include "foundation/ovuil.h"
#include "guestui/seatingprogressdialog.h"
#include "platform/folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the seating engine with its real progress dialog and plays the user from inside the run.
// The engine calls the idle handler between trials; the handler clicks Stop or Abort, or tries
// forbidden input, and the engine acts on the raised flags afterwards. Results are compared with
// an independently computed best seating or with the seating noted before the run. The idle
// handler, tick source and dialog are shared by the process, so the fixture clears them after each
// test. A derived fixture repeats the checks on a whole event with its rooms.
class ProgressTest : public ::testing::Test {
protected:
    TSeatingEnv env;

    ProgressTest()
    {
        InstallSeatingProgressDialog([this] { return &env.MainWindow().State(); });
    }

    ~ProgressTest() override
    {
        // The handler and the tick source may refer to locals of the finished test body, so they
        // are removed before the dialog is closed. Closing leaves the deletion to a posted event,
        // which is delivered here because no event loop follows.
        SetSeatingIdleHandler(nullptr);
        SetEventTickSource(nullptr);
        CloseProgressDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void Click(QWidget* button)
    {
        // The click goes to the top-level window, with the button's centre mapped into its
        // coordinates, not straight to the widget. That way it passes Qt's modality check as a
        // real click does, and a blocked window ignores it. The window must have been shown, since
        // the handle does not exist before.
        QWidget* top = button->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
    }

    // After the idle step number `at` of the run, the user presses a button
    // of the dialog; every idle step processes events as the engine does.
    int idleSteps = 0;
    void PressAt(int at, bool abort)
    {
        // The count restarts with each call, so one test can arm several runs in turn. The press
        // only raises a flag during step `at`, so one more trial runs: pressing at 2 makes the run
        // return 3.
        idleSteps = 0;
        SetSeatingIdleHandler([this, at, abort] {
            ++idleSteps;
            if (idleSteps == at) {
                TFormProgressDialog* d = FormProgressDialog();
                ASSERT_NE(d, nullptr);
                Click(abort ? d->AbortButton : d->StopButton);
            }
            QCoreApplication::processEvents();
        });
    }

    TSeatingInstance Instance(int guests, std::uint32_t seed, int rooms = 1)
    {
        TSeatingInstanceSpec spec;
        spec.guests = guests;
        spec.rooms = rooms;
        spec.seed = seed;
        return GenerateSeatingInstance(env, spec);
    }
};

TEST_F(ProgressTest, DialogTextsClockAndButtons)
{
    qint64 now = 1000;
    // The clock is a local variable, so elapsed times are exact and the test does not wait.
    SetEventTickSource([&now] { return now; });
    TFormProgressDialog* d = ShowProgressDialog(&env.MainWindow().State());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ShowProgressDialog(&env.MainWindow().State()), d); // one instance
    EXPECT_EQ(FormProgressDialog(), d);
    EXPECT_EQ(d->windowTitle(), "Placement");
    EXPECT_EQ(d->StopButton->text(), "Stop");
    EXPECT_EQ(d->AbortButton->text(), "Abort");
    EXPECT_EQ(d->EMessageText(), "PLACEMENT_IN_PROGRESS");
    EXPECT_EQ(d->size(), QSize(267, 138));
    EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(d->isVisible());

    d->StartTime();
    d->SetEMinValue(0);
    d->SetEMaxValue(9);
    d->SetEPosition(0);
    now += 2000;
    d->UpdateTime();
    EXPECT_EQ(d->ElapsedTimeLabel->text(), "Elapsed Time: 2 s");
    // No step is finished yet, so there is no rate from which to estimate the rest.
    EXPECT_TRUE(d->RemainTimeLabel->text().isEmpty());
    d->SetEPosition(1);
    d->UpdateTime();
    // One step took 2 s and eight of the nine remain, which gives 8 * 2 = 16 s.
    EXPECT_EQ(d->RemainTimeLabel->text(), "Remaining Time: 16 s");
    EXPECT_EQ(d->EMaxValue(), 9);

    // Stop and Abort only raise flags; a new pass clears them.
    Click(d->StopButton);
    EXPECT_TRUE(d->Stopped());
    EXPECT_FALSE(d->Aborted());
    EXPECT_TRUE(d->isVisible());
    Click(d->AbortButton);
    EXPECT_TRUE(d->Aborted());
    d->StartTime();
    EXPECT_FALSE(d->Stopped() || d->Aborted());

    // Outside a run the dialog closes like any window and is gone.
    EXPECT_TRUE(d->close());
    // The dialog is forgotten at once on closing, while the object itself goes with the deferred
    // deletion delivered next.
    EXPECT_EQ(FormProgressDialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ProgressTest, TranslatedTextsTurnBackslashNIntoLineBreaks)
{
    const QString langFile = QDir(ov::ProgramFolder()).filePath("config/ovlang_EN.ini");
    QFile f(langFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The doubled backslash writes a literal backslash and n into the file; the dialog has to turn
    // that pair into a line break. The file is closed before the language is switched, so the
    // whole text is on disk when it is read.
    f.write("[FORM_CAPTIONS]\r\nPLACEMENT_PROGRESS=Seating\r\n[UI_LABELS]\r\n"
            "PLACEMENT_IN_PROGRESS_PASS1=Reserved seats\\nfirst\r\nPLACEMENT_IN_PROGRESS_PASS2=All seats\\nnow\r\n"
            "PLACEMENT_STOPBUTTON=Enough\r\n");
    f.close();
    SwitchLanguage("EN");
    TSeatingInstance inst = Instance(12, 3);
    QStringList messages;
    // Collects each message once, in order of appearance, so the final comparison also proves that
    // the reserved seats come first.
    SetSeatingIdleHandler([&messages] {
        if (TFormProgressDialog* d = FormProgressDialog())
            if (!messages.contains(d->EMessageText()))
                messages << d->EMessageText();
    });
    ShowProgressDialog(&env.MainWindow().State());
    EXPECT_EQ(FormProgressDialog()->windowTitle(), "Seating");
    EXPECT_EQ(FormProgressDialog()->StopButton->text(), "Enough");
    QList<TOV_Guest*> list = inst.guests;
    SeatGuestsInRoom(inst.rooms[0], list, true, true);
    EXPECT_EQ(messages, (QStringList{"Reserved seats\nfirst", "All seats\nnow"}));
    // The file and the loaded texts are both dropped, or later tests would see these captions
    // instead of the defaults.
    QFile::remove(langFile);
    ReleaseLanguageFiles();
}

TEST_F(ProgressTest, StopWritesBackTheBestTrialSoFar)
{
    TSeatingInstance inst = Instance(40, 7);
    const QList<TOV_Seat*> seats = SeatsOf(inst.rooms[0]);
    // Pressed during the events after trial 2: trial 3 still runs.
    const TOracleResult want = OracleSeat(inst.rooms[0], false, inst.guests, true, 3);
    PressAt(2, false);
    QList<TOV_Guest*> list = inst.guests;
    EXPECT_EQ(SeatGuestsInRoom(inst.rooms[0], list, true, false), 3);
    EXPECT_EQ(SeatingOf(seats), QList<TOV_Guest*>(want.best.begin(), want.best.end()));
    EXPECT_EQ(FormProgressDialog(), nullptr);
    EXPECT_FALSE(SeatingEngineRunning());
}

TEST_F(ProgressTest, AbortKeepsTheSeatingOfBeforeTheRun)
{
    TSeatingInstanceSpec spec;
    spec.guests = 40;
    spec.preseated = 5;
    spec.seed = 8;
    TSeatingInstance inst = GenerateSeatingInstance(env, spec);
    const QList<TOV_Seat*> seats = SeatsOf(inst.rooms[0]);
    const QList<TOV_Guest*> before = SeatingOf(seats);
    PressAt(2, true);
    QList<TOV_Guest*> list = inst.guests;
    // Abort discards the trials' results, yet the run still reports the three it made. The five
    // guests seated beforehand must be back on their own seats.
    EXPECT_EQ(SeatGuestsInRoom(inst.rooms[0], list, true, false), 3);
    EXPECT_EQ(SeatingOf(seats), before);
    EXPECT_EQ(FormProgressDialog(), nullptr);
}

TEST_F(ProgressTest, AbortOrStopInTheRoleSeatPassEndsTheRun)
{
    TSeatingInstanceSpec spec;
    spec.guests = 30;
    spec.roleSeats = 4;
    spec.vipGuests = 6;
    spec.seed = 9;
    TSeatingInstance inst = GenerateSeatingInstance(env, spec);
    const QList<TOV_Seat*> seats = SeatsOf(inst.rooms[0]);
    const QList<TOV_Guest*> before = SeatingOf(seats);

    // The press falls into the first pass. The result 2 shows that no trial of the second pass was
    // added.
    PressAt(1, true);
    QList<TOV_Guest*> list = inst.guests;
    EXPECT_EQ(SeatGuestsInRoom(inst.rooms[0], list, true, true), 2);
    EXPECT_EQ(SeatingOf(seats), before);
    EXPECT_EQ(FormProgressDialog(), nullptr);

    // Stop: the role seats get the best of two trials, the second pass
    // does not run.
    const TOracleResult pass1 = OracleSeat(inst.rooms[0], true, inst.guests, true, 2);
    // The abort above restored the seating, so the expected result and this run start from the
    // same state.
    PressAt(1, false);
    list = inst.guests;
    EXPECT_EQ(SeatGuestsInRoom(inst.rooms[0], list, true, true), 2);
    for (int p = 0; p < pass1.seats.size(); ++p)
        EXPECT_EQ(pass1.seats[p]->GetGuest(), pass1.best[p]);
    int seatedElsewhere = 0;
    for (TOV_Seat* s : seats)
        if (s->ESeatRole() < 1 && s->IsOccupied())
            ++seatedElsewhere;
    EXPECT_EQ(seatedElsewhere, 0);

    // Stop in the second pass: the first ran whole (one trial per free
    // reserved seat).
    list = inst.guests;
    const int free = static_cast<int>(
        std::count_if(seats.begin(), seats.end(), [](TOV_Seat* s) { return !s->IsOccupied() && s->ESeatRole() > 0; }));
    // Reserved seats filled by the previous run stay taken, so only the free ones cost a trial in
    // the first pass. With one free seat that pass ends after step 1, the press comes at step 2,
    // the first of the second pass, and the run returns 3.
    PressAt(free + 1, false);
    EXPECT_EQ(SeatGuestsInRoom(inst.rooms[0], list, true, true), free + 2);
}

TEST_F(ProgressTest, WhileTheEngineRunsOnlyStopAndAbortTakeInput)
{
    TSeatingInstance inst = Instance(30, 11);
    QWidget other;
    other.resize(200, 100);
    auto* button = new QPushButton("Delete guest", &other);
    button->setGeometry(0, 0, 200, 100);
    // Showing the window gives it the native handle that Click needs.
    other.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });

    bool modal = false, closeRefused = false, running = false;
    // The start values cannot be mistaken for results: if the handler never ran, -1 would fail the
    // checks for 0.
    int clicksDuring = -1, nested = -1;
    QList<TOV_Guest*> nestedSeating;
    int steps = 0;
    SetSeatingIdleHandler([&] {
        // The attempts are made once, in the first idle step, while the outer run is still active.
        if (++steps == 1) {
            TFormProgressDialog* d = FormProgressDialog();
            modal = d && QApplication::activeModalWidget() == d;
            Click(button);
            clicksDuring = clicks;
            closeRefused = d && !d->close() && FormProgressDialog() == d && d->isVisible();
            running = SeatingEngineRunning();
            const QList<TOV_Guest*> seatedBefore = SeatingOf(SeatsOf(inst.rooms[0]));
            QList<TOV_Guest*> again = inst.guests;
            // A second run started from inside the first must return 0 without touching a seat;
            // the seating is compared on both sides of the call.
            nested = SeatGuestsInRoom(inst.rooms[0], again, true, false);
            nestedSeating = SeatingOf(SeatsOf(inst.rooms[0]));
            EXPECT_EQ(nestedSeating, seatedBefore);
        }
        QCoreApplication::processEvents();
    });
    QList<TOV_Guest*> list = inst.guests;
    EXPECT_GT(SeatGuestsInRoom(inst.rooms[0], list, true, false), 1);
    EXPECT_TRUE(modal);
    EXPECT_EQ(clicksDuring, 0);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(running);
    EXPECT_EQ(nested, 0);
    // After the run everything takes input again.
    EXPECT_FALSE(SeatingEngineRunning());
    EXPECT_EQ(FormProgressDialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Click(button);
    // A total of one shows that the click made during the run was dropped, not queued and
    // delivered afterwards.
    EXPECT_EQ(clicks, 1);
}

// The sample event when it is there, else a generated one of its size.
class EventSeatingTest : public ProgressTest {
protected:
    QList<TOV_Group*> rooms;
    QList<TOV_Guest*> guests;

    void SetUp() override
    {
        const QDir examples(QStringLiteral(OV_SOURCE_DIR "/examples"));
        // Sorting by name makes the choice of the event repeatable.
        const QStringList files = examples.entryList({"*.ove"}, QDir::Files, QDir::Name);
        if (!files.isEmpty()) {
            env.OpenEvent(examples.filePath(files.first()));
            RecordProperty("event", files.first().toStdString());
            env.Event().GuestList()->GetGuests(guests);
            for (int i = 0; i < env.Event().RoomList()->Count(); ++i)
                rooms << env.Event().RoomList()->RoomGroupAt(i);
        } else {
            TSeatingInstanceSpec spec;
            spec.guests = 120;
            spec.rooms = 2;
            spec.roleSeats = 4;
            spec.vipGuests = 4;
            spec.seed = 120;
            TSeatingInstance inst = GenerateSeatingInstance(env, spec);
            guests = inst.guests;
            rooms = inst.rooms;
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // first room without checking.
        ASSERT_FALSE(rooms.isEmpty());
        ASSERT_GT(guests.size(), 10);
        int seats = 0;
        for (TOV_Group* r : rooms)
            seats += static_cast<int>(SeatsOf(r).size());
        RecordProperty("guests", static_cast<int>(guests.size()));
        RecordProperty("rooms", static_cast<int>(rooms.size()));
        RecordProperty("seats", seats);
        // Start from nobody seated.
        for (TOV_Guest* g : guests)
            if (g->IsSeated())
                g->Unseat();
    }

    // Every guest on a seat that admits it, each seat at most once.
    static void ExpectSoundSeating(const QList<TOV_Guest*>& list)
    {
        QSet<TOV_Seat*> used;
        for (TOV_Guest* g : list) {
            if (!g->IsSeated())
                continue;
            EXPECT_TRUE(g->Seat()->CanSeatGuest(g));
            EXPECT_EQ(g->Seat()->GetGuest(), g);
            EXPECT_FALSE(used.contains(g->Seat()));
            used.insert(g->Seat());
        }
    }
    static int Seated(const QList<TOV_Guest*>& list)
    {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [](TOV_Guest* g) { return g->IsSeated(); }));
    }
};

TEST_F(EventSeatingTest, InARoomAtOneTableAndAcrossRooms)
{
    SetSeatingIdleHandler([] { QCoreApplication::processEvents(); });
    // In a room, relations and role seats first.
    TOV_Group* room = rooms.first();
    const int roomSeats = static_cast<int>(SeatsOf(room).size());
    QList<TOV_Guest*> list = guests;
    EXPECT_GT(SeatGuestsInRoom(room, list, true, true), 0);
    ExpectSoundSeating(guests);
    const QList<TOV_Seat*> roomSeatList = SeatsOf(room);
    const int reserved = static_cast<int>(
        std::count_if(roomSeatList.begin(), roomSeatList.end(), [](TOV_Seat* s) { return s->ESeatRole() > 0; }));
    // Reserved seats may stay empty when no guest fits them, so they are taken off the lower
    // bound. With 120 guests and 50 seats, 2 of them reserved, at least 48 guests must be seated.
    EXPECT_GE(Seated(guests), std::min<int>(guests.size(), roomSeats) - reserved);
    for (TOV_Guest* g : guests)
        if (g->IsSeated()) {
            EXPECT_EQ(g->Seat()->GetParentGroup(), room);
        }

    // At one table: guests dropped on it, without relations.
    for (TOV_Guest* g : guests)
        if (g->IsSeated())
            g->Unseat();
    QList<TOV_Object*> tables;
    room->GetTables(tables);
    ASSERT_FALSE(tables.isEmpty());
    TOV_Object* table = tables.first();
    const int tableSeats = static_cast<int>(SeatsOf(table).size());
    // Three guests more than the table has seats, so the table can fill up and the surplus must
    // stay unseated rather than spill over to another table.
    list = guests.mid(0, tableSeats + 3);
    const QList<TOV_Guest*> dropped = list;
    EXPECT_GT(SeatGuestsInRoom(table, list, false, false), 0);
    ExpectSoundSeating(guests);
    int atTable = 0;
    for (TOV_Guest* g : dropped)
        if (g->IsSeated()) {
            EXPECT_EQ(g->Seat()->EParent(), table);
            ++atTable;
        }
    EXPECT_GE(atTable, tableSeats - 4); // reserved seats may stay free
    EXPECT_EQ(Seated(guests), atTable); // nobody else was brought in

    // Across all rooms.
    for (TOV_Guest* g : guests)
        if (g->IsSeated())
            g->Unseat();
    int allSeats = 0;
    for (TOV_Group* r : rooms)
        allSeats += static_cast<int>(SeatsOf(r).size());
    list = guests;
    EXPECT_GT(SeatGuestsInRooms(rooms, list, true, true), 0);
    ExpectSoundSeating(guests);
    EXPECT_GE(Seated(guests), std::min<int>(guests.size(), allSeats) - 4);
    // With more than one room, the guests must be spread over at least two of them.
    if (rooms.size() > 1) {
        QSet<TOV_Group*> used;
        for (TOV_Guest* g : guests)
            if (g->IsSeated())
                used.insert(g->Seat()->GetParentGroup());
        EXPECT_GT(used.size(), 1);
    }
}

TEST_F(EventSeatingTest, StopAndAbortOnTheWholeEvent)
{
    QList<TOV_Seat*> seats;
    for (TOV_Group* r : rooms)
        seats << SeatsOf(r);
    const QList<TOV_Guest*> before = SeatingOf(seats);
    PressAt(3, true);
    QList<TOV_Guest*> list = guests;
    EXPECT_GT(SeatGuestsInRooms(rooms, list, true, false), 0);
    EXPECT_EQ(SeatingOf(seats), before);

    PressAt(3, false);
    list = guests;
    // The abort changed nothing, so this run starts from the same seating. The count restarts too:
    // pressed at step 3, the run ends after trial 4.
    EXPECT_EQ(SeatGuestsInRooms(rooms, list, true, false), 4);
    EXPECT_GT(Seated(guests), 0);
    ExpectSoundSeating(guests);
}

} // namespace
