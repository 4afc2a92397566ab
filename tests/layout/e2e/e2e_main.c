/* End to end through the C interface: the built libovlayout.so.1 loaded with
 * dlopen and driven exactly as the program drives it for a guest list of
 * 1,000 rows (see report_road.c), then the PGX and the PDF checked with
 * tools nobody here wrote. Exit status 0 passed, 1 failed, 77 skipped. */
#define _GNU_SOURCE
#include <regex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "report_road.h"

#ifndef OV_BIN_DIR
#error "OV_BIN_DIR must name the folder of the built library"
#endif
#ifndef E2E_DATA_DIR
#error "E2E_DATA_DIR must name the folder of the test's pictures"
#endif

enum { kGuests = 1000 };

static int g_failures = 0;

static void check(int ok, const char* what, int line)
{
    if (ok)
        return;
    ++g_failures;
    fprintf(stderr, "e2e_main.c:%d: check failed: %s\n", line, what);
}
#define CHECK(cond) check((cond) != 0, #cond, __LINE__)
#define CHECK_INT(actual, expected)                                                                                    \
    do {                                                                                                               \
        const long long a_ = (long long)(actual), e_ = (long long)(expected);                                          \
        if (a_ != e_)                                                                                                  \
            fprintf(stderr, "  %s is %lld, expected %lld\n", #actual, a_, e_);                                         \
        check(a_ == e_, #actual " == " #expected, __LINE__);                                                           \
    } while (0)
#define CHECK_STR(actual, expected)                                                                                    \
    do {                                                                                                               \
        const char* a_ = (actual);                                                                                     \
        const char* e_ = (expected);                                                                                   \
        const int ok_ = a_ && strcmp(a_, e_) == 0;                                                                     \
        if (!ok_)                                                                                                      \
            fprintf(stderr, "  %s is \"%s\", expected \"%s\"\n", #actual, a_ ? a_ : "(null)", e_);                     \
        check(ok_, #actual " == " #expected, __LINE__);                                                                \
    } while (0)

/* --- Small helpers ------------------------------------------------------- */

static char* read_file(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    char* text = malloc((size_t)(size > 0 ? size : 0) + 1);
    const size_t got = text ? fread(text, 1, (size_t)(size > 0 ? size : 0), f) : 0;
    fclose(f);
    if (text)
        text[got] = '\0';
    return text;
}

static int write_file(const char* path, const char* text, size_t size)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return 1;
    const int ok = fwrite(text, 1, size, f) == size;
    return (fclose(f) == 0 && ok) ? 0 : 1;
}

static int have_tool(const char* name)
{
    char command[128];
    snprintf(command, sizeof command, "command -v %s >/dev/null 2>&1", name);
    return system(command) == 0;
}

/* Runs a command line of fixed words and the test's own file names; its
 * standard output goes to the file, the exit status is returned. */
static int run_to_file(const char* command, const char* output_path)
{
    char line[4600];
    snprintf(line, sizeof line, "%s > '%s' 2>&1", command, output_path);
    return system(line);
}

/* How many lines of the text match the extended regular expression. */
static int count_lines(const char* text, const char* pattern)
{
    regex_t re;
    if (regcomp(&re, pattern, REG_EXTENDED | REG_NEWLINE | REG_NOSUB) != 0)
        return -1;
    int count = 0;
    const char* line = text;
    char buffer[4096];
    while (*line) {
        const char* stop = strchr(line, '\n');
        const size_t length = stop ? (size_t)(stop - line) : strlen(line);
        snprintf(buffer, sizeof buffer, "%.*s", (int)length, line);
        if (regexec(&re, buffer, 0, NULL, 0) == 0)
            ++count;
        line += length + (stop ? 1 : 0);
    }
    regfree(&re);
    return count;
}

/* Runs of white space become one blank (text tools break lines as they like). */
static void squeeze_blanks(char* text)
{
    char* out = text;
    int blank = 0;
    for (const char* in = text; *in; ++in) {
        if (*in == ' ' || *in == '\n' || *in == '\r' || *in == '\t') {
            blank = 1;
            continue;
        }
        if (blank && out != text)
            *out++ = ' ';
        blank = 0;
        *out++ = *in;
    }
    *out = '\0';
}

/* --- The checks ------------------------------------------------------------ */

/* The library refuses none of the program's calls: the template's root and
 * the program's own column attributes stay with the interpreter. */
static const char kExpectedRefusals[] = "";

static int check_pgx(const char* pgx, int size)
{
    CHECK(size > 0 && (int)strlen(pgx) == size);
    CHECK(strncmp(pgx, "V ", 2) == 0);
    const int pages = count_lines(pgx, "^NP$");
    printf("PGX: %d bytes, %d pages\n", size, pages);
    CHECK(pages >= 28 && pages <= 32);
    CHECK_INT(count_lines(pgx, "^DF$"), 1);
    /* The table's header row is drawn on every page, every guest once. */
    CHECK_INT(count_lines(pgx, "^T -?[0-9]+ -?[0-9]+ Menu$"), pages);
    CHECK_INT(count_lines(pgx, "^T -?[0-9]+ -?[0-9]+ Jürgen Weiß$"), 1);
    CHECK_INT(count_lines(pgx, "^T -?[0-9]+ -?[0-9]+ 1000$"), 1);
    CHECK_INT(count_lines(pgx, "^T -?[0-9]+ -?[0-9]+ Table [0-9]+$"), kGuests);
    /* Bold and italic runs: Arial as its alias, bold and italic. */
    CHECK(count_lines(pgx, "^F \"Arial\" 0 700 ") > 0);
    CHECK(count_lines(pgx, "^F \"Arial\" 1 400 ") > 0);
    /* The picture the program delivered through lyt_setimagedata. */
    CHECK_INT(count_lines(pgx, "^DB -?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ [0-9]+ -?[0-9]+ \"system\" \"\" \"EXT:logo.jpg\"$"),
              1);
    return pages;
}

static void check_pdf(const char* pdf_path, int pgx_pages, const struct road_guest* guests)
{
    if (!have_tool("qpdf") || !have_tool("pdfinfo") || !have_tool("pdftotext") || !have_tool("pdffonts")) {
        printf("SKIPPED: qpdf or poppler-utils missing, the PDF is not checked\n");
        exit(g_failures ? 1 : 77);
    }
    char command[4400];
    snprintf(command, sizeof command, "qpdf --check '%s'", pdf_path);
    CHECK_INT(run_to_file(command, "qpdf.txt"), 0);

    /* Page count and size, every page A4. */
    snprintf(command, sizeof command, "pdfinfo -f 1 -l 1000 '%s'", pdf_path);
    CHECK_INT(run_to_file(command, "pdfinfo.txt"), 0);
    char* info = read_file("pdfinfo.txt");
    CHECK(info != NULL);
    if (!info)
        return;
    char pages_line[64];
    snprintf(pages_line, sizeof pages_line, "^Pages: +%d$", pgx_pages);
    CHECK_INT(count_lines(info, pages_line), 1);
    CHECK_INT(count_lines(info, "^Page +[0-9]+ size: +595\\.2[0-9]* x 841\\.8[0-9]* pts \\(A4\\)$"), pgx_pages);
    free(info);

    /* The built-in faces of the bold and italic runs. */
    snprintf(command, sizeof command, "pdffonts '%s'", pdf_path);
    CHECK_INT(run_to_file(command, "pdffonts.txt"), 0);
    char* fonts = read_file("pdffonts.txt");
    CHECK(fonts != NULL);
    if (fonts) {
        CHECK_INT(count_lines(fonts, "^Helvetica-Bold "), 1);
        CHECK_INT(count_lines(fonts, "^Helvetica-Oblique "), 1);
        free(fonts);
    }

    snprintf(command, sizeof command, "pdftotext -enc UTF-8 '%s' -", pdf_path);
    CHECK_INT(run_to_file(command, "guestlist.txt"), 0);
    char* text = read_file("guestlist.txt");
    CHECK(text != NULL);
    if (!text)
        return;

    /* Page by page (form feeds): "page X of Y" in the header and the footer,
     * the table's header row. The pages are then joined by blanks. */
    char* joined = malloc(strlen(text) + 2);
    CHECK(joined != NULL);
    if (!joined)
        return;
    joined[0] = '\0';
    int page = 0;
    for (char* at = text; at && *at; ++page) {
        char* feed = strchr(at, '\f');
        if (feed)
            *feed = '\0';
        squeeze_blanks(at);
        char expected[160];
        snprintf(expected, sizeof expected, "Summer ball guest list, page %d of %d", page + 1, pgx_pages);
        if (!strstr(at, expected)) {
            fprintf(stderr, "  page %d lacks \"%s\"\n", page + 1, expected);
            check(0, "page header with page X of Y", __LINE__);
        }
        snprintf(expected, sizeof expected, "Seating by Orvanel - page %d of %d", page + 1, pgx_pages);
        if (!strstr(at, expected)) {
            fprintf(stderr, "  page %d lacks \"%s\"\n", page + 1, expected);
            check(0, "page footer with page X of Y", __LINE__);
        }
        if (!strstr(at, "No.") || !strstr(at, "Menu")) {
            fprintf(stderr, "  page %d lacks the table header\n", page + 1);
            check(0, "table header on every page", __LINE__);
        }
        strcat(joined, at);
        strcat(joined, " ");
        at = feed ? feed + 1 : NULL;
    }
    CHECK_INT(page, pgx_pages);
    free(text);
    text = joined;

    /* Every guest, in order. */
    const char* at = text;
    for (int i = 0; i < kGuests; ++i) {
        const char* found = strstr(at, guests[i].name);
        if (!found) {
            fprintf(stderr, "  guest %d \"%s\" missing or out of order\n", i + 1, guests[i].name);
            check(0, "every guest name in order", __LINE__);
            break;
        }
        at = found + strlen(guests[i].name);
    }
    CHECK(strstr(text, "Guest list") != NULL);
    CHECK(strstr(text, "Guests in bold sit at the head table; vegetarian meals are served first.") != NULL);
    CHECK(strstr(at, "End of the guest list.") != NULL);
    free(text);
}

/* The same PGX into PostScript for a printer of cups-filters' PPD files:
 * every page selects the PPD's tray and Ghostscript converts the file. */
static void check_ps(const char* pgx, const char* folder, int pages)
{
    const char* ppd_folder = "/usr/share/ppd/cupsfilters";
    char ps_path[4096];
    snprintf(ps_path, sizeof ps_path, "%s/guestlist.ps", folder);
    remove(ps_path);
    road_clear_log();
    CHECK_INT(road_pgx_to_ps(pgx, ps_path, ppd_folder, "pxlcolor.ppd", "Upper"), 0);
    CHECK_STR(road_refusals, "");
    CHECK_INT(road_resolvers.image_data_calls, 1);
    CHECK_STR(road_resolvers.image_data_ids, "PS_EXT_LOGO.JPG;");
    char* ps = read_file(ps_path);
    CHECK(ps != NULL);
    if (!ps)
        return;
    CHECK(strncmp(ps, "%!PS-Adobe-3.0\n", 15) == 0);
    char expected[64];
    snprintf(expected, sizeof expected, "%%%%Pages: %d\n", pages);
    CHECK(strstr(ps, expected) != NULL);
    /* The JPEG is defined once and drawn on the first page. */
    CHECK(strstr(ps, "/Im0ImageData currentfile /ASCII85Decode filter /DCTDecode filter") != NULL);
    CHECK(strstr(ps, "Im0Form ovexecform") != NULL);
    /* The tray of pxlcolor.ppd (when installed) on every page. */
    FILE* probe = fopen("/usr/share/ppd/cupsfilters/pxlcolor.ppd", "rb");
    if (probe) {
        fclose(probe);
        int trays = 0;
        for (const char* at = ps; (at = strstr(at, "<</MediaPosition 1>>setpagedevice\n<</PageSize")) != NULL; ++at)
            ++trays;
        CHECK_INT(trays, pages);
    } else {
        printf("note: cups-filters missing, the tray is not checked\n");
    }
    free(ps);
    if (!have_tool("gs")) {
        printf("SKIPPED: ghostscript missing, the PostScript is not converted\n");
        return;
    }
    char command[8192];
    snprintf(command, sizeof command,
             "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile='%s/guestlist-ps.pdf' '%s'", folder,
             ps_path);
    CHECK_INT(run_to_file(command, "gs.txt"), 0);
    char* log = read_file("gs.txt");
    CHECK(log != NULL && strstr(log, "Error") == NULL);
    free(log);
    snprintf(command, sizeof command, "pdftotext -enc UTF-8 '%s/guestlist-ps.pdf' ps.txt", folder);
    CHECK_INT(run_to_file(command, "pdftotext-ps.txt"), 0);
    char* text = read_file("ps.txt");
    CHECK(text != NULL && strstr(text, "End of the guest list.") != NULL);
    free(text);
}

int main(void)
{
    static struct road_guest guests[kGuests];
    road_make_guests(guests, kGuests);
    /* Distinct names, so that finding them in order means something. */
    int repeated = 0;
    for (int i = 0; i < kGuests; ++i)
        for (int j = i + 1; j < kGuests; ++j)
            repeated += strcmp(guests[i].name, guests[j].name) == 0;
    CHECK_INT(repeated, 0);
    CHECK_STR(guests[0].name, "Jürgen Weiß");

    if (road_load(OV_BIN_DIR "/libovlayout.so.1") != 0)
        return 1;
    road_clear_log();

    /* 1. Right after loading. */
    CHECK_INT(road_initialize(), 0);
    CHECK_STR(road.lyt_geterror(), "");

    /* 2. The report as PGX. */
    const struct road_report report = {guests, kGuests, E2E_DATA_DIR};
    int size = 0;
    char* pgx = road_report_pgx(&report, &size);
    CHECK(pgx != NULL);
    if (!pgx)
        return 1;
    CHECK_STR(road_refusals, kExpectedRefusals);
    CHECK_INT(road.lyt_doc_find("ovdoc"), 0);
    CHECK_INT(write_file("guestlist.pgx", pgx, (size_t)size), 0);
    const int pages = check_pgx(pgx, size);

    /* The resolvers: Arial asked for and answered with its alias, the
     * picture asked for once by its store key and delivered. */
    printf("font resolver: %s\n", road_resolvers.font_names);
    CHECK(road_resolvers.font_calls >= 1);
    CHECK(strstr(road_resolvers.font_names, "Arial/700/0;") != NULL);
    CHECK(strstr(road_resolvers.font_names, "Arial/400/1;") != NULL);
    CHECK_INT(road_resolvers.font_answers_failed, 0);
    CHECK_INT(road_resolvers.image_data_calls, 1);
    CHECK_STR(road_resolvers.image_data_ids, "LYT_EXT_LOGO.JPG;");
    CHECK_INT(road_resolvers.image_data_delivered, 1);
    CHECK_INT(road_resolvers.image_calls, 0); /* no picture file of the program's folders */

    /* 3. The PDF of that PGX. */
    road_clear_log();
    char pdf_path[4096];
    char folder[4000];
    if (!getcwd(folder, sizeof folder))
        return 1;
    snprintf(pdf_path, sizeof pdf_path, "%s/guestlist.pdf", folder);
    remove(pdf_path);
    CHECK_INT(road_pgx_to_pdf(pgx, pdf_path), 0);
    CHECK_STR(road_refusals, "");
    CHECK_INT(road.lyt_doc_find("ovpdfdoc"), 0);
    /* The picture asked back once under the PDF driver's key and placed. */
    CHECK_INT(road_resolvers.image_data_calls, 1);
    CHECK_STR(road_resolvers.image_data_ids, "PDF_EXT_LOGO.JPG;");

    /* The whole road, images and PDF included, left the error list empty. */
    const char* errors = road.lyt_getproperty(0, "ERRORLIST");
    CHECK_STR(errors, "");

    check_pdf(pdf_path, pages, guests);
    check_ps(pgx, folder, pages);
    free(pgx);
    road_unload();
    if (g_failures) {
        fprintf(stderr, "%d check(s) failed; files left in %s\n", g_failures, folder);
        return 1;
    }
    return 0;
}
