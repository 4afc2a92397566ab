// Images on PDF pages: the image XObject each picture becomes once per
// document, the text that places it, and pictures that cannot be read.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

#include <map>
#include <regex>

#include "../pdftestutil.h"
#include "core/errorreport.h"
#include "drivers/outputdriver.h"
#include "drivers/pdf/pdfdocument.h"
#include "drivers/ps/psdriver.h"
#include "imagefixtures.h"
#include "support/hostileinput.h"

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

// A PNG of width by height black pixels of one bit each: a file of a few
// hundred KB that decodes to width x height bytes of gray.
std::string make_black_png(uint32_t width, uint32_t height)
{
    const auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    const auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
    };
    const std::string header = be32(width) + be32(height) + std::string("\x01\x00\x00\x00\x00", 5);
    const std::string rows(size_t(height) * (1 + (width + 7) / 8), '\0');
    std::string packed(compressBound(rows.size()), '\0');
    uLongf packedSize = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
              rows.size(), 1);
    packed.resize(packedSize);
    return "\x89PNG\r\n\x1A\n" + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

long peak_rss_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reports of the drivers, as the error list would receive them.
std::vector<std::string> g_reports;

// Small files that promise huge pictures: a PNG that decodes to 16,000 x
// 16,000 pixels, a JPEG whose header promises 65,500 x 65,500 and holds no
// picture, a JPEG of a usual size that holds none. Each is refused at once
// by the PDF and the PostScript driver, and reported.
TEST(PdfImages, HostilePicturesAreRefusedAtOnceAndReported)
{
    const std::string jpeg = make_jpeg(3);
    const size_t sof = jpeg.find("\xFF\xC0") + 5;
    const std::string nodata = jpeg.substr(0, jpeg.find("\xFF\xDA")) + "\xFF\xD9";
    // The JPEG without data whose header promises height x width.
    const auto promising = [&](unsigned height, unsigned width) {
        std::string j = nodata;
        j.replace(sof, 4, std::string{char(height >> 8), char(height), char(width >> 8), char(width)});
        return j;
    };
    const unsigned height = (unsigned(uint8_t(nodata[sof])) << 8) | uint8_t(nodata[sof + 1]);
    const unsigned width = (unsigned(uint8_t(nodata[sof + 2])) << 8) | uint8_t(nodata[sof + 3]);
    const struct {
        const char* name;
        std::string bytes;
        int type;
        const char* reason;
        std::string half;  // a picture of half the pixels, for how the refusal's time grows
    } cases[] = {
        {"huge.png", make_black_png(16000, 16000), 4, "too large (16000 x 16000 pixels)", make_black_png(16000, 8000)},
        {"huge.jpg", promising(65500, 65500), 3, "too large (65500 x 65500 pixels)", promising(65500, 32750)},
        {"empty.jpg", nodata, 3, "holds no picture data", promising(height, (width + 1) / 2)},
    };
    set_error_reporter([](TPRTDocument*, int code, const std::string& message, bool) {
        g_reports.push_back(std::to_string(code) + " " + message);
    });
    for (const auto& c : cases) {
        EXPECT_LT(c.bytes.size(), 300000u) << c.name;
        FakeImages images;
        images.Put(c.name, c.bytes, c.type);
        const long before = peak_rss_kb();
        g_reports.clear();
        PdfFixture pdf;
        pdf.driver.drawbitmap(0, 0, 72000, 72000, "", "", c.name, 2, 80);
        pdf.driver.finish();
        std::string ps;
        {
            TPSOutputDriver driver(nullptr, ps);
            driver.startdocument();
            driver.newpage();
            driver.drawbitmap(0, 0, 72000, 72000, "", "", c.name, 2, 80);
            driver.endpage();
            driver.finish();
            ASSERT_EQ(driver.ImageErrors().size(), 1u) << c.name;
        }
        EXPECT_LT(peak_rss_kb() - before, 200 * 1024) << c.name;

        EXPECT_EQ(pdf.driver.Document().XObjects()->EntryCount(), 0) << c.name;
        EXPECT_EQ(pdf.output.find("/Subtype /Image"), std::string::npos) << c.name;
        EXPECT_EQ(ps.find("ImageData"), std::string::npos) << c.name;
        ASSERT_EQ(g_reports.size(), 2u) << c.name;
        for (const std::string& report : g_reports) {
            EXPECT_EQ(report.rfind("453 Picture refused: ", 0), 0u) << report;
            EXPECT_NE(report.find(c.reason), std::string::npos) << report;
        }

        // Twice the pixels (the picture of half of them against this one)
        // take at most about twice the time to refuse: nothing is decoded.
        images.Put("half", c.half, c.type);
        images.Put("whole", c.bytes, c.type);
        const double growth = ovtest::DoublingGrowth(
            [&](int n) {
                const char* name = n == 1 ? "half" : "whole";
                PdfFixture measured;
                measured.driver.drawbitmap(0, 0, 72000, 72000, "", "", name, 2, 80);
                measured.driver.finish();
                std::string out;
                TPSOutputDriver driver(nullptr, out);
                driver.startdocument();
                driver.newpage();
                driver.drawbitmap(0, 0, 72000, 72000, "", "", name, 2, 80);
                driver.endpage();
                driver.finish();
                EXPECT_EQ(driver.ImageErrors().size(), 1u) << c.name;
            },
            1);
        EXPECT_LT(growth, ovtest::kLinearGrowth) << c.name;
    }
    set_error_reporter(nullptr);
}

}  // namespace
