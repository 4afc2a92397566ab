#pragma once
// How the windows that show the object library learn of its changes. The
// library (TTableLibrary) owns one TLibraryNotifier; the library windows and
// the table designer connect to it, with themselves as the context object:
//
//   connect(library->Notifier(), &TLibraryNotifier::objectAboutToRemove, this,
//           [this](TOV_Object* gone) { if (gone == FHeld) FHeld = nullptr; });
//
// Notices are sent synchronously. A removal notice comes before the object
// is freed (it is out of the library's list already) and is never muted.

#include <QObject>
#include <QString>

class TOV_Object;

class TLibraryNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void AnnounceRemoval(TOV_Object* obj) { emit objectAboutToRemove(obj); }
    void AnnounceSaved(TOV_Object* obj) { emit userObjectSaved(obj); }
    void AnnounceReadStart(int count, const QString& category) { emit readStarted(count, category); }
    void AnnounceReadStep() { emit readStepped(); }
    void AnnounceReadEnd() { emit readFinished(); }

signals:
    // The library frees `obj` right after this notice.
    void objectAboutToRemove(TOV_Object* obj);
    // A user object was stored (added, or in place of another).
    void userObjectSaved(TOV_Object* obj);
    // A long read of the library's pictures: its start (about `count`
    // objects of `category`), each step and its end.
    void readStarted(int count, const QString& category);
    void readStepped();
    void readFinished();
};
