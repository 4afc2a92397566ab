#pragma once
// The windows of starting the program: the splash window with its status
// line, and the tip of the day.

#include <QDialog>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class TGenericDataSet;

// A 300 x 200 frameless window centred on the screen showing splash.png of
// the images folder "system" and a status line.
class TSplash : public QWidget {
    Q_OBJECT
public:
    TSplash();
    ~TSplash() override;
    void SetStatus(const QString& text);
    bool HasPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QString status_;
};

// The splash window of this run (nullptr when none); SetSplashStatus shows
// UI_LABELS/key on it and is harmless without one.
TSplash* Splash();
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
// (the default when the key is absent).
bool ShowTipOfTheDayAtStartWanted();

class TTipOfTheDayForm : public QDialog {
    Q_OBJECT
public:
    // Opens on the tip after Settings/LastTip. `system` gets
    // SYS_SHOWTIPOFTHEDAY when the window is closed by its button.
    TTipOfTheDayForm(TGenericDataSet* system, QWidget* parent = nullptr);
    TTipOfTheDay& Tips() { return tips_; }
    void Next();
    void Previous();
    // The close button: stores the check box and the tip shown.
    void CloseForm();
    QString ShownText() const;

private:
    TGenericDataSet* system_;
    TTipOfTheDay tips_;
    QLabel* text_ = nullptr;
    QCheckBox* showNextTime_ = nullptr;
};

// Shows the tip window (not modal) when the settings want it.
void ShowTipOfTheDayAtStart(TGenericDataSet* system, QWidget* parent);
