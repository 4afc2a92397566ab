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

class THashMap {
public:
    explicit THashMap(std::uint32_t capacity = 500, std::uint32_t loadFactor = 75);
    THashMap(const THashMap& map); // CreateCopy
    THashMap& operator=(const THashMap& map)
    {
        Assign(&map);
        return *this;
    }
    virtual ~THashMap();

    static THashMap* CreateCopy(const THashMap* map);
    void Assign(const THashMap* map);

    // The previous object under the key, or nullptr (the previous object is
    // not freed).
    void* Put(const QString& key, void* obj);
    void* Put(const QString& key, void* obj, bool& found);
    void* Get(const QString& key) const;
    void* Get(const QString& key, bool& found) const;
    bool ContainsKey(const QString& key) const;
    bool ContainsObject(const void* obj) const;
    void* Remove(const QString& key);
    void* Remove(const QString& key, bool& found);
    bool RemoveObject(const void* obj, QString& key);

    void GetKeys(QStringList& keys) const;
    void GetObjects(QList<void*>& objs) const;
    void GetAll(QStringList& keys, QList<void*>& objs) const;
    // Each key with its object, in bucket order.
    void GetAll_SL(QList<QPair<QString, void*>>& keys) const;

    void Clear();

    bool IsEmpty() const { return FCount == 0; }
    std::uint32_t Size() const { return FCount; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value) { FCaseSensitive = value; }
    std::uint32_t Capacity() const { return FCapacity; }
    std::uint32_t Threshold() const { return FThreshold; }

    // Typed convenience for callers that store one kind of object.
    template <class T>
    T* GetAs(const QString& key) const
    {
        return static_cast<T*>(Get(key));
    }

protected:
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
