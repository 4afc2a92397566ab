#pragma once
// A page of a PGX renderer drawn into a picture, as the preview paints it.

#include "reports/pgxpainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Draws one page of the renderer into a new picture at the resolution given
// (dots per inch), white where the page has nothing; its rooms and tables
// come from `event`.
inline QImage RenderPgxPage(TPgxRenderer& renderer, int pageidx, double dpi, TEventDataset* event)
{
    constexpr double unit = 1000.0; // PGX units per point
    const double wpt = renderer.GetPageWidth(pageidx) / unit, hpt = renderer.GetPageHeight(pageidx) / unit;
    QImage img(std::max(1, static_cast<int>(std::lround(wpt * dpi / 72))),
               std::max(1, static_cast<int>(std::lround(hpt * dpi / 72))), QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    QPainter painter(&img);
    painter.scale(dpi / 72, dpi / 72);
    TPgxPainterDriver driver(painter);
    driver.SetEvent(event);
    renderer.setOutputDevice(&driver);
    renderer.renderPage(pageidx);
    renderer.setOutputDevice(nullptr);
    return img;
}
