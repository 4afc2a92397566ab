#pragma once
// The table designer's objects. The designer edits a table as a drawing:
// each piece of the table (a tile of a table style, a filled rectangle,
// ellipse, polygon or rounded rectangle, the box of the table's name, a
// round table top, a picture) is a free segment object. A design is held by
// a TOV_TEGroup (the designer's root); a table opened in the designer
// becomes a TOV_TEObjectGroup with one segment object per table segment.
// Both groups keep their children in drawing order: shapes first, then the
// seats, then the name boxes on top, and number the seats.
//
// Segment objects are written as "tb-segment" elements (object library,
// designer clipboard, room files); a design becomes a custom table again
// through CreateTableSegment on each of its segment objects.

#include "rooms/eventservices.h"
#include "rooms/roomgroup.h"
#include "rooms/segment.h"

#include <QPainterPath>

#include <memory>

struct TStringFormat;

class TOV_SegmentObject : public TOV_Object, public ISegmentObject {
public:
    ~TOV_SegmentObject() override;

    // An empty segment object (rect 0, 0, 0, 0) under aParent.
    static TOV_SegmentObject* Create(TOV_Object* aParent);
    // The segment object of a table segment; `style` stands in for a segment
    // without its own tile set.
    static TOV_SegmentObject* CreateSegment(TOV_Object* aParent, const TTableSegment& segment,
                                            TSegmentImageList* style = nullptr);
    // A filled shape of the designer's drawing tools.
    static TOV_SegmentObject* CreateShape(TOV_Object* aParent, TSegmentDrawType drawtype, int x, int y, int width,
                                          int height, QRgb lc, QRgb fc, float lw);
    // A picture segment; the caller sets the file name, the picture loads
    // when first drawn.
    static TOV_SegmentObject* CreateImage(TOV_Object* aParent, int x, int y, int width, int height);
    // The box of the table's name.
    static TOV_SegmentObject* CreateLabel(TOV_Object* aParent, const TXYWH& rclabel);
    // A picture segment sized as its picture.
    static TOV_SegmentObject* CreateCustomImage(TOV_Object* aParent, int x, int y, const QString& imagefilename);
    // A "tb-segment" element.
    static TOV_SegmentObject* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);

    // ---- Properties ------------------------------------------------------------
    TSegmentDrawType DrawType() const { return FDrawType; }
    TTableSegmentType SegmentTypeValue() const { return FSegmenttype; }
    TSeatLabelPosition ELabelPos() const { return FLabelPos; }
    void SetELabelPos(TSeatLabelPosition p) { FLabelPos = p; }
    int LineWidth() const { return FLineWidth; }
    void SetLineWidth(int w) { FLineWidth = w; }
    QRgb LineColor() const { return FLineColor; }
    void SetLineColor(QRgb c) { FLineColor = c; }
    QRgb FillColor() const { return FFillColor; }
    void SetFillColor(QRgb c) { FFillColor = c; }
    int SeatIdx() const { return FSeatIdx; }
    int CustomImageIndex() const { return FCustomImageIndex; }
    const QString& CustomImageName() const { return FCustomImageName; }
    void SetCustomImageName(const QString& name) { FCustomImageName = name; }
    TSegmentImageList* SegmentImages() const { return FSegmentImages; }
    const QPainterPath* Path() const { return FPath.get(); }

    bool IsShapeObject() const;
    bool IsSeat() const;
    bool IsCircSeat() const;
    TSeatOrientation GetSeatOrient() const;
    // The chair of a seat in object coordinates: the rectangle moved 8 units
    // away from the table and shrunk by 10 on every side.
    TXYWH GetSeatRect(const TXYWH& r) const;
    // Loads the picture of a picture segment into the shared picture map.
    void LoadSegmentImage();
    // A sample guest name where a guest's name will stand at this seat.
    void DrawGuestLabel(QPainter& g, TViewOptions viewoptions);

    // ISegmentObject
    std::uint8_t SegmentType() const override { return FSegmenttype; }
    TTableSegment* CreateTableSegment() override;
    void SetLabelPos(std::uint8_t labelpos) override { FLabelPos = static_cast<TSeatLabelPosition>(labelpos); }

    // TOV_Object
    bool HoldsOwnImage() const override { return FDrawType == sdtCustomImage; }
    QString ReadEObjectTypeID() override;
    int ReadSeatCount() override { return IsSeat() ? 1 : 0; }
    void RenumSeats(int& counter) override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    void DrawSelAndInfoOverlay(QPainter& g, int x, int y, TViewOptions viewoptions, TDrawState drawstate,
                               const TXYWH* cliprect, float zoomscale) override;
    void DrawSelectionFrame(QPainter& g) override;
    TOV_Object* GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected, bool bSearchInGroups,
                            int& hitarea) override;
    void UpdatePath() override;
    void UpdateObject() override;
    void WriteXML(QIODevice& textfile) override;
    void WriteXMLAttributes(QIODevice& textfile) override;
    void Resized() override { UpdatePath(); }
    bool HitTest(const TPointF& testpt, TPointF& objpt, TPointF& offs, THitTestRegion& hitrgn) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    bool CanResize() override { return FDrawType != sdtImage; }
    bool CanCornerResize() override { return FDrawType != sdtImage; }
    bool CanRotate() override;
    bool CanResizeRotated() override { return FDrawType != sdtImage; }
    int GetSortWeight() override;

private:
    template <class Segment>
    friend void ReadSegmentPicture(Segment& seg, const TXmlAttribs& a);
    TOV_SegmentObject(TOV_Object* aParent, const TXYWH& ARect);
    // The area that finds the object: the chair of a seat (its ellipse for
    // a round seat), else the whole rectangle; object coordinates.
    QPainterPath TestShape() const;

    TSegmentDrawType FDrawType = sdtImage;
    TTableSegmentType FSegmenttype = ts_TL;
    TSeatLabelPosition FLabelPos = slpOnTop;
    bool FCreateSeat = false;
    int FCustomImageIndex = -1;
    QString FCustomImageName;
    std::unique_ptr<QPainterPath> FPath;
    QRgb FFillColor = 0;
    QRgb FLineColor = 0;
    int FLineWidth = 0;
    // Groups number their seats; a seat on its own (in a room, in the
    // library) is seat 1, and a copy keeps the number, since outside the
    // designer nothing renumbers seat segments.
    int FSeatIdx = 1;
    TSegmentImageList* FSegmentImages = nullptr;
};

// Where the sample guest label of a seat with a compass label position
// stands (segment type, label position, the seat's centre P, angle in
// radians), and how the text aligns on it.
QPointF GetCompassLabelAnchor(TTableSegmentType segtype, TSeatLabelPosition labelpos, const QPointF& p, double angle,
                              TStringFormat& format);

// The designer's root.
class TOV_TEGroup : public TOV_Group {
public:
    TOV_TEGroup(TOV_Object* aParent, const TXYWH& ARect);

    void AddChild(TOV_Object* child) override;
    void RenumSeats(int& counter) override;
    void SortObjects() override;
    // The seats are numbered anew before the notifier tells the designer
    // that the tree changed.
    void NotifyTreeChanged() override;
};

// A table (or dance floor) opened in the designer.
class TOV_TEObjectGroup : public TOV_ObjectGroup {
public:
    TOV_TEObjectGroup(TOV_Object* aParent, const TXYWH& ARect);

    void RenumSeats(int& counter) override;
    bool CanRotate() override { return false; }
    void SortObjects() override;
};

// Registers "tb-segment" with the reader and installs the designer objects
// the tables and the table factory use (TableServices().tableDesign).
void RegisterSegmentObjectElements();
