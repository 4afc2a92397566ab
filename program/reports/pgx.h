#pragma once
// Report pages as the layout library hands them over: PGX text (one drawing
// command per line) read into records, sorted into pages and replayed onto a
// drawing driver. Coordinates, sizes and line widths are thousandths of a
// point throughout; the drivers scale them.

#include <QHash>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

// A PGX text that cannot be read or replayed: a malformed number, a missing
// value, a negative count, a page number outside the document.
class EPgxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TPGXOpType : std::uint8_t {
    pgxV,
    pgxDS,
    pgxDF,
    pgxPF,
    pgxNP,
    pgxEP,
    pgxSP,
    pgxF,
    pgxFx,
    pgxT,
    pgxRT,
    pgxDL,
    pgxDR,
    pgxFR,
    pgxCR,
    pgxFCR,
    pgxFCG,
    pgxTCR,
    pgxTCG,
    pgxLCR,
    pgxLCG,
    pgxPB,
    pgxDB,
    pgxDM,
    pgxDP,
    pgxFP,
    pgxCP,
    pgxPC,
    pgxVC,
    pgxP,
    pgxPI,
    pgxCH,
    pgxDPb,
    pgxDPm,
    pgxDPl,
    pgxDPz,
    pgxDPc,
    pgxDPf,
    pgxCPb,
    pgxCPm,
    pgxCPl,
    pgxCPz,
    pgxCPc,
    pgxCPf,
    pgxCPr,
    pgxFGl,
    pgxFGr,
    pgxMI,
    pgxSVGbp,
    pgxSVGep,
    pgxSVGbg,
    pgxSVGeg,
    pgxCT,
    pgxRCT,
    pgxCTC,
    pgxTM,
    pgxEO
};

using TPgxArg = std::variant<std::uint8_t, std::int32_t, double, bool, QString>;

// One argument list with typed access; a wrong type or index throws EPgxError.
class TPgxArgs {
public:
    void addArg(TPgxArg a) { fcmdargs.push_back(std::move(a)); }
    bool hasArg(int idx) const { return idx >= 0 && idx < static_cast<int>(fcmdargs.size()); }
    int argCount() const { return static_cast<int>(fcmdargs.size()); }
    std::int32_t getIntArg(int idx) const { return get<std::int32_t>(idx); }
    double getDblArg(int idx) const { return get<double>(idx); }
    std::uint8_t getByteArg(int idx) const { return get<std::uint8_t>(idx); }
    const QString& getStringArg(int idx) const { return get<QString>(idx); }
    bool getBoolArg(int idx) const { return get<bool>(idx); }

private:
    template <typename T>
    const T& get(int idx) const
    {
        if (!hasArg(idx))
            throw EPgxError("PGX argument index out of range");
        const T* v = std::get_if<T>(&fcmdargs[static_cast<size_t>(idx)]);
        if (!v)
            throw EPgxError("PGX argument of another type");
        return *v;
    }
    std::vector<TPgxArg> fcmdargs;
};

class TPgxRecord : public TPgxArgs {
public:
    explicit TPgxRecord(TPGXOpType typ) : fcmdtype(typ) {}
    TPGXOpType fcmdtype;
};
using TPgxRecordPtr = std::shared_ptr<const TPgxRecord>;

enum TPathOpType : std::uint8_t { svgMoveTo, svgLineTo, svgCurveTo, svgClosePath, svgArcTo };
struct TPathCommand : TPgxArgs {
    explicit TPathCommand(TPathOpType t) : fcmdtype(t) {}
    TPathOpType fcmdtype;
};

struct TPathAttributes {
    bool fill_flag = false, stroke_flag = false, even_odd = false;
    std::int32_t strokewidth = 0, line_join = 0, line_cap = 0;
    double miter_limit = 4;
};

enum TGradientType { gt_none, gt_linear, gt_radial };
enum TSpreadMethod { sm_pad, sm_reflect, sm_repeat };
enum TGradientUnits { gu_boundingbox, gu_userspace };
struct TGradientStop {
    double offset = 0;
    std::uint32_t argb = 0;
};
struct TSVGGradientFill {
    TGradientType typ = gt_none;
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, r = 0;
    TSpreadMethod spreadmethod = sm_pad;
    TGradientUnits units = gu_boundingbox;
    std::vector<TGradientStop> stops;
};

class TPgxRenderer;

// The abstract drawing driver a page is replayed onto.
class TPGXDriver {
public:
    virtual ~TPGXDriver() = default;
    virtual void setfont(const QString& fontname, bool italic, int weight, double fontsize,
                         const QString& encoding) = 0;
    virtual void drawtext(int x, int y, const QString& txt) = 0;
    virtual void drawrtext(int x, int y, int angle, const QString& txt) = 0;
    virtual void drawcomplextext(int x, int y, int flags, const QString& txt) = 0;
    virtual void drawrcomplextext(int x, int y, int flags, int angle, const QString& txt) = 0;
    virtual void setcomplextextcontext(bool suffix, const QString& txt)
    {
        (suffix ? fComplexTextSuffix : fComplexTextPrefix) = txt;
    }
    virtual void drawrect(int x, int y, int w, int h, int lw) = 0;
    virtual void fillrect(int x, int y, int w, int h) = 0;
    virtual void cliprect(int x, int y, int w, int h) = 0;
    virtual void drawpoly(const std::vector<QPoint>& points, int lw) = 0;
    virtual void fillpoly(const std::vector<QPoint>& points) = 0;
    virtual void clippoly(const std::vector<QPoint>& points) = 0;
    virtual void setfillcolor(std::uint8_t r, std::uint8_t g, std::uint8_t b) = 0;
    virtual void setstrokecolor(std::uint8_t r, std::uint8_t g, std::uint8_t b) = 0;
    virtual void setfontcolor(std::uint8_t r, std::uint8_t g, std::uint8_t b) = 0;
    virtual void setvarcolor(bool varcolor) = 0;
    virtual void setprintignore(bool ignorewhenprinting) = 0;
    virtual void drawline(int x1, int y1, int x2, int y2, int lw) = 0;
    virtual void drawexternalobject(int x, int y, int w, int h, const QString& objectid) = 0;
    virtual void drawbitmap(int x, int y, int w, int h, const QString& partition, const QString& language,
                            const QString& filename, int p1, int p2) = 0;
    virtual void settransform(double a, double b, double c, double d, double tx, double ty) = 0;
    virtual void setpageformat(int width, int height) = 0;
    virtual void startpage() = 0;
    virtual void endpage() = 0;
    virtual void setmetainfo(const QString& id, const QString& title, const QString& desc) = 0;
    virtual void startsvgpath(int cursor, int pointerevents, const QString& events) = 0;
    virtual void startsvggroup(int cursor, const QString& events) = 0;
    virtual void endsvgpath() = 0;
    virtual void endsvggroup() = 0;
    virtual void drawpath(const std::vector<TPathCommand>& pathcmds, const TPathAttributes& attributes,
                          const TSVGGradientFill& gradientfill) = 0;
    virtual void makeclippath(const std::vector<TPathCommand>& pathcmds, bool even_odd) = 0;
    virtual void removeclippath() = 0;

protected:
    QString fComplexTextPrefix, fComplexTextSuffix;
};

class TPgxPage {
public:
    void addCommand(TPgxRecordPtr rec) { fcommands.push_back(std::move(rec)); }
    const std::vector<TPgxRecordPtr>& Commands() const { return fcommands; }
    void setproperty(const QString& name, const QString& value);
    QString getproperty(const QString& name) const;
    std::int32_t fwidth = 0, fheight = 0;
    int FPageIdx = 0;

private:
    std::vector<TPgxRecordPtr> fcommands;
    QHash<QString, QString> fProperties; // upper-case names
};

// The longest page side a document may set: 5 m, in the thousandths of a
// point PGX measures in.
inline constexpr std::int32_t MaxPgxPageSide = 14173228;

class TPgxRenderer {
public:
    TPgxRenderer();
    ~TPgxRenderer();

    void setOutputDevice(TPGXDriver* device) { fdevice = device; }
    // Files one record; throws EPgxError for a page number outside the
    // document.
    void addCommand(TPgxRecordPtr cmdrec);
    // Replays a page onto the driver; an index outside the pages does
    // nothing. Throws EPgxError for a record that cannot be replayed.
    void renderPage(int pageidx);
    // Forgets the pages of the last document (the page size and document
    // properties stay).
    void Reset();

    int PageCount() const { return static_cast<int>(pageList.size()); }
    const TPgxPage* Page(int idx) const;
    // The page's own size when it declared one, else the document's.
    int GetPageWidth(int pageidx) const;
    int GetPageHeight(int pageidx) const;
    int TwipsPageWidth() const { return fpagesize.width() / 50; }
    int TwipsPageHeight() const { return fpagesize.height() / 50; }
    // Landscape when the page is wider than high, unless the document's
    // "printer-orientation" at that page says otherwise, and unless the
    // orientation override answers for the page's size.
    bool PageLandscape(int pageidx) const;
    // Asked with the page's size in whole points as "WIDTHxHEIGHT" (A4 is
    // "595x841") and the value to fill: "0" makes the page portrait, "1"
    // landscape, anything else leaves the orientation as it is.
    using TPageOrientationOverrideEvent = std::function<void(const QString& key, QString& value)>;
    TPageOrientationOverrideEvent OnGetPageOrientation;

    void setDocProperty(const QString& propname, const QString& propval);
    QString docProperty(const QString& propname) const { return fProperties.value(propname.toUpper()); }
    bool EDesignMode = false;

    // Replay state, used while a record executes.
    TPGXDriver* Device() const { return fdevice; }
    std::vector<TPathCommand> fCurrentPath, FCurrentClipPath;
    TPathAttributes fCurrentPathAttributes;
    TSVGGradientFill fCurrentGradientFill;

private:
    void OpenPage();
    void Execute(const TPgxRecord& rec);

    QSize fpagesize{595276, 841890};
    std::vector<TPgxRecordPtr> fglobalcommands;
    TPgxPage* currentpage = nullptr;
    std::vector<std::unique_ptr<TPgxPage>> pageList;
    int docStartPage = 0;
    QHash<QString, QString> fProperties; // upper-case names
    TPGXDriver* fdevice = nullptr;
    bool fvarcolor = false;
};

class TPgxParser {
public:
    explicit TPgxParser(TPgxRenderer* renderer) : frenderer(renderer) {}
    // Reads the lines into records for the renderer. At a line that cannot
    // be read the reading ends: the records before it stay, errorText()
    // names the line and the fault, and the result is false.
    bool parse(const QStringList& input);
    const QString& errorText() const { return FErrorText; }

private:
    TPgxRenderer* frenderer;
    QString FErrorText;
};

// Text of MI and SVGbg records with its backslash sequences turned into
// characters.
QString PgxUnescape(const QString& text);
// Text of the drawing records (T, RT, CT, RCT, CTC) with the layout
// library's PGX escapes undone by the library's own rule: "\s" a double
// quote, "\_" a blank, "\z", "\i", "\a", "\b", "\t", "\n", "\v", "\f", "\r"
// the control characters, a backslash before any other character that
// character, a lone backslash at the end nothing.
QString PgxUnescapeDrawnText(const QString& text);
