// The gestures every edit canvas shares.

#include "roomview/editgestures.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Zero maps to zero, so a side dragged to nothing keeps its zero extent when SizedRect rebuilds it
// from the other side.
double Sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

} // namespace

QPointF TZoomScale::ToUnits(const QPointF& px) const
{
    // Valid() keeps both divisors above zero: the zoom here, unitsPerPixel in ToPixels.
    if (!Valid())
        return {0, 0};
    // At zoom 200 with 0.5 units per pixel, 40 pixels are 40 * 100 / 200 * 0.5 = 10 units;
    // ToPixels turns 10 back into 40.
    return {px.x() * 100.0 / zoom * unitsPerPixel.x(), px.y() * 100.0 / zoom * unitsPerPixel.y()};
}

QPointF TZoomScale::ToPixels(const QPointF& units) const
{
    if (!Valid())
        return {0, 0};
    return {units.x() / unitsPerPixel.x() * zoom / 100.0, units.y() / unitsPerPixel.y() * zoom / 100.0};
}

bool DragThresholdPassed(const QPointF& start, const QPointF& pt, double threshold)
{
    const double dx = std::abs(pt.x() - start.x()), dy = std::abs(pt.y() - start.y());
    // The first test is for a threshold of 0, which a pointer that has not moved would pass. The
    // axes count separately: with a threshold of 4, a move by (3, 3) is no drag yet, one by (4, 0)
    // is.
    return (dx > 0 || dy > 0) && (dx >= threshold || dy >= threshold);
}

void PaintBand(QPainter& p, const QRectF& band, const QPen& pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // BandRect gives negative extents for a band pulled left or up, so it is normalised before
    // drawing.
    p.drawRect(band.normalized());
}

QRectF SizedRect(const QRectF& start, THitTestRegion handle, const QPointF& delta, bool keepAspect)
{
    const double W = start.width(), H = start.height();
    const double dx = delta.x(), dy = delta.y();
    // A corner handle sets two of these four flags and an edge handle one. With none set, the
    // extents stay those of `start`.
    const bool left = handle == htLTHandle || handle == htLBHandle || handle == htLHandle;
    const bool right = handle == htRTHandle || handle == htRBHandle || handle == htRHandle;
    const bool top = handle == htLTHandle || handle == htRTHandle || handle == htTHandle;
    const bool bottom = handle == htLBHandle || handle == htRBHandle || handle == htBHandle;
    // Left and top handles shrink the rectangle when they move towards positive coordinates, so
    // their delta is subtracted. A 100 wide rectangle with its left handle dragged by 30 becomes
    // 70 wide.
    double w = left ? W - dx : right ? W + dx : W;
    double h = top ? H - dy : bottom ? H + dy : H;
    if (keepAspect) {
        // A start without height has no ratio to keep; 1.0 avoids the division by zero.
        const double ratio = H != 0 ? W / H : 1.0;
        if (IsCornerHandle(handle)) {
            // From 200 x 100 (ratio 2) dragged to 300 x 120, the width asks for a height of 150,
            // more than 120, so the width drops to 240. Sign() keeps a negative extent negative,
            // so the flip below still happens.
            if (std::abs(w / ratio) > std::abs(h))
                w = Sign(w) * std::abs(h) * ratio;
            else if (std::abs(h * ratio) > std::abs(w))
                h = Sign(h) * std::abs(w) / ratio;
        } else if (handle == htLHandle || handle == htRHandle) {
            // The carried side takes its sign from the start, not from the drag: pulling a side
            // handle past the opposite edge flips the width alone.
            h = Sign(H) * std::abs(w) / ratio;
        } else if (handle == htTHandle || handle == htBHandle) {
            w = Sign(W) * std::abs(h) * ratio;
        }
    }
    double x = start.x(), y = start.y();
    // Moves the origin by what the size lost, which holds the right edge still: 100 to 70 wide
    // shifts x by 30.
    if (left)
        x -= w - W;
    if (top)
        y -= h - H;
    // A negative extent means the handle crossed the fixed edge. From x = 0 and width 100, a right
    // handle dragged by -130 gives w = -30, which becomes x = -30 and width 30, still touching 0.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return {x, y, w, h};
}

int HelpLineAt(const THelpLines* lines, const QPointF& p, double tolerance)
{
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const THelpLineItem* l = lines->Items(i);
        const double across = l->HelpLineType == hlHorz ? p.y() : p.x();
        // The comparison is strict, so a tolerance of 0 finds nothing. Nothing is converted here:
        // point, tolerance and Position must share one unit.
        if (std::abs(across - l->Position) < tolerance)
            return i;
    }
    return -1;
}

void MoveHelpLine(THelpLineItem& line, const QPointF& p)
{
    line.Position = static_cast<float>(line.HelpLineType == hlHorz ? p.y() : p.x());
}

bool DropHelpLine(THelpLines& lines, int index)
{
    const THelpLineItem* l = lines.Items(index);
    // A line at exactly 0 stays.
    if (!l || l->Position >= 0)
        return false;
    lines.Delete(index);
    return true;
}

void PaintHelpLine(QPainter& p, const THelpLineItem& line, const TZoomScale& scale, const QSizeF& area)
{
    // The scale may differ between x and y, so the position is converted on both axes and the
    // branch takes the one it needs.
    const QPointF at = scale.ToPixels(QPointF(line.Position, line.Position));
    if (line.HelpLineType == hlHorz)
        p.drawLine(QPointF(0, at.y()), QPointF(area.width(), at.y()));
    else
        p.drawLine(QPointF(at.x(), 0), QPointF(at.x(), area.height()));
}

void PaintHelpLines(QPainter& p, const THelpLines* lines, const TZoomScale& scale, const QSizeF& area)
{
    for (int i = 0; lines && i < lines->Count(); ++i)
        PaintHelpLine(p, *lines->Items(i), scale, area);
}

TEditKey EditKeyOf(const QKeyEvent& e)
{
    const bool shift = e.modifiers() & Qt::ShiftModifier;
    TEditKey k;
    // Set before the switch on purpose: Tab, Backtab and Delete keep it, while the arrow cases
    // replace the whole struct and so drop Ctrl.
    k.add = e.modifiers() & Qt::ControlModifier;
    const int step = shift ? 10 : 1;
    switch (e.key()) {
    case Qt::Key_Tab: k.kind = shift ? TEditKey::Previous : TEditKey::Next; break;
    // Qt usually reports Shift+Tab as Key_Backtab, so both forms lead to Previous.
    case Qt::Key_Backtab: k.kind = TEditKey::Previous; break;
    case Qt::Key_Left: k = {TEditKey::Move, false, {-step, 0}}; break;
    case Qt::Key_Right: k = {TEditKey::Move, false, {step, 0}}; break;
    case Qt::Key_Up: k = {TEditKey::Move, false, {0, -step}}; break;
    case Qt::Key_Down: k = {TEditKey::Move, false, {0, step}}; break;
    case Qt::Key_Delete: k.kind = TEditKey::Remove; break;
    default: break;
    }
    return k;
}

bool IsArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

int HitCursorNumber(int region)
{
    // By hit region: the move cross over an object, the diagonal and
    // straight size cursors over its handles and the guide lines, the turn
    // cursors over its rotation handles.
    static const int cursors[] = {0,  7,  7,  7,  7,  -22, -22, 24, 25, 24, 25, 22, 22, 23, 23, 14, 15,
                                  16, 17, 18, 19, 20, 21,  7,   3,  3,  23, 22, 22, 23, 22, 23, 0};
    // A negative region is clamped to the first entry and one past the table to the last; both are
    // 0, the default cursor.
    return cursors[std::clamp<int>(region, 0, static_cast<int>(std::size(cursors)) - 1)];
}

Qt::CursorShape CursorShapeOf(int n)
{
    switch (n) {
    case 1:
    case 2: return Qt::DragMoveCursor;
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 26: return Qt::CrossCursor;
    case 22: return Qt::SizeHorCursor;
    case 23: return Qt::SizeVerCursor;
    case 24: return Qt::SizeFDiagCursor;
    case 25: return Qt::SizeBDiagCursor;
    case 11:
    case 12:
    case 13: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    case -13: return Qt::ForbiddenCursor;
    case -1: return Qt::IBeamCursor;
    // 14 to 21 are the turn cursors of HitCursorNumber's table; 0 and other unlisted numbers end
    // as the arrow.
    default: return n >= 14 && n <= 21 ? Qt::ClosedHandCursor : n == 7 ? Qt::OpenHandCursor : Qt::ArrowCursor;
    }
}

QByteArray ObjectsDocument(const char* rootElement, const std::function<void(QIODevice&)>& writeObjects)
{
    QBuffer doc;
    doc.open(QIODevice::WriteOnly);
    // The declaration promises UTF-8, so `writeObjects` has to write UTF-8. The root name goes out
    // as it stands, unescaped, in both tags.
    doc.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<");
    doc.write(rootElement);
    doc.write(">\n");
    writeObjects(doc);
    doc.write("</");
    doc.write(rootElement);
    doc.write(">\n");
    return doc.data();
}

void PutObjectsDocument(const QByteArray& doc, const QString& format, TClipboardEncoding encoding)
{
    const QString text = QString::fromUtf8(doc);
    auto* mime = new QMimeData;
    mime->setText(text);
    // One more unit for the closing zero that utf16() provides, two bytes per unit: three
    // characters give 8 bytes. QByteArray copies them, so `text` may go.
    if (encoding == TClipboardEncoding::Utf16)
        mime->setData(format, QByteArray(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2));
    else
        mime->setData(format, doc);
    // The clipboard takes ownership of `mime`.
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool ClipboardHolds(const QString& format)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(format);
}

QByteArray ClipboardObjectsDocument(const QString& format, TClipboardEncoding encoding)
{
    if (!ClipboardHolds(format))
        return {};
    const QByteArray block = QGuiApplication::clipboard()->mimeData()->data(format);
    if (encoding == TClipboardEncoding::Utf8)
        return block;
    // UTF-16 up to its closing zero.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData()), block.size() / 2);
    // A block without a zero is taken whole.
    if (const qsizetype zero = text.indexOf(QChar(u'\0')); zero >= 0)
        text.truncate(zero);
    return text.toUtf8();
}

const QImage& TGridPicture::Picture(const QSize& size, const QPointF& cell, int mod, const QColor& colour)
{
    // The returned reference is to the one cached image, so a later call with other arguments
    // changes what it shows.
    if (!FImage.isNull() && size == FSize && cell == FCell && mod == FMod && colour.rgba() == FColour)
        return FImage;
    ++FBuilds;
    FSize = size;
    FCell = cell;
    FMod = mod;
    FColour = colour.rgba();
    FImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
    FImage.fill(Qt::transparent);
    // The key is stored already, so the transparent picture is cached as well. The test also keeps
    // zero out of the divisions and the modulo below.
    if (cell.x() <= 0 || cell.y() <= 0 || mod <= 0)
        return FImage;
    QPainter g(&FImage);
    g.setPen(QPen(colour, 1, Qt::DotLine));
    // Rounding keeps the line at the far edge when the cells do not quite divide the size: 100 /
    // 33.34 is just under 3 and still gives index 3.
    const int nx = static_cast<int>(std::lround(size.width() / cell.x()));
    for (int i = 0; i <= nx; ++i)
        if (i % mod == 0)
            g.drawLine(QPointF(i * cell.x(), 0), QPointF(i * cell.x(), size.height()));
    const int ny = static_cast<int>(std::lround(size.height() / cell.y()));
    for (int i = 0; i <= ny; ++i)
        if (i % mod == 0)
            g.drawLine(QPointF(0, i * cell.y()), QPointF(size.width(), i * cell.y()));
    return FImage;
}
