#include "dynforms/gridfields.h"

#include "dynforms/dynframe.h"

#include "foundation/controls/ovstringgrid.h"
#include "foundation/dataset.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"

#include <QHeaderView>

TFormField_Grid::TFormField_Grid(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                 int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs),
      FDetailsPrompt(AttrValue(attrs, QStringLiteral("@detail-prompt")))
{
}

void TFormField_Grid::Instantiate()
{
    FControl = makeControl(new TGridFrame(fOwner));
    FControl->SetOwnerField(this);
    FControl->TranslateText = [](const QString& key) { return LocalizedText(QStringLiteral("DATA_TEXT"), key, key); };
    FControl->OnRowDetails = [this](int row) { EditRowDetails(row); };
    placeMain(FControl, fheight > 0 ? fheight : 120);
    TOVStringGrid* grid = FControl->StringGrid1;
    if (!FGridColumns.empty())
        grid->setColumnCount(int(FGridColumns.size()));
    QStringList titles;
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
    size = QSize(FControl->width() + flwidth, FControl->height());
    return true;
}

QWidget* TFormField_Grid::GetWinControl() { return FControl; }

void TFormField_Grid::UpdateControlState()
{
    if (FControl)
        FControl->setEnabled(IsEnabled());
}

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
    for (TformField_GridColumn* c : FGridColumns)
        FControl->SetCellValue(c->FColIdx, row, values.GetField(c->Id()));
    // Every column's new cells go to the form's data.
    for (TformField_GridColumn* c : FGridColumns)
        c->DataChanged();
    return true;
}

TformField_GridColumn::TformField_GridColumn(TFormField_Grid* ownerGrid, QWidget* owner, const QString& id,
                                             TFormFieldType type, int width, const QString& desc,
                                             const QStringList& attrs)
    : TFormField(owner, id, type, QPoint(0, 0), width, 0, desc, attrs), FOwner(ownerGrid),
      FColIdx(int(ownerGrid->FGridColumns.size()))
{
    ownerGrid->FGridColumns.push_back(this);
}

void TformField_GridColumn::SetData(const QString& value)
{
    if (FOwner->FControl)
        FOwner->FControl->SetData(FColIdx, value);
}

QString TformField_GridColumn::GetData()
{
    return FOwner->FControl ? FOwner->FControl->ColumnData(FColIdx) : QString();
}
