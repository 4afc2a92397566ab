/*
 * Edits a table as a loose collection of segments and stores the result in the table library. The
 * view owns the design tree, shows it on a canvas and wires tool bars, shape controls and a
 * context menu to canvas commands; the window around it adds menus, shortcuts, the save prompt and
 * the link to the library object being edited. Changes flow from the tree and canvas through
 * SetModified to the window, which refreshes its caption and commands. Loading adds segments to
 * the current tree, so the design must be emptied first. Code that swaps the tree has to detach
 * the canvas before the old root goes.
 */
#include "roomview/tabledesigner.h"
#include "foundation/programstate.h"
#include "roomview/dragautoscroll.h"
#include "roomview/roomwindow.h"
#include "roomview/tabledesignercanvas.h"
#include "roomview/textdialogs.h"

#include "controls/colorpickcombo.h"
#include "controls/mainform.h"
#include "controls/ovmenus.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/prompts.h"
#include "rooms/graphics.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/segmentobject.h"
#include "rooms/tablefactory.h"
#include "rooms/tablelibrary.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString uiText(const char* section, const QString& key, const QString& def)
{
    return LocalizedText(QString::fromLatin1(section), key, def);
}

// The action name is both the lookup key and the fallback, so an untranslated action shows its own
// name. The & marks are removed because the same text also serves as a plain label on the shape
// bar.
QString actionCaption(const QString& name) { return uiText("ACTION_CAPTIONS", name, name).remove(QLatin1Char('&')); }

QString systemSetting(TProgramState& state, const QString& key, const QString& def)
{
    return state.SystemData()->GetField(key, def);
}

bool systemFlag(TProgramState& state, const QString& key, bool def)
{
    // The default is turned into text so that it takes the same path as a stored value. Case and
    // outer spaces do not matter: " Yes " is true, while "on" or an empty value is false.
    const QString v = systemSetting(state, key, def ? QStringLiteral("1") : QStringLiteral("0")).trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

void showError(const QString& text)
{
    ov::MessageRequest msg;
    msg.kind = ov::MessageKind::Error;
    msg.text = text;
    ov::Prompts().message(msg);
}

// The built-in tool bars and context menu (without a menus.xml entry).
const char kTopBar[] =
    "SHOW_GRID SNAP_TO_GRID SHOW_SEATNUMBER SHOW_SEGMENT_FRAMES | COPY_SELECTION INSERT_FROM_CLIPBOARD "
    "DUPLICATE_SELECTION | GROUP_SEGMENTS UNGROUP_SEGMENTS CONVERT_TO_SEGMENTS | TO_FRONT TO_BACK | "
    "TE_REMOVESEGMENT";
const char kLeftBar[] =
    "TE_TOOL_SELECT TE_TOOL_RECTSEGMENT TE_TOOL_RRECTSEGMENT TE_TOOL_OVALSEGMENT TE_TOOL_LABELSEGMENT "
    "TE_TOOL_IMAGESEGMENT | ZOOM_SELECTION ZOOM_OBJECT";
// The EDIT_ names are the window's own commands, which forward to the view, so this bar has to be
// filled through the window's FindAction.
const char kWindowBar[] = "NEW_TABLE SAVE_TABLE SAVE_TABLE_AS | EDIT_COPY EDIT_PASTE EDIT_DUPLICATE";
const char kContextMenu[] =
    "COPY_SELECTION INSERT_FROM_CLIPBOARD DUPLICATE_SELECTION TE_REMOVESEGMENT | GROUP_SEGMENTS "
    "UNGROUP_SEGMENTS CONVERT_TO_SEGMENTS | TO_FRONT ONE_TO_FRONT ONE_TO_BACK TO_BACK | GRAPH_PROPERTIES "
    "TEXT_PROPERTIES SAVE_SELECTION";

// The root has no parent; the caller owns it and keeps it in FRoot.
TOV_TEGroup* newDesignRoot() { return new TOV_TEGroup(nullptr, TXYWH{0, 0, 60, 60}); }

} // namespace

// ---------------------------------------------------------------------------
// The designer view

TTableDesignerView::TTableDesignerView(TProgramState& state, TOVMainForm* mainWindow, QWidget* parent)
    : QWidget(parent), FState(state), FMainWindow(mainWindow), FRoot(newDesignRoot())
{
    // The order of these steps matters: the actions capture the canvas that buildControls makes,
    // and the bars look the actions up by name. The canvas callbacks are set after the first
    // design is shown, so showing it does not reach them.
    setObjectName(QStringLiteral("TableEditorView"));
    buildControls();
    createActions();
    fillBars();
    showDesign(FRoot.get());
    FOVView->OnModified = [this] { SetModified(true); };
    FOVView->OnSelectionChanged = [this] {
        updateStatus();
        updateShapeControls();
        if (OnStateChanged)
            OnStateChanged();
    };
    FOVView->SetShowGrid(systemFlag(FState, QStringLiteral("SYS_TABLEEDITOR_SHOWGRID"), true));
    // The grid takes the room designer's grid colour.
    FOVView->SetGridColor(static_cast<QRgb>(StrToIntHashHex(
        systemSetting(FState, QStringLiteral("SYS_COLOR_GRID_ROOMDESIGNER"), QStringLiteral("67109119")), 0)));
    // The shape controls start with what new shapes take.
    FFillColorBox->SetActiveGPColor(FOVView->CurrentFillColor());
    FLineColorBox->SetActiveGPColor(FOVView->CurrentLineColor());
    // A width that is not in the list gives index -1 and leaves the box blank. Setting the index
    // from code does not emit activated, so ApplyLineWidth is not run.
    FLineWidthCombo->setCurrentIndex(FLineWidthCombo->findData(static_cast<int>(FOVView->CurrentLineWidth())));
    FRulerUnit = UnitFromName(systemSetting(FState, QStringLiteral("SYS_ROOMVIEW_RULERUNIT"), QStringLiteral("m")),
                              ovUnitMeter);
    // The setting is used only when it reads as a whole number above zero. "75" goes on to
    // ZoomFromText, while "0", "75%" or an empty value fails the toInt test and gives 100.
    SetEZoomFactor(
        systemSetting(FState, QStringLiteral("SYS_ROOMVIEW_ZOOMFACTOR"), QStringLiteral("100")).toInt() > 0
            ? ZoomFromText(systemSetting(FState, QStringLiteral("SYS_ROOMVIEW_ZOOMFACTOR"), QStringLiteral("100")), 100)
            : 100);
    SetRulersVisible(systemFlag(FState, QStringLiteral("SYS_TABLEEDITOR_SHOWRULER"), true));
    // Whatever the setup above reported, a fresh design counts as unchanged.
    FModified = false;
    UpdateActions();
}

TTableDesignerView::~TTableDesignerView()
{
    // The child widgets are deleted by the QWidget base destructor, after this class's members are
    // gone. A callback fired that late would touch a dead FRoot, so the callbacks are cut first
    // and the canvas lets go of the tree while it still exists.
    FOVView->OnModified = nullptr;
    FOVView->OnSelectionChanged = nullptr;
    FOVView->OnZoomGesture = nullptr;
    OnStateChanged = nullptr;
    OnModifiedChanged = nullptr;
    showDesign(nullptr);
}

void TTableDesignerView::showDesign(TOV_TEGroup* root)
{
    // Disconnecting first also keeps a second call with the same root from connecting twice. It
    // acts on the tree FRoot holds now, so to replace a tree call this with nullptr, reset FRoot,
    // then call it again with the new root.
    if (FRoot)
        FRoot->Notifier()->disconnect(this);
    FOVView->SetObjTree(root);
    if (root)
        connect(root->Notifier(), &TRoomNotifier::treeChanged, this, [this] { designTreeChanged(); });
}

void TTableDesignerView::designTreeChanged()
{
    // A tree change of whatever origin counts as an edit. Code that fills the tree without meaning
    // an edit, such as LoadTable, therefore has to call SetModified(false) afterwards.
    FObjTreeChanged = true;
    SetModified(true);
}

TEditCanvas* TTableDesignerView::editCanvas() const { return FOVView; }

TOV_Group* TTableDesignerView::shownTree() const { return FRoot.get(); }

void TTableDesignerView::SetModified(bool m)
{
    // Runs even when the flag stays the same: a further edit to an already changed design can
    // still alter which commands are available. OnModifiedChanged, in contrast, reports only real
    // transitions, which is what the star in the caption needs.
    if (OnStateChanged)
        OnStateChanged();
    if (FModified == m)
        return;
    FModified = m;
    if (OnModifiedChanged)
        OnModifiedChanged();
}

void TTableDesignerView::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTopBar = newToolBar(this, QStringLiteral("ToolBar2"));
    layout->addWidget(FTopBar);
    FShapeBar = newToolBar(this, QStringLiteral("RoomDesignerToolbarTop"));
    layout->addWidget(FShapeBar);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    FLeftBar = newToolBar(this, QStringLiteral("RoomDesignerToolbar"), Qt::Vertical);
    middle->addWidget(FLeftBar);
    // The rulers stand above and left of the canvas, the unit box in
    // their corner.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The rulers and the unit box must exist before the grid below places them, and the scroll box
    // needs the canvas.
    createRulers(panel);
    FOVView = new TTableDesignerCanvas(FState);
    FOVView->setObjectName(QStringLiteral("TableViewControl"));
    createScrollBox(this, FOVView);
    QPalette pal = FScrollBox->palette();
    pal.setColor(QPalette::Window, QColor(255, 212, 204));
    FScrollBox->setPalette(pal);
    // The viewport covers the scroll box, so it needs the palette and its own background fill for
    // the colour to show around the canvas.
    FScrollBox->viewport()->setAutoFillBackground(true);
    FScrollBox->viewport()->setPalette(pal);
    // Moving segments with the mouse near an edge scrolls the design, as
    // drags from the segment library do.
    new TDragAutoScroll(FScrollBox, FOVView,
                        [c = FOVView] { return c->CurrentOp() == opStartDrag || c->CurrentOp() == opDragging; });
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(FUnitBox, 0, 0);
    grid->addWidget(FHorzRuler, 0, 1);
    grid->addWidget(FVertRuler, 1, 0);
    grid->addWidget(FScrollBox, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    // Hidden while the view is being built; the constructor applies the stored setting at its end.
    SetRulersVisible(false);
    middle->addWidget(panel, 1);
    layout->addLayout(middle, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    // The fields take the texts of StatusTexts in order: seat count, position of the selection,
    // size of the selection. The first holds a short number and gets less width.
    for (int i = 0; i < 3; ++i) {
        FStatus[i] = new QLabel(status);
        FStatus[i]->setMinimumWidth(i == 0 ? 50 : 110);
        status->addWidget(FStatus[i]);
    }
    layout->addWidget(status);

    // A zoom gesture on the canvas (band, click, object) shows its zoom in
    // the box; clicks step over the box's zoom list.
    createZoomBox(this, true);

    // The shape controls: fill and line colour, line width, angle.
    FFillColorBox = new TColorPickCombo(this);
    FFillColorBox->setObjectName(QStringLiteral("OVColorBox2"));
    FLineColorBox = new TColorPickCombo(this);
    FLineColorBox->setObjectName(QStringLiteral("OVColorBox1"));
    FLineWidthCombo = new QComboBox(this);
    FLineWidthCombo->setObjectName(QStringLiteral("LineWidthCombo"));
    FLineWidthCombo->addItem(uiText("UI_LABELS", QStringLiteral("LINEWIDTH_NONE"), QStringLiteral("none")), 0);
    // The width itself is the item data, with 0 for "none", so findData can map a shape's width
    // back to its entry. Widths such as 13 or 15 have no entry; updateShapeControls copes with
    // that.
    for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16})
        FLineWidthCombo->addItem(QStringLiteral("%1px").arg(w), w);
    FAngleEdit = new QSpinBox(this);
    FAngleEdit->setObjectName(QStringLiteral("AngleEdit"));
    FAngleEdit->setRange(-360, 360);
    connect(FFillColorBox, &TColorPickCombo::colorChanged, this,
            [this] { ApplyFillColor(FFillColorBox->ActiveGPColor()); });
    connect(FLineColorBox, &TColorPickCombo::colorChanged, this,
            [this] { ApplyLineColor(FLineColorBox->ActiveGPColor()); });
    // The activated signal comes only from a choice by the user. That is why updateShapeControls
    // can set the index without blocking this box.
    connect(FLineWidthCombo, &QComboBox::activated, this,
            [this](int i) { ApplyLineWidth(FLineWidthCombo->itemData(i).toInt()); });
    // Typed angles are applied when editing ends, not at each key. Otherwise typing 90 would first
    // turn the object to 9 degrees.
    connect(FAngleEdit, &QSpinBox::editingFinished, this, [this] { ApplyAngle(FAngleEdit->value()); });
    // Covers changes made while the field has no keyboard focus, for which editingFinished may not
    // come. An angle that arrives by both ways does no harm, as ApplyAngle ignores one the object
    // already has.
    connect(FAngleEdit, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!FAngleEdit->hasFocus())
            ApplyAngle(v);
    });
    FContextMenu = new QMenu(this);
    FContextMenu->setObjectName(QStringLiteral("DesignMode_PopupMenu"));
}

void TTableDesignerView::createActions()
{
    createViewActions();
    createEditActions();
}

void TTableDesignerView::createViewActions()
{
    TTableDesignerCanvas* c = FOVView;
    // The group is exclusive by default, so checking one tool unchecks the previous one. Which
    // tool is checked is read back from the canvas at each update and not assumed from the last
    // click.
    auto* tools = new QActionGroup(this);
    const std::pair<const char*, TRoomEditMode> toolModes[] = {
        {"TE_TOOL_SELECT", remSelect},    {"TE_TOOL_RECTSEGMENT", remRect},  {"TE_TOOL_RRECTSEGMENT", remRoundRect},
        {"TE_TOOL_OVALSEGMENT", remOval}, {"TE_TOOL_LABELSEGMENT", remText}, {"TE_TOOL_IMAGESEGMENT", remImage},
        {"ZOOM_SELECTION", remZoomRect},  {"ZOOM_OBJECT", remZoomObj}};
    for (const auto& [name, mode] : toolModes)
        tools->addAction(
            FCommands.Add({QString::fromLatin1(name), [c, mode = mode] { c->SetCurrentEditMode(mode); },
                           [c, mode = mode](QAction* a) { a->setChecked(c->CurrentEditMode() == mode); }, true}));

    // The buttons work between 10 and 100: at 100 "plus" is disabled and at 10 "minus" is.
    // ZOOM_OPT returns to 100 from any other factor.
    FCommands.Add({
        {QStringLiteral("ZOOM_MINUS"), [this] { zoomStep(-1); },
         [this](QAction* a) { a->setEnabled(ZoomFactor() > 10); }},
        {QStringLiteral("ZOOM_PLUS"), [this] { zoomStep(1); },
         [this](QAction* a) { a->setEnabled(ZoomFactor() < 100); }},
        {QStringLiteral("ZOOM_OPT"), [this] { SetEZoomFactor(100); },
         [this](QAction* a) { a->setEnabled(ZoomFactor() != 100); }},
    });

    // Switches: their toggled signal does the work.
    const std::pair<const char*, TViewOption> options[] = {{"SHOW_SEATNUMBER", voSeatNumbers},
                                                           {"SHOW_GUESTNAME", voGuestLabelsFull},
                                                           {"SHOW_TABLENAME", voTableLabels},
                                                           {"SHOW_SEGMENT_FRAMES", voTableEditorSegmentFrames}};
    for (const auto& [name, o] : options) {
        QAction* a = FCommands.Add({QString::fromLatin1(name),
                                    {},
                                    [c, o = o](QAction* act) { act->setChecked(c->viewoptions().contains(o)); },
                                    true});
        // An update that changes the check mark emits toggled too. The handler then writes back
        // the value just read from the canvas, so the round trip ends there.
        connect(a, &QAction::toggled, this, [c, o = o](bool on) { c->SetViewOption(o, on); });
    }
    QAction* grid = FCommands.Add(
        {QStringLiteral("SHOW_GRID"), {}, [c](QAction* a) { a->setChecked(c->ShowGrid()); }, true});
    connect(grid, &QAction::toggled, this, [c](bool on) {
        c->SetShowGrid(on);
        c->update();
    });
    QAction* snap = FCommands.Add({QStringLiteral("SNAP_TO_GRID"),
                                   {},
                                   [c](QAction* a) { a->setChecked(c->MagnetModes().contains(mmGridMagnetic)); },
                                   true});
    // One switch stands for two modes: on sets the grid and the help line magnet together, off
    // clears every magnet mode. The check mark looks at the grid magnet alone.
    connect(snap, &QAction::toggled, this, [c](bool on) {
        c->SetMagnetModes(on ? TMagnetModes{mmGridMagnetic, mmHelpLineMagnetic} : TMagnetModes{});
    });
    // Unlike the switches above, this one works on the trigger and flips FRulersShown; the update
    // then copies the flag to the check mark.
    FCommands.Add({QStringLiteral("SHOW_RULER"), [this] { SetRulersVisible(!FRulersShown); },
                   [this](QAction* a) { a->setChecked(FRulersShown); }, true});
}

void TTableDesignerView::createEditActions()
{
    TTableDesignerCanvas* c = FOVView;
    auto selected = [c] { return c->SelectionCount(); };
    // Gives an object only when exactly one is selected, so commands built on it treat an empty
    // and a multiple selection alike.
    auto single = [c]() -> TOV_Object* { return c->SelectionCount() == 1 ? c->Selection().front() : nullptr; };
    FCommands.Add({
        {QStringLiteral("TE_REMOVESEGMENT"), [c] { c->RemoveSelection(); },
         [selected](QAction* a) { a->setEnabled(selected() > 0); }},
        {QStringLiteral("GROUP_SEGMENTS"), [c] { c->Group(c->Selection()); },
         [selected](QAction* a) { a->setEnabled(selected() > 1); }},
        {QStringLiteral("UNGROUP_SEGMENTS"), [c] { c->UngroupSelection(); },
         [single](QAction* a) {
             TOV_Object* o = single();
             // Only plain groups can be dissolved this way. A whole table is excluded here and
             // goes through CONVERT_TO_SEGMENTS instead.
             a->setEnabled(o && o->EObjType() == ovObjGroup && !o->IsTable());
         }},
        {QStringLiteral("CONVERT_TO_SEGMENTS"), [this] { convertToSegments(); },
         [single](QAction* a) { a->setEnabled(single() && single()->IsTable()); }},
    });
    // The handlers keep a reference to the entry of OrderSteps, so that table must live as long as
    // the actions do.
    for (const TOrderStep& order : OrderSteps)
        FCommands.Add({QString::fromLatin1(order.name),
                       [this, single, &order] {
                           if (TOV_Object* o = single()) {
                               order.Apply(*o);
                               FRoot->TreeChange();
                               SetModified(true);
                               FOVView->update();
                           }
                       },
                       [c, forward = order.forward](QAction* a) { a->setEnabled(c->CanReorderSelected(forward)); }});
    FCommands.Add({
        {QStringLiteral("DUPLICATE_SELECTION"), [c] { c->DuplicateSelection(); },
         [c](QAction* a) { a->setEnabled(c->CanDuplicate()); }},
        {QStringLiteral("COPY_SELECTION"), [c] { c->CopySelectionToClipboard(); },
         [c](QAction* a) { a->setEnabled(c->CanCopy()); }},
        {QStringLiteral("INSERT_FROM_CLIPBOARD"), [c] { c->PasteFromClipboard(); },
         [](QAction* a) { a->setEnabled(TTableDesignerCanvas::CanPaste()); }},
        {QStringLiteral("SAVE_SELECTION"), [this, c] { SaveObjectsFile(FState, c->Selection(), FRoot->EName()); },
         [selected](QAction* a) { a->setEnabled(selected() > 0); }},
        {QStringLiteral("TEXT_PROPERTIES"), [this] { editSelectedText(); },
         [single](QAction* a) {
             // With no single object selected the entry disappears; with one of another kind it
             // stays visible but disabled. GRAPH_PROPERTIES follows the same pattern.
             a->setVisible(single() != nullptr);
             a->setEnabled(dynamic_cast<TOV_TextObject*>(single()) != nullptr);
         }},
        {QStringLiteral("GRAPH_PROPERTIES"),
         [this, c, single] {
             auto* s = dynamic_cast<TOV_SegmentObject*>(single());
             // The second argument tells the dialog that the segment's size is fixed. A cancelled
             // dialog leaves the modified flag alone, while the canvas is refitted either way.
             if (s && EditObjectPlacement(s, !s->CanResize())) {
                 SetModified(true);
                 FRoot->InvalidateViews();
             }
             c->FitSize();
         },
         [single](QAction* a) {
             a->setVisible(single() != nullptr);
             a->setEnabled(dynamic_cast<TOV_SegmentObject*>(single()) != nullptr);
         }},
    });
    static const char* const labelPositions[] = {
        "TE_LABELPOS_TOP",    "TE_LABELPOS_TOPRIGHT",   "TE_LABELPOS_RIGHT", "TE_LABELPOS_BOTTOMRIGHT",
        "TE_LABELPOS_BOTTOM", "TE_LABELPOS_BOTTOMLEFT", "TE_LABELPOS_LEFT",  "TE_LABELPOS_TOPLEFT"};
    for (int tag = 0; tag < 8; ++tag) {
        // The enum value is computed from the array index: TE_LABELPOS_TOP at 0 becomes 7 and
        // TE_LABELPOS_TOPLEFT at 7 becomes 14. The names above must therefore stay in the order of
        // the TSeatLabelPosition values 7 to 14.
        const auto pos = static_cast<TSeatLabelPosition>(tag + 7);
        FCommands.Add({QString::fromLatin1(labelPositions[tag]),
                       [this, single, pos] {
                           // Label positions apply to seat segments only; with any other selection
                           // the handler does nothing, and the update below disables and unchecks
                           // the entry.
                           if (auto* s = dynamic_cast<TOV_SegmentObject*>(single()); s && s->IsSeat()) {
                               s->SetELabelPos(pos);
                               SetModified(true);
                               FRoot->InvalidateViews();
                           }
                       },
                       [single, pos](QAction* a) {
                           auto* s = dynamic_cast<TOV_SegmentObject*>(single());
                           a->setEnabled(s && s->IsSeat());
                           a->setChecked(s && s->IsSeat() && s->ELabelPos() == pos);
                       },
                       true});
    }
}

void TTableDesignerView::editSelectedText()
{
    auto* t = FOVView->SelectionCount() == 1 ? dynamic_cast<TOV_TextObject*>(FOVView->Selection().front()) : nullptr;
    if (!t)
        return;
    // A cancelled dialog must not mark the design as changed.
    if (!EditTextObject(t))
        return;
    FOVView->FitSize();
    FRoot->InvalidateViews();
    SetModified(true);
}

void TTableDesignerView::fillBars()
{
    const std::unique_ptr<TOV_MenuList> menus = LoadMenuDefinitions();
    const TActionLookup lookup = [this](const QString& name) { return FindAction(name); };
    // The zoom controls are placed by hand because the combo box is a widget and not a named
    // action. The configured entries follow after the separator.
    FTopBar->addAction(FindAction(QStringLiteral("ZOOM_MINUS")));
    FTopBar->addWidget(FZoomCombo);
    FTopBar->addAction(FindAction(QStringLiteral("ZOOM_PLUS")));
    FTopBar->addSeparator();
    FillFromMenus(FTopBar, menus.get(), "TABLE_DESIGNTOOLBAR", kTopBar, lookup);
    FillFromMenus(FLeftBar, menus.get(), "TABLE_DESIGNTOOLBAR_LEFT", kLeftBar, lookup);
    fillContextMenu(menus.get(), "TABLE_DESIGNCONTEXTMENU");
    auto label = [this](const char* key) {
        auto* l = new QLabel(actionCaption(QString::fromLatin1(key)), FShapeBar);
        // The caption key is kept as the object name, from which UpdateFormUIL later fetches the
        // text in the new language.
        l->setObjectName(QString::fromLatin1(key));
        FShapeBar->addWidget(l);
    };
    label("SEL_FILLCOLOR");
    FShapeBar->addWidget(FFillColorBox);
    label("SEL_LINECOLOR");
    FShapeBar->addWidget(FLineColorBox);
    label("SEL_LINEWIDTH");
    FShapeBar->addWidget(FLineWidthCombo);
    label("SEL_ROTATE");
    FShapeBar->addWidget(FAngleEdit);
}

void TTableDesignerView::fillContextMenu(TOV_MenuList* menus, const char* id)
{
    const TActionLookup lookup = [this](const QString& name) { return FindAction(name); };
    FContextMenu->clear();
    FillFromMenus(FContextMenu, menus, id, kContextMenu, lookup);
    // Remembers which state of the roles the menu was built for; contextMenuEvent compares it and
    // rebuilds the menu when it differs.
    FContextMenuStamp = RoleChangeStamp();
}

QAction* TTableDesignerView::FindAction(const QString& name) const { return FCommands.Find(name); }

void TTableDesignerView::UpdateActions()
{
    // Everything is read afresh from the canvas and the design, so this can be called at any time
    // and as often as needed.
    FCommands.Update();
    updateStatus();
    updateShapeControls();
}

void TTableDesignerView::UpdateFormUIL()
{
    for (QAction* a : FCommands.Actions())
        a->setText(actionCaption(a->objectName()));
    // Works because object names double as caption keys. A label added to this bar needs a key as
    // its name, or it would lose its text here.
    for (QLabel* l : FShapeBar->findChildren<QLabel*>())
        l->setText(actionCaption(l->objectName()));
    FOVView->update();
}

void TTableDesignerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FOVView->FitSize();
}

void TTableDesignerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The size of the view may not be final until it is shown, so the canvas is fitted here as
    // well as on resizing.
    FOVView->FitSize();
}

// ---- Rulers and guide lines -------------------------------------------------

void TTableDesignerView::SetRulersVisible(bool on)
{
    FRulersShown = on;
    showRulers(on);
}

void TTableDesignerView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu may name roles: it is built anew once they changed.
    if (FContextMenuStamp != RoleChangeStamp()) {
        const std::unique_ptr<TOV_MenuList> menus = LoadMenuDefinitions();
        const bool own = menus && menus->GetItemById(QStringLiteral("TABLEEDITOR_CONTEXTMENU"));
        fillContextMenu(menus.get(), own ? "TABLEEDITOR_CONTEXTMENU" : "TABLE_DESIGNCONTEXTMENU");
    }
    // The enabled states depend on the selection and the clipboard, so they are refreshed right
    // before the menu opens. popup returns at once; the chosen action runs later from the event
    // loop.
    UpdateActions();
    FContextMenu->popup(event->globalPos());
}

// ---- Zoom and status -------------------------------------------------------

QStringList TTableDesignerView::StatusTexts()
{
    const QString seats = QString::number(SeatCount());
    // Three texts are returned in every case. Empty ones clear the position and size fields when
    // nothing is selected.
    if (FOVView->SelectionCount() == 0)
        return {seats, QString(), QString()};
    const TXYWH r = FOVView->SelectionRect();
    return {seats, UnitPairText(r.x, r.y, FRulerUnit, RulerSeatScale()),
            UnitPairText(r.width, r.height, FRulerUnit, RulerSeatScale())};
}

void TTableDesignerView::updateStatus()
{
    const QStringList texts = StatusTexts();
    for (int i = 0; i < 3; ++i)
        FStatus[i]->setText(texts.value(i));
}

// ---- Shape controls -----------------------------------------------------------

TOV_SegmentObject* TTableDesignerView::selectedShape() const
{
    if (FOVView->SelectionCount() != 1)
        return nullptr;
    auto* s = dynamic_cast<TOV_SegmentObject*>(FOVView->Selection().front());
    // Seats, labels or groups may be selected too; null tells the callers that there is no single
    // shape whose colours and line could be set.
    return s && s->IsShapeObject() ? s : nullptr;
}

void TTableDesignerView::updateShapeControls()
{
    TOV_SegmentObject* shape = selectedShape();
    const bool nothing = FOVView->SelectionCount() == 0;
    // With nothing selected the controls stay usable, because they then set what the next new
    // shape takes. They are disabled for several objects or for one that is not a shape.
    for (QWidget* w : std::initializer_list<QWidget*>{FFillColorBox, FLineColorBox, FLineWidthCombo})
        w->setEnabled(shape || nothing);
    if (shape) {
        // Without the blockers, showing the shape's colours could emit colorChanged, which would
        // run ApplyFillColor or ApplyLineColor and mark the design as changed by a mere selection.
        QSignalBlocker b1(FFillColorBox), b2(FLineColorBox);
        FFillColorBox->SetActiveGPColor(shape->FillColor());
        FLineColorBox->SetActiveGPColor(shape->LineColor());
        const int i = FLineWidthCombo->findData(shape->LineWidth());
        // A shape whose width has no entry, 13 for instance, leaves the box as it was.
        if (i >= 0)
            FLineWidthCombo->setCurrentIndex(i);
    }
    TOV_Object* one = FOVView->SelectionCount() == 1 ? FOVView->Selection().front() : nullptr;
    const bool rotates = one && one->CanRotate();
    FAngleEdit->setEnabled(rotates);
    // An update in the middle of typing must not overwrite the number being entered. Without focus
    // the field follows the selection and shows 0 for anything that cannot rotate.
    if (!FAngleEdit->hasFocus()) {
        QSignalBlocker b(FAngleEdit);
        FAngleEdit->setValue(rotates ? one->angle() : 0);
    }
}

void TTableDesignerView::ApplyFillColor(QRgb color)
{
    if (TOV_SegmentObject* s = selectedShape()) {
        s->SetFillColor(color);
        s->UpdateObject();
        SetModified(true);
        FOVView->update();
    }
    // The colour is remembered even when a shape was recoloured, so the next new shape takes it
    // too. The line colour and line width work the same way.
    FOVView->SetCurrentFillColor(color);
}

void TTableDesignerView::ApplyLineColor(QRgb color)
{
    if (TOV_SegmentObject* s = selectedShape()) {
        s->SetLineColor(color);
        s->UpdateObject();
        SetModified(true);
        FOVView->update();
    }
    FOVView->SetCurrentLineColor(color);
}

void TTableDesignerView::ApplyLineWidth(int width)
{
    if (TOV_SegmentObject* s = selectedShape()) {
        // The width goes to the selected shape as an integer, while the canvas default below is a
        // float; 0 means no line.
        s->SetLineWidth(width);
        s->UpdateObject();
        SetModified(true);
        FOVView->update();
    }
    FOVView->SetCurrentLineWidth(static_cast<float>(width));
}

void TTableDesignerView::ApplyAngle(int angle)
{
    if (FOVView->SelectionCount() != 1)
        return;
    TOV_Object* o = FOVView->Selection().front();
    // Leaving the angle field emits editingFinished even if nothing was typed. Comparing with the
    // present angle keeps that from marking the design as changed.
    if (!o->CanRotate() || o->angle() == angle)
        return;
    o->SetAngle(angle);
    // A turned object may cover a different area, so the canvas is fitted again.
    FOVView->FitSize();
    FRoot->InvalidateViews();
    SetModified(true);
}

// ---- The design --------------------------------------------------------------

void TTableDesignerView::NewTable()
{
    // The canvas and the notifier connection must let go of the old root before reset deletes it.
    // Only then can the new root be shown.
    showDesign(nullptr);
    FRoot.reset(newDesignRoot());
    showDesign(FRoot.get());
    FObjTreeChanged = true;
    // Comes after the tree was replaced, so an empty design starts without the changed mark. The
    // caller is expected to have asked about saving already, as nothing is asked here.
    SetModified(false);
    UpdateActions();
}

void TTableDesignerView::LoadTable(TOV_Object* table)
{
    if (!table)
        return;
    // A copy without guests, then its segments; the intermediate copy goes.
    TOV_Object* copy = table->CreateCopy(FRoot.get(), false);
    if (!copy)
        return;
    // The segments are made from the copy, so the copy can be removed only after this. Both are
    // created inside FRoot, next to whatever the design already holds; the window calls NewTable
    // first for that reason.
    TOV_Object* segments = copy->CreateTableEditorCopy(FRoot.get());
    FRoot->RemoveObject(copy);
    // Segments that arrive as a group are released, so that each can be selected and edited
    // singly.
    if (auto* group = dynamic_cast<TOV_ObjectGroup*>(segments))
        FRoot->UngroupObject(group);
    FRoot->TreeChange();
    // Numbering starts from 0 again for the entire tree, which gives the loaded seats one
    // continuous sequence.
    int counter = 0;
    FRoot->RenumSeats(counter);
    FOVView->FitSize();
    FOVView->update();
    FObjTreeChanged = true;
    // Adding the segments announced tree changes, which count as edits. Loading is none, so the
    // flag is reset last.
    SetModified(false);
    UpdateActions();
}

void TTableDesignerView::convertToSegments()
{
    if (FOVView->SelectionCount() != 1 || !FOVView->Selection().front()->IsTable())
        return;
    TOV_Object* table = FOVView->Selection().front();
    // The selection still points to the table, which is about to be removed; it has to be cleared
    // first.
    FOVView->ClearSelection();
    // As in LoadTable, the segments are derived before their source goes. Here the table is
    // already part of the design, so no intermediate copy is needed and the result counts as an
    // edit.
    TOV_Object* segments = table->CreateTableEditorCopy(FRoot.get());
    FRoot->RemoveObject(table);
    if (auto* group = dynamic_cast<TOV_ObjectGroup*>(segments))
        FRoot->UngroupObject(group);
    FRoot->TreeChange();
    int counter = 0;
    FRoot->RenumSeats(counter);
    SetModified(true);
    FOVView->FitSize();
    FOVView->update();
}

TOV_Object* TTableDesignerView::StoreInLibrary(TOV_Object* loaded, bool* written)
{
    // The two results are separate on purpose: the returned object is what the designer should
    // hold from now on, and `written` tells whether it was stored without an error. After a failed
    // file write there can be an object while `written` is false.
    if (written)
        *written = false;
    // A temporary table built from the design. The library takes a copy, so this one is freed on
    // return.
    std::unique_ptr<TOV_Table> table(TableFactory().CreateCustomTable(FRoot.get()));
    if (!table)
        return nullptr;
    // Read beforehand because storing may replace and free `loaded`, after which its name could
    // not be asked for.
    const QString loadedName = loaded ? loaded->EName() : QString();
    try {
        // With `loaded` set the library replaces that object; with nullptr it adds a new one.
        TOV_Object* stored = table->AddCopyToCategory(QStringLiteral("OWN_TABLES"), loaded);
        if (written)
            *written = stored != nullptr;
        return stored;
    } catch (const EOvError& e) {
        // The library holds the table, only its file could not be written:
        // a replaced object is gone already, so the designer names the new
        // one (found by the name it took over).
        showError(e.message());
        auto* library = dynamic_cast<TTableLibrary*>(EventServices().tableLibrary);
        return loaded && library ? library->FindObject(loadedName) : nullptr;
    }
}

// ---------------------------------------------------------------------------
// The designer window

TFormTableEditor::TFormTableEditor(TProgramState& state, TOVMainForm* mainWindow, QWidget* parent,
                                   const TSegmentLibraryMaker& segmentLibrary)
    : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormTableEditor"));
    resize(900, 640);
    FView = new TTableDesignerView(state, mainWindow, this);
    setCentralWidget(FView);
    // The caption follows at once, while command states are only scheduled, since one action can
    // report many state changes in a row.
    FView->OnModifiedChanged = [this] { UpdateCaption(); };
    FView->OnStateChanged = [this] { scheduleUpdate(); };

    FCommands.Add({
        {QStringLiteral("NEW_TABLE"), [this] { NewTable(); }},
        {QStringLiteral("LOAD_TABLE"), {}, [](QAction* a) { a->setEnabled(false); }},
        {QStringLiteral("SAVE_TABLE"), [this] { SaveTable(); }, [this](QAction* a) { a->setEnabled(EModified()); }},
        {QStringLiteral("SAVE_TABLE_AS"), [this] { SaveTableAs(); },
         [this](QAction* a) { a->setEnabled(FView->Design()->ChildCount() > 0); }},
    });
    // The edit menu runs the view's own commands.
    for (const auto& [own, viewName] :
         {std::pair{"EDIT_COPY", "COPY_SELECTION"}, std::pair{"EDIT_PASTE", "INSERT_FROM_CLIPBOARD"},
          std::pair{"EDIT_DUPLICATE", "DUPLICATE_SELECTION"}}) {
        // Looked up once and kept; the view's actions exist from its constructor on, which has
        // already run.
        QAction* target = FView->FindAction(QString::fromLatin1(viewName));
        FCommands.Add({QString::fromLatin1(own), [target] { target->trigger(); },
                       [this, target](QAction* a) {
                           // The view's action is brought up to date first. Otherwise this entry
                           // would mirror the enabled state from before the last change.
                           FView->UpdateActions();
                           a->setEnabled(target->isEnabled());
                       }});
    }
    FCommands.Add({QStringLiteral("TE_CLOSE"), [this] { close(); }});
    // The edit commands' keys work anywhere in the window, and the menus
    // show them (the language files may name others).
    const struct {
        const char* name;
        QKeySequence key;
    } keys[] = {{"EDIT_COPY", QKeySequence::Copy},
                {"EDIT_PASTE", QKeySequence::Paste},
                {"EDIT_DUPLICATE", QKeySequence(Qt::CTRL | Qt::Key_D)}};
    for (const auto& k : keys)
        if (QAction* a = FindAction(QString::fromLatin1(k.name))) {
            // A shortcut from the language file wins; an empty text means none is given and the
            // built-in key applies.
            const QString text = uiText("ACTION_SHORTCUTS", QString::fromLatin1(k.name), QString());
            a->setShortcut(text.isEmpty() ? k.key : QKeySequence(text));
            a->setShortcutContext(Qt::WindowShortcut);
            // Qt serves an action's shortcut only through a widget the action belongs to. Adding
            // it to the window keeps the key working even if no menu or bar contains the entry.
            QWidget::addAction(a);
        }

    FLeftDock = new QDockWidget(this);
    FLeftDock->setObjectName(QStringLiteral("LeftDockSite"));
    FLeftDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget in place of the title bar hides the dock's caption. With no features set,
    // the user can neither close, move nor float it.
    FLeftDock->setTitleBarWidget(new QWidget(FLeftDock));
    addDockWidget(Qt::LeftDockWidgetArea, FLeftDock);
    FLeftDock->hide();

    buildMenus();
    UpdateCaption();
    UpdateActions();
    // Done last, so the maker receives a designer whose actions, menus and dock already exist.
    if (segmentLibrary)
        DockSegmentLibrary(segmentLibrary(this));
}

TFormTableEditor::~TFormTableEditor()
{
    // The view goes after this window's part of the object: it tells
    // nobody any more.
    FView->OnModifiedChanged = nullptr;
    FView->OnStateChanged = nullptr;
}

void TFormTableEditor::buildMenus()
{
    const std::unique_ptr<TOV_MenuList> menus = LoadMenuDefinitions();
    const TActionLookup lookup = [this](const QString& name) { return FindAction(name); };
    menuBar()->clear();
    // A configured menu bar replaces the built-in one entirely. Without it there is a single menu
    // with the commands for new, save, save as and close.
    if (TOV_MenuItem* item = menus ? menus->GetItemById(QStringLiteral("TABLEEDITOR_MENUBAR")) : nullptr) {
        item->CreateActionClients(menuBar(), lookup);
    } else {
        QMenu* file = menuBar()->addMenu(
            uiText("MENU_CAPTIONS", QStringLiteral("MENU_TABLE"), QStringLiteral("MENU_TABLE")));
        for (const char* n : {"NEW_TABLE", "SAVE_TABLE", "SAVE_TABLE_AS", "TE_CLOSE"})
            file->addAction(FindAction(QString::fromLatin1(n)));
    }
    // This method runs again after a language change: the bar is created once and from then on
    // only emptied and refilled.
    if (!FToolBar) {
        FToolBar = addToolBar(QStringLiteral("OVToolBar1"));
        FToolBar->setObjectName(QStringLiteral("OVToolBar1"));
        FToolBar->setMovable(false);
        FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    FToolBar->clear();
    FillFromMenus(FToolBar, menus.get(), "TABLEEDITOR_TOOLBAR", kWindowBar, lookup);
}

QAction* TFormTableEditor::FindAction(const QString& name) const
{
    // The window's commands come first, then the view's, so menus can name either kind. A name
    // used in both would resolve to the window's.
    if (QAction* a = FCommands.Find(name))
        return a;
    return FView->FindAction(name);
}

void TFormTableEditor::scheduleUpdate()
{
    // Several reports within one event lead to a single update once control is back in the event
    // loop.
    if (FUpdatePending)
        return;
    FUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so a change reported during it schedules another one instead
        // of being lost.
        FUpdatePending = false;
        UpdateActions();
    });
}

void TFormTableEditor::UpdateActions()
{
    FView->UpdateActions();
    FCommands.Update();
}

bool TFormTableEditor::EModified() const { return FView->Modified(); }

void TFormTableEditor::SetEModified(bool m)
{
    FView->SetModified(m);
    // Called in addition to the view's callback, which stays silent when the flag does not change.
    UpdateCaption();
}

void TFormTableEditor::SetELoadedTableObject(TOV_Object* obj)
{
    if (FLoadedTableObject.get() == obj)
        return;
    holdLibraryObject(obj);
    UpdateCaption();
}

void TFormTableEditor::holdLibraryObject(TOV_Object* obj)
{
    FLoadedTableObject = obj;
    // The library announces the object before it frees it, with the object
    // that took its place when it was saved over.
    disconnect(FLibraryNotices);
    if (ITableLibrary* library = obj ? EventServices().tableLibrary : nullptr)
        FLibraryNotices = connect(
            library->Notifier(), &TLibraryNotifier::objectAboutToBeRemoved, this,
            [this](TOV_Object* gone, TOV_Object* replacement) { ObjectDeleted(gone, replacement); });
}

QString TFormTableEditor::ELoadedTableName() const
{
    if (FLoadedTableObject)
        return FLoadedTableObject->EName();
    // The language text can hold a backslash followed by n, which is turned into a real line
    // break.
    return uiText("UI_LABELS", QStringLiteral("UNNAMED_TABLE"), QStringLiteral("UNNAMED_TABLE"))
        .replace(QLatin1String("\\n"), QLatin1String("\n"));
}

void TFormTableEditor::UpdateCaption()
{
    // With no translations and a changed new design the title reads "TABLE_EDITOR -
    // UNNAMED_TABLE*".
    QString title = uiText("FORM_CAPTIONS", QStringLiteral("TABLE_EDITOR"), QStringLiteral("TABLE_EDITOR")) +
        QStringLiteral(" - ") + ELoadedTableName();
    if (EModified())
        title += u'*';
    setWindowTitle(title);
}

void TFormTableEditor::UpdateFormUIL()
{
    // New captions are set on the existing actions; the menus are then rebuilt because their own
    // titles are not actions of FCommands.
    for (QAction* a : FCommands.Actions())
        a->setText(actionCaption(a->objectName()));
    FView->UpdateFormUIL();
    buildMenus();
    UpdateCaption();
}

void TFormTableEditor::DockSegmentLibrary(QWidget* library)
{
    if (!library)
        return;
    // The dock takes ownership of the library window. It gets a third of the width, 300 of the
    // initial 900.
    FLeftDock->setWidget(library);
    FLeftDock->show();
    resizeDocks({FLeftDock}, {width() / 3}, Qt::Horizontal);
}

void TFormTableEditor::ObjectDeleted(TOV_Object* obj, TOV_Object* replacement)
{
    // Runs while the old object still exists. After being saved over, the designer follows the
    // replacement; after a plain removal `replacement` is null and the design goes on as an
    // unnamed one, its segments untouched.
    if (obj && obj == FLoadedTableObject.get())
        SetELoadedTableObject(replacement);
}

bool TFormTableEditor::savePrompt()
{
    // True means the caller may discard the design. That holds for an unchanged design, for "no"
    // and for a save that succeeded; "cancel" and a failed save both give false.
    if (!EModified())
        return true;
    const int answer = AskYesNoCancel(QStringLiteral("TE_SAVE_CHANGES"), {ELoadedTableName()});
    if (answer == ov::mrCancel)
        return false;
    if (answer != ov::mrYes)
        return true;
    // A save that did not happen (whole tables in the design, the name not
    // given) keeps the design: nothing is given up without being stored.
    return SaveTable();
}

bool TFormTableEditor::NewTable()
{
    if (!savePrompt())
        return false;
    // The view is emptied first, then the link to the library object is dropped, so a later save
    // adds a new table and does not overwrite the previous one.
    FView->NewTable();
    SetELoadedTableObject(nullptr);
    UpdateCaption();
    return true;
}

bool TFormTableEditor::LoadTable(TOV_Object* table)
{
    if (!table)
        return false;
    // Saving the design first may store it over this very table: the load
    // then follows the library to the object that took its place.
    TRef<TOV_Object> wanted(table);
    QMetaObject::Connection follow;
    if (ITableLibrary* library = EventServices().tableLibrary)
        follow = connect(library->Notifier(), &TLibraryNotifier::objectAboutToBeRemoved, this,
                         [&wanted](TOV_Object* gone, TOV_Object* replacement) {
                             if (gone == wanted.get())
                                 wanted = replacement;
                         });
    const bool goOn = savePrompt();
    // The handler refers to the local `wanted`, so it must be disconnected before this method
    // returns.
    disconnect(follow);
    table = wanted.get();
    // Also stops when the wanted object was removed without a replacement while the prompt was
    // open.
    if (!goOn || !table)
        return false;
    // The view's LoadTable adds to the tree it finds, so the old design has to go first.
    FView->NewTable();
    FView->LoadTable(table);
    // Held only now, once the design shows this table; SaveTable will replace exactly this object.
    holdLibraryObject(table);
    FView->SetModified(false);
    UpdateCaption();
    UpdateActions();
    return true;
}

bool TFormTableEditor::SaveTable()
{
    bool written = false;
    // Noted before storing, because the library's notice can change FLoadedTableObject while
    // StoreInLibrary runs.
    const bool replacing = FLoadedTableObject.get() != nullptr;
    TOV_Object* stored = FView->StoreInLibrary(FLoadedTableObject.get(), &written);
    if (replacing && !stored)
        return false; // the factory refused: nothing else changes
    // A new table that was not stored (cancelled, refused) names nothing.
    holdLibraryObject(stored);
    // A design whose file could not be written stays marked as changed.
    if (written)
        FView->SetModified(false);
    UpdateCaption();
    // savePrompt relies on this result: only a table that was really written allows the design to
    // be given up.
    return written;
}

bool TFormTableEditor::SaveTableAs()
{
    bool written = false;
    // Passing nullptr makes the library add a new object even when the design came from an
    // existing one. The designer then holds the new object, and the next plain save goes to it.
    holdLibraryObject(FView->StoreInLibrary(nullptr, &written));
    if (written)
        FView->SetModified(false);
    UpdateCaption();
    return written;
}

void TFormTableEditor::closeEvent(QCloseEvent* event)
{
    // Reached from the window frame, TE_CLOSE and ShowTableDesigner(false) alike. A cancelled
    // prompt or a save that failed keeps the window open with its design.
    if (!savePrompt()) {
        event->ignore();
        return;
    }
    // Closing hides the window; a reopened designer starts empty.
    event->accept();
    FView->NewTable();
    SetELoadedTableObject(nullptr);
    UpdateCaption();
}
