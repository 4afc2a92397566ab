/*
 * Replaces the combo box list with one palette window that the boxes share. showPopup hands the
 * box to ShowFor, which fits the window to that box and places it; a chosen colour goes through
 * pick to the box's PickColor, which stores it, repaints and reports the change. Custom colours
 * are read when the window is built and written back by FreeShared before it deletes the window.
 */
#include "controls/colorpickcombo.h"

#include "foundation/inifile.h"
#include "foundation/settingsfiles.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Owned here: Shared creates the window on demand, and a call after FreeShared creates another.
TColorPickerForm* g_shared = nullptr;

// Eight columns of 20 with a margin of 5 on each side make 170; the heights differ by the 20 of
// the None button's row.
constexpr int kWindowWidth = 170;
constexpr int kHeightWithNone = 197;
constexpr int kHeightWithoutNone = 177;

// Red is the lowest byte: rgb(255, 128, 0) gives 0x0080FF.
constexpr ov::TColor rgb(int r, int g, int b) { return ov::TColor(r | (g << 8) | (b << 16)); }

QString customColorKey(int i) { return QStringLiteral("Color") + QChar(u'A' + i); }

// The glyph of a colour button: the square filled and framed in grey.
QIcon squareIcon(ov::TColor color)
{
    QPixmap pm(14, 14);
    pm.fill(ov::ColorToQColor(color));
    QPainter p(&pm);
    p.setPen(Qt::gray);
    // A Qt outline covers one pixel more than its size, so 13 reaches the last row and column of
    // the 14 pixel square.
    p.drawRect(0, 0, 13, 13);
    return QIcon(pm);
}

} // namespace

TColorPickerTexts& ColorPickerTexts()
{
    static TColorPickerTexts texts;
    return texts;
}

const std::array<ov::TColor, 56>& PaletteColors()
{
    // The order is the layout: eight to a row, two greys and then red, yellow, green, cyan, blue
    // and magenta shades, growing lighter row by row.
    static const std::array<ov::TColor, 56> colors = {
        rgb(0, 0, 0),       rgb(128, 128, 128), rgb(64, 0, 0),      rgb(64, 64, 0),     rgb(0, 64, 0),
        rgb(0, 64, 64),     rgb(0, 0, 64),      rgb(64, 0, 64),     rgb(32, 32, 32),    rgb(144, 144, 144),
        rgb(128, 0, 0),     rgb(128, 128, 0),   rgb(0, 128, 0),     rgb(0, 128, 128),   rgb(0, 0, 128),
        rgb(128, 0, 128),   rgb(48, 48, 48),    rgb(160, 160, 160), rgb(192, 0, 0),     rgb(192, 192, 0),
        rgb(0, 192, 0),     rgb(0, 192, 192),   rgb(0, 0, 192),     rgb(192, 0, 192),   rgb(64, 64, 64),
        rgb(176, 176, 176), rgb(255, 0, 0),     rgb(255, 255, 0),   rgb(0, 255, 0),     rgb(0, 255, 255),
        rgb(0, 0, 255),     rgb(255, 0, 255),   rgb(80, 80, 80),    rgb(192, 192, 192), rgb(255, 64, 64),
        rgb(255, 255, 64),  rgb(64, 255, 64),   rgb(64, 255, 255),  rgb(64, 64, 255),   rgb(255, 64, 255),
        rgb(96, 96, 96),    rgb(208, 208, 208), rgb(255, 128, 128), rgb(255, 255, 128), rgb(128, 255, 128),
        rgb(128, 255, 255), rgb(128, 128, 255), rgb(255, 128, 255), rgb(112, 112, 112), rgb(255, 255, 255),
        rgb(255, 192, 192), rgb(255, 255, 192), rgb(192, 255, 192), rgb(192, 255, 255), rgb(192, 192, 255),
        rgb(255, 192, 255)};
    return colors;
}

// ---- TColBtn ------------------------------------------------------------------------------------

TColBtn::TColBtn(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setCheckable(true);
    setAutoExclusive(true); // the buttons of one window form one group
    // Leaves the keyboard with the window, whose keyPressEvent waits for Escape.
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(14, 14));
    SetSqareColor(0);
}

void TColBtn::SetSqareColor(ov::TColor color)
{
    FSqareColor = color;
    setIcon(squareIcon(color));
}

// ---- TColorPickerForm ---------------------------------------------------------------------------

TColorPickerForm* TColorPickerForm::Shared()
{
    if (!g_shared)
        g_shared = new TColorPickerForm();
    return g_shared;
}

void TColorPickerForm::FreeShared()
{
    if (!g_shared)
        return;
    try {
        g_shared->SaveColorConfig();
    } catch (const std::exception&) {
        // Not being able to keep the custom colours costs nothing else.
    }
    delete g_shared;
    g_shared = nullptr;
}

TColorPickerForm::TColorPickerForm() : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ColorPickerForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setFixedSize(kWindowWidth, kHeightWithNone);
    readCustomColors();
    for (int i = 1; i <= 56; ++i) {
        auto* b = new TColBtn(this);
        b->setObjectName(QStringLiteral("ColBtn%1").arg(i));
        b->SetSqareColor(PaletteColors()[size_t(i - 1)]);
        // Button 10 has index 9: column 1, row 1, so it lies at 25, 25.
        b->setGeometry(((i - 1) % 8) * 20 + 5, ((i - 1) / 8) * 20 + 5, 20, 20);
        connect(b, &QToolButton::clicked, this, [this, b] { pick(b->SqareColor()); });
        ColBtns[size_t(i - 1)] = b;
    }
    NoneBtn = new QToolButton(this);
    NoneBtn->setObjectName(QStringLiteral("NoneBtn"));
    NoneBtn->setAutoRaise(true);
    NoneBtn->setGeometry(8, 170, width() - 13, 20);
    connect(NoneBtn, &QToolButton::clicked, this, [this] {
        // The box keeps its stored colour and only gets the no-colour flag.
        if (AssignedCombo)
            AssignedCombo->SetNoColor(true);
        close();
    });
    OtherColBtn = new TColBtn(this);
    OtherColBtn->setObjectName(QStringLiteral("OtherColBtn"));
    OtherColBtn->setGeometry(5, 150, 20, 20);
    // Read at the click, since SetPickColor and otherColors change this button's colour.
    connect(OtherColBtn, &QToolButton::clicked, this, [this] { pick(OtherColBtn->SqareColor()); });
    OtherBtn = new QToolButton(this);
    OtherBtn->setObjectName(QStringLiteral("OtherBtn"));
    OtherBtn->setAutoRaise(true);
    OtherBtn->setGeometry(28, 150, width() - 33, 20);
    connect(OtherBtn, &QToolButton::clicked, this, [this] { otherColors(); });
}

void TColorPickerForm::readCustomColors()
{
    FCustomColors.clear();
    TUTF8IniFile* user = UserSettingsFile();
    for (int i = 0; i < 16; ++i) {
        // Each as the colour dialog writes it: six hexadecimal digits of the
        // platform colour (blue, green, red).
        const QString text = user ? user->ReadString(QStringLiteral("CustomColors"), customColorKey(i), QString())
                                  : QString();
        bool ok = false;
        const uint value = text.trimmed().toUInt(&ok, 16);
        // A missing file or unreadable text gives white, so the list ends up with 16 entries.
        // "0000FF" is red, as red is the low byte.
        FCustomColors.append(ok ? ov::ColorToArgb(ov::TColor(value & 0xFFFFFF)) : qRgb(255, 255, 255));
    }
}

void TColorPickerForm::SaveColorConfig() const
{
    TUTF8IniFile* user = UserSettingsFile();
    if (!user)
        return;
    for (int i = 0; i < 16 && i < FCustomColors.size(); ++i) {
        const ov::TColor c = ov::ArgbToColor(FCustomColors[i]);
        user->WriteString(QStringLiteral("CustomColors"), customColorKey(i),
                          QStringLiteral("%1").arg(uint(c) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper());
    }
}

// Marks the button for the colour without telling the box. A colour outside the palette takes over
// the custom button; a palette colour leaves the custom button's square as it was.
void TColorPickerForm::SetPickColor(ov::TColor color)
{
    FPickColor = color;
    bool inPalette = false;
    for (TColBtn* b : ColBtns)
        if (b->SqareColor() == color) {
            b->setChecked(true);
            inPalette = true;
        }
    if (!inPalette) {
        OtherColBtn->SetSqareColor(color);
        OtherColBtn->setChecked(true);
    } else {
        // An exclusive group keeps one button down: lift the custom one by
        // hand (the palette button pressed above already did).
        OtherColBtn->setAutoExclusive(false);
        OtherColBtn->setChecked(false);
        OtherColBtn->setAutoExclusive(true);
    }
}

void TColorPickerForm::pick(ov::TColor color)
{
    SetPickColor(color);
    if (AssignedCombo)
        AssignedCombo->PickColor(color);
    close();
}

// The box pointer is taken before hiding and is a QPointer, because the box may be deleted while
// the dialog runs; after a cancel nothing is then reopened.
void TColorPickerForm::otherColors()
{
    // The colour dialog is a window of its own: the pop-up steps aside while
    // it is open and comes back when the user cancels it.
    QPointer<TColorPickCombo> combo = AssignedCombo;
    FDoingDialog = true;
    hide();
    ov::ColorChooserRequest request;
    request.color = ov::ColorToQColor(OtherColBtn->SqareColor());
    request.customColors = FCustomColors;
    const std::optional<QColor> chosen = ov::Prompts().chooseColor(request);
    // Edited custom colours are kept even after a cancel, provided the list has its old length.
    if (request.customColors.size() == FCustomColors.size())
        FCustomColors = request.customColors;
    FDoingDialog = false;
    if (chosen && chosen->isValid()) {
        OtherColBtn->SetSqareColor(ov::QColorToColor(*chosen));
        AssignedCombo = combo;
        pick(OtherColBtn->SqareColor());
    } else if (combo) {
        ShowFor(combo);
    }
}

// The combo must not be null. Texts, background and size are set on each opening, because the
// window may have served another box before.
void TColorPickerForm::ShowFor(TColorPickCombo* combo)
{
    AssignedCombo = combo;
    const TColorPickerTexts& texts = ColorPickerTexts();
    NoneBtn->setVisible(combo->AllowNoColor());
    NoneBtn->setText(texts.noneCaption);
    NoneBtn->setToolTip(texts.noneHint);
    OtherBtn->setText(texts.otherCaption);
    OtherBtn->setToolTip(texts.otherHint);
    OtherColBtn->setToolTip(texts.customHint);
    setFixedSize(kWindowWidth, combo->AllowNoColor() ? kHeightWithNone : kHeightWithoutNone);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ov::ColorToQColor(combo->DropDnColor()));
    setPalette(pal);
    SetPickColor(combo->ActiveColor());

    // Below the box, on the screen that holds that point: moved left to end
    // at the screen's right edge, and above the box when it would pass the
    // bottom edge.
    QPoint at = combo->mapToGlobal(QPoint(0, combo->height()));
    QScreen* screen = QGuiApplication::screenAt(at);
    // screenAt finds nothing when the point lies off the screens, as it can for a box at the
    // bottom edge.
    if (!screen)
        screen = combo->screen();
    if (screen) {
        const QRect area = screen->geometry();
        // right() is the last pixel inside, hence the + 1. On a screen 1920 wide a box at 1850
        // would make the window end at 2020, so it moves to 1750.
        if (at.x() + width() > area.right() + 1)
            at.setX(area.right() + 1 - width());
        if (at.y() + height() > area.bottom() + 1)
            at.setY(combo->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(at);
    show();
}

void TColorPickerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(e);
}

// ---- TColorPickCombo ----------------------------------------------------------------------------

TColorPickCombo::TColorPickCombo(QWidget* parent) : QComboBox(parent)
{
    // One item, so there is always something to draw; the palette window
    // takes the list's place.
    addItem(QStringLiteral("1"));
    setCurrentIndex(0);
    setMinimumHeight(20);
    TColorPickerForm::Shared();
}

// Called after the new state is stored, so OnChanged and the slots read the new colour.
void TColorPickCombo::changed()
{
    update();
    if (OnChanged)
        OnChanged(this);
    emit colorChanged();
}

// Leaves the no-colour flag alone, so a box showing none still shows none. A new colour is opaque;
// setting the same colour keeps its alpha and reports nothing.
void TColorPickCombo::SetActiveColor(ov::TColor color)
{
    if (color == FActiveColor)
        return;
    FActiveColor = color;
    FGivenAlpha = 255;
    changed();
}

// The colour stays stored beneath the flag and returns when the flag is cleared.
void TColorPickCombo::SetNoColor(bool noColor)
{
    if (noColor == FNoColor)
        return;
    FNoColor = noColor;
    changed();
}

// Sets colour and flag together, so one choice gives one report where SetActiveColor and
// SetNoColor could give two. Choosing the stored colour while none is shown clears the flag and
// keeps the alpha.
void TColorPickCombo::PickColor(ov::TColor color)
{
    if (color == FActiveColor && !FNoColor)
        return;
    if (color != FActiveColor)
        FGivenAlpha = 255;
    FActiveColor = color;
    FNoColor = false;
    changed();
}

QRgb TColorPickCombo::ActiveGPColor() const { return FNoColor ? 0 : ov::ColorToArgb(FActiveColor, FGivenAlpha); }

void TColorPickCombo::SetActiveGPColor(QRgb argb)
{
    const ov::TColor color = ov::ArgbToColor(argb);
    // Alpha 0 means no colour; 255 is stored then, so clearing the flag later shows an opaque
    // colour. 0x80FF0000 stores red with alpha 128, and ActiveGPColor returns both.
    FGivenAlpha = qAlpha(argb) == 0 ? 255 : qAlpha(argb);
    if (color != FActiveColor) {
        FActiveColor = color;
        // A new colour is only repainted here; a report follows just when the no-colour flag
        // changes.
        update();
    }
    SetNoColor(qAlpha(argb) == 0);
}

// The base class is not called, so its own list stays closed.
void TColorPickCombo::showPopup()
{
    if (isEnabled())
        TColorPickerForm::Shared()->ShowFor(this);
}

void TColorPickCombo::hidePopup()
{
    TColorPickerForm* form = TColorPickerForm::Shared();
    // The window may be open for another box, which must not lose it from here.
    if (form->AssignedColorPickCombo() == this && form->isVisible())
        form->close();
}

void TColorPickCombo::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    // Draws the frame and arrow; the item's text "1" would come with the label, which is not
    // drawn.
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()
                            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
                            .adjusted(1, 1, -1, -1);
    p.fillRect(field, palette().color(QPalette::Base));
    const QRect box = field.adjusted(1, 1, -1, -1);
    if (FNoColor) {
        p.setPen(Qt::gray);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(QColor(128, 0, 0)); // maroon
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
    } else {
        // A disabled box shows the window colour in place of its own; the crossed square for no
        // colour stays.
        p.fillRect(
            box, isEnabled() ? ov::ColorToQColor(FActiveColor) : palette().color(QPalette::Disabled, QPalette::Window));
        p.setPen(Qt::gray);
        p.drawRect(box.adjusted(0, 0, -1, -1));
    }
}
