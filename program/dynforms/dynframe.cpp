/*
 * Builds a data-entry form from a named definition and keeps its fields, pages and actions in step
 * with a data set. LoadForm2 creates the definition and BuildForm runs it; the OVForms handlers
 * turn its elements into pages, fields and layout items, which InstantiateForm then positions with
 * the flow layout. Editing works on localdata, a private copy that SetDataSet fills from the bound
 * data set and the apply action writes back. FInUpdate marks values pushed by the form itself, so
 * that FieldChanged ignores them. FCurrentPage and FCurrentField carry the position in the
 * definition between elements, which makes element order significant.
 */
#include "dynforms/dynframe.h"

#include "dynforms/fieldkinds.h"
#include "dynforms/gridfields.h"

#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"

#include "platform/colour.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Anything other than "true" in any case or a plain "1" counts as false, so "yes" and an absent
// attribute both give false.
bool boolText(const QString& t) { return sameText(t.trimmed(), QStringLiteral("true")) || t.trimmed() == u'1'; }

// The whole trimmed text must be a decimal integer: " 12 " gives 12, while "12px" and an empty
// text give def.
int intOr(const QString& t, int def)
{
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? v : def;
}

// Without a program state the page still gets a fixed light colour, so callers may pass null.
QColor defaultPageColor(const TProgramState* state)
{
    if (state)
        return ov::ColorToQColor(state->ColorMapColor());
    return QColor(0xE2, 0xE2, 0xF0);
}

// The rgb value is written as 0xRRGGBB with no alpha part; QColor's QRgb constructor ignores
// alpha, so the colours come out opaque.
struct NamedColor {
    const char* name;
    QRgb rgb;
};

constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x800000},  {"clGreen", 0x008000},  {"clOlive", 0x808000},
    {"clNavy", 0x000080},       {"clPurple", 0x800080},  {"clTeal", 0x008080},   {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0xFF0000},     {"clLime", 0x00FF00},   {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},   {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0},  {"clMedGray", 0xA0A0A4},
    {"clBtnFace", 0xF0F0F0},    {"clWindow", 0xFFFFFF},  {"clInfoBk", 0xFFFFE1},
};

} // namespace

// Looks the set up in the "Value Sets" section of the configuration. With no configuration, or no
// such entry, the result is empty, and AddOptions then has nothing to add.
QString FormValueSetText(const QString& set)
{
    TUTF8ConfigFile* config = ConfigFile();
    return config ? config->ReadString(QStringLiteral("Value Sets"), set, QString()) : QString();
}

// Tries a colour name first, then "#RRGGBB", then a number in "$" hex, "0x" hex or decimal form.
// An empty result means the text was blank or not understood; AddPage reports that as a build
// error, while AddPanel just keeps the default colour.
std::optional<QColor> FormColorFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const NamedColor& c : kNamedColors)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor(c.rgb);
    bool ok = false;
    // Exactly six digits are expected after the hash. "#FF0000" is read directly as red, green and
    // blue, whereas "#F00" misses this branch, reaches the decimal parse below and is rejected
    // there.
    if (t.startsWith(u'#') && t.size() == 7) {
        const uint v = t.mid(1).toUInt(&ok, 16);
        if (ok)
            return QColor(QRgb(v));
        return std::nullopt;
    }
    qint64 v = 0;
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Values outside 24 bits are refused: "$FFFFFF" is the largest accepted, and "$1000000" and
    // "-1" yield no colour. A lone "$" fails earlier, because converting an empty text leaves ok
    // false.
    if (!ok || v < 0 || v > 0xFFFFFF)
        return std::nullopt;
    // Numeric colours go through ColorToQColor as a TColor, unlike the hash form above, which is
    // taken as a QRgb. The two notations are therefore handled by separate conversions.
    return ov::ColorToQColor(static_cast<ov::TColor>(v));
}

// ---- Page -------------------------------------------------------------------------

TFormPage::TFormPage(TdynamicFrame* form, const QString& id) : QWidget(nullptr), FFrameName(id), FForm(form)
{
    FColor = defaultPageColor(form ? form->State() : nullptr);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FColor);
    setPalette(pal);
    setAutoFillBackground(true);
}

TFormPage::~TFormPage()
{
    // FFields holds every field of the page, also the grid columns, which
    // have no layout item of their own.
    for (TFormField* f : FFields)
        delete f;
}

// Takes ownership: the pointer goes into a list of unique_ptr, so the caller must not delete the
// item afterwards.
void TFormPage::AddItem(TLayoutItem* item) { FObjects.emplace_back(item); }

// Creates a field and its layout item and returns the field, or null when none was made. The frame
// stores the result as its current field, so after a null the option elements that follow are
// ignored rather than attached to the preceding field.
TFormField* TFormPage::AddField(const QString& id, const QStringList& attrs)
{
    const QString descAttr = AttrValue(attrs, QStringLiteral("@description"));
    const QString desc = FormDescriptionText(FForm->FrameName(), descAttr);
    // A description that was given but resolves to empty text suppresses the field. With no
    // description attribute at all, the field is still created and simply has an empty
    // description.
    if (!descAttr.isEmpty() && desc.isEmpty())
        return nullptr;
    const TFormFieldType type = ParseFieldType(AttrValue(attrs, QStringLiteral("@type")));
    TFormField* f = CreateFormField(this, id, type, AttrInt(attrs, QStringLiteral("@width"), 0),
                                    AttrInt(attrs, QStringLiteral("@label-width"), 0), desc, attrs);
    if (!f)
        return nullptr;
    FFields.push_back(f);
    // The item holds a plain pointer for positioning; the field itself is deleted through FFields
    // in the destructor.
    auto* item = new TLayoutItem(TLayoutItem::Field);
    item->field = f;
    AddItem(item);
    return f;
}

namespace {

// The flow layout of a page's or the frame's item list.
struct FlowLayout {
    // Order is left, top, right, bottom. This is a working copy, since table cells move the left
    // margin during the run.
    int margins[4];
    QPoint pos;
    // The starting height of 10 gives an empty line some depth: a break on it moves down by 10
    // plus breakExtra.
    int lineHeight = 10;
    QSize cell;
    int maxX = 0;
    int maxY = 0;
    int breakExtra = 3;
    // Selects the variant used for items lying directly on the frame: a cell returns to the top
    // margin, and the end of a row leaves the left margin where the cells put it.
    bool frameRules = false;
    int rowMargin = 0;

    // Advances the pen past an item of the given size on the current line. It widens the line, the
    // current cell and the overall extent, but leaves y alone; moving down is the job of breaks,
    // rows, spaces and positions.
    void grow(int w, int h)
    {
        pos.rx() += w;
        lineHeight = std::max(lineHeight, h);
        cell.setWidth(std::max(cell.width(), pos.x() - margins[0]));
        cell.setHeight(std::max(cell.height(), pos.y() - margins[1]));
        maxX = std::max(maxX, pos.x());
    }

    // Walks the items in definition order and assigns their positions, so each result depends on
    // what came before. Fields are also instantiated here, which means a list should be run once
    // per build.
    void run(std::vector<std::unique_ptr<TLayoutItem>>& items)
    {
        pos = QPoint(margins[0], margins[1]);
        for (auto& up : items) {
            TLayoutItem& it = *up;
            switch (it.kind) {
            case TLayoutItem::Text:
                if (it.isLineBreak()) {
                    // The next line starts below the tallest item of this one. With y at 50, a
                    // tallest item of 20 and a breakExtra of 3, the pen goes to 73 and back to the
                    // left margin.
                    pos = QPoint(margins[0], pos.y() + lineHeight + breakExtra);
                    lineHeight = 10;
                } else {
                    it.pos = pos;
                    const QFontMetrics fm(it.font);
                    const int h = fm.height();
                    grow(fm.horizontalAdvance(it.text), h);
                    maxY = std::max(maxY, it.pos.y() + h);
                }
                break;
            // A bevel uses up just 4 pixels of height, so the items that follow flow inside the
            // frame that paintEvent draws around them, not beneath it.
            case TLayoutItem::Bevel:
                it.pos = pos;
                pos.ry() += 4;
                break;
            case TLayoutItem::Image:
                it.pos = pos;
                grow(it.image.width(), it.image.height());
                break;
            case TLayoutItem::Field: {
                // The field is told its position before its controls are created, and its size is
                // asked for afterwards. The size then advances the pen like that of a text.
                it.field->SetPos(pos);
                it.field->Instantiate();
                const QSize s = it.field->CalcSize();
                // The top is remembered so that maxY covers the bottom of the field, not just the
                // line it starts on.
                const int y = pos.y();
                grow(s.width(), s.height());
                maxY = std::max(maxY, y + s.height());
                break;
            }
            case TLayoutItem::Space: pos += QPoint(it.width, it.height); break;
            case TLayoutItem::Position:
                // A coordinate of -1 means "leave as it is", the value that the POSITION handler
                // supplies for a missing attribute. A POSITION with just x therefore changes the
                // column and stays on the current line.
                if (it.pos.x() != -1)
                    pos.setX(it.pos.x());
                if (it.pos.y() != -1)
                    pos.setY(it.pos.y());
                break;
            case TLayoutItem::Command:
                if (it.cmd == QStringLiteral("tr_start")) {
                    // Saved because the cells of the row push margins[0] to the right; tr_end
                    // takes it back from here under the page rules.
                    rowMargin = margins[0];
                    pos = QPoint(margins[0], pos.y() + lineHeight);
                    cell = QSize();
                } else if (it.cmd == QStringLiteral("td_start")) {
                    // The new cell's left margin moves past the width of the cell before it, so
                    // line breaks inside the cell return to its own edge. With a left margin of 8
                    // and one item 100 wide in the first cell, the second cell's margin becomes
                    // 108.
                    margins[0] += cell.width();
                    if (frameRules)
                        pos.setY(margins[1]);
                    cell = QSize();
                } else if (it.cmd == QStringLiteral("td_end")) {
                    lineHeight = 0;
                } else if (it.cmd == QStringLiteral("tr_end")) {
                    cell = QSize();
                    if (!frameRules) {
                        // The row's cells moved the left margin; the next
                        // row starts where this one did.
                        margins[0] = rowMargin;
                        pos = QPoint(margins[0], pos.y() + lineHeight);
                    }
                }
                break;
            }
            // Items that merely move the pen, such as spaces and positions, extend the page as
            // well, so a trailing space can be used to enlarge it.
            maxX = std::max(maxX, pos.x());
            maxY = std::max(maxY, pos.y());
        }
    }
};

} // namespace

// Lays the page out and fixes FPageSize, which FitSize, ApplyAnchors and the page stretcher later
// use as the base size. Enabled and visible states are worked out last, when the fields of the
// page have been instantiated.
void TFormPage::InstantiatePage()
{
    FlowLayout flow;
    std::copy(std::begin(FMargins), std::end(FMargins), flow.margins);
    // The extent starts at the size of the background image, so the page is no smaller than its
    // picture even if it holds few items. A page without an image starts at 0 by 0.
    flow.maxX = FBackgroundImage.width();
    flow.maxY = FBackgroundImage.height();
    flow.run(FObjects);
    FPageSize = QSize(flow.maxX + flow.margins[0] + FMargins[2], flow.maxY + FMargins[1] + FMargins[3]);
    // The left margin of the sum is the one at the end; rows put it back.
    FPageSize.setWidth(flow.maxX + FMargins[2]);
    // maxX is measured from the page edge and so already contains the left margin. A field 200
    // wide at a left margin of 8 gives 208, and a right margin of 8 makes the page 216 wide.
    resize(FPageSize);
    setMinimumSize(FPageSize);
    for (TFormField* f : FFields) {
        f->UpdateEnabledState();
        f->UpdateVisibility();
    }
}

// Pushes the local value of one id into the matching fields and runs their dependencies. Ids are
// compared without regard to case here, while GetField and SetFormFieldProperties need an exact
// match.
void TFormPage::UpdateField(const QString& fid, bool)
{
    TGenericDataSet* local = FForm->LocalFormData();
    for (TFormField* f : FFields) {
        if (sameText(f->Id(), fid)) {
            f->SetData(local->GetField(fid));
            // Multi-check fields are refreshed on a change of any other id, not just of ids they
            // are known to use.
            f->UpdateDependencies();
        } else if (f->Type() == fftMultiCheck) {
            f->SetData(QString());
        } else if (f->Id().contains(u',') && ReadCommaList(f->Id()).contains(fid, Qt::CaseInsensitive)) {
            // A list view stands for every key of its id.
            f->SetData(QString());
        }
    }
}

// Affects combo fields alone; a field of another type with the same id is passed over.
void TFormPage::UpdateFieldOptions(const QString& fid)
{
    for (TFormField* f : FFields)
        if (sameText(f->Id(), fid))
            if (auto* combo = dynamic_cast<TFormField_Combo*>(f))
                combo->LoadOptions();
}

// Returns the first match in creation order, so with duplicate ids the later fields cannot be
// reached this way. Grid columns are found too, since they are kept in the same list.
TFormField* TFormPage::GetField(const QString& fid) const
{
    for (TFormField* f : FFields)
        if (f->Id() == fid)
            return f;
    return nullptr;
}

// Gives the focus to the first field that accepts it, in creation order. False tells the frame to
// try its next page.
bool TFormPage::Activate()
{
    for (TFormField* f : FFields)
        if (f->SetFocus())
            return true;
    return false;
}

void TFormPage::EnablePage(bool enable)
{
    FEnabled = enable;
    for (TFormField* f : FFields)
        f->UpdateControlState();
}

namespace {

// A page anchored on two opposite sides fills its sheet in that direction
// (never below its laid-out size); its anchored fields then follow.
class PageStretcher : public QObject {
public:
    // The page is the QObject parent, so the stretcher goes away with it. The closing fit()
    // applies the present viewport size at once instead of waiting for the first resize event.
    PageStretcher(TFormPage* page, QWidget* viewport) : QObject(page), page_(page), viewport_(viewport)
    {
        setObjectName(QStringLiteral("PageStretcher"));
        viewport->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == viewport_ && event->type() == QEvent::Resize)
            fit();
        // Returning false lets the viewport handle the event as usual; the filter only observes
        // it.
        return false;
    }

private:
    // Stretches just in the directions where both opposite anchors are set. A page laid out 400
    // wide becomes 600 in a viewport of 600, but stays 400 in one of 300, where the scroll area
    // takes over.
    void fit()
    {
        const bool wide = (page_->FAnchors & (akLeft | akRight)) == (akLeft | akRight);
        const bool high = (page_->FAnchors & (akTop | akBottom)) == (akTop | akBottom);
        page_->resize(wide ? std::max(page_->FPageSize.width(), viewport_->width()) : page_->width(),
                      high ? std::max(page_->FPageSize.height(), viewport_->height()) : page_->height());
    }
    TFormPage* page_;
    QWidget* viewport_;
};

} // namespace

// Can be called repeatedly: it goes back to the laid-out size before anchoring the fields again.
// It recognises a tab page by the scroll area two levels up, the nesting that
// QScrollArea::setWidget creates with its viewport.
void TFormPage::ApplyAnchors()
{
    // The fields take the page's present size as their starting point.
    if (auto* scroll = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        // An earlier stretcher must go first, or two event filters would resize the same page.
        delete findChild<QObject*>(QStringLiteral("PageStretcher"), Qt::FindDirectChildrenOnly);
        resize(FPageSize);
        for (TFormField* f : FFields)
            f->ApplyAnchors();
        // Created after the fields were anchored, because its constructor may resize the page at
        // once; the fields need the unstretched size as their reference.
        if ((FAnchors & (akLeft | akRight)) == (akLeft | akRight) ||
            (FAnchors & (akTop | akBottom)) == (akTop | akBottom))
            new PageStretcher(this, scroll->viewport());
        return;
    }
    for (TFormField* f : FFields)
        f->ApplyAnchors();
}

void TFormPage::SetFormFieldProperties(const QString& fid, const QStringList& attrs)
{
    for (TFormField* f : FFields)
        if (f->Id() == fid)
            f->SetFieldProperties(attrs);
}

// Conditions exist when the tab attributes held something to evaluate instead of a fixed setting.
// The results go through the frame, which applies them by page id, so pages sharing an id change
// together.
void TFormPage::UpdateTabConditions()
{
    if (FEnableConditions)
        FForm->EnableTab(FFrameName, FEnableConditions->Evaluate(FForm));
    if (FVisibleConditions)
        FForm->ShowTab(FFrameName, FVisibleConditions->Evaluate(FForm));
}

// Draws the background, texts, images and bevels; fields are not drawn here. Items are painted in
// definition order, so a later item covers an earlier one where they overlap.
void TFormPage::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    if (!FBackgroundImage.isNull())
        p.drawImage(0, 0, FBackgroundImage);
    for (auto& up : FObjects) {
        const TLayoutItem& it = *up;
        if (it.kind == TLayoutItem::Text && !it.isLineBreak()) {
            p.setFont(it.font);
            p.setPen(palette().color(QPalette::WindowText));
            const QFontMetrics fm(it.font);
            // drawText expects the baseline, whereas the layout stored the top of the line, hence
            // the added ascent.
            p.drawText(it.pos.x(), it.pos.y() + fm.ascent(), it.text);
        } else if (it.kind == TLayoutItem::Image) {
            p.drawImage(it.pos, it.image);
        } else if (it.kind == TLayoutItem::Bevel) {
            // The frame is shifted to surround the content and to let the caption sit across its
            // top edge. A bevel at (20, 30) of 200 by 80 is drawn from (15, 37), with its caption
            // starting at (20, 30).
            const QRect r(it.pos.x() - 5, it.pos.y() + 7, it.width, it.height);
            p.setPen(FColor.darker(140));
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen makes drawRect cover one pixel more than the given width and height,
            // so the rectangle is shrunk to stay within r. The lighter one lies directly inside
            // it, which gives an etched look.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(FColor.lighter(130));
            p.drawRect(r.adjusted(1, 1, -2, -2));
            if (!it.caption.isEmpty()) {
                p.setFont(FCurrentFont);
                const QFontMetrics fm(FCurrentFont);
                const QRect box(it.pos.x() - 1, it.pos.y(), fm.horizontalAdvance(it.caption) + 2, fm.height());
                // Filling with the page colour interrupts the border behind the caption. It has to
                // happen after the rectangles and before the text.
                p.fillRect(box, FColor);
                p.setPen(QColor(0, 0, 128));
                p.drawText(it.pos.x(), it.pos.y() + fm.ascent(), it.caption);
            }
        }
    }
}

// ---- Frame --------------------------------------------------------------------------

TdynamicFrame::TdynamicFrame(TProgramState* state, QWidget* parent)
    : QWidget(parent), FState(state), localdata(std::make_unique<TGenericDataSet>())
{
    // FBaseFont is what the end of a heading returns to, while FCurrentFont follows the FONT and
    // heading elements and is copied into each text item.
    FBaseFont = font();
    FBaseFont.setPixelSize(12);
    setFont(FBaseFont);
    FCurrentFont = FBaseFont;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, defaultPageColor(state));
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::TabFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setDocumentMode(true);
    // Stays hidden until AddPage adds a first tab, so a form without pages shows no empty tab
    // control.
    PageControl1->hide();
    layout->addWidget(PageControl1, 1);

    auto makeAction = [this](const char* caption, const char* name) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        // The caption key doubles as the fallback text, so an action has a caption even where no
        // translation is found.
        a->setText(LocalizedText(QStringLiteral("BUTTON_CAPTIONS"), QLatin1String(caption), QLatin1String(caption)));
        return a;
    };
    FApplyData = makeAction("APPLYBUTTON", "ApplyData");
    FRevertData = makeAction("CANCELBUTTON", "RevertData");
    FApplyDataDisableInput = makeAction("APPLYBUTTON", "ApplyDataDisableInput");
    FRevertDataDisableInput = makeAction("CANCELBUTTON", "RevertDataDisableInput");
    FClearData = makeAction("ClearData", "ClearData");
    connect(FApplyData, &QAction::triggered, this, [this] { applyDataExecute(); });
    connect(FRevertData, &QAction::triggered, this, [this] { revertDataExecute(); });
    // Input is disabled after the data has been applied, and also when no data set is bound and
    // nothing could be written.
    connect(FApplyDataDisableInput, &QAction::triggered, this, [this] {
        applyDataExecute();
        SetFormEnabled(false);
    });
    connect(FRevertDataDisableInput, &QAction::triggered, this, [this] {
        // Unlike revertDataExecute, this calls OnRevertData just when a data set is bound, and
        // after the form has been disabled, so the handler already sees the locked state.
        const bool ok = FCurrentDataSet != nullptr;
        SetDataSet(FCurrentDataSet.get());
        SetFormEnabled(false);
        if (ok && OnRevertData)
            OnRevertData(this);
    });
    connect(FClearData, &QAction::triggered, this, [this] {
        // Clearing discards everything entered, so it needs an explicit OK; any other answer
        // leaves the fields as they are.
        if (ShowKeyedMessage(QStringLiteral("CONFIRM_FORM_CLEAR"), {}, ov::MessageKind::Confirmation,
                             ov::mbOK | ov::mbCancel, 2) == ov::mrOk)
            ClearFields();
    });
    // Needs all five actions to exist, so it comes last.
    UpdateActions();
}

TdynamicFrame::~TdynamicFrame() { clear(); }

// Must be called after a change to FModified, FEnabled or the content of localdata, because the
// actions do not follow those by themselves. The cancel action that locks input depends on
// FEnabled rather than FModified, so an unchanged form can be locked again too.
void TdynamicFrame::UpdateActions()
{
    FApplyData->setEnabled(FModified);
    FRevertData->setEnabled(FModified);
    FApplyDataDisableInput->setEnabled(FModified);
    FRevertDataDisableInput->setEnabled(FEnabled);
    FClearData->setEnabled(!localdata->IsEmpty());
}

void TdynamicFrame::applyDataExecute()
{
    // Applying needs a bound data set; without one there is nowhere to write.
    if (!FCurrentDataSet)
        return;
    // The local copy is written and the flag reset before OnApplyData runs, so a handler that
    // reads the bound data set finds the new values.
    FCurrentDataSet->Assign(localdata.get());
    FModified = false;
    UpdateActions();
    if (OnApplyData)
        OnApplyData(this);
}

// Reverting is a reload: SetDataSet replaces the local copy with the bound values and refreshes
// the fields. With no data set bound, the form ends up empty.
void TdynamicFrame::revertDataExecute()
{
    SetDataSet(FCurrentDataSet.get());
    if (OnRevertData)
        OnRevertData(this);
}

// Returns the frame to the state before a build, for BuildForm and the destructor. The update maps
// are emptied before the pages and fields are deleted, and the current pointers are reset so that
// no later element reaches a deleted object.
void TdynamicFrame::clear()
{
    FUpdateMap.Clear();
    FPageUpdateMap.Clear();
    for (auto it = FPages.rbegin(); it != FPages.rend(); ++it)
        delete *it;
    FPages.clear();
    delete FBottomPanel;
    FBottomPanel = nullptr;
    // The layout items point at the frame's fields, so they are dropped before the fields
    // themselves.
    FObjects.clear();
    for (TFormField* f : FFields)
        delete f;
    FFields.clear();
    while (PageControl1->count() > 0) {
        QWidget* sheet = PageControl1->widget(PageControl1->count() - 1);
        // removeTab detaches the sheet without deleting it. The scroll areas that AddPage created
        // are therefore deleted here; their pages are already gone.
        PageControl1->removeTab(PageControl1->count() - 1);
        delete sheet;
    }
    PageControl1->hide();
    FCurrentField = nullptr;
    FCurrentPage = nullptr;
}

// Creates the definition object without building anything; BuildForm does that. The form id also
// becomes FFrameName, under which field descriptions are looked up.
void TdynamicFrame::LoadForm2(const QString& formid)
{
    FXmlForm = std::make_unique<TOV_Form>(formid);
    FFrameName = formid;
}

// Discards the existing form, runs the definition with this frame as its target and lays out the
// result. Without a loaded definition it leaves an empty form. Errors noted while elements are
// handled come before those of the reader in FBuildErrors.
void TdynamicFrame::BuildForm()
{
    clear();
    FBuildErrors.clear();
    FCurrentPage = nullptr;
    FBuildEnded = false;
    if (FXmlForm) {
        FXmlForm->FErrors.clear();
        FXmlForm->Execute(this, FState);
        FBuildErrors += FXmlForm->Errors();
        // A definition beyond the reader's bounds, or one whose loops would
        // not end: the user learns why the form is empty or incomplete.
        if (!FXmlForm->Refusal().isEmpty())
            ShowMessageDialog(FXmlForm->Refusal(), QCoreApplication::applicationName(), ov::MessageKind::Error, 0, 2,
                              ov::mbOK);
        FBuildEnded = !FXmlForm->MissingTemplate().isEmpty();
    }
    InstantiateForm();
    // A missing template ended the form's program: the form is not whole.
    if (FBuildEnded)
        ShowErrorMessage(QStringLiteral("FORM_TEMPLATE_MISSING"), {FXmlForm->MissingTemplate()});
}

// ---- Form events --------------------------------------------------------------------

void TdynamicFrame::OVFormsStartElement(const QString& name, const QStringList& a)
{
    auto attr = [&](const char* n) { return AttrValue(a, QLatin1String(n)); };
    auto addLayout = [&](TLayoutItem* item) { addItem(item); };

    if (sameText(name, QStringLiteral("form-title"))) {
        FFormTitle = ListValue(a, QStringLiteral("title"));
        // Only a window of the frame's own (a dialog) takes the title: a
        // frame on a page of the main window leaves its caption alone.
        if (QWidget* w = parentWidget(); w && w->isWindow())
            w->setWindowTitle(FFormTitle);
    } else if (sameText(name, QStringLiteral("form"))) {
        FFormCaption = attr("@caption");
        const QString style = attr("@tab-style");
        if (style == QStringLiteral("flat-buttons") || style == QStringLiteral("buttons"))
            PageControl1->setDocumentMode(true);
        else if (style == QStringLiteral("pages"))
            PageControl1->setDocumentMode(false);
        const char* margins[] = {"@left-margin", "@top-margin", "@right-margin", "@bottom-margin"};
        for (int i = 0; i < 4; ++i)
            if (AttrValue(a, QLatin1String(margins[i])).size() > 0)
                FCurrentMargins[i] = intOr(attr(margins[i]), 0);
        FPopupPos = QPoint(intOr(attr("@left"), 0), intOr(attr("@top"), 0));
        FMinWidth = intOr(attr("@min-width"), 0);
        FMinHeight = intOr(attr("@min-height"), 0);
        FUseDisabledTextColor = boolText(attr("@use-disabled-textcolor"));
    } else if (sameText(name, QStringLiteral("PAGE"))) {
        AddPage(a);
    } else if (sameText(name, QStringLiteral("bottom-panel"))) {
        AddPanel(a);
    } else if (sameText(name, QStringLiteral("field"))) {
        AddField(a);
    } else if (sameText(name, QStringLiteral("column"))) {
        AddGridColumn(a);
    } else if (sameText(name, QStringLiteral("option"))) {
        // There is no current field after one that was suppressed; its options are then dropped.
        if (FCurrentField)
            FCurrentField->AddOption(attr("@choice"), attr("@display"));
    } else if (sameText(name, QStringLiteral("options"))) {
        if (FCurrentField)
            AddOptions(a);
    } else if (sameText(name, QStringLiteral("label"))) {
        auto* item = new TLayoutItem(TLayoutItem::Text);
        item->text = attr("@desc");
        item->font = FCurrentFont;
        // A blank label would add nothing visible, so its item is deleted instead of being handed
        // over.
        if (!item->text.trimmed().isEmpty())
            addLayout(item);
        else
            delete item;
    } else if (sameText(name, QStringLiteral("FONT"))) {
        if (!attr("@fontname").isEmpty())
            FCurrentFont.setFamily(attr("@fontname"));
        bool ok = false;
        const int size = attr("@fontsize").toInt(&ok);
        // Zero, negative and non-numeric sizes leave the current size unchanged.
        if (ok && size > 0)
            FCurrentFont.setPointSize(size);
    } else if (sameText(name, QStringLiteral("h1")) || sameText(name, QStringLiteral("h2")) ||
               sameText(name, QStringLiteral("h3")) || sameText(name, QStringLiteral("h4"))) {
        FCurrentFont.setBold(true);
        const int sizes[] = {24, 18, 12};
        const int level = name.at(1).digitValue();
        // "h2" gives level 2 and so sizes[1], which is 18 points. "h4" has no entry in the table
        // and is merely bold at the current size.
        if (level >= 1 && level <= 3)
            FCurrentFont.setPointSize(sizes[level - 1]);
    } else if (sameText(name, QStringLiteral("image"))) {
        auto* item = new TLayoutItem(TLayoutItem::Image);
        const QString path = DataFolderPath(attr("@name"), QStringLiteral("images"));
        item->image.load(path);
        addLayout(item);
    } else if (sameText(name, QStringLiteral("bevel"))) {
        auto* item = new TLayoutItem(TLayoutItem::Bevel);
        item->caption = attr("@caption");
        item->width = intOr(attr("@width"), 0);
        item->height = intOr(attr("@height"), 0);
        addLayout(item);
    } else if (sameText(name, QStringLiteral("HORZ_SPACE")) || sameText(name, QStringLiteral("VERT_SPACE"))) {
        auto* item = new TLayoutItem(TLayoutItem::Space);
        const int amount = intOr(attr("@amount"), 0);
        if (sameText(name, QStringLiteral("HORZ_SPACE")))
            item->width = amount;
        else
            item->height = amount;
        addLayout(item);
    } else if (sameText(name, QStringLiteral("POSITION"))) {
        auto* item = new TLayoutItem(TLayoutItem::Position);
        item->pos = QPoint(intOr(attr("@x"), -1), intOr(attr("@y"), -1));
        addLayout(item);
    } else if (sameText(name, QStringLiteral("tr")) || sameText(name, QStringLiteral("td"))) {
        auto* item = new TLayoutItem(TLayoutItem::Command);
        // Lower-cased because the flow layout compares commands exactly: "TD" has to arrive there
        // as "td_start".
        item->cmd = name.toLower() + QStringLiteral("_start");
        addLayout(item);
    }
}

void TdynamicFrame::OVFormsCharData(const QString& text)
{
    // White space between elements, such as the indentation of the definition, would otherwise
    // become text items and shift the layout.
    if (!text.trimmed().isEmpty())
        AddText(text);
}

void TdynamicFrame::OVFormsEndElement(const QString& name)
{
    if (name.size() == 2 && (name.at(0) == u'h' || name.at(0) == u'H') && name.at(1) >= u'1' && name.at(1) <= u'4') {
        // The break closes the heading line. Afterwards the font goes back to the base font, not
        // to the one before the heading, so an earlier FONT setting ends here as well.
        AddText(QStringLiteral("\n"));
        FCurrentFont = FBaseFont;
    } else if (sameText(name, QStringLiteral("br"))) {
        AddText(QStringLiteral("\n"));
    } else if (sameText(name, QStringLiteral("tr")) || sameText(name, QStringLiteral("td"))) {
        auto* item = new TLayoutItem(TLayoutItem::Command);
        item->cmd = name.toLower() + QStringLiteral("_end");
        addItem(item);
    } else if (sameText(name, QStringLiteral("bottom-panel"))) {
        // What follows the panel is placed on the frame until another page begins. A page has no
        // such closing step and stays current until the next page or panel.
        FCurrentPage = nullptr;
    }
}

// Hands ownership of the item to the page or to the frame's own list; both store it in a
// unique_ptr.
void TdynamicFrame::addItem(TLayoutItem* item)
{
    if (FCurrentPage)
        FCurrentPage->AddItem(item);
    else
        FObjects.emplace_back(item);
}

void TdynamicFrame::AddText(const QString& text)
{
    // The single newline is let through because it is how headings and br elements request a line
    // break.
    if (text.trimmed().isEmpty() && text != QStringLiteral("\n"))
        return;
    auto* item = new TLayoutItem(TLayoutItem::Text);
    item->text = text;
    item->font = FCurrentFont;
    addItem(item);
}

// Creates a page inside a scroll area and adds it as a tab. Page and tab are appended together, so
// position i in FPages is tab i; ShowPage, EnableTab and applyTabVisibility rely on this.
void TdynamicFrame::AddPage(const QStringList& a)
{
    auto* page = new TFormPage(this, AttrValue(a, QStringLiteral("@id")));
    std::copy(std::begin(FCurrentMargins), std::end(FCurrentMargins), page->FMargins);
    const QString bkg = AttrValue(a, QStringLiteral("@bkgcolor"));
    if (!bkg.isEmpty()) {
        if (auto c = FormColorFromText(bkg)) {
            page->FColor = *c;
            QPalette pal = page->palette();
            pal.setColor(QPalette::Window, *c);
            page->setPalette(pal);
        } else {
            FBuildErrors.append(QStringLiteral("page %1: unknown colour %2").arg(page->Id(), bkg));
        }
    }
    const QString bkgimage = AttrValue(a, QStringLiteral("@bkgimage"));
    if (!bkgimage.isEmpty())
        page->FBackgroundImage.load(DataFolderPath(bkgimage, QStringLiteral("images")));
    const QString anchors = AttrValue(a, QStringLiteral("@anchors"));
    if (!anchors.isEmpty())
        page->FAnchors = ParseSideFlags(anchors, akLeft | akTop);
    page->FDescription = AttrValue(a, QStringLiteral("@description"));
    if (!AttrValue(a, QStringLiteral("@min-width")).isEmpty())
        page->FMinWidth = AttrInt(a, QStringLiteral("@min-width"), 0);
    if (!AttrValue(a, QStringLiteral("@min-height")).isEmpty())
        page->FMinHeight = AttrInt(a, QStringLiteral("@min-height"), 0);
    page->FCurrentFont = FCurrentFont;
    FPages.push_back(page);
    FCurrentPage = page;

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    // The scroll area must not resize the page: the laid-out size counts, and stretching is left
    // to the PageStretcher.
    scroll->setWidgetResizable(false);
    QPalette pal = scroll->palette();
    // The area around a page smaller than its sheet then has the same colour as the page.
    pal.setColor(QPalette::Window, page->FColor);
    scroll->setPalette(pal);
    const int index = PageControl1->addTab(scroll, page->FDescription);
    PageControl1->show();
    // By default a page without a description has no tab; the tab-visible attribute below can
    // override that either way.
    page->FTabVisible = !page->FDescription.isEmpty();

    const QString tabVisible = AttrValue(a, QStringLiteral("@tab-visible"));
    if (tabVisible == QStringLiteral("false")) {
        page->FTabVisible = false;
    } else if (tabVisible == QStringLiteral("true")) {
        page->FTabVisible = true;
    } else if (!tabVisible.isEmpty()) {
        // Any other text is taken as a condition on field values and is registered so that changes
        // can lead to a new evaluation. UpdateTabConditions applies the result.
        page->FVisibleConditions = std::make_unique<TFieldConditions>(tabVisible);
        page->FVisibleConditions->RegisterPageUpdate(this, page);
    }
    applyTabVisibility();
    const QString tabEnabled = AttrValue(a, QStringLiteral("@tab-enabled"));
    if (tabEnabled == QStringLiteral("false")) {
        page->FActive = false;
        PageControl1->setTabEnabled(index, false);
    } else if (!tabEnabled.isEmpty()) {
        page->FEnableConditions = std::make_unique<TFieldConditions>(tabEnabled);
        page->FEnableConditions->RegisterPageUpdate(this, page);
    }
}

// A form has one bottom panel, so a second element replaces the first. The panel is a TFormPage
// with an empty id that is kept out of FPages, which is why the frame's methods treat it
// separately.
void TdynamicFrame::AddPanel(const QStringList& a)
{
    delete FBottomPanel;
    auto* panel = new TFormPage(this, QString());
    std::copy(std::begin(FCurrentMargins), std::end(FCurrentMargins), panel->FMargins);
    if (auto c = FormColorFromText(AttrValue(a, QStringLiteral("@bkgcolor")))) {
        panel->FColor = *c;
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, *c);
        panel->setPalette(pal);
    }
    panel->FCurrentFont = FCurrentFont;
    panel->setParent(this);
    // Stretch 0 against the page control's 1: extra height goes to the pages and the panel keeps
    // its own.
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 0);
    FBottomPanel = panel;
    FCurrentPage = panel;
}

// Fields on a page are created by the page. Directly on the frame the rule is stricter: a field
// whose description resolves to empty text is skipped even if the attribute was absent.
void TdynamicFrame::AddField(const QStringList& a)
{
    const QString id = AttrValue(a, QStringLiteral("@id"));
    if (FCurrentPage) {
        FCurrentField = FCurrentPage->AddField(id, a);
        return;
    }
    const QString desc = FormDescriptionText(FFrameName, AttrValue(a, QStringLiteral("@description")));
    // Reset before the early returns, so that options of a skipped field do not end up on the
    // field before it.
    FCurrentField = nullptr;
    if (desc.isEmpty())
        return;
    TFormField* f = CreateFormField(this, id, ParseFieldType(AttrValue(a, QStringLiteral("@type"))),
                                    AttrInt(a, QStringLiteral("@width"), 0),
                                    AttrInt(a, QStringLiteral("@label-width"), 0), desc, a);
    if (!f)
        return;
    FFields.push_back(f);
    auto* item = new TLayoutItem(TLayoutItem::Field);
    item->field = f;
    // The frame's own list does not own its fields: FFields does.
    FObjects.emplace_back(item);
    FCurrentField = f;
}

void TdynamicFrame::AddGridColumn(const QStringList& a)
{
    // A column belongs to the grid that is the current field, or to the grid
    // of the column before it.
    TFormField_Grid* grid = dynamic_cast<TFormField_Grid*>(FCurrentField);
    if (auto* column = dynamic_cast<TformField_GridColumn*>(FCurrentField))
        grid = column->OwnerGrid();
    if (!grid) {
        AddBuildError(QStringLiteral("column %1 outside a grid").arg(AttrValue(a, QStringLiteral("@id"))));
        return;
    }
    QStringList props = a;
    for (QString& p : props)
        if (p.startsWith(QStringLiteral("@description="), Qt::CaseInsensitive))
            p = QStringLiteral("@description=") + FormDescriptionText(FFrameName, p.mid(int(qstrlen("@description="))));
    TformField_GridColumn* column = grid->CreateColumnField(AttrValue(a, QStringLiteral("@id")), props);
    if (FCurrentPage)
        FCurrentPage->FFields.push_back(column);
    else
        FFields.push_back(column);
    // Makes the column current, so that the options and the next column element that follow can
    // find it.
    FCurrentField = column;
}

// Fills the current field from a named value set. The caller must have checked that FCurrentField
// is not null.
void TdynamicFrame::AddOptions(const QStringList& a)
{
    QString set = AttrValue(a, QStringLiteral("@choice-set"));
    if (auto* combo = dynamic_cast<TFormField_Combo*>(FCurrentField))
        combo->fChoiceSet = set;
    // With "$" in front, the set is looked up without it and the options are added with an empty
    // display text; otherwise the value serves as its own display text. For "$Units" the set read
    // is "Units".
    const bool translate = set.startsWith(u'$');
    if (translate)
        set = set.mid(1);
    const QString list = ExpandFormValue(FState, FormValueSetText(set));
    for (const QString& item : ReadCommaList(list)) {
        if (item.trimmed().isEmpty())
            continue;
        FCurrentField->AddOption(item, translate ? QString() : item);
    }
    if (boolText(AttrValue(a, QStringLiteral("@sorted"))))
        FCurrentField->SortOptionsByDisplayString();
}

// Turns the collected items into a laid-out form. The frame's own items come first, then the pages
// and the bottom panel, and formulas last.
void TdynamicFrame::InstantiateForm()
{
    FlowLayout flow;
    std::copy(std::begin(FCurrentMargins), std::end(FCurrentMargins), flow.margins);
    flow.breakExtra = 4;
    flow.frameRules = true;
    flow.run(FObjects);
    for (TFormPage* page : FPages) {
        page->move(0, 0);
        page->InstantiatePage();
        FFormWidth = std::max(FFormWidth, page->FPageSize.width());
        FFormHeight = std::max(FFormHeight, page->FPageSize.height());
    }
    if (!FPages.empty())
        ShowPage(FPages.front()->Id());
    if (FBottomPanel) {
        FBottomPanel->InstantiatePage();
        // The panel's height is fixed at its laid-out height but at least 30, so an almost empty
        // panel keeps a usable strip.
        FBottomPanel->setFixedHeight(std::max(FBottomPanel->FPageSize.height(), 30));
    }
    for (TFormField* f : FFields) {
        f->UpdateEnabledState();
        f->UpdateVisibility();
    }
    // Formulas find their operands once every field exists.
    auto resolve = [this](TFormField* f) {
        if (TFieldFormula* formula = f->Formula()) {
            formula->ResolveOperands(this);
            formula->RegisterUpdate(this, f);
        }
    };
    for (TFormField* f : FFields)
        resolve(f);
    for (TFormPage* p : FPages)
        for (TFormField* f : p->Fields())
            resolve(f);
    setMinimumSize(FMinWidth, FMinHeight);
}

// Resizes the frame so that its largest page, the tab bar and the bottom panel fit. It reads
// FPageSize and CalcSize, so the form has to be instantiated first.
void TdynamicFrame::FitSize()
{
    int w = 0;
    int h = 0;
    for (TFormPage* p : FPages) {
        w = std::max(w, p->FPageSize.width());
        h = std::max(h, p->FPageSize.height());
    }
    // The tab bar's height counts once if at least one page shows its tab, and is 0 otherwise.
    int t = 0;
    for (TFormPage* p : FPages)
        if (p->FTabVisible)
            t = PageControl1->tabBar()->sizeHint().height();
    if (FBottomPanel)
        h += FBottomPanel->height();
    FMaxSize = QSize(w, h + t + 9);
    if (FPages.empty() && !FBottomPanel) {
        // A form without pages: its own items decide.
        QRect r;
        for (TFormField* f : FFields)
            r |= QRect(f->Pos(), f->CalcSize());
        w = r.right() + FCurrentMargins[2];
        // The tab height and the 9 are taken off because the final size adds them again. With a
        // lowest edge at 119, a bottom margin of 8 and t at 0, h is 118 and the frame becomes 127
        // high, which is 119 plus 8.
        h = r.bottom() + FCurrentMargins[3] - t - 9;
        if (r.isNull())
            w = h = 0;
    }
    // The page control's frame and tab bar take what they need; each page
    // shows whole without scrolling.
    for (TFormPage* p : FPages)
        if (auto* scroll = qobject_cast<QScrollArea*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
            scroll->setMinimumSize(p->FPageSize);
    QSize size(w + 4, h + t + 9);
    if (!FPages.empty() || FBottomPanel)
        size = size.expandedTo(layout()->minimumSize());
    resize(size);
    FMaxSize = QSize(size.width() - 4, size.height());
}

// Raises the frame's minimum size to the largest one that the form or any of its pages asks for,
// and anchors the pages along the way.
void TdynamicFrame::ApplyAnchors()
{
    int mw = FMinWidth;
    int mh = FMinHeight;
    for (TFormPage* p : FPages) {
        p->ApplyAnchors();
        mw = std::max(mw, p->FMinWidth);
        mh = std::max(mh, p->FMinHeight);
    }
    setMinimumSize(mw, mh);
    if (FBottomPanel)
        FBottomPanel->ApplyAnchors();
}

// Returns false and keeps the current page when no page has the id. Case is ignored.
bool TdynamicFrame::ShowPage(const QString& pagename)
{
    for (size_t i = 0; i < FPages.size(); ++i)
        if (sameText(FPages[i]->Id(), pagename)) {
            PageControl1->setCurrentIndex(static_cast<int>(i));
            return true;
        }
    return false;
}

// Records the wish on the page and recomputes the whole tab bar, since hiding the last visible tab
// changes how the others are shown.
void TdynamicFrame::ShowTab(const QString& pagename, bool show)
{
    for (TFormPage* p : FPages)
        if (sameText(p->Id(), pagename))
            p->FTabVisible = show;
    applyTabVisibility();
}

void TdynamicFrame::applyTabVisibility()
{
    // Without any visible tab the tab bar goes, and the pages stay
    // reachable (a page control whose every tab is hidden shows no page).
    const bool any = std::any_of(FPages.begin(), FPages.end(), [](TFormPage* p) { return p->FTabVisible; });
    PageControl1->tabBar()->setVisible(any);
    // With two pages that are both hidden, any is false: the bar disappears, yet both tabs are set
    // visible inside it so that their pages can still be shown.
    for (size_t i = 0; i < FPages.size(); ++i)
        PageControl1->setTabVisible(static_cast<int>(i), !any || FPages[i]->FTabVisible);
}

void TdynamicFrame::EnableTab(const QString& pagename, bool enable)
{
    for (size_t i = 0; i < FPages.size(); ++i)
        if (sameText(FPages[i]->Id(), pagename)) {
            FPages[i]->FActive = enable;
            PageControl1->setTabEnabled(static_cast<int>(i), enable);
        }
}

// Once there are pages, fields lying directly on the frame are not considered, even if no page can
// take the focus.
void TdynamicFrame::Activate()
{
    if (!FPages.empty()) {
        for (TFormPage* p : FPages)
            if (p->Activate())
                return;
        return;
    }
    for (TFormField* f : FFields)
        if (f->SetFocus())
            return;
}

// ---- Data -------------------------------------------------------------------------------

void TdynamicFrame::SetDataSet(TGenericDataSet* dataset)
{
    FCurrentDataSet = dataset;
    localdata->Clear();
    if (dataset)
        localdata->Assign(dataset);
    // While this is set, FieldChanged does nothing, so loading values does not count as editing.
    FInUpdate = true;
    for (TFormField* f : FFields)
        if (!f->Id().isEmpty())
            f->SetData(localdata->GetField(f->Id()));
    for (TFormPage* p : FPages)
        for (TFormField* f : p->Fields())
            f->SetData(localdata->GetField(f->Id()));
    if (FBottomPanel)
        for (TFormField* f : FBottomPanel->Fields())
            f->SetData(localdata->GetField(f->Id()));
    FInUpdate = false;
    // Conditions read the bound values.
    for (TFormField* f : FFields) {
        f->UpdateEnabledState();
        f->UpdateVisibility();
    }
    for (TFormPage* p : FPages) {
        for (TFormField* f : p->Fields()) {
            f->UpdateEnabledState();
            f->UpdateVisibility();
        }
        p->UpdateTabConditions();
    }
    // Reset last, since the steps above may have set it.
    FModified = false;
    UpdateActions();
}

// The entry _UPDATEFIELDS_ in the local data is a comma list of ids to refresh: "A,B" leads to one
// UpdateField call for A and one for B.
void TdynamicFrame::UpdateFields()
{
    for (const QString& id : ReadCommaList(localdata->GetField(QStringLiteral("_UPDATEFIELDS_"))))
        UpdateField(id, false);
}

// Entry point for edits made in a field. Changes that the form itself causes are dropped here,
// which also stops a refresh from triggering another one.
void TdynamicFrame::FieldChanged(TFormField* field)
{
    if (!FInUpdate)
        UpdateField(field->Id(), field->IgnoreModify());
}

// Spreads the local value of one id to the fields showing it, then runs dependencies and updates
// the modified flag. The flag is raised here but not taken back: returning a field to its bound
// value leaves the form modified.
void TdynamicFrame::UpdateField(const QString& fid, bool bIgnoreModify)
{
    // The earlier state is restored at the end, so a call made during a larger update does not end
    // that update's protection too soon.
    const bool wasInUpdate = FInUpdate;
    FInUpdate = true;
    for (TFormField* f : FFields) {
        if (f->Id() == fid) {
            // A field with the id "A,B" shows several keys and is refreshed when either A or B
            // changes. An empty text is passed because no single value stands for it.
            f->SetData(localdata->GetField(fid));
        } else if (f->Id().contains(u',') && ReadCommaList(f->Id()).contains(fid)) {
            f->SetData(QString());
            FModified = true;
        }
    }
    for (TFormPage* p : FPages)
        p->UpdateField(fid);
    if (FBottomPanel)
        FBottomPanel->UpdateField(fid);
    // Fields directly on the frame run their dependencies here.
    for (TFormField* f : FFields)
        if (f->Id() == fid)
            f->UpdateDependencies();
    // Without a bound data set there is nothing to compare with, so a plain value change does not
    // mark the form as modified.
    if (FCurrentDataSet && !bIgnoreModify && localdata->GetField(fid) != FCurrentDataSet->GetField(fid))
        FModified = true;
    FInUpdate = wasInUpdate;
    UpdateActions();
}

void TdynamicFrame::UpdateFieldOptions(const QString& fid)
{
    // Keeps reloading the choices from being taken for an edit by FieldChanged.
    FInUpdate = true;
    for (TFormField* f : FFields)
        if (f->Id() == fid)
            if (auto* combo = dynamic_cast<TFormField_Combo*>(f))
                combo->LoadOptions();
    for (TFormPage* p : FPages)
        p->UpdateFieldOptions(fid);
    if (FBottomPanel)
        FBottomPanel->UpdateFieldOptions(fid);
    FInUpdate = false;
}

// Searches the frame, then the pages, then the bottom panel, and returns the first exact match or
// null.
TFormField* TdynamicFrame::GetField(const QString& fid) const
{
    for (TFormField* f : FFields)
        if (f->Id() == fid)
            return f;
    for (TFormPage* p : FPages)
        if (TFormField* f = p->GetField(fid))
            return f;
    if (FBottomPanel)
        return FBottomPanel->GetField(fid);
    return nullptr;
}

// Asks what to do with unsaved changes; true means the form may be left. Yes applies them, No
// reverts them, and Cancel or any other result keeps the user on the form.
bool TdynamicFrame::LeaveFormCheck(const QString& msgid)
{
    if (!FModified)
        return true;
    const int r = ShowKeyedMessage(msgid, {}, ov::MessageKind::Confirmation, ov::mbYes | ov::mbNo | ov::mbCancel, 0);
    if (r == ov::mrYes) {
        applyDataExecute();
        return true;
    }
    if (r == ov::mrNo) {
        revertDataExecute();
        return true;
    }
    return false;
}

void TdynamicFrame::SetFormFieldProperties(const QString& id, const QStringList& properties)
{
    for (TFormField* f : FFields)
        if (f->Id() == id)
            f->SetFieldProperties(properties);
    for (TFormPage* p : FPages)
        p->SetFormFieldProperties(id, properties);
}

// Custom actions are searched first, so one named like a built-in keyword takes its place. The
// built-in ones are found by keyword, not by their object names: "APPLYBUTTON_D" gives the variant
// that also disables input.
QAction* TdynamicFrame::FindAction(const QString& name) const
{
    for (const QList<QAction*>* list : {&CustomActions, &ExternalCustomActions})
        for (QAction* a : *list)
            if (a && sameText(a->objectName(), name))
                return a;
    if (sameText(name, QStringLiteral("APPLYBUTTON")))
        return FApplyData;
    if (sameText(name, QStringLiteral("CANCELBUTTON")))
        return FRevertData;
    if (sameText(name, QStringLiteral("APPLYBUTTON_D")))
        return FApplyDataDisableInput;
    if (sameText(name, QStringLiteral("CANCELBUTTON_D")))
        return FRevertDataDisableInput;
    if (sameText(name, QStringLiteral("CLEARBUTTON")))
        return FClearData;
    return nullptr;
}

// Empties the form without touching the bound data set. The form then counts as modified, so the
// user can still apply the empty state or revert it.
void TdynamicFrame::ClearFields()
{
    localdata->Clear();
    FInUpdate = true;
    for (TFormField* f : FFields)
        if (!f->Id().isEmpty())
            f->SetData(QString());
    for (TFormPage* p : FPages)
        for (TFormField* f : p->Fields())
            f->SetData(QString());
    FInUpdate = false;
    // Cleared a second time to drop anything the fields stored while they were being emptied.
    localdata->Clear();
    FModified = true;
    UpdateActions();
}

// Without a handler the result is an empty procedure, which the caller has to test before use.
TdynamicFrame::TGetRenderProc TdynamicFrame::GetRenderProc(const QString& renderId)
{
    return OnGetRenderProc ? OnGetRenderProc(renderId) : TGetRenderProc();
}

// FEnabled is stored before the controls are refreshed. In a form with pages the fields placed
// directly on the frame are not refreshed. UpdateActions follows because one of the cancel actions
// depends on FEnabled.
void TdynamicFrame::SetFormEnabled(bool enabled)
{
    FEnabled = enabled;
    if (!FPages.empty()) {
        for (TFormPage* p : FPages)
            p->EnablePage(enabled);
    } else {
        for (TFormField* f : FFields)
            f->UpdateControlState();
    }
    if (FBottomPanel)
        FBottomPanel->EnablePage(enabled);
    UpdateActions();
}
