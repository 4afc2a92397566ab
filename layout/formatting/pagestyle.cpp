/*
 * Turns attribute text into the members of a TPRTPageStyle record. One table of lengths serves two
 * paths: page_style_apply_attributes walks it to look each name up in an attribute list,
 * page_style_set_attribute to match a single name. page_style_from_document_style starts from a
 * default record, reads the page size and then calls page_style_apply_attributes. The order
 * matters on both paths, because a margin given as a percentage is worked out at once from the
 * page width or height the record holds at that moment, and a page size set later does not change
 * it.
 */
#include "formatting/pagestyle.h"

#include <cctype>

#include "core/containers.h"
#include "core/strutil.h"
#include "formatting/renderer.h"

namespace {

// The value of the first attribute of that name (case ignored), as written.
bool find_attribute(const TArgStringList& attributes, const char* name, std::string& value)
{
    // When the name is absent, value keeps what it held before, so callers that reuse one string
    // must test the result before they read it.
    for (int i = 0; i < attributes.Count(); ++i) {
        if (ascii_equal_nocase(attributes.Key(i), name)) {
            value = attributes.Value(i);
            return true;
        }
    }
    return false;
}

// Which percentage reference a length member takes.
enum TReference { refNone, refPageWidth, refPageHeight };

// One row joins both spellings of a name to the member they set, so a new length needs a single
// row to work on both paths.
struct TLengthMember {
    const char* attribute;    // documentstyle / pagestyle name
    const char* elementName;  // PAGE_STYLE name (null: not an element attribute)
    int32_t TPRTPageStyle::*member;
    TReference reference;
};

// The margins and heights, in the order the attribute table gives them.
const TLengthMember kLengthMembers[] = {
    {"body-margin-left", "BODY_MARGIN_LEFT", &TPRTPageStyle::bodyMarginLeft, refPageWidth},
    {"body-margin-right", "BODY_MARGIN_RIGHT", &TPRTPageStyle::bodyMarginRight, refPageWidth},
    {"body-margin-bottom", "BODY_MARGIN_BOTTOM", &TPRTPageStyle::bodyMarginBottom, refPageHeight},
    {"body-margin-top", "BODY_MARGIN_TOP", &TPRTPageStyle::bodyMarginTop, refPageHeight},
    {"header-margin-left", "HEADER_MARGIN_LEFT", &TPRTPageStyle::headerMarginLeft, refPageWidth},
    {"header-margin-right", "HEADER_MARGIN_RIGHT", &TPRTPageStyle::headerMarginRight, refPageWidth},
    {"header-margin-top", "HEADER_MARGIN_TOP", &TPRTPageStyle::headerMarginTop, refPageHeight},
    {"footer-margin-left", "FOOTER_MARGIN_LEFT", &TPRTPageStyle::footerMarginLeft, refPageWidth},
    {"footer-margin-right", "FOOTER_MARGIN_RIGHT", &TPRTPageStyle::footerMarginRight, refPageWidth},
    {"footer-height", "FOOTER_HEIGHT", &TPRTPageStyle::footerHeight, refPageHeight},
    {"page-height", "PAGE_HEIGHT", &TPRTPageStyle::pageHeight, refNone},
    {"page-width", "PAGE_WIDTH", &TPRTPageStyle::pageWidth, refNone},
};

// The base a percentage is taken of. With a pageWidth of 600000, a body-margin-left of "10%"
// becomes 60000. The page sizes have no base of their own and get 0.
int reference_of(const TPRTPageStyle& style, TReference reference)
{
    switch (reference) {
    case refPageWidth: return style.pageWidth;
    case refPageHeight: return style.pageHeight;
    default: return 0;
    }
}

}  // namespace

bool page_style_paper_bin(const std::string& value, std::string& paperBin)
{
    const std::string t = trim(value);
    // Eight letters and one digit make nine characters. The size is tested first, so t[8] exists
    // when it is read; the cast keeps isdigit defined for characters above 127. On failure
    // paperBin is left as it was.
    if (t.size() != 9 || compare_prefix_nocase(t, "PAPERBIN", 8) != 0 ||
        !std::isdigit(static_cast<unsigned char>(t[8])))
        return false;
    paperBin = to_upper(t);
    return true;
}

void page_style_apply_attributes(TPRTPageStyle& style, TPRTRenderer& renderer, const TArgStringList& attributes)
{
    std::string value;
    // Page size is a documentstyle matter; a pagestyle sets margins only.
    for (const TLengthMember& m : kLengthMembers) {
        if (m.reference == refNone)
            continue;
        if (find_attribute(attributes, m.attribute, value))
            style.*m.member = renderer.LengthToMillipoints(reference_of(style, m.reference), value);
    }
    if (find_attribute(attributes, "line-height", value)) {
        // The base of -100 turns a percentage into its negative, which keeps it apart from a fixed
        // height: "120%" gives -120, while a plain length stays positive.
        const int lineHeight = renderer.LengthToMillipoints(-100, trim(value));
        style.lineHeight = lineHeight == 0 ? -100 : lineHeight;
    }
    if (find_attribute(attributes, "paperbin", value)) {
        std::string bin;
        if (page_style_paper_bin(value, bin))
            style.paperBin = bin;
    }
}

int page_style_set_attribute(TPRTPageStyle& style, TPRTRenderer& renderer, const std::string& name,
                             const std::string& value)
{
    // A percentage margin uses the page size already in the record, so PAGE_WIDTH and PAGE_HEIGHT
    // have to be set before such margins.
    for (const TLengthMember& m : kLengthMembers) {
        if (ascii_equal_nocase(name, m.elementName)) {
            style.*m.member = renderer.LengthToMillipoints(reference_of(style, m.reference), value);
            return 0;
        }
    }
    if (ascii_equal_nocase(name, "FONT_NAME")) {
        style.fontName = value;
        return 0;
    }
    if (ascii_equal_nocase(name, "FONT_SIZE")) {
        style.fontSize = renderer.LengthToPoints(0, value);
        return 0;
    }
    return 440;
}

TPRTPageStyle page_style_from_document_style(TPRTRenderer& renderer, const TArgStringList& attributes)
{
    TPRTPageStyle style;
    std::string value;
    if (find_attribute(attributes, "page-width", value))
        style.pageWidth = renderer.LengthToMillipoints(0, value);
    if (find_attribute(attributes, "page-height", value))
        style.pageHeight = renderer.LengthToMillipoints(0, value);
    if (find_attribute(attributes, "font-name", value))
        style.fontName = value;
    // Read after font-name, so font-family wins when an element carries both.
    if (find_attribute(attributes, "font-family", value))
        style.fontName = value;
    if (find_attribute(attributes, "font-size", value))
        style.fontSize = renderer.LengthToPoints(10, value);
    const struct {
        const char* name;
        int32_t TPRTPageStyle::*member;
    } counts[] = {{"orphans", &TPRTPageStyle::orphans},
                  {"widows", &TPRTPageStyle::widows},
                  {"table-orphans", &TPRTPageStyle::tableOrphans},
                  {"table-widows", &TPRTPageStyle::tableWidows}};
    for (const auto& c : counts)
        if (find_attribute(attributes, c.name, value))
            style.*c.member = str_to_int_zero(value);
    if (find_attribute(attributes, "printer-orientation", value))
        style.printerOrientation = value;
    // Comes last because the percentage margins need the page size read above.
    page_style_apply_attributes(style, renderer, attributes);
    return style;
}

int page_style_target(const TArgStringList& attributes)
{
    std::string value;
    if (!find_attribute(attributes, "page", value))
        return 0;
    if (ascii_equal_nocase(value, "FIRST"))
        return 1;
    if (ascii_equal_nocase(value, "SECOND"))
        return 2;
    return 0;
}
