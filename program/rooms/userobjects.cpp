// Saving room objects into the user's object library, and the small drawing
// and parsing functions the room object classes share.

#include "rooms/userobjects.h"

#include "foundation/drawing.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/refvariant.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/roomxml.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <array>
#include <cmath>

// ---------------------------------------------------------------------------
// User objects

QString UserObjectsFilePath() { return UserConfigFilePath(QStringLiteral("user_objects.xml")); }

// A null object gives an empty string. User objects and unnamed ones skip the lookup and return
// the stored name.
QString LibraryObjectName(const TOV_Object* obj)
{
    if (!obj || obj->IsUserObject() || obj->EName().isEmpty())
        return obj ? obj->EName() : QString();
    return LocalizedTextCRLF(QStringLiteral("OBJECT_NAMES"), obj->EName(), obj->EName());
}

// The lookup key is the object's name here too, not its description; the rest follows
// LibraryObjectName.
QString LibraryObjectDescription(const TOV_Object* obj)
{
    if (!obj || obj->IsUserObject() || obj->EName().isEmpty())
        return obj ? obj->EDescription() : QString();
    return LocalizedTextCRLF(QStringLiteral("OBJECT_DESCS"), obj->EName(), obj->EDescription());
}

// Given substobj, the copy takes over that object's texts without asking; otherwise the user is
// asked for them. Without a library, or when the user cancels, the result is nullptr and nothing
// has been copied or changed, because the copy is made only after the questions.
TOV_Object* TOV_Object::AddCopyToCategory(const QString& category, TOV_Object* substobj)
{
    ITableLibrary* library = EventServices().tableLibrary;
    if (!library)
        return nullptr;

    QString name, desc, hint;
    // The texts are read out now because SubstObject below frees substobj.
    if (substobj) {
        name = substobj->EName();
        desc = substobj->EDescription();
        hint = substobj->GetHintText();
    } else {
        // What the user read in the library, in the user's language.
        const QString shown = LibraryObjectName(this);
        // An object whose shown name is blank is proposed under the text for its type id.
        const QString proposed = shown.trimmed().isEmpty()
            ? LocalizedText(QStringLiteral("DATA_TEXT"), EObjectTypeID(), EObjectTypeID())
            : shown;
        name = library->getUniqueName(proposed);
        desc = LibraryObjectDescription(this);
        hint = GetHintText();
        // A rejected name opens the dialog again with the texts as the user left them; only a
        // valid name or a cancel ends the loop.
        for (;;) {
            if (!ShowQueryDialog3(QStringLiteral("SAVE_OBJECT"), name, desc, nullptr, hint))
                return nullptr;
            if (library->IsValidName(name))
                break;
        }
    }

    TOV_Object* copy = CreateCopy(nullptr, false);
    // From here on LibraryObjectName and LibraryObjectDescription return the copy's stored texts
    // instead of looking them up.
    copy->SetUserObject(true);
    copy->SetEName(name);
    copy->SetEDescription(desc);
    copy->SetEHint(hint);
    // The copy drops its place in the room and starts at the origin.
    copy->MoveAbsolute(0, 0);

    // A substobj that the library does not hold is not replaced; the copy is then added as a new
    // entry under that object's name.
    if (substobj && library->Contains(substobj)) {
        // The library frees the replaced object; its holders follow to the
        // copy.
        library->SubstObject(substobj, copy, name, desc, category, true);
    } else {
        library->AddObject(copy, name, desc, category, true);
    }
    // Whichever branch ran, the entry must exist before its thumbnail is added and the change is
    // announced and saved.
    library->SetUserObjectsModified(true);
    library->AddCategoryObjectThumbnail(category, name, copy);
    library->Notifier()->AnnounceSaved(copy);
    library->SaveUserObjects(UserObjectsFilePath());
    return copy;
}

// Nothing is changed until the user has confirmed a new, valid name and the library is known to
// hold the object; each earlier exit returns false.
bool RenameUserObject(ITableLibrary& library, TOV_Object* selobj)
{
    if (!selobj)
        return false;
    // Kept because the thumbnails are still filed under this name after the object has been
    // renamed.
    const QString oldname = selobj->EName();
    QString name = oldname;
    for (;;) {
        if (!ShowQueryDialog(QStringLiteral("RENAME_OBJECT"), name))
            return false;
        // Tested before IsValidName, so confirming the unchanged name simply ends the dialog,
        // whatever the library says about a name already in use.
        if (name == oldname)
            return false;
        if (library.IsValidName(name))
            break;
    }
    // Asked after the dialog, so an object the library does not hold when the user confirms stays
    // untouched.
    if (!library.Contains(selobj))
        return false;
    selobj->SetEName(name);
    library.RenameObject(selobj, name);
    library.SetUserObjectsModified(true);
    library.RenameThumbnails(selobj->ECategory(), oldname, name);
    library.SaveUserObjects(UserObjectsFilePath());
    return true;
}

// ---------------------------------------------------------------------------
// Shared drawing functions

void DrawHandleSquare(QPainter& g, const QPointF& p)
{
    // For p = (10, 10) the square runs from 7 to 14 each way, which puts pixel 10 in the middle.
    g.fillRect(QRectF(p.x() - 3, p.y() - 3, 7, 7), QColor(0, 0, 0, 255));
}

// The corners are drawn in one of two looks, while the side handles depend on sideHandles alone.
// The caller's pen, brush and render hints are restored at the end.
void DrawSelectionFrameRect(QPainter& g, const QRectF& r, const QPen& outline, const QPen& corner, bool cornerHandles,
                            bool sideHandles)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(outline);
    g.setBrush(Qt::NoBrush);
    g.drawRect(r);
    const std::array<QPointF, 4> corners = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    for (const QPointF& c : corners) {
        if (cornerHandles) {
            DrawHandleSquare(g, c);
        } else {
            // Set again here because the frame was drawn with the outline pen.
            g.setPen(corner);
            g.setBrush(Qt::NoBrush);
            g.drawRect(QRectF(c.x() - 3, c.y() - 3, 7, 7));
        }
    }
    if (sideHandles) {
        const std::array<QPointF, 4> mids = {QPointF(r.left(), r.center().y()), QPointF(r.center().x(), r.bottom()),
                                             QPointF(r.right(), r.center().y()), QPointF(r.center().x(), r.top())};
        for (const QPointF& m : mids)
            DrawHandleSquare(g, m);
    }
    g.restore();
}

void DrawSmallHandleSquare(QPainter& g, const QPointF& p, bool filled)
{
    const QRectF r(p.x() - 2, p.y() - 2, 5, 5);
    // fillRect uses neither the painter's pen nor its brush, so this branch needs no save and
    // restore.
    if (filled) {
        g.fillRect(r, QColor(0, 0, 0, 255));
        return;
    }
    g.save();
    QPen pen(QColor(0, 0, 0, 255));
    pen.setWidthF(1);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    g.drawRect(r);
    g.restore();
}

void DrawSelectionFillRect(QPainter& g, const QRectF& r, QRgb argb, TDrawState drawstate)
{
    if (IsOutputDrawState(drawstate))
        return;
    g.save();
    // Set explicitly so that a translucent colour blends over the drawing even if the painter
    // arrives with another mode.
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.fillRect(r, QColor::fromRgba(argb));
    g.restore();
}

void DrawSelectionFillEllipse(QPainter& g, const QRectF& r, QRgb argb, TDrawState drawstate)
{
    if (IsOutputDrawState(drawstate))
        return;
    g.save();
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // With a pen the ellipse would get a rim outside the filled area.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor::fromRgba(argb));
    // The box grows by one unit to the left and top only: r = (10, 10, 20, 20) becomes (9, 9, 21,
    // 21), and the right and bottom edges stay at 30.
    g.drawEllipse(QRectF(r.x() - 1, r.y() - 1, r.width() + 1, r.height() + 1));
    g.restore();
}

TXYWH PathBounds(const QPainterPath& path, const QTransform& matrix)
{
    // Flattening to polygons (QPainterPath::toSubpathPolygons) gives the
    // bounds of the outline itself rather than of its control points.
    const QList<QPolygonF> polys = path.toSubpathPolygons(matrix);
    // Stays null for a path without polygons, which makes all four edges 0 below.
    QRectF b;
    for (const QPolygonF& p : polys)
        b = b.isNull() ? p.boundingRect() : b.united(p.boundingRect());
    // Rounding outwards keeps the whole outline inside: edges 10.2 and 19.1 become 10 and 20.
    return FromEdges(TRect{TruncToInt(std::floor(b.left())), TruncToInt(std::floor(b.top())),
                           TruncToInt(std::ceil(b.right())), TruncToInt(std::ceil(b.bottom()))});
}

QImage PictureFromFile(const QString& fileName)
{
    // isFile also turns away folders, so LoadBitmapFromFile is only called with an existing file.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return {};
    return LoadBitmapFromFile(fileName);
}

// ---------------------------------------------------------------------------
// Seats and view options

TPoint SeatSegmentOffset(const TPoint& pt, std::uint8_t segmentType, double a)
{
    double d = 0;
    // Picks the distance and returns at once for other types, so the second switch sees the eight
    // seat types alone.
    switch (segmentType) {
    case ts_TS:
    case ts_BS:
    case ts_LS:
    case ts_RS: d = 8; break;
    case ts_TSc:
    case ts_BSc:
    case ts_LSc:
    case ts_RSc: d = 7; break;
    default: return pt;
    }
    double x = pt.x, y = pt.y;
    // Each side moves along its outward normal, turned by a. A ts_TS seat at (100, 50) goes to
    // (100, 42) for a = 0 and to (108, 50) for a quarter turn, as y grows downwards.
    switch (segmentType) {
    case ts_TS:
    case ts_TSc:
        x += d * std::sin(a);
        y -= d * std::cos(a);
        break;
    case ts_BS:
    case ts_BSc:
        x -= d * std::sin(a);
        y += d * std::cos(a);
        break;
    case ts_LS:
    case ts_LSc:
        x -= d * std::cos(a);
        y -= d * std::sin(a);
        break;
    // Only ts_RS and ts_RSc can arrive here.
    default:
        x += d * std::cos(a);
        y += d * std::sin(a);
        break;
    }
    return TPoint{RoundToInt(x), RoundToInt(y)};
}

TViewOptions ParseViewOptions(const QString& text)
{
    // Empty parts are dropped, so "GuestNames | labels" gives exactly "guestnames" and "labels".
    // Words found in neither table are ignored.
    const QStringList words = text.toLower().split(QRegularExpression(QStringLiteral("[|\\s]+")), Qt::SkipEmptyParts);
    // Whole words are compared, so "seat_occupancy2" does not also count as "seat_occupancy".
    auto has = [&](const char* w) { return words.contains(QLatin1String(w)); };
    TViewOptions vo;
    const struct {
        const char* word;
        TViewOption option;
    } simple[] = {
        {"seatno_small", voSeatNumbers},        {"seatno_large", voPrintSeatNumbers},
        {"gueststates", voGuestStates},         {"guestnames", voGuestLabelsFull},
        {"guestnames_full", voGuestLabelsFull}, {"guestnames_first", voGuestLabelsFirst},
        {"guestnames_last", voGuestLabelsLast}, {"tablenames", voTableLabels},
        {"neg_links", voNegGuestLinks},         {"pos_links", voPosGuestLinks},
    };
    // These options add up, and two words for the same option, such as "guestnames" and
    // "guestnames_full", do no harm together.
    for (const auto& s : simple)
        if (has(s.word))
            vo.include(s.option);
    // At most one of these, the first in this order.
    const struct {
        const char* word;
        TViewOption option;
    } exclusive[] = {
        {"guest_role1", voGuestRole1},      {"guest_role2", voGuestRole2},
        {"guest_role3", voGuestRole3},      {"seat_occupation", voSeatOccupied},
        {"seat_occupancy", voSeatOccupied}, {"seat_occupancy2", voSeatOccupied2},
        {"labels", voInfoLabels},           {"menus", voMenus},
    };
    // The table's order decides, not the text's: "menus labels" gives voInfoLabels, because
    // "labels" stands earlier here.
    for (const auto& e : exclusive)
        if (has(e.word)) {
            vo.include(e.option);
            break;
        }
    return vo;
}

// ---------------------------------------------------------------------------
// Guests in lists

QStandardItem* AddGuestListViewItem(QStandardItemModel* listview, TOV_GuestBase* guestbase, const QStringList& fields)
{
    // The cast gives nullptr for a null pointer as well as for a group, so one test covers both.
    auto* guest = dynamic_cast<TOV_Guest*>(guestbase);
    if (!listview || !guest)
        return nullptr;
    QList<QStandardItem*> row;
    for (const QString& f : fields)
        row << new QStandardItem(guest->GetFieldValue(f));
    // Without fields the row still needs one item, since the guest handle and image index are
    // stored on the first.
    if (row.isEmpty())
        row << new QStandardItem;
    row.first()->setData(RefVariant(guest), Qt::UserRole);
    row.first()->setData(guest->GetStateIndex(), GuestListImageRole);
    // The model owns the items from here on; the caller must not delete the returned one.
    listview->appendRow(row);
    return row.first();
}
