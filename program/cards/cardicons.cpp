/*
 * Paints small pictures for actions that have no icon, choosing the picture by the action's object
 * name. EnsureCardActionIcon leaves an existing icon alone; otherwise CardActionIcon renders the
 * name at two resolutions, and Draw selects the shapes on a 16 by 16 grid. The helpers leave their
 * pen, font and brush set on the painter, so the order of calls inside a branch matters. Each
 * rendering starts with a fresh painter, which is why some branches can count on there being no
 * brush.
 */
#include "cards/cardicons.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace {

const QColor kInk(40, 40, 40);
const QColor kAccent(30, 90, 170);

void Letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels fits the 16-unit grid whatever the screen's dots per inch; a point size
    // would vary with them.
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

void Lines(QPainter& p, Qt::Alignment align)
{
    p.setPen(QPen(kInk, 1.5));
    const int widths[] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        // Right-aligned lines end at 14: width 12 starts at 2, width 8 at 6. Centred, width 8
        // starts at 4 and ends at 12. Left-aligned lines start at 2.
        const int x = align == Qt::AlignRight ? 14 - w : align == Qt::AlignHCenter ? (16 - w) / 2 : 2;
        p.drawLine(x, 3 + i * 3, x + w, 3 + i * 3);
    }
}

void Squares(QPainter& p, bool frontOnTop, bool all)
{
    // The squares overlap between 6 and 10. The one drawn second covers the other there, and this
    // alone shows which is on top.
    const QRect back(2, 2, 8, 8), front(6, 6, 8, 8);
    const QRect& first = frontOnTop ? back : front;
    const QRect& second = frontOnTop ? front : back;
    p.setPen(kInk);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(first);
    // The stronger colour marks the commands that go all the way; the paler one marks those for a
    // single step.
    p.setBrush(all ? kAccent : QColor(120, 160, 220));
    p.drawRect(second);
}

void Sheet(QPainter& p)
{
    p.setPen(kInk);
    // The white brush stays set after the call, so rectangles a caller draws next on the sheet are
    // filled white too.
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 14);
}

void Draw(QPainter& p, const QString& n)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Names are compared in upper case, so the caller must pass them that way. Exact names and
    // endings share one chain, and the first match decides.
    if (n == QLatin1String("TOOL_SELECT")) {
        QPainterPath arrow;
        arrow.moveTo(4, 2);
        arrow.lineTo(4, 14);
        arrow.lineTo(7, 11);
        arrow.lineTo(9, 15);
        arrow.lineTo(11, 14);
        arrow.lineTo(9, 10);
        arrow.lineTo(13, 10);
        arrow.closeSubpath();
        p.setPen(kInk);
        p.setBrush(Qt::white);
        p.drawPath(arrow);
    } else if (n == QLatin1String("TOOL_TEXTOBJECT")) {
        Letter(p, QStringLiteral("T"), true, false, false);
    } else if (n == QLatin1String("TOOL_FIELDOBJECT")) {
        // The dashed frame comes before the letter because Letter replaces the pen.
        p.setPen(QPen(kAccent, 1, Qt::DashLine));
        p.drawRect(1, 1, 14, 14);
        Letter(p, QStringLiteral("T"), true, false, false);
    } else if (n == QLatin1String("TOOL_IMAGEOBJECT")) {
        p.setPen(kInk);
        p.setBrush(QColor(210, 230, 250));
        p.drawRect(1, 3, 14, 11);
        p.setBrush(QColor(80, 150, 80));
        p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(7, 7), QPoint(10, 10), QPoint(12, 8), QPoint(14, 13)}));
    } else if (n == QLatin1String("ONE_TO_FRONT") || n == QLatin1String("TO_FRONT")) {
        Squares(p, true, n == QLatin1String("TO_FRONT"));
    } else if (n == QLatin1String("ONE_TO_BACK") || n == QLatin1String("TO_BACK")) {
        Squares(p, false, n == QLatin1String("TO_BACK"));
    } else if (n == QLatin1String("REMOVECARDOBJECT") || n == QLatin1String("CARDLAYOUT_DELETE")) {
        p.setPen(QPen(QColor(190, 30, 30), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
    } else if (n == QLatin1String("TEXT_PROPERTIES")) {
        Letter(p, QStringLiteral("A"), false, true, false);
        p.setPen(QPen(kAccent, 1.5));
        p.drawLine(10, 14, 15, 9);
    } else if (n == QLatin1String("GROUP_OBJECTS") || n == QLatin1String("UNGROUP_OBJECTS")) {
        // Group and ungroup share one picture; a solid or a dotted frame tells them apart.
        p.setPen(QPen(kInk, 1, n == QLatin1String("GROUP_OBJECTS") ? Qt::SolidLine : Qt::DotLine));
        p.drawRect(1, 1, 14, 14);
        p.setPen(kInk);
        p.setBrush(kAccent);
        p.drawRect(3, 3, 5, 5);
        p.drawEllipse(8, 8, 5, 5);
    } else if (n == QLatin1String("DUPLICATE_SELECTION") || n == QLatin1String("COPY_SELECTION")) {
        p.setPen(kInk);
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 8, 9);
        p.setBrush(n == QLatin1String("DUPLICATE_SELECTION") ? QColor(120, 160, 220) : QColor(Qt::white));
        p.drawRect(6, 5, 8, 9);
    } else if (n == QLatin1String("INSERT_FROM_CLIPBOARD")) {
        p.setPen(kInk);
        p.setBrush(QColor(200, 170, 120));
        p.drawRect(2, 3, 10, 12);
        p.setBrush(Qt::white);
        p.drawRect(6, 6, 8, 9);
    } else if (n == QLatin1String("ROTATE_180")) {
        p.setPen(QPen(kAccent, 2));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc runs from 30 to 300 degrees and leaves a quarter open; the arrow head stands near
        // its start.
        p.drawArc(QRect(3, 3, 10, 10), 30 * 16, 270 * 16);
        p.setBrush(kAccent);
        p.drawPolygon(QPolygon({QPoint(11, 1), QPoint(15, 5), QPoint(10, 6)}));
    } else if (n == QLatin1String("SHOW_GRID")) {
        p.setPen(QPen(kAccent, 1));
        // Gives grid lines at 2, 6, 10 and 14 in both directions.
        for (int i = 2; i <= 14; i += 4) {
            p.drawLine(i, 1, i, 15);
            p.drawLine(1, i, 15, i);
        }
    } else if (n == QLatin1String("SHOW_RULER")) {
        p.setPen(kInk);
        p.setBrush(QColor(240, 220, 150));
        p.drawRect(1, 5, 14, 6);
        for (int i = 3; i < 15; i += 2)
            p.drawLine(i, 5, i, i % 4 == 3 ? 9 : 7);
    } else if (n.endsWith(QLatin1String("BOLD"))) {
        // From here endings are tested, so actions with different prefixes share one picture per
        // style or alignment.
        Letter(p, QStringLiteral("B"), true, false, false);
    } else if (n.endsWith(QLatin1String("ITALIC"))) {
        Letter(p, QStringLiteral("I"), false, true, false);
    } else if (n.endsWith(QLatin1String("UNDERLINE"))) {
        Letter(p, QStringLiteral("U"), false, false, true);
    } else if (n.endsWith(QLatin1String("_LEFT"))) {
        Lines(p, Qt::AlignLeft);
    } else if (n.endsWith(QLatin1String("_RIGHT"))) {
        Lines(p, Qt::AlignRight);
    } else if (n.endsWith(QLatin1String("_CENTER"))) {
        Lines(p, Qt::AlignHCenter);
    } else if (n == QLatin1String("ADD_TEXTFIELD")) {
        Letter(p, QStringLiteral("[F]"), false, false, false);
    } else if (n == QLatin1String("SEL_FONTCOLOR")) {
        Letter(p, QStringLiteral("A"), true, false, false);
        // Painted after the letter, so the colour bar covers whatever reaches into rows 13 to 15.
        p.fillRect(2, 13, 12, 3, QColor(200, 30, 30));
    } else if (n == QLatin1String("CARDLAYOUT_NEW")) {
        Sheet(p);
        p.setPen(QPen(QColor(30, 140, 30), 2));
        p.drawLine(8, 5, 8, 11);
        p.drawLine(5, 8, 11, 8);
    } else if (n == QLatin1String("CARDFORMAT_EDIT") || n == QLatin1String("CARDFORMAT_NEW")) {
        Sheet(p);
        p.setPen(kAccent);
        p.drawRect(5, 3, 6, 4);
        p.drawRect(5, 9, 6, 4);
    } else if (n == QLatin1String("CARDLAYOUT_SAVE") || n == QLatin1String("SAVE_SELECTION")) {
        p.setPen(kInk);
        p.setBrush(kAccent);
        p.drawRect(2, 2, 12, 12);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 8, 5);
        p.drawRect(5, 10, 6, 4);
    } else {
        // An unknown name shows its first character; an empty name leaves the picture blank.
        Letter(p, n.left(1), false, false, false);
    }
}

} // namespace

QIcon CardActionIcon(const QString& name)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pm(16 * scale, 16 * scale);
        // The 16 and 32 pixel pictures both measure 16 units this way, so Draw uses the same
        // coordinates for either. It has to be set before the painter starts.
        pm.setDevicePixelRatio(scale);
        // A new pixmap has undefined content, so it is cleared before painting.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        Draw(p, name.toUpper());
        // Painting must be finished before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

void EnsureCardActionIcon(QAction* action)
{
    if (action && action->icon().isNull())
        action->setIcon(CardActionIcon(action->objectName()));
}
