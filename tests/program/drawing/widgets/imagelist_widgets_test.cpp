/*
 * Checks the two picture list widgets through what they paint: each test builds a list of plain
 * coloured pictures, hands it to the widget, draws into a white QImage and reads single pixels
 * back. The list objects are declared before the widgets that point to them, so they outlive them.
 */
#include "controls/imagelist_widgets.h"
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

QImage filled(int w, int h, const QColor& c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

} // namespace

TEST(ImageComboBox, OneItemPerPictureTwoPixelsTaller)
{
    TNamedImageList list(20, 20);
    for (const char* name : {"a", "b", "c"})
        list.AddImage(name, filled(20, 20, Qt::red));
    TImageComboBox box;
    box.SetImageList(&list);
    ASSERT_EQ(box.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.itemText(i), QString::number(i));
        EXPECT_EQ(box.itemData(i).toInt(), i);
    }
    QStyleOptionViewItem option;
    option.initFrom(box.view());
    const QModelIndex first = box.model()->index(0, 0);
    // The 20 pixel picture plus one pixel above and one below gives 22.
    EXPECT_EQ(box.itemDelegate()->sizeHint(option, first).height(), 22);

    // The list's picture is drawn one pixel in from the item's corner.
    QImage item(40, 22, QImage::Format_ARGB32_Premultiplied);
    item.fill(Qt::white);
    {
        QPainter p(&item);
        option.rect = QRect(0, 0, 40, 22);
        box.itemDelegate()->paint(&p, option, first);
    }
    EXPECT_EQ(item.pixel(1, 1), qRgb(255, 0, 0));
    // Drawn from (1, 1), a 20 by 20 picture ends at pixel (20, 20), so these two checks hit its
    // opposite corners.
    EXPECT_EQ(item.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_NE(item.pixel(30, 10), qRgb(255, 0, 0));

    box.SetImageList(nullptr);
    EXPECT_EQ(box.count(), 0);
}

TEST(ImageListDisplay, SizesToTheListAndShowsOnePicture)
{
    TGPImageList images;
    images.AddGPImage("wide", filled(40, 10, QColor(0, 0, 255)));
    images.AddGPImage("tall", filled(10, 30, QColor(0, 128, 0)));
    TImageListDisplay display;
    display.SetImages(&images);
    // The width comes from the wide picture and the height from the tall one.
    EXPECT_EQ(display.size(), QSize(40, 30));

    display.SetImageIndex(1);
    QImage shot(display.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    // Empty render flags leave out the window background, so the white fill stays wherever the
    // widget paints nothing.
    display.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(shot.pixel(20, 15), qRgb(0, 128, 0)); // stretched over the control

    display.SetImageIndex(-1);
    shot.fill(Qt::white);
    display.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(shot.pixel(20, 15), qRgb(255, 255, 255));
}
