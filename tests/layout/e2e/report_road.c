/* The program's calls into the layout library for a guest-list report, in
 * its order: what its report interpreter sends for one template, and what
 * its main window answers when the library calls back. */
#define _GNU_SOURCE
#include "report_road.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct road_api road;
struct road_resolver_log road_resolvers;
char road_refusals[4096];

static void* g_library = NULL;

int road_load(const char* library_path)
{
    memset(&road, 0, sizeof road);
    g_library = dlopen(library_path, RTLD_NOW | RTLD_LOCAL);
    if (!g_library) {
        fprintf(stderr, "cannot load %s: %s\n", library_path, dlerror());
        return 1;
    }
    int missing = 0;
#define ROAD_LOOKUP(name)                                                                                              \
    *(void**)(&road.name) = dlsym(g_library, #name);                                                                   \
    if (!road.name) {                                                                                                  \
        fprintf(stderr, "Function %s could not be resolved!\n", #name);                                                \
        ++missing;                                                                                                     \
    }
    ROAD_EXPORTS(ROAD_LOOKUP)
#undef ROAD_LOOKUP
    return missing;
}

void road_unload(void)
{
    if (g_library)
        dlclose(g_library);
    g_library = NULL;
    memset(&road, 0, sizeof road);
}

void road_clear_log(void)
{
    memset(&road_resolvers, 0, sizeof road_resolvers);
    road_refusals[0] = '\0';
}

static void append(char* log, size_t size, const char* text)
{
    const size_t used = strlen(log);
    if (used + 1 < size)
        snprintf(log + used, size - used, "%s", text);
}

/* A status the program would not look at, kept for the test. */
static int note(int status, const char* export_name, const char* argument)
{
    if (status != 0) {
        char line[400];
        snprintf(line, sizeof line, "%s %.300s: %d\n", export_name, argument, status);
        append(road_refusals, sizeof road_refusals, line);
    }
    return status;
}

/* --- Guests ------------------------------------------------------------- */

/* 40 first and 40 last names; guest i = 40a + b is first name b with last
 * name (a + b) mod 40, so 1,000 guests (a < 25) are 1,000 distinct names. */
static const char* const kFirstNames[40] = {
    "Jürgen",   "Bärbel", "Günther", "Käthe",  "Jörg",      "Dörte",    "Björn",   "Sören",   "Renée",     "Zoë",
    "François", "Chloé",  "Müjgan",  "Ludwig", "Anneliese", "Þórunn",   "Åsa",     "Miloš",   "Ágnes",     "Hélène",
    "Özlem",    "Søren",  "Rüdiger", "Gisèle", "Jérôme",    "Ingrid",   "Kärt",    "Ulrike",  "Noël",      "Tomáš",
    "Eleni",    "Ìñigo",  "Grete",   "Heiko",  "Maëlle",    "Wolfgang", "Désirée", "Raphaël", "Siegfried", "Lotte"};
static const char* const kLastNames[40] = {
    "Weiß",    "Müller",       "Schäfer", "Köhler",  "Groß",   "Böhm",    "Krüger", "Fuß",       "Jäger",  "Strauß",
    "Gärtner", "Römer",        "Löwe",    "Süßmann", "Nößler", "Bäcker",  "Höfer",  "Kühn",      "Grün",   "Schröder",
    "Mößner",  "Hübner",       "Dürr",    "Wöhler",  "Blümel", "Straßer", "Vogt",   "Lindqvist", "Øster",  "Åberg",
    "Ñúñez",   "Brandstätter", "Lefèvre", "Peña",    "Çelik",  "Häußler", "Brück",  "Thüring",   "Öztürk", "Zöllner"};
static const char* const kMenus[] = {"Standard", "Vegetarian", "Vegan", "Fish", "Children"};

void road_make_guests(struct road_guest* guests, int count)
{
    for (int i = 0; i < count; ++i) {
        const int a = i / 40, b = i % 40;
        snprintf(guests[i].number, sizeof guests[i].number, "%d", i + 1);
        snprintf(guests[i].name, sizeof guests[i].name, "%s %s", kFirstNames[b], kLastNames[(a + b) % 40]);
        snprintf(guests[i].table, sizeof guests[i].table, "Table %d", i / 10 + 1);
        guests[i].menu = kMenus[(i * 7) % 5];
    }
}

/* --- Resolvers, as the main window answers them ------------------------- */

static const char* g_pictureFolder = "";
const char* road_font_files[2] = {NULL, NULL};

/* A font the registry lacks: the program registers one configuration per
 * requested font. Only the built-in fonts are here, so every family is
 * answered with an alias onto Helvetica of the weight and style asked for. */
static int resolve_font(const char* fontname, int weight, unsigned char italic)
{
    ++road_resolvers.font_calls;
    char line[96];
    snprintf(line, sizeof line, "%s/%d/%d;", fontname, weight, italic ? 1 : 0);
    append(road_resolvers.font_names, sizeof road_resolvers.font_names, line);
    const char* weight_text = weight >= 600 ? "bold" : "normal";
    const char* italic_text = italic ? "true" : "false";
    char config[1024];
    if (road_font_files[0]) {
        /* TrueType fonts instead: every family in the regular or bold file,
         * embedded as subsets. */
        snprintf(config, sizeof config,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts>\n"
                 "<font name=\"%s\" weight=\"%s\" italic=\"%s\" filename=\"%s\" encoding=\"Identity-H\""
                 " embedded=\"true\" subset=\"true\"/>\n</fonts>",
                 fontname, weight_text, italic_text, road_font_files[weight >= 600 ? 1 : 0]);
        if (road.lyt_setfontconfig(config) != 0)
            ++road_resolvers.font_answers_failed;
        return 0;
    }
    snprintf(config, sizeof config,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts>\n"
             "<fontset name=\"Helvetica\" weight=\"%s\" italic=\"%s\">"
             "<alias name=\"%s\" weight=\"%s\" italic=\"%s\"/></fontset>\n</fonts>",
             weight_text, italic_text, fontname, weight_text, italic_text);
    if (road.lyt_setfontconfig(config) != 0)
        ++road_resolvers.font_answers_failed;
    return 0;
}

/* Image files of the program's folders: none here. */
static const char* resolve_image(const char* partition, const char* language, const char* imagename,
                                 const char* outputformat)
{
    (void)partition, (void)language, (void)imagename, (void)outputformat;
    ++road_resolvers.image_calls;
    return "";
}

/* "EXT:" images: the name after "EXT:" is a picture file (here looked for in
 * the report's picture folder) whose bytes the program hands over as a JPEG
 * (kind 3) under the key it was asked for. */
static int resolve_image_data(const char* objectid, const char* filename)
{
    ++road_resolvers.image_data_calls;
    append(road_resolvers.image_data_ids, sizeof road_resolvers.image_data_ids, objectid);
    append(road_resolvers.image_data_ids, sizeof road_resolvers.image_data_ids, ";");
    /* The key is the driver's id ("LYT", "PDF", "PS"), "_EXT_" and the name. */
    const size_t id = strcspn(objectid, "_");
    if (strncmp(objectid + id, "_EXT_", 5) != 0 || strlen(filename) <= 4)
        return 0;
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", g_pictureFolder, filename + 4);
    FILE* f = fopen(path, "rb");
    if (!f)
        return 0;
    unsigned char bytes[65536];
    const size_t size = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    if (size > 0) {
        road.lyt_setimagedata(objectid, bytes, (int)size, LYT_IMAGE_JPEG);
        ++road_resolvers.image_data_delivered;
    }
    return 0;
}

int road_initialize(void)
{
    int status = 0;
    status |= road.lyt_setfontconfig("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts>\n</fonts>");
    status |= road.lyt_setresolver_imagedata(resolve_image_data);
    status |= road.lyt_setresolver_font(resolve_font);
    status |= road.lyt_setresolver_image(resolve_image);
    return status;
}

/* --- The report interpreter's calls ------------------------------------- */

static lyt_dochandle g_doc;

static void start(const char* name) { note(road.lyt_rpt_startelement(g_doc, name), "lyt_rpt_startelement", name); }
static void end(const char* name) { note(road.lyt_rpt_endelement(g_doc, name), "lyt_rpt_endelement", name); }
static void attr(const char* name, const char* value)
{
    note(road.lyt_rpt_setattribute(g_doc, name, value), "lyt_rpt_setattribute", name);
}
/* The binding passes no empty text. */
static void print(const char* text)
{
    if (*text)
        note(road.lyt_rpt_printtext(g_doc, text), "lyt_rpt_printtext", text);
}
static void print_xml(const char* markup)
{
    if (*markup)
        note(road.lyt_rpt_printxml(g_doc, markup), "lyt_rpt_printxml", "");
}

static void page_function(const char* type)
{
    start("pagefunc");
    attr("type", type);
    end("pagefunc");
}

/* OV_EXPAND: text, with "{page}" and "{pagecount}" as page functions. */
static void expand(const char* value)
{
    char piece[256];
    const char* at = value;
    for (;;) {
        const char* open = strchr(at, '{');
        const char* close = open ? strchr(open, '}') : NULL;
        if (!close) {
            print(at);
            return;
        }
        snprintf(piece, sizeof piece, "%.*s", (int)(open - at), at);
        print(piece);
        const size_t token = (size_t)(close - open + 1);
        if (token == 6 && strncmp(open, "{page}", 6) == 0) {
            page_function("#");
        } else if (token == 11 && strncmp(open, "{pagecount}", 11) == 0) {
            page_function("#t");
        } else {
            snprintf(piece, sizeof piece, "%.*s", (int)token, open);
            print(piece);
        }
        at = close + 1;
    }
}

/* A COLUMNFIELD of the template: header text and width; the COLUMN element
 * gets the command's attributes in name order without field-name, the width
 * stored as "width" as well, names as written. */
struct road_column {
    const char* header;
    const char* width;
};
static const struct road_column kColumns[] = {{"No.", "15mm"}, {"Guest", "75mm"}, {"Table", "30mm"}, {"Menu", "45mm"}};
enum { kColumnCount = sizeof kColumns / sizeof kColumns[0] };

static const char* column_value(const struct road_guest* guest, int column)
{
    switch (column) {
    case 0: return guest->number;
    case 1: return guest->name;
    case 2: return guest->table;
    default: return guest->menu;
    }
}

/* GUESTLIST font="Arial" font-size="13pt" with its four COLUMNFIELDs: the
 * table the interpreter renders for it. */
static void guest_table(const struct road_report* report)
{
    start("TABLE");
    start("ROWFORMAT");
    attr("font", "Arial");
    attr("font_size", "13pt");
    for (int c = 0; c < kColumnCount; ++c) {
        /* The column's header and width for the program's own list are
         * kept by the interpreter; the library gets the width it lays out. */
        start("COLUMN");
        attr("width", kColumns[c].width);
        end("COLUMN");
    }
    end("ROWFORMAT");
    start("TABLE_HEADER");
    attr("BACKGROUND_FILL", "GRAY020");
    for (int c = 0; c < kColumnCount; ++c) {
        start("CELL");
        print(kColumns[c].header);
        end("CELL");
    }
    /* Neither the header nor the rows are ended one by one. */
    for (int i = 0; i < report->guest_count; ++i) {
        start("TABLE_ROW");
        for (int c = 0; c < kColumnCount; ++c) {
            start("CELL");
            print(column_value(&report->guests[i], c));
            end("CELL");
        }
    }
    end("TABLE_ROW");
    end("TABLE");
}

/* The template, run against the event:
 *
 * <OV_REPORT>
 *   <HEADER><BLOCK align="RIGHT" font-size="9pt">
 *     <OV_EXPAND value="Summer ball guest list, page {page} of {pagecount}"/></BLOCK></HEADER>
 *   <FOOTER><BLOCK align="CENTER" font-size="9pt"><I>Seating by Orvanel</I> -
 *     <OV_EXPAND value="page {page} of {pagecount}"/></BLOCK></FOOTER>
 *   <BLOCK font-size="18pt"><B>Guest list</B></BLOCK>
 *   <BLOCK><IMAGE height="12mm" image-name="EXT:logo.jpg" width="24mm"/></BLOCK>
 *   <OV_XML><BLOCK>Guests in <B>bold</B> sit at the head table; <I>vegetarian</I> meals
 *     are served first.</BLOCK></OV_XML>
 *   <GUESTLIST font="Arial" font-size="13pt"> four COLUMNFIELDs </GUESTLIST>
 *   <BLOCK><I>End of the guest list.</I></BLOCK>
 * </OV_REPORT>
 */
static void run_template(const struct road_report* report)
{
    /* OV_REPORT is the interpreter's root: its children reach the library,
     * not the element itself. */
    start("HEADER");
    start("BLOCK");
    attr("align", "RIGHT");
    attr("font_size", "9pt");
    expand("Summer ball guest list, page {page} of {pagecount}");
    end("BLOCK");
    end("HEADER");

    start("FOOTER");
    start("BLOCK");
    attr("align", "CENTER");
    attr("font_size", "9pt");
    start("I");
    print("Seating by Orvanel");
    end("I");
    print(" - ");
    expand("page {page} of {pagecount}");
    end("BLOCK");
    end("FOOTER");

    start("BLOCK");
    attr("font_size", "18pt");
    start("B");
    print("Guest list");
    end("B");
    end("BLOCK");

    start("BLOCK");
    start("IMAGE");
    attr("height", "12mm");
    attr("image_name", "EXT:logo.jpg");
    attr("width", "24mm");
    end("IMAGE");
    end("BLOCK");

    /* OV_XML content as the template reader collects it: each start tag
     * written with a blank before ">" and a line break after it. */
    print_xml("<BLOCK >\nGuests in <B >\nbold</B> sit at the head table; <I >\nvegetarian</I> meals are served "
              "first.</BLOCK>");

    guest_table(report);

    start("BLOCK");
    start("I");
    print("End of the guest list.");
    end("I");
    end("BLOCK");
}

char* road_report_pgx(const struct road_report* report, int* size)
{
    g_pictureFolder = report->picture_folder ? report->picture_folder : "";
    *size = 0;
    g_doc = road.lyt_doc_create("ovdoc", "PGX");
    if (g_doc == 0) {
        note(1, "lyt_doc_create", "ovdoc");
        return NULL;
    }
    note(road.lyt_doc_setencoding(g_doc, "UTF-8"), "lyt_doc_setencoding", "UTF-8");
    run_template(report);
    int length = 0;
    if (road.lyt_doc_output2buf(g_doc, NULL, &length) != LYT_BUFFER_TOO_SMALL || length <= 0) {
        note(1, "lyt_doc_output2buf", "size");
        road.lyt_doc_destroy(g_doc);
        return NULL;
    }
    char* pgx = malloc((size_t)length + 1);
    int given = length;
    if (!pgx || note(road.lyt_doc_output2buf(g_doc, pgx, &given), "lyt_doc_output2buf", "data") != 0) {
        free(pgx);
        road.lyt_doc_destroy(g_doc);
        return NULL;
    }
    note(road.lyt_doc_destroy(g_doc), "lyt_doc_destroy", "ovdoc");
    pgx[length] = '\0';
    *size = length;
    return pgx;
}

int road_pgx_to_pdf(const char* pgx, const char* pdf_path)
{
    const lyt_dochandle pdf = road.lyt_doc_create("ovpdfdoc", "PDF");
    if (pdf == 0)
        return note(1, "lyt_doc_create", "ovpdfdoc");
    note(road.lyt_doc_appendpgx(pdf, pgx), "lyt_doc_appendpgx", "");
    const int status = note(road.lyt_doc_output2file(pdf, pdf_path), "lyt_doc_output2file", pdf_path);
    note(road.lyt_doc_destroy(pdf), "lyt_doc_destroy", "ovpdfdoc");
    note(road.lyt_clearimages(), "lyt_clearimages", "");
    return status;
}

int road_pgx_to_ps(const char* pgx, const char* ps_path, const char* ppd_folder, const char* ppd_name, const char* tray)
{
    if (ppd_folder)
        note(road.lyt_setproperty(0, "PPDPATH", ppd_folder), "lyt_setproperty", "PPDPATH");
    const lyt_dochandle ps = road.lyt_doc_create("ovpsdoc", "PS");
    if (ps == 0)
        return note(1, "lyt_doc_create", "ovpsdoc");
    if (ppd_name) {
        /* The report's pages name the bin PAPERBIN1, which the printer's
         * setup maps to one of the PPD's tray options. */
        note(road.lyt_setproperty(ps, "PPDFILE", ppd_name), "lyt_setproperty", "PPDFILE");
        note(road.lyt_setproperty(ps, "PAPERBIN1", tray), "lyt_setproperty", "PAPERBIN1");
    }
    note(road.lyt_doc_appendpgx(ps, pgx), "lyt_doc_appendpgx", "");
    const int status = note(road.lyt_doc_output2file(ps, ps_path), "lyt_doc_output2file", ps_path);
    note(road.lyt_doc_destroy(ps), "lyt_doc_destroy", "ovpsdoc");
    note(road.lyt_clearimages(), "lyt_clearimages", "");
    return status;
}
