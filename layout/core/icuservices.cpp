/*
 * Wraps the ICU services behind plain functions: a process-wide locale, line breaking, regular
 * expressions and transliteration. The line breaker reads the current locale on each call and
 * falls back to ICU's default while none is set. Compiled matchers and transliterators stay in
 * shared tables, and callers hold only numeric handles, which they use for matching or conversion
 * and give back through icu_handle_close.
 */
#include "core/icuservices.h"

#include <cstring>

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "core/containers.h"

namespace {

// The locale stays null until library_locale_init, library_locale_set or a TTemporaryLocale fills
// it. The flag makes a later library_locale_init leave a chosen locale alone.
struct LocaleState {
    std::unique_ptr<icu::Locale> locale;
    bool initialised = false;
};

LocaleState& locale_state()
{
    static LocaleState state;
    return state;
}

icu::UnicodeString from_utf8(const char* text) { return icu::UnicodeString::fromUTF8(text ? text : ""); }

struct RegexEntry {
    std::unique_ptr<icu::RegexMatcher> matcher;
    icu::UnicodeString input;  // the matcher refers to its input; keep it alive
};

// Both kinds draw ids from one counter, so every id names one object.
struct HandleTables {
    TUIntHashTable<std::unique_ptr<RegexEntry>> regexes{31, 75};
    TUIntHashTable<std::unique_ptr<icu::Transliterator>> transliterators{31, 75};
    uint32_t lastId = 0;

    uint32_t NextId()
    {
        // Zero is the create functions' failure result and so never a handle. Once the counter has
        // wrapped round, ids still held in either table are passed over.
        do {
            ++lastId;
        } while (lastId == 0 || lastId == 0xFFFFFFFFu || regexes.Contains(lastId) || transliterators.Contains(lastId));
        return lastId;
    }

    void Clear()
    {
        regexes.Clear();
        transliterators.Clear();
    }
};

HandleTables& handles()
{
    static HandleTables tables;
    return tables;
}

}  // namespace

// ---------------------------------------------------------------------------

void library_locale_init()
{
    LocaleState& s = locale_state();
    if (s.initialised)
        return;
    s.locale = std::make_unique<icu::Locale>("en", "GB");
    s.initialised = true;
}

int library_locale_set(const char* localeId)
{
    LocaleState& s = locale_state();
    // This destroys the old locale, so a pointer obtained earlier from library_locale must not be
    // used after this call.
    s.locale.reset();
    auto locale = std::make_unique<icu::Locale>(localeId ? localeId : "");
    int result = 0;
    // An id that ICU rejects still leaves a usable locale, en_GB, and only the -1 tells the
    // caller.
    if (locale->isBogus()) {
        locale = std::make_unique<icu::Locale>("en", "GB");
        result = -1;
    }
    s.locale = std::move(locale);
    s.initialised = true;
    return result;
}

const icu::Locale* library_locale() { return locale_state().locale.get(); }

TTemporaryLocale::TTemporaryLocale()
{
    LocaleState& s = locale_state();
    // The old locale is moved, not copied, and comes back in the destructor, which also discards
    // any locale set in between. Nested objects must therefore end in reverse order.
    m_saved = std::move(s.locale);
    m_savedInitialised = s.initialised;
    s.locale = std::make_unique<icu::Locale>("en", "GB");
}

TTemporaryLocale::~TTemporaryLocale()
{
    LocaleState& s = locale_state();
    s.locale = std::move(m_saved);
    s.initialised = m_savedInitialised;
}

// ---------------------------------------------------------------------------

int line_break_mask(const char16_t* text, int length, std::string& mask, std::string* error)
{
    if (length < 0)
        length = 0;
    // The mask is filled before anything can fail, so after -1 it still has one 'X' per unit.
    mask.assign(static_cast<size_t>(length), 'X');
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale* locale = library_locale();
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createLineInstance(locale ? *locale : icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !it) {
        if (error)
            *error = std::string("TLineBreak: Failed to create line break iterator, status = ") + u_errorName(status);
        return -1;
    }
    const icu::UnicodeString alias(false, text, length);  // read-only alias, no copy
    it->setText(alias);
    // A boundary b lies before unit b, so the mark goes on the unit in front of it. "ab cd ef" has
    // boundaries 3, 6 and 8, which mark units 2 and 5; those at length - 1 and length are left
    // out.
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        if (b > 0 && b < length - 1)
            mask[static_cast<size_t>(b - 1)] = ' ';
    return length;
}

int find_line_breaks(const char16_t* text, int lenBytes, int uflag, char* pbrk)
{
    // The length comes in bytes, and an odd last byte is ignored. pbrk needs room for n characters
    // and gets no terminator.
    const int n = lenBytes > 0 ? lenBytes / 2 : 0;
    if (n == 0)
        return 0;
    std::string mask;
    int result;
    // The two modes differ on runs of spaces: for "a  bc" ICU marks only the second space, where
    // the line may break, while the plain mode marks both.
    if (uflag != 0) {
        result = line_break_mask(text, n, mask);
    } else {
        mask.assign(static_cast<size_t>(n), 'X');
        for (int i = 0; i < n; ++i)
            if (text[i] == u' ')
                mask[static_cast<size_t>(i)] = ' ';
        result = n;
    }
    for (int i = 0; i < n; ++i)
        pbrk[i] = (result != 0 && mask[static_cast<size_t>(i)] == ' ') ? ' ' : 'X';
    return result;
}

// ---------------------------------------------------------------------------

uint32_t regex_create(const char* pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(from_utf8(pattern), flags, status);
    if (U_FAILURE(status))
        return 0;
    // With a limit, a pattern that backtracks excessively ends in an error status, which
    // regex_match reports as no match.
    matcher->setTimeLimit(kRegexTimeLimit, status);
    if (U_FAILURE(status))
        return 0;
    HandleTables& t = handles();
    const uint32_t id = t.NextId();
    t.regexes.Put(id, std::make_unique<RegexEntry>(RegexEntry{std::move(matcher), icu::UnicodeString()}));
    return id;
}

int regex_match(uint32_t handle, const char* input)
{
    RegexEntry* e = handles().regexes.Get(handle, nullptr);
    if (!e)
        return 0;
    // The matcher keeps a reference to the string given to reset, so the text has to be stored in
    // the entry first; a temporary would be gone before matches runs.
    e->input = from_utf8(input);
    e->matcher->reset(e->input);
    UErrorCode status = U_ZERO_ERROR;
    // matches needs the pattern to cover the whole input: "b+" does not match "abb".
    const bool matched = e->matcher->matches(status);
    return U_SUCCESS(status) && matched ? 1 : 0;
}

uint32_t translit_create(const char* id, const char* rules)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t;
    // Without rules, id selects a transliterator known to ICU; with rules it merely names the one
    // compiled from them.
    if (!rules) {
        t.reset(icu::Transliterator::createInstance(from_utf8(id), UTRANS_FORWARD, status));
    } else {
        UParseError parseError;
        t.reset(
            icu::Transliterator::createFromRules(from_utf8(id), from_utf8(rules), UTRANS_FORWARD, parseError, status));
    }
    if (U_FAILURE(status) || !t)
        return 0;
    HandleTables& tables = handles();
    const uint32_t handle = tables.NextId();
    tables.transliterators.Put(handle, std::move(t));
    return handle;
}

int translit_exec(uint32_t handle, const char* input, char* out, uint32_t outSize)
{
    icu::Transliterator* t = handles().transliterators.Get(handle, nullptr);
    if (!t)
        return -1;
    icu::UnicodeString text = from_utf8(input);
    t->transliterate(text);
    std::string utf8;
    text.toUTF8String(utf8);
    const uint32_t length = static_cast<uint32_t>(utf8.size());
    // The terminator needs a byte of its own. A result of 5 bytes is copied when outSize is 6;
    // with 5, nothing is written and 5 is returned, so the caller must come back with at least one
    // byte more than that.
    if (out && outSize > length) {
        std::memcpy(out, utf8.data(), length);
        out[length] = '\0';
        return 0;
    }
    return static_cast<int>(length);
}

void icu_handle_close(uint32_t handle)
{
    HandleTables& t = handles();
    bool found = false;
    // NextId gives no id to both tables, so once a regex was removed there is no transliterator to
    // look for.
    t.regexes.Remove(handle, &found);
    if (!found)
        t.transliterators.Remove(handle);
}
