#include "shell/workflow.h"

#include "foundation/mainform.h"

#include <QAction>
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

class TDockCaption : public QWidget {
public:
    TDockCaption(QDockWidget* dock, const QString& closeAction) : QWidget(dock), dock_(dock), closeAction_(closeAction)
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
    // A press on the close button is the button's own. Passed on, it would
    // make the dock window start a drag whose end (the release) the button
    // takes, and the window would keep that drag's state for ever.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && canClose() && closeRect().contains(e->position().toPoint())) {
            e->accept();
            return;
        }
        QWidget::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && canClose() && closeRect().contains(e->position().toPoint())) {
            QAction* action = closeAction_.isEmpty() || !MainForm() ? nullptr : MainForm()->FindAction(closeAction_);
            if (action)
                action->trigger();
            else
                dock_->hide();
            return;
        }
        QWidget::mouseReleaseEvent(e);
    }

private:
    QDockWidget* dock_;
    QString closeAction_;
};

} // namespace

void SetDockCaption(QDockWidget* dock, const QString& closeAction)
{
    dock->setTitleBarWidget(new TDockCaption(dock, closeAction));
}
