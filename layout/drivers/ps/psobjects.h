// The PostScript object model: the structured pieces of PostScript output
// (font, shading and pattern dictionaries, matrices, the Type 42 sfnts
// data), each written in place as PostScript text. Numbers, reals, booleans
// and names are written exactly as in PDF; arrays break their lines, an empty
// dictionary writes nothing.
//
// TPSDocumentBase is what the fonts need of a PostScript document (its fonts
// are written through it); the PostScript document of the driver derives
// from it.
#ifndef OVL_DRIVERS_PS_PSOBJECTS_H
#define OVL_DRIVERS_PS_PSOBJECTS_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"
#include "drivers/namedictionary.h"
#include "fonts/drvfont.h"

class TPSName;
class TDRV_Image;

// "/" and the name with blanks, controls, bytes above 126 and every PostScript
// delimiter written as #XX (the PDF name form, which PostScript reads as one
// plain name token), so a name can never end early or start a procedure.
std::string ps_name_text(std::string_view name);
// The name as ps_name_text writes it, without the "/": for document
// structure comments, which must not be broken by a line end in a name.
std::string dsc_name(std::string_view name);

class TPSDocumentBase : public TDRV_Document {
public:
    TPSDocumentBase();
    int GetDocumentKind() const override { return kindPostScript; }
    // A TPSFont.
    TDRV_Font* MakeFont(TPRT_BaseFont* font, bool subset) override;
    // A PostScript font writes its resources (TPRT_BaseFont::WritePostScriptFont).
    void WriteFont(TPRT_BaseFont& font, TDRV_Font& documentFont) override;
    // Writes the encoding vector of the named encoding once per document.
    virtual void AddEncoding(const std::string& encodingName) = 0;
    // Defines the font _<fontName>_<encodingName> as the printer's font
    // re-encoded with the encoding vector.
    virtual void AddReencodedFont(const std::string& fontName, const std::string& encodingName) = 0;
    // Defines the font _<fontName>_<encodingName> as the printer's font with
    // its own built-in encoding (Symbol and ZapfDingbats, whose glyphs no
    // text encoding names).
    virtual void AddFontInOwnEncoding(const std::string& fontName, const std::string& encodingName) {}
};

class TPSBase {
public:
    TPSBase() = default;
    TPSBase(const TPSBase&) = delete;
    TPSBase& operator=(const TPSBase&) = delete;
    virtual ~TPSBase() = default;
    // Stores a dictionary entry; objects that are no dictionary drop both.
    virtual void Set(std::unique_ptr<TPSName> key, std::unique_ptr<TPSBase> value) {}
    // Appends text to a fragment; others ignore it.
    virtual void Append(std::string_view text) {}
    virtual std::string Serialize() { return std::string(); }

    // Convenience: Set with a new name object of the key text.
    void Set(std::string_view key, std::unique_ptr<TPSBase> value);
};

class TPSNumber : public TPSBase {
public:
    explicit TPSNumber(int32_t value) : m_value(value) {}
    std::string Serialize() override;

private:
    int32_t m_value;
};

class TPSFloat : public TPSBase {
public:
    // The argument is in thousandths; it is rounded half away from zero.
    explicit TPSFloat(double thousandths);
    std::string Serialize() override;

private:
    int32_t m_value;
};

class TPSBool : public TPSBase {
public:
    explicit TPSBool(bool flag) : m_flag(flag) {}
    std::string Serialize() override { return m_flag ? "true" : "false"; }

private:
    uint8_t m_flag;
};

class TPSName : public TPSBase {
public:
    explicit TPSName(std::string text) : m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }
    uint32_t Hash()
    {
        if (m_hash == 0)
            m_hash = name_hash(m_text);
        return m_hash;
    }
    std::string Serialize() override;

private:
    uint32_t m_hash = 0;
    std::string m_text;
};

// "[", the elements with a line break after those at index 8, 16, ..., " ]".
class TPSArray : public TPSBase {
public:
    TPSArray() = default;
    // A matrix of six numbers.
    TPSArray(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
    // A box of four numbers.
    TPSArray(int32_t a, int32_t b, int32_t c, int32_t d);
    ~TPSArray() override;
    void Add(std::unique_ptr<TPSBase> object) { m_elements.Add(object.release()); }
    int Count() const { return m_elements.Count(); }
    std::string Serialize() override;

private:
    TList<TPSBase*> m_elements;
};

// The entry table of a dictionary, the PDF model's (drivers/namedictionary.h).
using TPsHashTable = TNameDictionary<TPSName, TPSBase>;

class TPSDictionary : public TPSBase {
public:
    TPSDictionary() = default;
    // Also stores /Type with a name of the given text.
    explicit TPSDictionary(std::string_view type);
    using TPSBase::Set;
    // As the PDF dictionary: both required; a present key keeps its key
    // object and place and gets the new value.
    void Set(std::unique_ptr<TPSName> key, std::unique_ptr<TPSBase> value) override;
    int EntryCount() const { return m_entries.Count(); }
    // Nothing at all for an empty dictionary, else the PDF dictionary text.
    std::string Serialize() override;

private:
    TPsHashTable m_entries;
};

// A piece of PostScript text written unchanged.
class TPSStream : public TPSBase {
public:
    TPSStream() = default;
    void Append(std::string_view text) override { m_text.append(text); }
    const std::string& Text() const { return m_text; }
    std::string Serialize() override { return m_text; }

protected:
    std::string m_text;
};

// One part of the font data of a Type 42 font: a table's bytes and the
// ascending offsets at which a new string may begin.
struct TPSFontPart {
    std::string tag;
    std::string bytes;
    std::vector<uint32_t> offsets;
};

// The sfnts array of hexadecimal strings built from the parts.
class TPSFontStream : public TPSStream {
public:
    explicit TPSFontStream(const std::vector<TPSFontPart>& parts);
};

// The per-document font of a PostScript document.
class TPSFont : public TDRV_Font, public TPSDictionary {
public:
    TPSFont(TDRV_Document* document, TPRT_BaseFont* font, bool subset) : TDRV_Font(document, font, subset) {}
    int GetDocumentKind() const override { return TDRV_Document::kindPostScript; }
};

class TPSPattern : public TPSDictionary {
public:
    explicit TPSPattern(std::string name) : m_name(std::move(name)) {}
    const std::string& PatternName() const { return m_name; }

private:
    std::string m_name;
};

class TPSShading : public TPSDictionary {
public:
    TPSShading() = default;
    void SetExtra(std::unique_ptr<TPSBase> extra) { m_extra = std::move(extra); }
    TPSBase* Extra() const { return m_extra.get(); }

private:
    std::unique_ptr<TPSBase> m_extra;
};

class TPSFunction : public TPSDictionary {
public:
    TPSFunction() = default;
};

// An image of a PostScript page: its name and the texts written around its
// data. Not serialised itself; does not own the image.
class TPSImageStream {
public:
    TPSImageStream(std::string name, TDRV_Image* image) : m_name(std::move(name)), m_image(image) {}
    virtual ~TPSImageStream() = default;
    const std::string& Name() const { return m_name; }
    TDRV_Image* Image() const { return m_image; }
    std::string Prefix;
    std::string Suffix;

private:
    std::string m_name;
    TDRV_Image* m_image;
};

#endif
