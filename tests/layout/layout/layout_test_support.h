// A document for layout tests: a renderer that measures (optionally drawing
// through a driver), a version, a page and page numbers as the tests set
// them. Texts use Courier, whose every character is 600/1000 em wide, so
// the numbers of a test can be worked out by hand: 10 points gives 6000
// millipoints per character.
#ifndef OV_TESTS_LAYOUT_TEST_SUPPORT_H
#define OV_TESTS_LAYOUT_TEST_SUPPORT_H

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "drivers/outputdriver.h"
#include "formatting/area.h"
#include "formatting/areadump.h"
#include "formatting/document.h"
#include "formatting/foobj.h"
#include "formatting/renderer.h"
#include "support/golden.h"
#include "support/testdocuments.h"

class TLayoutTestDocument : public TPageTestDocument {
public:
    explicit TLayoutTestDocument(double version = 3.0, std::unique_ptr<TPRTOutputDriver> driver = nullptr)
        : TPageTestDocument(version, std::move(driver))
    {
    }

    int CurrentPageNumber() const override { return pageNumber; }
    bool PageCountKnown() const override { return pageCountKnown; }
    int PageCount() const override { return pageCount; }

    int pageNumber = 1;
    bool pageCountKnown = false;
    int pageCount = 0;
};

// A root object of the document; the fixture releases it.
inline void courier(TPRTFOObj* object, double size = 10.0)
{
    object->font.family = "Courier";
    object->font.size = size;
}

inline TPRTFOText* add_text(TPRTFOObj* parent, const char16_t* text)
{
    auto* t = new TPRTFOText(parent, uwstring(text));
    return t;
}

// Compares text with a golden file of this folder; OV_UPDATE_GOLDEN=1
// rewrites the file (review it before committing).
inline void expect_golden(const std::string& name, const std::string& text)
{
    ovtest::ExpectGolden("layout/layout/golden/" + name, text);
}

// The texts of a line, joined.
inline std::string line_text(TPRTArea* line)
{
    std::string out;
    for (TPRTArea* child : line->Children()) {
        std::string bytes;
        child->GetText().ToUTF8(bytes);
        out += bytes;
    }
    return out;
}

#endif
