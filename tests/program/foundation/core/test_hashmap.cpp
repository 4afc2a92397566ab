/*
 * Checks the string-keyed hash map of object pointers and the bit set of the numbers 0 to 2047.
 * Compile-time checks pin the pointer types that go into and come out of the map; the tests then
 * cover key case, growth, enumeration order, removal and copying. The order of keys is part of
 * what is tested: it follows the buckets, not the order of insertion.
 */
#include "foundation/hashmap.h"
#include "foundation/hugebitset.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace {
// The map stores pointers, so four distinct addresses are enough; the numbers behind them are not
// read.
int objs[4];
int* obj(int i) { return &objs[i]; }

struct Seat {};
struct Table {};

// What goes in comes out as the type it went in as, and nothing else goes in.
template <class Map, class Obj>
concept Puts = requires(Map& m, Obj* o)
{
    m.Put(QString(), o);
};
// These fail the build, not a test run, if the map falls back to untyped pointers.
static_assert(std::is_same_v<decltype(std::declval<const THashMap<Seat>&>().Get(QString())), Seat*>);
static_assert(std::is_same_v<decltype(std::declval<THashMap<Seat>&>().Remove(QString())), Seat*>);
static_assert(Puts<THashMap<Seat>, Seat>);
static_assert(!Puts<THashMap<Seat>, Table>);
static_assert(!Puts<THashMap<Seat>, void>);
} // namespace

TEST(HashMap, CaseInsensitiveByDefaultKeepingTheKeyAsPut)
{
    THashMap<int> map;
    EXPECT_EQ(map.Put("Brautpaar", obj(0)), nullptr);
    EXPECT_EQ(map.Get("BRAUTPAAR"), obj(0));
    EXPECT_TRUE(map.ContainsKey("brautpaar"));
    QStringList keys;
    map.GetKeys(keys);
    EXPECT_EQ(keys, QStringList{"Brautpaar"});

    THashMap<int> exact;
    exact.SetCaseSensitive(true);
    exact.Put("Gast", obj(0));
    exact.Put("GAST", obj(1));
    EXPECT_EQ(exact.Size(), 2u);
    EXPECT_EQ(exact.Get("gast"), nullptr);
}

TEST(HashMap, PutOfExistingKeyReturnsPreviousObject)
{
    THashMap<int> map;
    bool found = true;
    // `found` starts as true, so the check below proves that Put sets it to false for a new key.
    map.Put("a", obj(0), found);
    EXPECT_FALSE(found);
    EXPECT_EQ(map.Put("A", obj(1), found), obj(0));
    EXPECT_TRUE(found);
    EXPECT_EQ(map.Size(), 1u);
    EXPECT_EQ(map.Get("a"), obj(1));
}

TEST(HashMap, GrowsAtThe377thAndThe752ndKeyAndFindsEveryKey)
{
    THashMap<int> map(500, 75);
    // 75 percent of 500 is 375, and a Put grows the table only when more keys than that are
    // already in it: the 376th still fits, the 377th grows it to 2 * 500 + 1 = 1001. The next
    // threshold is 750, so the 752nd key grows it to 2003.
    EXPECT_EQ(map.Threshold(), 375u);
    for (int i = 0; i < 376; ++i)
        map.Put(QString("key%1").arg(i), obj(i % 4));
    EXPECT_EQ(map.Capacity(), 500u);
    map.Put("key376", obj(0));
    EXPECT_EQ(map.Capacity(), 1001u);
    for (int i = 377; i < 751; ++i)
        map.Put(QString("key%1").arg(i), obj(i % 4));
    EXPECT_EQ(map.Capacity(), 1001u);
    map.Put("key751", obj(0));
    EXPECT_EQ(map.Capacity(), 2003u);
    // The keys 376 and 751 were put separately with object 0. For 751 this matters, as 751 % 4
    // would be 3.
    for (int i = 0; i < 752; ++i)
        ASSERT_EQ(map.Get(QString("KEY%1").arg(i)), obj(i == 376 || i == 751 ? 0 : i % 4)) << i;
}

TEST(HashMap, EnumeratesInBucketOrderNewestFirst)
{
    // "B" and "a" hash to 66 and 65 (upper-cased); with 1 bucket both share it.
    THashMap<int> map(1, 75);
    map.Put("a", obj(0));
    map.Put("B", obj(1));
    QStringList keys;
    map.GetKeys(keys);
    EXPECT_EQ(keys, (QStringList{"B", "a"}));
    THashMap<int> big;
    // Put in reverse, so the order below can only come from the buckets. GetKeys also replaces
    // what the list held before.
    big.Put("b", obj(0));
    big.Put("a", obj(1));
    big.GetKeys(keys);
    EXPECT_EQ(keys, (QStringList{"a", "b"})); // bucket 65 before bucket 66
}

TEST(HashMap, RemoveAndRemoveObject)
{
    THashMap<int> map;
    bool found = true;
    EXPECT_EQ(map.Remove("none", found), nullptr);
    EXPECT_FALSE(found);
    // One object under two keys, with "b" put first: getting "a" back shows that the search goes
    // by bucket, and "b" must survive the removal.
    map.Put("b", obj(2));
    map.Put("a", obj(2));
    QString key;
    EXPECT_TRUE(map.RemoveObject(obj(2), key));
    EXPECT_EQ(key, "a"); // the first key met in bucket order
    EXPECT_TRUE(map.ContainsKey("b"));
    EXPECT_FALSE(map.RemoveObject(obj(3), key));
    EXPECT_TRUE(map.ContainsObject(obj(2)));
    EXPECT_EQ(map.Remove("B"), obj(2));
    EXPECT_TRUE(map.IsEmpty());
}

TEST(HashMap, CopiesFindEveryKeyOfTheSource)
{
    // Starting from 3 buckets, 20 keys force the table to grow, so the copies are taken from a
    // grown map.
    THashMap<int> src(3, 75);
    src.SetCaseSensitive(true);
    for (int i = 0; i < 20; ++i)
        src.Put(QString("K%1").arg(i), obj(i % 4));
    // CreateCopy returns a new map that the caller has to delete; the unique_ptr does it here.
    std::unique_ptr<THashMap<int>> copy(THashMap<int>::CreateCopy(&src));
    THashMap<int> assigned;
    assigned.Assign(&src);
    for (THashMap<int>* m : {copy.get(), &assigned}) {
        EXPECT_EQ(m->Size(), 20u);
        EXPECT_TRUE(m->CaseSensitive());
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(m->Get(QString("K%1").arg(i)), obj(i % 4));
        QStringList a, b;
        m->GetKeys(a);
        src.GetKeys(b);
        // The same order of keys is expected, not just the same set.
        EXPECT_EQ(a, b);
    }
    // Assigning null empties the map.
    assigned.Assign(nullptr);
    EXPECT_TRUE(assigned.IsEmpty());
}

TEST(HugeBitset, MembersAcrossBlocksAndOutOfRange)
{
    THugeBitset s;
    EXPECT_TRUE(HugeBitsetIsEmpty(s));
    EXPECT_TRUE(HugeBitsetInclude(s, 256));
    EXPECT_TRUE(HugeBitsetContains(s, 256));
    EXPECT_FALSE(HugeBitsetContains(s, 0));
    EXPECT_TRUE(HugeBitsetInclude(s, 2047));
    // Outside 0..2047: refused and never stored.
    EXPECT_FALSE(HugeBitsetInclude(s, 2048));
    EXPECT_FALSE(HugeBitsetInclude(s, -1));
    EXPECT_FALSE(HugeBitsetContains(s, 2048));
    EXPECT_FALSE(HugeBitsetContains(s, -1));
    EXPECT_FALSE(HugeBitsetExclude(s, 5000));

    THugeBitset t;
    HugeBitsetInclude(t, 3);
    // The union is stored in the first set; the second only supplies members.
    HugeBitsetUnion(s, t);
    EXPECT_TRUE(HugeBitsetContains(s, 3));
    THugeBitset copy = s; // a value type
    HugeBitsetExclude(s, 3);
    EXPECT_FALSE(HugeBitsetContains(s, 3));
    EXPECT_TRUE(HugeBitsetContains(copy, 3));
    HugeBitsetClear(s);
    EXPECT_TRUE(HugeBitsetIsEmpty(s));
}
