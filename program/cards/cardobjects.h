#pragma once
// The card object tree of a place card or badge: a card canvas (the card
// itself) holding text blocks, pictures and groups of objects. Geometry is in
// millimetres, relative to the parent's top-left corner, each object turned
// about its own centre by its angle (degrees, clockwise on screen).
//
// The canvas is the root and owns the tree. It announces every change of
// its tree through its notifier, and every object that leaves the tree
// before the object goes: windows hold objects through TRef handles, which
// the removal clears; the objects never call a window.
//
// Drawing goes to a QPainter whose world coordinates are millimetres (the
// caller scales by resolution and zoom); selection handles keep their pixel
// size at every zoom.

#include "foundation/objectref.h"
#include "foundation/ovtypes.h"
#include "rooms/roomobject.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class TXmlAttribs;

// The kinds of card objects. (The first is named apart from the room
// objects' ovUnknown, which shares the program's global namespace.)
enum TCardObjectType : std::uint8_t {
    ovCardUnknown = 0,
    ovCardCanvas = 1,
    ovCardText = 2,
    ovCardTextField = 3,
    ovCardImage = 4,
    ovCardObjGroup = 5,
};
using TCardObjectTypes = TEnumSet<TCardObjectType, std::uint8_t>;
// The kinds a user selects: texts, text fields, pictures and groups.
inline constexpr TCardObjectTypes SelectableCardObjects{ovCardText, ovCardTextField, ovCardImage, ovCardObjGroup};

// "unknown", "card", "card-text", "card-field", "card-image", "card-objgroup".
QString CardObjectElementName(TCardObjectType type);

class TOV_CardObject;
class TOV_CardCanvas;
class TOV_CardObjectGroup;

// What one card announces to the windows that show it.
class TCardNotifier : public QObject {
    Q_OBJECT
signals:
    // The tree changed (objects added, moved in z-order, texts restyled).
    void changed();
    // `object` (with its members) leaves the card and is freed right
    // after; it is still whole. For the card itself: the card goes.
    void objectAboutToBeRemoved(TOV_CardObject* object);
};

// A plain list of card objects (not owning).
class TOV_CardObjectList : public QList<TOV_CardObject*> {
public:
    TOV_CardObjectList() = default;
    TOV_CardObjectList(const QList<TOV_CardObject*>& objects) : QList<TOV_CardObject*>(objects) {}
    // WriteXML of every listed object, in list order.
    void WriteXML(QIODevice& f) const;
};

class TOV_CardObject : public TRefTarget {
public:
    // Sets the type, the parent reference (the parent's child list is not
    // touched) and the rectangle.
    TOV_CardObject(TCardObjectType aTyp, TOV_CardObject* aParent, const TRectF& aRect);
    // Leaves the parent's child list and frees the children, last first.
    virtual ~TOV_CardObject();
    TOV_CardObject(const TOV_CardObject&) = delete;
    TOV_CardObject& operator=(const TOV_CardObject&) = delete;

    // ---- Properties ------------------------------------------------------
    TCardObjectType EObjType() const { return FObjType; }
    // The absolute position on the canvas: X and Y plus those of every
    // ancestor (ancestors' rotations not applied).
    TPointF ETopLeft() const;
    void SetETopLeft(const TPointF& p);
    virtual float ReadEWidth() const { return FRect.Width; }
    virtual float ReadEHeight() const { return FRect.Height; }
    virtual void WriteEWidth(float w) { FRect.Width = w; }
    virtual void WriteEHeight(float h) { FRect.Height = h; }
    float EWidth() const { return ReadEWidth(); }
    float EHeight() const { return ReadEHeight(); }
    TOV_CardObject* EParent() const { return FParent; }
    void SetEParent(TOV_CardObject* parent) { FParent = parent; }
    virtual QString ReadEObjectTypeID() const { return QStringLiteral("OV_CARDOBJECT"); }
    QString EObjectTypeID() const { return ReadEObjectTypeID(); }
    const TRectF& ERect() const { return FRect; }
    void SetERect(const TRectF& r) { FRect = r; }
    // The angle rounded to a whole degree.
    virtual int ReadAngle() const;
    // Stores the angle reduced to 0..359.
    virtual void WriteAngle(int angle);
    int Angle() const { return ReadAngle(); }
    void SetAngle(int angle) { WriteAngle(angle); }
    float RotationAngle() const { return FRotationAngle; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool on) { FSelected = on; }
    int ChildCount() const { return static_cast<int>(FChildren.size()); }

    // ---- Tree ------------------------------------------------------------
    // Appends (or inserts at index) and takes ownership; announces the change.
    void AddChild(TOV_CardObject* child);
    void InsertChild(int index, TOV_CardObject* child);
    // Takes the child out of the list without freeing it (nullptr when it is
    // not a child).
    TOV_CardObject* RemoveChild(TOV_CardObject* child);
    TOV_CardObject* ChildAt(int index) const;
    int IndexOfChild(const TOV_CardObject* child) const;
    TOV_CardObject* GetFirstChild() const;
    TOV_CardObject* GetLastChild() const;
    TOV_CardObject* GetNextChild(const TOV_CardObject* obj) const;
    TOV_CardObject* GetPreviousChild(const TOV_CardObject* obj) const;
    // The root when it is a canvas, else nullptr.
    TOV_CardCanvas* GetParentGroup() const;
    // FRect moved by the parent's absolute position.
    TRectF GetObjectRect() const;
    // Tells the card's notifier that the tree changed.
    void TreeChange();
    // The owner's way to free a child: the card announces it, the handles
    // to it and to its members are cleared, then it goes.
    void FreeChild(TOV_CardObject* child);
    // Clears the handles to this object and to every member below it.
    void ReleaseTreeHolders() noexcept;

    // ---- Selection -------------------------------------------------------
    void ClearSelection();
    void SelectObject(TOV_CardObject* obj);
    void DeselectObject(TOV_CardObject* obj);
    // Appends every selected object of the subtree whose type is in
    // `seltypes`, depth first, each object before its children.
    void GetSelection(TOV_CardObjectList& selobjs, TCardObjectTypes seltypes) const;
    // Appends the direct children whose corners both lie in `rcsel`.
    void SelectObjectsInRect(const TRectF& rcsel, TOV_CardObjectList& sellist) const;

    // ---- Geometry and z-order --------------------------------------------
    // Moves by (x, y), never below 0.
    void MoveRelative(float x, float y);
    void MoveAbsolute(float x, float y);
    // Moves the object to the top, the bottom, one up or one down of its
    // parent's children (the others keep their order); false when it is
    // already there. Each announces the change.
    bool BringToFront();
    bool SendToBack();
    bool BringOneFront();
    bool SendOneBack();
    // Axis-parallel bounds of the rectangle turned about its centre.
    virtual TRectF GetRotatedBounds() const;
    // Adds the delta, reduced to 0..360 degrees.
    virtual void RotateBy(float delta);
    // The object-to-canvas transform: parents first, then the own position
    // and turn. Maps (0, 0) to the object's top-left corner.
    QTransform GetTransform() const;
    // The own position and turn alone.
    QTransform LocalTransform() const;

    virtual bool LeftResize(float& dx);
    virtual bool TopResize(float& dy);
    virtual bool RightResize(float& dx);
    virtual bool BottomResize(float& dy);
    bool BottomRightResize(float& dx, float& dy);
    bool TopRightResize(float& dx, float& dy);
    bool BottomLeftResize(float& dx, float& dy);
    bool TopLeftResize(float& dx, float& dy);

    // ---- Kinds of objects ---------------------------------------------------
    // A deep copy; a plain object copy is not added to aParent (groups,
    // texts and pictures append themselves).
    virtual TOV_CardObject* CreateCopy(TOV_CardObject* aParent) const;
    virtual void FitSize();
    virtual void UpdateObject() {}
    virtual void ApplyEditTransform() {}
    // Dissolves the object groups among the children (nested ones too) and
    // frees them; false. A group's own Ungroup moves its members into its
    // parent, right after itself, and answers true: the group, empty,
    // stays there for its owner to free (FreeChild).
    virtual bool Ungroup();

    // ---- Drawing and hit testing ----------------------------------------
    // Draws the object with its top-left corner at (x, y) of the painter's
    // millimetre coordinates; editView draws the handles of selected objects.
    virtual void DrawGPObject(QPainter& g, float x, float y, bool editView);
    // The eight sizing handles, 7 x 7 pixels, in the painter's current frame.
    void DrawSelectionFrame(QPainter& g) const;
    // The handles of the object drawn with its top-left corner at (x, y),
    // turned as the object is.
    void DrawSelectionFrameAt(QPainter& g, float x, float y) const;
    // A sizing handle (2 mm square) or the body under `testpt` (canvas
    // millimetres): true with the handle's canvas point (or the test point)
    // and the region.
    bool HitTest(const QPointF& testpt, QPointF& objpt, THitTestRegion& hitrgn) const;
    // The object under pt (canvas millimetres) within the frame
    // `parentTransform` maps to the canvas, or nullptr.
    virtual TOV_CardObject* GetObjectAt(const QPointF& pt, const QTransform& parentTransform, bool bSelected,
                                        bool bSearchInGroups);

    // ---- Writing ---------------------------------------------------------
    // The generic element: start tag named by the type with the
    // attributes, the children, the end tag.
    virtual void WriteXML(QIODevice& f) const;
    virtual void WriteXMLAttributes(QIODevice& f) const;
    // The report markup of the object for one card cell whose top-left
    // corner lies at `origin` on the page; nothing of it prints outside
    // `card`, the cell on the page (no bounds when empty).
    virtual void WriteCardTemplate(QIODevice& f, const QPointF& origin, const QRectF& card) const;
    void WriteCardTemplate(QIODevice& f, const QPointF& origin) const { WriteCardTemplate(f, origin, QRectF()); }

protected:
    // A copy of every child made under `copy`.
    void CopyChildrenTo(TOV_CardObject* copy) const;
    // The handle points in own coordinates: corners (top-left, top-right,
    // bottom-right, bottom-left), then the middles of the left, bottom,
    // right and top edges.
    std::vector<QPointF> HandlePoints() const;

    TCardObjectType FObjType;
    TRectF FRect;
    float FRotationAngle = 0;
    TOV_CardObject* FParent;
    std::vector<TOV_CardObject*> FChildren; // owned
    bool FSelected = false;

private:
    bool MoveInParent(int to);
};

// The card itself: the root of the tree; it never moves, turns or fits.
class TOV_CardCanvas : public TOV_CardObject {
public:
    explicit TOV_CardCanvas(const TRectF& aRect);
    TOV_CardObject* CreateCopy(TOV_CardObject* aParent) const override;
    TOV_CardCanvas* CopyCanvas() const;
    void FitSize() override {}
    // The card with its shadow; x and y are not used (the card lies at its
    // own rectangle).
    void DrawGPObject(QPainter& g, float x, float y, bool editView) override;
    // The card face, its outline and its objects; the shadow when asked.
    void DrawCard(QPainter& g, bool shadow, bool editView);
    TOV_CardObject* GetObjectAt(const QPointF& pt, const QTransform& parentTransform, bool bSelected,
                                bool bSearchInGroups) override;

    // The card's announcements (changes and removals).
    TCardNotifier* Notifier() const { return FNotifier.get(); }
    // Frees the listed objects of this card (members of groups too), the
    // last listed first, each announced before it goes; objects that went
    // with a group listed before them are skipped.
    void RemoveObjects(const TOV_CardObjectList& objects);
    // A group of copies of the listed objects, which go (RemoveObjects);
    // nullptr for none.
    TOV_CardObjectGroup* GroupObjects(const TOV_CardObjectList& objects);
    // Moves the members of a group of this card into its parent and frees
    // the group; false when it is no group of this card.
    bool UngroupObject(TOV_CardObject* group);
    // The width of the card's outline pen in millimetres (the card canvas
    // control keeps its screen width at every zoom).
    static float& OutlineWidth();

private:
    std::unique_ptr<TCardNotifier> FNotifier = std::make_unique<TCardNotifier>();
};

class TOV_CardGroupBase : public TOV_CardObject {
public:
    TOV_CardGroupBase(TCardObjectType objtyp, TOV_CardObject* aParent, const TRectF& aRect);
    QString ReadEObjectTypeID() const override { return QStringLiteral("OV_GROUP"); }
    void DrawGPObject(QPainter& g, float x, float y, bool editView) override;
};

class TOV_CardObjectGroup : public TOV_CardGroupBase {
public:
    TOV_CardObjectGroup(TOV_CardObject* aParent, const TRectF& aRect);
    // Groups copies of the listed objects under a new group appended to
    // aParent; the listed objects stay where they are (the caller frees them).
    static TOV_CardObjectGroup* CreateFromList(const TOV_CardObjectList& objlist, TOV_CardObject* aParent);
    // A "card-objgroup" element's group, appended to aParent.
    static TOV_CardObjectGroup* CreateFromXML(TOV_CardObject* aParent, const TXmlAttribs& xmlattribs);

    QString ReadEObjectTypeID() const override { return QStringLiteral("OV_CARDOBJECTGROUP"); }
    TOV_CardObject* CreateCopy(TOV_CardObject* aParent) const override;
    bool Ungroup() override;
    void WriteXMLAttributes(QIODevice& f) const override;
    using TOV_CardObject::WriteCardTemplate;
    void WriteCardTemplate(QIODevice& f, const QPointF& origin, const QRectF& card) const override;
};

// Reduces an angle to 0..359 degrees.
int ReduceCardAngle(int angle);

// The part of a card an object prints in: its rectangle (turned by `angle`
// degrees about its centre) cut to the card. A quarter turn cuts exactly;
// any other turn makes the rectangle smaller about its centre until it lies
// on the card. Empty when nothing of it lies there; the rectangle itself
// when the card is empty.
QRectF CutToCard(const QRectF& rect, int angle, const QRectF& card);

// ---- Writing helpers shared by the card objects and the cards file ----------
// name="value" followed by one blank, the value XML-escaped.
QByteArray CardXmlAttr(const char* name, const QString& value);
// A length attribute: two decimals, a point and "mm".
QByteArray CardXmlLength(const char* name, float mm);
// Writes the bytes; throws EInOutError when the device refuses them.
void WriteCardBytes(QIODevice& f, const QByteArray& bytes);
// Writes the bytes and a line break.
void WriteCardLine(QIODevice& f, const QByteArray& bytes);
// A length of a cards file, a card format or a card object: a number with an
// optional unit CM, MM, IN, PT or TW ("," accepted as the decimal point),
// millimetres without one; 0 when it is no number.
float CardLengthToMillimetres(const QString& text);
