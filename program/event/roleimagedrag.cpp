/*
 * Carries a role picture through a drag as an id and hands that id to a group, guests or a role on
 * a drop. Each drop method first checks its target and that DraggedImage still finds the picture;
 * otherwise it returns false with nothing changed. It then sets the id and marks the event
 * modified, for guests and roles inside a change scope that lasts until the method returns.
 */
#include "event/roleimagedrag.h"

#include "event/eventnotifier.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "foundation/imagelist_named.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"

#include <QPainter>

TRoleImageDragObject::TRoleImageDragObject(const TOV_RoleImage* draggedImage)
    : FImageId(draggedImage ? draggedImage->ImageId() : -1)
{
}

TOV_RoleImage* TRoleImageDragObject::DraggedImage() const
{
    TRoleConfig* config = ProgramRoleConfig();
    // An id of -1, from a drag made without a picture, ends here without a look-up.
    return config && config->RoleImageList() && FImageId >= 0 ? config->RoleImageList()->GetImageByID(FImageId)
                                                              : nullptr;
}

QImage TRoleImageDragObject::GetDragImage()
{
    TRoleConfig* config = ProgramRoleConfig();
    TNamedImageList* images = config ? config->RoleImages() : nullptr;
    const TOV_RoleImage* image = DraggedImage();
    if (!images || !image || image->ImageIndex() < 0 || images->Width() <= 0 || images->Height() <= 0)
        return {};
    // One row taller than the list's pictures because drawing starts at y = 1: a 30 x 30 list
    // gives a 30 x 31 image.
    QImage img(images->Width(), images->Height() + 1, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    images->Draw(p, 0, 1, image->ImageIndex());
    return img;
}

bool TRoleImageDragObject::DropOnGroup(TOV_GuestGroup* group)
{
    if (!group || !DraggedImage())
        return false;
    group->SetImage(FImageId);
    MarkEventModified(group->Event());
    return true;
}

bool TRoleImageDragObject::DropOnGuests(TOV_Guest* target, const QList<TOV_Guest*>& selected)
{
    if (!target || !DraggedImage())
        return false;
    const TGuestChangeScope change(GuestNoticesOf(target->Event()));
    // With A and B selected, a drop on A changes both, but a drop on C changes C alone.
    const QList<TOV_Guest*> targets = selected.contains(target) ? selected : QList<TOV_Guest*>{target};
    for (TOV_Guest* g : targets)
        g->SetOwnImage(FImageId);
    MarkEventModified(target->Event());
    return true;
}

bool TRoleImageDragObject::DropOnRole(TOV_Role* role)
{
    if (!role || !DraggedImage())
        return false;
    // The role manager applies its edits first and shows its role again
    // after; role trees repaint.
    TOV_RoleList* list = role->RoleList();
    const TRoleChangeScope change(ListNoticesOf(list && list->RoleConfig() ? list->RoleConfig()->Notifier() : nullptr));
    role->SetImage(FImageId);
    StampRoleChange();
    MarkEventModified(list && list->RoleConfig() ? list->RoleConfig()->RolesEvent() : nullptr);
    return true;
}
