/*
 * Turns the in-memory PDF objects into file text. A container writes itself by asking its children
 * for their text, while a reference writes only its number there; the object's body comes
 * separately from WriteObject. Building a reference with a document enters it in that document's
 * object list, and destroying it withdraws the entry. Streams hold raw data until they are first
 * written, when their filters encode it in place, so content must be complete by then. Flate
 * encoding borrows its compressors from one pool shared by all threads.
 */
#include "drivers/pdf/pdfobjects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include <libdeflate.h>

#include "core/strutil.h"
#include "drivers/pdf/pdffile.h"

// ---------------------------------------------------------------------------
// Shared texts

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// True for bytes outside the printable range 0x21 to 0x7E, for the PDF delimiters, and for '#',
// which would otherwise read as the start of an escape.
bool is_pdf_name_escaped(unsigned char b)
{
    if (b <= 0x20 || b >= 0x7F)
        return true;
    switch (b) {
    case '#':
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}': return true;
    default: return false;
    }
}

}  // namespace

std::string pdf_name_text(std::string_view name)
{
    std::string out;
    out.reserve(name.size() + 1);
    out += '/';
    // Reading the bytes as unsigned keeps b >> 4 within 0 to 15 as a table index. The name "A B"
    // becomes /A#20B.
    for (unsigned char b : name) {
        if (b == 0)
            continue;
        if (is_pdf_name_escaped(b)) {
            out += '#';
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

std::string pdf_fixed_text(int thousandths) { return fixed_to_text(thousandths, 3); }

// ---------------------------------------------------------------------------
// Simple objects

void TPDFBase::Set(std::string_view key, std::unique_ptr<TPDFBase> value)
{
    // Goes to the virtual overload, so a dictionary stores the entry, a reference passes it on to
    // its object, and other objects drop it.
    Set(std::make_unique<TPDFName>(std::string(key)), std::move(value));
}

std::string TPDFNumber::Serialize() { return std::to_string(m_value); }

std::string TPDFString::Serialize()
{
    std::string out(1, '(');
    out += pdf_escape_string(m_text);
    out += ')';
    return out;
}

std::string TPDFFloat::Serialize() { return pdf_fixed_text(m_value); }

// The usage is not compared: a fill and a stroke colour with the same components count as equal.
bool TPDFColor::Equals(int kind, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4) const
{
    if (kind != m_kind)
        return false;
    switch (kind) {
    case kindRgb: return m_c[0] == c1 && m_c[1] == c2 && m_c[2] == c3;
    case kindCmyk: return m_c[0] == c1 && m_c[1] == c2 && m_c[2] == c3 && m_c[3] == c4;
    default: return m_c[0] == c1;
    }
}

std::string TPDFColor::Serialize()
{
    const int used = m_kind == kindRgb ? 3 : m_kind == kindCmyk ? 4 : 1;
    std::string out;
    for (int i = 0; i < used; ++i) {
        if (i > 0)
            out += ' ';
        // Integer division truncates: 128 gives 128000 / 255 = 501, written 0.501, while 255 gives
        // exactly 1.000.
        out += pdf_fixed_text(m_c[i] * 1000 / 255);
    }
    static const char* const kFill[3] = {" g", " rg", " k"};
    static const char* const kStroke[3] = {" G", " RG", " K"};
    // A kind that is neither RGB nor CMYK is treated as gray, as in the component count above, so
    // the index stays within the operator tables.
    const int k = m_kind == kindRgb ? 1 : m_kind == kindCmyk ? 2 : 0;
    if (m_usage == usageFill)
        out += kFill[k];
    else if (m_usage == usageStroke)
        out += kStroke[k];
    return out;
}

TPDFArray::~TPDFArray()
{
    for (TPDFBase* e : m_elements)
        delete e;
}

std::string TPDFArray::Serialize()
{
    std::string out = "[";
    for (TPDFBase* e : m_elements) {
        if (e) {
            out += ' ';
            out += e->Serialize();
        }
    }
    out += " ]";
    return out;
}

TPDFRect::TPDFRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool reals)
{
    // No scaling takes place: 612000 is written as 612.000 with reals and as 612000 without.
    for (int32_t v : {x0, y0, x1, y1}) {
        if (reals)
            Add(std::make_unique<TPDFFloat>(v));
        else
            Add(std::make_unique<TPDFNumber>(v));
    }
}

// ---------------------------------------------------------------------------
// Dictionaries

TPDFDictionary::TPDFDictionary(std::string_view type) { Set("Type", std::make_unique<TPDFName>(std::string(type))); }

void TPDFDictionary::Set(std::unique_ptr<TPDFName> key, std::unique_ptr<TPDFBase> value)
{
    m_entries.Set(std::move(key), std::move(value));
}

// ---------------------------------------------------------------------------
// References

TPDFRef::TPDFRef(TPDFDocumentBase* document, TPDFBase* object, bool owns)
    : m_document(document), m_object(object), m_owns(owns)
{
    // The document records this object's address and hands out its number. Without a document the
    // number stays 0 until Alias copies one in.
    if (document)
        m_number = document->AddObject(this);
}

// The null document keeps the alias out of the object list, both here and in the destructor, so
// number and generation are copied by hand. The alias holds a plain pointer: its object may be
// used only while the owning reference lives, though its own text needs just the numbers.
std::unique_ptr<TPDFRef> TPDFRef::Alias(const TPDFRef& owner)
{
    auto alias = std::make_unique<TPDFRef>(nullptr, owner.m_object, false);
    alias->m_number = owner.m_number;
    alias->m_generation = owner.m_generation;
    return alias;
}

TPDFRef::~TPDFRef()
{
    // The document is called here, so it must still exist when a listed reference is destroyed.
    if (m_document)
        m_document->ForgetObject(m_number, this);
    if (m_owns)
        delete m_object;
}

// Without an object, key and value are destroyed on return.
void TPDFRef::Set(std::unique_ptr<TPDFName> key, std::unique_ptr<TPDFBase> value)
{
    if (m_object)
        m_object->Set(std::move(key), std::move(value));
}

void TPDFRef::Append(std::string_view text)
{
    if (m_object)
        m_object->Append(text);
}

std::string TPDFRef::Serialize() { return std::to_string(m_number) + " " + std::to_string(m_generation) + " R"; }

void TPDFRef::WriteObject(std::string& out)
{
    out += std::to_string(m_number);
    out += ' ';
    out += std::to_string(m_generation);
    out += " obj\n";
    // AppendTo rather than Serialize spares large streams a second copy. Without an object the
    // body stays empty between the obj and endobj lines.
    if (m_object)
        m_object->AppendTo(out);
    out += "\nendobj\n";
}

std::string TPDFRef::WriteObject()
{
    std::string out;
    WriteObject(out);
    return out;
}

// ---------------------------------------------------------------------------
// Filters and streams

bool TPDFASCII85Filter::Encode(std::string& data)
{
    data = ascii85_encode(data);
    return true;
}

namespace {

// Compressors are kept for reuse: making one sets up tables of several
// hundred KB, which would cost more than compressing a small stream. A thread
// borrows an idle one, or makes one when none is idle, and gives it back; so
// there are never more than threads compressing at once. The library keeps no
// thread-local storage: loaded at run time, it would get that storage from the
// loader on first use, in blocks some leak checkers misread at exit.
class TDeflaterPool {
public:
    ~TDeflaterPool()
    {
        for (libdeflate_compressor* compressor : idle_)
            libdeflate_free_compressor(compressor);
    }

    // Returns null when the library cannot allocate a compressor. The lock covers only the idle
    // list; allocation happens outside it, so a thread building tables does not hold up the
    // others.
    libdeflate_compressor* Take()
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!idle_.empty()) {
                libdeflate_compressor* compressor = idle_.back();
                idle_.pop_back();
                return compressor;
            }
        }
        return libdeflate_alloc_compressor(kFlateLevel);
    }

    void Give(libdeflate_compressor* compressor)
    {
        std::lock_guard<std::mutex> hold(lock_);
        idle_.push_back(compressor);
    }

private:
    std::mutex lock_;
    std::vector<libdeflate_compressor*> idle_;
};

TDeflaterPool& deflater_pool()
{
    static TDeflaterPool pool;
    return pool;
}

// A compressor borrowed from the pool for one call, given back however the
// call ends.
struct TBorrowedDeflater {
    // Members are initialised in order of declaration, so pool must stay ahead of compressor,
    // which calls it.
    TDeflaterPool& pool = deflater_pool();
    libdeflate_compressor* compressor = pool.Take();
    ~TBorrowedDeflater()
    {
        // A null must not enter the idle list, or a later Take would hand it out as a compressor.
        if (compressor)
            pool.Give(compressor);
    }
};

}  // namespace

bool flate_compress(std::string& data)
{
    if (data.empty())
        return true;
    TBorrowedDeflater deflater;
    libdeflate_compressor* compressor = deflater.compressor;
    if (!compressor)
        return false;
    // libdeflate compresses the whole buffer in one call into room of the
    // worst-case size; that room is left uninitialised (the compressor writes
    // it), and only the bytes it wrote are kept.
    const size_t bound = libdeflate_zlib_compress_bound(compressor, data.size());
    std::unique_ptr<char[]> room(new char[bound]);
    const size_t written = libdeflate_zlib_compress(compressor, data.data(), data.size(), room.get(), bound);
    // Zero means no output was produced. The input is still intact, because the result went to
    // separate room, and so the caller can go on with the plain bytes.
    if (written == 0)
        return false;
    data.assign(room.get(), written);
    return true;
}

bool TPDFFlateFilter::Encode(std::string& data) { return flate_compress(data); }

namespace {

// Names are listed in decoding order, the reverse of encoding: typeFlate85 deflates first and
// applies ASCII85 last, so ASCII85Decode comes first. Null means the stream gets no /Filter entry.
const char* stream_filter_names(int type, const char** second)
{
    *second = nullptr;
    switch (type) {
    case TPDFStream::typeASCII85: return "ASCII85Decode";
    case TPDFStream::typeFlate: return "FlateDecode";
    case TPDFStream::typeDCT: return "DCTDecode";
    case TPDFStream::typeFlate85: *second = "FlateDecode"; return "ASCII85Decode";
    default: return nullptr;
    }
}

// typeDCT has a filter name but no encoder, since its data arrives as JPEG.
std::unique_ptr<TPDFFilter> first_filter_of(int type)
{
    switch (type) {
    case TPDFStream::typeASCII85: return std::make_unique<TPDFASCII85Filter>();
    case TPDFStream::typeFlate:
    case TPDFStream::typeFlate85: return std::make_unique<TPDFFlateFilter>();
    default: return nullptr;
    }
}

}  // namespace

TPDFStream::TPDFStream(int type)
    : TPDFStream(type, first_filter_of(type), type == typeFlate85 ? std::make_unique<TPDFASCII85Filter>() : nullptr)
{
}

TPDFStream::TPDFStream(int type, std::unique_ptr<TPDFFilter> firstFilter, std::unique_ptr<TPDFFilter> secondFilter)
    : m_firstFilter(std::move(firstFilter)), m_secondFilter(std::move(secondFilter))
{
    const char* second = nullptr;
    // /Filter follows from the type alone; the encoders' own DecodeName is asked only after one of
    // them fails.
    const char* first = stream_filter_names(type, &second);
    if (first) {
        auto filters = std::make_unique<TPDFArray>();
        filters->Add(std::make_unique<TPDFName>(first));
        if (second)
            filters->Add(std::make_unique<TPDFName>(second));
        Set("Filter", std::move(filters));
    }
}

std::string TPDFStream::Serialize()
{
    std::string out;
    AppendTo(out);
    return out;
}

void TPDFStream::AppendTo(std::string& out)
{
    // Encoding replaces m_data, so it must happen only once; a second write repeats the same
    // bytes. Anything appended after the first write would land unencoded behind encoded data.
    if (!m_encoded) {
        bool failed = false;
        if (m_firstFilter && !m_firstFilter->Encode(m_data)) {
            m_firstFilter.reset();
            failed = true;
        }
        // Runs even when the first filter failed, then on the raw bytes. If deflating fails in a
        // typeFlate85 stream, /Filter shrinks to [ /ASCII85Decode ].
        if (m_secondFilter && !m_secondFilter->Encode(m_data)) {
            m_secondFilter.reset();
            failed = true;
        }
        if (failed) {
            // The last encoding applied is the first to decode.
            auto filters = std::make_unique<TPDFArray>();
            for (TPDFFilter* f : {m_secondFilter.get(), m_firstFilter.get()})
                if (f)
                    filters->Add(std::make_unique<TPDFName>(f->DecodeName()));
            if (filters->Count() > 0)
                Set("Filter", std::move(filters));
            else
                Remove("Filter");
        }
        m_encoded = true;
    }
    // Must follow encoding, because it counts the bytes as written. It replaces any earlier
    // /Length and leaves out the line break before endstream.
    Set("Length", std::make_unique<TPDFNumber>(static_cast<int64_t>(m_data.size())));
    // The qualified call writes just the dictionary; a plain Serialize would come back to this
    // method without end.
    out += TPDFDictionary::Serialize();
    out += "\nstream\n";
    out += m_data;
    out += "\nendstream";
}

TPDFFontStream::TPDFFontStream(std::string_view data, std::string_view subtype) : TPDFStream(typeFlate)
{
    Append(data);
    // Holds the unencoded size only until the stream is written, when AppendTo sets the encoded
    // one.
    Set("Length", std::make_unique<TPDFNumber>(static_cast<int64_t>(data.size())));
    if (!subtype.empty())
        Set("Subtype", std::make_unique<TPDFName>(std::string(subtype)));
}

TPDFFontStream::TPDFFontStream(std::string_view data, const TList<int>& lengths) : TPDFStream(typeFlate)
{
    Append(data);
    Set("Length", std::make_unique<TPDFNumber>(static_cast<int64_t>(data.size())));
    // Keys count from 1: three lengths become /Length1, /Length2 and /Length3.
    for (int i = 0; i < lengths.Count(); ++i)
        Set("Length" + std::to_string(i + 1), std::make_unique<TPDFNumber>(lengths[i]));
}

TPDFImageStream::TPDFImageStream(TPDFName* resourceName, std::unique_ptr<TDRV_Image> image, int type)
    : TPDFStream(type), m_resourceName(resourceName), m_image(std::move(image))
{
    std::string data;
    if (!m_image || !m_image->GetData(data))
        return;
    SetData(std::move(data));
    Set("Type", std::make_unique<TPDFName>("XObject"));
    Set("Subtype", std::make_unique<TPDFName>("Image"));
    Set("Width", std::make_unique<TPDFNumber>(m_image->GetWidth()));
    Set("Height", std::make_unique<TPDFNumber>(m_image->GetHeight()));
    const int kind = m_image->GetColorKind();
    // These kinds are numbered differently from TPDFColor::Kind: here 0 is CMYK and anything
    // beyond 1 is gray.
    Set("ColorSpace", std::make_unique<TPDFName>(kind == 0 ? "DeviceCMYK" : kind == 1 ? "DeviceRGB" : "DeviceGray"));
    if (kind == 0 && m_image->IsInverted()) {
        // One pair per CMYK component, [ 1 0 1 0 1 0 1 0 ], makes the viewer read each sample
        // reversed.
        auto decode = std::make_unique<TPDFArray>();
        for (int i = 0; i < 8; ++i)
            decode->Add(std::make_unique<TPDFNumber>(i % 2 == 0 ? 1 : 0));
        Set("Decode", std::move(decode));
    }
    Set("BitsPerComponent", std::make_unique<TPDFNumber>(m_image->GetBitsPerComponent()));
}

// ---------------------------------------------------------------------------
// Fonts, pages, catalog

TPDFFont::TPDFFont(TDRV_Document* document, TPRT_BaseFont* font, bool subset)
    : TDRV_Font(document, font, subset), TPDFDictionary("Font")
{
}

// Text appended before SetContents is dropped.
void TPDFPage::Append(std::string_view text)
{
    if (m_contents)
        m_contents->Append(text);
}

void TPDFPage::SetContents(std::unique_ptr<TPDFRef> contents)
{
    // Taken before the move empties the pointer. The dictionary owns the reference from then on,
    // so replacing /Contents other than through this method would leave m_contents dangling.
    m_contents = contents.get();
    Set("Contents", std::move(contents));
}

TPDFPages::TPDFPages(TPDFDocumentBase* document, TPDFPages* parent)
    : TPDFDictionary("Pages"), m_document(document), m_parent(parent)
{
    Set("Count", std::make_unique<TPDFNumber>(0));
}

// Asks the kids through their references, which forward to the objects; a kid that is no page or
// page node adds 0.
int TPDFPages::PageCount() const
{
    int count = 0;
    if (m_kids)
        for (int i = 0; i < m_kids->Count(); ++i)
            if (TPDFBase* kid = m_kids->At(i))
                count += kid->PageCount();
    return count;
}

TPDFRef* TPDFPages::AddKid(std::unique_ptr<TPDFBase> kid)
{
    if (!m_kids) {
        auto kids = std::make_unique<TPDFArray>();
        m_kids = kids.get();
        Set("Kids", std::move(kids));
    }
    // The new reference owns the kid and draws its object number here, so the order of calls
    // decides the numbering. The returned pointer stays owned by /Kids.
    auto ref = std::make_unique<TPDFRef>(m_document, kid.release(), true);
    TPDFRef* result = ref.get();
    m_kids->Add(std::move(ref));
    // Counts direct kids, which equals the number of pages only while every kid is a single page.
    Set("Count", std::make_unique<TPDFNumber>(m_kids->Count()));
    return result;
}

// The reference must stand for root, which is not checked: PageCount asks root, while the file
// shows the reference.
void TPDFCatalog::SetPageTree(TPDFPages* root, std::unique_ptr<TPDFRef> reference)
{
    m_root = root;
    m_rootRef = reference.get();
    Set("Pages", std::move(reference));
}
