#pragma once
// TTruetypeFontMap: the installed TrueType fonts (from fontconfig), built once
// at start-up. For a family, weight and slant it gives the font-configuration
// text the layout library asks for when it embeds a font, and it lists the
// families offered for embedding.
//
// Only TrueType outlines are in the map (CFF-flavoured OpenType and Type 1
// fonts are not); of a font collection only its first face.

#include <QList>
#include <QString>
#include <QStringList>

class TTruetypeFontDef {
public:
    QString FFullName; // the face's full name, e.g. "Liberation Sans Bold"
    QString FStyle;    // e.g. "Bold Italic"
    int FWeight = 400; // 100..900 as in logical fonts (400 normal, 700 bold)
    bool FItalic = false;
    QString FFontFileName; // full path of the font file
    QString FGDIFontName;  // the family name the file declares; empty when unreadable
};

class TTruetypeFontMap {
public:
    // fontFolders empty: the fonts fontconfig knows; otherwise only the
    // fonts in those folders (tests, tools).
    explicit TTruetypeFontMap(const QStringList& fontFolders = {});

    // The configuration text for one font, or the empty text when the map has
    // no face of that family (compared case-sensitively).
    QString GetFontConfigEntry(const QString& fontname, int weight, bool italic) const;
    // The family names, sorted without regard to case, each once.
    const QStringList& EFontFamilies() const { return FFontFamilies; }
    QString EFontNames() const;

    // The faces, sorted by full name.
    const QList<TTruetypeFontDef>& Fonts() const { return FFonts; }

private:
    QList<TTruetypeFontDef> FFonts;
    QStringList FFontFamilies;
};
