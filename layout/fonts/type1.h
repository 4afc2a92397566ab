// Type 1 fonts: configured by their AFM metrics file, measured from it, and
// embedded with the program of the same name (PFB; or a raw or PFA program,
// ".t1" or ".pfa", split into its three parts as a PFB holds them).
//
// AFM and program files are untrusted: the AFM reader refuses a file whose
// sections do not close; the program reader checks every segment's marker,
// type and length against the bytes of the file.
#ifndef OVL_FONTS_TYPE1_H
#define OVL_FONTS_TYPE1_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"
#include "fonts/basefont.h"

struct TCharMetrics {
    int code = -1;
    int width = 250;
    std::string name;
    bool operator==(const TCharMetrics&) const = default;
};

struct TKerningInfo {
    std::string second;
    int adjustment = 0;
};

// The three parts of a Type 1 program: clear text, the eexec-encrypted
// binary part and the closing zeros with "cleartomark".
struct TType1Program {
    std::string segments[3];
    bool Empty() const { return segments[0].empty() && segments[1].empty() && segments[2].empty(); }
    std::string Joined() const { return segments[0] + segments[1] + segments[2]; }
};

// Reads the segments of a PFB file. Raises format_error "Start marker
// missing", "Incorrect segment type" or "segment longer than the file".
TType1Program read_pfb(std::string_view bytes);
// Refuses a program that is cut short or damaged (format_error): its
// encrypted part must decrypt to the end of a font's private part ("mark
// currentfile closefile") and be followed by the closing "cleartomark".
void check_type1_program(const TType1Program& program);
// Splits a program without segment headers (PFA text, or clear text with a
// binary encrypted part) at "eexec" and at the closing zeros; the hexadecimal
// encrypted part of a PFA becomes binary. Raises format_error when there is
// no "eexec".
TType1Program split_type1_program(std::string_view bytes);

class TPRT_T1Font : public TPRT_BaseFont {
public:
    TPRT_T1Font(const std::string& fileName, const std::string& encoding, bool embedded, bool subset);
    // The same over AFM text already read (tests, fuzzing).
    struct TAfmText {
        std::string_view text;
    };
    TPRT_T1Font(TAfmText afm, const std::string& fileName, const std::string& encoding, bool embedded);
    ~TPRT_T1Font() override = default;

    int GetCharMetrics(int code, int character, const std::string& glyphName) override;
    int GetMetric(int kind, double size) override;
    int GetWeight() override { return m_weight; }
    bool IsItalic() override { return m_italicAngle != 0; }
    std::string GetEncodingName() override { return m_encoding; }

    // Reads the AFM text; raises format_error for a section that does not end.
    void ParseAfm(std::string_view text);

    // The program for embedding: the PFB file, else the ".t1" or ".pfa" file
    // of the same name; empty when none opens. Malformed, cut or damaged
    // programs raise format_error.
    TType1Program ReadProgram() const;

    bool IsStandardFont() const { return m_standardFont; }
    int GetItalicAngle() const { return m_italicAngle; }
    bool IsFixedPitch() const { return m_fixedPitch; }
    int GetCapHeight() const { return m_capHeight; }
    int GetAscender() const { return m_ascender; }
    int GetDescender() const { return m_descender; }
    int GetStemV() const { return m_stdVW; }
    const int* GetFontBox() const { return m_fontBox; }
    int GetFirstChar() const { return 0; }
    int GetLastChar() const { return 255; }

private:
    void Finish();

    std::string m_afmPath;
    std::string m_encoding;
    bool m_standardFont = false;
    int m_weight = 400;
    int m_italicAngle = 0;
    bool m_fixedPitch = false;
    std::string m_characterSet;
    int m_fontBox[4] = {-50, -200, 1000, 900};
    int m_underlinePosition = -100;
    int m_underlineThicknessAfm = 50;
    std::string m_encodingScheme = "FontSpecific";
    int m_capHeight = 700, m_xHeight = 480, m_ascender = 800, m_descender = -200;
    int m_stdHW = 0, m_stdVW = 80;
    TIntHashTable<TCharMetrics> m_byCode;
    TCHashMap<TCharMetrics> m_byName;
    THashMap<std::unique_ptr<std::vector<TKerningInfo>>> m_kerning;
};

#endif
