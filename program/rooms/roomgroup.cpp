// The room root: notices to its windows, help lines and print areas, drawing of the room,
// table numbering from 0.

#include "rooms/roomgroup.h"

#include "foundation/txtutils.h"
#include "rooms/eventservices.h"
#include "rooms/helplines.h"
#include "rooms/printarea.h"
#include "rooms/roomnotifier.h"
#include "rooms/roomxml.h"

#include <QPainter>

// Acts as the top of a room's object tree: it draws its children in list order, averages their
// scores, restarts the table numbers at 0 and copies itself with its subtree. It reaches the
// windows by emitting signals of its TRoomNotifier, which the constructor makes before a child can
// join. Help lines and print areas are created by the first call that adds one and stay nullptr
// until then, so a reader of them has to test for that. Destruction sends the removal notice
// first, while notifier and children still exist.
TOV_Group::TOV_Group(TOV_Object* aParent, const TXYWH& ARect)
    : TOV_GroupBase(ovGroup, aParent, ARect), FNotifier(std::make_unique<TRoomNotifier>(this))
{
}

TOV_Group* TOV_Group::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs)
{
    auto* root = new TOV_Group(aParent, TXYWH{});
    root->FHint = UnescapeText(xmlattribs.Value(QStringLiteral("hint")));
    root->FRect = TXYWH{xmlattribs.IntValue(QStringLiteral("left")), xmlattribs.IntValue(QStringLiteral("top")),
                        xmlattribs.IntValue(QStringLiteral("width")), xmlattribs.IntValue(QStringLiteral("height"))};
    // The constructor worked out the rotation centre from an empty rectangle, so it is set again
    // once the stored size is known; 800 by 600 gives (400, 300).
    root->FRotCenter = TPointF{static_cast<float>(root->FRect.width / 2.0),
                               static_cast<float>(root->FRect.height / 2.0)};
    // The room's name is stored under "description", the same attribute that WriteRoomXML fills
    // from FName.
    root->FName = xmlattribs.Value(QStringLiteral("description"));
    return root;
}

TOV_Group::~TOV_Group()
{
    // Whoever still holds an object of the tree lets go of it now, while
    // the tree is whole.
    FNotifier->AnnounceRemoval(this);
    // FNotifier is destroyed after this body and before the base destructor frees the children, so
    // no notice can be sent from that point on.
    FHelpLines.reset();
    FPrintAreas.reset();
}

QString TOV_Group::ReadEObjectTypeID() { return QStringLiteral("OV_GROUP"); }

// Room record, owner event, help lines and print areas stay behind: the copy starts with none of
// them and with a notifier of its own. Info labels linked to the root itself are left out too
// (last argument false).
TOV_Object* TOV_Group::CreateCopy(TOV_Object* aParent, bool bCopyGuests)
{
    auto* copy = new TOV_Group(aParent, FRect);
    copy->FUserObject = FUserObject;
    copy->FLabel = FLabel;
    copy->FName = FName;
    copy->FDescription = FDescription;
    copy->FRotationAngle = FRotationAngle;
    CopyChildrenAndLabels(*this, copy, bCopyGuests, false);
    return copy;
}

TOV_Object* TOV_Group::CreateTableEditorCopy(TOV_Object* aParent)
{
    auto* copy = new TOV_Group(aParent, FRect);
    copy->FUserObject = FUserObject;
    copy->FLabel = FLabel;
    copy->FName = FName;
    copy->FDescription = FDescription;
    copy->FRotationAngle = FRotationAngle;
    CopyChildrenForTableEditor(*this, copy);
    return copy;
}

void TOV_Group::DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode,
                             TDrawState drawstate, const TXYWH* cliprect)
{
    // Set before save(), so the mode stays on the painter after restore(); only the translation is
    // undone.
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.save();
    g.translate(x, y);
    for (TOV_Object* c : FChildren)
        if (!c->IsClipped(cliprect)) {
            const TPoint tl = c->ETopLeft();
            // Children paint in list order, so a later child covers an earlier one; BringToFront
            // and SendToBack work through this order.
            c->DrawGPObject(g, tl.x, tl.y, viewoptions, viewmode, drawstate, cliprect);
        }
    g.restore();
}

void TOV_Group::DrawSelAndInfoOverlay(QPainter& g, int x, int y, TViewOptions viewoptions, TDrawState drawstate,
                                      const TXYWH* cliprect, float zoomscale)
{
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.save();
    g.translate(x, y);
    for (TOV_Object* c : FChildren)
        if (!c->IsClipped(cliprect)) {
            const TPoint tl = c->ETopLeft();
            c->DrawSelAndInfoOverlay(g, tl.x, tl.y, viewoptions, drawstate, cliprect, zoomscale);
        }
    g.restore();
}

void TOV_Group::RenumTables(int& c)
{
    // Whatever count the caller passes in is dropped, which keeps the first table of the room at
    // 0.
    c = 0;
    TOV_GroupBase::RenumTables(c);
}

double TOV_Group::CalculateScore()
{
    if (FChildren.isEmpty())
        return 0;
    double sum = 0;
    for (TOV_Object* c : FChildren)
        sum += c->CalculateScore();
    // A child without a score of its own counts as 0 and lowers the mean: 6, 0 and 3 give 3.
    return sum / FChildren.size();
}

// ---------------------------------------------------------------------------
// Notices to the windows showing the room

void TOV_Group::InvalidateViews() { emit FNotifier->repaintRequested(); }

void TOV_Group::UpdateViewUIL() { emit FNotifier->textsChanged(); }

void TOV_Group::UpdateViewColors() { emit FNotifier->coloursChanged(); }

void TOV_Group::UpdateViewCaptions() { emit FNotifier->nameChanged(); }

void TOV_Group::SetBlinkObject(TOV_Object* obj) { emit FNotifier->blinkRequested(obj); }

void TOV_Group::ScrollIntoView(TOV_Object* obj) { emit FNotifier->scrollRequested(obj); }

void TOV_Group::InvalidateRulers() { emit FNotifier->rulersChanged(); }

void TOV_Group::FitViewSize() { emit FNotifier->fitRequested(); }

void TOV_Group::NotifyTreeChanged() {}

// ---------------------------------------------------------------------------
// Help lines and print areas

void TOV_Group::ensureHelpLines()
{
    if (!FHelpLines)
        FHelpLines = std::make_unique<THelpLines>();
}

void TOV_Group::ensurePrintAreas()
{
    if (!FPrintAreas)
        FPrintAreas = std::make_unique<TPrintAreas>();
}

void TOV_Group::AddHelpLine(THelpLineType hltyp, int Value)
{
    ensureHelpLines();
    FHelpLines->AddHelpLine(hltyp, static_cast<float>(Value));
}

void TOV_Group::AddHelpLineFromXML(const TXmlAttribs& xmlattribs)
{
    ensureHelpLines();
    FHelpLines->AddHelpLineFromRoomXML(xmlattribs);
}

void TOV_Group::AddPrintArea(const QString& AName, const TXYWH& parect)
{
    ensurePrintAreas();
    FPrintAreas->AddPrintArea(AName, parect);
    // Adding an area is an edit of the event, whereas AddPrintAreaFromXML takes over stored data
    // and marks nothing.
    MarkEventModified(OwnerEvent());
}

void TOV_Group::AddPrintAreaFromXML(const TXmlAttribs& xmlattribs)
{
    ensurePrintAreas();
    FPrintAreas->AddPrintAreaFromXML(xmlattribs);
}
