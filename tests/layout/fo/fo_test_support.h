// Test doubles shared by the formatting-object tests.
#ifndef OV_TESTS_FO_TEST_SUPPORT_H
#define OV_TESTS_FO_TEST_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "core/containers.h"
#include "core/strutil.h"
#include "drivers/recordingdriver.h"
#include "formatting/document.h"
#include "formatting/fosvg.h"
#include "formatting/renderer.h"
#include "support/testdocuments.h"

// A picture that counts its instances and reads "viewBox" and "height".
class FakePicture : public TSVGPicture {
public:
    static inline int alive = 0;
    FakePicture() { ++alive; }
    ~FakePicture() override { --alive; }

    void SetTransform(const TAffineMatrix& transform) override { lastTransform = transform; }
    void Render(TPRTRenderer&) override { ++renders; }
    void ApplyRootAttributes(const TArgStringList& attributes) override
    {
        bool found = false;
        const std::string box = attributes.GetValue("viewBox", &found);
        if (found) {
            TStringTokenizer tokens(box, " ,", false);
            std::vector<double> numbers;
            while (tokens.HasMoreTokens())
                numbers.push_back(str_to_double(tokens.NextToken()));
            if (numbers.size() == 4) {
                viewBoxWidth = numbers[2];
                viewBoxHeight = numbers[3];
                hasViewBox = true;
            }
        }
        const std::string h = attributes.GetValue("svg-height", &found);
        if (found)
            height = str_to_double(h);
    }

    TAffineMatrix lastTransform;
    int renders = 0;
};

// Installs a factory of FakePicture for the life of the object.
struct FakePictureFactory {
    FakePictureFactory()
    {
        set_svg_picture_factory([](TPRTRenderer*) { return std::make_unique<FakePicture>(); });
    }
    ~FakePictureFactory() { set_svg_picture_factory(nullptr); }
};

// A document with what formatting objects and area drawing ask of it: a
// renderer over a recording driver, the VAR state, the objects it was told
// to forget, a first-page master, a current page and a page-format area.
class FakeDocument : public TStubDocument {
public:
    FakeDocument()
    {
        auto driver = std::make_unique<TRecordingDriver>();
        recorder = driver.get();
        renderer = std::make_unique<TPRTRenderer>(this, std::move(driver));
        recorder->Clear();
    }

    int SetAttribute(const std::string&, const std::string&) override { return 440; }

    TPRTRenderer* GetRenderer() const override { return renderer.get(); }
    bool InVariableText() const override { return variableText; }
    void SetVariableText(bool on) override { variableText = on; }
    void ForgetObject(TPRTFOObj* object) override { forgotten.push_back(object); }
    TPRTFOPageMaster* FirstPageMaster() const override { return firstMaster; }
    double DefaultFontSize() const override { return defaultFontSize; }
    std::string DefaultTextColor() const override { return defaultTextColor; }
    TPRTPageArea* CurrentPage() override { return currentPage; }
    int CurrentPageNumber() const override { return pageNumber; }
    TPRTPageFormatArea* PageFormatArea() override { return pageFormatArea; }

    // The recorded lines since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines = recorder->Lines();
        recorder->Clear();
        return lines;
    }

    TRecordingDriver* recorder = nullptr;
    std::unique_ptr<TPRTRenderer> renderer;
    bool variableText = false;
    std::vector<TPRTFOObj*> forgotten;
    TPRTFOPageMaster* firstMaster = nullptr;
    double defaultFontSize = 12.0;
    std::string defaultTextColor = "G";
    TPRTPageArea* currentPage = nullptr;
    int pageNumber = 0;
    TPRTPageFormatArea* pageFormatArea = nullptr;
};

#endif
