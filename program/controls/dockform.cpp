/*
 * Lets tool windows dock by dragging: it works out landing zones, follows the mouse and hides
 * windows that are closed. TDockDragTracker takes the press point when built, then Move calls,
 * then Release; the first Move past the threshold creates the drag object, whose TAlphaBlendForm
 * shows the target rectangle. Each update builds a floating rectangle in screen coordinates and
 * lets IDockSites, when there is one, replace it through DockOver; Release hands the last one to
 * DockDrop. The ComputeDockingRect functions work in client coordinates instead and keep no state.
 */
#include "controls/dockform.h"

#include "controls/mainform.h"
#include "foundation/ovuil.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QPalette>

#include <algorithm>

TDockableForm::TDockableForm(QWidget* parent) : QWidget(parent) {}

TDockableForm::~TDockableForm() = default;

TDockZone TDockableForm::ComputeDockingRect(QSize client, QPoint p, QRect& dockRect)
{
    // These are whole-number fifths, so the remainder falls to the right and bottom zones: with
    // 503 x 400, w5 is 100 and alRight spans x 400 to 502. The side columns run the full height
    // and so take the corners; (50, 10) gives alLeft. Outside the client area dockRect stays
    // untouched.
    const int w = client.width();
    const int h = client.height();
    const int w5 = w / 5;
    const int h5 = h / 5;
    // Left and top edges inside, right and bottom edges outside.
    auto inside = [&](int l, int t, int r, int b) { return p.x() >= l && p.x() < r && p.y() >= t && p.y() < b; };
    if (inside(0, 0, w5, h)) {
        dockRect = QRect(QPoint(0, 0), QPoint(w / 2, h));
        return TDockZone::alLeft;
    }
    if (inside(w5, 0, w5 * 4, h5)) {
        dockRect = QRect(QPoint(0, 0), QPoint(w, h / 2));
        return TDockZone::alTop;
    }
    if (inside(w5 * 4, 0, w, h)) {
        dockRect = QRect(QPoint(w / 2, 0), QPoint(w, h));
        return TDockZone::alRight;
    }
    if (inside(w5, h5 * 4, w5 * 4, h)) {
        dockRect = QRect(QPoint(0, h / 2), QPoint(w, h));
        return TDockZone::alBottom;
    }
    if (inside(w5, h5, w5 * 4, h5 * 4)) {
        dockRect = QRect(QPoint(w5, h5), QPoint(w5 * 4, h5 * 4));
        return TDockZone::alClient;
    }
    return TDockZone::alNone;
}

void TDockableForm::UpdateFormUIL()
{
    if (!FCaptionID.isEmpty())
        setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
}

TOVMainForm* TDockableForm::MainWindow() const
{
    if (FHandedMainWindow)
        return FHandedMainWindow;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* host = qobject_cast<TDockableForm*>(w))
            return host->MainWindow();
    return nullptr;
}

void TDockableForm::closeEvent(QCloseEvent* event)
{
    // Closing hides the window; the main window re-lays out the site it sat in.
    event->ignore();
    // An ignored close event leaves the window shown, so it has to be hidden here.
    hide();
    if (TOVMainForm* mf = MainWindow())
        mf->ShowDockPanel(parentWidget(), false, nullptr);
}

// ---- The translucent drag picture ----------------------------------------------------------

TAlphaBlendForm::TAlphaBlendForm()
    : QWidget(nullptr,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                  Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("AlphaBlendForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowOpacity(100.0 / 255.0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(96, 111, 151));
    setPalette(pal);
    setAutoFillBackground(true);
}

TDragDockObjectEx_AlphaBlend::TDragDockObjectEx_AlphaBlend(QWidget* control)
    : FControl(control), FForm(new TAlphaBlendForm())
{
}

TDragDockObjectEx_AlphaBlend::~TDragDockObjectEx_AlphaBlend() { delete FForm; }

void TDragDockObjectEx_AlphaBlend::DrawDragDockImage()
{
    FForm->setGeometry(DockRect);
    if (!FForm->isVisible())
        FForm->show();
}

// ---- The left dock site ------------------------------------------------------------------------

TDockZone TDockSitePanel::ComputeDockingRect(QSize client, QPoint p, QRect& dockRect)
{
    const int w = client.width();
    const int h = client.height();
    const int h2 = h / 2;
    auto inside = [&](int l, int t, int r, int b) { return p.x() >= l && p.x() < r && p.y() >= t && p.y() < b; };
    if (inside(0, 0, w, h2)) {
        dockRect = QRect(QPoint(0, 0), QPoint(w, h2));
        return TDockZone::alTop;
    }
    if (inside(0, h2, w, h)) {
        dockRect = QRect(QPoint(0, h2), QPoint(w, h));
        return TDockZone::alBottom;
    }
    return TDockZone::alNone;
}

TDockZone TDockSitePanel::GetDockEdge(int y, int height)
{
    // A tie gives alTop: y 50 of 100 is alTop here, while ComputeDockingRect puts that height in
    // alBottom.
    if (y <= 0)
        return TDockZone::alTop;
    if (y >= height)
        return TDockZone::alBottom;
    return y <= height - y ? TDockZone::alTop : TDockZone::alBottom;
}

// ---- Dock drags --------------------------------------------------------------------------------

TDockDragTracker::TDockDragTracker(IDockSites* sites, QWidget* window, QPoint pressGlobal)
    : FSites(sites), FWindow(window), FPress(pressGlobal)
{
    // The window keeps the place under the mouse that it had at the press
    // (inside its first 20 pixels, so the mouse stays on its caption).
    if (window) {
        const QPoint inWindow = pressGlobal - window->mapToGlobal(QPoint(0, 0));
        // A press 40 pixels into the window, with the mouse now at (500, 400), puts the
        // rectangle's corner at (460, 392). std::max keeps the upper bound from falling below 0,
        // which std::clamp does not allow.
        FGrabOffset = QPoint(std::clamp(inWindow.x(), 0, std::max(window->width() - 1, 0)), 8);
    }
}

TDockDragTracker::~TDockDragTracker() = default;

void TDockDragTracker::update(QPoint globalPos)
{
    // A docked window comes out at its undocked size; a floating one keeps
    // the size of its frame.
    QSize size = FWindow->size();
    auto* frame = qobject_cast<QDockWidget*>(FWindow->parentWidget());
    if (frame && frame->isFloating())
        size = frame->size();
    else if (auto* dockable = qobject_cast<TDockableForm*>(FWindow.data()))
        size = dockable->UndockedSize();
    QRect rect(globalPos - FGrabOffset, size);
    if (FSites)
        FSites->DockOver(FWindow, globalPos, rect);
    FDrag->DockRect = rect;
    FDrag->DrawDragDockImage();
}

void TDockDragTracker::Move(QPoint globalPos)
{
    if (!FWindow)
        return;
    // The distance is tested only until the drag begins, so moving back to the press point does
    // not end it. It is the sum of both axes: 12 across and 8 down start the drag, 12 and 7 do
    // not.
    if (!FDrag) {
        if ((globalPos - FPress).manhattanLength() < kThreshold)
            return;
        FDrag = std::make_unique<TDragDockObjectEx_AlphaBlend>(FWindow);
    }
    update(globalPos);
}

bool TDockDragTracker::Release(QPoint globalPos)
{
    // Without a drag this was a plain click. FWindow turns null when the window is destroyed
    // during the drag; then the picture is freed and nothing is dropped.
    if (!FDrag || !FWindow) {
        FDrag.reset();
        return false;
    }
    // The button may come up at a point no Move reported, so the rectangle is worked out again.
    update(globalPos);
    // Copied because the reset destroys the object that holds it.
    const QRect rect = FDrag->DockRect;
    FDrag.reset(); // the picture goes before the window lands
    if (FSites)
        FSites->DockDrop(FWindow, globalPos, rect);
    return true;
}
