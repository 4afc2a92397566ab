#pragma once
// Handles to objects that their owner frees while windows still show them.
//
// The rule of the whole program: an object that several windows may hold
// (a room object, guest, group, role, report, library entry, card object)
// is freed only by its owner, and the owner first announces that it goes
// (its notifier's ...AboutToBeRemoved, while the object is intact), then calls
// ReleaseHolders(), then frees it. A holder keeps a TRef<T>, never a plain
// pointer it keeps across events: the handle reads nullptr from the moment
// the object is released, and the target's destructor releases whatever
// is left, so a handle can never point at a freed object.
//
//   TRef<TOV_Guest> FGuest;            // a window's member
//   FGuest = guest;                     // holds the guest
//   if (TOV_Guest* g = FGuest.get())    // nullptr once the guest went
//       g->...;
//
//   TRefList<TOV_Object> FSelection;    // handles in order; gone ones drop out
//   for (TOV_Object* o : FSelection.Objects()) ...
//
// An owner that replaces an object (a library entry saved again, a card
// object changed) announces the old one, releases its holders and frees it
// itself; holders that want to follow pick up the new object from the
// announcement.
//
// Handles are made, copied and released on the GUI thread only.

#include <QList>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

class TRefHolder;

// The base of every object a TRef may point at.
class TRefTarget {
public:
    TRefTarget() noexcept = default;
    // A copy is a new object: nobody holds it yet.
    TRefTarget(const TRefTarget&) noexcept {}
    TRefTarget& operator=(const TRefTarget&) noexcept { return *this; }
    ~TRefTarget() { ReleaseHolders(); }

    // Clears every handle to this object. Owners call it right after
    // announcing the object's removal (also when the object is only taken
    // out, not freed); the destructor calls it for whatever is left.
    void ReleaseHolders() noexcept;
    // True while at least one handle points here (tests, checks).
    bool IsHeld() const noexcept { return FHolders != nullptr; }
    // Tells this object from every other one the program makes while it
    // runs: never 0 and never given again, unlike the object's address,
    // which a new object may take once this one is freed. Indexes of
    // objects (a list's rows by object) are keyed by it.
    std::uint64_t RefId() const noexcept { return FRefId; }

private:
    friend class TRefHolder;
    static std::uint64_t NewRefId() noexcept;

    TRefHolder* FHolders = nullptr;
    const std::uint64_t FRefId = NewRefId();
};

// The link a handle keeps in its target's list of holders.
class TRefHolder {
public:
    TRefTarget* Target() const noexcept { return FTarget; }

protected:
    TRefHolder() noexcept = default;
    ~TRefHolder() { Detach(); }
    TRefHolder(const TRefHolder&) = delete;
    TRefHolder& operator=(const TRefHolder&) = delete;

    void Attach(TRefTarget* target) noexcept;
    void Detach() noexcept;

private:
    friend class TRefTarget;
    TRefTarget* FTarget = nullptr;
    TRefHolder* FPrev = nullptr;
    TRefHolder* FNext = nullptr;
};

// A pointer to U compares with a handle to T when the pointers compare (U a
// base or a derived class of T).
template <class U, class T>
concept TRefComparable = !std::is_same_v<std::remove_cv_t<U>, T> && requires(T * t, const U* u)
{
    t == u;
};

// A handle to one object of type T (which derives from TRefTarget).
template <class T>
class TRef : private TRefHolder {
public:
    TRef() noexcept = default;
    TRef(std::nullptr_t) noexcept {}
    TRef(T* obj) noexcept { reset(obj); }
    TRef(const TRef& other) noexcept { reset(other.get()); }
    TRef(TRef&& other) noexcept
    {
        reset(other.get());
        other.reset();
    }
    TRef& operator=(const TRef& other) noexcept
    {
        if (this != &other)
            reset(other.get());
        return *this;
    }
    TRef& operator=(TRef&& other) noexcept
    {
        if (this != &other) {
            reset(other.get());
            other.reset();
        }
        return *this;
    }
    TRef& operator=(T* obj) noexcept
    {
        reset(obj);
        return *this;
    }
    ~TRef() = default;

    // The object, or nullptr once it was released (or none was held).
    T* get() const noexcept { return Target() ? FObject : nullptr; }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    // A handle never turns into a plain pointer unasked: get() says where a
    // pointer that may outlive the object is taken.
    friend bool operator==(const TRef& a, const T* b) noexcept { return a.get() == b; }
    friend bool operator==(const TRef& a, const TRef& b) noexcept { return a.get() == b.get(); }
    // A pointer to a base or a derived class of T compares like the pointers.
    template <TRefComparable<T> U>
    friend bool operator==(const TRef& a, const U* b) noexcept
    {
        return a.get() == b;
    }
    // The RefId of the object, or 0 once it was released (or none was held).
    std::uint64_t RefId() const noexcept { return Target() ? Target()->RefId() : 0; }

    void reset(T* obj = nullptr) noexcept
    {
        FObject = obj;
        Attach(obj); // T converts to its TRefTarget base here
    }

private:
    T* FObject = nullptr;
};

// Handles to several objects, in the order they were added; an object that
// is released drops out of the list.
template <class T>
class TRefList {
public:
    TRefList() = default;
    TRefList(const QList<T*>& objects) { Assign(objects); }

    void Assign(const QList<T*>& objects)
    {
        FItems.clear();
        FItems.reserve(objects.size());
        for (T* o : objects)
            if (o)
                FItems.emplace_back(o);
    }
    TRefList& operator=(const QList<T*>& objects)
    {
        Assign(objects);
        return *this;
    }
    void append(T* obj)
    {
        if (obj)
            FItems.emplace_back(obj);
    }
    void removeAll(const T* obj)
    {
        std::erase_if(FItems, [obj](const TRef<T>& r) { return !r || r.get() == obj; });
    }
    void clear() { FItems.clear(); }
    bool contains(const T* obj) const
    {
        if (!obj)
            return false;
        for (const TRef<T>& r : FItems)
            if (r.get() == obj)
                return true;
        return false;
    }
    // The objects still there, in order.
    QList<T*> Objects() const
    {
        QList<T*> out;
        out.reserve(static_cast<qsizetype>(FItems.size()));
        for (const TRef<T>& r : FItems)
            if (T* o = r.get())
                out << o;
        return out;
    }
    operator QList<T*>() const { return Objects(); }
    qsizetype count() const
    {
        qsizetype n = 0;
        for (const TRef<T>& r : FItems)
            n += r ? 1 : 0;
        return n;
    }
    qsizetype size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    T* first() const
    {
        for (const TRef<T>& r : FItems)
            if (T* o = r.get())
                return o;
        return nullptr;
    }

private:
    std::vector<TRef<T>> FItems;
};
