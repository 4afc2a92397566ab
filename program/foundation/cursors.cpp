/*
 * Fills one table of cursors from PNG pictures and answers look-ups by number from it.
 * RegisterScreenCursors empties and refills the table, and ScreenCursor reads it without loading
 * anything itself. A look-up made before registration therefore gets the arrow cursor, just as for
 * a number whose picture failed to load.
 */
#include "foundation/cursors.h"

#include "foundation/pathutils.h"

#include <QHash>
#include <QImage>
#include <QPixmap>

namespace {

// The table is created on the first call, so it does not depend on the order in which globals of
// different source files are initialised.
QHash<int, QCursor>& cursors()
{
    static QHash<int, QCursor> table;
    return table;
}

} // namespace

void RegisterScreenCursors()
{
    static const std::pair<int, const char*> names[] = {{1, "unseat"},
                                                        {2, "seat"},
                                                        {3, "cross"},
                                                        {4, "line"},
                                                        {5, "rect"},
                                                        {6, "oval"},
                                                        {7, "rotate"},
                                                        {8, "rrect"},
                                                        {9, "image"},
                                                        {11, "zoom"},
                                                        {12, "zoomminus"},
                                                        {13, "zoomplus"},
                                                        {15, "rt_rotate"},
                                                        {16, "rb_rotate"},
                                                        {17, "lb_rotate"},
                                                        {18, "l_rotate"},
                                                        {19, "r_rotate"},
                                                        {20, "t_rotate"},
                                                        {21, "b_rotate"},
                                                        {22, "lr_size"},
                                                        {23, "tb_size"},
                                                        {24, "tlrb_size"},
                                                        {25, "trlb_size"},
                                                        {26, "printarea"},
                                                        // The start-up cursor of copying drags (CAT_DRAG_COPY).
                                                        {-23, "cat_drag_copy"}};
    // Emptying first lets registration run again: a picture that can no longer be read falls back
    // to the arrow instead of keeping its earlier cursor.
    cursors().clear();
    for (const auto& [number, name] : names) {
        const QString file = QString::fromLatin1(name) + QStringLiteral(".png");
        QImage image(DataFolderPath(file, QStringLiteral("cursors")));
        if (image.isNull())
            continue;
        // The hot spot is a text entry stored in the picture, so "4,7" gives x 4 and y 7. A
        // missing entry splits into one empty part, which leaves both at -1, and QCursor then uses
        // the centre of the pixmap.
        const QStringList hot = image.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
        const int x = hot.size() == 2 ? hot[0].toInt() : -1;
        const int y = hot.size() == 2 ? hot[1].toInt() : -1;
        cursors().insert(number, QCursor(QPixmap::fromImage(image), x, y));
    }
}

QCursor ScreenCursor(int number) { return cursors().value(number, QCursor(Qt::ArrowCursor)); }
