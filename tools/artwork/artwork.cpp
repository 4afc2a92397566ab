/*
 * Makes transparent canvases, casts blurred shadows, yields repeatable numbers and saves finished
 * pictures. A shadow starts as the shape painted on a padded mask; its alpha goes through boxBlur
 * as floats and comes back as a black image drawn over the canvas. Output counts successes and
 * failures, so a picture that cannot be saved is reported and the caller carries on with the next.
 */
#include "artwork.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace artwork {

QImage NewCanvas(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

namespace {

// One pass of a box blur over a single channel, along rows or columns.
void boxBlur(std::vector<float>& data, int w, int h, int radius, bool rows)
{
    // Results wait here so that later sums still read unblurred neighbours.
    std::vector<float> line(rows ? w : h);
    const int n = rows ? w : h;
    const int count = rows ? h : w;
    for (int k = 0; k < count; ++k) {
        const auto at = [&](int i) -> float& { return rows ? data[k * w + i] : data[i * w + k]; };
        for (int i = 0; i < n; ++i) {
            float sum = 0;
            for (int j = std::max(0, i - radius); j <= std::min(n - 1, i + radius); ++j)
                sum += at(j);
            // Dividing by the full width even at the ends counts everything outside as zero: with
            // radius 2 the first item sums three values but divides by 5.
            line[i] = sum / static_cast<float>(2 * radius + 1);
        }
        for (int i = 0; i < n; ++i)
            at(i) = line[i];
    }
}

} // namespace

void DropShadow(QImage& canvas, const QPainterPath& shape, QPointF offset, int blur, int alpha)
{
    // Must exceed the reach of the three passes, 3 * r: blur 8 gives r 4, reach 12 and pad 28.
    const int pad = 3 * blur + 4;
    const int w = canvas.width() + 2 * pad;
    const int h = canvas.height() + 2 * pad;
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(pad + offset.x(), pad + offset.y());
        p.fillPath(shape, Qt::black);
    }
    std::vector<float> a(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[y * w + x] = qAlpha(mask.pixel(x, y)) / 255.0f;
    // Three box passes come close to a Gaussian.
    const int r = std::max(1, blur / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(a, w, h, r, true);
        boxBlur(a, w, h, r, false);
    }
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shadow.setPixel(x, y, qRgba(0, 0, 0, static_cast<int>(a[y * w + x] * alpha + 0.5f)));
    QPainter p(&canvas);
    p.drawImage(-pad, -pad, shadow);
}

double Random::Next()
{
    // A 32-bit linear congruential generator (Numerical Recipes constants).
    state_ = state_ * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^24 stay below 1.
    return (state_ >> 8) / 16777216.0;
}

void Output::Write(const QString& relativePath, const QImage& image)
{
    const QString path = QDir(root_).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    // Names without .bmp are saved as PNG, whatever their ending.
    const bool bitmap = relativePath.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
    if (image.save(path, bitmap ? "BMP" : "PNG")) {
        ++written_;
        return;
    }
    std::fprintf(stderr, "ov_artwork: cannot write %s\n", qPrintable(path));
    ++failed_;
}

} // namespace artwork
