/*
 * Turns typed text into numbers and back, for plain number fields, amount fields and the spin
 * button beside or inside them. A typed character passes FilterChar before it is inserted; pasted
 * text skips that filter, and in an amount field the guard set by RefuseNumbersNotTaken judges the
 * resulting text and puts back the last accepted one. The spin button and its buddy share one
 * number: a step reads the buddy's text, works out the new position, asks OnChanging and writes
 * the text again. Amounts are held as whole units of 1/10000, so only display rounds them to
 * cents.
 */
#include "controls/numericedit.h"

#include "foundation/dataset.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

bool AmountUnitsOf(double value, qint64& units)
{
    if (!std::isfinite(value) || std::fabs(value) > MaxAmountValue)
        return false;
    // Within the limit the product stays at or below 1e18, which a qint64 holds. llround rounds
    // halves away from zero: 12.34567 gives 123457 units.
    units = std::llround(value * 10000.0);
    return true;
}

namespace {

constexpr qint64 kMaxAmountUnits = 1000000000000000000LL; // MaxAmountValue in units of 1/10000

bool allDigits(QStringView text)
{
    // An empty text passes, which ReadAmountText needs for ",5" and "5,". Only ASCII digits count.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The integer part with its group separators taken out: "1.234.567" in
// German; false when a separator stands anywhere but between groups of
// three (so "1234.50" typed in German is no amount, not 123450).
bool ungroup(const QString& text, const QString& separator, QString& digits)
{
    if (separator.isEmpty() || !text.contains(separator)) {
        digits = text;
        return true;
    }
    const QStringList groups = text.split(separator);
    // The first group may have one to three digits, but an empty one, as in ".123", is refused.
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return false;
    // Written only after the last read of text, because ReadAmountText passes the same string for
    // text and digits.
    digits = groups.join(QString());
    return true;
}

} // namespace

QString AmountText(qint64 units, bool groups)
{
    // Units of 1/10000 to cents, half to even.
    const bool negative = units < 0;
    // Negated as unsigned, so that even the smallest qint64 has a defined magnitude.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    quint64 cents = magnitude / 100;
    const quint64 rest = magnitude % 100;
    // 12350 units are 123 cents and rest 50: 123 is odd, so it becomes 124. 12450 units stay at
    // 124 cents.
    if (rest > 50 || (rest == 50 && cents % 2 != 0))
        ++cents;
    QLocale locale = UserLocale();
    locale.setNumberOptions(groups ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // Built from integers, so no floating-point error gets into large amounts. The padding turns 5
    // cents into "05".
    QString text = locale.toString(static_cast<qulonglong>(cents / 100)) + locale.decimalPoint() +
        QString::number(cents % 100).rightJustified(2, u'0');
    // No sign when the cents round to nothing: -30 units read as zero, not as minus zero.
    if (negative && cents != 0)
        text.prepend(locale.negativeSign());
    return text;
}

bool ReadAmountText(const QString& text, qint64& units, bool* outOfRange)
{
    // Cleared first, so that after a refusal it is true only for a number that is too large.
    if (outOfRange)
        *outOfRange = false;
    const QLocale locale = UserLocale();
    QString t = text.trimmed();
    if (t.isEmpty()) {
        units = 0;
        return true;
    }
    // Only the locale's own minus sign is known here; a plus sign stays in the text and fails the
    // digit test, as does a minus with nothing after it.
    const bool negative = t.startsWith(locale.negativeSign());
    if (negative)
        t.remove(0, locale.negativeSign().size());
    // Split at the first separator. A second one, or a group separator among the decimals, ends up
    // in the fraction and fails the digit test.
    const qsizetype point = t.indexOf(locale.decimalPoint());
    QString whole = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QString() : t.mid(point + locale.decimalPoint().size());
    // A lone separator is where typing ",5" starts.
    if (!ungroup(whole, locale.groupSeparator(), whole) || !allDigits(whole) || !allDigits(fraction) ||
        (whole.isEmpty() && point < 0))
        return false;
    // Leading zeros go before the length is measured, so "0000000000000000012" is 12 and not too
    // large. One digit is left for "0".
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // Four decimals are kept, the fifth rounds (half away from zero).
    const qint64 wholeValue = whole.size() > 15 ? kMaxAmountUnits : whole.toLongLong();
    qint64 result = 0;
    // A whole part longer than 15 digits was replaced by kMaxAmountUnits, so it fails here as too
    // large instead of overflowing the conversion. Exactly 100000000000000 still passes.
    if (wholeValue > kMaxAmountUnits / 10000 || __builtin_mul_overflow(wholeValue, qint64(10000), &result)) {
        if (outOfRange)
            *outOfRange = true;
        return false;
    }
    // The fraction is padded to four digits before it is read as units: "5" becomes 5000. For
    // "12,34567" the sum is 120000 + 3456, and the fifth decimal adds 1.
    const QString kept = fraction.left(4).leftJustified(4, u'0');
    result += kept.toLongLong();
    if (fraction.size() > 4 && fraction.at(4) >= u'5')
        ++result;
    // Tested again because decimals can lift the largest whole part over the limit, as in
    // 100000000000000,0001.
    if (result > kMaxAmountUnits) {
        if (outOfRange)
            *outOfRange = true;
        return false;
    }
    // units is set only on success; after a refusal the caller's value is as it was.
    units = negative ? -result : result;
    return true;
}

QString AmountRangeHint()
{
    return LocalizedTextFmt(QStringLiteral("UI_HINTS"), QStringLiteral("AMOUNT_OUT_OF_RANGE"),
                            QStringLiteral("Only amounts from %s to %s are allowed here."),
                            {AmountText(0), AmountText(kMaxAmountUnits)});
}

QString CurrencyUnitText(TProgramState* state)
{
    const QString fallback = UserLocaleFormats().currencyString;
    return state && state->SystemData() ? state->SystemData()->GetField(QStringLiteral("SYS_CURRENCY"), fallback)
                                        : fallback;
}

QString MoneyText(TProgramState* state, qint64 units)
{
    // For display only: the amount goes through a double, and the cents are rounded by QLocale,
    // not by AmountText's half-to-even rule.
    return UserLocale().toCurrencyString(static_cast<double>(units) / 10000.0, CurrencyUnitText(state), 2);
}

namespace {

// The hint under a number edit. A tool tip goes with the release of the key
// that was refused (or a timer, or the mouse) before the user has read it;
// this one stays until the user presses the next key, anywhere in the
// program, or its edit goes out of view.
class TNumberHint : public QLabel {
public:
    // The edit is the parent and so deletes the hint with itself; the tool tip flag makes the hint
    // a window of its own that the edit's borders do not clip.
    explicit TNumberHint(QWidget* edit) : QLabel(edit, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), edit_(edit)
    {
        setObjectName(QStringLiteral("NumberHint"));
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setPalette(QToolTip::palette());
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(3);
        setWordWrap(false);
        // Installed on the application because the next key may go to any widget. eventFilter
        // returns false throughout, so it watches keys without taking them.
        qApp->installEventFilter(this);
        edit->installEventFilter(this);
    }
    void Show(const QString& text)
    {
        setText(text);
        adjustSize();
        // Placed in global coordinates, as the hint is a top-level window: its corner sits at the
        // lower left of the edit.
        move(edit_->mapToGlobal(QPoint(0, edit_->height())));
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!isVisible())
            return false;
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Shift, Ctrl and the like alone are not a key the user types.
            if (key < Qt::Key_Shift || key > Qt::Key_ScrollLock)
                hide();
        } else if (watched == edit_ && e->type() == QEvent::Hide) {
            hide();
        }
        return false;
    }

private:
    QWidget* edit_;
};

// One hint at a time, whichever edit it is under.
QPointer<TNumberHint>& currentHint()
{
    // A QPointer, since the hint may be deleted together with its edit; it then reads as null.
    static QPointer<TNumberHint> hint;
    return hint;
}

} // namespace

void ShowNumberHint(QWidget* edit, const QString& text)
{
    QApplication::beep();
    if (!edit)
        return;
    QPointer<TNumberHint>& hint = currentHint();
    // The hint stays tied to the edit it was made for, so another edit needs a new one. The delete
    // clears the QPointer, which makes the next test create it.
    if (hint && hint->parentWidget() != edit)
        delete hint.data();
    if (!hint)
        hint = new TNumberHint(edit);
    hint->Show(text);
}

namespace {

class TNumberGuard : public QObject {
public:
    TNumberGuard(QLineEdit* edit, std::function<bool(const QString&)> refused, std::function<QString()> hint)
        : QObject(edit), edit_(edit), refused_(std::move(refused)), hint_(std::move(hint)), kept_(edit->text())
    {
        // textChanged also reports setText calls, so the text to go back to follows what the
        // program sets, not only what the user types.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!refused_(text)) {
                kept_ = text;
                caret_ = edit_->cursorPosition();
            }
        });
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (!refused_(text))
                return;
            // setText does not emit textEdited, so putting the old text back does not enter this
            // handler again.
            edit_->setText(kept_);
            edit_->setCursorPosition(std::min(caret_, int(kept_.size())));
            ShowNumberHint(edit_, hint_());
        });
    }

private:
    QLineEdit* edit_;
    std::function<bool(const QString&)> refused_;
    std::function<QString()> hint_;
    QString kept_;
    int caret_ = 0;
};

} // namespace

void RefuseNumbersNotTaken(QLineEdit* edit, std::function<bool(const QString& text)> refused,
                           std::function<QString()> hint)
{
    // Owned by the edit as its child object, so the guard lives exactly as long as the edit needs
    // it.
    new TNumberGuard(edit, std::move(refused), std::move(hint));
}

// ---- TNumericEdit -------------------------------------------------------------------------------

TNumericEdit::TNumericEdit(QWidget* parent) : QLineEdit(parent) {}

QLocale TNumericEdit::numberLocale() const { return UserLocale(); }

void TNumericEdit::refuseKey() { QApplication::beep(); }

QChar TNumericEdit::FilterChar(QChar c) const
{
    // isDigit alone would also let digits of other scripts through, which ReadAmountText refuses.
    if (c.isDigit() && c.unicode() < 128)
        return c;
    if (c == u'-')
        return refusesMinus() ? QChar() : c;
    if (c == u'+')
        return refusesPlus() ? QChar() : c;
    // Both keys give the locale's separator: in German a typed "." is inserted as ",". A second
    // separator is refused, and a teInteger field refuses both keys.
    if (FTypeValue == teNumber && (c == u',' || c == u'.')) {
        const QString sep = numberLocale().decimalPoint();
        const QChar d = sep.isEmpty() ? QChar(u'.') : sep.at(0);
        // A selected separator is replaced by what is typed.
        QString rest = text();
        if (hasSelectedText())
            rest.remove(selectionStart(), selectedText().size());
        return rest.contains(d) ? QChar() : d;
    }
    return QChar();
}

void TNumericEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Keys held with Ctrl are commands (select all, copy, paste), also where
    // the platform gives them the letter as their text.
    const bool command = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (command || t.size() != 1 || !t.at(0).isPrint()) {
        // Enter is dropped; editing keys pass.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            return;
        // Paste and deletion are handled here by QLineEdit, without FilterChar.
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = FilterChar(t.at(0));
    if (c.isNull()) {
        refuseKey();
        return;
    }
    // insert replaces the selection and emits textEdited, so handlers of that signal see a
    // filtered key like any other edit.
    insert(QString(c));
}

// ---- TUpDown32 ----------------------------------------------------------------------------------

namespace {

// The up-down that holds `buddy`, other than `self`.
TUpDown32* otherHolder(QWidget* buddy, const TUpDown32* self)
{
    // Searching the siblings is enough, as SetAssociate links only controls with the same parent.
    // A spin button inside the edit itself is not found here.
    QWidget* parent = buddy ? buddy->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    for (TUpDown32* ud : parent->findChildren<TUpDown32*>(Qt::FindDirectChildrenOnly))
        if (ud != self && ud->Associate() == buddy)
            return ud;
    return nullptr;
}

} // namespace

std::function<qint64()>& TUpDown32::Clock()
{
    // Shared by all up-downs and returned by reference, so assigning to it replaces the clock for
    // each of them. Only differences between readings are used.
    static std::function<qint64()> clock = [] {
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    };
    return clock;
}

TUpDown32::TUpDown32(QWidget* parent) : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    FUp->setObjectName(QStringLiteral("SpinUp"));
    FDown->setObjectName(QStringLiteral("SpinDown"));
    for (QToolButton* b : {FUp, FDown}) {
        b->setAutoRepeat(true);
        // Without focus on the buttons, a click leaves the focus in the edit and does not trigger
        // its focusOutEvent.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setIconSize(QSize(7, 5));
        l->addWidget(b);
        // A held button speeds up after four seconds (its repeated clicks
        // come with pressed signals of their own).
        connect(b, &QToolButton::pressed, this, [this] {
            // Only the first press of a hold sets the start; the pressed signals of the
            // auto-repeat must not restart the four seconds.
            if (FPressedAt < 0)
                FPressedAt = Clock()();
        });
    }
    setFixedWidth(16);
    // isDown is still true in a click made by auto-repeat and false in the one made by releasing
    // the button, which tells buttonStep when the hold ends.
    connect(FUp, &QToolButton::clicked, this, [this] { buttonStep(true, FUp->isDown()); });
    connect(FDown, &QToolButton::clicked, this, [this] { buttonStep(false, FDown->isDown()); });
}

TUpDown32::~TUpDown32()
{
    // A buddy that is the parent was linked without an event filter, so there is none to remove.
    if (FAssociate && FAssociate != parentWidget())
        FAssociate->removeEventFilter(this);
}

void TUpDown32::buttonStep(bool up, bool stillDown)
{
    // Taken before the reset below, so the click that ends a hold of 4200 ms still moves ten
    // increments.
    const qint64 held = FPressedAt < 0 ? 0 : Clock()() - FPressedAt;
    if (!stillDown)
        FPressedAt = -1; // the last click of this press
    const int steps = AcceleratedSteps(held);
    if (Step(up ? steps : -steps))
        emit clicked(up);
}

bool TUpDown32::canChange(int newValue, int delta) const
{
    // The direction follows the sign of the step, not the two positions: wrapping upwards from Max
    // to Min is reported as updUp.
    TUpDownDirection dir = delta < 0 ? updDown : updUp;
    if ((newValue < FMin && delta < 0) || (newValue > FMax && delta > 0))
        dir = updNone;
    return !OnChanging || OnChanging(dir, newValue);
}

void TUpDown32::readBuddy() const
{
    // Only a line edit has a number to read; with any other buddy the stored position counts.
    auto* edit = qobject_cast<QLineEdit*>(FAssociate.data());
    if (!edit)
        return;
    const QLocale locale = UserLocale();
    QString text = edit->text().trimmed();
    text.remove(locale.groupSeparator());
    bool ok = false;
    double v = locale.toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(QString(text).replace(u',', u'.'), &ok);
    if (!ok)
        return; // text that is no number leaves the position as it was
    // The position counts units of 1/DecScale: with a scale of 10, "2,5" becomes 25.
    if (FDecScale > 1)
        v *= FDecScale;
    // Clamped as a double before the cast, because a typed number may be far beyond what an int
    // holds. OnChanging is not asked about a number read back.
    const double clamped = std::clamp(std::round(v), double(FMin), double(FMax));
    FPosition = int(clamped);
}

void TUpDown32::writeBuddy()
{
    auto* edit = qobject_cast<QLineEdit*>(FAssociate.data());
    if (!edit)
        return;
    QString text = PositionText();
    if (FThousands && FDecScale <= 1 && FAssociate != parentWidget())
        text = UserLocale().toString(FPosition);
    // An equal text is not set again, which would move the caret.
    if (edit->text() != text)
        edit->setText(text);
}

int TUpDown32::Position() const
{
    readBuddy();
    return FPosition;
}

bool TUpDown32::SetPosition(int value)
{
    // The control keeps its position inside the range.
    // The position goes into the buddy's text too.
    value = std::clamp(value, FMin, FMax);
    // Compared with the stored position, without reading the buddy first. An equal value skips
    // OnChanging, yet the buddy is rewritten and loses a different number typed there.
    if (value != FPosition) {
        if (!canChange(value, value - FPosition))
            return false;
        FPosition = value;
    }
    writeBuddy();
    return true;
}

bool TUpDown32::Step(int steps)
{
    readBuddy();
    // Worked out in 64 bits, so a large increment cannot overflow before the range is applied.
    const qint64 delta = qint64(steps) * FIncrement;
    qint64 v = qint64(FPosition) + delta;
    // Wrapping goes to the other end without carrying the excess: in 0 to 100, ten steps up from
    // 98 give 0.
    if (v > FMax)
        v = FWrap ? FMin : FMax;
    else if (v < FMin)
        v = FWrap ? FMax : FMin;
    // At a limit the step changes nothing, but the text is still corrected: with 0 to 100 and
    // "150" typed, a step up writes "100" and answers false.
    if (v == FPosition) {
        writeBuddy();
        return false;
    }
    if (!canChange(int(v), int(delta)))
        return false;
    FPosition = int(v);
    writeBuddy();
    return true;
}

QString TUpDown32::PositionText(bool dot) const
{
    if (FDecScale <= 1)
        return QString::number(FPosition);
    // A scale of 100 gives two decimals, so position 1234 reads 12.34.
    const int decimals = int(std::lround(std::log10(double(FDecScale))));
    const double v = double(FPosition) / FDecScale;
    return dot ? QString::number(v, 'f', decimals) : UserLocale().toString(v, 'f', decimals);
}

void TUpDown32::SetAssociate(QWidget* buddy)
{
    if (buddy && buddy == FAssociate)
        return;
    // Checked before the old link is dropped, so when this throws the control keeps its present
    // buddy.
    if (TUpDown32* other = otherHolder(buddy, this))
        throw EOvError(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("UPDOWN_ALREADY_LINKED"),
                                        QStringLiteral("%s ist bereits mit %s verknüpft"),
                                        {buddy->objectName(), other->objectName()}));
    // From here on the old buddy is released, even if the new one turns out unsuitable and is
    // ignored.
    attach(nullptr);
    // Only a control beside it, and no other up-down or list view.
    if (!buddy || buddy->parentWidget() != parentWidget() || qobject_cast<TUpDown32*>(buddy) ||
        qobject_cast<QAbstractItemView*>(buddy))
        return;
    attach(buddy);
}

void TUpDown32::AttachToParentEdit()
{
    // The edit keeps the text it has.
    attach(nullptr);
    // Set directly, because attach would write the position over the text. The arrow keys need no
    // filter here: TNumericStaticEdit handles them in its own keyPressEvent.
    FAssociate = parentWidget();
}

void TUpDown32::attach(QWidget* buddy)
{
    if (FAssociate && FAssociate != parentWidget())
        FAssociate->removeEventFilter(this);
    FAssociate = buddy;
    if (!buddy)
        return;
    if (buddy != parentWidget())
        buddy->installEventFilter(this); // arrow keys
    // Linking replaces the buddy's text by the current position; the text is not read first.
    writeBuddy();
}

bool TUpDown32::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FAssociate && event->type() == QEvent::KeyPress && FArrowKeys) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (Step(key == Qt::Key_Up ? 1 : -1))
                emit clicked(key == Qt::Key_Up);
            // The key is consumed even when the step was refused or at a limit, so the edit does
            // not act on it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- TNumericStaticEdit -------------------------------------------------------------------------

TNumericStaticEdit::TNumericStaticEdit(QWidget* parent) : TNumericEdit(parent)
{
    // The spin button is looked up at each change, so creating one later turns these signals off
    // without a new connection.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FSpinEdit)
            emit valueChanged();
    });
}

void TNumericStaticEdit::SetStaticText(const QString& text)
{
    FStaticText = text;
    if (FLabel)
        FLabel->setText(text);
    layoutText();
}

void TNumericStaticEdit::SetStaticTextWidth(int width)
{
    FStaticTextwidth = std::max(width, 0);
    FRightMargin = FStaticTextwidth + (FSpinEdit ? FSpinEdit->width() : 0);
    if (width <= 0) {
        delete FLabel;
        FLabel = nullptr;
    } else if (!FLabel) {
        FLabel = new QLabel(FStaticText, this);
        // Clicks on the unit text go through to the edit beneath.
        FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        FLabel->show();
    }
    layoutText();
}

void TNumericStaticEdit::SetShowSpinEdit(bool show)
{
    FShowSpinEdit = show;
    if (show && !FSpinEdit) {
        FSpinEdit = new TUpDown32(this);
        // The spin button reads the typed number back before it steps.
        FSpinEdit->SetThousands(false);
        FSpinEdit->AttachToParentEdit();
        FSpinEdit->show();
        FRightMargin = FSpinEdit->width() + FStaticTextwidth;
        connect(FSpinEdit, &TUpDown32::clicked, this, [this] { emit valueChanged(); });
        layoutText();
    }
}

// Without a spin button there is no range to go by, and a minus sign may be typed.
bool TNumericStaticEdit::refusesMinus() const { return FSpinEdit && FSpinEdit->Min() >= 0; }

void TNumericStaticEdit::TextFromSpin()
{
    if (!FSpinEdit)
        return;
    FSpinEdit->Position(); // reads the typed number back
    // Replaces what was typed by the position: an excessive number becomes the limit, and text
    // that is no number gives way to the last position.
    setText(FSpinEdit->PositionText());
}

void TNumericStaticEdit::layoutText()
{
    // Keeps the typed text clear of label and button: 20 for the label and 16 for the button make
    // a margin of 38.
    setTextMargins(0, 0, FRightMargin > 0 ? FRightMargin + 2 : 0, 0);
    const QRect r = rect();
    int right = r.right();
    if (FSpinEdit) {
        FSpinEdit->setGeometry(r.right() - FSpinEdit->width(), 1, FSpinEdit->width(), r.height() - 2);
        right = FSpinEdit->x();
    }
    if (FLabel)
        FLabel->setGeometry(right - FStaticTextwidth, 1, FStaticTextwidth, r.height() - 2);
}

void TNumericStaticEdit::resizeEvent(QResizeEvent* e)
{
    TNumericEdit::resizeEvent(e);
    layoutText();
}

void TNumericStaticEdit::keyPressEvent(QKeyEvent* e)
{
    if (FSpinEdit) {
        const int step = (e->modifiers() & Qt::ShiftModifier) ? 10 : 1;
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
            // Step does not emit clicked by itself, so arrow keys send no valueChanged; that
            // follows on Enter or on leaving the field.
            FSpinEdit->Step(e->key() == Qt::Key_Up ? step : -step);
            TextFromSpin();
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            emit valueChanged();
    }
    TNumericEdit::keyPressEvent(e);
}

void TNumericStaticEdit::focusOutEvent(QFocusEvent* e)
{
    if (FSpinEdit) {
        // Sent before the text is tidied: a listener reading text() gets what the user typed, one
        // asking the spin button's Position() gets the number kept in range.
        emit valueChanged();
        TextFromSpin();
    }
    TNumericEdit::focusOutEvent(e);
}

// ---- TAmountStaticEdit --------------------------------------------------------------------------

TAmountStaticEdit::TAmountStaticEdit(QWidget* parent) : TNumericStaticEdit(parent)
{
    SetStaticText(QStringLiteral("€"));
    SetStaticTextWidth(20);
    RefuseNumbersNotTaken(
        this,
        [](const QString& text) {
            qint64 amount = 0;
            // Negative amounts are tested here as well, because a pasted minus sign does not go
            // through FilterChar.
            return !ReadAmountText(text, amount) || amount < 0;
        },
        [] { return AmountRangeHint(); });
    // Connected after the guard: slots run in the order of connection, so textEdited() already
    // finds the restored text.
    connect(this, &QLineEdit::textEdited, this, [this] { textEdited(); });
    showAmount(false);
}

QLocale TAmountStaticEdit::numberLocale() const { return UserLocale(); }

void TAmountStaticEdit::refuseKey() { ShowNumberHint(this, AmountRangeHint()); }

void TAmountStaticEdit::textEdited()
{
    // What cannot be an amount was not taken; what is left is one.
    qint64 a = 0;
    if (ReadAmountText(text(), a))
        fAmount = a;
}

void TAmountStaticEdit::SetAmount(qint64 amount)
{
    // Stored before the text changes, so that a listener to valueChanged already reads the new
    // Amount().
    fAmount = amount;
    showAmount(hasFocus());
}

void TAmountStaticEdit::showAmount(bool focused)
{
    // Only the text is rounded to cents: after typing 1,2345 the field shows 1,23 on losing focus
    // while fAmount stays 12345.
    const QString t = AmountText(fAmount, !focused);
    if (t != text())
        setText(t);
}

void TAmountStaticEdit::focusInEvent(QFocusEvent* e)
{
    TNumericStaticEdit::focusInEvent(e);
    // Separators are taken out for editing, since deleting one digit of "1.234" would leave
    // "1.23", which ReadAmountText refuses in German.
    showAmount(true);
}

void TAmountStaticEdit::focusOutEvent(QFocusEvent* e)
{
    TNumericStaticEdit::focusOutEvent(e);
    showAmount(false);
}
