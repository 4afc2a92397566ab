/*
 * Collects what a drag carries, paints its picture, picks its cursor and applies a drop of guests
 * onto a guest tree. A drag object is filled first and then handed to TOVDragMimeData, whose
 * constructor writes the guests' keys, so a guest added later is missing from that payload. Drop
 * targets get the object back through DragObjectOf. The guest list is asked for anew at each use,
 * because a guest can vanish while the drag runs.
 */
#include "rooms/dragobjects.h"

#include "foundation/dataset.h"
#include "foundation/imagelist_named.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"
#include "rooms/roomobject.h"
#include "rooms/seat.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// The picture's background is transparent: only the role pictures and the
// names show over what lies below the drag.
constexpr QRgb DragImageBackground = qRgba(0, 0, 0, 0);

// Shared by measuring and painting, so that the measured widths fit the painted names.
QFont DragFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setItalic(true);
    return f;
}

} // namespace

// ---------------------------------------------------------------------------
// TGuestDragObject

TGuestDragObject::TGuestDragObject(TOV_Guest* draggedguest)
{
    if (draggedguest)
        FDraggedGuests.append(draggedguest);
}

TGuestDragObject::TGuestDragObject(TOV_Guest* draggedguest, int x, int y) : TGuestDragObject(draggedguest)
{
    FX = x;
    FY = y;
}

std::unique_ptr<TGuestDragObject> TGuestDragObject::CreateEmpty()
{
    // std::make_unique cannot reach the private default constructor, hence the plain new.
    return std::unique_ptr<TGuestDragObject>(new TGuestDragObject);
}

void TGuestDragObject::SetDragEscort(bool v)
{
    // An unchanged value must leave the finished picture valid, or it would be painted again for
    // nothing.
    if (v == FDragEscort)
        return;
    FDragEscort = v;
    FDragImageOK = false;
}

void TGuestDragObject::AddGuest(TOV_Guest* guest)
{
    if (guest) {
        FDraggedGuests.append(guest);
        FDragImageOK = false;
    }
}

void TGuestDragObject::AddGuestTreeNode(const QModelIndex& node, TOV_GuestBase* nodedata)
{
    auto* guest = dynamic_cast<TOV_Guest*>(nodedata);
    if (!guest)
        return;
    // A persistent index follows its row when the model inserts or removes others during the drag;
    // a plain one could point to the wrong row by the time of the drop.
    FDraggedNodes.append(QPersistentModelIndex(node));
    AddGuest(guest);
}

void TGuestDragObject::AddSeatTreeNode(TOV_Object* nodedata)
{
    // The cast gives null for a null pointer as well as for an object that is no seat, so both add
    // nothing.
    auto* seat = dynamic_cast<TOV_Seat*>(nodedata);
    if (seat && seat->EGuest())
        AddGuest(seat->EGuest());
}

bool TGuestDragObject::UpdateEscortMode(bool ctrlHeld)
{
    const bool before = FDragEscort;
    SetDragEscort(ctrlHeld);
    return before != FDragEscort;
}

int TGuestDragObject::GetDragCursor(bool accepted, bool overRoomView, const TOV_Object* under) const
{
    // The order of the tests matters: a refusal wins over any place, and `under` counts only on a
    // room view. There a chair or table gives crSeat, and bare floor or any other object crUnseat.
    if (!accepted)
        return crNoDrop;
    if (!overRoomView)
        return crDefault;
    if (under && (under->EObjType() == ovChair || under->EObjType() == ovTable))
        return crSeat;
    return crUnseat;
}

QImage TGuestDragObject::GetDragImage()
{
    // The null picture of an empty list is kept too, until AddGuest clears the flag.
    if (!FDragImageOK) {
        FDragImage = buildImage();
        FDragImageOK = true;
    }
    return FDragImage;
}

QImage TGuestDragObject::buildImage()
{
    const QList<TOV_Guest*> guests = Guests();
    if (guests.isEmpty())
        return {};
    const QFont font = DragFont();
    const QFontMetrics fm(font);
    TOV_Guest* first = guests.front();
    const int W = std::max(0, first->ImageWidth());
    const int H = std::max(0, first->ImageHeight());
    auto makeImage = [](int w, int h) {
        // At least 1 by 1 pixel, since an image without area is null and cannot be painted on. The
        // fill is needed because a new QImage holds uninitialised pixels.
        QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        img.fill(DragImageBackground);
        return img;
    };
    QImage img;
    if (guests.size() == 1) {
        TOV_Guest* g = first;
        // Escort mode counts only while a single guest is dragged; a guest without an escort is
        // drawn alone.
        TOV_Guest* escort = FDragEscort ? g->Escort() : nullptr;
        if (escort) {
            const QString t1 = g->GuestName();
            const QString t2 = QStringLiteral("& ") + escort->GuestName();
            const int w = std::max(fm.horizontalAdvance(t1), fm.horizontalAdvance(t2));
            img = makeImage(std::max(w, W), 2 * fm.height() + H);
            QPainter p(&img);
            p.setFont(font);
            p.setPen(Qt::black);
            // drawText takes the baseline, so the ascent is added to put the name right below the
            // picture: with H = 32 and an ascent of 12 it is 44.
            p.drawText(0, H + fm.ascent(), t1);
            p.drawText(0, H + fm.height() + fm.ascent(), t2);
            const int x0 = (w - (2 * W + 10)) / 2;
            g->DrawImage(p, x0, 0);
            escort->DrawImage(p, x0 + W + 10, 0);
            QFont amp(QStringLiteral("Arial"));
            amp.setPointSize(12);
            p.setFont(amp);
            p.drawText(x0 + W, 10 + QFontMetrics(amp).ascent(), QStringLiteral("&"));
        } else {
            const QString t = g->GetFieldValue(QStringLiteral("NAME"));
            const int width = std::max(fm.horizontalAdvance(t), W);
            img = makeImage(width, fm.height() + H);
            QPainter p(&img);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(0, H + fm.ascent(), t);
            g->DrawImage(p, (width - W) / 2, 0);
        }
        return img;
    }
    int m = 0;
    for (TOV_Guest* g : guests)
        m = std::max(m, fm.horizontalAdvance(g->GuestName()));
    // Keeps one long name from stretching the picture; elidedText below shortens names to this
    // same width.
    m = std::min(m, 200);
    const int shown = std::min<int>(static_cast<int>(guests.size()), 5);
    img = makeImage(m + 30, 30 * shown);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = static_cast<int>(guests.size()) - 1; i >= 0; --i) {
        TOV_Guest* g = guests[i];
        g->DrawImage(p, 0, 32 * i);
        const QRect r(32, 32 * i + 8, m, 20);
        p.drawText(r, Qt::TextWordWrap, fm.elidedText(g->GuestName(), Qt::ElideRight, m));
    }
    return img;
}

bool TGuestDragObject::DropOnTreeNode(TOV_GuestBase* target)
{
    // A window editing one of the guests applies its edits first and shows
    // the guest again after.
    const QList<TOV_Guest*> guests = Guests();
    if (guests.isEmpty())
        return false;
    // Lives until the function returns, so all group changes below fall within one scope. It needs
    // the first guest's event, which is why an empty list is turned away before.
    const TGuestChangeScope change(GuestNoticesOf(guests.front()->Event()));
    if (auto* group = dynamic_cast<TOV_GuestGroup*>(target)) {
        for (qsizetype i = guests.size() - 1; i >= 0; --i)
            guests[i]->SetGroup(group->EGroupID());
    } else if (auto* guest = dynamic_cast<TOV_Guest*>(target)) {
        // Read once before the loop. A target without a group gives a null string, the same value
        // a lone guest gets when dropped on no node.
        const QString groupid = guest->Group() ? guest->Group()->EGroupID() : QString();
        // The target may be among the dragged guests and is passed over, as it is in the group
        // already.
        for (qsizetype i = guests.size() - 1; i >= 0; --i)
            if (guests[i] != guest)
                guests[i]->SetGroup(groupid);
    } else if (guests.size() == 1) {
        // Several guests dropped on no node keep their groups, and the call still returns true.
        guests.front()->SetGroup(QString());
    }
    return true;
}

// ---------------------------------------------------------------------------
// TGroupDragObject

TGroupDragObject::TGroupDragObject(TOV_Object* draggedgroup, TDragSourceType dstype)
    : FDraggedGroup(draggedgroup), FSourceType(dstype)
{
}

TGroupDragObject::TGroupDragObject(TOV_Object* draggedgroup, int x, int y, TDragSourceType dstype)
    : TGroupDragObject(draggedgroup, dstype)
{
    FX = x;
    FY = y;
}

void TGroupDragObject::SetGroup(TOV_Object* g) { FDraggedGroup = g; }

int TGroupDragObject::GetDragCursor(bool accepted, bool overRoomView)
{
    // The two mixed cases, accepted outside a room view and refused inside one, fall through to
    // the default cursor.
    if (accepted && overRoomView)
        return crSizeAll;
    if (!accepted && !overRoomView)
        return crNoDrop;
    return crDefault;
}

// ---------------------------------------------------------------------------
// TDBEntryDragObject

TDBEntryDragObject::TDBEntryDragObject() = default;

// The data sets go with the drag object, so a drop target must not keep pointers taken from
// Entries().
TDBEntryDragObject::~TDBEntryDragObject() { qDeleteAll(FDraggedEntries); }

void TDBEntryDragObject::AddDBEntry(TGenericDataSet* ds)
{
    if (ds)
        FDraggedEntries.append(ds);
}

QImage TDBEntryDragObject::GetDragImage()
{
    if (!FDragImages)
        return {};
    FX = FY = 0;
    // An empty list shows the one-row picture too.
    return FDragImages->GetImage(FDragImages->GetIndexByName(
        FDraggedEntries.size() > 1 ? QStringLiteral("dbdrag1.png") : QStringLiteral("dbdrag0.png")));
}

// ---------------------------------------------------------------------------
// Mime data

TOVDragMimeData::TOVDragMimeData(std::unique_ptr<TDragObjectEx> obj) : FObject(std::move(obj))
{
    // Without an object no format is set, so the data offers none of the program's types.
    if (!FObject)
        return;
    QByteArray payload;
    if (auto* guests = dynamic_cast<TGuestDragObject*>(FObject.get())) {
        QStringList keys;
        for (TOV_Guest* g : guests->Guests())
            keys << g->Key();
        payload = keys.join(QLatin1Char('\n')).toUtf8();
    }
    // Set for every kind, with an empty payload for all but guests: the format's name alone tells
    // a target what is dragged.
    setData(QString::fromLatin1(FObject->MimeType()), payload);
}

TOVDragMimeData::~TOVDragMimeData() = default;

TDragObjectEx* DragObjectOf(const QMimeData* data)
{
    // The class decides, not the format: data that names one of our types but was not made as
    // TOVDragMimeData in this process gives nullptr, as does a null pointer.
    auto* ours = dynamic_cast<const TOVDragMimeData*>(data);
    return ours ? ours->DragObject() : nullptr;
}
