// Handles to objects their owner may free.

#include "foundation/objectref.h"

#include <atomic>

std::uint64_t TRefTarget::NewRefId() noexcept
{
    // Atomic: an object made on any thread gets an id of its own.
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TRefTarget::ReleaseHolders() noexcept
{
    while (TRefHolder* h = FHolders) {
        FHolders = h->FNext;
        h->FTarget = nullptr;
        h->FPrev = nullptr;
        h->FNext = nullptr;
    }
}

void TRefHolder::Attach(TRefTarget* target) noexcept
{
    if (target == FTarget)
        return;
    Detach();
    if (!target)
        return;
    FTarget = target;
    FNext = target->FHolders;
    if (FNext)
        FNext->FPrev = this;
    target->FHolders = this;
}

void TRefHolder::Detach() noexcept
{
    if (!FTarget)
        return;
    if (FPrev)
        FPrev->FNext = FNext;
    else
        FTarget->FHolders = FNext;
    if (FNext)
        FNext->FPrev = FPrev;
    FTarget = nullptr;
    FPrev = nullptr;
    FNext = nullptr;
}
