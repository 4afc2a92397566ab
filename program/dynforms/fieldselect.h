#pragma once
// The field chooser of dynamic forms ("FIELDSEL"): a check list of fields
// whose order, visibility and widths the user sets; its value is the list of
// field specs "ID:visible:width[:0]" (":0" for a field the user may not move
// or toggle). With a field mapping (program field = database field, from
// the local field named by "fieldmap") the items show the program fields the
// listed database fields feed.

#include "dynforms/formfield.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QListWidget;
class QLabel;
class TFieldItem;
class TFieldItems;
class TFieldMap;
class TNumericStaticEdit;

class TFieldSelListBox : public QWidget {
    Q_OBJECT
public:
    explicit TFieldSelListBox(QWidget* parent = nullptr);
    ~TFieldSelListBox() override;

    // Loads the specs (nothing happens when they equal, ignoring case, what
    // the list holds or last reported).
    void SetFields(const QString& fieldlist);
    QString GetFields() const;
    // "program=database,..." or empty (the items show their own ids).
    void SetfieldMapping(const QString& fieldmap);
    std::function<void()> OnChange;

    // The field of list row `row`, nullptr when none.
    TFieldItem* FieldAt(int row) const;

    QListWidget* CheckListBox1;
    QAction* FIELDSEL_MOVEUP;
    QAction* FIELDSEL_MOVEDOWN;
    QAction* FIELDSEL_SHOWFIELD;
    QAction* FIELDSEL_HIDEFIELD;
    QLabel* Label1;
    TNumericStaticEdit* WidthEdit;

    void MoveSelected(int step);
    void ShowSelected(bool visible);
    // The actions' enabled states from the selection.
    void UpdateActions();

protected:
    // Stores the specs as reported and tells OnChange.
    virtual void Changed();

private:
    void fillList();
    // The number in the box (or the spin position) as the field's width;
    // `rewrite` shows the number kept inside the range.
    void widthEdited(bool rewrite);
    int currentRow() const;
    std::unique_ptr<TFieldItems> FFields;
    std::vector<TFieldItem*> FOrder; // every field, in list order
    std::unique_ptr<TFieldMap> FMap;
    bool FMapped = false;
    bool FFilling = false;
    QString FFieldContent;
};

class TFormField_FieldSel : public TFormField {
public:
    TFormField_FieldSel(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                        const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    bool GetControlSize(QSize& size) override;
    void UpdateControlState() override;

    TFieldSelListBox* FControl = nullptr;
    QString FFieldMapName;
};
