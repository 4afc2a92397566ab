#pragma once
// Characters a file cannot carry.
//
// A text the program holds may contain characters that XML 1.0 cannot
// carry at all (the C0 controls other than tab, LF and CR, U+FFFE, U+FFFF,
// lone surrogates), and a line of an ini file cannot hold a line break.
// Writers put such a character as the mark U+FDD0 (a noncharacter, which
// no text holds), the upper-case hexadecimal digits of its UTF-16 code unit
// and ";": U+0001 becomes "\uFDD0" "1;", a lone U+D800 "\uFDD0" "D800;".
// The mark itself is written so too ("\uFDD0" "FDD0;"). In XML the mark is
// written as the reference "&#xFDD0;".
//
// Readers undo it: the XML reader (xmlreader.h) in every text and attribute
// value it hands on, the ini files in names and values. A mark that is not
// followed by one to four hexadecimal digits and ";" stands for itself.

#include <QString>

namespace ov {

inline constexpr char16_t kHiddenCharMark = 0xFDD0;

// The digits and ";" that follow the mark for `c`.
QString HiddenCharCode(char16_t c);
// `text` with every mark sequence replaced by its character.
QString DecodeHiddenChars(const QString& text);

// True when the UTF-16 unit at i is a surrogate without its partner.
bool IsLoneSurrogateAt(const QString& text, qsizetype i);
// True for a code unit XML 1.0 cannot carry (surrogates are judged with
// IsLoneSurrogateAt).
inline bool IsXmlForbiddenUnit(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}
// True when every character of the text can stand in XML 1.0 as itself or
// as a character reference (no mark needed).
bool XmlCanCarry(const QString& text);

// What an ini line holds: a value, a key or a section name.
enum class IniPart { Value, Key, Section };
// The text with every character that would change the line marked: line
// breaks and other controls, the mark, lone surrogates, U+FFFE and U+FFFF,
// blanks at either end (the reader trims them); in a key also "=" and a
// leading ";" or "["; in a section name also "]".
QString EncodeIniText(const QString& text, IniPart part);

} // namespace ov
