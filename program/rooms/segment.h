#pragma once
// Table segments and table styles.
//
// A table, a seat row or a dance floor is drawn as a list of segments, each a
// piece at a fixed place in its owner's coordinates: a tile of a table style
// (corner, edge, seat, fill), a filled rectangle, ellipse or rounded
// rectangle, the round top of a round table, the box for the table's name,
// or a picture of the user's own.
//
// A table style is a named set of 24 PNG tiles in the "tables" image folder,
// named <style>_<suffix>.png (rctable2_TL.png, rctable2_FILL.png, and
// rctable2_.png for the custom tile). The style manager loads each style and
// each custom picture once and keeps it until the program ends; segments and
// tables only point to them.
//
// Names of styles and pictures may come from files, so they are confined to
// the program's image folders: a style name is a plain name (no folder part),
// a picture name a relative path without "." or ".." parts.

#include "foundation/ovtypes.h"
#include "rooms/roomobject.h"
#include "rooms/roomxml.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QIODevice;
class QPainter;
class TOV_Table;
class IDancefloor;

// The side of its table a seat stands on.
enum TSeatOrientation : std::uint8_t { soLeftOfTable, soTopOfTable, soRightOfTable, soBottomOfTable, soCenter };

// Where the name of the guest on a seat goes.
enum TSeatLabelPosition : std::uint8_t {
    slpOnTop,
    slpOnBottom,
    slpOnLeft,
    slpOnRight,
    slpCustom,
    slpEven,
    slpOdd,
    slpTop,
    slpTopRight,
    slpRight,
    slpBottomRight,
    slpBottom,
    slpBottomLeft,
    slpLeft,
    slpTopLeft,
};

inline constexpr int SegmentTypeCount = 24;

// One tile per segment type; a null image is a missing tile.
using TTableSegmentImages = std::array<QImage, SegmentTypeCount>;

// The tile file suffix of a segment type: "TL" ... "FILL", "" for ts_Custom.
QString SegmentTypeSuffix(TTableSegmentType segtype);
// ts_TS .. ts_CSc
bool IsSeatSegmentType(int segtype);
// ts_TSc .. ts_CSc
bool IsCircSeatSegmentType(int segtype);
// The side a seat tile stands for; soCenter for every other type.
TSeatOrientation SeatOrientOfSegmentType(int segtype);
// The seat tile of a side: ts_LS, ts_TS, ts_RS, ts_BS, ts_CS, each plus 5
// for a round seat; ts_CS (square or round) for a side outside the enum.
TTableSegmentType SeatSegmentTypeOf(TSeatOrientation orient, bool bCircSeat);

// The corner radius of a rounded-rectangle segment: min(w / 2, h / 2, 10).
double SegmentCornerRadius(int width, int height);

// A plain file name without folder parts, dots-only names or control
// characters: what a style name read from a file may be.
bool IsPlainImageName(const QString& name);
// A relative path below an image folder: no absolute path, no backslash, no
// empty, "." or ".." part, no control characters.
bool IsConfinedImagePath(const QString& path);
// The file `name` in the program's image sub folder `sub` (variant folders
// first, letter case ignored); empty when the name is not confined or the
// file would lie outside the image folders.
QString ConfinedImageFile(const QString& name, const QString& sub);

// ---------------------------------------------------------------------------
// The tiles of one style.

class TSegmentImageList {
public:
    // Loads the 24 tiles of the style; missing files leave null tiles.
    explicit TSegmentImageList(const QString& Astylename);
    TSegmentImageList(const TSegmentImageList&) = delete;
    TSegmentImageList& operator=(const TSegmentImageList&) = delete;

    const QString& stylename() const { return FStyleName; }
    // Loads one tile of `stylename` into the slot of segtype; true when the
    // file exists and decodes.
    bool LoadImageSegment(TTableSegmentType segtype, const QString& stylename);
    // The tile at its natural size with its top-left at (x, y); nothing for a
    // missing tile.
    void Draw(QPainter& g, TTableSegmentType segtype, int x, int y) const;
    // The tile, null when missing or segtype is out of range.
    QImage Image(int segtype) const;

private:
    QString FStyleName;
    TTableSegmentImages FImages;
};

// ---------------------------------------------------------------------------
// The program-wide cache of styles and custom pictures.

class TTableStyleManager {
public:
    // Loads the seat styles "unoccup" and "occup".
    TTableStyleManager();
    ~TTableStyleManager();
    TTableStyleManager(const TTableStyleManager&) = delete;
    TTableStyleManager& operator=(const TTableStyleManager&) = delete;

    // The style's tile set, loaded on the first request and kept (names
    // compare without regard to case). A name that is not a plain name gives
    // a set without tiles.
    TSegmentImageList* GetSegmentImages(const QString& stylename);
    // Index of the picture in the custom picture list, loading it from the
    // "tables" image folder on the first request; an entry whose file is
    // missing (or whose name is not confined) holds a null picture.
    int GetCustomImage(const QString& imagename);
    // Null for an index out of range or a missing picture.
    QImage GetCustomImageByIndex(int idx) const;
    int CustomImageCount() const { return static_cast<int>(FCustomImages.size()); }
    int StyleCount() const { return static_cast<int>(FTableStyles.size()); }
    // At natural size, or stretched into (x, y, w, h); nothing for an index
    // out of range or a missing picture.
    void DrawCustomImage(QPainter& g, int imgidx, int x, int y) const;
    void DrawCustomImage(QPainter& g, int imgidx, int x, int y, int w, int h) const;

    TSegmentImageList* FreeSeatImages() const { return FFreeSeatImages; }
    TSegmentImageList* OccupiedSeatImages() const { return FOccupiedSeatImages; }

private:
    QHash<QString, TSegmentImageList*> FTableStyles; // by case-folded name, owned
    QList<QPair<QString, QImage>> FCustomImages;     // name -> picture (null when missing)
    QHash<QString, int> FCustomIndex;                // case-folded name -> index
    TSegmentImageList* FFreeSeatImages = nullptr;
    TSegmentImageList* FOccupiedSeatImages = nullptr;
};

// The program-wide style manager, made on first use (the program folder must
// be known by then).
TTableStyleManager& TableStyleManager();
// Frees the program-wide style manager; the next use makes a new one. Every
// table and segment pointing into the old one must be gone (tests switch
// program folders with it).
void ReleaseTableStyleManager();
// The seat tiles of free and occupied seats (styles "unoccup", "occup").
TSegmentImageList* FreeSeatImages();
TSegmentImageList* OccupiedSeatImages();

// The default style of tables.
inline const QString DefaultTableStyle = QStringLiteral("rctable2");

// ---------------------------------------------------------------------------
// One segment. Its owner (a table or a dance floor) owns it; tile sets and
// custom pictures belong to the style manager or the shared picture map.

class TTableSegment {
public:
    // Type and seat flag set; the rectangle is empty (the caller places and
    // sizes it) apart from its top-left at (x, y).
    TTableSegment(int x, int y, TTableSegmentType Asegmenttype, bool bWithSeat);
    ~TTableSegment();
    TTableSegment(const TTableSegment&) = delete;
    TTableSegment& operator=(const TTableSegment&) = delete;

    // A tile of that type at (x, y), size 0.
    static TTableSegment* CreateImage(int x, int y, TTableSegmentType Asegmenttype);
    // A ts_Custom tile showing the style manager's picture `imagename`; the
    // seat offsets are accepted and not used.
    static TTableSegment* CreateCustomImage(int x, int y, const QString& imagename, bool bWithSeat, int ASeatOffsetX,
                                            int ASetOffsetY);
    // A picture file drawn stretched over ARect.
    static TTableSegment* CreateCustomImage2(const TXYWH& ARect, const QString& imagename);
    static TTableSegment* CreateRectFill(const TXYWH& ARect, QRgb AColor, QRgb ALineColor, unsigned ALineWidth);
    static TTableSegment* CreateEllipseFill(const TXYWH& ARect, QRgb AColor, QRgb ALineColor, unsigned ALineWidth);
    static TTableSegment* CreateRoundRectFill(const TXYWH& ARect, QRgb AColor, QRgb ALineColor, unsigned ALineWidth);
    // The top of a round table; the colour is made opaque.
    static TTableSegment* CreateRoundTable(const TXYWH& ARect, QRgb AColor);
    // The box of the table's name.
    static TTableSegment* CreateText(const TXYWH& ARect, QRgb AColor);
    // Copies all but the seat flag, the label position and the loaded custom
    // picture.
    static TTableSegment* CreateCopy(const TTableSegment& segment);
    // From a "table-segment" element inside a table; appended to its
    // segments. nullptr without a table.
    static TTableSegment* CreateFromXML(TOV_Table* table, const TXmlAttribs& xmlattribs);
    // The dance-floor form; appended to the floor's segments. nullptr
    // without a floor.
    static TTableSegment* CreateFromXML(IDancefloor* floor, const TXmlAttribs& xmlattribs);

    // One "table-segment" line. Throws EInOutError when the device refuses.
    void WriteXML(QIODevice& textfile) const;
    // Fills, round tops and pictures; tiles and name boxes are drawn by the
    // owner. The caller has set up the owner's coordinates and the
    // segment's rotation.
    void DrawSegment(QPainter& g, TViewOptions viewoptions);
    // In the owner's coordinates, rotation included.
    TXYWH CalcBoundingRect() const;
    TSeatOrientation GetSeatOrient() const { return SeatOrientOfSegmentType(FSegmenttype); }
    TSeatLabelPosition GetLabelPos() const { return FLabelPos; }
    // A tile of a seat type (ts_TS .. ts_CSc).
    bool IsSeat() const;
    // A tile of a round seat type (ts_TSc .. ts_CSc).
    bool IsCircSeat() const;
    // Loads the picture of an sdtCustomImage segment into the shared picture
    // map (once) and points FCustomImage to it.
    void LoadImage();
    // The outline of the filled kinds, at the origin.
    void BuildPath();

    // ---- Properties ----------------------------------------------------------
    TPoint ETopLeft() const { return {FRect.x, FRect.y}; }
    void SetETopLeft(const TPoint& p)
    {
        FRect.x = p.x;
        FRect.y = p.y;
    }
    TTableSegmentType ESegmentType() const { return FSegmenttype; }
    void SetESegmentType(TTableSegmentType t) { FSegmenttype = t; }
    TSegmentDrawType EDrawType() const { return FDrawType; }
    void SetEDrawType(TSegmentDrawType t) { FDrawType = t; }
    int EWidth() const { return FRect.width; }
    void SetEWidth(int w) { FRect.width = w; }
    int EHeight() const { return FRect.height; }
    void SetEHeight(int h) { FRect.height = h; }

    // ---- Fields (owners, the factory and the designer work on them) ------------
    TSegmentDrawType FDrawType = sdtImage;
    TTableSegmentType FSegmenttype = ts_TL;
    TSeatLabelPosition FLabelPos = slpOnTop;
    bool FCreateSeat = false;
    int FCustomImageIndex = -1;
    QString FCustomImageName;
    TXYWH FRect;
    std::unique_ptr<QPainterPath> FPath;
    QRgb FFillColor = 0;
    QRgb FLineColor = 0;
    unsigned FLineWidth = 0;
    float FRotationAngle = 0;
    TSegmentImageList* FSegmentImages = nullptr; // own tile set, not owned
    QImage FCustomImage;                         // from the shared picture map

private:
    TTableSegment() = default;
    static TTableSegment* CreateFill(TSegmentDrawType drawtype, const TXYWH& ARect, QRgb AColor, QRgb ALineColor,
                                     unsigned ALineWidth);
    // Reads what both CreateFromXML forms share: rectangle, type, draw type.
    static TTableSegment* ReadCommon(const TXmlAttribs& xmlattribs);
};

// The colour of a "fillcolor"/"linecolor" attribute: decimal, or
// hexadecimal after "#" or "$"; `def` when empty or unreadable. The alpha
// byte is not touched here.
QRgb ReadSegmentColor(const QString& text, QRgb def);

// Where a custom picture file is written from: the path relative to the
// "objects" image folder when it lies there ("objects"), else relative to the
// "tables" folder ("tables"), else the name as it is (folder empty).
void SplitCustomImagePath(const QString& fullpath, QString& filename, QString& folder);
// The reverse for a file read from a document: the file in the image folder
// `folder` ("objects" when empty). An absolute name is kept only when it lies
// in the program's or the user's image folder; any other absolute name is
// reduced to its file name and looked up in the folder. Empty when the name
// is not confined.
QString ResolveCustomImagePath(const QString& filename, const QString& folder);

// Reads the picture attributes of a segment (of a table, or an object of the
// table designer) whose draw type is read: a custom picture from "filename"
// and "path" (inside the image folders), else the pictures of "style" and a
// named picture "image". The picture index is reset first, so a segment never
// keeps one it had before.
template <class Segment>
void ReadSegmentPicture(Segment& seg, const TXmlAttribs& a)
{
    seg.FCustomImageIndex = -1;
    if (seg.FDrawType == sdtCustomImage) {
        const QString filename = a.Value(QStringLiteral("filename"));
        if (!filename.isEmpty())
            seg.FCustomImageName = ResolveCustomImagePath(filename, a.Value(QStringLiteral("path")));
        return;
    }
    const QString style = a.Value(QStringLiteral("style"));
    if (!style.isEmpty())
        seg.FSegmentImages = TableStyleManager().GetSegmentImages(style);
    const QString image = a.Value(QStringLiteral("image"));
    if (!image.isEmpty()) {
        seg.FCustomImageName = image;
        seg.FCustomImageIndex = TableStyleManager().GetCustomImage(image);
    }
}
