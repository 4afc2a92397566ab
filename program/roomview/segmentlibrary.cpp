#include "roomview/segmentlibrary.h"

#include "rooms/roomobject.h"

#include <QPainter>
#include <QScrollArea>
#include <QSplitter>

#include <cmath>

namespace {

// The thumbnail's box and where the text starts below it.
constexpr int kThumbBox = 100;
constexpr int kThumbTop = 4;
constexpr int kTextGap = 16;

} // namespace

TFormSegmentLibrary::TFormSegmentLibrary(TTableLibrary* library, QWidget* parent)
    : TFormLibraryBase(library, {"SEGMENT_LIBRARY", "Segment Categories", dsSegmentLibrary, Qt::Vertical, true, true},
                       parent)
{
    setObjectName(QStringLiteral("FormSegmentLibrary"));
    FormSegmentLibrary = this;
    // The preview starts large enough for a thumbnail and a few lines.
    splitter()->setSizes({320, kThumbBox + 100});
    previewChanged();
}

TFormSegmentLibrary::~TFormSegmentLibrary()
{
    if (FormSegmentLibrary == this)
        FormSegmentLibrary = nullptr;
}

QImage TFormSegmentLibrary::PreviewImage(const QSize& size) const
{
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(LibraryPreviewColour());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    int used = 0;
    QString text;
    int textWidth = size.width() - 4;
    if (TOV_Object* obj = SelectedObject()) {
        const double scale = obj->GetObjectThumbnailSize(kThumbBox, kThumbBox, used);
        const int drawn = static_cast<int>(std::lround(obj->EWidth() * scale));
        p.save();
        p.translate(std::max(0, (size.width() - drawn) / 2), kThumbTop);
        obj->DrawObjectSegmentThumbnail(p, kThumbBox, kThumbBox, used);
        p.restore();
        obj->FreeImageCache();
        text = obj->GetHintText();
        textWidth = size.width() - 20;
    } else {
        text = previewIdleText();
    }
    const QRect r(2, used + kTextGap, textWidth, size.height() - used - kTextGap);
    if (!text.isEmpty() && r.height() > 0 && r.width() > 0)
        DrawLibraryText(p, r, text, palette().color(QPalette::WindowText), false);
    return img;
}

int TFormSegmentLibrary::PreviewHeight(int width) const
{
    int used = 0;
    QString text;
    if (TOV_Object* obj = SelectedObject()) {
        obj->GetObjectThumbnailSize(kThumbBox, kThumbBox, used);
        text = obj->GetHintText();
    } else {
        text = previewIdleText();
    }
    return used + kTextGap + LibraryTextHeight(font(), width - 20, text) + 20;
}

void TFormSegmentLibrary::previewChanged()
{
    // The preview is as high as thumbnail and text need; the scroll box
    // around it scrolls what does not fit.
    if (QWidget* preview = previewWidget()) {
        preview->setMinimumHeight(PreviewHeight(std::max(preview->width(), 100)));
        preview->update();
    }
}
