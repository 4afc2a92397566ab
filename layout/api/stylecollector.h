// Reads documentstyle XML (what the XSI converter hands out) back into three
// attribute lists: the documentstyle element's, the first-page pagestyle's and
// the second-page pagestyle's. Names are upper-cased (PAGE-WIDTH), values and
// order kept as written. Report documents build their page masters from them.
#ifndef OVL_API_STYLECOLLECTOR_H
#define OVL_API_STYLECOLLECTOR_H

#include <string>
#include <string_view>

#include "core/containers.h"
#include "core/xmlparser.h"

class TStyleParseHandler : public THandlerBase {
public:
    // Empties the lists and the found flags.
    void Clear();

    void OnAttribute(const std::string& name, const std::string& value, bool specified) override;
    void OnStartElement(const std::string& name) override;

    TArgStringList attributes{false, dupAccept, true};
    TArgStringList documentStyle{false, dupAccept, true};
    TArgStringList firstPage{false, dupAccept, true};
    TArgStringList secondPage{false, dupAccept, true};
    bool documentFound = false;
    bool firstFound = false;
    bool secondFound = false;
};

class TStyleCollector {
public:
    TStyleCollector();
    virtual ~TStyleCollector();
    TStyleCollector(const TStyleCollector&) = delete;
    TStyleCollector& operator=(const TStyleCollector&) = delete;

    // The first documentstyle element and the first pagestyle elements with
    // page "first" and "second" (case ignored). documentStyle is emptied in
    // any case; after a syntax error the result is false and the page lists
    // are left as they were, else all three receive what was found.
    bool Collect(std::string_view text, TArgStringList& documentStyle, TArgStringList& firstPage,
                 TArgStringList& secondPage);

private:
    TXmlParser m_parser;
    TStyleParseHandler m_handler;
};

// The library-wide collector, built on first use and kept until unload.
TStyleCollector& library_style_collector();

#endif
