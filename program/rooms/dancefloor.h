#pragma once
// The dance floor: a room object built like a table from table segments
// drawn with a table style's tiles, but without seats. The table factory
// makes it from creation parameters (a grid of square tiles) and rebuilds
// it when resized; the reader builds it from "dancefloor" elements with
// "table-segment" children.
//
// Its rotation is split into quarter turns, which re-lay the segments at
// once, and a residual tilt of -45 to 44 degrees applied when drawing and
// hit testing: with A = angle + 45, the quarter turns are (A div 90) mod 4
// and the tilt (A mod 90) - 45.

#include "rooms/table.h"
#include "rooms/tableservices.h"

class TOV_Dancefloor : public TOV_Object, public IDancefloor {
public:
    static TOV_Dancefloor* Create(TOV_Object* aParent, const TXYWH& ARect);
    static TOV_Dancefloor* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);
    ~TOV_Dancefloor() override;

    int ELoadAngle() const { return FLoadAngle; }
    int TurnCount() const { return FTurnCount; }
    int SegmentCount() const { return static_cast<int>(FSegments.size()); }
    TTableSegment* SegmentAt(int i) const { return FSegments.at(i); }
    void RemoveSegment(TTableSegment* segment);
    void RotateCreationParams();

    // IDancefloor
    TOV_Object* DancefloorObject() override { return this; }
    TTableShape TableShape() const override { return FTableShape; }
    void SetTableShape(TTableShape shape) override { FTableShape = shape; }
    TSegmentImageList* SegmentImages() const override { return FSegmentImages; }
    void SetSegmentImages(TSegmentImageList* style) override { FSegmentImages = style; }
    const TTableParams& CreationParams() const override { return fCreationParams; }
    void SetCreationParams(const TTableParams& params) override { fCreationParams = params; }
    const TXYWH& LabelBox() const override { return FLabelRect; }
    void SetLabelBox(const TXYWH& r) override { FLabelRect = r; }
    TTableSegment* AddSegment(int x, int y, TTableSegmentType segtype, bool bWithSeat) override;
    void AppendSegment(TTableSegment* segment) override;
    void rotate() override;
    void mirror(bool, bool) override {}
    void TakeOverLayout(IDancefloor& rebuilt) override;

    // TOV_Object
    void SetAngle(int a) override;
    QString ReadEObjectTypeID() override;
    int ReadRotAngle() override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    void DrawSelectionFrame(QPainter& g) override;
    TOV_Object* GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected, bool bSearchInGroups,
                            int& hitarea) override;
    void GetTransform(QTransform& transform) override;
    void WriteXML(QIODevice& textfile) override;
    void WriteXMLAttributes(QIODevice& textfile) override;
    void AdjustSize() override;
    void GetBounds(TXYWH& r) override;
    bool LeftResize(int dx, int dy) override;
    bool TopResize(int dx, int dy) override;
    bool RightResize(int dx, int dy) override;
    bool BottomResize(int dx, int dy) override;
    bool HitTest(const TPointF& testpt, TPointF& objpt, TPointF& offs, THitTestRegion& hitrgn) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    bool CanResize() override { return true; }

private:
    TOV_Dancefloor(TOV_Object* aParent, const TXYWH& ARect) : TOV_Object(ovDancefloor, aParent, ARect) {}
    void NormalizeOrigin();
    // The tilt about the centre, or none.
    void ApplyTilt(QTransform& t) const;

    QList<TTableSegment*> FSegments;
    TSegmentImageList* FSegmentImages = nullptr;
    TTableShape FTableShape = tsUnknown;
    int FTurnCount = 0;
    int FLoadAngle = 0;
    TTableParams fCreationParams;
};

// Quarter turns and residual tilt of an angle in degrees.
int DancefloorQuarterTurns(double angle);
int DancefloorTilt(double angle);

// Registers "dancefloor" with the reader and installs the factory's maker
// of dance floors (TableServices().dancefloorMaker).
void RegisterDancefloorElements();
