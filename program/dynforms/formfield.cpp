/*
 * Holds what form fields share: reading type words and attribute lines, conditions, sums,
 * anchoring and the handling of an edit. The constructor turns attributes into state and files
 * each condition in the frame's update maps under the id it depends on. An edit enters through
 * DataChanged, which stores the value in the local form data, tells the frame, takes the value's
 * items out of linked fields and triggers the event action. UpdateDependencies uses the maps to
 * refresh dependent fields and pages, then recalculates the named dependents. A formula needs its
 * operands resolved before it is registered or evaluated.
 */
#include "dynforms/formfield.h"

#include "controls/numericedit.h"

#include "dynforms/dynframe.h"

#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

struct TypeWord {
    const char* word;
    TFormFieldType type;
};

constexpr TypeWord kTypeWords[] = {
    {"BLOCK", fftBlock},
    {"NUMERIC", fftNumeric},
    {"AMOUNT", fftAmount},
    {"MONEY", fftMoney},
    {"DATE", fftDate},
    {"TIME", fftTime},
    {"COMBO", fftCombo},
    {"CHECK", fftCheck},
    {"MULTICHECK", fftMultiCheck},
    {"BUTTON", fftButton},
    {"BITBUTTON", fftBitButton},
    {"IMAGELIST", fftImageList},
    {"GUESTLIST", fftGuestList},
    {"RELATIONGRID", fftRelationGrid},
    {"IMAGECOMBO", fftImageCombo},
    {"LABEL", fftLabel},
    {"RADIO", fftRadio},
    {"LISTBOX", fftListBox},
    {"LISTVIEW", fftListView},
    {"IMPORTGRID", fftImportGrid},
    {"GRID", fftGrid},
    {"GUESTCOMBO", fftGuestCombo},
    {"GROUPCOMBO", fftGroupCombo},
    {"EDITCOMBO", fftEditCombo},
    {"RENDERAREA", fftRenderArea},
    {"TRACKBAR", fftTrackbar},
    {"ROLELIST", fftRoleList},
    {"ROLECOMBO", fftRoleCombo},
    {"PROGRESS", fftProgress},
    {"FIELDSEL", fftFieldSel},
    {"FIELDMAP", fftFieldMap},
    {"TICKETSEL", fftTicketSel},
    {"FILEPATH", fftFilePath},
    {"COLOR", fftColorPicker},
    {"TRANSFER", fftTransferButtons},
    {"HIDDEN", fftHidden},
};

// A program state, when there is one, resolves the reference with the local data at hand. Without
// it only names without a dot are read, from the local data. An unknown reference yields an empty
// value, not an error, since `found` is not passed on.
QString valueOf(TdynamicFrame* frame, const QString& ref)
{
    QString value;
    bool found = false;
    if (TProgramState* state = frame ? frame->State() : nullptr) {
        state->GetFieldValue(ref, frame ? frame->LocalFormData() : nullptr, value, found);
    } else if (frame && !ref.contains(u'.')) {
        value = frame->LocalFormData()->GetField(ref);
    }
    return value;
}

QString trimRight(QString s)
{
    // Takes off blanks only; tabs and leading blanks remain and count in a comparison.
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

} // namespace

namespace {

// Keeps a control's distances to the anchored sides of its parent while the
// parent is resized: anchored on both sides it stretches, on the far side
// only it moves, on neither it stays centred in the space it had.
class AnchorKeeper : public QObject {
public:
    // The keeper is a child of the control and dies with it. Geometry and parent size are taken
    // here, so the control must already be in place.
    AnchorKeeper(QWidget* control, unsigned anchors)
        : QObject(control), control_(control), anchors_(anchors), geometry_(control->geometry()),
          parentSize_(control->parentWidget()->size())
    {
        // KeepAnchored finds an earlier keeper by this name; the two strings must match.
        setObjectName(QStringLiteral("AnchorKeeper"));
        control->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == control_->parentWidget())
            apply();
        // The event is only observed; returning true would keep the resize from the parent.
        return false;
    }

private:
    // Handles one axis. With the parent 60 wider and a control at x 10, width 100: both sides give
    // width 160, the far side alone gives x 70, neither gives x 40, and the near side alone
    // changes nothing.
    static void span(bool nearSide, bool farSide, int delta, int& pos, int& length)
    {
        // Stops at 0, as a parent shrunk by more than the control's length would give a negative
        // one.
        if (nearSide && farSide)
            length = std::max(0, length + delta);
        else if (farSide)
            pos += delta;
        else if (!nearSide)
            pos += delta / 2;
    }
    void apply()
    {
        const QSize now = control_->parentWidget()->size();
        // Starts from the recorded geometry each time, not from the current one, so halving odd
        // differences does not add up to a drift over many resizes.
        int x = geometry_.x(), y = geometry_.y(), w = geometry_.width(), h = geometry_.height();
        span(anchors_ & akLeft, anchors_ & akRight, now.width() - parentSize_.width(), x, w);
        span(anchors_ & akTop, anchors_ & akBottom, now.height() - parentSize_.height(), y, h);
        control_->setGeometry(x, y, w, h);
    }

    QWidget* control_;
    unsigned anchors_;
    QRect geometry_;
    QSize parentSize_;
};

} // namespace

void KeepAnchored(QWidget* control, unsigned anchors)
{
    if (!control || !control->parentWidget())
        return;
    // Applied again, the control's present place becomes the starting point.
    delete control->findChild<QObject*>(QStringLiteral("AnchorKeeper"), Qt::FindDirectChildrenOnly);
    // Left and top together is how a child widget behaves anyway, so no keeper is needed.
    if (anchors != (akLeft | akTop))
        new AnchorKeeper(control, anchors);
}

TFormFieldType ParseFieldType(const QString& word)
{
    for (const TypeWord& t : kTypeWords)
        if (word.compare(QLatin1String(t.word), Qt::CaseInsensitive) == 0)
            return t.type;
    // A word not in the table, including an empty one, makes a text field.
    return fftText;
}

QStringList ReadCommaList(const QString& text) { return DelimitedTextToList(text, u','); }
QString WriteCommaList(const QStringList& items) { return ListToDelimitedText(items, u','); }
QStringList ReadBarList(const QString& text) { return DelimitedTextToList(text, u'|'); }
QString WriteBarList(const QStringList& items) { return ListToDelimitedText(items, u'|'); }

QString AttrValue(const QStringList& attrs, const QString& name)
{
    for (const QString& line : attrs) {
        // Splits at the first '=', so the value may hold more of them: "@enabled=STATE==1" gives
        // the name "@enabled" and the value "STATE==1". The first matching line wins.
        const int eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    // A missing attribute and one with an empty value look the same to callers.
    return QString();
}

int AttrInt(const QStringList& attrs, const QString& name, int def)
{
    bool ok = false;
    const int v = AttrValue(attrs, name).trimmed().toInt(&ok);
    // An empty, missing or non-numeric value gives the default, while a written 0 is returned as
    // 0.
    return ok ? v : def;
}

// ---- Conditions ---------------------------------------------------------------

void TFieldCondition::SetCondition(const QString& condition)
{
    // Everything is reset first, so a text in which no operator is found stays coAny and is always
    // met.
    FOperator = coAny;
    FFieldName.clear();
    FFieldValue.clear();
    if (condition == QStringLiteral("ANY"))
        return;
    // Tried in this order, not by position in the text. "STATUS*=A|B" becomes coIn with the field
    // STATUS and the value "A|B".
    static const std::pair<const char*, TConditionOp> ops[] = {
        {"!=", coNotEqual}, {"*=", coIn}, {"<>", coNotEqual}, {"==", coEqual}};
    for (const auto& [op, code] : ops) {
        const int p = condition.indexOf(QLatin1String(op));
        // Position 0 would mean an empty field name, so that operator is passed over.
        if (p >= 1) {
            FOperator = code;
            FFieldName = condition.left(p);
            FFieldValue = condition.mid(p + 2);
            return;
        }
    }
}

bool TFieldCondition::Evaluate(TdynamicFrame* frame) const
{
    // The constant operators are settled first, without reading a field, so they work without a
    // frame as well.
    switch (FOperator) {
    case coAny:
    case coConstTrue: return true;
    case coNot:
    case coConstFalse: return false;
    default: break;
    }
    const QString value = valueOf(frame, FFieldName);
    switch (FOperator) {
    // Trailing blanks and case do not count, on either side. A condition "NAME==" is met when the
    // field is empty or holds only blanks.
    case coEqual: return sameText(trimRight(value), trimRight(FFieldValue));
    case coNotEqual: return !sameText(trimRight(value), trimRight(FFieldValue));
    case coIn:
        // The value must equal one whole item of the bar list, ignoring case; blanks are not
        // trimmed here, unlike in the comparisons above.
        for (const QString& item : ReadBarList(FFieldValue))
            if (sameText(item, value))
                return true;
        return false;
    default: return false;
    }
}

TFieldConditions::TFieldConditions(const QString& conditions)
{
    // Commas part the conditions, and blank entries are dropped.
    for (const QString& item : ReadCommaList(conditions)) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            FConditions.emplace_back(t);
    }
}

bool TFieldConditions::Evaluate(TdynamicFrame* frame) const
{
    for (const TFieldCondition& c : FConditions)
        if (!c.Evaluate(frame))
            return false;
    // The conditions are joined by "and"; an empty list is met.
    return true;
}

void TFieldConditions::RegisterUpdate(TdynamicFrame* frame, TFormField* field)
{
    // Conditions such as ANY name no field and have nothing to wait for. The frame must not be
    // null here; the constructor checks it before calling.
    for (const TFieldCondition& c : FConditions)
        if (!c.FFieldName.isEmpty())
            frame->UpdateMap().AddField(c.FFieldName, field);
}

void TFieldConditions::RegisterPageUpdate(TdynamicFrame* frame, TFormPage* page)
{
    for (const TFieldCondition& c : FConditions)
        if (!c.FFieldName.isEmpty())
            frame->PageUpdateMap().AddPage(c.FFieldName, page);
}

void TFieldUpdateMap::AddField(const QString& fid, TFormField* depfield)
{
    // Keys are case-folded here and in DoUpdate, so a condition may write a field id in another
    // case than the form does.
    const QString key = fid.toCaseFolded();
    for (auto& [k, list] : FUpdateFields)
        if (k == key) {
            // A field with both an enable and a visible condition on the same id registers twice;
            // it is kept once, as DoUpdate refreshes both states anyway.
            if (std::find(list.begin(), list.end(), depfield) == list.end())
                list.push_back(depfield);
            return;
        }
    FUpdateFields.push_back({key, {depfield}});
}

void TFieldUpdateMap::DoUpdate(const QString& fid)
{
    const QString key = fid.toCaseFolded();
    for (auto& [k, list] : FUpdateFields)
        if (k == key) {
            for (TFormField* f : list) {
                f->UpdateEnabledState();
                f->UpdateVisibility();
            }
            return;
        }
}

void TPageUpdateMap::AddPage(const QString& fid, TFormPage* page)
{
    const QString key = fid.toCaseFolded();
    for (auto& [k, list] : FUpdatePages)
        if (k == key) {
            if (std::find(list.begin(), list.end(), page) == list.end())
                list.push_back(page);
            return;
        }
    FUpdatePages.push_back({key, {page}});
}

void TPageUpdateMap::DoUpdate(const QString& fid)
{
    const QString key = fid.toCaseFolded();
    for (auto& [k, list] : FUpdatePages)
        if (k == key) {
            // Pages only recheck their tab conditions; the fields on them are served by the other
            // map.
            for (TFormPage* p : list)
                p->UpdateTabConditions();
            return;
        }
}

// ---- Formula --------------------------------------------------------------------

TFieldFormula::TFieldFormula(TFormField* field, const QString& formula) : FOwnerField(field), FFormula(formula)
{
    // The prefix is matched in capitals only; any other text gives a formula without operands.
    FType = formula.startsWith(QStringLiteral("SUM(")) ? ftSum : ftNone;
}

// Collects the operands by id pattern. It must run once the fields of the frame and its pages
// exist, since one added later is not found; calling it again starts afresh.
void TFieldFormula::ResolveOperands(TdynamicFrame* frame)
{
    FOperandFields.clear();
    if (FType != ftSum)
        return;
    const int c = FFormula.indexOf(u',');
    if (c >= 0) {
        // "SUM(PRICE,NET)" has its comma at 9 and 14 characters: mid(4, 5) gives "PRICE" and
        // mid(10, 3) gives "NET", without the closing bracket.
        FFieldPrefix = FFormula.mid(4, c - 4).trimmed();
        FFieldPostfix = FFormula.mid(c + 1, FFormula.size() - c - 2).trimmed();
    } else {
        FFieldPrefix = FFormula.mid(4, FFormula.size() - 6).trimmed();
        FFieldPostfix.clear();
    }
    auto consider = [&](TFormField* f) {
        // The result field may match its own pattern; counted in, it would add its old total to
        // the new one.
        if (f == FOwnerField || sameText(f->Id(), FOwnerField->Id()))
            return;
        if (!f->Id().startsWith(FFieldPrefix, Qt::CaseInsensitive))
            return;
        if (!FFieldPostfix.isEmpty() && !f->Id().endsWith(FFieldPostfix, Qt::CaseInsensitive))
            return;
        FOperandFields.push_back({f->Id(), f});
    };
    for (TFormField* f : frame->Fields())
        consider(f);
    for (TFormPage* p : frame->Pages())
        for (TFormField* f : p->Fields())
            consider(f);
}

void TFieldFormula::RegisterUpdate(TdynamicFrame*, TFormField* field)
{
    // Each operand names the formula's field as a dependent, so its UpdateDependencies
    // recalculates the sum. Before ResolveOperands the list is empty and nothing would be linked.
    for (auto& op : FOperandFields)
        op.second->AddUpdateDep(field->Id());
}

void TFieldFormula::Evaluate(TdynamicFrame* frame)
{
    // Amounts are summed in units of 1/10000 so that decimals add exactly.
    // An operand that is no amount (more than an amount field holds) counts
    // as 0.
    qint64 sum = 0;
    // Reads the local form data, not the controls. Text that is no number counts as 0; 0.10 and
    // 0.20 are 1000 and 2000 units, and 3000 gives "0.30".
    for (auto& op : FOperandFields) {
        qint64 units = 0;
        if (AmountUnitsOf(StrToFloatDefault(frame->LocalFormData()->GetField(op.first), 0), units))
            sum += units;
    }
    const QString text = QString::number(static_cast<double>(sum) / 10000.0, 'f', 2);
    // Stored before UpdateField, which is given only the id and not the new value.
    frame->LocalFormData()->SetField(FOwnerField->Id(), text);
    frame->UpdateField(FOwnerField->Id(), false);
}

// ---- Field base -----------------------------------------------------------------

TFormField::TFormField(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                       const QString& desc, const QStringList& attrs)
    : fOwner(owner), fid(id), ftype(type), fpos(pos), fwidth(width), flwidth(labelWidth), fdesc(desc), fattrs(attrs)
{
    const QString anchors = AttrValue(attrs, QStringLiteral("@anchors"));
    if (!anchors.isEmpty()) {
        // Naming anchors replaces the default altogether: "right" alone lets go of the left and
        // top sides. A text with none of the four words leaves 0, which centres the control.
        fanchors = 0;
        if (anchors.contains(QStringLiteral("left"), Qt::CaseInsensitive))
            fanchors |= akLeft;
        if (anchors.contains(QStringLiteral("top"), Qt::CaseInsensitive))
            fanchors |= akTop;
        if (anchors.contains(QStringLiteral("right"), Qt::CaseInsensitive))
            fanchors |= akRight;
        if (anchors.contains(QStringLiteral("bottom"), Qt::CaseInsensitive))
            fanchors |= akBottom;
    }
    const QString xors = AttrValue(attrs, QStringLiteral("@exclude-link"));
    if (!xors.isEmpty()) {
        FXORFields = ReadBarList(xors);
        hasXorFields = true;
    }
    fheight = AttrInt(attrs, QStringLiteral("@height"), 0);
    fevent = AttrValue(attrs, QStringLiteral("@event"));
    fapplyimmediate = AttrValue(attrs, QStringLiteral("@apply-immediate")) == QStringLiteral("true");
    fmandatory = AttrValue(attrs, QStringLiteral("@mandatory")) == QStringLiteral("true");
    freadonly = AttrValue(attrs, QStringLiteral("@readonly")) == QStringLiteral("true");
    FIgnoreModify = AttrValue(attrs, QStringLiteral("@ignore-modify")) == QStringLiteral("true");
    const QString fontname = AttrValue(attrs, QStringLiteral("@fontname"));
    const QString fontsize = AttrValue(attrs, QStringLiteral("@fontsize"));
    if (!fontname.isEmpty() || !fontsize.isEmpty()) {
        TdynamicFrame* frame = GetParentForm();
        // Starts from the form's base font, so an attribute giving only a size keeps the form's
        // family, and one giving only a family keeps its size.
        FFont = std::make_unique<QFont>(frame ? frame->BaseFont() : QFont());
        if (!fontname.isEmpty())
            FFont->setFamily(fontname);
        bool ok = false;
        const int size = fontsize.toInt(&ok);
        if (ok && size > 0)
            FFont->setPointSize(size);
    }
    const QString update = AttrValue(attrs, QStringLiteral("@update-field"));
    if (!update.isEmpty())
        AddUpdateDep(update);
    const QString formula = AttrValue(attrs, QStringLiteral("@formula"));
    if (!formula.isEmpty())
        fformula = std::make_unique<TFieldFormula>(this, formula);
    TdynamicFrame* frame = GetParentForm();
    const QString enabled = AttrValue(attrs, QStringLiteral("@enabled"));
    if (!enabled.isEmpty()) {
        // A plain "false" is a fixed state, not a condition: UpdateEnabledState leaves it alone,
        // and only SetEnabled can lift it.
        if (sameText(enabled, QStringLiteral("false"))) {
            fenabled = false;
        } else {
            // Here the conditions are only stored and registered; the first result comes when
            // UpdateEnabledState is called.
            FEnableConditions = std::make_unique<TFieldConditions>(enabled);
            if (frame)
                FEnableConditions->RegisterUpdate(frame, this);
        }
    }
    const QString visible = AttrValue(attrs, QStringLiteral("@visible"));
    if (!visible.isEmpty()) {
        FVisibleConditions = std::make_unique<TFieldConditions>(visible);
        if (frame)
            FVisibleConditions->RegisterUpdate(frame, this);
    }
}

TFormField::~TFormField()
{
    // Controls go first, without their signals reaching a half-destroyed field.
    for (QWidget* w : FControls) {
        w->disconnect();
        w->blockSignals(true);
        delete w;
    }
}

TProgramState* TFormField::State() const
{
    TdynamicFrame* frame = GetParentForm();
    return frame ? frame->State() : nullptr;
}

// A field sits directly on the frame or on one of its pages. With another owner the result is
// nullptr, which callers have to expect.
TdynamicFrame* TFormField::GetParentForm() const
{
    if (auto* frame = qobject_cast<TdynamicFrame*>(fOwner))
        return frame;
    if (auto* page = qobject_cast<TFormPage*>(fOwner))
        return page->EForm();
    return nullptr;
}

void TFormField::UpdateVisibility()
{
    // Without a condition the visibility set by other means is left as it is.
    if (FVisibleConditions)
        SetVisible(FVisibleConditions->Evaluate(GetParentForm()));
}

bool TFormField::GetControlSize(QSize& size)
{
    QWidget* main = GetWinControl();
    if (!main)
        return false;
    int h = main->height();
    // makeLabel sets the label 3 pixels below the field's top, so its lower edge reaches that much
    // further.
    if (fLabel)
        h = std::max(h, fLabel->height() + 3);
    size = QSize(main->width() + flwidth, h);
    return true;
}

// Records the control's present geometry as the starting point, so it belongs after placement.
void TFormField::ApplyAnchors()
{
    if (QWidget* control = GetWinControl())
        KeepAnchored(control, fanchors);
}

bool TFormField::SetFocus()
{
    QWidget* w = GetWinControl();
    if (!w || !w->isEnabled() || !IsEnabled() || w->focusPolicy() == Qt::NoFocus)
        return false;
    w->setFocus();
    return true;
}

void TFormField::SetVisible(bool visible)
{
    for (QWidget* w : FControls)
        w->setVisible(visible);
}

void TFormField::UpdateControlState()
{
    for (QWidget* w : FControls)
        w->setEnabled(IsEnabled());
}

QSize TFormField::CalcSize()
{
    QSize s;
    if (GetControlSize(s))
        return s;
    // A field without a main control still takes up its nominal width and one row of 24 pixels.
    return QSize(flwidth + fwidth, 24);
}

void TFormField::SetEnabled(bool enabled)
{
    fenabled = enabled;
    UpdateControlState();
}

bool TFormField::IsEnabled() const
{
    TdynamicFrame* frame = GetParentForm();
    // The form's state is combined here and not written to fenabled, so a field gets its own state
    // back when the form is enabled again.
    return fenabled && (!frame || frame->FormEnabled());
}

void TFormField::UpdateEnabledState()
{
    if (!FEnableConditions)
        return;
    // The result replaces whatever SetEnabled stored before.
    fenabled = FEnableConditions->Evaluate(GetParentForm());
    UpdateControlState();
}

void TFormField::UpdateDependencies()
{
    TdynamicFrame* frame = GetParentForm();
    if (!frame)
        return;
    frame->UpdateMap().DoUpdate(fid);
    frame->PageUpdateMap().DoUpdate(fid);
    // Works on a copy, so the loop stays valid if a recalculation adds to the field's dependents.
    const QStringList deps = FUpdateDeps;
    for (const QString& id : deps)
        if (TFormField* f = frame->GetField(id)) {
            f->UpdateVisibility();
            f->Recalculate();
        }
}

// Stores a line "choice|display". A choice that already has a bar is taken whole and its display
// argument ignored. For choice "M", an empty display looks up the text of M, "$MALE" looks up
// MALE, and "Male" is used as written.
void TFormField::AddOption(const QString& choice, const QString& display)
{
    if (choice.contains(u'|')) {
        foptions.append(choice);
        return;
    }
    QString d = display;
    if (d.isEmpty())
        d = LocalizedText(QStringLiteral("DATA_TEXT"), choice, choice);
    else if (d.startsWith(u'$'))
        d = LocalizedText(QStringLiteral("DATA_TEXT"), d.mid(1), d.mid(1));
    foptions.append(choice + u'|' + d);
}

void TFormField::SortOptionsByDisplayString()
{
    // Options with equal display texts keep the order in which they were added.
    std::stable_sort(foptions.begin(), foptions.end(), [](const QString& a, const QString& b) {
        return OptionDisplay(a).compare(OptionDisplay(b), Qt::CaseInsensitive) < 0;
    });
}

QString TFormField::OptionChoice(const QString& line)
{
    const int bar = line.indexOf(u'|');
    return bar < 0 ? line : line.left(bar);
}

QString TFormField::OptionDisplay(const QString& line)
{
    // Only the first bar separates: "A|B|C" has the choice "A" and the display "B|C". A line
    // without a bar is all choice and has an empty display.
    const int bar = line.indexOf(u'|');
    return bar < 0 ? QString() : line.mid(bar + 1);
}

void TFormField::DataChanged()
{
    // A field without an id has no place in the data and reports nothing.
    if (fid.isEmpty())
        return;
    TdynamicFrame* frame = GetParentForm();
    if (!frame)
        return;
    const QString value = GetData();
    TGenericDataSet* local = frame->LocalFormData();
    // Compared before the new value is stored; afterwards the two would always be equal and the
    // event would not fire.
    bool counts = local->GetField(fid) != value;
    local->SetField(fid, value);
    if (fapplyimmediate && frame->ExternalDataset()) {
        // With immediate applying, a value that is new only to the external data set counts as a
        // change too.
        if (frame->ExternalDataset()->GetField(fid) != value)
            counts = true;
        frame->ExternalDataset()->SetField(fid, value);
    }
    frame->FieldChanged(this);
    if (hasXorFields) {
        const QStringList mine = ReadBarList(value);
        for (const QString& other : FXORFields) {
            // A field listed among its own links would otherwise lose all its items.
            if (other == fid)
                continue;
            QStringList items = ReadBarList(local->GetField(other));
            const int before = items.size();
            // An item may be in only one of the linked fields, and the last edit wins: with "A|B"
            // here, another field's "B|C" becomes "C". Case matters in this match.
            items.erase(std::remove_if(items.begin(), items.end(), [&](const QString& i) { return mine.contains(i); }),
                        items.end());
            // Nothing was taken out, so the other field is neither rewritten nor refreshed.
            if (items.size() == before)
                continue;
            local->SetField(other, WriteBarList(items));
            if (auto* page = qobject_cast<TFormPage*>(fOwner))
                page->UpdateField(other);
            else
                frame->UpdateField(other, false);
        }
    }
    // Comes last, so the action finds the new value and the trimmed linked fields in the local
    // data.
    if (counts && !fevent.isEmpty()) {
        QAction* action = frame->FindAction(fevent);
        // The action can ask the frame which field set it off. The id is cleared once trigger
        // returns, so the action must leave the frame alive.
        frame->SetCurrentEventField(fid);
        if (action)
            action->trigger();
        frame->SetCurrentEventField(QString());
    }
}

void TFormField::makeLabel()
{
    // Without a caption or a label width fLabel stays null, which GetControlSize allows for.
    if (flwidth <= 0 || fdesc.isEmpty())
        return;
    auto* label = makeControl(new QLabel(fdesc, fOwner));
    applyFont(label);
    label->setGeometry(fpos.x(), fpos.y() + 3, flwidth, label->sizeHint().height());
    label->show();
    fLabel = label;
}

void TFormField::placeMain(QWidget* w, int height)
{
    applyFont(w);
    // The control starts after the label width even when no label was made, so fields with the
    // same label width line up. A width of 0 or less becomes 120.
    w->setGeometry(fpos.x() + flwidth, fpos.y(), fwidth > 0 ? fwidth : 120, height);
    w->show();
}

void TFormField::applyFont(QWidget* w)
{
    // Without font attributes the widget keeps the font it has.
    if (FFont)
        w->setFont(*FFont);
}
