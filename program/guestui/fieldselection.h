#pragma once
// The column chooser of the lists and the quick entry grid: the form
// "FIELDSEL" over a column list ("ID:visible:width[:0]", comma separated)
// and an optional field map, shown modally.

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class TdynamicFrame;
class TGenericDataSet;
class TProgramState;

class TFormFieldSel : public QDialog {
    Q_OBJECT
public:
    // Its form reads the program's state `state` (nullptr: none).
    explicit TFormFieldSel(TProgramState* state, QWidget* parent = nullptr);
    ~TFormFieldSel() override;

    // Binds the exchanged data set (FSEL_FIELDS, FSEL_FIELDMAP).
    void SetDataSet(TGenericDataSet* data);
    QAction* CloseOk() const { return FieldSelFormActions.value(0); }
    QAction* CloseCancel() const { return FieldSelFormActions.value(1); }
    // The form; its local data are the values the dialog edits.
    TdynamicFrame* Frame() const { return fdynform; }

private:
    TdynamicFrame* fdynform = nullptr;
    QList<QAction*> FieldSelFormActions;
};

// Shows the chooser with `fields` (changed only on OK) and `fieldmap`; 1 for
// OK, 2 for anything else. The chooser's form reads `state`.
int ShowFieldSelection(TProgramState* state, QString& fields, const QString& fieldmap = QString());
