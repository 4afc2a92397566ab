#pragma once
// The table library window: the object library (tables, seat rows, dance
// floors, room furniture, the user's own objects) by category, one tab per
// category of "Table Categories", with thumbnails, a preview with the
// object's hint, and drags of the objects into room canvases. The user's
// own objects (favourites) can be renamed, changed and deleted from the
// list's context menu; the room window stores them (SaveAsFavorite).
//
// The list is a model over the library (TLibraryListModel) shown by an icon
// view and a report view; the model builds the drag data, so both views
// drag alike.

#include "foundation/dockform.h"
#include "rooms/viewservices.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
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
    TOV_Object* ObjectAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const TOV_Object* obj) const;
    const QString& Category() const { return FCategory; }
    TTableLibrary* Library() const { return FLibrary; }

    // The text a column key shows for an object.
    static QString ColumnText(TOV_Object* obj, const QString& key);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // A drag object of the library (dsTableLibrary) for the first object.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Copies only: the library keeps its objects, the target takes a copy.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    TTableLibrary* FLibrary = nullptr;
    QString FCategory;
    QStringList FColumns;
    QList<TOV_Object*> FObjects; // nullptr rows without column
    bool FSmallPictures = false;
};

class TFormTableLibrary : public TDockableForm, public TLibraryWindow {
public:
    // Shows `library` (the main window's); registers itself as the table
    // library window (FormTableLibrary) while it lives.
    explicit TFormTableLibrary(TTableLibrary* library, QWidget* parent = nullptr);
    ~TFormTableLibrary() override;

    // TLibraryWindow
    bool IsVisible() const override { return isVisible(); }
    void ShowProgressBar(int count, const QString& category) override;
    void StepProgressBar() override;
    void HideProgressBar() override;
    void UpdateListView() override;

    // The window's action of that name (letter case ignored), or nullptr.
    QAction* FindAction(const QString& actname) const;
    // Re-reads the column keys of "Library Columns" and refills the list.
    void CreateColumns();
    // Captions, tabs and columns in the current language.
    void UpdateFormUIL() override;
    // The preview takes the main window's colour-scheme colour.
    void UpdateFormColors() override;

    // The category ids of the tabs ("Table Categories"), the current one.
    const QStringList& Categories() const { return FCategories; }
    QString CurrentCategory() const;
    void SetCurrentCategory(int index);
    TLibraryListModel* Model() const { return FModel; }
    // The object of the selected item, nullptr without one.
    TOV_Object* SelectedObject() const;
    void SelectObject(const TOV_Object* obj);
    bool IconView() const;
    void SetIconView(bool icons);
    // The context menu over an item: only for the user's own objects.
    QMenu* ContextMenuFor(const QModelIndex& index);

    // The favourite commands on the selected object; true when something
    // changed. The user objects are saved after each.
    bool RenameFavorite();
    bool ModifyFavorite();
    bool DeleteFavorite();
    // EDIT_CUSTOMTABLE: the selected user table opens in the table designer
    // (which first asks to save its own changed design); false when nothing
    // was loaded.
    bool EditCustomTable();

    // The preview as painted (selected object's thumbnail and hint).
    QImage PreviewImage(const QSize& size) const;

protected:
    // A hidden window is not refreshed when the library changes: it refills
    // when it shows again.
    void showEvent(QShowEvent* event) override;

private:
    class TPreview;
    QAction* addAction(const QString& name, std::function<void()> run);
    void translate();
    void selectionChanged();
    void saveUserObjects();
    void startPreviewDrag();

    TTableLibrary* FLibrary;
    QStringList FCategories;
    QStringList FColumns;
    QList<QAction*> FActions;
    QImage FSizingImg;
    bool FProgressShown = false;
    QString FProgressForCategory;

    QToolBar* FToolBar = nullptr;
    QTabBar* FTabs = nullptr;
    TPreview* FPreview = nullptr;
    QStackedWidget* FViews = nullptr;
    QListView* FIconView = nullptr;
    QTreeView* FReportView = nullptr;
    QWidget* FProgressPanel = nullptr;
    QLabel* FProgressLabel = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QMenu* FContextMenu = nullptr;
    TLibraryListModel* FModel = nullptr;
};

// SAVE_AS_FAVORITE of the room window: a copy of the canvas's one selected
// object is stored in the library category "FAVORITES" after the user named
// it. The stored copy, nullptr when nothing was stored (no single
// selection, cancelled, or the user objects could not be written: then the
// error is shown).
TOV_Object* SaveAsFavorite(TRoomCanvas* canvas);
