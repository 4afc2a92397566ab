// The system settings of the main window: read from and written back to the
// user's settings file, the seat width they set, and what the settings
// dialog changes and applies.

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/seating.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "foundation/versioninfo.h"
#include "rooms/guest.h"
#include "rooms/scores.h"
#include "shell/configform.h"
#include "shell/eventdocument.h"
#include "shell/mainwindow.h"

#include <QTimer>

// Accepts "75cm", "75 CM" and "75" alike as 75. Text that is no whole number, such as "7.5cm" or
// an empty value, counts as 60. The result is held to 50 to 150, so "20cm" gives 50 and callers
// can divide by it.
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

void TOVMainWindow::LoadSystemSettings()
{
    // Set before the user's file is read, so that a language stored there can replace it.
    const QString system = SystemLanguageCode();
    if (!system.isEmpty())
        systemData_->SetField(QStringLiteral("LANGUAGE"), system.toUpper());
    if (TUTF8IniFile* user = UserSettingsFile()) {
        systemData_->LoadMappedEntries(user, QStringLiteral("Settings"));
        systemData_->LoadMappedEntries(user, QStringLiteral("RoomPrinting"));
        systemData_->LoadMappedEntries(user, QStringLiteral("ViewSettings"));
    }
    const int width = ParseSeatWidth(systemData_->GetField(QStringLiteral("SYS_SEATWIDTH"), QStringLiteral("60cm")));
    // A width of 60 gives the factor 1.0, 120 gives 0.5 and 50 gives 1.2: wider seats mean a
    // smaller scale.
    seatScaleFactor_ = 60.0 / width;
    // The checked width goes back into the settings, so that the text and the factor agree.
    systemData_->SetField(QStringLiteral("SYS_SEATWIDTH"), QString::number(width) + QStringLiteral("cm"));
    systemData_->SetField(QStringLiteral("PROGVERSION"), TVerInfo().FileVersion());
    // The distance settings shape the link scores and the seating engine.
    LoadSeatDistanceDeltas(systemData_);
    // Like the call before it, this is handed systemData_ and so has to come after the user's
    // entries are loaded.
    LoadSeatingDistanceThresholds(systemData_);
}

// Writes the same three sections that LoadSystemSettings reads; a section added to only one of
// them would not survive a restart.
void TOVMainWindow::SaveSystemSettings()
{
    if (TUTF8IniFile* user = UserSettingsFile()) {
        systemData_->SaveMappedEntries(user, QStringLiteral("Settings"));
        systemData_->SaveMappedEntries(user, QStringLiteral("RoomPrinting"));
        systemData_->SaveMappedEntries(user, QStringLiteral("ViewSettings"));
        user->UpdateFile();
    }
}

void TOVMainWindow::SystemSettingsChanged(const QString& field, const QString&, QString& newValue)
{
    if (field.compare(QLatin1String("SYS_INCLUDETITLE2INNAME"), Qt::CaseInsensitive) == 0) {
        UpdateGuestNames();
    } else if (field.compare(QLatin1String("SYS_SEATWIDTH"), Qt::CaseInsensitive) == 0) {
        const int width = ParseSeatWidth(newValue);
        seatScaleFactor_ = 60.0 / width;
        // newValue is also the way back to the caller: an entry of "20cm" returns as "50cm",
        // matching the factor just set.
        newValue = QString::number(width) + QStringLiteral("cm");
        systemData_->SetFieldInternal(field, newValue);
    }
}

void TOVMainWindow::SystemSettingsApplied()
{
    // Room windows pick up changed colours.
    SetViewMode(roomViewMode_);
    SharedPenGridDot.setColor(
        QColor::fromRgba(ParseGridColor(systemData_->GetField(QStringLiteral("SYS_COLOR_GRID")))));
    document_->RestartAutoSaveTimer();
    const QString language = systemData_->GetField(QStringLiteral("LANGUAGE"));
    // Compared without regard to case, so "de" and "DE" do not cause a needless rebuild.
    if (!language.isEmpty() && language.compare(CurrentLanguageCode(), Qt::CaseInsensitive) != 0) {
        // Not while the dialog's own button is still being handled: the
        // switch rebuilds the dialog's form.
        QTimer::singleShot(0, this, [this, language] {
            // This runs after the function has returned, hence the copy of language. With this
            // window as the timer's context, the call is dropped if the window goes first.
            SwitchLanguage(language);
            // Stores the code now in effect, not the one asked for, before ApplyLanguage refreshes
            // the texts.
            systemData_->SetField(QStringLiteral("LANGUAGE"), CurrentLanguageCode());
            ApplyLanguage();
        });
    }
}

void TOVMainWindow::UpdateGuestNames()
{
    TEventDataset* event = state_->EventData();
    if (!event)
        return;
    // The names are renewed before the notice goes out, so that listeners reading them find the
    // new ones.
    event->GuestList()->UpdateGuestNames();
    notices_->AnnounceList(TGuestNotifier::lnGuestListChanged);
}

TConfigForm* TOVMainWindow::ConfigForm(bool create)
{
    // The dialog is made once and then reused; with create false the result is null until then.
    // Its hooks hold this window's pointer, so it must not outlive the window.
    if (!configForm_ && create) {
        TSettingsDialogHooks hooks;
        hooks.changed = [this](const QString& field, const QString& oldValue, QString& newValue) {
            SystemSettingsChanged(field, oldValue, newValue);
        };
        hooks.applied = [this] { SystemSettingsApplied(); };
        hooks.updateGuestNames = [this] { UpdateGuestNames(); };
        configForm_ = new TConfigForm(this, state_->SystemData(), std::move(hooks));
    }
    return configForm_;
}
