#pragma once
// The program's one way into the layout library. libovlayout.so.1 is loaded
// with dlopen at the first call that needs it (beside the executable first),
// each export is looked up by name on its first use and cached; a failed load
// is retried at the next call. Every wrapper converts the program's texts to
// UTF-8 copies that live for the call and returns the export's result as it
// is; the binding never inspects a library status.
//
// Without the library each wrapper shows one message naming the file it
// tried, and returns 0, an empty text or false. An export missing from the
// library throws ELayoutExportMissing, which ends the calling operation.

#include "ovlayout_api.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

enum TDLLErrorStatus { dllOk = 0, dllUnresolvedFnc = 1, dllInitFailure = 2 };

class TOVLayoutDLL;
using TOnLayoutDLLInitialize = void (*)(TOVLayoutDLL* sender);

class ELayoutExportMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TOVLayoutDLL {
public:
    TOVLayoutDLL();
    ~TOVLayoutDLL();
    TOVLayoutDLL(const TOVLayoutDLL&) = delete;
    TOVLayoutDLL& operator=(const TOVLayoutDLL&) = delete;

    // The library file to load; empty (the default) means libovlayout.so.1
    // beside the executable, then the system's search through the
    // executable's run path.
    void SetLibraryPath(const QString& path) { FLibraryPath = path; }

    TOnLayoutDLLInitialize OnInitialize = nullptr;
    TDLLErrorStatus ErrorState() const { return FLastError; }
    const QString& DLLVersion() const { return FDLLVersion; }
    bool Loaded() const { return FDLLHandle != nullptr; }

    lyt_dochandle doc_create(const QString& docid, const QString& outputformat);
    int doc_destroy(lyt_dochandle dochandle);
    int doc_setencoding(lyt_dochandle dochandle, const QString& encodingname);
    int doc_output2file(lyt_dochandle dochandle, const QString& filename);
    int doc_output2buf(lyt_dochandle dochandle, void* suppliedbuf, int& suppliedbufsize);
    const char* doc_getbuf(lyt_dochandle dochandle);
    lyt_dochandle doc_find(const QString& docid);
    int doc_appendxml(lyt_dochandle dochandle, const QString& inbuf);
    int doc_appendpgx(lyt_dochandle dochandle, const QByteArray& inbuf);
    int doc_finish(lyt_dochandle dochandle);
    int rpt_startelement(lyt_dochandle dochandle, const QString& objtype);
    int rpt_endelement(lyt_dochandle dochandle, const QString& objtype);
    int rpt_setattribute(lyt_dochandle dochandle, const QString& attr, const QString& value);
    int rpt_printtext(lyt_dochandle dochandle, const QString& text);
    int rpt_printxml(lyt_dochandle dochandle, const QString& text);
    QByteArray xsi_convert(const QByteArray& xsiname);
    int setproperty(lyt_dochandle dochandle, const QByteArray& key, const QByteArray& value);
    QByteArray getproperty(lyt_dochandle dochandle, const QByteArray& key);
    int setfontconfig(const QString& configdata);
    int setimagedata(const QByteArray& objectid, const unsigned char* imgbuf, int imgbuflen, int imgtype);
    int setresolver_image(TLytImageResolverFnc fncptr);
    int setresolver_imagedata(TLytImageDataResolverFnc fncptr);
    int setresolver_font(TLytFontResolverFnc fncptr);
    int clearimages();
    int reset();
    QByteArray geterror();
    icu_handle icu_regex_create(const QString& regexp, int flags);
    bool icu_regex_match(icu_handle regexphandle, const QString& input);
    void icu_regex_close(icu_handle regexhandle);
    icu_handle icu_translit_create(const QString& id, const QString& rules);
    int icu_translit_exec(icu_handle translithandle, const QString& instr, QString& outstring);
    void icu_translit_close(icu_handle translithandle);

private:
    // Common start of a wrapper: clears the error state when asked, loads
    // the library when needed; false when it is not loaded.
    bool Ready(bool clear);
    void initialize();
    void* resolvefunction(const char* name);
    template <typename F>
    F Export(void*& slot, const char* name)
    {
        if (!slot)
            slot = resolvefunction(name);
        return reinterpret_cast<F>(slot);
    }
    QString getdllversion();

    void* FDLLHandle = nullptr;
    bool FDLLInitialized = false;
    QString FDLLVersion;
    TDLLErrorStatus FLastError = dllOk;
    QString FLibraryPath;

    // Entry-point cache, one slot per bound export.
    struct Slots;
    Slots* FSlots;
};

// The program's one binding object.
TOVLayoutDLL& OVLayoutDLL();
