#pragma once
// Dragging a role picture from the role picture window onto the role tree
// (the role takes the picture), a guest group or guests of a guest list, and
// the image fields of guest and group forms.
//
// The drag holds the picture's id and looks the picture up in the program's
// role configuration when it is dropped, so a picture deleted while it is
// dragged is simply not found.

#include "rooms/dragobjects.h"

#include <QList>

class TOV_Guest;
class TOV_GuestGroup;
class TOV_Role;
class TOV_RoleImage;

inline constexpr char MimeRoleImage[] = "application/x-orvanel-role-image";

class TRoleImageDragObject : public TDragObjectEx {
public:
    explicit TRoleImageDragObject(const TOV_RoleImage* draggedImage);

    const char* MimeType() const override { return MimeRoleImage; }
    // The picture from the program's role pictures, one pixel down.
    QImage GetDragImage() override;

    // The dragged picture, nullptr when it is gone.
    TOV_RoleImage* DraggedImage() const;
    int DraggedImageId() const { return FImageId; }

    // A drop on a guest group: the group shows the picture.
    bool DropOnGroup(TOV_GuestGroup* group);
    // A drop on a guest of a guest list: the picture becomes the own
    // picture of the selected guests (of `target` alone when it is not
    // among them). The guest window lets go of its guest first (false when
    // the user keeps unapplied edits) and shows it again afterwards.
    bool DropOnGuests(TOV_Guest* target, const QList<TOV_Guest*>& selected);
    // A drop on a role of the role tree: the role takes the picture. A role
    // being edited in the role manager is left first (false when the user
    // cancels there) and the role shown before is shown again read-only.
    bool DropOnRole(TOV_Role* role);

private:
    int FImageId = -1;
};
