#pragma once
// The room object base: everything that stands in a room or in a table design
// (the room itself, tables, seats, segments, object groups, the dance floor,
// shapes, pictures, texts, info labels) derives from TOV_Object.
//
// An object holds its rectangle in its parent's coordinates (position and
// size, TXYWH), a float
// rotation in degrees (clockwise on screen) about the middle of its
// rectangle, its parent and its owned children in drawing order (first =
// bottom, last = top), its texts, state flags, cached world centre, optional
// metadata and the info labels attached to it.
//
// Drawing goes through QPainter; the "graphics" of hit testing is reduced to
// the transform it carries (QTransform), which is all the search needs and
// lets the views hit-test without an open painter. Transform steps are
// prepended, as QTransform::translate()/rotate() do: a point in an object's
// own coordinates comes out in room coordinates.

#include "foundation/objectref.h"
#include "foundation/ovtypes.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>

class QIODevice;
class QPainter;
class TGenericDataSet;
class TOV_Object;
class TOV_Seat;
class TInfoLabelBase;
class TXmlAttribs;

// ---------------------------------------------------------------------------
// Small sets over enumerations (bit n stands for ordinal n).

template <typename E, typename Bits>
class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> items)
    {
        for (E e : items)
            FBits |= bit(e);
    }
    static constexpr TEnumSet FromBits(Bits bits)
    {
        TEnumSet s;
        s.FBits = bits;
        return s;
    }
    constexpr bool contains(E e) const { return (FBits & bit(e)) != 0; }
    constexpr void include(E e) { FBits |= bit(e); }
    constexpr void exclude(E e) { FBits &= static_cast<Bits>(~bit(e)); }
    constexpr void set(E e, bool on) { on ? include(e) : exclude(e); }
    constexpr bool isEmpty() const { return FBits == 0; }
    constexpr Bits bits() const { return FBits; }
    constexpr TEnumSet operator|(TEnumSet o) const { return FromBits(static_cast<Bits>(FBits | o.FBits)); }
    constexpr TEnumSet operator&(TEnumSet o) const { return FromBits(static_cast<Bits>(FBits & o.FBits)); }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    static constexpr Bits bit(E e) { return static_cast<Bits>(Bits(1) << static_cast<unsigned>(e)); }
    Bits FBits = 0;
};

// ---------------------------------------------------------------------------
// Object kinds, states and flags

enum TObjectType : std::uint8_t {
    ovUnknown = 0,
    ovGroup = 1, // a room or table-design root
    ovChair = 2, // a seat
    ovTable = 3,
    ovGuest = 4,
    ovGraphics = 5, // picture or free text
    ovObjGroup = 6, // a user-made object group
    ovDancefloor = 7,
    ovGuestGroup = 8,
    ovSegment = 9, // a table segment in the table designer
    ovShape = 10,
    ovLabel = 11, // an info label
};
// Passed as a 16-bit mask: 4 selects seats only, 2048 info labels only.
using TObjectTypes = TEnumSet<TObjectType, std::uint16_t>;
inline constexpr TObjectTypes AllObjectTypes = TObjectTypes::FromBits(0xFFFF);

enum TObjectState : std::uint8_t { osSelected = 0, osLinked = 1, osHighlighted = 2, osBlinking = 3 };
using TObjectStates = TEnumSet<TObjectState, std::uint8_t>;

enum TTransformFlag : std::uint8_t { tfSizeAspect = 0, tfSizeSymmetric = 1 };
using TTransformFlags = TEnumSet<TTransformFlag, std::uint8_t>;

// What a drawing shows (bit 0 to bit 20 of a 32-bit set).
enum TViewOption : std::uint8_t {
    voSeatNumbers,
    voGuestStates,
    voGuestLabelsFull,
    voGuestLabelsFirst,
    voGuestLabelsLast,
    voTableLabels,
    voGuestRole1,
    voGuestRole2,
    voGuestRole3,
    voNegGuestGroup,
    voPosGuestGroup,
    voSeatOccupied,
    voPrintSeatNumbers,
    voNegGuestLinks,
    voPosGuestLinks,
    voMenus,
    voHighContrast,
    voTableEditorSegmentFrames,
    voSeatOccupied2,
    voInfoLabels,
    voPrintAreas,
};
using TViewOptions = TEnumSet<TViewOption, std::uint32_t>;

// Why a drawing is made.
enum TDrawState : std::uint8_t { dsScreenRender, dsReportRender, dsPrinting, dsThumbnailRender, dsAbstractRender };

// True for the draw states that never show selection marks (reports,
// printing, thumbnails).
inline bool IsOutputDrawState(TDrawState ds)
{
    return ds == dsReportRender || ds == dsPrinting || ds == dsThumbnailRender;
}

// The view a drawing is made for. Each painter hands its own to DrawGPObject
// (the room canvas its window's mode, the table designer vmTableDesigner,
// reports and thumbnails vmGuestMode), so that no window's mode leaks into
// another's picture.
enum TViewmode : std::uint8_t { vmGuestMode, vmRoomDesigner, vmTableDesigner };

// The main window's blink counter (0 when no main window is installed);
// blinking marks show on even counts.
int BlinkCounter();

// The part of an object, help line or print area under a point.
enum THitTestRegion : std::uint8_t {
    htNone = 0,
    htLT = 1,
    htRT = 2,
    htRB = 3,
    htLB = 4,
    htObjArea = 5,
    htSelArea = 6,
    htLTHandle = 7,
    htRTHandle = 8,
    htRBHandle = 9,
    htLBHandle = 10,
    htLHandle = 11,
    htRHandle = 12,
    htTHandle = 13,
    htBHandle = 14,
    htLTRotHandle = 15,
    htRTRotHandle = 16,
    htRBRotHandle = 17,
    htLBRotHandle = 18,
    htLRotHandle = 19,
    htRRotHandle = 20,
    htTRotHandle = 21,
    htBRotHandle = 22,
    htObjPoint = 23,
    htP1Handle = 24,
    htP2Handle = 25,
    htHorzHelpLine = 26,
    htVertHelpLine = 27,
    htPrintAreaLeft = 28,
    htPrintAreaTop = 29,
    htPrintAreaRight = 30,
    htPrintAreaBottom = 31,
    htPrintAreaHandle = 32,
};

// The region code as it shows on screen for an object turned by `angle`
// degrees (size and rotation handles move round their eight places).
THitTestRegion RotateHitRegion(THitTestRegion code, double angle);

// ---------------------------------------------------------------------------
// TOV_BaseObject: the rendered image cache every object may keep.

class TOV_BaseObject : public TRefTarget {
public:
    TOV_BaseObject() = default;
    virtual ~TOV_BaseObject() = default;
    TOV_BaseObject(const TOV_BaseObject&) = delete;
    TOV_BaseObject& operator=(const TOV_BaseObject&) = delete;

    // True when FImage is content (a picture object's picture) rather than a
    // cache: then it is never dropped by ReleaseImageCache.
    virtual bool HoldsOwnImage() const { return false; }

    QImage FImage; // null: no image
    bool FModified = false;
};

// ---------------------------------------------------------------------------
// TOV_Object

class TOV_Object : public TOV_BaseObject {
public:
    // The constructor of every room object: sets the type, appends the new
    // object to aParent's children (TreeChange runs there), sets the
    // rectangle and the rotation centre (width / 2, height / 2).
    TOV_Object(TObjectType aTyp, TOV_Object* aParent, const TXYWH& ARect);
    // Frees the image (unless HoldsOwnImage), leaves the parent's child list
    // (no TreeChange), frees the labels and the children (last first), then
    // the metadata.
    ~TOV_Object() override;

    // ---- Properties --------------------------------------------------------
    TPointF EWorldPoint() const { return FWorldPoint; }
    void SetEWorldPoint(const TPointF& p) { FWorldPoint = p; }
    TObjectType EObjType() const { return FObjType; }
    TPoint ETopLeft() const { return GetTopLeft(); }
    void SetETopLeft(const TPoint& p);
    int EWidth() const { return FRect.width; }
    int EHeight() const { return FRect.height; }
    void SetEWidth(int v) { WriteEWidth(v); }
    void SetEHeight(int v) { WriteEHeight(v); }
    int ELeft() const { return FRect.x; }
    int ETop() const { return FRect.y; }
    TOV_Object* EParent() const { return FParent; }
    void SetEParent(TOV_Object* p) { FParent = p; }
    QString EHint() { return GetHintText(); }
    void SetEHint(const QString& hint) { FHint = hint; } // the raw hint or hint key
    const QString& RawHint() const { return FHint; }
    const QString& EName() const { return FName; }
    void SetEName(const QString& v) { FName = v; }
    const QString& ELabel() const { return FLabel; }
    void SetELabel(const QString& v) { FLabel = v; }
    const QString& EDescription() const { return FDescription; }
    void SetEDescription(const QString& v) { FDescription = v; }
    const QString& ECategory() const { return FCategory; }
    void SetECategory(const QString& v) { FCategory = v; }
    QString EDisplayName() { return ReadEDisplayName(); }
    QString EObjectTypeID() { return ReadEObjectTypeID(); }
    const TXYWH& ERect() const { return FRect; }
    void SetERect(const TXYWH& r) { FRect = r; } // no side effects
    const TRectF& EBoundingRect() const { return FBRect; }
    // The rotation rounded to the nearest integer (halves to even).
    int angle() const;
    float RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(float a) { FRotationAngle = a; } // stored as given
    int RotAngle() { return ReadRotAngle(); }
    QString ETableID() { return ReadETableID(); }
    QString ETableSortID() { return ReadETableSortID(); }
    bool Selected() const { return FState.contains(osSelected); }
    void SetSelected(bool v) { FState.set(osSelected, v); }
    bool Linked() const { return FState.contains(osLinked); }
    void SetLinked(bool v) { FState.set(osLinked, v); }
    bool Highlighted() const { return FState.contains(osHighlighted); }
    void SetHighlighted(bool v) { FState.set(osHighlighted, v); }
    bool Blinking() const { return FState.contains(osBlinking); }
    void SetBlinking(bool v) { FState.set(osBlinking, v); }
    TObjectStates State() const { return FState; }
    void SetState(TObjectStates s) { FState = s; }
    int SeatCount() { return ReadSeatCount(); }
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    TTransformFlags TransformFlags() const { return FTransformFlags; }
    void SetTransformFlags(TTransformFlags f) { FTransformFlags = f; }
    TGenericDataSet* EMetaData() const { return FMetaData.get(); }
    // The metadata data set, created when there is none yet.
    TGenericDataSet* EnsureMetaData();
    TPointF RotCenter() const { return FRotCenter; }
    const TXYWH& EditRect() const { return FEditRect; }
    const TXYWH& LabelRect() const { return FLabelRect; }
    void SetLabelRect(const TXYWH& r) { FLabelRect = r; }
    int TableIdx() const { return FTableIdx; }
    void SetTableIdx(int i) { FTableIdx = i; }
    bool IsUserObject() const { return FUserObject; }
    void SetUserObject(bool v) { FUserObject = v; }
    // The attached info labels (empty when there are none).
    int LabelCount() const { return static_cast<int>(FLabels.size()); }
    TInfoLabelBase* LabelAt(int index) const;

    // ---- Virtual operations (base behaviour binding unless overridden) ----
    virtual void SetAngle(int a);
    virtual void GetRotatedBounds(TXYWH& r);
    // Integer bounds that contain the rectangle
    // turned by the angle in degrees about its centre.
    static TXYWH RotatedBounds(const TXYWH& rect, double degrees);
    virtual void WriteEHeight(int v);
    virtual void WriteEWidth(int v);
    virtual bool HitTestPath(const TPointF& testpt, TPointF& objpt);
    virtual void ReleaseImageCache();
    virtual void RotateRelative(float delta);
    virtual QString ReadEObjectTypeID();
    virtual int ReadSeatCount();
    virtual TOV_Seat* GetNthSeat(int n);
    virtual QString ReadETableID();
    virtual QString ReadETableSortID();
    virtual int ReadRotAngle();
    virtual QString ReadEDisplayName();
    virtual void AddChild(TOV_Object* child);
    virtual void CalcSeatCount(int& totalcount, int& occupied);
    virtual int GetSeats(QList<TOV_Seat*>& seatlist);
    virtual void RenumSeats(int& sc);
    virtual void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode,
                              TDrawState drawstate, const TXYWH* cliprect);
    virtual void DrawInfoLabels(QPainter& g, int x, int y);
    virtual void DrawSelAndInfoOverlay(QPainter& g, int x, int y, TViewOptions viewoptions, TDrawState drawstate,
                                       const TXYWH* cliprect, float zoomscale);
    virtual void DrawSelectionFrame(QPainter& g);
    virtual void DrawSelectionHandles(QPainter& g, TDrawState drawstate);
    // pt in the view's device coordinates; g the view transform (object tree
    // to device); gt receives the transform in use.
    virtual TOV_Object* GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected,
                                    bool bSearchInGroups, int& hitarea);
    virtual void GetObjectRect(TXYWH& r);
    virtual void GetObjectWorldRect(TXYWH& r);
    virtual void GetHintPos(TPoint& p);
    virtual QString GetHintText();
    virtual void AddLabel(TInfoLabelBase* lbl);
    virtual void RemoveLabel(TInfoLabelBase* lbl);
    virtual void UpdatePath();
    virtual void GetTransform(QTransform& transform);
    virtual void PrepareEditTransform();
    virtual void ApplyEditTransform();
    virtual void UpdateObject();
    virtual void WriteXML(QIODevice& textfile);
    virtual void WriteXMLAttributes(QIODevice& textfile);
    // Reads the generic attributes other than the rectangle (label, name,
    // description, hint, user, category) that WriteXMLAttributes writes.
    void ReadCommonAttributes(const TXmlAttribs& xmlattribs);
    virtual void AdjustSize();
    virtual void GetBounds(TXYWH& r);
    virtual void MoveRelative(int x, int y);
    virtual void MoveAbsolute(int x, int y);
    virtual double CalculateScore();
    virtual bool LeftResize(int dx, int dy);
    virtual bool TopResize(int dx, int dy);
    virtual bool RightResize(int dx, int dy);
    virtual bool BottomResize(int dx, int dy);
    virtual bool BottomRightResize(int dx, int dy);
    virtual bool TopRightResize(int dx, int dy);
    virtual bool BottomLeftResize(int dx, int dy);
    virtual bool TopLeftResize(int dx, int dy);
    // Called by the eight resizes above after they changed the rectangle.
    virtual void Resized() {}
    virtual bool HitTest(const TPointF& testpt, TPointF& objpt, TPointF& offs, THitTestRegion& hitrgn);
    virtual TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests);
    virtual TOV_Object* CreateTableEditorCopy(TOV_Object* aParent);
    virtual float CalcDistance(TOV_Object* obj);
    virtual bool CanResize() { return false; }
    virtual bool CanCornerResize() { return false; }
    virtual bool CanRotate() { return true; }
    virtual bool CanResizeRotated() { return false; }
    virtual bool IsTable() { return false; }
    virtual bool HasGuests() { return false; }
    virtual int GetSortWeight() { return 0; }
    virtual QString GetFieldValue(const QString& fieldname);
    virtual QString EvalInfoField(const QString& fieldname);

    // ---- Tree and drawing order --------------------------------------------
    void InsertChild(int index, TOV_Object* child);
    void RemoveChild(TOV_Object* child);
    TOV_Object* ChildAt(int index) const;
    TOV_Object* GetFirstChild() const;
    TOV_Object* GetLastChild() const;
    TOV_Object* GetNextChild(TOV_Object* obj) const;
    TOV_Object* GetPreviousChild(TOV_Object* obj) const;
    int IndexOfChild(const TOV_Object* obj) const; // -1 when not a child
    void BringToFront();
    void SendToBack();
    void BringOneFront();
    void SendOneBack();
    TOV_Object* GetTopGroup();
    // The root when it is a room or table-design root (TOV_Group), else nil.
    class TOV_Group* GetParentGroup();
    void GetParentList(QList<TOV_Object*>& parlist);
    static TOV_Object* FindOutermostTable(TOV_Object* obj);
    void TreeChange();

    // ---- Geometry ------------------------------------------------------------
    TPoint GetTopLeft() const;
    TPointF GetCenterPt();
    void CalcCenterPoints();
    void FitSize();
    bool IsClipped(const TXYWH* cliprect);
    // Scale a thumbnail of width x height would use, and the height it fills.
    double GetObjectThumbnailSize(int width, int height, int& usedheight);
    void DrawObjectThumbnail(QPainter& canvas, int width, int height, int& usedheight);
    void DrawObjectSegmentThumbnail(QPainter& canvas, int width, int height, int& usedheight);

    // ---- Seats, tables and fields ----------------------------------------------
    int GetTables(QList<TOV_Object*>& tablelist);
    int RemoveSeatRole(int roleid, bool bCountOnly);
    // The first child that is a table-designer segment of one of `segtypes`
    // (bit n = segment type n) lying wholly inside rc.
    TOV_Object* GetSegmentObjectAt(const TXYWH& rc, std::uint32_t segtypes);
    QString MetaDataField(const QString& name) const;
    void FreeImageCache() { ReleaseImageCache(); }

    // ---- Info labels ---------------------------------------------------------
    // A new info label at the object's top-right corner; nullptr when no
    // label factory is installed (eventservices.h).
    TInfoLabelBase* AddObjectLabel();
    void ResetInfoLabels();

    // ---- Selection walks ---------------------------------------------------------
    void ClearSelection();
    void SelectObject(TOV_Object* obj);
    bool DeselectObject(TOV_Object* obj);
    // The selected objects of these types in the tree, an object before its
    // labels, parents before children.
    QList<TOV_Object*> GetSelection(TObjectTypes seltypes);
    // Every object of these types in the tree, children before their parent.
    QList<TOV_Object*> SelectObjects(TObjectTypes objtypes);
    // Every object of these types in the tree, an object's labels before it,
    // parents before children.
    QList<TOV_Object*> GetTreeObjects(TObjectTypes objtypes);
    void SelectObjectsInRect(const TXYWH& rcsel, QList<TOV_Object*>& sellist);

    // ---- User objects ------------------------------------------------------------
    // Saves a copy into the user's object library under `category`; see
    // userobjects.cpp. nullptr when the user cancelled.
    TOV_Object* AddCopyToCategory(const QString& category, TOV_Object* substobj);

protected:
    // Copies the fields every copy shares (user flag, label, name,
    // description, category, rotation) from `src`.
    void CopyCommonFields(const TOV_Object& src);
    // Copies the children of `src` under `copy` with CreateCopy, then (when
    // asked) its info labels.
    static void CopyChildrenAndLabels(TOV_Object& src, TOV_Object* copy, bool bCopyGuests, bool bLabels);
    static void CopyChildrenForTableEditor(TOV_Object& src, TOV_Object* copy);
    // The children, metadata and info labels of the element, in the order
    // WriteXML puts them.
    void WriteXMLContent(QIODevice& textfile);
    // Ends an element whose attributes are written: "/>" when the object
    // holds nothing to write inside, else its content and the end tag (so
    // metadata, labels and kept elements of an empty element are not lost).
    void WriteXMLEnd(QIODevice& textfile, const QByteArray& element);
    // The turning of objects whose own matrix carries their rotation
    // (pictures, shapes). TurnMatrixBy: the angle takes `delta` rounded to
    // whole degrees and is brought back into 0..359 (by one turn at most, as
    // pictures do, or as often as needed, as shapes do); `matrix`, when
    // given, turns by `delta` about the rotation centre. TurnTo: SetAngle of
    // such objects, the angle (below 0 one turn added, above 359 modulo 360)
    // reached through RotateRelative and then applied as an edit.
    enum class TAngleWrap { OneTurn, Full };
    void TurnMatrixBy(float delta, QTransform* matrix, TAngleWrap wrap);
    void TurnTo(int a);
    // Restores FRect and FRotCenter from the edit state (resize steps).
    void RestoreEditRect();
    // The base resize arithmetic; see hittest.cpp.
    void SideResize(int which, int dx, int dy);
    // The handles of an object drawn with the transform `t` under `testpt`:
    // the turning handles just outside the corners and edge middles (when
    // `turning`), then the sizing handles on them (`sizing`; the corner ones
    // only with `corners`). Sets the handle's point and region; false when
    // the point is on none.
    bool HitTestHandles(const QTransform& t, const TPointF& testpt, bool turning, bool sizing, bool corners,
                        TPointF& objpt, THitTestRegion& hitrgn) const;
    void CornerResize(int which, int dx, int dy);
    // Flips a negative width or height (moving the edge).
    void NormalizeOwnRect();
    // Takes child out of parent's child list without TreeChange and clears
    // its parent.
    static void DetachChild(TOV_Object* parent, TOV_Object* child);

    TObjectType FObjType = ovUnknown;
    TTransformFlags FTransformFlags;
    TXYWH FRect;
    TRectF FBRect;
    TXYWH FEditRect;
    TPointF FRotCenter;
    TXYWH FLabelRect;
    float FRotationAngle = 0;
    TOV_Object* FParent = nullptr;
    QList<TOV_Object*> FChildren;
    QString FLabel;
    QString FName;
    QString FDescription;
    QString FCategory;
    QString FHint;
    TObjectStates FState;
    TPointF FWorldPoint;
    bool FUserObject = false;
    std::unique_ptr<TGenericDataSet> FMetaData;
    QList<TInfoLabelBase*> FLabels;
    int FTableIdx = 0;

private:
    void collectLabelsDepthFirst(QList<TInfoLabelBase*>& out);
    void appendSelection(QList<TOV_Object*>& out, TObjectTypes seltypes);
    void appendBottomUp(QList<TOV_Object*>& out, TObjectTypes objtypes);
    void appendTopDown(QList<TOV_Object*>& out, TObjectTypes objtypes);
    void exchangeWithSibling(int otherIndex);
};

// ---------------------------------------------------------------------------
// The info label as the room object base sees it. The info label class
// (TOV_LabelObject) derives from it and adds the text, font and evaluation.
// A label is owned by its linked object's label list, not by a child list.

class TInfoLabelBase : public TOV_Object {
public:
    explicit TInfoLabelBase(const TXYWH& ARect) : TOV_Object(ovLabel, nullptr, ARect) {}

    TOV_Object* ELinkedObject() const { return FObject; }
    void SetELinkedObject(TOV_Object* obj) { FObject = obj; }
    // Where the text was drawn last, in room coordinates (hit testing).
    const TRectF& DrawRect() const { return FDrawRect; }
    void SetDrawRect(const TRectF& r) { FDrawRect = r; }
    // Empties the cached text.
    virtual void ResetCache() = 0;

protected:
    TOV_Object* FObject = nullptr;
    TRectF FDrawRect;
};

// The seat width in room units (the unit of CalcDistance).
inline constexpr int RoomUnitsPerSeat = 60;
