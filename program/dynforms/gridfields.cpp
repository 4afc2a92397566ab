/*
 * Builds the grid controls of dynamic forms: a data table whose columns are fields of their own,
 * and an import preview that maps file columns to program fields. Column fields register
 * themselves with their grid, then read and write their cells through the grid's one control, so
 * they must exist before it is instantiated. The preview keeps its mapping in the header items:
 * the field id under Qt::UserRole, the caption as text. Menu choices, loaded records and the
 * form's stored value all meet in those ids, and the form field carries them in and out as a comma
 * list.
 */
#include "dynforms/gridfields.h"

#include "dynforms/dynframe.h"

#include "controls/ovstringgrid.h"
#include "foundation/dataset.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"

#include "event/fields.h"
#include "foundation/ovutils.h"

#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

TFormField_Grid::TFormField_Grid(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                 int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs),
      FDetailsPrompt(AttrValue(attrs, QStringLiteral("@detail-prompt")))
{
}

void TFormField_Grid::Instantiate()
{
    // The control comes first because the column fields reach their cells through FControl. Its
    // callbacks capture this field, so the field has to live as long as the control can call them.
    FControl = makeControl(new TGridFrame(fOwner));
    FControl->SetOwnerField(this);
    FControl->TranslateText = [](const QString& key) { return LocalizedText(QStringLiteral("DATA_TEXT"), key, key); };
    FControl->OnRowDetails = [this](int row) { EditRowDetails(row); };
    // Without a positive height from the form, the grid is 120 pixels high.
    placeMain(FControl, fheight > 0 ? fheight : 120);
    TOVStringGrid* grid = FControl->StringGrid1;
    if (!FGridColumns.empty())
        grid->setColumnCount(int(FGridColumns.size()));
    QStringList titles;
    // Titles are gathered in FGridColumns order, which is also FColIdx order, so each title lands
    // over its own column. A width of 0 or less leaves the table's default width.
    for (TformField_GridColumn* c : FGridColumns) {
        titles.append(c->fdesc);
        if (c->fwidth > 0)
            grid->setColumnWidth(c->FColIdx, c->fwidth);
        c->Instantiate();
    }
    grid->setHorizontalHeaderLabels(titles);
    UpdateControlState();
}

bool TFormField_Grid::GetControlSize(QSize& size)
{
    if (!FControl)
        return false;
    // The label's width is added to the control's: a 300 pixel grid with an 80 pixel label reports
    // 380.
    size = QSize(FControl->width() + flwidth, FControl->height());
    return true;
}

QWidget* TFormField_Grid::GetWinControl() { return FControl; }

void TFormField_Grid::UpdateControlState()
{
    if (FControl)
        FControl->setEnabled(IsEnabled());
}

// The new column enters FGridColumns in its own constructor, so calling this already extends the
// grid; a caller must not add the result again.
TformField_GridColumn* TFormField_Grid::CreateColumnField(const QString& fieldid, const QStringList& properties)
{
    return new TformField_GridColumn(this, fOwner, fieldid,
                                     ParseFieldType(AttrValue(properties, QStringLiteral("@type"))),
                                     AttrInt(properties, QStringLiteral("@width"), 0),
                                     AttrValue(properties, QStringLiteral("@description")), properties);
}

TformField_GridColumn* TFormField_Grid::ColumnAt(int position) const
{
    if (position < 0 || position >= int(FGridColumns.size()))
        return nullptr;
    return FGridColumns[position];
}

QString TFormField_Grid::ColumnNameAt(int position) const
{
    TformField_GridColumn* c = ColumnAt(position);
    return c ? c->Id() : QString();
}

// Copies the row into a temporary data set keyed by column id, lets the prompt edit that, and
// writes back only on confirmation. A cancelled prompt therefore leaves the cells untouched.
// Without a control, a prompt name or a valid row it returns false and opens nothing.
bool TFormField_Grid::EditRowDetails(int row)
{
    if (!FControl || FDetailsPrompt.isEmpty() || row < 0 || row >= FControl->StringGrid1->rowCount())
        return false;
    TGenericDataSet values;
    for (TformField_GridColumn* c : FGridColumns)
        values.SetField(c->Id(), FControl->CellValue(c->FColIdx, row));
    TGenericDataSet* p = &values;
    if (!ShowDynamicPrompt(FDetailsPrompt, p))
        return false;
    // All cells are written before the first DataChanged, so whatever reacts to one column's
    // change already finds the whole row updated.
    for (TformField_GridColumn* c : FGridColumns)
        FControl->SetCellValue(c->FColIdx, row, values.GetField(c->Id()));
    // Every column's new cells go to the form's data.
    for (TformField_GridColumn* c : FGridColumns)
        c->DataChanged();
    return true;
}

// FColIdx takes the list's size before this column is appended: the first column gets 0, the
// second 1. Registration order thus fixes the table position, and reordering FGridColumns later
// would part the two.
TformField_GridColumn::TformField_GridColumn(TFormField_Grid* ownerGrid, QWidget* owner, const QString& id,
                                             TFormFieldType type, int width, const QString& desc,
                                             const QStringList& attrs)
    : TFormField(owner, id, type, QPoint(0, 0), width, 0, desc, attrs), FOwner(ownerGrid),
      FColIdx(int(ownerGrid->FGridColumns.size()))
{
    ownerGrid->FGridColumns.push_back(this);
}

// Until the grid has its control, a value set here is dropped and GetData reads empty.
void TformField_GridColumn::SetData(const QString& value)
{
    if (FOwner->FControl)
        FOwner->FControl->SetData(FColIdx, value);
}

QString TformField_GridColumn::GetData()
{
    return FOwner->FControl ? FOwner->FControl->ColumnData(FColIdx) : QString();
}

// ---- Import grid --------------------------------------------------------------------------------

namespace {

struct PseudoColumn {
    const char* id;
    const char* caption;
};

// The lengths of these two tables are tied to showPopup, which counts the entries above the
// separator: one "do not import" entry plus 2 here makes 3, plus 3 for groups makes 4. Adding a
// row means changing that count too.
constexpr PseudoColumn kPersonColumns[] = {{"NUM_OF_AUTOESCORTS", "# of Escorts"},
                                           {"NAMES_OF_AUTOESCORTS", "Names of Escorts"}};
constexpr PseudoColumn kGroupColumns[] = {{"NUM_OF_GROUPMALES", "# Males in Group"},
                                          {"NUM_OF_GROUPFEMALES", "# Females in Group"},
                                          {"NUM_OF_GROUPMIXED", "# Group Members"}};

// The id doubles as the fallback text. An empty id gives an empty caption, which styleColumn then
// replaces with the unmapped mark.
QString fieldCaption(const QString& id)
{
    return id.isEmpty() ? QString() : LocalizedText(QStringLiteral("DATA_TEXT"), id, id);
}

} // namespace

TImportGrid1::TImportGrid1(QWidget* parent, TGridMode mode)
    : QWidget(parent), DrawGrid1(new QTableWidget(this)), FGridMode(mode)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(DrawGrid1);
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->verticalHeader()->setDefaultSectionSize(16);
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setColumnCount(0);
    DrawGrid1->setRowCount(1);
    // The mapping row is the header.
    connect(DrawGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) { showPopup(col); });
    TGuestDatasetFields* catalogue = mode == gmGroup ? static_cast<TGuestDatasetFields*>(GroupDatasetFields())
                                                     : GuestDatasetFields();
    // Without a catalogue the list of names stays empty, and the menu offers just "do not import"
    // and the counting columns until SetFieldNames is called.
    if (catalogue)
        SetFieldNames(ReadCommaList(catalogue->GetFieldNames()));
}

void TImportGrid1::SetFieldNames(const QStringList& fieldnames) { FFieldNames = fieldnames; }

// The order is a contract with showPopup: the empty id first, then the mode's counting columns,
// then the fields sorted by caption.
QList<QPair<QString, QString>> TImportGrid1::Choices() const
{
    QList<QPair<QString, QString>> out;
    out.append(
        {QString(),
         LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("UNMAPPED"), QStringLiteral("do not import"))});
    if (FGridMode == gmPerson)
        for (const auto& c : kPersonColumns)
            out.append({QLatin1String(c.id),
                        LocalizedText(QStringLiteral("DATA_TEXT"), QLatin1String(c.id), QLatin1String(c.caption))});
    else
        for (const auto& c : kGroupColumns)
            out.append({QLatin1String(c.id),
                        LocalizedText(QStringLiteral("DATA_TEXT"), QLatin1String(c.id), QLatin1String(c.caption))});
    QList<QPair<QString, QString>> fields;
    for (const QString& f : FFieldNames) {
        // A counting column stands above the separator already.
        if (std::any_of(out.begin(), out.end(), [&f](const auto& c) { return c.first == f; }))
            continue;
        const QString caption = fieldCaption(f);
        // A field whose caption is blank is not offered.
        if (!caption.trimmed().isEmpty())
            fields.append({f, caption});
    }
    // Lower-casing both captions makes the order ignore case; the stable sort keeps fields with
    // equal captions in the order of FFieldNames.
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.second.toLower(), b.second.toLower()) < 0;
    });
    return out + fields;
}

void TImportGrid1::showPopup(int col)
{
    // Runs before Choices is read, so a callback that calls SetFieldNames still shapes the menu
    // about to open.
    if (OnPopup)
        OnPopup();
    // Not modal: the menu closes by itself, and a test can look at it open.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ImportColumnMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Unmapped columns put the empty id into this set, which is why the "do not import" action
    // tests for an empty id before it is made checkable or checked.
    QSet<QString> used;
    for (int c = 0; c < DrawGrid1->columnCount(); ++c)
        if (const QTableWidgetItem* h = DrawGrid1->horizontalHeaderItem(c))
            used.insert(h->data(Qt::UserRole).toString());
    const auto choices = Choices();
    // Number of entries above the separator: "do not import" plus two counting columns for persons
    // or three for groups. The rest of the choices go to the wrapped list.
    const int pseudo = FGridMode == gmPerson ? 3 : 4;
    for (int i = 0; i < pseudo && i < choices.size(); ++i) {
        const QString id = choices[i].first;
        QAction* a = menu->addAction(choices[i].second, this, [this, col, id] { SelectColumn(col, id); });
        a->setCheckable(!id.isEmpty());
        a->setChecked(!id.isEmpty() && used.contains(id));
    }
    menu->addSeparator();
    // The fields in columns of 27, as long lists of fields wrap.
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("ImportColumnFields"));
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->viewport()->setAutoFillBackground(false);
    for (int i = pseudo; i < choices.size(); ++i) {
        auto* item = new QListWidgetItem(choices[i].second, list);
        item->setData(Qt::UserRole, choices[i].first);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The check mark only shows that some column has the field. Without the user-checkable
        // flag a click does not toggle it, and simply chooses the field.
        item->setData(Qt::CheckStateRole, used.contains(choices[i].first) ? Qt::Checked : Qt::Unchecked);
    }
    constexpr int rowsPerColumn = 27;
    const int rowHeight = list->count() ? list->sizeHintForRow(0) : 0;
    const int rows = std::min(rowsPerColumn, static_cast<int>(list->count()));
    // Division rounded up: 27 fields give 53 / 27 = 1 column, 28 give 54 / 27 = 2, and 60 give 86
    // / 27 = 3.
    const int columns = (static_cast<int>(list->count()) + rowsPerColumn - 1) / rowsPerColumn;
    const int columnWidth = list->sizeHintForColumn(0) + 8;
    list->setGridSize(QSize(columnWidth, rowHeight));
    // The scroll bars are off, so the fixed size has to hold every column and row; max keeps one
    // column's width when there are no fields.
    list->setFixedSize(columnWidth * std::max(columns, 1), rowHeight * rows + 2 * list->frameWidth() + 2);
    connect(list, &QListWidget::itemClicked, this, [this, col, menu](QListWidgetItem* item) {
        // The id is copied before the menu closes, because closing marks the menu for deletion and
        // the list and its items go with it.
        const QString id = item->data(Qt::UserRole).toString();
        menu->close();
        SelectColumn(col, id);
    });
    // Choosing with the keyboard is forwarded to the click signal, so both take the same path.
    connect(list, &QListWidget::itemActivated, list, &QListWidget::itemClicked);
    auto* fields = new QWidgetAction(menu);
    fields->setDefaultWidget(list);
    menu->addAction(fields);
    // The section's rectangle is in the header viewport's coordinates, which follow horizontal
    // scrolling, so the menu opens right under the column that was clicked.
    const QRect cell(DrawGrid1->horizontalHeader()->sectionViewportPosition(col), 0,
                     DrawGrid1->horizontalHeader()->sectionSize(col), DrawGrid1->horizontalHeader()->height());
    menu->popup(DrawGrid1->horizontalHeader()->viewport()->mapToGlobal(cell.bottomLeft()));
}

// Decides by the id under Qt::UserRole, not by the text. For a mapped column it only resets the
// colours; the caption must already have been set by the caller.
void TImportGrid1::styleColumn(int col)
{
    QTableWidgetItem* header = DrawGrid1->horizontalHeaderItem(col);
    if (!header)
        return;
    const bool unmapped = header->data(Qt::UserRole).toString().isEmpty();
    if (unmapped)
        header->setText(
            LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("UNMAPPED_COL"), QStringLiteral("<none>")));
    header->setForeground(unmapped ? QBrush(Qt::red) : QBrush());
    for (int r = 0; r < DrawGrid1->rowCount(); ++r) {
        QTableWidgetItem* cell = DrawGrid1->item(r, col);
        // A position without an item cannot hold a colour, so an empty item is made for it.
        if (!cell) {
            cell = new QTableWidgetItem;
            DrawGrid1->setItem(r, col, cell);
        }
        cell->setBackground(unmapped ? QBrush(QColor(230, 230, 230)) : QBrush());
        cell->setForeground(unmapped ? QBrush(Qt::red) : QBrush());
    }
}

// With field F over column 2, choosing F for column 0 clears column 2 to unmapped and then puts F
// over column 0. OnChange runs once, after both are done; a column out of range changes nothing
// and reports nothing.
void TImportGrid1::SelectColumn(int col, const QString& fieldid)
{
    if (col < 0 || col >= DrawGrid1->columnCount())
        return;
    // A field feeds at most one column; a counting column is not taken
    // from the columns that have it already.
    const bool pseudo = std::any_of(std::begin(kPersonColumns), std::end(kPersonColumns),
                                    [&fieldid](const PseudoColumn& c) { return fieldid == QLatin1String(c.id); }) ||
        std::any_of(std::begin(kGroupColumns), std::end(kGroupColumns),
                    [&fieldid](const PseudoColumn& c) { return fieldid == QLatin1String(c.id); });
    // The empty id is left out of the search, as it may stand over many columns at once.
    if (!fieldid.isEmpty() && !pseudo)
        for (int c = 0; c < DrawGrid1->columnCount(); ++c)
            if (c != col && DrawGrid1->horizontalHeaderItem(c) &&
                DrawGrid1->horizontalHeaderItem(c)->data(Qt::UserRole).toString() == fieldid) {
                DrawGrid1->horizontalHeaderItem(c)->setData(Qt::UserRole, QString());
                DrawGrid1->horizontalHeaderItem(c)->setText(QString());
                styleColumn(c);
            }
    auto* item = new QTableWidgetItem(fieldCaption(fieldid));
    item->setData(Qt::UserRole, fieldid);
    // The table takes ownership of the item and deletes the one it replaces, so pointers to the
    // old header item must not be kept.
    DrawGrid1->setHorizontalHeaderItem(col, item);
    styleColumn(col);
    if (OnChange)
        OnChange();
}

void TImportGrid1::SetData(const QStringList& data, QChar datacolsep, QChar, bool bIgnoreFirst)
{
    QList<QStringList> records;
    records.reserve(data.size());
    for (const QString& line : data) {
        QStringList values;
        SplitQuotedLine(line, values, u'"', datacolsep);
        records << values;
    }
    SetRecords(records, bIgnoreFirst);
}

// Rebuilds the whole table but keeps the mapping by position: a column that remains keeps its id,
// an added one starts unmapped, and ids beyond the new column count are lost. OnChange is not
// called.
void TImportGrid1::SetRecords(const QList<QStringList>& records, bool bIgnoreFirst)
{
    // A column per value, up to what a guest list can hold: text of
    // thousands of columns is not read as one.
    constexpr int maxColumns = 1024;
    int cols = 0;
    for (const QStringList& r : records)
        cols = std::min(maxColumns, std::max(cols, int(r.size())));
    // The mapping of the columns that stay.
    const QStringList mapping = ReadCommaList(GetDataColMapping());
    const int skip = bIgnoreFirst && !records.isEmpty() ? 1 : 0;
    // At least one row stays. A single record that is skipped as the heading gives max(1, 0) = 1
    // row, and since index 0 + 1 is past the end, that row is blank.
    const int rows = std::max(1, int(records.size()) - skip);
    DrawGrid1->setUpdatesEnabled(false);
    DrawGrid1->clear();
    DrawGrid1->setColumnCount(cols);
    DrawGrid1->setRowCount(rows);
    for (int c = 0; c < cols; ++c) {
        const QString id = c < mapping.size() ? mapping[c] : QString();
        auto* item = new QTableWidgetItem(fieldCaption(id));
        item->setData(Qt::UserRole, id);
        DrawGrid1->setHorizontalHeaderItem(c, item);
    }
    for (int r = 0; r < rows; ++r) {
        const QStringList* values = r + skip < records.size() ? &records[r + skip] : nullptr;
        for (int c = 0; c < cols; ++c) {
            const QString v = values && c < values->size() ? values->at(c) : QString();
            // A value of nothing but spaces shows as blank; other values keep their spaces.
            DrawGrid1->setItem(r, c, new QTableWidgetItem(v.trimmed().isEmpty() ? QString() : v));
        }
    }
    // Styling follows the filling, because setItem replaces a cell's item and its colours with it.
    for (int c = 0; c < cols; ++c)
        styleColumn(c);
    DrawGrid1->setUpdatesEnabled(true);
}

// Writes one entry per column, empty for an unmapped one, so that position in the list equals
// column number. Leaving the empty entries out would shift every later field to the wrong column.
QString TImportGrid1::GetDataColMapping() const
{
    QStringList ids;
    for (int c = 0; c < DrawGrid1->columnCount(); ++c) {
        const QTableWidgetItem* h = DrawGrid1->horizontalHeaderItem(c);
        ids << (h ? h->data(Qt::UserRole).toString() : QString());
    }
    return WriteCommaList(ids);
}

// The list's length becomes the column count, so a shorter mapping cuts columns off the preview.
// OnChange stays silent: a mapping that comes from the form's data is not reported back as an
// edit.
void TImportGrid1::SetDataColMapping(const QString& colmapping)
{
    const QStringList ids = ReadCommaList(colmapping);
    DrawGrid1->setColumnCount(int(ids.size()));
    for (int c = 0; c < ids.size(); ++c) {
        auto* item = new QTableWidgetItem(fieldCaption(ids[c]));
        item->setData(Qt::UserRole, ids[c]);
        DrawGrid1->setHorizontalHeaderItem(c, item);
        styleColumn(c);
    }
}

TFormField_ImportGrid::TFormField_ImportGrid(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos,
                                             int width, int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs),
      fGridMode(AttrValue(attrs, QStringLiteral("@gridmode")).compare(QStringLiteral("GROUP"), Qt::CaseInsensitive) == 0
                    ? gmGroup
                    : gmPerson),
      FRowCount(AttrInt(attrs, QStringLiteral("@rowcount"), 5))
{
}

void TFormField_ImportGrid::Instantiate()
{
    Fcontrol = makeControl(new TImportGrid1(fOwner, fGridMode));
    placeMain(Fcontrol, fheight > 0 ? fheight : 120);
    // From here on each choice in the header menu reaches the form's data through DataChanged.
    Fcontrol->OnChange = [this] { DataChanged(); };
    UpdateControlState();
}

void TFormField_ImportGrid::SetData(const QString& value)
{
    // An unchanged mapping is not applied again, which spares rebuilding and restyling the header.
    if (Fcontrol && value != Fcontrol->GetDataColMapping())
        Fcontrol->SetDataColMapping(value);
}

QString TFormField_ImportGrid::GetData() { return Fcontrol ? Fcontrol->GetDataColMapping() : QString(); }

QWidget* TFormField_ImportGrid::GetWinControl() { return Fcontrol; }

// Focus goes to the table inside the control, and is refused while that table is hidden or
// disabled.
bool TFormField_ImportGrid::SetFocus()
{
    if (!Fcontrol || !Fcontrol->DrawGrid1->isVisible() || !Fcontrol->DrawGrid1->isEnabled())
        return false;
    Fcontrol->DrawGrid1->setFocus();
    return true;
}

bool TFormField_ImportGrid::GetControlSize(QSize& size)
{
    if (!Fcontrol)
        return false;
    size = QSize(Fcontrol->width() + flwidth, Fcontrol->height());
    return true;
}

void TFormField_ImportGrid::UpdateControlState()
{
    // Enables or disables the inner table, the same widget whose state SetFocus checks.
    if (Fcontrol)
        Fcontrol->DrawGrid1->setEnabled(IsEnabled());
}

// The lines only fill the preview; the field's own value remains the column mapping. A call before
// Instantiate has no effect.
void TFormField_ImportGrid::SetImportData(const QStringList* data, QChar datacolsep, QChar datasetsep,
                                          bool bIgnoreFirst)
{
    if (data && Fcontrol)
        Fcontrol->SetData(*data, datacolsep, datasetsep, bIgnoreFirst);
}
