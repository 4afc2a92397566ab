// Tinted dialogs, the open-picture dialog's preview and the small controls:
// page changes that can be refused, action tabs, dropped files.

#include "formstestenv.h"

#include "controls/ovcontrols.h"
#include "controls/ovdialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

namespace {

// Checks dialogs and small controls by calling them or sending them events, then reading back
// their public state. The fixture adds a temporary folder, new for each test, and a helper that
// writes pictures into it, so the preview tests load real files from disk. Mouse and drop events
// are built by hand and sent synchronously, so their effect can be checked on the next line.
// Handlers installed by a test capture its local variables and record what the control reported.
class DialogsTest : public FormsTest {
protected:
    QTemporaryDir files;
    // The pixels of a new QImage are uninitialised, hence the fill. A name used twice overwrites
    // the earlier file, and the preview test relies on that.
    QString picture(const QString& name, QSize size, QColor color = Qt::darkCyan)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        const QString path = files.filePath(name);
        img.save(path, "PNG");
        return path;
    }
};

TEST_F(DialogsTest, FindDialogKeepsSystemColoursOnlyForButtonFace)
{
    TOVFindDialog dlg;
    dlg.SetBackgroundColor(0x00FFFFFF);
    EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(Qt::white));
    const auto* label = dlg.findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::white)) << "labels take the dialog's colour";
    // The lowest byte is red: 0x0000FFFF has red 255, green 255 and blue 0, which is yellow. Read
    // as RRGGBB it would be cyan.
    dlg.SetBackgroundColor(0x0000FFFF);
    EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(255, 255, 0)) << "the colour is 0x00BBGGRR";
    dlg.SetBackgroundColor(clBtnFaceColor);
    EXPECT_EQ(dlg.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

TEST_F(DialogsTest, PicturePreviewFollowsTheSelection)
{
    const QString good = picture("good.png", QSize(40, 30));
    const QString bad = files.filePath("bad.png");
    {
        // The inner block closes the file, so its text is flushed to disk before the dialog reads
        // it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture");
    }
    TOVOpenPictureDialog dlg;
    dlg.SelectionChanged(bad);
    EXPECT_EQ(dlg.FPictureLabel->text(), "Picture:");
    EXPECT_EQ(dlg.FPaintPanel->Caption(), "(None)");
    EXPECT_FALSE(dlg.FPreviewButton->isEnabled());
    EXPECT_TRUE(dlg.FImageCtrl->Image().isNull());
    dlg.SelectionChanged(good);
    EXPECT_EQ(dlg.FPictureLabel->text(), " (40x30)");
    EXPECT_TRUE(dlg.FPreviewButton->isEnabled());
    EXPECT_EQ(dlg.FPaintPanel->Caption(), "");
    // The same file again is not read again.
    picture("good.png", QSize(10, 10));
    dlg.SelectionChanged(good);
    // The file on disk is now 10 pixels wide, so a width of 40 shows that the picture loaded
    // earlier is still in use.
    EXPECT_EQ(dlg.FImageCtrl->imagewidth(), 40);
    // A missing file clears the preview.
    dlg.SelectionChanged(files.filePath("gone.png"));
    EXPECT_FALSE(dlg.FPreviewButton->isEnabled());
    EXPECT_EQ(dlg.FPaintPanel->Caption(), "(None)");

    dlg.setDirectory(files.path());
    dlg.resize(760, 420);
    dlg.show();
    dlg.SelectionChanged(picture("room.png", QSize(300, 200), QColor(200, 120, 60)));
    QApplication::processEvents();
    SaveFormPicture(dlg, "dialog_openpicture");
}

TEST_F(DialogsTest, PicturesAreNeverEnlargedAndThePreviewFitsTheScreen)
{
    TGDIPImage img;
    img.SetImage(QImage(QSize(40, 30), QImage::Format_RGB32));
    // The square is 40 wide and the picture 30 high, so it is centred with (40 - 30) / 2 = 5 above
    // it.
    EXPECT_EQ(img.DrawRect(QSize(157, 145)), QRectF(0, 5, 40, 30)) << "natural size, in a square of its width";
    img.SetImage(QImage(QSize(400, 100), QImage::Format_RGB32));
    // Scaled by 100 / 400 to fit the width, the picture is 25 high, and (100 - 25) / 2 = 37.5
    // centres it in the square.
    EXPECT_EQ(img.DrawRect(QSize(100, 145)), QRectF(0, 37.5, 100, 25));

    const QImage huge(QSize(4000, 3000), QImage::Format_RGB32);
    std::unique_ptr<QDialog> preview(CreatePicturePreviewWindow(huge));
    const QSize avail = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(preview->width(), avail.width() * 3 / 4);
    EXPECT_LE(preview->height(), avail.height() * 3 / 4);
    std::unique_ptr<QDialog> small(CreatePicturePreviewWindow(QImage(QSize(60, 40), QImage::Format_RGB32)));
    EXPECT_GE(small->width(), 60);
    EXPECT_LT(small->width(), 120);
}

TEST_F(DialogsTest, ActionTabsShowTheirActionAndADisabledOneCannotBeChosen)
{
    TActionTabControl tabs;
    tabs.addTab("ROOMS");
    tabs.addTab("GUESTS");
    QAction rooms("Rooms"), guests("Guests");
    tabs.SetTabAction("ROOMS", &rooms);
    tabs.SetTabAction("GUESTS", &guests);
    // The caption is the action's text, no longer the name the tab was added with.
    EXPECT_EQ(tabs.tabText(1), "Guests");
    guests.setText("All guests");
    tabs.UpdateTabs();
    EXPECT_EQ(tabs.tabText(1), "All guests");
    tabs.resize(300, 30);
    tabs.show();
    int updates = 0;
    // The handler runs during the press and disables the action before the tab is chosen, so tab 0
    // stays current.
    tabs.OnUpdateAction = [&](QAction* a) {
        ++updates;
        a->setEnabled(false);
    };
    const QPoint at = tabs.tabRect(1).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, tabs.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&tabs, &press);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(tabs.currentIndex(), 0);
    // Left in place, the handler would disable the action again on the second press.
    tabs.OnUpdateAction = nullptr;
    guests.setEnabled(true);
    QApplication::sendEvent(&tabs, &press);
    EXPECT_EQ(tabs.currentIndex(), 1);
}

TEST_F(DialogsTest, DroppedFilesArriveOnceInDropOrder)
{
    QWidget target;
    target.resize(100, 100);
    TDropFilesTarget drops;
    std::vector<TDropFilesInfo> got;
    drops.OnDropFiles = [&](TDropFilesTarget*, const TDropFilesInfo& info) { got.push_back(info); };
    drops.SetTargetControl(&target);
    EXPECT_TRUE(target.acceptDrops());
    // The drag events only point to the mime data and do not own it, so it has to outlive them.
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile("/tmp/c.ove"), QUrl::fromLocalFile("/tmp/a.ove"), QUrl::fromLocalFile("/tmp/b.png")});
    // The enter event has to come first: Qt hands a drop to the widget that accepted the enter.
    QDragEnterEvent enter(QPoint(12, 34), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(12, 34), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    ASSERT_EQ(got.size(), 1u);
    // The names are deliberately out of alphabetical order, so a sorted list would fail here.
    EXPECT_EQ(got[0].Files, QStringList({"/tmp/c.ove", "/tmp/a.ove", "/tmp/b.png"}));
    EXPECT_EQ(got[0].Point, QPoint(12, 34));
    EXPECT_EQ(got[0].Control, &target);
    drops.SetEnabled(false);
    EXPECT_FALSE(target.acceptDrops());
    QDragEnterEvent enterAgain(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enterAgain);
    QDropEvent again(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &again);
    EXPECT_EQ(got.size(), 1u);
}

} // namespace
