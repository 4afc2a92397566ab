/*
 * Turns delimited text from a file or the clipboard into records and feeds them to a person list
 * as guests or groups. Text is measured, decoded strictly and split into lines, then ParseRecords
 * cuts the lines into values. The Check functions each return an empty string or a message about
 * the first problem, and the text readers put theirs into the result's error. RunTextImport calls
 * none of these checks, so a caller has to run them first and stop on a message. Separator, quote,
 * column mapping and options live in a TGenericDataSet that is loaded from and saved to an ini
 * file; TextImportRunFromSettings turns them into one run.
 */
#include "exchange/textimport.h"

#include "event/importdata.h"
#include "event/personlist.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace ovexchange {

namespace {

// Both tables use the same ini keys, such as "FieldSeparator"; only the separate sections keep the
// guest and group values apart.
const QString kGuestSection = QStringLiteral("Import Settings");
const QString kGroupSection = QStringLiteral("Group Import Settings");

QString Msg(const char* key, const char* def, std::initializer_list<ov::FormatArg> args = {})
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QString::fromLatin1(key), QString::fromUtf8(def), args);
}

QString BoolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// The settings of one section: data set key, ini key, kind, default.
enum class Kind { Hex, Text, Quoted, Bool };
struct Setting {
    const char* key;
    const char* ident;
    Kind kind;
    // Plain text for each kind: a Hex default is the character itself and LoadSection encodes it,
    // and a Bool default counts as true only when it is "1".
    const char* def;
};

// The ini keys are what existing ini files hold, so a renamed one would no longer find the stored
// value and would fall back to its default.
constexpr Setting kGuestSettings[] = {
    {"IMP_FIELDSEP", "FieldSeparator", Kind::Hex, ","},
    {"IMP_QUOTECHAR", "QuoteChar", Kind::Hex, ""},
    {"IMP_COLMAPPING", "ColMapping", Kind::Quoted, ""},
    {"IMP_IGNOREFIRST", "SkipHeader", Kind::Bool, "0"},
    {"IMP_GENERATEESCORTS", "GenerateEscorts", Kind::Bool, "0"},
    {"IMP_GENERATENAMEMASK", "ImportAutoNameMask", Kind::Text, ""},
    {"IMP_ADDESCORTTOGROUP", "GenerateGroups", Kind::Bool, "0"},
    {"IMP_UPDATEEXISTING", "UpdateExisting", Kind::Bool, "0"},
    {"IMP_MATCHCOLUMNS", "UpdateMatch", Kind::Text, "SURNAME,FIRSTNAME"},
};
// The part of each data set key after IMP_GROUP has to match the guest key after IMP_, because
// TextImportRunFromSettings puts the key together from prefix and name.
constexpr Setting kGroupSettings[] = {
    {"IMP_GROUPFIELDSEP", "FieldSeparator", Kind::Hex, ","},
    {"IMP_GROUPQUOTECHAR", "QuoteChar", Kind::Hex, ""},
    {"IMP_GROUPCOLMAPPING", "ColMapping", Kind::Quoted, ""},
    {"IMP_GROUPIGNOREFIRST", "SkipHeader", Kind::Bool, "0"},
};

// Fills one data set field per table entry. A null ini is allowed and gives the defaults.
void LoadSection(TGenericDataSet* ds, TCustomIniFile* ini, const QString& section, const Setting* begin,
                 const Setting* end)
{
    for (const Setting* s = begin; s != end; ++s) {
        const QString key = QString::fromLatin1(s->key);
        const QString ident = QString::fromLatin1(s->ident);
        const QString def = QString::fromLatin1(s->def);
        switch (s->kind) {
        case Kind::Hex: {
            // The default is passed in hex form too, so that stored and default text go through
            // the same decoding: "2C" comes out as ",".
            const QString stored = ini ? ini->ReadString(section, ident, HexCodeText(def)) : HexCodeText(def);
            ds->SetField(key, HexDecodeText(stored));
            break;
        }
        case Kind::Bool:
            ds->SetField(key, BoolText(ini ? ini->ReadBool(section, ident, def == QLatin1String("1")) : false));
            break;
        case Kind::Text: ds->SetField(key, ini ? ini->ReadString(section, ident, def) : def); break;
        case Kind::Quoted: {
            // Written in double quotes so that leading blanks survive; one
            // pair of them is dropped again.
            QString v = ini ? ini->ReadString(section, ident, def) : def;
            // The size test keeps a single quote character from counting as both ends of a pair.
            // Two quotes alone give an empty value.
            if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
                v = v.mid(1, v.size() - 2);
            ds->SetField(key, v);
            break;
        }
        }
    }
}

// The counterpart of LoadSection. Here ini must not be null; SaveImportSettings returns before the
// call when it is.
void SaveSection(TGenericDataSet* ds, TCustomIniFile* ini, const QString& section, const Setting* begin,
                 const Setting* end)
{
    for (const Setting* s = begin; s != end; ++s) {
        const QString key = QString::fromLatin1(s->key);
        const QString ident = QString::fromLatin1(s->ident);
        const QString value = ds->GetField(key);
        switch (s->kind) {
        case Kind::Hex:
            // An empty value is replaced only where the table has a default: an empty separator is
            // stored as the comma, while an empty quote character stays empty and QuoteOf supplies
            // the double quote later.
            ini->WriteString(section, ident,
                             HexCodeText(value.isEmpty() && s->def[0] ? QString::fromLatin1(s->def) : value));
            break;
        case Kind::Bool: ini->WriteBool(section, ident, ds->GetFieldAsBoolean(key, false)); break;
        case Kind::Text: ini->WriteString(section, ident, value); break;
        case Kind::Quoted: ini->WriteString(section, ident, QLatin1Char('"') + value + QLatin1Char('"')); break;
        }
    }
}

// True for digits mixed with blanks and the listed marks, with at least one digit. "+49 (30)
// 123-45" passes and so does "-5"; "+-" does not, as it has no digit.
bool IsPhoneLike(const QString& v)
{
    bool digit = false;
    for (QChar c : v) {
        if (c.isDigit())
            digit = true;
        else if (!QStringLiteral(" ()+-./").contains(c))
            return false;
    }
    return digit;
}

// "-5%", "+12.5 %": a spreadsheet reads a percentage as a number, whatever
// its decimal mark.
bool IsPercentage(QStringView v)
{
    qsizetype i = 0;
    bool digit = false;
    // Marks may stand anywhere and repeat, as in "1.234,5", but they do not replace a digit: ".%"
    // is no percentage.
    while (i < v.size() && (v[i].isDigit() || v[i] == u'.' || v[i] == u',')) {
        digit = digit || v[i].isDigit();
        ++i;
    }
    while (i < v.size() && v[i] == u' ')
        ++i;
    // The percent sign must be the very last character. In "12.5 %" the digits end at index 4, the
    // blank moves i to 5, and 5 + 1 is the size 6. The caller has already cut off the sign in
    // front.
    return digit && i + 1 == v.size() && v[i] == u'%';
}

// Accepts letters of any script, unlike TFormulaReader, which reads ASCII letters only.
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$'; }

// A name directly followed by "|": a link to another program
// ("cmd|' /C calc'!A0"), which a spreadsheet starts.
bool HoldsLink(QStringView v)
{
    // Starts at 1 because a bar at the very beginning has no name before it.
    for (qsizetype i = 1; i < v.size(); ++i) {
        if (v[i] != u'|')
            continue;
        // Walks back from the bar to the start of the name. That name must begin with a letter, so
        // "cmd|" is a link and "12|" is not.
        qsizetype start = i;
        while (start > 0 && IsNameChar(v[start - 1]))
            --start;
        if (start < i && v[start].isLetter())
            return true;
    }
    return false;
}

// Reads a text as a spreadsheet reads what follows "=": numbers, strings,
// cell references and ranges (A1, $B$2, A1:C3, Sheet!A1, 'My sheet'!A1),
// calls of functions, brackets and operators. A value a spreadsheet would
// run is one such expression as a whole; ordinary text is not ("Gast(in)":
// a word in brackets is no argument, "1 Begleiter": no operator between).
class TFormulaReader {
public:
    // Keeps only a view, so the text must outlive the reader. Each reading method moves at_ past
    // what it accepted; after a failure at_ may stand anywhere, so a reader serves for one text
    // and one call of WholeExpression.
    explicit TFormulaReader(QStringView text) : t_(text) {}

    // True when the whole text is one expression.
    bool WholeExpression()
    {
        if (!expression())
            return false;
        blanks();
        // Left-over text makes the answer false. In "1 Begleiter" the number is read, no operator
        // follows, and at_ stops at the "B".
        return at_ == t_.size();
    }
    // Brackets deeper than a spreadsheet accepts: no text a person writes.
    bool TooDeep() const { return tooDeep_; }

private:
    // Spreadsheets nest calls and brackets at most 64 deep.
    static constexpr int kMaxDepth = 64;

    // Past the end this gives the null character, which matches none of the tests, so the reading
    // methods need no bounds checks of their own.
    QChar peek(qsizetype ahead = 0) const { return at_ + ahead < t_.size() ? t_[at_ + ahead] : QChar(); }
    void blanks()
    {
        while (at_ < t_.size() && t_[at_] == u' ')
            ++at_;
    }
    static bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
    static bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

    bool expression()
    {
        // The outermost expression is depth 1 and every bracket or call argument adds one, so the
        // limit also bounds the recursion. The early return leaves depth_ raised, which does no
        // harm because a failure ends the whole reading.
        if (++depth_ > kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        bool ok = operand();
        while (ok) {
            blanks();
            const qsizetype before = at_;
            if (!binaryOperator()) {
                // Gives back the blanks skipped in the search for an operator. That is no error:
                // the expression simply ends here, and the caller looks for a closing bracket, a
                // separator or the end.
                at_ = before;
                break;
            }
            ok = operand();
        }
        --depth_;
        return ok;
    }
    bool binaryOperator()
    {
        const QChar c = peek();
        // The two-character operators come first. Taking only "<" from "<=" would leave "=" where
        // an operand has to begin, and the reading would fail.
        if (c == u'<' && (peek(1) == u'=' || peek(1) == u'>')) {
            at_ += 2;
            return true;
        }
        if (c == u'>' && peek(1) == u'=') {
            at_ += 2;
            return true;
        }
        if (QStringView(u"+-*/^&=<>").contains(c)) {
            ++at_;
            return true;
        }
        return false;
    }
    bool operand()
    {
        blanks();
        // Any number of signs may precede a value, so in "1+-2" the plus is the operator and the
        // minus belongs to the second operand.
        while (peek() == u'+' || peek() == u'-' || peek() == u'@') {
            ++at_;
            blanks();
        }
        if (!primary())
            return false;
        blanks();
        while (peek() == u'%') {
            ++at_;
            blanks();
        }
        return true;
    }
    bool primary()
    {
        const QChar c = peek();
        // A point begins a number only with a digit behind it: ".5" is one, ".a" is not.
        if (isAsciiDigit(c) || (c == u'.' && isAsciiDigit(peek(1))))
            return number();
        if (c == u'"')
            return string();
        if (c == u'(') {
            ++at_;
            if (!expression())
                return false;
            blanks();
            if (peek() != u')')
                return false;
            ++at_;
            return true;
        }
        if (c == u'\'') {
            // A quoted sheet name before a reference.
            if (!quoted(u'\''))
                return false;
            if (peek() != u'!')
                return false;
            // After a quoted sheet name only a cell or range may follow, not a function call.
            ++at_;
            return reference();
        }
        return nameOrReference();
    }
    bool number()
    {
        while (isAsciiDigit(peek()))
            ++at_;
        if (peek() == u'.') {
            ++at_;
            while (isAsciiDigit(peek()))
                ++at_;
        }
        // The exponent is taken only when digits follow, as in "1E5" or "2e-3". In "1E" the letter
        // is left unread, and so the text is no whole expression.
        if ((peek() == u'E' || peek() == u'e') &&
            (isAsciiDigit(peek(1)) || ((peek(1) == u'+' || peek(1) == u'-') && isAsciiDigit(peek(2))))) {
            at_ += 2;
            while (isAsciiDigit(peek()))
                ++at_;
        }
        return true;
    }
    bool quoted(char16_t quote)
    {
        // Steps over the opening quote, on which the caller stands. A doubled quote inside belongs
        // to the text, so both characters are skipped and the reading goes on; a text that ends
        // without a closing quote fails.
        ++at_;
        while (at_ < t_.size()) {
            if (t_[at_] == quote) {
                if (peek(1) != quote) {
                    ++at_;
                    return true;
                }
                ++at_;
            }
            ++at_;
        }
        return false;
    }
    bool string() { return quoted(u'"'); }
    // A function's name followed by its arguments in brackets, a sheet
    // name and "!" before a reference, or a reference.
    bool nameOrReference()
    {
        // The start is kept because the same characters can be a function, a sheet or a cell. Only
        // the character after the name decides: "LOG10(5)" is a call, though LOG10 alone reads as
        // a cell.
        const qsizetype start = at_;
        if (!isAsciiLetter(peek()) && peek() != u'_' && peek() != u'$')
            return false;
        while (isAsciiLetter(peek()) || isAsciiDigit(peek()) || peek() == u'_' || peek() == u'.' || peek() == u'$')
            ++at_;
        const QStringView name = t_.sliced(start, at_ - start);
        if (peek() == u'(') {
            if (!isAsciiLetter(name.front()) || name.contains(u'$'))
                return false;
            ++at_;
            return arguments();
        }
        if (peek() == u'!') {
            ++at_;
            return reference();
        }
        // Neither a call nor a sheet name, so the same characters are read again as a cell. "Gast"
        // fails there, having four letters.
        at_ = start;
        return reference();
    }
    bool arguments()
    {
        blanks();
        // Empty brackets are a complete argument list, as in "NOW()".
        if (peek() == u')') {
            ++at_;
            return true;
        }
        // Each round reads one argument and then needs a separator or the closing bracket.
        // "Gast(in)" fails here: "in" could be a column, but no row number follows.
        for (;;) {
            blanks();
            // An argument may be left out ("IF(A1,,1)").
            if (peek() != u',' && peek() != u';' && !expression())
                return false;
            blanks();
            if (peek() == u')') {
                ++at_;
                return true;
            }
            if (peek() != u',' && peek() != u';')
                return false;
            ++at_;
        }
    }
    // A1, $A$1, and a range of two: columns A to XFD, rows 1 to 1048576.
    bool reference()
    {
        if (!cell())
            return false;
        if (peek() == u':') {
            ++at_;
            // The second half must be a full cell as well, so a range of whole columns such as
            // "A:C" is not accepted.
            return cell();
        }
        return true;
    }
    bool cell()
    {
        if (peek() == u'$')
            ++at_;
        int column = 0;
        int letters = 0;
        // Counts in base 26 with A as 1: XFD is 24*676 + 6*26 + 4 = 16384, the last column. A
        // fourth letter is read only to show that the name is too long.
        while (isAsciiLetter(peek()) && letters < 4) {
            column = column * 26 + (peek().toUpper().unicode() - u'A' + 1);
            ++letters;
            ++at_;
        }
        if (letters == 0 || letters > 3 || column > 16384)
            return false;
        if (peek() == u'$')
            ++at_;
        qint64 row = 0;
        int digits = 0;
        // Stopping at eight digits keeps the row small whatever the length of the text. A further
        // digit is then refused by the last test of this method.
        while (isAsciiDigit(peek()) && digits < 8) {
            row = row * 10 + (peek().unicode() - u'0');
            ++digits;
            ++at_;
        }
        if (digits == 0 || row < 1 || row > 1048576)
            return false;
        // "A1B" is a name, not a reference followed by more.
        return !(isAsciiLetter(peek()) || isAsciiDigit(peek()) || peek() == u'_' || peek() == u'.');
    }

    QStringView t_;
    qsizetype at_ = 0;
    int depth_ = 0;
    bool tooDeep_ = false;
};

// The character (counted from 1) where UTF-16 bytes stop being UTF-16: an
// odd last byte or a surrogate without its partner; 0 when they are whole.
qsizetype FirstInvalidUtf16(QByteArrayView b, bool bigEndian)
{
    const qsizetype units = b.size() / 2;
    // Puts each unit together from its two bytes, so the result does not depend on the byte order
    // of the machine.
    auto unit = [&](qsizetype i) {
        const auto hi = static_cast<unsigned char>(b[2 * i + (bigEndian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(b[2 * i + (bigEndian ? 1 : 0)]);
        return static_cast<char16_t>(hi << 8 | lo);
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= units || !QChar::isLowSurrogate(unit(i + 1)))
                return i + 1;
            // Skips the low surrogate just matched; otherwise the next round would report it as
            // one without a partner.
            ++i;
        } else if (QChar::isLowSurrogate(u) || u == 0) {
            // A zero unit is refused as well, although it is valid UTF-16. FirstInvalidUtf8 treats
            // zero bytes the same way.
            return i + 1;
        }
    }
    // With an odd size the last byte belongs to the unit after the whole ones: 5 bytes hold 2
    // units, so the answer is 3.
    return b.size() % 2 ? units + 1 : 0;
}

// The offset of the first byte that does not begin a well-formed UTF-8
// character (or is a zero byte); the size when all are well-formed.
// Well-formed as Unicode says: no overlong forms, no encoded surrogates
// (ED A0..BF), nothing above U+10FFFF.
qsizetype FirstInvalidUtf8(QByteArrayView b)
{
    const qsizetype n = b.size();
    auto byte = [&b](qsizetype i) { return static_cast<unsigned char>(b[i]); };
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = byte(i);
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        // The range the second byte must fall in; the others are 80..BF.
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 are left out because they could begin only overlong forms; they end in the
        // last branch with the stray continuation bytes and everything above F4.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            // The second byte alone rules out the special cases: below A0 after E0 the form is
            // overlong, above 9F after ED it is a surrogate. The F0 and F4 limits below work alike
            // for overlong forms and for values above U+10FFFF.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        // The length test comes first so that byte(i + 1) exists. A character cut off at the end,
        // such as E2 82 alone, is reported at its first byte.
        if (i + more >= n || byte(i + 1) < low || byte(i + 1) > high)
            return i;
        for (int k = 2; k <= more; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return i;
        i += more + 1;
    }
    return n;
}

} // namespace

// ---- Settings -------------------------------------------------------------------------------------

QString HexCodeText(const QString& text) { return TextToHex(text); }

// Reads two hex digits as one character, so only codes up to FF can come back.
QString HexDecodeText(const QString& hex)
{
    QString h = hex.trimmed();
    // A missing last digit counts as 0: "2" becomes "20", a blank.
    if (h.size() % 2)
        h += QLatin1Char('0');
    QString out;
    for (qsizetype i = 0; i + 1 < h.size(); i += 2) {
        bool ok = false;
        const uint code = h.mid(i, 2).toUInt(&ok, 16);
        // One unreadable pair discards the whole text. An empty result then makes SeparatorOf and
        // QuoteOf use their own defaults.
        if (!ok)
            return {};
        out += QChar(static_cast<char16_t>(code));
    }
    return out;
}

// Fills the data set from the user's ini file, which may be null, and then from an optional map
// file. A missing map file is not an error and adds no fields.
void LoadImportSettings(TGenericDataSet* importdata, TCustomIniFile* user, const QString& mapFile)
{
    LoadSection(importdata, user, kGuestSection, std::begin(kGuestSettings), std::end(kGuestSettings));
    LoadSection(importdata, user, kGroupSection, std::begin(kGroupSettings), std::end(kGroupSettings));
    if (mapFile.isEmpty() || !QFileInfo(mapFile).isFile())
        return;
    TUTF8IniFile map(mapFile);
    QStringList sections;
    map.ReadSections(sections);
    for (const QString& section : sections) {
        QStringList lines;
        map.ReadSectionValues(section, lines);
        // Each section becomes one field that holds its lines as a single comma text, under the
        // section name in capitals. SaveImportSettings does not write these fields back.
        importdata->SetField(QStringLiteral("IMP_IMPORTMAP_") + section.toUpper(), ListToCommaText(lines));
    }
}

void SaveImportSettings(TGenericDataSet* importdata, TCustomIniFile* user)
{
    if (!user)
        return;
    user->BeginUpdate();
    SaveSection(importdata, user, kGuestSection, std::begin(kGuestSettings), std::end(kGuestSettings));
    SaveSection(importdata, user, kGroupSection, std::begin(kGroupSettings), std::end(kGroupSettings));
    user->EndUpdate();
}

// Only the first character of the setting counts; an empty one means the comma.
QChar SeparatorOf(const QString& setting) { return setting.isEmpty() ? QChar(u',') : setting.at(0); }

QChar QuoteOf(const QString& setting) { return setting.isEmpty() ? QChar(u'"') : setting.at(0); }

// ---- Reading --------------------------------------------------------------------------------------

TImportText SplitImportText(const QString& text)
{
    TImportText out;
    QString t = text;
    // The pair has to go first; otherwise the next replacement would turn each CR LF into two line
    // ends and add an empty line after every record.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    out.lines = t.split(u'\n');
    // The line end of the last line leaves no empty record behind.
    while (!out.lines.isEmpty() && out.lines.back().isEmpty())
        out.lines.removeLast();
    // The lines are returned even when there are too many, so the caller must look at error and
    // not at whether lines are present. Empty lines in the middle are kept, and with them the
    // numbering of the source text.
    if (out.lines.size() > MaxImportRecords)
        out.error = Msg("IMPORT_TOO_MANY_LINES", "The text has more than %d lines; it is not imported.",
                        {MaxImportRecords});
    return out;
}

TImportText ClipboardImportText(const QString& text)
{
    // The clipboard's text counts as the same text in a file would: its
    // UTF-8 bytes.
    qint64 bytes = 0;
    // Counting stops as soon as the limit is passed, so a huge text is not walked to its end.
    for (qsizetype i = 0; i < text.size() && bytes <= MaxImportBytes; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A surrogate pair is one character of four UTF-8 bytes, so both halves are used up
            // here. A single half falls to the last branch with three.
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    if (bytes > MaxImportBytes) {
        TImportText out;
        out.error = Msg("IMPORT_CLIPBOARD_TOO_LARGE",
                        "The clipboard holds more than %d MB of text; it is not imported.",
                        {int(MaxImportBytes / (1024 * 1024))});
        return out;
    }
    return SplitImportText(text);
}

TImportText DecodeImportText(const QByteArray& bytes, const QString& name)
{
    TImportText out;
    // Tested before anything is decoded, so an oversized file costs no further memory.
    if (bytes.size() > MaxImportBytes) {
        out.error = Msg("IMPORT_FILE_TOO_LARGE", "The file %s is larger than %d MB; it is not imported.",
                        {name, int(MaxImportBytes / (1024 * 1024))});
        return out;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The decoder would turn what is not UTF-16 into replacement
        // characters: a cut-off file would come in changed.
        const QByteArrayView body = QByteArrayView(bytes).sliced(2);
        const bool bigEndian = bytes.startsWith("\xFE\xFF");
        // Here 0 means whole and any other value is the position from 1; FirstInvalidUtf8 below
        // signals success by returning the size instead.
        if (const qsizetype at = FirstInvalidUtf16(body, bigEndian)) {
            out.error = Msg("IMPORT_FILE_NOT_UTF16",
                            "The file %s is not UTF-16 text as its byte-order mark says (character %d is cut off or "
                            "has no partner); nothing was imported.",
                            {name, qint64(at)});
            return out;
        }
        QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                               QStringConverter::Flag::Stateless);
        return SplitImportText(decoder.decode(body));
    }
    // The mark is cut off so that it does not become part of the first value, where it would also
    // keep an opening quote from being seen.
    const qsizetype skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArrayView body = QByteArrayView(bytes).sliced(skip);
    // An empty body passes, because 0 is not less than 0. With a mark, a bad byte at offset 4 of
    // the body is reported as byte 3 + 4 + 1 = 8.
    if (const qsizetype at = FirstInvalidUtf8(body); at < body.size()) {
        // The byte counted from 1 in the file as it is, mark included: where
        // the user finds it in a hex view.
        out.error = Msg("IMPORT_FILE_NOT_UTF8",
                        "The file %s is not UTF-8 text (byte %d is no UTF-8 character); nothing was imported.\nSave "
                        "it as UTF-8 text (CSV UTF-8) and import it again.",
                        {name, qint64(skip + at + 1)});
        return out;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(body);
    return SplitImportText(text);
}

// Reads character by character, with quoted carried over from line to line. The lines `a,"b` and
// `c",d` give one record of three values, the second holding a line break. firstLines, if given,
// gets one entry per record, the line from 1 where it begins. error is written only on a failure,
// so the caller should pass it in empty.
QList<QStringList> ParseRecords(const QStringList& lines, QChar sep, QChar quote, QString* error,
                                QList<int>* firstLines)
{
    QList<QStringList> records;
    if (firstLines)
        firstLines->clear();
    QStringList values;
    QString value;
    bool quoted = false;    // inside a quoted value
    bool wasQuoted = false; // the value began with a quote
    // Counted from 0 and left alone while a quoted value runs on, so it names the line where the
    // record began.
    int startLine = 0;
    // A line of thousands of values is no guest list; the preview and the
    // import would build a column for each. The record ends at the cap (the
    // preview shows that much) and the reading stops.
    auto full = [&] {
        // Called after a separator, when another value is bound to follow. A record with exactly
        // the permitted number of values has one separator fewer and passes.
        if (values.size() < MaxImportColumns)
            return false;
        records << values;
        if (firstLines)
            firstLines->append(startLine + 1);
        if (error)
            *error = Msg("IMPORT_TOO_MANY_COLUMNS", "Line %d holds more than %d values. Nothing was imported.",
                         {startLine + 1, MaxImportColumns});
        return true;
    };
    for (int li = 0; li < lines.size(); ++li) {
        const QString& line = lines[li];
        if (!quoted) {
            values.clear();
            value.clear();
            wasQuoted = false;
            startLine = li;
        } else {
            // Splitting the text removed the line end that belongs to the quoted value; it comes
            // back as a plain line feed whatever the source used.
            value += u'\n';
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted) {
                if (c == quote) {
                    // A doubled quote inside a quoted value stands for one quote character; a
                    // single one closes the value.
                    if (i + 1 < line.size() && line[i + 1] == quote) {
                        value += quote;
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    value += c;
                }
            } else if (c == sep) {
                values << value;
                value.clear();
                wasQuoted = false;
                if (full())
                    return records;
            } else if (c == quote && value.isEmpty() && !wasQuoted) {
                // A quote opens a quoted value only at the value's beginning. In `5" pipe` it is
                // an ordinary character.
                quoted = wasQuoted = true;
            } else {
                // Also takes whatever follows a closing quote, so `"ab"c` gives abc.
                value += c;
            }
        }
        // The last value has no separator behind it and is added here: "a,b," gives three values,
        // the last one empty. An empty line gives a record with one empty value.
        if (!quoted) {
            values << value;
            records << values;
            if (firstLines)
                firstLines->append(startLine + 1);
        }
    }
    // The unfinished record is not among the records returned; only the message tells of it.
    if (quoted && error)
        *error = Msg("IMPORT_UNCLOSED_QUOTE",
                     "The quoted value that begins in line %d is never closed: the text seems cut off. Nothing was "
                     "imported.",
                     {startLine + 1});
    return records;
}

bool LooksLikeFormula(const QString& value)
{
    const QString v = value.trimmed();
    // A single character, such as "-" used for an empty cell, is data.
    if (v.size() < 2)
        return false;
    if (v.at(0) == u'=')
        return true;
    // A sign is where a spreadsheet starts reading a formula too; what
    // follows decides whether it would run one. Numbers and phone numbers
    // are data.
    qsizetype signs = 0;
    while (signs < v.size() && (v[signs] == u'+' || v[signs] == u'-' || v[signs] == u'@'))
        ++signs;
    // Without a leading sign the text is data, even if it reads like "A1+B1". The phone test looks
    // at the whole value, so "-5" and "+49 30 1234" end here.
    if (signs == 0 || IsPhoneLike(v))
        return false;
    const QStringView rest = QStringView(v).sliced(signs);
    if (IsPercentage(rest))
        return false;
    if ((rest.size() > 1 && rest.front() == u'=') || HoldsLink(rest))
        return true;
    TFormulaReader reader(rest);
    // Now "-A1" or "+SUM(A1:A3)" is a formula, while "-Gast(in)" is not. Brackets nested too deep
    // to be read count as a formula too.
    return reader.WholeExpression() || reader.TooDeep();
}

QString CheckRecords(const QList<QStringList>& records, const QStringList& columns, bool skipFirst,
                     const QList<int>* firstLines)
{
    for (int r = skipFirst ? 1 : 0; r < records.size(); ++r) {
        const QStringList& rec = records[r];
        // Record and line numbers drift apart once a quoted value spans lines, so the message
        // takes the line from firstLines when there is one.
        const int line = firstLines && r < firstLines->size() ? firstLines->at(r) : r + 1;
        // Values beyond the mapped columns are not imported and so not checked; a short record is
        // checked as far as it goes.
        const int n = static_cast<int>(std::min(rec.size(), columns.size()));
        for (int c = 0; c < n; ++c) {
            // A column the import leaves out may hold anything.
            if (columns[c].trimmed().isEmpty())
                continue;
            if (rec[c].size() > MaxFieldLength)
                return Msg("IMPORT_FIELD_TOO_LONG",
                           "Value %d in line %d is longer than %d characters. Nothing was imported.",
                           {c + 1, line, MaxFieldLength});
            if (LooksLikeFormula(rec[c]))
                return Msg("IMPORT_FORMULA",
                           "Value %d in line %d (%s) is a spreadsheet formula. Nothing was imported: save the "
                           "list with the values the formulas compute.",
                           {c + 1, line, rec[c].left(40)});
        }
    }
    return {};
}

QString CheckFieldRanges(const QList<QStringList>& records, const QStringList& columns, bool skipFirst,
                         const QList<int>* firstLines, const QList<TFieldRange>& ranges)
{
    // The range of each imported column, looked up once.
    QList<const TFieldRange*> rangeOf(columns.size(), nullptr);
    bool any = false;
    for (qsizetype c = 0; c < columns.size(); ++c)
        for (const TFieldRange& r : ranges)
            if (!columns[c].trimmed().isEmpty() && r.field.compare(columns[c].trimmed(), Qt::CaseInsensitive) == 0) {
                // Points into the caller's ranges, which stay in place for the whole call. If a
                // field is listed twice, the later range counts.
                rangeOf[c] = &r;
                any = true;
            }
    if (!any)
        return {};
    auto fits = [](const TFieldRange& r, const QString& value) {
        // Read as the quick entry reads a cell: a comma is a decimal mark
        // too, and no locale changes what a number is.
        QString t = value.trimmed();
        // A value with both marks, such as "1.234,5", becomes "1.234.5" and is refused as no
        // number.
        t.replace(u',', u'.');
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok && std::isfinite(v) && v >= double(r.least) && v <= double(r.most) &&
            (r.decimals || v == std::trunc(v));
    };
    for (int rec = skipFirst ? 1 : 0; rec < records.size(); ++rec) {
        const QStringList& values = records[rec];
        const int line = firstLines && rec < firstLines->size() ? firstLines->at(rec) : rec + 1;
        const int n = static_cast<int>(std::min(values.size(), columns.size()));
        for (int c = 0; c < n; ++c) {
            const TFieldRange* r = rangeOf[c];
            // Empty cells pass: a range limits a value but does not demand one.
            if (!r || values[c].trimmed().isEmpty() || fits(*r, values[c]))
                continue;
            return Msg("IMPORT_OUT_OF_RANGE",
                       "Value %d in line %d (%s) is no number from %d to %d, which the field %s takes. Nothing was "
                       "imported.",
                       {c + 1, line, values[c].left(40), r->least, r->most,
                        LocalizedText(QStringLiteral("DATA_TEXT"), r->field, r->field)});
        }
    }
    return {};
}

// ---- Importing ------------------------------------------------------------------------------------

TTextImportRun TextImportRunFromSettings(TGenericDataSet* ds, const QList<QStringList>& records)
{
    TTextImportRun run;
    // Neither settings table holds this field, so LoadImportSettings does not set it; the caller
    // chooses between guests and groups.
    run.groups = ds->GetFieldAsBoolean(QStringLiteral("IMP_GROUPIMPORT"), false);
    const QString p = run.groups ? QStringLiteral("IMP_GROUP") : QStringLiteral("IMP_");
    run.columns = CommaTextToList(ds->GetField(p + QStringLiteral("COLMAPPING")));
    run.skipFirst = ds->GetFieldAsBoolean(p + QStringLiteral("IGNOREFIRST"), false);
    // A group import leaves the update and escort options of the run at their initial values.
    if (!run.groups) {
        run.updateExisting = ds->GetFieldAsBoolean(QStringLiteral("IMP_UPDATEEXISTING"), false);
        run.matchColumns = ds->GetField(QStringLiteral("IMP_MATCHCOLUMNS"));
        run.generateEscorts = ds->GetFieldAsBoolean(QStringLiteral("IMP_GENERATEESCORTS"), false);
    }
    run.records = records;
    return run;
}

// Estimates the guests a run may create before anything is changed. Where several columns or both
// escort fields could apply, the largest count is taken.
qint64 PlannedGuests(const TTextImportRun& run)
{
    // Every column a counting field stands over: the import takes one of
    // them, the plan the largest.
    auto at = [&run](const char* field) {
        QList<int> cols;
        for (int c = 0; c < run.columns.size(); ++c)
            if (run.columns[c] == QLatin1String(field))
                cols << c;
        return cols;
    };
    const QList<int> escortsAt = at("NUM_OF_AUTOESCORTS");
    const QList<int> namesAt = at("NAMES_OF_AUTOESCORTS");
    const QList<int> membersAt[] = {at("NUM_OF_GROUPMALES"), at("NUM_OF_GROUPFEMALES"), at("NUM_OF_GROUPMIXED")};
    auto cell = [](const QStringList& rec, int c) { return c >= 0 && c < rec.size() ? rec[c] : QString(); };
    // A count reads as the import reads it.
    TGenericDataSet reader;
    auto count = [&reader](const QString& text) -> qint64 {
        reader.SetField(QStringLiteral("N"), text);
        // Limits each count to 0 up to MaxGeneratedGuests, so a negative number cannot lower the
        // total and one huge cell cannot dominate it. Text without a number counts as 0.
        return std::clamp(reader.GetFieldAsInteger(QStringLiteral("N"), 0), 0, MaxGeneratedGuests);
    };
    auto most = [&](const QStringList& rec, const QList<int>& cols, bool names) {
        qint64 n = 0;
        // Names are counted by their commas with empty parts left out: "Anna,,Ben" makes 2. A
        // record too short for the column counts as 0.
        for (int c : cols)
            n = std::max(n, names ? qint64(cell(rec, c).split(u',', Qt::SkipEmptyParts).size()) : count(cell(rec, c)));
        return n;
    };
    qint64 guests = 0;
    for (int r = run.skipFirst ? 1 : 0; r < run.records.size(); ++r) {
        const QStringList& rec = run.records[r];
        if (run.groups) {
            // A group adds its three member counts together and no guest for the record itself.
            for (const QList<int>& cols : membersAt)
                guests += most(rec, cols, false);
            continue;
        }
        // An updating run does not count the record itself, only its escorts.
        if (!run.updateExisting)
            ++guests;
        if (run.generateEscorts) {
            // With the names "Anna,Ben" and the number 5, the record plans max(2, 5) = 5 escorts,
            // or 6 guests with its own.
            guests += std::min<qint64>(MaxGeneratedGuests,
                                       std::max(most(rec, namesAt, true), most(rec, escortsAt, false)));
        }
    }
    return guests;
}

QString CheckPlannedGuests(const TTextImportRun& run)
{
    const qint64 guests = PlannedGuests(run);
    // Exactly MaxImportGuests is still allowed.
    if (guests <= MaxImportGuests)
        return {};
    return Msg("IMPORT_TOO_MANY_GUESTS",
               "The text would make %d guests (with their escorts and the members of its groups); one import makes "
               "at most %d. Nothing was imported.",
               {guests, MaxImportGuests});
}

// Hands the records to the list in portions and reports after each. A null list does nothing and
// leaves result untouched.
void RunTextImport(TPersonList* list, const TTextImportRun& run, TImportResultData* result,
                   const TImportProgress& progress, int portion)
{
    if (!list)
        return;
    // The windows catch up once, when every portion is in.
    TListNoticeHold hold(list->OwnerEvent());
    const int total = static_cast<int>(run.records.size());
    // Updates key the whole list once, groups are few: one portion each.
    if (run.groups || run.updateExisting || portion <= 0)
        portion = std::max(total, 1);
    // The skipped header counts as done. With 10 records and a portion of 4, progress is told 5, 9
    // and 10.
    int done = run.skipFirst ? std::min(1, total) : 0;
    while (done < total) {
        const int n = std::min(portion, total - done);
        const QList<QStringList> part = run.records.mid(done, n);
        if (run.groups)
            list->ImportRecordsGroup(part, run.columns, false, result);
        else
            list->ImportRecords(part, run.matchColumns, run.columns, run.updateExisting, false, result);
        done += n;
        // Progress may be left empty. When it returns false no further portion is started, but
        // those already handed to the list are not taken back here.
        if (progress && !progress(done, total))
            break;
    }
}

} // namespace ovexchange
