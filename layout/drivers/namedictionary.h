// The dictionary of the PDF and PostScript object models: name objects as
// keys, hashed by their text (60 buckets, 67 percent load), each owned with
// its value. Entries are written in the table's order, so that order is part
// of every file written.
#ifndef OVL_DRIVERS_NAMEDICTIONARY_H
#define OVL_DRIVERS_NAMEDICTIONARY_H

#include <memory>
#include <string>
#include <string_view>

#include "core/containers.h"

// Name: TPDFName or TPSName; Object: the model's base class (the name
// classes derive from it).
template <class Name, class Object>
class TNameDictionary {
public:
    TNameDictionary() : m_entries(60, 67) {}
    TNameDictionary(const TNameDictionary&) = delete;
    TNameDictionary& operator=(const TNameDictionary&) = delete;

    // Both must be given, else nothing is stored. A present key keeps its key
    // object (and place) and gets the new value; the old value and the new
    // key object are destroyed.
    void Set(std::unique_ptr<Name> key, std::unique_ptr<Object> value)
    {
        if (!key || !value)
            return;
        if (TEntry* entry = m_entries.Slot(key.get())) {
            entry->value = std::move(value);
            return;
        }
        Name* stored = key.get();
        m_entries.Put(stored, TEntry{std::move(key), std::move(value)});
    }

    // Removes an entry, destroying its key and value; false when absent.
    bool Remove(std::string_view key)
    {
        Name probe{std::string(key)};
        bool found = false;
        m_entries.Remove(&probe, &found);
        return found;
    }

    // The stored value (not owned by the caller), or null.
    Object* Find(std::string_view key) const
    {
        Name probe{std::string(key)};
        const TEntry* entry = m_entries.Slot(&probe);
        return entry ? entry->value.get() : nullptr;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    int Count() const { return m_entries.Count(); }
    int BucketCount() const { return m_entries.BucketCount(); }

    // f(Name* key, Object* value) for every entry, in the order written.
    template <class F>
    void ForEach(F&& f) const
    {
        m_entries.ForEach([&](Name* const&, const TEntry& entry) { f(entry.key.get(), entry.value.get()); });
    }

    // "<<", then per entry its key and value (" " before the first, three
    // blanks before the others, a line feed after each), ">>"; an empty
    // dictionary is "<<\n>>".
    std::string Serialize() const
    {
        std::string out = "<<";
        bool first = true;
        ForEach([&](Name* key, Object* value) {
            out += first ? " " : "   ";
            out += key->Serialize();
            out += ' ';
            out += value->Serialize();
            out += '\n';
            first = false;
        });
        if (first)
            out += '\n';
        out += ">>";
        return out;
    }

private:
    struct TEntry {
        std::unique_ptr<Name> key;
        std::unique_ptr<Object> value;
        bool operator==(const TEntry&) const = default;
    };

    TNameHashTable<Name, TEntry> m_entries;
};

#endif
