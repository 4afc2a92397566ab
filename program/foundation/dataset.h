#pragma once
// TGenericDataSet: the program's universal record, a named store of text
// fields (name=value) with typed reading, a change event, bulk copy, defaults
// from ovdefaults.ini, import of one delimited line, persistence of selected
// fields in an ini file, XML output and value expressions.
//
// Field rules the whole program relies on:
// - names are compared without regard to case;
// - a field set to the empty text is removed; reading an absent field gives
//   the empty text (the found-flag GetField tells the two apart);
// - a new field is appended; changing one keeps its place; every enumeration
//   runs in that order.
//
// Subclasses that override one GetField/SetField overload should add
// `using TGenericDataSet::GetField;` so the others stay visible.
//
// A record that a command or a list item carries (a prompt's values, a row
// being added) travels as a handle (RefVariant), which reads nothing once
// the record went.

#include "foundation/objectref.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;
class TCustomIniFile;

enum TOVDatatype { ovUndefined, ovString, ovBoolean, ovAmount, ovDate, ovInteger, ovFloat, ovStringTranslate, ovRole };

// (field, old value, new value): called after the new value is stored.
using TDataChangeEvent = std::function<void(const QString& field, const QString& oldvalue, QString& newvalue)>;

class TGenericDataSet : public TRefTarget {
public:
    TGenericDataSet();
    virtual ~TGenericDataSet();
    TGenericDataSet(const TGenericDataSet&) = delete;
    TGenericDataSet& operator=(const TGenericDataSet&) = delete;

    TDataChangeEvent OnDataChange;

    // ---- Virtual operations (subclasses add computed fields and effects) ---
    virtual QString GetField(const QString& fieldname);
    virtual QString GetField(const QString& fieldname, bool& found);
    virtual QString GetField(const QString& fieldname, const QString& def);
    // False (and no event) when the value is already the same.
    virtual bool SetField(const QString& fieldname, const QString& value);
    // The import path of one value: "NAME" is split into FIRSTNAME and
    // SURNAME; other fields go through the value map IMP_IMPORTMAP_<field>
    // of IMPORTDATA. Always true.
    virtual bool SetField_Import(const QString& fieldname, const QString& value);
    // Stores without comparing and without the change event.
    virtual void SetFieldInternal(const QString& fieldname, const QString& value);
    virtual int GetFieldAsInteger(const QString& fieldname, int def);
    virtual double GetFieldAsFloat(const QString& fieldname, double def);
    virtual bool GetFieldAsBoolean(const QString& fieldname, bool def);
    virtual void Clear();
    virtual void Assign(TGenericDataSet* dataset);
    virtual void UpdateFrom(TGenericDataSet* dataset, const QString& prefix);
    // One "<NAME>value</NAME>" line (CR LF) per field, except names that are
    // empty or begin with "_". Throws EInOutError.
    virtual void writexml(QIODevice& out);

    // ---- Other operations --------------------------------------------------
    void RemoveField(const QString& fieldname);
    void SetDataSet(const QString& fieldnames, const QString& data);
    // Imports one delimited line: column i goes to the field named by
    // columns[i] (blank names skipped).
    void SetDataSet(const QString& guestdata, const QStringList& columns, QChar colsep);
    QString GetDataSet(const QString& fieldnames);
    QString MakeKeyFromFields(const QStringList& fieldnames);
    void writexmlFilter(QIODevice& out, const QString& prefix);
    // Fills the data set from section `dsetname` of ovdefaults.ini; a key
    // ending in "$" stores its value translated item by item ("DATA_TEXT").
    void LoadDefaults(const QString& dsetname);
    // Persist the fields that section "Save Maps", key `section`, of the
    // program configuration names.
    void SaveMappedEntries(TCustomIniFile* inifile, const QString& section);
    void LoadMappedEntries(TCustomIniFile* inifile, const QString& section);
    // The value expression: "" / "#..." empty, "$x" translated, "@F" or
    // "@F[i]" a field (DATASET.FIELD allowed), "=count(F)", "=concat(a,b)",
    // anything else itself.
    QString Evaluate(const QString& value);
    bool IsEmpty() const { return Count() == 0; }

    // ---- Enumeration in field order -----------------------------------------
    int Count() const { return static_cast<int>(fields_.size() - holes_); }
    const QString& NameAt(int i) const;
    const QString& ValueAt(int i) const;
    QStringList FieldNames() const;
    // Moves the named fields, those present, to the front in the order
    // given; the others follow in their order. No change event.
    void MoveFieldsToFront(const QStringList& names);

protected:
    // The stored value without any subclass logic.
    QString RawField(const QString& fieldname, bool& found) const;

private:
    struct Field {
        QString name;
        QString value;
        QString folded; // the name case-folded: what look-ups compare
        bool live = true;
    };
    int indexOf(const QString& name) const;
    void store(const QString& name, const QString& value);
    void append(Field field);
    // Drops the holes that removed fields left (positions change).
    void compact() const;
    std::vector<std::pair<QString, QString>> liveFields() const;
    QString applyValueMap(const QString& fieldname, const QString& value);
    void splitName(const QString& value);
    void writeFields(QIODevice& out, const QString& prefix, bool filter);

    // The fields in order. A removed field leaves a hole until positions
    // are asked for or holes outnumber fields, so that removing stays
    // constant time whatever the field's place.
    mutable std::vector<Field> fields_;
    mutable size_t holes_ = 0;
    // Folded name -> position, kept once a record holds more fields than a
    // walk through them costs; small records (nearly all) do without.
    mutable QHash<QString, int> index_;
};

// The field type of a field of data set `dsetname`: for "GUESTDATA" the type
// in the guest field catalogue, ovUndefined otherwise or when unknown.
TOVDatatype GuestFieldType(const QString& dsetname, const QString& fieldname);

// Hooks the guest field catalogue and the name analysis install when they
// are created; without them every type is ovUndefined and a full name goes
// whole into SURNAME.
using TGuestFieldTypeFunc = std::function<TOVDatatype(const QString& fieldname)>;
using TNameSplitFunc = std::function<void(const QString& name, QString& firstname, QString& lastname)>;
void SetGuestFieldTypeProvider(TGuestFieldTypeFunc provider);
void SetDataSetNameSplitter(TNameSplitFunc splitter);
