/*
 * Builds and runs a widget with a tree, tool bar, find panel, status line and two menus. The
 * constructor creates the widgets and connects their signals; FormCreate has to follow, because it
 * registers the commands, fills menus and tool bar, loads the column settings and builds the
 * header. Commands live in FCommands, mostly with a handler and an update function, and are
 * refreshed when a menu opens, when the find result changes and by a timer while the frame is
 * visible. The tree subclass tells plain clicks from drags and reports the end of a click to the
 * frame.
 */
#include "guestui/basetreeframe.h"
#include "guestui/basetreeframe_p.h"

#include "event/roleimagedrag.h"
#include "foundation/programstate.h"
#include "roomview/dragpicture.h"

#include "guestui/fieldselection.h"
#include "guestui/guestuimenus.h"

#include "controls/mainform.h"
#include "controls/ovdialogs.h"
#include "controls/ovtrees.h"
#include "event/fields.h"
#include "event/filterset.h"
#include "event/reportlist.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "foundation/txtutils.h"
#include "platform/colour.h"
#include "rooms/dragobjects.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/roomobject.h"
#include "rooms/seat.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------
// The frame

void TranslateFrameAction(QAction* action)
{
    // The object name is the key for caption and hint, so an unnamed action cannot be translated.
    // Column actions are skipped because they carry field titles.
    const QString name = action->objectName();
    if (name.isEmpty() || action->property("ovColumnAction").toBool())
        return;
    action->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name));
    const QString hint = LocalizedText(QStringLiteral("ACTION_HINTS"), name, QString());
    action->setStatusTip(hint);
    // Without a hint the caption serves as the tool tip, less its mnemonic mark: "&Find" becomes
    // "Find".
    action->setToolTip(hint.isEmpty() ? QString(action->text()).remove(QLatin1Char('&')) : hint);
}

namespace {

// The frame's tree: its drags carry the frame's drag object, shown by the
// drag object's picture and cursors. It tells its frame when a click with
// the left button ends (the button released without a drag).
class TFrameTree : public TOVVirtualStringTree {
public:
    explicit TFrameTree(TBaseTreeviewFrame* frame) : TOVVirtualStringTree(frame), frame_(frame) {}

    // The left button is down on the tree and no drag has started.
    bool Pressed() const { return pressed_; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Pressing another button clears the flag as well, so a left press interrupted by a right
        // press does not count as a finished click.
        pressed_ = event->button() == Qt::LeftButton;
        TOVVirtualStringTree::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class handles the release first, so the selection is settled when ClickEnded
        // runs.
        TOVVirtualStringTree::mouseReleaseEvent(event);
        // exchange clears the flag before ClickEnded is called, so one press reports at most once
        // and Pressed is already false inside that call.
        if (event->button() == Qt::LeftButton && std::exchange(pressed_, false))
            frame_->ClickEnded();
    }
    void startDrag(Qt::DropActions supportedActions) override
    {
        // The press has become a drag, so the release that follows must not be reported as a
        // click.
        pressed_ = false;
        QModelIndexList rows;
        // selectedIndexes returns one index for each selected cell; keeping column 0 leaves one
        // per row, so a guest is not dragged once for every column.
        for (const QModelIndex& i : selectedIndexes())
            if (i.column() == 0)
                rows << i;
        if (rows.isEmpty() || !model())
            return;
        QMimeData* data = model()->mimeData(rows);
        if (!data)
            return;
        if (!DragObjectOf(data)) {
            // Data without a drag object is dropped because the standard startDrag creates its own
            // from the model. That call goes straight to QTreeView, bypassing the direct base
            // class.
            delete data;
            QTreeView::startDrag(supportedActions);
            return;
        }
        ovdrag::Exec(this, data, supportedActions, Qt::MoveAction);
    }

private:
    TBaseTreeviewFrame* frame_;
    bool pressed_ = false;
};

} // namespace

bool TBaseTreeviewFrame::TreePressed() const
{
    const auto* tree = dynamic_cast<const TFrameTree*>(FTree);
    return tree && tree->Pressed();
}

TBaseTreeviewFrame::TBaseTreeviewFrame(TProgramState* state, QWidget* parent, TOVMainForm* mainWindow)
    : QWidget(parent), FMainWindow(mainWindow), FState(state), FColumnFields(std::make_unique<TFieldItems>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar1"));
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(FToolBar);

    FTree = new TFrameTree(this);
    FTree->setObjectName(QStringLiteral("GuestListTreeView"));
    FModel = new TTreeNodeModel(this);
    // Setting the model gives the view a new selection model, the one FormCreate connects to.
    // Setting a model again later would lose that connection.
    FTree->setModel(FModel);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setUniformRowHeights(false);
    FTree->setDragEnabled(true);
    FTree->setAcceptDrops(true);
    FTree->setDragDropMode(QAbstractItemView::DragDrop);
    FTree->setAutoScroll(true);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FTree->header()->setSectionsMovable(true);
    FTree->header()->setSectionsClickable(true);
    FTree->header()->setSortIndicatorShown(true);
    FTree->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A stretched last column would fill the remaining space and not keep its configured width.
    FTree->header()->setStretchLastSection(false);
    FTree->header()->setMinimumHeight(20);
    layout->addWidget(FTree, 1);

    SearchPanel = new QWidget(this);
    SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
    auto* find = new QHBoxLayout(SearchPanel);
    find->setContentsMargins(2, 2, 2, 2);
    FindEdit = new QLineEdit(SearchPanel);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    // Sends the key presses of the edit through eventFilter, which handles Escape and the Up and
    // Down keys.
    FindEdit->installEventFilter(this);
    find->addWidget(FindEdit, 1);
    UpButton = new QToolButton(SearchPanel);
    UpButton->setArrowType(Qt::UpArrow);
    UpButton->setAutoRaise(true);
    DownButton = new QToolButton(SearchPanel);
    DownButton->setArrowType(Qt::DownArrow);
    DownButton->setAutoRaise(true);
    SpeedButton1 = new QToolButton(SearchPanel);
    SpeedButton1->setText(QStringLiteral("Aa"));
    SpeedButton1->setCheckable(true);
    SpeedButton1->setAutoRaise(true);
    find->addWidget(UpButton);
    find->addWidget(DownButton);
    find->addWidget(SpeedButton1);
    SearchPanel->hide();
    layout->addWidget(SearchPanel);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(StatusBar1);

    FNodeMenu = new QMenu(this);
    PopupMenu2 = new QMenu(this);
    connect(FNodeMenu, &QMenu::aboutToShow, this, &TBaseTreeviewFrame::UpdateActions);
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] {
        // Relabelling comes before the update, because the update functions find their field
        // through the name that relabelling puts on each action.
        relabelColumnActions();
        UpdateActions();
    });

    connect(FindEdit, &QLineEdit::textChanged, this, &TBaseTreeviewFrame::findEditChanged);
    connect(FTree->header(), &QHeaderView::sectionClicked, this, &TBaseTreeviewFrame::HeaderClick);
    connect(FTree->header(), &QHeaderView::sectionResized, this, &TBaseTreeviewFrame::columnResized);
    connect(FTree->header(), &QHeaderView::sectionMoved, this, &TBaseTreeviewFrame::columnMoved);
    connect(FTree->header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(FTree->header()->mapToGlobal(p)); });
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The shared commands of the menu act on this list, not on the room
        // or report whose tab was used last.
        if (FMainWindow)
            FMainWindow->ClearContextTargets();
        FNodeMenu->popup(FTree->viewport()->mapToGlobal(p));
    });
    // The clicked index is not passed on; OpenSelected takes no argument and works without it.
    connect(FTree, &QAbstractItemView::doubleClicked, this, [this] { OpenSelected(); });
}

void TBaseTreeviewFrame::DetachModel()
{
    FModel->Detach();
    FTree->setModel(nullptr);
}

// Tree and model are children of the frame and are deleted by QWidget's destructor after this
// body. Separating them here keeps the view from calling into the model during that teardown.
TBaseTreeviewFrame::~TBaseTreeviewFrame() { DetachModel(); }

QAction* TBaseTreeviewFrame::Action(const QString& name) const { return FCommands.Find(name); }

void TBaseTreeviewFrame::ShowFindDialog(ov::TColor background)
{
    // The dialog is created at the first request and then reused. It is a child of the frame,
    // which therefore deletes it.
    if (!FindDialog1) {
        FindDialog1 = new TOVFindDialog(this);
        FindDialog1->setWindowFlag(Qt::Window);
        FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
        FindDialog1->setModal(false);
        connect(FindDialog1, &TOVFindDialog::findNext, this, [this] { FindDialogNext(); });
    }
    // Set at every call, since a later call may bring another colour.
    FindDialog1->SetBackgroundColor(background);
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

// Takes over the action: it is either adopted by FCommands or deleted, so the caller must not use
// the pointer afterwards without looking it up again.
void TBaseTreeviewFrame::AdoptGuestFilterAction(QAction* action, TOV_FilterSet* filters)
{
    auto* fa = dynamic_cast<TGuestFilterAction*>(action);
    TOV_Filter* f = FilterOfAction(action, filters);
    // A filter found here also proves that fa is not null, since FilterOfAction makes the same
    // cast. The update function below relies on that.
    if (!f || f->FilterType().compare(QLatin1String("PERSONLIST_FILTER"), Qt::CaseInsensitive) != 0) {
        delete action;
        return;
    }
    const QString name = action->objectName();
    action->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name));
    FCommands.Adopt(action, [fa](QAction*) { fa->Update(); });
}

TOV_Filter* TBaseTreeviewFrame::FilterOfAction(QAction* sender, TOV_FilterSet* filters)
{
    auto* fa = dynamic_cast<TGuestFilterAction*>(sender);
    // Gives null for an action of another type or when there is no filter set, so callers have to
    // test the result.
    return fa && filters ? filters->GetFilter(fa->FilterID()) : nullptr;
}

void TBaseTreeviewFrame::UpdateFilterAction(QAction* sender, const TOV_Filter* current)
{
    auto* fa = dynamic_cast<TGuestFilterAction*>(sender);
    sender->setEnabled(true);
    // Only the action that carries the current filter's id is checked; with no current filter the
    // mark is removed.
    sender->setChecked(fa && current && current->FilterID().compare(fa->FilterID(), Qt::CaseInsensitive) == 0);
}

void TBaseTreeviewFrame::UpdateAction(QAction* action) { FCommands.Update(action); }

void TBaseTreeviewFrame::UpdateActions() { FCommands.Update(); }

void TBaseTreeviewFrame::FormCreate()
{
    QPalette pal = palette();
    if (TProgramState* state = State())
        pal.setColor(QPalette::Window, ov::ColorToQColor(state->ColorMapColor()));
    setPalette(pal);
    setAutoFillBackground(true);
    FCaption = FCaptionID.isEmpty() ? QString()
                                    : LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID);

    // These commands have to be registered before CreateColumnActions, which looks up
    // SELECTCOLUMNS for the header menu and leaves the entry out if it is not found.
    FCommands.Add({{QStringLiteral("SELECTCOLUMNS"), [this] { SelectColumns(); },
                    [this](QAction* a) { a->setEnabled(FColumnFields->Count() > 0); }},
                   {QStringLiteral("TREE_COLLAPSEALL"), [this] { FTree->collapseAll(); },
                    [this](QAction* a) { a->setEnabled(HasTreeLevels()); }},
                   {QStringLiteral("TREE_EXPANDALL"), [this] { FTree->expandAll(); },
                    [this](QAction* a) { a->setEnabled(HasTreeLevels()); }}});
    // Both find commands use the edit's present text, wrap around the ends and select the hit.
    // They are enabled by the results that UpdateFindState worked out beforehand.
    QAction* prev = FCommands.Add(
        {QStringLiteral("FINDGUEST_PREVIOUS"),
         [this] { SelectGuestByName(FindEdit->text(), sdAbove, SpeedButton1->isChecked(), true); },
         [this](QAction* a) { a->setEnabled(FHasPrevResult); }});
    QAction* next = FCommands.Add(
        {QStringLiteral("FINDGUEST_NEXT"),
         [this] { SelectGuestByName(FindEdit->text(), sdBelow, SpeedButton1->isChecked(), true); },
         [this](QAction* a) { a->setEnabled(FHasNextResult); }});
    FCommands.Add({QStringLiteral("FIND_MATCHCASE"), [this] { UpdateFindState(); }});
    // The buttons trigger the same actions as the commands, and the Up and Down keys in the find
    // edit click these buttons, so each of these ways runs the same search.
    connect(UpButton, &QToolButton::clicked, prev, &QAction::trigger);
    connect(DownButton, &QToolButton::clicked, next, &QAction::trigger);
    connect(SpeedButton1, &QToolButton::toggled, this, [this] { UpdateFindState(); });

    AfterCreateHook();
    StyleToolbar();
    // The settings are loaded before CreateColumns, so that the header is built from the user's
    // fields and not from the empty list the constructor made.
    LoadColumnSettings();
    CreateColumnActions();
    for (QAction* a : FCommands.Actions())
        TranslateFrameAction(a);
    CreateColumns();
    connect(FTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        SelectionChanged();
        // The search begins at the selected node, so a new selection can change the find results.
        UpdateFindState();
    });
    UpdateActions();
    // The tool bar's buttons follow the state while the list is shown (a
    // chosen filter names itself, finding needs guests).
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        // Nothing is refreshed while the frame is hidden; once it is visible again, the states
        // catch up within a quarter of a second.
        if (isVisible())
            UpdateActions();
    });
    idle->start(250);
}

void TBaseTreeviewFrame::StyleToolbar()
{
    QPalette pal = FToolBar->palette();
    if (TProgramState* state = State())
        pal.setColor(QPalette::Window, ov::ColorToQColor(state->ColorMapColor()));
    FToolBar->setPalette(pal);
    // The colour is applied even without a menu name; the tool bar's contents are then left as
    // they are.
    if (FMenuName.isEmpty())
        return;
    // Emptying the bar first keeps a second call from doubling the buttons. A menu name of GUESTS
    // would load GUESTS_TOOLBAR.
    FToolBar->clear();
    BuildGuestUiToolBar(FToolBar, FMenuName + QStringLiteral("_TOOLBAR"), this);
}

void TBaseTreeviewFrame::AfterCreateHook()
{
    if (FMenuName.isEmpty())
        return;
    // Cleared for the same reason as the tool bar, so that running the hook again does not repeat
    // the entries.
    FNodeMenu->clear();
    BuildGuestUiMenu(FNodeMenu, FMenuName + QStringLiteral("_CONTEXTMENU"), this);
}

void TBaseTreeviewFrame::UpdateFormUIL()
{
    FCaption = FCaptionID.isEmpty() ? QString()
                                    : LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID);
    // Column actions are passed over in this loop; they take their new titles from
    // relabelColumnActions when the header menu next opens.
    for (QAction* a : FCommands.Actions())
        TranslateFrameAction(a);
    // Column titles are looked up while the header is built, so a change of language needs a
    // rebuild.
    CreateColumns();
}
