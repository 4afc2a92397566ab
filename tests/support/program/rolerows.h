#pragma once
// The rows of a role tree that show a role, and the row of a role picture
// list that shows a picture, as their models list them.

#include "guestui/roleimagewindow.h"
#include "guestui/rolemanager.h"

#include <QModelIndexList>

inline QModelIndexList RoleRows(const TFrameRoleTree* tree, const TOV_Role* role)
{
    QModelIndexList rows;
    for (const TRoleNode* node : tree->Model()->NodesOf(role))
        rows << tree->Model()->IndexOf(node);
    return rows;
}

// An invalid index when the list does not show the picture.
inline QModelIndex RoleImageRow(const TRoleImageListModel* model, const TOV_RoleImage* image)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->ImageAt(model->index(row)) == image)
            return model->index(row);
    return {};
}
