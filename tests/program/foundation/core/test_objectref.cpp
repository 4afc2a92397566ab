// Handles that an object's owner clears.

#include "foundation/objectref.h"
#include "foundation/refvariant.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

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

// A plain pointer is only taken with get(), so none slips into a place that
// keeps it past the object; comparing needs no pointer at all.
static_assert(!std::is_convertible_v<TRef<Thing>, Thing*>);
static_assert(!std::is_convertible_v<const TRef<Thing>&, const Thing*>);

TEST(ObjectRef, HandlesCompareWithPointersAndHandlesUntilTheObjectGoes)
{
    auto thing = std::make_unique<Derived>();
    TRef<Derived> a = thing.get();
    TRef<Derived> b = thing.get();
    const Base* asBase = thing.get();
    EXPECT_TRUE(a == thing.get());
    EXPECT_TRUE(thing.get() == a);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == asBase);
    EXPECT_TRUE(a != nullptr);

    thing->ReleaseHolders();
    EXPECT_TRUE(a != thing.get());
    EXPECT_TRUE(a == nullptr);
    EXPECT_TRUE(a == b);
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

// An object's RefId is its own for as long as the program runs: a new
// object made in the place of one that went, and a copy, are other objects;
// a handle reads 0 once it let go.
TEST(ObjectRef, NoOtherObjectTakesAnIdNotEvenInThePlaceOfOneThatWent)
{
    alignas(Derived) std::byte place[sizeof(Derived)];
    auto* first = new (place) Derived;
    const std::uint64_t firstId = first->RefId();
    const TRef<Derived> held = first;
    EXPECT_NE(firstId, 0u);
    EXPECT_EQ(held.RefId(), firstId);
    first->~Derived();
    EXPECT_EQ(held.RefId(), 0u);

    auto* second = new (place) Derived;
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(place));
    EXPECT_NE(second->RefId(), firstId);
    const TRef<Derived> again = second;
    EXPECT_EQ(again.RefId(), second->RefId());

    // A copy is a new object; an assignment leaves the target's own id.
    Derived copy = *second;
    EXPECT_NE(copy.RefId(), second->RefId());
    const std::uint64_t copyId = copy.RefId();
    copy = *second;
    EXPECT_EQ(copy.RefId(), copyId);

    // Released while it lives: the handle has nothing to name.
    second->ReleaseHolders();
    EXPECT_EQ(again.RefId(), 0u);
    second->~Derived();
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
