/*
 * Keeps a table as a list of drawing segments it owns plus child objects such as seats, placed
 * relative to the table's top left corner. Most shapes split their angle: whole quarter turns are
 * worked into the stored geometry, and the rest, -45 to 44 degrees, is applied while drawing and
 * hit testing; free-angle shapes leave the geometry alone and turn as a whole. FTurnCount says how
 * many quarter turns the geometry already contains, so loading and copying must set it to match.
 * Drawing goes through a cached bitmap of the segments, renewed when FModified is set, and side
 * resizes go through the table factory.
 */
#include "rooms/table.h"

#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/txtutils.h"
#include "rooms/guest.h"
#include "rooms/keptelement.h"
#include "rooms/objectgroup.h"
#include "rooms/roomxml.h"
#include "rooms/roomxmlreader.h"
#include "rooms/seat.h"
#include "rooms/tablefactory.h"
#include "rooms/tableservices.h"
#include "rooms/userobjects.h"

#include <QIODevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Indexed by the numeric value of TTableShape, so the order must follow that enum. The "shape"
// attribute of a saved table holds these names, so a renamed entry would make existing tables of
// that kind load as tsUnknown.
const char* const ShapeNames[] = {"unknown", "RECT",    "LSHAPE",   "USHAPE", "ROUND",
                                  "DFLOOR",  "SEATROW", "BEERTENT", "CUSTOM", "SEMINAR"};
// Has to equal the number of names above, because the range check and the name search both stop at
// it.
constexpr int ShapeCount = 10;

// Largest table drawing kept as a cached bitmap (pixels); larger tables draw
// their segments on every paint instead of holding hundreds of megabytes.
constexpr qint64 MaxCachePixels = 4096LL * 4096LL;

// The rectangle is mapped as a path, not as a rectangle: QTransform::mapRect would give the
// upright bounding box, and points beside a turned table's corners would then count as hits.
bool inMappedRect(const QTransform& t, const QRectF& r, const QPointF& p)
{
    QPainterPath path;
    path.addRect(r);
    return t.map(path).contains(p);
}

// The 11 by 11 square around c (c - 5 .. c + 5), mapped through t.
bool inMappedSquare(const QTransform& t, const QPointF& c, const QPointF& p)
{
    return inMappedRect(t, QRectF(c.x() - 5, c.y() - 5, 11, 11), p);
}

TPointF toPointF(const QPointF& p) { return {static_cast<float>(p.x()), static_cast<float>(p.y())}; }

// The rectangle spanned by two points, width and height non-negative.
TXYWH spanned(int x1, int y1, int x2, int y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

// A rectangle (x, y, w, h) turned a quarter clockwise about (cx, cy).
TXYWH turnedRect(const TXYWH& r, int cx, int cy)
{
    // Both corners are turned by x' = cx - (y - cy), y' = cy + (x - cx), and spanned() puts them
    // back in order. On a 100 by 60 table (centre 50, 30) the rectangle (0, 0, 10, 20) gives the
    // corners (80, -20) and (60, -10), so (60, -20, 20, 10). The result may have negative
    // coordinates; rotate() moves the layout back afterwards.
    const int x1 = r.x, y1 = r.y;
    const int x2 = CheckedAdd(r.x, r.width), y2 = CheckedAdd(r.y, r.height);
    return spanned(cx - (y1 - cy), cy + (x1 - cx), cx - (y2 - cy), cy + (x2 - cx));
}

void mirrorRect(TXYWH& r, int cx, int cy, bool bX, bool bY)
{
    // The far edge becomes the near one, hence the width is subtracted too: with cx = 50 a
    // rectangle at x = 10, 20 wide, lands at 100 - 10 - 20 = 70. Width and height do not change.
    if (bX)
        r.x = CheckedSub(CheckedSub(2 * cx, r.x), r.width);
    if (bY)
        r.y = CheckedSub(CheckedSub(2 * cy, r.y), r.height);
}

// Goes the same way round as turnedRect: what lies left of the centre comes to lie above it. The
// two must agree, or a turned seat would face away from its table. Other values pass through
// unchanged.
TSeatOrientation turnedOrient(TSeatOrientation o)
{
    switch (o) {
    case soLeftOfTable: return soTopOfTable;
    case soTopOfTable: return soRightOfTable;
    case soRightOfTable: return soBottomOfTable;
    case soBottomOfTable: return soLeftOfTable;
    default: return o;
    }
}

TSeatLabelPosition turnedLabelPos(TSeatLabelPosition p)
{
    switch (p) {
    case slpOnTop: return slpOnRight;
    case slpOnRight: return slpOnBottom;
    case slpOnBottom: return slpOnLeft;
    case slpOnLeft: return slpOnTop;
    default: return p;
    }
}

// Widens the edges (l, t, r, b) by the rectangle (x, y, w, h).
void widen(qint64& l, qint64& t, qint64& r, qint64& b, const TXYWH& rc)
{
    // The sums are made in 64 bits, so a rectangle near the int limit cannot overflow here;
    // ContentEdges checks the range once at the end.
    l = std::min<qint64>(l, rc.x);
    t = std::min<qint64>(t, rc.y);
    r = std::max<qint64>(r, static_cast<qint64>(rc.x) + rc.width);
    b = std::max<qint64>(b, static_cast<qint64>(rc.y) + rc.height);
}

} // namespace

// ---------------------------------------------------------------------------
// Kinds

QString TableShapeName(TTableShape shape)
{
    // The value is checked before it is used as an index, so a shape outside the list yields
    // "unknown" and does not read past the array.
    const int s = static_cast<int>(shape);
    return s >= 0 && s < ShapeCount ? QString::fromLatin1(ShapeNames[s]) : QStringLiteral("unknown");
}

TTableShape TableShapeFromName(const QString& name)
{
    // Case does not matter in the comparison, and a name that is not in the list, an empty one
    // included, falls through to tsUnknown.
    for (int i = 0; i < ShapeCount; ++i)
        if (name.compare(QLatin1String(ShapeNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TTableShape>(i);
    return tsUnknown;
}

bool IsFreeAngleShape(TTableShape shape)
{
    // Decides how an angle is handled throughout: for these shapes rotate() does nothing and
    // ReadRotAngle() returns the full angle, while for the others it returns only what is left
    // after the quarter turns.
    return shape == tsROUND || shape == tsCUSTOM || shape == tsBEERTENT || shape == tsSEMINAR;
}

// A tile picture is drawn upright in its place, so turning its rectangle is not enough: the tile
// for the next side or corner clockwise has to replace it. Four steps lead back to the start, as
// in ts_TL, ts_TR, ts_BR, ts_BL, ts_TL. Types without a direction, such as ts_Custom, are returned
// as they are.
TTableSegmentType RotatedSegmentType(TTableSegmentType t)
{
    switch (t) {
    case ts_TL: return ts_TR;
    case ts_TR: return ts_BR;
    case ts_BR: return ts_BL;
    case ts_BL: return ts_TL;
    case ts_TE: return ts_RE;
    case ts_RE: return ts_BE;
    case ts_BE: return ts_LE;
    case ts_LE: return ts_TE;
    case ts_LT: return ts_RT;
    case ts_RT: return ts_RB;
    case ts_RB: return ts_LB;
    case ts_LB: return ts_LT;
    case ts_TS: return ts_RS;
    case ts_RS: return ts_BS;
    case ts_BS: return ts_LS;
    case ts_LS: return ts_TS;
    case ts_TSc: return ts_RSc;
    case ts_RSc: return ts_BSc;
    case ts_BSc: return ts_LSc;
    case ts_LSc: return ts_TSc;
    default: return t;
    }
}

// bX swaps left and right, bY top and bottom, one after the other, so both together equal a half
// turn: ts_TL becomes ts_TR and then ts_BR. Edges lying along the mirrored direction keep their
// type, as ts_TE does under bX alone.
TTableSegmentType MirroredSegmentType(TTableSegmentType t, bool bX, bool bY)
{
    if (bX) {
        switch (t) {
        case ts_TL: t = ts_TR; break;
        case ts_TR: t = ts_TL; break;
        case ts_BL: t = ts_BR; break;
        case ts_BR: t = ts_BL; break;
        case ts_LE: t = ts_RE; break;
        case ts_RE: t = ts_LE; break;
        case ts_LT: t = ts_RT; break;
        case ts_RT: t = ts_LT; break;
        case ts_LB: t = ts_RB; break;
        case ts_RB: t = ts_LB; break;
        case ts_LS: t = ts_RS; break;
        case ts_RS: t = ts_LS; break;
        case ts_LSc: t = ts_RSc; break;
        case ts_RSc: t = ts_LSc; break;
        default: break;
        }
    }
    if (bY) {
        switch (t) {
        case ts_TL: t = ts_BL; break;
        case ts_BL: t = ts_TL; break;
        case ts_TR: t = ts_BR; break;
        case ts_BR: t = ts_TR; break;
        case ts_TE: t = ts_BE; break;
        case ts_BE: t = ts_TE; break;
        case ts_LT: t = ts_LB; break;
        case ts_LB: t = ts_LT; break;
        case ts_RT: t = ts_RB; break;
        case ts_RB: t = ts_RT; break;
        case ts_TS: t = ts_BS; break;
        case ts_BS: t = ts_TS; break;
        case ts_TSc: t = ts_BSc; break;
        case ts_BSc: t = ts_TSc; break;
        default: break;
        }
    }
    return t;
}

// ---------------------------------------------------------------------------
// TTableParams

namespace {

// Stores the lowest byte first whatever the machine's own byte order, so saved tables can be
// exchanged: 258 becomes 02 01 00 00. The shift is done on the unsigned value so that negative
// numbers are well defined.
void putInt(QByteArray& b, int offset, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t getInt(const QByteArray& b, int offset)
{
    std::uint32_t u = 0;
    // The cast to uint8_t comes before the widening because char may be signed: a byte 0x80 would
    // otherwise become 0xFFFFFF80 and set the bits of the higher bytes as well.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b.at(offset + i))) << (8 * i);
    return static_cast<std::int32_t>(u);
}

} // namespace

// The record holds 13 integers of 4 bytes (0 to 51), the 25 bytes of the style name (52 to 76) and
// three single bytes (77 to 79), 80 in total. Saved tables carry this layout, so neither the order
// of the integers nor an offset may change, and FromBytes must list the fields in the same order.
QByteArray TTableParams::ToBytes() const
{
    QByteArray b(Size, '\0');
    const std::array<std::int32_t, 13> ints = {seats_h, seats_v, seats_h2, length_v, length_h, seats_l, seats_t,
                                               seats_r, seats_b, b_width,  r_width,  rotate,   mirror};
    for (int i = 0; i < 13; ++i)
        putInt(b, 4 * i, ints[static_cast<size_t>(i)]);
    for (int i = 0; i < 25; ++i)
        b[52 + i] = static_cast<char>(table_img[i]);
    b[77] = static_cast<char>(bBool1);
    b[78] = static_cast<char>(bBool2);
    b[79] = static_cast<char>(bBool3);
    return b;
}

TTableParams TTableParams::FromBytes(const QByteArray& bytes)
{
    // Longer input is cut and shorter input filled up with zero bytes, so the fixed offsets below
    // stay inside the array and fields absent from the input read as 0.
    QByteArray b = bytes.left(Size);
    b.append(QByteArray(Size - b.size(), '\0'));
    TTableParams p;
    std::array<std::int32_t*, 13> ints = {&p.seats_h, &p.seats_v, &p.seats_h2, &p.length_v, &p.length_h,
                                          &p.seats_l, &p.seats_t, &p.seats_r,  &p.seats_b,  &p.b_width,
                                          &p.r_width, &p.rotate,  &p.mirror};
    for (int i = 0; i < 13; ++i)
        *ints[static_cast<size_t>(i)] = getInt(b, 4 * i);
    for (int i = 0; i < 25; ++i)
        p.table_img[i] = static_cast<std::uint8_t>(b.at(52 + i));
    p.bBool1 = static_cast<std::uint8_t>(b.at(77));
    p.bBool2 = static_cast<std::uint8_t>(b.at(78));
    p.bBool3 = static_cast<std::uint8_t>(b.at(79));
    return p;
}

QString TTableParams::ToHex() const { return QString::fromLatin1(ToBytes().toHex().toUpper()); }

TTableParams TTableParams::FromHex(const QString& hex)
{
    QByteArray bytes;
    // Takes two digits per byte and stops at the first pair that is not hexadecimal, at a single
    // digit left over, or once the record is full. What was read up to there is kept and the rest
    // becomes 0: "0400000002" gives seats_h = 4 and, from the padded second integer, seats_v = 2.
    for (qsizetype i = 0; i + 1 < hex.size() && bytes.size() < Size; i += 2) {
        bool ok = false;
        const uint v = hex.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            break;
        bytes.append(static_cast<char>(v));
    }
    return FromBytes(bytes);
}

QString TTableParams::StyleName() const
{
    // The first byte is the length and up to 24 bytes of text follow. The limit matters for
    // records read from a file, where a length byte of, say, 200 would make the read run past the
    // array.
    const int len = std::min<int>(table_img[0], 24);
    return QString::fromUtf8(reinterpret_cast<const char*>(table_img + 1), len);
}

void TTableParams::SetStyleName(const QString& name)
{
    QByteArray u = name.toUtf8();
    if (u.size() > 24) {
        // With 23 plain letters followed by a two-byte character the text has 25 bytes; byte 24 is
        // a continuation byte, so the cut moves back to 23 and the whole last character is
        // dropped.
        qsizetype cut = 24;
        // Never cut inside a character: back up over continuation bytes.
        while (cut > 0 && (static_cast<std::uint8_t>(u.at(cut)) & 0xC0) == 0x80)
            --cut;
        u.truncate(cut);
    }
    // The full field is cleared first because ToBytes writes all 25 bytes; otherwise the tail of a
    // longer previous name would end up in the saved record.
    std::fill(std::begin(table_img), std::end(table_img), std::uint8_t(0));
    table_img[0] = static_cast<std::uint8_t>(u.size());
    for (qsizetype i = 0; i < u.size(); ++i)
        table_img[1 + i] = static_cast<std::uint8_t>(u.at(i));
}

// ---------------------------------------------------------------------------
// TOV_Table: construction

TOV_Table::TOV_Table(TOV_Object* aParent, const TXYWH& ARect) : TOV_Object(ovTable, aParent, ARect) {}

TOV_Table* TOV_Table::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs)
{
    auto* t = new TOV_Table(aParent, TXYWH{});
    t->FRect = {xmlattribs.IntValue(QStringLiteral("left")), xmlattribs.IntValue(QStringLiteral("top")),
                xmlattribs.IntValue(QStringLiteral("width")), xmlattribs.IntValue(QStringLiteral("height"))};
    t->FRotCenter = {t->FRect.width / 2.0f, t->FRect.height / 2.0f};
    // The common writer puts the hint's control characters and backslashes
    // as backslash sequences; all of them are undone, so that a hint with a
    // backslash or a tab does not change with every save.
    t->FHint = UnescapeText(xmlattribs.Value(QStringLiteral("hint")));
    QString style = xmlattribs.Value(QStringLiteral("segment-type"));
    if (style.isEmpty())
        style = DefaultTableStyle;
    // The tile set belongs to the style manager and is only referred to here; several tables may
    // point to the same one, and a table does not delete it.
    t->FSegmentImages = TableStyleManager().GetSegmentImages(style);
    // The angle is only remembered at this point. The handler for the closing tag applies it, when
    // the segments and seats inside the element have been read.
    t->FLoadAngle = xmlattribs.IntValue(QStringLiteral("angle"));
    // The saved geometry already contains its quarter turns, so their number is set in advance:
    // for 100 degrees (100 + 45) / 90 = 1. SetAngle then finds nothing to turn; with 0 here it
    // would turn the geometry a second time. The sum is made in 64 bits because the angle comes
    // from a file and may be close to the int limit.
    t->FTurnCount = static_cast<int>(((static_cast<qint64>(t->FLoadAngle) + 45) / 90) % 4);
    t->FCircSeats = xmlattribs.BoolValue(QStringLiteral("round-seats"));
    t->FLabelRect = {
        xmlattribs.IntValue(QStringLiteral("label-left")), xmlattribs.IntValue(QStringLiteral("label-top")),
        xmlattribs.IntValue(QStringLiteral("label-width")), xmlattribs.IntValue(QStringLiteral("label-height"))};
    t->FLabel = xmlattribs.Value(QStringLiteral("label"));
    // Written by the common writer; kept so that a table survives its round trip.
    t->FName = xmlattribs.Value(QStringLiteral("name"));
    t->FDescription = xmlattribs.Value(QStringLiteral("description"));
    t->FCategory = xmlattribs.Value(QStringLiteral("category"));
    t->FTableShape = TableShapeFromName(xmlattribs.Value(QStringLiteral("shape")));
    // Mirrors WriteXMLAttributes, which writes creation parameters for exactly these shapes.
    if (t->FTableShape != tsUnknown && t->FTableShape != tsCUSTOM)
        t->fCreationParams = TTableParams::FromHex(xmlattribs.Value(QStringLiteral("creation-params")));
    return t;
}

TOV_Table::~TOV_Table()
{
    // Holders of the table heard of it from its room before (roomnotifier.h).
    FreeSegments();
}

void TOV_Table::FreeSegments()
{
    qDeleteAll(FSegments);
    FSegments.clear();
}

// ---------------------------------------------------------------------------
// Seats

void TOV_Table::AddSeat(TOV_Seat* Seat)
{
    if (!Seat)
        return;
    FSeats.append(Seat);
    Seat->SetETable(this);
    // The ID is the new length of the list, so the first seat added gets "1", the second "2".
    Seat->SetSeatID(QString::number(FSeats.size()));
}

void TOV_Table::RemoveSeat(TOV_Seat* Seat)
{
    if (FSeats.isEmpty() || !Seat)
        return;
    // Only the link between table and seat is cut; the seat itself is not deleted.
    FSeats.removeOne(Seat);
    Seat->SetETable(nullptr);
}

// QList::value returns a null pointer for an index outside the list, so callers may pass an
// unchecked one but must test the result.
TOV_Seat* TOV_Table::SeatAt(int index) const { return FSeats.value(index); }

bool TOV_Table::SetGuest(TOV_Guest* guest)
{
    if (FSeats.isEmpty() || !guest)
        return false;
    // First pass: the first free seat reserved for the guest's role wins, even if an ordinary free
    // seat comes earlier in the list. Seats with a negative role are left for the second pass.
    for (TOV_Seat* seat : FSeats) {
        if (seat->EGuest() || seat->ESeatRole() < 0)
            continue;
        if (seat->ESeatRole() == static_cast<int>(guest->ERole())) {
            seat->SetGuest(guest);
            // The seat may turn the guest down, so success is read from the guest's own seat
            // afterwards. After a refusal no other seat is tried.
            return guest->Seat() == seat;
        }
    }
    // Second pass: the first free seat in list order, whatever its role. A guest who is already at
    // this table and is met before a free seat stays there, and that counts as success.
    for (TOV_Seat* seat : FSeats) {
        if (seat->EGuest() == guest)
            return true;
        if (!seat->EGuest()) {
            seat->SetGuest(guest);
            return guest->Seat() == seat;
        }
    }
    return false;
}

void TOV_Table::SetGuests(const QList<TOV_Guest*>& guestlist)
{
    // Guests and seats are paired by position, and the surplus on either side is ignored. A null
    // entry skips its seat without emptying it, so {A, null, B} fills seats 0 and 2.
    const int n = std::min(SeatListCount(), static_cast<int>(guestlist.size()));
    for (int i = 0; i < n; ++i)
        if (guestlist.at(i))
            FSeats.at(i)->SetGuest(guestlist.at(i));
}

TOV_Seat* TOV_Table::FindNextAvailableSeat(TOV_Seat* Seat)
{
    if (FSeats.isEmpty() || !Seat)
        return nullptr;
    TOV_Seat* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    // Occupied seats are passed over, so the result is null when the table is full. The seat
    // passed in is not excluded and can itself be the answer if it is free.
    for (TOV_Seat* s : FSeats) {
        if (s->EGuest())
            continue;
        const float d = s->CalcDistance(Seat);
        if (d <= bestDistance) { // the later seat wins a tie
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

void TOV_Table::UnseatAllGuests()
{
    // Walks over a copy of the list, so the loop stays valid even if unseating a guest leads to a
    // change of FSeats.
    const QList<TOV_Seat*> seats = FSeats;
    for (TOV_Seat* s : seats)
        if (TOV_Guest* g = s->EGuest())
            g->Unseat();
}

int TOV_Table::OccupiedSeatCount()
{
    if (FSeats.isEmpty())
        return 0;
    return static_cast<int>(std::count_if(FSeats.cbegin(), FSeats.cend(), [](TOV_Seat* s) { return s->EGuest(); }));
}

bool TOV_Table::HasGuests() { return OccupiedSeatCount() > 0; }

int TOV_Table::ReadSeatCount() { return SeatListCount(); }

void TOV_Table::CalcSeatCount(int& totalcount, int& occupied)
{
    // Adds to the caller's numbers and does not reset them, so one pair of counters can be passed
    // through several objects; the caller has to start them at 0.
    totalcount += SeatListCount();
    occupied += OccupiedSeatCount();
}

void TOV_Table::RenumSeats(int& sc)
{
    // The same counter is handed from child to child in list order, so the order of FChildren
    // decides the numbering. Children without seats do not see it.
    for (TOV_Object* c : FChildren)
        if (c->SeatCount() > 0)
            c->RenumSeats(sc);
}

double TOV_Table::CalculateScore()
{
    if (FSeats.isEmpty())
        return 0;
    // The mean over the seated guests only: two guests with 100 and 50 at a table for eight give
    // 75, not a value diluted by six free seats. A table without guests scores 0, which also
    // avoids the division by zero.
    double sum = 0;
    int count = 0;
    for (TOV_Seat* s : FSeats) {
        TOV_Guest* g = s->EGuest();
        if (!g)
            continue;
        g->CalculateScore();
        sum += g->GuestScore();
        ++count;
    }
    return count > 0 ? sum / count : 0;
}

int TOV_Table::CalculateHarmonyIndex()
{
    if (FSeats.isEmpty())
        return 0;
    for (TOV_Seat* s : FSeats) {
        TOV_Guest* g = s->EGuest();
        if (!g)
            continue;
        g->CalculateScore();
        // Here a seated guest without wishes counts as perfectly placed.
        if (g->GuestlinkCount() == 0)
            g->SetGuestScore(100);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Segments

TTableSegment* TOV_Table::AddSegment(int x, int y, TTableSegmentType segtype, bool bWithSeat)
{
    auto* seg = new TTableSegment(x, y, segtype, bWithSeat);
    seg->FRect.x = x;
    seg->FRect.y = y;
    // The tile decides the segment's size. Without a tile set the size stays as the constructor
    // left it.
    if (FSegmentImages) {
        const QImage tile = FSegmentImages->Image(segtype);
        seg->FRect.width = tile.width();
        seg->FRect.height = tile.height();
    }
    FSegments.append(seg);
    return seg;
}

void TOV_Table::AppendSegment(TTableSegment* segment)
{
    // The table takes over the segment: FreeSegments deletes it, so the caller must not do so nor
    // add the same pointer to a second table.
    if (segment)
        FSegments.append(segment);
}

void TOV_Table::RemoveSegment(TTableSegment* segment)
{
    // The segment is deleted only if it was in this table's list, so a pointer to another table's
    // segment does no harm. The caller's pointer is invalid after a successful removal.
    if (FSegments.removeOne(segment))
        delete segment;
}

TTableSegment* TOV_Table::AddFillSegment(const TXYWH& ARect, QRgb FillColor)
{
    TTableSegment* seg = TTableSegment::CreateRectFill(ARect, FillColor, 0, 0);
    FSegments.append(seg);
    return seg;
}

TTableSegment* TOV_Table::AddCircleSegment(const TXYWH& ARect, QRgb FillColor)
{
    TTableSegment* seg = TTableSegment::CreateEllipseFill(ARect, FillColor, 0, 0);
    FSegments.append(seg);
    return seg;
}

TTableSegment* TOV_Table::AddRoundTableSegment(const TXYWH& ARect, QRgb FillColor)
{
    TTableSegment* seg = TTableSegment::CreateRoundTable(ARect, FillColor);
    FSegments.append(seg);
    return seg;
}

TTableSegment* TOV_Table::AddTextSegment(const TXYWH& ARect, QRgb FillColor)
{
    TTableSegment* seg = TTableSegment::CreateText(ARect, FillColor);
    FSegments.append(seg);
    return seg;
}

// ---------------------------------------------------------------------------
// Names and fields

QString TOV_Table::ReadEObjectTypeID() { return QStringLiteral("OV_TABLE"); }

QString TOV_Table::ReadAutoName()
{
    // FTableIdx counts from 0 and the displayed number from 1, so index 0 reads "Table 1" in the
    // default text.
    return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("AUTO_TABLE_NAME"), QStringLiteral("Table %d"),
                            {FTableIdx + 1});
}

QString TOV_Table::ReadETableID()
{
    // A table inside a group goes by the ID of the outermost group, so the parts of a combined
    // table show one name. Otherwise its own label counts, and the automatic name is used only
    // when that is empty.
    TOV_Object* outer = FindOutermostTable(this);
    if (outer && outer != this && outer->EObjType() == ovObjGroup)
        return outer->ETableID();
    if (!FLabel.isEmpty())
        return FLabel;
    return ReadAutoName();
}

QString TOV_Table::ReadEDisplayName() { return ETableID(); }

QString TOV_Table::GetMetaData(const QString& fieldname) const
{
    return FMetaData ? FMetaData->GetField(fieldname) : QString();
}

// ---------------------------------------------------------------------------
// Angle, turning and mirroring

void TOV_Table::SetAngle(int a)
{
    TOV_Object::SetAngle(a);
    // Free-angle shapes need a new bitmap at every angle, because the seat tiles of a round table
    // are drawn into it turned back by the current angle. For the other shapes the bitmap stays
    // valid until a quarter turn, and rotate() marks that itself.
    if (IsFreeAngleShape(FTableShape))
        FModified = true;
    // Rounds to the nearest quarter: 44 degrees give 0, 45 give 1, and 315 give 4, which wraps to
    // 0.
    const int turns = ((RoundToInt(FRotationAngle) + 45) / 90) % 4;
    if (turns != FTurnCount) {
        // rotate() only turns clockwise, so going back means going on round: from 3 to 0 takes 0 -
        // 3 + 4 = 1 step, from 0 to 3 takes 3 steps.
        const int steps = turns > FTurnCount ? turns - FTurnCount : turns - FTurnCount + 4;
        for (int i = 0; i < steps; ++i) {
            rotate();
            // The creation parameters are turned in step with the geometry, so that they still
            // describe the table as it stands.
            RotateCreationParams();
        }
    }
    FTurnCount = turns;
}

int TOV_Table::ReadRotAngle()
{
    if (IsFreeAngleShape(FTableShape))
        return RoundToInt(FRotationAngle) % 360;
    // What remains after the quarter turns already in the geometry, from -45 to 44 for angles from
    // 0 up. At 80 degrees 125 % 90 - 45 = -10: SetAngle has turned the geometry by 90, and drawing
    // turns it back by 10. This rounding and the one in SetAngle must switch at the same angles,
    // or the table would jump by a quarter.
    return (RoundToInt(static_cast<double>(FRotationAngle) + 45) % 90) - 45;
}

void TOV_Table::RotateCreationParams() { fCreationParams.rotate = (fCreationParams.rotate + 1) % 4; }

void TOV_Table::rotate()
{
    if (IsFreeAngleShape(FTableShape))
        return;
    // The centre is taken once from the old size and used for segments, label and children alike,
    // so they keep their places relative to each other. FRect gets its new size only after that,
    // in FitToContent.
    const int cx = FRect.width / 2;
    const int cy = FRect.height / 2;
    for (TTableSegment* seg : FSegments) {
        seg->FRect = turnedRect(seg->FRect, cx, cy);
        if (seg->FDrawType == sdtImage)
            seg->FSegmenttype = RotatedSegmentType(seg->FSegmenttype);
        // The segment's path has to be rebuilt because its rectangle has just changed.
        seg->BuildPath();
    }
    FLabelRect = turnedRect(FLabelRect, cx, cy);
    if (!FChildren.isEmpty()) {
        for (TOV_Object* c : FChildren) {
            c->SetERect(turnedRect(c->ERect(), cx, cy));
            if (auto* seat = dynamic_cast<TOV_Seat*>(c)) {
                seat->SetESeatOrient(turnedOrient(seat->ESeatOrient()));
                seat->SetLabelPos(turnedLabelPos(seat->LabelPos()));
            }
        }
    }
    FModified = true;
    FitToContent();
    // Width and height have swapped, so the corner is moved to keep the centre in place. A 100 by
    // 60 table becomes 60 by 100: x changes by -(30 - 50) = +20 and y by -(50 - 30) = -20, and x +
    // 20 + 30 is again the old centre x + 50.
    FRect.x = CheckedSub(FRect.x, FRect.width / 2 - cx);
    FRect.y = CheckedSub(FRect.y, FRect.height / 2 - cy);
    FRotCenter = {FRect.width / 2.0f, FRect.height / 2.0f};
    FEditRect = FRect;
}

void TOV_Table::mirror(bool bX, bool bY)
{
    const int cx = FRect.width / 2;
    const int cy = FRect.height / 2;
    for (TTableSegment* seg : FSegments) {
        mirrorRect(seg->FRect, cx, cy, bX, bY);
        if (seg->FDrawType == sdtImage)
            seg->FSegmenttype = MirroredSegmentType(seg->FSegmenttype, bX, bY);
    }
    mirrorRect(FLabelRect, cx, cy, bX, bY);
    if (!FChildren.isEmpty()) {
        for (TOV_Object* c : FChildren) {
            TXYWH r = c->ERect();
            mirrorRect(r, cx, cy, bX, bY);
            c->SetERect(r);
            auto* seat = dynamic_cast<TOV_Seat*>(c);
            if (!seat)
                continue;
            // Moving the rectangle is not enough: the seat's side of the table and the side its
            // label stands on have to be swapped as well. Only the pair along the mirrored
            // direction changes, so a seat above the table stays above under bX.
            TSeatOrientation o = seat->ESeatOrient();
            TSeatLabelPosition p = seat->LabelPos();
            if (bX) {
                o = o == soLeftOfTable ? soRightOfTable : o == soRightOfTable ? soLeftOfTable : o;
                p = p == slpOnLeft ? slpOnRight : p == slpOnRight ? slpOnLeft : p;
            }
            if (bY) {
                o = o == soTopOfTable ? soBottomOfTable : o == soBottomOfTable ? soTopOfTable : o;
                p = p == slpOnTop ? slpOnBottom : p == slpOnBottom ? slpOnTop : p;
            }
            seat->SetESeatOrient(o);
            seat->SetLabelPos(p);
        }
    }
    FModified = true;
}

void TOV_Table::GetTransform(QTransform& transform)
{
    // The parent goes first because each QTransform call acts before the earlier ones on a mapped
    // point: a point of the table is turned about its centre, moved to the table's position and
    // then taken through the parents.
    if (FParent)
        FParent->GetTransform(transform);
    transform.translate(FRect.x, FRect.y);
    if (FRotationAngle != 0) {
        const double cx = FRect.width / 2.0;
        const double cy = FRect.height / 2.0;
        transform.translate(cx, cy);
        transform.rotate(ReadRotAngle());
        transform.translate(-cx, -cy);
    }
}

// Uses the remaining angle only, since FRect already has the quarter turns in it: a rectangular
// table at 90 degrees gives FRect unchanged.
void TOV_Table::GetRotatedBounds(TXYWH& r) { r = RotatedBounds(FRect, ReadRotAngle()); }

// ---------------------------------------------------------------------------
// Bounds and size

bool TOV_Table::ContentEdges(int& l, int& t, int& r, int& b)
{
    // Starts with the edges reversed, so the first rectangle sets all four. Without children and
    // segments the values stay meaningless, which is why the result is then false and nothing is
    // written to the parameters.
    qint64 L = std::numeric_limits<qint64>::max(), T = L;
    qint64 R = std::numeric_limits<qint64>::min(), B = R;
    bool any = false;
    if (!FChildren.isEmpty()) {
        for (TOV_Object* c : FChildren) {
            TXYWH cb;
            c->GetBounds(cb);
            widen(L, T, R, B, cb);
            any = true;
        }
    }
    for (TTableSegment* seg : FSegments) {
        widen(L, T, R, B, seg->CalcBoundingRect());
        any = true;
    }
    if (!any)
        return false;
    // Brings the edges back to int and throws EIntOverflow when one does not fit, so a layout with
    // absurd coordinates fails here and does not wrap round to a wrong size.
    auto fit = [](qint64 v) {
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            throw EIntOverflow(QStringLiteral("Integer overflow"));
        return static_cast<int>(v);
    };
    l = fit(L);
    t = fit(T);
    r = fit(R);
    b = fit(B);
    return true;
}

void TOV_Table::GetBounds(TXYWH& r)
{
    int l, t, rr, b;
    // The result is in the table's own coordinates, unlike FRect, and does not take the label box
    // into account. A table without content gives an empty rectangle.
    if (!ContentEdges(l, t, rr, b)) {
        r = TXYWH{};
        return;
    }
    r = FromEdges(TRect{l, t, rr, b});
}

void TOV_Table::AdjustSize()
{
    TOV_Object::AdjustSize();
    for (TTableSegment* seg : FSegments) {
        const TXYWH sb = seg->CalcBoundingRect();
        const int L = FRect.x, T = FRect.y;
        const int R = CheckedAdd(FRect.x, FRect.width), B = CheckedAdd(FRect.y, FRect.height);
        int nl = std::min(CheckedAdd(sb.x, L), L);
        int nt = std::min(CheckedAdd(sb.y, T), T);
        const int nr = std::max(CheckedAdd(sb.x, sb.width), R);
        const int nb = std::max(CheckedAdd(sb.y, sb.height), B);
        nl = std::max(nl, 0);
        nt = std::max(nt, 0);
        FRect = FromEdges(TRect{nl, nt, nr, nb});
    }
}

void ShiftSegmentLayout(TOV_Object* owner, const QList<TTableSegment*>& segments, TXYWH& labelBox, int dx, int dy)
{
    // Segments, label box and children move by the same amount, so the layout keeps its form. The
    // owner's own rectangle is not touched; the caller has to adjust it.
    for (TTableSegment* seg : segments) {
        seg->FRect.x = CheckedAdd(seg->FRect.x, dx);
        seg->FRect.y = CheckedAdd(seg->FRect.y, dy);
    }
    labelBox.x = CheckedAdd(labelBox.x, dx);
    labelBox.y = CheckedAdd(labelBox.y, dy);
    for (int i = 0; i < owner->ChildCount(); ++i) {
        TOV_Object* c = owner->ChildAt(i);
        TXYWH r = c->ERect();
        r.x = CheckedAdd(r.x, dx);
        r.y = CheckedAdd(r.y, dy);
        c->SetERect(r);
    }
}

void TOV_Table::FitToContent()
{
    TXYWH b;
    GetBounds(b);
    // Content already starting at (0, 0) needs no shift, and FRect then keeps its size too. An
    // empty table also leaves here, because its bounds are an empty rectangle.
    if (b.x == 0 && b.y == 0)
        return;
    // Moves the content so that its top left corner is the origin: bounds starting at (20, -20)
    // shift everything by (-20, 20). Drawing and hit testing rely on this, as both take the table
    // to cover (0, 0) to (width, height).
    ShiftSegmentLayout(this, FSegments, FLabelRect, -b.x, -b.y);
    GetBounds(b);
    FRect = TXYWH{CheckedAdd(FRect.x, b.x), CheckedAdd(FRect.y, b.y), b.width, b.height};
}

// ---------------------------------------------------------------------------
// Resizing

bool TOV_Table::CanResize()
{
    // Also decides whether HitTest looks for the side handles; a shape that returns false can only
    // be caught by a corner or its area.
    switch (FTableShape) {
    case tsRECT:
    case tsLSHAPE:
    case tsUSHAPE:
    case tsSEATROW:
    case tsBEERTENT:
    case tsSEMINAR: return true;
    default: return false;
    }
}

bool TOV_Table::RightResize(int dx, int /*dy*/)
{
    // The factory gets the wanted size and may settle on another one, so the caller has to read
    // the size from FRect afterwards.
    return TableFactory().ResizeTable(this, CheckedAdd(FRect.width, dx), FRect.height);
}

bool TOV_Table::BottomResize(int /*dx*/, int dy)
{
    return TableFactory().ResizeTable(this, FRect.width, CheckedAdd(FRect.height, dy));
}

bool TOV_Table::LeftResize(int dx, int /*dy*/)
{
    // The left edge must stay at 1 or more, and this is tested before the factory has changed
    // anything, so a refused resize leaves the table as it was.
    if (CheckedAdd(FRect.x, dx) < 1)
        return false;
    const int oldLeft = FRect.x, oldWidth = FRect.width;
    if (!TableFactory().ResizeTable(this, CheckedSub(FRect.width, dx), FRect.height))
        return false;
    // The right edge is held still using the width really reached, not the one asked for. From
    // left 100 and width 200 with dx = -30 the factory is asked for 230; if it settles on 220, the
    // left edge becomes 300 - 220 = 80.
    FRect.x = CheckedSub(CheckedAdd(oldLeft, oldWidth), FRect.width);
    FRotCenter.X -= static_cast<float>(oldWidth - FRect.width);
    return true;
}

bool TOV_Table::TopResize(int /*dx*/, int dy)
{
    if (CheckedAdd(FRect.y, dy) < 1)
        return false;
    const int oldTop = FRect.y, oldHeight = FRect.height;
    if (!TableFactory().ResizeTable(this, FRect.width, CheckedSub(FRect.height, dy)))
        return false;
    // As in LeftResize, but the bottom edge stays where it is: the top is worked out from the
    // height the factory arrived at.
    FRect.y = CheckedSub(CheckedAdd(oldTop, oldHeight), FRect.height);
    FRotCenter.Y -= static_cast<float>(oldHeight - FRect.height);
    return true;
}

// ---------------------------------------------------------------------------
// Hit testing and selection marks

bool TOV_Table::HitTest(const TPointF& testpt, TPointF& objpt, TPointF& /*offs*/, THitTestRegion& hitrgn)
{
    QTransform t;
    GetTransform(t);
    const QPointF p(testpt.X, testpt.Y);
    const double w = FRect.width, h = FRect.height;
    // Corners are tested first, then the side handles, then the area. The order matters because
    // the squares overlap the area, which would otherwise swallow their inner parts. The squares
    // also reach 5 units beyond the edge, so a point just outside the table can still catch a
    // corner.
    const std::array<QPointF, 4> corners = {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
    for (const QPointF& c : corners) {
        if (inMappedSquare(t, c, p)) {
            objpt = toPointF(t.map(c));
            hitrgn = htObjPoint;
            return true;
        }
    }
    if (CanResize()) {
        const std::array<std::pair<QPointF, THitTestRegion>, 4> handles = {
            std::pair{QPointF(0, h / 2), htLHandle}, std::pair{QPointF(w / 2, h), htBHandle},
            std::pair{QPointF(w, h / 2), htRHandle}, std::pair{QPointF(w / 2, 0), htTHandle}};
        for (const auto& [c, region] : handles) {
            if (inMappedSquare(t, c, p)) {
                objpt = toPointF(c);
                hitrgn = region;
                return true;
            }
        }
    }
    if (inMappedRect(t, QRectF(0, 0, w, h), p)) {
        objpt = testpt;
        hitrgn = htObjArea;
        return true;
    }
    return false;
}

void TOV_Table::DrawSelectionFrame(QPainter& g)
{
    TOV_Object::DrawSelectionFrame(g);
    switch (FTableShape) {
    case tsRECT:
    case tsLSHAPE:
    case tsUSHAPE:
    case tsDFLOOR:
    case tsSEATROW:
    case tsBEERTENT:
    case tsSEMINAR: {
        const QRectF r = QRectF(0, 0, FRect.width, FRect.height).normalized();
        // The same four middles of the sides that HitTest uses for its handles; the two lists have
        // to stay in step, or a mark would not react where it is drawn.
        for (const QPointF& c : {QPointF(r.left(), r.center().y()), QPointF(r.center().x(), r.bottom()),
                                 QPointF(r.right(), r.center().y()), QPointF(r.center().x(), r.top())})
            DrawHandleSquare(g, c);
        break;
    }
    default: break;
    }
}

TOV_Object* TOV_Table::GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected,
                                   bool bSearchInGroups, int& hitarea)
{
    // Builds on the caller's transform instead of walking up the parents as GetTransform does, so
    // the caller passes in everything above this table.
    QTransform t = g;
    t.translate(FRect.x, FRect.y);
    t.translate(FRotCenter.X, FRotCenter.Y);
    t.rotate(ReadRotAngle());
    t.translate(-FRotCenter.X, -FRotCenter.Y);
    gt = t;
    const QPointF p(pt.x, pt.y);
    TOV_Object* result = nullptr;
    if (inMappedRect(t, QRectF(0, 0, FRect.width, FRect.height), p)) {
        if (!FChildren.isEmpty()) {
            // Backwards, because children are drawn in list order and the last one lies on top;
            // the one the user sees is found first. A child hit takes precedence over the table
            // itself.
            for (qsizetype i = FChildren.size() - 1; i >= 0 && !result; --i) {
                QTransform childGt = t;
                result = FChildren.at(i)->GetObjectAt(pt, t, childGt, false, bSearchInGroups, hitarea);
            }
        }
        if (!result) {
            // The table is hit only where a segment lies, so a point in the open middle of a
            // U-shaped table goes to whatever is beneath it.
            for (TTableSegment* seg : FSegments) {
                const TXYWH& r = seg->FRect;
                if (inMappedRect(t, QRectF(r.x, r.y, r.width, r.height), p)) {
                    result = this;
                    break;
                }
            }
            // With bSelected the segment test no longer counts: a selected table is hit anywhere
            // in its rectangle, gaps included, and an unselected one not at all.
            if (bSelected)
                result = Selected() ? this : nullptr;
            if (result == this && Selected()) {
                const double w = FRect.width, h = FRect.height;
                const std::array<QPointF, 4> corners = {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
                for (int i = 0; i < 4; ++i) {
                    const QPointF c = t.map(corners[static_cast<size_t>(i)]);
                    if (p.x() >= c.x() - 10 && p.x() < c.x() + 10 && p.y() >= c.y() - 10 && p.y() < c.y() + 10) {
                        // Relies on the hit codes for the corners following htLT in the order of
                        // the array above: top left, top right, bottom right, bottom left.
                        hitarea = htLT + i;
                        break;
                    }
                }
            }
        }
    }
    gt = g;
    return result;
}

// ---------------------------------------------------------------------------
// Drawing

void TOV_Table::DrawSegmentsTo(QPainter& g, TViewOptions viewoptions)
{
    // Other shapes leave their tiles to turn with the table, so only round ones get an angle to
    // undo here.
    const int rot = FTableShape == tsROUND ? ReadRotAngle() : 0;
    for (TTableSegment* seg : FSegments) {
        // Saved and restored for each segment, so that the turn of one does not carry over to the
        // next.
        g.save();
        const TXYWH& r = seg->FRect;
        const QPointF centre(r.x + r.width / 2.0, r.y + r.height / 2.0);
        if (seg->FRotationAngle != 0) {
            g.translate(centre);
            g.rotate(seg->FRotationAngle);
            g.translate(-centre);
        }
        switch (seg->FDrawType) {
        case sdtImage:
            if (rot != 0) {
                // Seat tiles of a round table stay upright however it turns.
                g.translate(centre);
                g.rotate(-rot);
                g.translate(-centre);
            }
            if (seg->FSegmenttype == ts_Custom) {
                if (seg->FCustomImageIndex >= 0)
                    TableStyleManager().DrawCustomImage(g, seg->FCustomImageIndex, r.x, r.y);
            } else if (TSegmentImageList* tiles = seg->FSegmentImages ? seg->FSegmentImages : FSegmentImages) {
                // A segment's own tile set goes before the table's; when neither exists the tile
                // is left out.
                tiles->Draw(g, seg->FSegmenttype, r.x, r.y);
            }
            break;
        case sdtFillPoly:
        // Table text shows the table's name, which DrawGPObject writes on top at each paint.
        // Keeping it out of the bitmap means that a new name does not require a new bitmap.
        case sdtTableText: break;
        default: seg->DrawSegment(g, viewoptions); break;
        }
        g.restore();
    }
}

QImage TOV_Table::RenderSegments(TViewOptions viewoptions)
{
    // The picture is in the table's own coordinates, without position and table angle, so moving
    // the table does not make it stale. What lies outside FRect's size is cut off. Width and
    // height must be positive, which DrawGPObject checks before calling.
    QImage bmp(FRect.width, FRect.height, QImage::Format_ARGB32_Premultiplied);
    bmp.fill(Qt::transparent);
    QPainter p(&bmp);
    DrawSegmentsTo(p, viewoptions);
    // The painter is ended before the image is handed out, because Qt does not allow an image to
    // be shared safely while it is still being painted on.
    p.end();
    return bmp;
}

void TOV_Table::DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode,
                             TDrawState drawstate, const TXYWH* cliprect)
{
    g.save();
    // x and y say where the table's top left corner goes; FRect's position is not added here, so
    // the caller has to include it.
    g.translate(x, y);
    const int rot = ReadRotAngle();
    g.translate(FRotCenter.X, FRotCenter.Y);
    g.rotate(rot);
    g.translate(-FRotCenter.X, -FRotCenter.Y);
    const QRectF box(0, 0, FRect.width, FRect.height);

    // Drawn before the segments so that the tint lies behind the table; the frame comes at the
    // very end so that nothing covers its marks.
    if (Selected() && (drawstate == dsScreenRender || drawstate == dsAbstractRender))
        DrawSelectionFillRect(g, box, qRgba(255, 0, 0, 32), drawstate);

    if (FRect.width > 0 && FRect.height > 0) {
        // Multiplied in 64 bits, since a size such as 50000 by 50000 gives 2.5 billion and would
        // overflow an int before the comparison.
        if (static_cast<qint64>(FRect.width) * FRect.height <= MaxCachePixels) {
            // FModified is the only signal that the bitmap is out of date, so code that changes
            // segments has to set it once a bitmap exists.
            if (FModified && !FImage.isNull())
                FImage = QImage();
            if (FImage.isNull()) {
                FImage = RenderSegments(viewoptions);
                FModified = false;
            }
            if (viewoptions.contains(voHighContrast))
                DrawImageAttributed(g, box, FImage, QRectF(FImage.rect()), BlackRemapAttributes);
            else
                g.drawImage(box, FImage);
        } else {
            // Frees the bitmap left from a time when the table was smaller. FModified is not
            // cleared here, and a table that shrinks below the limit gets a fresh bitmap on its
            // next paint.
            FImage = QImage();
            DrawSegmentsTo(g, viewoptions);
        }
    }

    // The children's rectangles do not know the table's turn: a turned
    // table's seats are drawn whatever the clip rectangle.
    for (TOV_Object* c : FChildren)
        if (!c->IsClipped(rot != 0 ? nullptr : cliprect))
            c->DrawGPObject(g, 0, 0, viewoptions, viewmode, drawstate, nullptr);

    if (viewoptions.contains(voTableLabels) || viewmode == vmRoomDesigner) {
        g.save();
        // Turns the painter back so that the name of a round table stays level. On other shapes
        // the label box was turned with the quarter turns and the text leans only by the remaining
        // angle.
        if (FTableShape == tsROUND && rot != 0) {
            g.translate(FRotCenter.X, FRotCenter.Y);
            g.rotate(-rot);
            g.translate(-FRotCenter.X, -FRotCenter.Y);
        }
        g.setRenderHint(QPainter::TextAntialiasing, true);
        g.setRenderHint(QPainter::Antialiasing, true);
        const QBrush& brush = viewoptions.contains(voHighContrast) ? SharedBrushBlack
            : viewmode == vmRoomDesigner                           ? SharedBrushSilverC8
                                                                   : SharedBrushDarkGrey;
        const QString name = ETableID();
        // A custom table has its name written in each of its text segments, possibly several times
        // or not at all; the other shapes have the single label box.
        if (FTableShape == tsCUSTOM) {
            for (TTableSegment* seg : FSegments)
                if (seg->FDrawType == sdtTableText)
                    DrawString(g, name, SharedFontArial20px, brush,
                               QRectF(seg->FRect.x, seg->FRect.y, seg->FRect.width, seg->FRect.height),
                               SharedFormatCentre);
        } else {
            DrawString(g, name, SharedFontArial20px, brush,
                       QRectF(FLabelRect.x, FLabelRect.y, FLabelRect.width, FLabelRect.height), SharedFormatCentre);
        }
        g.restore();
    }

    if (Selected() && (drawstate == dsScreenRender || drawstate == dsThumbnailRender || drawstate == dsAbstractRender))
        DrawSelectionFrame(g);
    g.restore();
}

// ---------------------------------------------------------------------------
// XML

void TOV_Table::WriteXML(QIODevice& textfile)
{
    const QByteArray element = ObjectElementName(FObjType).toLatin1();
    WriteXmlBytes(textfile, "<" + element + " ");
    WriteXMLAttributes(textfile);
    WriteXmlLine(textfile, ">");
    // The segments are written inside the table element because the reader passes the table, as
    // the open object, to the handler of each segment.
    for (TTableSegment* seg : FSegments)
        seg->WriteXML(textfile);
    WriteChildrenXML(this, textfile, false);
    for (int i = 0; i < LabelCount(); ++i)
        LabelAt(i)->WriteXML(textfile);
    if (FMetaData) {
        WriteXmlLine(textfile, "<METADATA>");
        FMetaData->writexml(textfile);
        WriteXmlLine(textfile, "</METADATA>");
    }
    WriteChildrenXML(this, textfile, true);
    WriteXmlLine(textfile, "</" + element + ">");
}

QByteArray SegmentLayoutXmlAttributes(const TXYWH& labelBox, int angle, const TSegmentImageList* images)
{
    // Values of 0 and an empty style name are left out to keep the files short. On reading, a
    // missing style is replaced by DefaultTableStyle.
    QByteArray a;
    if (labelBox.x != 0)
        a += XmlAttrInt("label-left", labelBox.x);
    if (labelBox.y != 0)
        a += XmlAttrInt("label-top", labelBox.y);
    if (labelBox.width != 0)
        a += XmlAttrInt("label-width", labelBox.width);
    if (labelBox.height != 0)
        a += XmlAttrInt("label-height", labelBox.height);
    if (angle != 0)
        a += XmlAttrInt("angle", angle);
    if (images && !images->stylename().isEmpty())
        a += XmlAttr("segment-type", images->stylename());
    return a;
}

void TOV_Table::WriteXMLAttributes(QIODevice& textfile)
{
    TOV_Object::WriteXMLAttributes(textfile);
    // Writes the full angle although the geometry is saved as already turned; CreateFromXML works
    // out from it how many quarter turns the geometry contains.
    QByteArray a = SegmentLayoutXmlAttributes(FLabelRect, angle(), FSegmentImages);
    if (FCircSeats)
        a += XmlAttrInt("round-seats", 1);
    if (FTableShape != tsUnknown) {
        a += "\r\n";
        a += XmlAttr("shape", TableShapeName(FTableShape));
        // A custom table was not made from parameters, so it has none to save; CreateFromXML skips
        // them for the same shapes.
        if (FTableShape != tsCUSTOM)
            a += XmlAttr("creation-params", fCreationParams.ToHex());
    }
    WriteXmlBytes(textfile, a);
}

// ---------------------------------------------------------------------------
// Copies

TOV_Object* TOV_Table::CreateCopy(TOV_Object* aParent, bool bCopyGuests)
{
    auto* copy = new TOV_Table(aParent, FRect);
    copy->CopyCommonFields(*this);
    copy->FHint = FHint;
    copy->FTableShape = FTableShape;
    copy->FLabelRect = FLabelRect;
    // Only the pointer is copied, as the tile set is shared between tables.
    copy->FSegmentImages = FSegmentImages;
    copy->fCreationParams = fCreationParams;
    // The copy's geometry is already turned as often as this table's, and
    // it draws the same chairs with the same fields.
    copy->FTurnCount = FTurnCount;
    copy->FCircSeats = FCircSeats;
    if (FMetaData)
        copy->EnsureMetaData()->Assign(FMetaData.get());
    CopyChildrenAndLabels(*this, copy, bCopyGuests, true);
    // The segments are copied one by one because each table deletes its own; sharing the pointers
    // would delete them twice. The cached bitmap is not copied here, so the copy renders its own
    // when it is first drawn.
    for (TTableSegment* seg : FSegments)
        copy->FSegments.append(TTableSegment::CreateCopy(*seg));
    return copy;
}

TOV_Object* TOV_Table::CreateTableEditorCopy(TOV_Object* aParent)
{
    // The design objects come from a service that may not be installed, so callers have to expect
    // a null result. It is checked before anything is created, and nothing is left to clean up.
    ITableDesignObjects* design = TableServices().tableDesign;
    if (!design)
        return nullptr;
    TOV_ObjectGroup* group = design->CreateTEObjectGroup(aParent, FRect);
    if (!group)
        return nullptr;
    group->SetETableGroup(true);
    for (TTableSegment* seg : FSegments)
        design->CreateSegment(group, *seg, FSegmentImages);
    // A custom table carries its name in text segments, which the loop above has already passed
    // on, so only the other shapes need a separate label. An empty label box would give a label
    // that cannot be seen.
    if (FTableShape != tsCUSTOM && FLabelRect.width > 0 && FLabelRect.height > 0)
        design->CreateLabel(group, FLabelRect);
    CopyChildrenForTableEditor(*this, group);
    group->SortObjects();
    // One counter starting at 0 runs through the whole group, so its seats are numbered in a
    // single sequence.
    int counter = 0;
    group->RenumSeats(counter);
    return group;
}

// ---------------------------------------------------------------------------
// Reading

void RegisterTableElements()
{
    TRoomElementHandler table;
    table.start = [](TOV_Object* open, const TXmlAttribs& attribs) -> TOV_Object* {
        return TOV_Table::CreateFromXML(open, attribs);
    };
    table.end = [](TOV_Object* obj) {
        // The geometry was written already turned: only the angle is set.
        auto* t = static_cast<TOV_Table*>(obj);
        // Runs at the closing tag, when the table's content is complete. FTurnCount was set from
        // the same angle, so no quarter turn is carried out; at 0 degrees there is nothing to
        // apply.
        if (t->ELoadAngle() != 0)
            t->SetAngle(t->ELoadAngle());
    };
    RegisterRoomElement(QStringLiteral("table"), table);

    TRoomElementHandler segment;
    segment.start = [](TOV_Object* open, const TXmlAttribs& attribs) -> TOV_Object* {
        // Both kinds of owner may contain segments, and the open object's real type decides which
        // one gets it. A segment found anywhere else is ignored without an error.
        if (auto* t = dynamic_cast<TOV_Table*>(open))
            TTableSegment::CreateFromXML(t, attribs);
        else if (auto* floor = dynamic_cast<IDancefloor*>(open))
            TTableSegment::CreateFromXML(floor, attribs);
        return nullptr; // a segment opens no object
    };
    RegisterRoomElement(QStringLiteral("table-segment"), segment);
}

namespace {
// Registers the handlers during start-up, before main() runs, as a side effect of initialising the
// constant. The comma operator discards the call's missing result and supplies the value true.
[[maybe_unused]] const bool tableElementsRegistered = (RegisterTableElements(), true);
} // namespace
