#pragma once
// Actions that carry data for their handlers, and the routines that put
// pictures into a named image list at the list's size.

#include <QAction>
#include <QImage>
#include <QString>

class TNamedImageList;

// An action that opens a file (the recent-files entries); visible exactly
// while it has a file name.
class TOVFilenameAction : public QAction {
public:
    explicit TOVFilenameAction(QObject* owner) : QAction(owner) {}
    QString FFileName;
    bool Update()
    {
        setVisible(!FFileName.isEmpty());
        return false;
    }
};

// The index of `name` in the list, adding `image` (scaled to the list's
// size, alpha kept) when the name is new.
int AddNamedGPImage(TNamedImageList* list, const QString& name, const QImage& image);
// The same with the picture file `name` of the images folder `sub`; -1 when
// the file does not exist.
int AddNamedImageFile(TNamedImageList* list, const QString& name, const QString& sub);
// As AddNamedImageFile, trying the file `alternative` when `name` does not
// exist; the entry is stored under `name`.
int AddNamedImageFileFrom(TNamedImageList* list, const QString& name, const QString& alternative, const QString& sub);
