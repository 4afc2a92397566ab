#pragma once
// The grid field of dynamic forms ("GRID"): a table whose columns are
// fields of their own ("column" elements after the grid). Each column's
// value is its cells, one per row, as a comma list; the first column sets
// the number of rows. A double click on a row edits it in the form named by
// "detail-prompt"; the edited cells reach the form's data.

#include "dynforms/formfield.h"

#include <QWidget>

#include <functional>

class TGridFrame;
class TformField_GridColumn;

class TFormField_Grid : public TFormField {
public:
    TFormField_Grid(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                    const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString&) override {}
    QString GetData() override { return QString(); }
    bool GetControlSize(QSize& size) override;
    QWidget* GetWinControl() override;
    bool SetFocus() override { return false; }
    void UpdateControlState() override;

    // A column field from a "column" element's attributes.
    TformField_GridColumn* CreateColumnField(const QString& fieldid, const QStringList& properties);
    // Out of range: nullptr and an empty id.
    TformField_GridColumn* ColumnAt(int position) const;
    QString ColumnNameAt(int position) const;
    int ColumnCount() const { return int(FGridColumns.size()); }
    // The details prompt of a data row; true when it was confirmed.
    bool EditRowDetails(int row);

    TGridFrame* FControl = nullptr;
    std::vector<TformField_GridColumn*> FGridColumns; // owned by the page or frame
    QString FDetailsPrompt;
};

class TformField_GridColumn : public TFormField {
public:
    TformField_GridColumn(TFormField_Grid* ownerGrid, QWidget* owner, const QString& id, TFormFieldType type, int width,
                          const QString& desc, const QStringList& attrs);
    void Instantiate() override {}
    void SetData(const QString& value) override;
    // The column's cells as a comma list.
    QString GetData() override;
    bool GetControlSize(QSize&) override { return false; }
    bool SetFocus() override { return false; }
    void UpdateControlState() override {}
    TFormField_Grid* OwnerGrid() const { return FOwner; }
    int ColIdx() const { return FColIdx; }

    TFormField_Grid* FOwner;
    int FColIdx;
};

// The preview of an import: row 0 maps each column to a program field (a
// guest field in person mode, a group field in group mode, or one of the
// mode's counting columns), chosen from the header's pop-up; the rows below
// show the lines to import.
class QMenu;
class QTableWidget;

enum TGridMode { gmPerson, gmGroup };

class TImportGrid1 : public QWidget {
    Q_OBJECT
public:
    TImportGrid1(QWidget* parent, TGridMode mode);
    TGridMode GridMode() const { return FGridMode; }
    // The offered field ids (the catalogue's by default).
    void SetFieldNames(const QStringList& fieldnames);
    // Splits every line at `datacolsep` (double quotes enclose values that
    // hold it); skips the first line when asked. Row 0 keeps its mapping.
    void SetData(const QStringList& data, QChar datacolsep, QChar datasetsep, bool bIgnoreFirst);
    // The preview of records already split into values.
    void SetRecords(const QList<QStringList>& records, bool bIgnoreFirst);
    QString GetDataColMapping() const;
    void SetDataColMapping(const QString& colmapping);
    // Puts `fieldid` over column `col` (taking a field, not a counting
    // column, from any other column).
    void SelectColumn(int col, const QString& fieldid);
    // The choices of the header pop-up: (id, caption), in menu order.
    QList<QPair<QString, QString>> Choices() const;

    QTableWidget* DrawGrid1;
    std::function<void()> OnChange;
    // Runs as the header's pop-up opens.
    std::function<void()> OnPopup;

private:
    void showPopup(int col);
    // A column without a field: "<none>" in red over grey cells in red.
    void styleColumn(int col);
    TGridMode FGridMode;
    QStringList FFieldNames;
};

class TFormField_ImportGrid : public TFormField {
public:
    TFormField_ImportGrid(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                          const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    bool SetFocus() override;
    bool GetControlSize(QSize& size) override;
    void UpdateControlState() override;
    // The lines of the file to import; nothing happens without lines.
    void SetImportData(const QStringList* data, QChar datacolsep, QChar datasetsep, bool bIgnoreFirst);

    TImportGrid1* Fcontrol = nullptr;
    TGridMode fGridMode = gmPerson;
    int FRowCount = 5;
};
