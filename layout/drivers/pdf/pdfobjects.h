// The PDF object model. Everything the PDF driver produces is held in memory
// as objects of the TPDFBase family and written in one pass when the document
// is finished; each class writes the exact text of its PDF object.
//
// Ownership: arrays own their elements, dictionaries their keys and values,
// streams their filters, an owning TPDFRef its object. Operations that take
// ownership take std::unique_ptr; everything else holds plain pointers.
// Lengths and coordinates reach the model as integers in thousandths of a
// point and are written with exactly three decimals.
#ifndef OVL_DRIVERS_PDF_PDFOBJECTS_H
#define OVL_DRIVERS_PDF_PDFOBJECTS_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/containers.h"
#include "core/strutil.h"
#include "drivers/drvimage.h"
#include "drivers/namedictionary.h"
#include "fonts/drvfont.h"
#include "fonts/rounding.h"

class TPDFDocumentBase;
class TPDFName;

// Texts shared with the PostScript object model.
// "/" and the name with every byte that PDF reserves written as #XX; a NUL
// byte, which no PDF name may hold, is left out.
std::string pdf_name_text(std::string_view name);
// The value in thousandths written with three decimals.
std::string pdf_fixed_text(int thousandths);

class TPDFBase {
public:
    TPDFBase() = default;
    TPDFBase(const TPDFBase&) = delete;
    TPDFBase& operator=(const TPDFBase&) = delete;
    virtual ~TPDFBase() = default;
    // The object a reference stands for; the object itself otherwise.
    virtual TPDFBase* Resolve() { return this; }
    // Stores a dictionary entry; objects that are no dictionary drop both.
    virtual void Set(std::unique_ptr<TPDFName> key, std::unique_ptr<TPDFBase> value) {}
    // Appends bytes to stream data; objects that are no stream ignore it.
    virtual void Append(std::string_view text) {}
    virtual int PageCount() const { return 0; }
    virtual std::string Serialize() { return std::string(); }
    // Appends the text of Serialize; a stream appends its data straight
    // into the file's text instead of through a copy of its own.
    virtual void AppendTo(std::string& out) { out += Serialize(); }

    // Convenience: Set with a new name object of the key text.
    void Set(std::string_view key, std::unique_ptr<TPDFBase> value);
};

class TPDFNumber : public TPDFBase {
public:
    // Wider than the 32 bits of the file format's integers, so that stream
    // lengths of huge streams stay right.
    explicit TPDFNumber(int64_t value) : m_value(value) {}
    int64_t Value() const { return m_value; }
    std::string Serialize() override;

private:
    int64_t m_value;
};

// A real carried as an integer in thousandths.
class TPDFFloat : public TPDFBase {
public:
    // The argument is already in thousandths; it is rounded, not scaled.
    explicit TPDFFloat(double thousandths) : m_value(round_half_away(thousandths)) {}
    int32_t Value() const { return m_value; }
    std::string Serialize() override;

private:
    int32_t m_value;
};

class TPDFBool : public TPDFBase {
public:
    explicit TPDFBool(bool flag) : m_flag(flag) {}
    std::string Serialize() override { return m_flag ? "true" : "false"; }

private:
    uint8_t m_flag;
};

// A colour operator: gray, RGB or CMYK components for filling or stroking.
class TPDFColor : public TPDFBase {
public:
    enum Kind { kindGray = 0, kindRgb = 1, kindCmyk = 2 };
    enum Usage { usageFill = 0, usageStroke = 1 };

    TPDFColor(int kind, int usage, uint8_t c1, uint8_t c2 = 0, uint8_t c3 = 0, uint8_t c4 = 0)
        : m_kind(kind), m_usage(usage), m_c{c1, c2, c3, c4}
    {
    }
    // Equal kind and equal components of those the kind uses.
    bool Equals(int kind, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4) const;
    std::string Serialize() override;
    // Serialize's text, made once: a colour is set again at every text block.
    const std::string& OperatorText()
    {
        if (m_text.empty())
            m_text = Serialize();
        return m_text;
    }

private:
    int32_t m_kind;
    int32_t m_usage;
    uint8_t m_c[4];
    std::string m_text;
};

class TPDFName : public TPDFBase {
public:
    explicit TPDFName(std::string text) : m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }
    // h = h * 31 + byte over the text, computed once (again only while 0).
    uint32_t Hash()
    {
        if (m_hash == 0)
            m_hash = name_hash(m_text);
        return m_hash;
    }
    std::string Serialize() override { return pdf_name_text(m_text); }

private:
    uint32_t m_hash = 0;
    std::string m_text;
};

// Preformatted operator text: escaped, without parentheses.
class TPDFLiteral : public TPDFBase {
public:
    explicit TPDFLiteral(std::string text) : m_text(std::move(text)) {}
    std::string Serialize() override { return pdf_escape_string(m_text); }

private:
    std::string m_text;
};

class TPDFString : public TPDFBase {
public:
    explicit TPDFString(std::string text) : m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }
    std::string Serialize() override;

private:
    std::string m_text;
};

class TPDFArray : public TPDFBase {
public:
    TPDFArray() = default;
    ~TPDFArray() override;
    // Appends; the array takes ownership (a null element is kept and skipped
    // when written).
    void Add(std::unique_ptr<TPDFBase> object) { m_elements.Add(object.release()); }
    int Count() const { return m_elements.Count(); }
    TPDFBase* At(int index) const { return m_elements[index]; }
    std::string Serialize() override;

private:
    TList<TPDFBase*> m_elements;
};

// Four numbers x0 y0 x1 y1, as reals (thousandths) or as integers.
class TPDFRect : public TPDFArray {
public:
    TPDFRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool reals);
};

// The entry table of a dictionary (the PostScript model's too).
using TPdfHashTable = TNameDictionary<TPDFName, TPDFBase>;

class TPDFDictionary : public TPDFBase {
public:
    TPDFDictionary() = default;
    // Also stores /Type with a name of the given text.
    explicit TPDFDictionary(std::string_view type);

    // Both must be given, else nothing is stored. A present key keeps its key
    // object (and place) and gets the new value; the old value and the new
    // key object are destroyed.
    using TPDFBase::Set;
    void Set(std::unique_ptr<TPDFName> key, std::unique_ptr<TPDFBase> value) override;
    // Removes an entry and destroys its key and value; false when absent.
    bool Remove(std::string_view key) { return m_entries.Remove(key); }
    // The stored value (not owned by the caller), or null.
    TPDFBase* Get(std::string_view key) const { return m_entries.Find(key); }
    bool Contains(std::string_view key) const { return m_entries.Contains(key); }
    int EntryCount() const { return m_entries.Count(); }
    const TPdfHashTable& Entries() const { return m_entries; }
    std::string Serialize() override { return m_entries.Serialize(); }

private:
    TPdfHashTable m_entries;
};

// A reference "n 0 R" to an indirect object. Built with a document, it joins
// the document's object list and takes the next object number.
// A reference that goes away before the file is written leaves a free entry
// in the object list, so the numbers of the others stay valid.
class TPDFRef : public TPDFBase {
public:
    TPDFRef(TPDFDocumentBase* document, TPDFBase* object, bool owns);
    ~TPDFRef() override;
    // Another reference to the object of an owning reference: the same
    // object and number, owning nothing and not listed again.
    static std::unique_ptr<TPDFRef> Alias(const TPDFRef& owner);

    TPDFBase* Resolve() override { return m_object; }
    using TPDFBase::Set;
    void Set(std::unique_ptr<TPDFName> key, std::unique_ptr<TPDFBase> value) override;
    void Append(std::string_view text) override;
    int PageCount() const override { return m_object ? m_object->PageCount() : 0; }
    std::string Serialize() override;

    // "n 0 obj\n", the object's text, "\nendobj\n", appended to out or
    // returned.
    void WriteObject(std::string& out);
    std::string WriteObject();

    TPDFBase* Object() const { return m_object; }
    bool Owns() const { return m_owns; }
    int Number() const { return m_number; }
    int Generation() const { return m_generation; }
    // Byte offset of the object in the file, set while the file is written.
    uint64_t Offset() const { return m_offset; }
    void SetOffset(uint64_t offset) { m_offset = offset; }

private:
    TPDFDocumentBase* m_document;
    TPDFBase* m_object;
    bool m_owns;
    uint64_t m_offset = 0;
    int32_t m_number = 0;
    int32_t m_generation = 0;
};

// Encode filters of streams.
class TPDFFilter {
public:
    virtual ~TPDFFilter() = default;
    // Replaces the bytes by their encoded form; false leaves them unchanged.
    virtual bool Encode(std::string& data) = 0;
    // The name of the matching decode filter.
    virtual const char* DecodeName() const = 0;
};

class TPDFASCII85Filter : public TPDFFilter {
public:
    bool Encode(std::string& data) override;
    const char* DecodeName() const override { return "ASCII85Decode"; }
};

class TPDFFlateFilter : public TPDFFilter {
public:
    bool Encode(std::string& data) override;
    const char* DecodeName() const override { return "FlateDecode"; }
};

// The level of libdeflate at which PDF streams are compressed: the files stay
// within 1 % of the size zlib's best compression gives, several times faster.
constexpr int kFlateLevel = 6;
// Deflate (libdeflate, whole buffer) into a zlib stream; false (data
// unchanged) on failure.
bool flate_compress(std::string& data);

class TPDFStream : public TPDFDictionary {
public:
    enum Type {
        typePlain = 0,    // no filter
        typeASCII85 = 1,  // [ /ASCII85Decode ]
        typeFlate = 2,    // [ /FlateDecode ]
        typeDCT = 3,      // [ /DCTDecode ], data already JPEG
        typeFlate85 = 4,  // [ /ASCII85Decode /FlateDecode ]
    };

    explicit TPDFStream(int type);
    // The /Filter entry of the type with the given encoders (tests use this
    // to see what a failing encoder does).
    TPDFStream(int type, std::unique_ptr<TPDFFilter> firstFilter, std::unique_ptr<TPDFFilter> secondFilter);
    ~TPDFStream() override = default;

    void Append(std::string_view text) override { m_data.append(text); }
    // Takes the bytes as the stream's whole data.
    void SetData(std::string data) { m_data = std::move(data); }
    const std::string& Data() const { return m_data; }
    // The data to append to in place (a page's contents).
    std::string& MutableData() { return m_data; }
    bool IsEncoded() const { return m_encoded; }

    // Encodes the data once, sets /Length, then dictionary text, "\nstream\n",
    // data and "\nendstream". A filter that fails is taken out of /Filter, so
    // the data is written as it is and still read correctly.
    std::string Serialize() override;
    void AppendTo(std::string& out) override;

private:
    std::unique_ptr<TPDFFilter> m_firstFilter;
    std::unique_ptr<TPDFFilter> m_secondFilter;
    std::string m_data;
    bool m_encoded = false;
};

// A font program.
class TPDFFontStream : public TPDFStream {
public:
    // /Length of the data and, when subtype is not empty, /Subtype.
    TPDFFontStream(std::string_view data, std::string_view subtype);
    // /Length and /Length1, /Length2, ... of the given lengths.
    TPDFFontStream(std::string_view data, const TList<int>& lengths);
};

class TPDFImageStream : public TPDFStream {
public:
    // With an image that supplies data the stream gets the data and the
    // image entries; otherwise it stays empty and untyped.
    TPDFImageStream(TPDFName* resourceName, std::unique_ptr<TDRV_Image> image, int type);
    TPDFName* ResourceName() const { return m_resourceName; }
    TDRV_Image* Image() const { return m_image.get(); }

private:
    TPDFName* m_resourceName;  // not owned
    std::unique_ptr<TDRV_Image> m_image;
};

// The per-document font of a PDF document: its font dictionary.
class TPDFFont : public TDRV_Font, public TPDFDictionary {
public:
    TPDFFont(TDRV_Document* document, TPRT_BaseFont* font, bool subset);
    int GetDocumentKind() const override { return TDRV_Document::kindPdf; }

    // Set by the font writer when the font program went into the document;
    // a font that merely claims to be embedded never counts for PDF/A.
    bool HasProgram() const { return m_hasProgram; }
    void SetHasProgram(bool on) { m_hasProgram = on; }

private:
    bool m_hasProgram = false;
};

// The /Font resource dictionary; knows its document.
class TPDFFontInfo : public TPDFDictionary {
public:
    explicit TPDFFontInfo(TPDFDocumentBase* document) : m_document(document) {}
    TPDFDocumentBase* Document() const { return m_document; }

private:
    TPDFDocumentBase* m_document;
};

class TPDFPages;

// A page: a dictionary with /Type /Page whose appended text goes to its
// contents stream.
class TPDFPage : public TPDFDictionary {
public:
    explicit TPDFPage(TPDFPages* node) : TPDFDictionary("Page"), m_node(node) {}
    void Append(std::string_view text) override;
    int PageCount() const override { return 1; }

    TPDFPages* Node() const { return m_node; }
    // The owning reference to the contents stream; also stored as /Contents.
    void SetContents(std::unique_ptr<TPDFRef> contents);
    TPDFRef* Contents() const { return m_contents; }

private:
    TPDFPages* m_node;
    TPDFRef* m_contents = nullptr;  // owned through /Contents
};

// A node of the page tree (one level deep): /Type /Pages with /Kids, /Count.
class TPDFPages : public TPDFDictionary {
public:
    TPDFPages(TPDFDocumentBase* document, TPDFPages* parent);
    int PageCount() const override;

    // Appends an owning reference to the page (the next object number) to
    // /Kids, creating the array on first use, and sets /Count.
    TPDFRef* AddKid(std::unique_ptr<TPDFBase> kid);
    TPDFArray* Kids() const { return m_kids; }
    TPDFDocumentBase* Document() const { return m_document; }
    TPDFPages* Parent() const { return m_parent; }
    int DefaultHeight = 0;  // thousandths of a point
    int DefaultWidth = 0;

private:
    TPDFDocumentBase* m_document;
    TPDFPages* m_parent;
    TPDFArray* m_kids = nullptr;  // owned as /Kids
};

class TPDFCatalog : public TPDFDictionary {
public:
    TPDFCatalog() : TPDFDictionary("Catalog") {}
    int PageCount() const override { return m_root ? m_root->PageCount() : 0; }

    // Makes the page tree root known; the reference becomes /Pages.
    void SetPageTree(TPDFPages* root, std::unique_ptr<TPDFRef> reference);
    TPDFPages* PageTreeRoot() const { return m_root; }
    TPDFRef* PageTreeRef() const { return m_rootRef; }
    TPDFStream* MetadataStream = nullptr;  // PDF/A only; owned through /Metadata

private:
    TPDFPages* m_root = nullptr;
    TPDFRef* m_rootRef = nullptr;  // owned as /Pages
};

class TPDFShading;
class TSVGGradient;
class TAffineMatrix;

// A shading pattern that fills a path with a gradient (linear: axial
// shading, radial: radial shading) whose colour function interpolates the
// gradient's stops. The geometry (/Coords of the shading, /Matrix of the
// pattern) depends on the path that uses it and is filled in by Place.
class TPDFPattern : public TPDFDictionary {
public:
    // Builds the shading of a linear or radial gradient with two or more
    // stops; any other gradient leaves the pattern without a shading.
    TPDFPattern(TPDFDocumentBase* document, std::string resourceName, int patternType, const TSVGGradient& gradient);
    const std::string& ResourceName() const { return m_resourceName; }
    std::string GetName() const { return m_resourceName; }
    TPDFDocumentBase* Document() const { return m_document; }
    TPDFShading* Shading() const { return m_shading; }
    // Fits the gradient to a path: its bounding box in content thousandths
    // (y already flipped), the page height and the path's matrix. A box
    // without a point keeps the placement the pattern has.
    void Place(int minX, int minY, int maxX, int maxY, int pageHeight, const TAffineMatrix& matrix);

private:
    void BuildShading(int shadingType, const TSVGGradient& gradient);

    std::string m_resourceName;
    TPDFDocumentBase* m_document;
    TPDFShading* m_shading = nullptr;  // owned through /Shading
};

class TPDFShading : public TPDFDictionary {
public:
    TPDFShading(TPDFDocumentBase* document, int shadingType);
    ~TPDFShading() override;
    // The copy of the gradient the shading reads its stops and geometry from.
    void SetGradient(std::unique_ptr<TSVGGradient> gradient);
    const TSVGGradient* Gradient() const { return m_gradient.get(); }
    TPDFDocumentBase* Document() const { return m_document; }
    // /Coords of the shading and /Matrix of its pattern for a path's box.
    void SetCoords(TPDFPattern* pattern, int minX, int minY, int maxX, int maxY, int pageHeight,
                   const TAffineMatrix& matrix);
    // /Coords straight from the gradient's own values (fractions of the box,
    // or user units): what a pattern that no path has used yet carries.
    void SetInitialCoords();

private:
    std::unique_ptr<TSVGGradient> m_gradient;
    TPDFDocumentBase* m_document;
};

class TPDFFunction : public TPDFDictionary {
public:
    // /FunctionType and /Domain [ 0.000 1.000 ].
    explicit TPDFFunction(int functionType);
};

// The RGB colour array of a colour code ("R" + red, green, blue or "G" +
// gray; anything else black), each component c written as c / 255.
std::unique_ptr<TPDFArray> pdf_color_array(const std::string& paint);

#endif
