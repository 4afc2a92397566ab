/*
 * Gives the pictures of an image list names by keeping records of name and index beside the base
 * list, which holds the pictures themselves. Adding, renaming and looking up share one linear
 * search that ignores letter case, while drawing works by index and ignores names. Disabled
 * pictures are greyed in two ways: CreateDisabledImages builds a second list and keeps it, whereas
 * DoDraw greys a single picture at the moment it is drawn.
 */
#include "foundation/imagelist_named.h"

#include <QPainter>

// ---------------------------------------------------------------------------
// TNamedImageList

TNamedImageList::TNamedImageList(int width, int height) : TCustomImageList(width, height) {}

TNamedImageList::~TNamedImageList() = default;

int TNamedImageList::findName(const QString& name) const
{
    // The first match wins, so when a rename leaves two records with the same name, the earlier
    // one is found.
    for (int i = 0; i < imageNames_.size(); ++i)
        if (imageNames_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TNamedImageList::AddImage(const QString& name, const QImage& img)
{
    const int known = findName(name);
    if (known >= 0)
        return imageNames_[known].index;
    const int index = Add(img);
    imageNames_.append({name, index});
    return index;
}

int TNamedImageList::AddImage(const QString& name, const QImage& bmp, ov::TColor maskcolor)
{
    const int known = findName(name);
    if (known >= 0)
        return imageNames_[known].index;
    const int index = AddMasked(bmp, ov::ColorToArgb(maskcolor));
    imageNames_.append({name, index});
    return index;
}

int TNamedImageList::GetIndexByName(const QString& name) const
{
    const int at = findName(name);
    return at >= 0 ? imageNames_[at].index : -1;
}

void TNamedImageList::RenameImage(const QString& oldname, const QString& newname)
{
    const int at = findName(oldname);
    if (at >= 0)
        imageNames_[at].name = newname;
}

// A removed name can be added again; AddImage then finds no record and appends another picture at
// a new index.
void TNamedImageList::RemoveImage(const QString& name)
{
    const int at = findName(name);
    if (at >= 0)
        imageNames_.removeAt(at);
}

void TNamedImageList::Clear()
{
    imageNames_.clear();
    TCustomImageList::Clear();
}

QStringList TNamedImageList::ImageNames() const
{
    QStringList names;
    for (const NamedIndex& n : imageNames_)
        names.append(n.name);
    return names;
}

TCustomImageList* TNamedImageList::CreateDisabledImages()
{
    if (!disabled_) {
        auto copy = std::make_unique<TCustomImageList>(Width(), Height());
        // Each picture is drawn on a ground of colour 5757 (red 125, green
        // 22, blue 0) and turned grey; that ground turns into the grey 120,
        // which becomes the transparent colour.
        const QColor ground = ov::ColorToQColor(5757);
        const QRgb mask = qRgb(120, 120, 120);
        for (int i = 0; i < Count(); ++i) {
            QImage bmp(Width(), Height(), QImage::Format_RGB32);
            bmp.fill(ground);
            {
                QPainter p(&bmp);
                DrawStored(i, p, 0, 0, TDrawingStyle::dsNormal);
            }
            for (int y = 0; y < bmp.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(bmp.scanLine(y));
                for (int x = 0; x < bmp.width(); ++x) {
                    const QRgb px = line[x];
                    // The average is halved and raised by 96, so results lie between 96 and 223.
                    // For the ground, 125 + 22 + 0 = 147, 147 / 3 = 49, 49 / 2 = 24 and 24 + 96 =
                    // 120, which is exactly the mask colour.
                    const int g = ((qRed(px) + qGreen(px) + qBlue(px)) / 3) / 2 + 96;
                    line[x] = qRgb(g, g, g);
                }
            }
            copy->AddMasked(bmp, mask);
        }
        disabled_ = std::move(copy);
    }
    RecreateImageList32(disabled_.get());
    return disabled_.get();
}

void TNamedImageList::DoDraw(int index, QPainter& canvas, int x, int y, TDrawingStyle style, bool enabled)
{
    if (Count() == 0 || GetImage(index).isNull())
        return;
    if (enabled) {
        DrawStored(index, canvas, x, y, style);
        return;
    }
    // The picture is first drawn with its style onto a transparent buffer, so that the disabled
    // attributes act on the finished result, tint included, and not on the canvas behind it.
    QImage bmp(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
    if (bmp.isNull())
        return;
    bmp.fill(Qt::transparent);
    {
        QPainter p(&bmp);
        DrawStored(index, p, 0, 0, style);
    }
    DrawImageAttributed(canvas, QRectF(x, y, Width(), Height()), bmp, QRectF(bmp.rect()), DisabledAttributes);
}
