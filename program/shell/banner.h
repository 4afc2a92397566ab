#pragma once
// The product banner above the workflow tabs: a picture of the product's
// customization with one clickable area (the hot spot) that opens the
// partner's web page.

#include <QLabel>
#include <QRect>

#include <functional>

// "left,top,right,bottom" as a rectangle (right and bottom outside it); an
// empty rectangle when the text is not four integers.
QRect BannerHotspotFromText(const QString& text);

class TBannerImage : public QLabel {
public:
    explicit TBannerImage(QWidget* parent = nullptr);

    // Shows the picture (none: the banner takes no room).
    void SetPicture(const QImage& picture);
    bool HasPicture() const { return hasPicture_; }
    void SetHotspot(const QRect& hotspot) { hotspot_ = hotspot; }
    void SetLink(const QString& link) { link_ = link; }
    const QString& Link() const { return link_; }
    // How a link is opened (the desktop's handler, web links only).
    void SetOpener(std::function<bool(const QString&)> opener) { opener_ = std::move(opener); }
    // The banner shown at its picture's height, or folded to height 0.
    void SetShown(bool shown);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool inHotspot(const QPoint& pos) const;

    QRect hotspot_;
    QString link_;
    std::function<bool(const QString&)> opener_;
    bool hasPicture_ = false;
    bool shown_ = true;
};
