#include "foundation/hashmap.h"

void THashNode::Assign(const THashNode& node)
{
    if (&node == this)
        return;
    FHash = node.FHash;
    FKey = node.FKey;
    FData = node.FData;
    FNext = nullptr;
}

THashMap::THashMap(std::uint32_t capacity, std::uint32_t loadFactor)
    // A map without buckets could hold nothing; one bucket is the least.
    : FCapacity(capacity == 0 ? 1 : capacity), FTable(FCapacity, nullptr), FLoadFactor(loadFactor),
      FThreshold(static_cast<std::uint32_t>(static_cast<std::uint64_t>(FCapacity) * loadFactor / 100))
{
}

THashMap::THashMap(const THashMap& map) : THashMap(map.FCapacity, map.FLoadFactor) { Assign(&map); }

THashMap::~THashMap() { Clear(); }

THashMap* THashMap::CreateCopy(const THashMap* map)
{
    auto* copy = new THashMap(map ? map->FCapacity : 500, map ? map->FLoadFactor : 75);
    copy->Assign(map);
    return copy;
}

void THashMap::Assign(const THashMap* map)
{
    if (map == this)
        return;
    Clear();
    if (!map)
        return;
    FCapacity = map->FCapacity;
    FLoadFactor = map->FLoadFactor;
    FThreshold = map->FThreshold;
    FCaseSensitive = map->FCaseSensitive;
    FTable.assign(FCapacity, nullptr);
    for (std::uint32_t i = 0; i < FCapacity; ++i) {
        THashNode** tail = &FTable[i];
        for (const THashNode* n = map->FTable[i]; n; n = n->FNext) {
            *tail = THashNode::CreateCopy(*n);
            tail = &(*tail)->FNext;
        }
    }
    FCount = map->FCount;
}

std::uint32_t THashMap::HashOf(const QString& key) const
{
    std::uint32_t h = 0;
    for (QChar c : key) {
        char16_t u = c.unicode();
        if (!FCaseSensitive && u >= u'a' && u <= u'z')
            u = static_cast<char16_t>(u - 32);
        h = h * 31u + u;
    }
    return h;
}

bool THashMap::KeysEqual(const QString& a, const QString& b) const
{
    if (FCaseSensitive)
        return a == b;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

THashNode* THashMap::Find(const QString& key, std::uint32_t hash) const
{
    for (THashNode* n = FTable[hash % FCapacity]; n; n = n->FNext) {
        if (n->FHash == hash && KeysEqual(n->FKey, key))
            return n;
    }
    return nullptr;
}

void THashMap::Grow()
{
    const std::uint32_t newCapacity = 2 * FCapacity + 1;
    std::vector<THashNode*> table(newCapacity, nullptr);
    for (std::uint32_t i = 0; i < FCapacity; ++i) {
        THashNode* n = FTable[i];
        while (n) {
            THashNode* next = n->FNext;
            THashNode*& head = table[n->FHash % newCapacity];
            n->FNext = head;
            head = n;
            n = next;
        }
    }
    FTable.swap(table);
    FCapacity = newCapacity;
    FThreshold = static_cast<std::uint32_t>(static_cast<std::uint64_t>(FCapacity) * FLoadFactor / 100);
}

void* THashMap::Put(const QString& key, void* obj)
{
    bool found = false;
    return Put(key, obj, found);
}

void* THashMap::Put(const QString& key, void* obj, bool& found)
{
    const std::uint32_t hash = HashOf(key);
    for (;;) {
        if (THashNode* n = Find(key, hash)) {
            void* previous = n->FData;
            n->FData = obj;
            found = true;
            return previous;
        }
        if (FCount > FThreshold) {
            Grow();
            continue;
        }
        THashNode*& head = FTable[hash % FCapacity];
        head = new THashNode(hash, key, obj, head);
        ++FCount;
        found = false;
        return nullptr;
    }
}

void* THashMap::Get(const QString& key) const
{
    bool found = false;
    return Get(key, found);
}

void* THashMap::Get(const QString& key, bool& found) const
{
    const THashNode* n = Find(key, HashOf(key));
    found = n != nullptr;
    return n ? n->FData : nullptr;
}

bool THashMap::ContainsKey(const QString& key) const { return Find(key, HashOf(key)) != nullptr; }

bool THashMap::ContainsObject(const void* obj) const
{
    for (const THashNode* head : FTable) {
        for (const THashNode* n = head; n; n = n->FNext) {
            if (ObjectsEqual(n->FData, obj))
                return true;
        }
    }
    return false;
}

void* THashMap::Remove(const QString& key)
{
    bool found = false;
    return Remove(key, found);
}

void* THashMap::Remove(const QString& key, bool& found)
{
    const std::uint32_t hash = HashOf(key);
    THashNode** link = &FTable[hash % FCapacity];
    while (*link) {
        THashNode* n = *link;
        if (n->FHash == hash && KeysEqual(n->FKey, key)) {
            *link = n->FNext;
            void* data = n->FData;
            delete n;
            --FCount;
            found = true;
            return data;
        }
        link = &n->FNext;
    }
    found = false;
    return nullptr;
}

bool THashMap::RemoveObject(const void* obj, QString& key)
{
    for (const THashNode* head : FTable) {
        for (const THashNode* n = head; n; n = n->FNext) {
            if (ObjectsEqual(n->FData, obj)) {
                key = n->FKey;
                return Remove(key) != nullptr;
            }
        }
    }
    return false;
}

void THashMap::GetKeys(QStringList& keys) const
{
    keys.clear();
    for (const THashNode* head : FTable)
        for (const THashNode* n = head; n; n = n->FNext)
            keys.append(n->FKey);
}

void THashMap::GetObjects(QList<void*>& objs) const
{
    objs.clear();
    for (const THashNode* head : FTable)
        for (const THashNode* n = head; n; n = n->FNext)
            objs.append(n->FData);
}

void THashMap::GetAll(QStringList& keys, QList<void*>& objs) const
{
    GetKeys(keys);
    GetObjects(objs);
}

void THashMap::GetAll_SL(QList<QPair<QString, void*>>& keys) const
{
    keys.clear();
    for (const THashNode* head : FTable)
        for (const THashNode* n = head; n; n = n->FNext)
            keys.append({n->FKey, n->FData});
}

void THashMap::Clear()
{
    for (THashNode*& head : FTable) {
        THashNode* n = head;
        while (n) {
            THashNode* next = n->FNext;
            delete n;
            n = next;
        }
        head = nullptr;
    }
    FCount = 0;
}
