#pragma once
// The field catalogue and the field map.
//
// A catalogue (TFieldItems of TFieldItem) is the ordered, typed list of the
// guest or group fields the program knows. List views choose, order and size
// their columns from its compact text form, a comma list of
// "ID:visible:width:enabled" items (visible/enabled 0 or 1; defaults 0, 100,
// 1). Two program-wide catalogues describe all guest and all group fields;
// the main window creates them at start-up from the program configuration
// sections "GUESTDATA Datatypes" and "GROUPDATA Datatypes" (key = type word).
//
// A field map (TFieldMap of TFieldMapItem) pairs a program field (source)
// with the name of an external column or database field (target).

#include "foundation/dataset.h"
#include "foundation/hashmap.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TFieldItems;

// The type of a type word ("String", "String$", "Boolean", "Integer", "Date",
// "Amount", "Role", any case); ovUndefined for anything else.
TOVDatatype DatatypeFromWord(const QString& word);

class TFieldItem {
public:
    // Appended to the collection: enabled, everything else empty or 0.
    explicit TFieldItem(TFieldItems* collection = nullptr);

    const QString& FieldID() const { return FFieldID; }
    void SetFieldID(const QString& id) { FFieldID = id; }
    static QString FieldName(const TFieldItem* item) { return item ? item->FFieldID : QString(); }
    const QString& OVFieldID() const { return FMappedFieldID; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    TOVDatatype Datatype() const { return FType; }
    void SetDatatype(TOVDatatype t) { FType = t; }
    int DBFieldType() const { return FDBType; }
    void SetDBFieldType(int t) { FDBType = t; }
    int Width() const { return FWidth; }
    void SetWidth(int w) { FWidth = w; }

    // ID:visible:width, and ":0" when not enabled.
    QString toString() const;
    void SetTypeInfo(const QString& typeinfo);

private:
    friend class TFieldItems;
    QString FFieldID;
    QString FMappedFieldID;
    bool FVisible = false;
    bool FEnabled = true;
    TOVDatatype FType = ovUndefined;
    int FDBType = 0;
    int FWidth = 0;
};

class TFieldMap;

class TFieldItems {
public:
    TFieldItems();
    ~TFieldItems();
    TFieldItems(const TFieldItems&) = delete;
    TFieldItems& operator=(const TFieldItems&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TFieldItem* ItemAt(int index) const;
    // The n-th (from 0) visible item, or nullptr.
    TFieldItem* VisibleItemAt(int n) const;
    // The ids joined with ",".
    QString FieldNames() const;

    // One entry "ID[:visible[:width[:enabled]]]"; nullptr when the id
    // is blank. An existing id gets only the given parts.
    TFieldItem* addField(const QString& field);
    void AddFields(const QString& fieldlist);
    QString toString() const;
    void ClearFields();
    TFieldItem* GetByName(const QString& name) const;
    void SetFieldMapping(TFieldMap* map);

private:
    friend class TFieldItem;
    TFieldItem* Append(std::unique_ptr<TFieldItem> item);

    std::vector<std::unique_ptr<TFieldItem>> FItems;
    THashMap<TFieldItem> FFieldHash;
};

class TFieldMapItem {
public:
    const QString& SourceField() const { return FSourceField; }
    void SetSourceField(const QString& s) { FSourceField = s; }
    const QString& TargetField() const { return FTargetField; }
    void SetTargetField(const QString& t) { FTargetField = t; }
    QString toString() const { return FSourceField + u'=' + FTargetField; }

private:
    QString FSourceField;
    QString FTargetField;
};

class TFieldMap {
public:
    TFieldMap();
    ~TFieldMap();
    TFieldMap(const TFieldMap&) = delete;
    TFieldMap& operator=(const TFieldMap&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TFieldMapItem* ItemAt(int index) const;

    // A comma text of source=target pairs, sorted case-insensitively.
    void SetFieldMapping(const QString& mappingdef);
    TFieldMapItem* AddFieldMapping(const QString& source, const QString& target, void* valuemapper = nullptr);
    // Out of both maps; the item stays in the collection.
    void removeFieldMapping(TFieldMapItem* item);
    void ClearMap();
    TFieldMapItem* GetTargetBySource(const QString& sourcefieldname) const;
    TFieldMapItem* GetSourceByTarget(const QString& targetfieldname) const;
    // source=target of every item with a target, joined with ",".
    QString toString() const;
    // ovdata (created when nullptr, caller owns it) receives every mapped
    // field of dbdata through SetField_Import.
    void SetOVData(TGenericDataSet*& ovdata, TGenericDataSet* dbdata) const;

private:
    std::vector<std::unique_ptr<TFieldMapItem>> FItems;
    THashMap<TFieldMapItem> FSourceByTargetMap;
    THashMap<TFieldMapItem> FTargetBySourceMap;
};

// The program-wide guest and group field catalogues.
class TGuestDatasetFields {
public:
    TGuestDatasetFields() = default;
    virtual ~TGuestDatasetFields() = default;
    TFieldItems* Fields() { return &FFields; }
    // Reads the section of the program configuration (file order).
    virtual void Initialize();
    QString GetFieldNames() const { return FFields.FieldNames(); }
    TFieldItem* GetField(const QString& fieldid) const { return FFields.GetByName(fieldid); }

protected:
    void InitializeFrom(const QString& section);
    TFieldItems FFields;
};

class TGroupDatasetFields : public TGuestDatasetFields {
public:
    void Initialize() override;
};

// The catalogues created at start-up (nullptr before). Creating them also
// installs the guest field types for the generic data set.
TGuestDatasetFields* GuestDatasetFields();
TGroupDatasetFields* GroupDatasetFields();
void CreateFieldCatalogues();
void FreeFieldCatalogues();
