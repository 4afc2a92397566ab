#pragma once
// What every drawing part of the program shares on top of QPainter: one set of
// pens, brushes, fonts, string formats and image attributes made once at
// start-up (InitSharedGraphics), the measurement-unit names, small colour and
// geometry functions, image loading and JPEG encoding, and the two ruler
// painters of the card designer and the report preview.
//
// Room objects, the room view, the guest lists, the report preview and the
// card designer draw with these shared objects instead of making their own.
// Colours here are ARGB (QRgb, 0xAARRGGBB); platform colour values (ov::TColor,
// red in the low byte) come and go through platform/colour.h.
//
// Images are QImage values: a null QImage stands for "no image". Bitmaps made
// here are 32-bit ARGB (premultiplied, the format QPainter draws fastest).

#include "foundation/ovtypes.h"
#include "platform/colour.h"

#include <QBrush>
#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>

class QPainter;
class QPainterPath;

// ---------------------------------------------------------------------------
// Measurement units

enum TOVUnit : std::uint8_t {
    ovUnitNone = 0,
    ovUnitPixel = 1,
    ovUnitMillimeter = 2,
    ovUnitCentimeter = 3,
    ovUnitInch = 4,
    ovUnitFoot = 5,
    ovUnitYard = 6,
    ovUnitMeter = 7,
    ovUnitSeat = 8,
};

// Abbreviations indexed by unit: "", "px", "mm", "cm", "in", "ft", "yd", "m", "seat".
extern const std::array<QString, 9> OVUnitNames;

// The unit whose abbreviation equals `text` (letter case ignored; units 1 to
// 8 only, so an empty text never matches); `defaultUnit` otherwise.
TOVUnit UnitFromName(const QString& text, TOVUnit defaultUnit);
QString UnitName(TOVUnit unit);

// ---------------------------------------------------------------------------
// String formats: where a text goes relative to its layout box or origin.

enum class TStringAlignment : std::uint8_t { Near, Center, Far };

struct TStringFormat {
    TStringAlignment Alignment = TStringAlignment::Near;     // along the line
    TStringAlignment LineAlignment = TStringAlignment::Near; // across the lines
    bool Trimming = true; // false: "no trimming"; recorded only, drawing trims nothing either way
    bool NoWrap = false;
    bool DirectionVertical = false; // lines run top to bottom (turned 90 degrees clockwise)
};

// Draws `text` into the layout box `layout`, wrapped at words unless NoWrap
// and clipped to the box. An empty box draws as from its top-left origin.
void DrawString(QPainter& g, const QString& text, const QFont& font, const QBrush& brush, const QRectF& layout,
                const TStringFormat& format);
// Draws `text` aligned on `origin`: Near starts at it, Center centres on it,
// Far ends at it, in both directions. Never wraps.
void DrawString(QPainter& g, const QString& text, const QFont& font, const QBrush& brush, const QPointF& origin,
                const TStringFormat& format);
// The box that DrawString(origin) fills.
QRectF MeasureString(QPainter& g, const QString& text, const QFont& font, const QPointF& origin,
                     const TStringFormat& format);

// Draw or measure with `point` on the first line's baseline.
void DrawStringAtBaseline(QPainter& g, const QPointF& point, const QString& text, const QBrush& brush,
                          const TStringFormat& format, const QFont& font);
void MeasureStringAtBaseline(QPainter& g, const QPointF& point, const QString& text, QRectF& bounds,
                             const TStringFormat& format, const QFont& font);

// ---------------------------------------------------------------------------
// Image attributes: a 5 x 5 colour matrix applied to a row vector
// (R, G, B, A, 1) of non-premultiplied components in 0..1 (rows are the input
// channels R, G, B, A and the constant), and a colour remap table of opaque
// colours applied before the matrix.

struct TImageAttributes {
    using Matrix = std::array<float, 25>;

    Matrix ColorMatrix = Identity();
    bool HasColorMatrix = false;
    QHash<QRgb, QRgb> RemapTable;

    static constexpr Matrix Identity()
    {
        return {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    }
    static TImageAttributes FromMatrix(const Matrix& m);

    bool IsIdentity() const { return !HasColorMatrix && RemapTable.isEmpty(); }
};

// A copy of `image` (32-bit ARGB) with the attributes applied to every pixel.
QImage ApplyImageAttributes(const QImage& image, const TImageAttributes& attributes);

// Draws the part `source` of `image` into `target` through the attributes,
// composed over what is already there.
void DrawImageAttributed(QPainter& g, const QRectF& target, const QImage& image, const QRectF& source,
                         const TImageAttributes& attributes);

// New attributes with the remap table that turns dark greys black (the shared
// BlackRemapAttributes are made by it).
TImageAttributes CreateBlackRemapAttributes();

// ---------------------------------------------------------------------------
// Arrow cap at the end of a line. Height (base to tip) and width (across the
// base) are in multiples of the pen width.

struct TArrowCap {
    qreal Height = 0;
    qreal Width = 0;
    bool Filled = true;
};

// Draws a line from `from` to `to` with `pen` ending in `cap`, tip at `to`.
void DrawLineWithArrowCap(QPainter& g, const QPen& pen, const TArrowCap& cap, const QPointF& from, const QPointF& to);

// ---------------------------------------------------------------------------
// Shared drawing objects, made by InitSharedGraphics. SharedPenRelation gets
// its colour before each relation line, SharedBrushText and
// SharedBrushCardText the object's font colour before each text; no other
// drawing uses these three. Pen widths are in the page unit of the painter
// they are used on (world units for room drawing, pixels for controls).

// Colour of the relation line between two seated guests, indexed by the
// relation value + 6 (values -6..+6).
extern std::array<QRgb, 13> RelationColors;

extern QBrush SharedBrushHalfBlack;
extern QBrush SharedBrushBlack;
extern QBrush SharedBrushText;
extern QBrush SharedBrushCardText;
extern QBrush SharedBrushGrey;
extern QBrush SharedBrushSilverHalf;
extern QBrush SharedBrushClear;
extern QBrush SharedBrushWhite;
extern QBrush SharedBrushWhiteHalf;
extern QBrush SharedBrushWhiteD0;
extern QBrush SharedBrushGreenC8;
extern QBrush SharedBrushNavy;
extern QBrush SharedBrushSilverC8;
extern QBrush SharedBrushDarkGrey;

extern QPen SharedPenHalfBlack;
extern QPen SharedPenBlack;
extern QPen SharedPenBlack2;
extern QPen SharedPenGridDot;
extern QPen SharedPenRedDot;
extern QPen SharedPenBlueDot;
extern QPen SharedPenMaroonDash;
extern QPen SharedPenMaroonDashFine;
extern QPen SharedPenGreyDotFine;
extern QPen SharedPenNavyDashDotFine;
extern QPen SharedPenMaroonDashDot;
extern QPen SharedPenDarkGreyDot;
extern QPen SharedPenHitTest;
extern QPen SharedPenRelation;            // round caps; draw with DrawLineWithArrowCap
extern TArrowCap SharedPenRelationEndCap; // height 5, width 3, filled

extern QFont SharedFontArial11px;
extern QFont SharedFontArial20px;
extern QFont SharedFontArial24px;
extern QFont SharedFontArial28px;
extern QFont SharedFontArial32px;
extern QFont SharedFontArial8pt;
extern QFont SharedFontWingdings10pt;

// Forward-diagonal hatch, black at half alpha on a transparent ground.
extern QBrush SharedHatchBrush;

// Horizontal resolution of an off-screen 60 x 60 32-bit ARGB bitmap.
extern double SharedBitmapDpiX;

extern TStringFormat SharedFormatCentre;
extern TStringFormat SharedFormatNearCentreNoTrim;
extern TStringFormat SharedFormatFarCentreNoTrim;
extern TStringFormat SharedFormatNearCentre;
extern TStringFormat SharedFormatFarCentre;
extern TStringFormat SharedFormatCentreNear;
extern TStringFormat SharedFormatCentreFar;
extern TStringFormat SharedFormatNearNear;
extern TStringFormat SharedFormatNearFar;
extern TStringFormat SharedFormatFarNear;
extern TStringFormat SharedFormatFarFar;
extern TStringFormat SharedFormatVertical;

extern TImageAttributes GhostAttributes;
extern TImageAttributes GhostAttributes2;
extern TImageAttributes GhostAttributes3;
extern TImageAttributes DisabledAttributes;
extern TImageAttributes GreyscaleAttributes;
extern TImageAttributes Alpha30Attributes;
extern TImageAttributes Alpha30Attributes2;
extern TImageAttributes Alpha40Attributes;
extern TImageAttributes BlackRemapAttributes;

// Makes all shared drawing objects above. Runs once, before any drawing
// (the main window calls it while it is created); a second call does nothing.
void InitSharedGraphics();

// ---------------------------------------------------------------------------
// Colour and geometry

// True when x <= px <= x + width and y <= py <= y + height.
bool PointInRectF(const QRectF& rect, const QPointF& point);
bool PointInRectF(const TRectF& rect, const TPointF& point);

// Direction from p1 to p2 in degrees 0..360 on screen (y down): 0 right, 90
// down, 180 left, 270 up; 270 for two equal points.
double DirectionAngle(const QPointF& p1, const QPointF& p2);
double DirectionAngle(const TPointF& p1, const TPointF& p2);

// Each channel raised by 10; channels above 244 become 255.
ov::TColor LightenColor(ov::TColor color);

// Appends a closed rounded rectangle over `rect` with corner radius `radius`.
void AddRoundRectToPath(QPainterPath& path, const QRectF& rect, double radius);
void AddRoundRectToPath(QPainterPath& path, const TRectF& rect, double radius);

QString ColorToHexARGB(QRgb argb); // "#AARRGGBB"
QString ColorToHexRGB(QRgb argb);  // "#RRGGBB"

// Colour of a guest's seating score: green grows with a positive score, red
// with a negative one; the score is rounded and clamped to -100..100.
QRgb GuestScoreColor(double score);

// Value and saturation 0..1, hue in degrees.
ov::TColor HSVToColor(double value, double saturation, double hue);

// ---------------------------------------------------------------------------
// Images

// Largest picture file read into memory; larger files are refused.
inline constexpr qint64 MaxImageFileSize = 64 * 1024 * 1024;

// The file's picture in a new 32-bit ARGB bitmap of its size; a vector
// picture (SVG) is drawn on a transparent ground. Null when the file is
// missing or cannot be decoded.
QImage LoadBitmapFromFile(const QString& fileName);

// The picture decoded from the whole file read into memory (the file is not
// kept open); null when missing or undecodable.
QImage LoadImageFromFile(const QString& fileName);

// Index of the first installed image writer for `mimeType` (letter case
// ignored), with its format name in `clsid`; -1 when there is none.
int GetEncoderClsid(const QString& mimeType, QByteArray& clsid);

// The image drawn on opaque white and encoded as JPEG at quality 90; empty on
// failure.
QByteArray ImageToJpegStream(const QImage& image);

// Writes the bitmap to the file as JPEG with the encoder's default quality;
// transparent parts become white. False when encoding or writing failed (an
// existing file is then left as it was).
bool SaveBitmapAsJpeg(const QImage& bitmap, const QString& fileName);

// A new bitmap of width x height, transparent, with the image drawn scaled
// into all of it with smooth interpolation.
QImage ScaleImage(const QImage& image, int width, int height);

// ---------------------------------------------------------------------------
// Rulers of the card designer and the report preview

// The scale a ruler uses for a unit, a resolution (dots per inch) and a zoom
// factor (1 = 100 %). A tick index counts base units; index i lies at
// i * Step pixels.
struct TRulerScale {
    double Step = 0;     // pixels per index
    int Divisor = 10;    // indexes per labelled unit (cm or inch)
    int TickEvery = 1;   // a tick at every multiple of this index
    int LabelEvery = 10; // a label at every multiple of this index
    int MultipleA = 10, MultipleB = 5, MultipleC = 1;
    int ExtraA = 3, ExtraB = 5, ExtraC = 2;

    // Length of the tick at index i (4 plus the extras of the multiples it is).
    int TickLength(int index) const;
};
TRulerScale RulerScale(TOVUnit unit, double resolution, double zoom);

// Paint a ruler along the top or the left edge of `canvas` (pixels).
// `length` is the ruler's length in pixels, `zoom` the zoom in percent,
// `scrollOffset` the pixels scrolled off at the start.
void PaintHorizontalRuler(TOVUnit unit, QPainter& canvas, int length, double zoom, int scrollOffset);
void PaintVerticalRuler(TOVUnit unit, QPainter& canvas, int length, double zoom, int scrollOffset);
