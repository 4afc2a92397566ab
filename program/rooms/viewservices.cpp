// The program-wide window references of the room object model.

#include "rooms/viewservices.h"

bool ShowPathPoints = true;

TFormGuestTree* FormGuestTree = nullptr;
TFormGuestTree* FormGuestTree2 = nullptr;
TFormSeatTree* FormSeatTree = nullptr;
TQuickEntryForm* QuickEntryForm = nullptr;
TFormRelationMatrix* FormRelationMatrix = nullptr;

namespace {
int g_matrixHolds = 0;
bool g_matrixChanged = false;
} // namespace

TRelationMatrixUpdateHold::TRelationMatrixUpdateHold() { ++g_matrixHolds; }

TRelationMatrixUpdateHold::~TRelationMatrixUpdateHold()
{
    if (--g_matrixHolds > 0 || !g_matrixChanged)
        return;
    g_matrixChanged = false;
    if (FormRelationMatrix)
        FormRelationMatrix->UpdateRelationMatrix();
}

bool TRelationMatrixUpdateHold::Held() { return g_matrixHolds > 0; }
void TRelationMatrixUpdateHold::RecordChange() { g_matrixChanged = true; }
TGuestForm1* GuestForm1 = nullptr;
TFormRoleManager* FormRoleManager = nullptr;

QWidget* OtherGuestTreeView(QWidget* treeview)
{
    if (!FormGuestTree || !FormGuestTree2 || !treeview)
        return nullptr;
    if (treeview == FormGuestTree->GuestListTreeView())
        return FormGuestTree2->GuestListTreeView();
    if (treeview == FormGuestTree2->GuestListTreeView())
        return FormGuestTree->GuestListTreeView();
    return nullptr;
}
