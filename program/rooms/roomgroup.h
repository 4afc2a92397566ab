#pragma once
// TOV_Group: the root of a room (and, through a subclass, of a table
// design). It knows the room record that owns it, the room windows that
// show it, the room's help lines and print areas, renumbers the room's
// tables after every change of its object tree and writes the room file.

#include "rooms/objectgroup.h"

class TRoom;
class TTableView;
class THelpLines;
class TPrintAreas;
enum THelpLineType : std::uint8_t;

class TOV_Group : public TOV_GroupBase {
public:
    TOV_Group(TOV_Object* aParent, const TRect& ARect);
    static TOV_Group* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);
    // Unregisters every view (last first), frees the help lines and print
    // areas, then the object tree.
    ~TOV_Group() override;

    QString ReadEObjectTypeID() override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TDrawState drawstate,
                      const TRect* cliprect) override;
    void DrawSelAndInfoOverlay(QPainter& g, int x, int y, TViewOptions viewoptions, TDrawState drawstate,
                               const TRect* cliprect, float zoomscale) override;
    void RenumTables(int& c) override;
    double CalculateScore() override;

    // ---- Room record and views -------------------------------------------------
    TRoom* Room() const { return FRoom; }
    void SetRoom(TRoom* room) { FRoom = room; }
    int ViewCount() const { return FViews ? static_cast<int>(FViews->size()) : 0; }
    // A new room window from the main window, showing this room; nullptr
    // when the main window gives none.
    TTableView* AddView();
    virtual void SetView(TTableView* tableview);
    virtual void RemoveView(TTableView* tableview);
    virtual void InvalidateViews();
    TTableView* GetView(int index) const;
    void UpdateViewUIL();
    void UpdateViewColors();
    void UpdateViewCaptions();
    void SetBlinkObject(TOV_Object* obj);
    void ScrollIntoView(TOV_Object* obj);
    void InvalidateRulers();
    void FitViewSize();
    // Called by TreeChange after the tables were renumbered: tells every
    // registered view that the tree changed. The table-design root renumbers
    // its seats and tells its designer frames instead.
    virtual void NotifyTreeChanged();

    // ---- Help lines and print areas ------------------------------------------
    THelpLines* HelpLines() const { return FHelpLines.get(); }
    TPrintAreas* PrintAreas() const { return FPrintAreas.get(); }
    void AddHelpLine(THelpLineType hltyp, int Value);
    void AddHelpLineFromXML(const TXmlAttribs& xmlattribs);
    void AddPrintArea(const QString& AName, const TRect& parect);
    void AddPrintAreaFromXML(const TXmlAttribs& xmlattribs);

    // ---- Room file -----------------------------------------------------------------
    // Writes the room file atomically, keeping the old file as NAME.ovr.bak;
    // an error is shown in an error box. True when written.
    bool SaveRoomData(const QString& filename);
    // The whole room file into an open text file; throws EInOutError.
    void WriteRoomXML(QIODevice& textfile);

protected:
    TRoom* FRoom = nullptr;
    QList<TTableView*>* FViews = nullptr;
    std::unique_ptr<THelpLines> FHelpLines;
    std::unique_ptr<TPrintAreas> FPrintAreas;

private:
    void ensureHelpLines();
    void ensurePrintAreas();
};
