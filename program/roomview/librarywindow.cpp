/*
 * Shows the objects of a table library by category in a dockable window and hands them out as
 * drags. The current tab picks the category; UpdateListView has the library draw that category's
 * thumbnails, refills one model shared by the report and the icon view, and restores the
 * selection. The selected object then decides what the preview paints, what can be dragged from it
 * and what the favourite commands act on. Notices from the library refill the list, take out
 * single rows and run the progress panel. Rows hold handles that may be empty, so code that reads
 * a row has to expect a null object.
 */
#include "roomview/librarywindow.h"
#include "foundation/programstate.h"
#include "roomview/tabledesigner.h"

#include "controls/mainform.h"
#include "foundation/cursors.h"
#include "foundation/imagelist_named.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "platform/colour.h"
#include "platform/prompts.h"
#include "rooms/dragobjects.h"
#include "rooms/roomobject.h"
#include "rooms/segmentobject.h"
#include "rooms/tablelibrary.h"
#include "rooms/userobjects.h"
#include "roomview/roomcanvas.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString uiText(const char* section, const QString& key, const QString& def)
{
    return LocalizedText(QString::fromLatin1(section), key, def);
}

// The name itself is the fallback caption. Mnemonic ampersands are taken out, since the caption
// also serves as fallback for the tool tip.
QString actionCaption(const QString& name) { return uiText("ACTION_CAPTIONS", name, name).remove(QLatin1Char('&')); }

// The values of a section of the program configuration, in file order.
QStringList configValues(const QString& section)
{
    QStringList lines, values;
    // Without a configuration the list stays empty, and the window then has no tabs.
    if (TUTF8ConfigFile* cfg = ConfigFile())
        cfg->ReadSectionValues(section, lines);
    for (const QString& line : lines) {
        // Only the first equals sign separates: "1=A=B" gives "A=B". A line without one counts as
        // a value in full.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        values << (eq < 0 ? line : line.mid(eq + 1)).trimmed();
    }
    return values;
}

bool holdsCategory(TOV_Object* obj, const QString& category)
{
    // ALL accepts the object without looking at its own categories.
    if (category.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0)
        return true;
    return SplitCategories(obj->ECategory()).contains(category, Qt::CaseInsensitive);
}

// The text's lines word-wrapped at `width`.
QStringList wrappedLines(const QFontMetrics& fm, int width, const QString& text)
{
    QStringList lines;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : para.split(QLatin1Char(' '))) {
            const QString next = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // Greedy wrapping: a word moves to a new line when it no longer fits. The test for an
            // empty line lets a word wider than `width` stand on a line of its own, overrunning
            // it, without a blank line before it.
            if (!line.isEmpty() && fm.horizontalAdvance(next) > width) {
                lines << line;
                line = word;
            } else {
                line = next;
            }
        }
        // Added even when empty, so a blank line in the text keeps its height, and an empty text
        // still counts as one line.
        lines << line;
    }
    return lines;
}

void showError(const QString& text)
{
    ov::MessageRequest msg;
    msg.kind = ov::MessageKind::Error;
    msg.text = text;
    ov::Prompts().message(msg);
}

} // namespace

void DrawLibraryText(QPainter& p, const QRect& r, const QString& text, const QColor& colour, bool ellipsis)
{
    const QFontMetrics fm(p.font());
    const QStringList lines = wrappedLines(fm, r.width(), text);
    p.setPen(colour);
    // At least one line is drawn even in a rectangle lower than the font; the inner max keeps the
    // divisor above zero. A height of 50 with 16 pixel lines fits 3.
    const int fitting = std::max(1, r.height() / std::max(1, fm.height()));
    for (int i = 0; i < lines.size() && i < fitting; ++i) {
        QString line = lines[i];
        // Only the last line that fits gets the ellipsis, and only if more text follows.
        // elidedText shortens the line when the added mark makes it too wide.
        if (ellipsis && i + 1 == fitting && i + 1 < lines.size())
            line = fm.elidedText(line + QStringLiteral(" \u2026"), Qt::ElideRight, r.width());
        p.drawText(QRect(r.left(), r.top() + i * fm.height(), r.width(), fm.height()), Qt::AlignLeft | Qt::AlignTop,
                   line);
    }
}

int LibraryTextHeight(const QFont& font, int width, const QString& text)
{
    // wrappedLines would return one empty line here and so a height of one line.
    if (text.isEmpty())
        return 0;
    const QFontMetrics fm(font);
    // Uses the same wrapping as DrawLibraryText, so the height holds for a painter with this font
    // and a rectangle of this width.
    return static_cast<int>(wrappedLines(fm, std::max(1, width), text).size()) * fm.height();
}

// ---------------------------------------------------------------------------
// The list model

TLibraryListModel::TLibraryListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TLibraryListModel::Fill(TTableLibrary* library, const QString& category, const QStringList& columns)
{
    // A full reset: the views lose their selection and current row, which is why UpdateListView
    // remembers the object and selects it again.
    beginResetModel();
    FLibrary = library;
    FCategory = category;
    FColumns = columns;
    FObjects.clear();
    if (library && !category.isEmpty())
        for (int i = 0; i < library->ObjectCount(); ++i) {
            TOV_Object* obj = library->ObjectAt(i);
            // With no columns switched on, a matching object still takes a row, but with an empty
            // handle: ObjectAt returns null there, so the row shows nothing and cannot be dragged.
            if (obj && holdsCategory(obj, category))
                FObjects.emplace_back(columns.isEmpty() ? nullptr : obj);
        }
    endResetModel();
}

void TLibraryListModel::SetSmallPictures(bool small)
{
    if (FSmallPictures == small)
        return;
    FSmallPictures = small;
    // Pictures appear in column 0 alone, so that is the range announced. An empty list has no
    // valid index to announce.
    if (!FObjects.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(FObjects.size()) - 1, 0), {Qt::DecorationRole});
}

TOV_Object* TLibraryListModel::ObjectAt(const QModelIndex& index) const
{
    const auto row = static_cast<size_t>(index.row());
    // Null has three causes: an invalid index, a row past the end, or a handle that holds no
    // object.
    return index.isValid() && row < FObjects.size() ? FObjects[row].get() : nullptr;
}

QModelIndex TLibraryListModel::IndexOf(const TOV_Object* obj) const
{
    // Without this test, null would match the first row whose handle is empty.
    if (!obj)
        return {};
    const auto row = std::find_if(FObjects.begin(), FObjects.end(),
                                  [obj](const TRef<TOV_Object>& held) { return held.get() == obj; });
    return row == FObjects.end() ? QModelIndex() : index(static_cast<int>(row - FObjects.begin()), 0);
}

void TLibraryListModel::Forget(const TOV_Object* obj)
{
    // Runs from the back so that erasing a row does not shift those still to be checked. Removing
    // single rows, unlike a reset, leaves the views their selection on the other rows.
    for (auto row = static_cast<int>(FObjects.size()) - 1; obj && row >= 0; --row)
        if (FObjects[static_cast<size_t>(row)].get() == obj) {
            beginRemoveRows({}, row, row);
            FObjects.erase(FObjects.begin() + row);
            endRemoveRows();
        }
}

QString TLibraryListModel::ColumnText(TOV_Object* obj, const QString& key, bool segmentSeats)
{
    if (!obj)
        return {};
    const QString k = key.toUpper();
    // Built-in objects are translated with their name as the key and as the fallback; a user
    // object shows the name it was given.
    if (k == QLatin1String("NAME"))
        return obj->IsUserObject() ? obj->EName()
                                   : LocalizedTextCRLF(QStringLiteral("OBJECT_NAMES"), obj->EName(), obj->EName());
    // The key for a built-in description is the object's name as well; the stored description is
    // only the fallback.
    if (k == QLatin1String("DESCRIPTION"))
        return obj->IsUserObject()
            ? obj->EDescription()
            : LocalizedTextCRLF(QStringLiteral("OBJECT_DESCS"), obj->EName(), obj->EDescription());
    if (k == QLatin1String("OBJECTTYPE")) {
        const QString type = obj->EObjectTypeID();
        return LocalizedTextCRLF(QStringLiteral("DATA_TEXT"), type, type);
    }
    if (k == QLatin1String("SEATCOUNT")) {
        // Objects that do not count get an empty cell rather than a 0. Segment objects count only
        // when the caller asks for it.
        const bool counts = obj->EObjType() == ovTable || obj->EObjType() == ovObjGroup ||
            (segmentSeats && dynamic_cast<TOV_SegmentObject*>(obj));
        return counts ? QString::number(obj->SeatCount()) : QString();
    }
    return {};
}

int TLibraryListModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: an index inside it has no children, and only the invalid root has rows.
    return parent.isValid() ? 0 : static_cast<int>(FObjects.size());
}

int TLibraryListModel::columnCount(const QModelIndex& parent) const
{
    // At least one column stays even with none configured, because column 0 is also the one that
    // carries the pictures.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(FColumns.size()));
}

QVariant TLibraryListModel::data(const QModelIndex& index, int role) const
{
    TOV_Object* obj = ObjectAt(index);
    if (!obj)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < FColumns.size() ? ColumnText(obj, FColumns.at(index.column()), FCountSegmentSeats)
                                                : QVariant();
    case Qt::ToolTipRole: return obj->GetHintText();
    case Qt::DecorationRole: {
        // Only the first column has a picture; without this test the report view would repeat it
        // in each column.
        if (index.column() != 0 || !FLibrary)
            return {};
        TNamedImageList* list = FSmallPictures ? FLibrary->GetSmallThumbnails(FCategory)
                                               : FLibrary->GetLargeThumbnails(FCategory);
        // Thumbnails are matched by object name. A missing list or name leaves the cell without a
        // picture.
        const int i = list ? list->GetIndexByName(obj->EName()) : -1;
        return i < 0 ? QVariant() : QVariant(list->GetImage(i));
    }
    default: return {};
    }
}

QVariant TLibraryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The size test also covers the one column that columnCount reports when none is configured.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= FColumns.size())
        return {};
    return LocalizedTextCRLF(QStringLiteral("DATA_TEXT"), FColumns.at(section), FColumns.at(section));
}

Qt::ItemFlags TLibraryListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A row with an empty handle can be selected but not dragged.
    if (ObjectAt(index))
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TLibraryListModel::mimeTypes() const { return {QString::fromLatin1(MimeRoomObject)}; }

QMimeData* TLibraryListModel::mimeData(const QModelIndexList& indexes) const
{
    // The first object found is enough: the views allow a single selection, and the report view
    // passes one index per column of the same row. The caller owns the result; with nullptr no
    // drag starts.
    for (const QModelIndex& i : indexes)
        if (TOV_Object* obj = ObjectAt(i))
            return new TOVDragMimeData(std::make_unique<TGroupDragObject>(obj, FSourceType));
    return nullptr;
}

// ---------------------------------------------------------------------------
// The preview

class TFormLibraryBase::TPreview : public QWidget {
public:
    // The widget keeps nothing but the press position; the picture and the drag come from the
    // owner, which reads the current selection.
    explicit TPreview(TFormLibraryBase* owner) : QWidget(owner), FOwner(owner)
    {
        setObjectName(QStringLiteral("PreviewPanel"));
        setMinimumWidth(100);
        setAcceptDrops(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, FOwner->PreviewImage(size()));
    }
    void mousePressEvent(QMouseEvent* e) override { FPressPos = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // The distance is measured from the last press, so a slightly shaky click does not start a
        // drag.
        if ((e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance())
            FOwner->startPreviewDrag();
    }
    // Every drag is welcome over the preview (nothing is dropped here).
    void dragEnterEvent(QDragEnterEvent* e) override { e->accept(); }
    void dragMoveEvent(QDragMoveEvent* e) override { e->accept(); }

private:
    TFormLibraryBase* FOwner;
    QPoint FPressPos;
};

// ---------------------------------------------------------------------------
// The window

TFormLibraryBase::TFormLibraryBase(TTableLibrary* library, TRoomWindows* windows, const TLibraryKind& kind,
                                   QWidget* parent)
    : TDockableForm(parent), FKind(kind), FLibrary(library), FRoomWindows(windows)
{
    FCaptionID = QString::fromLatin1(kind.captionId);
    // The library's notices: an object that goes, a saved user object, the
    // progress of drawing a category's thumbnails.
    if (library) {
        TLibraryNotifier* notices = library->Notifier();
        connect(notices, &TLibraryNotifier::objectAboutToBeRemoved, this,
                [this](TOV_Object* obj) { ObjectDeleted(obj); });
        // A hidden window skips the refill; showEvent makes up for it.
        connect(notices, &TLibraryNotifier::userObjectSaved, this, [this] {
            if (isVisible())
                UpdateListView();
        });
        connect(notices, &TLibraryNotifier::readStarted, this,
                [this](int count, const QString& category) { ShowProgressBar(count, category); });
        connect(notices, &TLibraryNotifier::readStepped, this, [this] { StepProgressBar(); });
        connect(notices, &TLibraryNotifier::readFinished, this, [this] { HideProgressBar(); });
    }
    // The sizing mark of resizable objects; the larger mark of the
    // thumbnails stands in when the small one is not installed.
    FSizingImg = PictureFromFile(DataFolderPath(QStringLiteral("size_overlay_20.png"), QStringLiteral("system")));
    if (FSizingImg.isNull())
        FSizingImg = PictureFromFile(DataFolderPath(QStringLiteral("size_overlay_30.png"), QStringLiteral("system")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("OVToolbar1"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(FToolBar);

    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("TabControl1"));
    FTabs->setExpanding(false);
    FTabs->setUsesScrollButtons(true);
    FTabs->setDrawBase(true);
    layout->addWidget(FTabs);

    FProgressPanel = new QWidget(this);
    FProgressPanel->setObjectName(kind.previewSplit == Qt::Horizontal ? QStringLiteral("Panel2")
                                                                      : QStringLiteral("Panel3"));
    auto* pl = new QVBoxLayout(FProgressPanel);
    pl->setContentsMargins(4, 4, 4, 4);
    FProgressLabel = new QLabel(FProgressPanel);
    FProgressBar = new QProgressBar(FProgressPanel);
    pl->addWidget(FProgressLabel);
    pl->addWidget(FProgressBar);
    FProgressPanel->hide();
    layout->addWidget(FProgressPanel);

    FSplitter = new QSplitter(kind.previewSplit, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FPreview = new TPreview(this);
    FPreview->setEnabled(false);
    FModel = new TLibraryListModel(this);
    FModel->SetSourceType(kind.sourceType);
    FModel->SetCountSegmentSeats(kind.countSegmentSeats);
    FModel->SetSmallPictures(true); // the report view comes first
    // Created with the splitter as parent, the stack joins it at once. The preview belongs to the
    // window for now and is placed below, on the side the kind asks for.
    FViews = new QStackedWidget(FSplitter);
    FReportView = new QTreeView(FViews);
    FReportView->setObjectName(QStringLiteral("LibraryListView"));
    FReportView->setRootIsDecorated(false);
    FReportView->setUniformRowHeights(true);
    FReportView->setIconSize(QSize(30, 30));
    FIconView = new QListView(FViews);
    FIconView->setObjectName(QStringLiteral("LibraryIconView"));
    FIconView->setViewMode(QListView::IconMode);
    FIconView->setIconSize(QSize(80, 80));
    FIconView->setGridSize(QSize(110, 120));
    FIconView->setResizeMode(QListView::Adjust);
    FIconView->setMovement(QListView::Static);
    FIconView->setWordWrap(true);
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(FReportView), static_cast<QAbstractItemView*>(FIconView)}) {
        // One model, but a selection model per view. It has to be set before the connection to
        // selectionModel() below, because setModel replaces that object.
        v->setModel(FModel);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Has to follow setMovement(Static), which turns dragging off in the icon view.
        v->setDragEnabled(true);
        v->setDragDropMode(QAbstractItemView::DragOnly);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { selectionChanged(); });
        connect(v, &QAbstractItemView::clicked, this, [this] { previewChanged(); });
        connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& pos) {
            // A null menu means the row has no commands, and nothing pops up.
            if (QMenu* menu = ContextMenuFor(v->indexAt(pos)))
                menu->popup(v->viewport()->mapToGlobal(pos));
        });
        FViews->addWidget(v);
    }
    // Horizontal sets preview and list side by side at 1 : 3, which the starting sizes 160 and 480
    // match.
    if (kind.previewSplit == Qt::Horizontal) {
        // The preview left of the list, filling its side.
        FSplitter->insertWidget(0, FPreview);
        FSplitter->setStretchFactor(0, 1);
        FSplitter->setStretchFactor(1, 3);
        FSplitter->setSizes({160, 480});
    } else {
        // The list on top, the preview below it in a scroll box that keeps
        // at least 30 pixels.
        auto* scroll = new QScrollArea(FSplitter);
        scroll->setObjectName(QStringLiteral("ScrollBox1"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(FPreview);
        scroll->setMinimumHeight(30);
        FSplitter->setChildrenCollapsible(false);
        FSplitter->setStretchFactor(0, 3);
        FSplitter->setStretchFactor(1, 1);
    }
    layout->addWidget(FSplitter, 1);

    // Actions, tool bar and context menu.
    auto* styles = new QActionGroup(this);
    QList<QAction*> styleActions{FCommands.Add(
        {QStringLiteral("LIB_VIEW_ICONS"), [this] { SetViewStyle(TLibraryViewStyle::Icons); }, {}, true})};
    if (kind.smallIcons)
        styleActions << FCommands.Add(
            {QStringLiteral("LIB_VIEW_SMALLICONS"), [this] { SetViewStyle(TLibraryViewStyle::SmallIcons); }, {}, true});
    styleActions << FCommands.Add(
        {QStringLiteral("LIB_VIEW_DETAILS"), [this] { SetViewStyle(TLibraryViewStyle::Details); }, {}, true});
    // The group is exclusive: checking one style unchecks the others.
    for (QAction* a : styleActions)
        styles->addAction(a);
    // The report view was added to the stack first and is therefore the one shown; its action is
    // the last in the list, with or without small icons.
    styleActions.back()->setChecked(true);
    QAction* viewStyle = FCommands.Add({QStringLiteral("LIBRARY_VIEWSTYLE")});
    auto* styleMenu = new QMenu(this);
    styleMenu->addActions(styleActions);
    viewStyle->setMenu(styleMenu);
    FToolBar->addAction(viewStyle);
    // The view style action has no handler of its own, so a click on its button opens the menu
    // directly.
    if (auto* button = qobject_cast<QToolButton*>(FToolBar->widgetForAction(viewStyle)))
        button->setPopupMode(QToolButton::InstantPopup);

    FContextMenu = new QMenu(this);
    FContextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    FContextMenu->addAction(FCommands.Add({QStringLiteral("RENAME_FAVORITE"), [this] { RenameFavorite(); }}));
    FContextMenu->addAction(FCommands.Add({QStringLiteral("MODIFY_FAVORITE"), [this] { ModifyFavorite(); }}));
    FContextMenu->addAction(FCommands.Add({QStringLiteral("DELETE_FAVORITE"), [this] { DeleteFavorite(); }}));
    // A user's own table opens in the table designer.
    FContextMenu->addAction(FCommands.Add({QStringLiteral("EDIT_CUSTOMTABLE"), [this] { EditCustomTable(); }}));

    connect(FTabs, &QTabBar::currentChanged, this, [this] { UpdateListView(); });

    UpdateFormColors();

    // The order matters: translate() builds the tabs from FCategories with their signals blocked,
    // and CreateColumns() then makes the first fill for the tab that is current.
    FCategories = configValues(QString::fromLatin1(kind.categorySection));
    translate();
    CreateColumns();
}

TFormLibraryBase::~TFormLibraryBase() = default;

// Differs from the base in its kind and object name alone; Qt::Horizontal puts the preview beside
// the list.
TFormTableLibrary::TFormTableLibrary(TTableLibrary* library, TRoomWindows* windows, QWidget* parent)
    : TFormLibraryBase(library, windows,
                       {"TABLE_LIBRARY", "Table Categories", dsTableLibrary, Qt::Horizontal, false, false, 4, true},
                       parent)
{
    setObjectName(QStringLiteral("FormTableLibrary"));
}

TFormTableLibrary::~TFormTableLibrary() = default;

void TFormLibraryBase::showEvent(QShowEvent* event)
{
    TDockableForm::showEvent(event);
    // Picks up what changed while the window was hidden and draws the thumbnails of the current
    // category if they are still needed.
    UpdateListView();
}

QAction* TFormLibraryBase::FindAction(const QString& actname) const { return FCommands.Find(actname); }

void TFormLibraryBase::translate()
{
    // An action's object name is the key for its caption, hint and icon. Without a main window or
    // a matching image the icon stays as it was.
    for (QAction* a : FCommands.Actions()) {
        a->setText(actionCaption(a->objectName()));
        a->setToolTip(uiText("ACTION_HINTS", a->objectName(), a->text()));
        if (TOVMainForm* mf = FRoomWindows ? FRoomWindows->MainWindow() : nullptr)
            if (TNamedImageList* images = mf->ActionImages()) {
                const int i = images->GetIndexByName(a->objectName());
                if (i >= 0)
                    a->setIcon(QIcon(QPixmap::fromImage(images->GetImage(i))));
            }
    }
    TDockableForm::UpdateFormUIL();
    // Removing and adding tabs changes the current one repeatedly; unblocked, each change would
    // refill the list through UpdateListView.
    const QSignalBlocker block(FTabs);
    const int current = FTabs->currentIndex();
    while (FTabs->count() > 0)
        FTabs->removeTab(0);
    for (const QString& c : FCategories)
        FTabs->addTab(uiText("CATEGORY_TEXT", c, c));
    // On the first run `current` is -1 and the bar keeps the first tab it was given.
    if (current >= 0 && current < FTabs->count())
        FTabs->setCurrentIndex(current);
}

void TFormLibraryBase::UpdateFormUIL()
{
    // translate() does not refill the list, as its tab signals are blocked. CreateColumns() does,
    // which brings names and descriptions in the new language.
    translate();
    CreateColumns();
    HideProgressBar();
}

void TFormLibraryBase::UpdateFormColors()
{
    QPalette pal = FPreview->palette();
    pal.setColor(QPalette::Window, previewColour());
    FPreview->setPalette(pal);
    FPreview->setAutoFillBackground(true);
    FPreview->update();
}

void TFormLibraryBase::CreateColumns()
{
    QStringList lines;
    if (TUTF8ConfigFile* cfg = ConfigFile())
        cfg->ReadSectionValues(QStringLiteral("Library Columns"), lines);
    FColumns.clear();
    QList<int> widths;
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        // A column is shown only if its value is exactly 1: "NAME=1" adds NAME, while "NAME=0" or
        // a line without an equals sign is passed over.
        if (eq < 0 || lines[i].mid(eq + 1).trimmed() != QLatin1String("1"))
            continue;
        FColumns << lines[i].left(eq).trimmed();
        // The wide column belongs to the first line of the section, not to the first column shown:
        // if that line is switched off, the columns are all 100 wide.
        widths << (i == 0 ? 200 : 100);
    }
    // The refill comes first, because the view can only set the width of columns the model already
    // reports.
    UpdateListView();
    for (int i = 0; i < widths.size(); ++i)
        FReportView->setColumnWidth(i, widths[i]);
}

QString TFormLibraryBase::CurrentCategory() const
{
    const int i = FTabs->currentIndex();
    // translate() adds one tab per category in the same order, so the tab index is also the index
    // into FCategories. Empty when there is no tab.
    return i >= 0 && i < FCategories.size() ? FCategories.at(i) : QString();
}

void TFormLibraryBase::UpdateListView()
{
    // Held by handle across the refill, which resets the views and may draw thumbnails; the object
    // is selected again only if the handle still has it.
    const TRef<TOV_Object> selected = SelectedObject();
    // The category's thumbnails are drawn now (with the progress panel) when
    // it is shown for the first time, not while the list paints.
    const QString category = CurrentCategory();
    if (FLibrary && !category.isEmpty()) {
        FLibrary->GetSmallThumbnails(category);
        FLibrary->GetLargeThumbnails(category);
    }
    FModel->Fill(FLibrary, category, FColumns);
    // If the object is not in the new category, SelectObject clears the selection instead.
    if (selected)
        SelectObject(selected.get());
    // Needed for the case without a selection, where SelectObject is not called and the preview
    // still has to follow.
    selectionChanged();
}

void TFormLibraryBase::ObjectDeleted(TOV_Object* obj)
{
    if (!obj || !FModel->IndexOf(obj).isValid())
        return;
    // Takes out the row alone. A refill at this point could bring back an object the library still
    // lists.
    FModel->Forget(obj);
    selectionChanged();
}

QAbstractItemView* TFormLibraryBase::CurrentView() const
{
    // The cast holds because the stack is given nothing but the two item views.
    return static_cast<QAbstractItemView*>(FViews->currentWidget());
}

TOV_Object* TFormLibraryBase::SelectedObject() const
{
    // The report view selects an index per column; they share a row, so the first is enough.
    const QModelIndexList rows = CurrentView()->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? nullptr : FModel->ObjectAt(rows.front());
}

void TFormLibraryBase::SelectObject(const TOV_Object* obj)
{
    QAbstractItemView* view = CurrentView();
    const QModelIndex i = FModel->IndexOf(obj);
    if (i.isValid())
        view->setCurrentIndex(i);
    else
        view->clearSelection();
    // Called explicitly because currentChanged may stay silent: the row can be the current one
    // already, and clearSelection() leaves the current index in place.
    selectionChanged();
}

void TFormLibraryBase::SetViewStyle(TLibraryViewStyle style)
{
    // A kind without small icons has no action for them either, so the request falls back to the
    // large ones.
    if (style == TLibraryViewStyle::SmallIcons && !FKind.smallIcons)
        style = TLibraryViewStyle::Icons;
    // The views do not share a selection, so the object is read from the old view before the
    // switch and selected in the new one at the end.
    const TRef<TOV_Object> selected = SelectedObject();
    FViewStyle = style;
    // The report view and the small icons show the small thumbnails.
    FModel->SetSmallPictures(style != TLibraryViewStyle::Icons);
    // Icons and small icons share one view and differ in icon size, grid and thumbnail list.
    FIconView->setIconSize(style == TLibraryViewStyle::SmallIcons ? QSize(30, 30) : QSize(80, 80));
    FIconView->setGridSize(style == TLibraryViewStyle::SmallIcons ? QSize(90, 70) : QSize(110, 120));
    FViews->setCurrentWidget(style == TLibraryViewStyle::Details ? static_cast<QWidget*>(FReportView) : FIconView);
    const char* name = style == TLibraryViewStyle::Details ? "LIB_VIEW_DETAILS"
        : style == TLibraryViewStyle::Icons                ? "LIB_VIEW_ICONS"
                                                           : "LIB_VIEW_SMALLICONS";
    if (QAction* a = FindAction(QString::fromLatin1(name)))
        a->setChecked(true);
    SelectObject(selected.get());
}

void TFormLibraryBase::selectionChanged()
{
    // A disabled widget gets no mouse events, so no drag starts from the preview while nothing is
    // selected.
    FPreview->setEnabled(SelectedObject() != nullptr);
    previewChanged();
}

void TFormLibraryBase::previewChanged() { FPreview->update(); }

QWidget* TFormLibraryBase::previewWidget() const { return FPreview; }

QMenu* TFormLibraryBase::ContextMenuFor(const QModelIndex& index)
{
    TOV_Object* obj = FModel->ObjectAt(index);
    // Built-in objects and empty space have no menu, since its commands apply to user objects.
    if (!obj || !obj->IsUserObject())
        return nullptr;
    // The menu's commands act on SelectedObject(), so the row under the pointer has to be selected
    // before the menu opens.
    SelectObject(obj);
    QAction* edit = FindAction(QStringLiteral("EDIT_CUSTOMTABLE"));
    // The menu is shared by the rows, so this state is set anew each time: the table designer is
    // offered for tables alone.
    edit->setVisible(obj->IsTable());
    edit->setEnabled(obj->IsTable());
    return FContextMenu;
}

// ---- Progress while the library draws a category's thumbnails ------------------

void TFormLibraryBase::ShowProgressBar(int count, const QString& category)
{
    // The range allows two steps per counted object: a count of 10 runs from 0 to 20. A negative
    // count is treated as 0.
    FProgressBar->setRange(0, std::max(0, 2 * count));
    FProgressBar->setValue(0);
    // With nothing selected, previewIdleText() uses this flag and the category to say what is
    // being read.
    FProgressShown = true;
    FProgressForCategory = category;
    FProgressLabel->setText(
        uiText("UI_LABELS", QStringLiteral("LIBRARY_PROGRESS_CAPTION"), QStringLiteral("Please wait...")));
    FProgressPanel->show();
    FPreview->update();
}

void TFormLibraryBase::StepProgressBar()
{
    // Capped, so extra steps leave the bar full.
    FProgressBar->setValue(std::min(FProgressBar->maximum(), FProgressBar->value() + 1));
    // repaint() draws at once; update() would wait for the event loop, which does not run while
    // the thumbnails are being drawn.
    if (FProgressPanel->isVisible())
        FProgressPanel->repaint();
}

void TFormLibraryBase::HideProgressBar()
{
    // May be called with no reading under way, as UpdateFormUIL does.
    FProgressPanel->hide();
    FProgressShown = false;
    FProgressForCategory.clear();
}

// ---- Preview ------------------------------------------------------------------

QString TFormLibraryBase::previewIdleText() const
{
    if (FProgressShown)
        return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("LIBRARY_PROGRESS_TEXT"), QString(),
                                {uiText("CATEGORY_TEXT", FProgressForCategory, FProgressForCategory)});
    return uiText("OBJECT_HINTS", QStringLiteral("GLOBAL"), QString());
}

QColor TFormLibraryBase::previewColour() const
{
    // The state of the room windows the library window was made among.
    if (FRoomWindows)
        return ov::ColorToQColor(FRoomWindows->State().ColorMapColor());
    return QColor(0xF0, 0xF0, 0xF0);
}

QImage TFormLibraryBase::PreviewImage(const QSize& size) const
{
    // At least 1 x 1, because a painter cannot work on an image without pixels.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(previewColour());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    int used = 0;
    QString text;
    int textWidth = size.width() - 4;
    if (TOV_Object* obj = SelectedObject()) {
        used = drawPreviewThumbnail(p, size, obj);
        obj->FreeImageCache();
        text = obj->GetHintText();
        textWidth = size.width() - FKind.selectedTextMargin;
    } else {
        text = previewIdleText();
    }
    // The text starts 16 pixels below the picture and ends 2 above the bottom: with a height of
    // 200 and 100 used, it runs from 116 to 198.
    const QRect r(2, used + 16, textWidth, size.height() - used - 18);
    // The height test is needed because DrawLibraryText draws one line even where none fits.
    if (!text.isEmpty() && r.height() > 0 && r.width() > 0)
        DrawLibraryText(p, r, text, palette().color(QPalette::WindowText), FKind.previewEllipsis);
    return img;
}

int TFormLibraryBase::drawPreviewThumbnail(QPainter& p, const QSize& size, TOV_Object* obj) const
{
    // A square box of the preview's smaller side at the top-left, with the
    // sizing mark of a resizable object.
    int used = 0;
    const int side = std::min(size.width(), size.height());
    // `used` comes back by reference as the height taken by the picture; the mark below and the
    // text in PreviewImage are placed from it.
    obj->DrawObjectThumbnail(p, side, side, used);
    // The mark's lower edge lies on the end of the picture: with 100 used it covers 80 to 100.
    if (obj->CanResize() && !FSizingImg.isNull())
        p.drawImage(QRect(2, used - 20, 20, 20), FSizingImg);
    return used;
}

void TFormLibraryBase::startPreviewDrag()
{
    TOV_Object* obj = SelectedObject();
    if (!obj)
        return;
    auto* drag = new QDrag(this);
    // The drag owns its mime data, and Qt disposes of the drag object once it is over.
    drag->setMimeData(new TOVDragMimeData(std::make_unique<TGroupDragObject>(obj, FKind.sourceType)));
    // A library object is always copied: the copy cursor shows it.
    drag->setDragCursor(ScreenCursor(-23).pixmap(), Qt::CopyAction);
    // Copy is the only action offered, so a drop target cannot turn the drag into a move. The call
    // returns when the drag has ended.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// ---- Favourites ---------------------------------------------------------------

void TFormLibraryBase::saveUserObjects()
{
    try {
        // A failed save is reported and goes no further: the change stays in the library in
        // memory, and the calling command still returns true.
        FLibrary->SaveUserObjects(UserObjectsFilePath());
    } catch (const EOvError& e) {
        showError(e.message());
    }
}

bool TFormLibraryBase::RenameFavorite()
{
    TOV_Object* obj = SelectedObject();
    // The rename itself comes last in the chain, so it is tried for user objects alone. If it
    // returns false, list and file are left as they are.
    if (!FLibrary || !obj || !obj->IsUserObject() || !FLibrary->RenameUserObject(obj))
        return false;
    UpdateListView();
    saveUserObjects();
    return true;
}

bool TFormLibraryBase::ModifyFavorite()
{
    TOV_Object* obj = SelectedObject();
    // Built-in objects are refused here too, because the command can be reached without the
    // context menu's own check.
    if (!FLibrary || !obj || !obj->IsUserObject())
        return false;
    FLibrary->ModifyUserObject(obj);
    UpdateListView();
    saveUserObjects();
    return true;
}

bool TFormLibraryBase::EditCustomTable()
{
    // A handle rather than a pointer: the object may go while the designer is being shown, hence
    // the second test before LoadTable.
    const TRef<TOV_Object> obj = SelectedObject();
    if (!obj || !obj->IsUserObject() || !obj->IsTable() || !FRoomWindows)
        return false;
    TFormTableEditor* designer = FRoomWindows->ShowTableDesigner(true);
    return designer && obj && designer->LoadTable(obj.get());
}

bool TFormLibraryBase::DeleteFavorite()
{
    TOV_Object* obj = SelectedObject();
    if (!FLibrary || !obj || !obj->IsUserObject())
        return false;
    // Both views are cleared, not just the visible one, so that neither still selects the object
    // when it goes. `obj` must not be used after the delete.
    FIconView->clearSelection();
    FReportView->clearSelection();
    FLibrary->DeleteUserObject(obj);
    UpdateListView();
    saveUserObjects();
    return true;
}

// ---------------------------------------------------------------------------

TOV_Object* SaveAsFavorite(TRoomCanvas* canvas)
{
    // Exactly one object can become a favourite; with none or several selected, nothing is copied.
    if (!canvas || canvas->Selection().size() != 1)
        return nullptr;
    try {
        // Returns the new copy. If copying throws, the user sees the message and the caller gets
        // nullptr, the same as for an unsuitable selection.
        return canvas->Selection().front()->AddCopyToCategory(QStringLiteral("FAVORITES"), nullptr);
    } catch (const EOvError& e) {
        showError(e.message());
        return nullptr;
    }
}
