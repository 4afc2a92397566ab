/*
 * Scales a card or a sheet, measured in millimetres, to fit a pixel area and draws it with the
 * painter's own state saved and restored around it. Both painters first set the coordinates
 * through one shared helper and then draw in plain millimetres, so no later step deals with pixels
 * or resolution. Sizes of zero fall back to natural scale instead of dividing by zero.
 */
#include "cards/cardpreview.h"

#include "cards/cardlayouts.h"
#include "foundation/dataset.h"
#include "foundation/ovutils.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// The painter set to millimetres with the content of size w x h scaled to
// fit the area less 10 pixels and centred.
void FitMillimetres(QPainter& g, const QRect& area, double w, double h)
{
    const QPaintDevice* device = g.device();
    const double dpiX = device && device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
    const double dpiY = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    // Right and bottom serve as the area's size, so the area is expected to start at the painter's
    // origin. At 96 dpi a right edge of 394 gives 384 / 96 * 25.4 = 101.6 mm.
    const double availW = (area.right() - 10) / dpiX * 25.4;
    const double availH = (area.bottom() - 10) / dpiY * 25.4;
    const double scale = w > 0 && h > 0 ? std::min(availW / w, availH / h) : 1.0;
    g.scale(dpiX / 25.4, dpiY / 25.4);
    g.scale(scale, scale);
    // The painter is already scaled here, so the available size is divided by the scale to get
    // content millimetres.
    g.translate((availW / scale - w) / 2, (availH / scale - h) / 2);
}

} // namespace

void PaintCardLayoutPreview(QPainter& g, const QRect& area, const TOV_CardLayout* layout)
{
    if (!layout)
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    FitMillimetres(g, area, layout->CardWidth(), layout->CardHeight());
    // The outline width is one value shared by every canvas, so it is put back after drawing.
    const float outline = TOV_CardCanvas::OutlineWidth();
    TOV_CardCanvas::OutlineWidth() = 0.2f;
    layout->CardCanvas()->DrawGPObject(g, 0, 0, false);
    TOV_CardCanvas::OutlineWidth() = outline;
    g.restore();
}

void PaintCardFormatPreview(QPainter& g, const QRect& area, TGenericDataSet* values)
{
    if (!values)
        return;
    auto length = [values](const char* key) {
        return double(CardLengthToMillimetres(values->GetField(QLatin1String(key))));
    };
    const double pageW = length("PAGE_WIDTH"), pageH = length("PAGE_HEIGHT");
    const double cardW = length("CARD_WIDTH"), cardH = length("CARD_HEIGHT");
    const double ml = length("CARD_MARGIN_LEFT"), mt = length("CARD_MARGIN_TOP");
    const double cs = length("CARD_COLSEP"), rs = length("CARD_ROWSEP");
    // The limits keep a mistyped count from drawing more than 100 x 100 cards.
    const int cols = std::clamp(StrToIntZero(values->GetField(QStringLiteral("CARD_COLCOUNT"))), 0, 100);
    const int rows = std::clamp(StrToIntZero(values->GetField(QStringLiteral("CARD_ROWCOUNT"))), 0, 100);
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    FitMillimetres(g, area, pageW, pageH);
    // Filled before the sheet, so only a 5 mm strip shows at the right and bottom.
    g.fillRect(QRectF(5, 5, pageW, pageH), QColor(128, 128, 128));
    g.fillRect(QRectF(0, 0, pageW, pageH), Qt::white);
    g.setPen(QPen(Qt::black, 0));
    g.drawRect(QRectF(0, 0, pageW, pageH));
    g.setPen(QPen(QColor(0, 0, 0, 128), 0));
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            g.drawRect(QRectF(ml + c * (cardW + cs), mt + r * (cardH + rs), cardW, cardH));
    g.restore();
}
