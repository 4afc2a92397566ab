#pragma once
// TNamedImageList: icons of one size (16 x 16 unless set otherwise) with a
// name each (action images, role images, table-library thumbnails), and a
// greyed copy for disabled tool buttons built on first request.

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
