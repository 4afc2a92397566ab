#pragma once
// The main window's central tab row in the program's colours (the current
// tab in the main colour, the others white); the workflow tabs are a
// TActionTabControl (controls/ovcontrols.h).

#include "controls/dockform.h"

#include <QHash>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

class TOVPageControl;

// The tab row of the central tab area. A click on a tab that is not the
// current one only switches pages; the current tab can be dragged out of
// the row, which floats its window (or docks it where it is dropped). A
// double click does nothing.
class TOVPageTabBar : public QTabBar {
public:
    explicit TOVPageTabBar(TOVPageControl* parent);
    void SetColor(const QColor& color);
    // True while the pressed tab may be dragged out (it was the current
    // tab when pressed).
    bool DockSite() const { return dockSite_; }

protected:
    // The sizes of tabs measured once per text: the row lays out all its
    // tabs again for every tab added, which an event of a thousand rooms
    // (a tab each) made slow.
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TOVPageControl* control_;
    QColor color_;
    bool dockSite_ = true;
    std::unique_ptr<TDockDragTracker> drag_;
    // By text, for tabs without and with a picture.
    mutable QHash<QString, QSize> sizeHints_[2];
    mutable QHash<QString, QSize> minimumSizeHints_[2];
};

// The central tab area, with the coloured tab row; its windows are dragged
// out and docked back through the dock sites given.
class TOVPageControl : public QTabWidget {
public:
    explicit TOVPageControl(QWidget* parent = nullptr);
    TOVPageTabBar* PageTabBar() const { return bar_; }
    void SetDockSites(IDockSites* sites) { sites_ = sites; }
    IDockSites* DockSites() const { return sites_; }

private:
    TOVPageTabBar* bar_;
    IDockSites* sites_ = nullptr;
};
