/* Settings and properties, the image store and the ICU text services. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>

#include "capi_harness.h"

/* The empty font configuration the program sends right after loading. */
static const char kEmptyFontConfig[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts>\n</fonts>";

/* Leaves the error state at 449 (a clearing export with an invalid handle). */
static void fail_with_449(void) { CHECK_INT(api.lyt_doc_setencoding(0, "UTF-8"), LYT_ERR_INVALID_DOCUMENT); }

/* Leaves the error state at 0. */
static void succeed(void) { CHECK_INT(api.lyt_setproperty(0, "SCRATCH", "1"), 0); }

static int font_resolver(const char* fontname, int weight, unsigned char italic)
{
    (void)fontname, (void)weight, (void)italic;
    return 0;
}

/* Exports that keep the error state: their status is the last failure's. */
static int keep_setfontconfig(void) { return api.lyt_setfontconfig(kEmptyFontConfig); }
static int keep_resolver_font(void) { return api.lyt_setresolver_font(font_resolver); }
static int keep_resolver_image(void) { return api.lyt_setresolver_image(NULL); }
static int keep_resolver_imagedata(void) { return api.lyt_setresolver_imagedata(NULL); }
static int keep_clearimages(void) { return api.lyt_clearimages(); }
static int keep_appendpgx(void) { return api.lyt_doc_appendpgx(0, "V 1.0\nNP\n"); }
static int keep_appendpgxw(void) { return api.lyt_doc_appendpgxw(0xFFFFFFFFu, u"V 1.0\nNP\n"); }

/* Exports that leave the error state alone (their results are their own). */
static void quiet_setlocale(void) { CHECK_INT(api.lyt_setlocale("en_GB"), 0); }
static void quiet_find(void) { CHECK_INT(api.lyt_doc_find("nothing"), 0); }
static void quiet_xsi(void) { CHECK_STR(api.lyt_xsi_convert("no-such-style"), ""); }
static void quiet_setimagedata(void)
{
    const unsigned char b[] = {0};
    CHECK_INT(api.lyt_setimagedata("QUIET", b, 1, LYT_IMAGE_OTHER), 0);
}
static void quiet_linebreak(void)
{
    char mask[3];
    CHECK_INT(api.lyt_findlinebreak(u"a b", 6, mask), 3);
}
static void quiet_regex(void)
{
    icu_handle h = api.icu_regex_create("x", 0);
    CHECK_INT(api.icu_regex_match(h, "x"), 1);
    api.icu_regex_close(h);
}
static void quiet_translit(void)
{
    icu_handle h = api.icu_translit_create("Any-Upper", NULL);
    char out[8];
    CHECK_INT(api.icu_translit_exec(h, "x", 1, out, sizeof out), 0);
    api.icu_translit_close(h);
}

void family_settings(void)
{
    /* The program's order of calls after loading. */
    CHECK_INT(api.lyt_setfontconfig(kEmptyFontConfig), 0);
    CHECK_INT(api.lyt_setresolver_imagedata(NULL), 0);
    CHECK_INT(api.lyt_setresolver_font(font_resolver), 0);
    CHECK_INT(api.lyt_setresolver_image(NULL), 0);
    CHECK_STR(api.lyt_geterror(), "");

    /* A configuration that does not parse: error 1 without a document. */
    CHECK_ERROR(api.lyt_setfontconfig("<fonts><font name=\"x\""), LYT_ERR_GENERAL, "error loading font configuration");
    CHECK_STR(api.lyt_getproperty(0, "ERRORLIST"), "1 [OVLAYOUT] error loading font configuration\n");
    CHECK_STR(api.lyt_getproperty(0, "ERRORLIST"), ""); /* reading emptied it */

    static const struct {
        const char* name;
        int (*call)(void);
    } kKeeping[] = {
        {"lyt_setfontconfig", keep_setfontconfig},      {"lyt_setresolver_font", keep_resolver_font},
        {"lyt_setresolver_image", keep_resolver_image}, {"lyt_setresolver_imagedata", keep_resolver_imagedata},
        {"lyt_clearimages", keep_clearimages},          {"lyt_doc_appendpgx", keep_appendpgx},
        {"lyt_doc_appendpgxw", keep_appendpgxw},
    };
    for (size_t i = 0; i < sizeof kKeeping / sizeof kKeeping[0]; ++i) {
        fail_with_449();
        if (kKeeping[i].call() != LYT_ERR_INVALID_DOCUMENT)
            FAIL(kKeeping[i].name);
        CHECK_STR(api.lyt_geterror(), "invalid document handle");
        succeed();
        if (kKeeping[i].call() != 0)
            FAIL(kKeeping[i].name);
    }

    static const struct {
        const char* name;
        void (*call)(void);
    } kQuiet[] = {
        {"lyt_setlocale", quiet_setlocale},     {"lyt_doc_find", quiet_find},
        {"lyt_xsi_convert", quiet_xsi},         {"lyt_setimagedata", quiet_setimagedata},
        {"lyt_findlinebreak", quiet_linebreak}, {"icu_regex_*", quiet_regex},
        {"icu_translit_*", quiet_translit},
    };
    for (size_t i = 0; i < sizeof kQuiet / sizeof kQuiet[0]; ++i) {
        fail_with_449();
        kQuiet[i].call();
        if (capi_status() != LYT_ERR_INVALID_DOCUMENT)
            FAIL(kQuiet[i].name);
    }
    api.lyt_getproperty(0, "ERRORLIST"); /* drop what the table recorded */

    /* Global properties: handle 0 and -1 alike, keys in any case. */
    CHECK_INT(api.lyt_setproperty(0, "PPDPATH", "/opt/ppd"), 0);
    CHECK_STR(api.lyt_getproperty(0xFFFFFFFFu, "ppdpath"), "/opt/ppd");
    CHECK_INT(capi_status(), 0);
    CHECK_STR(api.lyt_getproperty(0, "NOSUCHKEY"), "");
    CHECK_ERROR(capi_status(), LYT_ERR_UNKNOWN_ATTRIBUTE, "unknown attribute: NOSUCHKEY");
    /* A handle of no document is not taken for "global". */
    CHECK_ERROR(api.lyt_setproperty(0x7777u, "PPDPATH", "/elsewhere"), LYT_ERR_INVALID_DOCUMENT,
                "invalid document handle");
    CHECK_STR(api.lyt_getproperty(0x7777u, "PPDPATH"), "");
    CHECK_INT(capi_status(), LYT_ERR_INVALID_DOCUMENT);
    CHECK_STR(api.lyt_getproperty(0, "PPDPATH"), "/opt/ppd");
    /* FONTCONFIG is stored and loaded; a broken one is still stored. */
    CHECK_ERROR(api.lyt_setproperty(0, "FONTCONFIG", "<fonts"), LYT_ERR_GENERAL, "error loading font configuration");
    CHECK_STR(api.lyt_getproperty(0, "FONTCONFIG"), "<fonts");
    CHECK_INT(api.lyt_setproperty(0, "FontConfig", kEmptyFontConfig), 0);

    /* The error list: every recorded error of -999 and above, in order. */
    CHECK_STR(api.lyt_getproperty(0, "ERRORLIST"),
              "440 [OVLAYOUT] unknown attribute: NOSUCHKEY\n"
              "449 [OVLAYOUT] invalid document handle\n"
              "449 [OVLAYOUT] invalid document handle\n"
              "1 [OVLAYOUT] error loading font configuration\n");

    /* Reset: global properties go, the error list stays, status 0. */
    fail_with_449();
    CHECK_INT(api.lyt_reset(), 0);
    CHECK_STR(api.lyt_geterror(), "");
    CHECK_STR(api.lyt_getproperty(0, "PPDPATH"), "");
    CHECK_INT(capi_status(), LYT_ERR_UNKNOWN_ATTRIBUTE);
    CHECK_STR(api.lyt_getproperty(0, "ERRORLIST"),
              "449 [OVLAYOUT] invalid document handle\n"
              "440 [OVLAYOUT] unknown attribute: PPDPATH\n");

    /* Locale ids: well-formed ids are taken (with or without ICU data); an
     * id ICU cannot parse gives -1 and "en_GB" is used. */
    static const struct {
        const char* id;
        int result;
    } kLocales[] = {{"de_DE", 0}, {"fr", 0}, {"xx_YY", 0}, {"", 0}};
    for (size_t i = 0; i < sizeof kLocales / sizeof kLocales[0]; ++i)
        if (api.lyt_setlocale(kLocales[i].id) != kLocales[i].result)
            FAIL(kLocales[i].id);
    char tooLong[400];
    memset(tooLong, 'a', sizeof tooLong - 1);
    tooLong[sizeof tooLong - 1] = '\0';
    CHECK_INT(api.lyt_setlocale(tooLong), -1);
    /* Line breaking then follows English rules: a break after the blank. */
    char mask[5] = "????";
    CHECK_INT(api.lyt_findlinebreak(u"ab cd", 10, mask), 5);
    CHECK(memcmp(mask, "XX XX", 5) == 0);

    /* A style name that is nowhere gives an empty text. */
    CHECK_STR(api.lyt_xsi_convert("../../etc/passwd"), "");
}

/* --- Images --- */

static struct {
    int calls;
    char objectid[128];
    char filename[128];
} g_dataResolver;

static const unsigned char kPicture[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

/* Delivers the picture by calling back into the library, as the program does. */
static int image_data_resolver(const char* objectid, const char* filename)
{
    ++g_dataResolver.calls;
    snprintf(g_dataResolver.objectid, sizeof g_dataResolver.objectid, "%s", objectid);
    snprintf(g_dataResolver.filename, sizeof g_dataResolver.filename, "%s", filename);
    if (strcmp(filename, "EXT:guest42") == 0)
        api.lyt_setimagedata(objectid, kPicture, (int)sizeof kPicture, LYT_IMAGE_PNG);
    return 0;
}

static struct {
    int calls;
    char names[4][64];
    char outputformat[64];
    char answer[4096];
} g_imageResolver;

/* Answers with the picture file for "pic.png" only. */
static const char* image_resolver(const char* partition, const char* language, const char* imagename,
                                  const char* outputformat)
{
    (void)partition, (void)language;
    if (g_imageResolver.calls < 4)
        snprintf(g_imageResolver.names[g_imageResolver.calls], 64, "%s", imagename);
    ++g_imageResolver.calls;
    snprintf(g_imageResolver.outputformat, sizeof g_imageResolver.outputformat, "%s", outputformat);
    return strcmp(imagename, "pic.png") == 0 ? g_imageResolver.answer : "";
}

void family_images(void)
{
    const char* folder = capi_enter_temp_folder();
    CHECK(folder != NULL);
    if (!folder)
        return;
    int type = -1, size = -1;

    /* Not found: 450, both out values 0, either may be NULL. */
    CHECK(api.lyt_image_getstream("system", "", "nothing", "PDF", "png", &type, &size) == NULL);
    CHECK_ERROR(capi_status(), LYT_ERR_IMAGE_NOT_FOUND, "image not found");
    CHECK_INT(type, 0);
    CHECK_INT(size, 0);
    CHECK(api.lyt_image_getstream("system", "", "nothing", "PDF", "png", NULL, NULL) == NULL);

    /* An "EXT:" image the store lacks: the data resolver is asked with the
     * store key and the name, delivers through lyt_setimagedata, and the
     * bytes come back. The second request finds them stored. */
    CHECK_INT(api.lyt_setresolver_imagedata(image_data_resolver), LYT_ERR_IMAGE_NOT_FOUND); /* keeps */
    const unsigned char* bytes = api.lyt_image_getstream("", "", "EXT:guest42", "PDF", "jpg,png", &type, &size);
    CHECK_INT(capi_status(), 0);
    CHECK(bytes != NULL && size == (int)sizeof kPicture && memcmp(bytes, kPicture, sizeof kPicture) == 0);
    CHECK_INT(type, LYT_IMAGE_PNG);
    CHECK_INT(g_dataResolver.calls, 1);
    CHECK_STR(g_dataResolver.objectid, "PDF_EXT_GUEST42");
    CHECK_STR(g_dataResolver.filename, "EXT:guest42");
    CHECK(api.lyt_image_getstream("", "", "EXT:guest42", "PDF", "", &type, &size) == bytes);
    CHECK_INT(g_dataResolver.calls, 1);
    /* A resolver that delivers nothing: not found. */
    CHECK(api.lyt_image_getstream("", "", "EXT:other", "PDF", "", &type, &size) == NULL);
    CHECK_INT(capi_status(), LYT_ERR_IMAGE_NOT_FOUND);

    /* Cleared: the resolver is asked again. */
    CHECK_INT(api.lyt_clearimages(), LYT_ERR_IMAGE_NOT_FOUND);
    CHECK(api.lyt_image_getstream("", "", "EXT:guest42", "PDF", "", &type, &size) != NULL);
    CHECK_INT(g_dataResolver.calls, 3);

    /* Stored by object id; a NULL buffer or a negative length stores no bytes. */
    const unsigned char raw[] = {'B', 'M', 0, 1};
    CHECK_INT(api.lyt_setimagedata("pdf_ext_stored", raw, 4, LYT_IMAGE_BMP), 0);
    CHECK(api.lyt_image_getstream("", "", "EXT:STORED", "pdf", "", &type, &size) != NULL);
    CHECK_INT(type, LYT_IMAGE_BMP);
    CHECK_INT(size, 4);
    CHECK_INT(api.lyt_setimagedata("PDF_EXT_EMPTY", NULL, 5, LYT_IMAGE_OTHER), 0);
    CHECK_INT(api.lyt_setimagedata("PDF_EXT_NEGATIVE", raw, -4, LYT_IMAGE_OTHER), 0);
    CHECK(api.lyt_image_getstream("", "", "EXT:empty", "PDF", "", &type, &size) != NULL);
    CHECK_INT(size, 0);
    CHECK(api.lyt_image_getstream("", "", "EXT:negative", "PDF", "", &type, &size) != NULL);
    CHECK_INT(size, 0);

    /* The image resolver: asked once per candidate extension with the list
     * the output accepts; its path is used as given. */
    snprintf(g_imageResolver.answer, sizeof g_imageResolver.answer, "%s/pic.png", folder);
    CHECK_INT(capi_write_file(g_imageResolver.answer, kPicture, sizeof kPicture), 0);
    CHECK_INT(api.lyt_setresolver_image(image_resolver), 0);
    bytes = api.lyt_image_getstream("system", "", "pic", "PDF", "jpg,png", &type, &size);
    CHECK(bytes != NULL && size == (int)sizeof kPicture);
    CHECK_INT(type, LYT_IMAGE_PNG);
    CHECK_INT(g_imageResolver.calls, 2);
    CHECK_STR(g_imageResolver.names[0], "pic.jpg");
    CHECK_STR(g_imageResolver.names[1], "pic.png");
    CHECK_STR(g_imageResolver.outputformat, "jpg,png");
    /* Every candidate refused: not found. */
    CHECK(api.lyt_image_getstream("system", "", "absent", "PDF", "jpg,png", &type, &size) == NULL);
    CHECK_INT(capi_status(), LYT_ERR_IMAGE_NOT_FOUND);
    CHECK_INT(api.lyt_setresolver_image(NULL), LYT_ERR_IMAGE_NOT_FOUND);
    CHECK_INT(api.lyt_setresolver_imagedata(NULL), LYT_ERR_IMAGE_NOT_FOUND);
}

/* --- ICU text services --- */

struct break_case {
    const char16_t* text;
    int len; /* bytes */
    int uflag;
    int result;
    const char* mask; /* bytes written; the rest of the buffer stays '?' */
};

void family_text(void)
{
    static const struct break_case kBreaks[] = {
        {u"ab cd", 10, 1, 5, "XX XX"}, /* a break after the blank */
        {u"a b", 6, 1, 3, "XXX"},      /* none just before the last unit */
        {u"a b", 6, 0, 3, "X X"},      /* blanks only */
        {u"abcd", 7, 1, 3, "XXX"},     /* 7 bytes read as 3 units */
        {u"ab cd ef", 16, 1, 8, "XX XX XX"},
        {u"", 0, 1, 0, ""},
        {u"x", 1, 1, 0, ""},
        {u"a  b", 8, 0, 4, "X  X"},
    };
    for (size_t i = 0; i < sizeof kBreaks / sizeof kBreaks[0]; ++i) {
        const struct break_case* c = &kBreaks[i];
        char mask[16];
        memset(mask, '?', sizeof mask);
        const int result = c->uflag == 1 ? api.lyt_findlinebreak(c->text, c->len, mask)
                                         : api.lyt_findlinebreakex(c->text, c->len, c->uflag, mask);
        const size_t n = strlen(c->mask);
        if (result != c->result || memcmp(mask, c->mask, n) != 0 || mask[n] != '?') {
            fprintf(stderr, "line break case %zu: result %d, mask %.*s\n", i, result, (int)c->len / 2, mask);
            CHECK(!"line break mask as expected");
        }
    }
    char mask[4];
    CHECK_INT(api.lyt_findlinebreakex(u"a b", 6, 5, mask), 3); /* any uflag not 0 */
    CHECK_INT(api.lyt_findlinebreak(NULL, 6, mask), -1);
    CHECK_INT(api.lyt_findlinebreak(u"a b", 6, NULL), -1);

    /* Regular expressions: the whole input must match. */
    static const struct {
        const char* pattern;
        int flags;
        const char* input;
        int match;
    } kRegex[] = {
        {"[0-9]+", 0, "12345", 1},
        {"[0-9]+", 0, "a12345", 0},
        {"[0-9]+", 0, "", 0},
        {"abc", 0, "ABC", 0},
        {"abc", 2 /* case-insensitive */, "ABC", 1},
        {"ä+ö", 0, "ääö", 1},
        {"(a|b)*c", 0, "ababc", 1},
    };
    for (size_t i = 0; i < sizeof kRegex / sizeof kRegex[0]; ++i) {
        icu_handle h = api.icu_regex_create(kRegex[i].pattern, kRegex[i].flags);
        CHECK(h != 0 && h != 0xFFFFFFFFu);
        if (api.icu_regex_match(h, kRegex[i].input) != kRegex[i].match)
            FAIL(kRegex[i].pattern);
        api.icu_regex_close(h);
        CHECK_INT(api.icu_regex_match(h, kRegex[i].input), 0); /* closed */
    }
    CHECK_INT(api.icu_regex_create("(", 0), 0); /* does not compile */
    CHECK_INT(api.icu_regex_create("[a-", 0), 0);
    CHECK_INT(api.icu_regex_match(0, "x"), 0);
    CHECK_INT(api.icu_regex_match(0xFFFFFFFFu, "x"), 0);
    api.icu_regex_close(0);
    api.icu_translit_close(0);

    /* Transliteration into the caller's buffer: the size is retried. */
    icu_handle upper = api.icu_translit_create("Any-Upper", NULL);
    CHECK(upper != 0);
    char out[32];
    memset(out, '#', sizeof out);
    CHECK_INT(api.icu_translit_exec(upper, "abcdefghij", 0, out, 10), 10); /* 10 bytes need 11 */
    CHECK(out[0] == '#');
    CHECK_INT(api.icu_translit_exec(upper, "abcdefghij", 0, out, 11), 0);
    CHECK_STR(out, "ABCDEFGHIJ");
    CHECK_INT(api.icu_translit_exec(upper, "straße", 0, out, sizeof out), 0);
    CHECK_STR(out, "STRASSE");
    CHECK_INT(api.icu_translit_exec(upper, "x", 0, NULL, 100), 1);
    icu_handle ascii = api.icu_translit_create("Latin-ASCII", NULL);
    CHECK_INT(api.icu_translit_exec(ascii, "Müller Çelik", 0, out, sizeof out), 0);
    CHECK_STR(out, "Muller Celik");
    icu_handle rules = api.icu_translit_create("seat-rules", "a > b; c > d;");
    CHECK_INT(api.icu_translit_exec(rules, "abcabc", 0, out, sizeof out), 0);
    CHECK_STR(out, "bbdbbd");
    CHECK_INT(api.icu_translit_create("No-Such-Transliterator", NULL), 0);
    CHECK_INT(api.icu_translit_create("broken", "a > ;;; >"), 0);
    CHECK_INT(api.icu_translit_exec(0, "x", 0, out, sizeof out), -1);

    /* The handle tables are typed: a transliterator is no regular
     * expression and the other way round; either close ends either kind. */
    icu_handle digits = api.icu_regex_create("[0-9]+", 0);
    CHECK(digits != upper && digits != ascii && digits != rules);
    CHECK_INT(api.icu_regex_match(upper, "1"), 0);
    CHECK_INT(api.icu_translit_exec(digits, "1", 0, out, sizeof out), -1);
    api.icu_regex_close(upper);
    CHECK_INT(api.icu_translit_exec(upper, "x", 0, out, sizeof out), -1);
    api.icu_translit_close(digits);
    CHECK_INT(api.icu_regex_match(digits, "1"), 0);
    api.icu_translit_close(ascii);
    api.icu_translit_close(rules);
    api.icu_translit_close(rules); /* twice: ignored */
}
