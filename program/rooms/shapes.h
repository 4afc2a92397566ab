#pragma once
// Shape objects: the free drawing objects of a room (lines, rectangles,
// rounded rectangles, ellipses), each with a line colour and width and
// (except lines) a fill colour.
//
// A shape is of one of two kinds:
// - the current kind (draw type rect, ellipse or round-rect): its outline is
//   rebuilt from the object rect whenever the size changes and turned by the
//   rotation angle when drawn. Every shape the user draws is of this kind.
// - the older kind (draw type none: TOV_RectObject, TOV_RRectObject,
//   TOV_OvalObject from "rect", "rrect" and "oval" elements, and every line):
//   its outline is a point path in object coordinates with a pending matrix;
//   resizing and turning change the matrix and finishing the edit bakes it
//   into the path.
//
// The point path keeps the stored form of the files: points with one type
// byte each (0 start, 1 line, 3 Bézier point; bit 0x80 closes the figure),
// so an outline read from a file is written back point for point.

#include "rooms/roomobject.h"
#include "rooms/roomxml.h"

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRgb>
#include <QTransform>

// ---------------------------------------------------------------------------

class TPointPath {
public:
    enum : std::uint8_t { ptStart = 0, ptLine = 1, ptBezier = 3, ptTypeMask = 7, ptCloseSubpath = 0x80 };

    bool IsEmpty() const { return FPoints.isEmpty(); }
    int Count() const { return static_cast<int>(FPoints.size()); }
    const QList<QPointF>& Points() const { return FPoints; }
    const QList<std::uint8_t>& Types() const { return FTypes; }
    void Clear();
    // Appends the figures of a painter path (closed figures end on a point
    // carrying ptCloseSubpath rather than on a line back to their start).
    void Append(const QPainterPath& path);
    // Replaces the points and types (equal counts).
    void Assign(const QList<QPointF>& points, const QList<std::uint8_t>& types);
    void Transform(const QTransform& matrix);
    // The outline with the alternate (odd-even) fill rule.
    QPainterPath ToPainterPath() const;

private:
    QList<QPointF> FPoints;
    QList<std::uint8_t> FTypes;
};

// ---------------------------------------------------------------------------

class TOV_ShapeObject : public TOV_Object {
public:
    // Older kind without parent: a pen and a brush, an empty path and an
    // identity matrix.
    static TOV_ShapeObject* CreateShape(int x, int y, int width, int height, QRgb LineColor, QRgb FillColor,
                                        float LineWidth);
    // Current kind under aParent.
    static TOV_ShapeObject* CreateShapeNew(TOV_Object* aParent, TShapeDrawType drawtype, int x, int y, int width,
                                           int height, QRgb lc, QRgb fc, float lw);
    // "shape" element.
    static TOV_ShapeObject* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);

    TShapeDrawType DrawType() const { return FDrawType; }
    int LineWidth() const { return FLineWidth; }
    void SetLineWidth(int w) { FLineWidth = w; }
    QRgb LineColor() const { return FLineColor; }
    void SetLineColor(QRgb c) { FLineColor = c; }
    QRgb FillColor() const { return FFillColor; }
    void SetFillColor(QRgb c) { FFillColor = c; }
    const TPointPath& Path() const { return FPath; }
    const QTransform& Matrix() const { return FTransform; }
    bool HasMatrix() const { return FHasMatrix; }

    void SetAngle(int a) override;
    void GetRotatedBounds(TXYWH& r) override;
    bool HitTestPath(const TPointF& testpt, TPointF& objpt) override;
    void RotateRelative(float delta) override;
    QString ReadEObjectTypeID() override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    void DrawSelectionFrame(QPainter& g) override;
    TOV_Object* GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected, bool bSearchInGroups,
                            int& hitarea) override;
    void GetObjectRect(TXYWH& r) override;
    void UpdatePath() override;
    void ApplyEditTransform() override;
    void UpdateObject() override;
    void WriteXML(QIODevice& textfile) override;
    void WriteXMLAttributes(QIODevice& textfile) override;
    bool LeftResize(int dx, int dy) override;
    bool TopResize(int dx, int dy) override;
    bool RightResize(int dx, int dy) override;
    bool BottomResize(int dx, int dy) override;
    bool BottomRightResize(int dx, int dy) override;
    bool TopRightResize(int dx, int dy) override;
    bool BottomLeftResize(int dx, int dy) override;
    bool TopLeftResize(int dx, int dy) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    bool CanResize() override { return true; }
    bool CanCornerResize() override { return true; }
    bool CanResizeRotated() override { return IsNewShape(); }

    virtual void ApplyMatrix(const QTransform& matrix);
    virtual void ScaleBy(float sx, float sy);
    // Reads the older kind's colours, width and path; throws EConvertError
    // when the path's size does not match its points and types.
    virtual void ReadShapeAttributes(const TXmlAttribs& attribs);
    bool IsNewShape() const { return FDrawType != shdtNone; }

protected:
    TOV_ShapeObject(TOV_Object* aParent, const TXYWH& ARect);
    // The older kind's resize: scale (sx, sy) from the bounds at the start of
    // the edit, move offset and new size.
    bool OldResize(double sx, double sy, const TPoint& moveoffs, double neww, double newh);
    // Copies path, pen, brush and matrix state into an older-kind copy.
    void CopyOlderState(TOV_ShapeObject& copy) const;
    // The outline of the older rectangle classes on (0, 0, w, h).
    void RebuildOlderPath(const QRectF& r);
    virtual void AddOlderOutline(QPainterPath&, const QRectF&) {}

    TShapeDrawType FDrawType = shdtNone;
    bool FHasPen = false;
    bool FHasBrush = false;
    TPointPath FPath;
    QRgb FFillColor = 0;
    QRgb FLineColor = 0;
    int FLineWidth = 0;
    bool FHasMatrix = false;
    QTransform FTransform;
    TPoint FMoveOffset;
};

class TOV_LineObject : public TOV_ShapeObject {
public:
    // Rect (min x, min y, |dx|, |dy|); end points relative to its top-left.
    static TOV_LineObject* Create(int x1, int y1, int x2, int y2, QRgb LineColor, float LineWidth);
    // "line" element.
    static TOV_LineObject* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);

    TPoint EPoint1() const { return fPoint1; }
    TPoint EPoint2() const { return fPoint2; }
    // End points in the parent's coordinates.
    void SetEPoint1(const TPoint& p);
    void SetEPoint2(const TPoint& p);

    void WriteEHeight(int v) override;
    void WriteEWidth(int v) override;
    void RotateRelative(float delta) override;
    QString ReadEObjectTypeID() override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    void DrawSelectionFrame(QPainter& g) override;
    TOV_Object* GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected, bool bSearchInGroups,
                            int& hitarea) override;
    void ApplyEditTransform() override {}
    void UpdateObject() override {}
    void WriteXML(QIODevice& textfile) override;
    bool HitTest(const TPointF& testpt, TPointF& objpt, TPointF& offs, THitTestRegion& hitrgn) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    void ReadShapeAttributes(const TXmlAttribs& attribs) override;

private:
    explicit TOV_LineObject(TOV_Object* aParent) : TOV_ShapeObject(aParent, TXYWH{}) {}
    void Rebuild(int x1, int y1, int x2, int y2);

    TPoint fPoint1;
    TPoint fPoint2;
};

// The three older outline classes ("rect", "rrect", "oval").
class TOV_RectObject : public TOV_ShapeObject {
public:
    static TOV_RectObject* CreateShape(int x, int y, int width, int height, QRgb lc, QRgb fc, float lw);
    QString ReadEObjectTypeID() override;
    void UpdatePath() override;
    void UpdateObject() override;
    void ApplyMatrix(const QTransform& matrix) override;
    void WriteXML(QIODevice& textfile) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override { return CreateCopy(aParent, false); }

protected:
    using TOV_ShapeObject::TOV_ShapeObject;
    void AddOlderOutline(QPainterPath& p, const QRectF& r) override;
    virtual const char* ElementName() const { return "rect"; }
    virtual TOV_RectObject* NewOfSameClass() const;
};

class TOV_RRectObject : public TOV_RectObject {
public:
    static TOV_RRectObject* CreateShape(int x, int y, int width, int height, QRgb lc, QRgb fc, float lw);
    QString ReadEObjectTypeID() override;

protected:
    using TOV_RectObject::TOV_RectObject;
    void AddOlderOutline(QPainterPath& p, const QRectF& r) override;
    const char* ElementName() const override { return "rrect"; }
    TOV_RectObject* NewOfSameClass() const override;
};

class TOV_OvalObject : public TOV_RectObject {
public:
    static TOV_OvalObject* CreateShape(int x, int y, int width, int height, QRgb lc, QRgb fc, float lw);
    QString ReadEObjectTypeID() override;
    void ApplyMatrix(const QTransform& matrix) override { TOV_ShapeObject::ApplyMatrix(matrix); }

protected:
    using TOV_RectObject::TOV_RectObject;
    void AddOlderOutline(QPainterPath& p, const QRectF& r) override;
    const char* ElementName() const override { return "oval"; }
    TOV_RectObject* NewOfSameClass() const override;
};

// The corner radius of a rounded rectangle: min(width / 2, height / 2, 10).
double ShapeCornerRadius(double width, double height);

// Registers "shape", "line", "rect", "rrect" and "oval" with the reader.
void RegisterShapeElements();
