// Page styles of report documents are kept in XSI files, one per page format
// ("A4"). Two forms exist: the new form is documentstyle XML already (one
// documentstyle element with pagestyle children); the old form is an XSL
// stylesheet whose page masters carry upper-case attributes. The converter
// reads either and always hands out documentstyle XML, which the style
// collector (stylecollector.h) reads back into attribute lists.
//
// Names of XSI files come from documents (the page format name), so they are
// confined to the configured folders: relative, without "..", regular files
// of bounded size. Folders are the ";"-separated list of the global property
// "XSIPATH", then the program folder's config/xsi.
#ifndef OVL_API_XSICONVERTER_H
#define OVL_API_XSICONVERTER_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"
#include "core/xmlparser.h"

// The values of one page master of the old form, as texts the way they were
// written (font size and the preserve flag excepted).
struct TXsiPageValues {
    std::string masterName;          // MASTER-NAME
    std::string pageWidth;           // PAGE-WIDTH
    std::string pageHeight;          // PAGE-HEIGHT
    std::string marginLeft;          // PAGE-MARGIN-LEFT
    std::string marginTop;           // PAGE-MARGIN-TOP
    std::string marginRight;         // PAGE-MARGIN-RIGHT
    std::string marginBottom;        // PAGE-MARGIN-BOTTOM
    std::string headerSize;          // HEADER-SIZE
    std::string headerSeparation;    // HEADER-SEPARATION
    std::string footerSize;          // FOOTER-SIZE
    std::string footerSeparation;    // FOOTER-SEPARATION
    std::string fontFamily;          // FONT-FAMILY
    std::string fontColor;           // FONT-COLOR (read, never written)
    std::string paperBin;            // PAPERBIN (survives Reset)
    std::string printerOrientation;  // PRINTER-ORIENTATION
    std::string widows;              // WIDOWS
    std::string orphans;             // ORPHANS
    std::string tableWidows;         // TABLE-WIDOWS
    std::string tableOrphans;        // TABLE-ORPHANS
    std::string lineHeight;          // line-height
    double fontSize;                 // FONT-SIZE, points
    bool preserveSpaces;             // preserve-spaces (read, never written)

    // Texts empty, font "Arial" in colour "G" at 12 points, spaces preserved.
    TXsiPageValues();
    // As a new record, but with the default margins, header and footer
    // sizes; the paper bin is kept, so within one parse it carries over.
    void Reset();
    // Sets the field of the named attribute (case ignored); false when the
    // name is none of the record's attributes.
    bool SetAttribute(const std::string& name, const std::string& value);
};

// Collects one page master of the old form: the record is refilled at every
// start tag until the end tag of an element whose MASTER-NAME is the wanted
// one freezes it.
class TXsiParseHandlers : public THandlerBase {
public:
    void Start(const std::string& masterName);

    void OnAttribute(const std::string& name, const std::string& value, bool specified) override;
    void OnStartElement(const std::string& name) override;
    void OnEndElement(const std::string& name) override;

    TArgStringList attributes{false, dupAccept, true};
    std::string wantedMaster;
    TXsiPageValues record;
    bool found = false;
};

class TXsiXmlParser {
public:
    TXsiXmlParser();
    virtual ~TXsiXmlParser();
    TXsiXmlParser(const TXsiXmlParser&) = delete;
    TXsiXmlParser& operator=(const TXsiXmlParser&) = delete;

    // Parses text for the master of that name. record is reset and, when the
    // text parses, receives the master's values; without such a master it
    // holds the values of the last start tag read. False on a syntax error.
    bool Parse(std::string_view text, const std::string& masterName, TXsiPageValues& record);

private:
    TXmlParser m_parser;
    TXsiParseHandlers m_handler;
};

// Writes the elements and attributes of a new-form file back as it read them
// (names as written, in the order written), without text, comments or
// processing instructions.
class TXsiNewParseHandlers : public THandlerBase {
public:
    void OnAttribute(const std::string& name, const std::string& value, bool specified) override;
    void OnStartElement(const std::string& name) override;
    void OnEndElement(const std::string& name) override;

    TArgStringList attributes{false, dupAccept, true};
    std::string output;
};

class TXsiNewXmlParser {
public:
    TXsiNewXmlParser();
    virtual ~TXsiNewXmlParser();
    TXsiNewXmlParser(const TXsiNewXmlParser&) = delete;
    TXsiNewXmlParser& operator=(const TXsiNewXmlParser&) = delete;

    // The re-written text in output; false (output empty) on a syntax error.
    bool Parse(std::string_view text, std::string& output);

private:
    TXmlParser m_parser;
    TXsiNewParseHandlers m_handler;
};

class TXsiConverter {
public:
    // Reads a global property of the library by key ("" when unset).
    using TPropertyLookup = std::function<std::string(const std::string& key)>;

    // XSI files are a few kilobytes; anything beyond this is refused unread.
    static constexpr uint64_t kMaxFileSize = 1u << 20;

    TXsiConverter();
    virtual ~TXsiConverter();
    TXsiConverter(const TXsiConverter&) = delete;
    TXsiConverter& operator=(const TXsiConverter&) = delete;

    // Converts the XSI file of the page format name. The result text holds
    // documentstyle XML, or is empty when the file is missing, refused,
    // unreadable, in neither form, or does not parse. Reports no errors.
    void Convert(const std::string& name);
    // Valid until the next conversion.
    const std::string& Result() const { return m_result; }

    // The path of the XSI file for a page format name, or "" when the name
    // is refused or no folder holds such a regular file.
    std::string FindXsiFile(const std::string& name) const;

    // XSI length in millipoints: a percentage of base, a number with a unit
    // (CM, MM, PT, IN, TW) or a plain number of points. Saturates at the
    // 32-bit range instead of overflowing.
    static int LengthToMillipoints(int base, std::string_view text);
    // LengthToMillipoints with base 0 in points; 12.0 for an empty text.
    static double LengthToPoints(std::string_view text);
    // Hundredths of the unit with two decimals and the unit as given
    // (1270 millipoints in "pt" give "12.70pt").
    static std::string MillipointsToText(int millipoints, std::string_view unit);

    // Where "XSIPATH" is read from; by default the print manager's global
    // properties. A null lookup reads nothing.
    void SetPropertyLookup(TPropertyLookup lookup);
    // Folders searched when no XSIPATH folder holds the file; by default the
    // program folder's config/xsi (xsi_default_folders).
    void SetDefaultFolders(std::vector<std::string> folders);
    const std::vector<std::string>& DefaultFolders() const { return m_defaultFolders; }

private:
    void ConvertOldForm(std::string_view text);

    std::string m_result;
    TPropertyLookup m_lookup;
    std::vector<std::string> m_defaultFolders;
};

// The shipped style folders for a library that lives in libraryFolder: its
// config/xsi in a build tree, ../share/orvanel/config/xsi when installed.
std::vector<std::string> xsi_default_folders(const std::string& libraryFolder);
// The folder of the binary this code was linked into.
std::string xsi_library_folder();

// The library-wide converter, built on first use and kept until unload.
TXsiConverter& library_xsi_converter();

#endif
