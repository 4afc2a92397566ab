/*
 * Turns properties files and code maps into the metrics, text widths and PDF width arrays of a CJK
 * font. The constructor locates the per-font file and hands it to LoadFontData, which resolves the
 * font's name, picks its code map and then reads its numbers; a format_error on the way marks the
 * font as failed. Measuring takes each UTF-16 unit through the code map to a CID and from there to
 * a width. The tables, code maps and per-font data live in one process-wide store that owns them,
 * while fonts keep plain pointers into it. Entries are added there only when their key is absent,
 * so those pointers stay good.
 */
#include "fonts/cjkfont.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "core/exceptions.h"
#include "core/strutil.h"
#include "fonts/fontfile.h"
#include "fonts/rounding.h"

// ---------------------------------------------------------------------------
// Properties files

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool is_key_end(char c) { return c == '=' || c == ':' || is_white(c); }

// An unknown escape yields the character after the backslash, so "\=" gives "=", and a lone
// backslash at the very end is dropped.
std::string unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            break;
        switch (text[i]) {
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': out += "\\u"; break;
        default: out += text[i];
        }
    }
    return out;
}

// Splits at the first "=", ":" or blank that no backslash precedes. At most one "=" or ":" is
// consumed, with the blanks around it: "a\=b = c" stores "c" under "a=b", "key value" needs no
// sign at all, and "a==b" stores "=b" under "a".
void store_pair(TProperties& table, std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && !is_key_end(text[i]))
        i += text[i] == '\\' ? 2 : 1;
    const size_t keyEnd = std::min(i, text.size());
    while (i < text.size() && is_white(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '=' || text[i] == ':'))
        ++i;
    while (i < text.size() && is_white(text[i]))
        ++i;
    const std::string key = unescape(text.substr(0, keyEnd));
    // Stepping two characters over an escape can leave i one past the end, and substr throws for a
    // start beyond the size, hence the clamp.
    const std::string value = unescape(text.substr(std::min(i, text.size())));
    // A key present in another letter case keeps its first spelling.
    if (std::string* slot = table.Slot(key))
        *slot = value;
    else
        table.Put(key, value);
}

}  // namespace

// Physical lines are gathered in pending until one ends without a continuation, and only then does
// store_pair see the whole logical line. A NUL ends a line just as a newline does.
void load_properties_text(TProperties& table, std::string_view text)
{
    std::string pending;
    size_t start = 0;
    // The bound is inclusive so that text ending in a newline gets one more pass over an empty
    // line, which sets last and leaves the loop.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\0')
            ++end;
        std::string_view line = text.substr(start, end - start);
        const bool last = end >= text.size();
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t first = 0;
        while (first < line.size() && is_white(line[first]))
            ++first;
        // Leading blanks go from continuation lines too, so "a = b\" followed by "   c" stores
        // "bc".
        line.remove_prefix(first);
        if (line.empty() || line[0] == '#' || line[0] == '!') {
            if (last)
                break;
            continue;
        }
        // Only an odd number of trailing backslashes continues the line: in "x\\" the pair is an
        // escaped backslash and the line ends there, while in "x\\\" the third one is the
        // continuation mark and is cut off.
        size_t backslashes = 0;
        while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 1) {
            pending.append(line.substr(0, line.size() - 1));
            if (last)
                break;
            continue;
        }
        pending.append(line);
        store_pair(table, pending);
        pending.clear();
        if (last)
            break;
    }
}

void load_properties_file(TProperties& table, const std::string& fileName)
{
    TFontStream file;
    if (fileName.empty() || !file.Open(fileName) || file.Size() == 0)
        return;
    load_properties_text(table, file.Data());
}

// ---------------------------------------------------------------------------
// Shared data

struct TPRT_CJKFont::TProps {
    TProps() : texts(400, 75), horizontal(500, 75), vertical(500, 75) {}
    TProperties texts;
    TCJKWidths horizontal;
    TCJKWidths vertical;
};

namespace {

// Data shared by all fonts of the process. Code maps and font properties are held through
// unique_ptr, so the objects keep their addresses when the tables grow and the fonts' plain
// pointers to them hold.
struct TCJKCommonData {
    TCJKCommonData() : fonts(400, 75), encodings(400, 75), codeMaps(500, 75), fontProps(500, 75) {}
    TProperties fonts;
    TProperties encodings;
    TCJKCodeMaps codeMaps;
    THashMap<std::unique_ptr<TPRT_CJKFont::TProps>> fontProps;
    bool loaded = false;

    void Load(const std::string& folder)
    {
        // The two tables are read once, by the first call; later calls return here whatever folder
        // they pass.
        if (loaded)
            return;
        load_properties_file(fonts, folder + "cjkfonts.properties");
        load_properties_file(encodings, folder + "cjkencodings.properties");
        loaded = true;
    }

    // The key of the fonts table for the file's base name, in the table's
    // letter case; empty when unknown.
    std::string FindFontName(const std::string& fileName) const
    {
        // "fonts/Abc.properties" becomes "Abc": the folder goes first, so that a dot in a folder
        // name is not taken for the extension.
        std::string base = fileName.substr(fileName.rfind('/') == std::string::npos ? 0 : fileName.rfind('/') + 1);
        if (const size_t dot = base.rfind('.'); dot != std::string::npos)
            base.resize(dot);
        return fonts.Contains(base) ? fonts.FindKey(base, std::string()) : std::string();
    }
};

TCJKCommonData& common_data()
{
    static TCJKCommonData data;
    return data;
}

// A whole decimal integer with optional blanks and sign; anything else
// refuses the file it came from.
int parse_number(std::string_view text, const char* what)
{
    while (!text.empty() && is_white(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_white(text.back()))
        text.remove_suffix(1);
    // from_chars accepts a minus sign but neither blanks nor a plus sign, so those are removed
    // beforehand.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to reach the end refuses "12.5" and "12x", which from_chars would
    // otherwise accept as 12. A value too large for int comes back as an error and is refused as
    // well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw format_error(std::string("bad number in font properties: ") + what);
    return value;
}

// Runs of delimiters count as one, so no token is empty. The tokens are views into text, and the
// caller must keep that string alive and unchanged while it uses them.
std::vector<std::string_view> split(std::string_view text, std::string_view delimiters)
{
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && delimiters.find(text[i]) != std::string_view::npos)
            ++i;
        size_t end = i;
        while (end < text.size() && delimiters.find(text[end]) == std::string_view::npos)
            ++end;
        if (end > i)
            tokens.push_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

constexpr std::string_view kWhite = " \t\r\n\f";

// "width CID" pairs; a later pair for a CID replaces an earlier one.
void parse_widths(std::string_view text, TCJKWidths& table, const char* key)
{
    const std::vector<std::string_view> tokens = split(text, kWhite);
    // With "500 34 600 35", CID 34 gets 500 and CID 35 gets 600. A last token without a partner is
    // ignored.
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        const int width = parse_number(tokens[i], key);
        const int cid = parse_number(tokens[i + 1], key);
        // CIDs are 16-bit values, as in the code maps, so anything outside 0 to 65535 refuses the
        // file.
        if (cid < 0 || cid > 0xFFFF)
            throw format_error(std::string("bad number in font properties: ") + key);
        table.Put(cid, width);
    }
}

// A code map named by a properties file: a plain file name (no folder, no
// "..") with ".cmap" for its extension, read from the font's folder only.
std::unique_ptr<TCJKCodeMap> read_code_map(const std::string& folder, const std::string& name)
{
    // A refused name gives the same null as a file that cannot be opened, so callers handle both
    // in one way.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos || name[0] == '.')
        return nullptr;
    // Whatever follows the last dot is replaced: "X.txt" and "X" both read "X.cmap".
    std::string file = name;
    if (const size_t dot = file.rfind('.'); dot != std::string::npos)
        file.resize(dot);
    TFontStream stream;
    if (!stream.Open(folder + file + ".cmap"))
        return nullptr;
    // The map has all 65,536 entries whatever the file's length, which lets callers index it with
    // any 16-bit unit. Codes past the end of a short file stay 0, meaning no CID, and surplus
    // bytes are ignored.
    auto map = std::make_unique<TCJKCodeMap>(65536, 0);
    const std::string_view data = stream.Data();
    // The high byte comes first: 0x03 0xE8 gives CID 1000. Without the casts to unsigned char, a
    // byte of 0x80 or more could be sign-extended and spoil the value.
    for (size_t code = 0; code < 65536 && code * 2 + 1 < data.size(); ++code)
        (*map)[code] = static_cast<uint16_t>((static_cast<unsigned char>(data[code * 2]) << 8) |
                                             static_cast<unsigned char>(data[code * 2 + 1]));
    return map;
}

}  // namespace

// ---------------------------------------------------------------------------
// The font

TPRT_CJKFont::TPRT_CJKFont(const std::string& fileName, const std::string& cmapName, bool, bool) : m_cmapName(cmapName)
{
    m_fontKind = kindCJK;
    m_embedded = false;
    m_subset = false;
    m_symbol = false;
    // Relative names are found in the font folders (and may not climb out of
    // them); the shared files and code maps are those of the found folder.
    const std::string path = FindFontFile(fileName);
    try {
        if (path.empty())
            throw format_error("unknown font");
        LoadFontData(path);
    } catch (const format_error& e) {
        // The exception stops here, so the object is still constructed; callers have to look at
        // the failed state, and m_baseFontName is not set on this path.
        m_failed = true;
        m_loadError = e.what();
        return;
    }
    m_baseFontName = m_cmapName.empty() ? m_postScriptName : m_postScriptName + "-" + m_cmapName;
}

// The steps depend on each other: the shared tables must be loaded before the name is looked up,
// the name must be set before ChooseCodeMap uses it, and m_props must be set before any property
// is read. Each failure leaves by format_error to the constructor.
void TPRT_CJKFont::LoadFontData(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    TCJKCommonData& data = common_data();
    data.Load(folder);
    const std::string name = data.FindFontName(path);
    if (name.empty())
        throw format_error("unknown font");
    m_postScriptName = m_familyName = m_fullName = name;
    // A CMap name ending in "-V", in either letter case, selects vertical writing, and with it the
    // W2 widths for measuring.
    m_vertical = m_cmapName.size() >= 2 && ascii_equal_nocase(m_cmapName.substr(m_cmapName.size() - 2), "-V");
    ChooseCodeMap(folder);

    m_props = data.fontProps.Get(name);
    if (!m_props) {
        auto props = std::make_unique<TProps>();
        TProperties file(400, 75);
        load_properties_file(file, path);
        // W and W2 are taken out before the rest is copied, so the raw width lists are not kept a
        // second time among the texts.
        const std::string horizontal = file.Remove("W"), vertical = file.Remove("W2");
        parse_widths(horizontal, props->horizontal, "W");
        parse_widths(vertical, props->vertical, "W2");
        file.ForEach([&](const std::string& key, const std::string& value) { props->texts.Put(key, value); });
        // The pointer is taken before the move, which empties props but leaves the object where it
        // is. Storing comes last, so a file whose widths raise format_error leaves nothing
        // half-read in the shared table.
        m_props = props.get();
        data.fontProps.Put(name, std::move(props));
    }
    // An absent or empty property counts as 0, while one that is present but malformed refuses the
    // font.
    const auto number = [this](const char* key) {
        const std::string text = GetFontProperty(key);
        return text.empty() ? 0 : parse_number(text, key);
    };
    m_ascent = number("Ascent");
    m_descent = number("Descent");
    m_capHeight = number("CapHeight");
    m_italicAngle = number("ItalicAngle");
    const std::string boxText = GetFontProperty("FontBBox");
    // Brackets are delimiters like blanks, so "[-10 -120 1000 880]" gives four numbers. With fewer
    // than four the remaining sides stay 0, and extra ones are ignored. boxText must outlive box,
    // which only holds views into it.
    const std::vector<std::string_view> box = split(boxText, " []\r\n\t\f");
    for (size_t i = 0; i < 4 && i < box.size(); ++i)
        m_bbox[i] = parse_number(box[i], "FontBBox");
    m_stemV = number("StemV");
    m_flags = number("Flags");
    m_supplement = number("Supplement");
}

const TCJKCodeMap* choose_cjk_code_map(const std::string& cmapName, const std::string& fontName,
                                       const TProperties& fonts, const TProperties& encodings, TCJKCodeMaps& maps,
                                       const TCJKCodeMapReader& read, bool& identity)
{
    identity = false;
    // Looks a map up by its own name and reads it on a miss. A failed read is not remembered, so
    // the next request tries again.
    const auto cached = [&](const std::string& mapName) -> const TCJKCodeMap* {
        if (const TCJKCodeMap* map = maps.Get(mapName))
            return map;
        std::unique_ptr<TCJKCodeMap> map = read(mapName);
        const TCJKCodeMap* result = map.get();
        if (map)
            maps.Put(mapName, std::move(map));
        return result;
    };
    if (cmapName.size() >= 9 && ascii_equal_nocase(cmapName.substr(0, 9), "Identity-")) {
        identity = true;
        // Only the first word of the font's entry counts. A font without an entry gives an empty
        // name, for which the reader finds no map, and that ends in the exception below.
        std::string mapName = fonts.Get(fontName, std::string());
        if (const size_t space = mapName.find_first_of(kWhite); space != std::string::npos)
            mapName.resize(space);
        if (!maps.Contains(mapName)) {
            std::unique_ptr<TCJKCodeMap> map = read(mapName);
            if (!map)
                throw format_error("cmap does not exist");
            (*map)[0x7FFF] = 10;
            maps.Put(mapName, std::move(map));
        }
        return maps.Get(mapName);
    }
    // One table holds maps under their own names and merged maps under the CMap's name; this
    // lookup finds a merge made by an earlier call.
    if (const TCJKCodeMap* known = maps.Get(cmapName))
        return known;
    const std::string value = encodings.Get(cmapName, std::string());
    const std::vector<std::string_view> names = split(value, kWhite);
    // A value of blanks names no map at all.
    if (names.empty())
        throw format_error(value.empty() ? "unknown encoding" : "the encoding " + cmapName + " names no code map");
    const TCJKCodeMap* first = cached(std::string(names[0]));
    if (names.size() > 1) {
        // The second map is read afresh instead of through cached, because it is modified here and
        // stored under cmapName. The first map stays unchanged for other CMaps that use it. If the
        // second cannot be read, the first alone is used.
        if (std::unique_ptr<TCJKCodeMap> merged = read(std::string(names[1]))) {
            if (first)
                for (size_t code = 0; code < merged->size(); ++code)
                    if ((*merged)[code] == 0)
                        (*merged)[code] = (*first)[code];
            const TCJKCodeMap* result = merged.get();
            maps.Put(cmapName, std::move(merged));
            return result;
        }
    }
    if (!first)
        throw format_error("cmap does not exist");
    return first;
}

void TPRT_CJKFont::ChooseCodeMap(const std::string& folder)
{
    TCJKCommonData& data = common_data();
    m_codeMap = choose_cjk_code_map(
        m_cmapName, m_postScriptName, data.fonts, data.encodings, data.codeMaps,
        [&](const std::string& name) { return read_code_map(folder, name); }, m_identity);
}

std::string TPRT_CJKFont::GetFontProperty(const std::string& name) const
{
    return m_props ? m_props->texts.Get(name, std::string()) : std::string();
}

const TCJKWidths& TPRT_CJKFont::HorizontalWidths() const
{
    // An empty table stands in for a font that failed before its properties were set, so the
    // returned reference is valid in either case.
    static const TCJKWidths empty(1, 75);
    return m_props ? m_props->horizontal : empty;
}

const TCJKWidths& TPRT_CJKFont::VerticalWidths() const
{
    static const TCJKWidths empty(1, 75);
    return m_props ? m_props->vertical : empty;
}

// The result is the font-file value times the size with no division by 1000: an ascent of 880 at
// size 12 gives 10560. Unknown kinds give 0.
int TPRT_CJKFont::GetMetric(int kind, double size)
{
    double value;
    switch (kind) {
    // The descent counts by its magnitude, so 880 and -120 give a height of 1000 before scaling.
    case 0: value = m_ascent + std::abs(static_cast<double>(m_descent)); break;
    case 1:
    case 9: value = m_ascent; break;
    case 2: value = m_capHeight; break;
    case 3:
    case 10: value = m_descent; break;
    // An angle does not grow with the font size, so it is returned as it is.
    case 4: return m_italicAngle;
    case 5:
    case 6:
    case 7:
    // Kinds 5 to 8 are the four FontBBox numbers in file order.
    case 8: value = m_bbox[kind - 5]; break;
    // Widening to double first keeps the subtraction of two arbitrary file values from overflowing
    // int.
    case 12: value = static_cast<double>(m_bbox[2]) - m_bbox[0]; break;
    case 13: value = -100; break;
    case 14: value = 50; break;
    default: return 0;
    }
    return round_half_away(value * size);
}

bool TPRT_CJKFont::HasChar(int character)
{
    // The range is tested before the lookup because character is an int and the map has entries
    // for 0 to 65535 only.
    return m_codeMap && character >= 0 && character <= 0xFFFF && (*m_codeMap)[character] != 0;
}

// Text holds UTF-16 units: each is measured by its CID (the text is written
// as CIDs under an identity CMap, and as the units under the others).
int TPRT_CJKFont::CidWidth(char16_t unit) const
{
    // A missing entry and a stored 0 look alike, and both count as a full em of 1000.
    const int width = (m_vertical ? VerticalWidths() : HorizontalWidths()).Get(CidOf(unit), 0);
    return width == 0 ? 1000 : width;
}

// Unlike Measure, this does not stop at a unit without a CID; such a unit is measured as CID 0.
int TPRT_CJKFont::GetTextWidth(const uwstring& text)
{
    int total = 0;
    for (int i = 0; i < text.length(); ++i)
        total += CidWidth(text.charAt(i));
    return total;
}

// Sums widths up to the first unit the font lacks. firstMissing is that unit's index, or -1 when
// the whole text is covered, and count is the number of units measured. Widths are appended to the
// list without clearing it.
int TPRT_CJKFont::Measure(const uwstring& text, int& firstMissing, int& count, TList<int>* widths)
{
    firstMissing = -1;
    count = 0;
    int total = 0;
    for (int i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        // Units below 32 are let through without a CID, so a line break or tab does not end the
        // supported part.
        if (unit >= 32 && !HasChar(unit)) {
            firstMissing = i;
            break;
        }
        const int width = CidWidth(unit);
        total += width;
        if (widths)
            widths->Add(width);
        ++count;
    }
    return total;
}

int TPRT_CJKFont::MeasureSupportedPrefix(const uwstring& text, int& firstMissing, int& count)
{
    return Measure(text, firstMissing, count, nullptr);
}

int TPRT_CJKFont::GetCharWidths(const uwstring& text, int& firstMissing, int& count, TList<int>& widths)
{
    return Measure(text, firstMissing, count, &widths);
}

// Writes the two forms of a PDF /W array: "c [ w1 w2 ]" for consecutive CIDs of differing widths
// and "first last w" for a run of equal ones. Output lags one CID behind: a group's first CID is
// written at once, but a width waits until the next CID shows which form fits. Widths 500, 600,
// 600 for CIDs 1 to 3 give "[1 [ 500 ] 2 3 600 ]". The CIDs must ascend without duplicates for
// groups to form.
std::string TPRT_CJKFont::BuildWidthArray(const std::vector<int>& cids, const TCJKWidths& widths)
{
    enum { single, list, run } state = single;
    std::string out;
    int lastCid = 0, lastWidth = 0;
    bool started = false;
    for (int c : cids) {
        const int w = widths.Get(c, 0);
        // A CID without a width is left out and does not become lastCid, so the gap also ends the
        // current run or list.
        if (w == 0)
            continue;
        if (!started) {
            out.append("[").append(std::to_string(c));  // out is empty until here
            started = true;
        } else if (state == single) {
            if (c == lastCid + 1 && w == lastWidth) {
                state = run;
            } else if (c == lastCid + 1) {
                out += " [ " + std::to_string(lastWidth);
                state = list;
            } else {
                out += " [ " + std::to_string(lastWidth) + " ] " + std::to_string(c);
            }
        } else if (state == list) {
            if (c == lastCid + 1 && w == lastWidth) {
                // The previous CID has the same width as this one, so it is withheld from the list
                // and becomes the start of a run.
                out += " ] " + std::to_string(lastCid);
                state = run;
            } else if (c == lastCid + 1) {
                out += " " + std::to_string(lastWidth);
            } else {
                out += " " + std::to_string(lastWidth) + " ] " + std::to_string(c);
                state = single;
            }
        } else if (c != lastCid + 1 || w != lastWidth) {
            out += " " + std::to_string(lastCid) + " " + std::to_string(lastWidth) + " " + std::to_string(c);
            state = single;
        }
        lastCid = c;
        lastWidth = w;
    }
    if (!started)
        return std::string();
    // The last CID's width is still pending here, and the state decides how the open group is
    // closed.
    if (state == single)
        out += " [ " + std::to_string(lastWidth) + " ] ]";
    else if (state == list)
        out += " " + std::to_string(lastWidth) + " ] ]";
    else
        out += " " + std::to_string(lastCid) + " " + std::to_string(lastWidth) + " ]";
    return out;
}

// Writes /W2 in its range form only, "first last -v h/2 880", with a lone CID as both first and
// last. CIDs 10 and 11 with v and h of 1000 give "[10 11 -1000 500 880 ]". The advance is negated
// because vertical text runs downwards, and h/2 centres the glyph on the line, rounding down for
// an odd width.
std::string TPRT_CJKFont::BuildVerticalWidthArray(const std::vector<int>& cids, const TCJKWidths& vertical,
                                                  const TCJKWidths& horizontal)
{
    std::string out;
    bool started = false, inRun = false;
    int lastCid = 0, lastV = 0, lastH = 0;
    const auto entry = [&] {
        out.append(" ").append(std::to_string(lastCid) + " " + std::to_string(-lastV) + " " +
                               std::to_string(lastH / 2) + " 880");
    };
    for (int c : cids) {
        const int v = vertical.Get(c, 0);
        if (v == 0)
            continue;
        int h = horizontal.Get(c, 0);
        // The same default as in CidWidth, so a glyph without a horizontal width is centred as a
        // full-em one.
        if (h == 0)
            h = 1000;
        if (!started) {
            out.append("[").append(std::to_string(c));  // out is empty until here
            started = true;
        } else if (!inRun) {
            // The horizontal width has to match as well, since the range shares one h/2 value.
            if (c == lastCid + 1 && v == lastV && h == lastH) {
                inRun = true;
            } else {
                entry();
                out.append(" ").append(std::to_string(c));
            }
        } else if (c != lastCid + 1 || v != lastV || h != lastH) {
            entry();
            out.append(" ").append(std::to_string(c));
            inRun = false;
        }
        lastCid = c;
        lastV = v;
        lastH = h;
    }
    if (!started)
        return std::string();
    // The range of the last CID is still open after the loop and is written here.
    entry();
    return out + " ]";
}
