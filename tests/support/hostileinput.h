#pragma once
// The bounds within which the program refuses hostile input (a small file
// that would grow into gigabytes, loops that would never end): 10 seconds
// and 200 megabytes. The sanitizer build runs several times slower and its
// memory figure holds the sanitizer's shadow memory and its quarantine of
// freed blocks: there the time bound has room and the memory check is left
// to the release build.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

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

// The memory a piece of work held at most beyond what the process held
// when it began, in megabytes: made before the work, read after it (0 in
// the sanitizer build). The kernel's peak is reset for it; where it cannot
// be, the process's peak counts, which is never less.
class MemoryPeak {
public:
    MemoryPeak() : start_(StatusKilobytes("VmRSS:"))
    {
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
    }
    long megabytes() const { return kSanitizedBuild ? 0 : (StatusKilobytes("VmHWM:") - start_) / 1024; }

private:
    static long StatusKilobytes(const char* key)
    {
        long value = 0;
        if (FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[256];
            const std::size_t n = std::strlen(key);
            while (std::fgets(line, sizeof line, f))
                if (std::strncmp(line, key, n) == 0)
                    value = std::strtol(line + n, nullptr, 10);
            std::fclose(f);
        }
        return value;
    }
    long start_;
};

// The processor time this process has spent so far, in nanoseconds, all
// its threads together. Growth is measured in this rather than the wall
// clock, which other processes stretch on a loaded machine.
inline long long ProcessCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// How the work's time grows with its input: the processor time of work(2n)
// against that of work(n), each the fastest of `runs` runs (a machine busy
// with other work makes a run slower, never faster). Work that grows in
// proportion to its input gives about 2, work that grows with its square
// about 4; tests ask for less than kLinearGrowth. No fixed figure of time
// is compared, so a slow or loaded machine does not fail the test.
inline constexpr double kLinearGrowth = 3.0;

// Work that takes any size (`anySize`) may also be asked work(4n): see
// below.
template <class Work>
double DoublingGrowth(Work&& work, int n, int runs = 3, bool anySize = false)
{
    // Work of a few milliseconds is repeated until a measurement takes
    // long enough that the clock and the machine's other work do not decide
    // it.
    constexpr long long kLeast = 50000000; // 50 ms
    // The C library hands blocks above a threshold that it moves as blocks
    // are freed straight to the kernel and gives freed memory back, so a
    // run may pay for fresh pages that a run of half the size, reusing
    // what the one before freed, does not: a ratio of the allocator, not
    // of the work. While measuring, blocks up to 32 MB come from memory
    // kept, then the defaults return.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    struct Restore {
        ~Restore()
        {
            mallopt(M_TRIM_THRESHOLD, 128 * 1024);
            mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        }
    } restore;
    int repeats = 1;
    const auto measure = [&](int size) {
        const long long start = ProcessCpuNanoseconds();
        for (int r = 0; r < repeats; ++r)
            work(size);
        return ProcessCpuNanoseconds() - start;
    };
    for (long long t = measure(n); t < kLeast && repeats < 1024; t = measure(n))
        repeats *= 2;
    const auto fastest = [&](int size) {
        long long best = -1;
        for (int i = 0; i < runs; ++i) {
            const long long t = measure(size);
            best = best < 0 ? t : std::min(best, t);
        }
        return std::max(best, 1LL);
    };
    // A ratio past linear that the machine's other work made (a run of n
    // on a quiet core, one of 2n beside a busy one) does not come back when
    // measured again; one that the work makes does. A step of the machine's
    // memory (a cache outgrown, the allocator turning to fresh pages for a
    // large block) shows at one doubling only, while work that grows with
    // its square grows so at each: for work of any size the last
    // measurement doubles 2n. The lowest ratio counts.
    double growth = 0.0;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || growth >= kLinearGrowth); ++attempt) {
        const int from = anySize && attempt == 2 ? 2 * n : n;
        const long long once = fastest(from);
        const long long twice = fastest(2 * from);
        const double g = static_cast<double>(twice) / static_cast<double>(once);
        growth = attempt == 0 ? g : std::min(growth, g);
    }
    return growth;
}

} // namespace ovtest
