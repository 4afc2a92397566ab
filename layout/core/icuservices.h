// ICU services of the layout library: the library's locale, the line-break
// mask, compiled regular expressions and transliterators. Regular expressions
// and transliterators are handed out as 32-bit ids from typed tables; 0 and
// 0xFFFFFFFF are never valid, and an id of one kind is unknown to the other.
#ifndef OVL_CORE_ICUSERVICES_H
#define OVL_CORE_ICUSERVICES_H

#include <cstdint>
#include <memory>
#include <string>

#include <unicode/locid.h>

// Library locale -------------------------------------------------------------

// Creates the locale "en_GB" unless one was made before (first-call initialisation).
void library_locale_init();
// Replaces the locale; -1 (and "en_GB" in force) when ICU marks the id bogus, else 0.
int library_locale_set(const char* localeId);
// The current locale, or null when none has been made yet (callers then use ICU's default).
const icu::Locale* library_locale();

// Puts "en_GB" in force for its lifetime and restores the previous locale object after.
class TTemporaryLocale {
public:
    TTemporaryLocale();
    ~TTemporaryLocale();
    TTemporaryLocale(const TTemporaryLocale&) = delete;
    TTemporaryLocale& operator=(const TTemporaryLocale&) = delete;

private:
    std::unique_ptr<icu::Locale> m_saved;
    bool m_savedInitialised;
};

// Line breaks ---------------------------------------------------------------

// Mask of a UTF-16 text by the locale's line rules: n units, a blank where a
// line may break after the unit, "X" elsewhere. Returns n, or -1 when ICU has
// no line-break iterator (the mask is then all "X" and error says why).
int line_break_mask(const char16_t* text, int length, std::string& mask, std::string* error = nullptr);

// The line-break export: len is in bytes (len/2 units are read), pbrk receives
// len/2 mask bytes. uflag 0 breaks after spaces only. Returns the unit count
// or -1 as line_break_mask does.
int find_line_breaks(const char16_t* text, int lenBytes, int uflag, char* pbrk);

// Regular expressions ---------------------------------------------------------

// Matching gives up after about this many milliseconds of work.
constexpr int kRegexTimeLimit = 1000;

// Compiles a UTF-8 pattern with ICU's flags; 0 when it does not compile.
uint32_t regex_create(const char* pattern, uint32_t flags);
// 1 when the whole UTF-8 input matches, 0 when not, on timeout or for an unknown id.
int regex_match(uint32_t handle, const char* input);

// Transliterators -------------------------------------------------------------

// From ICU's registry by id (rules null) or from rules under that id; 0 on failure.
uint32_t translit_create(const char* id, const char* rules);
// Transliterates UTF-8 input. With outSize greater than the result's byte
// count L the result and a NUL are written and 0 returned; else L is
// returned and nothing written; -1 for an unknown id.
int translit_exec(uint32_t handle, const char* input, char* out, uint32_t outSize);

// Deletes a regular expression or a transliterator, whichever the id names.
void icu_handle_close(uint32_t handle);

#endif
