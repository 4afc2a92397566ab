#pragma once
// Controls that show image-list pictures: TImageListDisplay shows one picture
// of a TGPImageList, TImageComboBox offers the pictures of an image list as
// its items (the image fields of dynamic forms).

#include <QComboBox>
#include <QWidget>

class TCustomImageList;
class TGPImageList;

class TImageListDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TImageListDisplay(QWidget* parent = nullptr);

    TGPImageList* Images() const { return images_; }
    // Not owned. Sizes the control to the list's largest picture.
    void SetImages(TGPImageList* images);
    int ImageIndex() const { return imageIndex_; }
    // -1 shows nothing.
    void SetImageIndex(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGPImageList* images_ = nullptr;
    int imageIndex_ = -1;
};

class TImageComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TImageComboBox(QWidget* parent = nullptr);

    TCustomImageList* ImageList() const { return imageList_; }
    // Not owned. Replaces the items by one per picture: text the decimal
    // index, data the index; items are the list's height + 2 high.
    void SetImageList(TCustomImageList* list);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TCustomImageList* imageList_ = nullptr;
};
