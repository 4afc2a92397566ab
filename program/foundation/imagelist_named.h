#pragma once
// Image lists addressed by name, and a list that lays one icon of another
// list over a base picture.
//
// - TNamedImageList: icons of one size (16 x 16 unless set otherwise) with a
//   name each (action images, role images, table-library thumbnails), and a
//   greyed copy for disabled tool buttons built on first request.
// - TCombinedImageList: picture i is the base picture with icon i - 1 of the
//   overlay list centred on it (role markers on seat-list items).

#include "foundation/imagelist.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TNamedImageList : public TCustomImageList {
public:
    explicit TNamedImageList(int width = 16, int height = 16);
    ~TNamedImageList() override;

    // An existing name returns its index unchanged; otherwise the picture is
    // appended (stretched to the list's size) under the name.
    int AddImage(const QString& name, const QImage& img);
    // The same, with every pixel of `maskcolor` made transparent.
    int AddImage(const QString& name, const QImage& bmp, ov::TColor maskcolor);

    // The index recorded for the name (letter case ignored), -1 when absent.
    int GetIndexByName(const QString& name) const;
    void RenameImage(const QString& oldname, const QString& newname);
    // Forgets the name only: the picture stays and no index changes.
    void RemoveImage(const QString& name);
    void Clear() override;
    QStringList ImageNames() const;

    // The greyed copy of the list, built on the first call and owned by this
    // list; every call re-creates it as 32-bit.
    TCustomImageList* CreateDisabledImages();

protected:
    void DoDraw(int index, QPainter& canvas, int x, int y, TDrawingStyle style, bool enabled) override;

private:
    struct NamedIndex {
        QString name;
        int index;
    };
    int findName(const QString& name) const;

    QList<NamedIndex> imageNames_;
    std::unique_ptr<TCustomImageList> disabled_;
};

class TCombinedImageList : public TCustomImageList {
public:
    explicit TCombinedImageList(int width = 26, int height = 26);

    QImage BaseImage() const { return baseImage_; }
    void SetBaseImage(const QImage& image) { baseImage_ = image; }
    // Not owned.
    TCustomImageList* OverlayImages() const { return overlayImages_; }
    void SetOverlayImages(TCustomImageList* list) { overlayImages_ = list; }

    void Clear() override {}

protected:
    void DoDraw(int index, QPainter& canvas, int x, int y, TDrawingStyle style, bool enabled) override;

private:
    QImage baseImage_;
    TCustomImageList* overlayImages_ = nullptr;
};
