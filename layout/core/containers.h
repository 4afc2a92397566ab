// The layout library's own containers. Their hashing, growth and ordering
// rules are part of what the library shows to the outside (key order of
// property lists, PDF dictionaries, field names), so they are written out
// here instead of using the standard unordered containers.
//
// Hash tables and string lists of std::unique_ptr own their objects: storing
// takes an object over, replacing or removing one hands the old object back
// (dropped, it is deleted), and clearing or destroying the container deletes
// the rest. Lookups and walks see plain pointers, as with a table of
// pointers that owns nothing.
#ifndef OVL_CORE_CONTAINERS_H
#define OVL_CORE_CONTAINERS_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/exceptions.h"

// Upper case of the C library in the "C" locale: only a-z change.
inline unsigned char ascii_upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

inline bool ascii_equal_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(static_cast<unsigned char>(a[i])) != ascii_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Hash of a PDF or PostScript name text: h = h * 31 + byte, 32-bit wrap.
uint32_t name_hash(std::string_view text);

// An owning pointer (std::unique_ptr): it cannot be copied and lends its
// object out through get(). Told apart without <memory>, which the many
// files that hold no owned objects then need not read.
template <class V>
concept TOwningPointer = !std::is_copy_constructible_v<V> && requires(const V& value)
{
    typename V::pointer;
    requires std::is_same_v<decltype(value.get()), typename V::pointer>;
};

// What a container hands out of a stored value: plain values as they are,
// owned objects as plain pointers.
template <class V>
struct TStoredValue {
    using Out = V;
    static const V& See(const V& value) { return value; }
};

template <TOwningPointer V>
struct TStoredValue<V> {
    using Out = typename V::pointer;
    static Out See(const V& value) { return value.get(); }
};

// ---------------------------------------------------------------------------
// Chained hash table. New nodes go to the head of their chain; the table grows
// to 2n+1 buckets once it holds more nodes than its threshold.
template <class K, class V>
class THashTable {
public:
    // What lookups return: the value, or the plain pointer of an owned object.
    using Out = typename TStoredValue<V>::Out;

    THashTable(int bucketCount, int loadPercent)
        : m_bucketCount(bucketCount < 1 ? 1 : bucketCount), m_buckets(static_cast<size_t>(m_bucketCount), nullptr),
          m_loadPercent(loadPercent),
          m_threshold(static_cast<int>(static_cast<int64_t>(m_bucketCount) * loadPercent / 100))
    {
    }

    THashTable(const THashTable& other) { CopyFrom(other); }

    THashTable& operator=(const THashTable& other)
    {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }

    virtual int Hash(const K& key) const = 0;
    virtual bool KeyEquals(const K& a, const K& b) const { return a == b; }
    virtual bool ValueEquals(const V& a, const V& b) const { return a == b; }
    virtual ~THashTable() { Clear(); }

    // Inserts or replaces. Returns the previous value (found = true) or def.
    V Put(const K& key, const V& value, const V& def = V(),
          bool* found = nullptr) requires std::is_copy_constructible_v<V>
    {
        const int h = Hash(key);
        if (Node* n = Lookup(key, h)) {
            V old = std::move(n->value);
            n->value = value;
            SetFound(found, true);
            return old;
        }
        Insert(key, h, value);
        SetFound(found, false);
        return def;
    }

    // Takes the object over, inserting or replacing. Returns the object
    // replaced (found = true), else an empty one.
    V Put(const K& key, V value, bool* found = nullptr) requires(!std::is_copy_constructible_v<V>)
    {
        const int h = Hash(key);
        Node* n = Lookup(key, h);
        SetFound(found, n != nullptr);
        if (!n) {
            Insert(key, h, std::move(value));
            return V();
        }
        V old = std::move(n->value);
        n->value = std::move(value);
        return old;
    }

    Out Get(const K& key, const Out& def = Out(), bool* found = nullptr) const
    {
        const Node* n = Lookup(key, Hash(key));
        SetFound(found, n != nullptr);
        return n ? TStoredValue<V>::See(n->value) : def;
    }

    // The same lookup, named for tables that hold references.
    Out Find(const K& key, const Out& def = Out(), bool* found = nullptr) const { return Get(key, def, found); }

    // The key as it was first stored (its letter case for case-insensitive tables).
    K FindKey(const K& key, const K& def) const
    {
        const Node* n = Lookup(key, Hash(key));
        return n ? n->key : def;
    }

    bool Contains(const K& key) const { return Lookup(key, Hash(key)) != nullptr; }

    // The stored value in place; null when the key is absent.
    V* Slot(const K& key)
    {
        Node* n = Lookup(key, Hash(key));
        return n ? &n->value : nullptr;
    }
    const V* Slot(const K& key) const
    {
        const Node* n = Lookup(key, Hash(key));
        return n ? &n->value : nullptr;
    }

    V Remove(const K& key, const V& def = V(), bool* found = nullptr) requires std::is_copy_constructible_v<V>
    {
        Node* n = Unlink(key);
        SetFound(found, n != nullptr);
        if (!n)
            return def;
        V old = std::move(n->value);
        delete n;
        return old;
    }

    // Hands the object of the key back (empty when the key is absent).
    V Remove(const K& key, bool* found = nullptr) requires(!std::is_copy_constructible_v<V>)
    {
        Node* n = Unlink(key);
        SetFound(found, n != nullptr);
        if (!n)
            return V();
        V old = std::move(n->value);
        delete n;
        return old;
    }

    void Clear()
    {
        for (Node*& head : m_buckets) {
            while (head) {
                Node* next = head->next;
                delete head;
                head = next;
            }
        }
        m_count = 0;
    }

    // Keys in bucket order, each chain from its head.
    void Keys(std::vector<K>& out) const
    {
        out.clear();
        ForEach([&](const K& k, const Out&) { out.push_back(k); });
    }

    void KeysAndValues(std::vector<K>& keys, std::vector<Out>& values) const
    {
        keys.clear();
        values.clear();
        ForEach([&](const K& k, const Out& v) {
            keys.push_back(k);
            values.push_back(v);
        });
    }

    // Visits every node in the order of Keys.
    template <class F>
    void ForEach(F&& f) const
    {
        for (const Node* head : m_buckets)
            for (const Node* n = head; n; n = n->next)
                f(n->key, TStoredValue<V>::See(n->value));
    }

    int Count() const { return m_count; }
    int BucketCount() const { return m_bucketCount; }
    int Threshold() const { return m_threshold; }
    int LoadPercent() const { return m_loadPercent; }

private:
    struct Node {
        int hash;  // kept so that growing never hashes again
        K key;
        V value;
        Node* next;
    };

    static void SetFound(bool* found, bool value)
    {
        if (found)
            *found = value;
    }

    size_t BucketOf(int h) const { return static_cast<uint32_t>(h) % static_cast<uint32_t>(m_bucketCount); }

    // A new node at the head of its chain, growing the table first when it
    // holds more nodes than its threshold.
    template <class U>
    void Insert(const K& key, int h, U&& value)
    {
        while (m_threshold < m_count)
            Rehash();
        Node*& head = m_buckets[BucketOf(h)];
        head = new Node{h, key, std::forward<U>(value), head};
        ++m_count;
    }

    // Takes the node of the key out of its chain; null when there is none.
    Node* Unlink(const K& key)
    {
        const int h = Hash(key);
        Node** link = &m_buckets[BucketOf(h)];
        for (Node* n = *link; n; link = &n->next, n = n->next) {
            if (n->hash == h && KeyEquals(n->key, key)) {
                *link = n->next;
                --m_count;
                return n;
            }
        }
        return nullptr;
    }

    Node* Lookup(const K& key, int h) const
    {
        for (Node* n = m_buckets[BucketOf(h)]; n; n = n->next)
            if (n->hash == h && KeyEquals(n->key, key))
                return n;
        return nullptr;
    }

    void Rehash()
    {
        const int newCount = 2 * m_bucketCount + 1;
        std::vector<Node*> fresh(static_cast<size_t>(newCount), nullptr);
        for (Node* head : m_buckets) {
            for (Node* n = head; n;) {
                Node* next = n->next;
                Node*& target = fresh[static_cast<uint32_t>(n->hash) % static_cast<uint32_t>(newCount)];
                n->next = target;
                target = n;
                n = next;
            }
        }
        m_buckets.swap(fresh);
        m_bucketCount = newCount;
        m_threshold = static_cast<int>(static_cast<int64_t>(m_loadPercent) * newCount / 100);
    }

    void CopyFrom(const THashTable& other)
    {
        m_bucketCount = other.m_bucketCount;
        m_loadPercent = other.m_loadPercent;
        m_threshold = other.m_threshold;
        m_count = other.m_count;
        m_buckets.assign(static_cast<size_t>(m_bucketCount), nullptr);
        for (size_t b = 0; b < other.m_buckets.size(); ++b) {
            Node** tail = &m_buckets[b];
            for (const Node* n = other.m_buckets[b]; n; n = n->next) {
                *tail = new Node{n->hash, n->key, n->value, nullptr};
                tail = &(*tail)->next;
            }
        }
    }

    int m_bucketCount = 1;
    std::vector<Node*> m_buckets;
    int m_loadPercent = 75;
    int m_threshold = 0;
    int m_count = 0;
};

// Text keys, case-insensitive: h = (h * 33) XOR toupper(byte), from 5381.
template <class V>
class THashMap : public THashTable<std::string, V> {
public:
    THashMap(int bucketCount, int loadPercent) : THashTable<std::string, V>(bucketCount, loadPercent) {}

    int Hash(const std::string& key) const override
    {
        uint32_t h = 5381;
        for (unsigned char b : key)
            h = (h * 33) ^ ascii_upper(b);
        return static_cast<int>(h);
    }
    bool KeyEquals(const std::string& a, const std::string& b) const override { return ascii_equal_nocase(a, b); }

    // The stored value, or the key itself when it is absent or its value empty.
    std::string GetOrKey(const std::string& key) const requires std::is_same_v<V, std::string>
    {
        std::string v = this->Get(key, std::string());
        return v.empty() ? key : v;
    }
};

// Text keys, exact: h = (h * 33) XOR byte, the byte sign-extended first.
template <class V>
class TCHashMap : public THashTable<std::string, V> {
public:
    TCHashMap(int bucketCount, int loadPercent) : THashTable<std::string, V>(bucketCount, loadPercent) {}

    int Hash(const std::string& key) const override
    {
        uint32_t h = 5381;
        for (char b : key)
            h = (h * 33) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(b)));
        return static_cast<int>(h);
    }
};

// Text to text, case-insensitive keys: h = h * 31 + toupper(byte), from 0.
// The full hash is stored (not reduced by the bucket count), so keys stay
// reachable after the table has grown.
class TProperties : public THashTable<std::string, std::string> {
public:
    TProperties(int bucketCount, int loadPercent) : THashTable<std::string, std::string>(bucketCount, loadPercent) {}

    int Hash(const std::string& key) const override
    {
        uint32_t h = 0;
        for (unsigned char b : key)
            h = h * 31 + ascii_upper(b);
        return static_cast<int>(h);
    }
    bool KeyEquals(const std::string& a, const std::string& b) const override { return ascii_equal_nocase(a, b); }
};

template <class V>
class TIntHashTable : public THashTable<int, V> {
public:
    TIntHashTable(int bucketCount, int loadPercent) : THashTable<int, V>(bucketCount, loadPercent) {}
    int Hash(const int& key) const override
    {
        const uint32_t u = static_cast<uint32_t>(key);
        return static_cast<int>(key < 0 ? 0u - u : u);
    }
};

template <class V>
class TInt32HashTable : public THashTable<int, V> {
public:
    TInt32HashTable(int bucketCount, int loadPercent) : THashTable<int, V>(bucketCount, loadPercent) {}
    int Hash(const int& key) const override { return key & 0x7FFFFFFF; }
};

template <class V>
class TUIntHashTable : public THashTable<unsigned int, V> {
public:
    TUIntHashTable(int bucketCount, int loadPercent) : THashTable<unsigned int, V>(bucketCount, loadPercent) {}
    int Hash(const unsigned int& key) const override { return static_cast<int>(key); }
};

// Keys are name objects (PDF or PostScript names): the name supplies its own
// cached hash (name_hash of its text) through `Hash()` and its text through
// `Text()`; two names are equal when their texts are byte-equal.
template <class Name, class V>
class TNameHashTable : public THashTable<Name*, V> {
public:
    TNameHashTable(int bucketCount, int loadPercent) : THashTable<Name*, V>(bucketCount, loadPercent) {}
    int Hash(Name* const& key) const override { return static_cast<int>(key->Hash()); }
    bool KeyEquals(Name* const& a, Name* const& b) const override { return a == b || a->Text() == b->Text(); }
};

// ---------------------------------------------------------------------------
// Growable array. Never owns what its elements point to.
template <class T, class Allocator = std::allocator<T>>
class TList {
public:
    TList() = default;
    ~TList() = default;

    void Add(const T& value) { m_items.push_back(value); }
    // Room for count items in all, so that adding them allocates once.
    void Reserve(int count) { m_items.reserve(count > 0 ? static_cast<size_t>(count) : 0); }
    int Count() const { return static_cast<int>(m_items.size()); }
    T& operator[](int index) { return m_items[static_cast<size_t>(index)]; }
    const T& operator[](int index) const { return m_items[static_cast<size_t>(index)]; }

    // Removes every element equal to value.
    void Remove(const T& value)
    {
        for (int i = Count() - 1; i >= 0; --i)
            if (m_items[static_cast<size_t>(i)] == value)
                m_items.erase(m_items.begin() + i);
    }

    void FreeItems() { std::vector<T, Allocator>().swap(m_items); }
    void Swap(TList& other) { m_items.swap(other.m_items); }
    void Clear() { FreeItems(); }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T, Allocator> m_items;
};

// ---------------------------------------------------------------------------
// What Add does with a key that a sorted list already holds.
enum : int { dupIgnore = 0, dupAccept = 1, dupError = 2 };

// Compares two keys as the string lists do: after toupper (unsigned) when
// either side is case-insensitive, else as signed chars; a prefix first.
int string_list_compare(std::string_view a, bool aNoCase, std::string_view b, bool bNoCase);

// Reads a file of lines for TStringList::LoadFromFile; false when it cannot be read.
bool string_list_read_lines(const std::string& path, std::vector<std::string>& lines);

template <class V>
class TStringList {
public:
    struct Entry {
        std::string key;
        V value;
        bool caseInsensitive;
    };

    bool Sorted = false;
    int Duplicates = dupIgnore;
    bool CaseInsensitive = false;

    TStringList() = default;
    TStringList(bool sorted, int duplicates, bool caseInsensitive)
        : Sorted(sorted), Duplicates(duplicates), CaseInsensitive(caseInsensitive)
    {
    }
    virtual ~TStringList() = default;

    // Found: index of the entry. Not found: the insert position of a sorted
    // list when it lies inside the list, else -1.
    bool Find(const std::string& key, int& index) const
    {
        const int count = Count();
        if (!Sorted) {
            for (int i = 0; i < count; ++i) {
                if (Compare(m_entries[static_cast<size_t>(i)], key) == 0) {
                    index = i;
                    return true;
                }
            }
            index = -1;
            return false;
        }
        int first = 0, last = count, insertAt = count, step = 1;
        while (first < last && step != 0) {
            step = (last - first) / 2;
            const int probe = first + step;
            const int c = Compare(m_entries[static_cast<size_t>(probe)], key);
            if (c == 0) {
                index = probe;
                return true;
            }
            if (c > 0) {
                insertAt = probe;
                last = probe;
            } else {
                first = probe;
            }
        }
        index = insertAt == count ? -1 : insertAt;
        return false;
    }

    bool Add(const std::string& key, const V& value) requires std::is_copy_constructible_v<V>
    {
        return AddEntry(key, value);
    }

    // Takes the object over; one the list refuses is deleted.
    bool Add(const std::string& key, V value) requires(!std::is_copy_constructible_v<V>)
    {
        return AddEntry(key, std::move(value));
    }

    bool Add(const std::string& key) { return Add(key, V()); }

    void InsertAt(int index, const std::string& key, const V& value = V()) requires std::is_copy_constructible_v<V>
    {
        EmplaceAt(index, key, value);
    }

    void InsertAt(int index, const std::string& key, V value) requires(!std::is_copy_constructible_v<V>)
    {
        EmplaceAt(index, key, std::move(value));
    }

    int Count() const { return static_cast<int>(m_entries.size()); }
    const std::string& Key(int index) const { return m_entries[static_cast<size_t>(index)].key; }
    // The value (a plain pointer for owned objects).
    decltype(auto) Value(int index) const { return TStoredValue<V>::See(m_entries[static_cast<size_t>(index)].value); }
    V& Value(int index) requires std::is_copy_constructible_v<V> { return m_entries[static_cast<size_t>(index)].value; }
    // The value at the index is replaced (an owned one deleted).
    void SetValue(int index, V value) { m_entries[static_cast<size_t>(index)].value = std::move(value); }

    void Clear() { m_entries.clear(); }

    void SetSorted(bool on)
    {
        if (on) {
            std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return string_list_compare(a.key, a.caseInsensitive, b.key, b.caseInsensitive) < 0;
            });
        }
        Sorted = on;
    }

    // One key per line; a leading UTF-8 byte-order mark and one carriage
    // return before each line feed are dropped.
    bool LoadFromFile(const std::string& path, bool quiet)
    {
        Clear();
        if (path.empty())
            return true;
        std::vector<std::string> lines;
        if (!string_list_read_lines(path, lines)) {
            if (!quiet)
                throw load_error("TStringList: unable to read file");
            return false;
        }
        for (const std::string& line : lines)
            Add(line);
        return true;
    }

protected:
    int Compare(const Entry& e, const std::string& key) const
    {
        return string_list_compare(e.key, e.caseInsensitive, key, CaseInsensitive);
    }

    template <class U>
    bool AddEntry(const std::string& key, U&& value)
    {
        if (!Sorted) {
            m_entries.push_back(Entry{key, std::forward<U>(value), CaseInsensitive});
            return true;
        }
        int index = -1;
        if (Find(key, index)) {
            if (Duplicates == dupAccept) {
                EmplaceAt(index, key, std::forward<U>(value));
                return true;
            }
            if (Duplicates == dupError)
                throw list_error("TStringList: duplicate string");
            return false;
        }
        if (index < 0)
            m_entries.push_back(Entry{key, std::forward<U>(value), CaseInsensitive});
        else
            EmplaceAt(index, key, std::forward<U>(value));
        return true;
    }

    template <class U>
    void EmplaceAt(int index, const std::string& key, U&& value)
    {
        if (index < 0 || index > Count())
            index = Count();
        m_entries.insert(m_entries.begin() + index, Entry{key, std::forward<U>(value), CaseInsensitive});
    }

    std::vector<Entry> m_entries;
};

// Name/value pairs (attribute lists, argument lists).
class TArgStringList : public TStringList<std::string> {
public:
    TArgStringList() = default;
    TArgStringList(bool sorted, int duplicates, bool caseInsensitive)
        : TStringList<std::string>(sorted, duplicates, caseInsensitive)
    {
    }
    TArgStringList(const TArgStringList& other) : TStringList<std::string>() { *this = other; }
    TArgStringList& operator=(const TArgStringList& other);

    // The value of the named entry without leading and trailing bytes <= 32.
    std::string GetValue(const std::string& name, bool* found = nullptr) const;
    // The trimmed value at index; empty outside the list.
    std::string GetValueAt(int index) const;
    // The trimmed value at index read as a decimal number; 0 when invalid or outside.
    int GetIntValue(int index) const;
};

// ---------------------------------------------------------------------------
// List of (order index, value) pairs with the duplicate rules of TStringList.
template <class V>
class TOrderList {
public:
    struct Entry {
        int order;
        V value;
    };

    bool Sorted = false;
    int Duplicates = dupIgnore;

    TOrderList() = default;
    TOrderList(bool sorted, int duplicates) : Sorted(sorted), Duplicates(duplicates) {}
    virtual ~TOrderList() = default;

    bool Find(int order, int& index) const
    {
        const int count = Count();
        if (!Sorted) {
            for (int i = 0; i < count; ++i) {
                if (m_entries[static_cast<size_t>(i)].order == order) {
                    index = i;
                    return true;
                }
            }
            index = -1;
            return false;
        }
        int first = 0, last = count, insertAt = count, step = 1;
        while (first < last && step != 0) {
            step = (last - first) / 2;
            const int probe = first + step;
            const int value = m_entries[static_cast<size_t>(probe)].order;
            if (value == order) {
                index = probe;
                return true;
            }
            if (value > order) {
                insertAt = probe;
                last = probe;
            } else {
                first = probe;
            }
        }
        index = insertAt == count ? -1 : insertAt;
        return false;
    }

    bool Add(int order, const V& value)
    {
        if (!Sorted) {
            m_entries.push_back(Entry{order, value});
            return true;
        }
        int index = -1;
        if (Find(order, index)) {
            if (Duplicates == dupAccept) {
                m_entries.insert(m_entries.begin() + index, Entry{order, value});
                return true;
            }
            if (Duplicates == dupError)
                throw list_error("TOrderList: duplicate orderindex");
            return false;
        }
        if (index < 0)
            m_entries.push_back(Entry{order, value});
        else
            m_entries.insert(m_entries.begin() + index, Entry{order, value});
        return true;
    }

    int Count() const { return static_cast<int>(m_entries.size()); }
    int Order(int index) const { return m_entries[static_cast<size_t>(index)].order; }
    const V& Value(int index) const { return m_entries[static_cast<size_t>(index)].value; }
    void Clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};

#endif
