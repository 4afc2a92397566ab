/*
 * Records what was drawn where on a page as a tree of regions and answers questions about a point.
 * While drawing, PushGroup and PopGroup have to come in pairs around the paths, because
 * FCurrentGroup decides where a path lands. A group hands its area to its parent when it is
 * popped, so a hit on the outer groups is complete only after that. Lookups find the innermost
 * region and climb FParent for whatever that region leaves open.
 */
#include "reports/svgcontextmap.h"

#include <QStringList>

namespace {

// Backslash sequences of scripts: \\ \n \r \t and \s for a double quote.
QString UnescapeScript(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end is kept. An unknown sequence loses its backslash, which is
        // also how a doubled one becomes single.
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text.at(++i);
        switch (n.unicode()) {
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 's': out += u'"'; break;
        default: out += n; break;
        }
    }
    return out;
}

} // namespace

void TSVGMetaInfo::ParseEvents(const QString& events)
{
    const struct {
        const char* prefix;
        QString TSVGMetaInfo::*field;
    } scripts[] = {{"onclick=", &TSVGMetaInfo::FOnClick},
                   {"onmousedown=", &TSVGMetaInfo::FOnMouseDown},
                   {"onmouseup=", &TSVGMetaInfo::FOnMouseUp},
                   {"onmouseover=", &TSVGMetaInfo::FOnMouseOver},
                   {"onmouseout=", &TSVGMetaInfo::FOnMouseOut}};
    const QStringList lines = QString(events).remove(u'\r').split(u'\n');
    for (const QString& line : lines) {
        for (const auto& s : scripts) {
            const QString prefix = QString::fromLatin1(s.prefix);
            if (!line.startsWith(prefix))
                continue;
            // Without the opening and the closing quote.
            const qsizetype start = prefix.size() + 1;
            // For the 14 characters of onclick="go()" start is 9 and length 14 - 9 - 1 = 4,
            // leaving go(). Without text between the quotes the field is cleared.
            const qsizetype length = line.size() - start - 1;
            this->*s.field = length > 0 ? UnescapeScript(line.mid(start, length)) : QString();
            break;
        }
    }
}

TSVGContextRegion* TSVGContextRegion::HitTest(const QPointF& pt)
{
    return FHasRegion && FRegion.contains(pt) ? this : nullptr;
}

// The group is owned by its parent's list; the returned pointer stays valid as that list grows and
// until Clear destroys it.
TSVGContextRegionGroup* TSVGContextRegionGroup::PushGroup(const TSVGMetaInfo& meta)
{
    auto group = std::make_unique<TSVGContextRegionGroup>(this, meta);
    TSVGContextRegionGroup* result = group.get();
    FRegionList.push_back(std::move(group));
    return result;
}

void TSVGContextRegionGroup::UniteRegion(const QPainterPath& path)
{
    if (!FHasRegion) {
        FRegion = QPainterPath();
        // With Qt's default odd-even rule, a spot covered by two overlapping paths would count as
        // outside the group.
        FRegion.setFillRule(Qt::WindingFill);
        FHasRegion = true;
    }
    FRegion.addPath(path);
}

void TSVGContextRegionGroup::PushPath(const QPainterPath& path, const TSVGMetaInfo& meta)
{
    auto region = std::make_unique<TSVGContextRegion>(this, meta);
    region->FRegion = path;
    region->FHasRegion = true;
    FRegionList.push_back(std::move(region));
    UniteRegion(path);
}

// Meta information goes to what was added last, at whatever depth. A group still empty takes just
// title, id and description and keeps its cursor, pointer events and scripts; a path has
// everything replaced.
void TSVGContextRegionGroup::ApplyMetaInfo(const TSVGMetaInfo& meta)
{
    if (FRegionList.empty()) {
        FMetaInfo.FTitle = meta.FTitle;
        FMetaInfo.FId = meta.FId;
        FMetaInfo.FDesc = meta.FDesc;
        return;
    }
    TSVGContextRegion* last = FRegionList.back().get();
    if (auto* group = dynamic_cast<TSVGContextRegionGroup*>(last))
        group->ApplyMetaInfo(meta);
    else
        last->FMetaInfo = meta;
}

TSVGContextRegion* TSVGContextRegionGroup::HitTest(const QPointF& pt)
{
    // Later regions are painted over earlier ones, so the search runs backwards.
    for (auto it = FRegionList.rbegin(); it != FRegionList.rend(); ++it)
        if (TSVGContextRegion* hit = (*it)->HitTest(pt))
            return hit;
    return TSVGContextRegion::HitTest(pt);
}

TSVGContextMap::TSVGContextMap() = default;

void TSVGContextMap::Clear()
{
    // The root is a member and survives, so its area is reset by hand; FCurrentGroup may point to
    // a group just destroyed and has to return to the root.
    FRootGroup.Clear();
    FRootGroup.FHasRegion = false;
    FRootGroup.FRegion = QPainterPath();
    FCurrentGroup = &FRootGroup;
}

void TSVGContextMap::PushGroup(const TSVGMetaInfo& meta) { FCurrentGroup = FCurrentGroup->PushGroup(meta); }

void TSVGContextMap::PopGroup()
{
    TSVGContextRegionGroup* parent = FCurrentGroup->FParent;
    // The root has no parent: a surplus PopGroup changes nothing.
    if (!parent)
        return;
    if (FCurrentGroup->FHasRegion)
        parent->UniteRegion(FCurrentGroup->FRegion);
    else if (!parent->FHasRegion)
        parent->UniteRegion(QPainterPath());
    FCurrentGroup = parent;
}

void TSVGContextMap::PushPath(const QPainterPath& path, const TSVGMetaInfo& meta)
{
    if (FCurrentGroup)
        FCurrentGroup->PushPath(path, meta);
}

void TSVGContextMap::ApplyMetaInfo(const TSVGMetaInfo& meta) { FCurrentGroup->ApplyMetaInfo(meta); }

TSVGContextRegion* TSVGContextMap::HitTest(const QPointF& pt) { return FRootGroup.HitTest(pt); }

int TSVGContextMap::GetCursorAtPoint(const QPointF& pt)
{
    TSVGContextRegion* region = HitTest(pt);
    if (!region)
        return 0;
    while (region->FMetaInfo.FCursor == svgcrInherited && region->FParent)
        region = region->FParent;
    // Opposite resize directions share one cursor value. Auto, and inherited up to the root, end
    // in 0.
    switch (region->FMetaInfo.FCursor) {
    case svgcrCrosshair: return -3;
    case svgcrDefault: return -2;
    case svgcrPointer: return -21;
    case svgcrMove: return -12;
    case svgcrEresize:
    case svgcrWresize: return -9;
    case svgcrNEresize:
    case svgcrSWresize: return -6;
    case svgcrNWresize:
    case svgcrSEresize: return -8;
    case svgcrNresize:
    case svgcrSresize: return -7;
    case svgcrText: return -4;
    case svgcrWait: return -11;
    case svgcrHelp: return -20;
    default: return 0;
    }
}

QString TSVGContextMap::GetTitleAtPoint(const QPointF& pt)
{
    for (TSVGContextRegion* r = HitTest(pt); r; r = r->FParent)
        if (!r->FMetaInfo.FTitle.isEmpty())
            return r->FMetaInfo.FTitle;
    return {};
}

TSVGMetaInfo TSVGContextMap::GetMetaInfoAtPoint(const QPointF& pt)
{
    TSVGMetaInfo result;
    // Each field is filled on its own from the innermost region that sets it: a path with an id in
    // a group with a title yields both. The loop stops before the root, whereas GetTitleAtPoint
    // includes it.
    for (TSVGContextRegion* r = HitTest(pt); r && r->FParent; r = r->FParent) {
        const TSVGMetaInfo& m = r->FMetaInfo;
        for (auto field : {&TSVGMetaInfo::FId, &TSVGMetaInfo::FTitle, &TSVGMetaInfo::FDesc, &TSVGMetaInfo::FOnClick,
                           &TSVGMetaInfo::FOnMouseDown, &TSVGMetaInfo::FOnMouseUp, &TSVGMetaInfo::FOnMouseOver,
                           &TSVGMetaInfo::FOnMouseOut})
            if ((result.*field).isEmpty())
                result.*field = m.*field;
        if (result.FCursor == svgcrInherited)
            result.FCursor = m.FCursor;
        if (result.FPointerEvents == peInherited)
            result.FPointerEvents = m.FPointerEvents;
    }
    return result;
}
