/*
 * Implements a chained hash table whose buckets are singly linked lists of nodes, each keeping its
 * key's full hash. Lookups, insertions and removals hash the key, pick the bucket by remainder and
 * compare hashes before keys. Insertion may first enlarge the table, which relinks the existing
 * nodes. Because stored hashes are not recomputed, case sensitivity has to be chosen while the map
 * is empty. The table owns its nodes but not the objects they point to.
 */
#include "foundation/hashmap.h"

// The link is cleared rather than copied, so the node does not run into the source's chain.
void THashNode::Assign(const THashNode& node)
{
    if (&node == this)
        return;
    FHash = node.FHash;
    FKey = node.FKey;
    FData = node.FData;
    FNext = nullptr;
}

// The product is taken in 64 bits, since a large capacity times the percentage would overflow 32.
// A capacity of 500 with load factor 75 gives a threshold of 375.
THashMapBase::THashMapBase(std::uint32_t capacity, std::uint32_t loadFactor)
    // A map without buckets could hold nothing; one bucket is the least.
    : FCapacity(capacity == 0 ? 1 : capacity), FTable(FCapacity, nullptr), FLoadFactor(loadFactor),
      FThreshold(static_cast<std::uint32_t>(static_cast<std::uint64_t>(FCapacity) * loadFactor / 100))
{
}

THashMapBase::~THashMapBase() { Clear(); }

void THashMapBase::Assign(const THashMapBase* map)
{
    // Without this check, Clear would empty the source before it is copied.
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
        // Appending at the tail keeps each chain in the source's order, so both maps enumerate
        // alike. The nodes are new, the objects shared.
        THashNode** tail = &FTable[i];
        for (const THashNode* n = map->FTable[i]; n; n = n->FNext) {
            *tail = THashNode::CreateCopy(*n);
            tail = &(*tail)->FNext;
        }
    }
    FCount = map->FCount;
}

// Unsigned arithmetic wraps on overflow. For "ab" without case sensitivity the result is 65 * 31 +
// 66 = 2081, which falls into bucket 81 of 500. An override must give equal hashes to keys that
// KeysEqual accepts, or Find misses them.
std::uint32_t THashMapBase::HashOf(const QString& key) const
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

bool THashMapBase::KeysEqual(const QString& a, const QString& b) const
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

THashNode* THashMapBase::Find(const QString& key, std::uint32_t hash) const
{
    for (THashNode* n = FTable[hash % FCapacity]; n; n = n->FNext) {
        if (n->FHash == hash && KeysEqual(n->FKey, key))
            return n;
    }
    return nullptr;
}

void THashMapBase::Grow()
{
    const std::uint32_t newCapacity = 2 * FCapacity + 1;
    std::vector<THashNode*> table(newCapacity, nullptr);
    for (std::uint32_t i = 0; i < FCapacity; ++i) {
        THashNode* n = FTable[i];
        while (n) {
            THashNode* next = n->FNext;
            // Pushing to the front reverses nodes of one old chain that meet again in a new
            // bucket, and this shows in the enumeration order.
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

void* THashMapBase::Put(const QString& key, void* obj, bool& found)
{
    const std::uint32_t hash = HashOf(key);
    for (;;) {
        if (THashNode* n = Find(key, hash)) {
            void* previous = n->FData;
            n->FData = obj;
            found = true;
            return previous;
        }
        // The test comes before the insertion: with a threshold of 375 the 377th new key triggers
        // the growth. The bucket depends on the capacity, so the loop then starts afresh.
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

// The found flag tells a stored null object from a missing key.
void* THashMapBase::Get(const QString& key, bool& found) const
{
    const THashNode* n = Find(key, HashOf(key));
    found = n != nullptr;
    return n ? n->FData : nullptr;
}

bool THashMapBase::ContainsKey(const QString& key) const { return Find(key, HashOf(key)) != nullptr; }

bool THashMapBase::ContainsObject(const void* obj) const
{
    for (const THashNode* head : FTable) {
        for (const THashNode* n = head; n; n = n->FNext) {
            if (ObjectsEqual(n->FData, obj))
                return true;
        }
    }
    return false;
}

void* THashMapBase::Remove(const QString& key, bool& found)
{
    const std::uint32_t hash = HashOf(key);
    // Pointing at the link instead of the node lets the head and later nodes be unlinked in the
    // same way.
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

bool THashMapBase::RemoveObject(const void* obj, QString& key)
{
    for (const THashNode* head : FTable) {
        for (const THashNode* n = head; n; n = n->FNext) {
            if (ObjectsEqual(n->FData, obj)) {
                key = n->FKey;
                bool found = false;
                // Remove frees the node being visited, so the walk must end here. Only the first
                // match in bucket order goes.
                Remove(key, found);
                return found;
            }
        }
    }
    return false;
}

void THashMapBase::GetKeys(QStringList& keys) const
{
    keys.clear();
    for (const THashNode* head : FTable)
        for (const THashNode* n = head; n; n = n->FNext)
            keys.append(n->FKey);
}

void THashMapBase::GetObjects(QList<void*>& objs) const
{
    objs.clear();
    for (const THashNode* head : FTable)
        for (const THashNode* n = head; n; n = n->FNext)
            objs.append(n->FData);
}

void THashMapBase::GetAll_SL(QList<QPair<QString, void*>>& keys) const
{
    keys.clear();
    for (const THashNode* head : FTable)
        for (const THashNode* n = head; n; n = n->FNext)
            keys.append({n->FKey, n->FData});
}

// The bucket array keeps its size, so a map that has grown stays at that capacity.
void THashMapBase::Clear()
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
