#pragma once
// How the windows that show the object library learn of its changes. The
// library (TTableLibrary) owns one TLibraryNotifier; the library windows and
// the table designer connect to it, with themselves as the context object:
//
//   connect(library->Notifier(), &TLibraryNotifier::objectAboutToBeRemoved, this,
//           [this](TOV_Object* gone, TOV_Object* replacement) {
//               if (gone == FHeld.get())
//                   FHeld = replacement; // follows a replaced object
//           });
//
// Holders keep library objects in a TRef (foundation/objectref.h): the
// library releases every handle to an object right after announcing it,
// then frees it. Nobody but the library frees a library object.
//
// Notices are sent synchronously. A removal notice comes before the object
// is freed (it is out of the library's list already, the replacement in
// its place) and is never muted.

#include <QObject>
#include <QString>

class TOV_Object;

class TLibraryNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void AnnounceRemoval(TOV_Object* obj, TOV_Object* replacement = nullptr)
    {
        emit objectAboutToBeRemoved(obj, replacement);
    }
    void AnnounceSaved(TOV_Object* obj) { emit userObjectSaved(obj); }
    void AnnounceReadStart(int count, const QString& category) { emit readStarted(count, category); }
    void AnnounceReadStep() { emit readStepped(); }
    void AnnounceReadEnd() { emit readFinished(); }

signals:
    // The library frees `obj` right after this notice; `replacement` took
    // its place in the library (a user object saved over it), nullptr when
    // it was deleted.
    void objectAboutToBeRemoved(TOV_Object* obj, TOV_Object* replacement);
    // A user object was stored (added, or in place of another).
    void userObjectSaved(TOV_Object* obj);
    // A long read of the library's pictures: its start (about `count`
    // objects of `category`), each step and its end.
    void readStarted(int count, const QString& category);
    void readStepped();
    void readFinished();
};
