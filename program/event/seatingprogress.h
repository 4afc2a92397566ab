#pragma once
// The seating progress dialog: the small window the seating engine shows
// while it runs, with the current pass, a progress bar over the trials, the
// elapsed and the estimated remaining time, and two buttons: Stop (finish
// with the best seating found so far) and Abort (finish without changing the
// seating). At most one exists; the seating driver closes it at the end of a
// run and it frees itself on closing.
//
// It does not block the engine (it is shown, not executed), but while it is
// up it is modal to the whole application: the engine processes events
// between trials, and only Stop and Abort may act then. The user cannot
// close it while the engine runs.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TFormProgressDialog : public QWidget {
    Q_OBJECT
public:
    explicit TFormProgressDialog(QWidget* parent = nullptr);
    ~TFormProgressDialog() override;

    // Progress bar range and position; the range is set only when it changes.
    int EMinValue() const;
    void SetEMinValue(int value);
    int EMaxValue() const;
    void SetEMaxValue(int value);
    int EPosition() const;
    void SetEPosition(int value);
    // The message label's text (repainted at once).
    QString EMessageText() const;
    void SetEMessageText(const QString& text);

    // A pass starts: the clock restarts and both flags are cleared.
    void StartTime();
    // Elapsed and remaining time labels from the clock and the position.
    void UpdateTime();

    bool Stopped() const { return FStopped; }
    bool Aborted() const { return FAborted; }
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
    void showEvent(QShowEvent* event) override;  // FormShow
    void closeEvent(QCloseEvent* event) override; // FormClose

private:
    void FormCreate();
    void FormShow();

    qint64 FStartTime = 0;
    bool FStopped = false;
    bool FAborted = false;
    bool FDriverClose = false;
};

// The one instance, nullptr while none exists.
TFormProgressDialog* FormProgressDialog();
// Creates the dialog when none exists (only when a widget application runs)
// and shows it; the instance or nullptr.
TFormProgressDialog* ShowProgressDialog();
// Closes (and so frees) the dialog when one exists.
void CloseProgressDialog();
