// Face codes, the face builder run through the scripted dialog service with
// its track bars moved by the user, and the role pictures window: a picture
// built there and dragged onto a role of the role manager and onto a guest
// of the guest list.

#include "rolestestenv.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "event/roleimagedrag.h"
#include "foundation/dataset.h"
#include "guestui/roleimagewindow.h"
#include "support/program/guestdrags.h"
#include "support/program/rolerows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>

namespace {

// The fixture adds nothing of its own. It gives these tests a separate suite name, while each test
// still gets the copied forms and pictures, the installed face factory and their teardown from
// RolesTest.
class FaceTest : public RolesTest {};

TEST_F(FaceTest, FaceCodesWriteAndReadEveryVariant)
{
    // One row of the table: the variant number, the character expected for it, and the number that
    // character must read back as. The last two are kept apart because a negative variant does not
    // come back as itself.
    struct Case {
        int variant;
        QChar written;
        int readBack;
    };
    // The rows sit at the edges of the code's ranges: 0 to 9 are digits, 10 to 35 are A to Z, 36
    // is the character right after Z, and 37 starts the small letters. A negative variant such as
    // -4 is written as 0.
    for (const Case& c : {Case{0, u'0', 0}, Case{9, u'9', 9}, Case{10, u'A', 10}, Case{35, u'Z', 35},
                          Case{36, u'[', 36}, Case{37, u'a', 37}, Case{-4, u'0', 0}}) {
        EXPECT_EQ(FaceVariantChar(c.variant), c.written) << c.variant;
        EXPECT_EQ(FaceVariantOf(c.written), c.readBack) << c.variant;
    }
    // A character that stands for no variant reads as 0 instead of failing.
    EXPECT_EQ(FaceVariantOf(u' '), 0);

    // Two of the ten tracks are set. 2 becomes the character 2 and 11 becomes B (10 is A), and the
    // eight tracks without a value are written as 0, which gives 2B00000000.
    TGenericDataSet data;
    data.SetField("FACETYPE_SEL", "FACE_M");
    data.SetField("TRACK1", "2");
    data.SetField("TRACK2", "11");
    EXPECT_EQ(TFaceFactory::BuildFaceName(&data), "FACE_M_2B00000000");

    // The type is what stands before the last underscore, and each character after it is one
    // layer's variant. The code still has to split when it is short: M gains the FACE_ prefix, and
    // 01 yields two variants, not padded to ten.
    const TFaceCode longCode = SplitFaceCode("FACE_M_0123000000");
    EXPECT_EQ(longCode.faceType, "FACE_M");
    EXPECT_EQ(longCode.variants, (QVector<int>{0, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
    const TFaceCode shortCode = SplitFaceCode("M_01");
    EXPECT_EQ(shortCode.faceType, "FACE_M");
    EXPECT_EQ(shortCode.variants, (QVector<int>{0, 1}));

    // Filling keeps the layers beyond the code's length as they were.
    TGenericDataSet filled;
    // Track 3 gets a value beforehand because the code FACE_M_21 only reaches tracks 1 and 2, so
    // the 7 shows whether filling touches more than it was given.
    filled.SetField("TRACK3", "7");
    TFaceFactory faces;
    EXPECT_TRUE(faces.FillConstructData("FACE_M_21", &filled));
    EXPECT_EQ(filled.GetField("FACETYPE_SEL"), "FACE_M");
    EXPECT_EQ(filled.GetField("TRACK1"), "2");
    EXPECT_EQ(filled.GetField("TRACK2"), "1");
    EXPECT_EQ(filled.GetField("TRACK3"), "7");
}

TEST_F(FaceTest, LayersComeFromTheShippedStripsAndAMissingOneStaysEmpty)
{
    TFaceFactory faces;
    faces.SetFaceType("FACE_M");
    // Layers are counted from 1. This face type has pictures for layers 1 to 5, and layer 6 is the
    // first without any, so it must report no variants and a null image.
    for (int layer = 1; layer <= 5; ++layer)
        EXPECT_GT(faces.LayerVariants(layer), 0) << layer;
    EXPECT_EQ(faces.LayerVariants(6), 0);
    EXPECT_TRUE(faces.GetLayerImage(6).isNull());
    // A 60 x 60 picture, opaque where the face is, clear in the corner.
    const QImage img = faces.makeImage("FACE_M_1200000000");
    // The size is asserted first because reading a pixel outside an image gives no meaningful
    // colour. The centre must then be fully opaque and the corner fully clear.
    ASSERT_EQ(img.size(), QSize(60, 60));
    EXPECT_EQ(qAlpha(img.pixel(30, 30)), 255);
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    // A face type without layers draws nothing.
    const QImage none = faces.makeImage("FACE_X_11");
    EXPECT_EQ(qAlpha(none.pixel(30, 30)), 0);
}

// Follows one picture through its whole life: built in the face builder, listed, dropped on a
// role, on a role form and on a guest, then edited. The steps depend on each other, since the
// later ones use the picture, drag data and start point made earlier.
TEST_F(FaceTest, AFaceBuiltInThePictureWindowIsDraggedOntoARoleAndAGuest)
{
    TEventDataset* ev = openSample();
    TRoleConfig* roles = programRoles();
    // All three windows share one host so that a drag can run from one to another in a single
    // coordinate system. The window flags are reset to Qt::Widget because a child that keeps its
    // window flags would open separately instead of taking its place in the layout.
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* pictures = new TFormImageSelection(&mainForm.State(), &host);
    pictures->setWindowFlags(Qt::Widget);
    auto* mgr = new TRoleManagerWindow(&mainForm.State(), &host);
    mgr->setWindowFlags(Qt::Widget);
    auto* list = new TGuestTreeviewFrame(&mainForm.State(), filters.get(), &host);
    layout->addWidget(pictures);
    layout->addWidget(mgr);
    layout->addWidget(list);
    host.resize(1700, 700);
    host.show();
    // The layout has to be carried out before any position is read, because the drag points below
    // come from the real geometry of the views.
    QApplication::processEvents();
    TFrameImageSelection* frame = pictures->Frame();
    const int listed = frame->Model()->rowCount();
    EXPECT_GT(listed, 0);

    // The user builds a face: names it, picks the woman's face, moves the
    // hair track bar and confirms.
    bool shown = false;
    // The function is only queued here. It runs when BUILD_IMAGE is triggered and plays the user,
    // and its return value serves as the dialog's result. It captures locals by reference, so the
    // trigger has to come while they still exist.
    prompts.queueDialog([&](QDialog& dialog) {
        auto* builder = dynamic_cast<TFormFaces*>(&dialog);
        if (!builder)
            return int(QDialog::Rejected);
        TdynamicFrame* form = builder->Form();
        // Without a name the builder stays open.
        clickButton(form, "OK_BUTTON");
        EXPECT_EQ(prompts.messages().size(), 1);
        typeInto(form, "FACE_NAME", "Aunt Mia");
        auto* type = qobject_cast<QComboBox*>(form->GetField("FACETYPE_SEL")->GetWinControl());
        EXPECT_NE(type, nullptr);
        if (type) {
            // One step down in the type list selects FACE_F, and the form's local data must follow
            // at once, without waiting for OK.
            type->setFocus();
            QTest::keyClick(type, Qt::Key_Down);
            EXPECT_EQ(form->LocalFormData()->GetField("FACETYPE_SEL"), "FACE_F");
        }
        auto* hair = qobject_cast<QSlider*>(form->GetField("TRACK2")->GetWinControl());
        auto* unused = qobject_cast<QSlider*>(form->GetField("TRACK9")->GetWinControl());
        // Visibility is asked relative to the dialog, so the answer does not depend on the dialog
        // itself being on screen. The field of track 9 exists on the form but must be hidden for
        // this face type.
        EXPECT_TRUE(hair && hair->isVisibleTo(&dialog));
        EXPECT_TRUE(unused && !unused->isVisibleTo(&dialog));
        if (hair) {
            // Each key press moves the bar by one step, so three presses take the second track
            // from 0 to 3.
            hair->setFocus();
            QTest::keyClick(hair, Qt::Key_Right);
            QTest::keyClick(hair, Qt::Key_Right);
            QTest::keyClick(hair, Qt::Key_Right);
        }
        shown = true;
        QDir().mkpath(OV_BINARY_DIR "/pictures");
        dialog.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/face_builder.png"));
        clickButton(form, "OK_BUTTON");
        return dialog.result();
    });
    frame->Action("BUILD_IMAGE")->trigger();
    // Checks that the queued function really ran and met the face builder; the flag stays false if
    // another dialog turned up.
    ASSERT_TRUE(shown);
    TOV_RoleImage* face = roles->GetRoleImageByName("Aunt Mia");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->ImageType(), ritConstruct);
    // A constructed picture keeps its face code where others keep a file name. The 3 in second
    // place is the hair track; every track left alone stays 0.
    EXPECT_EQ(face->FileName(), "FACE_F_0300000000");
    EXPECT_GE(face->ImageIndex(), 0);
    EXPECT_EQ(frame->Model()->rowCount(), listed + 1);
    savePicture(*pictures, "role_pictures.png");

    // Dragged from the list onto a role of the tree.
    const QModelIndex item = RoleImageRow(frame->Model(), face);
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ(item.data(Qt::UserRole).toInt(), face->ImageId());
    // Scrolling comes first, because the rectangle of an item is measured in the viewport and
    // changes with the scroll position.
    frame->ListView()->scrollTo(item);
    const QPoint onItem = frame->ListView()->visualRect(item).center();
    QTest::mouseClick(frame->ListView()->viewport(), Qt::LeftButton, {}, onItem);
    // The click above selected the item, so this is the data a real drag would carry. The test
    // owns it and reuses it, with the same start point, for all three drops.
    std::unique_ptr<QMimeData> data(frame->Model()->mimeData(frame->ListView()->selectionModel()->selectedIndexes()));
    ASSERT_NE(data, nullptr);
    const QPoint from = frame->ListView()->viewport()->mapTo(&host, onItem);
    TOV_Role* role = roles->FindRoleByID(11);
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    const QPoint onRole = tree->Tree()->viewport()->mapTo(&host, nodePoint(tree, role));
    EXPECT_TRUE(DragAlongPath(&host, *data, PathOf(from, onRole)));
    EXPECT_EQ(role->ImageID(), face->ImageId());

    // Onto the picture field of the role being edited.
    TOV_Role* withField = roles->FindRoleByID(12);
    ASSERT_NE(withField, nullptr);
    // Role 12 is used rather than 11, so the image it ends up with cannot stem from the drop onto
    // the tree.
    ASSERT_TRUE(mgr->SetRole(withField, true));
    QWidget* imageField = mgr->RoleDataFrame()->GetField("IMAGE")->GetWinControl();
    ASSERT_NE(imageField, nullptr);
    QApplication::processEvents();
    // Its part in view (the role form may be wider than its panel).
    const QPoint onField = imageField->mapTo(&host, imageField->visibleRegion().boundingRect().center());
    // Makes sure the drop will hit the picture field itself and not a widget lying over it or its
    // clipped surroundings.
    ASSERT_EQ(host.childAt(onField), imageField);
    EXPECT_TRUE(DragAlongPath(&host, *data, PathOf(from, onField)));
    // The drop changes the form's local data and marks the form as modified. The role is checked
    // only after ApplyData, the step that carries the value over to it.
    EXPECT_EQ(mgr->RoleDataFrame()->LocalFormData()->GetField("IMAGE"), QString::number(face->ImageId()));
    EXPECT_TRUE(mgr->RoleDataFrame()->IsModified());
    mgr->RoleDataFrame()->ApplyData()->trigger();
    EXPECT_EQ(withField->ImageID(), face->ImageId());

    // And onto a guest of the list: the guest's own picture.
    TOV_Guest* guest = ev->GuestList()->GuestAt(0);
    list->SelectGuest(guest, false, true);
    const QPoint onGuest = list->Tree()->viewport()->mapTo(
        &host, list->Tree()->visualRect(list->Model()->IndexOf(list->NodeOfGuest(guest))).center());
    // (The list handles the drop itself and answers it as not accepted.)
    DragAlongPath(&host, *data, PathOf(from, onGuest));
    // Besides the image id, the guest's data must carry the flag that the picture is the guest's
    // own.
    EXPECT_EQ(guest->GuestData()->GetField("IMAGE"), QString::number(face->ImageId()));
    EXPECT_EQ(guest->GuestData()->GetField("OWN_IMAGE"), "1");

    // Edited again under its name: same id, new code.
    const int id = face->ImageId();
    frame->ListView()->selectionModel()->setCurrentIndex(RoleImageRow(frame->Model(), face),
                                                         QItemSelectionModel::ClearAndSelect);
    prompts.queueDialog([&](QDialog& dialog) {
        auto* builder = dynamic_cast<TFormFaces*>(&dialog);
        auto* eyes = builder ? qobject_cast<QSlider*>(builder->Form()->GetField("TRACK3")->GetWinControl()) : nullptr;
        if (eyes) {
            // One step on the third track turns 0300000000 into 0310000000. The hair's 3 survives
            // only if the builder opened with the existing code, and the name is confirmed as it
            // stands without being refused as taken.
            eyes->setFocus();
            QTest::keyClick(eyes, Qt::Key_Right);
        }
        clickButton(builder->Form(), "OK_BUTTON");
        return dialog.result();
    });
    frame->Action("EDIT_IMAGE")->trigger();
    TOV_RoleImage* edited = roles->RoleImageList()->GetImageByID(id);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->ImageName(), "Aunt Mia");
    EXPECT_EQ(edited->FileName(), "FACE_F_0310000000");
}

TEST_F(FaceTest, ImportingAFileTwiceKeepsBothUnderTheirOwnNames)
{
    openSample();
    TRoleConfig* roles = programRoles();
    QImage logo(40, 40, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    const QString file = docsDir.filePath("logo.png");
    ASSERT_TRUE(logo.save(file));
    WriteFile(docsDir.filePath("broken.png"), "not a picture");
    TFormImageSelection pictures(&mainForm.State(), nullptr, &mainForm);
    // Stands in for the user's choice of a file, so every import triggered below gets this path.
    mainForm.imagePathAnswer = file;
    for (int i = 0; i < 2; ++i)
        pictures.Frame()->Action("IMPORT_IMAGE")->trigger();
    // The second import must not overwrite the first copy, so its file gets a number in brackets.
    // Both pictures are still called logo in the list; only their file names differ.
    EXPECT_TRUE(QFileInfo::exists(UserImagePath("logo.png")));
    EXPECT_TRUE(QFileInfo::exists(UserImagePath("logo(1).png")));
    int named = 0;
    for (int i = 0; i < roles->RoleImageList()->count(); ++i)
        if (roles->RoleImageList()->ImageAt(i)->ImageName() == "logo")
            ++named;
    EXPECT_EQ(named, 2);
    // A file that is no picture is skipped.
    mainForm.imagePathAnswer = docsDir.filePath("broken.png");
    pictures.Frame()->Action("IMPORT_IMAGE")->trigger();
    EXPECT_EQ(roles->GetRoleImageByName("broken"), nullptr);
}

TEST_F(FaceTest, UserPicturesAreRenamedInPlaceAndDeleted)
{
    openSample();
    TRoleConfig* roles = programRoles();
    TOV_RoleImageList* images = roles->RoleImageList();
    QImage blue(60, 60, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    // The next id is asked for again after the first picture has been added, so that the two do
    // not share one.
    TOV_RoleImage* mine = images->AddImage(images->GetNextImageId(), ritFile, blue, "blue.png", "Blue");
    TOV_RoleImage* other = images->AddImage(images->GetNextImageId(), ritFile, blue, "sky.png", "Sky");
    const int id = mine->ImageId();
    TFormImageSelection pictures(&mainForm.State());
    pictures.show();
    QApplication::processEvents();
    TFrameImageSelection* frame = pictures.Frame();
    TRoleImageListView* view = frame->ListView();
    // The row is looked up anew at each use, since renaming and deleting change the list's
    // contents.
    auto rowOf = [&](const TOV_RoleImage* image) { return RoleImageRow(frame->Model(), image); };
    ASSERT_TRUE(rowOf(mine).isValid());
    EXPECT_TRUE(rowOf(mine).flags() & Qt::ItemIsEditable);
    // The user renames in place: F2 on the picture, a name, Enter.
    auto rename = [&](const QString& text) {
        view->selectionModel()->setCurrentIndex(rowOf(mine), QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Processing events does not carry out deferred deletions, which is why they are sent
        // separately below. Otherwise the search for an editor could find the old one in the next
        // call.
        QApplication::processEvents();
        // The closed editor goes before the next one is looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // A name another picture has is refused: the caption comes back.
    rename("Sky");
    // The refusal must leave both the picture and the caption shown in the list at Blue, and tell
    // the user with exactly one message.
    EXPECT_EQ(mine->ImageName(), "Blue");
    EXPECT_EQ(rowOf(mine).data().toString(), "Blue");
    ASSERT_EQ(prompts.messages().size(), 1);
    rename("Navy");
    EXPECT_EQ(mine->ImageName(), "Navy");
    EXPECT_EQ(rowOf(mine).data().toString(), "Navy");
    Q_UNUSED(other);

    // Deleting asks (No keeps it).
    view->selectionModel()->setCurrentIndex(rowOf(mine), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(frame->Action("DELETE_IMAGE")->isEnabled());
    // The answer has to be queued before the action is triggered, because the question is asked
    // during the trigger.
    prompts.queueMessage(ov::mrNo);
    frame->Action("DELETE_IMAGE")->trigger();
    EXPECT_NE(images->GetImageByID(id), nullptr);
    prompts.queueMessage(ov::mrYes);
    frame->Action("DELETE_IMAGE")->trigger();
    EXPECT_EQ(images->GetImageByID(id), nullptr);
    // The picture must be gone from the view's model as well as from the list behind it.
    for (int i = 0; i < frame->Model()->rowCount(); ++i)
        EXPECT_NE(frame->Model()->index(i).data(Qt::UserRole).toInt(), id);
    // Shipped pictures can be neither renamed nor deleted.
    QModelIndex shipped;
    // Stops at the first system picture, which then serves as the example of one that cannot be
    // changed.
    for (int i = 0; i < frame->Model()->rowCount() && !shipped.isValid(); ++i)
        if (const TOV_RoleImage* img = frame->Model()->ImageAt(frame->Model()->index(i));
            img && img->ImageType() == ritSystem)
            shipped = frame->Model()->index(i);
    ASSERT_TRUE(shipped.isValid());
    view->selectionModel()->setCurrentIndex(shipped, QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(frame->Action("DELETE_IMAGE")->isEnabled());
    EXPECT_FALSE(shipped.flags() & Qt::ItemIsEditable);
}

} // namespace
