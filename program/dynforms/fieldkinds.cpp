/*
 * Turns a field type from a form definition into a field object and gives each kind its widget,
 * its stored text format and its look when read-only or disabled. Constructors read attributes;
 * the widget appears in Instantiate, so most methods first test for a null control. A user's edit
 * goes from the widget's signal to DataChanged, and a value from the form comes in through
 * SetData. Because a reported value can come back to the field that sent it, SetData bodies
 * compare first, block signals or test a typing flag, so that caret, selection and half-typed text
 * survive. GetData gives numbers, dates and times in one form that does not depend on the user's
 * locale.
 */
#include "dynforms/fieldkinds.h"

#include "dynforms/dynframe.h"
#include "dynforms/fieldmap.h"
#include "dynforms/fieldselect.h"
#include "dynforms/gridfields.h"
#include "dynforms/listfields.h"
#include "dynforms/pickerfields.h"
#include "dynforms/relfields.h"
#include "dynforms/ticketselfield.h"

#include "controls/colorpickcombo.h"
#include "controls/mainform.h"
#include "controls/numericedit.h"
#include "foundation/dataset.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Pixel height of a one-line control, and the least height where a larger fheight is honoured.
// Keep it even: the numeric field's two spin buttons each take half of it, 11 pixels.
constexpr int kEditHeight = 22;

// Runs `fn` when the watched widget loses focus or sees Delete/Backspace.
class EventHook : public QObject {
public:
    // The watched widget becomes the parent, so Qt deletes the hook together with it and callers
    // need not keep the pointer. Whatever the callback captures must stay alive as long as the
    // widget does.
    EventHook(QWidget* w, std::function<bool(QEvent*)> fn) : QObject(w), fn_(std::move(fn))
    {
        // Qt asks the filter installed last first. With several hooks on one widget, one that
        // returns true hides the event from the hooks installed before it and from the widget.
        w->installEventFilter(this);
    }
    // Returning true swallows the event; false lets the widget handle it as usual. The callback
    // runs before the widget has reacted, so it sees the widget's state from before the event.
    bool eventFilter(QObject*, QEvent* e) override { return fn_(e); }

private:
    std::function<bool(QEvent*)> fn_;
};

// A click into a date or time puts the caret into one of its parts (hours,
// minutes ...) without selecting it, and the picker refuses digits typed
// into a part that is full: the part clicked into is selected, so that
// what is typed replaces it.
void SelectPartOnClick(QDateTimeEdit* picker)
{
    // The mouse events go to the line edit inside the picker, not to the picker itself, so the
    // hook has to sit on that child. Without such a child nothing is hooked and the picker behaves
    // as usual.
    if (auto* text = picker->findChild<QLineEdit*>())
        new EventHook(text, [picker](QEvent* e) {
            // The release is used because the press has already moved the caret, so currentSection
            // names the part that was clicked. Selecting on the press would pick the part that
            // held the caret before.
            if (e->type() == QEvent::MouseButtonRelease)
                picker->setSelectedSection(picker->currentSection());
            return false;
        });
}

// Makes the edit read-only instead of disabling it, so its text can still be selected and copied.
// The grey look comes from the parent's window colour, so the edit needs a parent widget before
// this is called.
void setReadOnlyLook(QLineEdit* e, bool enabled)
{
    e->setReadOnly(!enabled);
    // palette() hands out a const reference, so a copy is changed and set back; the colours not
    // touched here are kept.
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, enabled ? QColor(Qt::white) : e->parentWidget()->palette().color(QPalette::Window));
    e->setPalette(pal);
}

} // namespace

// Makes the field object without its widget; that follows in Instantiate. A type without a class
// gives nullptr, which the caller must expect. No reference to the new field is kept here, so its
// lifetime is up to the caller.
TFormField* CreateFormField(QWidget* owner, const QString& id, TFormFieldType type, int width, int labelWidth,
                            const QString& desc, const QStringList& attrs)
{
    // Each field starts at 0,0. The real position has to be set before Instantiate, which places
    // the widget from fpos.
    const QPoint pos;
    switch (type) {
    case fftText: return new TFormField_Text(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftCheck: return new TFormField_Check(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftFilePath: return new TFormField_Folder(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftNumeric: return new TFormField_Numeric(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftAmount:
    case fftMoney: return new TFormField_Amount(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftDate: return new TFormField_Date(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftTime: return new TFormField_Time(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftCombo: return new TFormField_Combo(owner, id, type, pos, width, labelWidth, desc, attrs);
    // Shares the class of the plain combo. The flag must be set before Instantiate, which reads it
    // to make the box editable and to connect the signal for typed text.
    case fftEditCombo: {
        auto* f = new TFormField_Combo(owner, id, type, pos, width, labelWidth, desc, attrs);
        f->fEditable = true;
        return f;
    }
    case fftMultiCheck: return new TFormField_MultiCheck(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftButton: return new TFormField_Button(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftRadio: return new TFormField_Radio(owner, id, type, pos, width, labelWidth, desc, attrs);
    // Gets no label width and no description: the text of a label field is its data, and
    // Instantiate places it at fpos.x() with no room for a caption in front.
    case fftLabel: return new TFormField_Label(owner, id, type, pos, width, 0, QString(), attrs);
    case fftBlock: return new TFormField_Block(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftTrackbar: return new TFormField_TrackBar(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftColorPicker: return new TFormField_Color(owner, id, type, pos, width, labelWidth, desc, attrs);
    // The label width is dropped because the list box makes no label of its own; GetControlSize
    // accordingly reports the bare control.
    case fftListBox: return new TFormField_ListBox(owner, id, type, pos, width, 0, desc, attrs);
    case fftRenderArea: return new TFormField_RenderArea(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftHidden: return new TFormField_Hidden(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftListView: return new TFormField_ListView(owner, id, type, pos, width, 0, desc, attrs);
    case fftTransferButtons:
        return new TFormField_TransferButtons(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftGuestCombo: return new TFormField_GuestCombo(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftGroupCombo: return new TFormField_GroupCombo(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftRoleCombo: return new TFormField_RoleCombo(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftImageCombo: return new TFormField_ImageCombo(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftImageList: return new TFormField_ImageList(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftGuestList: return new TFormField_GuestList(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftRoleList: return new TFormField_RoleList(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftRelationGrid: return new TFormField_RelationGrid(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftImportGrid: return new TFormField_ImportGrid(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftGrid: return new TFormField_Grid(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftFieldSel: return new TFormField_FieldSel(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftFieldMap: return new TFormField_FieldMap(owner, id, type, pos, width, labelWidth, desc, attrs);
    case fftTicketSel: return new TFormField_TicketSel(owner, id, type, pos, width, labelWidth, desc, attrs);
    default:
        // BITBUTTON and PROGRESS make no field; the other kinds are not
        // available in this build.
        return nullptr;
    }
}

// ---- Text ---------------------------------------------------------------------------------

void TFormField_Text::Instantiate()
{
    fControl = makeControl(new QLineEdit(fOwner));
    placeMain(fControl, fheight > kEditHeight ? fheight : kEditHeight);
    // textChanged fires for typing and for setText alike, so a value put in by SetData is reported
    // too. The control is also the context object, which ends the connection when the widget is
    // destroyed.
    QObject::connect(fControl, &QLineEdit::textChanged, fControl, [this] { DataChanged(); });
    makeLabel();
    UpdateControlState();
}

void TFormField_Text::SetData(const QString& value)
{
    // The comparison ends the loop of setText, textChanged, DataChanged and SetData. It also keeps
    // the caret where the user is typing, since setText would move it to the end.
    if (fControl && fControl->text() != value)
        fControl->setText(value);
}

QString TFormField_Text::GetData() { return fControl ? fControl->text() : QString(); }

QWidget* TFormField_Text::GetWinControl() { return fControl; }

void TFormField_Text::UpdateControlState()
{
    if (fControl)
        setReadOnlyLook(fControl, IsEnabled() && !freadonly);
}

// ---- Check ----------------------------------------------------------------------------------

void TFormField_Check::Instantiate()
{
    // Definitions write a line break as a backslash followed by n; the check box needs the real
    // character to show several lines.
    QString caption = fdesc;
    caption.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    fControl = makeControl(new QCheckBox(caption, fOwner));
    // With no width in the definition the box takes the width its caption asks for. The height
    // grows past kEditHeight when the caption has several lines.
    const int w = fwidth > 0 ? fwidth : fControl->sizeHint().width();
    fControl->setGeometry(fpos.x() + flwidth, fpos.y(), w, std::max(kEditHeight, fControl->sizeHint().height()));
    fControl->show();
    // clicked comes from the user and not from setChecked, so SetData has to report its change
    // itself.
    QObject::connect(fControl, &QCheckBox::clicked, fControl, [this] { DataChanged(); });
    UpdateControlState();
}

void TFormField_Check::SetData(const QString& value)
{
    // A whole number other than 0 checks the box: "1" and "-3" check it, while "0", an empty text
    // and "true" clear it, the last two because they do not parse.
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    if (fControl)
        fControl->setChecked(ok && v != 0);
    // Reported on each call, changed or not, since setChecked raises no clicked signal.
    DataChanged();
}

QString TFormField_Check::GetData()
{
    return fControl && fControl->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

QWidget* TFormField_Check::GetWinControl() { return fControl; }

// ---- Folder path -----------------------------------------------------------------------------

TFormField_Folder::TFormField_Folder(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                     int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs)
{
    // The definition's own title wins; without one the localized title is used, with the English
    // text as the last resort.
    fBrowserTitle = AttrValue(attrs, QStringLiteral("@browser-title"));
    if (fBrowserTitle.isEmpty())
        fBrowserTitle = LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("BROWSE_FOLDER_TITLE"),
                                      QStringLiteral("Select a folder"));
}

void TFormField_Folder::Instantiate()
{
    fControl = makeControl(new QLineEdit(fOwner));
    const int h = fheight > kEditHeight ? fheight : kEditHeight;
    placeMain(fControl, h);
    fBrowser = makeControl(new QToolButton(fOwner));
    fBrowser->setText(QStringLiteral("..."));
    // Clicking the button is no exit from the edit (see the exit check),
    // and Tab goes past it.
    fBrowser->setFocusPolicy(Qt::ClickFocus);
    // QRect::right() is x + width - 1, hence the + 1: an edit at x 100 with width 200 ends at 299
    // and the button starts at 300. The button lies outside the field's width, so GetControlSize
    // adds the same 22 pixels.
    fBrowser->setGeometry(fControl->geometry().right() + 1, fpos.y(), 22, h);
    fBrowser->show();
    QObject::connect(fControl, &QLineEdit::textChanged, fControl, [this] { DataChanged(); });
    QObject::connect(fBrowser, &QToolButton::clicked, fBrowser, [this] { Browse(); });
    // Watches for the moment the user leaves the edit and runs ExitCheck then, so a path is not
    // questioned while it is being typed. The hook returns false throughout, so the edit still
    // gets its own focus handling.
    fExitHook = new EventHook(fControl, [this](QEvent* e) {
        // Only the user leaving the edit counts, not the window losing the
        // focus (another window, a menu, the question itself) nor a click on
        // the field's own browse button.
        if (e->type() == QEvent::FocusOut) {
            // The reason tells a real exit from the window or a popup taking the focus. Qt has
            // already switched focusWidget() to the new widget when FocusOut arrives, so comparing
            // it with the browse button works here.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason &&
                QApplication::focusWidget() != fBrowser)
                ExitCheck();
        }
        return false;
    });
    makeLabel();
    UpdateControlState();
}

// Lets the user pick a folder, starting from the path in the edit. An empty result leaves text and
// accepted value alone. A picked folder counts as accepted at once, so the next exit check has
// nothing to ask about it.
void TFormField_Folder::Browse()
{
    const QString folder = BrowseForFolder(fBrowserTitle, fControl->text(), true);
    if (!folder.isEmpty()) {
        fControl->setText(folder);
        fLastValue = folder;
    }
    // The click gave the focus to the button; it goes back to the edit so that typing can go on
    // and a later exit is noticed.
    fControl->setFocus(Qt::OtherFocusReason);
}

// fLastValue is the last accepted path. A changed, non-blank path that does not exist leads to a
// question: OK creates the folder, anything else restores the accepted path. Blank text, unchanged
// text and an existing folder pass without a question.
void TFormField_Folder::ExitCheck()
{
    const QString text = fControl->text();
    if (text != fLastValue && !text.trimmed().isEmpty() && !QDir(text).exists()) {
        const int r = ShowKeyedMessage(QStringLiteral("CONFIRM_DIR_CREATE"), {text}, ov::MessageKind::Confirmation,
                                       ov::mbOK | ov::mbCancel, 2);
        if (r == ov::mrOk) {
            // mkpath also creates missing parent folders, so a typed path may be several levels
            // deeper than what exists.
            QDir().mkpath(text);
        } else {
            // setText raises textChanged, so the form gets the restored path as well. The return
            // leaves fLastValue as it was; falling through would accept the refused text.
            fControl->setText(fLastValue);
            fControl->setFocus();
            return;
        }
    }
    fLastValue = text;
}

void TFormField_Folder::SetData(const QString& value)
{
    // A value from the data set counts as accepted; the field's own edits
    // come back here unchanged and wait for the exit check.
    if (fControl && fControl->text() != value) {
        fLastValue = value;
        fControl->setText(value);
    }
}

QString TFormField_Folder::GetData() { return fControl ? fControl->text() : QString(); }

bool TFormField_Folder::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    // The 22 is the browse button beside the edit. Leaving it out would let the layout put the
    // next item over the button.
    size = QSize(fControl->width() + flwidth + 22, fControl->height());
    return true;
}

QWidget* TFormField_Folder::GetWinControl() { return fControl; }

void TFormField_Folder::UpdateControlState()
{
    if (!fControl)
        return;
    setReadOnlyLook(fControl, IsEnabled() && !freadonly);
    fBrowser->setEnabled(IsEnabled());
}

// ---- Numeric ---------------------------------------------------------------------------------

TFormField_Numeric::TFormField_Numeric(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                       int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs)
{
    // The range counts in units of the last decimal, not in whole numbers: with @decpos 2, a
    // @max-value of 1000 means 10.00. The minimum must not exceed the maximum, since both go to
    // std::clamp, which requires that order.
    fMaxDigits = AttrInt(attrs, QStringLiteral("@max-digits"), 0);
    fMaxValue = AttrInt(attrs, QStringLiteral("@max-value"), 2147483647);
    fMinValue = AttrInt(attrs, QStringLiteral("@min-value"), -2147483647);
    fSpinEdit = StrToBoolDefault(AttrValue(attrs, QStringLiteral("@spin-edit")), false);
    fUnitText = AttrValue(attrs, QStringLiteral("@unit"));
    fUnitWidth = AttrInt(attrs, QStringLiteral("@unit-width"), 0);
    // Limits the power of ten in scale() to 1 up to 100000000. With 8 decimals the 32-bit count in
    // unitsOf still reaches about 21.47.
    fDecPos = std::clamp(AttrInt(attrs, QStringLiteral("@decpos"), 0), 0, 8);
}

// For display only, with the decimal sign of the user's locale; stored() writes the form that goes
// to the data set.
QString TFormField_Numeric::show(double v) const { return UserLocale().toString(v, 'f', fDecPos); }

// Reads the text by the user's locale first and then, if that fails, with a comma taken as a dot,
// so "2,5" can be read as 2.5 under a locale that refuses it. Unreadable or empty text gives 0.0,
// and ok, when passed, tells it apart from a typed zero.
double TFormField_Numeric::parseShown(const QString& text, bool* ok) const
{
    bool good = false;
    QString t = text.trimmed();
    double v = UserLocale().toDouble(t, &good);
    if (!good) {
        t.replace(u',', u'.');
        v = t.toDouble(&good);
    }
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

// Units per whole number: 1 without decimals, 100 with two.
double TFormField_Numeric::scale() const { return std::pow(10.0, fDecPos); }

// Turns shown text into a whole count of the smallest step, so range checks and spinning work on
// integers: with two decimals "12.34" becomes 1234. Rounding removes the error the multiplication
// can leave. Unreadable text counts as 0; with two decimals 21474836.48 is 2147483648 units, one
// too many, and gives nothing.
std::optional<qint64> TFormField_Numeric::unitsOf(const QString& text) const
{
    // The field counts in 32 bits (its range and its spin button): more
    // than that is no value of the field, whatever its range.
    const double v = std::round(parseShown(text) * scale());
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint64>(v);
}

// Writes units back as text with the unit appended: 1234 units with two decimals and the unit "kg"
// give "12.34kg". SetData takes the unit off again, so the two have to change together.
QString TFormField_Numeric::stored(qint64 units) const
{
    // Stored with a dot whatever the user's locale.
    return QString::number(static_cast<double>(units) / scale(), 'f', fDecPos) + fUnitText;
}

// The limits are held in units, so they are divided by the scale before they are shown: a maximum
// of 1000 reads as 10.00 with two decimals.
QString TFormField_Numeric::rangeText() const
{
    return LocalizedTextFmt(
        QStringLiteral("UI_HINTS"), QStringLiteral("NUMBER_OUT_OF_RANGE"),
        QStringLiteral("Only numbers from %s to %s are allowed here."),
        {show(static_cast<double>(fMinValue) / scale()), show(static_cast<double>(fMaxValue) / scale())});
}

// Lays out edit, spin buttons and unit from left to right inside the field's width, then connects
// the signals for typing and for leaving the edit.
void TFormField_Numeric::Instantiate()
{
    fControl = makeControl(new QLineEdit(fOwner));
    fControl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Counts characters, so a decimal sign or a minus uses up one of the digits.
    if (fMaxDigits > 0)
        fControl->setMaxLength(fMaxDigits);
    const int spinWidth = fSpinEdit ? 16 : 0;
    // The unit is drawn only when it has both a text and a width. A unit without a width is still
    // added to the stored value.
    const int unitWidth = !fUnitText.isEmpty() && fUnitWidth > 0 ? fUnitWidth : 0;
    // Spin buttons and unit are taken out of the field's width: 80 with a spin of 16 and a unit of
    // 20 leaves 44 for the edit. Below, 20 pixels are kept for it even when the extras need more.
    const int w = (fwidth > 0 ? fwidth : 80) - spinWidth - unitWidth;
    applyFont(fControl);
    fControl->setGeometry(fpos.x() + flwidth, fpos.y(), std::max(w, 20), kEditHeight);
    fControl->show();
    int x = fControl->geometry().right() + 1;
    if (fSpinEdit) {
        auto* spin = makeControl(new QWidget(fOwner));
        auto* layout = new QVBoxLayout(spin);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* up = new QToolButton(spin);
        auto* down = new QToolButton(spin);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        // Auto-repeat keeps counting while a button is held down. Without a focus policy the
        // buttons do not take the focus from the edit, so spinning does not end the editing there.
        for (QToolButton* b : {up, down}) {
            b->setFixedSize(spinWidth, kEditHeight / 2);
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(b);
        }
        QObject::connect(up, &QToolButton::clicked, spin, [this] { Spin(1); });
        QObject::connect(down, &QToolButton::clicked, spin, [this] { Spin(-1); });
        spin->setGeometry(x, fpos.y(), spinWidth, kEditHeight);
        spin->show();
        fSpin = spin;
        x += spinWidth;
    }
    if (unitWidth > 0) {
        fUnitLabel = makeControl(new QLabel(QStringLiteral(" ") + fUnitText, fOwner));
        fUnitLabel->setGeometry(x, fpos.y() + 3, unitWidth, kEditHeight - 3);
        fUnitLabel->show();
    }
    // While the user types, the form learns the value (kept within the
    // field's range) but the text stays as typed: correcting it on every key
    // would turn the 1 of a 150 into the minimum. Leaving the edit (or Enter)
    // shows the value as it is stored.
    // A number more than the field can hold is not taken: the text it had
    // stays, and the user is told the range.
    RefuseNumbersNotTaken(
        fControl, [this](const QString& text) { return !unitsOf(text); }, [this] { return rangeText(); });
    // textEdited comes from the user and not from setText, so the flag marks true typing. It is
    // held just around DataChanged, so that SetData, when called back from it, leaves the text
    // alone.
    QObject::connect(fControl, &QLineEdit::textEdited, fControl, [this] {
        fTyping = true;
        DataChanged();
        fTyping = false;
    });
    // The typed units are read first because SetData rewrites the text. With a range of 10 to 100
    // and no decimals, a typed 150 gives "100" from GetData, the edit then shows 100, and the hint
    // appears because 150 lay outside. setText raises no textEdited, hence the direct DataChanged.
    QObject::connect(fControl, &QLineEdit::editingFinished, fControl, [this] {
        const std::optional<qint64> typed = unitsOf(fControl->text());
        const QString value = GetData();
        SetData(value);
        DataChanged();
        if (typed && *typed != std::clamp(*typed, fMinValue, fMaxValue))
            ShowNumberHint(fControl, rangeText());
    });
    makeLabel();
    UpdateControlState();
}

// One step is one unit of the last decimal, 0.01 with two decimals. If the text holds more than
// the field can count, the last valid value is shown without a step. The result stays within the
// range.
void TFormField_Numeric::Spin(int steps)
{
    if (!IsEnabled())
        return;
    const std::optional<qint64> now = unitsOf(fControl->text());
    const qint64 units = std::clamp(now ? *now + steps : fLastUnits, fMinValue, fMaxValue);
    // Setting the text from code does not raise textEdited, so the change has to be reported by
    // hand.
    fControl->setText(show(static_cast<double>(units) / scale()));
    DataChanged();
}

// Takes the stored form apart: an empty value counts as 0, a trailing unit is removed whatever its
// case, and a comma is read as a dot. With one decimal and the unit "kg", "12,5kg" gives 12.5 and
// 125 units.
void TFormField_Numeric::SetData(const QString& value)
{
    QString v = value;
    if (v.isEmpty())
        v = QStringLiteral("0");
    if (!fUnitText.isEmpty() && v.endsWith(fUnitText, Qt::CaseInsensitive))
        v.chop(fUnitText.size());
    v.replace(u',', u'.');
    bool ok = false;
    double d = v.trimmed().toDouble(&ok);
    // A stored value the field cannot hold reads as no number.
    if (!ok || !std::isfinite(d) || std::fabs(std::round(d * scale())) > double(std::numeric_limits<qint32>::max()))
        d = 0;
    // Kept even when no text is written, because GetData and Spin fall back on it when the text
    // cannot be counted.
    fLastUnits = std::clamp(static_cast<qint64>(std::round(d * scale())), fMinValue, fMaxValue);
    // The value the form got back from the text being typed: the text stays.
    if (fControl && !fTyping) {
        const QString shown = show(d);
        if (fControl->text() != shown) {
            // setText would send the caret to the end; it goes back to its old place, or to the
            // end when the new text is shorter.
            const int caret = fControl->cursorPosition();
            fControl->setText(shown);
            fControl->setCursorPosition(std::min(caret, static_cast<int>(shown.size())));
        }
    }
}

// Not a pure read: text that can be counted also renews fLastUnits, clamped to the range. With a
// maximum of 100, a typed 150 is returned as 100 while the edit still shows 150.
QString TFormField_Numeric::GetData()
{
    if (!fControl)
        return QString();
    // Within the field's range; more than the field holds keeps the last
    // valid value.
    if (const std::optional<qint64> units = unitsOf(fControl->text()))
        fLastUnits = std::clamp(*units, fMinValue, fMaxValue);
    return stored(fLastUnits);
}

bool TFormField_Numeric::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    // Spin buttons and unit exist only when the definition asked for them; a missing one adds no
    // width.
    const int spin = fSpin ? fSpin->width() : 0;
    const int unit = fUnitLabel ? fUnitLabel->width() : 0;
    size = QSize(flwidth + fControl->width() + spin + unit, fControl->height());
    return true;
}

QWidget* TFormField_Numeric::GetWinControl() { return fControl; }

void TFormField_Numeric::UpdateControlState()
{
    if (!fControl)
        return;
    const bool on = IsEnabled() && !freadonly;
    setReadOnlyLook(fControl, on);
    if (fSpin)
        fSpin->setEnabled(on);
    // Fetched again after setReadOnlyLook, so that the background set there is kept when the text
    // colour is added. Grey is used only when the field is off and the form asks for the disabled
    // colour.
    QPalette pal = fControl->palette();
    pal.setColor(QPalette::Text,
                 on || !GetParentForm() || !GetParentForm()->UseDisabledTextColor() ? QColor(Qt::black)
                                                                                    : QColor(Qt::gray));
    fControl->setPalette(pal);
}

// ---- Amount -----------------------------------------------------------------------------------

TFormField_Amount::TFormField_Amount(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                     int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs)
{
    fDecPos = AttrInt(attrs, QStringLiteral("@decimal-pos"), 2);
    fUnitText = CurrencyUnitText(State());
    fUnitWidth = AttrInt(attrs, QStringLiteral("@unit-width"), 0);
}

// Reads stored money text, with a dot first and a comma as second try, and converts it to units of
// 1/10000. Text that is no number returns false and leaves amount untouched: "1.234,50" becomes
// "1.234.50" and fails, so thousands separators are not accepted.
bool TFormField_Amount::ReadStoredAmount(const QString& text, qint64& amount)
{
    QString t = text.trimmed();
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok) {
        t.replace(u',', u'.');
        v = t.toDouble(&ok);
    }
    return ok && AmountUnitsOf(v, amount);
}

// Rounds by hand on integers to avoid floating-point error. 12345 gives "1.23". 12350 lies halfway
// and goes to the even cent, "1.24", while 12250 gives "1.22". Negative amounts mirror this:
// -12350 gives "-1.24".
QString TFormField_Amount::WriteStoredAmount(qint64 amount)
{
    // Units of 1/10000 to cents, half to even.
    qint64 cents = amount / 100;
    // C++ division cuts towards zero and the remainder takes the sign of the amount, so each sign
    // needs its own branch.
    const qint64 rest = amount % 100;
    if (rest > 50 || (rest == 50 && (cents % 2) != 0))
        ++cents;
    else if (rest < -50 || (rest == -50 && (cents % 2) != 0))
        --cents;
    const qint64 whole = cents / 100;
    const qint64 frac = cents % 100;
    // Whole part and cents are written without sign, and the minus is added afterwards: for -0.51
    // the whole part is 0 and would lose it. An amount that rounds to zero cents gets no minus.
    QString text = QString::number(std::llabs(whole)) + u'.' +
        QString::number(std::llabs(frac)).rightJustified(2, u'0');
    return cents < 0 ? u'-' + text : text;
}

// Sets up the amount edit with the currency text beside the number. Font and unit text come first
// because the width of the unit is measured with them.
void TFormField_Amount::Instantiate()
{
    fControl = makeControl(new TAmountStaticEdit(fOwner));
    fControl->SetAlignment(Qt::AlignRight);
    applyFont(fControl);
    fControl->SetStaticText(fUnitText);
    // A width from the definition wins. Otherwise the text is measured and gets 4 pixels to spare,
    // with 10 as the least; an empty unit also gets 10.
    int unitWidth = !fUnitText.isEmpty() && fUnitWidth > 0 ? fUnitWidth : 10;
    if (fUnitWidth <= 0 && !fUnitText.isEmpty())
        unitWidth = std::max(unitWidth, QFontMetrics(fControl->font()).horizontalAdvance(fUnitText) + 4);
    fControl->SetStaticTextWidth(unitWidth);
    if (fMaxDigits > 0)
        fControl->setMaxLength(fMaxDigits);
    placeMain(fControl, kEditHeight);
    // The whole text is selected when the edit gets the focus.
    new EventHook(fControl, [e = fControl](QEvent* ev) {
        // Delayed until the event loop runs again: the edit handles the focus, and the click that
        // may have caused it, after this hook and would drop the selection. Passing the edit as
        // context cancels the call if it is gone by then.
        if (ev->type() == QEvent::FocusIn)
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
        return false;
    });
    // The form learns each key (the edit has read the amount already), so
    // Apply is offered as soon as the user types, not only once the field
    // is left; the text stays as typed until then.
    QObject::connect(fControl, &QLineEdit::textEdited, fControl, [this] {
        fTyping = true;
        DataChanged();
        fTyping = false;
    });
    // The typing flag is down by now, so a value that comes back from the form is written into the
    // edit in its normal form.
    QObject::connect(fControl, &QLineEdit::editingFinished, fControl, [this] { DataChanged(); });
    makeLabel();
    // A calculated amount is not typed in. The flag has to be set before UpdateControlState, which
    // derives the read-only look from it.
    if (fformula)
        freadonly = true;
    UpdateControlState();
}

// Does nothing for a field without a formula or outside a form. Evaluate gets the frame, and its
// return value is not used here.
void TFormField_Amount::Recalculate()
{
    TdynamicFrame* frame = GetParentForm();
    if (!fformula || !frame)
        return;
    fformula->Evaluate(frame);
}

// Unreadable and empty values show as zero. While the user types nothing is written, or the text
// would be reformatted on each key.
void TFormField_Amount::SetData(const QString& value)
{
    qint64 amount = 0;
    if (!ReadStoredAmount(value, amount))
        amount = 0;
    if (fControl && !fTyping)
        fControl->SetAmount(amount);
}

QString TFormField_Amount::GetData() { return fControl ? WriteStoredAmount(fControl->Amount()) : QString(); }

bool TFormField_Amount::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    // The taller of edit and label counts, so a label of several lines is not overlapped by what
    // follows.
    size = QSize(fControl->width() + flwidth, std::max(fControl->height(), fLabel ? fLabel->height() : 0));
    return true;
}

QWidget* TFormField_Amount::GetWinControl() { return fControl; }

void TFormField_Amount::UpdateControlState()
{
    if (fControl)
        setReadOnlyLook(fControl, IsEnabled() && !freadonly);
}

// ---- Date -------------------------------------------------------------------------------------

void TFormField_Date::Instantiate()
{
    // QDateEdit has no empty state, so its minimum date stands for "no date": the special text is
    // shown at that date, and FDTMDateEmpty goes with it. That day can therefore not be entered as
    // a real value.
    fControl = makeControl(new QDateEdit(fOwner));
    fControl->setCalendarPopup(true);
    fControl->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    fControl->setMinimumDate(QDate(1752, 9, 14));
    fControl->setSpecialValueText(
        LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("CHOOSE_DATE"), QStringLiteral("Choose a date")));
    placeMain(fControl, kEditHeight);
    // The flag has to be set before DataChanged, since GetData looks at it to choose between an
    // empty text and the date.
    QObject::connect(fControl, &QDateEdit::dateChanged, fControl, [this](QDate d) {
        FDTMDateEmpty = d == fControl->minimumDate();
        DataChanged();
    });
    new EventHook(fControl, [this](QEvent* e) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Both keys clear the whole date instead of one digit. Returning true keeps the picker
            // from handling the key as well.
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                ClearDate();
                return true;
            }
        }
        return false;
    });
    // A click into an empty field drops the calendar down.
    auto clickWhileEmpty = [this](QEvent* e) {
        // fDropping lets the click that DropDown sends itself pass through; without it that click
        // would start DropDown again. A field that has a date gets its clicks as usual, so its
        // parts can be edited.
        if (e->type() != QEvent::MouseButtonPress || !FDTMDateEmpty || fDropping || !fControl->isEnabled())
            return false;
        DropDown();
        return true;
    };
    // A press can land on the frame of the picker or on the line edit inside it, and a filter sees
    // only its own widget, so both get the hook.
    new EventHook(fControl, clickWhileEmpty);
    if (auto* text = fControl->findChild<QLineEdit*>())
        new EventHook(text, clickWhileEmpty);
    SelectPartOnClick(fControl);
    // The calendar of an empty field opens at today, not at the placeholder
    // date that stands for "no date"; only choosing a day fills the field.
    QCalendarWidget* calendar = fControl->calendarWidget();
    new EventHook(calendar, [this, calendar](QEvent* e) {
        // Runs each time the calendar is shown. The signals are blocked while today is selected,
        // because otherwise opening the calendar could already fill the field.
        if (e->type() == QEvent::Show && FDTMDateEmpty) {
            const QDate today = QDate::currentDate();
            const QSignalBlocker block(calendar);
            calendar->setSelectedDate(today);
            calendar->setCurrentPage(today.year(), today.month());
        }
        return false;
    });
    makeLabel();
    UpdateControlState();
}

// Opens the calendar from code. The event is sent synchronously, so visibility can be tested right
// after it; if the key did not open the popup, a press near the right edge, at half height, is
// sent. fDropping has to cover both attempts.
void TFormField_Date::DropDown()
{
    QCalendarWidget* calendar = fControl->calendarWidget();
    fDropping = true;
    // The picker's drop-down key, else a click on its arrow.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QCoreApplication::sendEvent(fControl, &press);
    if (!calendar->isVisible()) {
        const QPointF arrow(fControl->width() - 6, fControl->height() / 2.0);
        const QPointF global = fControl->mapToGlobal(arrow);
        QMouseEvent down(QEvent::MouseButtonPress, arrow, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fControl, &down);
    }
    fDropping = false;
}

// Setting a different date raises dateChanged, whose handler reports the change. If the picker
// already stands at the minimum no signal comes, so the change is reported directly.
void TFormField_Date::ClearDate()
{
    FDTMDateEmpty = true;
    if (fControl->date() != fControl->minimumDate())
        fControl->setDate(fControl->minimumDate());
    else
        DataChanged();
}

// Takes dates as yyyy-MM-dd. An empty or unreadable text and a date not after the minimum all
// become "no date".
void TFormField_Date::SetData(const QString& value)
{
    const QDate d = QDate::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!fControl)
        return;
    // With the signals blocked nothing is reported back to the form. The dateChanged handler does
    // not run either, so the empty flag is set by hand in both branches.
    const QSignalBlocker block(fControl);
    if (d.isValid() && d > fControl->minimumDate()) {
        fControl->setDate(d);
        FDTMDateEmpty = false;
    } else {
        fControl->setDate(fControl->minimumDate());
        FDTMDateEmpty = true;
    }
}

// An empty field gives an empty text; the placeholder date is not stored.
QString TFormField_Date::GetData()
{
    if (!fControl || FDTMDateEmpty)
        return QString();
    return fControl->date().toString(QStringLiteral("yyyy-MM-dd"));
}

QWidget* TFormField_Date::GetWinControl() { return fControl; }

// ---- Time --------------------------------------------------------------------------------------

void TFormField_Time::Instantiate()
{
    fControl = makeControl(new QTimeEdit(fOwner));
    fControl->setDisplayFormat(QStringLiteral("HH:mm"));
    SelectPartOnClick(fControl);
    placeMain(fControl, kEditHeight);
    QObject::connect(fControl, &QTimeEdit::timeChanged, fControl, [this] { DataChanged(); });
    makeLabel();
    UpdateControlState();
}

void TFormField_Time::SetData(const QString& value)
{
    // Three formats are tried in turn: the stored one with seconds, then hours and minutes such as
    // "9:05", then the locale's long format. If none fits, as with an empty value, the time shown
    // stays as it was.
    QTime t = QTime::fromString(value.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(value.trimmed(), QStringLiteral("H:mm"));
    if (!t.isValid())
        t = QLocale().toTime(value.trimmed(), QLocale::LongFormat);
    if (t.isValid() && fControl) {
        // Keeps timeChanged from reporting a value that has just come from the form.
        const QSignalBlocker block(fControl);
        fControl->setTime(t);
    }
}

QString TFormField_Time::GetData()
{
    // Stored in one form whatever the user's locale.
    return fControl ? fControl->time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

QWidget* TFormField_Time::GetWinControl() { return fControl; }

// ---- Combo ---------------------------------------------------------------------------------------

void TFormField_Combo::Instantiate()
{
    fControl = makeControl(new QComboBox(fOwner));
    fControl->setEditable(fEditable);
    placeMain(fControl, kEditHeight);
    // Each entry keeps its choice as item data beside the text shown, so GetData can return the
    // choice. The entries go in before the signals are connected, because the first one added
    // becomes current and would count as a change.
    for (const QString& line : foptions)
        fControl->addItem(OptionDisplay(line), OptionChoice(line));
    QObject::connect(fControl, &QComboBox::currentIndexChanged, fControl, [this] { DataChanged(); });
    // An editable box can hold text that matches no entry, and such typing does not change the
    // index, so it needs its own signal.
    if (fEditable)
        QObject::connect(fControl, &QComboBox::editTextChanged, fControl, [this] { DataChanged(); });
    makeLabel();
    UpdateControlState();
}

// Refills the box from a named set of values after the set may have changed; a combo without a
// choice set keeps its options. The selection is carried over and the form is not told, since
// signals stay blocked during the refill.
void TFormField_Combo::LoadOptions()
{
    if (fChoiceSet.isEmpty() || !fControl)
        return;
    const QString current = fControl->currentText();
    QString set = fChoiceSet;
    // A leading "$" is cut from the name and makes each option go in with an empty second text.
    // Without it the item itself serves as both texts.
    const bool translate = set.startsWith(u'$');
    if (translate)
        set = set.mid(1);
    foptions.clear();
    const QSignalBlocker block(fControl);
    fControl->clear();
    for (const QString& item : ReadCommaList(ExpandFormValue(State(), FormValueSetText(set))))
        if (!item.trimmed().isEmpty())
            AddOption(item, translate ? QString() : item);
    for (const QString& line : foptions)
        fControl->addItem(OptionDisplay(line), OptionChoice(line));
    // The old choice is looked up by its shown text. If the new set lacks it, findText gives -1.
    fControl->setCurrentIndex(fControl->findText(current));
}

// An editable box takes the value as text, and only when it differs, so the caret stays put. A
// fixed list searches the item data, and a value that is no choice leaves nothing selected.
void TFormField_Combo::SetData(const QString& value)
{
    if (!fControl)
        return;
    const QSignalBlocker block(fControl);
    if (fEditable) {
        if (fControl->currentText() != value)
            fControl->setEditText(value);
        return;
    }
    fControl->setCurrentIndex(fControl->findData(value));
}

// The editable box returns what is written in it, the fixed one the stored choice of the current
// entry, or an empty text when none is selected.
QString TFormField_Combo::GetData()
{
    if (!fControl)
        return QString();
    if (fEditable)
        return fControl->currentText();
    return fControl->currentIndex() >= 0 ? fControl->currentData().toString() : QString();
}

QWidget* TFormField_Combo::GetWinControl() { return fControl; }

// ---- Radio ---------------------------------------------------------------------------------------

TFormField_Radio::TFormField_Radio(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                   int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs),
      FSelValue(AttrValue(attrs, QStringLiteral("@value")))
{
}

// One field is one button with its own FSelValue. Buttons that belong together are kept in step
// through the values SetData receives.
void TFormField_Radio::Instantiate()
{
    fControl = makeControl(new QRadioButton(fdesc, fOwner));
    // The data, not the widget, keeps a group of fields consistent.
    fControl->setAutoExclusive(false);
    applyFont(fControl);
    const int w = fwidth > 0 ? fwidth : fControl->sizeHint().width();
    fControl->setGeometry(fpos.x() + flwidth, fpos.y(), w, std::max(kEditHeight, fControl->sizeHint().height()));
    fControl->show();
    // Without auto-exclusion a second click would switch the button off. Checking it again makes a
    // click select it, whatever its state was.
    QObject::connect(fControl, &QRadioButton::clicked, fControl, [this] {
        fControl->setChecked(true);
        DataChanged();
    });
    UpdateControlState();
}

// Only the button whose value matches reports back; one that goes off stays silent, or it would
// report an empty value over the choice. With buttons "A" and "B", the value "B" clears the first
// in silence and checks and reports the second.
void TFormField_Radio::SetData(const QString& value)
{
    if (!fControl)
        return;
    const bool checked = value == FSelValue;
    fControl->setChecked(checked);
    if (checked)
        DataChanged();
}

QString TFormField_Radio::GetData() { return fControl && fControl->isChecked() ? FSelValue : QString(); }

QWidget* TFormField_Radio::GetWinControl() { return fControl; }

// ---- Multi-check -----------------------------------------------------------------------------------

TFormField_MultiCheck::TFormField_MultiCheck(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos,
                                             int width, int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, QString(), type, pos, width, labelWidth, desc, attrs), fDependentFields(ReadCommaList(id))
{
}

// This check box has no field id of its own: the constructor passes an empty one to the base class
// and splits the given id into fDependentFields. It shows and sets these fields together.
void TFormField_MultiCheck::Instantiate()
{
    fControl = makeControl(new QCheckBox(fdesc, fOwner));
    applyFont(fControl);
    const int w = fwidth > 0 ? fwidth : fControl->sizeHint().width();
    fControl->setGeometry(fpos.x() + flwidth, fpos.y(), w, std::max(kEditHeight, fControl->sizeHint().height()));
    fControl->show();
    QObject::connect(fControl, &QCheckBox::clicked, fControl, [this] { Click(); });
    UpdateControlState();
}

// The passed value is ignored; the state is counted from the form's local data. Of three fields,
// three on gives checked, none unchecked, and two the grey state.
void TFormField_MultiCheck::SetData(const QString&)
{
    TdynamicFrame* frame = GetParentForm();
    if (!fControl || !frame)
        return;
    int on = 0;
    for (const QString& key : fDependentFields)
        on += StrToBoolDefault(frame->LocalFormData()->GetField(key), false) ? 1 : 0;
    const Qt::CheckState state = on == fDependentFields.size() ? Qt::Checked
        : on == 0                                              ? Qt::Unchecked
                                                               : Qt::PartiallyChecked;
    const QSignalBlocker block(fControl);
    // The third state is allowed only while the fields differ, so that clicking a uniform box goes
    // straight between on and off.
    fControl->setTristate(state == Qt::PartiallyChecked);
    fControl->setCheckState(state);
}

// Writes the new state to all dependent fields. The box has already changed when clicked arrives,
// so its state is the one the user asked for.
void TFormField_MultiCheck::Click()
{
    TdynamicFrame* frame = GetParentForm();
    if (!frame)
        return;
    // Grey moves to checked.
    const bool checked = fControl->checkState() != Qt::Unchecked;
    fControl->setTristate(false);
    fControl->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // Two loops on purpose: the values are all written before the first field is updated, so
    // whatever depends on several of them sees the finished set and not a mix.
    for (const QString& key : fDependentFields)
        frame->LocalFormData()->SetField(key, checked ? QStringLiteral("1") : QStringLiteral("0"));
    for (const QString& key : fDependentFields)
        frame->UpdateField(key, false);
}

QWidget* TFormField_MultiCheck::GetWinControl() { return fControl; }

// ---- Label ---------------------------------------------------------------------------------------

void TFormField_Label::Instantiate()
{
    fControl = makeControl(new QLabel(fOwner));
    int h = 20;
    if (FFont) {
        fControl->setFont(*FFont);
        // The height follows the font: 12 points give 22 pixels. Without a font of its own the
        // label is 20 high.
        h = FFont->pointSize() + 10;
    }
    if (AttrValue(fattrs, QStringLiteral("@align")).compare(QStringLiteral("right"), Qt::CaseInsensitive) == 0)
        fControl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fControl->setGeometry(fpos.x(), fpos.y(), fwidth > 0 ? fwidth : 100, h);
    fControl->show();
}

void TFormField_Label::SetData(const QString& value)
{
    if (fControl)
        fControl->setText(value);
}

QString TFormField_Label::GetData() { return fControl ? fControl->text() : QString(); }

// ---- Block ---------------------------------------------------------------------------------------

void TFormField_Block::Instantiate()
{
    fControl = makeControl(new QPlainTextEdit(fOwner));
    int h = std::max(fheight, 20);
    // A line count beats the height in the definition. With a font whose measured text is 15
    // pixels high, 5 lines give 5 * 15 + 6 = 81. The font is applied first because it is what gets
    // measured.
    const int lines = AttrInt(fattrs, QStringLiteral("@linecount"), 0);
    applyFont(fControl);
    if (lines > 0)
        h = lines * QFontMetrics(fControl->font()).boundingRect(QStringLiteral("Tg")).height() + 6;
    placeMain(fControl, h);
    fControl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QObject::connect(fControl, &QPlainTextEdit::textChanged, fControl, [this] { DataChanged(); });
    makeLabel();
    UpdateControlState();
}

// Brings the stored text to plain line feeds, including breaks written as a backslash and n. One
// final line feed is dropped because GetData ends the last line too; without this the text would
// grow by an empty line on each round trip.
void TFormField_Block::SetData(const QString& value)
{
    QString text = value;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Rewriting the same text would move the caret to the start and raise textChanged again.
    if (fControl && fControl->toPlainText() != text)
        fControl->setPlainText(text);
}

// Ends each line with CR LF, the last one included: "a" and "b" on two lines give "a\r\nb\r\n",
// which SetData turns back into the same two lines. An empty edit gives an empty text, not a lone
// line end.
QString TFormField_Block::GetData()
{
    if (!fControl || fControl->toPlainText().isEmpty())
        return QString();
    QString out;
    for (const QString& line : fControl->toPlainText().split(u'\n'))
        out += line + QStringLiteral("\r\n");
    return out;
}

QWidget* TFormField_Block::GetWinControl() { return fControl; }

void TFormField_Block::UpdateControlState()
{
    if (!fControl)
        return;
    const bool on = IsEnabled() && !freadonly;
    // Read-only instead of disabled, so that a long text can still be scrolled and copied.
    fControl->setReadOnly(!on);
    QPalette pal = fControl->palette();
    pal.setColor(QPalette::Base, on ? QColor(Qt::white) : fOwner->palette().color(QPalette::Window));
    fControl->setPalette(pal);
}

// ---- Button --------------------------------------------------------------------------------------

void TFormField_Button::Instantiate()
{
    fControl = makeControl(new QPushButton(fdesc, fOwner));
    placeMain(fControl, std::max(fheight, 24));
    // The form's width is the least: a caption that needs more (another
    // language, a wider font) is never cut, and what follows moves along.
    if (fControl->width() < fControl->sizeHint().width())
        fControl->resize(fControl->sizeHint().width(), fControl->height());
    fControl->setDefault(StrToBoolDefault(AttrValue(fattrs, QStringLiteral("@default")), false));
    // The action is looked up by the field's id. Without one the button still shows, but a click
    // does nothing.
    if (TdynamicFrame* frame = GetParentForm())
        fAction = frame->FindAction(fid);
    if (fAction) {
        fAction->setText(fdesc);
        fControl->setEnabled(fAction->isEnabled());
        // Keeps the button in step when the action is enabled or disabled later. With enable
        // conditions the handler stays out, because UpdateControlState then goes by IsEnabled.
        QObject::connect(fAction, &QAction::changed, fControl, [this] {
            if (!FEnableConditions)
                fControl->setEnabled(fAction->isEnabled());
        });
    }
    QObject::connect(fControl, &QPushButton::clicked, fControl, [this] { ExecuteAction(); });
    UpdateControlState();
}

// The action's own state is tested again, since a button ruled by enable conditions may be enabled
// while its action is not.
void TFormField_Button::ExecuteAction()
{
    if (fAction && fAction->isEnabled())
        fAction->trigger();
}

QWidget* TFormField_Button::GetWinControl() { return fControl; }

// Conditions or a missing action make the button follow IsEnabled; otherwise the action's state
// counts. The handler on the action's changed signal makes the same distinction, so the two must
// agree.
void TFormField_Button::UpdateControlState()
{
    if (!fControl)
        return;
    // A button with an action follows the action alone, so that a read-only
    // form can still offer its modify button.
    if (!fAction || FEnableConditions)
        fControl->setEnabled(IsEnabled());
    else
        fControl->setEnabled(fAction->isEnabled());
}

// ---- Render area ---------------------------------------------------------------------------------

TRenderArea::TRenderArea(QWidget* parent, TFormField* ownerfield) : QWidget(parent), FField(ownerfield) {}

// Gives the paint routine the form's private copy of the data, with edits not yet applied. Without
// a field or a form it is nullptr, so a routine has to test for that.
TGenericDataSet* TRenderArea::GetFormDataset() const
{
    TdynamicFrame* frame = FField ? FField->GetParentForm() : nullptr;
    return frame ? frame->LocalFormData() : nullptr;
}

void TRenderArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), FColor);
    p.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so 1 is taken off: in an
    // area of 100 by 50 the right and bottom lines fall on the last visible pixels.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (onPaint) {
        // The routine may change pen, clip or transform freely, because restore() puts the painter
        // back afterwards. It draws over the background and the border.
        p.save();
        onPaint(p, rect(), this);
        p.restore();
    }
}

TFormField_RenderArea::TFormField_RenderArea(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos,
                                             int width, int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs)
{
    // A colour text that cannot be read gives white; without the attribute the field keeps its
    // preset colour.
    const QString color = AttrValue(attrs, QStringLiteral("@background-color"));
    if (!color.isEmpty())
        fBackgroundColor = FormColorFromText(color).value_or(QColor(Qt::white));
}

void TFormField_RenderArea::Instantiate()
{
    TdynamicFrame* frame = GetParentForm();
    fControl = makeControl(new TRenderArea(fOwner, this));
    fControl->FColor = fBackgroundColor;
    fControl->setGeometry(fpos.x() + flwidth, fpos.y(), fwidth, std::max(fheight, 20));
    // Asked for once, while the form is built. An area without a form gets an empty routine and
    // shows background and border alone.
    fControl->onPaint = frame ? frame->GetRenderProc(fid) : TdynamicFrame::TGetRenderProc();
    fControl->show();
}

// Reports the size from the definition, not from the widget, so it also works before Instantiate.
bool TFormField_RenderArea::GetControlSize(QSize& size)
{
    size = QSize(flwidth + fwidth, fheight);
    return true;
}

// The base class handles the visibility; the added update() asks for a repaint, so the routine
// draws again from the current values.
void TFormField_RenderArea::UpdateVisibility()
{
    TFormField::UpdateVisibility();
    if (fControl)
        fControl->update();
}

// ---- Track bar -----------------------------------------------------------------------------------

TFormField_TrackBar::TFormField_TrackBar(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                         int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs)
{
    fMaxValue = AttrInt(attrs, QStringLiteral("@max-value"), 32767);
    fMinValue = AttrInt(attrs, QStringLiteral("@min-value"), 0);
}

void TFormField_TrackBar::Instantiate()
{
    Fcontrol = makeControl(new QSlider(Qt::Horizontal, fOwner));
    // Range and steps are set before the signal is connected, so a value moved by setRange is not
    // reported as an edit.
    Fcontrol->setRange(fMinValue, fMaxValue);
    Fcontrol->setSingleStep(1);
    Fcontrol->setPageStep(1);
    placeMain(Fcontrol, 22);
    QObject::connect(Fcontrol, &QSlider::valueChanged, Fcontrol, [this] { DataChanged(); });
    makeLabel();
    UpdateControlState();
}

// Unreadable text counts as 0, and the result is brought into the range: with 0 to 10, "25" gives
// 10. The value is reported either way, through valueChanged when the slider moves and directly
// when it does not, so the form also learns a corrected value.
void TFormField_TrackBar::SetData(const QString& value)
{
    if (!Fcontrol)
        return;
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    const int pos = std::clamp(ok ? v : 0, Fcontrol->minimum(), Fcontrol->maximum());
    if (Fcontrol->value() != pos)
        Fcontrol->setValue(pos);
    else
        DataChanged();
}

QString TFormField_TrackBar::GetData() { return Fcontrol ? QString::number(Fcontrol->value()) : QString(); }

QWidget* TFormField_TrackBar::GetWinControl() { return Fcontrol; }

// Changes the range, visibility and label of a finished slider; an attribute that is missing
// leaves its property as it is. A narrower range can move the slider's value, and that is then
// reported as a change. The label is cast, so fLabel has to be a QLabel.
void TFormField_TrackBar::SetFieldProperties(const QStringList& attrs)
{
    if (!Fcontrol)
        return;
    Fcontrol->setRange(AttrInt(attrs, QStringLiteral("@min-value"), Fcontrol->minimum()),
                       AttrInt(attrs, QStringLiteral("@max-value"), Fcontrol->maximum()));
    const QString visible = AttrValue(attrs, QStringLiteral("@visible"));
    if (!visible.isEmpty())
        SetVisible(StrToBoolDefault(visible, Fcontrol->isVisible()));
    const QString desc = AttrValue(attrs, QStringLiteral("@description"));
    if (!desc.isEmpty() && fLabel)
        static_cast<QLabel*>(fLabel)->setText(desc);
}

// ---- Colour -------------------------------------------------------------------------------------

void TFormField_Color::Instantiate()
{
    fControl = makeControl(new TColorPickCombo(fOwner));
    fControl->SetAllowNoColor(false);
    placeMain(fControl, kEditHeight);
    QObject::connect(fControl, &TColorPickCombo::colorChanged, fControl, [this] { DataChanged(); });
    makeLabel();
    UpdateControlState();
}

void TFormField_Color::SetData(const QString& value)
{
    if (!fControl)
        return;
    const QString t = value.trimmed();
    bool ok = false;
    // With "#" the digits are hexadecimal, otherwise decimal, and the number is alpha, red, green
    // and blue packed together: "4278190335" and "#FF0000FF" are the same blue. Text that does not
    // parse becomes opaque black.
    const uint argb = t.startsWith(u'#') ? t.mid(1).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    const QSignalBlocker block(fControl);
    fControl->SetActiveGPColor(ok ? argb : 0xFF000000u);
}

QString TFormField_Color::GetData()
{
    if (!fControl)
        return QString();
    // Written with eight digits, zeros in front included, so the alpha byte keeps its place
    // whatever its value.
    return QStringLiteral("#") + QString::number(fControl->ActiveGPColor(), 16).toUpper().rightJustified(8, u'0');
}

QWidget* TFormField_Color::GetWinControl() { return fControl; }

// ---- List box -----------------------------------------------------------------------------------

TFormField_ListBox::TFormField_ListBox(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                       int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs)
{
    // Each word of @operations sets one flag, whatever its case; unknown words are ignored. A list
    // without any of them can be neither reordered nor changed by Delete or by drops.
    for (const QString& op : ReadCommaList(AttrValue(attrs, QStringLiteral("@operations")))) {
        const QString w = op.trimmed().toLower();
        if (w == QStringLiteral("drag"))
            fFlags |= lbfCanDrag;
        else if (w == QStringLiteral("drop"))
            fFlags |= lbfCanDrop;
        else if (w == QStringLiteral("reorder"))
            fFlags |= lbfCanReorder;
        else if (w == QStringLiteral("remove"))
            fFlags |= lbfCanRemove;
        else if (w == QStringLiteral("popupmenu"))
            fFlags |= lbfPopupMenu;
    }
    if (StrToBoolDefault(AttrValue(attrs, QStringLiteral("@multiselect")), false))
        fFlags |= lbfMultiselect;
    if (StrToBoolDefault(AttrValue(attrs, QStringLiteral("@sorted")), false))
        fFlags |= lbfSorted;
    FTargetFields = ReadCommaList(AttrValue(attrs, QStringLiteral("@dragtargets")));
    // Comes after the loop because it depends on a flag set there. Instantiate later uses the
    // existence of the module, not the flag, to offer the menu.
    if (fFlags & lbfPopupMenu)
        FActionModule = std::make_unique<TListBoxActionModule>(nullptr, this);
}

TFormField_ListBox::~TFormField_ListBox() = default;

void TFormField_ListBox::Instantiate()
{
    fControl = makeControl(NewFieldListWidget(fOwner, this));
    if (FActionModule) {
        fControl->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(fControl, &QWidget::customContextMenuRequested, fControl, [this](const QPoint& p) {
            // The position is relative to the visible part of the list, not to the whole widget
            // with its frame, so the viewport has to do the mapping.
            FActionModule->PopupMenu->popup(fControl->viewport()->mapToGlobal(p));
        });
    }
    fControl->setSelectionMode((fFlags & lbfMultiselect) ? QAbstractItemView::ExtendedSelection
                                                         : QAbstractItemView::SingleSelection);
    placeMain(fControl, fheight > 0 ? fheight : 100);
    new EventHook(fControl, [this](QEvent* e) {
        // Delete is swallowed only when removing is allowed; otherwise the key goes on to the
        // list.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete &&
            (fFlags & lbfCanRemove)) {
            RemoveSelectedFromField();
            return true;
        }
        return false;
    });
    UpdateControlState();
}

// Rebuilds the rows from fContents, which loses the selection. A row shows the localized text, or
// the key itself when there is none, and keeps the key under UserRole, which is where the other
// methods read it.
void TFormField_ListBox::fill()
{
    if (!fControl)
        return;
    fControl->clear();
    for (const QString& key : fContents) {
        QString text = LocalizedText(QStringLiteral("DATA_TEXT"), key, key);
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        auto* item = new QListWidgetItem(text, fControl);
        item->setData(Qt::UserRole, key);
    }
}

// Takes a comma list of keys. If the rows already show exactly that list nothing is rebuilt;
// otherwise the keys are read, sorted if asked for, and shown.
void TFormField_ListBox::SetData(const QString& value)
{
    // The field's own change coming back keeps the order and selection.
    if (fControl) {
        QStringList shown;
        for (int i = 0; i < fControl->count(); ++i)
            shown << fControl->item(i)->data(Qt::UserRole).toString();
        if (fControl->count() > 0 && WriteCommaList(shown) == value)
            return;
    }
    fContents = ReadCommaList(value);
    // Sorts by the text the user sees, ignoring case, not by the key. The stable sort leaves keys
    // with equal texts in the order they came in.
    if (fFlags & lbfSorted)
        std::stable_sort(fContents.begin(), fContents.end(), [](const QString& a, const QString& b) {
            return LocalizedText(QStringLiteral("DATA_TEXT"), a, a)
                       .compare(LocalizedText(QStringLiteral("DATA_TEXT"), b, b), Qt::CaseInsensitive) < 0;
        });
    fill();
}

// Once the widget exists its rows are the truth, and fContents is refilled from them; before that,
// the list from SetData is returned. InsertData and DragDrop call this first for that side effect.
QString TFormField_ListBox::GetData()
{
    if (fControl) {
        fContents.clear();
        for (int i = 0; i < fControl->count(); ++i)
            fContents << fControl->item(i)->data(Qt::UserRole).toString();
    }
    return WriteCommaList(fContents);
}

bool TFormField_ListBox::GetControlSize(QSize& size)
{
    if (!fControl)
        return false;
    size = fControl->size();
    return true;
}

QWidget* TFormField_ListBox::GetWinControl() { return fControl; }

void TFormField_ListBox::UpdateControlState()
{
    if (fControl)
        fControl->setEnabled(IsEnabled());
}

// Needs the reorder flag and a current row with one above it. The row is -1 when none is current,
// which fails the test too.
bool TFormField_ListBox::CanMoveUp() const
{
    return (fFlags & lbfCanReorder) && fControl && fControl->currentRow() > 0;
}

bool TFormField_ListBox::CanMoveDown() const
{
    return (fFlags & lbfCanReorder) && fControl && fControl->currentRow() >= 0 &&
        fControl->currentRow() < fControl->count() - 1;
}

bool TFormField_ListBox::CanRemoveSelected() const
{
    return (fFlags & lbfCanRemove) && fControl && !fControl->selectedItems().isEmpty();
}

bool TFormField_ListBox::HasSelection() const { return fControl && !fControl->selectedItems().isEmpty(); }

// A missing list gives row -1 and ends here before it is used, as does a move past either end.
void TFormField_ListBox::swapSelected(int delta)
{
    const int row = fControl ? fControl->currentRow() : -1;
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= fControl->count())
        return;
    // takeItem closes the gap first, so the target index is right in both directions: with A B C,
    // moving A down takes it out and inserts it at 1, giving B A C. The item belongs to nobody
    // between the two calls.
    QListWidgetItem* item = fControl->takeItem(row);
    fControl->insertItem(to, item);
    fControl->setCurrentRow(to);
    DataChanged();
}

void TFormField_ListBox::MoveSelectedUp() { swapSelected(-1); }

void TFormField_ListBox::MoveSelectedDown() { swapSelected(1); }

void TFormField_ListBox::RemoveSelectedFromField()
{
    if (!fControl)
        return;
    // Rows first: taking an item moves the selection to its neighbour.
    QList<int> rows;
    for (int i = 0; i < fControl->count(); ++i)
        if (fControl->item(i)->isSelected())
            rows << i;
    // Goes from the last row to the first, so that each removal leaves the row numbers still to
    // come valid. takeItem hands the item over, so it has to be deleted here.
    for (int i = rows.size() - 1; i >= 0; --i)
        delete fControl->takeItem(rows[i]);
    DataChanged();
}

// Goes through the rows from top to bottom, so the keys come in list order and not in the order
// they were selected.
QStringList TFormField_ListBox::GetSelectedData() const
{
    QStringList keys;
    if (fControl)
        for (int i = 0; i < fControl->count(); ++i)
            if (fControl->item(i)->isSelected())
                keys << fControl->item(i)->data(Qt::UserRole).toString();
    return keys;
}

// Puts keys in front of the given position, or at the end when it is negative or too large.
// Inserting X and Y at 1 into A B gives A X Y B, since the index advances with each key. The
// widget must exist, because it is used at the end without a test.
void TFormField_ListBox::InsertData(const QStringList& keys, int position)
{
    GetData();
    int p = position;
    for (const QString& key : keys) {
        if (p < 0 || p > fContents.size())
            fContents.append(key);
        else
            fContents.insert(p++, key);
    }
    fill();
    DataChanged();
    // Selected last, because fill() has thrown the old rows away together with their selection.
    fControl->setCurrentRow(position >= 0 ? position : fControl->count() - 1);
}

// Packs the selection twice: as row numbers, which DragDrop needs to reorder within one list, and
// as keys, which another list inserts. Nothing is taken out of this list here.
std::unique_ptr<TFormFieldDragObject> TFormField_ListBox::StartDrag()
{
    auto drag = std::make_unique<TFormFieldDragObject>(this);
    if (fControl)
        for (int i = 0; i < fControl->count(); ++i)
            if (fControl->item(i)->isSelected())
                drag->AddDragIndex(i);
    drag->SetDragData(GetSelectedData());
    return drag;
}

// The list's own items need the reorder right, items from elsewhere the drop right. A null source
// is treated like a foreign one.
bool TFormField_ListBox::DragOver(const TFormFieldDragObject* source) const
{
    if (source && source->FDragSourceField == this)
        return fFlags & lbfCanReorder;
    return fFlags & lbfCanDrop;
}

// From another list the keys are simply inserted. Within the list, dragging B and D of A B C D E
// onto E starts with target 4; removing D and B lowers it to 2, and inserting both there gives A C
// B D E.
void TFormField_ListBox::DragDrop(const TFormFieldDragObject* source, int position)
{
    if (!source || !fControl)
        return;
    if (source->FDragSourceField != this) {
        InsertData(source->FDraggedData, position);
        return;
    }
    // Reordering: the dragged items leave their places and come back,
    // in their dragged order, before the item dropped on (at the end when
    // dropped below the last item).
    GetData();
    QStringList moved;
    std::vector<int> sorted;
    // Row numbers that no longer fit the contents are skipped. The keys keep the order of the
    // drag, while the numbers are kept apart to be sorted for removal.
    for (int i : source->FDraggedIndices)
        if (i >= 0 && i < fContents.size()) {
            moved << fContents[i];
            sorted.push_back(i);
        }
    std::sort(sorted.begin(), sorted.end());
    int target = position < 0 ? int(fContents.size()) : std::min(position, int(fContents.size()));
    // Removing from the highest row down keeps the lower numbers valid. Each row that lay before
    // the target moves it up by one, so it still points at the item dropped on.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        fContents.removeAt(*it);
        if (*it < target)
            --target;
    }
    for (int j = 0; j < moved.size(); ++j)
        fContents.insert(target + j, moved[j]);
    fill();
    DataChanged();
    // Makes the last of the moved items current: in the example that is row 2 + 2 - 1 = 3, the D.
    fControl->setCurrentRow(target + int(moved.size()) - 1);
}
