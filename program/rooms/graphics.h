#pragma once
// Free objects besides shapes: a picture shown from an image file
// (TOV_ImageObject, "picture") and a free text with its own font, size,
// style, colour and alignment (TOV_TextObject, "text"). Both are of type
// ovGraphics.
//
// A picture's file name is an absolute path or a name looked up in the
// images folder "objects". Names that come from files are confined to the
// image folders: a relative name may not leave its folder, and an absolute
// one is used only inside the program's or the user's images folder
// (elsewhere only its file name counts, looked up like a relative name).
// The picture itself is kept once in SharedImageMap; a missing file shows
// the missing-image picture and is tried again at the next drawing.

#include "rooms/eventservices.h"
#include "rooms/roomobject.h"
#include "rooms/roomxml.h"

#include <QFont>
#include <QPainterPath>
#include <QRgb>
#include <QTransform>

// The full path of a picture's file, or the empty text when the name may
// not be used (outside the image folders) or names no readable file.
QString ResolveObjectImagePath(const QString& imgname);

class TOV_ImageObject : public TOV_Object {
public:
    // No parent; the picture is loaded at once and a size of 0 takes the
    // image's pixel size.
    static TOV_ImageObject* Create(int x, int y, int width, int height, const QString& imgname);
    static TOV_ImageObject* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);

    const QString& EImageName() const { return FImageName; }
    bool MirrorX() const { return FMirrorX; }
    bool MirrorY() const { return FMirrorY; }
    bool HasImage() const { return !FImage.isNull(); }

    bool HoldsOwnImage() const override { return true; }
    void SetAngle(int a) override;
    void ReleaseImageCache() override {}
    void RotateRelative(float delta) override;
    QString ReadEObjectTypeID() override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    void DrawSelectionFrame(QPainter& g) override;
    void ApplyEditTransform() override;
    void UpdateObject() override;
    void WriteXML(QIODevice& textfile) override;
    void WriteXMLAttributes(QIODevice& textfile) override;
    bool HitTest(const TPointF& testpt, TPointF& objpt, TPointF& offs, THitTestRegion& hitrgn) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    bool CanResize() override { return true; }
    bool CanCornerResize() override { return true; }
    bool CanResizeRotated() override { return true; }

    void LoadObjectImage();

private:
    explicit TOV_ImageObject(TOV_Object* aParent, const TXYWH& r) : TOV_Object(ovGraphics, aParent, r) {}
    void ResetPath();

    QString FImageName;
    QPainterPath FPath;
    QTransform FTransform;
    bool FMirrorX = false;
    bool FMirrorY = false;
};

class TOV_TextObject : public TOV_Object {
public:
    // No parent; measured at once (the rect's left and top stay x and y).
    static TOV_TextObject* Create(int x, int y, const QString& text, const QString& fontname, int fontsize,
                                  TFontStyles fontstyle, QRgb fontcolor, TAlignment alignment);
    static TOV_TextObject* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);

    const QString& EText() const { return FText; }
    void SetEText(const QString& v) { FText = v; }
    const QString& EFontName() const { return FFontName; }
    void SetEFontName(const QString& v) { FFontName = v; }
    int EFontSize() const { return FFontSize; }
    void SetEFontSize(int v) { FFontSize = v; }
    TFontStyles EFontStyle() const { return FFontStyle; }
    void SetEFontStyle(TFontStyles v) { FFontStyle = v; }
    QRgb EFontcolor() const { return FFontColor; }
    void SetEFontcolor(QRgb v) { FFontColor = v; }
    TAlignment EAlignment() const { return Falignment; }
    void SetEAlignment(TAlignment v) { Falignment = v; }
    const QFont& Font() const { return FFont; }
    // Appends to the text (the readers of the element's content).
    void AddText(const QString& text) { FText += text; }

    QString ReadEObjectTypeID() override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    void UpdateObject() override;
    void WriteXML(QIODevice& textfile) override;
    void WriteXMLAttributes(QIODevice& textfile) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;

private:
    explicit TOV_TextObject(TOV_Object* aParent, const TXYWH& r) : TOV_Object(ovGraphics, aParent, r) {}

    QString FText;
    QFont FFont;
    QString FFontName;
    int FFontSize = 0;
    QRgb FFontColor = 0xFF000000;
    TFontStyles FFontStyle;
    TAlignment Falignment = taLeftJustify;
};

// The font of a text or label: family, size in points at the program's
// resolution (pixel units), bold, italic and underline.
QFont MakeTextFont(const QString& family, int pointsize, TFontStyles style);
// Qt alignment flags for a text alignment (top-aligned).
int TextAlignmentFlags(TAlignment a);
// The size (width, height) a text measures with the font, each rounded + 1.
TPoint MeasureTextSize(const QString& text, const QFont& font);

// Registers "picture" and "text" with the reader.
void RegisterGraphicsElements();
