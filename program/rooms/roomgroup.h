#pragma once
// TOV_Group: the root of a room (and, through a subclass, of a table
// design). It knows the room record that owns it, the room's help lines and
// print areas, renumbers the room's tables after every change of its object
// tree and writes the room file. It knows no window: the windows that show
// the room follow its notifier (roomnotifier.h).
//
// The root owns the objects of its tree and is the only one that frees
// them: removing, grouping, ungrouping and pasting are its operations, and
// each announces what goes through the root's notifier (roomnotifier.h)
// before anything is freed.

#include "rooms/objectgroup.h"

#include <QByteArray>

class IEventData;
class TRoom;
class TRoomNotifier;
class THelpLines;
class TPrintAreas;
enum THelpLineType : std::uint8_t;

class TOV_Group : public TOV_GroupBase {
public:
    TOV_Group(TOV_Object* aParent, const TXYWH& ARect);
    static TOV_Group* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);
    // Announces its own removal (the windows showing it let go), frees the
    // help lines and print areas, then the object tree.
    ~TOV_Group() override;

    QString ReadEObjectTypeID() override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    void DrawSelAndInfoOverlay(QPainter& g, int x, int y, TViewOptions viewoptions, TDrawState drawstate,
                               const TXYWH* cliprect, float zoomscale) override;
    void RenumTables(int& c) override;
    double CalculateScore() override;

    // ---- Room record and views -------------------------------------------------
    TRoom* Room() const { return FRoom; }
    void SetRoom(TRoom* room) { FRoom = room; }
    // The event whose room this is (nullptr: a room of no event).
    IEventData* OwnerEvent() const { return FOwnerEvent; }
    void SetOwnerEvent(IEventData* event) { FOwnerEvent = event; }
    // What the windows showing the room do next, announced through the
    // notifier: repaint, texts and colours anew, captions, blink or scroll
    // to an object, repaint the rulers, fit the canvas to the room.
    virtual void InvalidateViews();
    void UpdateViewUIL();
    void UpdateViewColors();
    void UpdateViewCaptions();
    void SetBlinkObject(TOV_Object* obj);
    void ScrollIntoView(TOV_Object* obj);
    void InvalidateRulers();
    void FitViewSize();
    // Called by TreeChange after the tables were renumbered, before the
    // notifier's treeChanged. The room's windows hear of the change through
    // that notice; the table-design root renumbers its seats here.
    virtual void NotifyTreeChanged();

    // ---- Changing the object tree ---------------------------------------------
    // The notices of this tree (never nullptr).
    TRoomNotifier* Notifier() const { return FNotifier.get(); }
    // Frees `obj` (an object of this tree other than the root, or an info
    // label of one): announced first, then freed; the tree-change step runs.
    void RemoveObject(TOV_Object* obj);
    // Deletes a selection: seats go only with their table, an object that
    // goes with another listed one (a child, an info label of it) is not
    // freed twice; tables unseat their guests first; every object is
    // announced before the first is freed. True when anything went.
    bool RemoveObjects(const QList<TOV_Object*>& objs);
    // Groups objects that stand side by side (the parent of the first one;
    // seats stay with their tables): a new object group of copies takes
    // their place (guests move along), the objects themselves are announced
    // and freed, seats are renumbered. With `tablesAsOne`, a group of more
    // than one table is a table group (seated as one table). The new group,
    // nullptr when nothing could be grouped.
    TOV_ObjectGroup* GroupObjects(const QList<TOV_Object*>& objs, bool tablesAsOne = false);
    // The group's members return to its parent in its place, keeping their
    // look; the emptied group is announced and freed, seats renumbered.
    // False for a group of another tree.
    bool UngroupObject(TOV_ObjectGroup* group);
    // Copies of the children of `source` (objects read from the clipboard)
    // join the room at the places they carry; the new objects.
    QList<TOV_Object*> AddCopiesOf(TOV_Object* source);
    // A copy of `obj` joins the room; when `obj` stands in another room it
    // moves here with its seated guests (it is removed from that room). The
    // copy, nullptr when none could be made.
    TOV_Object* TakeObject(TOV_Object* obj);

    // ---- Help lines and print areas ------------------------------------------
    THelpLines* HelpLines() const { return FHelpLines.get(); }
    TPrintAreas* PrintAreas() const { return FPrintAreas.get(); }
    void AddHelpLine(THelpLineType hltyp, int Value);
    void AddHelpLineFromXML(const TXmlAttribs& xmlattribs);
    void AddPrintArea(const QString& AName, const TXYWH& parect);
    void AddPrintAreaFromXML(const TXmlAttribs& xmlattribs);

    // ---- Room file -----------------------------------------------------------------
    // Writes the room file atomically, keeping the old file as NAME.ovr.bak;
    // an error is shown in an error box. True when written.
    bool SaveRoomData(const QString& filename);
    // The whole room file into an open text file; throws EInOutError.
    void WriteRoomXML(QIODevice& textfile);

protected:
    TRoom* FRoom = nullptr;
    IEventData* FOwnerEvent = nullptr;
    std::unique_ptr<THelpLines> FHelpLines;
    std::unique_ptr<TPrintAreas> FPrintAreas;
    std::unique_ptr<TRoomNotifier> FNotifier;

private:
    void ensureHelpLines();
    void ensurePrintAreas();
};
