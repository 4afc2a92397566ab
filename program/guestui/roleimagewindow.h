#pragma once
// The role pictures window: every selectable role picture, from which
// pictures are dragged onto roles, guests and groups; picture files are
// imported into the user's images folder, faces are built and edited in the
// face builder, user pictures renamed in place and deleted.
//
// The face builder composes a face from up to ten layers of the chosen face
// type, each variant chosen with a track bar, on the form "FACES".

#include "controls/commandtable.h"
#include "controls/dockform.h"
#include "foundation/objectref.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QListView>

#include <functional>
#include <memory>
#include <vector>

class QActionGroup;
class QMenu;
class QToolBar;
class TdynamicFrame;
class TGenericDataSet;
class TNamedImageList;
class TOV_RoleImage;
class TProgramState;
class TOVMainForm;

// The selectable role pictures of the program's role configuration (those
// with a picture and not hidden), in list order: a model over the pictures'
// list whose rows hold their pictures through handles. It follows the list
// when the role pictures change; a user picture is renamed by editing its
// name.
class TRoleImageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum TPictureSize { psSmall, psNormal, psLarge };
    explicit TRoleImageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display and edit: the picture's name; decoration: the picture in the
    // size shown; Qt::UserRole: the picture's id.
    QVariant data(const QModelIndex& index, int role) const override;
    // A new name for a user picture; a name another picture has is refused
    // (the user is told).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The drag of the first picture.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::LinkAction | Qt::CopyAction; }

    void SetPictureSize(TPictureSize size);
    TPictureSize PictureSize() const { return FSize; }
    // The role configuration's picture list of the size shown (nullptr
    // without the program's role configuration).
    TNamedImageList* PictureList() const;
    // Brings the rows in line with the role pictures.
    void Sync();
    TOV_RoleImage* ImageAt(const QModelIndex& index) const;

private:
    std::vector<TRef<TOV_RoleImage>> FRows;
    TPictureSize FSize = psNormal;
};

// The list of pictures: starts picture drags.
class TRoleImageListView : public QListView {
    Q_OBJECT
public:
    explicit TRoleImageListView(QWidget* parent = nullptr);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

class TFrameImageSelection : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` (nullptr: none) chooses the pictures to import, holds the
    // face builder and gives the tool bars and menu its actions. `state`:
    // the program's state whose role pictures it shows (nullptr: none).
    explicit TFrameImageSelection(TProgramState* state, QWidget* parent = nullptr, TOVMainForm* mainWindow = nullptr);
    ~TFrameImageSelection() override;

    TRoleImageListView* ListView() const { return ImageSelListView; }
    TRoleImageListModel* Model() const { return FModel; }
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
    void createActions();
    void showButtonMenu(const QString& name);
    void applyViewStyle();

    QToolBar* FToolBar;
    QToolBar* Toolbar2;
    TRoleImageListView* ImageSelListView;
    TRoleImageListModel* FModel;
    QMenu* ImageSelPopupMenu;
    // The picture commands and the view styles.
    TCommandTable FCommands{this, {}};
    QActionGroup* FViews = nullptr;
    TProgramState* FState;
    TOVMainForm* FMainWindow = nullptr;
    QString FViewStyle = QStringLiteral("IMAGESEL_VIEW_ICONS");
};

class TFormImageSelection : public TDockableForm {
    Q_OBJECT
public:
    // `mainWindow` (nullptr: none): the main window's services for its frame;
    // `state`: the program's state whose role pictures it shows.
    explicit TFormImageSelection(TProgramState* state, QWidget* parent = nullptr, TOVMainForm* mainWindow = nullptr);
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
    // Its form reads the program's state `state` (nullptr: none).
    explicit TFormFaces(TProgramState* state, QWidget* parent = nullptr);
    ~TFormFaces() override;

    TdynamicFrame* Form() const { return fdynform; }
    void Bind(TGenericDataSet* data, int modifyImageId);
    // Shows the track bars of the layers the current face type has.
    void ConfigureTrackbars();
    void UpdateFormUIL();

private:
    void ok();
    // The commands the form's buttons and fields run.
    TCommandTable FCommands{this, {}};
    TdynamicFrame* fdynform;
    int FModifyImageId = -1;
};

// Runs the face builder on `data`; the picture it made (a new one, or
// `image` rebuilt under its id), or nullptr when cancelled.
TOV_RoleImage* ShowFaceBuilder(TProgramState* state, TGenericDataSet* data, TOV_RoleImage* image,
                               TOVMainForm* mainWindow);
// The one face builder window (made on first use, over `state`, as a window
// of `mainWindow`'s, when that is one; freed with the program's role
// windows).
TFormFaces* FaceBuilder(TProgramState* state, TOVMainForm* mainWindow);
void FreeFaceBuilder();
