#pragma once
// The windows of starting the program: the splash window with its status
// line, and the tip of the day.

#include <QDialog>
#include <QStringList>
#include <QWidget>

class TGenericDataSet;
class TProgramState;
class TdynamicFrame;

// A 300 x 200 frameless window centred on the screen showing splash.png of
// the images folder "system" and a status line.
class TSplash : public QWidget {
    Q_OBJECT
public:
    TSplash();
    ~TSplash() override;
    void SetStatus(const QString& text);
    QString Status() const { return FStatus; }
    bool HasPicture() const { return !FPicture.isNull(); }

signals:
    void statusChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
    QString FStatus;
};

// The splash window of this run; SetSplashStatus shows UI_LABELS/key on it
// and is harmless without one.
void CreateSplash();
void FreeSplash();
void SetSplashStatus(const QString& key);

// The tips and which one shows; the window below shows them.
class TTipOfTheDay {
public:
    // tipoftheday_pro_<language>.txt of the configuration folder, one tip a line.
    void LoadTips();
    void SetTips(const QStringList& tips) { FTips = tips; }
    void SetCurrent(int index) { FCurrentTip = index; }
    int Current() const { return FCurrentTip; }
    QString NextTip();
    QString PreviousTip();
    QString TipText() const;

private:
    QStringList FTips;
    int FCurrentTip = -1;
};

// Whether the tip window opens at start: Settings/ShowTipOfTheDay is "1"
// (the default when the key is absent). The settings dialog edits the same
// key (SYS_SHOWTIPOFTHEDAY).
bool ShowTipOfTheDayAtStartWanted();

// The tip of the day: the form TIPOFTHEDAY (the tip text, "show tips at
// start-up", previous, next and close), not resizable. It opens on the tip
// after Settings/LastTip.
class TTipOfTheDayForm : public QDialog {
    Q_OBJECT
public:
    // `system` gets SYS_SHOWTIPOFTHEDAY when the window is closed by its
    // button.
    // The system settings of `state` (SYS_SHOWTIPOFTHEDAY) and its colour
    // scheme.
    TTipOfTheDayForm(TProgramState& state, QWidget* parent = nullptr);
    ~TTipOfTheDayForm() override;
    TTipOfTheDay& Tips() { return FTips; }
    TdynamicFrame* Frame() const { return FFrame; }
    // NEXT_TIP, PREVIOUS_TIP and CLOSE_FORM, the form's buttons.
    void Next();
    void Previous();
    // Stores the check box and the tip shown, and closes with OK. Closing
    // with the window's close box stores nothing.
    void CloseForm();

private:
    void showTip(const QString& text);
    TGenericDataSet* FSystem;
    TTipOfTheDay FTips;
    TdynamicFrame* FFrame = nullptr;
    TGenericDataSet* FFormData = nullptr;
};
