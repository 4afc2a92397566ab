// The layout library's Unicode text: ICU's UTF-16 string plus the
// conversions the library needs at its borders (Windows-1252 and UTF-8) and a
// few helpers of the formatting code.
#ifndef OVL_CORE_UWSTRING_H
#define OVL_CORE_UWSTRING_H

#include <string>
#include <string_view>

#include <unicode/unistr.h>

class uwstring : public icu::UnicodeString {
public:
    uwstring() = default;
    uwstring(const icu::UnicodeString& other) : icu::UnicodeString(other) {}
    uwstring(const uwstring& other) = default;
    uwstring(uwstring&& other) noexcept = default;
    // UTF-16 text up to its terminating 0 unit.
    uwstring(const char16_t* text);
    // The first length units; a negative length reads up to the terminating 0.
    uwstring(const char16_t* text, int length);
    // count copies of unit.
    uwstring(int count, char16_t unit);
    // NUL-terminated 8-bit text read as Windows-1252, one unit per byte.
    explicit uwstring(const char* text);
    explicit uwstring(std::string_view text);
    ~uwstring() override;

    uwstring& operator=(const uwstring& other) = default;
    uwstring& operator=(uwstring&& other) noexcept = default;
    uwstring& operator=(const icu::UnicodeString& other)
    {
        icu::UnicodeString::operator=(other);
        return *this;
    }

    // Replaces the content with 8-bit text of the system code page, which is
    // UTF-8 here; keeps the previous content when the conversion fails.
    void AssignNative(std::string_view text);
    void AssignNative(const char* text) { AssignNative(std::string_view(text ? text : "")); }
    // The content as UTF-8; out is emptied first and stays empty on failure.
    void ToUTF8(std::string& out) const;
    std::string ToUTF8() const
    {
        std::string s;
        ToUTF8(s);
        return s;
    }
    int ByteLength() const { return length() * 2; }
    uwstring Mid(int start, int len) const;
    void SetLength(int len, char16_t pad);
    bool IsSurrogatePairAt(int i) const;
    int CodePointAt(int i) const;
    int FindFirstNot(char16_t unit) const;
    bool Equals(const icu::UnicodeString& other) const { return compare(other) == 0; }
    bool Differs(const icu::UnicodeString& other) const { return compare(other) != 0; }
};

uwstring uwstring_safe_mid(const uwstring& text, int start, int length);
bool uwstring_is_blank(const uwstring& text);
// A leading or trailing run of spaces, tabs and line breaks becomes one space.
uwstring uwstring_trim_edges(const uwstring& text);
uwstring int_to_uwstring(int value);
uwstring int_to_roman_upper(int value);
uwstring int_to_roman_lower(int value);

#endif
