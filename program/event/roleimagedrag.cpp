#include "event/roleimagedrag.h"

#include "event/role.h"
#include "event/roleimage.h"
#include "foundation/imagelist_named.h"
#include "foundation/mainform.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/viewservices.h"

#include <QPainter>

TRoleImageDragObject::TRoleImageDragObject(const TOV_RoleImage* draggedImage)
    : FImageId(draggedImage ? draggedImage->ImageId() : -1)
{
}

TOV_RoleImage* TRoleImageDragObject::DraggedImage() const
{
    TRoleConfig* config = ProgramRoleConfig();
    return config && config->RoleImageList() && FImageId >= 0 ? config->RoleImageList()->GetImageByID(FImageId)
                                                              : nullptr;
}

QImage TRoleImageDragObject::GetDragImage()
{
    TOVMainForm* mf = MainForm();
    TNamedImageList* images = mf ? mf->RoleImages() : nullptr;
    const TOV_RoleImage* image = DraggedImage();
    if (!images || !image || image->ImageIndex() < 0 || images->Width() <= 0 || images->Height() <= 0)
        return {};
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
    if (TOVMainForm* mf = MainForm())
        mf->SetEModified(true);
    return true;
}

bool TRoleImageDragObject::DropOnGuests(TOV_Guest* target, const QList<TOV_Guest*>& selected)
{
    if (!target || !DraggedImage())
        return false;
    TOV_Guest* shown = GuestForm1 ? GuestForm1->FGuest() : nullptr;
    if (GuestForm1) {
        const bool enabled = GuestForm1->FormEnabled();
        if (!GuestForm1->SetGuest(nullptr, false) && enabled)
            return false;
    }
    const QList<TOV_Guest*> targets = selected.contains(target) ? selected : QList<TOV_Guest*>{target};
    for (TOV_Guest* g : targets)
        g->SetOwnImage(FImageId);
    if (TOVMainForm* mf = MainForm())
        mf->SetEModified(true);
    if (GuestForm1 && shown)
        GuestForm1->SetGuest(shown, false);
    return true;
}

bool TRoleImageDragObject::DropOnRole(TOV_Role* role)
{
    if (!role || !DraggedImage())
        return false;
    TOV_Role* shown = FormRoleManager ? FormRoleManager->CurrentRole() : nullptr;
    if (FormRoleManager && !FormRoleManager->SetRole(nullptr))
        return false;
    role->SetImage(FImageId);
    StampRoleChange();
    if (TOVMainForm* mf = MainForm())
        mf->SetEModified(true);
    if (FormRoleManager && shown)
        FormRoleManager->SetRole(shown);
    if (FormRoleManager)
        FormRoleManager->RepaintRoleTree();
    return true;
}
