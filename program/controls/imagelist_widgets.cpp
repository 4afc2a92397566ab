/*
 * Shows pictures from image lists in two widgets: one paints a single picture, the other is a
 * combo box whose items are pictures. The combo box stores each picture's index as item data when
 * SetImageList fills it; ImageItemDelegate reads that index for the drop-down and paintEvent reads
 * it for the closed field. Both look the list up at paint time, so a box without one draws no
 * picture.
 */
#include "controls/imagelist_widgets.h"

#include "foundation/imagelist.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

// ---------------------------------------------------------------------------
// TImageListDisplay

TImageListDisplay::TImageListDisplay(QWidget* parent) : QWidget(parent) {}

// The widget takes the list's picture size; with null it keeps its size and paints nothing.
void TImageListDisplay::SetImages(TGPImageList* images)
{
    images_ = images;
    if (images_)
        resize(images_->Width(), images_->Height());
    update();
}

void TImageListDisplay::SetImageIndex(int index)
{
    imageIndex_ = index;
    update();
}

void TImageListDisplay::paintEvent(QPaintEvent*)
{
    if (!images_)
        return;
    QPainter p(this);
    images_->Draw(p, imageIndex_, 0, 0, width(), height(), fsSelected);
}

// ---------------------------------------------------------------------------
// TImageComboBox

namespace {

// Draws each item as its picture alone, one pixel in from the item's corner.
class ImageItemDelegate : public QStyledItemDelegate {
public:
    explicit ImageItemDelegate(TImageComboBox* box) : QStyledItemDelegate(box), box_(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // One pixel is left above and below: a 16-pixel picture gives an 18-pixel row.
        if (const TCustomImageList* list = box_->ImageList())
            size.setHeight(list->Height() + 2);
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        TCustomImageList* list = box_->ImageList();
        const int image = index.data(Qt::UserRole).toInt();
        if (list && image >= 0)
            list->Draw(*painter, option.rect.left() + 1, option.rect.top() + 1, image, true);
    }

private:
    TImageComboBox* box_;
};

} // namespace

TImageComboBox::TImageComboBox(QWidget* parent) : QComboBox(parent) { setItemDelegate(new ImageItemDelegate(this)); }

void TImageComboBox::SetImageList(TCustomImageList* list)
{
    imageList_ = list;
    // Items are made once from the present count, so pictures added to the list later need another
    // call.
    clear();
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i)
        addItem(QString::number(i), i);
}

void TImageComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no current item the data is invalid, and toInt() alone would give 0, the first picture.
    const int image = currentData(Qt::UserRole).isValid() ? currentData(Qt::UserRole).toInt() : -1;
    if (!imageList_ || image < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    imageList_->Draw(p, field.left() + 1, field.top() + 1, image, isEnabled());
}
