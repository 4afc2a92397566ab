// Role images: the three sizes of shipped pictures, one index in the five
// image lists, faces and coloured shapes, and the shipped role pictures.

#include "roomobjtest.h"

#include "controls/mainform.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "foundation/dataset.h"
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The same index in all five picture lists, under the key.
void expectOneIndex(IRoleConfig& lists, const QString& key, int index)
{
    EXPECT_EQ(lists.RoleImages()->GetIndexByName(key), index) << key.toStdString();
    EXPECT_EQ(lists.SmallRoleImages()->GetIndexByName(key), index) << key.toStdString();
    EXPECT_EQ(lists.LargeRoleImages()->GetIndexByName(key), index) << key.toStdString();
    EXPECT_EQ(lists.TinyRoleImages()->GetIndexByName(key), index) << key.toStdString();
    ASSERT_GT(lists.GPRoleImages()->Count(), index);
    EXPECT_EQ(lists.GPRoleImages()->Name(index), key);
}

class FakeFaces : public IFaceFactory {
public:
    FakeFaces() { RolePictureServices().faceFactory = this; }
    ~FakeFaces() override { RolePictureServices().faceFactory = nullptr; }
    QImage makeImage(const QString& description) override
    {
        made << description;
        QImage img(40, 40, QImage::Format_ARGB32);
        img.fill(0xFFE0B080u);
        return img;
    }
    bool FillConstructData(const QString& description, TGenericDataSet* dataset) override
    {
        dataset->SetField(QStringLiteral("FACE_HAIR"), description.section(u';', 0, 0));
        return true;
    }
    QStringList made;
};

} // namespace

TEST(RoleImages, ThreeSizesFallBackOnOneAnother)
{
    TablesEnv env(false);
    const QRgb S = 0xFF0000FFu, M = 0xFF00FF00u, L = 0xFFFF0000u;
    const struct {
        const char* base;
        bool s, m, l;
        QRgb wantS, wantM, wantL;
    } cases[] = {
        {"large_only", false, false, true, L, L, L}, {"large_small", true, false, true, S, L, L},
        {"small_only", true, false, false, S, S, S}, {"medium_only", false, true, false, M, M, M},
        {"all_three", true, true, true, S, M, L},
    };
    for (const auto& c : cases) {
        const QString base = env.program(QStringLiteral("images/roles/") + c.base);
        if (c.s)
            TablesEnv::writePng(base + "_S.png", 20, 20, S);
        if (c.m)
            TablesEnv::writePng(base + ".png", 30, 30, M);
        if (c.l)
            TablesEnv::writePng(base + "_L.png", 60, 60, L);
        const TRoleImageSizes sizes = LoadRoleImageSizes(c.base);
        EXPECT_EQ(sizes.small.pixel(5, 5), c.wantS) << c.base;
        EXPECT_EQ(sizes.medium.pixel(5, 5), c.wantM) << c.base;
        EXPECT_EQ(sizes.large.pixel(5, 5), c.wantL) << c.base;
    }
    EXPECT_TRUE(LoadRoleImageSizes("none").medium.isNull());
    EXPECT_TRUE(LoadRoleImageSizes("../roles/small_only").small.isNull());

    // Registered at one index in the five lists of the configuration, also
    // after RoleImages took a picture of its own first.
    TRoleConfig rc(false);
    rc.RoleImages()->AddImage("stray", QImage(30, 30, QImage::Format_ARGB32));
    TOV_RoleImageList& list = *rc.RoleImageList();
    TOV_RoleImage* a = list.AddImage(1, ritSystem, "large_small.png");
    EXPECT_EQ(a->ImageIndex(), 1);
    expectOneIndex(rc, "large_small", 1);
    EXPECT_EQ(rc.SmallRoleImages()->GetImage(1).pixel(5, 5), S);
    EXPECT_EQ(rc.LargeRoleImages()->GetImage(1).pixel(5, 5), L);
    EXPECT_EQ(list.AddImage(2, ritSystem, "small_only")->ImageIndex(), 2);
    expectOneIndex(rc, "small_only", 2);
    // A list that got ahead would put the picture at another index: none.
    rc.TinyRoleImages()->AddImage("ahead", QImage(16, 16, QImage::Format_ARGB32));
    rc.TinyRoleImages()->AddImage("ahead2", QImage(16, 16, QImage::Format_ARGB32));
    EXPECT_EQ(list.AddImage(3, ritSystem, "all_three")->ImageIndex(), -1);
    // Missing files: the entry without picture.
    EXPECT_EQ(list.AddImage(4, ritSystem, "none.png")->ImageIndex(), -1);
    EXPECT_EQ(list.count(), 4);
}

TEST(RoleImages, FacesAndColouredShapesComeFromTheirMakers)
{
    TablesEnv env;
    FakeFaces faces;
    TRoleConfig rc(false);
    TOV_RoleImage* face = rc.AddRoleImage(300, "Anna", ritConstruct, "hair=3;eyes=2", QString());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(faces.made, QStringList{"hair=3;eyes=2"});
    EXPECT_GE(face->ImageIndex(), 0);
    expectOneIndex(rc, "hair=3;eyes=2", face->ImageIndex()); // faces are listed by their description
    EXPECT_TRUE(face->CanEdit());

    TGenericDataSet ds;
    EXPECT_TRUE(face->FillConstructData(&ds));
    EXPECT_EQ(ds.GetField("FACE_NAME"), "Anna");
    EXPECT_EQ(ds.GetField("FACE_HAIR"), "hair=3");

    TOV_RoleImage* hex = rc.AddRoleImage(301, "Teal", ritColor, "#008080", "Hexagon");
    EXPECT_FALSE(hex->FillConstructData(&ds));
    EXPECT_EQ(hex->Shape(), "hexagon");
    const QImage pic = rc.LargeRoleImages()->GetImage(hex->ImageIndex());
    EXPECT_EQ(qAlpha(pic.pixel(30, 30)), 255);
    EXPECT_EQ(qAlpha(pic.pixel(1, 1)), 0); // outside the hexagon
    EXPECT_EQ(rc.AddRoleImage(302, "Plain", ritColor, "255", "blob")->Shape(), "rect");
    EXPECT_EQ(MakeColorShapeImage("#FF0000", "circle").size(), QSize(60, 60));

    // The shape of a coloured image is written and read back.
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    rc.RoleImageList()->WriteXML(b, true);
    EXPECT_TRUE(
        b.data().contains("<roleimage id=\"301\" type=\"4\" name=\"Teal\" filename=\"#008080\" shape=\"hexagon\"/>"))
        << b.data().constData();
    TRoleConfig back(false);
    back.AddRoleImageFromXML(
        TXmlAttribs{{"id", "301"}, {"type", "4"}, {"name", "Teal"}, {"filename", "#008080"}, {"shape", "hexagon"}});
    EXPECT_EQ(back.RoleImageList()->GetImageByID(301)->Shape(), "hexagon");

    // Without a face builder a face keeps its entry without picture.
    RolePictureServices().faceFactory = nullptr;
    TOV_RoleImage* blind = rc.AddRoleImage(303, "Ben", ritConstruct, "hair=1", QString());
    EXPECT_EQ(blind->ImageIndex(), -1);
    EXPECT_FALSE(blind->FillConstructData(&ds));
    RolePictureServices().faceFactory = &faces;
}

TEST(RoleImages, AConfigurationWithoutMainWindowServesItsOwnPictures)
{
    ASSERT_EQ(MainForm(), nullptr);
    TRoleConfig rc(false);
    TOV_RoleImage* teal = rc.AddRoleImage(300, "Teal", ritColor, "#008080", "circle");
    TOV_RoleImage* red = rc.AddRoleImage(301, "Red", ritColor, "#0000FF", "rect"); // a platform colour: BGR
    ASSERT_TRUE(teal && red);
    ASSERT_GE(red->ImageIndex(), 0);
    expectOneIndex(rc, "Red", red->ImageIndex());
    EXPECT_EQ(rc.SmallRoleImages()->GetImage(red->ImageIndex()).pixelColor(10, 10), QColor(Qt::red));

    // Look-ups by id as text; a text that is no number counts as id 0,
    // which names no image here (not the first picture).
    const struct {
        const char* id;
        int index;
    } lookups[] = {{"301", red->ImageIndex()}, {"300", teal->ImageIndex()}, {"999", -1}, {"", -1}, {"x", -1}};
    for (const auto& l : lookups)
        EXPECT_EQ(rc.RoleImageIndexById(l.id), l.index) << l.id;
    // A group showing an image makes it a group image.
    EXPECT_FALSE(teal->IsGroupImage());
    EXPECT_EQ(rc.GroupRoleImageIndexById("300"), teal->ImageIndex());
    EXPECT_TRUE(teal->IsGroupImage());
    EXPECT_FALSE(teal->IsGuestImage());

    // Another configuration has pictures of its own ...
    TRoleConfig other(false);
    EXPECT_EQ(other.RoleImages()->GetIndexByName("Red"), -1);
    // ... unless it reads for this one: then an index it hands out shows
    // the same picture here, and survives the reader.
    int readIndex = -1;
    {
        TRoleConfig reader(false, rc);
        TOV_RoleImage* blue = reader.AddRoleImage(302, "Blue", ritColor, "#FF0000", "rect");
        readIndex = blue->ImageIndex();
        rc.TakeOver(reader, nullptr);
    }
    EXPECT_EQ(rc.RoleImageIndexById("302"), readIndex);
    EXPECT_EQ(rc.RoleImages()->GetImage(readIndex).pixelColor(10, 10), QColor(Qt::blue));
    // A configuration read on its own is taken over with its pictures made
    // anew here.
    TOV_RoleImage* green = other.AddRoleImage(303, "Green", ritColor, "#00FF00", "rect");
    ASSERT_EQ(green->ImageIndex(), 0);
    TOV_Role* role = other.AddRole(7, "Gardener", 303, false);
    other.ResolveRoleConfig();
    rc.TakeOver(other, nullptr);
    const int at = rc.RoleImageIndexById("303");
    EXPECT_GT(at, 0);
    EXPECT_EQ(role->ImageIndex(), at);
    EXPECT_EQ(rc.TinyRoleImages()->GetImage(at).pixelColor(8, 8), QColor(Qt::green));
}

TEST(RoleImages, EveryShippedRoleHasItsThreePictures)
{
    TablesEnv env(false);
    TablesEnv::copyFolder(QStringLiteral(OV_SOURCE_DIR "/images/roles"), env.program("images/roles"));
    QFile f(QStringLiteral(OV_SOURCE_DIR "/config/roles_pro.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QStringList bases;
    const QRegularExpression re(QStringLiteral("<roleimage [^>]*filename=\"([^\"]+)\\.png\""));
    for (auto it = re.globalMatch(text); it.hasNext();)
        bases << it.next().captured(1);
    ASSERT_GE(bases.size(), 20);

    QImage sheet(bases.size() * 64, 64 + 34 + 24, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < bases.size(); ++i) {
        for (const auto& [suffix, size] : {std::pair{"_S.png", 20}, {".png", 30}, {"_L.png", 60}})
            EXPECT_EQ(QImage(env.program("images/roles/" + bases[i] + suffix)).size(), QSize(size, size))
                << bases[i].toStdString() << suffix;
        const TRoleImageSizes s = LoadRoleImageSizes(bases[i]);
        p.drawImage(i * 64 + 2, 2, s.large);
        p.drawImage(i * 64 + 17, 66, s.medium);
        p.drawImage(i * 64 + 22, 100, s.small);
    }
    p.end();
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    sheet.save(QStringLiteral(OV_BINARY_DIR "/pictures/role_pictures.png"), "PNG");
}
