#pragma once
// The base of every tool window that docks into the main window (guest
// lists, seat list, guest form, relation matrix, libraries, room windows,
// previews). Closing such a window only hides it and lets the main window
// re-lay its dock site out; it is never freed by closing.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class TOVMainForm;

enum class TDockZone { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TDockableForm : public QWidget {
    Q_OBJECT
public:
    explicit TDockableForm(QWidget* parent = nullptr);
    ~TDockableForm() override;

    // The zone of the window a window dropped at `mousePos` (client
    // coordinates) lands in, and the rectangle it would take (client
    // coordinates): the outer fifths are the edges, the middle the client.
    static TDockZone ComputeDockingRect(QSize client, QPoint mousePos, QRect& dockRect);
    TDockZone ComputeDockingRect(QRect& dockRect, QPoint mousePos) const
    {
        return ComputeDockingRect(size(), mousePos, dockRect);
    }
    // Whether a docked window shows a close button.
    virtual bool CanCloseForm() const { return true; }
    // The size the window takes when it is dragged out to float (its
    // caption included): the size it has unless the window knows better.
    virtual QSize UndockedSize() const { return size(); }
    // False while the window has nothing to show: its tab or floating frame
    // is then hidden.
    virtual bool HasContent() const { return true; }
    // The caption key (FORM_CAPTIONS) of the window.
    QString FCaptionID;
    // Re-read texts after a language switch and colours after a scheme change.
    virtual void UpdateFormUIL();
    virtual void UpdateFormColors() {}

    // The main window's services its maker hands the window (they outlive
    // it); closing the window lets that main window lay its site out anew.
    // A window not handed any takes those of the dockable window it sits
    // in; nullptr: a window on its own.
    void SetMainWindow(TOVMainForm* services) { FHandedMainWindow = services; }
    TOVMainForm* MainWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TOVMainForm* FHandedMainWindow = nullptr;
};

// The translucent rectangle that shows where a dragged window would land:
// a frameless window in slate blue at 100 of 255 opacity that the mouse
// passes through.
class TAlphaBlendForm : public QWidget {
    Q_OBJECT
public:
    TAlphaBlendForm();
};

// One drag of a dockable window: the window, the rectangle it would take
// (screen coordinates) and the translucent picture of that rectangle, which
// exists as long as the drag.
class TDragDockObjectEx_AlphaBlend {
public:
    explicit TDragDockObjectEx_AlphaBlend(QWidget* control);
    ~TDragDockObjectEx_AlphaBlend();
    TDragDockObjectEx_AlphaBlend(const TDragDockObjectEx_AlphaBlend&) = delete;
    TDragDockObjectEx_AlphaBlend& operator=(const TDragDockObjectEx_AlphaBlend&) = delete;
    QWidget* Control() const { return FControl; }
    // Shows the picture at DockRect (it is moved, not redrawn, as the
    // mouse moves).
    void DrawDragDockImage();
    TAlphaBlendForm* Form() const { return FForm; }
    QRect DockRect;

private:
    QWidget* FControl;
    TAlphaBlendForm* FForm;
};

// The zones of the main window's left dock site, whose windows stand one
// above the other: the upper half of the site docks a window above the
// others, the lower half below them.
class TDockSitePanel {
public:
    // The zone of a point of the site (client coordinates): alTop for the
    // upper half, alBottom for the lower (a point at exactly half the
    // height is in the lower half), alNone outside; the rectangle is the
    // half.
    static TDockZone ComputeDockingRect(QSize client, QPoint mousePos, QRect& dockRect);
    // The edge a window dropped at height `y` of a site `height` high goes
    // to: the nearer of top and bottom (top on a tie).
    static TDockZone GetDockEdge(int y, int height);
};

// Where a dragged window can go; the main window answers. Positions and
// rectangles are in screen coordinates.
class IDockSites {
public:
    virtual ~IDockSites() = default;
    // Whether a site takes `window` dropped at `globalPos`, and the
    // rectangle it would take there (left unchanged when no site takes it:
    // the window then floats at that rectangle).
    virtual bool DockOver(QWidget* window, QPoint globalPos, QRect& dockRect) = 0;
    // Docks the window where DockOver said, or floats it at `dockRect`.
    virtual void DockDrop(QWidget* window, QPoint globalPos, const QRect& dockRect) = 0;
};

// A dock drag driven by the mouse events of the control it starts on (a
// tab, a caption strip): it starts once the mouse has moved 20 pixels with
// the button down, shows the translucent picture of where the window would
// land while it moves, and drops the window where the button is released.
class TDockDragTracker {
public:
    static constexpr int kThreshold = 20;
    TDockDragTracker(IDockSites* sites, QWidget* window, QPoint pressGlobal);
    ~TDockDragTracker();
    // False until the mouse has gone far enough.
    bool Dragging() const { return FDrag != nullptr; }
    void Move(QPoint globalPos);
    // Ends the drag: drops the window when it was dragged. True when it was.
    bool Release(QPoint globalPos);
    TDragDockObjectEx_AlphaBlend* DragObject() const { return FDrag.get(); }

private:
    void update(QPoint globalPos);
    IDockSites* FSites;
    QPointer<QWidget> FWindow;
    QPoint FPress;
    QPoint FGrabOffset;
    std::unique_ptr<TDragDockObjectEx_AlphaBlend> FDrag;
};
