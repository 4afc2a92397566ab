// The library's version text: what it is, where it runs, how it was built
// and the declarations of its exports.
#include "ovlayout_api.h"

#if defined(__x86_64__)
// Each of these macros has to expand to a string literal, because kVersionText is put together by
// joining neighbouring literals at compile time. A 64-bit x86 build gives "LINUX X86_64 64BIT" in
// the SupportedOS element.
#define OVL_CPU "X86_64"
#elif defined(__aarch64__)
// Compilers for 64-bit Arm define __aarch64__ and not __arm__, so the two Arm branches cannot both
// apply and their order does not matter.
#define OVL_CPU "AARCH64"
#elif defined(__i386__)
// GCC and Clang define __i386__ for 32-bit x86 targets in general, so a build with -m32 on a
// 64-bit machine reports I386: the text describes the target, not the machine that compiled it.
#define OVL_CPU "I386"
#elif defined(__arm__)
#define OVL_CPU "ARM"
#else
// Keeps the library buildable on other processors. A 64-bit RISC-V build, for example, reports
// "LINUX UNKNOWN CPU 64BIT".
#define OVL_CPU "UNKNOWN CPU"
#endif

#if defined(__LP64__)
// __LP64__ means that long and pointers have 64 bits. It is tested apart from the processor
// because the two can differ: the x32 ABI defines __x86_64__ but not __LP64__, and so gives
// "X86_64 32BIT".
#define OVL_WORD "64BIT"
#else
#define OVL_WORD "32BIT"
#endif

#if defined(__clang__)
// Clang has to be tested before GCC because it defines __GNUC__ as well; in the other order a
// Clang build would be reported as GCC. __clang_version__ is itself a string literal, so it joins
// the text without conversion.
#define OVL_COMPILER "Clang " __clang_version__
#elif defined(__GNUC__)
// __VERSION__ is a string literal too, unlike the numeric __GNUC__, which could not be joined to
// the text this way. Another compiler that defines __GNUC__ for compatibility also ends up in this
// branch.
#define OVL_COMPILER "GCC " __VERSION__
#else
// Without this branch OVL_COMPILER would be undefined for other compilers and kVersionText would
// not compile.
#define OVL_COMPILER "unknown compiler"
#endif

// Makes one numbered element: OVL_FN(7, "int lyt_clearimages(void)") becomes
// <ExportedFunction7>int lyt_clearimages(void)</ExportedFunction7> and a line break. Both tags
// take their number from the same argument, so they always match, but the numbering itself is by
// hand and a new entry needs the next free number. The # operator does not expand macros, so n has
// to be written as a plain number. The declaration is a quoted text that the compiler does not
// compare with the header: a changed signature has to be changed here too, and since nothing is
// escaped, it must not contain < or &.
#define OVL_FN(n, declaration) "<ExportedFunction" #n ">" declaration "</ExportedFunction" #n ">\n"

namespace {

// One line per element; the declarations name document handles DWORD, as
// the interface has always described them.
const char kVersionText[] =
    "<FILEVERSIONINFO>\n"
    "<ModuleName>OVLAYOUT LIBRARY (ICU)</ModuleName>\n"
    "<SupportedOS>LINUX " OVL_CPU " " OVL_WORD "</SupportedOS>\n"
    "<Compiler>" OVL_COMPILER
    "</Compiler>\n" OVL_FN(1, "const char* getfileversioninfo(void)") OVL_FN(2, "int lyt_setfontconfig(const char* configdata)") OVL_FN(
        3,
        "int lyt_setresolver_font(TLytFontResolverFnc fncptr)") OVL_FN(4,
                                                                       "int lyt_setresolver_image(TLytImageResolverFnc fncptr)")
        OVL_FN(5, "int lyt_setresolver_imagedata(TLytImageDataResolverFnc fncptr)") OVL_FN(
            6, "int lyt_setimagedata(const char* objectid, const unsigned char* imgbuf, int imgbuflen, int imgtype)")
            OVL_FN(7, "int lyt_clearimages(void)") OVL_FN(
                8,
                "const unsigned char* lyt_image_getstream(const char* partition, const char* language, "
                "const char* filename, const char* driverid, const char* extensions, int* imgtype, int* imgsize)")
                OVL_FN(9, "DWORD lyt_doc_load(const char* docid, const char* filename, const char* outputformat)") OVL_FN(
                    10,
                    "DWORD lyt_doc_create(const char* docid, const char* outputformat)") OVL_FN(11,
                                                                                                "int lyt_doc_destroy(DWORD dochandle)")
                    OVL_FN(12, "int lyt_doc_finish(DWORD dochandle)") OVL_FN(13, "DWORD lyt_doc_find(const char* docid)") OVL_FN(
                        14, "int lyt_doc_setencoding(DWORD dochandle, const char* encoding)")
                        OVL_FN(15, "int lyt_setproperty(DWORD dochandle, const char* key, const char* value)") OVL_FN(
                            16, "const char* lyt_getproperty(DWORD dochandle, const char* key)")
                            OVL_FN(17, "int lyt_doc_appendxml(DWORD dochandle, const char* xmltext)") OVL_FN(
                                18, "int lyt_doc_appendpgx(DWORD dochandle, const char* inbuf)")
                                OVL_FN(19, "int lyt_doc_xmlappend(DWORD dochandle, const char* xmltext)") OVL_FN(
                                    20, "int lyt_rpt_printtext(DWORD dochandle, const char* text)")
                                    OVL_FN(21, "int lyt_rpt_printxml(DWORD dochandle, const char* xmltext)") OVL_FN(
                                        22, "int lyt_rpt_xmlprint(DWORD dochandle, const char* xmltext)")
                                        OVL_FN(23, "int lyt_rpt_startelement(DWORD dochandle, const char* objtype)") OVL_FN(
                                            24, "int lyt_rpt_endelement(DWORD dochandle, const char* objtype)")
                                            OVL_FN(25, "int lyt_rpt_setattribute(DWORD dochandle, const char* attr, const char* value)") OVL_FN(
                                                26,
                                                "const char* lyt_rpt_getattribute(DWORD dochandle, const char* name, const char* attr)")
                                                OVL_FN(27, "const char* lyt_rpt_getattributes(DWORD dochandle, const char* name)") OVL_FN(
                                                    28,
                                                    "const char* lyt_rpt_findfieldname(DWORD dochandle, int left, int top, int pagenum)")
                                                    OVL_FN(29, "const char* lyt_rpt_getfieldnames(DWORD dochandle)") OVL_FN(
                                                        30,
                                                        "int lyt_doc_output2file(DWORD dochandle, const char* filename)")
                                                        OVL_FN(
                                                            31,
                                                            "int lyt_doc_output2buf(DWORD dochandle, void* buffer, int* bufsize)")
                                                            OVL_FN(32, "const char* lyt_doc_getbuf(DWORD dochandle)") OVL_FN(
                                                                33,
                                                                "int lyt_reset(void)") OVL_FN(34,
                                                                                              "const char* lyt_geterror(void)")
                                                                OVL_FN(35, "const char* lyt_xsi_convert(const char* xsiname)") OVL_FN(
                                                                    36,
                                                                    "int lyt_findlinebreak(const char16_t* pstr, int len, char* pbrk)")
                                                                    OVL_FN(
                                                                        37,
                                                                        "int lyt_findlinebreakex(const char16_t* pstr, int len, int uflag, char* pbrk)")
                                                                        OVL_FN(
                                                                            38,
                                                                            "int lyt_setlocale(const char* localeid)") "<BuildType>ICU REL</BuildType>\n"
                                                                                                                       "<BuildDate>" __DATE__
                                                                                                                       " " __TIME__
                                                                                                                       "</BuildDate>\n"
                                                                                                                       "<FileVersion>01.01.0529</FileVersion>\n"
                                                                                                                       "<LegalCopyright>Copyright (C) the Orvanel developers</LegalCopyright>\n"
                                                                                                                       "</FILEVERSIONINFO>";

}  // namespace

// The text is a constant built at compile time, so the pointer stays valid while the library is
// loaded, repeated calls return the same one, and the host must not free it. The call needs no
// begin_export or guard, since it allocates nothing, cannot throw and leaves the error state
// alone. __DATE__ and __TIME__ are fixed when this source is compiled, so a build that recompiles
// only other sources keeps the earlier date.
extern "C" OVL_EXPORT const char* getfileversioninfo(void) { return kVersionText; }
