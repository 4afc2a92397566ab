// A document for the paragraph tests: a renderer that measures (optionally
// drawing through a driver), a version and a current page; DejaVu Sans in the
// registry and the locale en_GB for the test's time.
#ifndef OV_TESTS_LAYOUT_SHAPING_PARAGRAPH_SUPPORT_H
#define OV_TESTS_LAYOUT_SHAPING_PARAGRAPH_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/icuservices.h"
#include "drivers/outputdriver.h"
#include "fonts/fontregistry.h"
#include "formatting/area.h"
#include "formatting/document.h"
#include "formatting/foobj.h"
#include "formatting/renderer.h"
#include "shaping_test_support.h"
#include "support/testdocuments.h"

class TShapingTestDocument : public TPageTestDocument {
public:
    explicit TShapingTestDocument(double version = 6.0, std::unique_ptr<TPRTOutputDriver> driver = nullptr)
        : TPageTestDocument(version, std::move(driver))
    {
    }
};

// DejaVu Sans registered and en_GB in force; skips without the font.
class DejaVuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!register_dejavu())
            GTEST_SKIP() << "DejaVu Sans is not installed";
        dejavu = font_registry().FindFont("DejaVu Sans", 400, false);
        ASSERT_EQ(dejavu->GetKey(), "DEJAVU-SANS_NORMAL_400");
    }
    void TearDown() override { font_registry().Reset(); }

    TTemporaryLocale locale;
    TPRT_BaseFont* dejavu = nullptr;
};

// A paragraph object under a root group of the document, in DejaVu Sans.
struct TParagraphFixture {
    explicit TParagraphFixture(TPRTDocument& document, double size = 10.0)
        : root(new TPRTFOGroup(nullptr, &document)), paragraph(new TPRTFOParagraph(root))
    {
        for (TPRTFOObj* o : {static_cast<TPRTFOObj*>(root), static_cast<TPRTFOObj*>(paragraph)}) {
            o->font.family = "DejaVu Sans";
            o->font.size = size;
            o->font.weight = 400;
            o->font.italic = 0;
        }
        paragraph->margins = TPRTSides{};
    }
    ~TParagraphFixture() { TPRTFOObj::Release(root); }

    TPRTFOText* Add(const char16_t* text)
    {
        auto* t = new TPRTFOText(paragraph, uwstring(text));
        t->font = paragraph->font;
        return t;
    }

    TPRTFOGroup* root;
    TPRTFOParagraph* paragraph;
};

#endif
