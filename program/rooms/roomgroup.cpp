// The room root.

#include "rooms/roomgroup.h"

#include "rooms/helplines.h"
#include "rooms/printarea.h"

TOV_Group::TOV_Group(TOV_Object* aParent, const TRect& ARect) : TOV_GroupBase(ovGroup, aParent, ARect) {}
TOV_Group* TOV_Group::CreateFromXML(TOV_Object* aParent, const TXmlAttribs&) { return new TOV_Group(aParent, TRect{}); }
TOV_Group::~TOV_Group()
{
    delete FViews;
}
QString TOV_Group::ReadEObjectTypeID() { return QStringLiteral("OV_GROUP"); }
TOV_Object* TOV_Group::CreateCopy(TOV_Object* aParent, bool) { return new TOV_Group(aParent, FRect); }
TOV_Object* TOV_Group::CreateTableEditorCopy(TOV_Object* aParent) { return new TOV_Group(aParent, FRect); }
void TOV_Group::DrawGPObject(QPainter&, int, int, TViewOptions, TDrawState, const TRect*) {}
void TOV_Group::DrawSelAndInfoOverlay(QPainter&, int, int, TViewOptions, TDrawState, const TRect*, float) {}
void TOV_Group::RenumTables(int& c) { c = 0; }
double TOV_Group::CalculateScore() { return 0; }
TTableView* TOV_Group::AddView() { return nullptr; }
void TOV_Group::SetView(TTableView*) {}
void TOV_Group::RemoveView(TTableView*) {}
void TOV_Group::InvalidateViews() {}
TTableView* TOV_Group::GetView(int) const { return nullptr; }
void TOV_Group::UpdateViewUIL() {}
void TOV_Group::UpdateViewColors() {}
void TOV_Group::UpdateViewCaptions() {}
void TOV_Group::SetBlinkObject(TOV_Object*) {}
void TOV_Group::ScrollIntoView(TOV_Object*) {}
void TOV_Group::InvalidateRulers() {}
void TOV_Group::FitViewSize() {}
void TOV_Group::NotifyTreeChanged() {}
void TOV_Group::AddHelpLine(THelpLineType, int) {}
void TOV_Group::AddHelpLineFromXML(const TXmlAttribs&) {}
void TOV_Group::AddPrintArea(const QString&, const TRect&) {}
void TOV_Group::AddPrintAreaFromXML(const TXmlAttribs&) {}
bool TOV_Group::SaveRoomData(const QString&) { return false; }
void TOV_Group::WriteRoomXML(QIODevice&) {}
void TOV_Group::ensureHelpLines() {}
void TOV_Group::ensurePrintAreas() {}
