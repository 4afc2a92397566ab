#include "formatting/linebreak.h"

#include <map>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/utypes.h>

#include "core/icuservices.h"

namespace {

// Iterators by locale name. A report switches locales rarely; the bound
// keeps a program that cycles through many locales from growing the cache.
constexpr size_t kMaxCachedIterators = 16;

std::map<std::string, std::unique_ptr<icu::BreakIterator>>& iterator_cache()
{
    static std::map<std::string, std::unique_ptr<icu::BreakIterator>> cache;
    return cache;
}

icu::BreakIterator* line_iterator(UErrorCode& status)
{
    const icu::Locale* current = library_locale();
    const icu::Locale& locale = current ? *current : icu::Locale::getDefault();
    const std::string key = locale.getName();
    auto& cache = iterator_cache();
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second.get();
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(locale, status));
    if (U_FAILURE(status) || !it)
        return nullptr;
    if (cache.size() >= kMaxCachedIterators)
        cache.clear();
    icu::BreakIterator* result = it.get();
    cache.emplace(key, std::move(it));
    return result;
}

}  // namespace

int TLineBreak::BuildMask(const uwstring& text, std::string& mask, std::string* error)
{
    const int length = text.length();
    mask.assign(static_cast<size_t>(length), 'X');
    UErrorCode status = U_ZERO_ERROR;
    icu::BreakIterator* it = line_iterator(status);
    if (it == nullptr) {
        if (error)
            *error = std::string("TLineBreak: Failed to create line break iterator, status = ") + u_errorName(status);
        return -1;
    }
    it->setText(text);
    // A boundary b means a break may follow unit b - 1; the text's end is
    // no break, and neither is the boundary right before the last unit.
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        if (b > 0 && b < length - 1)
            mask[static_cast<size_t>(b - 1)] = ' ';
    // The iterator keeps a reference to its text: leave it on one that lives.
    static const icu::UnicodeString empty;
    it->setText(empty);
    return length;
}
