#pragma once
// The main window's colour maps: the colours of its windows, of the tool
// bars and of the menu bar, all derived from the skin colour of the user's
// settings (Skin Settings/DefaultBackgroundColor).

#include <QColor>

#include <optional>

class QPalette;
class QWidget;

struct TColorMap {
    QColor color;
    QColor menuColor;
    QColor selectedColor;
    QColor selectedFontColor;
    QColor highlightColor;
    QColor unusedColor; // colour of unused items
    QColor frameColor;
};

// The skin colour text: "$00BBGGRR" or a colour name of the platform.
std::optional<QColor> SkinColor(const QString& text);

// The main colour of every window.
TColorMap MainColorMap(const QColor& skin);
TColorMap ToolbarColorMap(const QColor& skin);
// White menus whose selected item takes the skin colour; `system` gives the
// menu text and frame colours.
TColorMap MenubarColorMap(const QColor& skin, const QPalette& system);

// Gives a widget the colours of a map: window and button colour, selection
// and selected text.
void ApplyColorMap(QWidget* widget, const TColorMap& map);
