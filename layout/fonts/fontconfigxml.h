// The font configuration: a FONTS document that names font files and their
// encodings, groups fonts into font sets with fallbacks, adds aliases,
// overrides names and line heights, and carries PGXINFO properties. Each text
// is read at once into the font registry; texts can be sent any number of
// times, also from inside the font resolver while a lookup is running (each
// text gets a parser of its own).
//
//   <fonts>
//     <font name="Arial" filename="arial.ttf" weight="bold" italic="false"
//           encoding="Identity-H" embedded="true" subset="true" id="A">
//       <alias name="Helvetica Neue"/>
//       <override postscriptname="Arial-BoldMT" lineheight="1.15"/>
//     </font>
//     <fontset name="Arial" weight="bold">
//       <fallback id="CJK"/>
//     </fontset>
//     <pgxinfo><property name="KEY" value="value"/></pgxinfo>
//   </fonts>
//
// Element and attribute names are compared without regard to letter case.
#ifndef OVL_FONTS_FONTCONFIGXML_H
#define OVL_FONTS_FONTCONFIGXML_H

#include <string>
#include <string_view>

#include "core/containers.h"
#include "core/xmlparser.h"

class TPRT_BaseFont;
class TPRTFontInfo;

// A font weight from its name or number: 100 THIN; 200 EXTRALIGHT,
// ULTRALIGHT; 300 LIGHT; 400 NORMAL, REGULAR, ROMAN, PLAIN; 500 MEDIUM;
// 600 SEMIBOLD, DEMIBOLD; 700 BOLD; 800 EXTRABOLD, ULTRABOLD; 900 HEAVY,
// BLACK; the numbers 100, 200, ... 900 themselves; anything else 400. An
// empty text gives -1 when emptyAllowed, else 400.
int ParseFontWeight(std::string_view text, bool emptyAllowed);

// Lets the registry build the font kinds of this library from files (called
// by every parser; the later kinds add themselves here).
void InstallFontFileKinds(TPRTFontInfo& registry);

// The element handlers of one configuration text.
class TFontParseHandlers : public THandlerBase {
public:
    explicit TFontParseHandlers(TPRTFontInfo& registry);

    // Back to the state before any element: no FONTS, no current font.
    void Reset();

    void OnAttribute(const std::string& name, const std::string& value, bool specified) override;
    void OnStartElement(const std::string& name) override;
    void OnEndElement(const std::string& name) override;

private:
    void StartFont();
    void StartFontSet();
    void StartOverride();
    void StartAlias();
    void StartFallback();
    void StartProperty();
    // The font ALIAS and OVERRIDE act on: the current FONT, else the FONTSET.
    TPRT_BaseFont* Target() const { return m_currentFont ? m_currentFont : m_currentFontSet; }
    void EndFontOrFontSet();

    TPRTFontInfo& m_registry;
    TArgStringList m_attributes;
    bool m_inFonts = false;
    bool m_inPgxInfo = false;
    std::string m_name;
    int m_weight = -1;
    int m_italic = -1;
    TPRT_BaseFont* m_currentFont = nullptr;
    TPRT_BaseFont* m_currentFontSet = nullptr;
    // FONT and FONTSET elements ignored inside a current one, so that their
    // ends do not end the enclosing element.
    int m_ignoredDepth = 0;
};

// Reads one configuration text into the registry.
class TFontXmlParser {
public:
    explicit TFontXmlParser(TPRTFontInfo& registry);
    TFontXmlParser(const TFontXmlParser&) = delete;
    TFontXmlParser& operator=(const TFontXmlParser&) = delete;
    virtual ~TFontXmlParser();

    // True when the text was read without an error. Elements read before an
    // error stay in effect. The callers report a failure as error 1 "error
    // loading font configuration".
    bool ParseText(const std::string& text);

private:
    TXmlParser m_parser;
    TFontParseHandlers m_handlers;
};

#endif
