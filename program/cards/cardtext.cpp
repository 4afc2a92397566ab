/*
 * Implements the text blocks and pictures of a card, from XML or user input through drawing and
 * back to XML. A text is stored with field ids in square brackets and shown with localized
 * captions; both directions use one shared set of lists, whose generation number tells a block
 * that its cached display text is stale. The lists have to be built before translation, because
 * unknown names pass through unchanged. Texts are shrunk to the box left for them on the card,
 * while pictures are stored by file name only and looked up in the clipart folders.
 */
#include "cards/cardtext.h"

#include "foundation/drawing.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "rooms/roomxml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

// ---------------------------------------------------------------------------
// Card field lists

namespace {

struct TCardFieldLists {
    // Counts the rebuilds from 0 upwards, so the -1 that a text block uses for "stale" never
    // matches it.
    int generation = 0;
    // Keeps the configured order, unlike the two sorted lists.
    QStringList ids;
    QList<QPair<QString, QString>> captionsById; // id=caption, sorted by id
    QList<QPair<QString, QString>> idsByCaption; // caption=id, sorted by caption, each caption once
};

TCardFieldLists& FieldLists()
{
    static TCardFieldLists lists;
    return lists;
}

// Ignores case, as the duplicate test in insertSorted does; the binary search there relies on both
// lists being built in this order.
bool lessName(const QPair<QString, QString>& a, const QPair<QString, QString>& b)
{
    return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
}

// Inserts name=value in sorted order; false (and nothing added) when the
// name is there already.
bool insertSorted(QList<QPair<QString, QString>>& list, const QString& name, const QString& value)
{
    const QPair<QString, QString> item{name, value};
    auto it = std::lower_bound(list.begin(), list.end(), item, lessName);
    if (it != list.end() && it->first.compare(name, Qt::CaseInsensitive) == 0)
        return false;
    list.insert(it, item);
    return true;
}

} // namespace

void BuildCardFieldListsFrom(const QStringList& ids)
{
    TCardFieldLists& lists = FieldLists();
    // Carried over the reset below. Starting again at 0 would let a text cached under an earlier
    // generation look current.
    const int generation = lists.generation + 1;
    lists = {};
    lists.generation = generation;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (id.isEmpty())
            continue;
        // A field listed twice is offered once.
        if (!insertSorted(lists.captionsById, id, CardFieldCaption(id)))
            continue;
        lists.ids << id;
        // When two fields share a caption, the first one listed keeps it: both ids are shown with
        // that caption, but the caption turns back into the first id. The result is ignored
        // because the field itself is already listed.
        insertSorted(lists.idsByCaption, CardFieldCaption(id), id);
    }
}

// Without a config file an empty value is parsed, and the generation still goes up, so cached
// display texts are made again.
void BuildCardFieldLists()
{
    QString value;
    if (TUTF8ConfigFile* config = ConfigFile())
        value = config->ReadString(QStringLiteral("Value Sets"), QStringLiteral("CARDFIELDS_CHOICE"), QString());
    BuildCardFieldListsFrom(CommaTextToList(value));
}

const QStringList& CardFieldIds() { return FieldLists().ids; }

int CardFieldListsGeneration() { return FieldLists().generation; }

QString CardFieldCaption(const QString& id) { return LocalizedText(QStringLiteral("DATA_TEXT"), id, id); }

// Copies the text and replaces the name inside each pair of brackets, ignoring case; the brackets
// stay. With the pair A=Name, "x [a] y" becomes "x [Name] y". Names not in the map and empty
// brackets stay as they are. A name runs from the first open bracket to the next closing one, so a
// second open bracket between them belongs to the name.
QString TranslateCardPlaceholders(const QString& text, const QList<QPair<QString, QString>>& map)
{
    QString out;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'[', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        // No complete placeholder follows, so the rest is copied as it stands, an unclosed bracket
        // included.
        if (close < 0) {
            out += text.mid(at);
            break;
        }
        out += text.mid(at, open - at);
        const QString name = text.mid(open + 1, close - open - 1);
        QString value = name;
        if (!name.isEmpty())
            for (const auto& item : map)
                if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
                    value = item.second;
                    break;
                }
        out += u'[' + value + u']';
        at = close + 1;
    }
    return out;
}

QString CardIdsToCaptions(const QString& text) { return TranslateCardPlaceholders(text, FieldLists().captionsById); }

QString CardCaptionsToIds(const QString& text) { return TranslateCardPlaceholders(text, FieldLists().idsByCaption); }

// ---------------------------------------------------------------------------
// Text blocks

namespace {

// Texts are laid out in hundredths of a millimetre, so that the font's
// metrics keep their precision at any zoom.
constexpr double kTextUnitsPerMm = 100.0;

TStringFormat FormatOf(TAlignment alignment)
{
    TStringFormat f;
    f.Alignment = alignment == taRightJustify ? TStringAlignment::Far
        : alignment == taCenter               ? TStringAlignment::Center
                                              : TStringAlignment::Near;
    f.LineAlignment = TStringAlignment::Near;
    f.Trimming = false;
    return f;
}

QFont MakeFont(const QString& name, int size, TCardFontStyles style, const QPaintDevice* device, double unitsPerMm)
{
    QFont font(name);
    const double emMm = std::max(size, 1) * 25.4 / 72.0;
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    font.setPointSizeF(emMm * unitsPerMm * 72.0 / dpi);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Reads "#" and hexadecimal digits, or a decimal number that may be negative: -16777216 wraps to
// 0xFF000000. Empty or unreadable text gives opaque black.
std::uint32_t ColorValue(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    std::uint32_t v = 0;
    if (t.startsWith(u'#'))
        v = t.mid(1).toUInt(&ok, 16);
    else if (!t.isEmpty())
        v = static_cast<std::uint32_t>(t.toLongLong(&ok));
    return ok ? v : 0xFF000000u;
}

TRectF RectFromXml(const TXmlAttribs& a)
{
    return TRectF{CardLengthToMillimetres(a.Value(QStringLiteral("left"))),
                  CardLengthToMillimetres(a.Value(QStringLiteral("top"))),
                  CardLengthToMillimetres(a.Value(QStringLiteral("width"))),
                  CardLengthToMillimetres(a.Value(QStringLiteral("height")))};
}

// Paints a card object turned about its centre at (x, y); the edit view
// frames it while it is selected.
void PaintTurned(QPainter& g, const TOV_CardObject& o, float x, float y, bool editView,
                 const std::function<void()>& paint)
{
    const TRectF& r = o.ERect();
    g.save();
    // After these four steps (0, 0) is the object's unturned top-left corner, so the callback and
    // the handles can draw in the object's own millimetres.
    g.translate(x, y);
    g.translate(r.Width / 2, r.Height / 2);
    g.rotate(o.RotationAngle());
    g.translate(-r.Width / 2, -r.Height / 2);
    paint();
    if (editView && o.Selected())
        o.DrawSelectionFrame(g);
    g.restore();
}

// The attributes every block writes first: its own object's, then its angle
// when it is turned.
QByteArray TurnedAttributes(const TOV_CardObject& o)
{
    return o.ReadAngle() != 0 ? CardXmlAttr("angle", QString::number(o.ReadAngle())) : QByteArray();
}

} // namespace

TOV_CardTextObject::TOV_CardTextObject(TCardObjectType type, TOV_CardObject* aParent, const TRectF& rect)
    : TOV_CardObject(type, aParent, rect)
{
}

// Measures against a small scratch image instead of a window, so it can run without one. Word wrap
// is off: lines end only at the line breaks in the text, and the box of 1000 mm merely gives room.
QSizeF TOV_CardTextObject::MeasureText(const QString& text, const QString& fontname, int fontsize,
                                       TCardFontStyles fontstyle)
{
    QImage scratch(10, 10, QImage::Format_ARGB32_Premultiplied);
    const QFont font = MakeFont(fontname, fontsize, fontstyle, &scratch, kTextUnitsPerMm);
    const QFontMetricsF fm(font, &scratch);
    const double big = 1000.0 * kTextUnitsPerMm;
    const QRectF box = fm.boundingRect(QRectF(0, 0, big, big), Qt::AlignLeft | Qt::AlignTop, text);
    return QSizeF(box.width() / kTextUnitsPerMm, box.height() / kTextUnitsPerMm);
}

// Shared by both creators; the block gets no parent, so the caller adds it to a tree. A size of 0
// or less becomes 12.
TOV_CardTextObject* TOV_CardTextObject::make(TCardObjectType type, const TRectF& rect, const QString& text,
                                             const QString& fontname, int fontsize, TCardFontStyles fontstyle,
                                             std::uint32_t fontcolor, TAlignment alignment)
{
    auto* t = new TOV_CardTextObject(type, nullptr, rect);
    t->FFontName = fontname;
    t->FFontSize = fontsize > 0 ? fontsize : 12;
    t->FFontStyle = fontstyle;
    t->FFontColor = fontcolor;
    t->FAlignment = alignment;
    t->SetEText(text);
    return t;
}

TOV_CardTextObject* TOV_CardTextObject::CreateText(float x, float y, const QString& text, const QString& fontname,
                                                   int fontsize, TCardFontStyles fontstyle, std::uint32_t fontcolor,
                                                   TAlignment alignment)
{
    TOV_CardTextObject* t = make(ovCardText, TRectF{x, y, 50, 50}, text, fontname, fontsize, fontstyle, fontcolor,
                                 alignment);
    // Measures with the block's own font size, which may be the default of 12 instead of the
    // argument. The 50 x 50 rectangle above is only a placeholder.
    const QSizeF size = MeasureText(text, t->FFontName, t->FFontSize, fontstyle);
    // Rounded to whole millimetres plus one of slack, so that the text still fits after rounding
    // down: 23.4 mm becomes 24.
    t->FRect.Width = static_cast<float>(std::nearbyint(size.width()) + 1);
    t->FRect.Height = static_cast<float>(std::nearbyint(size.height()) + 1);
    return t;
}

TOV_CardTextObject* TOV_CardTextObject::CreateTextRect(const TRectF& rect, const QString& text, const QString& fontname,
                                                       int fontsize, TCardFontStyles fontstyle, std::uint32_t fontcolor,
                                                       TAlignment alignment)
{
    return make(ovCardTextField, rect, text, fontname, fontsize, fontstyle, fontcolor, alignment);
}

// Reads the attributes only; the text content comes in separately through AddText or
// SetStoredText. The fields are set directly, so after AddChild no further change is announced for
// them.
TOV_CardTextObject* TOV_CardTextObject::CreateFromXML(TOV_CardObject* aParent, const TXmlAttribs& a)
{
    // Made without a parent, so that adding it does not look for it among
    // the objects already read.
    auto* t = new TOV_CardTextObject(ovCardText, nullptr, TRectF{});
    if (aParent)
        aParent->AddChild(t);
    t->FRect = RectFromXml(a);
    t->WriteAngle(StrToIntZero(a.Value(QStringLiteral("angle"))));
    t->FFontName = a.Value(QStringLiteral("font-family"));
    t->FFontSize = StrToIntZero(a.Value(QStringLiteral("font-size")));
    t->FFontColor = ColorValue(a.Value(QStringLiteral("font-color")));
    t->FFontStyle.bold = a.Value(QStringLiteral("font-weight")) == QLatin1String("bold");
    t->FFontStyle.italic = a.Value(QStringLiteral("font-style")) == QLatin1String("italic");
    t->FFontStyle.underline = StrToBoolDefault(a.Value(QStringLiteral("underlined")), false);
    const QString align = a.Value(QStringLiteral("align"));
    t->FAlignment = align == QLatin1String("right") ? taRightJustify
        : align == QLatin1String("center")          ? taCenter
                                                    : taLeftJustify;
    return t;
}

// Takes text with captions, as a user types it, and stores ids. The display text is kept exactly
// as given and marked current, so it is not translated back at once. No change is announced here.
void TOV_CardTextObject::SetEText(const QString& display)
{
    FText = CardCaptionsToIds(display);
    FDispText = display;
    FDispGeneration = CardFieldListsGeneration();
}

// Takes text that already holds field ids, as in a cards file, and leaves the captions to be
// looked up when they are next needed.
void TOV_CardTextObject::SetStoredText(const QString& stored)
{
    FText = stored;
    UpdateDispText();
}

void TOV_CardTextObject::AddText(const QString& text)
{
    // A placeholder may arrive in pieces: the display text is made from
    // the whole text, once.
    FText += text;
    FDispGeneration = -1;
}

void TOV_CardTextObject::UpdateDispText() { FDispGeneration = -1; }

// Translates on demand and keeps the result until the text or the field lists change. After a
// rebuild, for instance in another language, each block catches up at its next call, without
// anyone visiting the tree.
const QString& TOV_CardTextObject::EDispText() const
{
    if (FDispGeneration != CardFieldListsGeneration()) {
        FDispText = CardIdsToCaptions(FText);
        FDispGeneration = CardFieldListsGeneration();
    }
    return FDispText;
}

// Stores and announces only a real change, so setting a value again causes no repaint through the
// notifier.
template <class T>
void TOV_CardTextObject::change(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    TreeChange();
}

void TOV_CardTextObject::SetEFontName(const QString& name) { change(FFontName, name); }

// A size of 0 or less is ignored and the present one stays.
void TOV_CardTextObject::SetEFontSize(int size)
{
    if (size > 0)
        change(FFontSize, size);
}

void TOV_CardTextObject::SetEFontColor(std::uint32_t color) { change(FFontColor, color); }

void TOV_CardTextObject::SetEFontStyle(TCardFontStyles style) { change(FFontStyle, style); }

void TOV_CardTextObject::SetEAlignment(TAlignment alignment) { change(FAlignment, alignment); }

// Each setter announces its own change, so one call can send up to five announcements, or none
// when nothing differs.
void TOV_CardTextObject::SetTypography(const QString& name, int size, TCardFontStyles style, std::uint32_t color,
                                       TAlignment alignment)
{
    SetEFontName(name);
    SetEFontSize(size);
    SetEFontStyle(style);
    SetEFontColor(color);
    SetEAlignment(alignment);
}

// The copy is always of the text field kind, whatever the source was. It is not selected.
TOV_CardObject* TOV_CardTextObject::CreateCopy(TOV_CardObject* aParent) const
{
    // Built from the stored text: a display text of another language would
    // not turn back into field ids.
    auto* copy = new TOV_CardTextObject(ovCardTextField, aParent, FRect);
    copy->FFontName = FFontName;
    copy->FFontSize = FFontSize;
    copy->FFontStyle = FFontStyle;
    copy->FFontColor = FFontColor;
    copy->FAlignment = FAlignment;
    // Copied directly, since WriteAngle takes whole degrees and would drop a fraction.
    copy->FRotationAngle = FRotationAngle;
    copy->SetStoredText(FText);
    if (aParent)
        aParent->AddChild(copy);
    return copy;
}

// True when some brackets enclose at least one character. In "[][X]" the empty pair is passed over
// and the second one counts; with no closing bracket left the search ends.
bool TOV_CardTextObject::HoldsField() const
{
    for (qsizetype open = FText.indexOf(u'['); open >= 0; open = FText.indexOf(u'[', open + 1)) {
        const qsizetype close = FText.indexOf(u']', open + 1);
        if (close < 0)
            return false;
        if (close > open + 1)
            return true;
    }
    return false;
}

// Gives the unturned box in which the text is laid out, with the block's top-left corner at (x,
// y). Only a direct child of the canvas is cut to the card. The result can be empty when nothing
// of the block lies on the card.
QRectF TOV_CardTextObject::PrintedBox(float x, float y) const
{
    const QRectF own(x, y, FRect.Width, FRect.Height);
    // Members of a group are cut where the card draws them.
    const TOV_CardCanvas* card = GetParentGroup();
    if (!card || FParent != card)
        return own.normalized();
    const TRectF& c = card->ERect();
    return CutToCard(own, ReadAngle(), QRectF(c.X, c.Y, c.Width, c.Height));
}

// Finds the largest whole font size, up to the block's own, at which the wrapped lines fit the
// height of the box. Size 2 is the lower limit and is returned even when the text is still too
// tall. With no text or no room, the own size is returned.
int TOV_CardTextObject::FittedFontSize(const QSizeF& box, const QPaintDevice* device) const
{
    const QString& text = EDispText();
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0 || FFontSize <= 2)
        return FFontSize;
    // As wide as the box but 1000 mm tall, so that wrapping follows the real width and the full
    // height is measured.
    const QRectF lines(0, 0, box.width() * kTextUnitsPerMm, 1000.0 * kTextUnitsPerMm);
    const auto fits = [&](int size) {
        const QFontMetricsF fm(MakeFont(FFontName, size, FFontStyle, device, kTextUnitsPerMm), device);
        return fm.boundingRect(lines, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).height() <=
            box.height() * kTextUnitsPerMm;
    };
    if (fits(FFontSize))
        return FFontSize;
    // The largest size that fits (a smaller text never needs more room).
    int low = 2, high = FFontSize - 1;
    // The answer stays within low..high. From size 12 the search starts with 2..11 and tries 7; if
    // that fits, it tries (7 + 11 + 1) / 2 = 9.
    while (low < high) {
        // Rounded up on purpose: with 7 and 8 left, rounding down would try 7 again and, if it
        // fits, never end.
        const int mid = (low + high + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

void TOV_CardTextObject::DrawGPObject(QPainter& g, float x, float y, bool editView)
{
    // The text as it prints: in its box cut to the card, made smaller where
    // its lines would not fit.
    const QRectF box = PrintedBox(x, y);
    if (!box.isEmpty()) {
        g.save();
        // Turned about the centre of the cut box, which can differ from the centre of the whole
        // block.
        g.translate(box.center());
        g.rotate(FRotationAngle);
        g.translate(-box.width() / 2, -box.height() / 2);
        // From here on one unit is a hundredth of a millimetre, matching the font and the
        // rectangle passed to DrawString.
        g.scale(1.0 / kTextUnitsPerMm, 1.0 / kTextUnitsPerMm);
        const QBrush brush(QColor::fromRgba(FFontColor));
        const QFont font = MakeFont(FFontName, FittedFontSize(box.size(), g.device()), FFontStyle, g.device(),
                                    kTextUnitsPerMm);
        DrawString(g, EDispText(), font, brush,
                   QRectF(0, 0, box.width() * kTextUnitsPerMm, box.height() * kTextUnitsPerMm), FormatOf(FAlignment));
        g.restore();
    }
    // Drawn around the whole rectangle, not the cut box, and even when no text is visible, so a
    // block beside the card can still be grasped.
    if (editView && FSelected)
        DrawSelectionFrameAt(g, x, y);
}

// The base class writes its attributes first. Plain weight, style and underline are left out,
// because CreateFromXML reads a missing attribute as off.
void TOV_CardTextObject::WriteXMLAttributes(QIODevice& f) const
{
    TOV_CardObject::WriteXMLAttributes(f);
    QByteArray b = TurnedAttributes(*this);
    b += CardXmlAttr("font-family", FFontName);
    b += CardXmlAttr("font-size", QString::number(FFontSize));
    if (FFontStyle.bold)
        b += CardXmlAttr("font-weight", QStringLiteral("bold"));
    if (FFontStyle.italic)
        b += CardXmlAttr("font-style", QStringLiteral("italic"));
    if (FFontStyle.underline)
        b += CardXmlAttr("underlined", QStringLiteral("true"));
    b += CardXmlAttr("align",
                     FAlignment == taRightJustify ? QStringLiteral("right")
                         : FAlignment == taCenter ? QStringLiteral("center")
                                                  : QStringLiteral("left"));
    b += CardXmlAttr("font-color", ColorToHexARGB(FFontColor));
    WriteCardBytes(f, b);
}

// Writes the stored text with its field ids, not the captions, so the file does not depend on the
// language.
void TOV_CardTextObject::WriteXML(QIODevice& f) const
{
    WriteCardBytes(f, "<text-block ");
    WriteXMLAttributes(f);
    WriteCardBytes(f, ">");
    // Lines joined by <br/>; blanks at their ends are part of the text.
    QString body = FText;
    // The pair is replaced before the single carriage return; otherwise "a\r\nb" would give two
    // line breaks instead of one.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList lines = body.split(u'\n');
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += "<br/>";
        bytes += XmlEscapeUtf8(lines.at(i));
    }
    WriteCardLine(f, bytes + "</text-block>");
}

// ---------------------------------------------------------------------------
// Pictures

namespace {

QString ClipartFolder(const QString& root) { return ov::JoinPath(root, QStringLiteral("images/clipart")); }

// Compares canonical paths, so links and ".." are resolved first. A path or folder that does not
// exist has no canonical path and gives false. The added slash keeps a folder "images2" from
// counting as part of "images".
bool LiesInside(const QString& path, const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString p = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && !p.isEmpty() && p.startsWith(root + u'/');
}

} // namespace

// Turns the name stored in a picture into a file path. An absolute path is accepted only for an
// existing file below the images folder of the program or of the user's data; a relative name is
// looked up as clipart. An empty result means the name was refused.
QString CardImageFile(const QString& imagename)
{
    if (imagename.isEmpty())
        return {};
    if (IsAbsolutePath(imagename)) {
        const QString clean = QDir::cleanPath(imagename);
        const bool allowed = LiesInside(clean, ov::JoinPath(ov::ProgramFolder(), QStringLiteral("images"))) ||
            LiesInside(clean, ov::JoinPath(ov::UserDataFolder(), QStringLiteral("images")));
        return allowed ? clean : QString();
    }
    if (!ov::IsSafeRelativeName(imagename))
        return {};
    // Shipped clipart wins over a user's file of the same name.
    const QString shipped = DataFolderPath(imagename, QStringLiteral("clipart"));
    if (QFileInfo::exists(shipped))
        return shipped;
    const QString own = ov::FindCaseInsensitive(ClipartFolder(ov::UserDataFolder()), ov::ReduceWindowsPath(imagename));
    // When neither file exists, the shipped path is returned all the same, so a result that is not
    // empty does not prove that the file is there.
    return QFileInfo::exists(own) ? own : shipped;
}

// Gives the name to store in a picture for a file the user chose, relative to a clipart folder as
// CardImageFile expects it. Files already in either clipart folder are used in place; others are
// copied. Empty when the file cannot be read or copied.
QString AdoptCardImage(const QString& chosenFile)
{
    const QFileInfo info(chosenFile);
    if (!info.isFile() || !info.isReadable())
        return {};
    const QString shipped = ClipartFolder(ov::ProgramFolder());
    // Both sides are canonical, since a link in only one of them would produce a relative path
    // that climbs out of the folder.
    if (LiesInside(chosenFile, shipped))
        return QDir(QFileInfo(shipped).canonicalFilePath()).relativeFilePath(info.canonicalFilePath());
    const QString own = ClipartFolder(ov::UserDataFolder());
    if (LiesInside(chosenFile, own))
        return QDir(QFileInfo(own).canonicalFilePath()).relativeFilePath(info.canonicalFilePath());
    // A copy in the user's clipart folder, under a name neither folder uses.
    QDir().mkpath(own);
    QString name = info.fileName();
    // Numbers the name until it is free in both folders: "logo.png" becomes "logo_1.png", then
    // "logo_2.png". A name used by shipped clipart would otherwise show that picture, as it is
    // found first.
    for (int n = 1; QFileInfo::exists(ov::JoinPath(own, name)) || QFileInfo::exists(ov::JoinPath(shipped, name)); ++n)
        name = info.completeBaseName() + QStringLiteral("_%1.").arg(n) + info.suffix();
    if (!QFile::copy(chosenFile, ov::JoinPath(own, name)))
        return {};
    return name;
}

// Loads the file at once and sets no parent; the creators below add the picture to its parent
// themselves.
TOV_CardImageObject::TOV_CardImageObject(float x, float y, float width, float height, const QString& imgname)
    : TOV_CardObject(ovCardImage, nullptr, TRectF{x, y, width, height}), FImageName(imgname)
{
    LoadImage();
}

// A refused name, a file that is too large or one that is not a regular file leaves a null image.
// The name is kept, so the reference survives when the card is written again.
void TOV_CardImageObject::LoadImage()
{
    const QString file = CardImageFile(FImageName);
    FImage = file.isEmpty() || !ov::IsRegularFileWithin(file, MaxImageFileSize) ? QImage() : LoadBitmapFromFile(file);
}

TOV_CardImageObject* TOV_CardImageObject::CreateFromXML(TOV_CardObject* aParent, const TXmlAttribs& a)
{
    const TRectF r = RectFromXml(a);
    auto* image = new TOV_CardImageObject(r.X, r.Y, r.Width, r.Height, a.Value(QStringLiteral("filename")));
    image->WriteAngle(StrToIntZero(a.Value(QStringLiteral("angle"))));
    if (aParent)
        aParent->AddChild(image);
    return image;
}

// The constructor resolves the name and loads the file again, so the copy shows what the file
// holds now.
TOV_CardObject* TOV_CardImageObject::CreateCopy(TOV_CardObject* aParent) const
{
    auto* copy = new TOV_CardImageObject(FRect.X, FRect.Y, FRect.Width, FRect.Height, FImageName);
    copy->FRotationAngle = FRotationAngle;
    if (aParent)
        aParent->AddChild(copy);
    return copy;
}

// Stretches the picture to the whole rectangle, whatever its own proportions. Without an image
// nothing is painted, but the handles still appear when the object is selected.
void TOV_CardImageObject::DrawGPObject(QPainter& g, float x, float y, bool editView)
{
    PaintTurned(g, *this, x, y, editView, [&] {
        if (!FImage.isNull()) {
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.drawImage(QRectF(0, 0, FRect.Width, FRect.Height), FImage);
        }
    });
}

void TOV_CardImageObject::WriteXMLAttributes(QIODevice& f) const
{
    TOV_CardObject::WriteXMLAttributes(f);
    QByteArray b = TurnedAttributes(*this);
    b += CardXmlAttr("filename", FImageName);
    WriteCardBytes(f, b);
}

// Written as an empty element holding the file name, not the image data, so the file has to be
// found again when the card is read.
void TOV_CardImageObject::WriteXML(QIODevice& f) const
{
    WriteCardBytes(f, "<image ");
    WriteXMLAttributes(f);
    WriteCardLine(f, "/>");
}
