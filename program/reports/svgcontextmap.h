#pragma once
// What lies under a point of a drawn report page: while a page is drawn the
// SVG pictures on it leave one region per path and one group per SVG group,
// each with its meta information (id, title, description, cursor, pointer
// events, event scripts). Afterwards a caller asks for the region, cursor,
// title or combined meta information at a point (page points).

#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

enum TSVGCursors : std::uint8_t {
    svgcrInherited,
    svgcrAuto,
    svgcrCrosshair,
    svgcrDefault,
    svgcrPointer,
    svgcrMove,
    svgcrEresize,
    svgcrNEresize,
    svgcrNWresize,
    svgcrNresize,
    svgcrSEresize,
    svgcrSWresize,
    svgcrSresize,
    svgcrWresize,
    svgcrText,
    svgcrWait,
    svgcrHelp,
};

enum TSVGPointerEvents : std::uint8_t {
    peInherited,
    peVisiblePainted,
    peVisibleFill,
    peVisibleStroke,
    peVisible,
    pePainted,
    peFill,
    peStroke,
    peAll,
    peNone,
};

struct TSVGMetaInfo {
    QString FId, FTitle, FDesc;
    std::uint8_t FCursor = svgcrInherited;
    std::uint8_t FPointerEvents = peInherited;
    QString FOnClick, FOnMouseDown, FOnMouseUp, FOnMouseOver, FOnMouseOut;

    void Clear() { *this = TSVGMetaInfo(); }
    // The event scripts of an SVG group's events text: lines
    // onclick="..", onmousedown="..", ... (quotes removed, backslash
    // sequences decoded, "\s" a double quote); other lines are ignored.
    void ParseEvents(const QString& events);
};

class TSVGContextRegionGroup;

class TSVGContextRegion {
public:
    TSVGContextRegion(TSVGContextRegionGroup* parent, const TSVGMetaInfo& meta) : FParent(parent), FMetaInfo(meta) {}
    virtual ~TSVGContextRegion() = default;
    // This region when it contains pt, else nullptr.
    virtual TSVGContextRegion* HitTest(const QPointF& pt);

    TSVGContextRegionGroup* FParent;
    bool FHasRegion = false;
    QPainterPath FRegion;
    TSVGMetaInfo FMetaInfo;
};

class TSVGContextRegionGroup : public TSVGContextRegion {
public:
    using TSVGContextRegion::TSVGContextRegion;
    TSVGContextRegionGroup* PushGroup(const TSVGMetaInfo& meta);
    void PushPath(const QPainterPath& path, const TSVGMetaInfo& meta);
    void ApplyMetaInfo(const TSVGMetaInfo& meta);
    // The child drawn last and innermost that contains pt; else this group
    // when its region does.
    TSVGContextRegion* HitTest(const QPointF& pt) override;
    void Clear() { FRegionList.clear(); }
    void UniteRegion(const QPainterPath& path);

    std::vector<std::unique_ptr<TSVGContextRegion>> FRegionList;
};

class TSVGContextMap {
public:
    TSVGContextMap();
    void Clear();
    void PushGroup(const TSVGMetaInfo& meta);
    void PopGroup();
    void PushPath(const QPainterPath& path, const TSVGMetaInfo& meta);
    void ApplyMetaInfo(const TSVGMetaInfo& meta);

    TSVGContextRegion* HitTest(const QPointF& pt);
    // The screen cursor value at pt (0 default, -2 arrow, -3 cross, -4
    // I-beam, -6..-9 sizes, -11 hourglass, -12 drag, -20 help, -21 hand).
    int GetCursorAtPoint(const QPointF& pt);
    QString GetTitleAtPoint(const QPointF& pt);
    TSVGMetaInfo GetMetaInfoAtPoint(const QPointF& pt);
    TSVGContextRegionGroup* CurrentGroup() const { return FCurrentGroup; }

private:
    TSVGContextRegionGroup FRootGroup{nullptr, TSVGMetaInfo()};
    TSVGContextRegionGroup* FCurrentGroup = &FRootGroup;
};
