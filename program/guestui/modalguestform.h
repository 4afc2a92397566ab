#pragma once
// The modal guest form: one guest's data in the form "GUESTDATA", editable,
// in a dialog of its own. Apply stores the edits and closes the dialog with
// OK, revert closes it with Cancel; either way it shows no guest afterwards.
// Made on first use and kept by the window that shows it (ShowModalGuestForm).

#include <QDialog>

class TGuestFormWindow;
class TOV_Guest;
class TProgramState;

class TModalGuestForm1 : public QDialog {
    Q_OBJECT
public:
    // `state`: the program's state whose guests the form edits.
    explicit TModalGuestForm1(TProgramState* state, QWidget* parent = nullptr);
    ~TModalGuestForm1() override;

    // Shows `guest` editable. False when there is no guest.
    bool SetGuest(TOV_Guest* guest);
    TGuestFormWindow* Form() const { return form_; }
    // Caption and form again in the current language.
    void UpdateFormUIL();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fit();
    void finish(int result);

    TGuestFormWindow* form_ = nullptr;
    bool finishing_ = false;
};

// The modal guest form `owner` keeps (made on its first use), or nullptr
// before that.
TModalGuestForm1* ModalGuestForm(const QWidget* owner);
// Edits `guest` in the modal guest form of `parent` (the window that shows
// it; none: a form of its own) through the prompt service; true when the
// user applied. The form reads the program's state `state`.
bool ShowModalGuestForm(TProgramState* state, TOV_Guest* guest, QWidget* parent = nullptr);
