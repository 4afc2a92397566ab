/*
 * Copies the shipped pictures into the program folder, then opens the sample event's room window,
 * loads the object library and shows a library window over both. The library is also published
 * through EventServices(), so code outside the window reaches the same objects. Tests pick a
 * category, look up an item by object name and send its mime data to the canvas as drag events.
 */
#pragma once
// The shipped object library (with its pictures) beside a room window of the
// sample event, and a table library window on it: what the library
// windows' tests share.

#include "roomcanvastest.h"

#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "rooms/eventservices.h"
#include "rooms/segment.h"
#include "rooms/tablelibrary.h"
#include "rooms/userobjects.h"
#include "roomview/librarywindow.h"
#include "support/program/librarycategory.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTreeView>

// Counts the pixels that differ from the top left one, which is taken as background. A flat image
// gives 0, so a count above a threshold shows that something was drawn.
inline int colouredPixels(const QImage& img)
{
    int n = 0;
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != first;
    return n;
}

// Copies only the files directly in the folder. QFile::copy does not overwrite, so a file already
// at the target stays as it is.
inline void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + u'/' + f, to + u'/' + f);
}

class LibraryWindowTest : public RoomWindowTest {
protected:
    void SetUp() override
    {
        for (const char* sub : {"tables", "system", "objects"})
            copyFolder(QStringLiteral(OV_SOURCE_DIR "/images/") + sub, program(QStringLiteral("images/") + sub));
        ReleaseTableStyleManager();
        RoomWindowTest::SetUp();
        library = std::make_unique<TTableLibrary>();
        library->ReadTablesXML(SourceFile("config/objects.xml"), false);
        EventServices().tableLibrary = library.get();
        libwin = std::make_unique<TFormTableLibrary>(library.get(), &rooms);
        libwin->resize(640, 480);
        libwin->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The window holds a plain pointer to the library, so it goes first; the shared pointer is
        // cleared before the library is freed.
        libwin.reset();
        EventServices().tableLibrary = nullptr;
        library.reset();
        RoomWindowTest::TearDown();
        ReleaseTableStyleManager();
    }

    void showCategory(const QString& id) { ShowLibraryCategory(libwin.get(), id); }

    QModelIndex itemOf(const QString& name) { return libwin->Model()->IndexOf(library->FindObject(name)); }

    void saveLibraryPicture(const QString& name)
    {
        QApplication::processEvents();
        const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
        QDir().mkpath(dir);
        EXPECT_TRUE(libwin->grab().toImage().save(dir + u'/' + name));
    }

    // A drag of `mime` entering the canvas at pt and dropped there.
    bool dropMime(QMimeData* mime, const QPoint& pt)
    {
        // Qt's order for a drag: a refused enter ends it, so no drop is sent. The mime data stays
        // the caller's.
        QDragEnterEvent enter(pt, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pt, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QDropEvent d(QPointF(pt), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &d);
        return d.isAccepted();
    }

    std::unique_ptr<TTableLibrary> library;
    std::unique_ptr<TFormTableLibrary> libwin;
};
