/*
 * Merges the ini layers of a language into one hash of sections, each with its hash of entries.
 * AddInifile stores the opened layer first and then calls ReadSections, because a section fetches
 * its file back through its owner. Beside each hash runs a sorted key list, which gives Save its
 * order. GetString reads the merged table, not the files.
 */
#include "foundation/ovlangini.h"

#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "platform/atomicfile.h"

#include <algorithm>

// The binary search relies on the list being sorted by this same comparison. The first spelling
// stays: with "Ok" present, "OK" is not added.
void SortedInsertUnique(QStringList& list, const QString& s)
{
    auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    auto it = std::lower_bound(list.begin(), list.end(), s, less);
    if (it != list.end() && it->compare(s, Qt::CaseInsensitive) == 0)
        return;
    list.insert(it, s);
}

TOVLangSection::TOVLangSection(TOVLangInifile* owner, const QString& section, TOVLangType typ)
    : FOwner(owner), FSectionName(section)
{
    ReadEntries(typ);
}

void TOVLangSection::ReadEntries(TOVLangType typ)
{
    TUTF8IniFile* file = FOwner->Inifile(typ);
    if (!file)
        return;
    QStringList lines;
    file->ReadSectionValues(FSectionName, lines);
    for (const QString& line : lines) {
        // The first '=' splits the line, so "A=b=c" gives key "A" and value "b=c". Without '=' eq
        // is -1, and the whole line becomes both key and value.
        const qsizetype eq = line.indexOf(u'=');
        const QString key = line.left(eq);
        SortedInsertUnique(FEntryKeys, key);
        // This makes the user layer fill gaps without replacing a text that is already there.
        if (typ == ovlUser && FEntries.contains(key))
            continue;
        AddEntry(key, line.mid(eq + 1), typ);
    }
}

void TOVLangSection::AddEntry(const QString& key, const QString& value, TOVLangType typ)
{
    // A new entry object replaces the old one, so delete and modified marks set on the old entry
    // do not carry over.
    FEntries.insert(key, std::make_shared<TOVLangSectionEntry>(key, value, typ));
}

TOVLangInifile::TOVLangInifile() = default;
TOVLangInifile::~TOVLangInifile() = default;

void TOVLangInifile::AddInifile(const QString& inipath, TOVLangType typ)
{
    FLayers[typ] = std::make_unique<TUTF8IniFile>(inipath);
    // The save file belongs to the main layer. Without a main layer Save() has no target and
    // returns false.
    if (typ == ovlMain)
        FSaveIniFile = std::make_unique<TUTF8IniFile>(ov::ReplaceExtension(inipath, QStringLiteral(".mod.ini")));
    ReadSections(typ);
}

void TOVLangInifile::ReadSections(TOVLangType typ)
{
    TUTF8IniFile* file = FLayers[typ].get();
    if (!file)
        return;
    QStringList sections;
    file->ReadSections(sections);
    for (const QString& name : sections) {
        // A known section takes the new layer's entries on top of its own, which is how the later
        // layer wins.
        if (auto it = FSections.find(name); it != FSections.end()) {
            it.value()->ReadEntries(typ);
        } else {
            FSections.insert(name, std::make_shared<TOVLangSection>(this, name, typ));
            SortedInsertUnique(FSectionKeys, name);
        }
    }
}

void TOVLangInifile::Reload()
{
    for (TOVLangType t : {ovlMain, ovlUser, ovlCustom, ovlPro})
        ReadSections(t);
}

QString TOVLangInifile::GetString(const QString& section, const QString& entry, const QString& def) const
{
    const auto s = FSections.constFind(section);
    if (s == FSections.constEnd())
        return def;
    const auto e = s.value()->Entries().constFind(entry);
    if (e == s.value()->Entries().constEnd())
        return def;
    // The delete mark is not looked at here; it takes effect in Save().
    return e.value()->FValue;
}

bool TOVLangInifile::Save()
{
    if (!FSaveIniFile)
        return false;
    FSaveIniFile->BeginUpdate();
    for (const QString& sectionName : FSectionKeys) {
        const auto s = FSections.constFind(sectionName);
        if (s == FSections.constEnd())
            continue;
        for (const QString& key : s.value()->EntryKeys()) {
            const auto e = s.value()->Entries().constFind(key);
            if (e == s.value()->Entries().constEnd())
                continue;
            try {
                if (e.value()->FDelete)
                    FSaveIniFile->DeleteKey(sectionName, key);
                else
                    FSaveIniFile->WriteString(sectionName, key, e.value()->FValue);
            } catch (const EOvError&) {
                // One key that cannot be written does not stop the others.
            }
        }
    }
    // The result depends on EndUpdate alone: a key skipped in the loop above does not turn it into
    // false.
    try {
        FSaveIniFile->EndUpdate();
    } catch (const EOvError&) {
        return false;
    }
    return true;
}
