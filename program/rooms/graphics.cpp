// Pictures and free texts.

#include "rooms/graphics.h"

#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/imagelist.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/folders.h"
#include "rooms/roomxmlreader.h"
#include "rooms/textstyle.h"
#include "rooms/userobjects.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <array>

namespace {

// Lets a room hold pictures and free texts: it builds them from values or XML attributes, draws
// them turned about their middle, writes them back as XML and copies them. A picture keeps its
// file name as given and resolves it to a path, confined to the image folders, when the image is
// loaded. A text derives its font and size from its fields in UpdateObject, which has to run again
// after a field changes. The reader reaches both kinds through the handlers registered at the end,
// which must be installed before a room with such elements is read.
bool IsBelow(const QString& path, const QString& folder)
{
    // An empty folder holds nothing; it must not become a prefix such as "/", with which every
    // absolute path starts.
    if (folder.isEmpty())
        return false;
    // The closing slash ends the prefix at a folder boundary: "/a/images" then matches
    // "/a/images/x.png" but not "/a/images2/x.png".
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'/';
    return QDir::cleanPath(path).startsWith(f);
}

// Measuring and drawing both pass their text through here, so that the measured box and the
// painted lines agree. The stored text keeps its "\r\n".
QString ForDrawing(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

} // namespace

// An absolute path inside an image folder is used as it is or refused, with no second lookup. Any
// other absolute path shrinks to its file name and goes on as a relative one: "/other/pic.png" is
// looked up as "pic.png" in "objects".
QString ResolveObjectImagePath(const QString& imgname)
{
    QString name = ov::ReduceWindowsPath(imgname);
    if (name.isEmpty())
        return {};
    if (ov::IsAbsolutePosixPath(name)) {
        const QString programImages = ov::JoinPath(ov::ProgramFolder(), QStringLiteral("images"));
        const QString userImages = ov::JoinPath(ov::UserDataFolder(), QStringLiteral("images"));
        // Folds ".." before the folder check: "/p/images/../x.png" becomes "/p/x.png" and no
        // longer counts as inside "/p/images".
        const QString clean = QDir::cleanPath(name);
        if (!IsBelow(clean, programImages) && !IsBelow(clean, userImages))
            name = QFileInfo(clean).fileName(); // only its name counts
        else
            return ov::IsRegularFileWithin(clean, MaxImageFileSize) ? clean : QString();
    }
    // Names cut down from an absolute path pass this check too.
    if (!ov::IsSafeRelativeName(name))
        return {};
    const QString path = DataFolderPath(name, QStringLiteral("objects"));
    return ov::IsRegularFileWithin(path, MaxImageFileSize) ? path : QString();
}

// ---------------------------------------------------------------------------
// TOV_ImageObject

TOV_ImageObject* TOV_ImageObject::Create(int x, int y, int width, int height, const QString& imgname)
{
    auto* p = new TOV_ImageObject(nullptr, TXYWH{x, y, width, height});
    p->FImageName = imgname;
    p->ResetPath();
    p->LoadObjectImage();
    return p;
}

// Does not load the picture: FImage stays null until the first drawing asks for it.
TOV_ImageObject* TOV_ImageObject::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& a)
{
    auto* p = new TOV_ImageObject(aParent, TXYWH{});
    const TXYWH r{a.IntValue(QStringLiteral("left")), a.IntValue(QStringLiteral("top")),
                  a.IntValue(QStringLiteral("width")), a.IntValue(QStringLiteral("height"))};
    p->FRect = r;
    p->FRotCenter = TPointF{static_cast<float>(r.width / 2.0), static_cast<float>(r.height / 2.0)};
    p->ReadCommonAttributes(a);
    p->SetAngle(a.IntValue(QStringLiteral("angle")));
    p->FImageName = a.Value(QStringLiteral("filename"));
    // Clears the matrix and puts back the rect and centre as read, so that nothing the turn
    // changed in them remains. Drawing turns by FRotationAngle, not by this matrix.
    p->FTransform.reset();
    p->FRect = r;
    p->FRotCenter = TPointF{static_cast<float>(r.width / 2.0), static_cast<float>(r.height / 2.0)};
    p->ResetPath();
    return p;
}

void TOV_ImageObject::ResetPath()
{
    FPath = QPainterPath();
    FPath.addRect(QRectF(FRect.x, FRect.y, FRect.width, FRect.height));
}

// Does nothing once an image is held. A failed load leaves FImage null, which is what makes a
// later drawing try again.
void TOV_ImageObject::LoadObjectImage()
{
    if (!FImage.isNull())
        return;
    const QString path = ResolveObjectImagePath(FImageName);
    if (path.isEmpty())
        return;
    FImage = SharedImageFromFile(path);
    // One side of 0 is enough to replace both: a rect of 0 x 50 with an image of 200 x 100 becomes
    // 200 x 100. The centre has to follow the new size.
    if (!FImage.isNull() && (FRect.width == 0 || FRect.height == 0)) {
        FRect.width = FImage.width();
        FRect.height = FImage.height();
        FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
    }
}

QString TOV_ImageObject::ReadEObjectTypeID() { return QStringLiteral("OV_IMAGE"); }

void TOV_ImageObject::DrawGPObject(QPainter& g, int x, int y, TViewOptions, TViewmode, TDrawState drawstate,
                                   const TXYWH*)
{
    if (FImage.isNull())
        LoadObjectImage();
    g.save();
    // The painter applies the last step first: a point moves by minus the centre, turns, moves
    // back and then goes to x, y. For 100 x 40 turned by 90 degrees, the corner (0, 0) becomes
    // (-50, -20), then (20, -50), then (70, -30).
    g.translate(x, y);
    g.translate(FRotCenter.X, FRotCenter.Y);
    g.rotate(FRotationAngle);
    g.translate(-FRotCenter.X, -FRotCenter.Y);
    if (!FImage.isNull()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Mirrors a temporary image and leaves FImage as loaded, so the flags can be toggled at
        // any time without reloading.
        QImage shown = (FMirrorX || FMirrorY) ? FImage.mirrored(FMirrorX, FMirrorY) : FImage;
        // The whole image is stretched to the rect; its proportions are not kept.
        g.drawImage(QRectF(0, 0, FRect.width, FRect.height), shown, QRectF(0, 0, shown.width(), shown.height()));
        // Drawn while the painter is still turned, so the handles follow the picture. Other draw
        // states, and a missing image, get no frame.
        if (Selected() && (drawstate == dsScreenRender || drawstate == dsAbstractRender))
            DrawSelectionFrame(g);
    } else {
        const QImage missing = MissingImagePicture();
        if (!missing.isNull())
            g.drawImage(QPointF(0, 0), missing);
    }
    g.restore();
}

// Expects the painter's origin at the picture's top-left corner, as DrawGPObject leaves it. The
// handles sit on the corners and the middles of the sides: for 100 x 40 the latter are (0, 20),
// (100, 20), (50, 0) and (50, 40).
void TOV_ImageObject::DrawSelectionFrame(QPainter& g)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    const double w = FRect.width, h = FRect.height;
    const std::array<QPointF, 8> pts = {QPointF(0, 0),     QPointF(w, 0),     QPointF(0, h),     QPointF(w, h),
                                        QPointF(0, h / 2), QPointF(w, h / 2), QPointF(w / 2, 0), QPointF(w / 2, h)};
    for (const QPointF& p : pts)
        DrawSmallHandleSquare(g, p, true);
    g.restore();
}

bool TOV_ImageObject::HitTest(const TPointF& testpt, TPointF& objpt, TPointF&, THitTestRegion& hitrgn)
{
    QTransform t;
    GetTransform(t);
    const QPointF p(testpt.X, testpt.Y);
    // Handles come first because they overlap the body; tested later, a press on one would count
    // as a hit on the object's area.
    if (HitTestHandles(t, testpt, true, true, true, objpt, hitrgn))
        return true;
    const double w = FRect.width, h = FRect.height;
    QPainterPath body;
    body.addRect(QRectF(0, 0, w, h));
    // Maps the body, built at the origin, to where it is shown, so a turned picture is hit by its
    // real outline and not by its upright rect.
    if (t.map(body).contains(p)) {
        objpt = testpt;
        hitrgn = htObjArea;
        return true;
    }
    return false;
}

void TOV_ImageObject::ApplyEditTransform()
{
    // The base step makes the rect positive: note a side dragged across first.
    const bool flipX = FRect.width < 0, flipY = FRect.height < 0;
    TOV_Object::ApplyEditTransform();
    // A width of -80 after a drag across the opposite side toggles the flag; dragging back across
    // toggles it again and restores the picture.
    if (flipX)
        FMirrorX = !FMirrorX;
    if (flipY)
        FMirrorY = !FMirrorY;
    NormalizeOwnRect();
    // Must come after the last change of the rect, since drawing turns about this point.
    FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
}

void TOV_ImageObject::RotateRelative(float delta) { TurnMatrixBy(delta, &FTransform, TAngleWrap::OneTurn); }

void TOV_ImageObject::SetAngle(int a) { TurnTo(a); }

// Takes the size from the bounds of the rect under FTransform, so a quarter turn makes 100 x 40
// into 40 x 100. FRect keeps its left and top, while FBRect is relative to the object's own
// origin.
void TOV_ImageObject::UpdateObject()
{
    FPath = QPainterPath();
    // A side can be negative during a resize; normalizing gives the path a proper rectangle.
    FPath.addRect(QRectF(0, 0, FRect.width, FRect.height).normalized());
    const TXYWH b = PathBounds(FPath, FTransform);
    FRect.width = b.width;
    FRect.height = b.height;
    FBRect = TRectF{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
                    static_cast<float>(b.height)};
}

void TOV_ImageObject::WriteXML(QIODevice& textfile)
{
    // The tag stays open here so that the attributes can follow.
    WriteXmlBytes(textfile, "<picture ");
    WriteXMLAttributes(textfile);
    WriteXMLEnd(textfile, "picture");
}

void TOV_ImageObject::WriteXMLAttributes(QIODevice& textfile)
{
    TOV_Object::WriteXMLAttributes(textfile);
    QByteArray a;
    if (angle() != 0)
        a += XmlAttrInt("angle", angle());
    // Writes the name as given, not the resolved path, so that each load looks it up in the image
    // folders of its own machine.
    a += XmlAttr("filename", FImageName);
    WriteXmlBytes(textfile, a);
}

// The copy shares the loaded image data, which QImage separates only on writing, so no file is
// read again. The flag for copying guests has no effect.
TOV_Object* TOV_ImageObject::CreateCopy(TOV_Object* aParent, bool)
{
    auto* c = new TOV_ImageObject(nullptr, FRect);
    c->FImageName = FImageName;
    c->FImage = FImage;
    c->FMirrorX = FMirrorX;
    c->FMirrorY = FMirrorY;
    c->ResetPath();
    if (aParent)
        aParent->AddChild(c);
    c->CopyCommonFields(*this);
    if (FMetaData)
        c->EnsureMetaData()->Assign(FMetaData.get());
    // Set last, so the copy ends with exactly the source's geometry whatever joining the parent
    // and copying the common fields did to it.
    c->FTransform = FTransform;
    c->FRect = FRect;
    c->FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
    c->FRotationAngle = FRotationAngle;
    return c;
}

TOV_Object* TOV_ImageObject::CreateTableEditorCopy(TOV_Object* aParent) { return CreateCopy(aParent, false); }

// ---------------------------------------------------------------------------
// Fonts and measuring

QFont MakeTextFont(const QString& family, int pointsize, TFontStyles style)
{
    QFont f(family);
    const double dpi = SharedBitmapDpiX > 0 ? SharedBitmapDpiX : 96.0;
    // A point is 1/72 inch: 12 points at 96 dpi give 16 pixels.
    const int px = RoundToInt(pointsize * dpi / 72.0);
    // Qt accepts only pixel sizes above 0, so a size of 0 becomes 1.
    f.setPixelSize(std::max(px, 1));
    f.setBold(style.contains(fsBold));
    f.setItalic(style.contains(fsItalic));
    f.setUnderline(style.contains(fsUnderline));
    return f;
}

int TextAlignmentFlags(TAlignment a)
{
    const int h = a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    return h | Qt::AlignTop;
}

TPoint MeasureTextSize(const QString& text, const QFont& font)
{
    const QFontMetricsF fm(font);
    // The text is laid out in a box 1000 wide, so longer lines wrap at that width.
    const QRectF r = fm.boundingRect(QRectF(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                     ForDrawing(text));
    // The extra 1 makes up for rounding down: a width of 83.4 gives 84. A box narrower than the
    // text would make the drawing wrap a line that was measured whole.
    return TPoint{RoundToInt(r.width()) + 1, RoundToInt(r.height()) + 1};
}

// ---------------------------------------------------------------------------
// TOV_TextObject

TOV_TextObject* TOV_TextObject::Create(int x, int y, const QString& text, const QString& fontname, int fontsize,
                                       TFontStyles fontstyle, QRgb fontcolor, TAlignment alignment)
{
    // The 50 x 50 is a placeholder; UpdateObject replaces it with the measured size.
    auto* t = new TOV_TextObject(nullptr, TXYWH{x, y, 50, 50});
    t->FText = text;
    t->FFontName = fontname;
    t->FFontSize = fontsize;
    t->FFontStyle = fontstyle;
    t->FFontColor = fontcolor;
    t->Falignment = alignment;
    t->UpdateObject();
    return t;
}

TOV_TextObject* TOV_TextObject::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& a)
{
    auto* t = new TOV_TextObject(aParent, TXYWH{});
    t->FRect = TXYWH{a.IntValue(QStringLiteral("left")), a.IntValue(QStringLiteral("top")),
                     a.IntValue(QStringLiteral("width")), a.IntValue(QStringLiteral("height"))};
    t->FRotCenter = TPointF{static_cast<float>(t->FRect.width / 2.0), static_cast<float>(t->FRect.height / 2.0)};
    t->ReadCommonAttributes(a);
    t->SetAngle(a.IntValue(QStringLiteral("angle")));
    const TTextStyle style = TTextStyle::Read(a);
    t->FFontName = style.fontName;
    t->FFontSize = style.fontSize;
    t->FFontColor = style.fontColor;
    t->FFontStyle = style.fontStyle;
    t->Falignment = style.alignment;
    // FText is still empty here, and AddText appends without measuring, so the size fits the
    // content only after a later UpdateObject. The width and height read from the file are
    // replaced as well.
    t->UpdateObject();
    return t;
}

QString TOV_TextObject::ReadEObjectTypeID() { return QStringLiteral("OV_TEXT"); }

// FFont and the size are derived only here; the setters change just their own field. The font has
// to be made before the text is measured with it.
void TOV_TextObject::UpdateObject()
{
    FFont = MakeTextFont(FFontName, FFontSize, FFontStyle);
    // A size of 0 or less leaves a 1 x 1 rect, and DrawGPObject then paints no text.
    const TPoint size = FFontSize > 0 ? MeasureTextSize(FText, FFont) : TPoint{1, 1};
    FRect.width = size.x;
    FRect.height = size.y;
    FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
}

void TOV_TextObject::DrawGPObject(QPainter& g, int x, int y, TViewOptions, TViewmode, TDrawState drawstate,
                                  const TXYWH*)
{
    g.save();
    g.translate(x, y);
    g.translate(FRect.width / 2.0, FRect.height / 2.0);
    g.rotate(FRotationAngle);
    g.translate(-FRect.width / 2.0, -FRect.height / 2.0);
    if (FFontSize > 0) {
        // The brush is shared, so its colour must be set before each use.
        SharedBrushText.setColor(QColor::fromRgba(FFontColor));
        g.setRenderHint(QPainter::TextAntialiasing, true);
        g.setFont(FFont);
        g.setPen(QPen(SharedBrushText, 1));
        // Uses the measured rect with the same wrapping as MeasureTextSize. The alignment shows
        // mainly in texts of several lines, as the box is only as wide as the widest one.
        g.drawText(QRectF(0, 0, FRect.width, FRect.height), TextAlignmentFlags(Falignment) | Qt::TextWordWrap,
                   ForDrawing(FText));
    }
    if (Selected() && (drawstate == dsScreenRender || drawstate == dsAbstractRender))
        DrawSelectionFrame(g);
    g.restore();
}

void TOV_TextObject::WriteXML(QIODevice& textfile)
{
    WriteXmlBytes(textfile, "<text ");
    WriteXMLAttributes(textfile);
    WriteXmlBytes(textfile, ">");
    WriteXmlTextLines(textfile, FText);
    // Children, data and labels of a text follow its own text.
    WriteXMLContent(textfile);
    WriteXmlLine(textfile, "</text>");
}

void TOV_TextObject::WriteXMLAttributes(QIODevice& textfile)
{
    TOV_Object::WriteXMLAttributes(textfile);
    QByteArray a;
    if (angle() != 0)
        a += XmlAttrInt("angle", angle());
    // The same TTextStyle reads these attributes in CreateFromXML, so a change to it affects both
    // directions.
    a += TTextStyle{FFontName, FFontSize, FFontColor, FFontStyle, Falignment}.XmlAttributes();
    WriteXmlBytes(textfile, a);
}

TOV_Object* TOV_TextObject::CreateCopy(TOV_Object* aParent, bool)
{
    // Create measures the text anew, so the copy gets its own font and size rather than the
    // source's stored ones.
    TOV_TextObject* c = Create(FRect.x, FRect.y, FText, FFontName, FFontSize, FFontStyle, FFontColor, Falignment);
    c->CopyCommonFields(*this);
    if (FMetaData)
        c->EnsureMetaData()->Assign(FMetaData.get());
    c->SetAngle(angle());
    if (aParent)
        aParent->AddChild(c);
    return c;
}

TOV_Object* TOV_TextObject::CreateTableEditorCopy(TOV_Object* aParent) { return CreateCopy(aParent, false); }

// ---------------------------------------------------------------------------

void RegisterGraphicsElements()
{
    TRoomElementHandler picture;
    picture.start = [](TOV_Object* open, const TXmlAttribs& a) -> TOV_Object* {
        return TOV_ImageObject::CreateFromXML(open, a);
    };
    RegisterRoomElement(QStringLiteral("picture"), picture);

    TRoomElementHandler text;
    text.start = [](TOV_Object* open, const TXmlAttribs& a) -> TOV_Object* {
        return TOV_TextObject::CreateFromXML(open, a);
    };
    // The content is appended, so it may arrive in several pieces. The cast relies on obj being
    // the object the start handler above made.
    text.text = [](TOV_Object* obj, const QString& t) { static_cast<TOV_TextObject*>(obj)->AddText(t); };
    RegisterRoomElement(QStringLiteral("text"), text);
}
