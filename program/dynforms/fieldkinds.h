#pragma once
// The field kinds of dynamic forms: text, check, folder path, numeric, date,
// time, combo, edit combo, radio, label, hidden and block. CreateFormField
// makes the field of a kind (nullptr for kinds that make no field).

#include "dynforms/formfield.h"
#include "platform/prompts.h"

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class QToolButton;
class QAction;
class QListWidget;
class QSlider;
class TColorPickCombo;
class TGenericDataSet;
class QPushButton;
class QRadioButton;
class TFormFieldDragObject;
class TListBoxActionModule;

TFormField* CreateFormField(QWidget* owner, const QString& id, TFormFieldType type, int width, int labelWidth,
                            const QString& desc, const QStringList& attrs);

class TFormField_Text : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    void UpdateControlState() override;
    QLineEdit* fControl = nullptr;
};

class TFormField_Check : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    QCheckBox* fControl = nullptr;
};

class TFormField_Folder : public TFormField {
public:
    TFormField_Folder(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                      const QString& desc, const QStringList& attrs);
    // The edit may outlive the field (it loses the focus while it goes):
    // its exit check goes first.
    ~TFormField_Folder() override { delete fExitHook; }
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    bool GetControlSize(QSize& size) override;
    QWidget* GetWinControl() override;
    void UpdateControlState() override;
    void Browse();
    // Leaving the edit: offers to create a folder that does not exist.
    void ExitCheck();
    QLineEdit* fControl = nullptr;
    QToolButton* fBrowser = nullptr;
    QPointer<QObject> fExitHook;
    QString fBrowserTitle;
    QString fLastValue;
};

// Numbers are stored with a dot as decimal separator, followed by the unit
// text; the edit shows them in the user's locale. The stored value is kept
// within the field's range; the text is corrected to it only when the user
// leaves the edit or presses Enter, never while typing, and a hint names the
// range. A number beyond what the field holds at all (32 bits of the last
// decimal place) is not even typed: the edit keeps the text it had.
class TFormField_Numeric : public TFormField {
public:
    TFormField_Numeric(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                       const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    bool GetControlSize(QSize& size) override;
    QWidget* GetWinControl() override;
    void UpdateControlState() override;
    void Spin(int steps);
    QLineEdit* fControl = nullptr;
    QWidget* fSpin = nullptr;
    QLabel* fUnitLabel = nullptr;
    int fMaxDigits = 0;
    qint64 fMinValue = -2147483647;
    qint64 fMaxValue = 2147483647;
    bool fSpinEdit = false;
    QString fUnitText;
    int fUnitWidth = 0;
    int fDecPos = 0;

private:
    QString show(double v) const;
    bool fTyping = false; // the form is told of a key typed into the edit
    double parseShown(const QString& text, bool* ok = nullptr) const;
    double scale() const;
    // The text's number in units of the last decimal place (0 for no
    // number); none when it is more than the field can hold at all.
    std::optional<qint64> unitsOf(const QString& text) const;
    QString stored(qint64 units) const;
    // The hint that names the field's range.
    QString rangeText() const;
    // The value last shown or taken, in units of the last decimal place.
    qint64 fLastUnits = 0;
};

// AMOUNT and MONEY: a currency amount, stored with two decimals and a dot
// as decimal separator, shown in the user's locale with the currency (the
// SYS_CURRENCY setting) inside the edit. The form learns of every key typed
// (the text stays as typed) and of the amount as shown when the user leaves
// the edit. With a formula it shows the sum of its operands and is not
// edited by hand.
class TAmountStaticEdit;

class TFormField_Amount : public TFormField {
public:
    TFormField_Amount(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                      const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void Recalculate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    bool GetControlSize(QSize& size) override;
    QWidget* GetWinControl() override;
    void UpdateControlState() override;
    // A stored amount ("1234.5", also "1234,5") in units of 1/10000; false
    // when it is no number.
    static bool ReadStoredAmount(const QString& text, qint64& amount);
    // An amount in units of 1/10000 with two decimals and a dot, the last
    // decimal rounded half to even.
    static QString WriteStoredAmount(qint64 amount);

    TAmountStaticEdit* fControl = nullptr;
    bool fTyping = false; // the form is told of a key typed into the edit
    int fMaxDigits = 0;
    int fDecPos = 2;
    QString fUnitText;
    int fUnitWidth = 0;
};

class TFormField_Date : public TFormField {
public:
    void Instantiate() override;
    using TFormField::TFormField;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    // Delete or Backspace in the picker.
    void ClearDate();
    // Opens the calendar (a click into the empty field).
    void DropDown();
    QDateEdit* fControl = nullptr;
    bool FDTMDateEmpty = true;
    bool fDropping = false;
};

class TFormField_Time : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    QTimeEdit* fControl = nullptr;
};

// A drop-down list of the field's options; stores the choice of the
// selected option.
class TFormField_Combo : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    // Reloads the options from the choice set (the "options" element).
    void LoadOptions();
    QComboBox* fControl = nullptr;
    QString fChoiceSet;
    bool fEditable = false;
};

// One radio button standing for the value "value"; fields sharing an id
// form a group through the data they show.
class TFormField_Radio : public TFormField {
public:
    TFormField_Radio(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                     const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    QRadioButton* fControl = nullptr;
    QString FSelValue;
};

// One check box over several keys (its id is a comma list): checked when
// all are true, grey when some are; a click stores "1" or "0" in all.
class TFormField_MultiCheck : public TFormField {
public:
    TFormField_MultiCheck(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                          const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override { return QString(); }
    QWidget* GetWinControl() override;
    void Click();
    QCheckBox* fControl = nullptr;
    QStringList fDependentFields;
};

class TFormField_Label : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    bool SetFocus() override { return false; }
    QLabel* fControl = nullptr;
};

// A multi-line text; "\n" in the data are line breaks, lines are stored
// with CR LF after each.
class TFormField_Block : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    void UpdateControlState() override;
    QPlainTextEdit* fControl = nullptr;
};

// A push button running the frame's action named like the field's id.
class TFormField_Button : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString&) override {}
    QString GetData() override { return QString(); }
    QWidget* GetWinControl() override;
    void UpdateControlState() override;
    void ExecuteAction();
    QPushButton* fControl = nullptr;
    QAction* fAction = nullptr;
};

// The panel of a RENDERAREA field: its colour and a thin frame, and over
// them what the host's paint routine draws.
class TRenderArea : public QWidget {
public:
    TRenderArea(QWidget* parent, TFormField* ownerfield);
    // The values the user is editing: the local data set of the frame that
    // owns the area's field (nullptr without a field).
    TGenericDataSet* GetFormDataset() const;

    ov::RenderAreaPaint onPaint;
    TFormField* FField;
    QColor FColor = Qt::white;
    bool BlackAndWhite = false; // kept for the paint routines

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A preview drawn by the host's paint routine for the field id
// (TdynamicFrame::OnGetRenderProc), asked for once when the area is built.
// @background-color gives the area's colour (black without it, white for a
// text that is no colour); the area is at least 20 pixels high.
class TFormField_RenderArea : public TFormField {
public:
    TFormField_RenderArea(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                          const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString&) override {}
    QString GetData() override { return QString(); }
    bool GetControlSize(QSize& size) override;
    QWidget* GetWinControl() override { return fControl; }
    bool SetFocus() override { return false; }
    void UpdateVisibility() override;
    TRenderArea* fControl = nullptr;
    QColor fBackgroundColor = Qt::black;
};

// An integer slider.
class TFormField_TrackBar : public TFormField {
public:
    TFormField_TrackBar(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                        const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    void SetFieldProperties(const QStringList& attrs) override;
    QSlider* Fcontrol = nullptr;
    int fMinValue = 0;
    int fMaxValue = 32767;
};

// A colour stored as "#AARRGGBB" (alpha 00: no colour).
class TFormField_Color : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    TColorPickCombo* fControl = nullptr;
};

// A list of item keys shown through their DATA_TEXT texts; the value is
// the comma list of the keys. Moving and removing items writes the new
// value back at once.
class TFormField_ListBox : public TFormField {
public:
    enum Flag : unsigned {
        lbfSorted = 1,
        lbfCanDrag = 2,
        lbfCanDrop = 4,
        lbfCanReorder = 8,
        lbfCanRemove = 16,
        lbfMultiselect = 32,
        lbfPopupMenu = 64
    };
    TFormField_ListBox(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                       const QString& desc, const QStringList& attrs);
    ~TFormField_ListBox() override;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    bool GetControlSize(QSize& size) override;
    QWidget* GetWinControl() override;
    void UpdateControlState() override;

    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanRemoveSelected() const;
    bool HasSelection() const;
    void MoveSelectedUp();
    void MoveSelectedDown();
    void RemoveSelectedFromField();
    QStringList GetSelectedData() const;
    // Inserts keys at `position` (-1: at the end), as a drop from another list does.
    void InsertData(const QStringList& keys, int position);

    std::unique_ptr<TFormFieldDragObject> StartDrag();
    bool DragOver(const TFormFieldDragObject* source) const;
    // A drop at item `position` (-1: below the last item). `source` nullptr:
    // a drag from outside the forms, which adds nothing.
    void DragDrop(const TFormFieldDragObject* source, int position);

    QListWidget* fControl = nullptr;
    QStringList fContents;
    unsigned fFlags = 0;
    QStringList FTargetFields;
    std::unique_ptr<TListBoxActionModule> FActionModule;

private:
    void fill();
    void swapSelected(int delta);
};

// Holds a value without showing it.
class TFormField_Hidden : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override {}
    void SetData(const QString& value) override { fValue = value; }
    QString GetData() override { return fValue; }
    bool GetControlSize(QSize& size) override
    {
        size = QSize(0, 0);
        return true;
    }
    QString fValue;
};
