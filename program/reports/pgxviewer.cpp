/*
 * Shows one report in a dockable window with zoom, page and ruler controls, and prints it, saves
 * it as PDF or mails it. A report given to the window is turned into a document on first need;
 * running that document yields lines of text which the page control parses into pages. Dropping
 * the document and clearing the run flag make a new report run again, by a queued call once the
 * window is visible. Zoom changes, fits and page turns end by resizing the page control, since the
 * scroll area does not do so itself. Commands are named actions shared by toolbar and context
 * menu, and their enabled and checked states are refreshed after a change.
 */
#include "reports/pgxviewer.h"

#include "controls/mainform.h"
#include "controls/ovmenus.h"
#include "event/eventdata.h"
#include "event/reportlist.h"
#include "foundation/dataset.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "reports/ovmail.h"
#include "reports/reportdocument.h"
#include "reports/reportfiles.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// Relies on the step table being stored from largest to smallest, so walking it backwards goes up.
// With 200, 150, 100 in the table, a zoom of 100 matches at index 2 and gives the entry before it,
// 150.
int NextZoomStep(int zoom)
{
    // Ascending, without the largest step.
    for (int i = static_cast<int>(std::size(kPreviewZoomSteps)) - 1; i >= 1; --i)
        if (kPreviewZoomSteps[i] >= zoom)
            return kPreviewZoomSteps[i - 1];
    // The largest step has nothing above it and comes back unchanged; the caller's SetZoomValue
    // then just rewrites the box.
    return zoom;
}

// The mirror of NextZoomStep: walks the same table forwards and gives the entry after the first
// one not above the zoom. With 200, 150, 100 a zoom of 150 matches at index 1 and gives 100; the
// smallest step comes back as it is.
int PreviousZoomStep(int zoom)
{
    // Descending, without the smallest step.
    for (int i = 0; i + 1 < static_cast<int>(std::size(kPreviewZoomSteps)); ++i)
        if (kPreviewZoomSteps[i] <= zoom)
            return kPreviewZoomSteps[i + 1];
    return zoom;
}

// Reads a typed zoom by its digits alone, so " 80 %" gives 80. Text without digits gives 0, which
// SetZoomValue refuses by putting the present zoom back into the box.
int ParseZoomText(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    bool ok = false;
    // Six digits give at most 999999, so a long row of digits cannot overflow the int and be
    // mistaken for no number.
    const int value = digits.left(6).toInt(&ok);
    return ok ? value : 0;
}

namespace {

// Pads to three places, so 75 becomes " 75%" with a leading space. takeZoomBox compares the box
// with this exact text; a typed "75%" differs from it and is parsed instead, with the same result.
QString ZoomText(int zoom) { return QString::asprintf("%3d%%", zoom); }

} // namespace

// ---- Report selector entries ------------------------------------------------------------------

QString TReportEntryDelegate::EntryText(const QModelIndex& index)
{
    // UpdateReportList stores a number with every report it adds, so an entry without user data
    // stands for no report and gets the substitute text.
    if (!index.data(Qt::UserRole).isValid())
        return LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("REPORT_SELECTOR_NOREPORT"),
                             QStringLiteral("no idea"));
    return index.data(Qt::DisplayRole).toString();
}

// Lets the style draw the background, selection and focus with an empty text, then draws the text
// itself. Both this and sizeHint take the text from EntryText, so the measured width fits what is
// drawn.
void TReportEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    // Without this the style would draw the model's text as well, under the one drawn below.
    o.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
    // The painter is shared with the other entries of the view, so the pen set here has to be
    // taken back.
    painter->save();
    painter->setPen(
        option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(option.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      EntryText(index));
    painter->restore();
}

QSize TReportEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Every entry is one line high, whatever it holds.
    return QSize(option.fontMetrics.horizontalAdvance(EntryText(index)) + 8, option.fontMetrics.height() + 6);
}

namespace {

QString SystemSetting(TProgramState& state, const char* key, const QString& def)
{
    return state.SystemData()->GetField(QString::fromLatin1(key), def);
}

// Shows the text as it is given, so callers pass it already translated; the key chooses just the
// caption, with "Report" when the language has none.
void ShowError(const QString& captionKey, const QString& text)
{
    ShowMessageDialog(text, LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), captionKey, QStringLiteral("Report")),
                      ov::MessageKind::Error, 0, 2, ov::mbOK);
}

// The wait cursor while a report runs, taken back however the run ends.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack. A copied guard would restore twice for one set and
    // take away a cursor that someone else had put there.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The user's text of an error a report road raised.
QString ErrorMessage(const std::exception& e)
{
    // The program's own errors carry their message as a QString. Other exceptions have plain bytes
    // from what(), which are read in the local encoding.
    if (const auto* own = dynamic_cast<const EOvError*>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

// Tells the user what the run of the document left out.
void ShowRunErrors(const TOV_Document& document)
{
    // A complete run has an empty list and brings no dialog, so this can be called after any run
    // that did not raise an error.
    if (document.Errors().isEmpty())
        return;
    ShowMessageDialog(
        LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_RUN_ERRORS"),
                         QStringLiteral("The report is not complete:\n%s"), {document.Errors().join(u'\n')}),
        LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), QStringLiteral("REPORT_RUN_ERRORS"), QStringLiteral("Report")),
        ov::MessageKind::Warning, 0, 2, ov::mbOK);
}

// Runs one road of the report (preview, PDF) under the wait cursor. An
// error it raises is shown and gives false; what the run left out is shown
// afterwards.
bool RunRoad(TOV_Document& document, const std::function<bool()>& road)
{
    bool ok = false;
    try {
        // The guard lives inside the try block, so the normal cursor is back before the handler or
        // ShowRunErrors opens a dialog.
        TWaitCursor wait;
        // A road may also give false without raising. That result is passed on after the run
        // errors are shown, and the caller has to tell the user the reason, as WritePdf does.
        ok = road();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("REPORT_RUN_FAILED"), ErrorMessage(e));
        return false;
    }
    ShowRunErrors(document);
    return ok;
}

// A name that is safe as a file name: no folder separators, no control
// characters, not empty.
QString FileNameOf(const QString& name)
{
    // Replaces bad characters one for one and leaves the extension to the callers: "In/Out"
    // becomes "In_Out".
    QString out;
    for (const QChar c : name)
        out += (c == u'/' || c == u'\\' || c.unicode() < 32) ? QChar(u'_') : c;
    out = out.trimmed();
    // A leading dot would make a hidden file on Unix systems and a name of dots alone would mean a
    // folder. Thus ".x" becomes "report.x" and a blank name becomes "report".
    if (out.isEmpty() || out.startsWith(u'.'))
        out.prepend(QStringLiteral("report"));
    return out;
}

} // namespace

TPgxViewer::TPgxViewer(TProgramState& state, QWidget* parent, TPgxViewerServices services)
    : TDockableForm(parent), FState(state), FServices(std::move(services))
{
    // Read from the member, because the parameter was moved from in the initializer list and may
    // be empty by now.
    SetMainWindow(FServices.mainForm);
    setObjectName(QStringLiteral("PgxViewer"));
    FCaptionID = QStringLiteral("REPORTVIEW");
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar1"));
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->setAutoFillBackground(true);
    QPalette tp = FToolBar->palette();
    tp.setColor(QPalette::Window, ov::ColorToQColor(FState.ColorMapColor()));
    FToolBar->setPalette(tp);
    layout->addWidget(FToolBar);

    // The page area with the ruler strips at its top and left.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    FCornerBox = new QLabel(panel);
    FCornerBox->setObjectName(QStringLiteral("PaintBox3"));
    FCornerBox->setFixedSize(39, 37);
    FCornerBox->setAlignment(Qt::AlignCenter);
    FCornerBox->setAutoFillBackground(true);
    // The corner box and the rulers are plain widgets without classes of their own; eventFilter
    // handles the click on the corner and paints the rulers.
    FCornerBox->installEventFilter(this);
    FHorizontalRuler = new QWidget(panel);
    FHorizontalRuler->setObjectName(QStringLiteral("HorizontalRuler"));
    FHorizontalRuler->setFixedHeight(37);
    FHorizontalRuler->installEventFilter(this);
    FVerticalRuler = new QWidget(panel);
    FVerticalRuler->setObjectName(QStringLiteral("VerticalRuler"));
    FVerticalRuler->setFixedWidth(37);
    FVerticalRuler->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(FCornerBox), FHorizontalRuler, FVerticalRuler}) {
        QPalette rp = w->palette();
        rp.setColor(QPalette::Window, Qt::white);
        w->setPalette(rp);
        w->setAutoFillBackground(true);
        // Hidden until SHOW_RULER is switched on; its toggled handler shows the three together.
        w->hide();
    }
    FScrollBox = new QScrollArea(panel);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    // The page control keeps the size resizePainter gives it. With a resizable widget the scroll
    // area would stretch the page control to the viewport and the size for the zoom would be lost.
    FScrollBox->setWidgetResizable(false);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setBackgroundRole(QPalette::Window);
    FScrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // Created without a parent; QScrollArea::setWidget below takes ownership of it.
    FPgxPainter = new TPgxPainter(&FState);
    FPgxPainter->setObjectName(QStringLiteral("PgxPainter"));
    FPgxPainter->resize(600, 600);
    FScrollBox->setWidget(FPgxPainter);
    grid->addWidget(FCornerBox, 0, 0);
    grid->addWidget(FHorizontalRuler, 0, 1);
    grid->addWidget(FVerticalRuler, 1, 0);
    grid->addWidget(FScrollBox, 1, 1);
    layout->addWidget(panel, 1);
    // The rulers are not inside the scrolled area, so they have to be repainted with the new
    // offset whenever the page moves under them.
    connect(FScrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateRulers(); });
    connect(FScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateRulers(); });

    const QString zoomSetting = SystemSetting(FState, "SYS_REPORTVIEW_ZOOMFACTOR", QStringLiteral("100"));
    // The settings dialog stores the zoom with its unit ("75%").
    FOutputZoomFactor = QString(zoomSetting).remove(u'%').trimmed().toInt();
    // Text that is no number reads as 0, so an empty or damaged setting ends up at 100 as well.
    if (FOutputZoomFactor <= 0)
        FOutputZoomFactor = 100;
    FRulerUnit = UnitFromName(SystemSetting(FState, "SYS_REPORTVIEW_RULERUNIT", QStringLiteral("cm")),
                              ovUnitCentimeter);

    // The order matters: the toolbars look their actions up by name, so the actions must exist
    // first, and translating walks over the finished set. The handlers made here use the page
    // control, which is why it is created further up.
    buildActions();
    buildToolbars();
    translateActions();
    // The page starts at 100 %; the setting chooses the zoom box's entry
    // (its own text when no entry carries it) and bounds the zoom steps.
    if (const int index = FZoomCombo->findData(FOutputZoomFactor); index >= 0) {
        FZoomCombo->setCurrentIndex(index);
        FZoomCombo->setEditText(FZoomCombo->itemText(index));
    } else {
        FZoomCombo->setEditText(zoomSetting.trimmed().toInt() > 0 ? zoomSetting.trimmed() : ZoomText(100));
    }
    const QString rulers = SystemSetting(FState, "SYS_REPORTVIEW_SHOWRULER", QStringLiteral("0")).trimmed().toLower();
    // Triggering the action, rather than showing the rulers directly, keeps its check mark in step
    // with what is visible. It works here because buildActions has already connected the toggled
    // handler.
    if (rulers == QLatin1String("1") || rulers == QLatin1String("true"))
        Action(QStringLiteral("SHOW_RULER"))->trigger();
    // Fills the page box and the page count although no report has run yet; the count is 0 at this
    // point.
    SetECurrentPage(0);
    UpdateCaption();
    UpdateActions();
}

// Emitted from the destructor's body, while the window's own members still exist. Receivers should
// just drop their pointer to the window.
TPgxViewer::~TPgxViewer() { emit aboutToBeDestroyed(this); }

QAction* TPgxViewer::Action(const QString& name) const { return FCommands.Find(name); }

// Registers the window's commands, each with a name, what it runs and, for most, a handler that
// sets its enabled or checked state. Then it gives some of them icons and builds the context menu
// from them, so the names used further down must be registered above.
void TPgxViewer::buildActions()
{
    // A zoom step is checked while the page shows at it, a fit while the
    // page is fitted so.
    auto zoomShown = [this](int tag) {
        // The tags -1 and -2 stand for fit to width and fit to height; positive tags are
        // percentages. ZoomToTag reads them the same way.
        if (tag == -1)
            return FFit == zftFitWidth;
        if (tag == -2)
            return FFit == zftFitHeight;
        // While a fit is on, no percentage is checked, even when the fit happens to come out at
        // exactly that zoom.
        return FFit == zftNone && FPgxPainter->Zoomfactor() == tag;
    };
    auto* group = new QActionGroup(this);
    const struct {
        const char* name;
        const char* caption;
        int tag;
    } zooms[] = {{"XmlActionZoom200", "200%", 200},        {"XmlActionZoom125", "125%", 125},
                 {"XmlActionZoom100", "100%", 100},        {"XmlActionZoom75", "75%", 75},
                 {"XmlActionZoom50", "50%", 50},           {"XmlActionFitWidth", "Fit Width", -1},
                 {"XmlActionFitHeight", "Fit Height", -2}, {"ZOOM_WIDTH", "ZOOM_WIDTH", -1},
                 {"ZOOM_HEIGHT", "ZOOM_HEIGHT", -2}};
    for (const auto& z : zooms) {
        // The tag is captured by value because z refers to a local table that is gone when the
        // action is triggered.
        QAction* a = FCommands.Add({QString::fromLatin1(z.name), [this, t = z.tag] { ZoomToTag(t); },
                                    [zoomShown, t = z.tag](QAction* zoom) { zoom->setChecked(zoomShown(t)); }, true});
        // The caption when the language files have none.
        a->setText(QString::fromLatin1(z.caption));
        // Two actions carry each fit tag and both of a pair are checked together. An exclusive
        // group allows one checked action, so just the percentages join it.
        if (z.tag > 0)
            group->addAction(a);
    }
    auto pageUpdateBack = [this](QAction* a) { a->setEnabled(ECurrentPage() > 0); };
    // With 3 pages the last index is 2, and 2 < 2 disables the action. Without pages the test is 0
    // < -1, which disables it too.
    auto pageUpdateForward = [this](QAction* a) {
        a->setEnabled(ECurrentPage() < FPgxPainter->PgxView().PageCount() - 1);
    };
    // A window without a report (a shared window whose report was removed)
    // has nothing to print, save, send or set up.
    auto withReport = [this](QAction* a) { a->setEnabled(FReport != nullptr); };
    // The zoom buttons step from the zoom the page shows, while their limits of 200 and 25 are
    // tested against FOutputZoomFactor, the last percentage set or configured. A fit changes the
    // first and leaves the second alone, so the two can differ.
    FCommands.Add({
        {QStringLiteral("ZOOM_PLUS"), [this] { SetZoomValue(NextZoomStep(FPgxPainter->Zoomfactor())); },
         [this](QAction* a) { a->setEnabled(FOutputZoomFactor < 200); }},
        {QStringLiteral("ZOOM_MINUS"), [this] { SetZoomValue(PreviousZoomStep(FPgxPainter->Zoomfactor())); },
         [this](QAction* a) { a->setEnabled(FOutputZoomFactor > 25); }},
        {QStringLiteral("ZOOM_OPT"), [this] { ZoomToTag(100); },
         [this](QAction* a) { a->setEnabled(FPgxPainter->Zoomfactor() != 100 || FFit != zftNone); }},
        {QStringLiteral("DOC_FIRST_PAGE"), [this] { gotoPage(-2); }, pageUpdateBack},
        {QStringLiteral("DOC_PREV_PAGE"), [this] { gotoPage(-1); }, pageUpdateBack},
        {QStringLiteral("DOC_NEXT_PAGE"), [this] { gotoPage(1); }, pageUpdateForward},
        {QStringLiteral("DOC_LAST_PAGE"), [this] { gotoPage(2); }, pageUpdateForward},
        {QStringLiteral("ActionPrint"), [this] { PrintReport(); }, withReport},
        {QStringLiteral("SAVE_PDF"), [this] { SaveAsPdf(); }, withReport},
        {QStringLiteral("SEND_PDF"), [this] { SendAsPdf(); }, withReport},
        {QStringLiteral("CONFIG_REPORT"), [this] { ConfigureReport(); }, withReport},
        {QStringLiteral("EXECUTE_REPORT"), [this] { ExecuteReport(); }, withReport},
    });
    // Has no command of its own: the work hangs on the toggled signal, so it is done however the
    // check mark changes, by a click or by the constructor's trigger.
    QAction* rulers = FCommands.Add({QStringLiteral("SHOW_RULER"), {}, {}, true});
    connect(rulers, &QAction::toggled, this, [this](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(FCornerBox), FHorizontalRuler, FVerticalRuler})
            w->setVisible(on);
        FScrollBox->setFrameShape(on ? QFrame::Panel : QFrame::NoFrame);
        updateRulers();
    });

    // Standard pictures until the action images give others.
    const struct {
        const char* name;
        QStyle::StandardPixmap pixmap;
    } icons[] = {{"DOC_FIRST_PAGE", QStyle::SP_MediaSkipBackward}, {"DOC_PREV_PAGE", QStyle::SP_ArrowLeft},
                 {"DOC_NEXT_PAGE", QStyle::SP_ArrowRight},         {"DOC_LAST_PAGE", QStyle::SP_MediaSkipForward},
                 {"SAVE_PDF", QStyle::SP_DialogSaveButton},        {"ActionPrint", QStyle::SP_FileIcon}};
    for (const auto& i : icons)
        Action(QString::fromLatin1(i.name))->setIcon(style()->standardIcon(i.pixmap));

    // The context menu of the page area: its built-in entries, replaced by
    // REPORT_CONTEXTMENU of the menu definitions when they have one (over
    // the window's actions, then the main window's).
    FDocZoomPopupMenu = new QMenu(this);
    FDocZoomPopupMenu->setObjectName(QStringLiteral("DocZoomPopupMenu"));
    // A nullptr stands for a separator.
    const char* const context[] = {
        "XmlActionFitWidth", "XmlActionFitHeight", nullptr, "XmlActionZoom200", "XmlActionZoom125", "XmlActionZoom100",
        "XmlActionZoom75",   "XmlActionZoom50",    nullptr, "ActionPrint"};
    for (const char* name : context) {
        if (name)
            FDocZoomPopupMenu->addAction(Action(QString::fromLatin1(name)));
        else
            FDocZoomPopupMenu->addSeparator();
    }
    ConfigurePopupMenuFromDefinitions(FDocZoomPopupMenu, QStringLiteral("REPORT_CONTEXTMENU"),
                                      [this](const QString& name) -> QAction* {
                                          // The window's own action wins over one of the same name
                                          // in the main window, so an entry of the menu acts on
                                          // this report. Without a main window an unknown name
                                          // gives nullptr.
                                          if (QAction* a = Action(name))
                                              return a;
                                          return FServices.mainForm ? FServices.mainForm->FindAction(name) : nullptr;
                                      });
    connect(FScrollBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Brings check marks and enabled states up to date before the menu is seen. The menu is a
        // member because popup returns at once and the menu must outlive this handler.
        UpdateActions();
        FDocZoomPopupMenu->popup(FScrollBox->mapToGlobal(pos));
    });
}

void TPgxViewer::buildToolbars()
{
    FReportSelCombo = new QComboBox(FToolBar);
    FReportSelCombo->setObjectName(QStringLiteral("ReportSelCombo"));
    FReportSelCombo->setMinimumWidth(180);
    FReportSelCombo->setItemDelegate(new TReportEntryDelegate(FReportSelCombo));
    FReportSelBar = FToolBar->addWidget(FReportSelCombo);
    // A widget in a QToolBar is shown and hidden through the action addWidget returned; calling
    // setVisible on the combo box itself would not work reliably.
    FReportSelBar->setVisible(false);
    connect(FReportSelCombo, &QComboBox::activated, this, &TPgxViewer::reportSelected);

    FToolBar->addAction(Action(QStringLiteral("ZOOM_MINUS")));
    FZoomCombo = new QComboBox(FToolBar);
    FZoomCombo->setObjectName(QStringLiteral("ZoomCombo"));
    FZoomCombo->setEditable(true);
    // Keeps a zoom typed with Enter from being added to the list of steps.
    FZoomCombo->setInsertPolicy(QComboBox::NoInsert);
    FZoomCombo->setMinimumContentsLength(5);
    // The step is stored as the entry's data as well, which is what findData searches when a zoom
    // is to be shown.
    for (const int step : kPreviewZoomSteps)
        FZoomCombo->addItem(ZoomText(step), step);
    // Keeps letters out but accepts an empty box or a lone "%"; ParseZoomText turns those into 0.
    FZoomCombo->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9% ]*")), FZoomCombo));
    // Focus can leave either the combo box or the line edit inside it, so both are watched. One
    // entry may therefore be taken more than once; the repeats find the zoom already set and do no
    // harm.
    FZoomCombo->installEventFilter(this);
    FZoomCombo->lineEdit()->installEventFilter(this);
    connect(FZoomCombo, &QComboBox::activated, this, [this] { takeZoomBox(); });
    connect(FZoomCombo->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        takeZoomBox();
        FZoomCombo->lineEdit()->selectAll();
    });
    FToolBar->addWidget(FZoomCombo);
    for (const char* name : {"ZOOM_PLUS", "ZOOM_OPT", "ZOOM_WIDTH", "ZOOM_HEIGHT"})
        FToolBar->addAction(Action(QString::fromLatin1(name)));
    FToolBar->addSeparator();
    for (const char* name : {"ActionPrint", "SAVE_PDF", "SEND_PDF"})
        FToolBar->addAction(Action(QString::fromLatin1(name)));
    FToolBar->addSeparator();
    FToolBar->addAction(Action(QStringLiteral("DOC_FIRST_PAGE")));
    FToolBar->addAction(Action(QStringLiteral("DOC_PREV_PAGE")));
    FPageEdit = new QLineEdit(FToolBar);
    FPageEdit->setObjectName(QStringLiteral("NumericEdit1"));
    FPageEdit->setMaxLength(3);
    FPageEdit->setAlignment(Qt::AlignRight);
    FPageEdit->setFixedWidth(FPageEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
    // Empty text is allowed on purpose of the signal below: QLineEdit holds back editingFinished
    // while its validator is not satisfied, and an emptied box has to reach takePageBox to get its
    // number back.
    FPageEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), FPageEdit));
    connect(FPageEdit, &QLineEdit::editingFinished, this, [this] { takePageBox(); });
    FToolBar->addWidget(FPageEdit);
    FPageCountLabel = new QLabel(FToolBar);
    FPageCountLabel->setObjectName(QStringLiteral("PageCount"));
    // Together with the three-place number in SetECurrentPage, a fixed-width font keeps the
    // buttons to the right from shifting as the count changes.
    FPageCountLabel->setFont(QFont(QStringLiteral("monospace")));
    FPageCountLabel->setContentsMargins(4, 0, 4, 0);
    FToolBar->addWidget(FPageCountLabel);
    FToolBar->addAction(Action(QStringLiteral("DOC_NEXT_PAGE")));
    FToolBar->addAction(Action(QStringLiteral("DOC_LAST_PAGE")));
    FToolBar->addSeparator();
    FToolBar->addAction(Action(QStringLiteral("CONFIG_REPORT")));
    FToolBar->addAction(Action(QStringLiteral("SHOW_RULER")));
}

void TPgxViewer::translateActions()
{
    // A translator given by the host does the whole job for an action. Otherwise the texts are
    // looked up under the action's object name, and the present caption and hint stay where the
    // language has none.
    for (QAction* a : FCommands.Actions()) {
        if (FServices.translateAction) {
            FServices.translateAction(a);
        } else {
            a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), a->objectName(), a->text()));
            a->setToolTip(LocalizedText(QStringLiteral("ACTION_HINTS"), a->objectName(), a->toolTip()));
        }
    }
}

// Renews the texts held by the actions and the title. The selector's substitute text needs nothing
// here, as EntryText looks it up at each paint.
void TPgxViewer::UpdateFormUIL()
{
    translateActions();
    UpdateCaption();
}

void TPgxViewer::UpdateActions() { FCommands.Update(); }

// ---- The report ---------------------------------------------------------------------------

void TPgxViewer::SetEReport(TOV_Report* report)
{
    // Without a report the window shows nothing, also when the report it
    // held went meanwhile.
    if (report && report == FReport.get())
        return;
    // The old document was built for the previous report and has to go with it, or Document()
    // would hand it out again. Clearing FRan lets scheduleFirstRun queue a run for the new report.
    FReport = report;
    FDocument.reset();
    FRan = false;
    // The pages shown belong to the report that was shown: printing or
    // saving must never give them out as another report's.
    FPgxPainter->SetPgxData({});
    SetECurrentPage(0);
    UpdateCaption();
    if (FMultiReportView)
        UpdateReportList();
    // A window already on the screen runs the report it is given.
    if (isVisible())
        scheduleFirstRun();
}

void TPgxViewer::UpdateCaption()
{
    // With several reports to choose from, the title is the prefix and the description, as in
    // "Report: Income"; a window for one report shows the description alone, and one without a
    // report the prefix alone.
    const QString prefix = LocalizedText(QStringLiteral("DEFAULT_DESCRIPTIONS"), QStringLiteral("REPORT_PREFIX"),
                                         QStringLiteral("Report:"));
    QString caption;
    if (!FReport)
        caption = prefix;
    else if (FMultiReportView)
        caption = prefix + u' ' + FReport->Description();
    else
        caption = FReport->Description();
    setWindowTitle(caption);
}

void TPgxViewer::SetEMultiReportView(bool flag)
{
    FMultiReportView = flag;
    // Goes through the toolbar action. The list is filled after the flag is set, because
    // UpdateReportList leaves at once while the flag is off.
    FReportSelBar->setVisible(flag);
    UpdateReportList();
    UpdateCaption();
}

void TPgxViewer::UpdateReportList()
{
    if (!FMultiReportView) {
        FReportSelBar->setVisible(false);
        return;
    }
    // Clearing and filling change the current entry; the flag makes reportSelected ignore anything
    // that arrives meanwhile.
    FFilling = true;
    FReportSelCombo->clear();
    TEventDataset* event = FState.EventData();
    // Stays empty without an open event, so the loop that adds the entries does not touch the null
    // event pointer.
    QList<TOV_Report*> reports;
    if (event)
        for (int i = 0; i < event->ReportList()->Count(); ++i)
            reports << event->ReportList()->ReportAt(i);
    // Sorted as the user's language orders words; reports with equal descriptions keep their order
    // in the event. Sorting parts the row from the place in the event: "Zeta" at 0 and "Alpha" at
    // 1 give the rows Alpha with 1 and Zeta with 0.
    std::stable_sort(reports.begin(), reports.end(), [](TOV_Report* a, TOV_Report* b) {
        return QString::localeAwareCompare(a->Description(), b->Description()) < 0;
    });
    // An entry carries its report's place in the event's reports and the
    // report is looked up there when the entry is chosen: no entry holds a
    // report that may have gone.
    for (TOV_Report* r : reports)
        FReportSelCombo->addItem(r->Description(), event->ReportList()->IndexOf(r));
    // A window without a report, or with one that is not in this event, gives -1, which leaves the
    // box without a chosen entry.
    FReportSelCombo->setCurrentIndex(reports.indexOf(FReport.get()));
    FFilling = false;
}

void TPgxViewer::reportSelected(int index)
{
    if (FFilling)
        return;
    TEventDataset* event = FState.EventData();
    bool ok = false;
    const int at = FReportSelCombo->itemData(index).toInt(&ok);
    // An entry without a number, a missing event or a place that yields no report leaves the
    // present report in the window.
    if (TOV_Report* report = event && ok ? event->ReportList()->ReportAt(at) : nullptr)
        SetEReport(report);
    // Choosing the report already shown runs it again, since SetEReport does nothing then. For
    // another report SetEReport may have queued a first run as well; this direct run sets FRan,
    // and the queued one then finds nothing to do.
    ExecuteReport();
}

// Builds the document on first need and keeps it for later runs, printing and PDF output until the
// report or its settings change. An error while building is shown and gives nullptr, and the next
// call tries again.
TOV_Document* TPgxViewer::Document()
{
    if (!FDocument && FReport) {
        try {
            FDocument = CreateReportDocument(&FState, FReport.get());
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("REPORT_RUN_FAILED"), ErrorMessage(e));
        }
    }
    return FDocument.get();
}

// The entry check of the commands: a missing report is told to the user here, an error while
// building in Document(). Callers can return on nullptr without a message of their own.
TOV_Document* TPgxViewer::ReportDocument()
{
    if (!FReport) {
        ShowError(QStringLiteral("REPORT_NONE"),
                  LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_NONE"),
                                QStringLiteral("The window shows no report.")));
        return nullptr;
    }
    return Document();
}

bool TPgxViewer::ExecuteReport()
{
    TOV_Document* document = ReportDocument();
    if (!document)
        return false;
    // Set before the run, so that a run that fails is not started again each time the window is
    // shown.
    FRan = true;
    bool parsed = true;
    // Keeps two outcomes apart: an error raised on the way makes ran false, while text with a
    // fault in it leaves ran true and parsed false. In the second case the pages read before the
    // fault stay on view.
    const bool ran = RunRoad(*document, [&] {
        parsed = FPgxPainter->SetPgxData(document->Execute());
        return true;
    });
    // A failed run shows no pages: none of them would be the report's.
    if (!ran)
        FPgxPainter->SetPgxData({});
    resizePainter();
    SetECurrentPage(FCurrentPage);
    UpdateActions();
    // Told last, when the page box, the size and the actions already match the pages that could be
    // read.
    if (ran && !parsed)
        ShowError(QStringLiteral("REPORT_PDF_FAILED"), FPgxPainter->PgxView().ErrorText());
    return ran && parsed;
}

// ---- Pages ------------------------------------------------------------------------------

int TPgxViewer::ECurrentPage() const { return FPgxPainter->CurrentPage(); }

void TPgxViewer::SetECurrentPage(int n)
{
    // Also catches the jump to the last page of an empty report, which asks for page 0 - 1 = -1.
    if (n < 0)
        return;
    FPgxPainter->SetCurrentPage(n);
    // The box counts from 1 and takes the page from the page control, not from n, so it shows
    // where the control really is.
    FPageEdit->setText(QString::number(FPgxPainter->CurrentPage() + 1));
    FPageCountLabel->setText(QString::asprintf("/ %3d", FPgxPainter->PgxView().PageCount()));
    // Pages can differ in size, so a fit has to be worked out anew for the page turned to.
    if (FFit != zftNone)
        applyFit();
    resizePainter();
    UpdateActions();
}

// The tags are -2 for the first page, -1 for the one before, 1 for the next and 2 for the last.
// The step forward has no bound of its own; its action is enabled just while a page follows.
void TPgxViewer::gotoPage(int tag)
{
    const int page = ECurrentPage();
    switch (tag) {
    case -2: SetECurrentPage(0); break;
    case -1:
        if (page > 0)
            SetECurrentPage(page - 1);
        break;
    case 1: SetECurrentPage(page + 1); break;
    case 2: SetECurrentPage(FPgxPainter->PgxView().PageCount() - 1); break;
    default: break;
    }
    FPgxPainter->update();
}

void TPgxViewer::takePageBox()
{
    bool ok = false;
    const int n = FPageEdit->text().trimmed().toInt(&ok);
    // The box counts from 1 and the pages from 0: "3" of 5 pages goes to index 2. "0", "6" or an
    // empty box puts the present page's number back.
    if (ok && n >= 1 && n <= FPgxPainter->PgxView().PageCount())
        SetECurrentPage(n - 1);
    else
        FPageEdit->setText(QString::number(ECurrentPage() + 1));
}

// ---- Zoom -------------------------------------------------------------------------------

void TPgxViewer::resizePainter() { FPgxPainter->resize(FPgxPainter->sizeHint()); }

// A zoom that is no step, such as 83 from a fit, changes the text alone and leaves the entry
// chosen before as current. That is why takeZoomBox compares the texts before it trusts the index.
void TPgxViewer::showZoomInBox()
{
    const int zoom = FPgxPainter->Zoomfactor();
    const int index = FZoomCombo->findData(zoom);
    if (index >= 0)
        FZoomCombo->setCurrentIndex(index);
    // Comes after setCurrentIndex, which writes the entry's text into the box itself.
    FZoomCombo->setEditText(ZoomText(zoom));
}

void TPgxViewer::applyFit()
{
    // Settles a pending layout first; otherwise the viewport could still have its old size and the
    // page would be fitted to that.
    if (layout())
        layout()->activate();
    // The page control works out the zoom from this area. The page control's own size is not
    // changed here; callers follow with resizePainter.
    FPgxPainter->SetZoomFitType(FFit, FScrollBox->viewport()->size());
    showZoomInBox();
}

void TPgxViewer::ZoomToTag(int tag)
{
    if (tag == -1 || tag == -2) {
        const TZoomFitType fit = tag == -1 ? zftFitWidth : zftFitHeight;
        if (FFit == fit)
            return;
        FFit = fit;
        applyFit();
    } else {
        // Being at the same percentage is not enough to stop: when a fit gave 75 and the user
        // picks 75%, the fit still has to end, or the next resize would change the zoom again.
        if (tag < 1 || (FFit == zftNone && FPgxPainter->Zoomfactor() == tag))
            return;
        FFit = zftNone;
        // The fit is ended in the page control before the percentage is set, so the number chosen
        // is what stays.
        FPgxPainter->SetZoomFitType(zftNone, {});
        FPgxPainter->SetZoomfactor(tag);
        FOutputZoomFactor = tag;
        showZoomInBox();
    }
    resizePainter();
    updateRulers();
    UpdateActions();
}

void TPgxViewer::SetZoomValue(int zoom)
{
    if (zoom < 1) {
        // A zoom of 0 (or no number at all) would show nothing: not taken.
        showZoomInBox();
        return;
    }
    // Nothing to redraw, but the box may hold the same number written differently, such as "75"
    // for " 75%", and gets its usual form back.
    if (zoom == FPgxPainter->Zoomfactor()) {
        showZoomInBox();
        return;
    }
    FPgxPainter->SetZoomfactor(zoom);
    // Read back because the page control limits the zoom to 1 to 1000: a typed 5000 is kept and
    // shown as 1000.
    FOutputZoomFactor = FPgxPainter->Zoomfactor();
    showZoomInBox();
    resizePainter();
    updateRulers();
    UpdateActions();
}

void TPgxViewer::takeZoomBox()
{
    const int index = FZoomCombo->currentIndex();
    const QString text = FZoomCombo->currentText();
    // The index alone does not tell what was meant, since typing leaves it on the old entry. With
    // "110" typed over "100%" the texts differ and 110 is parsed.
    if (index >= 0 && FZoomCombo->itemText(index) == text)
        SetZoomValue(FZoomCombo->itemData(index).toInt());
    else
        SetZoomValue(ParseZoomText(text));
}

void TPgxViewer::resizeEvent(QResizeEvent* event)
{
    TDockableForm::resizeEvent(event);
    // A fit follows the window's size, after the base class has handled the event; a fixed
    // percentage keeps the page as it is.
    if (FFit != zftNone) {
        applyFit();
        resizePainter();
    }
}

void TPgxViewer::showEvent(QShowEvent* event)
{
    TDockableForm::showEvent(event);
    // Comes with every showing of the window; FRan keeps a report that has run from running again.
    scheduleFirstRun();
}

void TPgxViewer::scheduleFirstRun()
{
    // The run is queued, so that the window can finish showing before a long report blocks it.
    // With this as the timer's context the call is dropped if the window is destroyed first.
    if (FReport && !FRan)
        QTimer::singleShot(0, this, [this] {
            // Tested again because the report may have gone, been run by a command, or the window
            // been hidden since the call was queued.
            if (FReport && !FRan && isVisible())
                ExecuteReport();
        });
}

bool TPgxViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box counts as entering the zoom. The event is not swallowed, here or for the
    // corner click; both go on to the base class.
    if (event->type() == QEvent::FocusOut && (watched == FZoomCombo || watched == FZoomCombo->lineEdit()))
        takeZoomBox();
    if (event->type() == QEvent::MouseButtonPress && watched == FCornerBox)
        ToggleRulerUnit();
    // The rulers are painted from here with the page's zoom and scroll offset, so their marks move
    // and grow with the page. Qt has already filled their white background when the paint event
    // arrives.
    if (event->type() == QEvent::Paint && (watched == FHorizontalRuler || watched == FVerticalRuler)) {
        auto* w = static_cast<QWidget*>(watched);
        QPainter p(w);
        if (w == FHorizontalRuler)
            PaintHorizontalRuler(FRulerUnit, p, w->width(), FPgxPainter->Zoomfactor(),
                                 FScrollBox->horizontalScrollBar()->value());
        else
            PaintVerticalRuler(FRulerUnit, p, w->height(), FPgxPainter->Zoomfactor(),
                               FScrollBox->verticalScrollBar()->value());
        // Tells Qt the event is dealt with, so the plain widget gets no paint event of its own.
        return true;
    }
    return TDockableForm::eventFilter(watched, event);
}

// ---- Rulers -----------------------------------------------------------------------------

void TPgxViewer::ToggleRulerUnit()
{
    // Switches for this window alone; the stored setting is not written.
    FRulerUnit = FRulerUnit == ovUnitCentimeter ? ovUnitInch : ovUnitCentimeter;
    updateRulers();
}

void TPgxViewer::updateRulers()
{
    FCornerBox->setText(UnitName(FRulerUnit));
    FHorizontalRuler->update();
    FVerticalRuler->update();
}

// ---- Commands ---------------------------------------------------------------------------

bool TPgxViewer::PrintReport()
{
    // Just the check and its messages are wanted. What gets printed are the pages on view; the
    // report is not run again.
    if (!ReportDocument())
        return false;
    TPgxView& view = FPgxPainter->PgxView();
    if (view.PageCount() == 0) {
        ShowError(QStringLiteral("REPORT_PRINT_NOPAGES"),
                  LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_PRINT_NOPAGES"),
                                QStringLiteral("The report has no pages to print.")));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The print job carries the report's name (the queue and its list show it).
    printer.setDocName(FReport->Description());
    // Presets the dialog from the page on view. The printing itself gets orientation 2 below, so
    // that every page goes out in the orientation it declares.
    printer.setPageOrientation(view.PageOrientation(ECurrentPage()) == 1 ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
    ov::PrintDialogRequest request;
    request.printer = &printer;
    request.minPage = 1;
    request.maxPage = view.PageCount();
    request.fromPage = 1;
    request.toPage = view.PageCount();
    request.background = FState.ColorMapColor();
    // A cancelled dialog gives false without a message.
    if (!ov::Prompts().choosePrinter(request))
        return false;
    // The first page is bounded before the last, which may not lie before it: of 5 pages, 4 to 2
    // becomes 4 to 4, and 0 to 9 becomes 1 to 5. The page count is at least 1 here, as std::clamp
    // needs its lower bound not above the upper.
    const int from = std::clamp(request.fromPage, 1, view.PageCount());
    const int to = std::clamp(request.toPage, from, view.PageCount());
    QString error;
    if (!PrintPgxPages(view, printer, from, to, 2, &error)) {
        ShowError(QStringLiteral("REPORT_PRINT_FAILED"), error);
        return false;
    }
    return true;
}

// Asks for the file first and runs the report for the PDF afterwards, so cancelling costs no run.
bool TPgxViewer::SaveAsPdf()
{
    TOV_Document* document = ReportDocument();
    if (!document)
        return false;
    TGenericDataSet* sys = FState.SystemData();
    ov::FileChooserRequest request;
    request.mode = ov::FileChooserRequest::Mode::Save;
    request.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("PDF_FILES"),
                                   QStringLiteral("PDF File (pdf) (*.pdf)"));
    request.defaultSuffix = QStringLiteral("pdf");
    // Starts in the folder of the last PDF, or in the documents folder when none is stored or
    // there are no system data.
    request.folder = sys ? sys->GetField(QStringLiteral("PDF_DATADIR"), ov::DocumentsFolder()) : ov::DocumentsFolder();
    request.fileName = FileNameOf(FReport->Description()) + QStringLiteral(".pdf");
    const auto chosen = ov::Prompts().chooseFiles(request);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString file = chosen->first();
    // Stored before writing, so the folder is remembered even when the PDF fails.
    if (sys)
        sys->SetField(QStringLiteral("PDF_DATADIR"), QFileInfo(file).absolutePath());
    return WritePdf(*document, file);
}

// Shared by saving and mailing, so both report errors in the same way.
bool TPgxViewer::WritePdf(TOV_Document& document, const QString& file)
{
    QString error;
    const bool written = RunRoad(document, [&] { return document.OutputToPDF(file, &error); });
    // When the run raised an error RunRoad has already shown it and the text here may be empty;
    // the test avoids a second, blank message.
    if (!written && !error.isEmpty())
        ShowError(QStringLiteral("REPORT_PDF_FAILED"), error);
    return written;
}

bool TPgxViewer::SendAsPdf()
{
    // Without a report there is nothing to attach: no mail goes out empty.
    TOV_Document* document = ReportDocument();
    if (!document)
        return false;
    // The PDF goes into a private folder of its own under the report's
    // name; it stays until the program ends, whatever becomes of the
    // window, for the mail client to read when the mail goes out.
    const QString folder = TMailSender::NewAttachmentFolder();
    if (folder.isEmpty()) {
        ShowError(QStringLiteral("MAIL_SEND_FAILED"),
                  LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("MAIL_SEND_FAILED"),
                                   QStringLiteral("The mail could not be handed to the mail program.\\n%s"),
                                   {QStringLiteral("No private folder for the attachments.")}));
        return false;
    }
    // Serves both as the file's name in the folder and as the name given with the attachment.
    const QString name = FileNameOf(FReport->Description()) + QStringLiteral(".pdf");
    const QString file = QDir(folder).filePath(name);
    // The file has to be complete before the mail program gets its path; on failure WritePdf has
    // told the user and no mail is started.
    if (!WritePdf(*document, file))
        return false;
    const std::vector<TMailAttachment> attachments{{file, name}};
    QString error;
    // Send reports success as 1; any other result is treated as a failure and its error text
    // shown.
    if (TMailSender().Send(QString(), QString(), QString(), QString(), attachments, &error) != 1) {
        ShowError(QStringLiteral("MAIL_SEND_FAILED"), error);
        return false;
    }
    return true;
}

bool TPgxViewer::ConfigureReport()
{
    // The checks run from left to right, so the settings dialog is opened with a report at hand
    // and a service to open it. A false from it ends the command quietly, with the old pages still
    // on view.
    if (!FReport || !FServices.configureReport || !FServices.configureReport(FReport.get()))
        return false;
    // The description shown in the title may be among the settings just changed.
    UpdateCaption();
    FDocument.reset(); // the settings may name another template
    return ExecuteReport();
}
