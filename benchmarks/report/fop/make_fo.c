/* Writes the guest-list report of the report benchmark (the same 1,000
 * guests, columns, header, footer, title, logo and closing line) as an XSL-FO
 * document for Apache FOP, the yardstick of fop_yardstick.sh. Not part of the
 * build. Usage: make_fo FAMILY LOGO > guestlist.fo */
#include <stdio.h>

#include "report_road.h"

/* The document goes to standard output in one forward pass: page layout, header and footer, then
   the flow with title, logo, table and closing line. main() prints fixed markup with printf() and
   sends each guest's cell values through text(), which escapes them for use as element content.
   Bytes other than & and < pass unchanged, so UTF-8 stays intact, and "A & B" becomes "A &amp; B".
   The order of the output is fixed by XSL-FO: static content stands before the flow, and the
   table's columns before its header and body. */
static void text(const char* s)
{
    for (; *s; ++s) {
        if (*s == '&')
            fputs("&amp;", stdout);
        else if (*s == '<')
            fputs("&lt;", stdout);
        else
            putchar(*s);
    }
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        /* The usage goes to stderr, as stdout is normally redirected into the document. */
        fprintf(stderr, "usage: make_fo FAMILY LOGO\n");
        return 2;
    }
    /* Static storage keeps the array of 1,000 guests off the stack. */
    static struct road_guest guests[1000];
    road_make_guests(guests, 1000);
    /* widths, headers and the cells of each row are matched by index, so a new column needs an
       entry in all three and a higher loop bound. The widths add up to 165mm, within the 170mm
       left between the two 20mm side margins of the page. */
    static const char* const widths[] = {"15mm", "75mm", "30mm", "45mm"};
    static const char* const headers[] = {"No.", "Guest", "Table", "Menu"};
    /* Every cell framed, as the library draws the report's table. */
    static const char kCell[] = "border=\"0.5pt solid black\" padding=\"1pt 2pt\"";
    /* The two arguments fill the %s places in order: the font family on the root, then the logo's
       address. The region body is inset by 25mm at top and bottom, which leaves room for the 12mm
       header and footer. Both cite the id "end" for the page total, before that block has been
       written. */
    printf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\" font-family=\"%s\" font-size=\"12pt\">\n"
           "<fo:layout-master-set><fo:simple-page-master master-name=\"A4\" page-width=\"210mm\""
           " page-height=\"297mm\" margin=\"10mm 20mm\"><fo:region-body margin=\"25mm 0\"/>"
           "<fo:region-before extent=\"12mm\"/><fo:region-after extent=\"12mm\"/></fo:simple-page-master>"
           "</fo:layout-master-set>\n"
           "<fo:page-sequence master-reference=\"A4\">\n"
           "<fo:static-content flow-name=\"xsl-region-before\"><fo:block text-align=\"right\" font-size=\"9pt\">"
           "Summer ball guest list, page <fo:page-number/> of <fo:page-number-citation ref-id=\"end\"/>"
           "</fo:block></fo:static-content>\n"
           "<fo:static-content flow-name=\"xsl-region-after\"><fo:block text-align=\"center\" font-size=\"9pt\">"
           "<fo:inline font-style=\"italic\">Seating by Orvanel</fo:inline> - page <fo:page-number/> of "
           "<fo:page-number-citation ref-id=\"end\"/></fo:block></fo:static-content>\n"
           "<fo:flow flow-name=\"xsl-region-body\">\n"
           "<fo:block font-size=\"18pt\" font-weight=\"bold\">Guest list</fo:block>\n"
           "<fo:block><fo:external-graphic src=\"url('%s')\" content-width=\"24mm\" content-height=\"12mm\""
           " scaling=\"non-uniform\"/></fo:block>\n"
           "<fo:block>Guests in <fo:inline font-weight=\"bold\">bold</fo:inline> sit at the head table;"
           " <fo:inline font-style=\"italic\">vegetarian</fo:inline> meals are served first.</fo:block>\n"
           "<fo:table table-layout=\"fixed\" font-size=\"13pt\">\n",
           argv[1], argv[2]);
    for (int c = 0; c < 4; ++c)
        printf("<fo:table-column column-width=\"%s\"/>", widths[c]);
    /* As a table-header rather than a first body row, it is repeated by default on every page the
       table reaches. */
    printf("\n<fo:table-header background-color=\"#CCCCCC\"><fo:table-row>");
    for (int c = 0; c < 4; ++c)
        printf("<fo:table-cell %s><fo:block>%s</fo:block></fo:table-cell>", kCell, headers[c]);
    printf("</fo:table-row></fo:table-header>\n<fo:table-body>\n");
    for (int i = 0; i < 1000; ++i) {
        /* The order here must follow headers: number, name, table, menu. */
        const char* cells[] = {guests[i].number, guests[i].name, guests[i].table, guests[i].menu};
        printf("<fo:table-row>");
        for (int c = 0; c < 4; ++c) {
            printf("<fo:table-cell %s><fo:block>", kCell);
            text(cells[c]);
            printf("</fo:block></fo:table-cell>");
        }
        printf("</fo:table-row>\n");
    }
    /* The block with the id "end" must stay last in the flow, since the page it lands on is
       printed as the total. */
    printf("</fo:table-body></fo:table>\n"
           "<fo:block id=\"end\" font-style=\"italic\">End of the guest list.</fo:block>\n"
           "</fo:flow></fo:page-sequence></fo:root>\n");
    return 0;
}
