#pragma once
// The one checked formatter of the program.
//
// Texts from language files are format strings in the classic form
// "%[index:][-][width][.precision]type" (types d u x e f g n m s p, "%%" for a
// percent sign). They come from outside the code, so they are never handed to
// printf-style formatting: FormatChecked parses them, checks that every
// placeholder fits an argument of the right kind, and only then formats.
// When a translated text does not fit its arguments, the caller's built-in
// default text is formatted instead.
//
//   QString t = ov::FormatChecked(LocalizedText("PROMPT_TEXTS", key, def), def,
//                                 {name, count});

#include <QString>

#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace ov {

// One argument of a format: an integer, a floating-point number or a text.
class FormatArg {
public:
    enum class Kind { Integer, Float, Text };

    FormatArg(int v) : kind_(Kind::Integer), int_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Integer), int_(v) {}
    FormatArg(long v) : kind_(Kind::Integer), int_(v) {}
    FormatArg(long long v) : kind_(Kind::Integer), int_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Integer), int_(static_cast<long long>(v)) {}
    FormatArg(double v) : kind_(Kind::Float), float_(v) {}
    FormatArg(const QString& v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), text_(QString::fromUtf8(v)) {}

    Kind kind() const { return kind_; }
    long long toInteger() const { return int_; }
    double toFloat() const { return kind_ == Kind::Float ? float_ : static_cast<double>(int_); }
    const QString& toText() const { return text_; }

private:
    Kind kind_;
    long long int_ = 0;
    double float_ = 0.0;
    QString text_;
};

using FormatArgs = std::vector<FormatArg>;

// Formats `format` with `args`; nothing when a placeholder is malformed,
// refers to a missing argument or does not fit the argument's kind
// (d, u, x need an integer; e, f, g, n, m a number; s a text).
std::optional<QString> TryFormat(const QString& format, std::span<const FormatArg> args);

// Formats `text`; when it does not fit the arguments, formats `defaultText`;
// when that does not fit either (a fault of the caller), returns `defaultText`
// as it is.
QString FormatChecked(const QString& text, const QString& defaultText, std::span<const FormatArg> args);
QString FormatChecked(const QString& text, const QString& defaultText, std::initializer_list<FormatArg> args);

} // namespace ov
