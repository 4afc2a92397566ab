/*
 * Gives the seating engine its progress window and carries the user's Stop and Abort back to it.
 * InstallSeatingProgressDialog registers three callbacks, to show, to look up and to close the
 * dialog, and these share the one pointer Instance. The buttons only set flags, which StartTime
 * and each showing clear again and the engine reads through ISeatingProgress. During a run the
 * close event is refused unless CloseByDriver has set its own flag first. An accepted close clears
 * Instance and leaves the deletion to Qt.
 */
#include "guestui/seatingprogressdialog.h"

#include "event/eventdata_ticks.h"
#include "event/seating.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "platform/colour.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// Turns null by itself once the widget is deleted, so a dialog that is gone reads as none.
QPointer<TFormProgressDialog> Instance;

QString UiText(const char* key, const char* def)
{
    // A text holds a line break as the two characters backslash and n; here they become a real
    // one.
    return LocalizedText(QStringLiteral("UI_LABELS"), QString::fromLatin1(key), QString::fromLatin1(def))
        .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

} // namespace

TFormProgressDialog::TFormProgressDialog(TProgramState* state, QWidget* parent) : QWidget(parent, Qt::Tool)
{
    // An accepted close ends the object's life, so the dialog must be created on the heap and a
    // plain pointer to it goes stale after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Shown, not executed: the engine keeps running, but while the dialog is
    // up nothing else of the program takes input.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(267, 138);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    MessageLabel = new QLabel(this);
    MessageLabel->setGeometry(8, 8, 249, 41);
    MessageLabel->setWordWrap(true);
    MessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ElapsedTimeLabel = new QLabel(this);
    ElapsedTimeLabel->setGeometry(8, 57, 73, 13);
    RemainTimeLabel = new QLabel(this);
    RemainTimeLabel->setGeometry(139, 57, 87, 13);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(8, 80, 249, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    StopButton = new QPushButton(this);
    StopButton->setGeometry(24, 104, 97, 25);
    AbortButton = new QPushButton(this);
    AbortButton->setGeometry(144, 104, 97, 25);
    connect(StopButton, &QPushButton::clicked, this, [this] { StopButtonClick(); });
    connect(AbortButton, &QPushButton::clicked, this, [this] { AbortButtonClick(); });
    FormCreate(state);
}

TFormProgressDialog::~TFormProgressDialog()
{
    // Covers a deletion that did not go through closeEvent; the comparison leaves a dialog made in
    // the meantime registered.
    if (Instance == this)
        Instance.clear();
}

void TFormProgressDialog::FormCreate(TProgramState* state)
{
    if (state) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ov::ColorToQColor(state->ColorMapColor()));
        setPalette(pal);
        setAutoFillBackground(true);
    }
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("PLACEMENT_PROGRESS"),
                                 QStringLiteral("Placement")));
}

void TFormProgressDialog::FormShow()
{
    // A showing starts with no request pending and with its texts looked up anew.
    FStopped = false;
    FAborted = false;
    SetEMessageText(UiText("PLACEMENT_IN_PROGRESS_PASS1", "PLACEMENT_IN_PROGRESS"));
    AbortButton->setText(UiText("PLACEMENT_ABORTBUTTON", "Abort"));
    StopButton->setText(UiText("PLACEMENT_STOPBUTTON", "Stop"));
}

void TFormProgressDialog::showEvent(QShowEvent* event)
{
    FormShow();
    QWidget::showEvent(event);
}

void TFormProgressDialog::closeEvent(QCloseEvent* event)
{
    // The engine reads the flags after each trial and closes the dialog at
    // the end of the run; a user close in between would free it under the
    // engine and lift the application-wide block.
    if (SeatingEngineRunning() && !FDriverClose) {
        event->ignore();
        return;
    }
    // Qt deletes the widget some time after the accepted close, not within it. Until then the
    // pointer would still be set, and ShowProgressDialog would bring back a window about to
    // vanish.
    if (Instance == this)
        Instance.clear();
    event->accept();
}

int TFormProgressDialog::EMinValue() const { return ProgressBar1->minimum(); }

void TFormProgressDialog::SetEMinValue(int value)
{
    if (value != ProgressBar1->minimum())
        ProgressBar1->setMinimum(value);
}

int TFormProgressDialog::EMaxValue() const { return ProgressBar1->maximum(); }

void TFormProgressDialog::SetEMaxValue(int value)
{
    if (value != ProgressBar1->maximum())
        ProgressBar1->setMaximum(value);
}

int TFormProgressDialog::EPosition() const { return ProgressBar1->value(); }

void TFormProgressDialog::SetEPosition(int value) { ProgressBar1->setValue(value); }

QString TFormProgressDialog::EMessageText() const { return MessageLabel->text(); }

void TFormProgressDialog::SetEMessageText(const QString& text)
{
    MessageLabel->setText(text);
    // Painted directly, as an ordinary update would wait until events are processed again.
    MessageLabel->repaint();
}

void TFormProgressDialog::StartTime()
{
    FStartTime = EventTickCount();
    FStopped = false;
    FAborted = false;
}

void TFormProgressDialog::UpdateTime()
{
    // Ticks count as milliseconds; the labels divide by 1000 and drop the fraction.
    const qint64 elapsed = EventTickCount() - FStartTime;
    ElapsedTimeLabel->setText(
        LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("PLACEMENT_ELAPSEDTIME_MASK"),
                         QStringLiteral("Elapsed Time: %d s"), {static_cast<int>(elapsed / 1000)}));
    const qint64 p = ProgressBar1->value();
    // Before the first step there is no rate to go by, and the division below would be by zero.
    if (p < 1) {
        RemainTimeLabel->clear();
        return;
    }
    // Time per step so far times the steps left: 5000 ms at position 20 of 100 give 250 ms a step
    // and 80 * 250 = 20000 ms, shown as 20 s.
    const qint64 remaining = (ProgressBar1->maximum() - p) * (elapsed / p);
    RemainTimeLabel->setText(LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("PLACEMENT_REMAINTIME_MASK"),
                                              QStringLiteral("Remaining Time: %d s"),
                                              {static_cast<int>(remaining / 1000)}));
}

// Leaves the window open; the run ends when the engine next reads the flag.
void TFormProgressDialog::StopButtonClick() { FStopped = true; }

void TFormProgressDialog::AbortButtonClick() { FAborted = true; }

void TFormProgressDialog::CloseByDriver()
{
    // Set before close(), which delivers the close event at once; closeEvent would otherwise
    // refuse it during a run.
    FDriverClose = true;
    close();
}

TFormProgressDialog* FormProgressDialog() { return Instance.data(); }

TFormProgressDialog* ShowProgressDialog(TProgramState* state)
{
    // A dialog that exists is shown again as it is; `state` then has no effect on its colour.
    if (!Instance) {
        // Widgets need a widget application; without one the engine runs
        // without a dialog.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nullptr;
        Instance = new TFormProgressDialog(state);
        // Centred over the active window, else over the primary screen, else over an assumed area
        // of 800 by 600.
        QWidget* anchor = QApplication::activeWindow();
        const QRect area = anchor
            ? anchor->frameGeometry()
            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600));
        Instance->move(area.center() - QPoint(Instance->width() / 2, Instance->height() / 2));
    }
    Instance->show();
    return Instance.data();
}

void CloseProgressDialog()
{
    if (TFormProgressDialog* dlg = Instance.data())
        dlg->CloseByDriver();
}

void InstallSeatingProgressDialog(std::function<TProgramState*()> state)
{
    SetSeatingProgressWindow({[state = std::move(state)]() -> ISeatingProgress* { return ShowProgressDialog(state()); },
                              []() -> ISeatingProgress* { return FormProgressDialog(); }, CloseProgressDialog});
}
