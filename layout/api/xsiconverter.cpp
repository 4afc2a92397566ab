/*
 * Finds the XSI file for a page format name and turns its text into documentstyle XML. FindXsiFile
 * searches the configured folders, then Convert picks one of two paths by the root tag it sees in
 * the text. New-form text is parsed and written out again tag by tag. Old-form text is parsed
 * twice, for the masters "first" and "even", and the two records are written as page styles, with
 * vertical margins added up in millipoints and given in millimetres. The handlers rely on
 * attributes being reported before the start tag they belong to.
 */
#include "api/xsiconverter.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "api/printmanager.h"
#include "core/safefiles.h"
#include "core/strutil.h"

namespace {

// Stand in for attributes a start tag leaves out. They carry a unit because left and right margins
// are written out as text, while the vertical ones are converted first: "36.0pt" becomes
// "12.70mm".
const char* const kDefaultMargin = "36.0pt";
const char* const kDefaultSeparation = "18.0pt";

int saturate(double value)
{
    // NaN fails both range comparisons below and would reach the cast. Casting NaN or an
    // out-of-range double to int is undefined, so these tests must come first.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// For sums and products computed in 64 bits, which are limited here before they are narrowed.
int saturate(int64_t value)
{
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Attribute values are decoded by the parser; written back they must be
// escaped again, or a quote in a value would end it and add attributes.
void append_attribute(std::string& out, const std::string& name, const std::string& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    const size_t start = out.size();
    out += value;
    // Escaping begins at start, so the opening quote and the tags already in out stay untouched.
    escape_xml_attribute(out, start);
    out += '"';
}

// An empty value leaves the attribute out altogether, so the reader sees it as missing and not as
// set to nothing.
void append_if_set(std::string& out, const char* name, const std::string& value)
{
    if (!value.empty())
        append_attribute(out, name, value);
}

// Names from documents in Windows form (drive letter, backslashes) keep only
// their file name, which is then looked up like any relative name.
std::string reduce_windows_name(const std::string& name)
{
    const bool drive = name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (!drive && name.find('\\') == std::string::npos)
        return name;
    // "C:\forms\A4" and "C:A4" both give "A4". A name such as "forms/A4" has already been returned
    // above with its subfolder.
    const size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The file in folder under relName; the last part of the name is matched
// without regard to letter case when no file has exactly that name (page
// format names are written "A4", "a4", files "A4.XSI", "A4.xsi").
std::string find_in_folder(const std::string& folder, const std::string& relName)
{
    const std::string exact = join_path_normalized(folder, relName);
    if (is_regular_file(exact))
        return exact;
    const std::string dir = extract_file_dir(exact);
    const std::string wanted = extract_file_name(exact);
    // With the error code a missing or unreadable folder ends the search with an empty result
    // instead of an exception.
    std::error_code ec;
    std::filesystem::directory_iterator it(dir.empty() ? std::string(".") : dir, ec), end;
    std::string best;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Directory order is unspecified, so among several matches the smallest name wins and the
        // choice is repeatable: for "A4.XSI", "A4.xsi" is taken before "a4.xsi".
        if (ascii_equal_nocase(entry, wanted) && (best.empty() || entry < best) && is_regular_file(dir + entry))
            best = entry;
    }
    return best.empty() ? std::string() : dir + best;
}

std::string no_property(const std::string&) { return std::string(); }

std::string global_property(const std::string& key) { return print_manager().GetGlobalProperty(key); }

}  // namespace

// ---------------------------------------------------------------------------
// TXsiPageValues

TXsiPageValues::TXsiPageValues() : fontFamily("Arial"), fontColor("G"), fontSize(12.0), preserveSpaces(true) {}

void TXsiPageValues::Reset()
{
    // The bin has to be taken out before the assignment below replaces the whole record, and is
    // put back after it.
    std::string bin = std::move(paperBin);
    *this = TXsiPageValues();
    paperBin = std::move(bin);
    // The constructor leaves these texts empty; a record that is to be converted needs Reset for
    // its default layout.
    marginLeft = marginTop = marginRight = marginBottom = kDefaultMargin;
    headerSize = kDefaultMargin;
    headerSeparation = kDefaultSeparation;
    footerSize = kDefaultMargin;
    footerSeparation = kDefaultSeparation;
}

bool TXsiPageValues::SetAttribute(const std::string& name, const std::string& value)
{
    struct Field {
        const char* name;
        std::string TXsiPageValues::*field;
    };
    // Maps attribute names to the text fields they fill, so a new text attribute needs just a row
    // here. Values are stored unchecked; lengths are interpreted when the page style is written.
    static const Field kFields[] = {
        {"MASTER-NAME", &TXsiPageValues::masterName},
        {"PAGE-WIDTH", &TXsiPageValues::pageWidth},
        {"PAGE-HEIGHT", &TXsiPageValues::pageHeight},
        {"PAGE-MARGIN-LEFT", &TXsiPageValues::marginLeft},
        {"PAGE-MARGIN-TOP", &TXsiPageValues::marginTop},
        {"PAGE-MARGIN-RIGHT", &TXsiPageValues::marginRight},
        {"PAGE-MARGIN-BOTTOM", &TXsiPageValues::marginBottom},
        {"HEADER-SIZE", &TXsiPageValues::headerSize},
        {"HEADER-SEPARATION", &TXsiPageValues::headerSeparation},
        {"FOOTER-SIZE", &TXsiPageValues::footerSize},
        {"FOOTER-SEPARATION", &TXsiPageValues::footerSeparation},
        {"FONT-FAMILY", &TXsiPageValues::fontFamily},
        {"FONT-COLOR", &TXsiPageValues::fontColor},
        {"PAPERBIN", &TXsiPageValues::paperBin},
        {"PRINTER-ORIENTATION", &TXsiPageValues::printerOrientation},
        {"WIDOWS", &TXsiPageValues::widows},
        {"ORPHANS", &TXsiPageValues::orphans},
        {"TABLE-WIDOWS", &TXsiPageValues::tableWidows},
        {"TABLE-ORPHANS", &TXsiPageValues::tableOrphans},
        {"line-height", &TXsiPageValues::lineHeight},
    };
    for (const Field& f : kFields) {
        if (ascii_equal_nocase(name, f.name)) {
            this->*f.field = value;
            return true;
        }
    }
    if (ascii_equal_nocase(name, "FONT-SIZE")) {
        // An empty value keeps the size already in the record. A percentage gives 0 points, since
        // LengthToPoints has no base to apply it to.
        if (!value.empty())
            fontSize = TXsiConverter::LengthToPoints(value);
        return true;
    }
    if (ascii_equal_nocase(name, "preserve-spaces")) {
        // Any other text, the empty one included, switches the flag off, although it is on by
        // default.
        const std::string v = trim(value);
        preserveSpaces = ascii_equal_nocase(v, "true") || ascii_equal_nocase(v, "yes") || v == "1";
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Old form

void TXsiParseHandlers::Start(const std::string& masterName)
{
    found = false;
    wantedMaster = masterName;
    // A fresh record: the paper bin carries over within one parse only.
    record = TXsiPageValues();
    // Gives the default margins even to a text that fails before its first start tag.
    record.Reset();
    attributes.Clear();
}

void TXsiParseHandlers::OnAttribute(const std::string& name, const std::string& value, bool)
{
    // Once the master is found nothing more is looked at.
    if (!found)
        attributes.Add(to_upper(name), value);
}

void TXsiParseHandlers::OnStartElement(const std::string&)
{
    if (found)
        return;
    // The record belongs to the latest start tag: a child element's tag replaces the values of its
    // parent. Just the paper bin passes from one element to the next, until another PAPERBIN
    // overwrites it.
    record.Reset();
    for (int i = 0; i < attributes.Count(); ++i)
        record.SetAttribute(attributes.Key(i), attributes.Value(i));
    attributes.Clear();
}

void TXsiParseHandlers::OnEndElement(const std::string&)
{
    // The element's own name plays no part; the master name in the record decides. Of several
    // masters with the same name the first one to end is kept.
    if (!found && ascii_equal_nocase(record.masterName, wantedMaster))
        found = true;
}

TXsiXmlParser::TXsiXmlParser()
{
    m_parser.SetHandler(&m_handler);
    m_parser.SetNormalizeWhitespace(false);
}

TXsiXmlParser::~TXsiXmlParser() = default;

bool TXsiXmlParser::Parse(std::string_view text, const std::string& masterName, TXsiPageValues& record)
{
    m_handler.Start(masterName);
    const bool ok = m_parser.ParseOrFail(text);
    // After a syntax error the caller gets default values with its own paper bin, never a
    // half-filled record. On success the assignment below replaces the bin as well.
    record.Reset();
    if (ok)
        record = m_handler.record;
    return ok;
}

// ---------------------------------------------------------------------------
// New form

void TXsiNewParseHandlers::OnAttribute(const std::string& name, const std::string& value, bool)
{
    // Names keep their letter case here, unlike in the old form, because they are written back
    // out.
    attributes.Add(name, value);
}

void TXsiNewParseHandlers::OnStartElement(const std::string& name)
{
    output += '<';
    output += name;
    for (int i = 0; i < attributes.Count(); ++i)
        append_attribute(output, attributes.Key(i), attributes.Value(i));
    output += '>';
    // Without this the next tag would repeat the attributes of this one.
    attributes.Clear();
}

void TXsiNewParseHandlers::OnEndElement(const std::string& name)
{
    output += "</";
    output += name;
    output += '>';
}

TXsiNewXmlParser::TXsiNewXmlParser()
{
    m_parser.SetHandler(&m_handler);
    m_parser.SetNormalizeWhitespace(false);
}

TXsiNewXmlParser::~TXsiNewXmlParser() = default;

bool TXsiNewXmlParser::Parse(std::string_view text, std::string& output)
{
    m_handler.output.clear();
    // A parse that broke off may have left attributes without a start tag; they would turn up in
    // the first tag of this text.
    m_handler.attributes.Clear();
    const bool ok = m_parser.ParseOrFail(text);
    // The swap hands over the text without copying it. The caller's former text lands in the
    // handler and is dropped below.
    if (ok)
        output.swap(m_handler.output);
    else
        output.clear();
    m_handler.output.clear();
    return ok;
}

// ---------------------------------------------------------------------------
// TXsiConverter

TXsiConverter::TXsiConverter() : m_lookup(global_property), m_defaultFolders(xsi_default_folders(xsi_library_folder()))
{
}

TXsiConverter::~TXsiConverter() = default;

void TXsiConverter::SetPropertyLookup(TPropertyLookup lookup)
{
    // Calling an empty std::function throws, so it is replaced by a function that returns an empty
    // text and FindXsiFile can call the lookup untested.
    m_lookup = lookup ? std::move(lookup) : TPropertyLookup(no_property);
}

void TXsiConverter::SetDefaultFolders(std::vector<std::string> folders) { m_defaultFolders = std::move(folders); }

std::string TXsiConverter::FindXsiFile(const std::string& name) const
{
    // Reduction comes before the check, so a Windows path is judged by its bare file name and not
    // refused for its drive letter.
    const std::string reduced = reduce_windows_name(name);
    if (!is_confined_name(reduced))
        return std::string();
    const std::string fileName = change_file_ext(reduced, ".XSI");
    // The name is tested again because the text with the exchanged extension is the one joined to
    // the folders.
    if (!is_confined_name(fileName))
        return std::string();

    // XSIPATH is the program's own setting and is used as given.
    TStringTokenizer folders{m_lookup("XSIPATH"), ";", false};
    // Folders are tried in the order listed and the first hit ends the search. Empty entries, as
    // in "a;;b", name no folder and are skipped.
    while (folders.HasMoreTokens()) {
        const std::string folder = trim(folders.NextToken());
        if (folder.empty())
            continue;
        std::string path = find_in_folder(folder, fileName);
        if (!path.empty()) {
            normalize_path(path);
            return path;
        }
    }
    for (const std::string& folder : m_defaultFolders) {
        std::string path = find_in_folder(folder, fileName);
        if (!path.empty()) {
            normalize_path(path);
            return path;
        }
    }
    return std::string();
}

void TXsiConverter::Convert(const std::string& name)
{
    // Cleared first, so that each early return below, and a failed old-form parse, leaves an empty
    // result and not that of the previous call.
    m_result.clear();
    if (name.empty())
        return;
    const std::string path = FindXsiFile(name);
    std::string text;
    if (path.empty() || !read_regular_file(path, text, {.maxSize = kMaxFileSize}))
        return;

    // The form is told by a plain, case-sensitive text search before any parsing. The first tag is
    // sought without its closing bracket, since attributes may follow; a text containing both tags
    // counts as new form.
    if (text.find("<documentstyle") != std::string::npos) {
        TXsiNewXmlParser parser;
        parser.Parse(text, m_result);
    } else if (text.find("<xsl:stylesheet>") != std::string::npos) {
        ConvertOldForm(text);
    }
}

namespace {

void append_page_style(std::string& out, const char* page, const TXsiPageValues& r)
{
    // Base 0 makes a percentage count as zero. The sums are kept in 64 bits because three int
    // lengths together can exceed the int range; mm limits them again.
    const int64_t top = TXsiConverter::LengthToMillipoints(0, r.marginTop);
    const int64_t bottom = TXsiConverter::LengthToMillipoints(0, r.marginBottom);
    const int64_t headerSize = TXsiConverter::LengthToMillipoints(0, r.headerSize);
    const int64_t headerSep = TXsiConverter::LengthToMillipoints(0, r.headerSeparation);
    const int64_t footerSize = TXsiConverter::LengthToMillipoints(0, r.footerSize);
    const int64_t footerSep = TXsiConverter::LengthToMillipoints(0, r.footerSeparation);
    auto mm = [](int64_t millipoints) { return TXsiConverter::MillipointsToText(saturate(millipoints), "mm"); };

    out += "<pagestyle";
    append_attribute(out, "page", page);
    append_attribute(out, "body-margin-left", r.marginLeft);
    append_attribute(out, "body-margin-right", r.marginRight);
    // The body starts below top margin, header and separation. With the defaults that is 18000 +
    // 36000 + 36000 = 90000 millipoints, written "31.75mm"; the header itself starts at "12.70mm"
    // and the footer height is "25.40mm".
    append_attribute(out, "body-margin-top", mm(headerSep + headerSize + top));
    append_attribute(out, "body-margin-bottom", mm(footerSep + footerSize + bottom));
    append_attribute(out, "header-margin-left", r.marginLeft);
    append_attribute(out, "header-margin-right", r.marginRight);
    append_attribute(out, "header-margin-top", mm(top));
    append_attribute(out, "footer-margin-left", r.marginLeft);
    append_attribute(out, "footer-margin-right", r.marginRight);
    append_attribute(out, "footer-height", mm(footerSize + bottom));
    if (!r.lineHeight.empty()) {
        // The negative base marks percentages by their sign: "120%" gives -120 and is written
        // "120%" again, while "14pt" gives 14000 and is written "14.00pt". Zero writes no
        // attribute.
        const int64_t lineHeight = TXsiConverter::LengthToMillipoints(-100, r.lineHeight);
        if (lineHeight < 0)
            append_attribute(out, "line-height", std::to_string(-lineHeight) + "%");
        else if (lineHeight > 0)
            append_attribute(out, "line-height", TXsiConverter::MillipointsToText(static_cast<int>(lineHeight), "pt"));
    }
    append_if_set(out, "paperbin", r.paperBin);
    out += "/>";
}

}  // namespace

void TXsiConverter::ConvertOldForm(std::string_view text)
{
    TXsiPageValues first;
    {
        TXsiXmlParser parser;
        // Leaves the result empty, as Convert has cleared it; nothing has been written to it yet.
        if (!parser.Parse(text, "first", first))
            return;
    }
    std::string out = "<documentstyle";
    append_if_set(out, "page-width", first.pageWidth);
    append_if_set(out, "page-height", first.pageHeight);
    append_if_set(out, "font-name", first.fontFamily);
    // Written in every case, since the size is a number and has no empty state.
    append_attribute(out, "font-size", double_to_text(first.fontSize) + "pt");
    append_if_set(out, "orphans", first.orphans);
    append_if_set(out, "widows", first.widows);
    append_if_set(out, "printer-orientation", first.printerOrientation);
    append_if_set(out, "table-orphans", first.tableOrphans);
    append_if_set(out, "table-widows", first.tableWidows);
    out += '>';
    append_page_style(out, "first", first);

    TXsiPageValues second;
    TXsiXmlParser parser;
    // The "even" master supplies the page called "second". A text without that master still
    // parses, and the second page then takes the values of the last start tag.
    if (parser.Parse(text, "even", second))
        append_page_style(out, "second", second);
    out += "</documentstyle>";
    m_result = std::move(out);
}

int TXsiConverter::LengthToMillipoints(int base, std::string_view text)
{
    const std::string t = trim(text);
    if (t.empty())
        return 0;
    if (t.back() == '%') {
        // Percentages are whole numbers. The product is formed in 64 bits before the division, so
        // a large base cannot overflow; 150% of 36000 gives 54000.
        const int64_t percent = str_to_int_def(trim(std::string_view(t).substr(0, t.size() - 1)), 0);
        return saturate(static_cast<int64_t>(base) * percent / 100);
    }
    struct Unit {
        const char* name;
        double factor;
    };
    // Millipoints per unit, based on 72 points to the inch: 72000 / 2.54 gives the factor for CM.
    static const Unit kUnits[] = {
        {"CM", 28346.4567}, {"MM", 2834.64567}, {"PT", 1000.0}, {"IN", 72000.0}, {"TW", 50.0},
    };
    double factor = 1000.0;
    std::string number = t;
    // The last two characters are tried as a unit, with blanks allowed before it. If they match
    // none, the whole text is read as points: "12" gives 12000, "2.5cm" gives 70866.
    if (t.size() >= 2) {
        const std::string unit = trim(std::string_view(t).substr(t.size() - 2));
        for (const Unit& u : kUnits) {
            if (ascii_equal_nocase(unit, u.name)) {
                factor = u.factor;
                number = trim(std::string_view(t).substr(0, t.size() - 2));
                break;
            }
        }
    }
    int errorPos = -1;
    // A number with an error anywhere counts as 0; its readable beginning is not used.
    double value = str_to_double(number, &errorPos);
    if (errorPos >= 0)
        value = 0.0;
    return saturate(std::round(value * factor));
}

double TXsiConverter::LengthToPoints(std::string_view text)
{
    // Just the truly empty text means 12 points. A text of blanks gets past this test, is trimmed
    // to nothing and gives 0.
    if (text.empty())
        return 12.0;
    return LengthToMillipoints(0, text) / 1000.0;
}

std::string TXsiConverter::MillipointsToText(int millipoints, std::string_view unit)
{
    struct Unit {
        const char* name;
        double divisor;
    };
    // Millipoints per hundredth of the unit, so each is a hundredth of the factor in
    // LengthToMillipoints. The two tables must be changed together.
    static const Unit kUnits[] = {
        {"CM", 283.464567}, {"MM", 28.3464567}, {"PT", 10.0}, {"IN", 720.0}, {"TW", 0.5},
    };
    // An unknown unit is calculated as points, but its name is still appended as given.
    double divisor = 10.0;
    for (const Unit& u : kUnits) {
        if (ascii_equal_nocase(unit, u.name)) {
            divisor = u.divisor;
            break;
        }
    }
    // Rounding happens once, on whole hundredths: 1000 millipoints in "mm" are 35.28 hundredths
    // and give "0.35mm". The limit matters for TW, where dividing by 0.5 doubles the value.
    const int hundredths = saturate(std::round(millipoints / divisor));
    return fixed_to_text(hundredths, 2) + std::string(unit);
}

// ---------------------------------------------------------------------------

std::vector<std::string> xsi_default_folders(const std::string& libraryFolder)
{
    // Without a known library folder the paths would be relative to the current directory, so none
    // are offered.
    if (libraryFolder.empty())
        return {};
    return {join_path_normalized(libraryFolder, "config/xsi"),
            join_path_normalized(libraryFolder, "../share/orvanel/config/xsi")};
}

std::string xsi_library_folder()
{
    Dl_info info{};
    // Looks up the binary that contains this very function, which is the library when the code is
    // linked into one and not the program that loaded it.
    if (::dladdr(reinterpret_cast<const void*>(&xsi_library_folder), &info) == 0 || !info.dli_fname)
        return std::string();
    std::error_code ec;
    // Symbolic links are resolved, so the style folders are sought beside the real file and not
    // beside a link to it.
    const std::filesystem::path binary = std::filesystem::canonical(info.dli_fname, ec);
    if (ec)
        return std::string();
    return binary.parent_path().string();
}

TXsiConverter& library_xsi_converter()
{
    // Callers share its settings as well as its result: a property lookup or folder list set here
    // applies to later conversions everywhere.
    static TXsiConverter converter;
    return converter;
}
