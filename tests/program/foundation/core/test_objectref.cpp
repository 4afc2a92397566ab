// Handles that an object's owner clears.

#include "foundation/objectref.h"
#include "foundation/refvariant.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Thing : TRefTarget {
    int value = 0;
};
struct Base {
    virtual ~Base() = default;
    int pad = 0;
};
// The target base need not come first.
struct Derived : Base, TRefTarget {
    int value = 7;
};

TEST(ObjectRef, HandlesReadNullOnceTheOwnerReleasesOrFreesTheObject)
{
    auto thing = std::make_unique<Thing>();
    TRef<Thing> a = thing.get();
    TRef<Thing> b = a;
    TRef<Thing> c;
    c = std::move(b);
    EXPECT_EQ(a.get(), thing.get());
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(c.get(), thing.get());

    // Announced and released: every handle lets go although the object lives.
    thing->ReleaseHolders();
    EXPECT_FALSE(a);
    EXPECT_FALSE(c);
    EXPECT_FALSE(thing->IsHeld());

    // Held again, then freed: the destructor releases.
    a = thing.get();
    {
        TRef<Thing> shortLived = thing.get(); // leaves the list when it goes
    }
    thing.reset();
    EXPECT_EQ(a.get(), nullptr);
}

TEST(ObjectRef, HandlesInAnyOrderLeaveTheListWhole)
{
    Thing thing;
    auto h1 = std::make_unique<TRef<Thing>>(&thing);
    auto h2 = std::make_unique<TRef<Thing>>(&thing);
    auto h3 = std::make_unique<TRef<Thing>>(&thing);
    h2.reset(); // the middle one
    h3.reset(); // the head
    EXPECT_TRUE(thing.IsHeld());
    h1.reset();
    EXPECT_FALSE(thing.IsHeld());

    Derived d;
    TRef<Derived> r = &d;
    TRef<Derived> moved(std::move(r));
    EXPECT_EQ(moved->value, 7);
    d.ReleaseHolders();
    EXPECT_EQ(moved.get(), nullptr);
}

TEST(ObjectRef, AListKeepsOrderAndDropsWhatGoes)
{
    auto a = std::make_unique<Thing>();
    auto b = std::make_unique<Thing>();
    auto c = std::make_unique<Thing>();
    TRefList<Thing> list({a.get(), b.get(), c.get()});
    // Many appends move the handles inside the list: they stay linked.
    std::vector<std::unique_ptr<Thing>> more;
    for (int i = 0; i < 100; ++i) {
        more.push_back(std::make_unique<Thing>());
        list.append(more.back().get());
    }
    more.clear();
    EXPECT_EQ(list.count(), 3);
    b.reset();
    EXPECT_EQ(list.Objects(), (QList<Thing*>{a.get(), c.get()}));
    EXPECT_TRUE(list.contains(c.get()));
    list.removeAll(a.get());
    EXPECT_EQ(list.first(), c.get());
    c->ReleaseHolders();
    EXPECT_TRUE(list.isEmpty());
}

// An object carried in a variant (a command's subject, a list item's
// object) reads back only as its own kind and never once it went.
TEST(ObjectRef, AVariantGivesItsObjectOnlyAsItsKindAndNotOnceItWent)
{
    auto thing = std::make_unique<Thing>();
    const QVariant v = RefVariant(thing.get());
    EXPECT_EQ(RefTarget<Thing>(v), thing.get());
    EXPECT_EQ(RefTarget<Derived>(v), nullptr);
    EXPECT_EQ(RefTarget<Thing>(QVariant::fromValue(static_cast<void*>(thing.get()))), nullptr);
    EXPECT_FALSE(RefVariant<Thing>(nullptr).isValid());
    EXPECT_EQ(RefTarget<Thing>(QVariant()), nullptr);

    const QVariant copy = v;
    thing.reset();
    EXPECT_EQ(RefTarget<Thing>(v), nullptr);
    EXPECT_EQ(RefTarget<Thing>(copy), nullptr);
}

} // namespace
