#pragma once
// THashMap: text keys to objects it does not own; case-insensitive (ASCII)
// unless CaseSensitive. Its enumeration order (bucket order, each chain from
// its most recent node) is observable, so the hashing and growth follow the
// program's own rules exactly: h = h * 31 + code unit over the (ASCII
// upper-cased) key; the table grows to 2 * capacity + 1 buckets when a new
// key arrives while the count exceeds capacity * load factor / 100.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class THashNode {
public:
    THashNode(std::uint32_t hash, const QString& key, void* data, THashNode* next)
        : FHash(hash), FKey(key), FData(data), FNext(next)
    {
    }
    static THashNode* CreateCopy(const THashNode& node)
    {
        return new THashNode(node.FHash, node.FKey, node.FData, nullptr);
    }
    void Assign(const THashNode& node);

    std::uint32_t FHash;
    QString FKey;
    void* FData;
    THashNode* FNext;
};

// The untyped table under THashMap<T>; users take THashMap<T>.
class THashMapBase {
public:
    bool ContainsKey(const QString& key) const;
    void GetKeys(QStringList& keys) const;
    void Clear();

    bool IsEmpty() const { return FCount == 0; }
    std::uint32_t Size() const { return FCount; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value) { FCaseSensitive = value; }
    std::uint32_t Capacity() const { return FCapacity; }
    std::uint32_t Threshold() const { return FThreshold; }

protected:
    explicit THashMapBase(std::uint32_t capacity, std::uint32_t loadFactor);
    THashMapBase(const THashMapBase& map) = delete;
    THashMapBase& operator=(const THashMapBase& map)
    {
        Assign(&map);
        return *this;
    }
    virtual ~THashMapBase();

    void Assign(const THashMapBase* map);

    void* Put(const QString& key, void* obj, bool& found);
    void* Get(const QString& key, bool& found) const;
    bool ContainsObject(const void* obj) const;
    void* Remove(const QString& key, bool& found);
    bool RemoveObject(const void* obj, QString& key);
    void GetObjects(QList<void*>& objs) const;
    void GetAll_SL(QList<QPair<QString, void*>>& keys) const;

    virtual std::uint32_t HashOf(const QString& key) const;
    virtual bool KeysEqual(const QString& a, const QString& b) const;
    virtual bool ObjectsEqual(const void* a, const void* b) const { return a == b; }

private:
    THashNode* Find(const QString& key, std::uint32_t hash) const;
    void Grow();

    std::uint32_t FCapacity;
    std::vector<THashNode*> FTable;
    std::uint32_t FLoadFactor;
    std::uint32_t FThreshold;
    std::uint32_t FCount = 0;
    bool FCaseSensitive = false;
};

// Text keys to objects of type T that the map does not own.
template <class T>
class THashMap : public THashMapBase {
public:
    explicit THashMap(std::uint32_t capacity = 500, std::uint32_t loadFactor = 75) : THashMapBase(capacity, loadFactor)
    {
    }
    THashMap(const THashMap& map) = delete;
    THashMap& operator=(const THashMap& map) = default;
    ~THashMap() override = default;

    static THashMap* CreateCopy(const THashMap* map)
    {
        auto* copy = new THashMap();
        copy->Assign(map);
        return copy;
    }
    void Assign(const THashMap* map) { THashMapBase::Assign(map); }

    // The previous object under the key, or nullptr (the previous object is
    // not freed).
    T* Put(const QString& key, T* obj)
    {
        bool found = false;
        return Put(key, obj, found);
    }
    T* Put(const QString& key, T* obj, bool& found) { return cast(THashMapBase::Put(key, obj, found)); }
    T* Get(const QString& key) const
    {
        bool found = false;
        return Get(key, found);
    }
    T* Get(const QString& key, bool& found) const { return cast(THashMapBase::Get(key, found)); }
    bool ContainsObject(const T* obj) const { return THashMapBase::ContainsObject(obj); }
    T* Remove(const QString& key)
    {
        bool found = false;
        return Remove(key, found);
    }
    T* Remove(const QString& key, bool& found) { return cast(THashMapBase::Remove(key, found)); }
    bool RemoveObject(const T* obj, QString& key) { return THashMapBase::RemoveObject(obj, key); }

    void GetObjects(QList<T*>& objs) const
    {
        QList<void*> raw;
        THashMapBase::GetObjects(raw);
        objs.clear();
        objs.reserve(raw.size());
        for (void* o : raw)
            objs.append(cast(o));
    }
    void GetAll(QStringList& keys, QList<T*>& objs) const
    {
        GetKeys(keys);
        GetObjects(objs);
    }
    // Each key with its object, in bucket order.
    void GetAll_SL(QList<QPair<QString, T*>>& keys) const
    {
        QList<QPair<QString, void*>> raw;
        THashMapBase::GetAll_SL(raw);
        keys.clear();
        keys.reserve(raw.size());
        for (const auto& [key, o] : raw)
            keys.append({key, cast(o)});
    }

private:
    // Only T* ever goes in, so what comes out is a T (or nullptr).
    static T* cast(void* p) noexcept { return static_cast<T*>(p); }
};
