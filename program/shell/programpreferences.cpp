// The system settings, the language and the colours of the main window and
// of every window it shows.

#include "shell/programpreferences.h"

#include "controls/colorpickcombo.h"
#include "controls/dockform.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/seating.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "foundation/versioninfo.h"
#include "platform/colour.h"
#include "rooms/guest.h"
#include "rooms/scores.h"
#include "roomview/roomwindow.h"
#include "shell/colormaps.h"
#include "shell/configform.h"
#include "shell/eventdocument.h"
#include "shell/programhelp.h"
#include "shell/windowfactory.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>

// Examples: " 80 CM" gives 80, "200" is cut to 150 and "-5" is raised to 50. "60.5cm" is not a
// whole number and so gives 60. The result is never zero, which the divisions by it rely on.
int ParseSeatWidth(const QString& value)
{
    QString text = value.trimmed();
    if (text.endsWith(QLatin1String("cm"), Qt::CaseInsensitive))
        text.chop(2);
    bool ok = false;
    int width = text.trimmed().toInt(&ok);
    if (!ok)
        width = 60;
    return std::clamp(width, 50, 150);
}

TProgramPreferences::TProgramPreferences(TProgramState& state, TEventNotices& notices, TProgramHelp& help,
                                         IShellWindows& shell, IPreferenceTargets& targets)
    : state_(state), notices_(notices), help_(help), shell_(shell), targets_(targets)
{
}

// The dialog's hooks call back into this object, so the dialog must not outlive it.
TProgramPreferences::~TProgramPreferences() { delete configForm_; }

// ---- Settings ------------------------------------------------------------------------------

void TProgramPreferences::LoadSystemSettings()
{
    TGenericDataSet* systemData = state_.SystemData();
    const QString system = SystemLanguageCode();
    // The system's language is only a starting value: it is set before the user's file is read, so
    // a language stored there replaces it.
    if (!system.isEmpty())
        systemData->SetField(QStringLiteral("LANGUAGE"), system.toUpper());
    if (TUTF8IniFile* user = UserSettingsFile()) {
        systemData->LoadMappedEntries(user, QStringLiteral("Settings"));
        systemData->LoadMappedEntries(user, QStringLiteral("RoomPrinting"));
        systemData->LoadMappedEntries(user, QStringLiteral("ViewSettings"));
    }
    const int width = ParseSeatWidth(systemData->GetField(QStringLiteral("SYS_SEATWIDTH"), QStringLiteral("60cm")));
    // The factor is relative to the 60 cm default: 60 gives 1.0, 120 gives 0.5, and the limits 50
    // and 150 give 1.2 and 0.4.
    seatScaleFactor_ = 60.0 / width;
    // The cleaned value goes back into the settings, so field and factor agree even when the file
    // held "200" or a word.
    systemData->SetField(QStringLiteral("SYS_SEATWIDTH"), QString::number(width) + QStringLiteral("cm"));
    // Set after the user's entries are loaded, so the field ends up with the running program's
    // version whatever the file holds.
    systemData->SetField(QStringLiteral("PROGVERSION"), TVerInfo().FileVersion());
    // The distance settings shape the link scores and the seating engine.
    LoadSeatDistanceDeltas(systemData);
    LoadSeatingDistanceThresholds(systemData);
}

void TProgramPreferences::SaveSystemSettings()
{
    TGenericDataSet* systemData = state_.SystemData();
    // Saves the same three sections that LoadSystemSettings() reads; a section added to one needs
    // adding to the other. Without a settings file nothing is saved.
    if (TUTF8IniFile* user = UserSettingsFile()) {
        systemData->SaveMappedEntries(user, QStringLiteral("Settings"));
        systemData->SaveMappedEntries(user, QStringLiteral("RoomPrinting"));
        systemData->SaveMappedEntries(user, QStringLiteral("ViewSettings"));
        user->UpdateFile();
    }
}

// `newValue` is both input and output: a width typed as "200" returns to the caller as "150cm" and
// sets the factor to 0.4. Field names are compared without regard to case, and other fields pass
// through untouched.
void TProgramPreferences::SystemSettingsChanged(const QString& field, const QString&, QString& newValue)
{
    if (field.compare(QLatin1String("SYS_INCLUDETITLE2INNAME"), Qt::CaseInsensitive) == 0) {
        UpdateGuestNames();
    } else if (field.compare(QLatin1String("SYS_SEATWIDTH"), Qt::CaseInsensitive) == 0) {
        const int width = ParseSeatWidth(newValue);
        seatScaleFactor_ = 60.0 / width;
        newValue = QString::number(width) + QStringLiteral("cm");
        // The normalised text is also stored directly, so the system data matches the factor
        // computed from it.
        state_.SystemData()->SetFieldInternal(field, newValue);
    }
}

void TProgramPreferences::SystemSettingsApplied()
{
    TGenericDataSet* systemData = state_.SystemData();
    // Room windows pick up changed colours.
    shell_.SetViewMode(shell_.RoomViewMode());
    // The grid pen is shared, so changing its colour here reaches whatever draws with it from then
    // on.
    SharedPenGridDot.setColor(QColor::fromRgba(ParseGridColor(systemData->GetField(QStringLiteral("SYS_COLOR_GRID")))));
    shell_.Document().RestartAutoSaveTimer();
    const QString language = systemData->GetField(QStringLiteral("LANGUAGE"));
    // Case is ignored because the setting may be in capitals, as LoadSystemSettings() stores the
    // system's code; "DE" against "de" is no switch. An empty setting leaves the language alone.
    if (!language.isEmpty() && language.compare(CurrentLanguageCode(), Qt::CaseInsensitive) != 0) {
        // Not while the dialog's own button is still being handled: the
        // switch rebuilds the dialog's form.
        QTimer::singleShot(0, shell_.Frame(), [this, language] { switchLanguage(language); });
    }
}

void TProgramPreferences::UpdateGuestNames()
{
    TEventDataset* event = state_.EventData();
    // Without an event there are no names to rebuild and nothing to announce.
    if (!event)
        return;
    event->GuestList()->UpdateGuestNames();
    // Announced after the names are rebuilt, so that listeners read the new ones.
    notices_.AnnounceList(TGuestNotifier::lnGuestListChanged);
}

TConfigForm* TProgramPreferences::ConfigForm(bool create)
{
    if (!configForm_ && create) {
        // The hooks route the dialog's changes back here: `changed` while values are edited,
        // `applied` once they are written. They are set before the dialog is made because its
        // constructor takes them over.
        TSettingsDialogHooks hooks;
        hooks.changed = [this](const QString& field, const QString& oldValue, QString& newValue) {
            SystemSettingsChanged(field, oldValue, newValue);
        };
        hooks.applied = [this] { SystemSettingsApplied(); };
        hooks.updateGuestNames = [this] { UpdateGuestNames(); };
        configForm_ = new TConfigForm(state_, shell_.Frame(), state_.SystemData(), std::move(hooks));
    }
    return configForm_;
}

// ---- Language ------------------------------------------------------------------------------

void TProgramPreferences::ApplyLanguage()
{
    // The picker's texts are shared by its users, so they are renewed before the windows rebuild
    // their forms.
    InitColorPickerCaptions();
    targets_.TranslateFrame();
    // The tool windows and the pages the modules open themselves (report
    // previews, further room windows); room windows are table views.
    targets_.ForEachWindow([](TDockableForm* form) { form->UpdateFormUIL(); },
                           [](TTableView* view) { view->UpdateFormUIL(); });
    // Settings dialog and about box are handled apart from the walk over the windows, and only if
    // they have been made.
    if (configForm_)
        configForm_->UpdateFormUIL();
    help_.ApplyLanguage();
}

void TProgramPreferences::switchLanguage(const QString& language)
{
    SwitchLanguage(language);
    // The code is read back after the switch instead of storing the argument, so the setting
    // records the language really in force. It reaches the user's file only with
    // SaveSystemSettings().
    state_.SystemData()->SetField(QStringLiteral("LANGUAGE"), CurrentLanguageCode());
    ApplyLanguage();
}

void TProgramPreferences::LanguageChangeExecute(TUILAction* action)
{
    // The action carries its language code itself, so one handler serves all the language
    // commands.
    if (action)
        switchLanguage(action->fUIL);
}

void TProgramPreferences::LanguageChangeUpdate(TUILAction* action)
{
    if (!action)
        return;
    // A check mark shows only on a checkable action, so this comes before the state is set.
    action->setCheckable(true);
    // Comparing with the current code on each update makes the mark move from the old language's
    // command to the new one's.
    action->setChecked(action->fUIL.compare(CurrentLanguageCode(), Qt::CaseInsensitive) == 0);
}

void TProgramPreferences::InitColorPickerCaptions()
{
    // A reference, so the assignments below change the shared texts themselves. The last argument
    // of each lookup is the text used when the language files have no entry.
    TColorPickerTexts& t = ColorPickerTexts();
    const QString captions = QStringLiteral("ACTION_CAPTIONS");
    const QString hints = QStringLiteral("ACTION_HINTS");
    t.otherCaption = LocalizedText(captions, QStringLiteral("COLORPICKER_OTHERCOLORS"),
                                   QStringLiteral("&Other colors..."));
    t.noneCaption = LocalizedText(captions, QStringLiteral("COLORPICKER_TRANSPARENT"), QStringLiteral("None"));
    t.noneHint = LocalizedText(hints, QStringLiteral("COLORPICKER_TRANSPARENT"), QString());
    t.otherHint = LocalizedText(hints, QStringLiteral("COLORPICKER_OTHERCOLORS"),
                                QStringLiteral("Open standard Windows Color Dialogue"));
    t.customHint = LocalizedText(hints, QStringLiteral("COLORPICKER_CUSTOMCOLOR"),
                                 QStringLiteral("Custom Color, from standard Windows Color Dialogue"));
}

// ---- Colours -------------------------------------------------------------------------------

void TProgramPreferences::UpdateFormColors()
{
    // The frame, the menus and the about box all start from the same skin colour in the program
    // state, so that must be set before this is called.
    targets_.ColourFrame(ov::ColorToQColor(state_.ColorMapColor()));
    applyMenuColors();
    help_.ApplyColors(state_.ColorMapColor());
}

void TProgramPreferences::ApplyColors()
{
    // The frame and menus take the new colours first, then the windows inside. Calling
    // UpdateFormColors() alone leaves those windows as they are.
    UpdateFormColors();
    targets_.ForEachWindow([](TDockableForm* form) { form->UpdateFormColors(); },
                           [](TTableView* view) { view->UpdateFormColors(); });
    help_.ApplyColors(state_.ColorMapColor());
}

void TProgramPreferences::applyMenuColors()
{
    // Every menu of the program (menu bar, its menus, context menus) in the
    // menu bar's colour map: white, the selected entry in the skin colour.
    const TColorMap map = MenubarColorMap(ov::ColorToQColor(state_.ColorMapColor()), QApplication::palette());
    // Starts from the application's palette so that roles not set below, such as the text colour,
    // keep their usual values.
    QPalette pal = QApplication::palette();
    // The same colour goes into three roles, because widget styles differ in which one they paint
    // a menu's background with.
    pal.setColor(QPalette::Window, map.menuColor);
    pal.setColor(QPalette::Base, map.menuColor);
    pal.setColor(QPalette::Button, map.menuColor);
    pal.setColor(QPalette::Highlight, map.selectedColor);
    pal.setColor(QPalette::HighlightedText, map.selectedFontColor);
    // A palette set for a class name reaches menus created later too, so context menus need no
    // colouring of their own.
    QApplication::setPalette(pal, "QMenu");
    QApplication::setPalette(pal, "QMenuBar");
    // The menu bar also gets the palette directly, as one set on a widget takes precedence over
    // the one for its class.
    shell_.Frame()->menuBar()->setPalette(pal);
}
