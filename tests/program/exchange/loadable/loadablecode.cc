// A shared library in the form of an SQLite extension that leaves a mark
// when it is loaded: the file OV_LOADABLE_CODE_MARK names. No query of a
// data source may load it.

#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(void*, char**, const void*)
{
    if (const char* mark = std::getenv("OV_LOADABLE_CODE_MARK"))
        if (std::FILE* f = std::fopen(mark, "w")) {
            std::fputs("loaded\n", f);
            std::fclose(f);
        }
    return 0;
}
