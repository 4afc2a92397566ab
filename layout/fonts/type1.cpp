/*
 * Turns an AFM metrics file into the widths, kerning and font-wide measures of a Type 1 font, and
 * loads the matching program for embedding. Construction runs ParseAfm and then Finish, which
 * derives flags and names from the parsed values; a missing or malformed file is recorded in
 * m_failed and m_loadError. GetCharMetrics and GetMetric then answer from what was parsed.
 * ReadProgram looks beside the AFM path, cuts the program into three segments with read_pfb or
 * split_type1_program, and passes them to check_type1_program.
 */
#include "fonts/type1.h"

#include <climits>

#include "core/exceptions.h"
#include "core/strutil.h"
#include "fonts/fontconfigxml.h"
#include "fonts/fontfile.h"

namespace {

// Finish compares the PostScript name with these, ignoring case; a match is never embedded,
// whatever the caller asked for.
const char* const kStandardNames[] = {"Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
                                      "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                      "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                                      "Symbol",      "ZapfDingbats"};

// The name with its extension (after the last dot of the last part)
// replaced.
std::string with_extension(const std::string& path, const char* extension)
{
    // A dot before the last slash belongs to a directory: "a.b/font" becomes "a.b/font.afm", not
    // "a.afm".
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.rfind('.');
    const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
        ? path
        : path.substr(0, dot);
    return stem + "." + extension;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The tokens are views into the line, so they live no longer than its text. A blank line gives an
// empty list, which callers test before they read token 0.
std::vector<std::string_view> tokens_of(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !is_blank(line[i]))
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// The integer part of a decimal number with an optional sign (-12.5 gives
// -12); false when the token starts with no digit. Values are capped so that
// they never overflow.
bool integer_part(std::string_view token, int& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+'))
        negative = token[i++] == '-';
    // Returns before value is written, so the caller's default survives a token that is no number.
    if (i >= token.size() || token[i] < '0' || token[i] > '9')
        return false;
    int64_t v = 0;
    // Capping after each digit keeps v at or below 1073741823, so the next v * 10 + 9 fits in 64
    // bits and the negated result in an int.
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (token[i] - '0'), INT_MAX / 2);
    value = static_cast<int>(negative ? -v : v);
    return true;
}

// The rest of the line after its key, trimmed.
std::string rest_after_key(std::string_view line, std::string_view key)
{
    // The key is a token of this same line, so the exact search finds it in whatever case the file
    // writes it.
    const size_t at = line.find(key);
    return at == std::string_view::npos ? std::string() : trim(line.substr(at + key.size()));
}

// The caller must make sure that four bytes are there. The casts keep a byte of 0x80 or more from
// being sign-extended. The bytes 10 02 00 00 give 0x210, or 528.
uint32_t le32(std::string_view bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
        (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8) |
        (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16) |
        (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
}

}  // namespace

// ---------------------------------------------------------------------------
// Programs

TType1Program read_pfb(std::string_view bytes)
{
    // Type 1 is clear text and type 2 binary data. Only the order text, binary, text is accepted,
    // so a file with two text segments before the binary one is refused.
    static const uint8_t kTypes[3] = {1, 2, 1};
    TType1Program program;
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (at + 6 > bytes.size() || static_cast<unsigned char>(bytes[at]) != 0x80)
            throw format_error("Start marker missing");
        if (static_cast<unsigned char>(bytes[at + 1]) != kTypes[i])
            throw format_error("Incorrect segment type");
        const uint32_t length = le32(bytes, at + 2);
        at += 6;
        // at is no larger than bytes.size() here, so this subtraction cannot wrap, while at +
        // length could where size_t has 32 bits.
        if (length > bytes.size() - at)
            throw format_error("segment longer than the file");
        program.segments[i] = std::string(bytes.substr(at, length));
        at += length;
    }
    return program;
}

void check_type1_program(const TType1Program& program)
{
    // eexec decryption (key 55665); the first four plain bytes are random.
    uint16_t r = 55665;
    std::string plain;
    plain.reserve(program.segments[1].size());
    // Each plain byte is the cipher byte xored with the high byte of r, and r moves on with the
    // cipher byte, not the plain one. 55665 is 0xD971, so the first byte is xored with 0xD9. The
    // cast keeps the low 16 bits of the product.
    for (char c : program.segments[1]) {
        const auto b = static_cast<unsigned char>(c);
        plain += static_cast<char>(b ^ (r >> 8));
        r = static_cast<uint16_t>((b + r) * 52845u + 22719u);
    }
    if (plain.size() <= 4 || plain.find("closefile", 4) == std::string::npos)
        throw format_error("the Type 1 program is cut short or damaged: its encrypted part does not end");
    if (program.segments[2].find("cleartomark") == std::string::npos)
        throw format_error("the Type 1 program is cut short: 'cleartomark' missing");
}

TType1Program split_type1_program(std::string_view bytes)
{
    TType1Program program;
    const size_t eexec = bytes.find("eexec");
    if (eexec == std::string_view::npos)
        throw format_error("no 'eexec' in the Type 1 program");
    // The white space after "eexec" stays in the first segment, so the encrypted part begins at
    // its first real byte.
    size_t start = eexec + 5;
    while (start < bytes.size() &&
           (bytes[start] == '\r' || bytes[start] == '\n' || bytes[start] == ' ' || bytes[start] == '\t'))
        ++start;
    program.segments[0] = std::string(bytes.substr(0, start));
    // The trailer: 512 zeros (with line ends) and "cleartomark"; found from
    // the end by walking back over zeros and white space.
    size_t end = bytes.rfind("cleartomark");
    // Without a "cleartomark" after the clear text the scan starts at the end of the data. The
    // split still succeeds; check_type1_program then refuses the result.
    if (end == std::string_view::npos || end < start)
        end = bytes.size();
    size_t zeros = end;
    while (zeros > start && (bytes[zeros - 1] == '0' || is_blank(bytes[zeros - 1])))
        --zeros;
    program.segments[2] = std::string(bytes.substr(zeros));
    std::string_view encrypted = bytes.substr(start, zeros - start);

    // A PFA holds the encrypted part in hexadecimal.
    bool hex = encrypted.size() >= 4;
    // The Type 1 format requires a non-hexadecimal character among the first four bytes of a
    // binary part, so four digits mean a PFA.
    for (size_t i = 0; i < 4 && i < encrypted.size(); ++i)
        hex = hex && hex_digit_value(encrypted[i]) >= 0;
    if (hex) {
        std::string binary;
        int high = -1;
        // Two digits make a byte, the high one first: "4" and "1" give 0x41. Line ends are
        // skipped, even inside a pair, and a single digit left at the end is dropped.
        for (char c : encrypted) {
            const int v = hex_digit_value(c);
            if (v < 0)
                continue;
            if (high < 0) {
                high = v;
            } else {
                binary += static_cast<char>(high * 16 + v);
                high = -1;
            }
        }
        program.segments[1] = std::move(binary);
    } else {
        program.segments[1] = std::string(encrypted);
    }
    return program;
}

// ---------------------------------------------------------------------------
// The font

TPRT_T1Font::TPRT_T1Font(const std::string& fileName, const std::string& encoding, bool embedded, bool subset)
    : m_byCode(500, 75), m_byName(500, 75), m_kerning(500, 75)
{
    (void)subset;  // Type 1 programs are embedded whole
    m_fontKind = kind8Bit;
    m_afmPath = with_extension(fileName, "afm");
    m_encoding = NormalizeEncodingName(encoding);
    m_embedded = embedded;
    TFontStream file;
    // Without the AFM file Finish does not run, so the names and flags it derives stay unset.
    if (!OpenFontFile(file, m_afmPath)) {
        m_failed = true;
        m_loadError = "AFM file not found";
        return;
    }
    try {
        ParseAfm(file.Data());
    } catch (const format_error& e) {
        m_failed = true;
        m_loadError = e.what();
        return;
    }
    Finish();
}

TPRT_T1Font::TPRT_T1Font(TAfmText afm, const std::string& fileName, const std::string& encoding, bool embedded)
    : m_byCode(500, 75), m_byName(500, 75), m_kerning(500, 75)
{
    m_fontKind = kind8Bit;
    // No file is opened here; the path only tells ReadProgram later where to look for the program.
    m_afmPath = with_extension(fileName, "afm");
    m_encoding = NormalizeEncodingName(encoding);
    m_embedded = embedded;
    try {
        ParseAfm(afm.text);
    } catch (const format_error& e) {
        m_failed = true;
        m_loadError = e.what();
        return;
    }
    Finish();
}

void TPRT_T1Font::Finish()
{
    // The scheme starts as "FontSpecific", so an AFM without an EncodingScheme line gives a symbol
    // font too.
    m_symbol = !ascii_equal_nocase(m_encodingScheme, "AdobeStandardEncoding") &&
        !ascii_equal_nocase(m_encodingScheme, "StandardEncoding");
    BuildWidthTable();
    m_winAnsi = ascii_equal_nocase(m_encoding, "Cp1252");
    for (const char* name : kStandardNames) {
        if (ascii_equal_nocase(m_postScriptName, name)) {
            m_standardFont = true;
            m_embedded = false;
        }
    }
    m_resourceName = m_postScriptName;
    m_baseFontName = m_postScriptName;
    SetUnderlineOffset(m_underlinePosition);
    SetUnderlineThickness(m_underlineThicknessAfm);
}

// Four loops share the line index i: header, character metrics, the lines up to the kerning pairs,
// and the pairs. Each goes on where the one before stopped, so the sections must come in this
// order. Unknown keys are skipped. Fields are filled along the way, so some may already be set
// when an error is raised.
void TPRT_T1Font::ParseAfm(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    size_t i = 0;
    // A missing or unreadable number leaves the field as it was, such as the ascender at 800.
    const auto number = [](const std::vector<std::string_view>& t, size_t k, int& field) {
        if (k < t.size())
            integer_part(t[k], field);
    };
    bool started = false;
    // After the key is found ++i still runs before started is tested, so the next loop begins on
    // the first character line.
    for (; i < lines.size() && !started; ++i) {
        const auto t = tokens_of(lines[i]);
        if (t.empty())
            continue;
        const std::string_view key = t[0];
        if (ascii_equal_nocase(key, "StartCharMetrics")) {
            started = true;
        } else if (ascii_equal_nocase(key, "FontName")) {
            m_postScriptName = CleanPostScriptName(rest_after_key(lines[i], key));
            m_familyName = m_postScriptName;
        } else if (ascii_equal_nocase(key, "FullName")) {
            m_fullName = rest_after_key(lines[i], key);
        } else if (ascii_equal_nocase(key, "Weight")) {
            if (t.size() > 1)
                m_weight = ParseFontWeight(t[1], false);
        } else if (ascii_equal_nocase(key, "ItalicAngle")) {
            number(t, 1, m_italicAngle);
        } else if (ascii_equal_nocase(key, "IsFixedPitch")) {
            m_fixedPitch = ascii_equal_nocase(rest_after_key(lines[i], key), "true");
        } else if (ascii_equal_nocase(key, "CharacterSet")) {
            m_characterSet = rest_after_key(lines[i], key);
        } else if (ascii_equal_nocase(key, "FontBBox")) {
            if (t.size() >= 5)
                for (int k = 0; k < 4; ++k)
                    number(t, static_cast<size_t>(k) + 1, m_fontBox[k]);
        } else if (ascii_equal_nocase(key, "UnderlinePosition")) {
            number(t, 1, m_underlinePosition);
        } else if (ascii_equal_nocase(key, "UnderlineThickness")) {
            number(t, 1, m_underlineThicknessAfm);
        } else if (ascii_equal_nocase(key, "CapHeight")) {
            number(t, 1, m_capHeight);
        } else if (ascii_equal_nocase(key, "XHeight")) {
            number(t, 1, m_xHeight);
        } else if (ascii_equal_nocase(key, "Ascender")) {
            number(t, 1, m_ascender);
        } else if (ascii_equal_nocase(key, "Descender")) {
            number(t, 1, m_descender);
        } else if (ascii_equal_nocase(key, "StdHW")) {
            number(t, 1, m_stdHW);
        } else if (ascii_equal_nocase(key, "StdVW")) {
            number(t, 1, m_stdVW);
        } else if (ascii_equal_nocase(key, "EncodingScheme")) {
            m_encodingScheme = rest_after_key(lines[i], key);
        }
    }
    if (!started)
        throw format_error("'StartCharMetrics' missing");

    bool ended = false;
    for (; i < lines.size() && !ended; ++i) {
        const auto t = tokens_of(lines[i]);
        if (t.empty())
            continue;
        if (ascii_equal_nocase(t[0], "EndCharMetrics")) {
            ended = true;
            continue;
        }
        TCharMetrics metrics;
        // "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;" gives code 65, width 722 and name A; the box is
        // ignored. Entries left out keep code -1, width 250 and no name.
        std::string_view rest = lines[i];
        while (!rest.empty()) {
            const size_t semicolon = rest.find(';');
            const auto entry = tokens_of(rest.substr(0, semicolon));
            rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
            if (entry.size() < 2)
                continue;
            if (ascii_equal_nocase(entry[0], "C"))
                integer_part(entry[1], metrics.code);
            else if (ascii_equal_nocase(entry[0], "WX"))
                integer_part(entry[1], metrics.width);
            else if (ascii_equal_nocase(entry[0], "N"))
                metrics.name = std::string(entry[1]);
        }
        // A glyph outside the font's encoding has code -1 and is found by name only.
        if (metrics.code >= 0)
            m_byCode.Put(metrics.code, metrics);
        if (!metrics.name.empty())
            m_byName.Put(metrics.name, metrics);
    }
    if (!ended)
        throw format_error("'EndCharMetrics' missing");

    for (; i < lines.size(); ++i) {
        const auto t = tokens_of(lines[i]);
        if (t.empty())
            continue;
        if (ascii_equal_nocase(t[0], "EndFontMetrics"))
            return;
        if (ascii_equal_nocase(t[0], "StartKernPairs"))
            break;
    }
    // The loop above also ends by break, with i on the StartKernPairs line; only running out of
    // lines is an error. That is why the next loop starts with ++i.
    if (i >= lines.size())
        throw format_error("'EndFontMetrics' missing");
    for (++i; i < lines.size(); ++i) {
        const auto t = tokens_of(lines[i]);
        if (t.empty())
            continue;
        if (ascii_equal_nocase(t[0], "EndKernPairs"))
            return;
        if (!ascii_equal_nocase(t[0], "KPX") || t.size() < 4)
            continue;
        // "KPX A V -80" adds V with -80 to the list of A. Pairs stay in file order, and a repeated
        // pair is stored twice.
        TKerningInfo info{std::string(t[2]), 0};
        integer_part(t[3], info.adjustment);
        const std::string first(t[1]);
        std::vector<TKerningInfo>* list = m_kerning.Get(first);
        if (!list) {
            m_kerning.Put(first, std::make_unique<std::vector<TKerningInfo>>());
            list = m_kerning.Get(first);
        }
        list->push_back(std::move(info));
    }
    throw format_error("'EndKernPairs' missing");
}

// A glyph name takes precedence; the code counts only when the name is empty. Unknown glyphs and
// ".notdef" have width 0.
int TPRT_T1Font::GetCharMetrics(int code, int character, const std::string& glyphName)
{
    (void)character;
    bool found = false;
    if (glyphName.empty()) {
        // The found flag is needed because the default TCharMetrics has width 250, which would
        // pass for a real glyph.
        const TCharMetrics m = m_byCode.Get(code, TCharMetrics(), &found);
        return found ? m.width : 0;
    }
    if (glyphName == ".notdef")
        return 0;
    const TCharMetrics m = m_byName.Get(glyphName, TCharMetrics(), &found);
    return found ? m.width : 0;
}

// AFM measures are thousandths of the font size and the result keeps that scale: an ascender of
// 800 at size 12 gives 9600. Unlisted kinds give 0.
int TPRT_T1Font::GetMetric(int kind, double size)
{
    double value;
    switch (kind) {
    // The descender counts by its size, whichever sign the file uses: 800 with -200 or with 200
    // gives 1000.
    case 0: value = m_ascender + (m_descender < 0 ? -static_cast<double>(m_descender) : m_descender); break;
    case 1:
    case 9: value = m_ascender; break;
    case 2: value = m_capHeight; break;
    case 3:
    case 10: value = m_descender; break;
    // An angle does not grow with the font size, so it skips the scaling below.
    case 4: return m_italicAngle;
    case 5: value = m_fontBox[0]; break;
    case 6: value = m_fontBox[1]; break;
    case 7: value = m_fontBox[2]; break;
    case 8: value = m_fontBox[3]; break;
    case 12: value = static_cast<double>(m_fontBox[2]) - m_fontBox[0]; break;
    case 13: value = m_underlinePosition; break;
    case 14: value = m_underlineThicknessAfm; break;
    default: return 0;
    }
    return round_half_away(value * size);
}

TType1Program TPRT_T1Font::ReadProgram() const
{
    TFontStream file;
    TType1Program program;
    if (OpenFontFile(file, with_extension(m_afmPath, "pfb"))) {
        program = read_pfb(file.Data());
    } else {
        for (const char* extension : {"t1", "pfa"}) {
            if (OpenFontFile(file, with_extension(m_afmPath, extension))) {
                program = split_type1_program(file.Data());
                break;
            }
        }
        // When no file opened, the empty program must return before the check, which would refuse
        // it as cut short.
        if (!file.IsOpen())
            return program;
    }
    check_type1_program(program);
    return program;
}
