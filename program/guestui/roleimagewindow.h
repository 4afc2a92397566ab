#pragma once
// The role pictures window: every selectable role picture, from which
// pictures are dragged onto roles, guests and groups; picture files are
// imported into the user's images folder, faces are built and edited in the
// face builder, user pictures renamed in place and deleted.
//
// The face builder composes a face from up to ten layers of the chosen face
// type, each variant chosen with a track bar, on the form "FACES".

#include "foundation/dockform.h"

#include <QDialog>
#include <QListWidget>

#include <memory>

class QActionGroup;
class QMenu;
class QToolBar;
class TdynamicFrame;
class TGenericDataSet;
class TOV_RoleImage;

// The list of pictures: items hold the picture's id (data role Qt::UserRole)
// and start picture drags.
class TRoleImageListView : public QListWidget {
    Q_OBJECT
public:
    explicit TRoleImageListView(QWidget* parent = nullptr);
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

protected:
    QStringList mimeTypes() const override;
    void startDrag(Qt::DropActions supportedActions) override;
};

class TFrameImageSelection : public QWidget {
    Q_OBJECT
public:
    explicit TFrameImageSelection(QWidget* parent = nullptr);
    ~TFrameImageSelection() override;

    TRoleImageListView* ListView() const { return ImageSelListView; }
    QAction* Action(const QString& name) const;
    // The picture of the selected item, nullptr when none.
    TOV_RoleImage* SelectedImage() const;
    void UpdateImageList();
    void UpdateActions();
    void UpdateFormUIL();

    void BuildImage();
    void ImportImages();
    void DeleteImage();
    void EditImage();
    void SetViewStyle(const QString& view);

private:
    // The role pictures changed: the list is made anew.
    void roleImagesChanged();
    void createActions();
    void showButtonMenu(const QString& name);
    void itemRenamed(QListWidgetItem* item);
    void applyViewStyle();

    QToolBar* ToolBar1;
    QToolBar* Toolbar2;
    TRoleImageListView* ImageSelListView;
    QMenu* ImageSelPopupMenu;
    QList<QAction*> ActionList1;
    QActionGroup* FViews = nullptr;
    QString FViewStyle = QStringLiteral("IMAGESEL_VIEW_ICONS");
    bool FFilling = false;
    bool FRenaming = false;
};

class TFormImageSelection : public TDockableForm {
    Q_OBJECT
public:
    explicit TFormImageSelection(QWidget* parent = nullptr);
    TFrameImageSelection* Frame() const { return fimageselframe; }
    void UpdateFormUIL() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TFrameImageSelection* fimageselframe;
};

// The face builder: a modal window over the face data set (FACETYPE_SEL,
// TRACK1..TRACK10, FACE_NAME).
class TFormFaces : public QDialog {
    Q_OBJECT
public:
    explicit TFormFaces(QWidget* parent = nullptr);
    ~TFormFaces() override;

    TdynamicFrame* Form() const { return fdynform; }
    void Bind(TGenericDataSet* data, int modifyImageId);
    // Shows the track bars of the layers the current face type has.
    void ConfigureTrackbars();
    void UpdateFormUIL();

private:
    void ok();
    QList<QAction*> FaceFormActions;
    TdynamicFrame* fdynform;
    int FModifyImageId = -1;
};

// Runs the face builder on `data`; the picture it made (a new one, or
// `image` rebuilt under its id), or nullptr when cancelled.
TOV_RoleImage* ShowFaceBuilder(TGenericDataSet* data, TOV_RoleImage* image);
// The one face builder window (made on first use; freed with the program's
// role windows).
TFormFaces* FaceBuilder();
void FreeFaceBuilder();
