/*
 * Collects the TrueType faces that fontconfig reports and writes the XML font entry for embedding
 * one of them. The constructor does the whole search, either in the default font configuration or
 * only in the folders it is given, then filters the faces, keeps one per full name and sorts them.
 * The lookups afterwards only read these lists, so a font installed later is not seen by an
 * existing map.
 */
#include "foundation/ovfonts.h"

#include "foundation/ovlangini.h"
#include "foundation/ovutils.h"
#include "platform/hiddenchars.h"

#include <fontconfig/fontconfig.h>

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Gives the first value of the property, or an empty string when there is none. The text belongs
// to the pattern, so it is copied into a QString that outlives the font set.
QString fcString(FcPattern* p, const char* object)
{
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s)
        return QString::fromUtf8(reinterpret_cast<const char*>(s));
    return QString();
}

// Faces of one fontconfig configuration (nullptr: the default one).
QList<TTruetypeFontDef> listFaces(FcConfig* config)
{
    QList<TTruetypeFontDef> out;
    FcPattern* pattern = FcPatternCreate();
    // The listed patterns carry only the properties named here: one that the loop below reads must
    // be in this list, or it would silently come out as missing.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_FILE,
                                            FC_FONTFORMAT, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        int index = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        // Only the first face of a file is taken, since the XML entry names a file and has no
        // place for a face index.
        if (fcString(p, FC_FONTFORMAT) != QLatin1String("TrueType") || index != 0)
            continue;
        TTruetypeFontDef def;
        def.FFontFileName = fcString(p, FC_FILE);
        def.FGDIFontName = fcString(p, FC_FAMILY);
        def.FStyle = fcString(p, FC_STYLE);
        def.FFullName = fcString(p, FC_FULLNAME);
        // A missing full name is put together from family and style, "Sample" and "Bold" giving
        // "Sample Bold". Trimming removes the blank left when one part is missing; with both
        // missing the name stays empty and the face is dropped below.
        if (def.FFullName.isEmpty())
            def.FFullName = (def.FGDIFontName + u' ' + def.FStyle).trimmed();
        double weight = FC_WEIGHT_REGULAR;
        FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
        // Fontconfig has its own weight scale, converted here to the OpenType one: regular 80
        // becomes 400, bold 200 becomes 700. Rounding to an integer lets GetFontConfigEntry
        // compare weights exactly.
        def.FWeight = static_cast<int>(std::lround(FcWeightToOpenTypeDouble(weight)));
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        // Oblique faces count as italic too.
        def.FItalic = slant != FC_SLANT_ROMAN;
        if (def.FFontFileName.isEmpty() || def.FFullName.isEmpty())
            continue;
        // The layout library is told about a face in XML: a name that XML
        // cannot carry (a control character in a file name) could not reach it.
        if (!ov::XmlCanCarry(def.FFontFileName) || !ov::XmlCanCarry(def.FGDIFontName) ||
            !ov::XmlCanCarry(def.FFullName)) {
            // Percent-encoding keeps control characters out of the log, while slashes and blanks
            // stay readable.
            qWarning("Font file %s: its name holds characters XML cannot carry; the font is not offered for embedding",
                     def.FFontFileName.toUtf8().toPercentEncoding("/ ").constData());
            continue;
        }
        out.append(def);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
}

QString xmlAttr(const QString& s) { return QString::fromUtf8(XmlEscapeUtf8(s)); }

} // namespace

TTruetypeFontMap::TTruetypeFontMap(const QStringList& fontFolders)
{
    QList<TTruetypeFontDef> faces;
    if (fontFolders.isEmpty()) {
        // If fontconfig cannot be initialised, the map simply stays empty.
        if (FcInit())
            faces = listFaces(nullptr);
    } else {
        // A new configuration holds no fonts of its own, so only faces from the given folders are
        // found. It can be destroyed right after listing because the definitions hold copies.
        FcConfig* config = FcConfigCreate();
        for (const QString& folder : fontFolders)
            FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.toUtf8().constData()));
        faces = listFaces(config);
        FcConfigDestroy(config);
    }

    // One face per full name (the first found), sorted by full name.
    QSet<QString> names;
    for (const TTruetypeFontDef& f : faces) {
        if (!names.contains(f.FFullName)) {
            names.insert(f.FFullName);
            FFonts.append(f);
        }
    }
    // The duplicate check above is case-sensitive but this order is not: names that differ only in
    // case both remain, and the stable sort keeps them in the order found.
    std::stable_sort(FFonts.begin(), FFonts.end(), [](const TTruetypeFontDef& a, const TTruetypeFontDef& b) {
        return a.FFullName.compare(b.FFullName, Qt::CaseInsensitive) < 0;
    });
    for (const TTruetypeFontDef& f : FFonts)
        if (!f.FGDIFontName.isEmpty())
            SortedInsertUnique(FFontFamilies, f.FGDIFontName);
}

// The family must match exactly, including case; an unknown one gives an empty string. Without a
// face of the exact weight and slant, the family's first face by full name is used: a request for
// 600 upright with only "Sample Bold" (700) and "Sample Regular" (400) present takes "Sample
// Bold". The italic and weight attributes describe the request, not the face chosen, and weights
// from 500 up are written as bold.
QString TTruetypeFontMap::GetFontConfigEntry(const QString& fontname, int weight, bool italic) const
{
    const TTruetypeFontDef* fallback = nullptr;
    const TTruetypeFontDef* preferred = nullptr;
    for (const TTruetypeFontDef& f : FFonts) {
        if (f.FGDIFontName != fontname)
            continue;
        if (!fallback)
            fallback = &f;
        // The search goes on after a match, so the last of several equal faces wins, whereas the
        // fallback is the first.
        if (f.FWeight == weight && f.FItalic == italic)
            preferred = &f;
    }
    const TTruetypeFontDef* def = preferred ? preferred : fallback;
    if (!def)
        return QString();
    // Names come from font files and requests: escaped, so the text stays
    // well-formed XML whatever they hold.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts><font name=\"") + xmlAttr(fontname) +
        QStringLiteral("\" filename=\"") + xmlAttr(def->FFontFileName) +
        QStringLiteral("\" embedded=\"true\" subset=\"true\"") +
        (italic ? QStringLiteral(" italic=\"true\"") : QStringLiteral(" italic=\"false\"")) +
        (weight < 500 ? QStringLiteral(" weight=\"normal\"") : QStringLiteral(" weight=\"bold\"")) +
        QStringLiteral(" encoding=\"Identity-H\"/></fonts>");
}

QString TTruetypeFontMap::EFontNames() const { return ListToCommaText(FFontFamilies); }
