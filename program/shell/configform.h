#pragma once
// The settings dialog: the form CONFIG bound to the system settings, with
// the checks the form cannot express (the auto-save folder) and the side
// effects of a change (grid colour, seat width, guest names). Made once, on
// first use, and kept; every opening edits a fresh copy of the settings,
// which goes back only with OK.
//
// The about box: the form ABOUT showing the program's name and version.

#include <QDialog>
#include <QHash>

#include <functional>

class QAction;
class TGenericDataSet;
class TProgramState;
class TdynamicFrame;

// The grid colour setting as an ARGB value: a number, hexadecimal after a
// leading "#" or "$"; 0x040000FF (faint blue) when empty or not a number.
unsigned ParseGridColor(const QString& value);

// What follows from the settings dialog (each may be empty).
struct TSettingsDialogHooks {
    // A setting really changed while the dialog is open (as the settings'
    // change handler passes it on).
    std::function<void(const QString& field, const QString& oldValue, QString& newValue)> changed;
    // OK stored the settings.
    std::function<void()> applied;
    // The form's button that builds the guests' names anew.
    std::function<void()> updateGuestNames;
};

class TConfigForm : public QDialog {
    Q_OBJECT
public:
    // Edits `settings` (the system settings, kept by the caller) as a
    // dialog of `window`, on which it opens centred.
    TConfigForm(TProgramState& state, QWidget* window, TGenericDataSet* settings, TSettingsDialogHooks hooks);
    ~TConfigForm() override;

    // Binds a fresh copy of the settings and hooks the settings' change
    // notification (Closed unhooks it); ShowModal does both around exec().
    void Open();
    void Closed();
    int ShowModal();
    // Reloads the form in the current language.
    void UpdateFormUIL();

    TdynamicFrame* Frame() const { return frame_; }
    QAction* CLOSE_OK = nullptr;
    QAction* CLOSE_CANCEL = nullptr;
    QAction* GUESTNAMES_UPDATE = nullptr;

private:
    void build();
    void closeOk();
    void applied();
    void focusPath();

    QWidget* window_;
    TGenericDataSet* settings_;
    TSettingsDialogHooks hooks_;
    TdynamicFrame* frame_ = nullptr;
    // The settings as they were when shown: a change is only passed on when
    // a value really differs from them.
    QHash<QString, QString> shownValues_;
    bool hooked_ = false;
};

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    // Coloured as the colour scheme of `state` says; its form reads `state`.
    explicit TFormAbout(TProgramState& state, QWidget* parent = nullptr);
    ~TFormAbout() override;
    void UpdateFormUIL();
    void UpdateFormColors(int color);
    TdynamicFrame* Frame() const { return frame_; }
    TGenericDataSet* FormData() const { return data_; }

private:
    void build();
    TdynamicFrame* frame_ = nullptr;
    TGenericDataSet* data_ = nullptr;
};
