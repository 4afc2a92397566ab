/*
 * Replays report page drawing calls onto a QPainter, turning thousandths of a point into points.
 * Colours, font, transform, pending metadata and the text context are driver state: setter calls
 * store them and later drawing calls read them, so the order of records matters. Room objects go
 * through one path for pages and bitmaps alike: the id is resolved, a table is turned upright for
 * the time being, the drawing is measured, then scaled into its target. Text drawing can also
 * record regions for hit testing, and path drawing can feed a context map.
 */
#include "reports/pgxpainter.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "foundation/pathutils.h"
#include "rooms/guestoverlay.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/roomobject.h"
#include "rooms/segment.h"
#include "rooms/userobjects.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>

#include <limits>
#include <utility>

namespace {

constexpr double kUnit = 1000.0; // PGX units per point
// Text is drawn with a font 100 times the size at a hundredth of the scale,
// so fractional point sizes keep their exact size on every device.
constexpr double kTextScale = 100.0;

// Converts one PGX value to points: 595276 becomes 595.276.
inline double P(int v) { return v / kUnit; }

QPolygonF Polygon(const std::vector<QPoint>& points)
{
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(points.size()));
    for (const QPoint& p : points)
        poly << QPointF(P(p.x()), P(p.y()));
    return poly;
}

// The room or table an object id names in the event.
TOV_Object* ObjectOfId(TEventDataset* event, const QString& id)
{
    // Without an event no id can be resolved, and callers treat nullptr as nothing to draw.
    if (!event)
        return nullptr;
    // Both numbers count from zero: "ROOM_1:TABLE_0" is the first table collected in the second
    // room. The anchors reject ids with extra text, and digits alone rule out a minus sign.
    static const QRegularExpression re(QStringLiteral("^ROOM_(\\d+)(?::TABLE_(\\d+))?$"));
    const auto m = re.match(id);
    if (!m.hasMatch())
        return nullptr;
    const int room = m.captured(1).toInt();
    if (room < 0 || room >= event->RoomList()->Count())
        return nullptr;
    TOV_Object* obj = event->RoomList()->RoomGroupAt(room);
    if (!obj || m.captured(2).isEmpty())
        return obj;
    // The table number is a position in the order CollectReportTables yields, not a number stored
    // in the table, so whoever writes such ids has to count tables in that same order.
    std::vector<TOV_Object*> tables;
    CollectReportTables(obj, tables);
    const int t = m.captured(2).toInt();
    return t >= 0 && t < static_cast<int>(tables.size()) ? tables[static_cast<size_t>(t)] : nullptr;
}

// The object an id names, with the view options it carries ("seatno_large"
// when it carries none); nullptr when it names none.
TOV_Object* ObjectOfDrawingId(TEventDataset* event, const QString& objectid, TViewOptions& vo)
{
    // "ROOM_0:TABLE_3|seatno_large" splits at the first bar into the object id and the style. vo
    // is filled in even when the id names no object.
    const qsizetype bar = objectid.indexOf(u'|');
    const QString style = bar < 0 ? QString() : objectid.mid(bar + 1);
    vo = style.isEmpty() ? TViewOptions::FromBits(4096) : ParseViewOptions(style);
    return ObjectOfId(event, bar < 0 ? objectid : objectid.left(bar));
}

} // namespace

// Appends the tables below parent depth first, in child order, going down into groups but not into
// tables. Table numbers in object ids index this order, so changing the walk changes which table
// an id means. The list is not cleared first, and parent must not be null.
void CollectReportTables(TOV_Object* parent, std::vector<TOV_Object*>& tables)
{
    for (int i = 0; i < parent->ChildCount(); ++i) {
        TOV_Object* child = parent->ChildAt(i);
        if (child->IsTable())
            tables.push_back(child);
        else if (dynamic_cast<TOV_GroupBase*>(child))
            CollectReportTables(child, tables);
    }
}

// Turns a table so that its box is at least as wide as it is high, for as long as this guard
// lives. It changes the object itself, so measuring and drawing must both happen before the guard
// is destroyed. Null and objects that are not tables are left alone.
TUprightTable::TUprightTable(TOV_Object* obj)
{
    if (!obj || !obj->IsTable())
        return;
    FTable = obj;
    FAngle = obj->RotationAngle();
    // The whole angle: a table's quarter turns are part of it (its
    // RotAngle() is only the tilt beyond them).
    int angle = RoundToInt(FAngle);
    // A table at a slant is first set straight, so that the box measured below is that of an
    // unrotated table.
    if (angle % 90 != 0) {
        angle = 0;
        obj->SetAngle(0);
    }
    TXYWH r;
    // If the box is higher than wide, the table goes back a quarter turn. The angle is a multiple
    // of 90 here: 90 becomes 0, and 0 becomes -90. A table at 30 degrees was set to 0 above and
    // ends at 0 or -90.
    obj->GetRotatedBounds(r);
    if (r.height > r.width)
        obj->SetAngle(static_cast<int>(std::floor((angle - 90) / 90.0)) * 90);
}

TUprightTable::~TUprightTable()
{
    if (!FTable)
        return;
    // Through SetAngle, so that a table's quarter turns come back with its
    // angle; then the angle exactly as it was.
    FTable->SetAngle(RoundToInt(FAngle));
    FTable->SetRotationAngle(FAngle);
}

// Works out the size of the whole drawing and where the object's origin lies in it. The drawing is
// the rotated box, widened where guest names stick out; guest links are noted for drawing but do
// not widen it. On false there is nothing to draw and d must not reach DrawMeasured, which divides
// by its width and height.
bool MeasureRoomDrawing(TOV_Object* obj, const TViewOptions& vo, TRoomDrawing& d)
{
    d = TRoomDrawing{};
    d.obj = obj;
    d.vo = vo;
    if (!obj)
        return false;
    TXYWH bounds;
    d.obj->GetRotatedBounds(bounds);
    if (bounds.width <= 0 || bounds.height <= 0)
        return false;
    // The object's own corner and the corner of its rotated box can differ; ox and oy hold the
    // distance between them.
    d.ox = d.obj->ELeft() - bounds.x;
    d.oy = d.obj->ETop() - bounds.y;
    double minX = 0, minY = 0, maxX = bounds.width, maxY = bounds.height;
    d.names = d.vo.contains(voGuestLabelsFull) || d.vo.contains(voGuestLabelsFirst) || d.vo.contains(voGuestLabelsLast);
    d.links = d.vo.contains(voNegGuestLinks) || d.vo.contains(voPosGuestLinks);
    if (d.names && (d.obj->IsTable() || dynamic_cast<TOV_Group*>(d.obj))) {
        // Measuring the names needs a painter, and a painter needs a device; one pixel is enough,
        // as the image is thrown away.
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter sg(&scratch);
        TXYWH nr;
        GuestNamesBounds(d.obj, sg, 0, nr, d.vo, 0);
        // The name box is relative to the object's origin, hence the added offset. With a box 100
        // wide, ox 0 and names from -10 with width 130, minX becomes -10 and maxX 120.
        if (nr.width > 0 && nr.height > 0) {
            minX = std::min(minX, d.ox + nr.x);
            minY = std::min(minY, d.oy + nr.y);
            maxX = std::max(maxX, d.ox + nr.x + nr.width);
            maxY = std::max(maxY, d.oy + nr.y + nr.height);
        }
    }
    // Moves the origin so that the leftmost and topmost parts land at zero. In the example above
    // ox becomes 10 and the width 130.
    d.ox -= minX;
    d.oy -= minY;
    d.width = maxX - minX;
    d.height = maxY - minY;
    return true;
}

namespace {

// Draws a measured object into rect. It relies on MeasureRoomDrawing having returned true for d,
// and for tables on the TUprightTable guard still being alive.
void DrawMeasured(QPainter& g, const QRectF& rect, const TRoomDrawing& d)
{
    // Guest states show the guests' current scores.
    if (TOV_Group* room = d.obj->GetParentGroup(); room && d.vo.contains(voGuestStates))
        UpdateEventScores(room->OwnerEvent());
    // The smaller ratio keeps the proportions and fits both sides. A 400 by 100 drawing in a 200
    // by 100 rectangle gets 0.5 and fills the upper 200 by 50, since it starts at the top left
    // corner and is not centred.
    const double scale = std::min(rect.width() / d.width, rect.height() / d.height);
    g.save();
    // Intersecting keeps a clip the page has already set in force.
    g.setClipRect(rect, Qt::IntersectClip);
    g.translate(rect.x(), rect.y());
    g.scale(scale, scale);
    g.setRenderHint(QPainter::Antialiasing);
    const int x = static_cast<int>(std::lround(d.ox)), y = static_cast<int>(std::lround(d.oy));
    d.obj->DrawGPObject(g, x, y, d.vo, vmGuestMode, dsReportRender, nullptr);
    // Names and links come after the object so that they lie on top of it.
    if (d.names || d.links)
        DrawGuestOverlay(d.obj, g, x, y, d.vo);
    g.restore();
}

void DrawRoomObject(TEventDataset* event, QPainter& g, const QRectF& rect, const QString& objectid)
{
    TViewOptions vo;
    TOV_Object* obj = ObjectOfDrawingId(event, objectid, vo);
    // Declared before the measuring and kept until the function returns, so that size and drawing
    // come from the same angle. It accepts the null object of an unknown id, for which nothing is
    // drawn.
    const TUprightTable upright(obj);
    TRoomDrawing d;
    if (MeasureRoomDrawing(obj, vo, d))
        DrawMeasured(g, rect, d);
}

QString DefaultImageLookup(const QString& partition, const QString& name)
{
    // Report images come from the program's pictures and the user's; names
    // from documents are confined to those folders.
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name.startsWith(u'/'))
        return {};
    // The partition's folder of the program's pictures (a plain folder name
    // such as "system") comes before the pictures folder itself.
    QStringList candidates{UserImagePath(name)};
    // The order of candidates is the order of preference: the user's picture, then the partition's
    // folder, then the general one.
    if (IsPlainImageName(partition))
        candidates << DataFolderPath(name, partition);
    candidates << DataFolderPath(name, QString());
    for (const QString& candidate : candidates) {
        const QFileInfo fi(candidate);
        // A file of 64 MiB or more is passed over like a missing one, and the next candidate is
        // tried.
        if (fi.isFile() && fi.size() < 64 * 1024 * 1024)
            return candidate;
    }
    return {};
}

// Holds the loaded images for all drivers in the process, and nothing here removes an entry.
// Failed loads are kept apart in fMissingImages.
QHash<QString, QImage>& ImageCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

} // namespace

// Returns a reference so that callers can replace the lookup. Images already in the cache are
// served without asking the hook, and an empty hook makes every other image count as missing.
TPgxPainterDriver::TImageLookup& TPgxPainterDriver::ImageLookupHook()
{
    static TImageLookup hook = DefaultImageLookup;
    return hook;
}

// Gives text drawn before the first setfont a 10 point font: 1000 pixels, shrunk a hundredfold by
// startText.
TPgxPainterDriver::TPgxPainterDriver(QPainter& painter) : g(painter)
{
    fcurrentfont.setFamily(QStringLiteral("Liberation Sans"));
    fcurrentfont.setPixelSize(static_cast<int>(10 * kTextScale));
}

TPgxPainterDriver::~TPgxPainterDriver() = default;

// The saved state is what endpage restores, so clips and pens set by the page do not outlast it.
// The two calls must come in pairs.
void TPgxPainterDriver::startpage()
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
}

void TPgxPainterDriver::endpage() { g.restore(); }

void TPgxPainterDriver::setfont(const QString& fontname, bool italic, int weight, double fontsize, const QString&)
{
    QFont f(fontname);
    // A size of 9.5 points becomes 950 pixels. The lower bound is there because Qt refuses pixel
    // sizes of zero or less.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(fontsize * kTextScale))));
    f.setItalic(italic);
    f.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    // Without kerning and hinting, letter widths depend neither on the neighbouring letter nor on
    // the pixel grid, so they scale evenly.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    fcurrentfont = f;
}

// Returns the index of the character under pos, or a negative code: -1 above the text or when it
// is empty, -2 below, -3 to the left, -4 to the right. The vertical tests come first, so a point
// both above and to the left gives -1.
int TPgxTextRegion::TextHitTest(const QPointF& pos) const
{
    if (pos.y() < FRect.top())
        return -1;
    if (pos.y() > FRect.bottom())
        return -2;
    if (pos.x() < FRect.left())
        return -3;
    if (pos.x() > FRect.right())
        return -4;
    if (FText.isEmpty())
        return -1;
    // The widths run from the start of the text to the end of each character. With widths 5, 11
    // and 18 and a left edge at 100, a point at 107 lies past 105 but not past 111 and gives index
    // 1.
    for (size_t i = 0; i < FCharWidths.size(); ++i)
        if (FCharWidths[i] + FRect.x() >= pos.x())
            return static_cast<int>(i);
    return static_cast<int>(FText.size()) - 1;
}

void TPgxPainterDriver::Text(int x, int y, int angle, const QString& txt)
{
    startText(x, y, angle, txt);
    g.drawText(QPointF(0, 0), txt);
    g.restore();
}

// Leaves the painter saved, moved to the text's baseline start and scaled for the enlarged font,
// so the caller draws at the origin and must call restore afterwards.
void TPgxPainterDriver::startText(int x, int y, int angle, const QString& txt)
{
    recordTextRegion(x, y, angle, txt);
    g.save();
    g.translate(P(x), P(y));
    // Qt turns clockwise for positive degrees on a downward y axis; the minus sign makes positive
    // angles turn counter-clockwise.
    if (angle)
        g.rotate(-angle);
    g.scale(1 / kTextScale, 1 / kTextScale);
    g.setFont(fcurrentfont);
    // While fusevarcolor is set, dark blue takes the place of the text colour.
    g.setPen(fusevarcolor ? QColor(0, 0, 128) : textcolor);
}

void TPgxPainterDriver::recordTextRegion(int x, int y, int angle, const QString& txt)
{
    if (fTextRegions) {
        const QFontMetricsF fm(fcurrentfont);
        TPgxTextRegion r;
        r.FPos = QPointF(P(x), P(y));
        r.FText = txt;
        r.FRotAngle = angle;
        r.FCharWidths.reserve(static_cast<size_t>(txt.size()));
        // Each prefix is measured as a whole instead of adding up single letters, because a
        // letter's width can depend on those before it. The results are the running widths
        // TextHitTest searches.
        for (qsizetype i = 1; i <= txt.size(); ++i)
            r.FCharWidths.push_back(fm.horizontalAdvance(txt.left(i)) / kTextScale);
        const double width = r.FCharWidths.empty() ? 0 : r.FCharWidths.back();
        // y is the baseline, so the box starts one ascent above it. Metrics come from the enlarged
        // font and are divided back to points.
        r.FRect = QRectF(P(x), P(y) - fm.ascent() / kTextScale, width, (fm.ascent() + fm.descent()) / kTextScale);
        if (fHasTransform)
            r.FRect = fcurrenttransform.mapRect(r.FRect);
        fTextRegions->push_back(std::move(r));
    }
}

void TPgxPainterDriver::drawtext(int x, int y, const QString& txt) { Text(x, y, 0, txt); }
void TPgxPainterDriver::drawrtext(int x, int y, int angle, const QString& txt) { Text(x, y, angle, txt); }

void TPgxPainterDriver::ComplexText(int x, int y, int flags, int angle, const QString& txt)
{
    // Taking the context out here makes it apply to one run; the next run starts without it even
    // when this one is drawn as plain text.
    const QString prefix = std::exchange(fComplexTextPrefix, QString());
    const QString suffix = std::exchange(fComplexTextSuffix, QString());
    const bool rightToLeft = flags & 1;
    // Bit 0 of flags marks right-to-left text. Without that bit, without context or without text
    // there is nothing to join, and plain drawing will do.
    if (!rightToLeft || (prefix.isEmpty() && suffix.isEmpty()) || txt.isEmpty()) {
        Text(x, y, angle, txt);
        return;
    }
    // The letters at the run's ends join with their neighbours in the text
    // around it: the whole context is shaped, the run's glyphs drawn.
    QTextLayout layout(prefix + txt + suffix, fcurrentfont);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        Text(x, y, angle, txt);
        return;
    }
    // The single line must take in prefix, text and suffix, or the glyphs asked for below might
    // not be on it.
    line.setNumColumns(static_cast<int>(layout.text().size()));
    layout.endLayout();
    // Picks the run out of the shaped line: with a prefix of 3 characters and a text of 4, it asks
    // for 4 characters starting at position 3.
    const QList<QGlyphRun> runs = line.glyphRuns(static_cast<int>(prefix.size()), static_cast<int>(txt.size()));
    // The run stands somewhere inside the longer line. Its leftmost glyph position is subtracted
    // when drawing, so that the run begins at x as plain text would.
    double left = std::numeric_limits<double>::max();
    for (const QGlyphRun& run : runs)
        for (const QPointF& p : run.positions())
            left = std::min(left, p.x());
    if (runs.isEmpty() || left == std::numeric_limits<double>::max()) {
        Text(x, y, angle, txt);
        return;
    }
    startText(x, y, angle, txt);
    // Glyph positions stand on the line's baseline, one ascent down.
    for (const QGlyphRun& run : runs)
        g.drawGlyphRun(QPointF(-left, -line.ascent()), run);
    g.restore();
}

void TPgxPainterDriver::drawcomplextext(int x, int y, int flags, const QString& txt)
{
    ComplexText(x, y, flags, 0, txt);
}
void TPgxPainterDriver::drawrcomplextext(int x, int y, int flags, int angle, const QString& txt)
{
    ComplexText(x, y, flags, angle, txt);
}

// The outline is centred on the edge, so half of lw lies outside the rectangle. Qt draws a pen of
// width 0 as a line one pixel wide.
void TPgxPainterDriver::drawrect(int x, int y, int w, int h, int lw)
{
    g.setPen(QPen(strokecolor, P(lw)));
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(P(x), P(y), P(w), P(h)));
}

void TPgxPainterDriver::fillrect(int x, int y, int w, int h) { g.fillRect(QRectF(P(x), P(y), P(w), P(h)), fillcolor); }

// Clips replace one another here instead of nesting; clippoly and makeclippath follow the same
// rule.
void TPgxPainterDriver::cliprect(int x, int y, int w, int h)
{
    if (x == 0 && y == 0 && w == 0 && h == 0) {
        g.setClipping(false); // the library's "no clip"
        return;
    }
    // Any other empty rectangle hides everything that follows.
    g.setClipRect(QRectF(P(x), P(y), P(w), P(h)), Qt::ReplaceClip);
}

// drawPolygon joins the last point to the first, so the outline is closed without repeating a
// point.
void TPgxPainterDriver::drawpoly(const std::vector<QPoint>& points, int lw)
{
    g.setPen(QPen(strokecolor, P(lw)));
    g.setBrush(Qt::NoBrush);
    g.drawPolygon(Polygon(points));
}

// With odd-even filling, an area the outline encloses twice stays empty. clippoly uses the same
// rule, so both cover the same area for the same points.
void TPgxPainterDriver::fillpoly(const std::vector<QPoint>& points)
{
    g.setPen(Qt::NoPen);
    g.setBrush(fillcolor);
    g.drawPolygon(Polygon(points), Qt::OddEvenFill);
}

void TPgxPainterDriver::clippoly(const std::vector<QPoint>& points)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(Polygon(points));
    path.closeSubpath();
    g.setClipPath(path, Qt::ReplaceClip);
}

void TPgxPainterDriver::drawline(int x1, int y1, int x2, int y2, int lw)
{
    QPen pen(strokecolor, P(lw));
    pen.setCapStyle(Qt::SquareCap);
    g.setPen(pen);
    g.drawLine(QPointF(P(x1), P(y1)), QPointF(P(x2), P(y2)));
}

void TPgxPainterDriver::drawexternalobject(int x, int y, int w, int h, const QString& objectid)
{
    DrawRoomObject(fEvent, g, QRectF(P(x), P(y), P(w), P(h)), objectid);
}

// Looks in the cache, then among the known failures, and only then on disk. A failed name is
// remembered, so a report repeating it does not search the folders each time. A null image means
// there is nothing to draw.
QImage TPgxPainterDriver::Image(const QString& partition, const QString& filename)
{
    const QString key = partition + u'_' + filename;
    auto& cache = ImageCache();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    if (fMissingImages.contains(key))
        return {};
    QString name = filename;
    // The lookup gets the name without the "EXT:" mark, while the key above keeps it.
    if (name.startsWith(QLatin1String("EXT:")))
        name = name.mid(4);
    const QString path = ImageLookupHook() ? ImageLookupHook()(partition, name) : QString();
    QImage img;
    if (!path.isEmpty())
        img.load(path);
    if (img.isNull()) {
        fMissingImages.insert(key, true);
        return {};
    }
    cache.insert(key, img);
    return img;
}

void TPgxPainterDriver::drawbitmap(int x, int y, int w, int h, const QString& partition, const QString&,
                                   const QString& filename, int, int)
{
    if (fignoreoutput)
        return;
    const QImage img = Image(partition, filename);
    if (img.isNull())
        return;
    g.save();
    // The stored matrix is combined with the painter's current one, and the surrounding save and
    // restore limit it to this image.
    if (fHasTransform)
        g.setTransform(fcurrenttransform, true);
    g.drawImage(QRectF(P(x), P(y), P(w), P(h)), img);
    g.restore();
}

// Only stores the matrix and leaves the painter as it is; the calls that need it apply it
// themselves. The four coefficients are multiplied by 1000, so 0.001 becomes 1, while tx and ty
// are taken as they come.
void TPgxPainterDriver::settransform(double a, double b, double c, double d, double tx, double ty)
{
    fcurrenttransform = QTransform(a * kUnit, b * kUnit, c * kUnit, d * kUnit, tx, ty);
    fHasTransform = true;
}

// Coordinates are read with typed access, so a command with a missing or wrongly typed value
// throws EPgxError before any of the path is drawn.
QPainterPath TPgxPainterDriver::BuildPath(const std::vector<TPathCommand>& cmds, bool even_odd)
{
    QPainterPath path;
    path.setFillRule(even_odd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const TPathCommand& c : cmds) {
        switch (c.fcmdtype) {
        case svgMoveTo: path.moveTo(P(c.getIntArg(0)), P(c.getIntArg(1))); break;
        case svgLineTo: path.lineTo(P(c.getIntArg(0)), P(c.getIntArg(1))); break;
        // The first two pairs are the control points, the third is the end point.
        case svgCurveTo:
            path.cubicTo(P(c.getIntArg(0)), P(c.getIntArg(1)), P(c.getIntArg(2)), P(c.getIntArg(3)), P(c.getIntArg(4)),
                         P(c.getIntArg(5)));
            break;
        case svgClosePath: path.closeSubpath(); break;
        case svgArcTo: break;
        }
    }
    return path;
}

namespace {

QBrush FillBrush(const TSVGGradientFill& gf, const QColor& fill, const QRectF& bounds)
{
    if (gf.typ == gt_none)
        return QBrush(fill);
    // A gradient needs two stops to blend: a single stop gives its plain colour, and none gives a
    // fill that cannot be seen.
    if (gf.stops.size() < 2)
        return gf.stops.empty() ? QBrush(Qt::transparent) : QBrush(QColor::fromRgba(gf.stops.front().argb));
    QGradient gradient;
    // For a radial gradient x1, y1 is the centre, r the radius and x2, y2 the focal point.
    if (gf.typ == gt_linear)
        gradient = QLinearGradient(P(gf.x1), P(gf.y1), P(gf.x2), P(gf.y2));
    else
        gradient = QRadialGradient(QPointF(P(gf.x1), P(gf.y1)), P(gf.r), QPointF(P(gf.x2), P(gf.y2)));
    QGradientStops stops;
    // Qt ignores stops outside 0 to 1, so offsets are brought into that range first.
    for (const TGradientStop& s : gf.stops)
        stops << QGradientStop(std::clamp(s.offset, 0.0, 1.0), QColor::fromRgba(s.argb));
    gradient.setStops(stops);
    gradient.setSpread(gf.spreadmethod == sm_reflect      ? QGradient::ReflectSpread
                           : gf.spreadmethod == sm_repeat ? QGradient::RepeatSpread
                                                          : QGradient::PadSpread);
    QBrush brush(gradient);
    if (gf.units == gu_boundingbox) {
        // Bounding-box coordinates are thousandths of the path's box: read
        // as fractions above, they span the box once scaled by its size.
        QTransform t;
        // Points are scaled first and moved second, the reverse of the calls. For a box at x 50
        // and 200 wide, a gradient end of 1000 reads as 1, becomes 200 and lands at 250.
        t.translate(bounds.x(), bounds.y());
        t.scale(bounds.width(), bounds.height());
        brush.setTransform(t);
    }
    return brush;
}

QPen StrokePen(const QColor& colour, const TPathAttributes& a)
{
    QPen pen(colour, P(a.strokewidth));
    // Indexed by line_cap; values outside 0 to 4 fall back to a flat cap, as unknown joins fall
    // back to a miter.
    static const Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap, Qt::SquareCap, Qt::FlatCap};
    pen.setCapStyle(a.line_cap >= 0 && a.line_cap <= 4 ? caps[a.line_cap] : Qt::FlatCap);
    pen.setJoinStyle(a.line_join == 1 ? Qt::RoundJoin : a.line_join == 2 ? Qt::BevelJoin : Qt::MiterJoin);
    pen.setMiterLimit(a.miter_limit);
    return pen;
}

} // namespace

void TPgxPainterDriver::drawpath(const std::vector<TPathCommand>& pathcmds, const TPathAttributes& a,
                                 const TSVGGradientFill& gradientfill)
{
    if (!a.fill_flag && !a.stroke_flag)
        return;
    const QPainterPath path = BuildPath(pathcmds, a.even_odd);
    // The path takes along the cursor and pointer settings startsvgpath left pending; clearing
    // them keeps the next path from inheriting them.
    if (fContextMap) {
        fContextMap->PushPath(fHasTransform ? fcurrenttransform.map(path) : path, fMetaInfo);
        fMetaInfo.Clear();
    }
    // The fill comes first so that the stroke stays visible on top. A stroke of width 0 is drawn
    // only when there is no fill, and Qt then makes it one pixel wide.
    if (a.fill_flag)
        g.fillPath(path, FillBrush(gradientfill, fillcolor, path.boundingRect()));
    // A stroke keeps the path's own joins, also after a fill.
    if (a.stroke_flag && (!a.fill_flag || a.strokewidth > 0))
        g.strokePath(path, StrokePen(strokecolor, a));
}

// Hands its values to the context map at once, unlike startsvgpath, whose values wait for the next
// drawpath. Values still waiting go along with this call and are cleared by it.
void TPgxPainterDriver::setmetainfo(const QString& id, const QString& title, const QString& desc)
{
    if (!fContextMap)
        return;
    fMetaInfo.FId = id;
    fMetaInfo.FTitle = title;
    fMetaInfo.FDesc = desc;
    fContextMap->ApplyMetaInfo(fMetaInfo);
    fMetaInfo.Clear();
}

void TPgxPainterDriver::startsvgpath(int cursor, int pointerevents, const QString&)
{
    // Clamping before the cast matters: 258 would wrap to 2 in a byte, whereas here it becomes the
    // highest known value.
    fMetaInfo.FCursor = static_cast<std::uint8_t>(std::clamp(cursor, 0, int(svgcrHelp)));
    fMetaInfo.FPointerEvents = static_cast<std::uint8_t>(std::clamp(pointerevents, 0, int(peNone)));
}

void TPgxPainterDriver::startsvggroup(int cursor, const QString& events)
{
    if (!fContextMap)
        return;
    fMetaInfo.FCursor = static_cast<std::uint8_t>(std::clamp(cursor, 0, int(svgcrHelp)));
    fMetaInfo.ParseEvents(events);
    // Each group pushed here is closed by the PopGroup in endsvggroup, so the calls must be
    // balanced.
    fContextMap->PushGroup(fMetaInfo);
    fMetaInfo.Clear();
}

void TPgxPainterDriver::endsvggroup()
{
    if (fContextMap)
        fContextMap->PopGroup();
}

void TPgxPainterDriver::makeclippath(const std::vector<TPathCommand>& pathcmds, bool even_odd)
{
    g.setClipPath(BuildPath(pathcmds, even_odd), Qt::ReplaceClip);
    fClipPath = true;
}

// Acts only after makeclippath, so a clip set by cliprect alone survives. The path replaced any
// earlier clip, so removing it ends clipping altogether and does not bring the earlier one back.
void TPgxPainterDriver::removeclippath()
{
    if (fClipPath) {
        g.setClipping(false);
        fClipPath = false;
    }
}

// A side above 1500 units counts as large: 2000 by 1000 gives a scale of 1.5 and 3000 by 1500
// pixels, while 400 by 300 gives 800 by 600. At exactly 1500 both rules give 3000, so there is no
// jump. Very thin drawings keep at least one pixel.
QSize RoomObjectBitmapSize(double width, double height)
{
    if (width <= 0 || height <= 0)
        return {};
    // Large rooms get 3,000 pixels on their longer side, everything else
    // two pixels per room unit.
    const double scale = width / 300 > 5 || height / 300 > 5 ? 3000.0 / std::max(width, height) : 2.0;
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

// Draws the object an id names into an image of its own, by the same steps as DrawRoomObject. The
// result is a null image when the id names nothing, the object has no size or the bitmap cannot be
// allocated.
QImage RenderObjectBitmap(TEventDataset* event, const QString& objectId)
{
    TViewOptions vo;
    TOV_Object* obj = ObjectOfDrawingId(event, objectId, vo);
    const TUprightTable upright(obj);
    TRoomDrawing d;
    if (!MeasureRoomDrawing(obj, vo, d))
        return {};
    QImage bitmap(RoomObjectBitmapSize(d.width, d.height), QImage::Format_ARGB32);
    if (bitmap.isNull())
        return {};
    // A new QImage holds undefined pixels, so it is filled with fully transparent white before
    // drawing.
    bitmap.fill(QColor(255, 255, 255, 0));
    QPainter g(&bitmap);
    DrawMeasured(g, QRectF(0, 0, bitmap.width(), bitmap.height()), d);
    // The painter lets go of the image before it is returned.
    g.end();
    return bitmap;
}
