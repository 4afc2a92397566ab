#pragma once
// TOV_KeptElement: an element of room-object XML that no class reads (a
// kind whose class is not built yet, or one this version does not know).
// The reader keeps it as the text it was in the file, at its place among
// its parent's children, and the writers put that text back unchanged, so
// opening and saving a file loses nothing of it.
//
// It takes the rectangle its attributes left, top, width and height give
// (so a room sizes around it as it would around the object; an info label
// takes none, being no part of its object's extent), but it draws nothing,
// is never hit and cannot be turned. A copy keeps the same text.

#include "rooms/roomobject.h"
#include "rooms/roomxml.h"

class TOV_KeptElement : public TOV_Object {
public:
    // afterMetaData: the element stood after its parent's METADATA block.
    TOV_KeptElement(TOV_Object* aParent, const QString& elementName, const QString& text, const TXmlAttribs& attribs,
                    bool afterMetaData);

    const QString& ElementName() const { return FElementName; }
    const QString& Text() const { return FText; }
    bool WrittenAfterMetaData() const { return FAfterMetaData; }

    void WriteXML(QIODevice& textfile) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    TOV_Object* GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected, bool bSearchInGroups,
                            int& hitarea) override;
    bool HitTest(const TPointF& testpt, TPointF& objpt, TPointF& offs, THitTestRegion& hitrgn) override;
    bool CanRotate() override { return false; }

private:
    TOV_KeptElement(TOV_Object* aParent, const TOV_KeptElement& src);

    QString FElementName;
    QString FText;
    bool FAfterMetaData = false;
};

// Writes the children of `obj` that a writer puts before (trailing false)
// or after (true) the object's METADATA block: kept elements that stood
// after it go last, everything else in order.
void WriteChildrenXML(TOV_Object* obj, QIODevice& textfile, bool trailing);
