/*
 * Builds and runs the window in which a card layout is edited. Commands are kept in FCommands,
 * where a handler acts on the canvas FOVView or on the edited card, and an update derives the
 * enabled and checked state from the canvas. A timer repeats these updates while the window is
 * shown, so the boxes and the status bar follow the selection without being told. The actions must
 * exist before the controls and tool bars that show them. Changes are made to FEditCardLayout, and
 * FModified records that there is something to save, which enables saving and makes closing ask
 * first.
 */
#include "cards/carddesigner.h"

#include "cards/cardformatdialog.h"
#include "cards/cardicons.h"
#include "cards/cardpreview.h"
#include "cards/cardtext.h"
#include "cards/cardtextdialog.h"
#include "controls/colorpickcombo.h"
#include "controls/mainform.h"
#include "controls/ovmenus.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/inifile.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "platform/atomicfile.h"
#include "platform/colour.h"
#include "platform/prompts.h"
#include "roomview/dragautoscroll.h"
#include "roomview/roomwindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kFormatName = QStringLiteral("CARD_FORMAT_NAME");

// The key doubles as the fallback text, so a caption without a translation shows its key instead
// of nothing.
QString Caption(const QString& section, const QString& key) { return LocalizedText(section, key, key); }

enum class TCardFontStyle { Bold, Italic, Underline };

// Whether an installed font family has the style: a face that is bold or
// italic; any face underlines.
bool FontFamilyOffers(const QString& family, TCardFontStyle style)
{
    // An empty family has no faces, so it offers no style at all, not even underline.
    const QStringList faces = family.isEmpty() ? QStringList() : QFontDatabase::styles(family);
    if (style == TCardFontStyle::Underline)
        return !faces.isEmpty();
    // One matching face is enough: a family with a regular and a bold face offers bold but not
    // italic.
    for (const QString& face : faces)
        if (style == TCardFontStyle::Bold ? QFontDatabase::bold(family, face) : QFontDatabase::italic(family, face))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

TFormCardDesigner::TFormCardDesigner(TCardServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), FServices(std::move(services)), FEditCardLayout(std::make_unique<TOV_CardLayout>())
{
    setObjectName(QStringLiteral("FormCardDesigner"));
    resize(1000, 700);
    FRulerUnit = ovUnitCentimeter;
    FVertLineAtRelease = true;
    // The actions come first because the font row takes SEL_FONTCOLOR as a button's default action
    // and buildToolbars looks actions up by name. Their update functions use FOVView and the
    // boxes, which buildControls creates, so no update may run before that.
    createActions();
    buildControls();
    buildToolbars();
    // Applies unless the main window has a zoom action whose value lies from 10 to 400. Data that
    // is not a number reads as 0 and so leaves 100 in place.
    FOVView->SetZoomFactor(100);
    // The zoom of the room windows, when the main window has one.
    if (FServices.mainForm)
        if (QAction* zoom = FServices.mainForm->FindAction(QStringLiteral("ZOOM")))
            if (const int z = zoom->data().toInt(); z >= 10 && z <= 400)
                FOVView->SetZoomFactor(z);
    UpdateFormUIL();
    UpdateFormColors();
    attachEditCopy();
    if (TCardStore* store = FServices.store) {
        connect(store, &TCardStore::layoutsChanged, this, &TFormCardDesigner::UpdateLayoutCombo);
        connect(store, &TCardStore::formatsChanged, this, &TFormCardDesigner::UpdateFormatCombo);
        connect(store, &TCardStore::formatAboutToBeRemoved, this, &TFormCardDesigner::formatAboutToBeRemoved);
        if (store->Layouts().Count() > 0)
            SetCardLayout(store->Layouts().GetDefault());
    }
    // Filled once by hand, since the store's signals connected above report only changes that come
    // later, and without a store there are no signals.
    UpdateLayoutCombo();
    UpdateFormatCombo();
    // Created but not started here: showEvent starts the timer and hideEvent stops it, so a hidden
    // designer does no updates. The call below sets the first state.
    FUpdateTimer = new QTimer(this);
    FUpdateTimer->setInterval(150);
    connect(FUpdateTimer, &QTimer::timeout, this, &TFormCardDesigner::UpdateActions);
    UpdateActions();
}

TFormCardDesigner::~TFormCardDesigner()
{
    // The card must not call back while the window goes.
    if (FEditCardLayout)
        FEditCardLayout->CardCanvas()->Notifier()->disconnect(this);
}

// Callers that use the result directly rely on the name having been registered by one of the
// create methods. The lookup in buildToolbars tests for null, because there the names come from
// menu definitions.
QAction* TFormCardDesigner::Action(const QString& name) const { return FCommands.Find(name); }

void TFormCardDesigner::createActions()
{
    createToolActions();
    createObjectActions();
    createTextActions();
    createLayoutActions();
    // The boxes of the font row act on the one selected text and show its
    // font; the status bar shows the selection's place and size.
    FCommands.AddUpdate([this] {
        TOV_CardTextObject* text = SingleText();
        FontNameCombo->setEnabled(text != nullptr);
        FontSizeCombo->setEnabled(text != nullptr);
        ColorPickCombo1->setEnabled(text != nullptr);
        if (text)
            showFontOfSelection();
    });
    FCommands.AddUpdate([this] { statusBarUpdate(); });
    // The commands' keys work in the designer and the controls in it.
    for (QAction* a : FCommands.Actions()) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // A name counts as taken when the store already has a layout of that name. Without a store
    // every name is free.
    FNameValidate = FCommands.Adopt(new TCardNameValidateAction(
        [this](const QString& n) { return FServices.store && FServices.store->Layouts().FindItemByName(n); },
        QStringLiteral("CARDLAYOUTNAME_ALREADY_EXISTS"), this));
    // The edit commands have the keys every editor has (the language files
    // may name others).
    const struct {
        const char* name;
        QKeySequence key;
    } keys[] = {{"COPY_SELECTION", QKeySequence::Copy},
                {"INSERT_FROM_CLIPBOARD", QKeySequence::Paste},
                {"DUPLICATE_SELECTION", QKeySequence(Qt::CTRL | Qt::Key_D)}};
    for (const auto& k : keys)
        Action(QLatin1String(k.name))->setShortcut(k.key);
    Action(QStringLiteral("TOOL_SELECT"))->setChecked(true);
    Action(QStringLiteral("CARD_TEXTALIGN_LEFT"))->setChecked(true);
}

void TFormCardDesigner::createToolActions()
{
    // An action group is exclusive by default, so checking one tool unchecks the others. The
    // update reads the mode back from the canvas, so the buttons also follow when the mode changes
    // by other means than a click.
    auto* tools = new QActionGroup(this);
    const std::pair<const char*, TCardEditMode> toolList[] = {{"TOOL_SELECT", TCardEditMode::remSelect},
                                                              {"TOOL_TEXTOBJECT", TCardEditMode::remText},
                                                              {"TOOL_FIELDOBJECT", TCardEditMode::remTextRect},
                                                              {"TOOL_IMAGEOBJECT", TCardEditMode::remImage}};
    // The copy mode = mode is needed because a lambda cannot capture a structured binding directly
    // before C++20.
    for (const auto& [name, mode] : toolList)
        tools->addAction(FCommands.Add(
            {QLatin1String(name), [this, mode = mode] { FOVView->SetCurrentEditMode(mode); },
             [this, mode = mode](QAction* a) { a->setChecked(FOVView->CurrentEditMode() == mode); }, true}));
    // Both switches hand the action to their handler, which reads the state the click has just
    // set. The ruler's update asks isVisibleTo(this), which answers for the ruler within this
    // window, so hiding the whole designer does not make the rulers count as switched off.
    FCommands.Add({
        {QStringLiteral("SHOW_GRID"), [this](QAction* a) { FOVView->SetShowGrid(a->isChecked()); },
         [this](QAction* a) { a->setChecked(FOVView->ShowGrid()); }, true},
        {QStringLiteral("SHOW_RULER"),
         [this](QAction* a) {
             const bool on = a->isChecked();
             showRulers(on);
             FScrollBox->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
         },
         [this](QAction* a) { a->setChecked(FVertRuler->isVisibleTo(this)); }, true},
    });
}

void TFormCardDesigner::createObjectActions()
{
    // Forward while the selected object has a sibling in front of it,
    // backward while one is behind it.
    for (const TOrderStep& order : OrderSteps)
        FCommands.Add({QLatin1String(order.name),
                       [this, &order] {
                           if (TOV_CardObject* one = SingleSelected()) {
                               // The move announces itself; the designer is
                               // modified through the hook.
                               order.Apply(*one);
                               FOVView->update();
                           }
                       },
                       [this, forward = order.forward](QAction* a) {
                           TOV_CardObject* one = SingleSelected();
                           // With no object or several selected there is no parent to ask, and the
                           // command is disabled.
                           const TOV_CardObject* parent = one ? one->EParent() : nullptr;
                           a->setEnabled(parent &&
                                         (forward ? parent->GetNextChild(one) : parent->GetPreviousChild(one)));
                       }});
    // Makes an update that enables a command from a given number of selected objects: one for
    // removing or saving, two for grouping. The number is captured by value because the returned
    // function outlives this call.
    auto selected = [this](int atLeast) {
        return [this, atLeast](QAction* a) { a->setEnabled(FOVView->SelectionCount() >= atLeast); };
    };
    FCommands.Add({
        {QStringLiteral("SELECT_NEXT")},
        {QStringLiteral("REMOVECARDOBJECT"), [this] { REMOVECARDOBJECTExecute(); }, selected(1)},
        {QStringLiteral("SAVE_SELECTION"), [this] { SAVE_SELECTIONExecute(); }, selected(1)},
        {QStringLiteral("GROUP_OBJECTS"), [this] { GROUP_OBJECTSExecute(); }, selected(2)},
        {QStringLiteral("UNGROUP_OBJECTS"), [this] { UNGROUP_OBJECTSExecute(); },
         [this](QAction* a) {
             // Only a single selected group can be taken apart. The handler tests the same again
             // with a cast.
             TOV_CardObject* one = SingleSelected();
             a->setEnabled(one && one->EObjType() == ovCardObjGroup);
         }},
        {QStringLiteral("DUPLICATE_SELECTION"), [this] { FOVView->DuplicateSelection(); },
         [this](QAction* a) { a->setEnabled(FOVView->CanDuplicate()); }},
        {QStringLiteral("COPY_SELECTION"), [this] { FOVView->CopySelectionToClipboard(); },
         [this](QAction* a) { a->setEnabled(FOVView->CanCopy()); }},
        {QStringLiteral("INSERT_FROM_CLIPBOARD"), [this] { FOVView->PasteFromClipboard(); },
         [](QAction* a) { a->setEnabled(TOV_CardViewControl::ClipboardHasCardObjects()); }},
        {QStringLiteral("ROTATE_180"), [this] { ROTATE_180Execute(); }, selected(1)},
        {QStringLiteral("SEL_ROTATE"), {}, [this](QAction* a) { a->setEnabled(FOVView->SelectionCount() == 1); }},
    });
}

void TFormCardDesigner::createTextActions()
{
    // The command shows up only while exactly one object is selected, and is enabled only if that
    // object is a text.
    FCommands.Add({QStringLiteral("TEXT_PROPERTIES"), [this] { TEXT_PROPERTIESExecute(); },
                   [this](QAction* a) {
                       a->setVisible(FOVView->SelectionCount() == 1);
                       a->setEnabled(SingleText() != nullptr);
                   }});
    // A style the font chosen in the box does not offer is not offered.
    const struct {
        const char* name;
        TCardFontStyle style;
        bool TCardFontStyles::*has;
    } styles[] = {{"CARD_FONT_BOLD", TCardFontStyle::Bold, &TCardFontStyles::bold},
                  {"CARD_FONT_ITALIC", TCardFontStyle::Italic, &TCardFontStyles::italic},
                  {"CARD_FONT_UNDERLINE", TCardFontStyle::Underline, &TCardFontStyles::underline}};
    for (const auto& st : styles) {
        const QString which = QLatin1String(st.name);
        FCommands.Add({which, [this, which] { FontStyleExecute(which); },
                       [this, style = st.style, has = st.has](QAction* a) {
                           TOV_CardTextObject* text = SingleText();
                           // The family is read from the box, not from the text. If the text's
                           // font is not in the list, the box is empty and all three styles are
                           // disabled. A style that is not offered also shows unchecked, even when
                           // the text has its flag set.
                           const bool offered = text && FontFamilyOffers(FontNameCombo->currentText(), style);
                           a->setEnabled(offered);
                           a->setChecked(offered && text->EFontStyle().*has);
                       },
                       true});
    }
    auto* aligns = new QActionGroup(this);
    const std::pair<const char*, TAlignment> alignList[] = {{"CARD_TEXTALIGN_LEFT", taLeftJustify},
                                                            {"CARD_TEXTALIGN_RIGHT", taRightJustify},
                                                            {"CARD_TEXTALIGN_CENTER", taCenter}};
    for (const auto& [name, alignment] : alignList)
        aligns->addAction(
            FCommands.Add({QLatin1String(name), [this, alignment = alignment] { AlignExecute(alignment); },
                           [this, alignment = alignment](QAction* a) {
                               TOV_CardTextObject* text = SingleText();
                               a->setEnabled(text != nullptr);
                               // Without a selected text the check mark is left alone, so the last
                               // alignment stays marked on the disabled buttons.
                               if (text)
                                   a->setChecked(text->EAlignment() == alignment);
                           },
                           true}));
    auto withText = [this](QAction* a) { a->setEnabled(SingleText() != nullptr); };
    FCommands.Add({
        {QStringLiteral("SEL_FONTCOLOR"),
         {},
         [this](QAction* a) { a->setEnabled(FOVView->ObjTree() && SingleText()); }},
        {QStringLiteral("LABEL_FONT"), {}, withText},
    });
}

void TFormCardDesigner::createLayoutActions()
{
    // Entries with just a name have no handler or update here. The LABEL ones exist for their
    // captions, which actionLabel shows. Deleting is limited to layouts the user defined, and
    // saving to a card with changes.
    FCommands.Add({
        {QStringLiteral("LABEL_FORMAT")},
        {QStringLiteral("LABEL_ZOOM")},
        {QStringLiteral("LABEL_DESIGN")},
        {QStringLiteral("CARDFORMAT_NEW")},
        {QStringLiteral("CARDLAYOUT_SAVE"), [this] { CARDLAYOUT_SAVEExecute(); },
         [this](QAction* a) { a->setEnabled(FModified); }},
        {QStringLiteral("CARDLAYOUT_NEW"), [this] { CARDLAYOUT_NEWExecute(); }},
        {QStringLiteral("CARDLAYOUT_DELETE"), [this] { CARDLAYOUT_DELETEExecute(); },
         [this](QAction* a) { a->setEnabled(FSelCardLayout && FSelCardLayout->IsUserDef()); }},
        {QStringLiteral("CARDFORMAT_EDIT"), [this] { CARDFORMAT_EDITExecute(); }},
    });
}

namespace {

// A label that shows the caption of an action (its text follows the
// language).
QLabel* actionLabel(QWidget* parent, QList<QLabel*>& labels, const char* action)
{
    auto* l = new QLabel(parent);
    // UpdateFormUIL reads this property to find the caption. Until it has run, the label is empty.
    l->setProperty("ovAction", QLatin1String(action));
    l->setContentsMargins(6, 0, 4, 0);
    labels << l;
    return l;
}

QToolBar* rowToolBar(QWidget* parent, const char* name)
{
    auto* t = new QToolBar(parent);
    t->setObjectName(QLatin1String(name));
    t->setIconSize(QSize(16, 16));
    // A tool bar keeps its buttons in view; the boxes give way instead.
    t->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return t;
}

QComboBox* nameBox(QWidget* parent, const char* name, int characters)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // Keeps the width at the given number of characters, so a long layout or format name does not
    // stretch the row.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(characters);
    return box;
}

} // namespace

void TFormCardDesigner::buildControls()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    // The rows are built before the last two calls because those connect to what the rows create:
    // hookCanvas needs FOVView from the work area, and connectBoxes needs the combo boxes.
    main->addWidget(buildLayoutRow());
    main->addWidget(buildFontRow());
    main->addLayout(buildWorkArea(), 1);
    main->addWidget(buildStatusBar());
    hookCanvas();
    connectBoxes();
}

QWidget* TFormCardDesigner::buildLayoutRow()
{
    auto* row1Widget = new QWidget(this);
    row1Widget->setObjectName(QStringLiteral("ToolbarRow1"));
    row1Widget->setAutoFillBackground(true);
    auto* row1 = new QHBoxLayout(row1Widget);
    row1->setContentsMargins(2, 2, 2, 2);
    row1->addWidget(actionLabel(this, FLabels, "LABEL_DESIGN"));
    CardLayoutCombo = nameBox(this, "CardLayoutCombo", 18);
    row1->addWidget(CardLayoutCombo);
    DesignToolbar = rowToolBar(this, "DesignToolbar");
    row1->addWidget(DesignToolbar);
    row1->addWidget(actionLabel(this, FLabels, "LABEL_FORMAT"));
    CardFormatCombo = nameBox(this, "CardFormatCombo", 24);
    row1->addWidget(CardFormatCombo);
    FormatToolbar = rowToolBar(this, "FormatToolbar");
    row1->addWidget(FormatToolbar);
    row1->addWidget(actionLabel(this, FLabels, "LABEL_ZOOM"));
    createZoomBox(this, false, ZoomItems(LoadCardZoomFactors()));
    // If the configured zoom factors do not contain 100, findData gives -1 and the box starts
    // without a selected entry.
    FZoomCombo->setCurrentIndex(FZoomCombo->findData(100));
    FZoomCombo->setMaximumWidth(80);
    row1->addWidget(FZoomCombo);
    CardDesignerToolbarTop = rowToolBar(this, "CardDesignerToolbarTop");
    row1->addWidget(CardDesignerToolbarTop);
    row1->addStretch(1);
    return row1Widget;
}

QWidget* TFormCardDesigner::buildFontRow()
{
    auto* row2Widget = new QWidget(this);
    row2Widget->setObjectName(QStringLiteral("ToolbarRow2"));
    row2Widget->setAutoFillBackground(true);
    auto* row2 = new QHBoxLayout(row2Widget);
    row2->setContentsMargins(2, 2, 2, 2);
    row2->addWidget(actionLabel(this, FLabels, "LABEL_FONT"));
    auto* colourButton = new QToolButton(this);
    colourButton->setDefaultAction(Action(QStringLiteral("SEL_FONTCOLOR")));
    colourButton->setAutoRaise(true);
    row2->addWidget(colourButton);
    FontNameCombo = nameBox(this, "FontNameCombo", 16);
    // Without the font service the box stays empty, which also leaves the three style commands
    // disabled.
    if (FServices.fontFamilies)
        FontNameCombo->addItems(FServices.fontFamilies());
    row2->addWidget(FontNameCombo);
    FontSizeCombo = new QComboBox(this);
    FontSizeCombo->setObjectName(QStringLiteral("FontSizeCombo"));
    // Editable, so sizes missing from the list can be typed. The handler in connectBoxes turns the
    // text into a number.
    FontSizeCombo->setEditable(true);
    for (const char* size :
         {"6", "8", "10", "11", "12", "14", "16", "18", "20", "24", "28", "32", "48", "60", "72", "96"})
        FontSizeCombo->addItem(QLatin1String(size));
    FontSizeCombo->setMaximumWidth(64);
    row2->addWidget(FontSizeCombo);
    ColorPickCombo1 = new TColorPickCombo(this);
    ColorPickCombo1->setObjectName(QStringLiteral("ColorPickCombo1"));
    ColorPickCombo1->SetActiveGPColor(0xFF000000u);
    // Wide enough for a colour's name such as "#202060" beside its swatch.
    ColorPickCombo1->setMinimumContentsLength(9);
    ColorPickCombo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row2->addWidget(ColorPickCombo1);
    CardDesignerToolbarTop2 = rowToolBar(this, "CardDesignerToolbarTop2");
    row2->addWidget(CardDesignerToolbarTop2);
    row2->addStretch(1);
    return row2Widget;
}

QLayout* TFormCardDesigner::buildWorkArea()
{
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    CardDesignerToolbar = rowToolBar(this, "CardDesignerToolbar");
    CardDesignerToolbar->setOrientation(Qt::Vertical);
    body->addWidget(CardDesignerToolbar);
    auto* work = new QGridLayout;
    work->setSpacing(0);
    createRulers(this);
    FOVView = new TOV_CardViewControl;
    createScrollBox(this, FOVView);
    FScrollBox->setFrameShape(QFrame::StyledPanel);
    // Both the viewport and the box are watched because eventFilter treats them differently: a new
    // viewport size fits the canvas again, and a new box size also scrolls back to the corner. The
    // viewport can change alone, for example when a scroll bar appears.
    FScrollBox->viewport()->installEventFilter(this);
    FScrollBox->installEventFilter(this);
    // Dragging near an edge of the box scrolls it: objects, handles,
    // rubber bands and guide lines the mouse drags, and drags of other
    // windows. (The box owns it.)
    new TDragAutoScroll(FScrollBox, FOVView, [this] {
        // These are the operations during which the mouse drags something. In any other state the
        // answer is false and the box stays where it is.
        switch (FOVView->CurrentOp()) {
        case opStartDrag:
        case opDragging:
        case opSizing:
        case opSelecting:
        case opRectangle:
        case opHelpLineDrag: return true;
        default: return false;
        }
    });
    // The unit box fills the corner between the two rulers, so the horizontal ruler starts above
    // the canvas and the vertical one beside it.
    work->addWidget(FUnitBox, 0, 0);
    work->addWidget(FHorzRuler, 0, 1);
    work->addWidget(FVertRuler, 1, 0);
    work->addWidget(FScrollBox, 1, 1);
    body->addLayout(work, 1);
    return body;
}

QStatusBar* TFormCardDesigner::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    FStatusPos = new QLabel(StatusBar1);
    FStatusSize = new QLabel(StatusBar1);
    for (QLabel* l : {FStatusPos, FStatusSize}) {
        l->setMinimumWidth(110);
        StatusBar1->addPermanentWidget(l);
    }
    return StatusBar1;
}

void TFormCardDesigner::hookCanvas()
{
    DesignMode_PopupMenu = new QMenu(this);
    FOVView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FOVView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The timer's last update may be up to 150 ms old, so the states are refreshed just before
        // the menu appears.
        UpdateActions();
        DesignMode_PopupMenu->popup(FOVView->mapToGlobal(pos));
    });

    // What the canvas needs of the window.
    FOVView->OnModified = [this] { SetEModified(true); };
    // The key goes straight to the method and not through the action, so the action's enabled
    // state does not guard it. The method itself returns when nothing is selected.
    FOVView->OnDeleteKey = [this] { REMOVECARDOBJECTExecute(); };
    FOVView->TextDialog = [this] { return TextDialog(); };
    // The main window's picture chooser.
    FOVView->ChoosePicture = [this](const QString& folder) {
        QString file;
        // An empty path stands for no picture. It is returned when there is no main window and
        // when the chooser reports failure, whatever it may have left in file.
        if (!FServices.mainForm || !FServices.mainForm->SelectImagePath(file, folder))
            file.clear();
        return file;
    };
    FOVView->PictureFolder = [this] {
        TGenericDataSet* sys = FServices.state ? FServices.state->SystemData() : nullptr;
        return sys ? sys->GetField(QStringLiteral("CARDIMG_IMPORTDIR")) : QString();
    };
}

void TFormCardDesigner::connectBoxes()
{
    // The activated signals come only from a choice made by the user, so refilling these boxes in
    // code does not switch the layout or the format.
    connect(CardLayoutCombo, &QComboBox::activated, this, &TFormCardDesigner::layoutComboSelect);
    connect(CardFormatCombo, &QComboBox::activated, this, [this] { CardFormatComboSelect(); });
    connect(FontNameCombo, &QComboBox::textActivated, this, [this](const QString& name) {
        if (FUpdatingBoxes)
            return;
        if (TOV_CardTextObject* t = SingleText()) {
            t->SetEFontName(name);
            FOVView->update();
        }
        // The choice is remembered on the canvas even when no text is selected. The size box does
        // the same.
        FOVView->CurrentFontName = name;
    });
    // Unlike activated, this signal also fires when code sets the text, which is what
    // FUpdatingBoxes is there for. It fires at each keystroke too: typing 24 sets 2 and then 24.
    // Text that is not a whole number counts as 10.
    connect(FontSizeCombo, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (FUpdatingBoxes)
            return;
        bool ok = false;
        int size = text.trimmed().toInt(&ok);
        if (!ok)
            size = 10;
        if (TOV_CardTextObject* t = SingleText()) {
            t->SetEFontSize(size);
            FOVView->update();
        }
        FOVView->CurrentFontSize = size;
    });
    connect(ColorPickCombo1, &TColorPickCombo::colorChanged, this, [this] {
        if (FUpdatingBoxes)
            return;
        if (TOV_CardTextObject* t = SingleText()) {
            t->SetEFontColor(ColorPickCombo1->ActiveGPColor());
            // Read back from the text and not from the box, so the canvas remembers the colour as
            // the text holds it. Without a selected text nothing is remembered.
            FOVView->CurrentFontColor = t->EFontColor();
            SetEModified(true);
            FOVView->update();
        }
    });
    // A font that is not in the list gives -1, which leaves the box empty.
    const int arial = FontNameCombo->findText(FOVView->CurrentFontName);
    FontNameCombo->setCurrentIndex(arial);
    // The size handler is already connected, so this can write the size back to the canvas, but it
    // is the same value.
    FontSizeCombo->setCurrentText(QString::number(FOVView->CurrentFontSize));
}

void TFormCardDesigner::buildToolbars()
{
    // The designer's own commands come first, so a name both windows know resolves to the
    // designer's. The main window is asked only for the rest, and null comes back if neither has
    // the action.
    auto lookup = [this](const QString& name) -> QAction* {
        if (QAction* a = Action(name))
            return a;
        return FServices.mainForm ? FServices.mainForm->FindAction(name) : nullptr;
    };
    const struct {
        const char* id;
        QToolBar* bar;
    } bars[] = {{"CARD_DESIGNERTOOLBAR", CardDesignerToolbar},
                {"CARD_DESIGNERTOOLBAR_TOP", CardDesignerToolbarTop},
                {"CARD_DESIGNERTOOLBAR_TEXT", CardDesignerToolbarTop2},
                {"CARD_DESIGNERTOOLBAR_DESIGN", DesignToolbar},
                {"CARD_DESIGNERTOOLBAR_FORMAT", FormatToolbar}};
    for (const auto& b : bars) {
        // This method runs again from UpdateFormUIL after a change of language, so the old buttons
        // are removed before the bar is filled. Without menu definitions the bars stay empty.
        b.bar->clear();
        if (FServices.menus)
            if (TOV_MenuItem* def = FServices.menus->GetItemById(QLatin1String(b.id)))
                def->ConfigureToolbar(b.bar, lookup);
    }
    if (FServices.menus)
        if (TOV_MenuItem* def = FServices.menus->GetItemById(QStringLiteral("CARD_DESIGNERCONTEXTMENU")))
            def->ConfigurePopupMenu(DesignMode_PopupMenu, lookup);
}

TFormCardTextInput* TFormCardDesigner::TextDialog()
{
    // Built on first use and then kept, so other methods must test the pointer. The dialog has
    // this window as its parent too, but the unique_ptr member is destroyed before the QWidget
    // base deletes its children, and a destroyed child leaves its parent's list, so it is freed
    // once.
    if (!FTextDialog) {
        FTextDialog = std::make_unique<TFormCardTextInput>(
            FServices.fontFamilies ? FServices.fontFamilies() : QStringList(), FServices.translateActionsImages, this);
        // The dialog wears the designer's colours.
        FTextDialog->setPalette(palette());
        FTextDialog->setAutoFillBackground(true);
    }
    return FTextDialog.get();
}

// ---------------------------------------------------------------------------
// Language, colours, updates

void TFormCardDesigner::UpdateFormUIL()
{
    setWindowTitle(Caption(QStringLiteral("FORM_CAPTIONS"), FCaptionID));
    for (QAction* a : FCommands.Actions()) {
        // The program's translator does the work if there is one. Otherwise the action's object
        // name serves as the key of its caption.
        if (FServices.translateAction)
            FServices.translateAction(a);
        else
            a->setText(Caption(QStringLiteral("ACTION_CAPTIONS"), a->objectName()));
        EnsureCardActionIcon(a);
    }
    // This command shares the caption of REMOVEOBJECT. It has to follow the loop, which would
    // overwrite it, and the text set there is the fallback.
    Action(QStringLiteral("REMOVECARDOBJECT"))
        ->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("REMOVEOBJECT"),
                                Action(QStringLiteral("REMOVECARDOBJECT"))->text()));
    for (QLabel* l : FLabels)
        l->setText(Caption(QStringLiteral("ACTION_CAPTIONS"), l->property("ovAction").toString()));
    if (FTextDialog)
        FTextDialog->UpdateFormUIL();
    buildToolbars();
    // The texts show the captions of the new language when drawn.
    FOVView->update();
}

void TFormCardDesigner::UpdateFormColors()
{
    if (!FServices.state)
        return;
    const QColor colour = ov::ColorToQColor(static_cast<ov::TColor>(FServices.state->ColorMapColor()));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    setAutoFillBackground(true);
    for (const char* row : {"ToolbarRow1", "ToolbarRow2"})
        if (auto* w = findChild<QWidget*>(QLatin1String(row))) {
            QPalette p = w->palette();
            // The two rows are painted slightly lighter than the window. A factor of 104 means 4
            // percent brighter, and each row needs a palette of its own for it.
            p.setColor(QPalette::Window, colour.lighter(104));
            w->setPalette(p);
        }
}

TOV_CardTextObject* TFormCardDesigner::SingleText()
{
    const TOV_CardObjectList& sel = FOVView->SelectedObjects();
    // The size is tested first because first() must not be called on an empty list. The result is
    // null for no object, for several, and for one that is not a text, so callers need only this
    // one test.
    return sel.size() == 1 ? dynamic_cast<TOV_CardTextObject*>(sel.first()) : nullptr;
}

TOV_CardObject* TFormCardDesigner::SingleSelected()
{
    const TOV_CardObjectList& sel = FOVView->SelectedObjects();
    return sel.size() == 1 ? sel.first() : nullptr;
}

void TFormCardDesigner::UpdateActions() { FCommands.Update(); }

void TFormCardDesigner::showFontOfSelection()
{
    TOV_CardTextObject* text = SingleText();
    if (!text)
        return;
    // Setting the size would otherwise run its handler and write the value back into the text as
    // if the user had entered it.
    FUpdatingBoxes = true;
    // This runs with every timer update, so an open list and a size field being typed in are left
    // alone. Otherwise the user's entry would be replaced by the old value within 150 ms.
    if (!FontNameCombo->view()->isVisible())
        FontNameCombo->setCurrentIndex(FontNameCombo->findText(text->EFontName()));
    if (!FontSizeCombo->view()->isVisible() && !FontSizeCombo->lineEdit()->hasFocus())
        FontSizeCombo->setCurrentText(QString::number(text->EFontSize()));
    if (ColorPickCombo1->ActiveGPColor() != text->EFontColor() && !ColorPickCombo1->view()->isVisible())
        ColorPickCombo1->SetActiveGPColor(text->EFontColor());
    FUpdatingBoxes = false;
}

void TFormCardDesigner::statusBarUpdate()
{
    if (FOVView->Selection().isEmpty()) {
        FStatusPos->clear();
        FStatusSize->clear();
        return;
    }
    const TRectF r = FOVView->SelectionRect();
    const QLocale l = UserLocale();
    auto pair = [&l](double a, double b) {
        // The values are shown at a tenth of the canvas numbers, with two decimals in the user's
        // number format: 125 appears as 12.5 with a trailing zero.
        return QStringLiteral("(%1; %2)").arg(l.toString(a / 10, 'f', 2), l.toString(b / 10, 'f', 2));
    };
    FStatusPos->setText(pair(r.X, r.Y));
    FStatusSize->setText(pair(r.Width, r.Height));
}

void TFormCardDesigner::SetEModified(bool on)
{
    FModified = on;
    // Sets the save command at once instead of waiting for the next timer update, which derives
    // the same state from FModified.
    if (auto* a = Action(QStringLiteral("CARDLAYOUT_SAVE")))
        a->setEnabled(on);
}

void TFormCardDesigner::SetZoomFactor(int zoom)
{
    FOVView->SetZoomFactor(zoom);
    // The rulers are painted with the zoom factor, so they are out of date as soon as it changes.
    InvalidateRulers();
}

TCardEditMode TFormCardDesigner::CurrentEditMode() const { return FOVView->CurrentEditMode(); }

QStringList TFormCardDesigner::LoadCardZoomFactors()
{
    QString setting;
    // A missing configuration file and an empty setting both lead to the built-in list.
    if (TUTF8ConfigFile* config = ConfigFile())
        setting = config->ReadString(QStringLiteral("Card Settings"), QStringLiteral("ZoomFactors"), QString());
    QStringList entries;
    if (setting.isEmpty())
        entries = {QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("125%"), QStringLiteral("100%"),
                   QStringLiteral(" 80%"), QStringLiteral(" 75%"), QStringLiteral(" 60%"), QStringLiteral(" 50%"),
                   QStringLiteral(" 40%"), QStringLiteral(" 25%")};
    else
        entries = setting.split(u',');
    // Drops blank entries, such as the middle one in "150%, ,50%". The others keep their spaces. A
    // setting of commas alone ends as an empty list, since the defaults are chosen before this
    // step.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const QString& e) { return e.trimmed().isEmpty(); }),
        entries.end());
    return entries;
}

void TFormCardDesigner::ApplyZoomText(const QString& text) { SetEZoomFactor(ZoomFromText(text, ZoomFactor())); }

void TFormCardDesigner::zoomTyped(const QString& text)
{
    ApplyZoomText(text);
    // Selects the whole text, so the next typed number replaces it.
    FZoomCombo->lineEdit()->selectAll();
}

// ---------------------------------------------------------------------------
// The edit host: canvas, units, rulers

TZoomCanvas* TFormCardDesigner::zoomCanvas() const { return FOVView; }

void TFormCardDesigner::SetRulerUnit(TOVUnit unit)
{
    TEditHost::SetRulerUnit(unit);
    // The grid follows the ruler's unit, so both divide the card in the same measure.
    FOVView->SetGridUnit(unit);
    FOVView->SetGridMod(unit == ovUnitInch ? 5 : 10);
}

TOVUnit TFormCardDesigner::NextUnit(TOVUnit unit) const
{
    // Switches between the two units. Any unit other than centimeters leads back to centimeters.
    return unit == ovUnitCentimeter ? ovUnitInch : ovUnitCentimeter;
}

void TFormCardDesigner::PaintRuler(QPainter& p, Qt::Orientation o, int length) const
{
    // The rulers count from the card's corner, as the canvas scrolls.
    const QPoint scroll = ScrollPosition();
    if (o == Qt::Horizontal)
        PaintHorizontalRuler(FRulerUnit, p, length, ZoomFactor(), scroll.x());
    else
        PaintVerticalRuler(FRulerUnit, p, length, ZoomFactor(), scroll.y());
}

void TFormCardDesigner::PaintUnitName(QPainter& p, const QRect& box) const
{
    p.setFont(SharedFontArial11px);
    p.setPen(Qt::black);
    p.drawText(box.adjusted(0, 3, 0, 0), Qt::AlignHCenter | Qt::AlignTop, UnitName(FRulerUnit));
}

// ---------------------------------------------------------------------------
// Events: showing, closing, resizing

void TFormCardDesigner::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Brings the boxes up to date each time the window appears, since it can be closed and shown
    // again.
    UpdateFormatCombo();
    UpdateLayoutCombo();
    FOVView->FitSize();
    FUpdateTimer->start();
}

void TFormCardDesigner::hideEvent(QHideEvent* e)
{
    FUpdateTimer->stop();
    QWidget::hideEvent(e);
}

void TFormCardDesigner::closeEvent(QCloseEvent* e)
{
    // The question is asked only for changes to a chosen layout. If askApplyChanges returns false,
    // the event is refused and the window stays open with everything unchanged by this method.
    if (FModified && FSelCardLayout && !askApplyChanges()) {
        e->ignore();
        return;
    }
    e->accept();
    // From here the window is reset for its next showing. The canvas lets go of the selection and
    // of the object being edited before attachEditCopy is called.
    FSelCardLayout = nullptr;
    FOVView->ClearSelection();
    FOVView->ClearEditObject();
    FEditCardLayout->SetEUserDef(true);
    attachEditCopy();
    UpdateFormatCombo();
    UpdateLayoutCombo();
    // Cleared last, so a change reported through OnModified during the steps above does not leave
    // the closed window marked as modified.
    FModified = false;
}

bool TFormCardDesigner::eventFilter(QObject* watched, QEvent* e)
{
    if (!FScrollBox || !FOVView)
        return QWidget::eventFilter(watched, e);
    if (watched == FScrollBox->viewport() && e->type() == QEvent::Resize) {
        // Returning false lets the event continue to the widget, which still has to handle its own
        // resize.
        FOVView->FitSize();
        return false;
    }
    if (watched == FScrollBox && e->type() == QEvent::Resize) {
        // A resized box shows the card from its top-left corner again.
        SetScrollPosition({0, 0});
        return false;
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Object commands

void TFormCardDesigner::REMOVECARDOBJECTExecute()
{
    // A copy is taken because the selection is cleared before the objects are removed. A reference
    // to the canvas's list would be empty by then.
    const TOV_CardObjectList selected = FOVView->SelectedObjects();
    if (selected.isEmpty())
        return;
    FOVView->ClearEditObject();
    FOVView->ClearSelection();
    // The card frees them, and the canvas lets go of them.
    FEditCardLayout->CardCanvas()->RemoveObjects(selected);
    SetEModified(true);
    FOVView->update();
}

void TFormCardDesigner::TEXT_PROPERTIESExecute()
{
    TOV_CardTextObject* text = SingleText();
    if (!text)
        return;
    TFormCardTextInput* dialog = TextDialog();
    // The dialog is shared and outlives this call, so its pointer to the text is cleared again at
    // the end. The text may be removed from the card later.
    dialog->SetETextObj(text);
    if (RunCardTextDialog(*dialog) == QDialog::Accepted) {
        FOVView->FitSize();
        FOVView->update();
    }
    dialog->SetETextObj(nullptr);
}

bool TFormCardDesigner::WriteSelectionFile(const QString& fileName)
{
    const TOV_CardObjectList selected = FOVView->SelectedObjects();
    // The group is temporary and has no parent. Moving it to 0, 0 makes the file independent of
    // where the selection lies on the card.
    std::unique_ptr<TOV_CardObjectGroup> group(TOV_CardObjectGroup::CreateFromList(selected, nullptr));
    group->MoveAbsolute(0, 0);
    // The whole document is built in memory first, so the file is touched only once the text is
    // complete. If writing fails, the error is shown here and callers only get false.
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    WriteCardLine(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    group->WriteXML(text);
    QString error;
    if (!ov::WriteFileAtomically(fileName, text.data(), &error)) {
        ShowErrorMessage(QStringLiteral("CARDFILE_WRITE_FAILED"), {error});
        return false;
    }
    return true;
}

void TFormCardDesigner::SAVE_SELECTIONExecute()
{
    if (FOVView->SelectionCount() == 0)
        return;
    TGenericDataSet* sys = FServices.state ? FServices.state->SystemData() : nullptr;
    ov::FileChooserRequest request;
    request.mode = ov::FileChooserRequest::Mode::Save;
    request.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("OBJECT_FILES"),
                                   QStringLiteral("Orvanel Objects (*.ovo)"));
    request.defaultSuffix = QStringLiteral("ovo");
    // Starts in the folder used last time, or in the tables folder if none has been stored or
    // there is no system data.
    request.folder = sys ? sys->GetField(QStringLiteral("OVO_DATADIR"), TablesFolderPath(QString()))
                         : TablesFolderPath(QString());
    const auto chosen = ov::Prompts().chooseFiles(request);
    if (!chosen || chosen->isEmpty())
        return;
    // Stored before the file is written, so the chosen folder is remembered even if writing fails.
    if (sys)
        sys->SetField(QStringLiteral("OVO_DATADIR"), QFileInfo(chosen->first()).absolutePath());
    WriteSelectionFile(chosen->first());
}

void TFormCardDesigner::GROUP_OBJECTSExecute()
{
    const TOV_CardObjectList selected = FOVView->SelectedObjects();
    if (selected.size() < 2)
        return;
    TOV_CardObjectGroup* group = FOVView->Group(selected);
    FOVView->ClearSelection();
    // The new group becomes the only selected object, so it can be moved or ungrouped right away.
    FOVView->SelectObject(group, true);
}

void TFormCardDesigner::UNGROUP_OBJECTSExecute()
{
    // Casting null gives null, so this one test covers no selection, several objects and an object
    // that is not a group.
    auto* group = dynamic_cast<TOV_CardObjectGroup*>(SingleSelected());
    if (!group)
        return;
    // The canvas gives up its hold on the group before the card takes it apart.
    FOVView->ClearSelection();
    FOVView->ClearEditObject();
    FEditCardLayout->CardCanvas()->UngroupObject(group);
    SetEModified(true);
    FOVView->update();
}

void TFormCardDesigner::ROTATE_180Execute()
{
    const TOV_CardObjectList selected = FOVView->SelectedObjects();
    // Each object's own angle is raised; the selection is not turned as a whole. 90 becomes 270,
    // and 270 is passed on as 450, since nothing is wrapped here.
    for (qsizetype i = selected.size() - 1; i >= 0; --i)
        selected.at(i)->SetAngle(selected.at(i)->Angle() + 180);
    SetEModified(true);
    FOVView->update();
}

void TFormCardDesigner::FontStyleExecute(const QString& which)
{
    TOV_CardTextObject* text = SingleText();
    if (!text)
        return;
    // Works on a copy of all three flags and switches just one, so the other styles of the text
    // are kept. Any name other than bold or italic counts as underline.
    TCardFontStyles s = text->EFontStyle();
    if (which == QLatin1String("CARD_FONT_BOLD"))
        s.bold = !s.bold;
    else if (which == QLatin1String("CARD_FONT_ITALIC"))
        s.italic = !s.italic;
    else
        s.underline = !s.underline;
    text->SetEFontStyle(s);
    // The canvas remembers the full set of styles, in the way connectBoxes remembers the font name
    // and size.
    FOVView->CurrentFontStyles = s;
    text->UpdateObject();
    SetEModified(true);
    FOVView->update();
}

void TFormCardDesigner::AlignExecute(TAlignment alignment)
{
    TOV_CardTextObject* text = SingleText();
    if (!text)
        return;
    text->SetEAlignment(alignment);
    // Remembered on the canvas only when a text was there to align, because the method has
    // returned otherwise.
    FOVView->CurrentAlignment = alignment;
    SetEModified(true);
    FOVView->update();
}
