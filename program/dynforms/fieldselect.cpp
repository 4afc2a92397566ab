/*
 * Lets the user order, show, hide and size a list of fields and hands the result back as text. The
 * parsed specs live in FFields, whose order stays fixed; FOrder points into it and carries the
 * user's order, from which GetFields builds the text. List items refer to their field by catalogue
 * index, so rows can move or be left out without losing it. User edits end in Changed, which
 * remembers the reported text and calls OnChange, and the form field wrapper passes that on as
 * DataChanged. FFilling keeps item changes made by code from being taken for clicks.
 */
#include "dynforms/fieldselect.h"

#include "dynforms/dynframe.h"

#include "controls/numericedit.h"
#include "event/fields.h"
#include "foundation/ovuil.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

namespace {

QString dataText(const QString& id) { return LocalizedText(QStringLiteral("DATA_TEXT"), id, id); }

QAction* makeAction(QWidget* owner, const char* name, const char* def)
{
    auto* a = new QAction(
        LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QString::fromLatin1(name), QString::fromUtf8(def)), owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Compares addresses, not ids, so two entries with the same id keep separate indexes.
int catalogueIndex(const TFieldItems& fields, const TFieldItem* f)
{
    for (int i = 0; i < fields.Count(); ++i)
        if (fields.ItemAt(i) == f)
            return i;
    return -1;
}

constexpr int kMinWidth = 10;
constexpr int kMaxWidth = 500;

} // namespace

TFieldSelListBox::TFieldSelListBox(QWidget* parent)
    : QWidget(parent), FFields(std::make_unique<TFieldItems>()), FMap(std::make_unique<TFieldMap>())
{
    resize(318, 278);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    FIELDSEL_MOVEUP = makeAction(this, "FIELDSEL_MOVEUP", "Move &up");
    FIELDSEL_MOVEDOWN = makeAction(this, "FIELDSEL_MOVEDOWN", "Move &down");
    FIELDSEL_SHOWFIELD = makeAction(this, "FIELDSEL_SHOWFIELD", "&Show");
    FIELDSEL_HIDEFIELD = makeAction(this, "FIELDSEL_HIDEFIELD", "&Hide");
    Label1 = new QLabel(LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("FIELDSEL_WIDTHLABEL"),
                                      QStringLiteral("Width of the selected column (in pixel):")),
                        this);
    Label1->setWordWrap(true);
    WidthEdit = new TNumericStaticEdit(this);
    WidthEdit->SetTypeValue(teInteger);
    WidthEdit->setMaxLength(4);
    WidthEdit->SetShowSpinEdit(true);
    WidthEdit->SpinEdit()->SetMin(kMinWidth);
    WidthEdit->SpinEdit()->SetMax(kMaxWidth);
    WidthEdit->SpinEdit()->SetPosition(kMinWidth);
    WidthEdit->TextFromSpin();
    WidthEdit->setFixedWidth(70);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(CheckListBox1, 0, 0, 5, 1);
    int row = 0;
    for (QAction* a : {FIELDSEL_MOVEUP, FIELDSEL_MOVEDOWN, FIELDSEL_SHOWFIELD, FIELDSEL_HIDEFIELD}) {
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(b, row++, 1);
    }
    // Row 4 takes the spare height, so the four buttons stay at the top beside the list, which
    // spans rows 0 to 4.
    grid->setRowStretch(4, 1);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(Label1, 1);
    widthRow->addWidget(WidthEdit);
    grid->addLayout(widthRow, 5, 0, 1, 2);

    connect(FIELDSEL_MOVEUP, &QAction::triggered, this, [this] { MoveSelected(-1); });
    connect(FIELDSEL_MOVEDOWN, &QAction::triggered, this, [this] { MoveSelected(1); });
    connect(FIELDSEL_SHOWFIELD, &QAction::triggered, this, [this] { ShowSelected(true); });
    connect(FIELDSEL_HIDEFIELD, &QAction::triggered, this, [this] { ShowSelected(false); });
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] {
        if (FFilling)
            return;
        // Every field takes its item's check state.
        for (int i = 0; i < CheckListBox1->count(); ++i)
            if (TFieldItem* f = FieldAt(i))
                f->SetVisible(CheckListBox1->item(i)->checkState() == Qt::Checked);
        UpdateActions();
        Changed();
    });
    // Loads the selected field's width into the box. With no current row the old number stays, and
    // UpdateActions disables the box.
    connect(CheckListBox1, &QListWidget::currentRowChanged, this, [this](int r) {
        if (TFieldItem* f = FieldAt(r)) {
            WidthEdit->SpinEdit()->SetPosition(f->Width());
            WidthEdit->TextFromSpin();
        }
        UpdateActions();
    });
    // Only valueChanged may rewrite the text. While typing, a "1" on the way to "120" lies below
    // the minimum of 10 and must not be replaced under the cursor.
    connect(WidthEdit, &TNumericStaticEdit::valueChanged, this, [this] { widthEdited(true); });
    connect(WidthEdit, &QLineEdit::textEdited, this, [this] { widthEdited(false); });
    UpdateActions();
}

TFieldSelListBox::~TFieldSelListBox() = default;

int TFieldSelListBox::currentRow() const { return CheckListBox1->currentRow(); }

TFieldItem* TFieldSelListBox::FieldAt(int row) const
{
    // Row -1 and the row after the last give nullptr; MoveSelected and UpdateActions rely on this
    // for the neighbours of the first and last rows.
    QListWidgetItem* it = row >= 0 ? CheckListBox1->item(row) : nullptr;
    // An item names its field by its place in the catalogue.
    bool ok = false;
    const int index = it ? it->data(Qt::UserRole).toInt(&ok) : -1;
    return ok ? FFields->ItemAt(index) : nullptr;
}

void TFieldSelListBox::SetFields(const QString& fieldlist)
{
    if (fieldlist.compare(FFieldContent, Qt::CaseInsensitive) == 0 && !FOrder.empty())
        return;
    // FOrder points at items owned by FFields, so the two are cleared and refilled together, and
    // nothing may read FOrder in between.
    FFields->ClearFields();
    FOrder.clear();
    FFields->AddFields(fieldlist);
    for (int i = 0; i < FFields->Count(); ++i)
        FOrder.push_back(FFields->ItemAt(i));
    // The newly loaded items are given the mapping again before fillList asks them for their
    // program field.
    FFields->SetFieldMapping(FMapped ? FMap.get() : nullptr);
    FFieldContent = fieldlist;
    fillList();
}

QString TFieldSelListBox::GetFields() const
{
    // Built from FOrder and not from the rows, so a field that is not listed for want of a caption
    // still keeps its spec and its place in the value.
    QStringList specs;
    for (const TFieldItem* f : FOrder)
        specs << f->toString();
    return specs.join(u',');
}

void TFieldSelListBox::SetfieldMapping(const QString& fieldmap)
{
    FMapped = !fieldmap.isEmpty();
    FMap->SetFieldMapping(fieldmap);
    FFields->SetFieldMapping(FMapped ? FMap.get() : nullptr);
    fillList();
}

void TFieldSelListBox::fillList()
{
    // The selection is restored by row number, not by field: after a different list is loaded, the
    // same position is selected if it still exists.
    const int keep = currentRow();
    // Setting the item data below already emits itemChanged, when the item has no check state yet.
    // Without this flag the handler would read that as unchecked and hide the field before its
    // Visible() is asked.
    FFilling = true;
    CheckListBox1->clear();
    for (TFieldItem* f : FOrder) {
        const QString program = f->OVFieldID();
        QString caption;
        // With a mapping, a field that feeds a program field shows that program field's text, and
        // one that feeds none shows its bare id. Without a mapping the id itself is looked up as a
        // text.
        if (FMapped)
            caption = program.isEmpty() ? f->FieldID() : dataText(program);
        else
            caption = dataText(program.isEmpty() ? f->FieldID() : program);
        // A field without a caption is not listed.
        if (caption.isEmpty())
            continue;
        auto* it = new QListWidgetItem(caption, CheckListBox1);
        it->setData(Qt::UserRole, catalogueIndex(*FFields, f));
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        if (f->Enabled())
            flags |= Qt::ItemIsEnabled;
        it->setFlags(flags);
        it->setCheckState(f->Visible() ? Qt::Checked : Qt::Unchecked);
        if (FMapped && !program.isEmpty())
            it->setForeground(QColor(Qt::blue));
    }
    FFilling = false;
    if (keep >= 0 && keep < CheckListBox1->count())
        CheckListBox1->setCurrentRow(keep);
    UpdateActions();
}

void TFieldSelListBox::MoveSelected(int step)
{
    const int row = currentRow();
    const int other = row + step;
    TFieldItem* a = FieldAt(row);
    TFieldItem* b = FieldAt(other);
    // A field never moves up past a disabled one.
    if (!a || !b || !a->Enabled() || (step < 0 && !b->Enabled()))
        return;
    // The two fields change places; unlisted fields keep theirs.
    auto ia = std::find(FOrder.begin(), FOrder.end(), a);
    auto ib = std::find(FOrder.begin(), FOrder.end(), b);
    // With FOrder A, X, B and X not listed, moving B up gives B, X, A. The rows are neighbours,
    // but their places in FOrder need not be.
    std::iter_swap(ia, ib);
    FFilling = true;
    // The item itself is moved, so its catalogue index, check state and colour go with it. Making
    // it current again lets repeated clicks carry the same field further.
    QListWidgetItem* item = CheckListBox1->takeItem(row);
    CheckListBox1->insertItem(other, item);
    CheckListBox1->setCurrentRow(other);
    FFilling = false;
    UpdateActions();
    Changed();
}

void TFieldSelListBox::ShowSelected(bool visible)
{
    const int row = currentRow();
    TFieldItem* f = FieldAt(row);
    if (!f || !f->Enabled() || f->Visible() == visible)
        return;
    f->SetVisible(visible);
    // The field already has its new state; without the flag the itemChanged handler would call
    // Changed too, and OnChange would run twice.
    FFilling = true;
    CheckListBox1->item(row)->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
    FFilling = false;
    UpdateActions();
    Changed();
}

void TFieldSelListBox::widthEdited(bool rewrite)
{
    TFieldItem* f = FieldAt(currentRow());
    if (!f)
        return;
    // The typed number is the spin button's position (it reads its edit
    // back), kept inside its range.
    TUpDown32* spin = WidthEdit->SpinEdit();
    const int width = spin->Position();
    if (rewrite && WidthEdit->text() != QString::number(width))
        WidthEdit->TextFromSpin();
    // An unchanged width ends here, so filling the box on a change of row is not reported as an
    // edit.
    if (width == f->Width())
        return;
    f->SetWidth(width);
    Changed();
}

// Repeats the conditions of MoveSelected and ShowSelected, so a button is enabled just when its
// click would do something. Both places must change together.
void TFieldSelListBox::UpdateActions()
{
    const int row = currentRow();
    TFieldItem* f = FieldAt(row);
    TFieldItem* above = FieldAt(row - 1);
    FIELDSEL_MOVEUP->setEnabled(f && above && f->Enabled() && above->Enabled());
    FIELDSEL_MOVEDOWN->setEnabled(f && f->Enabled() && row < CheckListBox1->count() - 1);
    FIELDSEL_SHOWFIELD->setEnabled(f && f->Enabled() && !f->Visible());
    FIELDSEL_HIDEFIELD->setEnabled(f && f->Enabled() && f->Visible());
    WidthEdit->setEnabled(f != nullptr);
}

void TFieldSelListBox::Changed()
{
    // Stored before OnChange runs: if the handler leads back to SetFields with the same text, it
    // returns early and the TFieldItem objects survive.
    FFieldContent = GetFields();
    if (OnChange)
        OnChange();
}

// ---- TFormField_FieldSel ------------------------------------------------------------------------

TFormField_FieldSel::TFormField_FieldSel(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                         int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs),
      FFieldMapName(AttrValue(attrs, QStringLiteral("@fieldmap")))
{
}

void TFormField_FieldSel::Instantiate()
{
    FControl = makeControl(new TFieldSelListBox(fOwner));
    placeMain(FControl, fheight > 0 ? fheight : 278);
    FControl->OnChange = [this] { DataChanged(); };
    UpdateControlState();
}

void TFormField_FieldSel::SetData(const QString& value)
{
    // Before Instantiate there is no control, and the value is dropped here.
    if (!FControl)
        return;
    FControl->SetFields(value);
    QString mapping;
    TdynamicFrame* frame = GetParentForm();
    if (!FFieldMapName.isEmpty() && frame && frame->LocalFormData())
        mapping = frame->LocalFormData()->GetField(FFieldMapName);
    // The mapping is read from the local data on each call and set even when empty, which clears
    // an earlier one.
    FControl->SetfieldMapping(mapping);
}

QString TFormField_FieldSel::GetData() { return FControl ? FControl->GetFields() : QString(); }

QWidget* TFormField_FieldSel::GetWinControl() { return FControl; }

bool TFormField_FieldSel::GetControlSize(QSize& size)
{
    if (!FControl)
        return false;
    size = QSize(FControl->width() + flwidth, FControl->height());
    return true;
}

void TFormField_FieldSel::UpdateControlState()
{
    if (FControl)
        FControl->CheckListBox1->setEnabled(IsEnabled());
}
