/*
 * Works on byte strings: splitting, number parsing and printing, comparison, escaping,
 * little-endian reads, path handling and the encoding of strings for PDF and PostScript. The
 * number parsers are small state machines that walk the text once. The path functions build on one
 * another: normalize_path is the base step, the extract functions and join_path_normalized apply
 * it, and resolve_path3 and find_file_in_path combine those. Several of them rewrite the path they
 * are given. A TStringTokenizer is the one object here that carries changing state from call to
 * call.
 */
#include "core/strutil.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

namespace {

// Entries 16 to 31 are filled so that nibble_to_hex can index with any value below 32; a value
// past 15 becomes "*" instead of reading beyond the table.
constexpr char kHexDigits[] = "0123456789ABCDEF****************";

// NUL and the control bytes below the blank count as space too. The cast matters where char is
// signed: a UTF-8 byte such as 0xC3 would be negative there and be trimmed away.
bool is_space_byte(char c) { return static_cast<unsigned char>(c) <= 32; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int sign_of(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Compares unsigned bytes, so bytes above 127 sort after ASCII whether or not char is signed. When
// the common part is equal the longer text is the greater: "ab" against "ABC" gives -1.
int compare_nocase_bytes(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = ascii_upper(static_cast<unsigned char>(a[i]));
        const unsigned char cb = ascii_upper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sign_of(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

}  // namespace

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// ---------------------------------------------------------------------------
// Tokenizer

TStringTokenizer::TStringTokenizer(std::string text, std::string delimiters, bool returnDelimiters)
    : m_text(std::move(text)), m_delimiters(std::move(delimiters)), m_returnDelimiters(returnDelimiters),
      m_length(static_cast<int>(m_text.size()))
{
    // Records the highest delimiter byte, so that IsDelimiter can turn down any byte above it
    // without searching the delimiter string.
    for (unsigned char c : m_delimiters)
        m_maxDelimiter = std::max(m_maxDelimiter, c);
}

void TStringTokenizer::SetQuotes(std::string quotes)
{
    m_quotes = std::move(quotes);
    m_quoting = !m_quotes.empty();
}

bool TStringTokenizer::IsDelimiter(unsigned char c) const
{
    return c <= m_maxDelimiter && m_delimiters.find(static_cast<char>(c)) != std::string::npos;
}

// Passes over a whole run of delimiters, so "a;;b" has two tokens and no empty one between them.
// When delimiters are tokens themselves, nothing may be skipped.
int TStringTokenizer::SkipDelimiters(int position) const
{
    if (m_returnDelimiters)
        return position;
    while (position < m_length && IsDelimiter(static_cast<unsigned char>(m_text[static_cast<size_t>(position)])))
        ++position;
    return position;
}

// Keeps the start it found in m_nextStart for the following NextToken, which then need not skip
// again. m_position stays where it was, so asking twice gives the same answer and loses no token.
bool TStringTokenizer::HasMoreTokens()
{
    m_nextStart = SkipDelimiters(m_position);
    return m_nextStart < m_length;
}

// Returns the position after the token without moving the tokenizer. Inside quotes a delimiter is
// an ordinary byte, and a quote is closed by the same byte that opened it, so the other kind may
// stand inside. A quote left open runs to the end of the text.
int TStringTokenizer::ScanToken(int start, bool* quoted) const
{
    bool wasQuoted = false;
    char openQuote = 0;
    int pos = start;
    while (pos < m_length) {
        const char c = m_text[static_cast<size_t>(pos)];
        if (openQuote) {
            if (c == openQuote)
                openQuote = 0;
        } else if (m_quoting && m_quotes.find(c) != std::string::npos) {
            openQuote = c;
            wasQuoted = true;
        } else if (IsDelimiter(static_cast<unsigned char>(c))) {
            break;
        }
        ++pos;
    }
    // The loop stopped at once on a delimiter, which in this mode is a token of one byte. Without
    // this step NextToken would return an empty text and never advance.
    if (m_returnDelimiters && pos == start && pos < m_length)
        pos = start + 1;
    if (quoted)
        *quoted = wasQuoted;
    return pos;
}

std::string TStringTokenizer::NextToken()
{
    const int start = m_nextStart >= 0 ? m_nextStart : SkipDelimiters(m_position);
    // The remembered start serves one call; left in place it would hand out the same token again.
    m_nextStart = -1;
    if (start >= m_length)
        throw parse_error("no more elements");
    bool quoted = false;
    const int end = ScanToken(start, &quoted);
    m_position = end;
    // Takes one byte off each end. The quoted token "a;b" spans 5 bytes, so len is 3 and a;b comes
    // back; a pair of quotes with nothing inside gives len 0 and an empty token.
    if (quoted) {
        const int len = end - start - 2;
        return len > 0 ? m_text.substr(static_cast<size_t>(start) + 1, static_cast<size_t>(len)) : std::string();
    }
    return m_text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// ---------------------------------------------------------------------------
// Numbers from text

int str_to_int(std::string_view text, int* errorPos)
{
    // Blanks may lead and trail but not stand between sign and digits, and signs may follow one
    // another: "--5" gives 5, while "- 5" fails at position 1. Empty text, blanks alone or a bare
    // sign are no error and give 0 with *errorPos set to -1.
    enum { Start, Sign, Number, Trailing } state = Start;
    bool negative = false;
    // 64 bits leave room for the one digit that passes the int range before the range check sees
    // it.
    int64_t value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool ok = true;
        switch (state) {
        case Start:
            if (c == ' ') {
            } else if (c == '+' || c == '-') {
                negative = c == '-';
                state = Sign;
            } else if (is_digit(c)) {
                value = c - '0';
                state = Number;
            } else {
                ok = false;
            }
            break;
        case Sign:
            if (c == '+') {
            } else if (c == '-') {
                negative = !negative;
            } else if (is_digit(c)) {
                value = c - '0';
                state = Number;
            } else {
                ok = false;
            }
            break;
        case Number:
            if (is_digit(c)) {
                // The extra 1 for negative numbers admits "-2147483648", while "2147483648" fails
                // at its last digit, position 9.
                value = value * 10 + (c - '0');
                // Past the int range the text is refused rather than wrapped.
                if (value > static_cast<int64_t>(std::numeric_limits<int>::max()) + (negative ? 1 : 0))
                    ok = false;
            } else if (c == ' ') {
                state = Trailing;
            } else {
                ok = false;
            }
            break;
        case Trailing: ok = c == ' '; break;
        }
        if (!ok) {
            if (errorPos)
                *errorPos = static_cast<int>(i);
            return 0;
        }
    }
    if (errorPos)
        *errorPos = -1;
    return static_cast<int>(negative ? -value : value);
}

int str_to_int_zero(std::string_view text)
{
    int err = -1;
    const int v = str_to_int(text, &err);
    return err >= 0 ? 0 : v;
}

int str_to_int_def(std::string_view text, int def)
{
    // Reads decimal digits, or hexadecimal ones after "$" or "x". "-$10" gives -16, but "0x1F"
    // gives def, because "x" is taken only before any sign or digit. Blanks alone or a bare "$"
    // give 0, not def.
    if (text.empty())
        return def;
    enum { Start, Sign, Dec, Hex, Trailing } state = Start;
    bool negative = false;
    int64_t value = 0;
    int hexDigits = 0;
    for (char c : text) {
        switch (state) {
        case Start:
        case Sign:
            if (c == ' ' && state == Start) {
            } else if (c == '$' || (state == Start && (c == 'x' || c == 'X'))) {
                state = Hex;
            } else if (c == '+') {
                state = Sign;
            } else if (c == '-') {
                negative = !negative;
                state = Sign;
            } else if (is_digit(c)) {
                value = c - '0';
                state = Dec;
            } else {
                return def;
            }
            break;
        case Dec:
            if (is_digit(c)) {
                value = value * 10 + (c - '0');
                // Lets 2147483648 through for now, since a minus sign makes it valid; the check
                // after the loop refuses it when there is none.
                if (value > static_cast<int64_t>(std::numeric_limits<int>::max()) + 1)
                    return def;
            } else if (c == ' ') {
                state = Trailing;
            } else {
                return def;
            }
            break;
        case Hex:
            if (hex_digit_value(c) >= 0) {
                // Eight digits fill the 32 bits. Leading zeros count as digits, so a ninth digit
                // is refused even when the value is small.
                if (++hexDigits > 8)
                    return def;
                value = value * 16 + hex_digit_value(c);
            } else if (c == ' ') {
                state = Trailing;
            } else {
                return def;
            }
            break;
        case Trailing:
            if (c != ' ')
                return def;
            break;
        }
    }
    if (state == Hex) {
        // Hexadecimal text names a bit pattern, so "$FFFFFFFF" gives -1 and is not out of range.
        // The negation is unsigned because negating the smallest int would overflow; there
        // "-$80000000" simply wraps to the same pattern.
        const auto bits = static_cast<uint32_t>(value);
        const int v = static_cast<int>(bits);
        return negative ? static_cast<int>(0u - bits) : v;
    }
    if (!negative && value > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(negative ? -value : value);
}

double str_to_double_sep(std::string_view text, std::string_view separators, int* errorPos)
{
    // Checks the text byte by byte and builds a copy in digits with "." as separator, so that
    // from_chars, which ignores the process locale, can convert it. With ".," as separators "-,5"
    // becomes "0.5" and returns -0.5. Exponents are refused: "1e3" fails at position 1.
    enum { Start, Sign, Int, FracFirst, Frac, Trailing } state = Start;
    bool negative = false;
    bool anyDigit = false;
    std::string digits;  // canonical "123.45" handed to from_chars
    auto fail = [&](size_t i) {
        if (errorPos)
            *errorPos = static_cast<int>(i);
        return 0.0;
    };
    auto isSep = [&](char c) { return separators.find(c) != std::string_view::npos; };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (state) {
        case Start:
        case Sign:
            if (c == ' ' && state == Start) {
            } else if (c == '+') {
                state = Sign;
            } else if (c == '-') {
                negative = !negative;
                state = Sign;
            } else if (is_digit(c)) {
                digits += c;
                anyDigit = true;
                state = Int;
            } else if (isSep(c)) {
                digits += "0.";
                state = FracFirst;
            } else {
                return fail(i);
            }
            break;
        case Int:
            if (is_digit(c)) {
                digits += c;
            } else if (isSep(c)) {
                digits += '.';
                state = FracFirst;
            } else if (c == ' ') {
                state = Trailing;
            } else {
                return fail(i);
            }
            break;
        // In FracFirst the separator has been read but no digit after it yet, so neither a blank
        // nor the end of the text is accepted there. "12.5 " passes, while "12." fails at position
        // 3 in the check after the loop.
        case FracFirst:
        case Frac:
            if (is_digit(c)) {
                digits += c;
                anyDigit = true;
                state = Frac;
            } else if (c == ' ' && state == Frac) {
                state = Trailing;
            } else {
                return fail(i);
            }
            break;
        case Trailing:
            if (c != ' ')
                return fail(i);
            break;
        }
    }
    // Comes before the FracFirst check, so that a separator on its own reports position 0, as
    // empty text does, and not the end of the text.
    if (!anyDigit) {
        if (errorPos)
            *errorPos = 0;
        return 0.0;
    }
    if (state == FracFirst)
        return fail(text.size());
    double value = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (errorPos)
        *errorPos = -1;
    return negative ? -value : value;
}

double str_to_double(std::string_view text, int* errorPos)
{
    // Takes point and comma alike. A text without a single digit is not reported as an error:
    // "abc" returns 0.0 with *errorPos set to -1, while "12abc" still reports position 2.
    int err = -1;
    const double v = str_to_double_sep(text, ".,", &err);
    bool anyDigit = false;
    for (char c : text)
        anyDigit = anyDigit || is_digit(c);
    if (!anyDigit)
        err = -1;
    if (errorPos)
        *errorPos = err;
    return v;
}

// Judges one byte without regard to order, so passing it does not make a text a number. "e" and
// "E" count here although str_to_double_sep takes no exponent.
bool is_number_char(char c) { return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

// ---------------------------------------------------------------------------
// Numbers to text

std::string int_to_text(int value) { return std::to_string(value); }

std::string fixed_to_text(int value, int decimals)
{
    // Places a decimal point in the digits of an integer: 1234 with 2 decimals gives "12.34", and
    // 5 gives "0.05" after filling up with zeros. Decimals of 0 or less leave the integer
    // unchanged. The 64-bit copy allows the smallest int to be negated.
    const int64_t v = value;
    std::string digits = std::to_string(v < 0 ? -v : v);
    const int d = static_cast<int>(digits.size());
    if (decimals > 0) {
        if (decimals < d) {
            const size_t cut = static_cast<size_t>(d - decimals);
            digits = digits.substr(0, cut) + "." + digits.substr(cut);
        } else
            digits = "0." + std::string(static_cast<size_t>(decimals - d), '0') + digits;
    }
    // The sign goes on last, because d must count digits alone and the zeros belong behind the
    // sign: -5 with 2 decimals gives "-0.05".
    return v < 0 ? "-" + digits : digits;
}

std::string double_to_text(double value)
{
    if (std::isfinite(value)) {
        // What "%lf" writes (both round the exact value to six decimals),
        // without the formatting machinery; the largest double needs 316
        // characters.
        char fixed[400];
        const std::to_chars_result end = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed, 6);
        if (end.ec == std::errc())
            return std::string(fixed, end.ptr);
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "%lf", value);
    std::string s(buf);
    // Infinities and NaN take this way. snprintf follows the process locale, so a decimal comma is
    // turned back into a point.
    const size_t comma = s.find(',');
    if (comma != std::string::npos)
        s[comma] = '.';
    return s;
}

std::string hex_byte(int value)
{
    // Keeps the low 8 bits, so -1 gives "FF" and 256 gives "00".
    const unsigned v = static_cast<unsigned>(value) & 0xFF;
    return {kHexDigits[v >> 4], kHexDigits[v & 15]};
}

std::string hex_word(int value)
{
    const unsigned v = static_cast<unsigned>(value) & 0xFFFF;
    return hex_byte(static_cast<int>(v >> 8)) + hex_byte(static_cast<int>(v & 0xFF));
}

// Replaces a value from 0 to 15 by its digit character in place. Values of 32 and more stay, so a
// byte that is already a digit character is not converted twice.
void nibble_to_hex(unsigned char& value)
{
    if (value < 32)
        value = static_cast<unsigned char>(kHexDigits[value]);
}

std::string hex_dump(std::string_view bytes, int lineLength)
{
    std::string out;
    out.reserve(bytes.size() * 2 + bytes.size() / 32 + 2);
    int onLine = 0;
    for (unsigned char b : bytes) {
        // lineLength counts hex digits, not bytes, and the two digits of a byte stay together:
        // with 3 a line holds 4 digits. 0 or less gives one line. Testing before the byte avoids
        // an empty line when the data end exactly at a line's end.
        if (lineLength > 0 && onLine >= lineLength) {
            out += '\n';
            onLine = 0;
        }
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
        onLine += 2;
    }
    // The closing newline is written for empty input too.
    out += '\n';
    return out;
}

// ---------------------------------------------------------------------------
// Case, trimming, comparison

std::string to_upper(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
    return s;
}

std::string to_lower(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

std::string_view trimmed_view(std::string_view text)
{
    // Moves both ends inward without copying, so the view points into the caller's text and must
    // not outlive it. In a text of blanks alone b reaches e, and the e > b test then stops the
    // second loop at once.
    size_t b = 0, e = text.size();
    while (b < e && is_space_byte(text[b]))
        ++b;
    while (e > b && is_space_byte(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string trim(std::string_view text) { return std::string(trimmed_view(text)); }

std::string trim_quotes(std::string_view text)
{
    // Blanks and both kinds of quote go in any mix from either end, paired or not. strip_quotes,
    // by contrast, takes off matching pairs only.
    auto strip = [](char c) { return is_space_byte(c) || c == '"' || c == '\''; };
    size_t b = 0, e = text.size();
    while (b < e && strip(text[b]))
        ++b;
    while (e > b && strip(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

int compare_text(std::string_view a, std::string_view b) { return string_list_compare(a, false, b, false); }

int compare_text_nocase(std::string_view a, std::string_view b) { return compare_nocase_bytes(a, b); }

int compare_prefix_nocase(std::string_view a, std::string_view b, int n)
{
    // Both texts are cut to n bytes first, so "ABx" and "abY" are equal for n = 2. A negative n
    // counts as 0 and makes any two texts equal.
    const size_t len = n < 0 ? 0 : static_cast<size_t>(n);
    return compare_nocase_bytes(a.substr(0, std::min(len, a.size())), b.substr(0, std::min(len, b.size())));
}

int compare_at_nocase(std::string_view a, int position, std::string_view b, int n)
{
    // A position outside the text leaves an empty rest instead of an exception; against a
    // non-empty b and with n above 0 that gives -1.
    const std::string_view rest = (position >= 0 && static_cast<size_t>(position) < a.size())
        ? a.substr(static_cast<size_t>(position))
        : std::string_view();
    return compare_prefix_nocase(rest, b, n);
}

bool starts_with(std::string_view text, std::string_view other, bool ignoreCase)
{
    if (text.size() < other.size())
        return false;
    const std::string_view head = text.substr(0, other.size());
    return ignoreCase ? ascii_equal_nocase(head, other) : head == other;
}

bool ends_with(std::string_view text, std::string_view other, bool ignoreCase)
{
    // Without this check the subtraction below would wrap to a huge offset and substr would throw.
    if (text.size() < other.size())
        return false;
    const std::string_view tail = text.substr(text.size() - other.size());
    return ignoreCase ? ascii_equal_nocase(tail, other) : tail == other;
}

std::string safe_substr(std::string_view text, int position, int length)
{
    // substr throws for a position past the end, and a negative length would turn into a huge one,
    // so both are answered here with an empty string. A length beyond the end is cut: "abcd" from
    // 2 with length 10 gives "cd".
    if (position < 0 || static_cast<size_t>(position) >= text.size() || length <= 0)
        return std::string();
    return std::string(text.substr(static_cast<size_t>(position), static_cast<size_t>(length)));
}

// ---------------------------------------------------------------------------
// Escaping

void escape_xml_text(std::string& text, size_t start)
{
    if (start >= text.size())
        return;
    // Bytes before start go over unchanged, so a caller can append raw text to finished markup and
    // escape just the new part. Text that is already escaped must lie before start, since its
    // ampersands would be escaped a second time.
    std::string out(text, 0, start);
    for (size_t i = start; i < text.size(); ++i) {
        switch (const char c = text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A vertical tab breaks the line like a newline. Carriage returns are dropped, so CR LF
        // gives one break and not two; a CR on its own vanishes without a break.
        case '\n':
        case '\v': out += "<BR/>"; break;
        case '\r': break;
        default: out += c;
        }
    }
    text.swap(out);
}

void escape_xml_attribute(std::string& text, size_t start)
{
    if (start >= text.size())
        return;
    std::string out(text, 0, start);
    for (size_t i = start; i < text.size(); ++i) {
        switch (const char c = text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // An XML parser turns a raw newline inside an attribute value into a blank; the character
        // reference keeps it a newline.
        case '\n':
        case '\v': out += "&#10;"; break;
        case '\r': break;
        default: out += c;
        }
    }
    text.swap(out);
}

std::string escape_backslash(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case 0: out += "\\z"; break;
        // 6 and 15 share one escape and unescape_backslash gives back 6, so 15 does not survive
        // the round trip; the other bytes do.
        case 6:
        case 15: out += "\\i"; break;
        case 7: out += "\\a"; break;
        case 8: out += "\\b"; break;
        case 9: out += "\\t"; break;
        case 10: out += "\\n"; break;
        case 11: out += "\\v"; break;
        case 12: out += "\\f"; break;
        case 13: out += "\\r"; break;
        case '"': out += "\\s"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape_backslash(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last byte has nothing to escape and is dropped.
        if (++i >= text.size())
            break;
        switch (const char c = text[i]) {
        case 'z': out += '\0'; break;
        case 'i': out += '\x06'; break;
        case 'a': out += '\x07'; break;
        case 'b': out += '\x08'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'v': out += '\v'; break;
        case 'f': out += '\f'; break;
        case 'r': out += '\r'; break;
        case 's': out += '"'; break;
        // A letter without a meaning of its own stands for itself, which is also how a doubled
        // backslash becomes a single one.
        default: out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Binary readers

namespace {
void need_bytes(std::string_view data, size_t position, size_t count)
{
    // position + count could wrap round for huge values and pass, so the count is compared with
    // what is left, after position itself has been checked. The readers call this before moving
    // their position, so a failed read leaves it unchanged.
    if (position > data.size() || data.size() - position < count)
        throw format_error("unexpected end of data");
}
}  // namespace

uint8_t read_byte(std::string_view data, size_t& position)
{
    need_bytes(data, position, 1);
    return static_cast<uint8_t>(data[position++]);
}

uint16_t read_word_le(std::string_view data, size_t& position)
{
    need_bytes(data, position, 2);
    const auto lo = static_cast<uint8_t>(data[position]);
    const auto hi = static_cast<uint8_t>(data[position + 1]);
    position += 2;
    // The low byte comes first: the bytes 34 12 (hex) give 0x1234.
    return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t read_long_le(std::string_view data, size_t& position)
{
    need_bytes(data, position, 4);
    uint32_t v = 0;
    // Runs from the last byte to the first, each shift making room for the next lower one: 78 56
    // 34 12 gives 0x12345678. The cast keeps a negative char from filling the upper bits with
    // ones.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(data[position + static_cast<size_t>(i)]);
    position += 4;
    return v;
}

// ---------------------------------------------------------------------------
// Paths

void normalize_path(std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // Looks at the last byte written, so a run of any length shrinks to one slash: "/a///b"
        // gives "/a/b". Parts named "." or ".." stay as they are.
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    path = trim(out);
}

bool strip_quotes(std::string& path)
{
    path = trim(path);
    if (path.empty())
        return false;
    bool stripped = false;
    // Nested pairs come off one by one, with the blanks between them. The size test keeps a single
    // quote byte from matching itself as both ends.
    while (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') && path.back() == path.front()) {
        path = trim(std::string_view(path).substr(1, path.size() - 2));
        stripped = true;
    }
    // True asks is_absolute_path to put quotes back, and holds just when quotes were removed and a
    // blank remains; a quoted path without blanks stays bare.
    return stripped && path.find(' ') != std::string::npos;
}

bool is_absolute_path(std::string& path)
{
    // The answer has a side effect: path is left normalised, and freed of quotes it does not need,
    // whether it proves absolute or relative. The quotes must go before the test, or they would
    // hide the leading slash.
    normalize_path(path);
    const bool quoted = strip_quotes(path);
    const bool absolute = !path.empty() && path[0] == '/';
    if (quoted)
        path = "\"" + path + "\"";
    return absolute;
}

bool file_exists(const std::string& path)
{
    std::string p = path;
    normalize_path(p);
    struct stat st {};
    // stat follows links, so a link to a regular file counts, while a folder does not.
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string extract_file_dir(std::string_view path)
{
    std::string p = trim(path);
    normalize_path(p);
    const size_t slash = p.rfind('/');
    // The closing slash is kept: "/a/b.txt" gives "/a/". A path without a slash gives an empty
    // folder, which join_path leaves out again.
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string extract_file_name(std::string_view path)
{
    std::string p = trim(path);
    normalize_path(p);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string extract_file_base(std::string_view path)
{
    const std::string name = extract_file_name(path);
    const size_t dot = name.rfind('.');
    // The last dot decides: "a.tar.gz" gives "a.tar" here and ".gz" from extract_file_ext, so the
    // two together make up the name again. A leading dot counts as well, so ".rc" has an empty
    // base.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extract_file_ext(std::string_view path)
{
    const std::string name = extract_file_name(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string join_path(std::string_view folder, std::string_view name)
{
    // Without a folder the name comes back untouched, leading slash included. Behind a folder one
    // leading slash is removed, so "a/" and "/b" give "a/b" and not a doubled slash.
    if (folder.empty())
        return std::string(name);
    std::string out(folder);
    if (out.back() != '/')
        out += '/';
    if (!name.empty() && name[0] == '/')
        name.remove_prefix(1);
    out += name;
    return out;
}

std::string join_path_normalized(std::string_view folder, std::string_view name)
{
    std::string f(folder), n(name);
    normalize_path(f);
    normalize_path(n);
    return join_path(f, n);
}

std::string change_file_ext(std::string_view path, std::string_view extension)
{
    // Rebuilds the path without its old extension; an empty extension therefore just removes it.
    // "/a/b.txt" gives "/a/b.pdf" for "pdf" as well as for ".pdf".
    std::string out = join_path_normalized(extract_file_dir(path), extract_file_base(path));
    if (!extension.empty()) {
        if (extension[0] != '.')
            out += '.';
        out += extension;
    }
    return out;
}

std::string get_env(const std::string& name)
{
    const char* v = name.empty() ? nullptr : std::getenv(name.c_str());
    if (!v)
        return std::string();
    // Copied at once, because later changes to the environment may invalidate the pointer from
    // getenv. A value of 16384 bytes or more is treated like an unset variable.
    const std::string value(v);
    return value.size() < 16384 ? value : std::string();
}

std::string expand_env(std::string_view text)
{
    // Replaces %NAME% and $NAME in one pass. Inserted values are not scanned again, so a value
    // that itself contains such a reference cannot start a further expansion.
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '%') {
            const size_t close = text.find('%', i + 1);
            if (close == std::string_view::npos) {
                const std::string name(text.substr(i + 1));
                if (name.empty()) {
                    out += "%%";  // a lone "%" at the very end
                } else {
                    const std::string v = get_env(name);
                    out += v.empty() ? "%" + name + "%" : v;
                }
                break;
            }
            const std::string name(text.substr(i + 1, close - i - 1));
            if (!name.empty()) {
                // get_env answers an unset and an empty variable alike, so both leave the
                // reference standing in the text.
                const std::string v = get_env(name);
                out += v.empty() ? "%" + name + "%" : v;
            }
            i = close + 1;
        } else if (c == '$') {
            size_t j = i + 1;
            // isalnum depends on the locale and may accept bytes above 127; the extra test keeps
            // names to ASCII. The name ends at the first other byte, so "$HOME/x" asks for HOME.
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_') &&
                   static_cast<unsigned char>(text[j]) < 128)
                ++j;
            const std::string name(text.substr(i + 1, j - i - 1));
            if (name.empty()) {
                if (j >= text.size())
                    out += '$';  // a "$" as the very last byte stays
            } else {
                // Asks getenv directly to tell unset from empty: an unset name stays in the text
                // as written, an empty one disappears, unlike in the percent form.
                const char* v = std::getenv(name.c_str());
                out += v ? get_env(name) : "$" + name;
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool expand_env_absolute(std::string& path)
{
    // Expansion goes first because a variable may supply the leading slash. path is left expanded
    // and normalised even when the answer is false.
    path = expand_env(path);
    return is_absolute_path(path);
}

std::string resolve_path(std::string_view baseFolder, std::string_view path)
{
    return resolve_path3(baseFolder, path, std::string_view());
}

std::string resolve_path3(std::string_view baseFolder, std::string_view path, std::string_view third)
{
    // Names reaching here may come from documents: no environment expansion.
    std::string p(path);
    std::string result;
    // An absolute name stands by itself, and baseFolder and third are then ignored. The test also
    // normalises p, so both branches work on the tidied name.
    if (is_absolute_path(p)) {
        result = p;
    } else {
        result = std::string(baseFolder);
        // The first two bytes of third name a subfolder: base "/r", third "en_GB" and path "a.txt"
        // give "/r/en/a.txt".
        if (!third.empty())
            result = join_path_normalized(result, third.substr(0, 2));
        result = join_path_normalized(result, p);
    }
    normalize_path(result);
    return result;
}

std::string find_file_in_path(std::string_view searchPath, std::string_view fileName)
{
    TStringTokenizer tok{std::string(searchPath), ";", false};
    try {
        // The loop has no end test of its own: NextToken throws parse_error once the list is used
        // up, and the catch turns that into the empty "not found" answer. Folders are tried in
        // list order and the first hit wins.
        for (;;) {
            const std::string candidate = join_path_normalized(trim(tok.NextToken()), fileName);
            if (file_exists(candidate))
                return candidate;
        }
    } catch (const parse_error&) {
    }
    return std::string();
}

// ---------------------------------------------------------------------------

std::string format_args(std::string_view templ, const std::vector<std::string>& args)
{
    std::string out;
    for (size_t i = 0; i < templ.size(); ++i) {
        const char c = templ[i];
        if (c == '\\' && i + 1 < templ.size()) {
            const char n = templ[i + 1];
            // These four pairs are replaced, so an escaped dollar sign keeps "$1" literal. Any
            // other backslash stays, and the byte after it is then read in the normal way.
            if (n == '$' || n == 'i' || n == 'n' || n == 't') {
                out += n == '$' ? '$' : n == 'i' ? '\x06' : n == 'n' ? '\n' : '\t';
                ++i;
                continue;
            }
            out += c;
            continue;
        }
        if (c == '$' && i + 1 < templ.size() && is_digit(templ[i + 1])) {
            size_t j = i + 1;
            uint64_t n = 0;
            while (j < templ.size() && is_digit(templ[j])) {
                // Stops growing once ten digits are reached, so a long run of digits cannot wrap
                // round to a valid index; the digits beyond are still consumed.
                if (n < 1000000000)
                    n = n * 10 + static_cast<uint64_t>(templ[j] - '0');
                ++j;
            }
            // Arguments count from 1, and "$12" means the twelfth, not the first followed by a 2.
            // "$0" or a number past the list inserts nothing.
            if (n >= 1 && n <= args.size())
                out += args[n - 1];
            // The loop header adds 1, so reading goes on right after the last digit.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

const THashMap<std::string>& charset_alias_map()
{
    // Filled on the first call and shared afterwards; C++ guarantees that a local static is
    // initialised once even with several threads. "windows-1252", for example, maps to "CP1252".
    static const THashMap<std::string> map = [] {
        THashMap<std::string> m(50, 75);
        for (const char* cp : {"874", "1250", "1251", "1252", "1253", "1254", "1255", "1256", "1257", "1258"})
            m.Put(std::string("windows-") + cp, std::string("CP") + cp);
        return m;
    }();
    return map;
}

// ---------------------------------------------------------------------------
// Strings of PDF and PostScript output

void pdf_append_escaped(std::string& out, std::string_view bytes)
{
    // plain marks the start of the bytes not yet copied. In "a(b" the bracket at 1 sends "a" and
    // then the escaped pair, and plain becomes 2; the append after the loop adds "b".
    size_t plain = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char escape;
        switch (bytes[i]) {
        case '\r': escape = 'r'; break;
        case '\n': escape = 'n'; break;
        case '\t': escape = 't'; break;
        case '\b': escape = 'b'; break;
        case '\f': escape = 'f'; break;
        case '\\': escape = '\\'; break;
        case '(': escape = '('; break;
        case ')': escape = ')'; break;
        // This continue acts on the for loop, so escape has been set whenever the code below runs.
        default: continue;
        }
        // The bytes before it go over in one piece.
        out.append(bytes.data() + plain, i - plain);
        const char pair[2] = {'\\', escape};
        out.append(pair, 2);
        plain = i + 1;
    }
    out.append(bytes.data() + plain, bytes.size() - plain);
}

std::string pdf_escape_string(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    pdf_append_escaped(out, bytes);
    return out;
}

std::string ascii85_encode(std::string_view bytes)
{
    // The powers of 85 from the fourth down to the zeroth. Adding 33 moves the digits 0 to 84 into
    // printable characters; the largest 32-bit value has 82 as its first digit, so five digits
    // suffice.
    static const uint32_t kDivisors[5] = {52200625u, 614125u, 7225u, 85u, 1u};
    std::string out;
    out.reserve(bytes.size() / 4 * 5 + bytes.size() / 64 + 8);
    const size_t n = bytes.size();
    size_t i = 0;
    size_t groups = 0;
    auto digits = [&](uint32_t value, int count) {
        for (int d = 0; d < count; ++d) {
            out += static_cast<char>(value / kDivisors[d] + 33);
            value %= kDivisors[d];
        }
    };
    for (; i + 4 <= n; i += 4) {
        const uint32_t value = (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 24) |
            (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 16) |
            (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 8) |
            static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3]));
        // The short form stands for four zero bytes, so it is used for full groups only; a tail of
        // zeros is written as digits, whose number tells a decoder its length.
        if (value == 0)
            out += 'z';
        else
            digits(value, 5);
        if (++groups % 16 == 0)
            out += '\n';
    }
    const size_t rest = n - i;
    if (rest > 0) {
        // One to three left-over bytes are filled up with zeros, and one digit more than there are
        // bytes is written. A single "A" becomes 0x41000000, whose first two digits are 20 and 75,
        // written as "5l".
        uint32_t value = 0;
        for (size_t k = 0; k < 4; ++k) {
            value <<= 8;
            if (k < rest)
                value |= static_cast<unsigned char>(bytes[i + k]);
        }
        digits(value, static_cast<int>(rest) + 1);
    }
    out += "~>";
    return out;
}
