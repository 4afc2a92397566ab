/*
 * Shows the program's role pictures in a dockable list, where they can be dragged, renamed,
 * deleted, imported from files or drawn in the face builder. The list model holds handles to the
 * pictures; after a change the frame syncs its rows, refreshes the guests, groups or roles that
 * draw by picture index where needed, and marks the event modified. The face builder is one shared
 * dialog: ShowFaceBuilder lends it a data set, runs it, takes the data set back and turns the
 * chosen layer variants into a picture in the same list, which reaches the rows at the next sync.
 */
#include "guestui/roleimagewindow.h"

#include "controls/mainform.h"
#include "dynforms/dynframe.h"
#include "dynforms/fieldkinds.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "event/roleimagedrag.h"
#include "foundation/dataset.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "guestui/facefactory.h"
#include "guestui/rolewindowparts.h"
#include "rooms/dragobjects.h"
#include "rooms/eventservices.h"

#include <QActionGroup>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Picture files larger than this, or of more pixels, are not imported.
constexpr qint64 MaxImportFileSize = 32LL * 1024 * 1024;
// The limit is on the area, not on the edges: it is 16,777,216 pixels, so 8192 by 2048 just passes
// while 5000 by 4000 (20,000,000) is refused.
constexpr qint64 MaxImportPixels = 4096LL * 4096;

TRoleConfig* Roles() { return ProgramRoleConfig(); }
// Null when there is no role configuration, so callers test the result before they use it.
TOV_RoleImageList* Images() { return Roles() ? Roles()->RoleImageList() : nullptr; }

void MarkModified() { MarkEventModified(OpenEvent()); }

// Guests, groups and roles show their pictures by index: brought up to date
// after pictures went or were rebuilt.
void UpdateImageUsers(TProgramState* state, bool groupsAndRoles)
{
    // Guests are refreshed in both cases; with groupsAndRoles false, as after an edited face,
    // groups and roles are left as they are.
    if (TEventDataset* ev = state ? state->EventData() : nullptr) {
        if (groupsAndRoles)
            ev->GroupList()->UpdateGroupImages();
        ev->GuestList()->UpdateGuestImages();
    }
    if (groupsAndRoles && Roles())
        Roles()->RoleList()->UpdateRoleImages();
}

// Returns a null image for each refusal or failure, so the caller needs a single isNull test.
QImage LoadPicture(const QString& file)
{
    QFile f(file);
    // The file size is asked before opening, so an oversized file is turned away without reading
    // its contents.
    if (f.size() > MaxImportFileSize || !f.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&f);
    const QSize size = reader.size();
    // The reader takes the size from the picture's header, before the pixels are decoded and
    // memory is spent on them. One factor is widened first, so the product cannot overflow an int.
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > MaxImportPixels)
        return {};
    return reader.read();
}

} // namespace

// ---------------------------------------------------------------------------
// The model

TRoleImageListModel::TRoleImageListModel(QObject* parent) : QAbstractListModel(parent) {}

int TRoleImageListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

// The picture of a row, or nullptr. A valid index can give nullptr too: the row keeps only a
// handle, which reads nothing once its picture is gone and before the next Sync removes the row.
// The callers in this model therefore test the result.
TOV_RoleImage* TRoleImageListModel::ImageAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return nullptr;
    return FRows[static_cast<size_t>(index.row())].get();
}

// The image list that matches the view's picture size. The same ImageIndex is used in whichever of
// the three lists is chosen.
TNamedImageList* TRoleImageListModel::PictureList() const
{
    TRoleConfig* roles = Roles();
    if (!roles)
        return nullptr;
    return FSize == psLarge ? roles->LargeRoleImages()
        : FSize == psSmall  ? roles->SmallRoleImages()
                            : roles->RoleImages();
}

QVariant TRoleImageListModel::data(const QModelIndex& index, int role) const
{
    const TOV_RoleImage* image = ImageAt(index);
    if (!image)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return image->GetDisplayName();
    case Qt::DecorationRole: {
        TNamedImageList* list = PictureList();
        // The index may be negative or lie past the end of this list; the row then shows its name
        // without a picture.
        if (!list || image->ImageIndex() < 0 || image->ImageIndex() >= list->Count())
            return {};
        return QIcon(QPixmap::fromImage(list->GetImage(image->ImageIndex())));
    }
    case Qt::UserRole: return image->ImageId();
    default: return {};
    }
}

// Takes an in-place rename. False means nothing was stored, so the event is not marked modified.
bool TRoleImageListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TOV_RoleImage* image = ImageAt(index);
    if (role != Qt::EditRole || !image || !image->CanRename())
        return false;
    QString name = value.toString().trimmed();
    // The editor opens with the display name, which may differ from the stored one. Leaving it
    // untouched must not turn the display text into the stored name, so both count as unchanged.
    if (name.isEmpty() || name == image->ImageName() || name == image->GetDisplayName())
        return false;
    // Kept before the call, so that the message shows the name as it was typed whatever SetNewName
    // does with its argument.
    const QString entered = name;
    if (!image->SetNewName(name)) {
        ShowInfoMessage(QStringLiteral("NAME_ALREADY_EXISTS"), {entered});
        return false;
    }
    MarkModified();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TRoleImageListModel::flags(const QModelIndex& index) const
{
    const TOV_RoleImage* image = ImageAt(index);
    if (!image)
        return Qt::NoItemFlags;
    // Each row with a living picture can be dragged, but only one that allows renaming opens an
    // editor.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (image->CanRename())
        f |= Qt::ItemIsEditable;
    return f;
}

QStringList TRoleImageListModel::mimeTypes() const { return {QString::fromLatin1(MimeRoleImage)}; }

QMimeData* TRoleImageListModel::mimeData(const QModelIndexList& indexes) const
{
    // Only the first index is dragged, which suits the view's single selection. Without a picture
    // there is no mime data, and startDrag then gives up.
    const TOV_RoleImage* image = indexes.isEmpty() ? nullptr : ImageAt(indexes.front());
    if (!image)
        return nullptr;
    return new TOVDragMimeData(std::make_unique<TRoleImageDragObject>(image));
}

void TRoleImageListModel::SetPictureSize(TPictureSize size)
{
    if (size == FSize)
        return;
    // Only the decoration changes, so the rows and the selection stay. The view's icon size is set
    // separately, by applyViewStyle.
    FSize = size;
    if (!FRows.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
}

// Brings the rows in line with the role image list, in its order. Pictures without an image index
// and those marked NoSelection get no row.
void TRoleImageListModel::Sync()
{
    QList<TOV_RoleImage*> wanted;
    if (TOV_RoleImageList* images = Images())
        for (int i = 0; i < images->count(); ++i)
            if (TOV_RoleImage* image = images->ImageAt(i); image && image->ImageIndex() >= 0 && !image->NoSelection())
                wanted << image;
    // Rows are removed and inserted one at a time between the begin and end calls, not by a model
    // reset, so views can keep the selection and scroll position for the rows that stay.
    SyncRows<TOV_RoleImage>(
        rowCount(), [this](int row) -> const TOV_RoleImage* { return FRows[static_cast<size_t>(row)].get(); }, wanted,
        [this](int row) {
            beginRemoveRows({}, row, row);
            FRows.erase(FRows.begin() + row);
            endRemoveRows();
        },
        [this](int row, TOV_RoleImage* image) {
            beginInsertRows({}, row, row);
            FRows.emplace(FRows.begin() + row, image);
            endInsertRows();
        });
    // Names and pictures of the rows that stay may have changed too.
    if (!FRows.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

// ---------------------------------------------------------------------------
// The list view

TRoleImageListView::TRoleImageListView(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // A click on a row that is already selected, or the platform's edit key, starts the rename; a
    // double click does not.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Replaces the view's own drag, so that the drag object can supply the picture under the cursor.
void TRoleImageListView::startDrag(Qt::DropActions)
{
    QMimeData* data = model() ? model()->mimeData(selectionModel()->selectedIndexes()) : nullptr;
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data, so it must not be deleted here.
    drag->setMimeData(data);
    if (TDragObjectEx* obj = DragObjectOf(data)) {
        const QImage img = obj->GetDragImage();
        if (!img.isNull())
            drag->setPixmap(QPixmap::fromImage(img));
    }
    // Link is the default action; copy is offered for targets that accept only that.
    drag->exec(Qt::LinkAction | Qt::CopyAction, Qt::LinkAction);
}

// ---------------------------------------------------------------------------
// The frame

TFrameImageSelection::TFrameImageSelection(TProgramState* state, QWidget* parent, TOVMainForm* mainWindow)
    : QWidget(parent), FState(state), FMainWindow(mainWindow)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    FToolBar = new QToolBar(this);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar2 = new QToolBar(this);
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bars->addWidget(FToolBar, 1);
    bars->addWidget(Toolbar2);
    layout->addLayout(bars);
    ImageSelListView = new TRoleImageListView(this);
    ImageSelListView->setObjectName(QStringLiteral("ImageSelListView"));
    FModel = new TRoleImageListModel(this);
    ImageSelListView->setModel(FModel);
    layout->addWidget(ImageSelListView, 1);
    ImageSelPopupMenu = new QMenu(this);
    // The commands must exist before the two tool bars and the context menu are built from them.
    createActions();
    BuildRoleWindowToolBar(FToolBar, QStringLiteral("IMAGESEL_TOOLBAR"), FCommands, FMainWindow);
    BuildRoleWindowToolBar(Toolbar2, QStringLiteral("IMAGESEL_VIEW_TOOLBAR"), FCommands, FMainWindow);
    BuildRoleWindowMenu(ImageSelPopupMenu, QStringLiteral("IMAGESEL_CONTEXTMENU"), FCommands, FMainWindow);
    connect(ImageSelListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The enabled states are refreshed before the menu opens, since a picture may have changed
        // without a change of selection.
        UpdateActions();
        ImageSelPopupMenu->popup(ImageSelListView->viewport()->mapToGlobal(pos));
    });
    // Connected after setModel, because setting a model gives the view a new selection model.
    connect(ImageSelListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFrameImageSelection::UpdateActions);
    // The rows follow the role pictures; a picture that goes leaves its row
    // (its handle reads nothing from then on).
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr)
        connect(notices, &TGuestNotifier::roleImagesChanged, this, &TFrameImageSelection::UpdateImageList);
    applyViewStyle();
    UpdateImageList();
}

TFrameImageSelection::~TFrameImageSelection() = default;

void TFrameImageSelection::createActions()
{
    // The second function of an entry, where given, sets the enabled state whenever
    // FCommands.Update runs. Deleting follows CanRename and editing follows CanEdit, the same
    // tests the commands make again themselves.
    FCommands.Add(
        {{QStringLiteral("BUILD_IMAGE"), RoleWindowCommand([this] { BuildImage(); })},
         {QStringLiteral("IMPORT_IMAGE"), RoleWindowCommand([this] { ImportImages(); })},
         {QStringLiteral("DELETE_IMAGE"), RoleWindowCommand([this] { DeleteImage(); }),
          [this](QAction* a) {
              const TOV_RoleImage* image = SelectedImage();
              a->setEnabled(image && image->CanRename());
          }},
         {QStringLiteral("EDIT_IMAGE"), RoleWindowCommand([this] { EditImage(); }),
          [this](QAction* a) {
              const TOV_RoleImage* image = SelectedImage();
              a->setEnabled(image && image->CanEdit());
          }},
         // The tool buttons open their drop-down menus (from the
         // menu definitions): building and importing, the views.
         {QStringLiteral("ADD_IMAGE"), RoleWindowCommand([this] { showButtonMenu(QStringLiteral("ADD_IMAGE")); })},
         {QStringLiteral("IMAGESEL_VIEWSTYLE"),
          RoleWindowCommand([this] { showButtonMenu(QStringLiteral("IMAGESEL_VIEWSTYLE")); })}});
    // The group is exclusive, so checking one view unchecks the previous one.
    FViews = new QActionGroup(this);
    for (const char* view :
         {"IMAGESEL_VIEW_ICONS", "IMAGESEL_VIEW_LARGEICONS", "IMAGESEL_VIEW_LIST", "IMAGESEL_VIEW_DETAILS"}) {
        const QString name = QLatin1String(view);
        QAction* a = FCommands.Add({name, RoleWindowCommand([this, name] { SetViewStyle(name); }), {}, true});
        a->setChecked(FViewStyle == name);
        FViews->addAction(a);
    }
    TranslateRoleWindowActions(FCommands.Actions());
}

// The button may sit on either bar. A bar without the action gives no widget, and a button without
// a menu is passed over.
void TFrameImageSelection::showButtonMenu(const QString& name)
{
    QAction* action = Action(name);
    for (QToolBar* bar : {FToolBar, Toolbar2})
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)); button && button->menu())
            button->showMenu();
}

QAction* TFrameImageSelection::Action(const QString& name) const { return FCommands.Find(name); }

TOV_RoleImage* TFrameImageSelection::SelectedImage() const
{
    const QModelIndexList sel = ImageSelListView->selectionModel()->selectedIndexes();
    // May be nullptr although a row is selected, when that row's picture has gone.
    return sel.isEmpty() ? nullptr : FModel->ImageAt(sel.front());
}

// Run after each change to the role pictures. The actions are updated after the sync, as the
// selected row may have been removed.
void TFrameImageSelection::UpdateImageList()
{
    FModel->Sync();
    UpdateActions();
}

void TFrameImageSelection::applyViewStyle()
{
    const bool large = FViewStyle == QStringLiteral("IMAGESEL_VIEW_LARGEICONS");
    const bool icons = large || FViewStyle == QStringLiteral("IMAGESEL_VIEW_ICONS");
    // The size goes to the model first, because PictureList below answers for the size the model
    // then has. Any style other than the two icon views uses the small pictures.
    FModel->SetPictureSize(large       ? TRoleImageListModel::psLarge
                               : icons ? TRoleImageListModel::psNormal
                                       : TRoleImageListModel::psSmall);
    TNamedImageList* list = FModel->PictureList();
    // Without a list, or with one of no width, 32 by 32 is assumed. The grid below builds on this:
    // pictures 48 high give cells of 90 by 78.
    const QSize iconSize = list && list->Width() > 0 ? QSize(list->Width(), list->Height()) : QSize(32, 32);
    ImageSelListView->setIconSize(iconSize);
    if (icons) {
        // Columns 90 pixels wide, rows the pictures' height and 30 more.
        ImageSelListView->setViewMode(QListView::IconMode);
        ImageSelListView->setGridSize(QSize(90, iconSize.height() + 30));
        ImageSelListView->setResizeMode(QListView::Adjust);
        ImageSelListView->setMovement(QListView::Static);
        ImageSelListView->setWordWrap(true);
    } else {
        ImageSelListView->setViewMode(QListView::ListMode);
        // An invalid size turns the grid off again, so that rows take their natural height after
        // an icon view.
        ImageSelListView->setGridSize(QSize());
        ImageSelListView->setFlow(QListView::TopToBottom);
    }
    // Changing the view mode or the movement makes the list view reset its drag setting, and
    // Static movement turns dragging off. It has to be switched on again last.
    ImageSelListView->setDragDropMode(QAbstractItemView::DragOnly);
}

void TFrameImageSelection::SetViewStyle(const QString& view)
{
    FViewStyle = view;
    // Keeps the check mark right when the style is set by a direct call and not through its
    // action.
    if (QAction* a = Action(view))
        a->setChecked(true);
    applyViewStyle();
    UpdateImageList();
}

void TFrameImageSelection::UpdateActions() { FCommands.Update(); }

void TFrameImageSelection::UpdateFormUIL()
{
    TranslateRoleWindowActions(FCommands.Actions());
    UpdateImageList();
}

void TFrameImageSelection::BuildImage()
{
    TGenericDataSet data;
    // A new face starts with this type already chosen, because the builder sets up its tracks from
    // the type field as soon as the data is bound.
    data.SetField(QStringLiteral("FACETYPE_SEL"), QStringLiteral("FACE_M"));
    if (ShowFaceBuilder(FState, &data, nullptr, FMainWindow)) {
        UpdateImageList();
        MarkModified();
    }
}

void TFrameImageSelection::EditImage()
{
    TOV_RoleImage* image = SelectedImage();
    if (!image || !image->CanEdit())
        return;
    TGenericDataSet data;
    image->FillConstructData(&data);
    // On success the old picture has been removed from the list and a new one added under its id,
    // so the image pointer must not be used after this call. Guests are refreshed because their
    // picture index may have moved.
    if (ShowFaceBuilder(FState, &data, image, FMainWindow)) {
        UpdateImageList();
        UpdateImageUsers(FState, false);
        MarkModified();
    }
}

void TFrameImageSelection::DeleteImage()
{
    // Held across the question: a picture that went meanwhile is not removed.
    const TRef<TOV_RoleImage> image = SelectedImage();
    // The right to rename also decides the right to delete.
    if (!image || !Images() || !image->CanRename())
        return;
    // The question runs while other events are handled, so both the picture and the list are
    // tested again after the answer.
    if (AskYesNo(QStringLiteral("CONFIRM_IMAGE_DELETE"), {image->GetDisplayName()}, 1) != ov::mrYes || !image ||
        !Images())
        return;
    // The picture leaves the list before anything is refreshed, so that the rows and the stored
    // picture indexes are worked out without it.
    Images()->Remove(image.get());
    UpdateImageList();
    UpdateImageUsers(FState, true);
    MarkModified();
}

void TFrameImageSelection::ImportImages()
{
    TOVMainForm* mf = FMainWindow;
    TOV_RoleImageList* images = Images();
    if (!mf || !images)
        return;
    TGenericDataSet* sys = FState ? FState->SystemData() : nullptr;
    QStringList files;
    if (!mf->SelectImagePathMulti(sys ? sys->GetField(QStringLiteral("IMG_IMPORTDIR")) : QString(), files) ||
        files.isEmpty())
        return;
    // The folder of the first chosen file becomes the starting folder of the next import.
    if (sys)
        sys->SetField(QStringLiteral("IMG_IMPORTDIR"), QFileInfo(files.front()).absolutePath());
    for (const QString& file : files) {
        const QFileInfo chosen(file);
        // Only the last suffix is split off: team.v2.png gives the name team.v2 and the suffix
        // .png, so a numbered copy becomes team.v2(1).png.
        const QString name = chosen.completeBaseName();
        const QString suffix = chosen.suffix().isEmpty() ? QString() : QStringLiteral(".") + chosen.suffix();
        // The next free name in the user's images folder: logo.png, logo(1).png ...
        QString target = UserImagePath(chosen.fileName());
        for (int n = 1; QFileInfo::exists(target); ++n)
            target = UserImagePath(name + QStringLiteral("(") + QString::number(n) + QStringLiteral(")") + suffix);
        if (QFileInfo(target).absoluteFilePath().compare(chosen.absoluteFilePath(), Qt::CaseInsensitive) != 0)
            QFile::copy(file, target);
        // A failed copy leaves no target, and that file is skipped while the rest are still
        // imported.
        if (!QFileInfo::exists(target))
            continue;
        const QImage picture = LoadPicture(target);
        if (picture.isNull())
            continue;
        // The entry points to the copy in the images folder, so it does not depend on the chosen
        // file. It takes the base name without a number: logo(1).png is still added as logo.
        images->AddImage(images->GetNextImageId(), ritFile, picture, QFileInfo(target).absoluteFilePath(), name);
    }
    UpdateImageList();
    MarkModified();
}

// ---------------------------------------------------------------------------
// The window

TFormImageSelection::TFormImageSelection(TProgramState* state, QWidget* parent, TOVMainForm* mainWindow)
    : TDockableForm(parent)
{
    SetMainWindow(mainWindow);
    FCaptionID = QStringLiteral("IMAGE_SELECTION");
    setObjectName(QStringLiteral("IMAGE_SELECTION"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fimageselframe = new TFrameImageSelection(state, this, mainWindow);
    layout->addWidget(fimageselframe);
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    resize(527, 341);
}

void TFormImageSelection::showEvent(QShowEvent* e)
{
    TDockableForm::showEvent(e);
    // Catches up with changes for which no notice reached the frame, for instance when it was made
    // without a program state.
    fimageselframe->UpdateImageList();
}

void TFormImageSelection::UpdateFormUIL()
{
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    fimageselframe->UpdateFormUIL();
}

// ---------------------------------------------------------------------------
// The face builder

namespace {

// Clears itself when the dialog is destroyed, for example together with its parent window, so the
// next FaceBuilder call makes a new one and does not use a dead pointer.
QPointer<TFormFaces> g_faceBuilder;

// The form field of a layer's track; layers count from 1, so the first is TRACK1.
QString TrackField(int layer) { return QStringLiteral("TRACK") + QString::number(layer); }

} // namespace

TFormFaces::TFormFaces(TProgramState* state, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FACE_BUILDER"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    FCommands.Add({{QStringLiteral("CONFIGURE_TRACKBARS"), RoleWindowCommand([this] { ConfigureTrackbars(); })},
                   {QStringLiteral("OK_BUTTON"), RoleWindowCommand([this] { ok(); })},
                   {QStringLiteral("CANCEL_BUTTON"), RoleWindowCommand([this] { reject(); })},
                   {QStringLiteral("FACE_PREVIEW_UPDATE"), RoleWindowCommand([this] {
                        if (TFormField* f = fdynform->GetField(QStringLiteral("FACE_PREVIEW")))
                            if (QWidget* w = f->GetWinControl())
                                w->update();
                    })}});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fdynform = new TdynamicFrame(state, this);
    layout->addWidget(fdynform);
    // The commands and the render function are handed over before UpdateFormUIL, at the end,
    // builds the form that refers to them.
    fdynform->CustomActions = FCommands.Actions();
    fdynform->OnGetRenderProc = [](const QString& id) -> TdynamicFrame::TGetRenderProc {
        if (id.compare(QStringLiteral("FACE_PREVIEW"), Qt::CaseInsensitive) != 0)
            return {};
        return [](QPainter& g, const QRect& rect, QWidget* area) {
            const auto* renderArea = dynamic_cast<TRenderArea*>(area);
            TGenericDataSet* values = renderArea ? renderArea->GetFormDataset() : nullptr;
            if (!values)
                return;
            g.fillRect(rect, Qt::white);
            QVector<int> variants;
            // The list holds layer 1 at index 0. A field that is empty or not a number reads as 0,
            // the layer's first variant.
            for (int i = 1; i <= FaceLayerCount; ++i)
                variants << values->GetField(TrackField(i)).trimmed().toInt();
            ProgramFaceFactory().DrawFace(g, rect.topLeft() + QPoint(9, 9), variants);
        };
    };
    UpdateFormUIL();
}

// The frame lets go of the data set first, since that belongs to the caller and not to the dialog.
TFormFaces::~TFormFaces() { fdynform->SetDataSet(nullptr); }

// Loads and builds the form anew, then fixes the dialog to the larger of the form's maximum and
// present sizes, plus 4 pixels each way.
void TFormFaces::UpdateFormUIL()
{
    fdynform->LoadForm2(QStringLiteral("FACES"));
    fdynform->BuildForm();
    fdynform->FitSize();
    const QSize size = fdynform->MaxSize().expandedTo(fdynform->size()) + QSize(4, 4);
    setFixedSize(size);
    setWindowTitle(
        LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("FACE_BUILDER"), QStringLiteral("FACE_BUILDER")));
}

// The data set is bound before ConfigureTrackbars, which reads the face type from the form's data,
// and bound again once the tracks have their ranges for that type. An id of -1 stands for a new
// face.
void TFormFaces::Bind(TGenericDataSet* data, int modifyImageId)
{
    fdynform->SetDataSet(data);
    ConfigureTrackbars();
    fdynform->SetDataSet(data);
    fdynform->SetFormEnabled(true);
    FModifyImageId = modifyImageId;
}

// Fits the tracks to the chosen face type. It runs when data is bound and again through the
// CONFIGURE_TRACKBARS command.
void TFormFaces::ConfigureTrackbars()
{
    TGenericDataSet* values = fdynform->LocalFormData();
    TFaceFactory& faces = ProgramFaceFactory();
    const QString type = values ? values->GetField(QStringLiteral("FACETYPE_SEL")) : QString();
    // The factory is shared by the program and keeps this type, so it must be set before the
    // variants are counted and the preview is drawn.
    faces.SetFaceType(type);
    for (int i = 1; i <= FaceLayerCount; ++i) {
        const int variants = faces.LayerVariants(i);
        // Variants count from 0: a layer with 5 gets a track from 0 to 4. A layer without variants
        // in this type has its track hidden.
        if (variants > 0) {
            const QString label = LocalizedText(QStringLiteral("UI_LABELS"),
                                                type + QStringLiteral("_LAYER_") + QString::number(i),
                                                QStringLiteral("LAYER_") + QString::number(i));
            fdynform->SetFormFieldProperties(TrackField(i),
                                             {QStringLiteral("@min-value=0"), QStringLiteral("@visible=true"),
                                              QStringLiteral("@description=") + label,
                                              QStringLiteral("@max-value=") + QString::number(variants - 1)});
        } else {
            fdynform->SetFormFieldProperties(TrackField(i), {QStringLiteral("@visible=false")});
        }
    }
    if (TFormField* f = fdynform->GetField(QStringLiteral("FACE_PREVIEW")))
        if (QWidget* w = f->GetWinControl())
            w->update();
}

// Checks the name and writes the form's data back to the caller's data set. The dialog stays open
// when the name is missing or taken.
void TFormFaces::ok()
{
    TGenericDataSet* values = fdynform->LocalFormData();
    const QString name = values ? values->GetField(QStringLiteral("FACE_NAME")).trimmed() : QString();
    if (name.isEmpty()) {
        ShowInfoMessage(QStringLiteral("NAME_NEEDED"));
        return;
    }
    TRoleConfig* roles = Roles();
    // An edited face may keep its own name, as the picture found then has the id being modified.
    // Any other owner of the name is a clash.
    if (const TOV_RoleImage* other = roles ? roles->GetRoleImageByName(name) : nullptr;
        other && other->ImageId() != FModifyImageId) {
        ShowInfoMessage(QStringLiteral("NAME_ALREADY_EXISTS"), {name});
        return;
    }
    // The values exist here: without them the name would have been empty and the method would have
    // returned above. The trimmed name is stored, so it is the one applied.
    values->SetField(QStringLiteral("FACE_NAME"), name);
    QAction* apply = fdynform->ApplyData();
    // Triggering a disabled action does nothing, so it is enabled first; otherwise the dialog
    // could close without its data having been written back.
    apply->setEnabled(true);
    apply->trigger();
    accept();
}

// Makes the dialog on first use. The state and the main window count only then; later calls return
// the existing dialog whatever they pass.
TFormFaces* FaceBuilder(TProgramState* state, TOVMainForm* mainWindow)
{
    if (!g_faceBuilder)
        g_faceBuilder = new TFormFaces(state, mainWindow ? dynamic_cast<QWidget*>(mainWindow) : nullptr);
    return g_faceBuilder;
}

void FreeFaceBuilder() { delete g_faceBuilder.data(); }

// Returns the added picture, or nullptr when the dialog was cancelled or there is no data or image
// list. When a face was edited, the result replaces the image passed in.
TOV_RoleImage* ShowFaceBuilder(TProgramState* state, TGenericDataSet* data, TOV_RoleImage* image,
                               TOVMainForm* mainWindow)
{
    TOV_RoleImageList* images = Images();
    if (!data || !images)
        return nullptr;
    TFormFaces* builder = FaceBuilder(state, mainWindow);
    const int modifyId = image ? image->ImageId() : -1;
    builder->Bind(data, modifyId);
    const int result = ov::Prompts().runDialog(*builder);
    // The dialog outlives this call while the data often sits on the caller's stack, so it is
    // unbound on both outcomes. The accepted values are already in the data set by then.
    builder->Form()->SetDataSet(nullptr);
    if (result != QDialog::Accepted)
        return nullptr;
    const QString code = TFaceFactory::BuildFaceName(data);
    const QImage picture = ProgramFaceFactory().makeImage(code);
    const QString name = data->GetField(QStringLiteral("FACE_NAME"));
    // An edited face keeps its id; the picture list entry is made anew.
    int id = modifyId;
    // With id 7 the old picture is removed and the new one added as 7 again, so references by id
    // still hold. If the old one went while the dialog was open, nothing is removed and 7 is still
    // used. A new face comes with -1 and gets the next id.
    if (TOV_RoleImage* old = modifyId >= 0 ? images->GetImageByID(modifyId) : nullptr)
        images->Remove(old);
    if (id < 0)
        id = images->GetNextImageId();
    return images->AddImage(id, ritConstruct, picture, code, name);
}
