#pragma once
// TOVLangInifile: the layered language files of one language merged into one
// in-memory table of sections and entries. Layers: ovlMain (ovlang_<LANG>.ini),
// ovlUser (only adds texts), ovlCustom and ovlPro; the layer added last wins
// key by key, the user layer never overrides. Sections and keys are looked up
// case-sensitively. Save() writes the table into "<main file>.mod.ini".

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TUTF8IniFile;
class TOVLangInifile;

enum TOVLangType { ovlMain, ovlUser, ovlCustom, ovlPro };

class TOVLangSectionEntry {
public:
    TOVLangSectionEntry(const QString& key, const QString& value, TOVLangType typ) : FKey(key), FValue(value), FTyp(typ)
    {
    }
    void MarkDelete(bool bDelete) { FDelete = bDelete; }
    // An entry of the user layer is taken over into the main layer.
    void Include()
    {
        if (FTyp == ovlUser)
            FTyp = ovlMain;
    }

    QString FKey;
    QString FValue;
    bool FDelete = false;
    bool FModified = false;
    TOVLangType FTyp;
};

class TOVLangSection {
public:
    TOVLangSection(TOVLangInifile* owner, const QString& section, TOVLangType typ);
    void ReadEntries(TOVLangType typ);
    void AddEntry(const QString& key, const QString& value, TOVLangType typ);

    const QHash<QString, std::shared_ptr<TOVLangSectionEntry>>& Entries() const { return FEntries; }
    const QStringList& EntryKeys() const { return FEntryKeys; }
    const QString& SectionName() const { return FSectionName; }

private:
    TOVLangInifile* FOwner;
    QString FSectionName;
    QHash<QString, std::shared_ptr<TOVLangSectionEntry>> FEntries;
    QStringList FEntryKeys; // sorted, without regard to case, no duplicates
};

class TOVLangInifile {
public:
    TOVLangInifile();
    ~TOVLangInifile();
    TOVLangInifile(const TOVLangInifile&) = delete;
    TOVLangInifile& operator=(const TOVLangInifile&) = delete;

    void AddInifile(const QString& inipath, TOVLangType typ);
    void ReadSections(TOVLangType typ);
    void Reload();
    QString GetString(const QString& section, const QString& entry, const QString& def) const;
    // False when the save file could not be written.
    bool Save();

    TUTF8IniFile* Inifile(TOVLangType typ) const { return FLayers[typ].get(); }
    const QHash<QString, std::shared_ptr<TOVLangSection>>& Sections() const { return FSections; }
    const QStringList& SectionKeys() const { return FSectionKeys; }
    TUTF8IniFile* SaveIniFile() const { return FSaveIniFile.get(); }

private:
    QHash<QString, std::shared_ptr<TOVLangSection>> FSections;
    QStringList FSectionKeys;
    std::unique_ptr<TUTF8IniFile> FLayers[4];
    std::unique_ptr<TUTF8IniFile> FSaveIniFile;
};

// Inserts `s` into a list sorted without regard to case, unless an equal
// item (without regard to case) is there already.
void SortedInsertUnique(QStringList& list, const QString& s);
