/*
 * Number entry in layers: a line edit that filters typed keys, arrow buttons holding a bounded
 * integer position, an edit that lays a fixed text and those buttons over its right end, and an
 * amount field. With the buttons present the position is the value and the text is rewritten from
 * it; typed input is announced through valueChanged at Enter or loss of focus. The amount field
 * keeps an integer in ten-thousandths, and its text is a two-decimal view of that.
 */
#include "foundation/controls/numericedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---- TNumericEdit -------------------------------------------------------------------------------

TNumericEdit::TNumericEdit(QWidget* parent) : QLineEdit(parent) {}

// Returns the character to insert, or a null one to refuse the key. Comma and point both become
// the decimal separator of the locale, so with a German locale a typed point enters a comma; a
// second separator is refused.
QChar TNumericEdit::FilterChar(QChar c) const
{
    if (c.isDigit() && c.unicode() < 128)
        return c;
    if (c == u'-')
        return refusesMinus() ? QChar() : c;
    if (c == u'+')
        return c;
    if (FTypeValue == teNumber && (c == u',' || c == u'.')) {
        const QString sep = QLocale().decimalPoint();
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
    if (t.size() != 1 || !t.at(0).isPrint()) {
        // Enter is dropped; editing keys pass.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            return;
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = FilterChar(t.at(0));
    if (c.isNull()) {
        QApplication::beep();
        return;
    }
    insert(QString(c));
}

// ---- TUpDown32 ----------------------------------------------------------------------------------

TUpDown32::TUpDown32(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setIconSize(QSize(7, 5));
        l->addWidget(b);
    }
    setFixedWidth(16);
    connect(up_, &QToolButton::clicked, this, [this] {
        if (Step(1))
            emit clicked(true);
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        if (Step(-1))
            emit clicked(false);
    });
}

// The direction follows the sign of delta, not the new value, so a wrap from the maximum to the
// minimum still reports updUp. Without an OnChanging handler the change is allowed.
bool TUpDown32::canChange(int newValue, int delta) const
{
    TUpDownDirection dir = delta < 0 ? updDown : updUp;
    if ((newValue < FMin && delta < 0) || (newValue > FMax && delta > 0))
        dir = updNone;
    return !OnChanging || OnChanging(dir, newValue);
}

// An unchanged position returns true without asking OnChanging; false means that the handler
// refused. No clicked signal comes from here. std::clamp needs FMin not above FMax.
bool TUpDown32::SetPosition(int value)
{
    // The control keeps its position inside the range.
    value = std::clamp(value, FMin, FMax);
    if (value == FPosition)
        return true;
    if (!canChange(value, value - FPosition))
        return false;
    FPosition = value;
    return true;
}

bool TUpDown32::Step(int steps)
{
    // 64-bit arithmetic keeps the sum from overflowing near the ends of int. An overshoot lands on
    // an end and its remainder is dropped: with range 0 to 10, increment 3 and position 9, one
    // step up gives 0 with FWrap and 10 without.
    const qint64 delta = qint64(steps) * FIncrement;
    qint64 v = qint64(FPosition) + delta;
    if (v > FMax)
        v = FWrap ? FMin : FMax;
    else if (v < FMin)
        v = FWrap ? FMax : FMin;
    if (v == FPosition)
        return false;
    if (!canChange(int(v), int(delta)))
        return false;
    FPosition = int(v);
    return true;
}

QString TUpDown32::PositionText(bool dot) const
{
    if (FDecScale <= 1)
        return QString::number(FPosition);
    // A scale of 100 gives 2 decimals, so position 1234 reads 12.34 with dot, else in the form of
    // the locale.
    const int decimals = int(std::lround(std::log10(double(FDecScale))));
    const double v = double(FPosition) / FDecScale;
    return dot ? QString::number(v, 'f', decimals) : QLocale().toString(v, 'f', decimals);
}

// ---- TNumericStaticEdit -------------------------------------------------------------------------

TNumericStaticEdit::TNumericStaticEdit(QWidget* parent) : TNumericEdit(parent)
{
    // With arrow buttons the text is also set from the position, so a text change signals only
    // without them.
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
        FSpinEdit->show();
        FRightMargin = FSpinEdit->width() + FStaticTextwidth;
        connect(FSpinEdit, &TUpDown32::clicked, this, [this] {
            TextFromSpin();
            emit valueChanged();
        });
        layoutText();
    }
}

bool TNumericStaticEdit::refusesMinus() const { return FSpinEdit && FSpinEdit->Min() >= 0; }

void TNumericStaticEdit::TextFromSpin()
{
    if (FSpinEdit)
        setText(FSpinEdit->PositionText());
}

void TNumericStaticEdit::layoutText()
{
    // Typed text must end before the overlays: 16 for the buttons and 20 for a label make a margin
    // of 38.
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
            // The keys move the raw position by 1 or 10, not by FIncrement, and stop at the ends
            // instead of wrapping.
            FSpinEdit->SetPosition(FSpinEdit->Position() + (e->key() == Qt::Key_Up ? step : -step));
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
        // Handlers run before the text is rewritten, so they can still read what was typed; unless
        // one moves the position, the rewrite restores the old number.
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
    // textEdited fires for user edits, not for setText, so the rounded display does not feed back:
    // 12345 shows as 1.23 and stays 12345.
    connect(this, &QLineEdit::textEdited, this, [this] { textEdited(); });
    showAmount(false);
}

// Empty text counts as 0; text that does not parse returns false and leaves amount untouched. In a
// German locale 1.234,56 loses its point and yields 12345600.
bool TAmountStaticEdit::ParseAmount(const QString& text, qint64& amount)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        amount = 0;
        return true;
    }
    const QLocale loc;
    t.remove(loc.groupSeparator());
    bool ok = false;
    const double v = loc.toDouble(t, &ok);
    if (!ok)
        return false;
    amount = qint64(std::llround(v * 10000.0));
    return true;
}

void TAmountStaticEdit::textEdited()
{
    qint64 a = 0;
    // Text that is no amount keeps the last amount.
    if (ParseAmount(text(), a))
        fAmount = a;
}

void TAmountStaticEdit::SetAmount(qint64 amount)
{
    fAmount = amount;
    showAmount(hasFocus());
}

void TAmountStaticEdit::showAmount(bool focused)
{
    QLocale loc;
    if (focused)
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        loc.setNumberOptions(QLocale::DefaultNumberOptions);
    const QString t = loc.toString(double(fAmount) / 10000.0, 'f', 2);
    // Without arrow buttons a new text emits valueChanged, even if only the group separators
    // differ; equal text is left alone.
    if (t != text())
        setText(t);
}

void TAmountStaticEdit::focusInEvent(QFocusEvent* e)
{
    TNumericStaticEdit::focusInEvent(e);
    showAmount(true);
}

void TAmountStaticEdit::focusOutEvent(QFocusEvent* e)
{
    TNumericStaticEdit::focusOutEvent(e);
    showAmount(false);
}
