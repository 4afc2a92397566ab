#pragma once
// Small controls, each adding one behaviour to a Qt control: a combo box
// whose text stays black when disabled, an image button, a page control that
// tells its OnChanging handler which tab the change goes to, a date picker
// with week numbers, opaque panels, tool and status bars in their own
// colour, a scroll box that can stop scrolling focused controls into view, a
// tab bar whose tabs are actions, a drop target for files from the desktop
// and a list view that moves neither selection nor drop highlight while
// dragging, with a coloured header.

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

class QAction;
class TCustomImageList;

class TFlatComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFlatComboBox(QWidget* parent = nullptr);
};

// A push button drawing a picture of Images (the action's, when it has one)
// and, with ShowCaption, its caption right of it.
class TDrawButton : public QPushButton {
    Q_OBJECT
public:
    explicit TDrawButton(QWidget* parent = nullptr);
    void SetImages(TCustomImageList* images);
    TCustomImageList* Images() const { return FImages; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool show);
    void SetAction(QAction* action);
    QAction* Action() const { return FAction; }
    // The picture drawn: the action's image index when there is an action.
    int ShownImageIndex() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TCustomImageList* FImages = nullptr;
    int FImageIndex = -1;
    bool FShowCaption = true;
    QPointer<QAction> FAction;
};

// OnChanging(target) may refuse a change of page; TargetIndex is the tab
// the change goes to while it runs (the tab under the mouse, or the previous
// or next visible tab for Left and Right, wrapping), -1 otherwise.
class TFlatPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TFlatPageControl(QWidget* parent = nullptr);
    int TargetIndex() const { return FTargetIndex; }
    std::function<bool(TFlatPageControl* sender)> OnChanging;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // True when the change to `target` may go ahead.
    bool allowChange(int target);
    int nextVisibleTab(int from, int step) const;
    int FTargetIndex = -1;
};

class TMyDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TMyDatePicker(QWidget* parent = nullptr);
};

// An opaque flat panel.
class TchdXPPanel : public QFrame {
    Q_OBJECT
public:
    explicit TchdXPPanel(QWidget* parent = nullptr);
};

// A tool bar filled with its own colour (the window colour of its palette).
class TOVToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit TOVToolbar(QWidget* parent = nullptr);
    void SetColor(const QColor& color);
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
    void SetColor(const QColor& color);
};

class TOVScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TOVScrollBox(QWidget* parent = nullptr);
    bool EnableScrollInView() const { return FEnableScrollInView; }
    void SetEnableScrollInView(bool enable) { FEnableScrollInView = enable; }
    // Scrolls `child` into view unless EnableScrollInView is off.
    void ScrollInView(QWidget* child);
    // After each scroll, with the bar that moved.
    std::function<void(Qt::Orientation bar)> OnScrollNotify;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    bool FEnableScrollInView = true;
};

// Tabs that carry an action: its caption is the tab's text and a disabled
// action keeps its tab from being chosen with the mouse. OnUpdateAction runs
// the action's update handler before a click is judged.
class TActionTabControl : public QTabBar {
    Q_OBJECT
public:
    explicit TActionTabControl(QWidget* parent = nullptr);
    // The tab whose text is `tabid` gets `action`.
    void SetTabAction(const QString& tabid, QAction* action);
    QAction* TabAction(int index) const;
    void UpdateTabs();
    std::function<void(QAction*)> OnUpdateAction;

protected:
    void mousePressEvent(QMouseEvent* e) override;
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

// The item list under the guest and role list fields of forms.
class TDragListViewEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit TDragListViewEx(QWidget* parent = nullptr);
    bool ColoredHeader() const { return FColoredHeader; }
    void SetColoredHeader(bool on);
    QColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(const QColor& c);
    QColor HeaderTextColor() const { return FHeaderTextColor; }
    void SetHeaderTextColor(const QColor& c);

protected:
    // The selection does not move while the mouse drags.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    // No drop highlight over the items.
    void dragMoveEvent(QDragMoveEvent* e) override;

private:
    void applyHeaderColors();
    bool FColoredHeader = false;
    QColor FHeaderColor = Qt::lightGray;
    QColor FHeaderTextColor = Qt::black;
};
