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

TFormSegmentLibrary::TFormSegmentLibrary(TTableLibrary* library, TRoomWindows* windows, QWidget* parent)
    : TFormLibraryBase(library, windows,
                       {"SEGMENT_LIBRARY", "Segment Categories", dsSegmentLibrary, Qt::Vertical, true, true, 20, false},
                       parent)
{
    setObjectName(QStringLiteral("FormSegmentLibrary"));
    // The preview starts large enough for a thumbnail and a few lines.
    splitter()->setSizes({320, kThumbBox + 100});
    previewChanged();
}

TFormSegmentLibrary::~TFormSegmentLibrary() = default;

int TFormSegmentLibrary::drawPreviewThumbnail(QPainter& p, const QSize& size, TOV_Object* obj) const
{
    int used = 0;
    const double scale = obj->GetObjectThumbnailSize(kThumbBox, kThumbBox, used);
    const int drawn = static_cast<int>(std::lround(obj->EWidth() * scale));
    p.save();
    p.translate(std::max(0, (size.width() - drawn) / 2), kThumbTop);
    obj->DrawObjectSegmentThumbnail(p, kThumbBox, kThumbBox, used);
    p.restore();
    return used;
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
