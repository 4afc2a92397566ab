// PGX, the page metafile of the layout library: the one definition of the
// format, shared by the library's writer and reader and by the program's
// reader. Plain C++ (standard library only) so that the program can include
// it without the library.
//
// The text is UTF-8. Every line ends with one line feed. The first line is
// "V 1.0". A line is a mnemonic, then its arguments, each after one space.
// Readers match mnemonics without regard to case; a line whose mnemonic a
// reader does not take is skipped.
//
// Argument kinds (the letters of the signatures below):
//   i  integer, decimal, "-" when negative. Readers accept any run of "+"
//      and "-" signs and saturate at the 32-bit range; a malformed word is 0.
//   b  byte: an integer of which the low 8 bits count (colours, gray).
//   d  real, C "%lf" form (six decimals); "." or "," as the decimal point,
//      no exponent; malformed is 0.0.
//   o  boolean "0" or "1"; only "0" is false, a missing one reads true.
//   q  quoted string: between double quotes, content escaped (below).
//   w  word: escaped, and a blank inside is written "\_", so that a word
//      never splits.
//   e  word that may be empty: exactly one separating blank before it, so
//      that an empty word (two blanks in a row) is read as empty.
//   r  text to the end of the line, escaped; everything after the single
//      blank that ended the previous argument.
//   v  raw text to the end of the line (the version).
//   D  optional trailing real: present when anything but blanks remains.
//   N  a count n followed by n pairs of the two kinds after the N. Readers
//      cap n by the words left on the line (n <= words / 2); a count of 0 or
//      less reads no pairs. The capped count is what a record holds.
//
// Escapes (every q, w, r argument): byte 0 "\z", bytes 6 and 15 "\i", 7
// "\a", 8 "\b", 9 "\t", 10 "\n", 11 "\v", 12 "\f", 13 "\r", the double
// quote "\s", the backslash "\\"; in words also the blank "\_". Every other
// byte is written as it is. Readers undo these; a backslash before any other
// byte stands for that byte. So no text from a document (a guest's name, a
// font name, an image name) can end a line or a quoted string early.
//
// Units: coordinates, lengths and line widths are integers in thousandths
// of a point, y downwards from the top of the page. Path, clip-path and
// gradient coordinates are the driver's doubles in points times 1000, line
// widths of paths times 1000, miter limits times 100, stop offsets times
// 100, each rounded half away from zero. Colours of gradient stops are
// eight hexadecimal digits AARRGGBB.
//
// Who reads what (beyond the table's "both"):
//   V    the library reader skips it; the program keeps it as its version
//        record.
//   Fs   the library reads it and its replay does nothing with it (Fx has
//        selected the font); the program skips it.
//   TG, RTG  written for glyph text (never in practice: the PGX driver does
//        not take engine-shaped glyphs). Both readers skip them: glyph ids
//        mean nothing without the font program. Lost in a round trip.
//   CH   the library replays it as setcropheight, so a PDF made from PGX
//        keeps its crop box; the program takes it as the page's height.
//   PI   the library replays it as setprintignore; the program leaves the
//        following images out while printing.
//   PB   never written; both readers accept it and it draws nothing.
//
// What a PGX round trip (write, read, replay) does not carry: calls that
// write nothing (savestate outside clip paths, finish, getimagesize,
// the queries); colour, variable-text and print-ignore calls that repeat
// the current value; the draw state's paints, opacities and matrix (the
// colours travel as colour lines, coordinates are written in page units);
// the opacity of gradient stops (read back as 1.0); the source text,
// indices and positions of glyph text; font objects (Fx carries the font's
// name, replayed as setcurrentfont). The replay adds one enddocument at
// its end, brackets every applied clip path with savestate, does not
// restart a started document on DS, passes P records only for an allowed
// set of keys, and reduces image names of DB records to their file name.
#ifndef OVL_DRIVERS_PGX_PGXFORMAT_H
#define OVL_DRIVERS_PGX_PGXFORMAT_H

#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kPgxVersionLine = "V 1.0";

// Which reader takes a mnemonic.
enum TPgxReaders : int {
    pgxReadBoth = 0,
    pgxReadLibraryOnly = 1,
    pgxReadProgramOnly = 2,
    pgxReadNone = 3,
};

struct TPgxMnemonic {
    const char* name;
    int type;               // the library's record type; 0 when the library skips the line
    const char* signature;  // argument kinds, see above
    int readers;            // TPgxReaders
};

// Every mnemonic of the format with the library's record type and its
// arguments, in the order the library registers them.
inline constexpr TPgxMnemonic kPgxMnemonics[] = {
    {"DS", 1, "", pgxReadBoth},
    {"DF", 2, "", pgxReadBoth},
    {"PF", 3, "ii", pgxReadBoth},
    {"NP", 4, "", pgxReadBoth},
    {"EP", 5, "", pgxReadBoth},
    {"SP", 6, "i", pgxReadBoth},
    {"F", 7, "qoiieD", pgxReadBoth},
    {"Fx", 8, "qoiieD", pgxReadBoth},
    {"Fs", 9, "qoiieD", pgxReadLibraryOnly},
    {"T", 10, "iir", pgxReadBoth},
    {"RT", 11, "iiir", pgxReadBoth},
    {"DL", 12, "iiiii", pgxReadBoth},
    {"DR", 13, "iiiii", pgxReadBoth},
    {"FR", 14, "iiii", pgxReadBoth},
    {"CR", 15, "iiii", pgxReadBoth},
    {"FCr", 16, "bbb", pgxReadBoth},
    {"FCg", 17, "b", pgxReadBoth},
    {"TCr", 18, "bbb", pgxReadBoth},
    {"TCg", 19, "b", pgxReadBoth},
    {"LCr", 20, "bbb", pgxReadBoth},
    {"LCg", 21, "b", pgxReadBoth},
    {"PB", 22, "", pgxReadBoth},
    {"DB", 23, "iiiiiiqqq", pgxReadBoth},
    {"DM", 24, "o", pgxReadBoth},
    {"DP", 25, "Niii", pgxReadBoth},
    {"FP", 26, "Nii", pgxReadBoth},
    {"CP", 27, "Nii", pgxReadBoth},
    {"PI", 28, "o", pgxReadBoth},
    {"VC", 29, "o", pgxReadBoth},
    {"P", 30, "qq", pgxReadBoth},
    {"EO", 31, "iiiir", pgxReadBoth},
    {"CH", 32, "i", pgxReadBoth},
    {"DPb", 33, "", pgxReadBoth},
    {"DPm", 34, "ii", pgxReadBoth},
    {"DPl", 35, "ii", pgxReadBoth},
    {"DPz", 36, "", pgxReadBoth},
    {"DPc", 37, "iiiiii", pgxReadBoth},
    {"DPf", 38, "oooiiii", pgxReadBoth},
    {"CPb", 39, "", pgxReadBoth},
    {"CPm", 40, "ii", pgxReadBoth},
    {"CPl", 41, "ii", pgxReadBoth},
    {"CPz", 42, "", pgxReadBoth},
    {"CPc", 43, "iiiiii", pgxReadBoth},
    {"CPf", 44, "o", pgxReadBoth},
    {"CPr", 45, "", pgxReadBoth},
    {"FGl", 46, "iiiiiiNiw", pgxReadBoth},
    {"FGr", 47, "iiiiiiiNiw", pgxReadBoth},
    {"MI", 48, "qqq", pgxReadBoth},
    {"SVGbp", 49, "iiq", pgxReadBoth},
    {"SVGep", 50, "", pgxReadBoth},
    {"SVGbg", 51, "iq", pgxReadBoth},
    {"SVGeg", 52, "", pgxReadBoth},
    {"CT", 53, "iiir", pgxReadBoth},
    {"RCT", 54, "iiiir", pgxReadBoth},
    {"CTC", 55, "or", pgxReadBoth},
    {"TM", 56, "dddddd", pgxReadBoth},
    {"V", 0, "v", pgxReadProgramOnly},
    {"TG", 0, "iir", pgxReadNone},
    {"RTG", 0, "iiir", pgxReadNone},
};

inline constexpr int kPgxMnemonicCount = static_cast<int>(sizeof kPgxMnemonics / sizeof kPgxMnemonics[0]);

inline bool pgx_equal_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// The table entry of a mnemonic (case ignored); null when unknown.
inline const TPgxMnemonic* pgx_find_mnemonic(std::string_view name)
{
    for (const TPgxMnemonic& m : kPgxMnemonics)
        if (pgx_equal_nocase(name, m.name))
            return &m;
    return nullptr;
}

// --- Escapes ---

// Appends the escaped text.
inline void pgx_append_escaped(std::string& out, std::string_view text)
{
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char escape;
        switch (text[i]) {
        case 0: escape = 'z'; break;
        case 6:
        case 15: escape = 'i'; break;
        case 7: escape = 'a'; break;
        case 8: escape = 'b'; break;
        case 9: escape = 't'; break;
        case 10: escape = 'n'; break;
        case 11: escape = 'v'; break;
        case 12: escape = 'f'; break;
        case 13: escape = 'r'; break;
        case '"': escape = 's'; break;
        case '\\': escape = '\\'; break;
        default: continue;
        }
        // The bytes before it go over in one piece.
        out.append(text.data() + plain, i - plain);
        const char pair[2] = {'\\', escape};
        out.append(pair, 2);
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

inline std::string pgx_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    pgx_append_escaped(out, text);
    return out;
}

// A word argument: escaped, blanks written as "\_".
inline std::string pgx_escape_word(std::string_view text)
{
    std::string out;
    for (char c : pgx_escape(text)) {
        if (c == ' ')
            out += "\\_";
        else
            out += c;
    }
    return out;
}

// Appends the text with its escapes undone.
inline void pgx_append_unescaped(std::string& out, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // Runs without a backslash go over whole.
        const size_t escape = text.find('\\', i);
        if (escape == std::string_view::npos) {
            out.append(text.substr(i));
            return;
        }
        out.append(text.substr(i, escape - i));
        i = escape + 1;
        if (i >= text.size())
            return;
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
        case '_': out += ' '; break;
        default: out += c;
        }
    }
}

inline std::string pgx_unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    pgx_append_unescaped(out, text);
    return out;
}

// --- Numbers ---

// Blanks, any run of "+" and "-" (each "-" flips the sign), digits, blanks;
// anything else gives 0. Saturates at the 32-bit range.
inline int32_t pgx_parse_int(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    while (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            negative = !negative;
        ++i;
    }
    int64_t value = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        if (value <= INT64_C(0x80000000))
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return 0;
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// As pgx_parse_int with at most one "." or "," and digits on either side
// (either may be missing); no exponent. Anything else gives 0.0.
inline double pgx_parse_double(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    while (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            negative = !negative;
        ++i;
    }
    std::string number;
    bool separator = false;
    bool digits = false;
    for (; i < n && text[i] != ' '; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if ((c == '.' || c == ',') && !separator) {
            number += '.';
            separator = true;
        } else {
            return 0.0;
        }
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n || !digits)
        return 0.0;
    if (number.front() == '.')
        number.insert(number.begin(), '0');
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// --- Lines ---

// Calls fn with each line of the text: cut at line feeds, one carriage
// return before each dropped; a final line without a line feed is kept, no
// empty line is added after a final line feed.
template <class F>
void pgx_for_each_line(std::string_view text, F&& fn)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!(last && line.empty()))
            fn(line);
        start = end + 1;
    }
}

// The lines of pgx_for_each_line as a list.
inline std::vector<std::string> pgx_split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    pgx_for_each_line(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// Reads the arguments of one line from left to right.
class TPgxLineReader {
public:
    explicit TPgxLineReader(std::string_view line) : m_line(line) {}

    // Skips blanks, takes bytes up to the next blank and steps over it.
    std::string_view Word()
    {
        while (m_pos < m_line.size() && m_line[m_pos] == ' ')
            ++m_pos;
        const size_t start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos] != ' ')
            ++m_pos;
        std::string_view word = m_line.substr(start, m_pos - start);
        if (m_pos < m_line.size())
            ++m_pos;
        return word;
    }
    // A word that is empty when a blank stands where it begins.
    std::string_view MaybeEmptyWord()
    {
        if (m_pos < m_line.size() && m_line[m_pos] == ' ') {
            ++m_pos;
            return std::string_view();
        }
        return Word();
    }
    int32_t Int() { return pgx_parse_int(Word()); }
    double Double() { return pgx_parse_double(Word()); }
    bool Bool() { return Word() != "0"; }
    // Skips blanks and an opening quote; up to the closing quote (consumed)
    // or the end of the line; unescaped.
    std::string Quoted() { return pgx_unescape(QuotedRaw()); }
    // The same, still escaped.
    std::string_view QuotedRaw()
    {
        while (m_pos < m_line.size() && m_line[m_pos] == ' ')
            ++m_pos;
        if (m_pos < m_line.size() && m_line[m_pos] == '"')
            ++m_pos;
        const size_t start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos] != '"')
            ++m_pos;
        std::string_view content = m_line.substr(start, m_pos - start);
        if (m_pos < m_line.size())
            ++m_pos;
        return content;
    }
    std::string_view RawRest()
    {
        std::string_view rest = m_line.substr(m_pos < m_line.size() ? m_pos : m_line.size());
        m_pos = m_line.size();
        return rest;
    }
    std::string Rest() { return pgx_unescape(RawRest()); }
    // Whether anything but blanks remains; the position stays.
    bool MoreToCome() const
    {
        for (size_t i = m_pos; i < m_line.size(); ++i)
            if (m_line[i] != ' ')
                return true;
        return false;
    }
    // The number of words left on the line.
    int WordsLeft() const
    {
        int count = 0;
        bool inWord = false;
        for (size_t i = m_pos; i < m_line.size(); ++i) {
            const bool blank = m_line[i] == ' ';
            if (!blank && !inWord)
                ++count;
            inWord = !blank;
        }
        return count;
    }

private:
    std::string_view m_line;
    size_t m_pos = 0;
};

#endif
