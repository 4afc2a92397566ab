#pragma once
// The contents of a place card: text blocks whose text holds guest fields
// as placeholders in square brackets ("Dear [FIRSTNAME]"), and pictures
// from the program's clipart folder. The card field lists name the guest
// fields a card may show and the captions the user sees for them.
//
// A text block keeps its text twice: the stored text (field ids in the
// placeholders; written to the cards file and turned into report markup)
// and the display text (captions of the current language; drawn and
// edited). The stored text never depends on the language.

#include "cards/cardobjects.h"

#include <QFont>
#include <QImage>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>

class QPaintDevice;

// ---- Card field lists ---------------------------------------------------------

// Reads the comma list CARDFIELDS_CHOICE of section "Value Sets" of the
// program configuration and the captions (DATA_TEXT) of the current
// language. Run at start-up and after every language switch.
void BuildCardFieldLists();
// Builds the lists from the ids given (tests, and BuildCardFieldLists).
void BuildCardFieldListsFrom(const QStringList& ids);
// The field ids offered for cards, as configured.
const QStringList& CardFieldIds();
// Counts the builds of the lists: display texts made before the last one
// are made again (the captions follow a language switch).
int CardFieldListsGeneration();
// The caption of a field (DATA_TEXT, the id itself when missing).
QString CardFieldCaption(const QString& id);
// Placeholders translated: ids to captions and back. A name the lists do not
// know, an empty pair of brackets and a "[" without "]" pass unchanged.
QString CardIdsToCaptions(const QString& text);
QString CardCaptionsToIds(const QString& text);
// The translation through a list of name=value pairs (names compared without
// regard to case).
QString TranslateCardPlaceholders(const QString& text, const QList<QPair<QString, QString>>& map);

// ---- Text blocks ------------------------------------------------------------------

struct TCardFontStyles {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TCardFontStyles&) const = default;
};

class TOV_CardTextObject : public TOV_CardObject {
public:
    // A block of type ovCardText at (x, y) sized to its text; `text` is a
    // display text.
    static TOV_CardTextObject* CreateText(float x, float y, const QString& text, const QString& fontname, int fontsize,
                                          TCardFontStyles fontstyle, std::uint32_t fontcolor, TAlignment alignment);
    // A block of type ovCardTextField in the given rectangle.
    static TOV_CardTextObject* CreateTextRect(const TRectF& rect, const QString& text, const QString& fontname,
                                              int fontsize, TCardFontStyles fontstyle, std::uint32_t fontcolor,
                                              TAlignment alignment);
    // A "text-block" element's block (type ovCardText), appended to aParent;
    // its text arrives through AddText.
    static TOV_CardTextObject* CreateFromXML(TOV_CardObject* aParent, const TXmlAttribs& xmlattribs);

    // ---- Texts ---------------------------------------------------------------
    const QString& EText() const { return FText; }
    // Made from the stored text when first asked after a change of it or of
    // the language.
    const QString& EDispText() const;
    // `display` with its captions turned into ids becomes the stored text.
    void SetEText(const QString& display);
    // Stores a text with field ids as it is.
    void SetStoredText(const QString& stored);
    // Appends stored text (while a cards file is read); the display text
    // is made once, when it is asked for.
    void AddText(const QString& text);
    // The display text again from the stored text (the current language).
    void UpdateDispText();

    // ---- Typography --------------------------------------------------------
    const QString& EFontName() const { return FFontName; }
    int EFontSize() const { return FFontSize; }
    TCardFontStyles EFontStyle() const { return FFontStyle; }
    std::uint32_t EFontColor() const { return FFontColor; } // ARGB
    TAlignment EAlignment() const { return FAlignment; }
    // Each setter does nothing for an unchanged value; the name, the size
    // (sizes of 0 or less are ignored), the colour, the style and the
    // alignment mark the card changed.
    void SetEFontName(const QString& name);
    void SetEFontSize(int size);
    void SetEFontColor(std::uint32_t color);
    void SetEFontStyle(TCardFontStyles style);
    void SetEAlignment(TAlignment alignment);
    // Every value of the typography at once, each as its setter takes it.
    void SetTypography(const QString& name, int size, TCardFontStyles style, std::uint32_t color, TAlignment alignment);

    // ---- Overrides -----------------------------------------------------------
    QString ReadEObjectTypeID() const override { return QStringLiteral("OV_CARDTEXT"); }
    TOV_CardObject* CreateCopy(TOV_CardObject* aParent) const override;
    void DrawGPObject(QPainter& g, float x, float y, bool editView) override;
    void UpdateObject() override {}
    void WriteXML(QIODevice& f) const override;
    void WriteXMLAttributes(QIODevice& f) const override;
    using TOV_CardObject::WriteCardTemplate;
    void WriteCardTemplate(QIODevice& f, const QPointF& origin, const QRectF& card) const override;

    // The width and height (millimetres) of a display text drawn with these
    // attributes, unwrapped.
    static QSizeF MeasureText(const QString& text, const QString& fontname, int fontsize, TCardFontStyles fontstyle);
    // The size the text is drawn (and printed) at in a box of that size,
    // millimetres: its own when its lines, wrapped at the box's width, fit
    // the box's height, else the largest whole point size that fits (2 at
    // the least).
    int FittedFontSize(const QSizeF& box, const QPaintDevice* device) const;
    // The box the text is drawn in when its top-left corner lies at (x, y):
    // its own, cut to the card it lies on.
    QRectF PrintedBox(float x, float y) const;
    // True when the text holds a placeholder of a guest's field.
    bool HoldsField() const;

private:
    TOV_CardTextObject(TCardObjectType type, TOV_CardObject* aParent, const TRectF& rect);
    // A loose block of that type with these values.
    static TOV_CardTextObject* make(TCardObjectType type, const TRectF& rect, const QString& text,
                                    const QString& fontname, int fontsize, TCardFontStyles fontstyle,
                                    std::uint32_t fontcolor, TAlignment alignment);
    // Sets a value; a changed one marks the card changed.
    template <class T>
    void change(T& field, const T& value);

    QString FText;
    mutable QString FDispText;
    // The field lists FDispText was made with; -1: to be made.
    mutable int FDispGeneration = -1;
    QString FFontName = QStringLiteral("Arial");
    int FFontSize = 18;
    std::uint32_t FFontColor = 0xFF000000u;
    TCardFontStyles FFontStyle;
    TAlignment FAlignment = taLeftJustify;
};

// ---- Pictures -----------------------------------------------------------------------

// The file of a card picture: a name below the clipart folder of the
// program's (then the user's) images, or an absolute path inside one of the
// two image folders. Empty for any other name (a cards file never reaches
// other files).
QString CardImageFile(const QString& imagename);
// The name under which a picture the user chose is kept: its name below the
// program's clipart folder when it lies there, else the name of a copy made
// in the user's clipart folder. Empty when the file cannot be read.
QString AdoptCardImage(const QString& chosenFile);

class TOV_CardImageObject : public TOV_CardObject {
public:
    TOV_CardImageObject(float x, float y, float width, float height, const QString& imgname);
    // An "image" element's picture, appended to aParent.
    static TOV_CardImageObject* CreateFromXML(TOV_CardObject* aParent, const TXmlAttribs& xmlattribs);

    const QString& EImageName() const { return FImageName; }
    const QImage& EImage() const { return FImage; }

    QString ReadEObjectTypeID() const override { return QStringLiteral("OV_IMAGE"); }
    TOV_CardObject* CreateCopy(TOV_CardObject* aParent) const override;
    void DrawGPObject(QPainter& g, float x, float y, bool editView) override;
    void WriteXML(QIODevice& f) const override;
    void WriteXMLAttributes(QIODevice& f) const override;
    using TOV_CardObject::WriteCardTemplate;
    void WriteCardTemplate(QIODevice& f, const QPointF& origin, const QRectF& card) const override;

private:
    void LoadImage();
    QString FImageName;
    QImage FImage; // null when the file is missing or cannot be decoded
};
