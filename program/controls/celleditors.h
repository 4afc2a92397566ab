#pragma once
// In-place cell editors of the program's grids, one per column
// (QAbstractItemView::setItemDelegateForColumn): a combo box, an owner-drawn
// group combo box, a number edit with an optional spin button and a check
// box. Each decides which keys end editing; ending writes the value back as
// the cell text, moves the current cell as the key would and gives the grid
// the focus.
//
// Keys:        combo box               number edit               check box
// Tab          ends (grid uses tabs)   same                      same
// Enter        ends, moves down        ends, moves down          stays
//              (not while dropped down)
// Arrows       stay in the editor      stay (Up/Down spin)       end, move

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QPainter;
class TNumericStaticEdit;

class TMetaCellEditor : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TMetaCellEditor(QObject* parent = nullptr);

    QString DefaultText() const { return FDefaultText; }
    void SetDefaultText(const QString& text) { FDefaultText = text; }
    // Asked before a key ends editing: may change the decision and the key
    // the grid then handles.
    std::function<void(int& key, bool& allow)> OnAllowEndEdit;

    // The in-place control of the editing in progress, nullptr when none.
    QWidget* Editor() const { return FEditor; }

    // What a key in the in-place control does.
    enum KeyAction { kaStay, kaEnd, kaIgnore };
    virtual KeyAction KeyActionFor(QWidget* editor, int key) const = 0;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    virtual QWidget* CreateInplace(QWidget* parent) const = 0;
    // The text the control writes back into the cell.
    virtual QString EndEdit(QWidget* editor) const = 0;
    bool eventFilter(QObject* object, QEvent* event) override;
    // Ends editing by `key`: write back, close, move the current cell.
    void EndEditByKey(QWidget* editor, int key);

    static QString CellText(const QModelIndex& index);

private:
    QString FDefaultText;
    mutable QWidget* FEditor = nullptr;
    mutable QAbstractItemView* FView = nullptr;
};

enum TComboStyle { csDropDown, csDropDownList, csOwnerDrawFixed };

class TOVComboCellEditor : public TMetaCellEditor {
    Q_OBJECT
public:
    explicit TOVComboCellEditor(QObject* parent = nullptr);
    TComboStyle Style() const { return FStyle; }
    void SetStyle(TComboStyle style) { FStyle = style; }
    QStringList Items() const { return FItems; }
    // Also reaches the control while editing.
    void SetItems(const QStringList& items);

    KeyAction KeyActionFor(QWidget* editor, int key) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

protected:
    QWidget* CreateInplace(QWidget* parent) const override;
    QString EndEdit(QWidget* editor) const override;

private:
    TComboStyle FStyle = csDropDownList;
    QStringList FItems;
};

// The items are drawn by OnDrawItem (painter, rectangle, item, selected),
// 15 pixels high unless OnMeasureItem says otherwise.
class TOVGroupComboCellEditor : public TOVComboCellEditor {
    Q_OBJECT
public:
    explicit TOVGroupComboCellEditor(QObject* parent = nullptr);
    std::function<void(QPainter* p, const QRect& rect, int index, bool selected)> OnDrawItem;
    std::function<void(int index, int& height)> OnMeasureItem;

protected:
    QWidget* CreateInplace(QWidget* parent) const override;
};

class TOVNumericCellEditor : public TMetaCellEditor {
    Q_OBJECT
public:
    explicit TOVNumericCellEditor(QObject* parent = nullptr);
    QString StaticText() const { return FStaticText; }
    void SetStaticText(const QString& text) { FStaticText = text; }
    int StaticTextWidth() const { return FStaticTextWidth; }
    void SetStaticTextWidth(int width) { FStaticTextWidth = width; }
    bool ShowSpinEdit() const { return FShowSpinEdit; }
    void SetShowSpinEdit(bool show) { FShowSpinEdit = show; }
    int MinValue() const { return FMinValue; }
    void SetMinValue(int v);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int v);
    int MaxDigits() const { return FMaxDigits; }
    void SetMaxDigits(int digits);
    // The live control while editing, else nullptr.
    TNumericStaticEdit* Inplace() const;

    KeyAction KeyActionFor(QWidget* editor, int key) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

protected:
    QWidget* CreateInplace(QWidget* parent) const override;
    QString EndEdit(QWidget* editor) const override;

private:
    QString FStaticText;
    int FStaticTextWidth = 0;
    bool FShowSpinEdit = false;
    int FMinValue = 0;
    int FMaxValue = 100;
    int FMaxDigits = 0;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// The owner sets the check state from the cell (OnSetState) and makes the
// cell text from it (OnSetText); without OnSetText the cell keeps its text.
class TCheckBoxCellEditor : public TMetaCellEditor {
    Q_OBJECT
public:
    explicit TCheckBoxCellEditor(QObject* parent = nullptr);
    TCheckBoxState State() const;
    void SetState(TCheckBoxState state);
    std::function<void(TCheckBoxCellEditor* sender)> OnSetState;
    std::function<void(TCheckBoxCellEditor* sender, QString& text)> OnSetText;
    std::function<void(TCheckBoxCellEditor* sender)> OnClick;

    KeyAction KeyActionFor(QWidget* editor, int key) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    QWidget* CreateInplace(QWidget* parent) const override;
    QString EndEdit(QWidget* editor) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    mutable TCheckBoxState FCheckBoxState = cbUnchecked;
};
