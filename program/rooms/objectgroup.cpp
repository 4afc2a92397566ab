// Object groups and the common group base.

#include "rooms/objectgroup.h"

void TOV_OBjectList::WriteXML(QIODevice& textfile)
{
    for (TOV_Object* o : *this)
        o->WriteXML(textfile);
}

TOV_GroupBase::TOV_GroupBase(TObjectType objtyp, TOV_Object* aParent, const TRect& ARect)
    : TOV_Object(objtyp, aParent, ARect)
{
}

QString TOV_GroupBase::ReadEObjectTypeID() { return QStringLiteral("OV_GROUP"); }
void TOV_GroupBase::DrawGPObject(QPainter&, int, int, TViewOptions, TDrawState, const TRect*) {}
void TOV_GroupBase::RenumTables(int&) {}
int TOV_GroupBase::TableCount() { return 0; }
TOV_Object* TOV_GroupBase::GetTableAt(int) { return nullptr; }

TOV_ObjectGroup::TOV_ObjectGroup(TOV_Object* aParent, const TRect& ARect) : TOV_GroupBase(ovObjGroup, aParent, ARect) {}
TOV_ObjectGroup* TOV_ObjectGroup::CreateFromList(const QList<TOV_Object*>&, TOV_Object* aParent, bool)
{
    return new TOV_ObjectGroup(aParent, TRect{});
}
TOV_ObjectGroup* TOV_ObjectGroup::CreateFromXML(TOV_Object* aParent, const TXmlAttribs&)
{
    return new TOV_ObjectGroup(aParent, TRect{});
}
QString TOV_ObjectGroup::AutoName() { return {}; }
QString TOV_ObjectGroup::ReadEObjectTypeID() { return QStringLiteral("OV_OBJECT_GROUP"); }
TOV_Object* TOV_ObjectGroup::CreateCopy(TOV_Object* aParent, bool) { return new TOV_ObjectGroup(aParent, FRect); }
TOV_Object* TOV_ObjectGroup::CreateTableEditorCopy(TOV_Object* aParent) { return new TOV_ObjectGroup(aParent, FRect); }
TOV_Object* TOV_ObjectGroup::GetObjectAt(const TPoint&, const QTransform&, QTransform&, bool, bool, int&) { return nullptr; }
void TOV_ObjectGroup::WriteXMLAttributes(QIODevice& f) { TOV_Object::WriteXMLAttributes(f); }
void TOV_ObjectGroup::RenumSeats(int&) {}
bool TOV_ObjectGroup::IsTable() { return false; }
bool TOV_ObjectGroup::HasGuests() { return false; }
QString TOV_ObjectGroup::ReadETableID() { return {}; }
double TOV_ObjectGroup::CalculateScore() { return 0; }
void TOV_ObjectGroup::Ungroup() {}
bool TOV_ObjectGroup::SetGuest(TOV_Guest*) { return false; }
int TOV_ObjectGroup::OccupiedSeatCount() { return 0; }
