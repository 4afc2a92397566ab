// The settings dialog: every setting it shows read from and written to the
// settings, the auto-save folder checks, the seat width and grid colour it
// applies; the about box.

#include "shellenv.h"

#include "dynforms/dynframe.h"
#include "event/personlist.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/programstate.h"
#include "rooms/guest.h"
#include "shell/configform.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace {

// Every data field of the shipped settings form with a value that is not
// its default, as the form's controls write it.
const QList<QPair<QString, QString>> kSettings = {
    {"LANGUAGE", "EN"},
    {"SYS_CURRENCY", "CHF"},
    {"SYS_AUTOLOADEVENT", "1"},
    {"SYS_EVENTFILENAME", "/data/party.ove"},
    {"SYS_NEWEVENTFILENAME", "party.ove"},
    {"SYS_SHOWTIPOFTHEDAY", "1"},
    {"SYS_AUTOINVITE", "1"},
    {"SYS_INCLUDETITLE2INNAME", "1"},
    {"SYS_CREATETABLEGROUPS", "1"},
    {"SYS_SEATWIDTH", "75cm"},
    {"SYS_AUTOSAVE", "1"},
    {"SYS_AUTOSAVEINTERVAL", "15min"},
    {"SYS_AUTOSAVECOPIES", "3"},
    {"SYS_AUTOSAVELOCATION", "DEFAULT"},
    {"SYS_AUTOSAVEPATH", "/data/saves"},
    {"SYS_ROOMVIEW_SHOWGRID", "1"},
    {"SYS_ROOMVIEW_SHOWRULER", "1"},
    {"SYS_ROOMVIEW_RULERUNIT", "in"},
    {"SYS_ROOMVIEW_ZOOMFACTOR", "150%"},
    {"SYS_MULTIROOMVIEW", "1"},
    {"SYS_REPORTVIEW_SHOWRULER", "1"},
    {"SYS_REPORTVIEW_RULERUNIT", "mm"},
    {"SYS_REPORTVIEW_ZOOMFACTOR", "75%"},
    {"SYS_MULTIREPORTVIEW", "1"},
    {"SYS_COLOR_ROOMDESIGNER", "#FF102030"},
    {"SYS_COLOR_GRID_ROOMDESIGNER", "#80405060"},
    {"SYS_COLOR_PLACEMENT", "#FF708090"},
    {"SYS_COLOR_GRID_PLACEMENT", "#40A0B0C0"},
    {"SYS_COLOR_GRID", "#20D0E0F0"},
};

QStringList DataFieldsOf(TdynamicFrame* frame)
{
    QStringList ids;
    for (TFormPage* page : frame->Pages())
        for (TFormField* f : page->Fields())
            if (!f->Id().isEmpty() && f->Type() != fftButton)
                ids << f->Id();
    return ids;
}

// Edits the dialog's working copy as the user's typing does.
void Edit(TConfigForm* form, const QString& field, const QString& value)
{
    form->Frame()->LocalFormData()->SetField(field, value);
    form->Frame()->UpdateField(field, false);
}

} // namespace

TEST_F(ShellTest, SettingsDialogReadsAndWritesEverySettingItShows)
{
    TOVMainWindow& w = Window();
    TConfigForm* form = w.Preferences().ConfigForm();
    EXPECT_EQ(w.Preferences().ConfigForm(), form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Settings"));
    QStringList tested;
    for (const auto& [field, value] : kSettings)
        tested << field;
    EXPECT_EQ(DataFieldsOf(form->Frame()), tested) << "a setting of the form is left out of this test";

    // Read: the controls show the settings.
    for (const auto& [field, value] : kSettings)
        ProgramState()->SystemData()->SetField(field, value);
    form->Open();
    for (const auto& [field, value] : kSettings) {
        TFormField* f = form->Frame()->GetField(field);
        ASSERT_NE(f, nullptr) << qPrintable(field);
        EXPECT_EQ(f->GetData(), value) << qPrintable(field);
    }
    form->Closed();
    EXPECT_FALSE(ProgramState()->SystemData()->OnDataChange) << "the change hook lives only while the dialog is open";

    // Write: values edited in the dialog reach the settings with OK and the
    // user's settings file, and a new main window reads them back.
    for (const auto& [field, value] : kSettings)
        ProgramState()->SystemData()->SetField(field, QString());
    form->Open();
    for (const auto& [field, value] : kSettings)
        Edit(form, field, value);
    form->CLOSE_OK->trigger();
    form->Closed();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    for (const auto& [field, value] : kSettings)
        EXPECT_EQ(ProgramState()->SystemData()->GetField(field), value) << qPrintable(field);
    w.Preferences().SaveSystemSettings();
    window.reset();
    Window();
    for (const auto& [field, value] : kSettings)
        EXPECT_EQ(ProgramState()->SystemData()->GetField(field), value) << qPrintable(field);
    EXPECT_DOUBLE_EQ(Window().Preferences().SeatScaleFactor(), 0.8);

    // The auto-save interval with its unit still starts auto-saving.
    Window().FormShow(SampleCopy());
    Window().Document().RestartAutoSaveTimer();
    EXPECT_TRUE(Window().Document().AutoSaveTimerActive());
}

// The dialog needs no main window: it edits the settings it is given, as a
// dialog of the window it is given, and hands every real change, the OK and
// the guest-name button to its hooks.
TEST_F(ShellTest, SettingsDialogEditsTheSettingsItIsGivenThroughItsHooks)
{
    QWidget owner;
    owner.setGeometry(50, 60, 1000, 800);
    TGenericDataSet settings;
    settings.SetField("SYS_SEATWIDTH", "60cm");
    settings.SetField("SYS_CURRENCY", "EUR");
    QStringList changes;
    int applied = 0;
    int nameUpdates = 0;
    TSettingsDialogHooks hooks;
    hooks.changed = [&](const QString& field, const QString& oldValue, QString& newValue) {
        changes << field + ": " + oldValue + " > " + newValue;
    };
    hooks.applied = [&] { ++applied; };
    hooks.updateGuestNames = [&] { ++nameUpdates; };
    TProgramState state;
    TConfigForm form(state, &owner, &settings, hooks);
    EXPECT_EQ(form.parentWidget(), &owner);

    form.Open();
    Edit(&form, "SYS_SEATWIDTH", "75cm");
    form.GUESTNAMES_UPDATE->trigger();
    EXPECT_EQ(nameUpdates, 1);
    EXPECT_TRUE(changes.isEmpty()) << "nothing changes before OK";
    form.CLOSE_OK->trigger();
    form.Closed();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Only what really changed is passed on.
    EXPECT_TRUE(changes.contains("SYS_SEATWIDTH: 60cm > 75cm")) << qPrintable(changes.join('\n'));
    EXPECT_TRUE(changes.filter("SYS_CURRENCY").isEmpty()) << qPrintable(changes.join('\n'));
    EXPECT_EQ(settings.GetField("SYS_SEATWIDTH"), "75cm");
    EXPECT_EQ(settings.GetField("SYS_CURRENCY"), "EUR");
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(settings.OnDataChange);

    // Opened modally it is centred on its window.
    prompts.queueDialog([&](QDialog& dialog) {
        EXPECT_LE((dialog.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(form.ShowModal(), QDialog::Rejected);
    EXPECT_EQ(applied, 1);
}

// The views' ruler units and zooms show what the views use: their defaults
// when nothing (or an empty value from an older settings file) is set, and
// a unit stored in capitals under its choice.
TEST_F(ShellTest, SettingsDialogShowsTheViewsRulerUnitsAndZooms)
{
    UserSettingsFile()->WriteString("ViewSettings", "SYS_ROOMVIEW_RULERUNIT", "");
    UserSettingsFile()->WriteString("ViewSettings", "SYS_ROOMVIEW_ZOOMFACTOR", "");
    TOVMainWindow& w = Window();
    TConfigForm* form = w.Preferences().ConfigForm();
    const struct {
        const char* reportUnit;
        const char* roomUnitShown;
        const char* reportUnitShown;
    } cases[] = {{nullptr, "Metres", "Centimetres"}, {"IN", "Metres", "Inches"}};
    for (const auto& c : cases) {
        if (c.reportUnit)
            ProgramState()->SystemData()->SetField("SYS_REPORTVIEW_RULERUNIT", c.reportUnit);
        form->Open();
        form->show();
        auto* tabs = form->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Views")
                tabs->setCurrentIndex(i);
        const auto shown = [&](const char* id) {
            QWidget* control = form->Frame()->GetField(QLatin1String(id))->GetWinControl();
            if (auto* combo = qobject_cast<QComboBox*>(control))
                return combo->currentText();
            auto* edit = qobject_cast<QLineEdit*>(control);
            return edit ? edit->text() : QString();
        };
        EXPECT_EQ(shown("SYS_ROOMVIEW_RULERUNIT"), c.roomUnitShown);
        EXPECT_EQ(shown("SYS_REPORTVIEW_RULERUNIT"), c.reportUnitShown);
        EXPECT_EQ(shown("SYS_ROOMVIEW_ZOOMFACTOR"), "100");
        EXPECT_EQ(shown("SYS_REPORTVIEW_ZOOMFACTOR"), "100");
        if (!c.reportUnit) {
            QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
            EXPECT_TRUE(form->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/settings_views.png")));
        }
        form->CLOSE_CANCEL->trigger();
        form->Closed();
    }
}

// Numbers typed into the settings are taken as typed: a field within its
// range is not corrected on every key (150 into the zoom became 800 %, 45
// into the seat width 200 cm). The value is checked and corrected into the
// range when the field is left, and OK stores what the fields show.
TEST_F(ShellTest, SettingsDialogTakesNumbersAsTyped)
{
    TOVMainWindow& w = Window();
    TConfigForm* form = w.Preferences().ConfigForm();
    ProgramState()->SystemData()->SetField(QStringLiteral("SYS_ROOMVIEW_ZOOMFACTOR"), QStringLiteral("100%"));
    ProgramState()->SystemData()->SetField(QStringLiteral("SYS_SEATWIDTH"), QStringLiteral("60cm"));
    form->Open();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The field's page comes forward, a click puts the caret into it, the
    // keys replace its text.
    const auto edit = [&](const QString& id) {
        auto* e = qobject_cast<QLineEdit*>(form->Frame()->GetField(id)->GetWinControl());
        for (QWidget* p = e; p; p = p->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(p);
        QTest::mouseClick(e, Qt::LeftButton);
        EXPECT_TRUE(e->hasFocus()) << qPrintable(id);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        return e;
    };
    const auto stored = [&](const QString& id) { return form->Frame()->LocalFormData()->GetField(id); };
    const struct {
        const char* field;
        const char* keys;
        const char* whileTyping; // stored while the caret is in the field
        const char* shownAfter;
        const char* storedAfter;
    } cases[] = {
        {"SYS_ROOMVIEW_ZOOMFACTOR", "150", "150%", "150", "150%"},
        {"SYS_SEATWIDTH", "45", "45cm", "45", "45cm"},
        // Beyond the range: kept as typed until the field is left.
        {"SYS_ROOMVIEW_ZOOMFACTOR", "5", "10%", "10", "10%"},
        {"SYS_SEATWIDTH", "450", "200cm", "200", "200cm"},
        {"SYS_REPORTVIEW_ZOOMFACTOR", "75", "75%", "75", "75%"},
    };
    for (const auto& c : cases) {
        QLineEdit* e = edit(c.field);
        QTest::keyClicks(e, c.keys);
        EXPECT_EQ(e->text(), QString(c.keys)) << c.field;
        EXPECT_EQ(stored(c.field), QString(c.whileTyping)) << c.field;
        QTest::keyClick(e, Qt::Key_Tab);
        EXPECT_FALSE(e->hasFocus());
        EXPECT_EQ(e->text(), QString(c.shownAfter)) << c.field;
        EXPECT_EQ(stored(c.field), QString(c.storedAfter)) << c.field;
    }
    // Typed and applied without leaving the field: OK stores it.
    QTest::keyClicks(edit(QStringLiteral("SYS_SEATWIDTH")), "120");
    QTest::keyClicks(edit(QStringLiteral("SYS_ROOMVIEW_ZOOMFACTOR")), "250");
    form->CLOSE_OK->trigger();
    form->Closed();
    EXPECT_EQ(ProgramState()->SystemData()->GetField(QStringLiteral("SYS_ROOMVIEW_ZOOMFACTOR")), "250%");
    EXPECT_EQ(ProgramState()->SystemData()->GetField(QStringLiteral("SYS_SEATWIDTH")), "120cm");
    EXPECT_EQ(ProgramState()->SystemData()->GetField(QStringLiteral("SYS_REPORTVIEW_ZOOMFACTOR")), "75%");
}

TEST_F(ShellTest, SettingsDialogChecksTheAutoSaveFolder)
{
    TOVMainWindow& w = Window();
    TConfigForm* form = w.Preferences().ConfigForm();
    QFile blocker(docsDir.filePath("afile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString missing = docsDir.filePath("saves/deeper");
    struct Case {
        const char* location;
        QString path;
        int answer; // to the question whether to create the folder
        QStringList messages;
        bool closes;
    };
    const Case cases[] = {
        {"DEFAULT", QString(), 0, {}, true},
        {"DEFAULT", docsDir.filePath("nowhere"), 0, {}, true},
        {"static", QString(), 0, {"Missing entry"}, false},
        {"STATIC", missing, ov::mrCancel, {"Create folder"}, false},
        {"STATIC", docsDir.filePath("afile/sub"), ov::mrOk, {"Create folder", "Folder not created"}, false},
        {"STATIC", missing, ov::mrOk, {"Create folder"}, true},
        {"STATIC", docsDir.path(), 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " " + c.path.toStdString());
        ProgramState()->SystemData()->SetField("SYS_AUTOSAVELOCATION", "DEFAULT");
        ProgramState()->SystemData()->SetField("SYS_AUTOSAVEPATH", QString());
        prompts.clearRecord();
        form->setResult(-1);
        form->Open();
        Edit(form, "SYS_AUTOSAVELOCATION", c.location);
        Edit(form, "SYS_AUTOSAVEPATH", c.path);
        if (c.answer)
            prompts.queueMessage(c.answer);
        if (c.messages.size() > 1)
            prompts.queueMessage(ov::mrOk);
        form->CLOSE_OK->trigger();
        form->Closed();
        QStringList asked;
        for (const auto& m : prompts.messages())
            asked << m.caption;
        EXPECT_EQ(asked, c.messages);
        if (!c.messages.isEmpty() && c.messages[0] == QLatin1String("Missing entry")) {
            EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("Please fill in the field \"Auto-save folder\"."));
        }
        EXPECT_EQ(form->result(), c.closes ? QDialog::Accepted : -1);
        // Nothing is applied while the dialog stays open.
        EXPECT_EQ(ProgramState()->SystemData()->GetField("SYS_AUTOSAVELOCATION"),
                  c.closes ? QString(c.location) : "DEFAULT");
    }
    EXPECT_TRUE(QFileInfo(missing).isDir());
}

TEST_F(ShellTest, SettingsDialogSeatWidthGridColourAndGuestNames)
{
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    TConfigForm* form = w.Preferences().ConfigForm();
    // Entered as the form's field writes it, or typed bare; a bare "150" is
    // 150 cm and a non-number the 60 cm the dialog shows for an unset width.
    const std::tuple<const char*, const char*, double> widths[] = {
        {"45cm", "50cm", 1.2}, {"200cm", "150cm", 0.4}, {"150", "150cm", 0.4},
        {"75", "75cm", 0.8},   {"abc", "60cm", 1.0},    {"120cm", "120cm", 0.5},
    };
    for (const auto& [typed, stored, factor] : widths) {
        form->Open();
        Edit(form, "SYS_SEATWIDTH", typed);
        form->CLOSE_OK->trigger();
        form->Closed();
        EXPECT_EQ(ProgramState()->SystemData()->GetField("SYS_SEATWIDTH"), stored) << typed;
        EXPECT_DOUBLE_EQ(w.Preferences().SeatScaleFactor(), factor) << typed;
    }

    // The grid colour follows OK, not Cancel.
    form->Open();
    Edit(form, "SYS_COLOR_GRID", "#80FF0000");
    form->CLOSE_OK->trigger();
    form->Closed();
    EXPECT_EQ(SharedPenGridDot.color().rgba(), 0x80FF0000u);
    form->Open();
    Edit(form, "SYS_COLOR_GRID", "$400000FF");
    form->CLOSE_CANCEL->trigger();
    form->Closed();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(SharedPenGridDot.color().rgba(), 0x80FF0000u);
    EXPECT_EQ(ProgramState()->SystemData()->GetField("SYS_COLOR_GRID"), QStringLiteral("#80FF0000"));
    EXPECT_EQ(ParseGridColor("$400000FF"), 0x400000FFu);
    EXPECT_EQ(ParseGridColor("255"), 255u);
    EXPECT_EQ(ParseGridColor("blue"), 0x040000FFu);

    // The second title joins the guests' names when switched on.
    TOV_Guest* guest = ProgramState()->EventData()->GuestList()->GuestAt(0);
    ASSERT_NE(guest, nullptr);
    guest->GuestData()->SetField("TITLE2", "Dr.");
    ProgramState()->SystemData()->SetField("SYS_INCLUDETITLE2INNAME", "0");
    w.Preferences().UpdateGuestNames();
    EXPECT_FALSE(guest->GuestName().startsWith("Dr. "));
    form->Open();
    Edit(form, "SYS_INCLUDETITLE2INNAME", "1");
    form->CLOSE_OK->trigger();
    form->Closed();
    EXPECT_TRUE(guest->GuestName().startsWith("Dr. ")) << qPrintable(guest->GuestName());

    form->Open();
    form->show();
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(form->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_settings.png")));
    form->CLOSE_CANCEL->trigger();
    form->Closed();
    w.SetEModified(false);
}

TEST_F(ShellTest, AboutBoxIsMadeOnceAndShowsTheVersion)
{
    TOVMainWindow& w = Window();
    EXPECT_EQ(w.Help().AboutForm(false), nullptr);
    TFormAbout* about = w.Help().AboutForm();
    EXPECT_EQ(w.Help().AboutForm(), about);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Orvanel"));
    EXPECT_EQ(about->size(), QSize(400, 260));
    EXPECT_FALSE(about->FormData()->GetField("VERSION").isEmpty());
    EXPECT_FALSE(about->Frame()->GetField("OK_BUTTON") == nullptr);
    about->show();
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(about->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_about.png")));
    about->Frame()->FindAction("OK_BUTTON")->trigger();
    EXPECT_EQ(about->result(), QDialog::Accepted);
}

TEST_F(ShellTest, SkinColourColoursTheWindowToolBarAndMenuBar)
{
    const std::pair<const char*, QColor> skins[] = {
        {"$00C0D0E0", QColor(0xE0, 0xD0, 0xC0)}, {"clWhite", Qt::white}, {"nonsense", QColor(226, 226, 240)}};
    for (const auto& [skin, color] : skins) {
        UserSettingsFile()->WriteString("Skin Settings", "DefaultBackgroundColor", skin);
        window.reset();
        TOVMainWindow& w = Window();
        EXPECT_EQ(w.palette().color(QPalette::Window), color) << skin;
        EXPECT_EQ(w.palette().color(QPalette::Highlight), QColor(36, 67, 130)) << skin;
        EXPECT_EQ(w.MainToolBar()->palette().color(QPalette::Window), color) << skin;
        EXPECT_EQ(w.menuBar()->palette().color(QPalette::Window), QColor(Qt::white)) << skin;
        EXPECT_EQ(w.menuBar()->palette().color(QPalette::Highlight), color) << skin;
        EXPECT_EQ(w.Help().AboutForm()->palette().color(QPalette::Window), color) << skin;
        // Every menu of the program, context menus too, in the menu bar's colours.
        QMenu popup;
        popup.ensurePolished(); // as when it opens
        EXPECT_EQ(popup.palette().color(QPalette::Window), QColor(Qt::white)) << skin;
        EXPECT_EQ(popup.palette().color(QPalette::Highlight), color) << skin;
    }
}
