/*
 * Lets the table and factory tests work with dance floors and table designs through small
 * recording objects. The two installers write into the global TableServices() record when
 * constructed and put null there when destroyed, so each has to live as long as the factory needs
 * it, and two of the same kind must not overlap. What the factory then builds through these hooks
 * keeps its segments, settings and call counters in public fields, which a test reads afterwards.
 */
#pragma once
// Stand-ins for the later room-object classes that tables and the factory
// reach through tableservices.h: a dance floor and the table designer's
// segment objects and object groups.

#include "rooms/objectgroup.h"
#include "rooms/tableservices.h"

#include <QStringList>

// A dance floor with the fields the factory and the segment reader use; a
// quarter turn lays the segments as the real floor does.
class FakeDancefloor : public TOV_Object, public IDancefloor {
public:
    explicit FakeDancefloor(const TXYWH& r) : TOV_Object(ovDancefloor, nullptr, r) {}
    ~FakeDancefloor() override { qDeleteAll(segments); }

    TOV_Object* DancefloorObject() override { return this; }
    TTableShape TableShape() const override { return shape; }
    void SetTableShape(TTableShape s) override { shape = s; }
    TSegmentImageList* SegmentImages() const override { return style; }
    void SetSegmentImages(TSegmentImageList* s) override { style = s; }
    const TTableParams& CreationParams() const override { return params; }
    void SetCreationParams(const TTableParams& p) override { params = p; }
    const TXYWH& LabelBox() const override { return FLabelRect; }
    void SetLabelBox(const TXYWH& r) override { FLabelRect = r; }
    TTableSegment* AddSegment(int x, int y, TTableSegmentType t, bool bWithSeat) override
    {
        // The size comes from the style's image, so the style has to be set before segments are
        // added; without a style, or with a null image, width and height stay 0. The floor keeps
        // ownership and the returned pointer is for further setup.
        auto* seg = new TTableSegment(x, y, t, bWithSeat);
        seg->FRect = {x, y, 0, 0};
        if (style && !style->Image(t).isNull()) {
            seg->FRect.width = style->Image(t).width();
            seg->FRect.height = style->Image(t).height();
        }
        segments.append(seg);
        return seg;
    }
    void AppendSegment(TTableSegment* s) override { segments.append(s); }
    void rotate() override
    {
        ++turns;
        // Corners turn about the old centre: an offset (dx, dy) becomes (-dy, dx). In a 180 by 120
        // floor the centre is 90,60, so the 60 by 60 tile at 0,0 goes to 90,-30. Turned corners
        // can come out in reverse order, hence the min and abs.
        const int cx = FRect.width / 2, cy = FRect.height / 2;
        for (TTableSegment* s : segments) {
            const int x1 = s->FRect.x - cx, y1 = s->FRect.y - cy;
            const int x2 = x1 + s->FRect.width, y2 = y1 + s->FRect.height;
            const int ax = cx - y1, ay = cy + x1, bx = cx - y2, by = cy + x2;
            s->FRect = {std::min(ax, bx), std::min(ay, by), std::abs(ax - bx), std::abs(ay - by)};
        }
        std::swap(FRect.width, FRect.height);
    }
    void mirror(bool, bool) override { ++mirrors; }
    void TakeOverLayout(IDancefloor& rebuilt) override
    {
        // The cast is unchecked, so the rebuilt floor must be a FakeDancefloor too.
        auto& other = static_cast<FakeDancefloor&>(rebuilt);
        qDeleteAll(segments);
        segments = other.segments;
        // The segments now belong to this floor; emptying the other list keeps its destructor from
        // deleting them. Position, shape and style of this floor stay as they were.
        other.segments.clear();
        params = other.params;
        FRect.width = other.FRect.width;
        FRect.height = other.FRect.height;
        FLabelRect = other.FLabelRect;
        ReleaseImageCache();
        ++takeOvers;
    }
    void AdjustSize() override
    {
        // Grows the box to the furthest right and bottom edges and never shrinks it.
        for (TTableSegment* s : segments) {
            FRect.width = std::max(FRect.width, s->FRect.x + s->FRect.width);
            FRect.height = std::max(FRect.height, s->FRect.y + s->FRect.height);
        }
    }

    // Owned: deleted with the floor or when another layout is taken over.
    QList<TTableSegment*> segments;
    TSegmentImageList* style = nullptr;
    TTableShape shape = tsUnknown;
    TTableParams params;
    int turns = 0;
    int mirrors = 0;
    int takeOvers = 0;
};

// Installs a maker of FakeDancefloor for its lifetime.
struct FakeDancefloorMaker {
    FakeDancefloorMaker()
    {
        TableServices().dancefloorMaker = [](const TXYWH& r) -> IDancefloor* { return new FakeDancefloor(r); };
    }
    ~FakeDancefloorMaker() { TableServices().dancefloorMaker = nullptr; }
};

// A table-designer segment object: the table segment it stands for is a
// template whose rectangle the object's place replaces.
class FakeSegmentObject : public TOV_Object {
public:
    // The base class is built from the segment's rectangle, so seg must not be null.
    FakeSegmentObject(TOV_Object* parent, TTableSegment* seg) : TOV_Object(ovSegment, parent, seg->FRect), segment(seg)
    {
    }
    ~FakeSegmentObject() override { delete segment; }
    TTableSegment* segment; // owned
};

class FakeTEObjectGroup : public TOV_ObjectGroup {
public:
    FakeTEObjectGroup(TOV_Object* parent, const TXYWH& r) : TOV_ObjectGroup(parent, r) {}
    // Counts the calls and leaves the order of the children alone.
    void SortObjects() override { ++sorted; }
    int sorted = 0;
};

// Installs itself as the table-design service for its lifetime.
class FakeDesignObjects : public ITableDesignObjects {
public:
    FakeDesignObjects() { TableServices().tableDesign = this; }
    ~FakeDesignObjects() override { TableServices().tableDesign = nullptr; }

    TOV_ObjectGroup* CreateTEObjectGroup(TOV_Object* aParent, const TXYWH& ARect) override
    {
        return new FakeTEObjectGroup(aParent, ARect);
    }
    TOV_Object* CreateSegment(TOV_Object* aParent, const TTableSegment& segment, TSegmentImageList* style) override
    {
        TTableSegment* copy = TTableSegment::CreateCopy(segment);
        // A style the segment brought along wins over the one passed in.
        if (!copy->FSegmentImages)
            copy->FSegmentImages = style;
        return new FakeSegmentObject(aParent, copy);
    }
    TOV_Object* CreateLabel(TOV_Object* aParent, const TXYWH& ARect) override
    {
        labels << ARect;
        return new FakeSegmentObject(aParent, TTableSegment::CreateText(ARect, 0));
    }
    TTableSegment* CreateTableSegment(TOV_Object* obj) override
    {
        // Gives null for objects of other classes and for polygons; otherwise the caller gets a
        // new copy and the object keeps its template.
        auto* so = dynamic_cast<FakeSegmentObject*>(obj);
        if (!so || so->segment->FDrawType == sdtFillPoly)
            return nullptr;
        TTableSegment* seg = TTableSegment::CreateCopy(*so->segment);
        const TPoint tl = so->ETopLeft();
        seg->FRect = {tl.x, tl.y, so->EWidth(), so->EHeight()};
        seg->FRotationAngle = so->RotationAngle();
        seg->FLabelPos = so->segment->FLabelPos;
        return seg;
    }
    bool IsSegmentObject(TOV_Object* obj) override { return dynamic_cast<FakeSegmentObject*>(obj) != nullptr; }

    // The rectangles labels were asked for, in call order.
    QList<TXYWH> labels;
};
