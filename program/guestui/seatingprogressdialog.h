#pragma once
// The seating progress dialog: the small window the seating engine shows
// while it runs (event/seatingprogress.h), with the current pass, a progress
// bar over the trials, the elapsed and the estimated remaining time, and two
// buttons: Stop (finish with the best seating found so far) and Abort (finish
// without changing the seating). At most one exists; the seating driver
// closes it at the end of a run and it frees itself on closing.
//
// It does not block the engine (it is shown, not executed), but while it is
// up it is modal to the whole application: the engine processes events
// between trials, and only Stop and Abort may act then. The user cannot
// close it while the engine runs.

#include "event/seatingprogress.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TProgramState;

class TFormProgressDialog : public QWidget, public ISeatingProgress {
    Q_OBJECT
public:
    // Coloured as the colour scheme of `state` says (nullptr: the default).
    explicit TFormProgressDialog(TProgramState* state, QWidget* parent = nullptr);
    ~TFormProgressDialog() override;

    // Progress bar range and position; the range is set only when it changes.
    int EMinValue() const;
    void SetEMinValue(int value) override;
    int EMaxValue() const;
    void SetEMaxValue(int value) override;
    int EPosition() const;
    void SetEPosition(int value) override;
    // The message label's text (repainted at once).
    QString EMessageText() const;
    void SetEMessageText(const QString& text) override;

    // A pass starts: the clock restarts and both flags are cleared.
    void StartTime() override;
    // Elapsed and remaining time labels from the clock and the position.
    void UpdateTime() override;

    bool Stopped() const override { return FStopped; }
    bool Aborted() const override { return FAborted; }
    bool IsShown() const override { return isVisible(); }
    void StopButtonClick();
    void AbortButtonClick();

    // The seating driver's close (the only one accepted while it runs).
    void CloseByDriver();

    QLabel* MessageLabel = nullptr;
    QLabel* ElapsedTimeLabel = nullptr;
    QLabel* RemainTimeLabel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* StopButton = nullptr;
    QPushButton* AbortButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;   // FormShow
    void closeEvent(QCloseEvent* event) override; // FormClose

private:
    void FormCreate(TProgramState* state);
    void FormShow();

    qint64 FStartTime = 0;
    bool FStopped = false;
    bool FAborted = false;
    bool FDriverClose = false;
};

// The one instance, nullptr while none exists.
TFormProgressDialog* FormProgressDialog();
// Creates the dialog when none exists (only when a widget application runs)
// and shows it, coloured as `state` says; the instance or nullptr.
TFormProgressDialog* ShowProgressDialog(TProgramState* state);
// Closes (and so frees) the dialog when one exists.
void CloseProgressDialog();

// Makes the dialog the window the seating engine shows its runs in, over
// the program state `state` answers when a run starts.
void InstallSeatingProgressDialog(std::function<TProgramState*()> state);
