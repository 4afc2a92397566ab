#pragma once
// The field of a dynamic form: one editable or displayed value bound to one
// key of the frame's local data set. One subclass per kind (fieldkinds.h),
// chosen by the "type" attribute through ParseFieldType. Every kind hands
// edits to DataChanged, the one change path into the data set.
//
// Conditions ("enabled", "visible", tab conditions) are lists of
// FIELD==value, FIELD!=value (or <>), FIELD*=a|b|c or ANY; the update maps
// re-evaluate them for the fields and pages that name a changed field.

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;
class TdynamicFrame;
class TProgramState;
class TFormPage;
class TFormField;

enum TFormFieldType {
    fftText,
    fftBlock,
    fftNumeric,
    fftAmount,
    fftMoney,
    fftDate,
    fftTime,
    fftCombo,
    fftCheck,
    fftMultiCheck,
    fftButton,
    fftBitButton,
    fftImageList,
    fftGuestList,
    fftRelationGrid,
    fftImageCombo,
    fftLabel,
    fftRadio,
    fftListBox,
    fftListView,
    fftImportGrid,
    fftGrid,
    fftGuestCombo,
    fftGroupCombo,
    fftEditCombo,
    fftRenderArea,
    fftTrackbar,
    fftRoleList,
    fftRoleCombo,
    fftProgress,
    fftFieldSel,
    fftFieldMap,
    fftTicketSel,
    fftFilePath,
    fftColorPicker,
    fftTransferButtons,
    fftHidden
};

// The kind of a type word (any case); missing or unknown words give fftText.
TFormFieldType ParseFieldType(const QString& word);

// Anchor sides.
enum TAnchorSide : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// From now on `control` keeps its distances to the `anchors` sides of its
// parent when the parent is resized (left and top alone: it stays put).
void KeepAnchored(QWidget* control, unsigned anchors);

// The list of a choice set: key `set` of section "Value Sets" of the
// program configuration (empty when missing).
QString FormValueSetText(const QString& set);

// Comma and bar lists as the forms write them.
QStringList ReadCommaList(const QString& text);
QString WriteCommaList(const QStringList& items);
QStringList ReadBarList(const QString& text);
QString WriteBarList(const QStringList& items);

// ---- Conditions -------------------------------------------------------------

enum TConditionOp { coAny, coEqual, coNotEqual, coNot, coIn, coConstFalse, coConstTrue };

class TFieldCondition {
public:
    explicit TFieldCondition(const QString& condition) { SetCondition(condition); }
    void SetCondition(const QString& condition);
    bool Evaluate(TdynamicFrame* frame) const;

    QString FFieldName;
    TConditionOp FOperator = coAny;
    QString FFieldValue;
};

class TFieldConditions {
public:
    explicit TFieldConditions(const QString& conditions);
    bool Evaluate(TdynamicFrame* frame) const;
    void RegisterUpdate(TdynamicFrame* frame, TFormField* field);
    void RegisterPageUpdate(TdynamicFrame* frame, TFormPage* page);

    std::vector<TFieldCondition> FConditions;
};

// Field id (any case) -> dependants, in registration order.
class TFieldUpdateMap {
public:
    void AddField(const QString& fid, TFormField* depfield);
    void DoUpdate(const QString& fid);
    void Clear() { FUpdateFields.clear(); }

private:
    std::vector<std::pair<QString, std::vector<TFormField*>>> FUpdateFields; // folded id
};

class TPageUpdateMap {
public:
    void AddPage(const QString& fid, TFormPage* page);
    void DoUpdate(const QString& fid);
    void Clear() { FUpdatePages.clear(); }

private:
    std::vector<std::pair<QString, std::vector<TFormPage*>>> FUpdatePages;
};

enum TFormulaType { ftNone, ftSum };

// "SUM(PREFIX,POSTFIX)" or "SUM(PREFIX*)": the sum of every field whose id
// begins with PREFIX and ends with POSTFIX.
class TFieldFormula {
public:
    TFieldFormula(TFormField* field, const QString& formula);
    bool IsSyntaxOK() const { return true; }
    void ResolveOperands(TdynamicFrame* frame);
    void RegisterUpdate(TdynamicFrame* frame, TFormField* field);
    void Evaluate(TdynamicFrame* frame);

    TFormField* FOwnerField;
    TFormulaType FType = ftNone;
    QString FFormula;
    QString FFieldPrefix;
    QString FFieldPostfix;
    std::vector<std::pair<QString, TFormField*>> FOperandFields;
};

// ---- Field base ---------------------------------------------------------------

class TFormField {
public:
    TFormField(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
               const QString& desc, const QStringList& attrs);
    virtual ~TFormField();
    TFormField(const TFormField&) = delete;
    TFormField& operator=(const TFormField&) = delete;

    // ---- Virtual operations --------------------------------------------------
    virtual void UpdateVisibility();
    virtual void Recalculate() {}
    virtual void Instantiate() = 0;
    virtual void SetData(const QString& value) = 0;
    virtual QString GetData() = 0;
    virtual bool GetControlSize(QSize& size);
    virtual QWidget* GetWinControl() { return nullptr; }
    // Keeps the main control anchored to the sides in fanchors.
    virtual void ApplyAnchors();
    virtual bool SetFocus();
    virtual void SetVisible(bool visible);
    virtual void UpdateControlState();
    virtual void SetFieldProperties(const QStringList&) {}

    // ---- Other operations --------------------------------------------------
    TdynamicFrame* GetParentForm() const;
    // The program state of the field's frame (nullptr: none).
    TProgramState* State() const;
    QSize CalcSize();
    bool Enabled() const { return fenabled; }
    void SetEnabled(bool enabled);
    // Enabled by the field and by the frame.
    bool IsEnabled() const;
    void UpdateEnabledState();
    void UpdateDependencies();
    void AddUpdateDep(const QString& fid) { FUpdateDeps.append(fid); }
    void AddOption(const QString& choice, const QString& display);
    void SortOptionsByDisplayString();
    void DataChanged();
    bool IgnoreModify() const { return FIgnoreModify; }
    const QString& Id() const { return fid; }
    TFormFieldType Type() const { return ftype; }
    QPoint Pos() const { return fpos; }
    void SetPos(QPoint p) { fpos = p; }
    TFieldFormula* Formula() const { return fformula.get(); }
    // The option lines "choice|display".
    QStringList& Options() { return foptions; }
    static QString OptionChoice(const QString& line);
    static QString OptionDisplay(const QString& line);

protected:
    // Widgets of the field: added to the list so that SetVisible and the
    // destructor reach them all.
    template <class W>
    W* makeControl(W* w)
    {
        FControls.push_back(w);
        return w;
    }
    // The label column in front of the main control, when labelWidth > 0.
    void makeLabel();
    void placeMain(QWidget* w, int height);
    void applyFont(QWidget* w);

public:
    QWidget* fOwner;
    QString fid;
    QString fevent;
    std::unique_ptr<TFieldFormula> fformula;
    TFormFieldType ftype;
    QPoint fpos;
    unsigned fanchors = akLeft | akTop;
    int fwidth;
    int fheight = 0;
    int flwidth;
    QString fdesc;
    bool fmandatory = false;
    bool freadonly = false;
    bool fapplyimmediate = false;
    bool fenabled = true;
    QStringList foptions;
    std::unique_ptr<QFont> FFont;
    QStringList FXORFields;
    bool hasXorFields = false;
    QStringList FUpdateDeps;
    bool FIgnoreModify = false;
    std::unique_ptr<TFieldConditions> FEnableConditions;
    std::unique_ptr<TFieldConditions> FVisibleConditions;
    QStringList fattrs;

protected:
    std::vector<QWidget*> FControls;
    QWidget* fLabel = nullptr;
};

// Reads "@name" from an attribute list (any case); empty when missing.
QString AttrValue(const QStringList& attrs, const QString& name);
int AttrInt(const QStringList& attrs, const QString& name, int def);
