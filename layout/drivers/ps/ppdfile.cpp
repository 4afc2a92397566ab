/*
 * Turns the text of a printer description into a table of entries that can be looked up by keyword
 * and option. The path constructor and FromText both hand their text to Parse, which splits it
 * with ppd_lines and lets ParseEntry read one entry at a time. Parse then treats the value
 * according to its kind and files the entry under its Key. Find builds the same key again, so the
 * two forms must change together. The look-up function held here is independent of the table: one
 * pointer shared by the whole process.
 */
#include "drivers/ps/ppdfile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/exceptions.h"
#include "core/strutil.h"

namespace {

TPPDFileLookup g_lookup = nullptr;

bool starts(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// Gives -1 for a character that is no digit, since 0 is a valid result; ppd_decode_hex gives up on
// a substring when it sees the negative value.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// PostScript code for a printer's PostScript interpreter only: lines of the
// printer job language (@PJL, the universal exit escape) are left out, so
// that they never reach the PostScript file.
std::string without_job_language(const std::string& code)
{
    // Code with neither mark comes back unchanged. Otherwise it is rebuilt from the lines that are
    // kept: a, @PJL SET, b becomes a, b.
    if (code.find("@PJL") == std::string::npos && code.find('\x1B') == std::string::npos)
        return code;
    std::string out;
    // Testing out for emptiness would not do instead: an empty first line has to keep its line
    // end.
    bool first = true;
    size_t pos = 0;
    // The bound includes size(), so code ending in LF yields one last empty line, which puts the
    // final LF back.
    while (pos <= code.size()) {
        size_t end = code.find('\n', pos);
        if (end == std::string::npos)
            end = code.size();
        const std::string line = code.substr(pos, end - pos);
        const size_t text = line.find_first_not_of(" \t");
        // Only blanks may stand before @PJL, so a line with it further in is kept, whereas an
        // escape character anywhere drops the whole line.
        const bool pjl = text != std::string::npos && line.compare(text, 4, "@PJL") == 0;
        if (!pjl && line.find('\x1B') == std::string::npos) {
            if (!first)
                out += '\n';
            out += line;
            first = false;
        }
        pos = end + 1;
    }
    return out;
}

}  // namespace

void set_ppd_file_lookup(TPPDFileLookup lookup) { g_lookup = lookup; }
TPPDFileLookup ppd_file_lookup() { return g_lookup; }

std::vector<std::string> ppd_lines(std::string_view text)
{
    if (text.size() > 2 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> lines;
    size_t pos = 0;
    // A final LF gives no extra empty line, because pos then equals size(): "a", "", "b" come from
    // a, LF, LF, b, LF.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        pos = end + 1;
    }
    return lines;
}

std::string ppd_decode_hex(std::string_view text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            // A substring of hexadecimal digit pairs (blanks allowed) up to ">".
            size_t j = i + 1;
            std::string bytes;
            int high = -1;
            bool valid = true;
            for (; j < text.size() && text[j] != '>'; ++j) {
                const char c = text[j];
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                    continue;
                const int v = hex_value(c);
                if (v < 0) {
                    valid = false;
                    break;
                }
                if (high < 0) {
                    high = v;
                } else {
                    // For <4A>, 4 waits in high and 4 << 4 | 10 then gives 74, the letter J.
                    bytes += static_cast<char>(high << 4 | v);
                    high = -1;
                }
            }
            // The substring must be closed, have an even number of digits and not be "<>".
            // Otherwise the "<" alone is copied and the scan goes on behind it, so "<<0A>" gives
            // "<" and one LF.
            if (valid && j < text.size() && high < 0 && j > i + 1) {
                out += bytes;
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

TPPDFile::TPPDFile(const std::string& path) : m_path(path)
{
    if (path.empty() || !file_exists(path))
        return;
    std::error_code error;
    std::ifstream in(path, std::ios::binary);
    // Opening a directory can succeed on some platforms, so the file type is tested too. The
    // overload with an error code returns false on failure instead of throwing an exception of its
    // own.
    if (!in || !std::filesystem::is_regular_file(path, error))
        throw load_error("TStringList: unable to read file");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw load_error("TStringList: unable to read file");
    Parse(text);
}

std::unique_ptr<TPPDFile> TPPDFile::FromText(std::string_view text)
{
    // The default constructor is private, so make_unique cannot call it. The path of such a file
    // stays empty.
    std::unique_ptr<TPPDFile> file(new TPPDFile());
    file->Parse(text);
    return file;
}

void TPPDFile::Parse(std::string_view text)
{
    const std::vector<std::string> lines = ppd_lines(text);
    size_t n = 0;
    while (n < lines.size()) {
        const std::string& line = lines[n];
        // The further lines of a quoted value do not come to this test, because ParseEntry has
        // already taken them.
        if (starts(line, "*%") || starts(line, "*End") || starts(line, "*JCL") || !starts(line, "*")) {
            ++n;
            continue;
        }
        auto feature = std::make_unique<TPPDFeature>();
        n = ParseEntry(*feature, lines, n);
        // A quoted value with an option is PostScript code, where <0A> is a string literal and has
        // to stay. One without an option is text, so its hex substrings are decoded.
        if (feature->kind == TPPDFeature::kindInvocation)
            feature->value = without_job_language(feature->value);
        else if (feature->kind == TPPDFeature::kindQuoted)
            feature->value = ppd_decode_hex(feature->value);
        feature->translation = ppd_decode_hex(feature->translation);
        // Taken before the call: arguments may be evaluated in any order, and feature could
        // already be moved from.
        const std::string key = feature->Key();
        m_features.Put(key, std::move(feature));
    }
}

// A state machine over the characters. In *InputSlot Upper/Top Tray: "code" the blank ends the
// keyword, "/" the option Upper and ":" the translation Top Tray; the closing quote stores code as
// an invocation. The result is greater than index, so Parse moves on even after a malformed line.
size_t TPPDFile::ParseEntry(TPPDFeature& f, const std::vector<std::string>& lines, size_t index)
{
    enum State { Between, Keyword, Option, Translation, AfterColon, Quoted, Plain, Symbol, Done };
    bool keywordDone = false, optionDone = false;
    size_t next = index + 1;
    // The added LF closes the part still open at the end of the line, so nothing is left to store
    // after the loop.
    std::string text = lines[index] + "\n";
    State state = Between;
    size_t start = 0;
    // Captures by reference, so it follows start, and text too when a continuation line replaces
    // it.
    auto sub = [&](size_t i) { return text.substr(start, i - start); };
    for (size_t i = 0; i < text.size() && state != Done; ++i) {
        const char c = text[i];
        if (c == '*' && i == 0 && !keywordDone) {
            state = Keyword;
            start = 0;
        } else if (c == '*' && state == Between && !optionDone) {
            start = i;
        } else if ((c == ' ' || c == '\t') && (state == Keyword || state == Option)) {
            (state == Keyword ? f.keyword : f.option) = sub(i);
            state = Between;
        } else if (c == '\n') {
            switch (state) {
            case Keyword:
                f.keyword = sub(i);
                keywordDone = true;
                state = Done;
                break;
            case Translation:
                f.translation = sub(i);
                state = Done;
                break;
            case Option:
                f.option = sub(i);
                optionDone = true;
                state = Done;
                break;
            case AfterColon: state = Done; break;
            case Plain: f.value = sub(i); break;
            case Quoted:
                // A value over several lines begins with LF: a and b on two lines give LF, a, LF,
                // b. A value closed on its first line has no such LF.
                f.value += '\n';
                f.value += sub(i);
                // An unclosed quote uses up all the remaining lines, so no later entry is read.
                // Parse still files this one under its keyword and option.
                if (next >= lines.size()) {
                    // The quoted text never ends: nothing of it is kept.
                    f.value.clear();
                    f.kind = TPPDFeature::kindNone;
                    return next;
                }
                text = lines[next++] + "\n";
                i = static_cast<size_t>(-1);  // the loop goes on at position 0
                start = 0;
                break;
            default: break;
            }
        } else if (c == '"' && state == AfterColon) {
            start = i + 1;
            state = Quoted;
        } else if (c == '"' && state == Quoted) {
            const std::string piece = sub(i);
            if (!f.value.empty())
                f.value += '\n';
            f.value += piece;
            f.kind = f.option.empty() ? TPPDFeature::kindQuoted : TPPDFeature::kindInvocation;
            state = Between;
        } else if (c == '/' && (state == Keyword || state == Option || state == AfterColon || state == Plain)) {
            if (state == Keyword)
                f.keyword = sub(i);
            else if (state == Option)
                f.option = sub(i);
            else if (state == Plain)
                f.value = sub(i);
            // A plain value can have a translation too: Letter/US Letter gives the value Letter
            // and the translation US Letter.
            state = Translation;
            start = i + 1;
        } else if (c == ':' && state != Quoted && state != Plain && state != Symbol && state != Done) {
            optionDone = true;
            switch (state) {
            case Keyword:
                f.keyword = sub(i);
                keywordDone = true;
                state = AfterColon;
                break;
            case Translation:
                f.translation = sub(i);
                state = AfterColon;
                break;
            case Option:
                f.option = sub(i);
                state = AfterColon;
                break;
            case Between:
                start = i;
                state = AfterColon;
                break;
            default: break;
            }
        } else if (c == '^' && state == AfterColon) {
            f.kind = TPPDFeature::kindSymbol;
            state = Symbol;
            start = i;
        } else if (state == Between && c != ' ' && c != '\t' && c != '/' && c != ':' && c != '"') {
            start = i;
            if (!optionDone)
                state = Option;
        } else if (state == AfterColon && c != ' ' && c != '\t' && c != '/' && c != ':' && c != '"') {
            f.kind = TPPDFeature::kindPlain;
            state = Plain;
            start = i;
        }
    }
    return next;
}

const TPPDFeature* TPPDFile::Find(const std::string& keyword, const std::string& option) const
{
    // The keyword is passed without its "*". With an empty option the key ends in a blank, just as
    // Key builds it for an entry that has none.
    return m_features.Get("*" + keyword + " " + option, nullptr);
}

std::string TPPDFile::GetValue(const std::string& keyword, const std::string& option) const
{
    // A missing entry and one with an empty value look the same to the caller; Find tells them
    // apart.
    const TPPDFeature* feature = Find(keyword, option);
    return feature ? feature->value : std::string();
}
