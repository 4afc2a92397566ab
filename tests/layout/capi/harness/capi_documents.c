/* Document handles and the document exports. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>
#include <unistd.h>

#include "capi_harness.h"

/* --- Invalid handles --- */

static lyt_dochandle g_handle;
static int g_size;

static int h_destroy(void) { return api.lyt_doc_destroy(g_handle); }
static int h_printtext(void) { return api.lyt_rpt_printtext(g_handle, "text"); }
static int h_printtextw(void) { return api.lyt_rpt_printtextw(g_handle, u"text"); }
static int h_setencoding(void) { return api.lyt_doc_setencoding(g_handle, "UTF-8"); }
static int h_finish(void) { return api.lyt_doc_finish(g_handle); }
static int h_output2file(void) { return api.lyt_doc_output2file(g_handle, "never-written.pdf"); }
static int h_startelement(void) { return api.lyt_rpt_startelement(g_handle, "BLOCK"); }
static int h_endelement(void) { return api.lyt_rpt_endelement(g_handle, "BLOCK"); }
static int h_setattribute(void) { return api.lyt_rpt_setattribute(g_handle, "FONT", "Arial"); }
static int h_printxml(void) { return api.lyt_rpt_printxml(g_handle, "<BLOCK/>"); }
static int h_printxmlw(void) { return api.lyt_rpt_printxmlw(g_handle, u"<BLOCK/>"); }
static int h_xmlprint(void) { return api.lyt_rpt_xmlprint(g_handle, "<BLOCK/>"); }
static int h_xmlprintw(void) { return api.lyt_rpt_xmlprintw(g_handle, u"<BLOCK/>"); }
static int h_appendxml(void) { return api.lyt_doc_appendxml(g_handle, "<document/>"); }
static int h_appendxmlw(void) { return api.lyt_doc_appendxmlw(g_handle, u"<document/>"); }
static int h_xmlappend(void) { return api.lyt_doc_xmlappend(g_handle, "<BLOCK/>"); }
static int h_xmlappendw(void) { return api.lyt_doc_xmlappendw(g_handle, u"<BLOCK/>"); }
static int h_output2buf(void)
{
    char buffer[8];
    g_size = 8;
    const int status = api.lyt_doc_output2buf(g_handle, buffer, &g_size);
    return g_size == 8 ? status : -12345; /* the size stays as it was */
}
/* Exports with a text result: the result's check, then the status. */
static int h_getattribute(void)
{
    const char* r = api.lyt_rpt_getattribute(g_handle, "", "DOCNAME");
    return (r && !*r) ? capi_status() : -12345;
}
static int h_getattributes(void) { return api.lyt_rpt_getattributes(g_handle, "f") == NULL ? capi_status() : -12345; }
static int h_findfieldname(void)
{
    const char* r = api.lyt_rpt_findfieldname(g_handle, 0, 0, 1);
    return (r && !*r) ? capi_status() : -12345;
}
static int h_getfieldnames(void)
{
    const char* r = api.lyt_rpt_getfieldnames(g_handle);
    return (r && !*r) ? capi_status() : -12345;
}
static int h_getbuf(void) { return api.lyt_doc_getbuf(g_handle) == NULL ? capi_status() : -12345; }

static const struct {
    const char* name;
    int (*call)(void);
    int code;
    const char* message;
} kInvalidHandleCases[] = {
    {"lyt_doc_destroy", h_destroy, 1, "invalid document handle"},
    {"lyt_rpt_printtext", h_printtext, 1, "invalid document handle"},
    {"lyt_rpt_printtextw", h_printtextw, 1, "invalid document handle"},
    {"lyt_doc_setencoding", h_setencoding, 449, "invalid document handle"},
    {"lyt_doc_finish", h_finish, 449, "Invalid Document handle"},
    {"lyt_doc_output2file", h_output2file, 449, "Invalid Document handle"},
    {"lyt_rpt_startelement", h_startelement, 449, "invalid document handle"},
    {"lyt_rpt_endelement", h_endelement, 449, "invalid document handle"},
    {"lyt_rpt_setattribute", h_setattribute, 449, "invalid document handle"},
    {"lyt_rpt_printxml", h_printxml, 449, "invalid document handle"},
    {"lyt_rpt_printxmlw", h_printxmlw, 449, "invalid document handle"},
    {"lyt_rpt_xmlprint", h_xmlprint, 449, "invalid document handle"},
    {"lyt_rpt_xmlprintw", h_xmlprintw, 449, "invalid document handle"},
    {"lyt_doc_appendxml", h_appendxml, 449, "invalid document handle"},
    {"lyt_doc_appendxmlw", h_appendxmlw, 449, "invalid document handle"},
    {"lyt_doc_xmlappend", h_xmlappend, 449, "invalid document handle"},
    {"lyt_doc_xmlappendw", h_xmlappendw, 449, "invalid document handle"},
    {"lyt_doc_output2buf", h_output2buf, 449, "invalid document handle"},
    {"lyt_rpt_getattribute", h_getattribute, 449, "invalid document handle"},
    {"lyt_rpt_getattributes", h_getattributes, 449, "invalid document handle"},
    {"lyt_rpt_findfieldname", h_findfieldname, 449, "invalid document handle"},
    {"lyt_rpt_getfieldnames", h_getfieldnames, 449, "invalid document handle"},
    {"lyt_doc_getbuf", h_getbuf, 449, "invalid document handle"},
};

/* Runs every case with the handle; the error list must then hold one entry
 * per case, all without a document. */
static void check_invalid_handle(lyt_dochandle handle)
{
    g_handle = handle;
    api.lyt_getproperty(0, "ERRORLIST");
    const size_t count = sizeof kInvalidHandleCases / sizeof kInvalidHandleCases[0];
    for (size_t i = 0; i < count; ++i) {
        const int status = kInvalidHandleCases[i].call();
        if (status != kInvalidHandleCases[i].code || strcmp(api.lyt_geterror(), kInvalidHandleCases[i].message) != 0) {
            fprintf(stderr, "handle 0x%X, %s: status %d, message \"%s\"\n", (unsigned)handle,
                    kInvalidHandleCases[i].name, status, api.lyt_geterror());
            FAIL(kInvalidHandleCases[i].name);
        }
    }
    const char* list = api.lyt_getproperty(0, "ERRORLIST");
    size_t lines = 0;
    for (const char* p = list; (p = strstr(p, " [OVLAYOUT] ")) != NULL; ++p)
        ++lines;
    CHECK_INT(lines, count);
}

void family_handles(void)
{
    check_invalid_handle(0);
    check_invalid_handle(0xFFFFFFFFu);
    /* Ids the library never gave out are as invalid as 0 and -1; for the
     * properties they are not taken to mean "global". */
    static const lyt_dochandle kNeverIssued[] = {1, 0x12345678u, 0xFFFFFFFEu};
    for (size_t i = 0; i < sizeof kNeverIssued / sizeof kNeverIssued[0]; ++i) {
        check_invalid_handle(kNeverIssued[i]);
        CHECK_ERROR(api.lyt_setproperty(kNeverIssued[i], "DOCNAME", "x"), 449, "invalid document handle");
        CHECK_STR(api.lyt_getproperty(kNeverIssued[i], "DOCNAME"), "");
        CHECK_ERROR(capi_status(), 449, "invalid document handle");
    }
    /* PGX appended to no document: nothing happens, the state is kept. */
    CHECK_INT(api.lyt_doc_appendpgx(0x12345678u, "V 1.0\nNP\n"), 449);

    /* The handle of a destroyed document is as invalid as one never issued,
     * is not given to a later document, and none of the calls reaches the
     * live document beside it (it would draw "text"). */
    lyt_dochandle live = api.lyt_doc_create("live", "PGX");
    if (!live) {
        printf("note: no report-markup documents in this build; stale handles not tried\n");
        return;
    }
    CHECK_INT(api.lyt_rpt_startelement(live, "BLOCK"), 0);
    CHECK_INT(api.lyt_rpt_printtext(live, "kept"), 0);
    lyt_dochandle gone = api.lyt_doc_create("gone", "PGX");
    CHECK(gone != 0 && gone != live);
    CHECK_INT(api.lyt_doc_destroy(gone), 0);
    check_invalid_handle(gone);
    CHECK_ERROR(api.lyt_setproperty(gone, "DOCNAME", "x"), 449, "invalid document handle");
    lyt_dochandle next = api.lyt_doc_create("gone", "PGX");
    CHECK(next != 0 && next != gone && next != live);
    api.lyt_doc_destroy(next); /* keeps the 449 of the calls before */
    CHECK_INT(api.lyt_doc_find("gone"), 0);
    CHECK(api.lyt_doc_find("live") == live);
    CHECK_INT(api.lyt_rpt_endelement(live, "BLOCK"), 0);
    const char* pgx = api.lyt_doc_getbuf(live);
    CHECK(pgx != NULL && strstr(pgx, " kept\n") != NULL);
    CHECK(pgx != NULL && strstr(pgx, " text\n") == NULL);
    CHECK_INT(api.lyt_doc_destroy(live), 0);
}

/* --- Documents --- */

/* A PGX page as the program's preview document writes it. */
static const char kPgxPage[] = "V 1.0\n"
                               "DS\n"
                               "NP\n"
                               "PF 595276 841890\n"
                               "F \"Helvetica\" 0 400 12 Cp1252 12.000000\n"
                               "T 56693 70000 Seating plan\n"
                               "DL 56693 80000 538583 80000 500\n"
                               "EP\n"
                               "DF\n";

static int kind_available(const char* format)
{
    lyt_dochandle probe = api.lyt_doc_create("probe", format);
    if (probe)
        api.lyt_doc_destroy(probe);
    return probe != 0;
}

/* The program's report road: PGX built by element calls, fetched with the
 * two buffer calls; then a PDF made of that PGX. */
static void report_documents(const char* folder)
{
    /* Formats in any case; a second document under the same id in other
     * letter case replaces the first. */
    lyt_dochandle first = api.lyt_doc_create("ovdoc", "pgx");
    CHECK(first != 0 && first != 0xFFFFFFFFu);
    lyt_dochandle doc = api.lyt_doc_create("OVDOC", "PGX");
    CHECK(doc != 0 && doc != first);
    CHECK(api.lyt_doc_find("ovDoc") == doc);
    CHECK_ERROR(api.lyt_doc_destroy(first), 1, "invalid document handle");
    CHECK_ERROR(api.lyt_doc_setencoding(first, "UTF-8"), 449, "invalid document handle");

    CHECK_INT(api.lyt_doc_setencoding(doc, "UTF-8"), 0);
    CHECK_INT(api.lyt_clearimages(), 0); /* a success before it: 0 */
    CHECK_INT(api.lyt_rpt_startelement(doc, "BLOCK"), 0);
    CHECK_INT(api.lyt_rpt_printtext(doc, "Seating plan\nHall A"), 0);
    CHECK_INT(api.lyt_rpt_endelement(doc, "block"), 0);
    CHECK_ERROR(api.lyt_rpt_startelement(doc, "NOSUCHELEMENT"), 443, "Unknown element: NOSUCHELEMENT");
    CHECK_STR(api.lyt_getproperty(doc, "NOSUCHPROPERTY"), "");
    CHECK_ERROR(capi_status(), 440, "unknown attribute: NOSUCHPROPERTY");
    /* The document's own list keeps its entries; the global one empties. */
    CHECK(strstr(api.lyt_getproperty(doc, "ERRORLIST"), "443 [OVDOC] Unknown element: NOSUCHELEMENT\n") != NULL);

    int size = 0;
    CHECK_INT(api.lyt_doc_output2buf(doc, NULL, &size), LYT_BUFFER_TOO_SMALL);
    CHECK_STR(api.lyt_geterror(), "BUFFER_TOO_SMALL");
    CHECK(size > 0);
    CHECK(strstr(api.lyt_getproperty(0, "ERRORLIST"), "-1001") == NULL);
    char* pgx = malloc((size_t)size + 1);
    memset(pgx, '#', (size_t)size + 1);
    int smaller = size - 1;
    CHECK_INT(api.lyt_doc_output2buf(doc, pgx, &smaller), LYT_BUFFER_TOO_SMALL);
    CHECK_INT(smaller, size);
    int untouched = 1; /* a too small buffer receives nothing */
    for (int i = 0; i <= size; ++i)
        untouched &= pgx[i] == '#';
    CHECK(untouched);
    int exact = size;
    CHECK_INT(api.lyt_doc_output2buf(doc, pgx, &exact), 0);
    CHECK_INT(exact, size);
    pgx[size] = '\0';
    CHECK(strncmp(pgx, "V ", 2) == 0);
    CHECK(strstr(pgx, "Seating plan") != NULL);
    CHECK(strstr(pgx, "Hall A") != NULL);
    const char* text = api.lyt_doc_getbuf(doc);
    CHECK(text != NULL && strncmp(text, pgx, (size_t)size) == 0);
    CHECK_INT(api.lyt_doc_destroy(doc), 0);
    CHECK_INT(api.lyt_doc_find("ovdoc"), 0);

    /* The PGX text replayed into a PDF written to a file. */
    lyt_dochandle pdf = api.lyt_doc_create("ovpdfdoc", "PDF");
    CHECK(pdf != 0);
    CHECK_INT(api.lyt_doc_appendpgx(pdf, pgx), 0);
    /* A relative name is relative to the current folder (the harness's
     * temporary folder), not to its "data" folder. */
    CHECK_INT(api.lyt_doc_output2file(pdf, "plan.pdf"), 0);
    CHECK(access("plan.pdf", F_OK) == 0);
    CHECK(access("data/plan.pdf", F_OK) != 0);
    CHECK_ERROR(api.lyt_doc_output2file(pdf, "/nonexistent-folder/plan.pdf"), 10,
                "Output to \"/nonexistent-folder/plan.pdf\" failed");
    CHECK_INT(api.lyt_doc_destroy(pdf), 10); /* keeps */
    CHECK_INT(api.lyt_clearimages(), 10);
    char command[4400];
    if (capi_have_tool("qpdf")) {
        snprintf(command, sizeof command, "qpdf --check '%s/plan.pdf' >/dev/null", folder);
        CHECK_INT(capi_run(command), 0);
    }
    if (capi_have_tool("pdftotext")) {
        snprintf(command, sizeof command, "pdftotext '%s/plan.pdf' - | grep -q 'Seating plan'", folder);
        CHECK_INT(capi_run(command), 0);
    }
    free(pgx);

    /* A syntax error in XML text: recorded with line and column; what came
     * before it stays in the document. */
    lyt_dochandle xml = api.lyt_doc_create("xmldoc", "PGX");
    CHECK_INT(api.lyt_rpt_printxml(xml, "<BLOCK>one\n<B>two</BLOCK>"), LYT_ERR_XML_SYNTAX);
    CHECK(strstr(api.lyt_geterror(), "XML Parser Error: ") == api.lyt_geterror());
    CHECK(strstr(api.lyt_geterror(), "(line 2, col ") != NULL);
    CHECK_INT(api.lyt_rpt_xmlprint(xml, "<BLOCK>"), LYT_ERR_XML_SYNTAX);
    CHECK_INT(api.lyt_doc_appendxml(xml, "<document"), LYT_ERR_XML_SYNTAX);
    CHECK_INT(api.lyt_doc_xmlappendw(xml, u"<a></b>"), LYT_ERR_XML_SYNTAX);
    CHECK_INT(api.lyt_doc_destroy(xml), LYT_ERR_XML_SYNTAX);

    /* Loading: a file below "data" that parses, one that does not. */
    static const char good[] = "<BLOCK>loaded</BLOCK>";
    static const char bad[] = "<BLOCK>\n  <B>unclosed\n</BLOCK>";
    CHECK_INT(capi_write_file("data/good.xml", good, sizeof good - 1), 0);
    CHECK_INT(capi_write_file("data/bad.xml", bad, sizeof bad - 1), 0);
    lyt_dochandle loaded = api.lyt_doc_load("loaded", "good.xml", "PGX");
    CHECK(loaded != 0 && api.lyt_doc_find("LOADED") == loaded);
    CHECK_INT(api.lyt_doc_load("broken", "bad.xml", "PGX"), 0);
    CHECK(strstr(api.lyt_geterror(), " in \"bad.xml\"") != NULL);
    CHECK_INT(capi_status(), LYT_ERR_XML_SYNTAX);
    CHECK_INT(api.lyt_doc_find("broken"), 0);
    CHECK_INT(api.lyt_doc_load("missing", "missing.xml", "PGX"), 0);
    CHECK_INT(api.lyt_doc_load("outside", "../good.xml", "PGX"), 0);
    CHECK_INT(api.lyt_doc_load("format", "good.xml", "TIFF"), 0);
    CHECK_ERROR(capi_status(), LYT_ERR_UNKNOWN_FORMAT, "unknown output format: TIFF");
    CHECK_INT(api.lyt_doc_destroy(loaded), LYT_ERR_UNKNOWN_FORMAT);
}

static struct {
    int calls;
    char name[64];
    int weight;
    int italic;
    int status;
} g_fontResolver;

/* Asked during layout for a font the registry lacks; answers, as the
 * program does, with a font configuration sent back into the library. */
static int font_resolver(const char* fontname, int weight, unsigned char italic)
{
    ++g_fontResolver.calls;
    snprintf(g_fontResolver.name, sizeof g_fontResolver.name, "%s", fontname);
    g_fontResolver.weight = weight;
    g_fontResolver.italic = italic;
    g_fontResolver.status = api.lyt_setfontconfig("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts>\n</fonts>");
    return 0;
}

static void font_resolver_during_layout(void)
{
    CHECK_INT(api.lyt_setresolver_font(font_resolver), 0);
    for (int round = 1; round <= 2; ++round) {
        lyt_dochandle doc = api.lyt_doc_create("fonts", "PGX");
        CHECK_INT(api.lyt_rpt_startelement(doc, "BLOCK"), 0);
        CHECK_INT(api.lyt_rpt_setattribute(doc, "FONT", "No Such Family"), 0);
        CHECK_INT(api.lyt_rpt_startelement(doc, "I"), 0);
        CHECK_INT(api.lyt_rpt_printtext(doc, "fallback text"), 0);
        CHECK_INT(api.lyt_rpt_endelement(doc, "BLOCK"), 0);
        CHECK(g_fontResolver.calls >= round);
        CHECK_STR(g_fontResolver.name, "No Such Family");
        CHECK_INT(g_fontResolver.weight, 400);
        CHECK_INT(g_fontResolver.italic, 1);
        CHECK_INT(g_fontResolver.status, 0);
        const char* pgx = api.lyt_doc_getbuf(doc);
        CHECK(pgx != NULL && strstr(pgx, "fallback text") != NULL);
        /* The resolvers stay across a reset; the registry starts anew. */
        CHECK_INT(api.lyt_reset(), 0);
    }
    CHECK_INT(api.lyt_setresolver_font(NULL), 0);
}

/* What only a report-markup document does with printed text. */
static void report_text(void)
{
    /* The bytes of an image declared inside DATA arrive whole: cut at the
     * line feed only the first line would be stored. */
    lyt_dochandle doc = api.lyt_doc_create("images", "PGX");
    static const char* const kOpen[] = {"DOCUMENT", "DATA", "IMAGE"};
    for (int i = 0; i < 3; ++i)
        CHECK_INT(api.lyt_rpt_startelement(doc, kOpen[i]), 0);
    CHECK_INT(api.lyt_rpt_setattribute(doc, "NAME", "logo"), 0);
    CHECK_INT(api.lyt_rpt_setattribute(doc, "PARTITION", "p"), 0);
    CHECK_INT(api.lyt_rpt_printtext(doc, "R0lGOD\nlhAQAB\n"), 0);
    for (int i = 2; i >= 0; --i)
        CHECK_INT(api.lyt_rpt_endelement(doc, kOpen[i]), 0);
    int type = 0, size = 0;
    const unsigned char* bytes = api.lyt_image_getstream("p", "", "logo", "LYT", "", &type, &size);
    CHECK(bytes != NULL && size == 14 && memcmp(bytes, "R0lGOD\nlhAQAB\n", 14) == 0);
    CHECK_INT(api.lyt_doc_destroy(doc), 0);

    /* PRINTXML="TRUE" in report mode: the next printed text is markup, once. */
    doc = api.lyt_doc_create("markup", "PGX");
    CHECK_INT(api.lyt_setproperty(doc, "REPORT", "TRUE"), 0);
    CHECK_INT(api.lyt_rpt_startelement(doc, "BLOCK"), 0);
    CHECK_INT(api.lyt_rpt_setattribute(doc, "PRINTXML", "TRUE"), 0);
    CHECK_INT(api.lyt_rpt_printtext(doc, "<B>bold words</B>"), 0);
    CHECK_INT(api.lyt_rpt_printtext(doc, " <I>kept</I>"), 0);
    CHECK_INT(api.lyt_rpt_endelement(doc, "BLOCK"), 0);
    const char* pgx = api.lyt_doc_getbuf(doc);
    CHECK(pgx != NULL && strstr(pgx, "<B>") == NULL && strstr(pgx, "bold words") != NULL);
    CHECK(pgx != NULL && strstr(pgx, "<I>kept</I>") != NULL);
    CHECK_INT(api.lyt_doc_destroy(doc), 0);

    /* A field: where it was drawn, found again by its position. */
    doc = api.lyt_doc_create("fields", "PGX");
    CHECK_INT(api.lyt_rpt_startelement(doc, "FIELD"), 0);
    /* The field's data takes NAME; the field object itself does not know it
     * (440, as element calls always answered). */
    api.lyt_rpt_setattribute(doc, "NAME", "total");
    CHECK_INT(api.lyt_rpt_printtext(doc, "42"), 0);
    CHECK_INT(api.lyt_rpt_endelement(doc, "FIELD"), 0);
    CHECK_INT(api.lyt_doc_finish(doc), 0);
    CHECK_STR(api.lyt_rpt_getfieldnames(doc), "total");
    CHECK_STR(api.lyt_rpt_getattribute(doc, "total", "CONTENT"), "42");
    CHECK_STR(api.lyt_rpt_getattribute(doc, "total", "FIELD_PAGENUM"), "1");
    const int left = atoi(api.lyt_rpt_getattribute(doc, "total", "FIELD_LEFT"));
    const int top = atoi(api.lyt_rpt_getattribute(doc, "total", "FIELD_TOP"));
    CHECK_STR(api.lyt_rpt_findfieldname(doc, left, top, 1), "total");
    CHECK_STR(api.lyt_rpt_findfieldname(doc, left, top, 2), "");
    CHECK_INT(capi_status(), LYT_ERR_FIELD_NOT_FOUND);
    const char* names = api.lyt_rpt_getattributes(doc, "total");
    CHECK(names != NULL && strstr(names, "NAME") != NULL && strstr(names, "CONTENT") != NULL);
    CHECK_INT(api.lyt_doc_destroy(doc), 0);
}

static void layout_xml_documents(void)
{
    lyt_dochandle xml = api.lyt_doc_create("layout", "");
    CHECK(xml != 0);
    lyt_dochandle upper = api.lyt_doc_create("layout2", "XML");
    CHECK(upper != 0);
    /* PGX is for report documents only: nothing happens, the state stays. */
    CHECK_INT(api.lyt_doc_setencoding(xml, "UTF-8"), 0);
    CHECK_INT(api.lyt_doc_appendpgx(xml, kPgxPage), 0);
    CHECK_ERROR(api.lyt_doc_finish(0), 449, "Invalid Document handle");
    CHECK_INT(api.lyt_doc_appendpgx(xml, kPgxPage), 449);
    /* Queries on a document without fields. */
    CHECK(api.lyt_rpt_getattributes(xml, "nofield") == NULL);
    CHECK_ERROR(capi_status(), 447, "Field not found: nofield");
    CHECK_STR(api.lyt_rpt_findfieldname(xml, 100, 200, 1), "");
    CHECK_ERROR(capi_status(), 447, "Field not found for x=100, y=200, page=1");
    CHECK_STR(api.lyt_rpt_getfieldnames(xml), "");
    CHECK_INT(capi_status(), 0);
    /* A field read as element calls is bound by its name; the output is
     * the result XML. */
    CHECK_INT(api.lyt_doc_xmlappend(xml, "<BODY><FIELD NAME=\"total\" FORMAT=\"0.00\">12</FIELD></BODY>"), 0);
    CHECK_STR(api.lyt_rpt_getfieldnames(xml), "total");
    CHECK_STR(api.lyt_rpt_getattribute(xml, "total", "FORMAT"), "0.00");
    CHECK_STR(api.lyt_rpt_getattribute(xml, "total", "COLOUR"), "");
    CHECK_ERROR(capi_status(), 440, "unknown attribute: COLOUR");
    const char* result = api.lyt_doc_getbuf(xml);
    CHECK(result != NULL && strncmp(result, "<?xml", 5) == 0 && strstr(result, ">12</FIELD>") != NULL);
    if (result && capi_have_tool("xmllint")) {
        CHECK_INT(capi_write_file("result.xml", result, strlen(result)), 0);
        CHECK_INT(capi_run("xmllint --noout result.xml"), 0);
    }
    CHECK_INT(api.lyt_reset(), 0);
    CHECK_INT(api.lyt_doc_find("layout"), 0);
    CHECK_INT(api.lyt_doc_setencoding(upper, "UTF-8"), 449);
}

void family_documents(void)
{
    const char* folder = capi_enter_temp_folder();
    CHECK(folder != NULL);
    if (!folder)
        return;
    const int report = kind_available("PGX");
    const int layoutXml = kind_available("XML");
    api.lyt_getproperty(0, "ERRORLIST");
    if (!report && !layoutXml) {
        capi_skip("this build makes no documents yet (lyt_doc_create answers \"output format not available\")");
        return;
    }
    if (report) {
        report_documents(folder);
        report_text();
        font_resolver_during_layout();
    } else
        printf("note: no report-markup documents in this build\n");
    if (layoutXml)
        layout_xml_documents();
    else
        printf("note: no layout-XML documents in this build\n");
}
