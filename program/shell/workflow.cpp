#include "shell/workflow.h"

#include "controls/dockform.h"

#include <QDockWidget>
#include <QMouseEvent>
#include <QPainter>

namespace {

bool isRoom(const QString& kind) { return ovwin::IsRoomWindow(kind); }

// Right after the first tab holding `follow`; while scanning up to it, tabs
// holding one of `before` move the fallback to right after them.
int afterFirst(const QString& follow, const QStringList& before, const QStringList& tabs)
{
    int fallback = 0;
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs[i] == follow)
            return i + 1;
        if (before.contains(tabs[i]))
            fallback = i + 1;
    }
    return fallback;
}

} // namespace

int DockTabPosition(const QString& kind, const QStringList& tabs)
{
    using namespace ovwin;
    if (kind == EventForm)
        return 0;
    if (kind == GuestForm)
        return afterFirst(EventForm, {}, tabs);
    if (kind == GuestList2)
        return afterFirst(GuestForm, {EventForm}, tabs);
    if (kind == QuickEntry)
        return afterFirst(GuestList2, {EventForm, GuestForm}, tabs);
    if (kind == PlanForm)
        return afterFirst(QuickEntry, {EventForm, GuestForm, GuestList2}, tabs);
    if (kind == BudgetForm)
        return afterFirst(PlanForm, {EventForm, GuestForm, GuestList2, QuickEntry}, tabs);
    if (kind == DBExplorer)
        return afterFirst(QuickEntry, {EventForm, GuestForm, GuestList2}, tabs);
    if (isRoom(kind)) {
        // The second guest list counts too: it stands before the quick
        // entry, so with the quick entry there this changes nothing, and
        // without it the rooms still follow the second guest list whichever
        // arrives first.
        int position = 0;
        for (int i = 0; i < tabs.size(); ++i)
            if (isRoom(tabs[i]) || tabs[i] == GuestForm || tabs[i] == GuestList2 || tabs[i] == QuickEntry ||
                tabs[i] == EventForm)
                position = i + 1;
        return position;
    }
    return static_cast<int>(tabs.size());
}

// ---- Caption strip of docked windows ------------------------------------------------------

namespace {

const int kGrabberSize = 16;

// The caption strip of a docked (or floating) tool window: slate blue with
// the caption in white and a close button when the window may close. The
// strip is the window's handle: dragging it moves the window to another
// site or out to float.
class TDockCaption : public QWidget {
public:
    TDockCaption(QDockWidget* dock, IDockSites* sites, std::function<void()> onClose)
        : QWidget(dock), dock_(dock), sites_(sites), onClose_(std::move(onClose))
    {
        setObjectName(QStringLiteral("DockCaption"));
        setFixedHeight(kGrabberSize);
        connect(dock, &QDockWidget::windowTitleChanged, this, [this] { update(); });
    }
    QSize sizeHint() const override { return {80, kGrabberSize}; }
    QSize minimumSizeHint() const override { return {kGrabberSize * 2, kGrabberSize}; }
    QRect closeRect() const { return {width() - kGrabberSize, 0, kGrabberSize, kGrabberSize}; }
    bool canClose() const { return dock_->features().testFlag(QDockWidget::DockWidgetClosable); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(122, 122, 163));
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(2, 0, canClose() ? -kGrabberSize : 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   dock_->windowTitle());
        if (canClose()) {
            const QRect r = closeRect().adjusted(4, 4, -4, -4);
            p.setPen(QPen(Qt::white, 1.5));
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomLeft());
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The strip takes the mouse itself, so the dock's own dragging does
        // not start; the program's dock drag does, once the mouse moves.
        e->accept();
        drag_.reset();
        if (e->button() != Qt::LeftButton || (canClose() && closeRect().contains(e->position().toPoint())))
            return;
        if (dock_->widget())
            drag_ = std::make_unique<TDockDragTracker>(sites_, dock_->widget(), e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        e->accept();
        if (drag_ && (e->buttons() & Qt::LeftButton))
            drag_->Move(e->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        if (e->button() != Qt::LeftButton)
            return;
        if (std::unique_ptr<TDockDragTracker> drag = std::move(drag_); drag && drag->Dragging()) {
            drag->Release(e->globalPosition().toPoint()); // may move this strip's window elsewhere
            return;
        }
        if (canClose() && closeRect().contains(e->position().toPoint())) {
            if (onClose_)
                onClose_();
            else
                dock_->hide();
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }

private:
    QDockWidget* dock_;
    IDockSites* sites_;
    std::function<void()> onClose_;
    std::unique_ptr<TDockDragTracker> drag_;
};

} // namespace

void SetDockCaption(QDockWidget* dock, IDockSites* sites, std::function<void()> onClose)
{
    dock->setTitleBarWidget(new TDockCaption(dock, sites, std::move(onClose)));
}
