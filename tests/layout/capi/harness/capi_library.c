/* Loading and unloading the library, and its version text. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "capi_harness.h"

/* Whether this build makes documents of the format (else the call recorded
 * that the document kind is not available). */
static int document_kind_available(const char* format)
{
    lyt_dochandle handle = api.lyt_doc_create("probe", format);
    if (handle == 0)
        return 0;
    api.lyt_doc_destroy(handle);
    return 1;
}

void family_load(void)
{
    /* The very first export of the process: the print manager and the
     * registries exist from load, the locale is made by the call. */
    lyt_dochandle first = api.lyt_doc_create("first", "PGX");
    if (first == 0) {
        CHECK_ERROR(capi_status(), LYT_ERR_UNKNOWN_FORMAT, "output format not available: PGX");
    } else {
        CHECK(api.lyt_doc_find("FIRST") == first);
    }

    /* A format no driver has: nothing made, nothing registered, recorded. */
    CHECK_INT(api.lyt_doc_create("bitmap", "BMP"), 0);
    CHECK_ERROR(capi_status(), LYT_ERR_UNKNOWN_FORMAT, "unknown output format: BMP");
    CHECK_INT(api.lyt_doc_find("bitmap"), 0);

    /* State that must not survive an unload. */
    CHECK_INT(api.lyt_setproperty(0, "XSIPATH", "/nowhere"), 0);
    const unsigned char bytes[] = {1, 2, 3};
    api.lyt_setimagedata("PDF_EXT_KEPT", bytes, 3, LYT_IMAGE_OTHER);
    int type = -1, size = -1;
    CHECK(api.lyt_image_getstream("", "", "EXT:kept", "PDF", "", &type, &size) != NULL);
    CHECK_INT(size, 3);
    int documents = 0;
    if (document_kind_available("PGX")) {
        /* Documents still registered at unload are deleted with the library. */
        CHECK(api.lyt_doc_create("left-open", "PGX") != 0);
        CHECK(api.lyt_rpt_startelement(api.lyt_doc_find("left-open"), "BLOCK") == 0);
        CHECK(api.lyt_rpt_printtext(api.lyt_doc_find("left-open"), "unfinished") == 0);
        ++documents;
    }
    if (document_kind_available("XML")) {
        CHECK(api.lyt_doc_create("left-open-xml", "XML") != 0);
        ++documents;
    }
    if (!documents)
        printf("note: no document kind in this build; unload with open documents not tried\n");

    CHECK(capi_unload());
    if (capi_load() != 0) {
        CHECK(!"library loads again after unload");
        return;
    }
    CHECK_STR(api.lyt_getproperty(0, "XSIPATH"), "");
    CHECK_ERROR(capi_status(), LYT_ERR_UNKNOWN_ATTRIBUTE, "unknown attribute: XSIPATH");
    CHECK_INT(api.lyt_doc_find("left-open"), 0);
    CHECK(api.lyt_image_getstream("", "", "EXT:kept", "PDF", "", &type, &size) == NULL);
    /* The error list starts empty: only this load's two errors are in it. */
    CHECK_STR(api.lyt_getproperty(0, "ERRORLIST"),
              "440 [OVLAYOUT] unknown attribute: XSIPATH\n450 [OVLAYOUT] image not found\n");
}

/* The declared exports of the version text, in its order. */
static const char* const kVersionExports[] = {
    "getfileversioninfo",
    "lyt_setfontconfig",
    "lyt_setresolver_font",
    "lyt_setresolver_image",
    "lyt_setresolver_imagedata",
    "lyt_setimagedata",
    "lyt_clearimages",
    "lyt_image_getstream",
    "lyt_doc_load",
    "lyt_doc_create",
    "lyt_doc_destroy",
    "lyt_doc_finish",
    "lyt_doc_find",
    "lyt_doc_setencoding",
    "lyt_setproperty",
    "lyt_getproperty",
    "lyt_doc_appendxml",
    "lyt_doc_appendpgx",
    "lyt_doc_xmlappend",
    "lyt_rpt_printtext",
    "lyt_rpt_printxml",
    "lyt_rpt_xmlprint",
    "lyt_rpt_startelement",
    "lyt_rpt_endelement",
    "lyt_rpt_setattribute",
    "lyt_rpt_getattribute",
    "lyt_rpt_getattributes",
    "lyt_rpt_findfieldname",
    "lyt_rpt_getfieldnames",
    "lyt_doc_output2file",
    "lyt_doc_output2buf",
    "lyt_doc_getbuf",
    "lyt_reset",
    "lyt_geterror",
    "lyt_xsi_convert",
    "lyt_findlinebreak",
    "lyt_findlinebreakex",
    "lyt_setlocale",
};

void family_version(void)
{
    const char* text = api.getfileversioninfo();
    CHECK(text != NULL);
    if (!text)
        return;
    CHECK(text == api.getfileversioninfo());
    CHECK(strncmp(text, "<FILEVERSIONINFO>\n<ModuleName>OVLAYOUT LIBRARY (ICU)</ModuleName>\n", 66) == 0);
    CHECK(strstr(text, "\n<SupportedOS>LINUX ") != NULL);
    CHECK(strstr(text, "\n<Compiler>") != NULL);
    CHECK(strstr(text, "\n<BuildType>ICU REL</BuildType>\n") != NULL);
    CHECK(strstr(text, "\n<FileVersion>01.01.0529</FileVersion>\n") != NULL);
    const size_t length = strlen(text);
    CHECK(length > 18 && strcmp(text + length - 18, "</FILEVERSIONINFO>") == 0);

    /* ExportedFunction1 to 38, in order, each declaring its export with
     * DWORD document handles. */
    const char* at = text;
    for (int i = 0; i < 38; ++i) {
        char open[64], declaration[96];
        snprintf(open, sizeof open, "<ExportedFunction%d>", i + 1);
        const char* found = strstr(at, open);
        CHECK(found != NULL);
        if (!found)
            return;
        snprintf(declaration, sizeof declaration, " %s(", kVersionExports[i]);
        const char* line_end = strchr(found, '\n');
        const char* name = strstr(found, declaration);
        CHECK(name != NULL && line_end != NULL && name < line_end);
        at = found + strlen(open);
    }
    CHECK(strstr(text, "<ExportedFunction39>") == NULL);
    CHECK(strstr(text, "int lyt_doc_destroy(DWORD dochandle)") != NULL);

    /* Well-formed XML by a tool nobody here wrote. */
    if (capi_have_tool("xmllint")) {
        const char* folder = capi_enter_temp_folder();
        CHECK(folder != NULL);
        CHECK_INT(capi_write_file("version.xml", text, length), 0);
        CHECK_INT(capi_run("xmllint --noout version.xml"), 0);
    } else {
        printf("note: xmllint not installed, well-formedness not checked\n");
    }
}
