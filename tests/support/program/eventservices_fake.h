#pragma once
// Fakes of the event-side services for tests: an info label that records
// what happens to it, an in-memory object library, and an open event that
// only records the marks it gets.
//
//   TFakeLabelFactory labels;          // installs itself in EventServices()
//   TInfoLabelBase* l = table->AddObjectLabel();

#include "rooms/eventservices.h"

#include <QStringList>

// An info label with a text and a cache flag; CreateCopy links the copy to
// the new parent, as the real label does.
class TFakeInfoLabel : public TInfoLabelBase {
public:
    TFakeInfoLabel(int x, int y, const QString& text, TOV_Object* linkedobject);
    ~TFakeInfoLabel() override;

    QString text;
    QString fontName;
    int fontSize = 0;
    QRgb fontColor = 0;
    TAlignment alignment = taLeftJustify;
    int resetCount = 0;
    static int liveCount; // labels alive, for leak checks

    void ResetCache() override { ++resetCount; }
    QString ReadEObjectTypeID() override { return QStringLiteral("OV_LABEL"); }
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    void WriteXML(QIODevice& textfile) override;
};

// Installs a factory of TFakeInfoLabel for its lifetime.
class TFakeLabelFactory {
public:
    TFakeLabelFactory();
    ~TFakeLabelFactory();

private:
    TInfoLabelFactory previous_;
};

// An object library that owns its objects in a list and records the calls.
class TFakeTableLibrary : public ITableLibrary {
public:
    TFakeTableLibrary(); // installs itself in EventServices()
    ~TFakeTableLibrary() override;

    QList<TOV_Object*> objects; // owned
    QStringList names;          // parallel to objects
    QStringList refused;        // names IsValidName refuses (besides those in use)
    QStringList calls;
    bool modified = false;
    QString savedTo;

    QString getUniqueName(const QString& name) override;
    bool IsValidName(const QString& name) override;
    bool Contains(TOV_Object* obj) override { return objects.contains(obj); }
    void AddObject(TOV_Object* obj, const QString& name, const QString& desc, const QString& category,
                   bool bUserObject) override;
    void SubstObject(TOV_Object* substobj, TOV_Object* obj, const QString& name, const QString& desc,
                     const QString& category, bool bUserObject) override;
    void RenameObject(TOV_Object* obj, const QString& newname) override;
    void SetUserObjectsModified(bool m) override { modified = m; }
    void AddCategoryObjectThumbnail(const QString& category, const QString& name, TOV_Object*) override
    {
        calls << QStringLiteral("Thumbnail %1 %2").arg(category, name);
    }
    void RenameThumbnails(const QString& category, const QString& oldname, const QString& newname) override
    {
        calls << QStringLiteral("RenameThumbnails %1 %2 %3").arg(category, oldname, newname);
    }
    void SaveUserObjects(const QString& filename) override
    {
        calls << QStringLiteral("Save");
        savedTo = filename;
    }

private:
    ITableLibrary* previous_ = nullptr;
};

// An event without guests or groups, for the guests and groups a test makes
// (a guest or group is always made for an event): it makes the plain data
// sets of guests and groups and records its marks (SetEModified).
class TFakeEvent : public IEventData {
public:
    TFakeEvent() = default;
    TFakeEvent(const TFakeEvent&) = delete;
    TFakeEvent& operator=(const TFakeEvent&) = delete;

    TOV_Guest* GetGuest(const QString&) override { return nullptr; }
    void RemoveGuest(TOV_Guest*) override {}
    int NextGuestIndex() const override { return 1; }
    TOV_Guest* AddNewGuestInGroup2(TOV_GuestGroup*, TGenericDataSet*) override { return nullptr; }
    TOV_GuestGroup* AddGuestToGroup(const QString&, TOV_Guest*) override { return nullptr; }
    TOV_GuestGroup* GetGroupById(const QString&) override { return nullptr; }
    int TakeNextGroupIndex() override { return 1; }
    TGenericDataSet* CreateGuestDataset(const QString& line) override;
    TGenericDataSet* CreateGroupDataset() override;
    qint64 LastModifiedTick() const override { return 0; }
    void StampLastModified() override {}
    void SetEModified(bool value) override { modifiedWrites << value; }
    // The program's roles, as an event without roles of its own has them.
    IRoleConfig* RoleConfig() override { return RoleConfigOf(nullptr); }

    QList<bool> modifiedWrites;
};
