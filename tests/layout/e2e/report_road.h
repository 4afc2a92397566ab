/* The program's road through the layout library, replayed from C: the
 * library loaded with dlopen and its exports looked up by name, the calls
 * made right after loading, a guest-list report built with element calls
 * into a PGX document, and that PGX turned into a PDF file by a second
 * document. Shared by the end-to-end test and the report benchmarks. */
#ifndef OVL_E2E_REPORT_ROAD_H
#define OVL_E2E_REPORT_ROAD_H

#include <stddef.h>

#include "ovlayout_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The 32 exports the program binds, and no others. */
#define ROAD_EXPORTS(X)                                                                                                \
    X(lyt_doc_create)                                                                                                  \
    X(lyt_doc_destroy)                                                                                                 \
    X(lyt_doc_setencoding)                                                                                             \
    X(lyt_doc_output2file)                                                                                             \
    X(lyt_doc_output2buf)                                                                                              \
    X(lyt_doc_getbuf)                                                                                                  \
    X(lyt_doc_find)                                                                                                    \
    X(lyt_doc_appendxml)                                                                                               \
    X(lyt_doc_appendpgx)                                                                                               \
    X(lyt_doc_finish)                                                                                                  \
    X(lyt_rpt_startelement)                                                                                            \
    X(lyt_rpt_endelement)                                                                                              \
    X(lyt_rpt_setattribute)                                                                                            \
    X(lyt_rpt_printtext)                                                                                               \
    X(lyt_rpt_printxml)                                                                                                \
    X(lyt_xsi_convert)                                                                                                 \
    X(lyt_setproperty)                                                                                                 \
    X(lyt_getproperty)                                                                                                 \
    X(lyt_setfontconfig)                                                                                               \
    X(lyt_setimagedata)                                                                                                \
    X(lyt_setresolver_image)                                                                                           \
    X(lyt_setresolver_imagedata)                                                                                       \
    X(lyt_setresolver_font)                                                                                            \
    X(lyt_clearimages)                                                                                                 \
    X(lyt_reset)                                                                                                       \
    X(lyt_geterror)                                                                                                    \
    X(icu_regex_create)                                                                                                \
    X(icu_regex_match)                                                                                                 \
    X(icu_regex_close)                                                                                                 \
    X(icu_translit_create)                                                                                             \
    X(icu_translit_exec)                                                                                               \
    X(icu_translit_close)

#define ROAD_MEMBER(name) __typeof__(&name) name;
struct road_api {
    ROAD_EXPORTS(ROAD_MEMBER)
};
#undef ROAD_MEMBER

extern struct road_api road;

/* dlopen of the library file and dlsym of the 32 exports into `road`;
 * 0 on success, else the message is printed. */
int road_load(const char* library_path);
/* dlclose. */
void road_unload(void);

/* One row of the guest list. */
struct road_guest {
    char number[12];
    char name[64]; /* UTF-8, e.g. "Jürgen Weiß" */
    char table[24];
    const char* menu;
};

/* The report: its guests and the folder of the pictures its template names. */
struct road_report {
    const struct road_guest* guests;
    int guest_count;
    const char* picture_folder;
};

/* 1,000 or fewer distinct, realistic guests (names with umlauts and ß), the
 * same ones on every call. */
void road_make_guests(struct road_guest* guests, int count);

/* What the resolver callbacks were asked, for the checks. */
struct road_resolver_log {
    int font_calls;
    int font_answers_failed; /* lyt_setfontconfig did not take the answer */
    char font_names[256];    /* "Arial/700/0;" per call */
    int image_calls;
    int image_data_calls;
    char image_data_ids[256]; /* the keys asked for, ";"-separated */
    int image_data_delivered;
};
extern struct road_resolver_log road_resolvers;

/* Statuses the library gave to the calls of the road that were not 0, one
 * line each ("lyt_rpt_startelement OV_REPORT: 443"). The program never
 * looks at them; the test does. */
extern char road_refusals[4096];
void road_clear_log(void);

/* The TrueType files (regular, bold) the font resolver answers every family
 * with; NULL (the default): the built-in Helvetica. */
extern const char* road_font_files[2];

/* Step 1, right after loading: the empty font configuration and the three
 * resolvers, in the program's order. 0 when every call answered 0. */
int road_initialize(void);

/* Step 2: the report as PGX ("ovdoc", format "PGX", UTF-8, element calls,
 * the two buffer calls, destroy). Returns the PGX text (malloc'd, NUL
 * added; free it) and its size, or NULL. */
char* road_report_pgx(const struct road_report* report, int* size);

/* Step 3: "ovpdfdoc", format "PDF", the PGX appended, written to the file,
 * destroyed, the image store cleared. Returns the status of the output. */
int road_pgx_to_pdf(const char* pgx, const char* pdf_path);

/* Step 3 for a printer: "ovpsdoc", format "PS", with the PPD file of the
 * folder (when given) and the paper tray option `tray` of it for every
 * page, the PGX appended, written to the file, destroyed, the image store
 * cleared. Returns the status of the output. */
int road_pgx_to_ps(const char* pgx, const char* ps_path, const char* ppd_folder, const char* ppd_name,
                   const char* tray);

#ifdef __cplusplus
}
#endif

#endif
