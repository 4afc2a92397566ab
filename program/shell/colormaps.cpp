/*
 * Derives the colour sets of the main area, the toolbars and the menu bar from one skin colour and
 * puts a set on a widget. The three builders fill the same fields and differ in which of them take
 * the skin, a fixed colour or a system colour. ApplyColorMap carries over only the fields that
 * have a matching palette role.
 */
#include "shell/colormaps.h"

#include "dynforms/dynframe.h"

#include <QPalette>
#include <QWidget>

std::optional<QColor> SkinColor(const QString& text) { return FormColorFromText(text.trimmed()); }

TColorMap MainColorMap(const QColor& skin)
{
    TColorMap map;
    map.color = skin;
    map.menuColor = skin;
    map.selectedColor = QColor(36, 67, 130);
    map.selectedFontColor = Qt::white;
    map.highlightColor = QColor(247, 246, 238);
    map.unusedColor = QColor(247, 246, 238);
    map.frameColor = QColor(36, 67, 130);
    return map;
}

TColorMap ToolbarColorMap(const QColor& skin)
{
    TColorMap map;
    map.color = skin;
    map.menuColor = skin;
    map.selectedColor = QColor(36, 67, 130);
    map.selectedFontColor = Qt::black;
    map.highlightColor = QColor(253, 253, 253);
    map.unusedColor = QColor(241, 241, 247);
    map.frameColor = QColor(36, 67, 130);
    return map;
}

// Here the skin marks only the selection, on a white bar; the selected text and the frame follow
// the system palette.
TColorMap MenubarColorMap(const QColor& skin, const QPalette& system)
{
    TColorMap map;
    map.color = Qt::white;
    map.menuColor = Qt::white;
    map.selectedColor = skin;
    map.selectedFontColor = system.color(QPalette::Active, QPalette::WindowText);
    map.highlightColor = Qt::white;
    map.unusedColor = Qt::white;
    map.frameColor = system.color(QPalette::Active, QPalette::Window);
    return map;
}

void ApplyColorMap(QWidget* widget, const TColorMap& map)
{
    if (!widget)
        return;
    // Starts from the widget's own palette so that the roles not set here keep their colours.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, map.color);
    pal.setColor(QPalette::Button, map.color);
    // The palette's Highlight role means the selection, so it takes selectedColor and not
    // highlightColor.
    pal.setColor(QPalette::Highlight, map.selectedColor);
    pal.setColor(QPalette::HighlightedText, map.selectedFontColor);
    widget->setPalette(pal);
}
