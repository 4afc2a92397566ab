#include "controls/ovcontrols.h"

#include "foundation/imagelist.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>

// ---- TFlatComboBox ------------------------------------------------------------------------------

TFlatComboBox::TFlatComboBox(QWidget* parent) : QComboBox(parent)
{
    // The text stays black when the box is disabled.
    QPalette pal = palette();
    pal.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    setPalette(pal);
}

// ---- TDrawButton --------------------------------------------------------------------------------

TDrawButton::TDrawButton(QWidget* parent) : QPushButton(parent) {}

void TDrawButton::SetImages(TCustomImageList* images)
{
    FImages = images;
    update();
}

void TDrawButton::SetImageIndex(int index)
{
    FImageIndex = index;
    update();
}

void TDrawButton::SetShowCaption(bool show)
{
    FShowCaption = show;
    update();
}

void TDrawButton::SetAction(QAction* action)
{
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = action;
    if (!action)
        return;
    auto sync = [this] {
        setText(FAction->text());
        setEnabled(FAction->isEnabled());
        setToolTip(FAction->toolTip());
        update();
    };
    connect(action, &QAction::changed, this, sync);
    connect(this, &QPushButton::clicked, action, &QAction::trigger);
    sync();
}

int TDrawButton::ShownImageIndex() const
{
    if (FAction) {
        bool ok = false;
        const int i = FAction->data().toInt(&ok);
        return ok ? i : -1;
    }
    return FImageIndex;
}

void TDrawButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);
    const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int index = ShownImageIndex();
    int imageWidth = 0;
    if (FImages && index >= 0 && index < FImages->Count()) {
        FImages->Draw(p, content.left() + 2, content.top() + 2, index, isEnabled());
        imageWidth = FImages->Width();
    }
    if (FShowCaption && !text().isEmpty()) {
        const QRect textRect(content.left() + imageWidth + 4, content.top(), content.width() - imageWidth - 4,
                             content.height());
        p.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                       text(), QPalette::ButtonText);
    }
}

// ---- TFlatPageControl ---------------------------------------------------------------------------

TFlatPageControl::TFlatPageControl(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    setAutoFillBackground(true);
    tabBar()->installEventFilter(this);
}

int TFlatPageControl::nextVisibleTab(int from, int step) const
{
    const int n = count();
    for (int i = 1; i <= n; ++i) {
        const int t = ((from + step * i) % n + n) % n;
        if (isTabVisible(t))
            return t;
    }
    return -1;
}

bool TFlatPageControl::allowChange(int target)
{
    if (target < 0 || target == currentIndex())
        return true;
    FTargetIndex = target;
    const bool ok = !OnChanging || OnChanging(this);
    FTargetIndex = -1;
    return ok;
}

bool TFlatPageControl::eventFilter(QObject* o, QEvent* e)
{
    if (o == tabBar()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton && !allowChange(tabBar()->tabAt(me->position().toPoint())))
                return true;
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if ((key == Qt::Key_Left || key == Qt::Key_Right) && count() > 0) {
                const int target = nextVisibleTab(currentIndex(), key == Qt::Key_Left ? -1 : 1);
                if (!allowChange(target))
                    return true;
                setCurrentIndex(target);
                return true;
            }
        }
    }
    return QTabWidget::eventFilter(o, e);
}

// ---- Date picker, panels, bars ------------------------------------------------------------------

TMyDatePicker::TMyDatePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    calendarWidget()->setGridVisible(false);
}

TchdXPPanel::TchdXPPanel(QWidget* parent) : QFrame(parent) { setAutoFillBackground(true); }

TOVToolbar::TOVToolbar(QWidget* parent) : QToolBar(parent) { setAutoFillBackground(true); }

void TOVToolbar::SetColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Button, color);
    setPalette(pal);
}

TOVToolbutton::TOVToolbutton(QToolBar* bar) : QToolButton(bar)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setAutoRaise(true);
    setIconSize(bar->iconSize());
    setToolButtonStyle(bar->toolButtonStyle());
    connect(bar, &QToolBar::toolButtonStyleChanged, this, &QToolButton::setToolButtonStyle);
    connect(bar, &QToolBar::iconSizeChanged, this, &QToolButton::setIconSize);
}

TOVColoredStatusBar::TOVColoredStatusBar(QWidget* parent) : QStatusBar(parent) { setAutoFillBackground(true); }

void TOVColoredStatusBar::SetColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

// ---- TOVScrollBox -------------------------------------------------------------------------------

TOVScrollBox::TOVScrollBox(QWidget* parent) : QScrollArea(parent)
{
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnScrollNotify)
            OnScrollNotify(Qt::Vertical);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnScrollNotify)
            OnScrollNotify(Qt::Horizontal);
    });
}

void TOVScrollBox::ScrollInView(QWidget* child)
{
    if (FEnableScrollInView && child)
        ensureWidgetVisible(child);
}

bool TOVScrollBox::focusNextPrevChild(bool next)
{
    // The scroll area would scroll the newly focused control into view.
    if (!FEnableScrollInView)
        return QWidget::focusNextPrevChild(next);
    return QScrollArea::focusNextPrevChild(next);
}

// ---- TActionTabControl --------------------------------------------------------------------------

TActionTabControl::TActionTabControl(QWidget* parent) : QTabBar(parent) {}

void TActionTabControl::SetTabAction(const QString& tabid, QAction* action)
{
    for (int i = 0; i < count(); ++i) {
        if (tabText(i) != tabid)
            continue;
        setTabData(i, QVariant::fromValue(static_cast<QObject*>(action)));
        if (action)
            setTabText(i, action->text());
        update();
        return;
    }
}

QAction* TActionTabControl::TabAction(int index) const
{
    return qobject_cast<QAction*>(tabData(index).value<QObject*>());
}

void TActionTabControl::UpdateTabs()
{
    for (int i = 0; i < count(); ++i)
        if (QAction* a = TabAction(i))
            setTabText(i, a->text());
    update();
}

void TActionTabControl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        if (QAction* a = TabAction(tabAt(e->position().toPoint()))) {
            if (OnUpdateAction)
                OnUpdateAction(a);
            // A disabled action keeps its tab from being chosen.
            if (!a->isEnabled())
                return;
        }
    }
    QTabBar::mousePressEvent(e);
}

// ---- TDropFilesTarget ---------------------------------------------------------------------------

TDropFilesTarget::TDropFilesTarget(QObject* parent) : QObject(parent) {}

TDropFilesTarget::~TDropFilesTarget() { unhook(); }

void TDropFilesTarget::SetTargetControl(QWidget* control)
{
    unhook();
    FTargetControl = control;
    hook();
}

void TDropFilesTarget::SetEnabled(bool enabled)
{
    unhook();
    FEnabled = enabled;
    hook();
}

void TDropFilesTarget::hook()
{
    if (!FEnabled || !FTargetControl || FHooked)
        return;
    FTargetControl->setAcceptDrops(true);
    FTargetControl->installEventFilter(this);
    FHooked = true;
}

void TDropFilesTarget::unhook()
{
    if (!FHooked)
        return;
    FHooked = false;
    if (FTargetControl) {
        FTargetControl->removeEventFilter(this);
        FTargetControl->setAcceptDrops(false);
    }
}

namespace {

QStringList localFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime)
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

bool TDropFilesTarget::eventFilter(QObject* o, QEvent* e)
{
    if (o != FTargetControl)
        return false;
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* de = static_cast<QDropEvent*>(e);
        if (localFiles(de->mimeData()).isEmpty())
            return false;
        de->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        const QStringList files = localFiles(de->mimeData());
        if (files.isEmpty())
            return false;
        if (OnDropFiles) {
            TDropFilesInfo info;
            info.Control = FTargetControl;
            info.Stamp = QDateTime::currentDateTime();
            info.Point = de->position().toPoint();
            info.Files = files;
            OnDropFiles(this, info);
        }
        de->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}

// ---- TDragListViewEx ----------------------------------------------------------------------------

TDragListViewEx::TDragListViewEx(QWidget* parent) : QTreeWidget(parent)
{
    setDropIndicatorShown(false);
    setRootIsDecorated(false);
}

QItemSelectionModel::SelectionFlags TDragListViewEx::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const
{
    if (state() == DraggingState || (event && event->type() == QEvent::MouseMove))
        return QItemSelectionModel::NoUpdate;
    return QTreeWidget::selectionCommand(index, event);
}

void TDragListViewEx::dragMoveEvent(QDragMoveEvent* e)
{
    QTreeWidget::dragMoveEvent(e);
    setDropIndicatorShown(false);
}

void TDragListViewEx::SetColoredHeader(bool on)
{
    FColoredHeader = on;
    applyHeaderColors();
}

void TDragListViewEx::SetHeaderColor(const QColor& c)
{
    FHeaderColor = c;
    applyHeaderColors();
}

void TDragListViewEx::SetHeaderTextColor(const QColor& c)
{
    FHeaderTextColor = c;
    applyHeaderColors();
}

void TDragListViewEx::applyHeaderColors()
{
    QPalette pal = palette();
    if (FColoredHeader) {
        pal.setColor(QPalette::Button, FHeaderColor);
        pal.setColor(QPalette::Window, FHeaderColor);
        pal.setColor(QPalette::ButtonText, FHeaderTextColor);
    }
    header()->setPalette(pal);
}
