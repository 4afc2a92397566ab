// What fills a page style record: the attribute lists of documentstyle and
// pagestyle elements (from XSI files or report markup, lower-case names) and
// the upper-case attributes of the element-call PAGE_STYLE element. Lengths
// are converted by the document's renderer: a percentage is one of the page
// width or height the table below names, a bare number counts in pixels.
#ifndef OVL_FORMATTING_PAGESTYLE_H
#define OVL_FORMATTING_PAGESTYLE_H

#include <string>

#include "formatting/fopagestyle.h"

class TArgStringList;
class TPRTRenderer;

// Every pagestyle attribute present in the list (names case ignored) sets
// its member: the body, header and footer margins, the footer height,
// "line-height" (percent as a negative number, 0 gives -100) and "paperbin"
// ("PAPERBIN" and one digit, stored in upper case; other values ignored).
void page_style_apply_attributes(TPRTPageStyle& style, TPRTRenderer& renderer, const TArgStringList& attributes);

// One attribute of the PAGE_STYLE element: 0 when the name is one of the
// element's (margins, footer height, page size, font name and size), else 440.
int page_style_set_attribute(TPRTPageStyle& style, TPRTRenderer& renderer, const std::string& name,
                             const std::string& value);

// The record a documentstyle element describes: the defaults, then page
// size, font, break counts and printer orientation, then every pagestyle
// attribute the element also carries.
TPRTPageStyle page_style_from_document_style(TPRTRenderer& renderer, const TArgStringList& attributes);

// Which page style a pagestyle element addresses by its attribute "page":
// 1 "FIRST", 2 "SECOND" (case ignored), 0 anything else or none.
int page_style_target(const TArgStringList& attributes);

// The paper bin a value names ("PAPERBIN" and one digit, case ignored) in
// upper case; false for any other value.
bool page_style_paper_bin(const std::string& value, std::string& paperBin);

#endif
