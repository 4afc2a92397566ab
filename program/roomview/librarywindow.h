#pragma once
// The object library windows: the table library window (tables, seat rows,
// dance floors, room furniture, the user's own objects) and its twin, the
// segment library window of the table designer (segmentlibrary.h). Both
// show the object library by category, one tab per category of their
// configuration section, with thumbnails, a preview with the object's hint,
// and drags of the objects out of the list (into room canvases or the
// designer canvas). The user's own objects (favourites) can be renamed,
// changed and deleted from the list's context menu; the room window stores
// them (SaveAsFavorite).
//
// The list is a model over the library (TLibraryListModel) shown by an icon
// view and a report view; the model builds the drag data, so both views
// drag alike. A window never keeps an object the library frees: the
// library announces it first (TLibraryNotifier, rooms/librarynotifier.h),
// as it announces saved user objects and the progress of drawing a
// category's thumbnails.

#include "controls/commandtable.h"
#include "controls/dockform.h"
#include "foundation/objectref.h"
#include "rooms/dragobjects.h"
#include "roomview/roomwindows.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractItemView;
class QAction;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QTreeView;
class TOV_Object;
class TRoomCanvas;
class TTableLibrary;

// The objects of one category of the library; one column per key of
// "Library Columns" whose value is "1".
class TLibraryListModel : public QAbstractTableModel {
public:
    explicit TLibraryListModel(QObject* parent = nullptr);

    // Refills from the library (nullptr: empty). With no column every
    // object gives a blank row that carries no object.
    void Fill(TTableLibrary* library, const QString& category, const QStringList& columns);
    void SetSmallPictures(bool small);
    // Where the drags come from (dsTableLibrary or dsSegmentLibrary), and
    // whether segment objects show their seat count.
    void SetSourceType(TDragSourceType type) { FSourceType = type; }
    TDragSourceType SourceType() const { return FSourceType; }
    void SetCountSegmentSeats(bool on) { FCountSegmentSeats = on; }
    // Takes the rows of an object the library is about to free out.
    void Forget(const TOV_Object* obj);
    TOV_Object* ObjectAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const TOV_Object* obj) const;
    const QString& Category() const { return FCategory; }
    TTableLibrary* Library() const { return FLibrary; }

    // The text a column key shows for an object; `segmentSeats` counts the
    // seats of segment objects too.
    static QString ColumnText(TOV_Object* obj, const QString& key, bool segmentSeats = false);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // A drag object of the library (of the source type) for the first object.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Copies only: the library keeps its objects, the target takes a copy.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    TTableLibrary* FLibrary = nullptr;
    QString FCategory;
    QStringList FColumns;
    // Handles: a row whose object the library freed reads nothing (the
    // library's notice takes the row out); nullptr rows without column.
    std::vector<TRef<TOV_Object>> FObjects;
    bool FSmallPictures = false;
    bool FCountSegmentSeats = false;
    TDragSourceType FSourceType = dsTableLibrary;
};

// How a library window lists its objects.
enum class TLibraryViewStyle { Details, Icons, SmallIcons };

// What the two library windows share: tabs, list, preview, progress panel,
// view styles and the favourite commands.
class TFormLibraryBase : public TDockableForm {
public:
    ~TFormLibraryBase() override;

    // The progress panel while the library draws a category's thumbnails
    // (the library's notices).
    void ShowProgressBar(int count, const QString& category);
    void StepProgressBar();
    void HideProgressBar();
    // Re-reads the object list (also when a user object was saved while
    // the window shows).
    void UpdateListView();
    // The library frees `obj`: the list and the selection let go of it.
    void ObjectDeleted(TOV_Object* obj);

    // The window's action of that name (letter case ignored), or nullptr.
    QAction* FindAction(const QString& actname) const;
    // Re-reads the column keys of "Library Columns" and refills the list.
    void CreateColumns();
    // Captions, tabs and columns in the current language.
    void UpdateFormUIL() override;
    // The preview takes the main window's colour-scheme colour.
    void UpdateFormColors() override;

    // The category ids of the tabs, the current one.
    const QStringList& Categories() const { return FCategories; }
    QString CurrentCategory() const;
    TLibraryListModel* Model() const { return FModel; }
    TTableLibrary* Library() const { return FLibrary; }
    // The object of the selected item, nullptr without one.
    TOV_Object* SelectedObject() const;
    void SelectObject(const TOV_Object* obj);
    TLibraryViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TLibraryViewStyle style);
    // The view that shows the list now (report or icon view).
    QAbstractItemView* CurrentView() const;
    // The context menu over an item: only for the user's own objects.
    QMenu* ContextMenuFor(const QModelIndex& index);

    // The favourite commands on the selected object; true when something
    // changed. The user objects are saved after each.
    bool RenameFavorite();
    bool ModifyFavorite();
    bool DeleteFavorite();
    // EDIT_CUSTOMTABLE: the selected user table opens in the table designer
    // of the room windows (which first asks to save its own changed design);
    // false when nothing was loaded or no windows were handed.
    bool EditCustomTable();

    // The preview as painted (selected object's thumbnail and hint).
    QImage PreviewImage(const QSize& size) const;

protected:
    struct TLibraryKind {
        const char* captionId;        // FORM_CAPTIONS key
        const char* categorySection;  // of ovconfig.ini
        TDragSourceType sourceType;   // of the drags out of the list
        Qt::Orientation previewSplit; // preview beside (horizontal) or below the list
        bool countSegmentSeats;       // SEATCOUNT also for segment objects
        bool smallIcons;              // offers LIB_VIEW_SMALLICONS
        int selectedTextMargin;       // the hint of a selected object is this much narrower
        bool previewEllipsis;         // a hint that does not fit ends with an ellipsis
    };
    TFormLibraryBase(TTableLibrary* library, TRoomWindows* windows, const TLibraryKind& kind, QWidget* parent);

    // A hidden window is not refreshed when the library changes: it refills
    // when it shows again.
    void showEvent(QShowEvent* event) override;
    // Draws the selected object's thumbnail into the preview; the height used.
    virtual int drawPreviewThumbnail(QPainter& p, const QSize& size, TOV_Object* obj) const;
    // The selection changed or the list was clicked: the preview follows.
    virtual void previewChanged();
    // The text shown in the preview without a selected object.
    QString previewIdleText() const;
    QWidget* previewWidget() const;
    QSplitter* splitter() const { return FSplitter; }
    QToolBar* toolBar() const { return FToolBar; }
    const QImage& sizingImage() const { return FSizingImg; }

    TLibraryKind FKind;

private:
    class TPreview;
    void translate();
    void selectionChanged();
    void saveUserObjects();
    void startPreviewDrag();
    // The colour of the main window's colour scheme (the previews' background).
    QColor previewColour() const;

    TTableLibrary* FLibrary;
    QPointer<TRoomWindows> FRoomWindows;
    QStringList FCategories;
    QStringList FColumns;
    // The view styles and the favourite commands.
    TCommandTable FCommands{this, {}};
    QImage FSizingImg;
    bool FProgressShown = false;
    QString FProgressForCategory;
    TLibraryViewStyle FViewStyle = TLibraryViewStyle::Details;

    QToolBar* FToolBar = nullptr;
    QTabBar* FTabs = nullptr;
    TPreview* FPreview = nullptr;
    QSplitter* FSplitter = nullptr;
    QStackedWidget* FViews = nullptr;
    QListView* FIconView = nullptr;
    QTreeView* FReportView = nullptr;
    QWidget* FProgressPanel = nullptr;
    QLabel* FProgressLabel = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QMenu* FContextMenu = nullptr;
    TLibraryListModel* FModel = nullptr;
};

class TFormTableLibrary : public TFormLibraryBase {
public:
    // Shows `library` (the main window's) and follows its notices; the
    // program's room windows (nullptr: none) open its tables in their
    // designer and hand it the main window's action pictures.
    TFormTableLibrary(TTableLibrary* library, TRoomWindows* windows, QWidget* parent = nullptr);
    ~TFormTableLibrary() override;
};

// Word-wrapped text in r, top-aligned; with `ellipsis` the last line that
// fits ends with one when text is left over. Ampersands show as they are.
void DrawLibraryText(QPainter& p, const QRect& r, const QString& text, const QColor& colour, bool ellipsis);
// The height the whole text needs, word-wrapped at `width`.
int LibraryTextHeight(const QFont& font, int width, const QString& text);

// SAVE_AS_FAVORITE of the room window: a copy of the canvas's one selected
// object is stored in the library category "FAVORITES" after the user named
// it. The stored copy, nullptr when nothing was stored (no single
// selection, cancelled, or the user objects could not be written: then the
// error is shown).
TOV_Object* SaveAsFavorite(TRoomCanvas* canvas);
