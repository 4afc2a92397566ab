/*
 * Exercises the image store against real files in a scratch folder and against doubles for its
 * callbacks. A request is turned into a key; bytes already stored under it are returned, otherwise
 * they come from a resolver or from the partition folder and are kept until Clear. Pictures are a
 * second cache on top of the bytes, filled through a replaceable maker. The doubles keep their
 * state in file-wide variables, which must be reset before a test relies on them. The last two
 * tests use the library's shared store and empty it when they finish.
 */
#include <gtest/gtest.h>

#include "drivers/drvimage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/outputdriver.h"
#include "formatting/imagemanager.h"

namespace fs = std::filesystem;

namespace {

// Resolver doubles: C callbacks, so their state is file-wide.
std::vector<std::string> g_pathRequests;
// The path resolver returns a pointer into this string, so it must not change while the store may
// still read the answer.
std::string g_pathAnswer;
std::vector<std::pair<std::string, std::string>> g_dataRequests;
// While this is null, the data resolver records the request but stores nothing, which plays a
// program without the picture.
TImageManager* g_deliverTo = nullptr;

// Joins the four arguments with bars so that one comparison covers a whole request; the answer is
// the same for each extension.
const char* record_path_request(const char* partition, const char* language, const char* name, const char* exts)
{
    g_pathRequests.push_back(std::string(partition) + "|" + language + "|" + name + "|" + exts);
    return g_pathAnswer.c_str();
}

// Answers like the program: stores the picture under the key it was given.
int deliver_image_data(const char* objectId, const char* fileName)
{
    // The request is recorded before the delivery, so it is visible even when nothing is
    // delivered. The return value is 0 in both cases; the difference lies in what the store holds
    // afterwards.
    g_dataRequests.emplace_back(objectId, fileName);
    if (g_deliverTo)
        g_deliverTo->SetImageData(objectId, std::make_unique<std::string>("JPEGDATA"), ikJPEG);
    return 0;
}

// A folder below the working directory: the library reads relative names only.
class ImageFolder : public ::testing::Test {
protected:
    // The file-wide state outlives a fixture object, so it is reset here. The process id in the
    // folder name keeps test processes running at the same time apart.
    void SetUp() override
    {
        g_pathRequests.clear();
        g_pathAnswer.clear();
        g_dataRequests.clear();
        g_deliverTo = nullptr;
        m_root = "imgtest_" + std::to_string(::getpid());
        fs::create_directories(fs::path(m_root) / "system" / "de");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Parent folders must exist already; SetUp makes just "system" and "system/de" below the root.
    void Write(const std::string& relative, const std::string& bytes)
    {
        std::ofstream out(fs::path(m_root) / relative, std::ios::binary);
        out << bytes;
    }
    std::string Partition() const { return m_root + "/system"; }

    std::string m_root;
    TImageManager m_images;
};

TEST(ImageKeys, AreBuiltFromUpperCasedParts)
{
    // The key joins output, partition, language and name with underscores. An empty language drops
    // its part together with the underscore.
    EXPECT_EQ(TImageManager::ImageKey("system", "de", "img/logo.gif", "pdf"), "PDF_SYSTEM_DE_IMG/LOGO");
    // Just the last extension is cut off, so "logo.v2.png" keeps ".V2"; in the next case the dot
    // belongs to a folder and nothing is cut.
    EXPECT_EQ(TImageManager::ImageKey("system", "", "logo.v2.png", "LYT"), "LYT_SYSTEM_LOGO.V2");
    EXPECT_EQ(TImageManager::ImageKey("s", "", "a.b/noext", "LYT"), "LYT_S_A.B/NOEXT");
    EXPECT_TRUE(TImageManager::IsExternalName("ext:room1"));
    EXPECT_FALSE(TImageManager::IsExternalName("ext"));
    // An external key has neither partition nor language, and it keeps the extension because the
    // name is the program's own identifier.
    EXPECT_EQ(TImageManager::ExternalImageKey("ext:Room1.jpg", "lyt"), "LYT_EXT_ROOM1.JPG");
}

TEST(ImageKinds, FollowTheExtension)
{
    EXPECT_EQ(image_kind_of_path("a.BMP"), ikBMP);
    EXPECT_EQ(image_kind_of_path("a.jpeg"), ikJPEG);
    EXPECT_EQ(image_kind_of_path("a.Jpg"), ikJPEG);
    EXPECT_EQ(image_kind_of_path("a.png"), ikPNG);
    EXPECT_EQ(image_kind_of_path("a.tiff"), ikTIFF);
    EXPECT_EQ(image_kind_of_path("a.eps"), ikEPS);
    EXPECT_EQ(image_kind_of_path("a.gif"), ikOther);
    EXPECT_EQ(image_kind_of_path("noext"), ikOther);
}

TEST_F(ImageFolder, ResolverIsAskedOncePerExtensionAndTheLastPathIsReturned)
{
    m_images.SetImageResolver(record_path_request);
    g_pathAnswer = "/no/such/file";
    EXPECT_EQ(m_images.FindImageFile("system", "de", "logo.gif", "jpg,png"), "/no/such/file");
    // No file exists at the answered path, so the search goes on to the second extension. The
    // requested name arrives with its own extension replaced, the full list as the last argument.
    EXPECT_EQ(g_pathRequests, (std::vector<std::string>{"system|de|logo.jpg|jpg,png", "system|de|logo.png|jpg,png"}));
    EXPECT_EQ(m_images.FindImageFile("system", "de", "logo.gif", ""), "");
}

TEST_F(ImageFolder, ResolverPathsAreUsedAsGiven)
{
    Write("system/pic.png", "PNGBYTES");
    const std::string absolute = fs::absolute(fs::path(m_root) / "system" / "pic.png").string();
    m_images.SetImageResolver(record_path_request);
    // An absolute path is accepted from the resolver, whereas the same kind of path in a document
    // name is refused further below.
    g_pathAnswer = absolute;
    int32_t kind = -1;
    const std::string* bytes = m_images.LoadImageData("anything", "", "pic", "PDF", "jpg,png", kind);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, "PNGBYTES");
    // The kind follows the path that was answered, not the extension asked for: the request was
    // for jpg, the file is a png.
    EXPECT_EQ(kind, ikPNG);
    EXPECT_EQ(g_pathRequests.size(), 1u);  // the first answer names an existing file
}

TEST_F(ImageFolder, LoadsFromThePartitionAndLanguageFolderAndKeepsTheBytes)
{
    Write("system/de/flag.jpg", "JPEG-DE");
    Write("system/plain.png", "PNG");
    int32_t kind = 0;
    // The language "deu" is looked up in the folder "de". The .gif of the request plays no part:
    // flag.png is tried without success, then flag.jpg is found.
    const std::string* de = m_images.LoadImageData(Partition(), "deu", "flag.gif", "PDF", "png,jpg", kind);
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(*de, "JPEG-DE");
    EXPECT_EQ(kind, ikJPEG);
    const std::string* plain = m_images.LoadImageData(Partition(), "", "plain", "PDF", "png", kind);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(kind, ikPNG);
    EXPECT_EQ(m_images.StoredCount(), 2);

    // A second request is served from the store, even after the file is gone.
    fs::remove(fs::path(m_root) / "system" / "de" / "flag.jpg");
    // Case and extension do not enter the key, so this is the same entry and the same pointer. The
    // stored JPEG is returned although the list names just png.
    EXPECT_EQ(m_images.LoadImageData(Partition(), "deu", "FLAG.bmp", "pdf", "png", kind), de);
    EXPECT_EQ(kind, ikJPEG);

    std::string name;
    EXPECT_TRUE(m_images.ResolveImageName(Partition(), "deu", "flag.gif", "PDF", name));
    // The resolved name carries the extension of the file that was loaded, not that of the
    // request.
    EXPECT_EQ(name, "flag.jpg");
    name = "untouched";
    // Bytes loaded for PDF are not visible under LYT, since the output is part of the key; on
    // failure the name stays as it was.
    EXPECT_FALSE(m_images.ResolveImageName(Partition(), "deu", "flag.gif", "LYT", name));
    EXPECT_EQ(name, "untouched");

    // Clear drops the bytes, so the pointers obtained above must not be used after it. The next
    // request has to go to the disk, where the file is gone.
    m_images.Clear();
    EXPECT_EQ(m_images.StoredCount(), 0);
    EXPECT_EQ(m_images.LoadImageData(Partition(), "deu", "flag.gif", "PDF", "jpg", kind), nullptr);
    EXPECT_EQ(kind, ikNotFound);
}

TEST_F(ImageFolder, RefusesEmptyOversizedAndNonRegularFiles)
{
    Write("system/empty.png", "");
    {
        std::ofstream big(fs::path(m_root) / "system" / "big.png", std::ios::binary);
    }
    // Resizing gives the file a length one byte over the limit without writing the content; the
    // block above closed the stream first.
    fs::resize_file(fs::path(m_root) / "system" / "big.png", TImageManager::kMaxImageFileSize + 1);
    fs::create_directory(fs::path(m_root) / "system" / "dir.png");
    // Opening a FIFO for reading normally blocks until a writer appears, so the file type has to
    // be checked before such an open or the test would hang.
    ASSERT_EQ(::mkfifo((fs::path(m_root) / "system" / "fifo.png").c_str(), 0600), 0);
    for (const char* name : {"empty", "big", "dir", "fifo", "missing"}) {
        int32_t kind = -1;
        EXPECT_EQ(m_images.LoadImageData(Partition(), "", name, "PDF", "png", kind), nullptr) << name;
        EXPECT_EQ(kind, ikNotFound) << name;
    }
    // Failed requests leave no entry behind in the byte store.
    EXPECT_EQ(m_images.StoredCount(), 0);
}

// The file exists in each case, so an empty result means that the name was refused. Parent steps
// are tried in the name, the language and the partition, absolute paths in the name and the
// partition.
TEST_F(ImageFolder, DocumentNamesStayInsideTheImageFolder)
{
    Write("secret.png", "SECRET");  // beside, not inside, the partition folder
    const std::string absolute = fs::absolute(fs::path(m_root) / "secret.png").string();
    EXPECT_TRUE(m_images.FindImageFile(Partition(), "", "../secret.png", "png").empty());
    EXPECT_TRUE(m_images.FindImageFile(Partition(), "", "x/../../secret.png", "png").empty());
    EXPECT_TRUE(m_images.FindImageFile(Partition(), "..", "secret.png", "png").empty());
    EXPECT_TRUE(m_images.FindImageFile("", "", absolute, "png").empty());
    EXPECT_TRUE(m_images.FindImageFile(fs::absolute(m_root).string(), "", "secret.png", "png").empty());
    // This path would lead back to the root, where secret.png lies, but a parent step in the
    // partition is refused regardless of where it ends.
    EXPECT_TRUE(m_images.FindImageFile(m_root + "/system/..", "", "secret.png", "png").empty());
    // The same file under a plain relative name is found.
    EXPECT_EQ(m_images.FindImageFile(m_root, "", "secret.gif", "png"), m_root + "/secret.png");
}

TEST_F(ImageFolder, ExternalImagesComeFromTheImageDataResolver)
{
    m_images.SetImageDataResolver(deliver_image_data);
    g_deliverTo = &m_images;
    int32_t kind = 0;
    const std::string* bytes = m_images.LoadImageData("system", "de", "ext:Room1", "LYT", "jpg", kind);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, "JPEGDATA");
    EXPECT_EQ(kind, ikJPEG);
    ASSERT_EQ(g_dataRequests.size(), 1u);
    // The resolver gets the complete key as the id, under which it must store the bytes, and the
    // name as the document wrote it.
    EXPECT_EQ(g_dataRequests[0].first, "LYT_EXT_ROOM1");
    EXPECT_EQ(g_dataRequests[0].second, "ext:Room1");

    std::string name;
    // A different partition and language still find the entry, as neither is part of an external
    // key. The name comes back as written in this request, not as in the first.
    EXPECT_TRUE(m_images.ResolveImageName("other", "", "EXT:room1", "lyt", name));
    EXPECT_EQ(name, "EXT:room1");

    // A resolver that delivers nothing leaves the image missing.
    g_deliverTo = nullptr;
    EXPECT_EQ(m_images.LoadImageData("system", "", "EXT:Room2", "LYT", "jpg", kind), nullptr);
    EXPECT_EQ(kind, ikNotFound);
}

TEST_F(ImageFolder, PictureRequestsFetchTheBytesAlsoWithoutAPictureMaker)
{
    // Layout asks for the picture to measure it; the program's answer must
    // reach the store then, or the output has no picture to name.
    m_images.SetImageDataResolver(deliver_image_data);
    g_deliverTo = &m_images;
    // Without a maker the result is null and no picture is cached, but the bytes have been fetched
    // on the way.
    EXPECT_EQ(m_images.GetImage("system", "", "EXT:logo.jpg", "LYT", "jpg"), nullptr);
    ASSERT_EQ(g_dataRequests.size(), 1u);
    EXPECT_EQ(g_dataRequests[0].first, "LYT_EXT_LOGO.JPG");
    std::string name;
    EXPECT_TRUE(m_images.ResolveImageName("system", "", "EXT:logo.jpg", "LYT", name));
    EXPECT_EQ(name, "EXT:logo.jpg");
    EXPECT_EQ(m_images.PictureCount(), 0);
}

TEST_F(ImageFolder, ObjectImagesKeepTheirFirstBytesUntilCleared)
{
    m_images.SetImageData("obj1", std::make_unique<std::string>("FIRST"), ikJPEG);
    // Ids are compared without regard to case, and a second delivery for a known id is ignored,
    // both its bytes and its kind.
    m_images.SetImageData("OBJ1", std::make_unique<std::string>("SECOND"), ikPNG);
    int32_t kind = 0;
    const std::string* bytes = m_images.GetImageData("Obj1", kind);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, "FIRST");
    EXPECT_EQ(kind, ikJPEG);
    m_images.Clear();

    // Missing: the image-data resolver is asked once with the id and an empty name.
    m_images.SetImageDataResolver(deliver_image_data);
    g_deliverTo = &m_images;
    bytes = m_images.GetImageData("room7", kind);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, "JPEGDATA");
    ASSERT_EQ(g_dataRequests.size(), 1u);
    // Unlike an external key, the id is passed on in the spelling of the request.
    EXPECT_EQ(g_dataRequests[0].first, "room7");
    EXPECT_EQ(g_dataRequests[0].second, "");
}

TEST_F(ImageFolder, AddImageStoresOnceUnderTheOrdinaryKey)
{
    EXPECT_TRUE(m_images.AddImage("system", "", "emb/photo.jpg", "LYT", "DATA"));
    // Case and extension aside this is the same key, so the call reports false and leaves "DATA"
    // in place.
    EXPECT_FALSE(m_images.AddImage("SYSTEM", "", "EMB/PHOTO.png", "lyt", "OTHER"));
    int32_t kind = 0;
    const std::string* bytes = m_images.LoadImageData("system", "", "emb/photo.gif", "LYT", "gif", kind);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, "DATA");
    EXPECT_EQ(kind, ikJPEG);
    std::string name;
    ASSERT_TRUE(m_images.ResolveImageName("system", "", "emb/photo.gif", "LYT", name));
    EXPECT_EQ(name, "emb/photo.jpg");
}

// Picture maker double: counts what it makes and frees.
struct FakePicture {
    // Points to the store's bytes without owning them; null stands for a picture whose image was
    // not found.
    const std::string* bytes;
    int32_t kind;
    bool jpeg;
};
int g_made = 0;
int g_destroyed = 0;
// The fake travels as an opaque TDRV_Image pointer. It must be cast back before use and never be
// called as a real image.
TDRV_Image* make_picture(const std::string* bytes, int32_t kind, bool jpeg)
{
    ++g_made;
    return reinterpret_cast<TDRV_Image*>(new FakePicture{bytes, kind, jpeg});
}
void destroy_picture(TDRV_Image* picture)
{
    ++g_destroyed;
    delete reinterpret_cast<FakePicture*>(picture);
}

TEST_F(ImageFolder, PicturesAreMadeOncePerKeyAndFreedByClear)
{
    g_made = g_destroyed = 0;
    // A request made before the maker is installed caches nothing, so it does not count among the
    // pictures below.
    EXPECT_EQ(m_images.GetImage("system", "", "x.jpg", "LYT", "jpg"), nullptr);  // no maker yet
    m_images.SetPictureMaker({make_picture, destroy_picture});
    Write("system/photo.jpg", "JFIF");
    TDRV_Image* picture = m_images.GetImage(Partition(), "", "photo.jpg", "LYT", "jpg,jpeg,bmp,eps");
    ASSERT_NE(picture, nullptr);
    const auto* fake = reinterpret_cast<FakePicture*>(picture);
    ASSERT_NE(fake->bytes, nullptr);
    EXPECT_EQ(*fake->bytes, "JFIF");
    EXPECT_TRUE(fake->jpeg);
    EXPECT_EQ(m_images.GetImage(Partition(), "", "PHOTO.eps", "lyt", "jpg"), picture);
    // A missing picture is made (without bytes) and cached too.
    TDRV_Image* missing = m_images.GetImage(Partition(), "", "none.jpg", "LYT", "jpg");
    // A non-null picture therefore does not prove that the image exists.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(reinterpret_cast<FakePicture*>(missing)->bytes, nullptr);
    EXPECT_EQ(g_made, 2);
    EXPECT_EQ(m_images.PictureCount(), 2);
    m_images.Clear();
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(m_images.PictureCount(), 0);
}

}  // namespace

namespace {

// Installing connects the drivers' service table to the shared store: what is set through
// image_manager() is read back through the services, until Clear removes it.
TEST(DriverImageServices, ReachTheLibrarysImageStore)
{
    install_driver_image_services();
    TDriverImageServices* services = driver_image_services();
    ASSERT_NE(services, nullptr);
    image_manager().SetImageData("obj9", std::make_unique<std::string>("BYTES"), ikBMP);
    int type = 0;
    const std::string* bytes = services->GetImageData("OBJ9", type);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, "BYTES");
    EXPECT_EQ(type, ikBMP);
    std::string name;
    EXPECT_FALSE(services->ResolveImageName("system", "", "none.png", "LYT", name));
    image_manager().Clear();
    EXPECT_EQ(services->GetImageData("OBJ9", type), nullptr);
}

// The library's own store makes the drivers' pictures, so the layout sizes
// every picture kind the drivers place.
TEST(ImageStore, TheLibrarysStoreSizesPicturesByTheirContent)
{
    // A BMP of 3 by 2 pixels, 24 bits.
    std::string bmp = "BM";
    // Appends a number with its lowest byte first, as BMP requires: put(78, 4) gives 4E 00 00 00.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The headers take 14 + 40 = 54 bytes. A row of 3 pixels needs 9 bytes and is padded to 12, so
    // two rows make 24 bytes and the file 78.
    put(54 + 24, 4), put(0, 4), put(54, 4), put(40, 4), put(3, 4), put(2, 4), put(1, 2), put(24, 2);
    put(0, 4), put(24, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    bmp.append(24, '\x7F');
    TImageManager& store = image_manager();
    ASSERT_TRUE(store.AddImage("system", "", "tiny.bmp", "LYT", bmp));
    TDRV_Image* picture = store.GetImage("system", "", "tiny.bmp", "LYT", "jpg,jpeg,bmp,png,tif,tiff,eps");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 3);
    EXPECT_EQ(picture->GetHeight(), 2);
    // The picture belongs to the store, so its pointer ends with this call.
    store.Clear();
}

}  // namespace
