/*
 * Implements the tree of objects that make up a card. A parent owns its children and deletes them
 * with itself; a child's rectangle is relative to its parent's corner, in millimetres, and its
 * angle turns it about its own centre. The order of the child list is the stacking order, back
 * first, so drawing and writing walk it forwards while the search for the object under a point
 * walks it backwards. Changes to the tree climb to the root and are announced by its notifier when
 * that root is a canvas. Grouping copies objects into a new group, whereas ungrouping moves the
 * members themselves out.
 */
#include "cards/cardobjects.h"

#include "foundation/drawing.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovutils.h"
#include "rooms/roomxml.h"

#include <QIODevice>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

// ---------------------------------------------------------------------------
// Helpers

QString CardObjectElementName(TCardObjectType type)
{
    // The type's value is the index here, so the strings must stay in the order of the
    // enumerators. A value past the end, or a negative one made huge by the cast, gives "unknown".
    static const char* const names[] = {"unknown", "card", "card-text", "card-field", "card-image", "card-objgroup"};
    const auto i = static_cast<size_t>(type);
    return QLatin1String(i < std::size(names) ? names[i] : names[0]);
}

int ReduceCardAngle(int angle)
{
    // The remainder keeps the sign of the dividend: -90 leaves -90 and becomes 270, and -720
    // leaves 0. The result lies in 0 to 359.
    const int r = angle % 360;
    return r < 0 ? r + 360 : r;
}

namespace {

float ReduceCardAngleF(float angle)
{
    float r = std::fmod(angle, 360.0f);
    if (r < 0)
        r += 360.0f;
    // A tiny negative remainder such as -0.000001 plus 360 rounds to exactly 360 in a float, so
    // the upper end is folded to 0 to keep the result below 360.
    return r >= 360.0f ? 0.0f : r;
}

// Rounds to the hundredth of a millimetre a cards file keeps.
float RoundToHundredths(double mm) { return static_cast<float>(std::nearbyint(mm * 100.0) / 100.0); }

// Resizing can push a width or height below zero. Normalizing keeps the same area with positive
// sizes: (0, 0, -4, 3) becomes (-4, 0, 4, 3).
QRectF Positive(const QRectF& r) { return r.normalized(); }

} // namespace

QByteArray CardXmlAttr(const char* name, const QString& value)
{
    // The trailing space lets attributes be joined by plain concatenation. Only the value is
    // escaped, so the name must already be valid XML.
    return QByteArray(name) + "=\"" + XmlEscapeUtf8(value) + "\" ";
}

QByteArray CardXmlLength(const char* name, float mm) { return CardXmlAttr(name, FormatMillimetres(mm)); }

void WriteCardBytes(QIODevice& f, const QByteArray& bytes)
{
    // A failed write returns -1 and a short one returns fewer bytes; both differ from the size and
    // end in the exception, so callers need no check of their own.
    if (f.write(bytes) != bytes.size())
        throw EInOutError(f.errorString());
}

void WriteCardLine(QIODevice& f, const QByteArray& bytes) { WriteCardBytes(f, bytes + '\n'); }

// Reads a length with a unit through LengthToMillimetres and a bare number as millimetres. Bare
// numbers may use a comma as decimal sign: "12,5" gives 12.5. Empty text, "1,234.5" (two points
// after the replacement) and infinite values give 0.
float CardLengthToMillimetres(const QString& text)
{
    const QString t = text.trimmed();
    static const QStringList units = {QStringLiteral("CM"), QStringLiteral("MM"), QStringLiteral("IN"),
                                      QStringLiteral("PT"), QStringLiteral("TW")};
    if (units.contains(t.right(2).toUpper()))
        return LengthToMillimetres(t);
    bool ok = false;
    const double v = QLocale::c().toDouble(QString(t).replace(u',', u'.'), &ok);
    return ok && std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

void TOV_CardObjectList::WriteXML(QIODevice& f) const
{
    for (const TOV_CardObject* o : *this)
        o->WriteXML(f);
}

// ---------------------------------------------------------------------------
// TOV_CardObject

TOV_CardObject::TOV_CardObject(TCardObjectType aTyp, TOV_CardObject* aParent, const TRectF& aRect)
    : FObjType(aTyp), FRect(aRect), FParent(aParent)
{
}

TOV_CardObject::~TOV_CardObject()
{
    // An object can be deleted directly while it is still listed; taking itself out here keeps the
    // parent from deleting it a second time. No change is announced on this way, unlike in
    // FreeChild.
    if (FParent) {
        auto& siblings = FParent->FChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    while (!FChildren.empty()) {
        TOV_CardObject* last = FChildren.back();
        FChildren.pop_back();
        // With its parent cleared, the child's destructor skips the search through this list,
        // which is being emptied at the same time.
        last->FParent = nullptr;
        delete last;
    }
}

// Adds up the offsets of the ancestors and ignores their angles: an object at (5, 5) in a group at
// (10, 20) on a card at (0, 0) gives (15, 25). Where the turn of an ancestor matters, GetTransform
// is the one to use.
TPointF TOV_CardObject::ETopLeft() const
{
    TPointF p{FRect.X, FRect.Y};
    for (const TOV_CardObject* a = FParent; a; a = a->FParent) {
        p.X += a->FRect.X;
        p.Y += a->FRect.Y;
    }
    return p;
}

void TOV_CardObject::SetETopLeft(const TPointF& p)
{
    FRect.X = p.X;
    FRect.Y = p.Y;
}

int TOV_CardObject::ReadAngle() const { return static_cast<int>(std::lround(FRotationAngle)); }

void TOV_CardObject::WriteAngle(int angle) { FRotationAngle = static_cast<float>(ReduceCardAngle(angle)); }

void TOV_CardObject::AddChild(TOV_CardObject* child) { InsertChild(ChildCount(), child); }

void TOV_CardObject::InsertChild(int index, TOV_CardObject* child)
{
    if (!child)
        return;
    // An object may be listed under one parent only, or two destructors would delete it. Taking it
    // off the old parent announces nothing there; only the TreeChange below reports the move.
    if (child->FParent && child->FParent != this)
        child->FParent->RemoveChild(child);
    // Only a child that names this object its parent can be listed here
    // already: one without a parent is added without looking through the
    // list, so that a card of many objects is built in linear time.
    if (child->FParent == this)
        if (const int listed = IndexOfChild(child); listed >= 0)
            FChildren.erase(FChildren.begin() + listed);
    // The index counts the list after the child was taken out: in A B C, inserting A at 2 gives B
    // C A. AddChild passes the count from before that removal, which the clamp brings back to the
    // end.
    const int at = std::clamp(index, 0, ChildCount());
    FChildren.insert(FChildren.begin() + at, child);
    child->FParent = this;
    TreeChange();
}

// Unlinks without deleting, so the caller owns the returned object from here on. Returns nullptr
// when the child is not listed, and leaves it to the caller to announce the change.
TOV_CardObject* TOV_CardObject::RemoveChild(TOV_CardObject* child)
{
    // Looked for from the end: children are mostly taken off the top.
    const auto it = std::find(FChildren.rbegin(), FChildren.rend(), child);
    if (it == FChildren.rend())
        return nullptr;
    // The base of a reverse iterator points one past the element it stands for, so it is advanced
    // by one first to erase the element found and not its neighbour.
    FChildren.erase(std::next(it).base());
    child->FParent = nullptr;
    return child;
}

TOV_CardObject* TOV_CardObject::ChildAt(int index) const
{
    return index >= 0 && index < ChildCount() ? FChildren[static_cast<size_t>(index)] : nullptr;
}

int TOV_CardObject::IndexOfChild(const TOV_CardObject* child) const
{
    const auto it = std::find(FChildren.begin(), FChildren.end(), child);
    return it == FChildren.end() ? -1 : static_cast<int>(it - FChildren.begin());
}

TOV_CardObject* TOV_CardObject::GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }

TOV_CardObject* TOV_CardObject::GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }

TOV_CardObject* TOV_CardObject::GetNextChild(const TOV_CardObject* obj) const
{
    const int i = IndexOfChild(obj);
    // An object that is not listed has index -1; without this test, adding 1 would return the
    // first child as its successor. Past the last child, ChildAt returns nullptr.
    return i >= 0 ? ChildAt(i + 1) : nullptr;
}

TOV_CardObject* TOV_CardObject::GetPreviousChild(const TOV_CardObject* obj) const
{
    const int i = IndexOfChild(obj);
    return i > 0 ? ChildAt(i - 1) : nullptr;
}

// Climbs to the root and returns it if it is a canvas, which for a canvas is the object itself. A
// tree that is still detached gives nullptr, so callers must test the result.
TOV_CardCanvas* TOV_CardObject::GetParentGroup() const
{
    const TOV_CardObject* root = this;
    while (root->FParent)
        root = root->FParent;
    return dynamic_cast<TOV_CardCanvas*>(const_cast<TOV_CardObject*>(root));
}

TRectF TOV_CardObject::GetObjectRect() const
{
    TRectF r = FRect;
    if (FParent) {
        const TPointF p = FParent->ETopLeft();
        r.X += p.X;
        r.Y += p.Y;
    }
    return r;
}

// Stays silent while the tree has no canvas at its root, so objects can be built and arranged off
// the card without signals.
void TOV_CardObject::TreeChange()
{
    if (const TOV_CardCanvas* canvas = GetParentGroup())
        emit canvas->Notifier()->changed();
}

void TOV_CardObject::ReleaseTreeHolders() noexcept
{
    ReleaseHolders();
    for (TOV_CardObject* c : FChildren)
        c->ReleaseTreeHolders();
}

// Removes and deletes a child with the whole tree below it. A pointer that is not in the list,
// nullptr included, is ignored before anything is read through it.
void TOV_CardObject::FreeChild(TOV_CardObject* child)
{
    if (IndexOfChild(child) < 0)
        return;
    // The canvas is found from this object, not from the child, so it can still be used after the
    // child is gone. Listeners hear of the removal while the child is alive and linked, and of the
    // change only after its deletion.
    const TOV_CardCanvas* canvas = GetParentGroup();
    if (canvas)
        emit canvas->Notifier()->objectAboutToBeRemoved(child);
    // Holders are released through the whole subtree before anything is deleted, because the
    // destructor of the child takes its descendants with it.
    child->ReleaseTreeHolders();
    RemoveChild(child);
    delete child;
    if (canvas)
        emit canvas->Notifier()->changed();
}

// ---- Selection ---------------------------------------------------------------

void TOV_CardObject::ClearSelection()
{
    FSelected = false;
    for (TOV_CardObject* c : FChildren)
        c->ClearSelection();
}

// Searches the tree by comparing addresses, so an object outside it or nullptr changes nothing.
// Other selected objects stay selected; call ClearSelection first for a selection of one.
void TOV_CardObject::SelectObject(TOV_CardObject* obj)
{
    if (obj == this) {
        FSelected = true;
        return;
    }
    for (TOV_CardObject* c : FChildren)
        c->SelectObject(obj);
}

void TOV_CardObject::DeselectObject(TOV_CardObject* obj)
{
    if (obj == this) {
        FSelected = false;
        return;
    }
    for (TOV_CardObject* c : FChildren)
        c->DeselectObject(obj);
}

// An object is appended before its children, so a selected group and its selected members can both
// be in the list. RemoveObjects copes with such overlaps.
void TOV_CardObject::GetSelection(TOV_CardObjectList& selobjs, TCardObjectTypes seltypes) const
{
    if (FSelected && seltypes.contains(FObjType))
        selobjs.append(const_cast<TOV_CardObject*>(this));
    for (const TOV_CardObject* c : FChildren)
        c->GetSelection(selobjs, seltypes);
}

// Looks at direct children only, in the coordinates of this object, and ignores their angle. Both
// the top left and the bottom right corner must lie inside, edges included: with a selection from
// (0, 0) to (50, 50), an object at (40, 40) that is 20 wide ends at 60 and is left out. A
// selection rectangle with a negative size matches nothing.
void TOV_CardObject::SelectObjectsInRect(const TRectF& rcsel, TOV_CardObjectList& sellist) const
{
    const QRectF sel(rcsel.X, rcsel.Y, rcsel.Width, rcsel.Height);
    auto inside = [&sel](float x, float y) {
        return x >= sel.left() && x <= sel.right() && y >= sel.top() && y <= sel.bottom();
    };
    for (TOV_CardObject* c : FChildren) {
        const TRectF& r = c->FRect;
        if (inside(r.X, r.Y) && inside(r.X + r.Width, r.Y + r.Height))
            sellist.append(c);
    }
}

// ---- Geometry and z-order ----------------------------------------------------------

void TOV_CardObject::MoveRelative(float x, float y)
{
    // Stops at the parent's left and top edge: from X 3, a step of -5 ends at 0. MoveAbsolute has
    // no such limit, and grouping and ungrouping place their objects with it.
    FRect.X = std::max(FRect.X + x, 0.0f);
    FRect.Y = std::max(FRect.Y + y, 0.0f);
}

void TOV_CardObject::MoveAbsolute(float x, float y)
{
    FRect.X = x;
    FRect.Y = y;
}

// The target is the index the object has afterwards: in A B C D, moving A to 2 gives B C A D.
// Returns false without a signal when the target is out of range or is the present place.
bool TOV_CardObject::MoveInParent(int to)
{
    if (!FParent)
        return false;
    auto& siblings = FParent->FChildren;
    const int from = FParent->IndexOfChild(this);
    if (from < 0 || to < 0 || to >= static_cast<int>(siblings.size()) || from == to)
        return false;
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, this);
    TreeChange();
    return true;
}

bool TOV_CardObject::BringToFront() { return FParent && MoveInParent(FParent->ChildCount() - 1); }

bool TOV_CardObject::SendToBack() { return MoveInParent(0); }

// For the topmost child this asks for an index equal to the count, and SendOneBack asks for -1 for
// the lowest; MoveInParent refuses both, so neither end needs its own test.
bool TOV_CardObject::BringOneFront() { return FParent && MoveInParent(FParent->IndexOfChild(this) + 1); }

bool TOV_CardObject::SendOneBack() { return FParent && MoveInParent(FParent->IndexOfChild(this) - 1); }

// Gives the upright box around the turned object, in the parent's coordinates. A 40 by 10 object
// at (0, 0) turned by 90 degrees has its centre at (20, 5), so the box starts at (15, -15) and is
// 10 by 40.
TRectF TOV_CardObject::GetRotatedBounds() const
{
    if (FRotationAngle == 0)
        return FRect;
    QTransform t;
    // QTransform applies the last call to a point first: the centre is moved to the origin, turned
    // there, then carried to its place. Another order would turn the object about its corner.
    t.translate(FRect.X + FRect.Width / 2, FRect.Y + FRect.Height / 2);
    t.rotate(FRotationAngle);
    t.translate(-FRect.Width / 2, -FRect.Height / 2);
    const QRectF b = t.map(QPolygonF(QRectF(0, 0, FRect.Width, FRect.Height))).boundingRect();
    return TRectF{static_cast<float>(b.x()), static_cast<float>(b.y()), static_cast<float>(b.width()),
                  static_cast<float>(b.height())};
}

QTransform TOV_CardObject::LocalTransform() const
{
    QTransform t;
    t.translate(FRect.X, FRect.Y);
    if (FRotationAngle != 0) {
        t.translate(FRect.Width / 2, FRect.Height / 2);
        t.rotate(FRotationAngle);
        t.translate(-FRect.Width / 2, -FRect.Height / 2);
    }
    return t;
}

QTransform TOV_CardObject::GetTransform() const
{
    // A point of the object goes through its own turn and position first,
    // then through those of every ancestor.
    QTransform t = LocalTransform();
    for (const TOV_CardObject* a = FParent; a; a = a->FParent)
        t = t * a->LocalTransform();
    return t;
}

void TOV_CardObject::RotateBy(float delta) { FRotationAngle = ReduceCardAngleF(FRotationAngle + delta); }

// Moves the left edge and keeps the right one: X 10 and width 30 with a step of 5 become 15 and
// 25, both ending at 40. Nothing stops the width from going below zero, which is why outlines go
// through Positive.
bool TOV_CardObject::LeftResize(float& dx)
{
    FRect.X += dx;
    FRect.Width -= dx;
    return true;
}

bool TOV_CardObject::TopResize(float& dy)
{
    FRect.Y += dy;
    FRect.Height -= dy;
    return true;
}

bool TOV_CardObject::RightResize(float& dx)
{
    FRect.Width += dx;
    return true;
}

bool TOV_CardObject::BottomResize(float& dy)
{
    FRect.Height += dy;
    return true;
}

// Corners combine the two edge methods, so the opposite corner stays where it is in the unturned
// rectangle.
bool TOV_CardObject::BottomRightResize(float& dx, float& dy)
{
    BottomResize(dy);
    RightResize(dx);
    return true;
}

bool TOV_CardObject::TopRightResize(float& dx, float& dy)
{
    TopResize(dy);
    RightResize(dx);
    return true;
}

bool TOV_CardObject::BottomLeftResize(float& dx, float& dy)
{
    BottomResize(dy);
    LeftResize(dx);
    return true;
}

bool TOV_CardObject::TopLeftResize(float& dx, float& dy)
{
    TopResize(dy);
    LeftResize(dx);
    return true;
}

// ---- Kinds ---------------------------------------------------------------------------

void TOV_CardObject::CopyChildrenTo(TOV_CardObject* copy) const
{
    // Some kinds list their copy under the parent themselves, as a group does, while the base only
    // sets the parent pointer. The index test adds the latter and keeps the former from being
    // handled twice.
    for (const TOV_CardObject* c : FChildren) {
        TOV_CardObject* cc = c->CreateCopy(copy);
        if (cc && copy->IndexOfChild(cc) < 0)
            copy->AddChild(cc);
    }
}

// The constructor records aParent but does not enter the copy in its child list. The caller has to
// add it, as CopyChildrenTo does, or the parent will neither draw nor delete it.
TOV_CardObject* TOV_CardObject::CreateCopy(TOV_CardObject* aParent) const
{
    auto* copy = new TOV_CardObject(FObjType, aParent, FRect);
    copy->FRotationAngle = FRotationAngle;
    CopyChildrenTo(copy);
    return copy;
}

void TOV_CardObject::FitSize()
{
    FRect.Width = 0;
    FRect.Height = 0;
}

// Dissolves the groups among the children, nested ones too. With G holding a and H, and H holding
// b and c, the list G d becomes a H d and then a b c d, since the index stays put after each freed
// group. The result is false because this object itself remains; true tells the caller to free an
// emptied group.
bool TOV_CardObject::Ungroup()
{
    int i = 0;
    while (i < ChildCount()) {
        TOV_CardObject* child = FChildren[static_cast<size_t>(i)];
        if (child->FObjType == ovCardObjGroup && child->Ungroup()) {
            FreeChild(child); // empty now
            continue;         // the same index holds its first member
        }
        ++i;
    }
    return false;
}

// ---- Drawing and hit testing -----------------------------------------------------------------

void TOV_CardObject::DrawGPObject(QPainter& g, float x, float y, bool editView)
{
    (void)g;
    (void)x;
    (void)y;
    (void)editView;
}

// The points are in the object's own unturned coordinates, with the top left of its rectangle at
// (0, 0); the painter's transform adds position and angle.
std::vector<QPointF> TOV_CardObject::HandlePoints() const
{
    const QRectF r = Positive(QRectF(0, 0, FRect.Width, FRect.Height));
    return {r.topLeft(),
            r.topRight(),
            r.bottomRight(),
            r.bottomLeft(),
            QPointF(r.left(), r.center().y()),
            QPointF(r.center().x(), r.bottom()),
            QPointF(r.right(), r.center().y()),
            QPointF(r.center().x(), r.top())};
}

void TOV_CardObject::DrawSelectionFrame(QPainter& g) const
{
    // Taken before the reset, because only the handle centres go through the transform. The
    // squares are then painted in device pixels and stay upright and 7 pixels wide at any zoom or
    // angle: a centre at (100, 50) covers 97 to 103 across.
    const QTransform toDevice = g.worldTransform();
    g.save();
    g.resetTransform();
    g.setRenderHint(QPainter::Antialiasing, false);
    for (const QPointF& p : HandlePoints()) {
        const QPointF d = toDevice.map(p);
        g.fillRect(QRect(int(std::round(d.x())) - 3, int(std::round(d.y())) - 3, 7, 7), Qt::black);
    }
    g.restore();
}

void TOV_CardObject::DrawSelectionFrameAt(QPainter& g, float x, float y) const
{
    g.save();
    g.translate(x, y);
    g.translate(FRect.Width / 2, FRect.Height / 2);
    g.rotate(FRotationAngle);
    g.translate(-FRect.Width / 2, -FRect.Height / 2);
    DrawSelectionFrame(g);
    g.restore();
}

// Finds the part of this object under testpt, which is in the coordinates GetTransform maps to.
// For a handle, objpt becomes its exact centre; for the body, it is testpt itself. On a miss both
// outputs keep their old values, so use them only after true.
bool TOV_CardObject::HitTest(const QPointF& testpt, QPointF& objpt, THitTestRegion& hitrgn) const
{
    const QTransform t = GetTransform();
    const float w = FRect.Width, h = FRect.Height;
    const struct {
        QPointF p;
        THitTestRegion code;
    } handles[] = {{{0, 0}, htLTHandle},    {{w, 0}, htRTHandle},    {{w, h}, htRBHandle},    {{0, h}, htLBHandle},
                   {{w / 2, 0}, htTHandle}, {{w, h / 2}, htRHandle}, {{w / 2, h}, htBHandle}, {{0, h / 2}, htLHandle}};
    // Handles go before the body because they overlap it, and corners before edges so that they
    // win on a very small object. Each square is 2 millimetres wide: the right top handle of a 40
    // by 10 object at (5, 5) takes x from 44 to 46 and y from 4 to 6.
    for (const auto& handle : handles) {
        const QPolygonF square = t.map(QPolygonF(QRectF(handle.p.x() - 1, handle.p.y() - 1, 2, 2)));
        if (square.containsPoint(testpt, Qt::OddEvenFill)) {
            objpt = t.map(handle.p);
            hitrgn = handle.code;
            return true;
        }
    }
    const QPolygonF body = t.map(QPolygonF(Positive(QRectF(0, 0, w, h))));
    if (body.containsPoint(testpt, Qt::OddEvenFill)) {
        objpt = testpt;
        hitrgn = htObjArea;
        return true;
    }
    return false;
}

TOV_CardObject* TOV_CardObject::GetObjectAt(const QPointF& pt, const QTransform& parentTransform, bool bSelected,
                                            bool bSearchInGroups)
{
    const QTransform full = LocalTransform() * parentTransform;
    const QPolygonF outline = full.map(QPolygonF(Positive(QRectF(0, 0, FRect.Width, FRect.Height))));
    // A point outside the outline ends the search here, so a child that reaches beyond its parent
    // is not found in the part that sticks out.
    if (!outline.containsPoint(pt, Qt::OddEvenFill))
        return nullptr;
    // A closed group answers for its members unless bSearchInGroups is set. A hit among the
    // children comes before this object, and the topmost child is asked first.
    if (bSearchInGroups || FObjType != ovCardObjGroup)
        for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it)
            if (TOV_CardObject* hit = (*it)->GetObjectAt(pt, full, bSelected, bSearchInGroups))
                return hit;
    // When only selected objects count, an unselected one returns nullptr, and the caller's loop
    // goes on to what lies below it.
    if (bSelected)
        return FSelected ? this : nullptr;
    return this;
}

// ---- Writing -----------------------------------------------------------------------------------

void TOV_CardObject::WriteXMLAttributes(QIODevice& f) const
{
    WriteCardBytes(f,
                   CardXmlLength("left", FRect.X) + CardXmlLength("top", FRect.Y) +
                       CardXmlLength("width", FRect.Width) + CardXmlLength("height", FRect.Height));
}

// Children are nested between the tags in list order, so the order of the elements carries the
// stacking order. Their positions stay relative to this element, as WriteXMLAttributes writes
// FRect as it is.
void TOV_CardObject::WriteXML(QIODevice& f) const
{
    const QByteArray name = CardObjectElementName(FObjType).toUtf8();
    WriteCardBytes(f, '<' + name + ' ');
    WriteXMLAttributes(f);
    WriteCardLine(f, ">");
    for (const TOV_CardObject* c : FChildren)
        c->WriteXML(f);
    WriteCardLine(f, "</" + name + '>');
}

// Passes the origin on unchanged and writes nothing for the object itself. Groups add their own
// offset in their form of this method.
void TOV_CardObject::WriteCardTemplate(QIODevice& f, const QPointF& origin, const QRectF& card) const
{
    for (const TOV_CardObject* c : FChildren)
        c->WriteCardTemplate(f, origin, card);
}

// ---------------------------------------------------------------------------
// TOV_CardCanvas

TOV_CardCanvas::TOV_CardCanvas(const TRectF& aRect) : TOV_CardObject(ovCardCanvas, nullptr, aRect) {}

// One value serves all cards; a caller that assigns through the reference changes the outline of
// each card drawn afterwards.
float& TOV_CardCanvas::OutlineWidth()
{
    static float width = 0.5f;
    return width;
}

// The copy has no parent, so the caller owns it. CreateCopy comes here too and drops the parent it
// is given, since a canvas is the root of its tree.
TOV_CardCanvas* TOV_CardCanvas::CopyCanvas() const
{
    auto* copy = new TOV_CardCanvas(FRect);
    CopyChildrenTo(copy);
    return copy;
}

TOV_CardObject* TOV_CardCanvas::CreateCopy(TOV_CardObject*) const { return CopyCanvas(); }

// The given position is not used: a card is drawn at its own FRect, and always with its shadow.
// Call DrawCard directly to leave the shadow out.
void TOV_CardCanvas::DrawGPObject(QPainter& g, float, float, bool editView) { DrawCard(g, true, editView); }

void TOV_CardCanvas::DrawCard(QPainter& g, bool shadow, bool editView)
{
    g.save();
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF card(FRect.X, FRect.Y, FRect.Width + 0.5, FRect.Height + 0.5);
    if (shadow)
        g.fillRect(card.translated(2, 2), QColor(128, 128, 128));
    g.fillRect(card, Qt::white);
    QPen outline(Qt::black);
    outline.setWidthF(OutlineWidth());
    g.setPen(outline);
    g.setBrush(Qt::NoBrush);
    g.drawRect(card);
    // Nothing of an object shows beyond the card's edges, as nothing of it
    // prints there.
    g.setClipRect(QRectF(FRect.X, FRect.Y, FRect.Width, FRect.Height), Qt::IntersectClip);
    for (TOV_CardObject* c : FChildren) {
        const TPointF p = c->ETopLeft();
        // Edit view is switched off here even when the card is being edited, as handles drawn now
        // would be cut by the clip. They follow after the restore, which lifts it.
        c->DrawGPObject(g, p.X, p.Y, false);
    }
    g.restore();
    // The handles stay in reach where an object reaches over an edge.
    if (editView)
        for (const TOV_CardObject* c : FChildren)
            if (c->Selected()) {
                const TPointF p = c->ETopLeft();
                c->DrawSelectionFrameAt(g, p.X, p.Y);
            }
}

void TOV_CardCanvas::RemoveObjects(const TOV_CardObjectList& objects)
{
    // Handles: a member freed with its group before it reads nullptr.
    std::vector<TRef<TOV_CardObject>> going(objects.begin(), objects.end());
    // Passing these tests means the object has a parent, because its root is this card and it is
    // not the card itself. The parent frees it, which may be a group and not the card.
    for (auto it = going.rbegin(); it != going.rend(); ++it)
        if (TOV_CardObject* o = it->get(); o && o != this && o->GetParentGroup() == this)
            o->EParent()->FreeChild(o);
}

TOV_CardObjectGroup* TOV_CardCanvas::GroupObjects(const TOV_CardObjectList& objects)
{
    if (objects.isEmpty())
        return nullptr;
    // The group is filled with copies read from the originals, so it must be complete before they
    // are removed. Afterwards the pointers in the caller's list are dangling; go on with the
    // returned group.
    TOV_CardObjectGroup* group = TOV_CardObjectGroup::CreateFromList(objects, this);
    RemoveObjects(objects);
    return group;
}

bool TOV_CardCanvas::UngroupObject(TOV_CardObject* group)
{
    // The type is tested before Ungroup is called, because the base version would dissolve groups
    // inside another kind of object and still return false. After success the group is empty but
    // still listed, and is freed below.
    if (!group || group->EObjType() != ovCardObjGroup || group->GetParentGroup() != this || !group->Ungroup())
        return false;
    group->EParent()->FreeChild(group);
    return true;
}

// Unlike the base version, this has no outline test, so an object is found where it reaches over
// the card's edge. The card itself is never the answer; empty ground gives nullptr.
TOV_CardObject* TOV_CardCanvas::GetObjectAt(const QPointF& pt, const QTransform& parentTransform, bool bSelected,
                                            bool bSearchInGroups)
{
    const QTransform full = LocalTransform() * parentTransform;
    for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it)
        if (TOV_CardObject* hit = (*it)->GetObjectAt(pt, full, bSelected, bSearchInGroups))
            return hit;
    return nullptr;
}

// Takes and returns a rectangle as it lies before being turned about its own centre, and makes the
// turned shape fit the card. An empty card means no limit, and an empty result means nothing is
// left to show.
QRectF CutToCard(const QRectF& rect, int angle, const QRectF& card)
{
    const QRectF r = rect.normalized();
    if (card.isEmpty())
        return r;
    const int a = ReduceCardAngle(angle);
    const QPointF c = r.center();
    if (a % 90 == 0) {
        // A quarter turn lies across: its bounds swap width and height.
        const bool across = a % 180 != 0;
        // Quarter turns are cut exactly. For 40 by 10 at (0, 0), turned by 90 on a 100 by 100
        // card, the bounds are (15, -15, 10, 40) and the cut is (15, 0, 10, 25). Its centre is
        // (20, 12.5), and swapping the sides back gives (7.5, 7.5, 25, 10).
        const QRectF bounds = across ? QRectF(c.x() - r.height() / 2, c.y() - r.width() / 2, r.height(), r.width()) : r;
        const QRectF cut = bounds.intersected(card);
        if (cut.isEmpty())
            return {};
        if (!across)
            return cut;
        const QPointF m = cut.center();
        return QRectF(m.x() - cut.height() / 2, m.y() - cut.width() / 2, cut.height(), cut.width());
    }
    if (!card.contains(c) || r.isEmpty())
        return {};
    const double rad = a * std::numbers::pi / 180.0;
    // At other angles a straight cut would not leave a rectangle, so it shrinks about its centre
    // by one factor until its bounds fit. A 20 by 20 square at 45 degrees is 28.28 across; with
    // its centre 10 from the left edge the factor is 20 / 28.28, about 0.71, and the side becomes
    // 14.14. The absolute values make the bounds hold in all four quadrants.
    const double cs = std::abs(std::cos(rad)), sn = std::abs(std::sin(rad));
    const double across = r.width() * cs + r.height() * sn;
    const double down = r.width() * sn + r.height() * cs;
    double s = 1;
    if (across > 0)
        s = std::min(s, 2 * std::min(c.x() - card.left(), card.right() - c.x()) / across);
    if (down > 0)
        s = std::min(s, 2 * std::min(c.y() - card.top(), card.bottom() - c.y()) / down);
    // A centre exactly on an edge of the card passes the contains test but leaves no room, so the
    // factor is 0.
    if (s <= 0)
        return {};
    return QRectF(c.x() - r.width() * s / 2, c.y() - r.height() * s / 2, r.width() * s, r.height() * s);
}

// ---------------------------------------------------------------------------
// Groups

TOV_CardGroupBase::TOV_CardGroupBase(TCardObjectType objtyp, TOV_CardObject* aParent, const TRectF& aRect)
    : TOV_CardObject(objtyp, aParent, aRect)
{
}

void TOV_CardGroupBase::DrawGPObject(QPainter& g, float x, float y, bool editView)
{
    g.save();
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.translate(x, y);
    g.translate(FRect.Width / 2, FRect.Height / 2);
    g.rotate(FRotationAngle);
    g.translate(-FRect.Width / 2, -FRect.Height / 2);
    // The painter already stands at the group's corner and is turned with it, so members get their
    // own relative position. Passing ETopLeft, as DrawCard does for its children, would add the
    // group's offset twice.
    for (TOV_CardObject* c : FChildren)
        c->DrawGPObject(g, c->ERect().X, c->ERect().Y, editView);
    // Handles belong to the editor's screen, never to a print.
    if (editView && FSelected)
        DrawSelectionFrame(g);
    g.restore();
}

TOV_CardObjectGroup::TOV_CardObjectGroup(TOV_CardObject* aParent, const TRectF& aRect)
    : TOV_CardGroupBase(ovCardObjGroup, aParent, aRect)
{
}

// Copies the objects into a new group and leaves the originals alone. Their positions are read as
// relative to aParent, so they should be its direct children. Objects at (10, 10), 20 by 10, and
// (40, 30), 10 by 10, give a group at (10, 10) of 40 by 30, with the second copy at (30, 20).
TOV_CardObjectGroup* TOV_CardObjectGroup::CreateFromList(const TOV_CardObjectList& objlist, TOV_CardObject* aParent)
{
    auto* group = new TOV_CardObjectGroup(aParent, TRectF{});
    if (aParent)
        aParent->AddChild(group);
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = 0, bottom = 0;
    for (const TOV_CardObject* o : objlist) {
        const TRectF b = o->GetRotatedBounds();
        left = std::min(left, double(b.X));
        top = std::min(top, double(b.Y));
        right = std::max(right, double(b.X) + b.Width);
        bottom = std::max(bottom, double(b.Y) + b.Height);
    }
    // Without objects the starting values would put infinity into the group's rectangle.
    if (objlist.isEmpty())
        left = top = 0;
    for (const TOV_CardObject* o : objlist) {
        TOV_CardObject* copy = o->CreateCopy(group);
        if (group->IndexOfChild(copy) < 0)
            group->AddChild(copy);
        // The unturned corner is shifted by the edge of the turned bounds, so a turned member can
        // have a negative position inside the group. MoveAbsolute accepts that where MoveRelative
        // would not.
        copy->MoveAbsolute(static_cast<float>(o->ERect().X - left), static_cast<float>(o->ERect().Y - top));
    }
    group->FRect = TRectF{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                          static_cast<float>(bottom - top)};
    return group;
}

TOV_CardObjectGroup* TOV_CardObjectGroup::CreateFromXML(TOV_CardObject* aParent, const TXmlAttribs& xmlattribs)
{
    // Made without a parent, like a text read (see there).
    auto* group = new TOV_CardObjectGroup(nullptr, TRectF{});
    // Listed before its attributes are read, so the parent already owns the group while the rest
    // is filled in.
    if (aParent)
        aParent->AddChild(group);
    group->FRect = TRectF{CardLengthToMillimetres(xmlattribs.Value(QStringLiteral("left"))),
                          CardLengthToMillimetres(xmlattribs.Value(QStringLiteral("top"))),
                          CardLengthToMillimetres(xmlattribs.Value(QStringLiteral("width"))),
                          CardLengthToMillimetres(xmlattribs.Value(QStringLiteral("height")))};
    group->FRotationAngle = static_cast<float>(
        ReduceCardAngle(StrToIntZero(xmlattribs.Value(QStringLiteral("angle")))));
    return group;
}

// Unlike the base version, this enters the copy in the parent's list itself, so a caller must not
// delete it separately when aParent is given.
TOV_CardObject* TOV_CardObjectGroup::CreateCopy(TOV_CardObject* aParent) const
{
    auto* copy = new TOV_CardObjectGroup(aParent, FRect);
    copy->FObjType = FObjType;
    copy->FRotationAngle = FRotationAngle;
    CopyChildrenTo(copy);
    if (aParent)
        aParent->AddChild(copy);
    return copy;
}

// Moves the members into the parent's list and dissolves one level only; a group among them stays
// a group. The emptied group remains listed for the caller to free. Without a parent there is
// nowhere to move them, and nothing changes.
bool TOV_CardObjectGroup::Ungroup()
{
    TOV_CardObject* parent = FParent;
    if (!parent)
        return false;
    const int index = parent->IndexOfChild(this);
    QTransform m;
    m.translate(FRect.X, FRect.Y);
    m.translate(FRect.Width / 2, FRect.Height / 2);
    m.rotate(FRotationAngle);
    m.translate(-FRect.Width / 2, -FRect.Height / 2);
    // The members follow the group in its parent's list, in their order;
    // the group goes when its owner frees it.
    std::vector<TOV_CardObject*> members;
    // Emptying the list first means that freeing the group later does not delete the members with
    // it.
    members.swap(FChildren);
    int i = 0;
    for (TOV_CardObject* member : members) {
        member->SetEParent(nullptr);
        const TRectF& r = member->ERect();
        // The centre is mapped, not the corner, because a member turns about its own centre. In a
        // 40 by 20 group at (10, 10) turned by 90, a 10 by 10 member at (0, 0) has its centre
        // moved from (5, 5) to (35, 5), so its corner becomes (30, 0) and its angle grows by 90.
        const QPointF centre = m.map(QPointF(r.X + r.Width / 2.0, r.Y + r.Height / 2.0));
        // Tenths of millimetres survive: the position keeps the hundredths a
        // cards file writes.
        member->MoveAbsolute(RoundToHundredths(centre.x() - r.Width / 2.0),
                             RoundToHundredths(centre.y() - r.Height / 2.0));
        member->RotateBy(FRotationAngle);
        member->ApplyEditTransform();
        // Members go directly above the group in their old order: X G Y with members a and b
        // becomes X G a b Y, so nothing else changes its place in the stack.
        parent->InsertChild(index + 1 + i, member);
        ++i;
    }
    return true;
}

void TOV_CardObjectGroup::WriteXMLAttributes(QIODevice& f) const
{
    TOV_CardObject::WriteXMLAttributes(f);
    // The angle is written in whole degrees and left out when it rounds to 0, so a turn of 0.3
    // degrees is not kept in the file.
    if (ReadAngle() != 0)
        WriteCardBytes(f, CardXmlAttr("angle", QString::number(ReadAngle())));
}

void TOV_CardObjectGroup::WriteCardTemplate(QIODevice& f, const QPointF& origin, const QRectF& card) const
{
    // Member positions are relative to the group, so its offset is added for each level of
    // nesting. The group's angle does not enter the origin.
    const QPointF inner = origin + QPointF(FRect.X, FRect.Y);
    for (const TOV_CardObject* c : FChildren)
        c->WriteCardTemplate(f, inner, card);
}
