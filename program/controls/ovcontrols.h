#pragma once
// Small controls, each adding one behaviour to a Qt control: a combo box
// whose text stays black when disabled, tool and status bars in their own
// colour, a tab bar whose tabs are actions and a drop target for files from
// the desktop.

#include <QComboBox>
#include <QDateTime>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <functional>

class QAction;

class TFlatComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFlatComboBox(QWidget* parent = nullptr);
};

// A tool bar filled with its own colour (the window colour of its palette).
class TOVToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit TOVToolbar(QWidget* parent = nullptr);
};

// A button of a tool bar filled from the menu definitions: its action's
// button, with the action's menu dropping down beside it, in the bar's
// button style.
class TOVToolbutton : public QToolButton {
    Q_OBJECT
public:
    explicit TOVToolbutton(QToolBar* bar);
};

class TOVColoredStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TOVColoredStatusBar(QWidget* parent = nullptr);
};

// Tabs that carry an action: its caption is the tab's text and a disabled
// action keeps its tab from being chosen with the mouse. OnUpdateAction runs
// the action's update handler before a click is judged. The tabs are drawn
// in the program's colours: the current one in the main colour while its
// action is on, light grey when off; the others light grey while on, pale
// yellow when off.
class TActionTabControl : public QTabBar {
    Q_OBJECT
public:
    explicit TActionTabControl(QWidget* parent = nullptr);
    // The tab whose text is `tabid` gets `action`.
    void SetTabAction(const QString& tabid, QAction* action);
    QAction* TabAction(int index) const;
    // The tab whose action is named `name`; -1 when none.
    int TabOfAction(const QString& name) const;
    void UpdateTabs();
    std::function<void(QAction*)> OnUpdateAction;
    void SetColor(const QColor& color);
    QColor TabFill(int index) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QColor FColor = QColor(226, 226, 240);
};

struct TDropFilesInfo {
    QWidget* Control = nullptr;
    QDateTime Stamp;
    QPoint Point;
    QStringList Files;
};

// Files dropped on the target control from the desktop reach OnDropFiles,
// in drop order, with the point in the control's coordinates.
class TDropFilesTarget : public QObject {
    Q_OBJECT
public:
    explicit TDropFilesTarget(QObject* parent = nullptr);
    ~TDropFilesTarget() override;
    QWidget* TargetControl() const { return FTargetControl; }
    void SetTargetControl(QWidget* control);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    std::function<void(TDropFilesTarget* sender, const TDropFilesInfo& info)> OnDropFiles;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void hook();
    void unhook();
    QPointer<QWidget> FTargetControl;
    bool FEnabled = true;
    bool FHooked = false;
};
