#pragma once
// The colour picker: a combo box that shows the chosen colour (or a crossed
// box for "no colour") and whose drop-down is the one palette window all
// pickers share: 56 fixed colours, the custom colour, "Other colors..."
// (the system colour dialog, through the prompt service) and, when the
// picker allows it, "no colour". The custom colours of the colour dialog
// are the user's and kept in ovuser.ini (section CustomColors, ColorA to
// ColorP).
//
// Colours are platform colour values (ActiveColor, 0x00BBGGRR) or ARGB
// (ActiveGPColor, alpha 0 meaning no colour).

#include "platform/colour.h"

#include <QComboBox>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QToolButton>

#include <array>
#include <functional>

class TColorPickCombo;

// The texts of the palette window, shared by all pickers and read each
// time the palette opens; the main window sets them from the language files
// (InitColorPickerCaptions).
struct TColorPickerTexts {
    QString noneCaption = QStringLiteral("Transparent");
    QString noneHint;
    QString otherCaption = QStringLiteral("&Other colors...");
    QString otherHint = QStringLiteral("Open standard Windows Color Dialogue");
    QString customHint = QStringLiteral("Custom Color, from standard Windows Color Dialogue");
};
TColorPickerTexts& ColorPickerTexts();

// The 56 colours of the palette, 7 rows of 8, as platform colours.
const std::array<ov::TColor, 56>& PaletteColors();

// A flat button showing a 14 x 14 square of its colour framed in grey.
class TColBtn : public QToolButton {
    Q_OBJECT
public:
    explicit TColBtn(QWidget* parent = nullptr);
    ov::TColor SqareColor() const { return FSqareColor; }
    void SetSqareColor(ov::TColor color);

private:
    ov::TColor FSqareColor = 0;
};

// The palette window: a frameless pop-up that closes when the user clicks
// outside it or presses Escape.
class TColorPickerForm : public QFrame {
    Q_OBJECT
public:
    // The one window of all pickers, made with the first picker; it reads
    // the custom colours from ovuser.ini then.
    static TColorPickerForm* Shared();
    // Saves the custom colours (SaveColorConfig) and frees the window; the
    // main window does this when it goes.
    static void FreeShared();

    ov::TColor PickColor() const { return FPickColor; }
    // Presses the palette button of `color`; any other colour goes to the
    // custom colour button, which is pressed then.
    void SetPickColor(ov::TColor color);
    // The 16 custom colours of the colour dialog, as RGB.
    const QList<QRgb>& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const QList<QRgb>& colors) { FCustomColors = colors; }
    // Writes the custom colours to ovuser.ini, section CustomColors.
    void SaveColorConfig() const;
    // Opens below `combo` (above it when there is no room below), kept on
    // the screen that holds that point.
    void ShowFor(TColorPickCombo* combo);
    TColorPickCombo* AssignedColorPickCombo() const { return AssignedCombo; }

    // Buttons, 1 to 56 for the palette.
    TColBtn* ColBtn(int i) const { return ColBtns.at(size_t(i - 1)); }
    TColBtn* OtherColBtn = nullptr;
    QToolButton* OtherBtn = nullptr;
    QToolButton* NoneBtn = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TColorPickerForm();
    void readCustomColors();
    void pick(ov::TColor color);
    void otherColors();
    std::array<TColBtn*, 56> ColBtns{};
    ov::TColor FPickColor = 0;
    bool FDoingDialog = false;
    QPointer<TColorPickCombo> AssignedCombo;
    QList<QRgb> FCustomColors;
};

class TColorPickCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TColorPickCombo(QWidget* parent = nullptr);

    ov::TColor ActiveColor() const { return FActiveColor; }
    // A new colour calls OnChanged and repaints.
    void SetActiveColor(ov::TColor color);
    bool NoColor() const { return FNoColor; }
    // A change calls OnChanged.
    void SetNoColor(bool noColor);
    // The colour as ARGB: 0 with NoColor, else opaque (or with the alpha it
    // was given, while the colour is the one given).
    QRgb ActiveGPColor() const;
    // Takes red, green and blue (repainting, without OnChanged) and sets
    // NoColor exactly when the alpha is 0.
    void SetActiveGPColor(QRgb argb);
    // The user picked a colour in the palette: ActiveColor becomes it and
    // NoColor false, with one OnChanged when either changed.
    void PickColor(ov::TColor color);
    bool AllowNoColor() const { return FAllowNoColor; }
    void SetAllowNoColor(bool allow) { FAllowNoColor = allow; }
    ov::TColor DropDnColor() const { return FDropDnColor; }
    void SetDropDnColor(ov::TColor color) { FDropDnColor = color; }

    // Called (and colorChanged emitted) whenever the colour or NoColor
    // changes through the picker or the setters above.
    std::function<void(TColorPickCombo* sender)> OnChanged;

    void showPopup() override;
    void hidePopup() override;

signals:
    void colorChanged();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void changed();
    ov::TColor FActiveColor = 0;
    ov::TColor FDropDnColor = ov::SystemColor(ov::COLOR_BTNFACE);
    bool FNoColor = false;
    bool FAllowNoColor = true;
    // The alpha of the ARGB colour given last, kept while the colour stays.
    int FGivenAlpha = 255;
};
