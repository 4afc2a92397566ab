// Exports of settings, global and document properties, resolvers and the locale.
#include <type_traits>

#include "api/exports_support.h"
#include "core/errorreport.h"
#include "core/icuservices.h"
#include "fonts/fontconfigxml.h"
#include "fonts/fontregistry.h"
#include "formatting/document.h"
#include "formatting/imagemanager.h"
#include "ovlayout_api.h"

using namespace ovl_exports;

// The fonts and the image store keep the host's resolvers without the public
// header; their types must stay the header's.
static_assert(std::is_same_v<TFontResolverFnc, TLytFontResolverFnc>);
// If a signature changes on one side only, the build stops here, before a host function could be
// called through a pointer type that does not match it.
static_assert(std::is_same_v<TImageResolverFnc, TLytImageResolverFnc>);
// Because the types are identical, the resolver exports below can hand fncptr on without a cast.
static_assert(std::is_same_v<TImageDataResolverFnc, TLytImageDataResolverFnc>);
// The codes the fonts and drivers report with are the header's.
static_assert(static_cast<int>(kErrorFontRefused) == static_cast<int>(LYT_ERR_FONT_REFUSED) &&
              static_cast<int>(kErrorImageRefused) == static_cast<int>(LYT_ERR_IMAGE_REFUSED));

namespace {

// Both 0 and all bits set, which is what -1 becomes as a 32-bit handle, address the library as a
// whole and not a document.
bool is_global_handle(lyt_dochandle handle) { return handle == 0 || handle == 0xFFFFFFFFu; }

// Returned as it stands, unlike query_buffer, so the caller has to empty it. Global and document
// properties share this one string: a text returned by lyt_getproperty lasts only until that
// function is called again.
std::string& property_buffer()
{
    static std::string buffer;
    return buffer;
}

}  // namespace

extern "C" OVL_EXPORT int lyt_setfontconfig(const char* configdata)
{
    return guarded_status([&] {
        begin_export();
        // The parser is given the shared font registry and lives only for this call, so what it
        // loads stays in the registry after the parser is gone.
        TFontXmlParser parser(font_registry());
        // A null configdata is parsed as empty text. Whether that counts as a failure is left to
        // the parser.
        if (!parser.ParseText(text_arg(configdata)))
            print_manager().SetError(nullptr, LYT_ERR_GENERAL, "error loading font configuration");
        return print_manager().ErrorCode();
    });
}

// The pointer is passed on unchecked, null included, and must stay callable for as long as it is
// set as the resolver.
extern "C" OVL_EXPORT int lyt_setresolver_font(TLytFontResolverFnc fncptr)
{
    return guarded_status([&] {
        begin_export();
        print_manager().SetFontResolver(fncptr);
        return print_manager().ErrorCode();
    });
}

extern "C" OVL_EXPORT int lyt_setresolver_image(TLytImageResolverFnc fncptr)
{
    return guarded_status([&] {
        begin_export();
        print_manager().SetImageResolver(fncptr);
        return print_manager().ErrorCode();
    });
}

extern "C" OVL_EXPORT int lyt_setresolver_imagedata(TLytImageDataResolverFnc fncptr)
{
    return guarded_status([&] {
        begin_export();
        print_manager().SetImageDataResolver(fncptr);
        return print_manager().ErrorCode();
    });
}

extern "C" OVL_EXPORT int lyt_setproperty(lyt_dochandle dochandle, const char* key, const char* value)
{
    return guarded_status([&] {
        begin_export();
        TPrintManager& manager = print_manager();
        // Cleared here because document_of, unlike clear_and_find, neither clears the error state
        // nor records an invalid handle.
        manager.ClearError();
        // This test has to come first: document_of returns null for 0 and 0xFFFFFFFF too, so
        // global calls would otherwise end in the invalid-handle branch.
        if (is_global_handle(dochandle)) {
            manager.SetGlobalProperty(text_arg(key), text_arg(value));
        } else if (TPRTDocument* document = document_of(dochandle)) {
            document->SetProperty(text_arg(key), text_arg(value));
        } else {
            // A stale handle must not quietly set a property of the whole library.
            manager.SetError(nullptr, LYT_ERR_INVALID_DOCUMENT, kInvalidHandle);
        }
        return manager.ErrorCode();
    });
}

extern "C" OVL_EXPORT const char* lyt_getproperty(lyt_dochandle dochandle, const char* key)
{
    std::string& buffer = property_buffer();
    buffer.clear();
    return guarded("", [&]() -> const char* {
        begin_export();
        TPrintManager& manager = print_manager();
        manager.ClearError();
        const std::string name = text_arg(key);
        bool found = false;
        // Stays null for a global query, so an unknown global property is recorded without a
        // document, and an unknown document property with the one that was asked.
        const TPRTDocument* document = nullptr;
        if (is_global_handle(dochandle)) {
            buffer = manager.GetGlobalProperty(name, &found);
        } else if ((document = document_of(dochandle)) != nullptr) {
            buffer = document->GetProperty(name, &found);
        } else {
            manager.SetError(nullptr, LYT_ERR_INVALID_DOCUMENT, kInvalidHandle);
            // Leaves early so that the unknown-attribute error below does not replace the
            // invalid-handle error just recorded.
            return buffer.c_str();
        }
        // A property that is set to an empty value returns "" without an error; only a missing one
        // records LYT_ERR_UNKNOWN_ATTRIBUTE.
        if (!found) {
            buffer.clear();
            manager.SetError(document, LYT_ERR_UNKNOWN_ATTRIBUTE, "unknown attribute: " + name);
        }
        return buffer.c_str();
    });
}

// Reports through its return value alone: an exception gives -1 and leaves the error state as it
// was. A null localeid is passed on as empty text.
extern "C" OVL_EXPORT int lyt_setlocale(const char* localeid)
{
    return guarded_quietly(-1, [&] { return library_locale_set(text_arg(localeid).c_str()); });
}
