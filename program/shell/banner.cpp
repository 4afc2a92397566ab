/*
 * Shows a picture in a label that is as high as the picture, or folded away, and turns one
 * rectangle of it into a link. SetPicture and SetShown both end in the same height calculation, so
 * they can be called in either order. The mouse handlers test the pointer against the hot spot in
 * label coordinates.
 */
#include "shell/banner.h"

#include <QMouseEvent>
#include <QPixmap>

QRect BannerHotspotFromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    // Rejects empty and reversed rectangles. "10,20,110,60" passes and gives x 10, y 20, width 100
    // and height 40.
    if (v[2] <= v[0] || v[3] <= v[1])
        return {};
    return QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

TBannerImage::TBannerImage(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("Image1"));
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow the pointer.
    setMouseTracking(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    SetPicture({});
}

void TBannerImage::SetPicture(const QImage& picture)
{
    hasPicture_ = !picture.isNull();
    setPixmap(hasPicture_ ? QPixmap::fromImage(picture) : QPixmap());
    SetShown(shown_);
}

void TBannerImage::SetShown(bool shown)
{
    shown_ = shown;
    // The pixmap's height is in device pixels and the widget's is not: 120 pixels at a ratio of 2
    // give a height of 60.
    const int height = shown && hasPicture_ ? pixmap().height() / std::max(1.0, pixmap().devicePixelRatio()) : 0;
    setFixedHeight(height);
    setVisible(height > 0);
}

bool TBannerImage::inHotspot(const QPoint& pos) const { return hotspot_.contains(pos); }

void TBannerImage::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(inHotspot(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QLabel::mouseMoveEvent(event);
}

void TBannerImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && inHotspot(event->position().toPoint()) && !link_.isEmpty() && opener_)
        opener_(link_);
    QLabel::mouseReleaseEvent(event);
}
