// Hit testing, selection walks and interactive resizing of room objects.

#include "rooms/roomobject.h"

THitTestRegion RotateHitRegion(THitTestRegion code, double)
{
    return code;
}

void TOV_Object::DrawSelectionFrame(QPainter&) {}
void TOV_Object::DrawSelectionHandles(QPainter&, TDrawState) {}

TOV_Object* TOV_Object::GetObjectAt(const TPoint&, const QTransform&, QTransform&, bool, bool, int&)
{
    return nullptr;
}

bool TOV_Object::HitTest(const TPointF&, TPointF&, TPointF&, THitTestRegion&)
{
    return false;
}

void TOV_Object::PrepareEditTransform() {}
void TOV_Object::ApplyEditTransform() {}
void TOV_Object::RestoreEditRect() {}
void TOV_Object::SideResize(int, int, int) {}
void TOV_Object::CornerResize(int, int, int) {}
void TOV_Object::NormalizeOwnRect() {}
bool TOV_Object::LeftResize(int, int) { return false; }
bool TOV_Object::TopResize(int, int) { return false; }
bool TOV_Object::RightResize(int, int) { return false; }
bool TOV_Object::BottomResize(int, int) { return false; }
bool TOV_Object::BottomRightResize(int, int) { return false; }
bool TOV_Object::TopRightResize(int, int) { return false; }
bool TOV_Object::BottomLeftResize(int, int) { return false; }
bool TOV_Object::TopLeftResize(int, int) { return false; }

void TOV_Object::ClearSelection() {}
void TOV_Object::SelectObject(TOV_Object*) {}
bool TOV_Object::DeselectObject(TOV_Object*) { return false; }
void TOV_Object::GetSelection(QList<TOV_Object*>*&, TObjectTypes) {}
int TOV_Object::SelectObjects(TObjectTypes, QList<TOV_Object*>*&) { return 0; }
void TOV_Object::GetTreeObjects(QList<TOV_Object*>*&, TObjectTypes) {}
void TOV_Object::SelectObjectsInRect(const TRect&, QList<TOV_Object*>&) {}
