#pragma once
// List fields of dynamic forms beyond the list box: the list view
// ("LISTVIEW", rows of small data sets whose columns are keys of the form,
// one comma list per key), the drag object that carries items between list
// fields, the pop-up menu of item actions of a list field and the transfer
// buttons ("TRANSFER") that move entries from a list box into a list view.

#include "dynforms/formfield.h"
#include "foundation/objectref.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class TDataListView;
class TGenericDataSet;
class TFormField_ListView;

// The items of a drag between list fields: texts (list box keys or a list
// view row's first column) with the row they stand for (list views) and
// their positions in the source.
class TFormFieldDragObject {
public:
    explicit TFormFieldDragObject(TFormField* dragsourcefield) : FDragSourceField(dragsourcefield) {}
    void SetDragData(const QString& commaText);
    void SetDragData(const QStringList& texts, const QList<TGenericDataSet*>& objects = {});
    void AddDragIndex(int idx) { FDraggedIndices.append(idx); }

    QStringList FDraggedData;
    // Parallel to FDraggedData; the rows' data sets belong to their list
    // view, which may free them before the drop: a handle reads nullptr then.
    QList<TRef<TGenericDataSet>> FDraggedObjects;
    QList<int> FDraggedIndices;
    TFormField* FDragSourceField;
};

// The item actions of a list box or list view field: remove, move up, move
// down and properties, named <first id of the field>_ITEM_... and offered in
// a pop-up menu.
class TListBoxActionModule : public QObject {
    Q_OBJECT
public:
    TListBoxActionModule(QObject* owner, TFormField* contextField);
    // Runs the update handlers (enabled and visible states).
    void UpdateActions();

    QAction* ITEM_REMOVE;
    QAction* ITEM_MOVEUP;
    QAction* ITEM_MOVEDOWN;
    QAction* ITEM_PROPERTIES;
    QMenu* PopupMenu;
    TFormField* FContextField;
};

// One column of a list view: its key and position.
class TFormField_LVColumn : public TFormField {
public:
    TFormField_LVColumn(TFormField_ListView* ownerLV, QWidget* owner, const QString& id, int colidx);
    void Instantiate() override {}
    void SetData(const QString&) override {}
    QString GetData() override;
    bool GetControlSize(QSize&) override { return false; }
    bool SetFocus() override { return false; }
    void UpdateControlState() override {}
    void SetVisible(bool) override {}
    TFormField_ListView* FOwner;
    int FColIdx;
};

class TFormField_ListView : public TFormField {
public:
    TFormField_ListView(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                        const QString& desc, const QStringList& attrs);
    ~TFormField_ListView() override;
    void Instantiate() override;
    // Reloads the rows from the form's data (the value itself is ignored).
    void SetData(const QString& value) override;
    QString GetData() override { return QString(); }
    bool GetControlSize(QSize& size) override;
    QWidget* GetWinControl() override;
    void UpdateControlState() override;

    int RowCount() const { return int(fContents.size()); }
    TGenericDataSet* Row(int i) const { return fContents[size_t(i)].get(); }
    int SelectedRow() const;
    void SelectRow(int row);
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanRemoveSelected() const;
    bool CanEditDetails() const;
    void MoveSelectedUp();
    void MoveSelectedDown();
    void RemoveSelectedFromField();
    // The details prompt of the selected row; true when confirmed.
    bool DoEditDetails();
    // One new row per entry, the last selected.
    void AddData(const QStringList& seldata, const QList<TGenericDataSet*>& objects = {});

    std::unique_ptr<TFormFieldDragObject> StartDrag();
    bool DragOver(const TFormFieldDragObject* source) const;
    // A drop at row `position` (-1: below the last row). `source` nullptr: a
    // drag from outside the forms, which adds nothing.
    void DragDrop(const TFormFieldDragObject* source, int position);

    TDataListView* fControl = nullptr;
    std::vector<std::unique_ptr<TGenericDataSet>> fContents;
    std::vector<std::unique_ptr<TFormField_LVColumn>> fColumns;
    QStringList fColAlign;
    QStringList fColWidths;
    unsigned fFlags = 0;
    QStringList FTargetFields;
    QString FDetailsPrompt;
    QString FDropEvent;
    TListBoxActionModule* FActionModule = nullptr;

private:
    std::unique_ptr<TGenericDataSet> newRow(const QString& text, TGenericDataSet* object);
    void rebuild();
    // The details prompt confirmed an edit of the selected row.
    void detailsEdited();
    void writeBack();
    void moveSelected(int delta);
    bool fWriting = false;
};

// The "->" and "<-" buttons between a list box (left) and a list view
// (right).
class TTransferButtonFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTransferButtonFrame(QWidget* parent = nullptr);
    void SetFields(TFormField* left, TFormField* right);
    // The update handlers of both actions.
    void UpdateActions();

    QAction* ActionTransferRight;
    QAction* ActionTransferLeft;
    QPushButton* Button1;
    QPushButton* Button2;
    TFormField* LeftField = nullptr;
    TFormField* RightField = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void transferRight();
    void transferLeft();
};

class TFormField_TransferButtons : public TFormField {
public:
    TFormField_TransferButtons(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                               int labelWidth, const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString&) override {}
    QString GetData() override { return QString(); }
    bool GetControlSize(QSize& size) override;
    TTransferButtonFrame* FControl = nullptr;
    QString FLeftFieldID;
    QString FRightFieldID;
};

// The flags of "operations", "multiselect" and "sorted" (the list box's
// flag values).
unsigned ReadListFieldFlags(const QStringList& attrs);

// Delete pressed in a list control.
class DeleteKeyHook : public QObject {
public:
    DeleteKeyHook(QWidget* w, std::function<void()> fn);
    bool eventFilter(QObject*, QEvent* e) override;

private:
    std::function<void()> FFn;
};

class QListWidget;
// The list box and list view controls of list fields: they start drags of
// the field's selection and hand drops to the field.
QListWidget* NewFieldListWidget(QWidget* parent, TFormField* field);
TDataListView* NewFieldDataListView(QWidget* parent, TFormField* field);
