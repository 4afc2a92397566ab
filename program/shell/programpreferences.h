#pragma once
// The user's preferences of the main window: the system settings (read from
// and written back to the user's settings file, the seat width they set, the
// settings dialog and what it changes and applies), the language (the
// language commands and the walk over every window after a switch) and the
// colours (the skin colour's maps on every window and menu). It works on
// the program state, the main window's frame and the windows it shows, all
// of which it is handed.

#include <QString>

#include <functional>

class QColor;
class IShellWindows;
class TConfigForm;
class TDockableForm;
class TEventNotices;
class TProgramHelp;
class TProgramState;
class TTableView;
class TUILAction;

// The seat width setting in cm: "60cm" or a bare number ("150" is 150 cm),
// clamped to 50..150; a value that is no number gives 60, the default the
// settings dialog shows.
int ParseSeatWidth(const QString& value);

// What a switch of language or colours reaches beyond the preferences
// themselves: the main window answers for its own frame and for every
// window it shows.
class IPreferenceTargets {
public:
    virtual ~IPreferenceTargets() = default;
    // The frame's own texts anew: its commands, menus, tab rows, the roles'
    // names, the status line and the caption.
    virtual void TranslateFrame() = 0;
    // The frame, its tool bar and tab rows in the maps of the skin colour.
    virtual void ColourFrame(const QColor& skin) = 0;
    // Hands each window the frame shows besides itself to `dockable` or, a
    // room window, to `room`, once each.
    virtual void ForEachWindow(const std::function<void(TDockableForm*)>& dockable,
                               const std::function<void(TTableView*)>& room) const = 0;
};

class TProgramPreferences {
public:
    TProgramPreferences(TProgramState& state, TEventNotices& notices, TProgramHelp& help, IShellWindows& shell,
                        IPreferenceTargets& targets);
    ~TProgramPreferences();
    TProgramPreferences(const TProgramPreferences&) = delete;
    TProgramPreferences& operator=(const TProgramPreferences&) = delete;

    // ---- Settings ---------------------------------------------------------------
    // Re-reads the system settings' seat width and language.
    void LoadSystemSettings();
    void SaveSystemSettings();
    double SeatScaleFactor() const { return seatScaleFactor_; }
    // The settings dialog's hook, called for each setting that changes while
    // it is open: the seat width is normalised (stored as "<n>cm") and sets
    // the seat scale factor; the second-title flag rebuilds the guest names.
    void SystemSettingsChanged(const QString& field, const QString& oldValue, QString& newValue);
    // After the settings dialog wrote its values: grid colour, language and
    // auto-save timer follow them.
    void SystemSettingsApplied();
    // With an open event, every guest rebuilds its display name.
    void UpdateGuestNames();
    // The settings dialog, made on first use and kept (nullptr before that
    // when `create` is false).
    TConfigForm* ConfigForm(bool create = true);

    // ---- Language ---------------------------------------------------------------
    // Re-reads every text after a language switch.
    void ApplyLanguage();
    // The language commands (LANGUAGE_<code>): switch to their language,
    // checked while it is the current one.
    void LanguageChangeExecute(TUILAction* action);
    void LanguageChangeUpdate(TUILAction* action);
    // The colour picker's texts from the language files.
    void InitColorPickerCaptions();

    // ---- Colours ----------------------------------------------------------------
    // The frame, its tool bar and menu bar take the colours of the colour
    // maps, made from the skin colour.
    void UpdateFormColors();
    // Every window takes the colours of the colour scheme again.
    void ApplyColors();

private:
    void switchLanguage(const QString& language);
    // Menus, pop-ups and the menu bar in the colours of the menu bar's map.
    void applyMenuColors();

    TProgramState& state_;
    TEventNotices& notices_;
    TProgramHelp& help_;
    IShellWindows& shell_;
    IPreferenceTargets& targets_;
    double seatScaleFactor_ = 1.0;
    TConfigForm* configForm_ = nullptr;
};
