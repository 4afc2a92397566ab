// The table designer's segment objects and its two groups.

#include "rooms/segmentobject.h"

#include "foundation/drawing.h"
#include "foundation/imagelist.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/txtutils.h"
#include "rooms/roomxmlreader.h"
#include "rooms/tableservices.h"
#include "rooms/userobjects.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <numbers>

namespace {

// True for the four filled kinds only. The round table top also has a fill colour but is left out,
// so the XML reader and writer name it separately and IsShapeObject is false for it.
bool hasColours(TSegmentDrawType t)
{
    return t == sdtFillRect || t == sdtFillPoly || t == sdtFillEllipse || t == sdtFillRoundRect;
}

// QPainter::rotate takes degrees while std::cos and std::sin take radians, so angles used for
// hand-made offsets pass through here.
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

TStringFormat formatOf(TStringAlignment a, TStringAlignment l)
{
    TStringFormat f;
    f.Alignment = a;
    f.LineAlignment = l;
    f.NoWrap = true;
    return f;
}

constexpr auto Near = TStringAlignment::Near;

// Adds the finished object to its parent, so that a design root sorts it by
// what it is.
TOV_SegmentObject* attach(TOV_Object* aParent, TOV_SegmentObject* s)
{
    // TOV_TEGroup::AddChild sorts at once by seat and draw type, so the factories build with a
    // null parent and come here last. Without a parent the object is returned unattached and
    // belongs to the caller.
    if (aParent)
        aParent->AddChild(s);
    return s;
}
constexpr auto Centre = TStringAlignment::Center;
constexpr auto Far = TStringAlignment::Far;

} // namespace

// ---------------------------------------------------------------------------
// Construction

TOV_SegmentObject::TOV_SegmentObject(TOV_Object* aParent, const TXYWH& ARect) : TOV_Object(ovSegment, aParent, ARect) {}

TOV_SegmentObject::~TOV_SegmentObject() = default;

TOV_SegmentObject* TOV_SegmentObject::Create(TOV_Object* aParent)
{
    return attach(aParent, new TOV_SegmentObject(nullptr, TXYWH{}));
}

// Turns a segment of a table into a designer object; CreateTableSegment goes the other way.
TOV_SegmentObject* TOV_SegmentObject::CreateSegment(TOV_Object* aParent, const TTableSegment& segment,
                                                    TSegmentImageList* style)
{
    auto* s = new TOV_SegmentObject(nullptr, segment.FRect);
    s->FSegmenttype = segment.FSegmenttype;
    s->FDrawType = segment.FDrawType;
    s->FFillColor = segment.FFillColor;
    s->FLineColor = segment.FLineColor;
    s->FLineWidth = static_cast<int>(segment.FLineWidth);
    s->FRotationAngle = segment.FRotationAngle;
    s->FCustomImageIndex = segment.FCustomImageIndex;
    s->FCustomImageName = segment.FCustomImageName;
    // The segment's own tile set wins; the table's style only fills in when the segment has none.
    // Either way the pointer is shared, as the style manager owns the set.
    s->FSegmentImages = segment.FSegmentImages ? segment.FSegmentImages : style;
    s->FLabelPos = segment.FLabelPos;
    // The segment owns its path through a unique_ptr, so the designer object needs a copy of its
    // own to outlive it.
    if (segment.FPath)
        s->FPath = std::make_unique<QPainterPath>(*segment.FPath);
    // The rotation centre is in the object's own coordinates, not its parent's: a segment of 40 x
    // 30 turns about (20, 15) wherever it stands.
    s->FRotCenter = TPointF{static_cast<float>(s->FRect.width / 2.0), static_cast<float>(s->FRect.height / 2.0)};
    return attach(aParent, s);
}

TOV_SegmentObject* TOV_SegmentObject::CreateShape(TOV_Object* aParent, TSegmentDrawType drawtype, int x, int y,
                                                  int width, int height, QRgb lc, QRgb fc, float lw)
{
    auto* s = new TOV_SegmentObject(nullptr, TXYWH{x, y, width, height});
    s->FDrawType = drawtype;
    s->FFillColor = fc;
    s->FLineColor = lc;
    s->FLineWidth = RoundToInt(lw);
    // The outline depends on the draw type and the rectangle, so it is built only after both are
    // set.
    s->UpdatePath();
    return attach(aParent, s);
}

TOV_SegmentObject* TOV_SegmentObject::CreateImage(TOV_Object* aParent, int x, int y, int width, int height)
{
    auto* s = new TOV_SegmentObject(nullptr, TXYWH{x, y, width, height});
    s->FDrawType = sdtCustomImage;
    s->LoadSegmentImage();
    return attach(aParent, s);
}

TOV_SegmentObject* TOV_SegmentObject::CreateLabel(TOV_Object* aParent, const TXYWH& rclabel)
{
    auto* s = new TOV_SegmentObject(nullptr, rclabel);
    s->FDrawType = sdtTableText;
    return attach(aParent, s);
}

TOV_SegmentObject* TOV_SegmentObject::CreateCustomImage(TOV_Object* aParent, int x, int y, const QString& imagefilename)
{
    // The size of 0 x 0 is deliberate input for LoadSegmentImage, which replaces each zero side by
    // the picture's own. A picture of 120 x 80 gives a rectangle of 120 x 80; if it can't be
    // loaded, the size stays 0.
    auto* s = new TOV_SegmentObject(nullptr, TXYWH{x, y, 0, 0});
    s->FDrawType = sdtCustomImage;
    s->FCustomImageName = imagefilename;
    s->LoadSegmentImage();
    return attach(aParent, s);
}

// The order of steps matters: the draw type must be known before ReadSegmentPicture and the
// colours, the rectangle before UpdateObject builds the outline, and everything before attach lets
// the parent sort the object.
TOV_SegmentObject* TOV_SegmentObject::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& a)
{
    auto* s = new TOV_SegmentObject(nullptr, TXYWH{});
    s->FRect = TXYWH{a.IntValue(QStringLiteral("left")), a.IntValue(QStringLiteral("top")),
                     a.IntValue(QStringLiteral("width")), a.IntValue(QStringLiteral("height"))};
    s->FRotCenter = TPointF{static_cast<float>(s->FRect.width / 2.0), static_cast<float>(s->FRect.height / 2.0)};
    // A number beyond the enumerations reads as a name that matches none.
    const int type = ParseSegmentType(a.Value(QStringLiteral("type")));
    s->FSegmenttype = type < SegmentTypeCount ? static_cast<TTableSegmentType>(type) : ts_TL;
    const int drawtype = ParseSegmentDrawType(a.Value(QStringLiteral("drawtype")));
    s->FDrawType = drawtype <= sdtCustomImage ? static_cast<TSegmentDrawType>(drawtype) : sdtImage;
    s->ReadCommonAttributes(a);
    ReadSegmentPicture(*s, a);
    // Colours are read for the same kinds for which WriteXMLAttributes writes them; other kinds
    // keep the values they were constructed with.
    if (hasColours(s->FDrawType) || s->FDrawType == sdtRoundTable) {
        s->FFillColor = ReadSegmentColor(a.Value(QStringLiteral("fillcolor")), 0);
        s->FLineColor = ReadSegmentColor(a.Value(QStringLiteral("linecolor")), 0);
        // Keeps the width within 0 to 1000: -5 becomes 0, which draws no outline, and 5000 becomes
        // 1000.
        s->FLineWidth = std::clamp(a.IntValue(QStringLiteral("linewidth")), 0, 1000);
    }
    s->FRotationAngle = static_cast<float>(a.IntValue(QStringLiteral("angle")));
    const QString labelpos = a.Value(QStringLiteral("labelpos"));
    if (!labelpos.isEmpty()) {
        const int p = XmlIntValue(labelpos);
        // Valid numbers run from 0 (slpOnTop) to 14 (slpTopLeft); anything else falls back to
        // slpOnTop. A missing attribute doesn't get here and leaves the field alone.
        s->FLabelPos = p >= 0 && p <= slpTopLeft ? static_cast<TSeatLabelPosition>(p) : slpOnTop;
    }
    s->UpdateObject();
    return attach(aParent, s);
}

// ---------------------------------------------------------------------------
// Facts

bool TOV_SegmentObject::IsShapeObject() const { return hasColours(FDrawType); }

// The seat flag makes a segment of any draw type a seat. Without it the draw type must be tested
// too, because FSegmenttype holds a value even for shapes and pictures.
bool TOV_SegmentObject::IsSeat() const
{
    return FCreateSeat || (FDrawType == sdtImage && IsSeatSegmentType(FSegmenttype));
}

// Ignores the seat flag: a flagged seat that isn't a tile counts as square in drawing and hit
// testing.
bool TOV_SegmentObject::IsCircSeat() const { return FDrawType == sdtImage && IsCircSeatSegmentType(FSegmenttype); }

TSeatOrientation TOV_SegmentObject::GetSeatOrient() const { return SeatOrientOfSegmentType(FSegmenttype); }

// Goes by the flag alone, unlike IsSeat, so a seat tile without the flag reports OV_SEGMENT.
QString TOV_SegmentObject::ReadEObjectTypeID()
{
    return FCreateSeat ? QStringLiteral("OV_SEAT") : QStringLiteral("OV_SEGMENT");
}

// The weights are group keys, not an ascending order: TOV_TEObjectGroup::SortObjects puts 0 first,
// then 3 (seats), then 2 (the name box) last.
int TOV_SegmentObject::GetSortWeight()
{
    if (IsSeat())
        return 3;
    return FDrawType == sdtTableText ? 2 : 0;
}

// Among tiles only ts_TS to ts_RSc and ts_Custom can turn. The range for seats runs on to ts_CSc,
// so being a seat doesn't imply that the segment can be rotated.
bool TOV_SegmentObject::CanRotate()
{
    switch (FDrawType) {
    case sdtImage: return (FSegmenttype >= ts_TS && FSegmenttype <= ts_RSc) || FSegmenttype == ts_Custom;
    case sdtFillPoly:
    case sdtTableText:
    case sdtRoundTable: return false;
    default: return true;
    }
}

// The seat area within a chair tile: moved 8 units outwards from the table, then cut by 10 on each
// side. A left seat of 50 x 50 at (0, 0) gives x = 0 - 8 + 10 = 2, y = 10 and a size of 30 x 30.
TXYWH TOV_SegmentObject::GetSeatRect(const TXYWH& r) const
{
    TXYWH c = r;
    switch (GetSeatOrient()) {
    case soLeftOfTable: c.x -= 8; break;
    case soTopOfTable: c.y -= 8; break;
    case soRightOfTable: c.x += 8; break;
    case soBottomOfTable: c.y += 8; break;
    default: break;
    }
    c.x += 10;
    c.y += 10;
    c.width -= 20;
    c.height -= 20;
    return c;
}

void TOV_SegmentObject::RenumSeats(int& counter)
{
    // Counts before assigning, so a counter starting at 0 gives the first seat number 1. Other
    // segments leave the counter as it is.
    if (IsSeat())
        FSeatIdx = ++counter;
}

// ---------------------------------------------------------------------------
// Outline and picture

void TOV_SegmentObject::UpdatePath()
{
    // Other kinds keep the path they have. A polygon's outline can't be derived from the
    // rectangle, so clearing it here would lose it.
    if (FDrawType != sdtFillRect && FDrawType != sdtFillEllipse && FDrawType != sdtFillRoundRect)
        return;
    if (FPath)
        FPath->clear();
    else
        FPath = std::make_unique<QPainterPath>();
    // A negative width or height is turned into a proper rectangle on the other side of the
    // origin: a width of -40 gives an outline from x = -40 to 0.
    const QRectF r = QRectF(0, 0, FRect.width, FRect.height).normalized();
    switch (FDrawType) {
    case sdtFillRect: FPath->addRect(r); break;
    case sdtFillEllipse: FPath->addEllipse(r); break;
    // The radius is half the shorter side but at most 10: 100 x 60 gives 10, while 100 x 12 gives
    // 6.
    default: AddRoundRectToPath(*FPath, r, SegmentCornerRadius(FRect.width, FRect.height)); break;
    }
}

void TOV_SegmentObject::UpdateObject()
{
    // The base class goes first, so that the outline is built from the rectangle as it stands
    // afterwards.
    TOV_Object::UpdateObject();
    UpdatePath();
}

void TOV_SegmentObject::LoadSegmentImage()
{
    // A picture already held is kept, so repeated calls cost nothing. After a failed load FImage
    // is still null, and the next call tries again.
    if (!FImage.isNull() || FCustomImageName.isEmpty())
        return;
    FImage = SharedImageFromFile(FCustomImageName);
    if (FImage.isNull())
        return;
    // Each side is filled in separately, without regard to proportions: a rectangle of 0 x 50 with
    // a picture of 120 x 80 becomes 120 x 50.
    if (FRect.width == 0)
        FRect.width = FImage.width();
    if (FRect.height == 0)
        FRect.height = FImage.height();
}

// ---------------------------------------------------------------------------
// Drawing

void TOV_SegmentObject::DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode, TDrawState,
                                     const TXYWH*)
{
    g.save();
    g.translate(x, y);
    // Moves the origin to the rotation centre, turns and moves back, so that everything below
    // draws from (0, 0) in unrotated coordinates. With a size of 40 x 20, centre (20, 10) and 90
    // degrees, the local corner (0, 0) lands at (30, -10) from (x, y).
    g.translate(FRotCenter.X, FRotCenter.Y);
    g.rotate(ReadRotAngle());
    g.translate(-FRotCenter.X, -FRotCenter.Y);
    const double w = FRect.width, h = FRect.height;
    switch (FDrawType) {
    case sdtImage: {
        g.save();
        if (FSegmenttype == ts_Custom) {
            // A negative index means no picture was assigned, and the placeholder is shown. An
            // index whose picture is missing draws nothing, as DrawCustomImage skips it.
            if (FCustomImageIndex < 0) {
                const QImage missing = MissingImagePicture();
                if (!missing.isNull())
                    g.drawImage(QPointF(0, 0), missing);
            } else {
                TableStyleManager().DrawCustomImage(g, FCustomImageIndex, 0, 0);
            }
        } else if (FSegmentImages) {
            // Tiles are drawn at their natural size; the width and height of the segment don't
            // stretch them.
            FSegmentImages->Draw(g, FSegmenttype, 0, 0);
        }
        g.restore();
        if (IsSeat()) {
            g.save();
            const double a = ReadRotAngle();
            if (IsCircSeat()) {
                // The number stays upright.
                g.translate(w / 2, h / 2);
                // Undoes the rotation about the middle of the tile. A square seat skips this, so
                // its number turns with the tile.
                g.rotate(-a);
                g.translate(-w / 2, -h / 2);
            }
            if (viewoptions.contains(voSeatNumbers) || viewoptions.contains(voPrintSeatNumbers)) {
                QRectF r(0, 0, w, h);
                QPointF d;
                if (IsCircSeat()) {
                    // The axes are upright again here, so the shift of 7 towards the seat area has
                    // to be rotated by hand. A left seat turned by 90 degrees has cos 0 and sin 1,
                    // which gives (0, -7): its number moves up instead of left.
                    const double ar = radians(a), c = std::cos(ar), s = std::sin(ar);
                    switch (GetSeatOrient()) {
                    case soLeftOfTable: d = QPointF(std::round(-7 * c), std::round(-7 * s)); break;
                    case soTopOfTable: d = QPointF(std::round(7 * s), std::round(-7 * c)); break;
                    case soRightOfTable: d = QPointF(std::round(7 * c), std::round(7 * s)); break;
                    case soBottomOfTable: d = QPointF(std::round(-7 * s), std::round(7 * c)); break;
                    default: break;
                    }
                } else {
                    // For square seats the painter is still rotated, so a fixed shift of 8 is
                    // enough; it matches the one in GetSeatRect.
                    switch (GetSeatOrient()) {
                    case soLeftOfTable: d = QPointF(-8, 0); break;
                    case soTopOfTable: d = QPointF(0, -8); break;
                    case soRightOfTable: d = QPointF(8, 0); break;
                    case soBottomOfTable: d = QPointF(0, 8); break;
                    default: break;
                    }
                }
                r.translate(d);
                // Narrows the text box by 2 at the sides and 11 at top and bottom: a tile of 50 x
                // 50 leaves 46 x 28 for the number.
                r.adjust(2, 11, -2, -11);
                g.setRenderHint(QPainter::TextAntialiasing, true);
                DrawString(g, QString::number(FSeatIdx), SharedFontArial32px, SharedBrushDarkGrey, r,
                           SharedFormatCentre);
            }
            g.restore();
        }
        break;
    }
    case sdtFillRect:
    case sdtFillPoly:
    case sdtFillEllipse:
    case sdtFillRoundRect:
        if (FPath) {
            // Smoothing is switched off for plain rectangles to keep their edges sharp; curved and
            // slanted outlines need it.
            g.setRenderHint(QPainter::Antialiasing, FDrawType != sdtFillRect);
            // fromRgba keeps the alpha byte; building a QColor straight from the QRgb would make
            // every fill opaque.
            g.fillPath(*FPath, QBrush(QColor::fromRgba(FFillColor)));
            if (FLineWidth >= 1) {
                // The outline lies inside the figure.
                QPen pen(QColor::fromRgba(FLineColor));
                pen.setWidthF(FLineWidth);
                pen.setJoinStyle(Qt::MiterJoin);
                // A polygon has no box to shrink, so its line is centred on the outline and half
                // of it lies outside.
                if (FDrawType == sdtFillPoly) {
                    g.strokePath(*FPath, pen);
                } else {
                    // A pen paints half its width on either side of the path, so the path is moved
                    // inwards by that half. For 100 x 60 and a line of 4, the box runs from 2 to
                    // 98 and 2 to 58, and the line ends exactly at the edge.
                    const double hw = FLineWidth / 2.0;
                    const QRectF box = QRectF(0, 0, w, h).normalized().adjusted(hw, hw, -hw, -hw);
                    QPainterPath inset;
                    // The corner radius shrinks by the same half width, which keeps the inner
                    // curve parallel to the outer one: radius 10 with a line of 4 gives 8.
                    if (FDrawType == sdtFillEllipse)
                        inset.addEllipse(box);
                    else if (FDrawType == sdtFillRoundRect)
                        AddRoundRectToPath(inset, box, std::max(0.0, SegmentCornerRadius(w, h) - hw));
                    else
                        inset.addRect(box);
                    g.strokePath(inset, pen);
                }
            }
            g.setRenderHint(QPainter::Antialiasing, false);
        }
        break;
    case sdtTableText:
        // The designer has no real table name to show, so a localized sample text marks the place.
        if (viewoptions.contains(voTableLabels)) {
            g.setRenderHint(QPainter::TextAntialiasing, true);
            DrawString(g,
                       LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("SG_TABLE_NAME"),
                                     QStringLiteral("Table Name")),
                       SharedFontArial20px, SharedBrushDarkGrey, QRectF(0, 0, w, h), SharedFormatCentre);
        }
        break;
    case sdtRoundTable: {
        g.setRenderHint(QPainter::Antialiasing, true);
        const QRectF r(0, 0, w, h);
        // Fill and outlines are drawn separately: without NoPen the current pen would edge the
        // filled disc, and without NoBrush below the rings would be filled again.
        g.setPen(Qt::NoPen);
        g.setBrush(QColor::fromRgba(FFillColor));
        g.drawEllipse(r);
        g.setBrush(Qt::NoBrush);
        g.setPen(SharedPenHalfBlack);
        g.drawEllipse(r);
        // A second ring, 2 units inside the first, suggests the rim of the table top.
        g.drawEllipse(r.adjusted(2, 2, -2, -2));
        g.setRenderHint(QPainter::Antialiasing, false);
        break;
    }
    case sdtCustomImage:
        if (FImage.isNull())
            LoadSegmentImage();
        if (!FImage.isNull()) {
            g.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // Uses FRect rather than w and h, which were read before LoadSegmentImage could fill
            // in a zero size.
            g.drawImage(QRectF(0, 0, FRect.width, FRect.height), FImage);
        } else {
            const QImage missing = MissingImagePicture();
            if (!missing.isNull())
                g.drawImage(QPointF(0, 0), missing);
        }
        break;
    }
    g.restore();
}

void TOV_SegmentObject::DrawSelAndInfoOverlay(QPainter& g, int x, int y, TViewOptions viewoptions, TDrawState drawstate,
                                              const TXYWH*, float zoomscale)
{
    // The zoom is a divisor below, so zero or a negative value is replaced by 1.
    if (zoomscale <= 0)
        zoomscale = 1;
    g.save();
    g.translate(x, y);
    g.translate(FRotCenter.X, FRotCenter.Y);
    g.rotate(ReadRotAngle());
    g.translate(-FRotCenter.X, -FRotCenter.Y);
    g.save();
    // Cancels the zoom for the frames, so that the dotted pens keep their thickness, and enlarges
    // the rectangle instead: a width of 40 at zoom 2 is drawn 80 wide at half scale.
    g.scale(1.0 / zoomscale, 1.0 / zoomscale);
    const TXYWH zr{0, 0, RoundToInt(zoomscale * FRect.width), RoundToInt(zoomscale * FRect.height)};
    if (drawstate != dsThumbnailRender && viewoptions.contains(voTableEditorSegmentFrames)) {
        g.setBrush(Qt::NoBrush);
        g.setPen(SharedPenRedDot);
        g.drawRect(QRectF(zr.x, zr.y, zr.width, zr.height));
        if (IsSeat()) {
            const TXYWH c = GetSeatRect(zr);
            g.setPen(SharedPenBlueDot);
            if (IsCircSeat())
                g.drawEllipse(QRectF(c.x - 2, c.y - 2, c.width + 4, c.height + 4));
            else
                g.drawRect(QRectF(c.x, c.y, c.width, c.height));
        }
    }
    // Ends the zoom correction only; the rotation stays, because the guest label and the selection
    // frame expect the object's own units and turned axes.
    g.restore();
    if (viewoptions.contains(voGuestLabelsFull) && IsSeat())
        DrawGuestLabel(g, viewoptions);
    if (Selected() && (drawstate == dsScreenRender || drawstate == dsAbstractRender))
        DrawSelectionFrame(g);
    g.restore();
}

// Draws at the origin, so the painter must already be moved and rotated to the object, as
// DrawSelAndInfoOverlay does.
void TOV_SegmentObject::DrawSelectionFrame(QPainter& g)
{
    DrawSelectionFrameRect(g, QRectF(0, 0, FRect.width, FRect.height).normalized(), SharedPenHalfBlack, SharedPenBlack,
                           CanCornerResize(), CanResize());
}

// Finds the point and alignment for a name at one of eight compass positions around the seat
// centre p. The angle is in radians, and the axes must be upright, since only SeatSegmentOffset
// takes the rotation into account.
QPointF GetCompassLabelAnchor(TTableSegmentType segtype, TSeatLabelPosition labelpos, const QPointF& p, double angle,
                              TStringFormat& format)
{
    const TPoint q0 = SeatSegmentOffset(TPoint{RoundToInt(p.x()), RoundToInt(p.y())}, segtype, angle);
    const QPointF q(q0.x, q0.y);
    const double d = 20;
    // On a round seat the diagonal anchors lie on the same circle of 20 as the straight ones: 20 *
    // 0.707107 is about 14.14 each way. On a square seat they sit at the corners, 20 each way.
    const double dd = IsCircSeatSegmentType(segtype) ? d * 0.707107 : d;
    switch (labelpos) {
    // The alignment is chosen opposite to the side, so that the text runs away from the seat:
    // above it the text ends at the anchor, below it starts there.
    case slpTop: format = formatOf(Centre, Far); return q + QPointF(0, -d);
    case slpTopRight: format = formatOf(Near, Far); return q + QPointF(dd, -dd);
    case slpRight: format = formatOf(Near, Far); return q + QPointF(d, 0);
    case slpBottomRight: format = formatOf(Near, Near); return q + QPointF(dd, dd);
    case slpBottom: format = formatOf(Centre, Near); return q + QPointF(0, d);
    case slpBottomLeft: format = formatOf(Far, Near); return q + QPointF(-dd, dd);
    case slpLeft: format = formatOf(Far, Near); return q + QPointF(-d, 0);
    default: format = formatOf(Far, Far); return q + QPointF(-dd, -dd);
    }
}

// Draws a sample guest name where the label position puts it. The painter must carry the object's
// rotation, because this method turns it back about the centre to keep the text horizontal.
void TOV_SegmentObject::DrawGuestLabel(QPainter& g, TViewOptions)
{
    const QString text = LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("SG_GUEST_NAME"),
                                       QStringLiteral("Guest Name"));
    const double deg = ReadRotAngle();
    const double a = radians(deg), c = std::cos(a), s = std::sin(a);
    const QPointF p(FRect.width / 2.0, FRect.height / 2.0);
    g.save();
    g.translate(p);
    g.rotate(-deg);
    g.translate(-p);
    TStringFormat f;
    QPointF anchor;
    // Relies on the order of the enumeration: the compass positions must stay together from slpTop
    // to slpTopLeft. Earlier values use the placement by table side below.
    if (FLabelPos >= slpTop && FLabelPos <= slpTopLeft) {
        anchor = GetCompassLabelAnchor(FSegmenttype, FLabelPos, p, a, f);
    } else {
        // Only top and bottom seats have two clearly separate places: slpEven puts the name on the
        // outer side, any other value on the side of the table. Neighbouring seats that alternate
        // don't overlap their names.
        const bool even = FLabelPos == slpEven;
        switch (GetSeatOrient()) {
        case soLeftOfTable:
            // The axes are upright, so the 10 units towards the table are rotated with cos and
            // sin. The fixed -10 raises left names, and the right seats use +10, so names facing
            // each other across a table differ by 20 in height.
            anchor = QPointF(p.x() + 10 * c, p.y() - 10 + 10 * s);
            f = formatOf(Near, Centre);
            break;
        case soTopOfTable:
            // For an unrotated top seat of 50 x 50, p is (25, 25): slpEven gives (25, -5) with the
            // text above it, the other values give (25, 39) with the text below.
            anchor = even ? QPointF(p.x() - 10 * s, p.y() - 20 - 10 * c) : QPointF(p.x() + 10 * s, p.y() + 24 - 10 * c);
            f = formatOf(Centre, even ? Far : Near);
            break;
        case soRightOfTable:
            anchor = QPointF(p.x() - 10 * c, p.y() + 10 - 10 * s);
            f = formatOf(Far, Centre);
            break;
        case soBottomOfTable:
            anchor = even ? QPointF(p.x() + 10 * s, p.y() + 20 + 10 * c) : QPointF(p.x() - 10 * s, p.y() - 24 + 10 * c);
            f = formatOf(Centre, even ? Near : Far);
            break;
        default:
            anchor = QPointF(p.x() + 10 * s, p.y() + 18 + 10 * c);
            f = formatOf(Centre, even ? Far : Near);
            break;
        }
    }
    // Measured with the same font, anchor and alignment as the text, so the pale background lies
    // exactly behind it.
    const QRectF box = MeasureString(g, text, SharedFontArial11px, anchor, f);
    g.fillRect(box, SharedBrushWhiteHalf);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    DrawString(g, text, SharedFontArial11px, SharedBrushNavy, anchor, f);
    g.restore();
}

// ---------------------------------------------------------------------------
// Hit testing and resizing

QPainterPath TOV_SegmentObject::TestShape() const
{
    // The shape is in the object's own coordinates at the origin; GetObjectAt and HitTest map it
    // with the object's transform. A seat reacts only on its seat area, not on the whole tile.
    QPainterPath shape;
    const TXYWH r{0, 0, FRect.width, FRect.height};
    if (IsSeat()) {
        const TXYWH c = GetSeatRect(r);
        if (IsCircSeat())
            shape.addEllipse(QRectF(c.x - 2, c.y - 2, c.width + 4, c.height + 4));
        else
            shape.addRect(QRectF(c.x, c.y, c.width, c.height));
    } else {
        shape.addRect(QRectF(0, 0, r.width, r.height).normalized());
    }
    return shape;
}

// Returns this object when pt lies in its shape. gt receives the object's transform even on a
// miss, while hitarea is changed only when the object is selected.
TOV_Object* TOV_SegmentObject::GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected, bool,
                                           int& hitarea)
{
    QTransform t = g;
    t.translate(FRect.x, FRect.y);
    t.translate(FRotCenter.X, FRotCenter.Y);
    t.rotate(FRotationAngle);
    t.translate(-FRotCenter.X, -FRotCenter.Y);
    gt = t;
    const QPointF p(pt.x, pt.y);
    const QPainterPath shape = t.map(TestShape());
    if (!shape.contains(p))
        return nullptr;
    // With bSelected set the caller looks only for selected objects, so an unselected one counts
    // as a miss.
    if (bSelected && !Selected())
        return nullptr;
    if (Selected()) {
        hitarea = htNone;
        // The path of a rectangle begins with its four corners, clockwise from the top left, and
        // mapping keeps that order; htLT + i depends on it. The shape has already been found to
        // contain the point, so the tolerance of 10 reaches only inwards.
        const int n = std::min(4, shape.elementCount());
        for (int i = 0; i < n; ++i) {
            const QPointF e = shape.elementAt(i);
            if (std::abs(e.x() - p.x()) <= 10 && std::abs(e.y() - p.y()) <= 10) {
                hitarea = htLT + i;
                break;
            }
        }
    }
    return this;
}

bool TOV_SegmentObject::HitTest(const TPointF& testpt, TPointF& objpt, TPointF&, THitTestRegion& hitrgn)
{
    QTransform t;
    GetTransform(t);
    const QPointF p(testpt.X, testpt.Y);
    // The handles are tested before the area, since they can overlap it; otherwise a grip inside
    // the object would start a move instead of a resize or rotation.
    if (HitTestHandles(t, testpt, CanRotate(), CanResize(), CanCornerResize(), objpt, hitrgn))
        return true;
    if (t.map(TestShape()).contains(p)) {
        objpt = testpt;
        hitrgn = htObjArea;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Copies and table segments

TOV_Object* TOV_SegmentObject::CreateCopy(TOV_Object* aParent, bool)
{
    // Created without a parent and added only at the end, when the fields that decide its place
    // among the children are set. With a null aParent the caller owns the copy.
    TOV_SegmentObject* c = Create(nullptr);
    c->FSegmenttype = FSegmenttype;
    c->FDrawType = FDrawType;
    c->FRect = FRect;
    if (FPath)
        c->FPath = std::make_unique<QPainterPath>(*FPath);
    c->FFillColor = FFillColor;
    c->FLineColor = FLineColor;
    c->FLineWidth = FLineWidth;
    c->FLabelPos = FLabelPos;
    c->FSeatIdx = FSeatIdx;
    c->FCustomImageIndex = FCustomImageIndex;
    c->FCustomImageName = FCustomImageName;
    c->FSegmentImages = FSegmentImages;
    c->CopyCommonFields(*this);
    c->FHint = FHint;
    c->FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
    if (aParent)
        aParent->AddChild(c);
    return c;
}

// Returns a new segment that the caller owns, or nullptr for a polygon, which has no table segment
// form; callers must be ready for that.
TTableSegment* TOV_SegmentObject::CreateTableSegment()
{
    const TPoint tl = ETopLeft();
    const TXYWH r{tl.x, tl.y, FRect.width, FRect.height};
    // A negative width must be cut to 0 before the cast: -1 as unsigned would become an enormous
    // line width.
    const unsigned lw = static_cast<unsigned>(std::max(0, FLineWidth));
    TTableSegment* seg = nullptr;
    switch (FDrawType) {
    case sdtImage:
        if (FSegmenttype == ts_Custom) {
            seg = TTableSegment::CreateCustomImage(r.x, r.y, FCustomImageName, FCreateSeat, 0, 0);
        } else {
            seg = new TTableSegment(r.x, r.y, FSegmenttype, FCreateSeat);
            seg->FSegmentImages = FSegmentImages;
        }
        break;
    case sdtFillRect: seg = TTableSegment::CreateRectFill(r, FFillColor, FLineColor, lw); break;
    case sdtFillEllipse: seg = TTableSegment::CreateEllipseFill(r, FFillColor, FLineColor, lw); break;
    case sdtTableText: seg = TTableSegment::CreateText(r, FFillColor); break;
    case sdtRoundTable: seg = TTableSegment::CreateRoundTable(r, FFillColor); break;
    case sdtFillRoundRect: seg = TTableSegment::CreateRoundRectFill(r, FFillColor, FLineColor, lw); break;
    case sdtCustomImage: seg = TTableSegment::CreateCustomImage2(r, FCustomImageName); break;
    case sdtFillPoly: return nullptr;
    }
    if (!seg)
        return nullptr;
    // Tiles are created with a position only, so the full rectangle is set here for every kind,
    // together with the rotation, which none of the calls above receives.
    seg->FRect = r;
    seg->FRotationAngle = FRotationAngle;
    if (IsSeat())
        seg->FLabelPos = FLabelPos;
    return seg;
}

// ---------------------------------------------------------------------------
// XML

void TOV_SegmentObject::WriteXML(QIODevice& textfile)
{
    WriteXmlBytes(textfile, "<tb-segment ");
    WriteXMLAttributes(textfile);
    WriteXmlLine(textfile, ">");
    WriteXMLContent(textfile);
    WriteXmlLine(textfile, "</tb-segment>");
}

// Writes what CreateFromXML reads back, so a change to an attribute's name or condition has to be
// made in both.
void TOV_SegmentObject::WriteXMLAttributes(QIODevice& textfile)
{
    QByteArray a;
    a += XmlAttrInt("type", FSegmenttype);
    a += XmlAttrInt("drawtype", FDrawType);
    a += XmlAttrInt("left", FRect.x);
    a += XmlAttrInt("top", FRect.y);
    a += XmlAttrInt("width", FRect.width);
    a += XmlAttrInt("height", FRect.height);
    if (angle() != 0)
        a += XmlAttrInt("angle", angle());
    // A round table top keeps its colour too.
    if (hasColours(FDrawType) || FDrawType == sdtRoundTable) {
        a += XmlAttrInt("linewidth", FLineWidth);
        a += XmlAttr("linecolor", ColorToHexARGB(FLineColor));
        a += XmlAttr("fillcolor", ColorToHexARGB(FFillColor));
    }
    if (FDrawType == sdtImage) {
        // A named picture takes precedence: the style is written only when there is none, so a
        // tile never carries both attributes.
        if (!FCustomImageName.isEmpty())
            a += XmlAttr("image", FCustomImageName);
        else if (FSegmentImages)
            a += XmlAttr("style", FSegmentImages->stylename());
    }
    if (FDrawType == sdtCustomImage) {
        QString filename, folder;
        // Splits the path into an image folder and a name relative to it. ReadSegmentPicture joins
        // them again through ResolveCustomImagePath.
        SplitCustomImagePath(FCustomImageName, filename, folder);
        a += XmlAttr("filename", filename);
        a += XmlAttr("path", folder);
    }
    if (IsSeat())
        a += XmlAttrInt("labelpos", FLabelPos);
    // The texts every object keeps (names and hints of library segments).
    if (!FLabel.isEmpty())
        a += XmlAttr("label", FLabel);
    if (!FName.isEmpty())
        a += XmlAttr("name", FName);
    if (!FDescription.isEmpty())
        a += XmlAttr("description", FDescription);
    if (!FHint.isEmpty())
        a += XmlAttr("hint", EscapeText(FHint));
    // Written as raw text, so the trailing space is needed to separate it from a following
    // category.
    if (FUserObject)
        a += "user=\"1\" ";
    if (!FCategory.isEmpty())
        a += XmlAttr("category", FCategory);
    WriteXmlBytes(textfile, a);
}

// ---------------------------------------------------------------------------
// The designer's root

TOV_TEGroup::TOV_TEGroup(TOV_Object* aParent, const TXYWH& ARect) : TOV_Group(aParent, ARect) {}

void TOV_TEGroup::AddChild(TOV_Object* child)
{
    // The child is added first and the whole list sorted afterwards, so the type and draw type
    // must be final by then; changing them later doesn't move the object until the next sort.
    TOV_Group::AddChild(child);
    SortObjects();
}

// Numbers the seats of the whole design in child order. The incoming counter is ignored and reset
// to 0 at the end. A table with 4 seats followed by a single seat gives 1 to 4 and then 5.
void TOV_TEGroup::RenumSeats(int& counter)
{
    counter = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        TOV_Object* c = ChildAt(i);
        if (c->SeatCount() > 0)
            c->RenumSeats(counter);
    }
    counter = 0;
}

void TOV_TEGroup::SortObjects()
{
    // Splitting into three lists keeps the existing order within each, so seat numbers don't jump
    // when something else is added.
    QList<TOV_Object*> others, seats, texts;
    for (TOV_Object* c : FChildren) {
        // Sorting a table also numbers its seats from 1 on their own; RenumSeats of this root is
        // needed afterwards for numbers that run across tables.
        if (auto* og = dynamic_cast<TOV_TEObjectGroup*>(c))
            og->SortObjects();
        auto* s = dynamic_cast<TOV_SegmentObject*>(c);
        if (s && s->IsSeat())
            seats.append(c);
        else if (s && s->DrawType() == sdtTableText)
            texts.append(c);
        else
            others.append(c);
    }
    FChildren = others + seats + texts;
}

void TOV_TEGroup::NotifyTreeChanged()
{
    // The counter only satisfies the signature, as RenumSeats of the root starts from 0 by itself.
    int counter = 0;
    RenumSeats(counter);
}

// ---------------------------------------------------------------------------
// A table in the designer

TOV_TEObjectGroup::TOV_TEObjectGroup(TOV_Object* aParent, const TXYWH& ARect) : TOV_ObjectGroup(aParent, ARect) {}

// Unlike the root, a table doesn't reset the counter, so its seats continue from those before it.
void TOV_TEObjectGroup::RenumSeats(int& counter)
{
    for (int i = 0; i < ChildCount(); ++i) {
        TOV_Object* c = ChildAt(i);
        if (c->SeatCount() > 0)
            c->RenumSeats(counter);
    }
}

void TOV_TEObjectGroup::SortObjects()
{
    QList<TOV_Object*> others, seats, texts;
    for (TOV_Object* c : FChildren) {
        if (auto* og = dynamic_cast<TOV_TEObjectGroup*>(c))
            og->SortObjects();
        const int w = c->GetSortWeight();
        if (w == 2)
            texts.append(c);
        else if (w == 3)
            seats.append(c);
        else
            others.append(c);
    }
    // One counter is shared by all seats of this table, so they are numbered from 1 in their
    // sorted order.
    int n = 0;
    for (TOV_Object* s : seats)
        s->RenumSeats(n);
    FChildren = others + seats + texts;
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// Lets code that knows only ITableDesignObjects create and examine the designer's objects. It
// holds no state, so a single instance serves every caller.
class TDesignObjects : public ITableDesignObjects {
public:
    TOV_ObjectGroup* CreateTEObjectGroup(TOV_Object* aParent, const TXYWH& ARect) override
    {
        return new TOV_TEObjectGroup(aParent, ARect);
    }
    TOV_Object* CreateSegment(TOV_Object* aParent, const TTableSegment& segment, TSegmentImageList* style) override
    {
        return TOV_SegmentObject::CreateSegment(aParent, segment, style);
    }
    TOV_Object* CreateLabel(TOV_Object* aParent, const TXYWH& ARect) override
    {
        return TOV_SegmentObject::CreateLabel(aParent, ARect);
    }
    TTableSegment* CreateTableSegment(TOV_Object* segmentobject) override
    {
        auto* s = dynamic_cast<TOV_SegmentObject*>(segmentobject);
        // Gives nullptr for an object that isn't a segment object as well as for a polygon, so a
        // null result doesn't tell the two apart.
        return s ? s->CreateTableSegment() : nullptr;
    }
    bool IsSegmentObject(TOV_Object* obj) override { return dynamic_cast<TOV_SegmentObject*>(obj) != nullptr; }
};

} // namespace

// Has to run before a document with tb-segment elements is read and before the table design
// services are used.
void RegisterSegmentObjectElements()
{
    TRoomElementHandler segment;
    segment.start = [](TOV_Object* open, const TXmlAttribs& a) -> TOV_Object* {
        return TOV_SegmentObject::CreateFromXML(open, a);
    };
    RegisterRoomElement(QStringLiteral("tb-segment"), segment);
    // Static because the services keep only its address, which must stay valid after this function
    // returns. A second call sets the same address again.
    static TDesignObjects design;
    TableServices().tableDesign = &design;
}
