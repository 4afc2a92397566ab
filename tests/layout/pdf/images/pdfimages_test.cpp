// Images on PDF pages: the image XObject each picture becomes once per
// document, the text that places it, and pictures that cannot be read.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "../pdftestutil.h"
#include "drivers/outputdriver.h"
#include "drivers/pdf/pdfdocument.h"
#include "imagefixtures.h"

namespace {

// The image store as the driver sees it: files by upper-cased name, and
// how often each was asked for.
class FakeImages : public TDriverImageServices {
public:
    FakeImages() { set_driver_image_services(this); }
    ~FakeImages() override { set_driver_image_services(nullptr); }

    void Put(const std::string& name, std::string bytes, int type) { files[to_upper(name)] = {std::move(bytes), type}; }

    bool ResolveImageName(const std::string&, const std::string&, const std::string& file, const std::string&,
                          std::string& name) override
    {
        name = file;
        return files.count(to_upper(file)) != 0;
    }
    const std::string* LoadImageData(const std::string&, const std::string&, const std::string& file,
                                     const std::string&, const std::string&, int& type) override
    {
        return Find(file, type);
    }
    const std::string* GetImageData(const std::string& objectId, int& type) override { return Find(objectId, type); }

    std::map<std::string, std::pair<std::string, int>> files;
    std::map<std::string, int> asked;

private:
    const std::string* Find(const std::string& name, int& type)
    {
        ++asked[to_upper(name)];
        auto it = files.find(to_upper(name));
        type = it == files.end() ? 0 : it->second.second;
        return it == files.end() ? nullptr : &it->second.first;
    }
};

std::string flat(TPDFBase* object) { return std::regex_replace(object->Serialize(), std::regex("\\s+"), " "); }

TPDFImageStream* xobject(PdfFixture& f, const char* name)
{
    TPDFBase* ref = f.driver.Document().XObjects()->Get(name);
    return ref ? static_cast<TPDFImageStream*>(ref->Resolve()) : nullptr;
}

TEST(PdfImages, AJpegIsOneXObjectPlacedOnTheLayoutRectangle)
{
    FakeImages images;
    images.Put("logo.jpg", make_jpeg(3), 3);
    PdfFixture f;
    TPRTImageSize size;
    f.driver.getimagesize("System", "", "logo.jpg", 2, 80, size);
    EXPECT_EQ(size.width, kPictureWidth * 8);
    EXPECT_EQ(size.height, kPictureHeight * 8);
    f.driver.drawbitmap(36000, 72000, 144000, 108000, "SYSTEM", "", "LOGO.JPG", 2, 80);
    EXPECT_EQ(f.Fresh(), "q\n144.000 0 0 108.000 36.000 661.889 cm\n/Im0 Do\nQ\n");
    // The same picture again: the same XObject, the store asked once.
    f.driver.drawbitmap(0, 0, 10000, 10000, "system", "", "logo.jpg", 1, 80);
    EXPECT_EQ(f.Fresh(), "q\n10.000 0 0 10.000 0.000 831.889 cm\n/Im0 Do\nQ\n");
    EXPECT_EQ(images.asked["LOGO.JPG"], 1);
    EXPECT_EQ(f.driver.Document().XObjects()->EntryCount(), 1);

    // The JPEG goes into the file as it is.
    EXPECT_EQ(xobject(f, "Im0")->Data(), make_jpeg(3));
    const std::string text = flat(xobject(f, "Im0"));
    for (const char* entry : {"/Type /XObject", "/Subtype /Image", "/Width 104", "/Height 48", "/ColorSpace /DeviceRGB",
                              "/BitsPerComponent 8", "/Filter [ /DCTDecode ]"})
        EXPECT_NE(text.find(entry), std::string::npos) << entry << " in " << text.substr(0, 300);
}

TEST(PdfImages, ColourSpacesFiltersAndDecodeFollowThePicture)
{
    struct Case {
        const char* what;
        std::string bytes;
        int type;
        std::vector<const char*> entries;
        int components;  // of samples; 0 for JPEG data
    } cases[] = {
        {"gray JPEG", make_jpeg(1), 3, {"/ColorSpace /DeviceGray", "/Filter [ /DCTDecode ]"}, 0},
        {"Adobe CMYK JPEG", make_jpeg(4), 3, {"/ColorSpace /DeviceCMYK", "/Decode [ 1 0 1 0 1 0 1 0 ]"}, 0},
        {"RLE BMP",
         make_bmp({.bits = 8, .rle = true}),
         2,
         {"/ColorSpace /DeviceRGB", "/BitsPerComponent 8", "/Filter [ /FlateDecode ]"},
         3},
        {"1-bit BMP by its palette", make_bmp({.bits = 1}), 2, {"/ColorSpace /DeviceRGB", "/BitsPerComponent 8"}, 3},
        {"gray PNG", make_png_gray(), 4, {"/ColorSpace /DeviceGray", "/Filter [ /FlateDecode ]"}, 1},
        {"TIFF", make_tiff_rgb(), 5, {"/ColorSpace /DeviceRGB", "/Filter [ /FlateDecode ]"}, 3},
    };
    for (const Case& c : cases) {
        FakeImages images;
        images.Put("picture", c.bytes, c.type);
        PdfFixture f;
        f.driver.drawbitmap(0, 0, 72000, 72000, "", "", "picture", 0, 80);
        TPDFImageStream* stream = xobject(f, "Im0");
        ASSERT_NE(stream, nullptr) << c.what;
        // A picture of samples carries exactly its samples.
        if (c.components > 0) {
            EXPECT_EQ(stream->Data().size(), size_t(kPictureWidth * kPictureHeight * c.components)) << c.what;
        }
        const std::string text = flat(stream);
        for (const char* entry : c.entries)
            EXPECT_NE(text.find(entry), std::string::npos) << c.what << ": " << entry << " in " << text.substr(0, 300);
        EXPECT_EQ(text.find("/Decode") != std::string::npos, c.type == 3 && c.bytes == make_jpeg(4)) << c.what;
        f.driver.finish();
        const std::string path = write_test_file("image-kind.pdf", f.output);
        if (have_tool("qpdf")) {
            std::string output;
            EXPECT_EQ(run_command("qpdf --check '" + path + "'", output), 0) << c.what << "\n" << output;
        }
    }
}

TEST(PdfImages, AMatrixServesOneImage)
{
    FakeImages images;
    images.Put("a.bmp", make_bmp({.bits = 24}), 2);
    PdfFixture f;
    f.driver.settransform(1, 0, 0, 1, 10, 20);
    f.driver.drawbitmap(0, 0, 100, 50, "", "", "a.bmp", 2, 80);
    EXPECT_EQ(f.Fresh(), "q\n100.000 0.000 0.000 50.000 10.000 771.889 cm\n/Im0 Do\nQ\n");
    f.driver.drawbitmap(0, 0, 100000, 50000, "", "", "a.bmp", 2, 80);
    EXPECT_EQ(f.Fresh(), "q\n100.000 0 0 50.000 0.000 791.889 cm\n/Im0 Do\nQ\n");
}

TEST(PdfImages, MissingEmptyAndUnreadablePicturesDrawNothing)
{
    FakeImages images;
    images.Put("broken.png", make_png_gray().substr(0, 40), 4);
    images.Put("EXT:CHART", make_bmp({.bits = 4}), 2);
    PdfFixture f;
    f.driver.drawbitmap(0, 0, 0, 72000, "", "", "broken.png", 2, 80);
    EXPECT_TRUE(images.asked.empty());  // a width of 0 loads nothing

    TPRTImageSize size;
    f.driver.getimagesize("", "", "missing.jpg", 2, 80, size);
    EXPECT_EQ(size.width, 0);
    f.driver.drawbitmap(0, 0, 72000, 72000, "", "", "broken.png", 2, 80);
    f.driver.drawbitmap(0, 0, 72000, 72000, "", "", "broken.png", 2, 80);
    EXPECT_EQ(f.Fresh(), "");
    EXPECT_EQ(f.driver.Document().XObjects()->EntryCount(), 0);
    // Refused once, with the reason.
    ASSERT_EQ(f.driver.ImageErrors().size(), 1u);
    EXPECT_EQ(f.driver.ImageErrors()[0].rfind("__BROKEN.PNG: PNG: ", 0), 0u) << f.driver.ImageErrors()[0];

    // An external object comes from the store by its name.
    f.driver.drawexternalobject(1000, 2000, 3000, 4000, "ext:chart");
    EXPECT_EQ(f.Fresh(), "q\n3.000 0 0 4.000 1.000 835.889 cm\n/Im0 Do\nQ\n");
}

}  // namespace
