#pragma once
// Number entry controls: TNumericEdit accepts only the characters of a
// number; TNumericStaticEdit adds a unit text inside its right edge and an
// optional spin button (TUpDown32); TAmountStaticEdit edits a currency amount
// (fixed point, four decimals) with thousands separators shown while the
// field does not have the focus.

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <functional>

class QLabel;
class QToolButton;
class TProgramState;

enum TTypeForEdit { teNumber, teInteger };

// The largest amount (either way) an amount field takes: amounts are held
// exactly in units of 1/10000 up to it.
inline constexpr double MaxAmountValue = 1e14;
// `value` in units of 1/10000, rounded; false (units unchanged) when it is
// no finite amount within MaxAmountValue.
bool AmountUnitsOf(double value, qint64& units);
// Amounts as the user reads and types them: in the locale of the program's
// language (UserLocale), two decimals, cents rounded half to even, with
// group separators unless `groups` is false.
QString AmountText(qint64 units, bool groups = true);
// A text in the user's locale as an amount in units of 1/10000: digits, one
// decimal separator, a leading minus sign, group separators only between
// groups of three digits; an empty text is 0. False when it is no amount
// (`outOfRange` set when it is a number beyond MaxAmountValue).
bool ReadAmountText(const QString& text, qint64& units, bool* outOfRange = nullptr);
// What an amount field says of input it cannot take: the amounts it takes.
QString AmountRangeHint();
// The currency amounts are in: the SYS_CURRENCY setting of `state`, else
// (also without a state) the system's currency symbol.
QString CurrencyUnitText(TProgramState* state);
// An amount as money in the user's locale: "25.000,00 €" in German.
QString MoneyText(TProgramState* state, qint64 units);
// Says why a typed number is not taken as it is: a beep and `text` as a
// hint under the edit, which stays in view until the next key.
void ShowNumberHint(QWidget* edit, const QString& text);
// A number typed or pasted into `edit` that `refused` says the edit cannot
// take is not taken: the edit shows again the text it had before (caret
// included) and ShowNumberHint says `hint`. Install it before any other
// handler of the edit's textEdited, so that they see the text kept.
void RefuseNumbersNotTaken(QLineEdit* edit, std::function<bool(const QString& text)> refused,
                           std::function<QString()> hint);

class TNumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumericEdit(QWidget* parent = nullptr);
    TTypeForEdit TypeValue() const { return FTypeValue; }
    void SetTypeValue(TTypeForEdit t) { FTypeValue = t; }
    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a) { setAlignment(a | Qt::AlignVCenter); }

    // The character filter: the character to insert for `c` (a comma or a
    // full stop becomes the locale's decimal separator), or a null character
    // when `c` is refused.
    QChar FilterChar(QChar c) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // True when a minus sign cannot be typed (a spin range from 0 up).
    virtual bool refusesMinus() const { return false; }
    virtual bool refusesPlus() const { return false; }
    // The locale whose decimal separator a typed "," or "." becomes.
    virtual QLocale numberLocale() const;
    // A key that is refused: a beep, or the edit's hint.
    virtual void refuseKey();

private:
    TTypeForEdit FTypeValue = teNumber;
};

// Direction of a spin change.
enum TUpDownDirection { updNone, updUp, updDown };

// A vertical spin control with a 32-bit range; its position counts units of
// 1/DecScale when DecScale is above 1. A change may be refused by
// OnChanging, which gets the direction and the new value.
//
// Linked to a buddy edit (Associate), the control reads the buddy's text
// back before every step, so a number the user typed is where the next
// step starts, and writes the new position into it. A held button steps
// by Increment for its first four seconds and by ten increments after.
class TUpDown32 : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown32(QWidget* parent = nullptr);
    ~TUpDown32() override;
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetMin(int v) { FMin = v; }
    void SetMax(int v) { FMax = v; }
    int Increment() const { return FIncrement; }
    // The step of the first acceleration stage (the second is ten times it).
    void SetIncrement(int v) { FIncrement = v; }
    int DecScale() const { return FDecScale; }
    void SetDecScale(int v) { FDecScale = v; }
    bool Wrap() const { return FWrap; }
    void SetWrap(bool w) { FWrap = w; }
    // Thousands separators in the text written into the buddy.
    bool Thousands() const { return FThousands; }
    void SetThousands(bool on) { FThousands = on; }
    // Up and Down in the buddy step the control.
    bool ArrowKeys() const { return FArrowKeys; }
    void SetArrowKeys(bool on) { FArrowKeys = on; }
    // The position; with a buddy, the number its text holds (kept inside
    // the range), which becomes the stored position.
    int Position() const;
    // Kept inside the range; refused by OnChanging: nothing changes.
    // Answers false when refused. A buddy edit shows the new position.
    bool SetPosition(int value);
    // One step of `steps` increments (negative: down) from the position,
    // kept inside the range (or wrapped round when Wrap is set).
    bool Step(int steps);
    // The position as text: with DecScale above 1 as position / DecScale
    // with log10(DecScale) decimals (a dot as separator when `dot`, else
    // the locale's).
    QString PositionText(bool dot = false) const;

    // The buddy control: an edit (or any control but an up-down or a list
    // view) on the same parent. Throws EOvError, in the user's language,
    // when another up-down already holds it; another kind of control is
    // ignored. nullptr detaches.
    void SetAssociate(QWidget* buddy);
    QWidget* Associate() const { return FAssociate; }
    // The same for a buddy that is the control's own parent (the numeric
    // edit's built-in spin button).
    void AttachToParentEdit();

    std::function<bool(TUpDownDirection direction, int newValue)> OnChanging;
    // Milliseconds of a monotonic clock, for the acceleration (tests set it).
    static std::function<qint64()>& Clock();
    // The step of a held button after `heldMs` milliseconds.
    int AcceleratedSteps(qint64 heldMs) const { return heldMs >= 4000 ? 10 : 1; }

signals:
    void clicked(bool up);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool canChange(int newValue, int delta) const;
    void attach(QWidget* buddy);
    void readBuddy() const;
    void writeBuddy();
    void buttonStep(bool up, bool stillDown);
    int FMin = 0;
    int FMax = 100;
    int FIncrement = 1;
    mutable int FPosition = 0;
    int FDecScale = 0;
    bool FWrap = false;
    bool FThousands = true;
    bool FArrowKeys = true;
    QPointer<QWidget> FAssociate;
    qint64 FPressedAt = -1;
    QToolButton* FUp;
    QToolButton* FDown;
};

class TNumericStaticEdit : public TNumericEdit {
    Q_OBJECT
public:
    explicit TNumericStaticEdit(QWidget* parent = nullptr);

    QString StaticText() const { return FStaticText; }
    void SetStaticText(const QString& text);
    int StaticTextWidth() const { return FStaticTextwidth; }
    // 0 or less removes the unit label.
    void SetStaticTextWidth(int width);
    bool ShowSpinEdit() const { return FShowSpinEdit; }
    // True creates the spin button; false keeps an existing one.
    void SetShowSpinEdit(bool show);
    int RightMargin() const { return FRightMargin; }
    QLabel* StaticTextLabel() const { return FLabel; }
    TUpDown32* SpinEdit() const { return FSpinEdit; }
    // Writes the spin position into the text.
    void TextFromSpin();

signals:
    // Without a spin button on every change of the text; with one on Enter
    // and on leaving the field.
    void valueChanged();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool refusesMinus() const override;
    void layoutText();

private:
    int FRightMargin = 0;
    QLabel* FLabel = nullptr;
    TUpDown32* FSpinEdit = nullptr;
    QString FStaticText;
    int FStaticTextwidth = 0;
    bool FShowSpinEdit = false;
};

// A currency amount in units of 1/10000, never below 0 (the program's
// amounts are costs and prices). Shown with "#,##0.00" in the user's locale
// while not focused and without group separators while focused. What
// cannot be an amount (a letter, a sign, a second separator, a number too
// large) is not taken: the edit keeps its text and names the amounts it
// takes.
class TAmountStaticEdit : public TNumericStaticEdit {
    Q_OBJECT
public:
    explicit TAmountStaticEdit(QWidget* parent = nullptr);
    qint64 Amount() const { return fAmount; }
    void SetAmount(qint64 amount);
    double AmountValue() const { return double(fAmount) / 10000.0; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool refusesMinus() const override { return true; }
    bool refusesPlus() const override { return true; }
    QLocale numberLocale() const override;
    void refuseKey() override;

private:
    void showAmount(bool focused);
    void textEdited();
    qint64 fAmount = 0;
};
