#pragma once
// Image lists: where the program keeps its icons and pictures.
//
// - TCustomImageList (TImageList): the platform image list, pictures of one
//   size addressed by index, drawn through a virtual DoDraw that the lists
//   below override.
// - TGPImageList: pictures addressed by name, each kept as loaded, greyed and
//   translucent (role and group images, image lists of dynamic forms).
// - TGPImageList2: one strip picture cut into equal sub-images (relation
//   matrix and database explorer icons).
// - TGroupStateImageList: a strip of group-state parts drawn as a composite
//   chosen by a packed index.
// - TGPImageMap: pictures by name (case-insensitive); SharedImageMap is the
//   program-wide one in which every picture file is decoded once.
// Named and combined lists are in imagelist_named.h, the controls showing
// list images in imagelist_widgets.h.

#include "foundation/drawing.h"
#include "foundation/ovexceptions.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

class QPainter;

enum class TDrawingStyle : std::uint8_t { dsFocus, dsSelected, dsNormal, dsTransparent };
enum class TImageType : std::uint8_t { itImage, itMask };
enum TFilterState : std::uint8_t { fsUnselected, fsSelected };

// The platform's "invalid operation" error.
class EInvalidOperation : public EOvError {
public:
    using EOvError::EOvError;
};

// ---------------------------------------------------------------------------

class TCustomImageList {
public:
    explicit TCustomImageList(int width = 16, int height = 16);
    virtual ~TCustomImageList();

    TCustomImageList(const TCustomImageList&) = delete;
    TCustomImageList& operator=(const TCustomImageList&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return images_.size(); }

    // Appends a picture, stretched to the list's size when it differs;
    // returns its index.
    int Add(const QImage& image);
    // The same, with every pixel of `maskColor` made transparent.
    int AddMasked(const QImage& image, QRgb maskColor);
    virtual void Clear();
    // The picture at `index` at the list's size; null out of range.
    QImage GetImage(int index) const;

    // Colours of the extended drawing: BkColor fills behind a normally drawn
    // picture (ov::clNone: nothing), BlendColor tints focused and selected
    // pictures (ov::clNone: they are drawn translucent instead; ov::clDefault: the
    // highlight colour).
    ov::TColor BkColor = ov::clNone;
    ov::TColor BlendColor = ov::clNone;

    void Draw(QPainter& canvas, int x, int y, int index, bool enabled = true);
    void Draw(QPainter& canvas, int x, int y, int index, TDrawingStyle style, TImageType type, bool enabled = true);

protected:
    // Draws picture `index` at (x, y). The base draws the stored picture
    // through the extended drawing, greyed when disabled.
    virtual void DoDraw(int index, QPainter& canvas, int x, int y, TDrawingStyle style, bool enabled);
    // The platform's extended drawing of a stored picture.
    void DrawStored(int index, QPainter& canvas, int x, int y, TDrawingStyle style) const;

private:
    friend void RecreateImageList32(TCustomImageList* list);

    int width_;
    int height_;
    QList<QImage> images_;
};

using TImageList = TCustomImageList;

// Re-creates a list's pictures as 32-bit images with alpha, keeping size and
// order, so icons with an alpha channel keep their transparency. Raises
// EInvalidOperation("Ungültige Bilderliste") when the list has no valid size.
void RecreateImageList32(TCustomImageList* list);

// ---------------------------------------------------------------------------

class TGPImageList {
public:
    TGPImageList();
    ~TGPImageList();

    TGPImageList(const TGPImageList&) = delete;
    TGPImageList& operator=(const TGPImageList&) = delete;

    void Clear();

    // Index of the entry named `filename` when there is one (letter case
    // ignored); else the file's picture added three times (as loaded, greyed,
    // translucent) under the file name. -1 when the file is missing or
    // cannot be decoded.
    int AddImage(const QString& filename);
    // The same for a picture in memory; the caller keeps `fileimg`.
    int AddGPImage(const QString& filename, const QImage& fileimg);

    // Picture `idx` scaled into (x, y, w, h): as loaded for fsSelected,
    // greyed for fsUnselected. Indexes outside the list draw nothing.
    void Draw(QPainter& g, int idx, qreal x, qreal y, qreal w, qreal h, TFilterState filterstate);
    void DrawGreyed(QPainter& g, int idx, qreal x, qreal y, qreal w, qreal h);
    void DrawTransparent(QPainter& g, int idx, qreal x, qreal y, qreal w, qreal h);

    int Count() const { return images_.size(); }
    // The largest width and height of all pictures added.
    int Width() const { return width_; }
    int Height() const { return height_; }
    QString Name(int idx) const;

private:
    struct Entry {
        QString name;
        QImage image;
    };
    static void drawEntry(QPainter& g, const QList<Entry>& list, int idx, const QRectF& target);
    void grow(const QImage& image);

    QList<Entry> images_;       // as loaded
    QList<Entry> greyed_;       // through GhostAttributes
    QList<Entry> transpGreyed_; // through Alpha30Attributes
    int width_ = 0;
    int height_ = 0;
};

// ---------------------------------------------------------------------------

class TGPImageList2 : public TCustomImageList {
public:
    // Loads the strip; a missing or undecodable file leaves the list empty
    // and it draws nothing.
    TGPImageList2(const QString& filename, int subimgw, int subimgh);

    void DrawNormal(QPainter& canvas, int x, int y, int idx, bool enabled);
    void DrawGreyed(QPainter& canvas, int x, int y, int idx);      // the strip at 30 % opacity
    void DrawTransparent(QPainter& canvas, int x, int y, int idx); // the strip ghosted
    void DrawAttributed(QPainter& canvas, int x, int y, int idx, const TImageAttributes& attribs);

    int SubImageWidth() const { return subWidth_; }
    int SubImageHeight() const { return subHeight_; }
    bool Loaded() const { return !images_.isNull(); }

protected:
    void DoDraw(int index, QPainter& canvas, int x, int y, TDrawingStyle style, bool enabled) override;

private:
    void drawPart(QPainter& canvas, const QImage& strip, int x, int y, int idx) const;

    QImage images_;       // as loaded
    QImage transpImages_; // through GhostAttributes
    QImage greyedImages_; // through Alpha30Attributes
    int subWidth_;
    int subHeight_;
};

// ---------------------------------------------------------------------------

class TGroupStateImageList : public TCustomImageList {
public:
    // Parts of subimgw x subimgh, which is also the list's size.
    TGroupStateImageList(const QString& filename, int subimgw, int subimgh);

    bool Loaded() const { return !images_.isNull(); }

protected:
    // Draws the composite of the parts chosen by the four 2-bit states
    // packed into `index`.
    void DoDraw(int index, QPainter& canvas, int x, int y, TDrawingStyle style, bool enabled) override;

private:
    void drawPart(QPainter& canvas, int part, int state, int x, int y) const;

    QImage images_;       // as loaded
    QImage transpImages_; // through Alpha40Attributes
    QImage greyedImages_; // through GhostAttributes3
};

// ---------------------------------------------------------------------------

class TGPImageMap {
public:
    // The picture stored under `name` (letter case ignored); null when absent.
    QImage GetImage(const QString& name) const;
    // Stores `img` under `name`. Returns `img` when the name was new, else
    // the picture it replaced.
    QImage AddImage(const QString& name, const QImage& img);
    bool HasImage(const QString& name) const;
    void Clear();
    int Count() const { return images_.size(); }

private:
    QHash<QString, QImage> images_; // keyed by the case-folded name
};

// The program-wide picture map: every picture file shown by several objects
// is decoded once and kept here under its resolved path.
extern TGPImageMap SharedImageMap;

// The picture of the file at `path`, decoded the first time it is asked for
// and kept in SharedImageMap; null while the file cannot be read (it is
// tried again at the next call).
QImage SharedImageFromFile(const QString& path);

// The shipped picture that objects show in place of a picture whose file is
// missing; null when it is not shipped.
QImage MissingImagePicture();
