#pragma once
// The bounds within which the program refuses hostile input (a small file
// that would grow into gigabytes, loops that would never end): 10 seconds
// and 200 megabytes. The sanitizer build runs several times slower and its
// memory figure holds the sanitizer's shadow memory and its quarantine of
// freed blocks: there the time bound has room and the memory check is left
// to the release build.

#include <sys/resource.h>

namespace ovtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// The time a refusal may take, in milliseconds.
inline constexpr long long kRefusalMilliseconds = kSanitizedBuild ? 60000 : 10000;

// The memory the process may have held at most, in megabytes.
inline constexpr long kRefusalMegabytes = 200;

// The most memory the process held so far, in megabytes; 0 in the
// sanitizer build, where the figure says nothing about the program.
inline long PeakMemoryMegabytes()
{
    if (kSanitizedBuild)
        return 0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace ovtest
