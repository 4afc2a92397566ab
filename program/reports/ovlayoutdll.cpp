/*
 * Binds the layout library at run time and offers its C functions as methods taking Qt types. A
 * wrapper method first calls Ready(), which loads the library on first use, then picks its export
 * through OV_EXPORT, with texts turned into UTF-8 by U8. Without a library the wrappers return 0,
 * false, null or an empty value and FLastError holds dllInitFailure, whereas an export that
 * resolvefunction() cannot find raises ELayoutExportMissing. Handle, slots and FLastError are
 * shared by all callers of the one object that OVLayoutDLL() returns, and nothing here locks them.
 */
#include "reports/ovlayoutdll.h"

#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>

#include <cstring>
#include <vector>

namespace {

// Serves both as a file name beside the executable and as a bare name; having no slash, the bare
// name makes dlopen search the loader's own paths.
constexpr const char* kLibraryName = "libovlayout.so.1";

// A NUL-terminated UTF-8 copy of a text that lives as long as the object.
struct U8 {
    explicit U8(const QString& s) : bytes(s.toUtf8()) {}
    // The pointer is valid only while the object lives. A temporary U8 in an argument list lasts
    // until the call has returned, which is enough for the call itself. An empty or null QString
    // yields a pointer to "", not a null pointer.
    operator const char*() const { return bytes.constData(); }
    QByteArray bytes;
};

} // namespace

// The addresses are kept untyped; OV_EXPORT supplies the signature from the C prototype at the
// place of the call. A new export needs a slot here and a wrapper that names both.
struct TOVLayoutDLL::Slots {
    void* doc_create = nullptr;
    void* doc_destroy = nullptr;
    void* doc_setencoding = nullptr;
    void* doc_output2file = nullptr;
    void* doc_output2buf = nullptr;
    void* doc_getbuf = nullptr;
    void* doc_find = nullptr;
    void* doc_appendxml = nullptr;
    void* doc_appendpgx = nullptr;
    void* doc_finish = nullptr;
    void* rpt_startelement = nullptr;
    void* rpt_endelement = nullptr;
    void* rpt_setattribute = nullptr;
    void* rpt_printtext = nullptr;
    void* rpt_printxml = nullptr;
    void* xsi_convert = nullptr;
    void* setproperty = nullptr;
    void* getproperty = nullptr;
    void* setfontconfig = nullptr;
    void* setimagedata = nullptr;
    void* setresolver_image = nullptr;
    void* setresolver_imagedata = nullptr;
    void* setresolver_font = nullptr;
    void* clearimages = nullptr;
    void* reset = nullptr;
    void* geterror = nullptr;
    void* regex_create = nullptr;
    void* regex_match = nullptr;
    void* regex_close = nullptr;
    void* translit_create = nullptr;
    void* translit_exec = nullptr;
    void* translit_close = nullptr;
    void* versioninfo = nullptr;
};

TOVLayoutDLL::TOVLayoutDLL() : FSlots(new Slots) {}

// The handle is null if no wrapper was ever called or loading failed, and dlclose must not get
// that. After dlclose the addresses in the slots are dead, so no wrapper may run from here on.
TOVLayoutDLL::~TOVLayoutDLL()
{
    if (FDLLHandle)
        dlclose(FDLLHandle);
    delete FSlots;
}

void TOVLayoutDLL::initialize()
{
    QString file = FLibraryPath;
    if (file.isEmpty())
        file = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kLibraryName));
    // RTLD_NOW makes a library with unresolved symbols fail here, where it can be reported, and
    // not in the middle of a report. RTLD_LOCAL keeps its symbols from satisfying those of
    // libraries loaded later. A path set in FLibraryPath is the only one tried; the second attempt
    // below is for the default location.
    FDLLHandle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FDLLHandle && FLibraryPath.isEmpty()) {
        // Installed: the library folder named by the executable's run path.
        FDLLHandle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    }
    if (!FDLLHandle) {
        // dlerror() describes the latest failure and forgets it once read, so it is fetched before
        // any other work; it may return null, hence the test below.
        const char* why = dlerror();
        const QString key = QStringLiteral("LAYOUTLIB_LOAD_FAILED");
        const QString text = LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), key,
                                              QStringLiteral("Fatal error: Unable to load %s\\n%s"),
                                              {file, QString::fromLocal8Bit(why ? why : "")});
        ShowMessageDialog(text, LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), key, QStringLiteral("Orvanel")),
                          ov::MessageKind::Error, 0, 2, ov::mbOK);
        // FDLLInitialized stays false on this path, so the next wrapper call tries to load again
        // and shows the message again.
        FLastError = dllInitFailure;
        return;
    }
    FDLLVersion = getdllversion();
    // Set before OnInitialize runs, so that a handler calling wrappers of this object finds it
    // ready and does not enter initialize() a second time.
    FDLLInitialized = true;
    if (OnInitialize)
        OnInitialize(this);
}

QString TOVLayoutDLL::getdllversion()
{
    // The library describes itself as FILEVERSIONINFO XML; its FileVersion
    // value with blanks removed and commas as points.
    dlerror();
    auto fn = reinterpret_cast<decltype(&getfileversioninfo)>(dlsym(FDLLHandle, "getfileversioninfo"));
    if (!fn)
        return {};
    const QString info = QString::fromUtf8(fn());
    static const QRegularExpression re(QStringLiteral("<FileVersion>([^<]*)</FileVersion>"));
    const auto m = re.match(info);
    if (!m.hasMatch())
        return {};
    QString v = m.captured(1);
    v.remove(QLatin1Char(' '));
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    return v;
}

// Needs a loaded library, so Ready() has to succeed first. The error code is set before the throw,
// so whoever catches the exception can still read it until a later Ready(true) clears it.
void* TOVLayoutDLL::resolvefunction(const char* name)
{
    void* p = dlsym(FDLLHandle, name);
    if (!p) {
        FLastError = dllUnresolvedFnc;
        throw ELayoutExportMissing(std::string("Function ") + name + " could not be resolved!");
    }
    return p;
}

// The code is cleared before loading, not after, so that a dllInitFailure set by initialize()
// survives. With clear false, a code left by an earlier call is kept. The result rests on the
// handle, which is what the export lookup needs.
bool TOVLayoutDLL::Ready(bool clear)
{
    if (clear)
        FLastError = dllOk;
    if (!FDLLInitialized)
        initialize();
    return FDLLHandle != nullptr;
}

// One name gives both the pointer type and the symbol text, so the two cannot drift apart. The
// "::" picks the C function where a method has the same name, as icu_regex_create does. decltype
// does not evaluate its operand, so the program needs no link to the library.
#define OV_EXPORT(slot, fn) Export<decltype(&::fn)>(FSlots->slot, #fn)

lyt_dochandle TOVLayoutDLL::doc_create(const QString& docid, const QString& outputformat)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(doc_create, lyt_doc_create)(U8(docid), U8(outputformat));
}

int TOVLayoutDLL::doc_destroy(lyt_dochandle dochandle)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(doc_destroy, lyt_doc_destroy)(dochandle);
}

int TOVLayoutDLL::doc_setencoding(lyt_dochandle dochandle, const QString& encodingname)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(doc_setencoding, lyt_doc_setencoding)(dochandle, U8(encodingname));
}

int TOVLayoutDLL::doc_output2file(lyt_dochandle dochandle, const QString& filename)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(doc_output2file, lyt_doc_output2file)(dochandle, U8(filename));
}

// The size goes by address, so the library can write to the caller's variable as well as read it.
int TOVLayoutDLL::doc_output2buf(lyt_dochandle dochandle, void* suppliedbuf, int& suppliedbufsize)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(doc_output2buf, lyt_doc_output2buf)(dochandle, suppliedbuf, &suppliedbufsize);
}

// Hands out the library's own pointer without copying, unlike geterror() or getproperty(), so its
// lifetime is up to the library.
const char* TOVLayoutDLL::doc_getbuf(lyt_dochandle dochandle)
{
    if (!Ready(true))
        return nullptr;
    return OV_EXPORT(doc_getbuf, lyt_doc_getbuf)(dochandle);
}

lyt_dochandle TOVLayoutDLL::doc_find(const QString& docid)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(doc_find, lyt_doc_find)(U8(docid));
}

// Ready(false) leaves FLastError as it was, so an earlier failure is still visible after this
// call; setfontconfig() does the same.
int TOVLayoutDLL::doc_appendxml(lyt_dochandle dochandle, const QString& inbuf)
{
    if (!Ready(false))
        return 0;
    return OV_EXPORT(doc_appendxml, lyt_doc_appendxml)(dochandle, U8(inbuf));
}

// The bytes go through as they stand, with no conversion to UTF-8 and no length.
int TOVLayoutDLL::doc_appendpgx(lyt_dochandle dochandle, const QByteArray& inbuf)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(doc_appendpgx, lyt_doc_appendpgx)(dochandle, inbuf.constData());
}

int TOVLayoutDLL::doc_finish(lyt_dochandle dochandle)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(doc_finish, lyt_doc_finish)(dochandle);
}

int TOVLayoutDLL::rpt_startelement(lyt_dochandle dochandle, const QString& objtype)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(rpt_startelement, lyt_rpt_startelement)(dochandle, U8(objtype));
}

int TOVLayoutDLL::rpt_endelement(lyt_dochandle dochandle, const QString& objtype)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(rpt_endelement, lyt_rpt_endelement)(dochandle, U8(objtype));
}

int TOVLayoutDLL::rpt_setattribute(lyt_dochandle dochandle, const QString& attr, const QString& value)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(rpt_setattribute, lyt_rpt_setattribute)(dochandle, U8(attr), U8(value));
}

int TOVLayoutDLL::rpt_printtext(lyt_dochandle dochandle, const QString& text)
{
    // Ready() comes first, so even an empty text loads the library and clears FLastError; only the
    // call into the library is skipped.
    if (!Ready(true) || text.isEmpty())
        return 0;
    return OV_EXPORT(rpt_printtext, lyt_rpt_printtext)(dochandle, U8(text));
}

int TOVLayoutDLL::rpt_printxml(lyt_dochandle dochandle, const QString& text)
{
    if (!Ready(true) || text.isEmpty())
        return 0;
    return OV_EXPORT(rpt_printxml, lyt_rpt_printxml)(dochandle, U8(text));
}

QByteArray TOVLayoutDLL::xsi_convert(const QByteArray& xsiname)
{
    if (!Ready(true))
        return {};
    // Copies the returned text up to its NUL, so the caller's value no longer depends on the
    // library's memory; a null result gives an empty array.
    return QByteArray(OV_EXPORT(xsi_convert, lyt_xsi_convert)(xsiname.constData()));
}

int TOVLayoutDLL::setproperty(lyt_dochandle dochandle, const QByteArray& key, const QByteArray& value)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(setproperty, lyt_setproperty)(dochandle, key.constData(), value.constData());
}

QByteArray TOVLayoutDLL::getproperty(lyt_dochandle dochandle, const QByteArray& key)
{
    if (!Ready(true))
        return {};
    return QByteArray(OV_EXPORT(getproperty, lyt_getproperty)(dochandle, key.constData()));
}

int TOVLayoutDLL::setfontconfig(const QString& configdata)
{
    if (!Ready(false))
        return 0;
    return OV_EXPORT(setfontconfig, lyt_setfontconfig)(U8(configdata));
}

int TOVLayoutDLL::setimagedata(const QByteArray& objectid, const unsigned char* imgbuf, int imgbuflen, int imgtype)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(setimagedata, lyt_setimagedata)(objectid.constData(), imgbuf, imgbuflen, imgtype);
}

int TOVLayoutDLL::setresolver_image(TLytImageResolverFnc fncptr)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(setresolver_image, lyt_setresolver_image)(fncptr);
}

int TOVLayoutDLL::setresolver_imagedata(TLytImageDataResolverFnc fncptr)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(setresolver_imagedata, lyt_setresolver_imagedata)(fncptr);
}

int TOVLayoutDLL::setresolver_font(TLytFontResolverFnc fncptr)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(setresolver_font, lyt_setresolver_font)(fncptr);
}

int TOVLayoutDLL::clearimages()
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(clearimages, lyt_clearimages)();
}

int TOVLayoutDLL::reset()
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(reset, lyt_reset)();
}

// Returns the library's own error text, not FLastError, which this call clears; read that code
// beforehand if it matters.
QByteArray TOVLayoutDLL::geterror()
{
    if (!Ready(true))
        return {};
    return QByteArray(OV_EXPORT(geterror, lyt_geterror)());
}

icu_handle TOVLayoutDLL::icu_regex_create(const QString& regexp, int flags)
{
    if (!Ready(true))
        return 0;
    return OV_EXPORT(regex_create, icu_regex_create)(U8(regexp), flags);
}

bool TOVLayoutDLL::icu_regex_match(icu_handle regexphandle, const QString& input)
{
    // A zero handle, which icu_regex_create() returns when the library is not loaded, counts as no
    // match and never reaches the library.
    if (!Ready(true) || regexphandle == 0)
        return false;
    return OV_EXPORT(regex_match, icu_regex_match)(regexphandle, U8(input)) != 0;
}

void TOVLayoutDLL::icu_regex_close(icu_handle regexhandle)
{
    if (!Ready(true))
        return;
    OV_EXPORT(regex_close, icu_regex_close)(regexhandle);
}

icu_handle TOVLayoutDLL::icu_translit_create(const QString& id, const QString& rules)
{
    if (!Ready(true))
        return 0;
    const U8 r(rules);
    // Empty rules are passed as a null pointer, since U8 alone would turn them into "".
    return OV_EXPORT(translit_create, icu_translit_create)(U8(id), rules.isEmpty() ? nullptr : r.bytes.constData());
}

int TOVLayoutDLL::icu_translit_exec(icu_handle translithandle, const QString& instr, QString& outstring)
{
    outstring.clear();
    if (!Ready(true))
        return 0;
    // The export is looked up once for up to two calls, and the named copy keeps text and length
    // in step. The length counts UTF-8 bytes, not QString characters: "é" counts as 2.
    auto fn = OV_EXPORT(translit_exec, icu_translit_exec);
    const U8 in(instr);
    std::vector<char> buf(201, 0);
    // The first try offers 200 bytes of a zeroed 201. A positive result is taken as the size
    // needed: 350 leads to a fresh buffer of 351 bytes and a second call that is told 351.
    int res = fn(translithandle, in, static_cast<int>(in.bytes.size()), buf.data(), 200);
    if (res > 0) {
        buf.assign(static_cast<size_t>(res) + 1, 0);
        res = fn(translithandle, in, static_cast<int>(in.bytes.size()), buf.data(), res + 1);
    }
    // Only 0 fills outstring; on any other result it stays empty, as cleared at the start, and the
    // code goes back to the caller. strnlen stops at the buffer's end if no NUL was written.
    if (res == 0)
        outstring = QString::fromUtf8(buf.data(), static_cast<qsizetype>(strnlen(buf.data(), buf.size())));
    return res;
}

void TOVLayoutDLL::icu_translit_close(icu_handle translithandle)
{
    if (!Ready(true))
        return;
    OV_EXPORT(translit_close, icu_translit_close)(translithandle);
}

TOVLayoutDLL& OVLayoutDLL()
{
    // Created on the first call and destroyed at program exit, which unloads the library. Creating
    // it loads nothing; that waits for the first wrapper call.
    static TOVLayoutDLL binding;
    return binding;
}
