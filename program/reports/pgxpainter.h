#pragma once
// The PGX drawing driver over QPainter: report pages on the screen, in
// pictures and on the printer. The painter's coordinates are points (the
// caller scales it to the device); PGX values are thousandths of a point.

#include "reports/pgx.h"
#include "reports/svgcontextmap.h"
#include "rooms/roomobject.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QTransform>

#include <functional>
#include <vector>

class QPainter;
class TEventDataset;

// One run of text on a page, kept for hit testing and selection. Page
// points; FCharWidths holds, per character, the extent from the start of
// the run to the end of that character.
struct TPgxTextRegion {
    QPointF FPos; // start of the baseline
    QString FText;
    int FRotAngle = 0;
    QRectF FRect;
    std::vector<double> FCharWidths;

    // Inside the rectangle: the index of the character at pos (the last one
    // when pos lies past them all; -1 for an empty text). Above -1, below
    // -2, level with it to the left -3, to the right -4.
    int TextHitTest(const QPointF& pos) const;
};

class TPgxPainterDriver : public TPGXDriver {
public:
    explicit TPgxPainterDriver(QPainter& painter);
    ~TPgxPainterDriver() override;

    // While printing, images after a PI mark are left out.
    void SetPrinting(bool printing) { fprinting = printing; }
    // The SVG regions of the page and their meta information go into the
    // map (page points); without one nothing is collected.
    void SetContextMap(TSVGContextMap* map) { fContextMap = map; }
    // The runs of text drawn go into the list when one is given.
    void SetTextRegions(std::vector<TPgxTextRegion>* regions) { fTextRegions = regions; }
    // The rooms and tables that external objects name ("ROOM_0",
    // "ROOM_0:TABLE_3", each optionally followed by "|" and view options)
    // are drawn from this event; without one they are left out.
    void SetEvent(TEventDataset* event) { fEvent = event; }
    // Where a report image of a partition and name is found ("" when none).
    using TImageLookup = std::function<QString(const QString& partition, const QString& name)>;
    static TImageLookup& ImageLookupHook();

    void setfont(const QString& fontname, bool italic, int weight, double fontsize, const QString& encoding) override;
    void drawtext(int x, int y, const QString& txt) override;
    void drawrtext(int x, int y, int angle, const QString& txt) override;
    void drawcomplextext(int x, int y, int flags, const QString& txt) override;
    void drawrcomplextext(int x, int y, int flags, int angle, const QString& txt) override;
    void drawrect(int x, int y, int w, int h, int lw) override;
    void fillrect(int x, int y, int w, int h) override;
    void cliprect(int x, int y, int w, int h) override;
    void drawpoly(const std::vector<QPoint>& points, int lw) override;
    void fillpoly(const std::vector<QPoint>& points) override;
    void clippoly(const std::vector<QPoint>& points) override;
    void setfillcolor(std::uint8_t r, std::uint8_t g, std::uint8_t b) override { fillcolor = QColor(r, g, b); }
    void setstrokecolor(std::uint8_t r, std::uint8_t g, std::uint8_t b) override { strokecolor = QColor(r, g, b); }
    void setfontcolor(std::uint8_t r, std::uint8_t g, std::uint8_t b) override { textcolor = QColor(r, g, b); }
    void setvarcolor(bool varcolor) override { fusevarcolor = varcolor; }
    void setprintignore(bool ignore) override { fignoreoutput = ignore && fprinting; }
    void drawline(int x1, int y1, int x2, int y2, int lw) override;
    void drawexternalobject(int x, int y, int w, int h, const QString& objectid) override;
    void drawbitmap(int x, int y, int w, int h, const QString& partition, const QString& language,
                    const QString& filename, int p1, int p2) override;
    void settransform(double a, double b, double c, double d, double tx, double ty) override;
    void setpageformat(int, int) override {}
    void startpage() override;
    void endpage() override;
    void setmetainfo(const QString& id, const QString& title, const QString& desc) override;
    void startsvgpath(int cursor, int pointerevents, const QString& events) override;
    void startsvggroup(int cursor, const QString& events) override;
    void endsvgpath() override {}
    void endsvggroup() override;
    void drawpath(const std::vector<TPathCommand>& pathcmds, const TPathAttributes& attributes,
                  const TSVGGradientFill& gradientfill) override;
    void makeclippath(const std::vector<TPathCommand>& pathcmds, bool even_odd) override;
    void removeclippath() override;

    // The painter path of path commands (PGX units), in points.
    static QPainterPath BuildPath(const std::vector<TPathCommand>& cmds, bool even_odd);

private:
    void Text(int x, int y, int angle, const QString& txt);
    // The run's text region, when regions are collected.
    void recordTextRegion(int x, int y, int angle, const QString& txt);
    // Records the run and sets the painter up for text at the run's origin
    // (saved; the caller restores it).
    void startText(int x, int y, int angle, const QString& txt);
    // A run of text shaped by itself or, right to left with context texts,
    // shaped within them; only the run's own glyphs are drawn. The context
    // serves this one run.
    void ComplexText(int x, int y, int flags, int angle, const QString& txt);
    QImage Image(const QString& partition, const QString& filename);

    QPainter& g;
    QColor fillcolor = Qt::black, strokecolor = Qt::black, textcolor = Qt::black;
    QFont fcurrentfont;
    bool fusevarcolor = false, fignoreoutput = false, fprinting = false;
    bool fHasTransform = false;
    QTransform fcurrenttransform;
    bool fClipPath = false;
    QHash<QString, bool> fMissingImages; // looked up once per page
    TSVGContextMap* fContextMap = nullptr;
    std::vector<TPgxTextRegion>* fTextRegions = nullptr;
    TEventDataset* fEvent = nullptr;
    TSVGMetaInfo fMetaInfo;
};

// The tables of a room in child order, object groups searched (a table
// holding others counts once): the order in which report ids such as
// "ROOM_0:TABLE_3" count them.
void CollectReportTables(TOV_Object* parent, std::vector<TOV_Object*>& tables);

// Turns a table upright while it lives, as report pictures show tables: a
// table turned by an angle that is not a multiple of 90 degrees is shown
// unturned, and then one taller than wide a quarter turn to the left, so
// that it lies landscape. The table's own angle comes back when this goes.
// Other objects stay as they are.
class TUprightTable {
public:
    explicit TUprightTable(TOV_Object* obj);
    ~TUprightTable();
    TUprightTable(const TUprightTable&) = delete;
    TUprightTable& operator=(const TUprightTable&) = delete;

private:
    TOV_Object* FTable = nullptr;
    float FAngle = 0;
};

// A room object of a report drawing: the object, its view options and the
// extent of its drawing (the object, and the guests' names around it when
// they show) in room units, with the object's top-left corner within it.
struct TRoomDrawing {
    TOV_Object* obj = nullptr;
    TViewOptions vo;
    bool names = false, links = false;
    double ox = 0, oy = 0, width = 0, height = 0;
};
// Measures the drawing of `obj` with the view options `vo` as it stands
// now (a table is turned upright by the caller); false when it has no
// extent. The report road sizes a picture block with this, and the
// picture drawn for the block is measured so, so both keep one aspect.
bool MeasureRoomDrawing(TOV_Object* obj, const TViewOptions& vo, TRoomDrawing& d);

// A room object of `event` (an id as external objects name it) in a new
// transparent picture for the layout library's pictures: two pixels per
// room unit, or 3,000 pixels on the longer side of a large room; a table
// upright. A null picture when the id names nothing to draw.
QImage RenderObjectBitmap(TEventDataset* event, const QString& objectId);
// The picture size of a drawing of that extent (room units).
QSize RoomObjectBitmapSize(double width, double height);
