/*
 * Keeps pictures in memory and draws them by index, by name or as cells of a wide strip. The basic
 * list stores separate bitmaps of one size, and TGPImageList stores named pictures. TGPImageList2
 * and TGroupStateImageList load one strip each and cut cells out of it. The filtered variants are
 * rendered once, when a picture or strip is loaded, so that drawing merely selects a bitmap. A
 * shared map caches files by name for the whole program. Bad indexes and pictures that failed to
 * load draw nothing.
 */
#include "foundation/imagelist.h"

#include "foundation/pathutils.h"

#include <QFileInfo>
#include <QPainter>

// Filled on demand by SharedImageFromFile; entries stay until they are replaced or the map is
// cleared.
TGPImageMap SharedImageMap;

namespace {

QImage newBitmap(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is blended onto it.
    // It is null if the allocation failed.
    if (!img.isNull())
        img.fill(Qt::transparent);
    return img;
}

// The image drawn into a new 32-bit ARGB bitmap of its size through the
// attributes (none: unchanged).
QImage copyThrough(const QImage& image, const TImageAttributes* attributes)
{
    // A null image has zero width and height, so it ends here as a null copy.
    QImage copy = newBitmap(image.width(), image.height());
    if (copy.isNull())
        return {};
    QPainter p(&copy);
    if (attributes)
        DrawImageAttributed(p, QRectF(copy.rect()), image, QRectF(image.rect()), *attributes);
    else
        p.drawImage(0, 0, image);
    return copy;
}

QColor blendColour(ov::TColor c)
{
    if (c == ov::clDefault)
        return ov::ColorToQColor(ov::SystemColor(ov::COLOR_HIGHLIGHT));
    return ov::ColorToQColor(c);
}

} // namespace

// ---------------------------------------------------------------------------
// TCustomImageList

TCustomImageList::TCustomImageList(int width, int height) : width_(width), height_(height) {}

TCustomImageList::~TCustomImageList() = default;

// A list without a positive size keeps each picture at its own size. A null image is still
// appended and takes up an index, so the indexes returned later do not shift.
int TCustomImageList::Add(const QImage& image)
{
    QImage stored = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (stored.size() != QSize(width_, height_) && width_ > 0 && height_ > 0)
        stored = ScaleImage(stored, width_, height_);
    images_.append(stored);
    return images_.size() - 1;
}

int TCustomImageList::AddMasked(const QImage& image, QRgb maskColor)
{
    // The non-premultiplied format keeps colour values independent of alpha, so they can be
    // compared with the mask colour. This happens before Add, whose smooth scaling would mix the
    // mask colour into neighbouring pixels.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // Forcing the alpha bits on both sides compares colour alone: with the mask 0x00FF00FF, a
    // pixel 0x80FF00FF matches and becomes 0.
    const QRgb key = maskColor | 0xFF000000u;
    for (int y = 0; y < masked.height(); ++y) {
        // Asking for a writable line detaches the data, so the caller's image keeps its pixels.
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] | 0xFF000000u) == key && qAlpha(line[x]) != 0)
                line[x] = 0;
    }
    return Add(masked);
}

void TCustomImageList::Clear() { images_.clear(); }

QImage TCustomImageList::GetImage(int index) const
{
    return index >= 0 && index < images_.size() ? images_[index] : QImage();
}

void TCustomImageList::Draw(QPainter& canvas, int x, int y, int index, bool enabled)
{
    DoDraw(index, canvas, x, y, TDrawingStyle::dsNormal, enabled);
}

void TCustomImageList::Draw(QPainter& canvas, int x, int y, int index, TDrawingStyle style, TImageType /*type*/,
                            bool enabled)
{
    DoDraw(index, canvas, x, y, style, enabled);
}

void TCustomImageList::DrawStored(int index, QPainter& canvas, int x, int y, TDrawingStyle style) const
{
    const QImage image = GetImage(index);
    if (image.isNull())
        return;
    // The target has the list's size, whatever the size of the stored picture.
    const QRect target(x, y, width_, height_);
    canvas.save();
    switch (style) {
    case TDrawingStyle::dsNormal:
        if (BkColor != ov::clNone && BkColor != ov::clDefault)
            canvas.fillRect(target, ov::ColorToQColor(BkColor));
        canvas.drawImage(target, image);
        break;
    case TDrawingStyle::dsTransparent: canvas.drawImage(target, image); break;
    case TDrawingStyle::dsFocus:
    case TDrawingStyle::dsSelected: {
        const qreal share = style == TDrawingStyle::dsFocus ? 0.25 : 0.5;
        if (BlendColor == ov::clNone) {
            // Without a blend colour the picture is faded instead: focus leaves 75 percent and
            // selection 50 percent of the canvas's current opacity. The restore below brings that
            // opacity back.
            canvas.setOpacity(canvas.opacity() * (1 - share));
            canvas.drawImage(target, image);
            break;
        }
        // Tint the picture's own pixels only.
        QImage tinted = image;
        QPainter t(&tinted);
        // SourceAtop keeps the alpha of the picture, so transparent pixels take no tint. The
        // painter works on a copy, and the stored picture stays untinted.
        t.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QColor c = blendColour(BlendColor);
        c.setAlphaF(share);
        t.fillRect(tinted.rect(), c);
        // The painter must be finished before the picture it paints on is used as a source.
        t.end();
        canvas.drawImage(target, tinted);
        break;
    }
    }
    canvas.restore();
}

// A disabled picture is drawn in greyscale whatever the style, so neither background nor blend
// colour applies to it.
void TCustomImageList::DoDraw(int index, QPainter& canvas, int x, int y, TDrawingStyle style, bool enabled)
{
    if (enabled) {
        DrawStored(index, canvas, x, y, style);
        return;
    }
    const QImage image = GetImage(index);
    if (!image.isNull())
        DrawImageAttributed(canvas, QRectF(x, y, width_, height_), image, QRectF(image.rect()), GreyscaleAttributes);
}

// Converts the stored pictures in place and in order, so existing indexes remain valid. A null
// list is ignored, while a list without a positive size raises an exception before anything is
// changed.
void RecreateImageList32(TCustomImageList* list)
{
    if (!list)
        return;
    if (list->width_ <= 0 || list->height_ <= 0)
        throw EInvalidOperation(QStringLiteral("Ungültige Bilderliste"));
    const QList<QImage> copies = list->images_;
    list->images_.clear();
    for (const QImage& image : copies)
        list->images_.append(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// ---------------------------------------------------------------------------
// TGPImageList

TGPImageList::TGPImageList() = default;

TGPImageList::~TGPImageList() { Clear(); }

// The three lists are addressed by the same index and therefore have to be emptied together.
void TGPImageList::Clear()
{
    images_.clear();
    greyed_.clear();
    transpGreyed_.clear();
}

int TGPImageList::AddImage(const QString& filename)
{
    // The name is looked up before the disk is touched, so a picture already in the list is found
    // even if its file has since gone.
    for (int i = 0; i < images_.size(); ++i)
        if (images_[i].name.compare(filename, Qt::CaseInsensitive) == 0)
            return i;
    if (!QFileInfo(filename).isFile())
        return -1;
    return AddGPImage(filename, LoadImageFromFile(filename));
}

// The list's size follows the largest width and the largest height seen, which may come from
// different pictures.
void TGPImageList::grow(const QImage& image)
{
    width_ = std::max(width_, image.width());
    height_ = std::max(height_, image.height());
}

// The first picture under a name stays: adding another under the same name, in any case, returns
// the old index and ignores the new image. The result is -1 if there is no usable image.
int TGPImageList::AddGPImage(const QString& filename, const QImage& fileimg)
{
    for (int i = 0; i < images_.size(); ++i)
        if (images_[i].name.compare(filename, Qt::CaseInsensitive) == 0)
            return i;
    if (fileimg.isNull())
        return -1;

    const QImage loaded = copyThrough(fileimg, nullptr);
    if (loaded.isNull())
        return -1;
    images_.append({filename, loaded});
    const int index = images_.size() - 1;
    grow(loaded);

    // The variants are made from the source image and stored under the same name, ready for the
    // draw methods.
    const QImage greyed = copyThrough(fileimg, &GhostAttributes);
    if (!greyed.isNull()) {
        greyed_.append({filename, greyed});
        grow(greyed);
    }
    const QImage translucent = copyThrough(fileimg, &Alpha30Attributes);
    if (!translucent.isNull()) {
        transpGreyed_.append({filename, translucent});
        grow(translucent);
    }
    return index;
}

QString TGPImageList::Name(int idx) const { return idx >= 0 && idx < images_.size() ? images_[idx].name : QString(); }

// Stretches the picture to the target rectangle. The save and restore keep the smoothing hint from
// leaking into the caller's painter.
void TGPImageList::drawEntry(QPainter& g, const QList<Entry>& list, int idx, const QRectF& target)
{
    if (idx < 0 || idx >= list.size())
        return;
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(target, list[idx].image);
    g.restore();
}

void TGPImageList::Draw(QPainter& g, int idx, qreal x, qreal y, qreal w, qreal h, TFilterState filterstate)
{
    if (idx < 0 || idx >= images_.size())
        return;
    // Only fsSelected shows the picture as loaded; any other state shows the greyed one.
    drawEntry(g, filterstate == fsSelected ? images_ : greyed_, idx, QRectF(x, y, w, h));
}

void TGPImageList::DrawGreyed(QPainter& g, int idx, qreal x, qreal y, qreal w, qreal h)
{
    drawEntry(g, greyed_, idx, QRectF(x, y, w, h));
}

void TGPImageList::DrawTransparent(QPainter& g, int idx, qreal x, qreal y, qreal w, qreal h)
{
    drawEntry(g, transpGreyed_, idx, QRectF(x, y, w, h));
}

// ---------------------------------------------------------------------------
// TGPImageList2

TGPImageList2::TGPImageList2(const QString& filename, int subimgw, int subimgh)
    : TCustomImageList(), subWidth_(subimgw), subHeight_(subimgh)
{
    // If loading fails, all strips stay null and the draw methods return without painting.
    images_ = LoadBitmapFromFile(filename);
    if (images_.isNull())
        return;
    transpImages_ = copyThrough(images_, &GhostAttributes);
    greyedImages_ = copyThrough(images_, &Alpha30Attributes);
}

// The strip is a single row of cells. With a cell width of 16, index 3 starts at x = 48; an index
// past the end does not meet the strip and is skipped.
void TGPImageList2::drawPart(QPainter& canvas, const QImage& strip, int x, int y, int idx) const
{
    if (strip.isNull() || idx < 0 || subWidth_ <= 0 || subHeight_ <= 0)
        return;
    const QRect source(idx * subWidth_, 0, subWidth_, subHeight_);
    if (!strip.rect().intersects(source))
        return;
    canvas.drawImage(QRect(x, y, subWidth_, subHeight_), strip, source);
}

// The style has no effect here; only the enabled flag chooses the strip.
void TGPImageList2::DoDraw(int index, QPainter& canvas, int x, int y, TDrawingStyle /*style*/, bool enabled)
{
    if (index < 0)
        return;
    if (enabled)
        drawPart(canvas, images_, x, y, index);
    else
        DrawGreyed(canvas, x, y, index);
}

void TGPImageList2::DrawNormal(QPainter& canvas, int x, int y, int idx, bool enabled)
{
    DoDraw(idx, canvas, x, y, TDrawingStyle::dsNormal, enabled);
}

void TGPImageList2::DrawGreyed(QPainter& canvas, int x, int y, int idx) { drawPart(canvas, greyedImages_, x, y, idx); }

void TGPImageList2::DrawTransparent(QPainter& canvas, int x, int y, int idx)
{
    drawPart(canvas, transpImages_, x, y, idx);
}

void TGPImageList2::DrawAttributed(QPainter& canvas, int x, int y, int idx, const TImageAttributes& attribs)
{
    if (images_.isNull() || idx < 0 || subWidth_ <= 0 || subHeight_ <= 0)
        return;
    const QRect source(idx * subWidth_, 0, subWidth_, subHeight_);
    if (!images_.rect().intersects(source))
        return;
    // The attributes are applied to the strip as loaded, so they do not add to the effect of a
    // prepared variant.
    DrawImageAttributed(canvas, QRectF(x, y, subWidth_, subHeight_), images_, QRectF(source), attribs);
}

// ---------------------------------------------------------------------------
// TGroupStateImageList

TGroupStateImageList::TGroupStateImageList(const QString& filename, int subimgw, int subimgh)
    : TCustomImageList(subimgw, subimgh)
{
    images_ = LoadBitmapFromFile(filename);
    if (images_.isNull())
        return;
    transpImages_ = copyThrough(images_, &Alpha40Attributes);
    greyedImages_ = copyThrough(images_, &GhostAttributes3);
}

void TGroupStateImageList::drawPart(QPainter& canvas, int part, int state, int x, int y) const
{
    // Parts 0 and 1 show the state 0 greyed; the answer parts 2..4 only
    // show the states 1 (translucent) and 2 (as loaded).
    const QImage* strip = nullptr;
    if (state == 0 && part <= 1)
        strip = &greyedImages_;
    else if (state == 1)
        strip = &transpImages_;
    else if (state == 2)
        strip = &images_;
    // State 3 selects no strip, and neither does state 0 for parts 2 to 4, so these draw nothing.
    if (!strip || strip->isNull() || Width() <= 0 || Height() <= 0)
        return;
    const QRect source(part * Width(), 0, Width(), Height());
    if (!strip->rect().intersects(source))
        return;
    canvas.drawImage(QRect(x, y, Width(), Height()), *strip, source);
}

// The index is not a position but four packed states of two bits each, lowest first. Index 90
// (binary 01 01 10 10) gives s0 = 2, s1 = 2, s2 = 1 and s3 = 1. The parts are laid over each other
// at the same place, so later ones cover earlier ones.
void TGroupStateImageList::DoDraw(int index, QPainter& canvas, int x, int y, TDrawingStyle /*style*/, bool /*enabled*/)
{
    const int s0 = index & 3;
    const int s1 = (index >> 2) & 3;
    const int s2 = (index >> 4) & 3;
    const int s3 = (index >> 6) & 3;
    drawPart(canvas, 0, s0, x, y);
    drawPart(canvas, 1, s1, x, y);
    // When both answers are set, part 4 replaces parts 2 and 3 and takes its state from s2 alone.
    // Index 90 thus draws part 4 in state 1.
    if (s2 >= 1 && s3 >= 1) {
        drawPart(canvas, 4, s2, x, y);
    } else {
        drawPart(canvas, 2, s2, x, y);
        drawPart(canvas, 3, s3, x, y);
    }
}

// ---------------------------------------------------------------------------
// TGPImageMap

QImage TGPImageMap::GetImage(const QString& name) const { return images_.value(name.toCaseFolded()); }

// Replaces an existing entry and returns the picture it held; for a new name it returns the
// picture just added. Names are case-folded here as in the lookups, so spellings that differ only
// in case share one entry.
QImage TGPImageMap::AddImage(const QString& name, const QImage& img)
{
    const QString key = name.toCaseFolded();
    auto it = images_.find(key);
    if (it == images_.end()) {
        images_.insert(key, img);
        return img;
    }
    QImage previous = it.value();
    it.value() = img;
    return previous;
}

bool TGPImageMap::HasImage(const QString& name) const { return images_.contains(name.toCaseFolded()); }

void TGPImageMap::Clear() { images_.clear(); }

QImage SharedImageFromFile(const QString& path)
{
    if (!SharedImageMap.HasImage(path)) {
        const QImage img = LoadBitmapFromFile(path);
        // A failed load is not cached, so the next call tries the file again. A cached picture, by
        // contrast, is not reread when its file changes.
        if (img.isNull())
            return {};
        SharedImageMap.AddImage(path, img);
    }
    return SharedImageMap.GetImage(path);
}

// Goes through the shared cache, so the file is read once; the result is null if it cannot be
// loaded.
QImage MissingImagePicture()
{
    return SharedImageFromFile(DataFolderPath(QStringLiteral("missing_image.png"), QStringLiteral("system")));
}
