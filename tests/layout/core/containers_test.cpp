#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/containers.h"
#include "core/strutil.h"

namespace {

std::string key_of(int i) { return "key" + std::to_string(i); }

TEST(HashTable, CaseRulesOfTextMaps)
{
    THashMap<int> nocase(50, 75);
    TCHashMap<int> exact(50, 75);
    nocase.Put("ARIAL", 1);
    exact.Put("ARIAL", 1);
    EXPECT_TRUE(nocase.Contains("Arial"));
    EXPECT_EQ(nocase.FindKey("arial", ""), "ARIAL");
    EXPECT_FALSE(exact.Contains("Arial"));
    EXPECT_TRUE(exact.Contains("ARIAL"));
}

TEST(HashTable, HashFunctionsAsSpecified)
{
    THashMap<int> m(1, 75);
    TCHashMap<int> c(1, 75);
    // "a" and "A" hash alike in the case-insensitive map: 5381*33 ^ 'A'.
    EXPECT_EQ(static_cast<uint32_t>(m.Hash("a")), (5381u * 33u) ^ 'A');
    // The exact map sign-extends high bytes before the XOR.
    EXPECT_EQ(static_cast<uint32_t>(c.Hash("\xE4")), (5381u * 33u) ^ 0xFFFFFFE4u);
    EXPECT_EQ(name_hash("ab"), 97u * 31u + 98u);
    TIntHashTable<int> ih(7, 75);
    TInt32HashTable<int> i32(7, 75);
    EXPECT_EQ(ih.Hash(-5), 5);
    EXPECT_EQ(i32.Hash(-1), 0x7FFFFFFF);
}

TEST(HashTable, GrowsAfterThresholdAndKeepsEveryKey)
{
    THashMap<int> m(50, 75);
    EXPECT_EQ(m.Threshold(), 37);
    for (int i = 0; i < 38; ++i)
        m.Put(key_of(i), i);
    EXPECT_EQ(m.BucketCount(), 50);
    m.Put(key_of(38), 38);
    EXPECT_EQ(m.BucketCount(), 101);
    EXPECT_EQ(m.Threshold(), 75);
    std::vector<std::string> keys;
    m.Keys(keys);
    ASSERT_EQ(keys.size(), 39u);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(m.Get(key_of(i), -1), i);
}

TEST(HashTable, KeyOrderIsBucketOrderNewestFirst)
{
    // One bucket: the chain lists the newest node first.
    TCHashMap<int> one(1, 1000);
    for (const char* k : {"a", "b", "c"})
        one.Put(k, 0);
    std::vector<std::string> keys;
    one.Keys(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"c", "b", "a"}));

    // Rehash moves chains old-bucket-first, reversing each chain.
    TUIntHashTable<int> t(2, 50);  // threshold 1
    t.Put(0, 0);
    t.Put(2, 0);
    t.Put(4, 0);  // count 2 > 1: grows to 5 buckets before inserting
    std::vector<unsigned> ukeys;
    t.Keys(ukeys);
    EXPECT_EQ(ukeys, (std::vector<unsigned>{0, 2, 4}));
}

TEST(HashTable, PutGetRemoveResults)
{
    THashMap<std::string> m(5, 75);
    bool found = true;
    EXPECT_EQ(m.Put("a", "1", "def", &found), "def");
    EXPECT_FALSE(found);
    EXPECT_EQ(m.Put("A", "2", "def", &found), "1");
    EXPECT_TRUE(found);
    EXPECT_EQ(m.Count(), 1);
    EXPECT_EQ(m.Remove("b", "none", &found), "none");
    EXPECT_FALSE(found);
    EXPECT_EQ(m.Remove("a", "none", &found), "2");
    EXPECT_TRUE(found);
    EXPECT_EQ(m.Count(), 0);
    m.Put("x", "");
    EXPECT_EQ(m.GetOrKey("x"), "x");
    EXPECT_EQ(m.GetOrKey("y"), "y");
    m.Put("z", "v");
    EXPECT_EQ(m.GetOrKey("Z"), "v");
}

TEST(HashTable, CopyKeepsOrder)
{
    THashMap<std::string> m(3, 75);
    for (int i = 0; i < 20; ++i)
        m.Put(key_of(i), std::to_string(i));
    THashMap<std::string> copy(m);
    THashMap<std::string> assigned(7, 10);
    assigned.Put("old", "x");
    assigned = m;
    std::vector<std::string> a, b, c, values;
    m.Keys(a);
    copy.Keys(b);
    assigned.KeysAndValues(c, values);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_FALSE(assigned.Contains("old"));
    EXPECT_EQ(values.size(), 20u);
}

TEST(HashTable, PropertiesStayReachableAfterGrowth)
{
    TProperties p(3, 75);
    for (int i = 0; i < 100; ++i)
        p.Put(key_of(i), std::to_string(i));
    EXPECT_GT(p.BucketCount(), 3);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(p.Get(to_upper(key_of(i)), ""), std::to_string(i)) << i;
}

// Counts the live objects of the owning containers' tests.
struct Tracked {
    explicit Tracked(int v) : value(v) { ++alive; }
    ~Tracked() { --alive; }
    int value;
    static int alive;
};
int Tracked::alive = 0;

TEST(HashTable, OwningTableDeletesWhatItLetsGoAndKeepsTheOrder)
{
    Tracked::alive = 0;
    {
        TCHashMap<std::unique_ptr<Tracked>> owned(1, 1000);
        TCHashMap<int> plain(1, 1000);
        for (int i = 0; i < 4; ++i) {
            owned.Put(key_of(i), std::make_unique<Tracked>(i));
            plain.Put(key_of(i), i);
        }
        std::vector<std::string> ownedKeys, plainKeys;
        owned.Keys(ownedKeys);
        plain.Keys(plainKeys);
        EXPECT_EQ(ownedKeys, plainKeys);

        // Lookups and walks see plain pointers; the table still owns them.
        Tracked* two = owned.Find(key_of(2), nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two->value, 2);
        EXPECT_EQ(owned.Find("none", nullptr), nullptr);
        int sum = 0;
        owned.ForEach([&](const std::string&, Tracked* t) { sum += t->value; });
        EXPECT_EQ(sum, 6);

        bool found = false;
        std::unique_ptr<Tracked> old = owned.Put(key_of(1), std::make_unique<Tracked>(10), &found);
        EXPECT_TRUE(found);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->value, 1);
        old.reset();
        EXPECT_EQ(Tracked::alive, 4);
        owned.Put(key_of(1), std::make_unique<Tracked>(11));  // the replaced one dropped at once
        EXPECT_EQ(Tracked::alive, 4);

        std::unique_ptr<Tracked> taken = owned.Remove(key_of(0), &found);
        EXPECT_TRUE(found);
        EXPECT_EQ(owned.Remove(key_of(0), &found), nullptr);
        EXPECT_FALSE(found);
        EXPECT_EQ(Tracked::alive, 4);
        taken.reset();
        EXPECT_EQ(Tracked::alive, 3);

        owned.Clear();
        EXPECT_EQ(Tracked::alive, 0);
        owned.Put("last", std::make_unique<Tracked>(7));
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(StringList, OwningListDeletesWhatItRefusesOrLetsGo)
{
    Tracked::alive = 0;
    {
        TStringList<std::unique_ptr<Tracked>> list(true, dupIgnore, true);
        EXPECT_TRUE(list.Add("b", std::make_unique<Tracked>(2)));
        EXPECT_TRUE(list.Add("a", std::make_unique<Tracked>(1)));
        EXPECT_FALSE(list.Add("B", std::make_unique<Tracked>(3)));  // refused and deleted
        EXPECT_EQ(Tracked::alive, 2);
        int index = -1;
        ASSERT_TRUE(list.Find("B", index));
        Tracked* b = list.Value(index);
        EXPECT_EQ(b->value, 2);
        EXPECT_EQ(list.Key(0), "a");
        list.SetValue(0, std::make_unique<Tracked>(4));
        EXPECT_EQ(Tracked::alive, 2);
        list.Clear();
        EXPECT_EQ(Tracked::alive, 0);
        list.Add("c", std::make_unique<Tracked>(5));
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(List, RemoveEveryEqualElement)
{
    TList<char> l;
    for (char c : {'x', 'y', 'x', 'x'})
        l.Add(c);
    l.Remove('x');
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l[0], 'y');
    l.FreeItems();
    EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, DuplicateModes)
{
    TStringList<int> refuse(true, dupIgnore, false);
    EXPECT_TRUE(refuse.Add("a", 1));
    EXPECT_FALSE(refuse.Add("a", 2));
    EXPECT_EQ(refuse.Count(), 1);

    TStringList<int> accept(true, dupAccept, false);
    accept.Add("a", 1);
    EXPECT_TRUE(accept.Add("a", 2));
    EXPECT_EQ(accept.Count(), 2);
    EXPECT_EQ(accept.Value(0), 2);  // inserted before the equal entry

    TStringList<int> strict(true, dupError, false);
    strict.Add("a", 1);
    try {
        strict.Add("a", 2);
        FAIL() << "no exception";
    } catch (const stdexception& e) {
        EXPECT_STREQ(e.what(), "TStringList: duplicate string");
    }
    EXPECT_EQ(strict.Count(), 1);

    TOrderList<int> order(true, dupError);
    order.Add(5, 1);
    EXPECT_THROW(order.Add(5, 2), list_error);
}

TEST(StringList, SortedSearchAndInsertPosition)
{
    TStringList<int> l(true, dupIgnore, true);
    int index = 99;
    EXPECT_FALSE(l.Find("x", index));
    EXPECT_EQ(index, -1);
    l.Add("A");
    l.Add("C");
    l.Add("b");
    EXPECT_EQ(l.Key(1), "b");
    EXPECT_TRUE(l.Find("B", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(l.Find("Z", index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(l.Find("0", index));
    EXPECT_EQ(index, 0);
    l.Add("z");
    EXPECT_EQ(l.Key(3), "z");

    TStringList<int> exact(true, dupIgnore, false);
    exact.Add("a");
    exact.Add("\xE4");
    EXPECT_EQ(exact.Key(0), "\xE4");  // signed bytes: 0xE4 sorts before 'a'

    // Many keys, found again by binary search.
    TStringList<int> big(true, dupIgnore, false);
    for (int i = 0; i < 200; ++i)
        big.Add(key_of((i * 37) % 200), i);
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(big.Find(key_of(i), index)) << i;
    for (int i = 1; i < big.Count(); ++i)
        EXPECT_LT(big.Key(i - 1), big.Key(i));
}

TEST(StringList, SetSortedSortsOnceAndUnsortedFindsFirst)
{
    TStringList<int> l;
    l.Add("b", 1);
    l.Add("a", 2);
    l.Add("b", 3);
    int index = -1;
    EXPECT_TRUE(l.Find("b", index));
    EXPECT_EQ(index, 0);
    l.SetSorted(true);
    EXPECT_EQ(l.Key(0), "a");
    l.SetSorted(false);
    l.Add("0");
    EXPECT_EQ(l.Key(3), "0");
}

TEST(StringList, LoadFromFile)
{
    const std::string path = ::testing::TempDir() + "/ovl_lines.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF"
               "a\r\nb\n";
    }
    TStringList<int> l;
    EXPECT_TRUE(l.LoadFromFile(path, false));
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Key(0), "a");
    EXPECT_EQ(l.Key(1), "b");
    std::remove(path.c_str());
    EXPECT_FALSE(l.LoadFromFile(path, true));
    EXPECT_EQ(l.Count(), 0);
    EXPECT_THROW(l.LoadFromFile(path, false), load_error);
    EXPECT_TRUE(l.LoadFromFile("", false));
}

TEST(ArgStringList, TrimmedValuesAndCopy)
{
    TArgStringList args(false, dupIgnore, true);
    args.Add("SIZE", "  12pt \t");
    args.Add("N", " 3");
    args.Add("BAD", "3x");
    bool found = false;
    EXPECT_EQ(args.GetValue("size", &found), "12pt");
    EXPECT_TRUE(found);
    EXPECT_EQ(args.GetValue("none", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(args.GetIntValue(1), 3);
    EXPECT_EQ(args.GetIntValue(2), 0);
    EXPECT_EQ(args.GetIntValue(7), 0);
    EXPECT_EQ(args.GetValueAt(0), "12pt");

    TArgStringList sorted(true, dupIgnore, true);
    sorted = args;  // takes over the source's settings: unsorted, order kept
    EXPECT_FALSE(sorted.Sorted);
    EXPECT_EQ(sorted.Key(0), "SIZE");
}

TEST(Exceptions, KindsAndCopies)
{
    try {
        throw TXmlParserError(10, 3, 5, "boom");
    } catch (const stdexception&) {
        FAIL() << "the parser error is no stdexception";
    } catch (const TXmlParserError& e) {
        const TXmlParserError copy(e);
        EXPECT_EQ(copy.Line(), 3);
        EXPECT_EQ(copy.Column(), 5);
        EXPECT_EQ(copy.Offset(), 10);
        EXPECT_EQ(copy.Message(), "boom");
        EXPECT_STREQ(copy.what(), "boom");
    }
}

}  // namespace
