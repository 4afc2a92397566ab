/*
 * Sets up the small Qt controls and holds the logic of two of them. In the tab bar an action is
 * stored as a tab's data; captions, lookups and clicks all go back to the action through that
 * data, while painting uses the text and the enabled flag kept in the tab itself. The drop target
 * is an event filter put on another widget: changing the target or the enabled state takes the
 * filter off first and puts it back if the new state allows it, and file drags seen by the filter
 * end in a callback.
 */
#include "controls/ovcontrols.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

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

// ---- Tool and status bars ------------------------------------------------------------------

TOVToolbar::TOVToolbar(QWidget* parent) : QToolBar(parent) { setAutoFillBackground(true); }

TOVToolbutton::TOVToolbutton(QToolBar* bar) : QToolButton(bar)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setAutoRaise(true);
    setIconSize(bar->iconSize());
    setToolButtonStyle(bar->toolButtonStyle());
    // The signals report later changes of the bar, so the current size and style are copied first.
    connect(bar, &QToolBar::toolButtonStyleChanged, this, &QToolButton::setToolButtonStyle);
    connect(bar, &QToolBar::iconSizeChanged, this, &QToolButton::setIconSize);
}

TOVColoredStatusBar::TOVColoredStatusBar(QWidget* parent) : QStatusBar(parent) { setAutoFillBackground(true); }

// ---- TActionTabControl --------------------------------------------------------------------------

namespace {

// An action's caption as a tab shows it: without its mnemonic marks.
QString tabCaption(const QAction* action)
{
    QString text = action->text();
    // A doubled mark stands for a real ampersand. It is parked as character 1 while the single
    // marks are removed, then put back: "Cu&t && Paste" becomes "Cut & Paste".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QChar(1), QLatin1Char('&'));
}

} // namespace

TActionTabControl::TActionTabControl(QWidget* parent) : QTabBar(parent) {}

// The first tab with this text is taken. Its text then becomes the action's caption, so a later
// call has to pass that caption to find the tab again. A null action clears the link and leaves
// the text alone.
void TActionTabControl::SetTabAction(const QString& tabid, QAction* action)
{
    for (int i = 0; i < count(); ++i) {
        if (tabText(i) != tabid)
            continue;
        // The value is stored as QObject* because TabAction reads that exact type back from the
        // variant.
        setTabData(i, QVariant::fromValue(static_cast<QObject*>(action)));
        if (action)
            setTabText(i, tabCaption(action));
        update();
        return;
    }
}

QAction* TActionTabControl::TabAction(int index) const
{
    // An index out of range or a tab without data gives a null pointer here, so callers may pass
    // the -1 of tabAt.
    return qobject_cast<QAction*>(tabData(index).value<QObject*>());
}

int TActionTabControl::TabOfAction(const QString& name) const
{
    for (int i = 0; i < count(); ++i)
        if (QAction* a = TabAction(i); a && a->objectName() == name)
            return i;
    return -1;
}

void TActionTabControl::UpdateTabs()
{
    for (int i = 0; i < count(); ++i)
        if (QAction* a = TabAction(i))
            setTabText(i, tabCaption(a));
    update();
}

void TActionTabControl::SetColor(const QColor& color)
{
    FColor = color;
    update();
}

// The tab's own enabled flag decides the fill, whereas mousePressEvent asks the action.
QColor TActionTabControl::TabFill(int index) const
{
    static const QColor lightGrey(240, 240, 242);
    static const QColor paleYellow(255, 255, 242);
    const bool enabled = isTabEnabled(index);
    if (index == currentIndex())
        return enabled ? FColor : lightGrey;
    return enabled ? lightGrey : paleYellow;
}

void TActionTabControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor edge(190, 190, 200);
    const QColor greyText = palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        p.fillRect(r, TabFill(i));
        p.setPen(edge);
        // drawRect puts its far edges one pixel beyond the given size, hence the -1. The current
        // tab keeps its full height, so its bottom line falls just below its rectangle: for a tab
        // of rows 0 to 29 it is row 30, for the others row 29.
        p.drawRect(r.adjusted(0, 0, -1, i == currentIndex() ? 0 : -1));
        QRect text = r;
        // Centring in a box 4 pixels shorter lifts the current tab's text by about 2 pixels.
        if (i == currentIndex())
            text.setBottom(text.bottom() - 4);
        if (isTabEnabled(i)) {
            p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
            p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, tabText(i));
        } else {
            p.setPen(greyText);
            p.drawText(text.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, tabText(i));
        }
    }
}

void TActionTabControl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // The handler runs before isEnabled is read because it may change that state. Returning
        // early keeps the press from QTabBar, which would otherwise switch tabs.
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
    // Unhooking comes before the assignment, since unhook works on the widget still stored in
    // FTargetControl. A null control leaves the target unhooked.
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
    // FHooked keeps the filter from being installed twice.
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
    // The flag is cleared even when the widget has already been destroyed and the QPointer is
    // null; otherwise hook would refuse the next target.
    FHooked = false;
    if (FTargetControl) {
        FTargetControl->removeEventFilter(this);
        FTargetControl->setAcceptDrops(false);
    }
}

namespace {

// Keeps the order of the URLs and drops those that are not local files, so a mixed drag yields its
// local part.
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
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves both.
        auto* de = static_cast<QDropEvent*>(e);
        // Returning false hands a drag without local files on to the control's own handling.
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
        // The drop is accepted and consumed even when no callback is set.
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
