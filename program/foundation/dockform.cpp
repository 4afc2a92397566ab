/*
 * Works out where a dropped window would dock, keeps the caption in the current language and turns
 * closing into hiding. The zone computation uses only its arguments, while closing hands the dock
 * site to the main window, if there is one.
 */
#include "foundation/dockform.h"

#include "foundation/mainform.h"
#include "foundation/ovuil.h"

#include <QCloseEvent>

TDockableForm::TDockableForm(QWidget* parent) : QWidget(parent) {}

TDockableForm::~TDockableForm() = default;

TDockZone TDockableForm::ComputeDockingRect(QSize client, QPoint p, QRect& dockRect)
{
    const int w = client.width();
    const int h = client.height();
    // Division rounds down and the right and bottom zones take the remainder: at width 103 a fifth
    // is 20, so the right zone runs from 80 to 102.
    const int w5 = w / 5;
    const int h5 = h / 5;
    // Left and top edges inside, right and bottom edges outside.
    auto inside = [&](int l, int t, int r, int b) { return p.x() >= l && p.x() < r && p.y() >= t && p.y() < b; };
    // The left and right zones are tested over the full height, so the corners belong to them and
    // not to top or bottom.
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
    // Reached for points outside the client area; dockRect is then left unchanged.
    return TDockZone::alNone;
}

void TDockableForm::UpdateFormUIL()
{
    if (!FCaptionID.isEmpty())
        setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
}

void TDockableForm::closeEvent(QCloseEvent* event)
{
    // Closing hides the window; the main window re-lays out the site it sat in.
    event->ignore();
    // Hidden before the main window is told, so the form no longer counts as visible during the
    // new layout.
    hide();
    if (TOVMainForm* mf = MainForm())
        mf->ShowDockPanel(parentWidget(), false, nullptr);
}
