// Load and unload of the shared library. The library's state lives in
// objects made on first use; loading makes them at once, in the order in
// which they rely on one another, and unloading empties them in reverse
// (documents first) while every one of them still exists.
//
// Only the shared library links this file (whole archive); programs and
// tests that link the library statically make the objects on first use.
#include <cstdlib>

#include "api/printmanager.h"
#include "api/stylecollector.h"
#include "api/xsiconverter.h"
#include "core/strutil.h"
#include "fonts/encodings.h"
#include "fonts/fontregistry.h"
#include "fonts/glyphlist.h"
#include "formatting/colormanager.h"
#include "formatting/imagemanager.h"

namespace {

// In the order in which they rely on one another.
void make_library_objects()
{
    charset_alias_map();
    pdf_encodings();
    utf8_encoding();
    glyph_list();
    font_registry();
    image_manager();
    color_manager();
    print_manager();
    library_xsi_converter();
    library_style_collector();
}

void library_unload()
{
    try {
        // Documents hold fonts, images and drivers: they go while all of
        // those still exist.
        release_print_manager();
        image_manager().Clear();
        // The colour table is fixed from its construction: nothing to empty.
        TXsiConverter& converter = library_xsi_converter();
        converter.SetPropertyLookup(nullptr);  // no print manager any more
        converter.Convert(std::string());      // empties the result text
        // The style collector keeps nothing between two collections.
        font_registry().Reset();
    } catch (...) {
        // Unloading cannot report anything; what is left goes with the objects.
    }
}

__attribute__((constructor)) void library_load()
{
    try {
        make_library_objects();
    } catch (...) {
        // Out of memory while loading: whatever is missing is made on first use.
    }
    // Registered after the objects were made, so that it runs before any of
    // them is destroyed: at dlclose and at the exit of the process alike. (A
    // destructor function would run after them at exit.)
    std::atexit(library_unload);
}

}  // namespace
