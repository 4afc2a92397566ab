// Reads a standalone SVG text into an SVG document the way the report markup
// hands an inline picture over: the outer svg element's attributes go to
// ApplySvgViewBox, everything inside to the parser callbacks. Used by the SVG
// tests, the SVG fuzz target and the SVG benchmark.
#ifndef OV_TESTS_SUPPORT_SVGSUPPORT_H
#define OV_TESTS_SUPPORT_SVGSUPPORT_H

#include <string>

#include "core/strutil.h"
#include "core/uwstring.h"
#include "core/xmlparser.h"
#include "svg/svgdocument.h"

namespace svg_test {

class TSvgFeeder : public THandlerBase {
public:
    explicit TSvgFeeder(TSVGDocument& document) : m_document(document) {}

    void OnAttribute(const std::string& name, const std::string& value, bool) override
    {
        m_attributes.emplace_back(name, value);
    }
    void OnStartElement(const std::string& name) override
    {
        if (m_depth++ == 0) {
            rootAttributes = m_attributes;
            for (const auto& [n, v] : m_attributes) {
                if (ascii_equal_nocase(n, "width"))
                    width = v;
                else if (ascii_equal_nocase(n, "height"))
                    height = v;
            }
            m_document.ApplySvgViewBox(m_attributes);
        } else {
            m_document.svg_start_element(name, m_attributes);
        }
        m_attributes.clear();
    }
    void OnEndElement(const std::string& name) override
    {
        if (--m_depth > 0)
            m_document.svg_end_element(name);
    }
    void OnCharacters(const std::string& text) override
    {
        if (m_depth > 1) {
            uwstring t;
            t.AssignNative(text);
            m_document.svg_characters(t);
        }
    }
    void OnCData(const std::string& text) override { m_document.svg_style_text(text); }

    TSVGAttributeList rootAttributes;
    std::string width, height;

private:
    TSVGDocument& m_document;
    TSVGAttributeList m_attributes;
    int m_depth = 0;
};

// Parses the text; false when it is not well-formed (what was read stays).
inline bool parse_svg(TSVGDocument& document, const std::string& text, std::string* width = nullptr,
                      std::string* height = nullptr)
{
    TXmlParser parser;
    TSvgFeeder feeder(document);
    parser.SetHandler(&feeder);
    parser.SetEncoding("UTF-8");
    const bool ok = parser.ParseOrFail(text);
    if (width != nullptr)
        *width = feeder.width;
    if (height != nullptr)
        *height = feeder.height;
    return ok;
}

} // namespace svg_test

#endif
