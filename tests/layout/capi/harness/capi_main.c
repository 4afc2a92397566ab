/* Entry of the C harness: test_lyt_capi FAMILY runs one family of cases
 * against a freshly loaded library. Exit status 0 passed, 1 failed, 77
 * skipped (CTest's SKIP_RETURN_CODE). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capi_harness.h"

#ifndef OV_BIN_DIR
#error "OV_BIN_DIR must name the folder of the built library"
#endif

/* Runs one named family of cases per process. main fills the api table through capi_load, calls
   the family, and the check functions count failures instead of aborting, so one run reports them
   all. After the run the counters decide the exit status and whether the temporary folder is
   removed. A family may itself unload and reload the library, which refills the same table. */
struct capi api;
int capi_failures = 0;
int capi_skipped = 0;

static void* g_library = NULL;

const char* capi_library_path(void) { return OV_BIN_DIR "/libovlayout.so.1"; }

int capi_load(void)
{
    memset(&api, 0, sizeof api);
    /* RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a case;
       RTLD_LOCAL keeps the library's symbols out of the global scope, so the cases reach them
       through dlsym. */
    g_library = dlopen(capi_library_path(), RTLD_NOW | RTLD_LOCAL);
    if (!g_library) {
        fprintf(stderr, "cannot load %s: %s\n", capi_library_path(), dlerror());
        return 1;
    }
    int missing = 0;
#define OVL_CAPI_LOOKUP(name)                                                                                          \
    *(void**)(&api.name) = dlsym(g_library, #name);                                                                    \
    if (!api.name) {                                                                                                   \
        fprintf(stderr, "export %s missing\n", #name);                                                                 \
        ++missing;                                                                                                     \
    }
    /* Expands the lookup once per listed export, so every missing name is printed before the count
       is returned; 0 means the table is complete. */
    OVL_CAPI_EXPORTS(OVL_CAPI_LOOKUP)
#undef OVL_CAPI_LOOKUP
    return missing;
}

/* Returns 1 when the library is really gone from the process, or was not loaded, and 0 when it is
   still mapped. */
int capi_unload(void)
{
    if (!g_library)
        return 1;
    dlclose(g_library);
    g_library = NULL;
    memset(&api, 0, sizeof api);
    /* RTLD_NOLOAD yields a handle only if the library is still resident. That handle is a new
       reference, so it is closed again. */
    void* still = dlopen(capi_library_path(), RTLD_NOW | RTLD_NOLOAD);
    if (still) {
        dlclose(still);
        return 0;
    }
    return 1;
}

/* Reads the last status without changing it: with handle 0 this export keeps the error state and
   returns it. */
int capi_status(void) { return api.lyt_doc_appendpgx(0, ""); }

void capi_check(int ok, const char* what, const char* file, int line)
{
    if (ok)
        return;
    ++capi_failures;
    fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
}

void capi_check_int(long long actual, long long expected, const char* what, const char* file, int line)
{
    if (actual == expected)
        return;
    ++capi_failures;
    fprintf(stderr, "%s:%d: %s is %lld, expected %lld\n", file, line, what, actual, expected);
}

void capi_check_str(const char* actual, const char* expected, const char* what, const char* file, int line)
{
    /* Two NULLs are equal by the pointer test; NULL against "" is a failure. */
    if (actual == expected || (actual && expected && strcmp(actual, expected) == 0))
        return;
    ++capi_failures;
    fprintf(stderr, "%s:%d: %s is %s%s%s, expected %s%s%s\n", file, line, what, actual ? "\"" : "",
            actual ? actual : "NULL", actual ? "\"" : "", expected ? "\"" : "", expected ? expected : "NULL",
            expected ? "\"" : "");
}

void capi_skip(const char* why)
{
    ++capi_skipped;
    printf("SKIPPED: %s\n", why);
}

static char g_tempFolder[4096];

const char* capi_enter_temp_folder(void)
{
    /* Must be a writable array, because mkdtemp replaces the X characters in place. */
    char pattern[] = "capi-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0 || !getcwd(g_tempFolder, sizeof g_tempFolder)) {
        g_tempFolder[0] = '\0';
        return NULL;
    }
    mkdir("data", 0700);
    return g_tempFolder;
}

static int remove_entry(const char* path, const struct stat* st, int type, struct FTW* ftw)
{
    (void)st, (void)type, (void)ftw;
    return remove(path);
}

/* The temporary folder goes unless the family failed (then it is evidence). */
static void leave_temp_folder(void)
{
    if (!g_tempFolder[0] || chdir("..") != 0)
        return;
    /* FTW_DEPTH visits contents before their folder, since remove needs an empty one; FTW_PHYS
       removes symbolic links without following them. */
    nftw(g_tempFolder, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

int capi_write_file(const char* path, const void* bytes, size_t size)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return 1;
    const int ok = fwrite(bytes, 1, size, f) == size;
    /* fclose runs even after a short write, and its result counts because buffered bytes may fail
       only then. */
    return (fclose(f) == 0 && ok) ? 0 : 1;
}

int capi_have_tool(const char* name)
{
    char command[256];
    snprintf(command, sizeof command, "command -v %s >/dev/null 2>&1", name);
    return system(command) == 0;
}

int capi_run(const char* command) { return system(command); }

static const struct {
    const char* name;
    void (*run)(void);
} kFamilies[] = {
    {"load", family_load}, {"version", family_version}, {"settings", family_settings},   {"images", family_images},
    {"text", family_text}, {"handles", family_handles}, {"documents", family_documents},
};

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FAMILY\n", argv[0]);
        return 2;
    }
    for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; ++i) {
        if (strcmp(argv[1], kFamilies[i].name) != 0)
            continue;
        if (capi_load() != 0)
            return 1;
        kFamilies[i].run();
        /* Failures are tested before skips, so a family with both exits 1, not 77. */
        if (capi_failures) {
            fprintf(stderr, "%d check(s) failed\n", capi_failures);
            if (g_tempFolder[0])
                fprintf(stderr, "files left in %s\n", g_tempFolder);
            return 1;
        }
        leave_temp_folder();
        return capi_skipped ? 77 : 0;
    }
    fprintf(stderr, "unknown family %s\n", argv[1]);
    return 2;
}
