/* Public interface of the Orvanel layout library (libovlayout.so.1).
 *
 * Valid C (C11) and C++. The program never links the library: it loads it
 * with dlopen and looks each export up by name, and includes this header for
 * the exports' types (in C++: decltype(&lyt_doc_create)).
 *
 * Conventions
 * - Every text is NUL-terminated UTF-8 unless stated otherwise; the "w"
 *   variants take NUL-terminated UTF-16 (const char16_t*) and otherwise
 *   behave exactly like the variant without "w".
 * - Document handles and ICU handles are 32-bit ids. 0 and 0xFFFFFFFF are
 *   never valid; an unknown or destroyed handle counts as invalid. ICU
 *   handles are typed: a regular-expression handle is not a transliterator.
 * - No export lets an exception escape. A status is 0 on success, else one
 *   of the error codes below; a handle or pointer result is 0 / NULL on
 *   failure. lyt_geterror() returns the message of the last error.
 * - Exports marked "keeps" leave the error state of the previous call in
 *   place, so their status is that call's code unless they fail themselves;
 *   all other lyt_ exports clear it first.
 * - Texts returned by the library stay owned by it and valid until the next
 *   call of an export that writes the same buffer.
 */
#ifndef OVLAYOUT_API_H
#define OVLAYOUT_API_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(__GNUC__)
#define OVL_EXPORT __attribute__((visibility("default")))
#else
#define OVL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Handle of a document (32-bit id). */
typedef uint32_t lyt_dochandle;
/* Handle of a regular expression or transliterator (32-bit id). */
typedef uint32_t icu_handle;

/* Error codes (status values) ------------------------------------------------
 * Each failure sets the code and a message; codes >= -999 also enter the
 * error list ("ERRORLIST" property): code, " [", context (document id or
 * "OVLAYOUT"), "] ", message. */
enum {
    LYT_OK = 0,
    /* "invalid document handle" (lyt_doc_destroy, lyt_rpt_printtext(w) with
     * an invalid handle), "error loading font configuration", and
     * "internal error: <text>" when an export met an unexpected failure
     * (memory exhausted) and returned its failure value. */
    LYT_ERR_GENERAL = 1,
    /* "Output to \"<file>\" failed": the output file cannot be written. */
    LYT_ERR_OUTPUT = 10,
    /* "unknown attribute: <name>": unknown property or attribute. */
    LYT_ERR_UNKNOWN_ATTRIBUTE = 440,
    /* "bad attribute value: <name>": lyt_rpt_setattribute with a value the
     * element does not take. */
    LYT_ERR_BAD_ATTRIBUTE_VALUE = 441,
    /* "XML Parser Error: <message> (line L, col C)", followed by
     * ` in "<file>"` for lyt_doc_load: the XML text of a parse export
     * (lyt_doc_load, lyt_doc_appendxml(w), lyt_doc_xmlappend(w),
     * lyt_rpt_printxml(w), lyt_rpt_xmlprint(w)) is not well-formed. The
     * parse stops there; what the document received before stays. L and C
     * count in the caller's text from 1. */
    LYT_ERR_XML_SYNTAX = 442,
    /* "Unknown element: <objtype>". */
    LYT_ERR_UNKNOWN_ELEMENT = 443,
    /* "unknown output format: <format>" (lyt_doc_create, lyt_doc_load: no
     * output driver of that name), or "output format not available:
     * <format>" (the document kind is not part of this build). */
    LYT_ERR_UNKNOWN_FORMAT = 444,
    /* "Field not found: <name>" or "Field not found for x=.., y=.., page=..". */
    LYT_ERR_FIELD_NOT_FOUND = 447,
    /* "invalid document handle" / "Invalid Document handle". */
    LYT_ERR_INVALID_DOCUMENT = 449,
    /* "image not found". */
    LYT_ERR_IMAGE_NOT_FOUND = 450,
    /* The text of one SVG error, one record per error. */
    LYT_ERR_SVG = 451,
    /* "Font file refused: <file>: <reason>" (a font of the configuration
     * that cannot be read; text asked of it is set in another font), or
     * "Font program of '<name>' not embedded: <reason>" (a document's font
     * whose program cannot be written; the reader's font is used). */
    LYT_ERR_FONT_REFUSED = 452,
    /* "Picture refused: <key>: <reason>": a picture that cannot be read, or
     * one too large or without data, is left out of the document. */
    LYT_ERR_IMAGE_REFUSED = 453,
    /* "PDF/A creation failed due to configuration errors". */
    LYT_ERR_PDFA_FAILED = 460,
    /* "Font '<name>' not embedded!" (PDF/A; the document writes nothing). */
    LYT_ERR_PDFA_FONT_NOT_EMBEDDED = 461,
    /* "CMYK colorspace used." (PDF/A). */
    LYT_ERR_PDFA_CMYK = 462,
    /* "BUFFER_TOO_SMALL" from lyt_doc_output2buf; not entered in the error list. */
    LYT_BUFFER_TOO_SMALL = -1001
};

/* Image kinds of lyt_setimagedata and lyt_image_getstream. */
enum {
    LYT_IMAGE_NONE = 0,
    LYT_IMAGE_OTHER = 1,
    LYT_IMAGE_BMP = 2,
    LYT_IMAGE_JPEG = 3,
    LYT_IMAGE_PNG = 4,
    LYT_IMAGE_TIFF = 5,
    LYT_IMAGE_EPS = 6
};

/* Resolver callbacks -----------------------------------------------------------
 * Called back during layout, inside the export that triggered it; they may
 * call lyt_setimagedata and lyt_setfontconfig. */

/* Path of an image file for a name with one candidate extension; outputformat
 * is the comma-separated list of extensions the output accepts. Must not
 * return NULL; an empty text or a missing file makes the library try the next
 * extension. The text is copied at once. */
typedef const char* (*TLytImageResolverFnc)(const char* partition, const char* language, const char* imagename,
                                            const char* outputformat);
/* Asked for an "EXT:" image missing from the image store; expected to call
 * lyt_setimagedata(objectid, ...) before returning. The result is ignored. */
typedef int (*TLytImageDataResolverFnc)(const char* objectid, const char* filename);
/* Asked for a font the registry lacks; expected to call lyt_setfontconfig
 * before returning. italic is 0 or 1. The result is ignored. */
typedef int (*TLytFontResolverFnc)(const char* fontname, int weight, unsigned char italic);

/* Library information ------------------------------------------------------- */

/* Constant version text (FILEVERSIONINFO XML). */
OVL_EXPORT const char* getfileversioninfo(void);

/* Settings, properties and resolvers ------------------------------------------ */

/* Keeps. Loads a font configuration XML text; 1 when it cannot be loaded. */
OVL_EXPORT int lyt_setfontconfig(const char* configdata);
/* Keep. Register a resolver; NULL removes it. */
OVL_EXPORT int lyt_setresolver_font(TLytFontResolverFnc fncptr);
OVL_EXPORT int lyt_setresolver_image(TLytImageResolverFnc fncptr);
OVL_EXPORT int lyt_setresolver_imagedata(TLytImageDataResolverFnc fncptr);
/* Document property, or a global property for handle 0 / 0xFFFFFFFF
 * (key "FONTCONFIG" also loads the value as font configuration). Any other
 * handle that names no document: 449, nothing is set. */
OVL_EXPORT int lyt_setproperty(lyt_dochandle dochandle, const char* key, const char* value);
/* Document or global property ("ERRORLIST" returns, globally also empties,
 * the error list); unknown key: 440 and an empty text; a handle other than
 * 0 / 0xFFFFFFFF that names no document: 449 and an empty text. */
OVL_EXPORT const char* lyt_getproperty(lyt_dochandle dochandle, const char* key);
/* ICU locale id such as "de_DE": 0, or -1 when ICU cannot parse it ("en_GB"
 * is then used). Does not touch the error state. */
OVL_EXPORT int lyt_setlocale(const char* localeid);

/* Images ---------------------------------------------------------------------- */

/* Keeps; always 0. Copies imgbuflen bytes into the image store under objectid. */
OVL_EXPORT int lyt_setimagedata(const char* objectid, const unsigned char* imgbuf, int imgbuflen, int imgtype);
/* Keeps. Frees every stored image. */
OVL_EXPORT int lyt_clearimages(void);
/* The stored or loaded image bytes (valid until the store is cleared); NULL
 * and 450 when not found. imgtype and imgsize may be NULL. */
OVL_EXPORT const unsigned char* lyt_image_getstream(const char* partition, const char* language, const char* filename,
                                                    const char* driverid, const char* extensions, int* imgtype,
                                                    int* imgsize);

/* Documents ------------------------------------------------------------------- */

/* Keeps. A layout-XML document for an empty or "XML" format, else a
 * report-markup document for "PDF", "PDF1.4", "PDF-1.4", "PDF14", "PDF-14",
 * "PDFA", "PDF/A", "PDF/A-1b", "PGX" or "PS" (any case). Any other format:
 * 0 and error 444. A live document under the same id (any case) is
 * destroyed. */
OVL_EXPORT lyt_dochandle lyt_doc_create(const char* docid, const char* outputformat);
/* Keeps. As lyt_doc_create, then reads the file (a relative name below the
 * folder "data", no ".." parts) and parses it as element calls; 0 when it
 * cannot (a syntax error also records error 442). */
OVL_EXPORT lyt_dochandle lyt_doc_load(const char* docid, const char* filename, const char* outputformat);
/* The document registered under docid (any case), else 0. */
OVL_EXPORT lyt_dochandle lyt_doc_find(const char* docid);
/* Keeps. 1 for an invalid handle. */
OVL_EXPORT int lyt_doc_destroy(lyt_dochandle dochandle);
OVL_EXPORT int lyt_doc_setencoding(lyt_dochandle dochandle, const char* encoding);
/* Lays out what is pending and ends the last page. */
OVL_EXPORT int lyt_doc_finish(lyt_dochandle dochandle);

/* Document input ------------------------------------------------------------------ */

OVL_EXPORT int lyt_rpt_startelement(lyt_dochandle dochandle, const char* objtype);
OVL_EXPORT int lyt_rpt_endelement(lyt_dochandle dochandle, const char* objtype);
/* 440 for an attribute the element does not know, 441 for a value it does
 * not take. */
OVL_EXPORT int lyt_rpt_setattribute(lyt_dochandle dochandle, const char* attr, const char* value);
/* Plain text, cut at line feeds and form feeds (each handed over as a piece
 * of its own). Text that holds the bytes of an image declared inside DATA
 * is handed over whole. An invalid handle gives 1, not 449. */
OVL_EXPORT int lyt_rpt_printtext(lyt_dochandle dochandle, const char* text);
OVL_EXPORT int lyt_rpt_printtextw(lyt_dochandle dochandle, const char16_t* text);
/* Report markup as XML. */
OVL_EXPORT int lyt_rpt_printxml(lyt_dochandle dochandle, const char* xmltext);
OVL_EXPORT int lyt_rpt_printxmlw(lyt_dochandle dochandle, const char16_t* xmltext);
/* XML replayed as element calls. */
OVL_EXPORT int lyt_rpt_xmlprint(lyt_dochandle dochandle, const char* xmltext);
OVL_EXPORT int lyt_rpt_xmlprintw(lyt_dochandle dochandle, const char16_t* xmltext);
OVL_EXPORT int lyt_doc_appendxml(lyt_dochandle dochandle, const char* xmltext);
OVL_EXPORT int lyt_doc_appendxmlw(lyt_dochandle dochandle, const char16_t* xmltext);
OVL_EXPORT int lyt_doc_xmlappend(lyt_dochandle dochandle, const char* xmltext);
OVL_EXPORT int lyt_doc_xmlappendw(lyt_dochandle dochandle, const char16_t* xmltext);
/* Keeps. Replays PGX text onto a report-markup document's output driver. */
OVL_EXPORT int lyt_doc_appendpgx(lyt_dochandle dochandle, const char* inbuf);
OVL_EXPORT int lyt_doc_appendpgxw(lyt_dochandle dochandle, const char16_t* inbuf);

/* Queries ----------------------------------------------------------------------- */

/* Attribute of the field or named element `name`, or the document property
 * `attr` for an empty name. */
OVL_EXPORT const char* lyt_rpt_getattribute(lyt_dochandle dochandle, const char* name, const char* attr);
/* Attribute names of a field joined by "\n"; NULL when there is no such field. */
OVL_EXPORT const char* lyt_rpt_getattributes(lyt_dochandle dochandle, const char* name);
/* Name of the first field containing the point on the page; empty when none. */
OVL_EXPORT const char* lyt_rpt_findfieldname(lyt_dochandle dochandle, int left, int top, int pagenum);
/* Field names joined by "\n". */
OVL_EXPORT const char* lyt_rpt_getfieldnames(lyt_dochandle dochandle);

/* Output -------------------------------------------------------------------------- */

/* Finishes the document and writes its whole output to the file. */
OVL_EXPORT int lyt_doc_output2file(lyt_dochandle dochandle, const char* filename);
/* Finishes the document; with a NULL buffer, or *bufsize below the output
 * size, sets *bufsize to the size and returns LYT_BUFFER_TOO_SMALL; else
 * writes exactly that many bytes (no NUL) and returns 0. */
OVL_EXPORT int lyt_doc_output2buf(lyt_dochandle dochandle, void* buffer, int* bufsize);
/* Finishes the document and returns its output text (NULL when empty). */
OVL_EXPORT const char* lyt_doc_getbuf(lyt_dochandle dochandle);

/* Errors, reset, styles ------------------------------------------------------------ */

/* Message of the current error; empty after success. */
OVL_EXPORT const char* lyt_geterror(void);
/* Destroys every document, resets fonts and global properties; returns 0. */
OVL_EXPORT int lyt_reset(void);
/* The XSI style file converted to documentstyle XML; empty when not found. */
OVL_EXPORT const char* lyt_xsi_convert(const char* xsiname);

/* Text services (do not touch the error state) ---------------------------------------- */

/* Line-break mask of len/2 UTF-16 units (len in bytes) into pbrk: ' ' where a
 * line may break after the unit, 'X' elsewhere; no NUL. Returns the unit
 * count, or -1 when ICU has no line-break iterator (mask all 'X') or pstr
 * or pbrk is NULL (nothing written). */
OVL_EXPORT int lyt_findlinebreak(const char16_t* pstr, int len, char* pbrk);
/* uflag 0: breaks after spaces only; otherwise as lyt_findlinebreak. */
OVL_EXPORT int lyt_findlinebreakex(const char16_t* pstr, int len, int uflag, char* pbrk);
/* Compiles a regular expression with ICU's flags (UREGEX_*); 0 when the
 * pattern does not compile. Matching is time-limited. */
OVL_EXPORT icu_handle icu_regex_create(const char* regexp, int flags);
/* 1 when the whole input matches; 0 otherwise, on timeout and for an invalid handle. */
OVL_EXPORT unsigned char icu_regex_match(icu_handle handle, const char* input);
/* Deletes a regular expression or transliterator; 0 is ignored. */
OVL_EXPORT void icu_regex_close(icu_handle handle);
/* From ICU's registry by id (rules NULL) or from rules; 0 on failure. */
OVL_EXPORT icu_handle icu_translit_create(const char* id, const char* rules);
/* Transliterates instr (instrlen is not used). When outstringsize exceeds the
 * result's byte count L, writes the result and a NUL and returns 0; else
 * writes nothing and returns L. -1 for an invalid handle. */
OVL_EXPORT int icu_translit_exec(icu_handle handle, const char* instr, int instrlen, char* outstring,
                                 uint32_t outstringsize);
/* Same as icu_regex_close. */
OVL_EXPORT void icu_translit_close(icu_handle handle);

#ifdef __cplusplus
}
#endif

#endif
