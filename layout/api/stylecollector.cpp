/*
 * Runs text through an XML parser whose handler keeps the attribute lists of up to three elements.
 * Attributes arrive before their start tag is reported, so they gather in one list that the start
 * tag then files or drops. Collect copies the finds out after a complete parse.
 */
#include "api/stylecollector.h"

#include "core/strutil.h"

void TStyleParseHandler::Clear()
{
    attributes.Clear();
    documentStyle.Clear();
    firstPage.Clear();
    secondPage.Clear();
    documentFound = firstFound = secondFound = false;
}

void TStyleParseHandler::OnAttribute(const std::string& name, const std::string& value, bool)
{
    attributes.Add(to_upper(name), value);
}

void TStyleParseHandler::OnStartElement(const std::string& name)
{
    if (!(documentFound && firstFound && secondFound)) {
        if (ascii_equal_nocase(name, "documentstyle")) {
            if (!documentFound) {
                documentStyle = attributes;
                documentFound = true;
            }
        } else if (ascii_equal_nocase(name, "pagestyle")) {
            int index = -1;
            // A pagestyle without a PAGE attribute, or with another value than these two, is
            // passed over. The key is in capitals because OnAttribute stores names that way.
            if (attributes.Find("PAGE", index)) {
                const std::string page = attributes.GetValueAt(index);
                if (ascii_equal_nocase(page, "first") && !firstFound) {
                    firstPage = attributes;
                    firstFound = true;
                } else if (ascii_equal_nocase(page, "second") && !secondFound) {
                    secondPage = attributes;
                    secondFound = true;
                }
            }
        }
    }
    // Runs for unwanted elements too, or their attributes would be counted to the next start tag.
    attributes.Clear();
}

TStyleCollector::TStyleCollector()
{
    m_parser.SetHandler(&m_handler);
    m_parser.SetNormalizeWhitespace(false);
}

TStyleCollector::~TStyleCollector() = default;

bool TStyleCollector::Collect(std::string_view text, TArgStringList& documentStyle, TArgStringList& firstPage,
                              TArgStringList& secondPage)
{
    // A failed parse can leave attributes behind that no start tag consumed.
    m_handler.Clear();
    const bool ok = m_parser.ParseOrFail(text);
    documentStyle.Clear();
    if (ok) {
        documentStyle = m_handler.documentStyle;
        firstPage = m_handler.firstPage;
        secondPage = m_handler.secondPage;
    }
    m_handler.Clear();
    return ok;
}

TStyleCollector& library_style_collector()
{
    static TStyleCollector collector;
    return collector;
}
