#pragma once
// TOV_Table: a table standing in a room. It is drawn from its segments
// (segment.h) and owns its chairs as child TOV_Seat objects. It knows its
// kind and the parameters the table factory built it from, so that the
// factory can rebuild it when it is resized, turned or mirrored.
//
// Quarter-turn kinds (rectangular, L, U, seat rows) are turned by rebuilding
// their geometry in 90-degree steps and draw only the rest of the angle
// (-45..44); free-angle kinds (round, beer tent, custom, seminar) keep their
// geometry and are drawn turned by the whole angle.
//
// The segments are drawn once into a cached bitmap of the table's size; the
// cache is dropped when the table is marked modified.

#include "rooms/roomobject.h"
#include "rooms/segment.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class TOV_Guest;
class TOV_Seat;
class TOV_TableFactory;

// Table kinds; the names are written in the "shape" attribute.
enum TTableShape : std::uint8_t {
    tsUnknown,
    tsRECT,
    tsLSHAPE,
    tsUSHAPE,
    tsROUND,
    tsDFLOOR,
    tsSEATROW,
    tsBEERTENT,
    tsCUSTOM,
    tsSEMINAR,
};
// "unknown", "RECT", "LSHAPE", "USHAPE", "ROUND", "DFLOOR", "SEATROW",
// "BEERTENT", "CUSTOM", "SEMINAR".
QString TableShapeName(TTableShape shape);
// The kind of a name (letter case ignored); tsUnknown when none matches.
TTableShape TableShapeFromName(const QString& name);
// Kinds whose geometry keeps the whole angle (drawn turned).
bool IsFreeAngleShape(TTableShape shape);

// ---------------------------------------------------------------------------
// The parameters the table factory built a table from: an 80-byte record,
// written as 160 upper-case hexadecimal digits (integers 32-bit, least
// significant byte first).

struct TTableParams {
    std::int32_t seats_h = 0;  // seats along the top (L, U, seat row: columns)
    std::int32_t seats_v = 0;  // seats along the left side (L, U, seat row: rows)
    std::int32_t seats_h2 = 0; // seats along the bottom of a U table
    std::int32_t length_v = 0; // cells along the left side
    std::int32_t length_h = 0; // cells along the top
    std::int32_t seats_l = 0;
    std::int32_t seats_t = 0;
    std::int32_t seats_r = 0;
    std::int32_t seats_b = 0;
    std::int32_t b_width = 0;        // L: leg width; U: bar width; seat row: horizontal gap
    std::int32_t r_width = 0;        // L: top bar height; seat row: vertical gap
    std::int32_t rotate = 0;         // quarter turns clockwise
    std::int32_t mirror = 0;         // 0 none, 1 horizontal, 2 vertical, 3 both
    std::uint8_t table_img[25] = {}; // length byte, then up to 24 bytes UTF-8
    std::uint8_t bBool1 = 0;         // U: no end seats (0 or 255)
    std::uint8_t bBool2 = 0;         // U: no inner seats (0 or 255)
    std::uint8_t bBool3 = 0;

    static constexpr int Size = 80;

    QByteArray ToBytes() const;
    // The first 80 bytes (missing bytes read 0).
    static TTableParams FromBytes(const QByteArray& bytes);
    // 160 upper-case hexadecimal digits.
    QString ToHex() const;
    // Hexadecimal pairs in order; pairs beyond the 80th are ignored, reading
    // stops at the first pair that is not hexadecimal.
    static TTableParams FromHex(const QString& hex);

    // The stored style name; the length byte is capped at 24.
    QString StyleName() const;
    // The name's UTF-8 bytes cut to 24 (never inside a character).
    void SetStyleName(const QString& name);

    bool operator==(const TTableParams& o) const { return ToBytes() == o.ToBytes(); }
};

// ---------------------------------------------------------------------------

class TOV_Table : public TOV_Object {
    friend class TOV_TableFactory;

public:
    TOV_Table(TOV_Object* aParent, const TXYWH& ARect);
    // The table of a "table" element; its segments, seats and metadata are
    // added by the reader as their elements arrive. The reader calls
    // SetAngle(ELoadAngle()) at the end of the element when it is not 0.
    static TOV_Table* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);
    ~TOV_Table() override;

    // ---- Seats ---------------------------------------------------------------------
    // Appends the seat to the seat list; the seat's table becomes this table
    // and its seat id the new count ("1" for the first).
    void AddSeat(TOV_Seat* Seat);
    void RemoveSeat(TOV_Seat* Seat);
    TOV_Seat* SeatAt(int index) const;
    int SeatListCount() const { return static_cast<int>(FSeats.size()); }
    // Seats the guest on the first free seat of its role, else on the first
    // free seat; true when the guest sits at the table afterwards.
    bool SetGuest(TOV_Guest* guest);
    // Seat i takes guest i (resize: the guests go back in seat order).
    void SetGuests(const QList<TOV_Guest*>& guestlist);
    // The guests that sat at the table when the resize gesture under way
    // began, in seat order; nullptr while no gesture is under way. The
    // factory fills it on the first rebuild of a gesture (a rebuild frees the
    // old seats); at the gesture's end the room view seats them again
    // (SetGuests) and frees the list.
    QList<TOV_Guest*>* ResizeGuestList() const { return FResizeGuestList.get(); }
    void FreeResizeGuestList() { FResizeGuestList.reset(); }
    // The free seat nearest to Seat (the later one on equal distances).
    TOV_Seat* FindNextAvailableSeat(TOV_Seat* Seat);
    void UnseatAllGuests();
    int OccupiedSeatCount();

    // ---- Segments ------------------------------------------------------------------
    // A new tile segment at (x, y), sized as the style's tile (0 by 0 when
    // the style lacks it).
    TTableSegment* AddSegment(int x, int y, TTableSegmentType segtype, bool bWithSeat);
    void AppendSegment(TTableSegment* segment);
    // Removes and frees it.
    void RemoveSegment(TTableSegment* segment);
    TTableSegment* AddFillSegment(const TXYWH& ARect, QRgb FillColor);
    TTableSegment* AddCircleSegment(const TXYWH& ARect, QRgb FillColor);
    TTableSegment* AddRoundTableSegment(const TXYWH& ARect, QRgb FillColor);
    TTableSegment* AddTextSegment(const TXYWH& ARect, QRgb FillColor);
    int SegmentCount() const { return static_cast<int>(FSegments.size()); }
    TTableSegment* SegmentAt(int index) const { return FSegments.value(index); }
    const QList<TTableSegment*>& Segments() const { return FSegments; }

    // ---- Turning and mirroring -------------------------------------------------------
    // One quarter turn clockwise (nothing for free-angle kinds).
    void rotate();
    void mirror(bool bX, bool bY);
    void RotateCreationParams();
    // Moves segments, label box and children so that the content starts at
    // (0, 0), keeping the table where it is.
    void FitToContent();

    // ---- Names and fields --------------------------------------------------------------
    // "Table %d" (UI_LABELS/AUTO_TABLE_NAME) with the running number + 1.
    QString AutoName() { return ReadAutoName(); }
    QString ReadAutoName();
    int TableIndex() const { return FTableIdx; }
    void SetTableIndex(int i) { FTableIdx = i; }
    int ELoadAngle() const { return FLoadAngle; }
    QString GetMetaData(const QString& fieldname) const;
    int CalculateHarmonyIndex();

    // ---- Kind, style, parameters ----------------------------------------------------------
    TTableShape TableShape() const { return FTableShape; }
    void SetTableShape(TTableShape shape) { FTableShape = shape; }
    TSegmentImageList* SegmentImages() const { return FSegmentImages; }
    void SetSegmentImages(TSegmentImageList* style) { FSegmentImages = style; }
    bool CircSeats() const { return FCircSeats; }
    void SetCircSeats(bool v) { FCircSeats = v; }
    const TTableParams& CreationParams() const { return fCreationParams; }
    void SetCreationParams(const TTableParams& p) { fCreationParams = p; }
    int TurnCount() const { return FTurnCount; }
    void SetLabelBox(const TXYWH& r) { FLabelRect = r; }

    // ---- Overrides -------------------------------------------------------------------------
    void SetAngle(int a) override;
    void GetRotatedBounds(TXYWH& r) override;
    QString ReadEObjectTypeID() override;
    int ReadSeatCount() override;
    QString ReadETableID() override;
    int ReadRotAngle() override;
    QString ReadEDisplayName() override;
    void CalcSeatCount(int& totalcount, int& occupied) override;
    void RenumSeats(int& sc) override;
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
    double CalculateScore() override;
    bool LeftResize(int dx, int dy) override;
    bool TopResize(int dx, int dy) override;
    bool RightResize(int dx, int dy) override;
    bool BottomResize(int dx, int dy) override;
    bool HitTest(const TPointF& testpt, TPointF& objpt, TPointF& offs, THitTestRegion& hitrgn) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    bool CanResize() override;
    bool IsTable() override { return true; }
    bool HasGuests() override;

protected:
    // Draws every segment into a new cache bitmap of the table's size.
    QImage RenderSegments(TViewOptions viewoptions);
    void DrawSegmentsTo(QPainter& g, TViewOptions viewoptions);
    // The union of the children's bounds and the segments' bounding
    // rectangles, as edges (L, T, R, B); false when there is neither.
    bool ContentEdges(int& l, int& t, int& r, int& b);
    void FreeSegments();

    QList<TTableSegment*> FSegments;             // owned, drawing order
    TSegmentImageList* FSegmentImages = nullptr; // not owned
    TTableShape FTableShape = tsUnknown;
    int FTurnCount = 0;
    int FLoadAngle = 0;
    bool FCircSeats = false;
    TTableParams fCreationParams;
    QList<TOV_Seat*> FSeats; // seat order; the seats are children
    std::unique_ptr<QList<TOV_Guest*>> FResizeGuestList;
};

// Registers the "table" and "table-segment" elements with the room-object
// reader (roomxmlreader.h); runs once at start-up, again is harmless.
void RegisterTableElements();

// The attributes a table and a dance floor write alike after the common
// ones: the label's box (the sides that are set), the angle and the segment
// style.
QByteArray SegmentLayoutXmlAttributes(const TXYWH& labelBox, int angle, const TSegmentImageList* images);
// Moves the segments, the label's box and the children of a table or dance
// floor `owner` by (dx, dy) within it.
void ShiftSegmentLayout(TOV_Object* owner, const QList<TTableSegment*>& segments, TXYWH& labelBox, int dx, int dy);

// The shape's turned segment type after one quarter turn clockwise.
TTableSegmentType RotatedSegmentType(TTableSegmentType t);
// The segment type mirrored left-right (bX) or top-bottom (bY).
TTableSegmentType MirroredSegmentType(TTableSegmentType t, bool bX, bool bY);
