// Byte-string helpers of the layout library: tokenizer, lenient number
// parsing, number formatting, case and trimming, comparison, escaping, binary
// readers, POSIX path handling and the argument formatter of error texts.
// Everything works on bytes; case changes touch only ASCII letters.
#ifndef OVL_CORE_STRUTIL_H
#define OVL_CORE_STRUTIL_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"

// Splits a text at delimiter bytes, optionally honouring quotes.
class TStringTokenizer {
public:
    TStringTokenizer(std::string text, std::string delimiters, bool returnDelimiters);

    void SetQuotes(std::string quotes);
    int SkipDelimiters(int position) const;
    bool HasMoreTokens();
    // End of the token that starts at start; quoted tells whether it was quoted.
    int ScanToken(int start, bool* quoted = nullptr) const;
    // Throws parse_error "no more elements" past the last token.
    std::string NextToken();

private:
    bool IsDelimiter(unsigned char c) const;

    std::string m_text;
    std::string m_delimiters;
    std::string m_quotes;
    bool m_returnDelimiters;
    int m_position = 0;
    int m_nextStart = -1;
    int m_length;
    unsigned char m_maxDelimiter = 0;
    bool m_quoting = false;
};

// Numbers from text. errorPos receives -1 when the text is valid, else the
// index of the first offending byte.
int str_to_int(std::string_view text, int* errorPos = nullptr);
int str_to_int_zero(std::string_view text);
int str_to_int_def(std::string_view text, int def);
double str_to_double(std::string_view text, int* errorPos = nullptr);
double str_to_double_sep(std::string_view text, std::string_view separators, int* errorPos = nullptr);
bool is_number_char(char c);

// The value of a hexadecimal digit (either letter case), -1 for any other byte.
int hex_digit_value(char c);

// Numbers to text.
std::string int_to_text(int value);
std::string fixed_to_text(int value, int decimals);
std::string double_to_text(double value);
std::string hex_byte(int value);
std::string hex_word(int value);
void nibble_to_hex(unsigned char& value);
std::string hex_dump(std::string_view bytes, int lineLength);

// Case, trimming, comparison (results -1, 0, 1).
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
std::string trim(std::string_view text);
// The same in place.
std::string_view trimmed_view(std::string_view text);
std::string trim_quotes(std::string_view text);
int compare_text(std::string_view a, std::string_view b);
int compare_text_nocase(std::string_view a, std::string_view b);
int compare_prefix_nocase(std::string_view a, std::string_view b, int n);
int compare_at_nocase(std::string_view a, int position, std::string_view b, int n);
bool starts_with(std::string_view text, std::string_view other, bool ignoreCase);
bool ends_with(std::string_view text, std::string_view other, bool ignoreCase);
std::string safe_substr(std::string_view text, int position, int length);

// Escaping for XML and for the string form of the PGX metafile.
void escape_xml_text(std::string& text, size_t start = 0);
void escape_xml_attribute(std::string& text, size_t start = 0);
std::string escape_backslash(std::string_view text);
std::string unescape_backslash(std::string_view text);

// The strings of PDF and PostScript output (the fonts' encoded texts, the
// object models' string objects): backslash escapes of CR, LF, TAB, BS, FF,
// "\", "(" and ")" and nothing else; ASCII85 of the bytes with a line feed
// after every 16 groups and the end mark "~>", no "<~" in front.
std::string pdf_escape_string(std::string_view bytes);
// The same appended to out.
void pdf_append_escaped(std::string& out, std::string_view bytes);
std::string ascii85_encode(std::string_view bytes);

// Little-endian readers over untrusted bytes: reading past the end throws
// format_error, so a truncated header never reads outside its buffer.
uint8_t read_byte(std::string_view data, size_t& position);
uint16_t read_word_le(std::string_view data, size_t& position);
uint32_t read_long_le(std::string_view data, size_t& position);

// POSIX paths: "/" separates, a leading "/" makes a path absolute; backslashes
// are ordinary bytes; names from documents never see environment expansion.
void normalize_path(std::string& path);
bool strip_quotes(std::string& path);
bool is_absolute_path(std::string& path);
bool file_exists(const std::string& path);
std::string extract_file_dir(std::string_view path);
std::string extract_file_name(std::string_view path);
std::string extract_file_base(std::string_view path);
std::string extract_file_ext(std::string_view path);
std::string join_path(std::string_view folder, std::string_view name);
std::string join_path_normalized(std::string_view folder, std::string_view name);
std::string change_file_ext(std::string_view path, std::string_view extension);
std::string get_env(const std::string& name);
// Expands %NAME% and $NAME; only for texts the program itself supplies.
std::string expand_env(std::string_view text);
bool expand_env_absolute(std::string& path);
std::string resolve_path(std::string_view baseFolder, std::string_view path);
std::string resolve_path3(std::string_view baseFolder, std::string_view path, std::string_view third);
std::string find_file_in_path(std::string_view searchPath, std::string_view fileName);

// "$1", "$2", ... replaced by the arguments; see the implementation for escapes.
std::string format_args(std::string_view templ, const std::vector<std::string>& args);

// The library-wide map of Windows code page names to their "CP" forms.
const THashMap<std::string>& charset_alias_map();

#endif
