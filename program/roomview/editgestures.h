#pragma once
// The gestures every edit canvas shares, whatever it edits (room objects,
// table designs, place cards): the mouse operations, the scale between
// pixels and the canvas's units, when a press becomes a drag, rubber bands,
// the rectangle a size handle gives, guide lines, the keys that edit a
// selection, the cursors over the parts of an object, stepping through
// siblings, the clipboard round trip of copied objects, and the cached grid
// picture. Each canvas keeps its own model and
// passes its own units, steps and tolerances.

#include "rooms/helplines.h"
#include "rooms/roomobject.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class QIODevice;
class QKeyEvent;
class QPainter;
class QPen;

// The mouse operation under way on a canvas. Not every canvas enters every
// one: the card canvas never turns, draws or zooms; opRectangle is the frame
// a card text is placed into.
enum TOperationType : std::uint8_t {
    opNone,
    opStartDrag,
    opDragging,
    opRotating,
    opSizing,
    opDrawing,
    opSelecting,
    opRectangle,
    opLineSizing,
    opZooming,
    opZoomObject,
    opHelpLineDrag,
    opLabelDrag,
    opPrintArea,
    opPrintAreaModify,
};

// Pixels of a canvas and its own units (room units, millimetres) at a zoom
// in per cent; `unitsPerPixel` is the size of a pixel at 100 %.
struct TZoomScale {
    int zoom = 100;
    QPointF unitsPerPixel{1, 1};

    bool Valid() const { return zoom > 0 && unitsPerPixel.x() > 0 && unitsPerPixel.y() > 0; }
    // (0, 0) while the scale is not valid.
    QPointF ToUnits(const QPointF& px) const;
    QPointF ToPixels(const QPointF& units) const;
};

// Stores `value`; true when it changed (the canvas repaints then).
template <class T>
bool StoreChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// A press turns into a drag once the pointer has left its start by
// `threshold` in x or y (with 0: by any amount).
bool DragThresholdPassed(const QPointF& start, const QPointF& pt, double threshold);

// A rubber band from its anchor to the pointer: signed width and height,
// so that the band shows which way it was pulled.
inline QRect BandRect(const QPoint& anchor, const QPoint& pt)
{
    return {anchor.x(), anchor.y(), pt.x() - anchor.x(), pt.y() - anchor.y()};
}
inline QRectF BandRect(const QPointF& anchor, const QPointF& pt)
{
    return {anchor.x(), anchor.y(), pt.x() - anchor.x(), pt.y() - anchor.y()};
}
// Draws a band (pixels, any direction) with `pen` and no fill.
void PaintBand(QPainter& p, const QRectF& band, const QPen& pen);

// ---- Size handles ---------------------------------------------------------
inline bool IsSizeHandle(int region) { return region >= htLTHandle && region <= htBHandle; }
inline bool IsCornerHandle(int region) { return region >= htLTHandle && region <= htLBHandle; }
// The rectangle `start` becomes while `handle` is dragged by `delta`: the
// opposite edge stays; with `keepAspect` a corner keeps the smaller of the
// two dragged extents and an edge handle carries the other side along (away
// from the top or left edge). Dragged past the opposite edge, it flips.
QRectF SizedRect(const QRectF& start, THitTestRegion handle, const QPointF& delta, bool keepAspect);

// ---- Guide lines ----------------------------------------------------------
// The first line within `tolerance` of `p` (across the line), -1 for none.
int HelpLineAt(const THelpLines* lines, const QPointF& p, double tolerance);
inline THitTestRegion HelpLineRegion(const THelpLineItem& l)
{
    return l.HelpLineType == hlHorz ? htHorzHelpLine : htVertHelpLine;
}
// A dragged line follows the pointer across itself.
void MoveHelpLine(THelpLineItem& line, const QPointF& p);
// A dragged line let go above or left of the origin goes; true when it went.
bool DropHelpLine(THelpLines& lines, int index);
// Lines across an area of `area` pixels, with the painter's pen.
void PaintHelpLine(QPainter& p, const THelpLineItem& line, const TZoomScale& scale, const QSizeF& area);
void PaintHelpLines(QPainter& p, const THelpLines* lines, const TZoomScale& scale, const QSizeF& area);

// ---- Keys -------------------------------------------------------------------
// What a key does to the selection: Tab the next object (Shift+Tab the
// previous one; with Ctrl added to the selection), an arrow moves it one
// step (ten with Shift), Delete removes it.
struct TEditKey {
    enum TKind : std::uint8_t { None, Next, Previous, Move, Remove } kind = None;
    bool add = false;
    QPoint steps;
};
TEditKey EditKeyOf(const QKeyEvent& e);
bool IsArrowKey(int key);

// ---- Cursors ----------------------------------------------------------------
// The program's cursor number over a part of an object (0: the default).
int HitCursorNumber(int region);
// Qt's shape for a cursor number (the shell registers the pictures).
Qt::CursorShape CursorShapeOf(int number);

// ---- Siblings ----------------------------------------------------------------
// The object after (`forward`) or before `ref` among its siblings, round
// the end; with no `ref`, the first (or last) child of `root`. nullptr when
// there are none. Works on any tree with the usual child navigation.
template <class T>
T* NeighbourObject(T* root, T* ref, bool forward)
{
    T* parent = ref && ref->EParent() ? ref->EParent() : root;
    if (!parent)
        return nullptr;
    T* next = ref ? (forward ? parent->GetNextChild(ref) : parent->GetPreviousChild(ref)) : nullptr;
    if (!next)
        next = forward ? parent->GetFirstChild() : parent->GetLastChild();
    return next;
}

// ---- Clipboard ------------------------------------------------------------
// Copied objects go to the clipboard as one XML document, as text and in the
// canvas's own format; a room or table format holds the document in UTF-8,
// the card format in UTF-16 up to a closing zero.
enum class TClipboardEncoding : std::uint8_t { Utf8, Utf16 };
// The document with the root element `rootElement` around what
// `writeObjects` writes.
QByteArray ObjectsDocument(const char* rootElement, const std::function<void(QIODevice&)>& writeObjects);
void PutObjectsDocument(const QByteArray& doc, const QString& format, TClipboardEncoding encoding);
bool ClipboardHolds(const QString& format);
// The document the clipboard holds in `format`, in UTF-8; empty when none.
QByteArray ClipboardObjectsDocument(const QString& format, TClipboardEncoding encoding);
// Pasted copies that would hide exactly under objects of the tree move
// aside: `place(step)` puts them for a step (0: where the document put
// them) until `covers()` finds none covering, at most `maxSteps` steps on.
template <class Place, class Covers>
void StepAsideWhileCovering(int maxSteps, Place place, Covers covers)
{
    for (int step = 0; step <= maxSteps; ++step) {
        place(step);
        if (!covers())
            return;
    }
}

// ---- Grid -------------------------------------------------------------------
// A picture of grid lines (every `mod`-th line of cells `cell` pixels
// apart, dotted in `colour`), built again only when one of these changes.
class TGridPicture {
public:
    const QImage& Picture(const QSize& size, const QPointF& cell, int mod, const QColor& colour);
    // Pictures built so far.
    int Builds() const { return FBuilds; }

private:
    QImage FImage;
    QSize FSize;
    QPointF FCell;
    int FMod = -1;
    QRgb FColour = 0;
    int FBuilds = 0;
};
