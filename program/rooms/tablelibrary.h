#pragma once
// The object library: the templates the user drags into a room or into the
// table designer (tables of every kind, dance floors, seat rows, pictures,
// shapes, texts, designer segments and groups of them). Each has a unique
// name, a description, a hint and a comma list of categories. They come
// from two files with the root OV_OBJECTS: the program's objects.xml (read
// only) and the user's user_objects.xml, which also receives every object
// the user saves (user objects).
//
// Factory elements ("rect-table", "round-table", "dancefloor", ...) are
// built by the table factory from their parameters; elements a class writes
// ("table", "shape", "picture", "text", "tb-segment", "object-group", ...)
// are read whole by the room reader, so saved user objects keep their data
// and info labels. Thumbnails (30 x 30 and 80 x 80) are drawn from the
// objects when a category is first shown.

#include "rooms/eventservices.h"

#include <QImage>
#include <QList>
#include <QString>

#include <map>
#include <memory>

class TNamedImageList;

class TTableLibrary : public ITableLibrary {
public:
    // Loads the overlay pictures of resizable objects when they exist.
    TTableLibrary();
    ~TTableLibrary() override;
    TTableLibrary(const TTableLibrary&) = delete;
    TTableLibrary& operator=(const TTableLibrary&) = delete;

    // Reads one library file; nothing when it does not exist. Throws EOvError
    // (with the file name, line and reason, in the user's language) when the
    // file does not parse or would build more than a library file may; the
    // library then keeps nothing of it (and the first save of the user
    // objects over a refused user file keeps it as ".xml.bak").
    void ReadTablesXML(const QString& filename, bool bUserObject);

    int ObjectCount() const { return static_cast<int>(FObjectList.size()); }
    // nullptr out of range.
    TOV_Object* ObjectAt(int index) const;
    const QString& NameAt(int index) const { return FObjectList.at(index).name; }
    // The first object of that name (letter case ignored), or nullptr.
    TOV_Object* FindObject(const QString& name) const;
    bool UserObjectsModified() const { return FUserObjectsModified; }

    void ModifyUserObject(TOV_Object* selobj);
    void DeleteUserObject(TOV_Object* selobj);
    bool RenameUserObject(TOV_Object* selobj);

    // The category's thumbnails, built on first request (owned here).
    TNamedImageList* GetSmallThumbnails(const QString& category);
    TNamedImageList* GetLargeThumbnails(const QString& category);
    void AddObjectThumbnail(TNamedImageList& imagelist, const QString& name, TOV_Object* obj);
    void CreateThumbnails(TNamedImageList& imagelist);

    // ITableLibrary
    QString getUniqueName(const QString& name) override;
    bool IsValidName(const QString& name) override;
    bool Contains(TOV_Object* obj) override;
    void AddObject(TOV_Object* obj, const QString& name, const QString& desc, const QString& category,
                   bool bUserObject) override;
    void SubstObject(TOV_Object* substobj, TOV_Object* obj, const QString& name, const QString& desc,
                     const QString& category, bool bUserObject) override;
    void RenameObject(TOV_Object* obj, const QString& newname) override;
    void SetUserObjectsModified(bool modified) override { FUserObjectsModified = modified; }
    void AddCategoryObjectThumbnail(const QString& category, const QString& name, TOV_Object* obj) override;
    void RenameThumbnails(const QString& category, const QString& oldname, const QString& newname) override;
    // Written through a temporary file that replaces the old one only when
    // complete. Throws EInOutError when writing fails; the modified flag
    // then stays set.
    void SaveUserObjects(const QString& filename) override;

private:
    struct Entry {
        QString name;
        TOV_Object* obj;
    };
    using ThumbnailLists = std::map<QString, std::unique_ptr<TNamedImageList>>; // by case-folded category

    int IndexOf(const TOV_Object* obj) const;
    // Announces an object that left the list (with what took its place),
    // releases its handles and frees it.
    void freeObject(TOV_Object* obj, TOV_Object* replacement);
    TNamedImageList* Thumbnails(ThumbnailLists& lists, const QString& category, int size);
    void BuildCategoryThumbnails(const QString& category);
    void FillCategoryThumbnails(TNamedImageList& imagelist, const QString& category);
    void RemoveThumbnails(const QString& category, const QString& name);

    QImage Fso_Img30;
    QImage Fso_Img80;
    bool FUserObjectsModified = false;
    QString FRefusedUserFile; // a user file refused when read, until saved over
    ThumbnailLists FCategoryThumbNails_Small;
    ThumbnailLists FCategoryThumbNails_Large;
    QList<Entry> FObjectList; // owns the objects
};

// The category list of an object's category text: trimmed, non-empty items.
QStringList SplitCategories(const QString& categories);
