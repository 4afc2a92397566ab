// 8-bit encodings: the conversions between the library's UTF-16 text and the
// bytes that a font, a PDF text string, a PostScript encoding vector or a
// document's input encoding expects.
//
// TPDFEncodings has tables of its own for Windows code page 1252 (the PDF
// WinAnsiEncoding), PDFDocEncoding and five symbol and DOS encodings, writes
// UTF-16BE for PDF text strings and CID fonts, and hands every other name to
// iconv. Encoding names are compared without regard to ASCII case.
#ifndef OVL_FONTS_ENCODINGS_H
#define OVL_FONTS_ENCODINGS_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <iconv.h>

#include "core/containers.h"
#include "core/uwstring.h"

// A converter the encoding service looks up by name.
class IExtraEncoding {
public:
    virtual ~IExtraEncoding() = default;
    // The bytes of the characters the encoding has; the others are left out.
    virtual std::string FromUnicode(const uwstring& text) = 0;
    // The bytes of the longest prefix the encoding can show; firstMissing is
    // the index of the first character it lacks (-1 when none), count the
    // number of characters converted.
    virtual std::string FromUnicodeUntilMissing(const uwstring& text, int& firstMissing, int& count) = 0;
    virtual uwstring ToUnicode(std::string_view bytes) = 0;
};

// Only the space is shown.
class TWingdingsConversion : public IExtraEncoding {
public:
    std::string FromUnicode(const uwstring& text) override;
    std::string FromUnicodeUntilMissing(const uwstring& text, int& firstMissing, int& count) override;
    uwstring ToUnicode(std::string_view bytes) override { return uwstring(); }
};

// Encodes through a reverse table of a byte -> character table; a conversion
// that decodes nothing (the symbol fonts are only ever encoded to).
class TTableConversion : public IExtraEncoding {
public:
    std::string FromUnicode(const uwstring& text) override;
    std::string FromUnicodeUntilMissing(const uwstring& text, int& firstMissing, int& count) override;
    uwstring ToUnicode(std::string_view bytes) override { return uwstring(); }

protected:
    TTableConversion();
    // The byte of a unit, 0 when the encoding lacks it.
    virtual uint8_t Lookup(char16_t unit) const;
    void Enter(char16_t unit, uint8_t code) { m_reverse.Put(unit, code); }

private:
    TInt32HashTable<uint8_t> m_reverse;
};

// The Symbol or ZapfDingbats font encoding (codes 0x20-0xFF).
class TSymbolConversion : public TTableConversion {
public:
    explicit TSymbolConversion(const uint16_t table[256]);
};

// Symbol TrueType fonts: characters below U+0100 and in U+F000-U+F0FF become
// their low byte.
class TSymbolTTConversion : public IExtraEncoding {
public:
    std::string FromUnicode(const uwstring& text) override;
    std::string FromUnicodeUntilMissing(const uwstring& text, int& firstMissing, int& count) override;
    uwstring ToUnicode(std::string_view bytes) override { return uwstring(); }
};

// IBM code page 437.
class TCp437Conversion : public TTableConversion {
public:
    TCp437Conversion();
    uwstring ToUnicode(std::string_view bytes) override;

protected:
    uint8_t Lookup(char16_t unit) const override;
};

class TPDFEncodings {
public:
    TPDFEncodings();
    TPDFEncodings(const TPDFEncodings&) = delete;
    TPDFEncodings& operator=(const TPDFEncodings&) = delete;
    virtual ~TPDFEncodings();

    // Characters the encoding cannot show are left out. Throws encoding_error
    // for a name that is no table, no extra encoding and unknown to iconv.
    std::string FromUnicode(const uwstring& text, std::string_view encoding);
    // The bytes of the longest prefix the encoding can show.
    std::string FromUnicodeUntilMissing(const uwstring& text, std::string_view encoding, int& firstMissing, int& count);
    uwstring ToUnicode(std::string_view bytes, std::string_view encoding);

    // The Cp1252 code of a character in WinAnsi mode, 0 when there is none.
    uint8_t WinAnsiCode(char16_t c) const;

private:
    std::string Convert(const uwstring& text, std::string_view encoding, bool untilMissing, int& firstMissing,
                        int& count);

    TInt32HashTable<uint8_t> m_winAnsiReverse;
    TInt32HashTable<uint8_t> m_pdfDocReverse;
    THashMap<std::unique_ptr<IExtraEncoding>> m_extraEncodings;
};

// UTF-8 through two iconv converters opened on first use.
class TPRTUTF8Encoding {
public:
    TPRTUTF8Encoding() = default;
    TPRTUTF8Encoding(const TPRTUTF8Encoding&) = delete;
    TPRTUTF8Encoding& operator=(const TPRTUTF8Encoding&) = delete;
    ~TPRTUTF8Encoding();

    // Invalid input is skipped. Throws encoding_error when no converter opens.
    uwstring ToUnicode(std::string_view bytes);
    std::string FromUnicode(const uwstring& text);

private:
    iconv_t m_toUnicode = reinterpret_cast<iconv_t>(-1);
    iconv_t m_fromUnicode = reinterpret_cast<iconv_t>(-1);
};

// Base64 (RFC 4648 alphabet, padding, no line breaks).
class TBase64Encoder {
public:
    TBase64Encoder();
    std::string Encode(std::string_view bytes) const;

private:
    static const char kAlphabet[];
    int8_t m_values[256];  // value of each alphabet byte, -1 for others
};

// The library's one instance of each service.
TPDFEncodings& pdf_encodings();
TPRTUTF8Encoding& utf8_encoding();
const TBase64Encoder& base64_encoder();

#endif
