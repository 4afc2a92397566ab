/*
 * Adds pictures to a named image list, each name once. The file routines find and load the picture
 * and pass it to AddNamedGPImage, which brings it to the list's size.
 */
#include "foundation/ovsetup.h"

#include "foundation/imagelist_named.h"
#include "foundation/pathutils.h"

#include <QFileInfo>
#include <QPainter>

int AddNamedGPImage(TNamedImageList* list, const QString& name, const QImage& image)
{
    if (!list)
        return -1;
    const int found = list->GetIndexByName(name);
    if (found >= 0)
        return found;
    QImage scaled(list->Width(), list->Height(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before painting: transparent for
    // pictures with alpha, white for the others.
    scaled.fill(image.hasAlphaChannel() ? QColor(255, 255, 255, 0) : QColor(Qt::white));
    {
        // The block ends the painter before the image is handed to the list.
        QPainter p(&scaled);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the full rectangle without keeping its proportions: 100 x 50
        // in a 16 x 16 list becomes square.
        p.drawImage(scaled.rect(), image);
    }
    return list->AddImage(name, scaled);
}

int AddNamedImageFile(TNamedImageList* list, const QString& name, const QString& sub)
{
    return AddNamedImageFileFrom(list, name, name, sub);
}

int AddNamedImageFileFrom(TNamedImageList* list, const QString& name, const QString& alternative, const QString& sub)
{
    if (!list)
        return -1;
    // Asking the list first saves looking for and loading a file whose name is already there.
    const int found = list->GetIndexByName(name);
    if (found >= 0)
        return found;
    QString path = DataFolderPath(name, sub);
    if (!QFileInfo(path).isFile())
        path = DataFolderPath(alternative, sub);
    QImage image;
    if (!QFileInfo(path).isFile() || !image.load(path))
        return -1;
    return AddNamedGPImage(list, name, image);
}
