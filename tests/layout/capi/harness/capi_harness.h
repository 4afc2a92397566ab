/* The C harness of the layout library: loads the built libovlayout.so.1 with
 * dlopen, as the program does, looks every export up by name and runs one
 * family of cases per process (so that each family sees a freshly loaded
 * library). Plain C: nothing of the library is linked. */
#ifndef OVL_CAPI_HARNESS_H
#define OVL_CAPI_HARNESS_H

#include <stddef.h>
#include <stdint.h>

#include "ovlayout_api.h"

/* Every export, in the order of the public header. */
#define OVL_CAPI_EXPORTS(X)                                                                                            \
    X(getfileversioninfo)                                                                                              \
    X(lyt_setfontconfig)                                                                                               \
    X(lyt_setresolver_font)                                                                                            \
    X(lyt_setresolver_image)                                                                                           \
    X(lyt_setresolver_imagedata)                                                                                       \
    X(lyt_setproperty)                                                                                                 \
    X(lyt_getproperty)                                                                                                 \
    X(lyt_setlocale)                                                                                                   \
    X(lyt_setimagedata)                                                                                                \
    X(lyt_clearimages)                                                                                                 \
    X(lyt_image_getstream)                                                                                             \
    X(lyt_doc_create)                                                                                                  \
    X(lyt_doc_load)                                                                                                    \
    X(lyt_doc_find)                                                                                                    \
    X(lyt_doc_destroy)                                                                                                 \
    X(lyt_doc_setencoding)                                                                                             \
    X(lyt_doc_finish)                                                                                                  \
    X(lyt_rpt_startelement)                                                                                            \
    X(lyt_rpt_endelement)                                                                                              \
    X(lyt_rpt_setattribute)                                                                                            \
    X(lyt_rpt_printtext)                                                                                               \
    X(lyt_rpt_printtextw)                                                                                              \
    X(lyt_rpt_printxml)                                                                                                \
    X(lyt_rpt_printxmlw)                                                                                               \
    X(lyt_rpt_xmlprint)                                                                                                \
    X(lyt_rpt_xmlprintw)                                                                                               \
    X(lyt_doc_appendxml)                                                                                               \
    X(lyt_doc_appendxmlw)                                                                                              \
    X(lyt_doc_xmlappend)                                                                                               \
    X(lyt_doc_xmlappendw)                                                                                              \
    X(lyt_doc_appendpgx)                                                                                               \
    X(lyt_doc_appendpgxw)                                                                                              \
    X(lyt_rpt_getattribute)                                                                                            \
    X(lyt_rpt_getattributes)                                                                                           \
    X(lyt_rpt_findfieldname)                                                                                           \
    X(lyt_rpt_getfieldnames)                                                                                           \
    X(lyt_doc_output2file)                                                                                             \
    X(lyt_doc_output2buf)                                                                                              \
    X(lyt_doc_getbuf)                                                                                                  \
    X(lyt_geterror)                                                                                                    \
    X(lyt_reset)                                                                                                       \
    X(lyt_xsi_convert)                                                                                                 \
    X(lyt_findlinebreak)                                                                                               \
    X(lyt_findlinebreakex)                                                                                             \
    X(icu_regex_create)                                                                                                \
    X(icu_regex_match)                                                                                                 \
    X(icu_regex_close)                                                                                                 \
    X(icu_translit_create)                                                                                             \
    X(icu_translit_exec)                                                                                               \
    X(icu_translit_close)

/* The looked-up exports: api.lyt_doc_create(...) and so on. The types come
 * from the declarations (typeof does not evaluate, so nothing is linked). */
#define OVL_CAPI_MEMBER(name) __typeof__(&name) name;
struct capi {
    OVL_CAPI_EXPORTS(OVL_CAPI_MEMBER)
};
#undef OVL_CAPI_MEMBER

extern struct capi api;

/* Path of the library under test. */
const char* capi_library_path(void);
/* dlopen + dlsym of every export into api; 0 on success. */
int capi_load(void);
/* dlclose; 1 when the library is gone from the process afterwards. */
int capi_unload(void);

/* The current status, read through an export that keeps the error state
 * and does nothing else (PGX appended to no document). */
int capi_status(void);

/* Checks: each failure is printed with file and line and counted. */
extern int capi_failures;
void capi_check(int ok, const char* what, const char* file, int line);
void capi_check_int(long long actual, long long expected, const char* what, const char* file, int line);
void capi_check_str(const char* actual, const char* expected, const char* what, const char* file, int line);
#define CHECK(cond) capi_check((cond) != 0, #cond, __FILE__, __LINE__)
/* A failed case of a table, named by its text. */
#define FAIL(name) capi_check(0, (name), __FILE__, __LINE__)
#define CHECK_INT(actual, expected)                                                                                    \
    capi_check_int((long long)(actual), (long long)(expected), #actual, __FILE__, __LINE__)
#define CHECK_STR(actual, expected) capi_check_str((actual), (expected), #actual, __FILE__, __LINE__)
/* The status of the last call and the message lyt_geterror returns. */
#define CHECK_ERROR(status, code, message)                                                                             \
    do {                                                                                                               \
        CHECK_INT((status), (code));                                                                                   \
        CHECK_STR(api.lyt_geterror(), (message));                                                                      \
    } while (0)

/* A family that cannot run in this build says why and is counted as skipped. */
void capi_skip(const char* why);
extern int capi_skipped;

/* A fresh folder below the working folder, made the working folder itself
 * (documents read relative names below its "data" folder; output files
 * named relatively land in the folder itself). */
const char* capi_enter_temp_folder(void);
/* Writes bytes to a file; 0 on success. */
int capi_write_file(const char* path, const void* bytes, size_t size);
/* Whether a program can be run through the shell (xmllint, qpdf). */
int capi_have_tool(const char* name);
/* Runs a shell command line built from trusted parts; its exit status. */
int capi_run(const char* command);

/* Families. */
void family_load(void);
void family_version(void);
void family_settings(void);
void family_images(void);
void family_text(void);
void family_handles(void);
void family_documents(void);

#endif
