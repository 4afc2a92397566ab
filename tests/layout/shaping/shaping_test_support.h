// Shared pieces of the shaping tests: the installed DejaVu Sans registered
// as a glyph-id font, hb-shape run on the same font and text for the
// reference, and small UTF helpers.
#ifndef OV_TESTS_LAYOUT_SHAPING_SUPPORT_H
#define OV_TESTS_LAYOUT_SHAPING_SUPPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/uwstring.h"

inline const std::string kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool file_present(const std::string& path);
bool hb_shape_present();

// Registers DejaVu Sans (Identity-H) in the library's font registry under
// the family "DejaVu Sans" (weight 400, upright); false when the font file
// is absent. Reset the registry after the test.
bool register_dejavu();

// One glyph as hb-shape prints it (font units at --font-size=upem).
struct THbGlyph {
    int glyph = 0;
    int cluster = 0;
    int dx = 0;
    int dy = 0;
    int ax = 0;
    int ay = 0;
};

// hb-shape over the font file with explicit direction ("ltr"/"rtl"), script
// (ISO 15924) and language, the text and its context given as UTF-16. False
// when hb-shape could not be run or its output not read.
bool run_hb_shape(const std::string& fontFile, const uwstring& text, const char* direction, const char* script,
                  const char* language, std::vector<THbGlyph>& out, const uwstring& before = uwstring(),
                  const uwstring& after = uwstring());

std::string utf8(const uwstring& text);

#define SKIP_WITHOUT_DEJAVU()                                                                                          \
    do {                                                                                                               \
        if (!file_present(kDejaVuSansFile))                                                                            \
            GTEST_SKIP() << "DejaVu Sans is not installed";                                                            \
    } while (0)

#define SKIP_WITHOUT_HB_SHAPE()                                                                                        \
    do {                                                                                                               \
        if (!hb_shape_present())                                                                                       \
            GTEST_SKIP() << "hb-shape (libharfbuzz-bin) is not installed";                                             \
    } while (0)

#endif
