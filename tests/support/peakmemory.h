#pragma once
// The peak memory of the test process, for tests that check that hostile
// input is refused in little memory. Under AddressSanitizer the figure
// holds the sanitizer's shadow memory and its quarantine of freed blocks,
// so the check is left to the release build there.

#include <sys/resource.h>

namespace ovtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeakMemoryIsMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPeakMemoryIsMeaningful = false;
#else
inline constexpr bool kPeakMemoryIsMeaningful = true;
#endif
#else
inline constexpr bool kPeakMemoryIsMeaningful = true;
#endif

// The most memory the process held so far, in megabytes; 0 where the
// figure says nothing about the program (see above).
inline long PeakMemoryMegabytes()
{
    if (!kPeakMemoryIsMeaningful)
        return 0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace ovtest
