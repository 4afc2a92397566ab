/*
 * Builds, draws and stores the parts a table or dance floor is made of: image tiles chosen by
 * style and type, and shapes or custom pictures painted from a rectangle. Segments come from the
 * factory methods or from XML attributes, and the readers hand them to their table or floor once
 * they are filled in. Tile sets and custom images are cached by one style manager, which is
 * created on first use and owns the sets until it is released. Names of cached pictures are
 * checked as text and then resolved below the program's image folder before a file is opened.
 * Shapes hold a path derived from their size, which has to be rebuilt when the size or draw type
 * changes.
 */
#include "rooms/segment.h"

#include "foundation/drawing.h"
#include "foundation/imagelist.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/colour.h"
#include "platform/folders.h"
#include "rooms/table.h"
#include "rooms/tableservices.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Indexed by the segment type's number, so the order must follow the enumeration. The entries are
// also part of the tile file names, so changing one means renaming the pictures.
const char* const SuffixNames[SegmentTypeCount] = {
    "TL", "TR", "BL", "BR", "TE", "BE",  "LE",  "RE",  "LT",  "RT",  "LB",   "RB",
    "TS", "BS", "LS", "RS", "CS", "TSc", "BSc", "LSc", "RSc", "CSc", "FILL", "",
};

// The widest outline a file may ask for; wider pens only hide the segment.
constexpr int MaxLineWidth = 1000;

bool hasControlChars(const QString& s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// `path` lies inside `folder` once both are made canonical (symbolic links
// resolved). A path that does not exist counts as inside when its cleaned
// form is.
bool liesInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // The canonical form is empty for something that does not exist, which is why the cleaned text
    // takes over.
    QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        root = QDir::cleanPath(folder);
    QString p = QFileInfo(path).canonicalFilePath();
    if (p.isEmpty())
        p = QDir::cleanPath(path);
    // The added slash keeps a neighbour such as "images2" from passing as part of "images". The
    // folder itself does not count as inside either.
    return p.startsWith(root + u'/');
}

QString programImagesFolder() { return ov::JoinPath(ov::ProgramFolder(), QStringLiteral("images")); }
QString userImagesFolder() { return ov::JoinPath(ov::UserDataFolder(), QStringLiteral("images")); }

// An outline drawn inside the figure: the figure shrunk by half the pen
// width on every side (the pen is centred on the line).
QPainterPath insetOutline(TSegmentDrawType drawtype, const TXYWH& r, unsigned linewidth)
{
    // For a 100 by 60 figure and a pen of 4 the box is 96 by 56 at (2, 2), so the outer edge of
    // the pen meets the figure's edge. A pen wider than the figure leaves a box of size 0 and not
    // a negative one.
    const double h = linewidth / 2.0;
    const QRectF box(h, h, std::max(0.0, r.width - 2 * h), std::max(0.0, r.height - 2 * h));
    QPainterPath path;
    switch (drawtype) {
    case sdtFillEllipse: path.addEllipse(box); break;
    case sdtFillRoundRect:
        // The radius shrinks by the same half pen width, 10 to 8 for a pen of 4, so the outline
        // stays parallel to the filled corner.
        AddRoundRectToPath(path, box, std::max(0.0, SegmentCornerRadius(r.width, r.height) - h));
        break;
    default: path.addRect(box); break;
    }
    return path;
}

// Created by TableStyleManager and deleted by ReleaseTableStyleManager; null in between.
TTableStyleManager* g_styleManager = nullptr;

} // namespace

// ---------------------------------------------------------------------------

QString SegmentTypeSuffix(TTableSegmentType segtype)
{
    // A number outside the list gives a null string, so the array is never read past its end.
    const int t = static_cast<int>(segtype);
    return t >= 0 && t < SegmentTypeCount ? QString::fromLatin1(SuffixNames[t]) : QString();
}

// Relies on the seat types lying next to each other in the enumeration, the five square ones
// before the five round ones.
bool IsSeatSegmentType(int segtype) { return segtype >= ts_TS && segtype <= ts_CSc; }

bool IsCircSeatSegmentType(int segtype) { return segtype >= ts_TSc && segtype <= ts_CSc; }

// The centre is returned for centre seats and also for types that are no seats at all, so test
// with IsSeatSegmentType first where that matters.
TSeatOrientation SeatOrientOfSegmentType(int segtype)
{
    switch (segtype) {
    case ts_TS:
    case ts_TSc: return soTopOfTable;
    case ts_BS:
    case ts_BSc: return soBottomOfTable;
    case ts_LS:
    case ts_LSc: return soLeftOfTable;
    case ts_RS:
    case ts_RSc: return soRightOfTable;
    default: return soCenter;
    }
}

TTableSegmentType SeatSegmentTypeOf(TSeatOrientation orient, bool bCircSeat)
{
    int t;
    switch (orient) {
    case soLeftOfTable: t = ts_LS; break;
    case soTopOfTable: t = ts_TS; break;
    case soRightOfTable: t = ts_RS; break;
    case soBottomOfTable: t = ts_BS; break;
    case soCenter: t = ts_CS; break;
    // An orientation past the enumeration, which a seat read from a file can carry, is drawn with
    // the square centre tile even for a round seat.
    default: return ts_CS;
    }
    // Each round type lies five places after its square one, so ts_LS becomes ts_LSc. A type
    // inserted between them would break this step.
    return static_cast<TTableSegmentType>(bCircSeat ? t + 5 : t);
}

// Never more than 10 and never more than half the shorter side: a 12 by 40 box gets 6, so opposite
// corners cannot overlap.
double SegmentCornerRadius(int width, int height) { return std::min({width / 2.0, height / 2.0, 10.0}); }

// Accepts a single file name only. Both kinds of slash are refused, so a name cannot lead into
// another folder.
bool IsPlainImageName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    if (name.contains(u'/') || name.contains(u'\\'))
        return false;
    return !hasControlChars(name);
}

// Accepts a relative path with forward slashes, for example "oak/top.png", as long as no part
// steps out of or stays in the current folder.
bool IsConfinedImagePath(const QString& path)
{
    if (path.isEmpty() || ov::IsAbsolutePosixPath(path) || path.contains(u'\\') || hasControlChars(path))
        return false;
    const QStringList parts = path.split(u'/');
    // Empty parts come from doubled, leading or trailing slashes, so "a//b" and "a/" are refused
    // too.
    return std::none_of(parts.cbegin(), parts.cend(),
                        [](const QString& p) { return p.isEmpty() || p == u"." || p == u".."; });
}

// Checks the text first and then, for an existing file, where it really lies after symbolic links
// are resolved. The path of a missing file is returned as well, so callers still have to test that
// the file is there.
QString ConfinedImageFile(const QString& name, const QString& sub)
{
    if (!IsConfinedImagePath(name) || (!sub.isEmpty() && !IsConfinedImagePath(sub)))
        return {};
    const QString file = DataFolderPath(name, sub);
    if (QFileInfo::exists(file) && !liesInside(file, programImagesFolder()))
        return {};
    return file;
}

// ---------------------------------------------------------------------------
// TSegmentImageList

TSegmentImageList::TSegmentImageList(const QString& Astylename) : FStyleName(Astylename)
{
    // A style need not have a picture for each type. Results are ignored, and a missing tile stays
    // a null image that Draw skips.
    for (int t = 0; t < SegmentTypeCount; ++t)
        LoadImageSegment(static_cast<TTableSegmentType>(t), Astylename);
}

// Returns true only if a picture was really decoded. The style name must be a plain one because it
// becomes the start of the file name.
bool TSegmentImageList::LoadImageSegment(TTableSegmentType segtype, const QString& stylename)
{
    const int t = static_cast<int>(segtype);
    if (t < 0 || t >= SegmentTypeCount || !IsPlainImageName(stylename))
        return false;
    // Style "occup" and type ts_TS give "occup_TS.png" in the "tables" folder.
    const QString file = ConfinedImageFile(stylename + u'_' + SegmentTypeSuffix(segtype) + QStringLiteral(".png"),
                                           QStringLiteral("tables"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    FImages[t] = LoadBitmapFromFile(file);
    return !FImages[t].isNull();
}

void TSegmentImageList::Draw(QPainter& g, TTableSegmentType segtype, int x, int y) const
{
    const QImage img = Image(segtype);
    if (!img.isNull())
        g.drawImage(QPoint(x, y), img);
}

QImage TSegmentImageList::Image(int segtype) const
{
    // Callers may pass any number; outside the range they get a null image.
    return segtype >= 0 && segtype < SegmentTypeCount ? FImages[segtype] : QImage();
}

// ---------------------------------------------------------------------------
// TTableStyleManager

TTableStyleManager::TTableStyleManager()
{
    // Both sets are stored in the table of styles like any other, so these two members only refer
    // to them and the destructor deletes each set once.
    FFreeSeatImages = GetSegmentImages(QStringLiteral("unoccup"));
    FOccupiedSeatImages = GetSegmentImages(QStringLiteral("occup"));
}

TTableStyleManager::~TTableStyleManager() { qDeleteAll(FTableStyles); }

// Case is ignored in the key, so "Oak" and "oak" share one set, loaded under the spelling asked
// for first. The manager keeps ownership, and callers must not delete the result.
TSegmentImageList* TTableStyleManager::GetSegmentImages(const QString& stylename)
{
    const QString key = stylename.toCaseFolded();
    if (TSegmentImageList* found = FTableStyles.value(key))
        return found;
    auto* list = new TSegmentImageList(stylename);
    // Stored even if no picture was found, so an unknown style does not search the disk again on
    // each request.
    FTableStyles.insert(key, list);
    return list;
}

// Gives each name a fixed index into the image list. Entries are appended here and not moved, so
// an index handed out earlier keeps its meaning.
int TTableStyleManager::GetCustomImage(const QString& imagename)
{
    const QString key = imagename.toCaseFolded();
    const auto it = FCustomIndex.constFind(key);
    if (it != FCustomIndex.cend())
        return it.value();
    QImage img;
    const QString file = ConfinedImageFile(imagename, QStringLiteral("tables"));
    if (!file.isEmpty() && QFileInfo(file).isFile())
        img = LoadBitmapFromFile(file);
    // A missing or refused file gets an entry with a null image. It is drawn as nothing, and a
    // file added later is not noticed while this manager exists.
    FCustomImages.append({imagename, img});
    const int index = static_cast<int>(FCustomImages.size()) - 1;
    FCustomIndex.insert(key, index);
    return index;
}

QImage TTableStyleManager::GetCustomImageByIndex(int idx) const
{
    return idx >= 0 && idx < FCustomImages.size() ? FCustomImages.at(idx).second : QImage();
}

void TTableStyleManager::DrawCustomImage(QPainter& g, int imgidx, int x, int y) const
{
    const QImage img = GetCustomImageByIndex(imgidx);
    if (!img.isNull())
        g.drawImage(QPoint(x, y), img);
}

// Stretches the picture to w by h, while the shorter form draws it at its natural size.
void TTableStyleManager::DrawCustomImage(QPainter& g, int imgidx, int x, int y, int w, int h) const
{
    const QImage img = GetCustomImageByIndex(imgidx);
    if (!img.isNull())
        g.drawImage(QRect(x, y, w, h), img);
}

TTableStyleManager& TableStyleManager()
{
    if (!g_styleManager)
        g_styleManager = new TTableStyleManager();
    return *g_styleManager;
}

// Deletes the tile sets too, so pointers from GetSegmentImages end here. Custom image indexes end
// as well, since a later call to TableStyleManager starts an empty list.
void ReleaseTableStyleManager()
{
    delete g_styleManager;
    g_styleManager = nullptr;
}

TSegmentImageList* FreeSeatImages() { return TableStyleManager().FreeSeatImages(); }

TSegmentImageList* OccupiedSeatImages() { return TableStyleManager().OccupiedSeatImages(); }

// ---------------------------------------------------------------------------
// TTableSegment: construction

TTableSegment::TTableSegment(int /*x*/, int /*y*/, TTableSegmentType Asegmenttype, bool bWithSeat)
    : FSegmenttype(Asegmenttype), FCreateSeat(bWithSeat)
{
    // The caller places and sizes the new segment.
}

TTableSegment::~TTableSegment() = default;

// The size starts at 0 by 0 and the caller has to set it.
TTableSegment* TTableSegment::CreateImage(int x, int y, TTableSegmentType Asegmenttype)
{
    auto* seg = new TTableSegment();
    seg->FSegmenttype = Asegmenttype;
    seg->FRect = {x, y, 0, 0};
    return seg;
}

// Looks the picture up through the style manager and keeps its index. The draw type is not set to
// sdtCustomImage, so WriteXML stores the name as "image" and not as a file name with a path. The
// seat arguments have no effect.
TTableSegment* TTableSegment::CreateCustomImage(int x, int y, const QString& imagename, bool /*bWithSeat*/,
                                                int /*ASeatOffsetX*/, int /*ASetOffsetY*/)
{
    auto* seg = CreateImage(x, y, ts_Custom);
    seg->FCustomImageName = imagename;
    seg->FCustomImageIndex = TableStyleManager().GetCustomImage(imagename);
    return seg;
}

// Only the name is kept; the file is first read when the segment is drawn.
TTableSegment* TTableSegment::CreateCustomImage2(const TXYWH& ARect, const QString& imagename)
{
    auto* seg = new TTableSegment();
    seg->FDrawType = sdtCustomImage;
    seg->FRect = ARect;
    seg->FCustomImageName = imagename;
    return seg;
}

TTableSegment* TTableSegment::CreateFill(TSegmentDrawType drawtype, const TXYWH& ARect, QRgb AColor, QRgb ALineColor,
                                         unsigned ALineWidth)
{
    auto* seg = new TTableSegment();
    seg->FDrawType = drawtype;
    seg->FRect = ARect;
    seg->FFillColor = AColor;
    seg->FLineColor = ALineColor;
    seg->FLineWidth = ALineWidth;
    // Needs draw type and rectangle, so it comes after they are set.
    seg->BuildPath();
    return seg;
}

TTableSegment* TTableSegment::CreateRectFill(const TXYWH& ARect, QRgb AColor, QRgb ALineColor, unsigned ALineWidth)
{
    return CreateFill(sdtFillRect, ARect, AColor, ALineColor, ALineWidth);
}

TTableSegment* TTableSegment::CreateEllipseFill(const TXYWH& ARect, QRgb AColor, QRgb ALineColor, unsigned ALineWidth)
{
    return CreateFill(sdtFillEllipse, ARect, AColor, ALineColor, ALineWidth);
}

TTableSegment* TTableSegment::CreateRoundRectFill(const TXYWH& ARect, QRgb AColor, QRgb ALineColor, unsigned ALineWidth)
{
    return CreateFill(sdtFillRoundRect, ARect, AColor, ALineColor, ALineWidth);
}

TTableSegment* TTableSegment::CreateRoundTable(const TXYWH& ARect, QRgb AColor)
{
    auto* seg = new TTableSegment();
    seg->FDrawType = sdtRoundTable;
    seg->FRect = ARect;
    // The alpha part is forced to full, so 0x00336699 becomes 0xFF336699 and a colour given
    // without alpha does not vanish.
    seg->FFillColor = AColor | 0xFF000000u;
    return seg;
}

// DrawSegment paints nothing for this type. The colour keeps its alpha as given.
TTableSegment* TTableSegment::CreateText(const TXYWH& ARect, QRgb AColor)
{
    auto* seg = new TTableSegment();
    seg->FDrawType = sdtTableText;
    seg->FRect = ARect;
    seg->FFillColor = AColor;
    return seg;
}

// The path is duplicated because each segment rebuilds its own, while the tile set is shared. The
// loaded custom picture is not taken over; the copy fetches it by name when it is first drawn.
TTableSegment* TTableSegment::CreateCopy(const TTableSegment& segment)
{
    auto* seg = new TTableSegment();
    seg->FSegmenttype = segment.FSegmenttype;
    seg->FDrawType = segment.FDrawType;
    seg->FRect = segment.FRect;
    if (segment.FPath)
        seg->FPath = std::make_unique<QPainterPath>(*segment.FPath);
    seg->FFillColor = segment.FFillColor;
    seg->FLineColor = segment.FLineColor;
    seg->FLineWidth = segment.FLineWidth;
    seg->FRotationAngle = segment.FRotationAngle;
    seg->FCustomImageIndex = segment.FCustomImageIndex;
    seg->FCustomImageName = segment.FCustomImageName;
    seg->FSegmentImages = segment.FSegmentImages;
    return seg;
}

// ---------------------------------------------------------------------------
// TTableSegment: XML

QRgb ReadSegmentColor(const QString& text, QRgb def)
{
    // Reads "#" or "$" followed by up to eight hexadecimal digits, or a decimal number. "#FF8000"
    // gives 0x00FF8000 without alpha, so callers that want a solid colour have to add it.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return def;
    bool ok = false;
    if (t.startsWith(u'#') || t.startsWith(u'$')) {
        const QString digits = t.mid(1);
        if (digits.isEmpty() || digits.size() > 8)
            return def;
        const uint v = digits.toUInt(&ok, 16);
        return ok ? v : def;
    }
    const qlonglong v = t.toLongLong(&ok, 10);
    // Accepts signed and unsigned 32-bit values, since the same colour can be written either way:
    // -16777216 and 4278190080 both give 0xFF000000. Anything wider falls back to the default
    // before the cast could cut it.
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::uint32_t>::max())
        return def;
    return static_cast<QRgb>(static_cast<quint32>(v));
}

// Splits a path so that a picture in the program's folders can be found again under another
// installation folder. "tables/oak/a.png" below the images folder gives "oak/a.png" and "tables".
void SplitCustomImagePath(const QString& fullpath, QString& filename, QString& folder)
{
    for (const QString& sub : {QStringLiteral("objects"), QStringLiteral("tables")}) {
        const bool inside = sub == u"objects" ? IsInObjectsFolder(fullpath) : IsInTablesFolder(fullpath);
        if (inside) {
            const QString prefix = ov::JoinPath(programImagesFolder(), sub) + u'/';
            filename = fullpath.mid(prefix.size());
            folder = sub;
            return;
        }
    }
    // Any other picture keeps its full path and gets no folder, which ResolveCustomImagePath
    // handles in its branch for absolute paths.
    filename = fullpath;
    folder.clear();
}

QString ResolveCustomImagePath(const QString& filename, const QString& folder)
{
    // A missing folder means "objects".
    const QString sub = folder.isEmpty() ? QStringLiteral("objects") : folder;
    if (!IsConfinedImagePath(sub) || filename.isEmpty() || hasControlChars(filename))
        return {};
    if (ov::IsAbsolutePosixPath(filename)) {
        const QString clean = QDir::cleanPath(filename);
        // An absolute path is kept only if it leads into the program's or the user's images
        // folder. Cleaning it first removes ".." parts before the comparison.
        if (liesInside(clean, programImagesFolder()) || liesInside(clean, userImagesFolder()))
            return clean;
        // Somewhere else on this or another machine: look for the file by its
        // name where a relative name would be looked for.
        return ConfinedImageFile(QFileInfo(clean).fileName(), sub);
    }
    if (ov::IsWindowsFormPath(filename))
        return ConfinedImageFile(ov::ReduceWindowsPath(filename), sub);
    return ConfinedImageFile(filename, sub);
}

// Reads what tables and dance floors have in common. The new segment belongs to nobody yet, so the
// caller has to hand it on.
TTableSegment* TTableSegment::ReadCommon(const TXmlAttribs& xmlattribs)
{
    auto* seg = new TTableSegment();
    seg->FRect = {xmlattribs.IntValue(QStringLiteral("left")), xmlattribs.IntValue(QStringLiteral("top")),
                  xmlattribs.IntValue(QStringLiteral("width")), xmlattribs.IntValue(QStringLiteral("height"))};
    // A number beyond the enumerations reads as an unmatched name would.
    const int type = ParseSegmentType(xmlattribs.Value(QStringLiteral("type")));
    seg->FSegmenttype = type < SegmentTypeCount ? static_cast<TTableSegmentType>(type) : ts_TL;
    const int drawtype = ParseSegmentDrawType(xmlattribs.Value(QStringLiteral("drawtype")));
    seg->FDrawType = drawtype <= sdtCustomImage ? static_cast<TSegmentDrawType>(drawtype) : sdtImage;
    return seg;
}

TTableSegment* TTableSegment::CreateFromXML(TOV_Table* table, const TXmlAttribs& xmlattribs)
{
    if (!table)
        return nullptr;
    TTableSegment* seg = ReadCommon(xmlattribs);
    ReadSegmentPicture(*seg, xmlattribs);
    switch (seg->FDrawType) {
    case sdtFillRect:
    case sdtFillEllipse:
    case sdtRoundTable:
    case sdtFillRoundRect:
        // Alpha is always set to full, so a file cannot make a shape transparent. Missing or
        // unreadable colours give a white fill and a black line.
        seg->FFillColor = ReadSegmentColor(xmlattribs.Value(QStringLiteral("fillcolor")), 0xFFFFFFFFu) | 0xFF000000u;
        seg->FLineColor = ReadSegmentColor(xmlattribs.Value(QStringLiteral("linecolor")), 0xFF000000u) | 0xFF000000u;
        // Limited before the cast, as a negative width would turn into a huge unsigned one: -5
        // becomes 0, which means no outline.
        seg->FLineWidth = static_cast<unsigned>(
            std::clamp(xmlattribs.IntValue(QStringLiteral("linewidth")), 0, MaxLineWidth));
        break;
    default: break;
    }
    // Waits until rectangle and draw type are known, and does nothing for types without a derived
    // path.
    seg->BuildPath();
    seg->FRotationAngle = static_cast<float>(xmlattribs.IntValue(QStringLiteral("angle")));
    table->AppendSegment(seg);
    return seg;
}

// Unlike for a table, only the fill colour is read for shapes; line colour and width stay at their
// defaults.
TTableSegment* TTableSegment::CreateFromXML(IDancefloor* floor, const TXmlAttribs& xmlattribs)
{
    if (!floor)
        return nullptr;
    TTableSegment* seg = ReadCommon(xmlattribs);
    const QString fill = xmlattribs.Value(QStringLiteral("fillcolor"));
    switch (seg->FDrawType) {
    case sdtFillRect: {
        seg->FFillColor = ReadSegmentColor(fill, 0xFFFFFFFFu) | 0xFF000000u;
        const TXYWH& box = floor->LabelBox();
        // The first filled rectangle with a real size sets the floor's label box. Later ones leave
        // it alone.
        if (box.width == 0 || box.height == 0)
            floor->SetLabelBox(seg->FRect);
        break;
    }
    case sdtFillEllipse:
        seg->FFillColor = ReadSegmentColor(fill, 0xFFFFFFFFu) | 0xFF000000u;
        seg->BuildPath();
        break;
    case sdtRoundTable: seg->FFillColor = ReadSegmentColor(fill, 0xFFFFFFFFu) | 0xFF000000u; break;
    default: break;
    }
    seg->FRotationAngle = static_cast<float>(xmlattribs.IntValue(QStringLiteral("angle")));
    floor->AppendSegment(seg);
    return seg;
}

namespace {

QByteArray segAttr(const char* name, const QString& value)
{
    // Starts with a space, so attributes can simply be joined. The value is escaped because names
    // may hold quotes or ampersands.
    return QByteArray(" ") + name + "=\"" + XmlEscapeUtf8(value) + '"';
}

QByteArray segAttrInt(const char* name, qint64 value)
{
    return QByteArray(" ") + name + "=\"" + QByteArray::number(value) + '"';
}

} // namespace

void TTableSegment::WriteXML(QIODevice& textfile) const
{
    QByteArray line("<table-segment");
    line += segAttrInt("type", FSegmenttype);
    line += segAttrInt("drawtype", FDrawType);
    line += segAttrInt("left", FRect.x);
    line += segAttrInt("top", FRect.y);
    line += segAttrInt("width", FRect.width);
    line += segAttrInt("height", FRect.height);
    switch (FDrawType) {
    case sdtFillRect:
    case sdtFillPoly:
    case sdtFillEllipse:
    case sdtRoundTable:
    case sdtFillRoundRect:
        line += segAttr("fillcolor", ColorToHexARGB(FFillColor));
        line += segAttrInt("linewidth", FLineWidth);
        line += segAttr("linecolor", ColorToHexARGB(FLineColor));
        break;
    default: break;
    }
    // The same member is stored under two names: file name and folder for a custom picture,
    // "image" for a tile.
    if (!FCustomImageName.isEmpty()) {
        if (FDrawType == sdtCustomImage) {
            QString filename, folder;
            SplitCustomImagePath(FCustomImageName, filename, folder);
            line += segAttr("filename", filename);
            if (!folder.isEmpty())
                line += segAttr("path", folder);
        } else {
            line += segAttr("image", FCustomImageName);
        }
    }
    if (FSegmentImages)
        line += segAttr("style", FSegmentImages->stylename());
    // The file holds whole degrees, so 30.4 is stored as 30 and the fraction is lost on the next
    // read.
    if (FRotationAngle != 0)
        line += segAttrInt("angle", RoundToInt(FRotationAngle));
    line += "/>\r\n";
    // A write that takes fewer bytes than the line is treated as a failure, so a truncated file
    // does not go unnoticed.
    if (textfile.write(line) != line.size())
        throw EInOutError(textfile.errorString());
}

// ---------------------------------------------------------------------------
// TTableSegment: geometry and drawing

void TTableSegment::BuildPath()
{
    // A polygon is left out because its points cannot be derived from the rectangle, and clearing
    // its path would lose them.
    if (FDrawType != sdtFillRect && FDrawType != sdtFillEllipse && FDrawType != sdtFillRoundRect)
        return;
    if (FPath)
        FPath->clear();
    else
        FPath = std::make_unique<QPainterPath>();
    FPath->setFillRule(Qt::OddEvenFill);
    // Starts at (0, 0) because DrawSegment moves the painter to the segment's position. Moving a
    // segment therefore needs no new path, but resizing does.
    const QRectF r(0, 0, FRect.width, FRect.height);
    switch (FDrawType) {
    case sdtFillRect: FPath->addRect(r); break;
    case sdtFillEllipse: FPath->addEllipse(r); break;
    default: AddRoundRectToPath(*FPath, r, SegmentCornerRadius(FRect.width, FRect.height)); break;
    }
}

// Gives the upright box around the segment turned about its centre. A 100 by 100 square at (0, 0)
// turned by 45 degrees gives (-21, -21) with a size of 142.
TXYWH TTableSegment::CalcBoundingRect() const
{
    if (FRotationAngle == 0)
        return FRect;
    const QPointF c(FRect.x + FRect.width / 2.0, FRect.y + FRect.height / 2.0);
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(FRotationAngle);
    t.translate(-c.x(), -c.y());
    const QRectF b = t.map(QPolygonF(QRectF(FRect.x, FRect.y, FRect.width, FRect.height))).boundingRect();
    // Left and top are rounded down, right and bottom up, so the box never cuts into the turned
    // figure.
    const int l = static_cast<int>(std::floor(b.left()));
    const int tp = static_cast<int>(std::floor(b.top()));
    return {l, tp, static_cast<int>(std::ceil(b.right())) - l, static_cast<int>(std::ceil(b.bottom())) - tp};
}

// The draw type has to be checked as well, because shapes also carry a segment type, which says
// nothing about them.
bool TTableSegment::IsSeat() const { return FDrawType == sdtImage && IsSeatSegmentType(FSegmenttype); }

bool TTableSegment::IsCircSeat() const { return FDrawType == sdtImage && IsCircSeatSegmentType(FSegmenttype); }

void TTableSegment::LoadImage()
{
    // A picture that could not be loaded stays null, so the next drawing tries again.
    if (!FCustomImage.isNull() || FCustomImageName.isEmpty())
        return;
    FCustomImage = SharedImageFromFile(FCustomImageName);
}

// Paints in coordinates local to the segment. The rotation angle is not applied here, so the
// painter must already be turned for a rotated segment.
void TTableSegment::DrawSegment(QPainter& g, TViewOptions viewoptions)
{
    g.save();
    g.translate(FRect.x, FRect.y);
    switch (FDrawType) {
    case sdtFillRect:
    case sdtFillPoly:
    case sdtFillEllipse:
    case sdtFillRoundRect:
        if (FPath) {
            // Smoothing is left off for rectangles to keep their edges sharp and is used for
            // curves and polygons.
            g.setRenderHint(QPainter::Antialiasing, FDrawType != sdtFillRect);
            g.fillPath(*FPath, QBrush(QColor::fromRgba(FFillColor)));
            g.setRenderHint(QPainter::Antialiasing, false);
            // The test is needed because Qt draws a pen of width 0 as a one pixel line, while here
            // 0 means no outline.
            if (FLineWidth != 0) {
                QPen pen(QColor::fromRgba(FLineColor));
                pen.setWidthF(FLineWidth);
                pen.setJoinStyle(Qt::MiterJoin);
                // A polygon is outlined on its own path, so half of the pen lies outside it. The
                // other shapes use an outline moved inwards and stay within their rectangle.
                g.strokePath(FDrawType == sdtFillPoly ? *FPath : insetOutline(FDrawType, FRect, FLineWidth), pen);
            }
        }
        break;
    // Drawn straight from the rectangle without a stored path: the filled disc, its edge and a
    // second ring two pixels further in.
    case sdtRoundTable: {
        g.setRenderHint(QPainter::Antialiasing, true);
        const QRectF r(0, 0, FRect.width, FRect.height);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor::fromRgba(FFillColor));
        g.drawEllipse(r);
        g.setBrush(Qt::NoBrush);
        g.setPen(viewoptions.contains(voHighContrast) ? SharedPenBlack : SharedPenHalfBlack);
        g.drawEllipse(r);
        g.drawEllipse(r.adjusted(2, 2, -2, -2));
        g.setRenderHint(QPainter::Antialiasing, false);
        break;
    }
    case sdtCustomImage:
        LoadImage();
        if (!FCustomImage.isNull()) {
            // Stretched to the segment's size, whereas the substitute for a missing picture is
            // drawn unscaled at the corner.
            g.drawImage(QRectF(0, 0, FRect.width, FRect.height), FCustomImage);
        } else {
            const QImage missing = MissingImagePicture();
            if (!missing.isNull())
                g.drawImage(QPoint(0, 0), missing);
        }
        break;
    default: break; // tiles and name boxes are drawn by the owner
    }
    g.restore();
}
