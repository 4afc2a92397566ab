/*
 * Reads the XML font configuration and turns it into calls on the font registry. OnAttribute
 * collects the attributes of an element before OnStartElement handles and clears them. FONT
 * creates a font and FONTSET looks one up; while either is open, OVERRIDE and ALIAS act on it, and
 * FALLBACK acts on an open FONTSET. The open element's name, weight and style stay in m_name,
 * m_weight and m_italic, so that its children can inherit them. ParseText resets this state before
 * each text, but what earlier texts registered remains.
 */
#include "fonts/fontconfigxml.h"

#include "core/strutil.h"
#include "fonts/basefont.h"
#include "fonts/cjkfont.h"
#include "fonts/fontregistry.h"
#include "fonts/truetype.h"
#include "fonts/type1.h"

namespace {

// Only the word TRUE in any case counts; "1" and "yes" are false.
bool is_true(const std::string& value) { return ascii_equal_nocase(value, "TRUE"); }

// A line-height factor: a decimal number with "." or "," as the point that
// parses completely; false leaves the factor as it was.
bool parse_line_height(const std::string& text, double& factor)
{
    if (text.empty())
        return false;
    // An errorPos still at -1 after the call means the whole text was a number: "1.2" and "1,2"
    // both give 1.2, while "1.2x" is refused.
    int errorPos = -1;
    const double value = str_to_double_sep(text, ".,", &errorPos);
    if (errorPos != -1)
        return false;
    factor = value;
    return true;
}

TPRT_BaseFont* make_truetype_font(const std::string& fileName, const std::string& encoding, bool embedded, bool subset)
{
    return new TPRT_TTFFont(fileName, encoding, embedded, subset);
}

TPRT_BaseFont* make_truetype_unicode_font(const std::string& fileName, const std::string& encoding, bool embedded,
                                          bool subset)
{
    // The two-byte font has no subset argument. The parameter is there only because all four
    // makers share one signature.
    return new TPRT_TTFFontUnicode(fileName, encoding, embedded);
}

TPRT_BaseFont* make_type1_font(const std::string& fileName, const std::string& encoding, bool embedded, bool subset)
{
    return new TPRT_T1Font(fileName, encoding, embedded, subset);
}

TPRT_BaseFont* make_cjk_font(const std::string& fileName, const std::string& encoding, bool embedded, bool subset)
{
    return new TPRT_CJKFont(fileName, encoding, embedded, subset);
}

}  // namespace

int ParseFontWeight(std::string_view text, bool emptyAllowed)
{
    // With emptyAllowed, -1 means "not given" and lets the caller inherit or look up a weight.
    // Otherwise an empty text is the normal weight.
    if (text.empty())
        return emptyAllowed ? -1 : 400;
    static const struct {
        const char* name;
        int weight;
    } kWeights[] = {
        {"100", 100},       {"THIN", 100},      {"200", 200}, {"EXTRALIGHT", 200}, {"ULTRALIGHT", 200},
        {"300", 300},       {"LIGHT", 300},     {"400", 400}, {"NORMAL", 400},     {"REGULAR", 400},
        {"ROMAN", 400},     {"PLAIN", 400},     {"500", 500}, {"MEDIUM", 500},     {"600", 600},
        {"SEMIBOLD", 600},  {"DEMIBOLD", 600},  {"700", 700}, {"BOLD", 700},       {"800", 800},
        {"EXTRABOLD", 800}, {"ULTRABOLD", 800}, {"900", 900}, {"HEAVY", 900},      {"BLACK", 900},
    };
    // Compares the whole text, so "bold" gives 700 but "650" or "Semi Bold" matches nothing and
    // ends as 400, even when emptyAllowed is set.
    for (const auto& w : kWeights)
        if (ascii_equal_nocase(text, w.name))
            return w.weight;
    return 400;
}

void InstallFontFileKinds(TPRTFontInfo& registry)
{
    registry.SetFontFileConstructor(fontFileTrueType, make_truetype_font);
    registry.SetFontFileConstructor(fontFileTrueTypeUnicode, make_truetype_unicode_font);
    registry.SetFontFileConstructor(fontFileType1, make_type1_font);
    registry.SetFontFileConstructor(fontFileCJK, make_cjk_font);
}

// ---------------------------------------------------------------------------
// TFontParseHandlers

TFontParseHandlers::TFontParseHandlers(TPRTFontInfo& registry) : m_registry(registry) {}

void TFontParseHandlers::Reset()
{
    // A text that broke off in the middle can leave a font open, attributes pending or
    // m_ignoredDepth above zero. Any of these would make the next text act on the wrong font or
    // skip its elements.
    m_attributes.Clear();
    m_inFonts = false;
    m_inPgxInfo = false;
    m_name.clear();
    m_weight = -1;
    m_italic = -1;
    m_currentFont = nullptr;
    m_currentFontSet = nullptr;
    m_ignoredDepth = 0;
}

void TFontParseHandlers::OnAttribute(const std::string& name, const std::string& value, bool specified)
{
    // Upper-case keys let the Start methods compare with == and still accept attribute names in
    // any case.
    m_attributes.Add(to_upper(name), value);
}

void TFontParseHandlers::OnStartElement(const std::string& name)
{
    // Taken before the branches below, because StartFont and StartFontSet change the pointers it
    // tests.
    const bool fontOpen = m_currentFont || m_currentFontSet;
    if (ascii_equal_nocase(name, "FONTS")) {
        m_inFonts = true;
    } else if (!m_inFonts) {
        // Everything else counts only inside FONTS.
    } else if (ascii_equal_nocase(name, "PGXINFO")) {
        m_inPgxInfo = true;
    } else if (ascii_equal_nocase(name, "PROPERTY")) {
        if (m_inPgxInfo)
            StartProperty();
    } else if (ascii_equal_nocase(name, "FONT") || ascii_equal_nocase(name, "FONTSET")) {
        // A FONT or FONTSET inside an open one is only counted, so that its end tag does not close
        // the outer element. For FONT, FONT, /FONT, /FONT the depth goes 0, 1, 0 and the last tag
        // closes the font.
        if (fontOpen)
            ++m_ignoredDepth;
        else if (ascii_equal_nocase(name, "FONT"))
            StartFont();
        else
            StartFontSet();
    } else if (ascii_equal_nocase(name, "OVERRIDE")) {
        // Without an open font, for instance after a FONT that made none, the element is dropped.
        // StartOverride and StartAlias rely on this, since they use Target() without a null test.
        if (fontOpen)
            StartOverride();
    } else if (ascii_equal_nocase(name, "ALIAS")) {
        if (fontOpen)
            StartAlias();
    } else if (ascii_equal_nocase(name, "FALLBACK")) {
        // FALLBACK needs a FONTSET; inside a plain FONT it has no effect.
        if (m_currentFontSet)
            StartFallback();
    }
    // Reached from every branch, also for ignored elements. An early return above would hand these
    // attributes to the next element.
    m_attributes.Clear();
}

void TFontParseHandlers::OnEndElement(const std::string& name)
{
    if (ascii_equal_nocase(name, "FONTS")) {
        m_inFonts = false;
    } else if (ascii_equal_nocase(name, "PGXINFO")) {
        if (m_inFonts && m_inPgxInfo)
            m_inPgxInfo = false;
    } else if (ascii_equal_nocase(name, "FONT") || ascii_equal_nocase(name, "FONTSET")) {
        // End tags of ignored inner elements are used up first; only at depth 0 can the tag belong
        // to the open element.
        if (m_ignoredDepth > 0) {
            --m_ignoredDepth;
            return;
        }
        const bool isFont = ascii_equal_nocase(name, "FONT");
        // The end tag must match the kind that is open, so the end of a FONT that made no font
        // closes nothing.
        if (m_inFonts && (isFont ? m_currentFont != nullptr : m_currentFontSet != nullptr))
            EndFontOrFontSet();
    }
}

void TFontParseHandlers::EndFontOrFontSet()
{
    // Only forgets the pointers; no font is deleted here. The weight and style go back to -1, "not
    // given".
    m_currentFont = nullptr;
    m_currentFontSet = nullptr;
    m_name.clear();
    m_weight = -1;
    m_italic = -1;
}

void TFontParseHandlers::StartFont()
{
    std::string fileName, encoding, postScriptName, windowsName, id, lineHeight, underlineOffset, underlineThickness;
    bool embedded = false, subset = false;
    // Each FONT is configured from its own attributes only (a FONT that made
    // no font must not lend its name to the next one).
    m_name.clear();
    // -1 stays if the attribute is absent, which tells CreateFont and a later ALIAS that the
    // configuration left the value open.
    m_weight = -1;
    m_italic = -1;
    for (int i = 0; i < m_attributes.Count(); ++i) {
        const std::string& key = m_attributes.Key(i);
        const std::string value = m_attributes.GetValueAt(i);
        // The measures are kept as text in this loop, because their defaults come from the font,
        // which does not exist until all attributes are read.
        if (key == "FILENAME")
            fileName = value;
        else if (key == "ENCODING")
            encoding = value;
        else if (key == "EMBEDDED")
            embedded = embedded || is_true(value);
        else if (key == "SUBSET")
            subset = subset || is_true(value);
        else if (key == "POSTSCRIPTNAME")
            postScriptName = value;
        else if (key == "WINDOWSNAME")
            windowsName = value;
        else if (key == "NAME")
            m_name = value;
        else if (key == "WEIGHT")
            m_weight = ParseFontWeight(value, true);
        else if (key == "ITALIC")
            m_italic = is_true(value) ? 1 : 0;
        else if (key == "ID")
            id = value;
        else if (key == "LINEHEIGHT")
            lineHeight = value;
        else if (key == "UNDERLINE-OFFSET")
            underlineOffset = value;
        else if (key == "UNDERLINE-THICKNESS")
            underlineThickness = value;
    }
    m_currentFont = m_registry.CreateFont(fileName, encoding, embedded, subset, postScriptName, windowsName, m_name,
                                          m_weight, m_italic, id);
    // With no font made, m_currentFont stays null and the children of this element are ignored.
    if (!m_currentFont)
        return;
    double factor = 0;
    // An absent or malformed factor leaves the one the font already has.
    if (parse_line_height(lineHeight, factor))
        m_currentFont->SetLineHeightFactor(factor);
    // The current value is the default for the conversion, so text that is not a number changes
    // nothing.
    if (!underlineOffset.empty())
        m_currentFont->SetUnderlineOffset(str_to_int_def(underlineOffset, m_currentFont->GetUnderlineOffset()));
    if (!underlineThickness.empty())
        m_currentFont->SetUnderlineThickness(
            str_to_int_def(underlineThickness, m_currentFont->GetUnderlineThickness()));
}

void TFontParseHandlers::StartFontSet()
{
    std::string id;
    m_name.clear();
    // A lookup needs definite values, so a FONTSET starts at 400 and upright where a FONT starts
    // at -1. An ID takes precedence, and the name, weight and style then serve only as defaults
    // for the children.
    m_weight = 400;
    m_italic = 0;
    for (int i = 0; i < m_attributes.Count(); ++i) {
        const std::string& key = m_attributes.Key(i);
        const std::string value = m_attributes.GetValueAt(i);
        if (key == "NAME")
            m_name = value;
        else if (key == "WEIGHT")
            m_weight = ParseFontWeight(value, false);
        else if (key == "ITALIC")
            m_italic = is_true(value) ? 1 : 0;
        else if (key == "ID")
            id = value;
    }
    // Either lookup answers a font (the default font at worst); the name
    // lookup may call the host's resolver, which may send configuration.
    m_currentFontSet = !id.empty() ? m_registry.FindFontById(id) : m_registry.FindFont(m_name, m_weight, m_italic == 1);
}

void TFontParseHandlers::StartOverride()
{
    // Requires an open font, which OnStartElement has checked. Each attribute is applied as it is
    // met, and a line height that does not parse is passed over.
    TPRT_BaseFont* font = Target();
    for (int i = 0; i < m_attributes.Count(); ++i) {
        const std::string& key = m_attributes.Key(i);
        const std::string value = m_attributes.GetValueAt(i);
        double factor = 0;
        if (key == "POSTSCRIPTNAME")
            font->SetPostScriptName(value);
        else if (key == "WINDOWSNAME")
            font->SetWindowsName(value);
        else if (key == "LINEHEIGHT" && parse_line_height(value, factor))
            font->SetLineHeightFactor(factor);
    }
}

void TFontParseHandlers::StartAlias()
{
    TPRT_BaseFont* font = Target();
    // Starts from the values of the enclosing element. Inside a FONT named "Body" with weight
    // BOLD, an ALIAS with NAME "Text" and ITALIC "TRUE" registers "Text", 700, italic for the same
    // font.
    std::string name = m_name;
    int weight = m_weight;
    int italic = m_italic;
    for (int i = 0; i < m_attributes.Count(); ++i) {
        const std::string& key = m_attributes.Key(i);
        const std::string value = m_attributes.GetValueAt(i);
        if (key == "NAME") {
            name = value;
        } else if (key == "WEIGHT") {
            // An empty WEIGHT gives -1 and keeps the inherited value, whereas an unknown word
            // gives 400 and replaces it.
            const int w = ParseFontWeight(value, true);
            if (w >= 0)
                weight = w;
        } else if (key == "ITALIC") {
            italic = is_true(value) ? 1 : 0;
        }
    }
    // What the alias leaves open is the font's own: its family name, weight
    // and style as its key has them.
    if (name.empty())
        name = font->GetConfiguredName().empty() ? font->GetFamilyName() : font->GetConfiguredName();
    // Still negative only if neither the ALIAS nor its FONT gave a weight; a FONTSET has 400 at
    // least by default.
    if (weight < 0)
        weight = font->GetWeight();
    if (italic < 0)
        italic = font->IsItalic() ? 1 : 0;
    m_registry.RegisterAlias(font, name, weight, italic == 1);
}

void TFontParseHandlers::StartFallback()
{
    // Inherits from the FONTSET, whose weight and style are definite, so no step for values left
    // open is needed as in StartAlias.
    std::string name = m_name;
    int weight = m_weight;
    int italic = m_italic;
    std::string id;
    for (int i = 0; i < m_attributes.Count(); ++i) {
        const std::string& key = m_attributes.Key(i);
        const std::string value = m_attributes.GetValueAt(i);
        if (key == "NAME") {
            name = value;
        } else if (key == "WEIGHT") {
            const int w = ParseFontWeight(value, true);
            if (w >= 0)
                weight = w;
        } else if (key == "ITALIC") {
            italic = is_true(value) ? 1 : 0;
        } else if (key == "ID") {
            id = value;
        }
    }
    // An ID decides alone; name, weight and style are then not used.
    if (!id.empty())
        m_registry.AddFallbackById(m_currentFontSet, id);
    else
        m_registry.AddFallbackByKey(m_currentFontSet, name, weight, italic == 1);
}

void TFontParseHandlers::StartProperty()
{
    std::string name, value;
    for (int i = 0; i < m_attributes.Count(); ++i) {
        const std::string& key = m_attributes.Key(i);
        if (key == "NAME")
            name = m_attributes.GetValueAt(i);
        else if (key == "VALUE")
            value = m_attributes.GetValueAt(i);
    }
    // Both parts are needed, so an empty VALUE cannot be used to clear a property.
    if (!name.empty() && !value.empty())
        m_registry.SetProperty(name, value);
}

// ---------------------------------------------------------------------------
// TFontXmlParser

TFontXmlParser::TFontXmlParser(TPRTFontInfo& registry) : m_handlers(registry)
{
    // The makers must be in the registry before the first FONT is parsed, as CreateFont gets only
    // a file name and settings from here.
    InstallFontFileKinds(registry);
    m_parser.SetHandler(&m_handlers);
}

TFontXmlParser::~TFontXmlParser() = default;

bool TFontXmlParser::ParseText(const std::string& text)
{
    // Both halves start afresh, so one parser object can read several texts, also after one that
    // failed.
    m_handlers.Reset();
    m_parser.Reset();
    const std::string buffer = text;  // NUL-terminated copy
    // Exceptions end here as a false result. Nothing is rolled back: fonts, aliases and properties
    // registered before the error stay in the registry.
    try {
        m_parser.Parse(buffer.c_str());
    } catch (const TXmlParserError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
