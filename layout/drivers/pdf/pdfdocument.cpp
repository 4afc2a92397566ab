/*
 * Builds a PDF document in memory as a graph of objects and serialises it into a caller's string.
 * The constructor makes the catalog, page tree, information and resource dictionaries, held by
 * owning references with plain pointers beside them for direct access. Pages are then added or
 * selected, while images, patterns and fonts go into one resource dictionary that the pages share.
 * WriteFile comes last: it closes the pages, embeds the fonts, decides whether PDF/A may be
 * claimed and then writes the file from header to trailer. Text helpers and an MD5 digest serve
 * the information entries, the XMP packet and the file identifier.
 */
#include "drivers/pdf/pdfdocument.h"

#include <cstdint>
#include <cstring>

#include <unicode/unistr.h>

#include "core/strutil.h"
#include "drivers/pdf/pdfpage.h"
#include "drivers/pdf/srgb_profile.h"

namespace {

const char kProducer[] = "Marlisk PDF 2.0";

const char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const char kPdfaIdNamespace[] = "http://www.aiim.org/pdfa/ns/id/";
const char kDcNamespace[] = "http://purl.org/dc/elements/1.1/";
const char kPdfNamespace[] = "http://ns.adobe.com/pdf/1.3/";
const char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";

// Tells whether text can go into a PDF string unchanged: printable ASCII plus tab, line feed and
// carriage return. Empty text qualifies.
bool is_plain_ascii(std::string_view bytes)
{
    for (unsigned char b : bytes)
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b > 0x7E)
            return false;
    return true;
}

// Code points of UTF-8 text; invalid sequences become U+FFFD.
icu::UnicodeString from_utf8(std::string_view utf8)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

// Two uppercase digits per byte, high half first: the bytes 0x0A 0xF3 give 0AF3.
std::string hex_text(std::string_view bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// ---------------------------------------------------------------------------
// MD5 (RFC 1321), for the file identifier.

struct Md5 {
    // The running state, which Block adds to, so an instance serves one digest only.
    uint32_t h[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

    // c must lie between 1 and 31, since a shift by 32 bits is undefined; the values in R run from
    // 4 to 23.
    static uint32_t rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

    // Mixes 64 bytes at p into the state. Blocks must be passed in message order, because each
    // starts from the state the one before left.
    void Block(const unsigned char* p)
    {
        static const uint32_t K[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static const int R[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        uint32_t w[16];
        // Words are assembled low byte first whatever the byte order of the machine: 01 02 03 04
        // gives 0x04030201.
        for (int i = 0; i < 16; ++i)
            w[i] = static_cast<uint32_t>(p[i * 4]) | static_cast<uint32_t>(p[i * 4 + 1]) << 8 |
                static_cast<uint32_t>(p[i * 4 + 2]) << 16 | static_cast<uint32_t>(p[i * 4 + 3]) << 24;
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                // After the first 16 steps the words are taken in a permuted order: i = 16 gives
                // 81 % 16 = 1, i = 17 gives 86 % 16 = 6.
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // The four words move round one place and b takes the newly mixed value. t keeps the
            // old d, which is overwritten first but needed last.
            const uint32_t t = d;
            d = c;
            c = b;
            b = b + rotl(a + f + K[i] + w[g], R[i]);
            a = t;
        }
        // Added to the state, not assigned, which chains this block to the earlier ones.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
};

}  // namespace

// Returns 16 raw bytes, not hex text. Whole blocks are hashed in place; the 0 to 63 bytes left
// over are copied into a tail that also takes the padding, so even empty input hashes one block.
std::string md5_digest(std::string_view bytes)
{
    Md5 md5;
    size_t i = 0;
    for (; i + 64 <= bytes.size(); i += 64)
        md5.Block(reinterpret_cast<const unsigned char*>(bytes.data()) + i);
    unsigned char tail[128] = {};
    const size_t rest = bytes.size() - i;
    std::memcpy(tail, bytes.data() + i, rest);
    tail[rest] = 0x80;
    // The end marker takes 1 byte and the length 8: with 55 bytes left over everything fits one
    // block (55 + 1 + 8 = 64), with 56 a second one is needed.
    const size_t tailLength = rest < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
    // The length in bits fills the last 8 bytes, low byte first. The bytes between it and the
    // marker must be zero, which the array's initialisation provides.
    for (int k = 0; k < 8; ++k)
        tail[tailLength - 8 + k] = static_cast<unsigned char>(bits >> (8 * k));
    md5.Block(tail);
    if (tailLength == 128)
        md5.Block(tail + 64);
    std::string digest(16, '\0');
    // State words go out low byte first: k = 5 takes bits 8 to 15 of h[1].
    for (int k = 0; k < 16; ++k)
        digest[k] = static_cast<char>(md5.h[k / 4] >> (8 * (k % 4)));
    return digest;
}

// Chooses between two forms of a PDF text string. Plain ASCII passes through; one other character
// switches the whole text to big-endian UTF-16 behind the mark FE FF, by which a reader tells the
// forms apart. U+00E9 alone becomes FE FF 00 E9.
std::string pdf_text_string_bytes(std::string_view utf8)
{
    if (is_plain_ascii(utf8))
        return std::string(utf8);
    const icu::UnicodeString text = from_utf8(utf8);
    std::string out = "\xFE\xFF";
    out.reserve(2 + 2 * static_cast<size_t>(text.length()));
    // Goes by UTF-16 units, not code points, so a character above U+FFFF is written as its
    // surrogate pair, as the format expects.
    for (int i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        out += static_cast<char>(unit >> 8);
        out += static_cast<char>(unit & 0xFF);
    }
    return out;
}

// Makes text fit for XML content: forbidden characters are dropped first, then the five markup
// characters are replaced by entities. The second pass may go byte by byte because the bytes of a
// multi-byte UTF-8 character are never ASCII.
std::string xmp_escape(std::string_view utf8)
{
    const icu::UnicodeString text = from_utf8(utf8);
    icu::UnicodeString clean;
    for (int i = 0; i < text.length();) {
        // Reads a surrogate pair as one code point and steps over both units; judged singly, its
        // halves would fall into the excluded range D800 to DFFF.
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        // What XML 1.0 does not allow in a document.
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
            (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (allowed)
            clean.append(c);
    }
    std::string bytes;
    clean.toUTF8String(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        switch (ch) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += ch; break;
        }
    }
    return out;
}

// Rewrites 14 digits YYYYMMDDhhmmss as YYYY-MM-DDThh:mm:ssZ. A value of another length or with a
// non-digit comes back unchanged, and the digits are not checked for being a real date.
std::string xmp_date(const std::string& value)
{
    if (value.size() != 14)
        return value;
    for (char c : value)
        if (c < '0' || c > '9')
            return value;
    return value.substr(0, 4) + "-" + value.substr(4, 2) + "-" + value.substr(6, 2) + "T" + value.substr(8, 2) + ":" +
        value.substr(10, 2) + ":" + value.substr(12, 2) + "Z";
}

// ---------------------------------------------------------------------------
// Construction

TPDFDocument::TPDFDocument(TPRTDocument* owner, std::string* output, bool pdfa)
    : m_owner(owner), m_output(output), m_pdfa(pdfa), m_infoTable(50, 75)
{
    SetErrorOwner(owner);
    m_catalog = new TPDFCatalog();
    // Passing true makes the reference the owner; m_catalog remains a plain pointer into the
    // object. The information and resource dictionaries below are held the same way.
    m_catalogRef = std::make_unique<TPDFRef>(this, m_catalog, true);
    auto* root = new TPDFPages(this, nullptr);
    m_catalog->SetPageTree(root, std::make_unique<TPDFRef>(this, root, true));
    if (pdfa)
        BuildOutputIntent();

    m_info = new TPDFDictionary();
    m_infoRef = std::make_unique<TPDFRef>(this, m_info, true);
    m_resources = new TPDFDictionary();
    m_resourcesRef = std::make_unique<TPDFRef>(this, m_resources, true);

    // These three are handed to m_resources further down, so the members are plain pointers that
    // must not be deleted here.
    m_xobjects = new TPDFDictionary();
    m_patterns = new TPDFDictionary();
    m_fonts = new TPDFFontInfo(this);
    // Goes through SetInfo so that the producer reaches m_infoTable too, from which the XMP packet
    // is built. m_info has to exist by now.
    SetInfo("Producer", kProducer);
    m_resources->Set("XObject", std::unique_ptr<TPDFBase>(m_xobjects));
    m_resources->Set("Pattern", std::unique_ptr<TPDFBase>(m_patterns));
    m_resources->Set("Font", std::unique_ptr<TPDFBase>(m_fonts));
    auto procSet = std::make_unique<TPDFArray>();
    procSet->Add(std::make_unique<TPDFName>("PDF"));
    procSet->Add(std::make_unique<TPDFName>("ImageC"));
    m_resources->Set("ProcSet", std::move(procSet));
}

// Gives the catalog its metadata stream and an output intent, whose colour profile defines what
// the device RGB values of the document mean. The constructor calls it for PDF/A only, after the
// catalog has been made.
void TPDFDocument::BuildOutputIntent()
{
    // The packet itself is written with the file, once it is known whether
    // the document may claim conformance.
    auto* metadata = new TPDFStream(TPDFStream::typePlain);
    // The stream is of the plain type because PDF/A-1 allows no filter on metadata.
    metadata->Set("Type", std::make_unique<TPDFName>("Metadata"));
    metadata->Set("Subtype", std::make_unique<TPDFName>("XML"));
    m_catalog->MetadataStream = metadata;

    auto intents = std::make_unique<TPDFArray>();
    auto* profile = new TPDFStream(TPDFStream::typeFlate);
    // N is the number of colour components in the profile and has to agree with Alternate: 3 for
    // DeviceRGB.
    profile->Set("N", std::make_unique<TPDFNumber>(3));
    profile->Set("Alternate", std::make_unique<TPDFName>("DeviceRGB"));
    profile->Append(srgb_icc_profile());
    auto* intent = new TPDFDictionary("OutputIntent");
    intent->Set("S", std::make_unique<TPDFName>("GTS_PDFA1"));
    intent->Set("OutputConditionIdentifier", std::make_unique<TPDFString>("Custom"));
    intent->Set("Info", std::make_unique<TPDFString>("sRGB IEC61966-2.1"));
    intent->Set("DestOutputProfile", std::make_unique<TPDFRef>(this, profile, true));
    intents->Add(std::make_unique<TPDFRef>(this, intent, true));
    m_catalog->Set("OutputIntents", std::move(intents));
    m_catalog->Set("Metadata", std::make_unique<TPDFRef>(this, metadata, true));
}

// The plain pointers are cleared before the references that own their objects, so none is left
// pointing at a destroyed one while the rest is taken down. The catalog reference goes last of the
// three.
TPDFDocument::~TPDFDocument()
{
    m_currentPage = nullptr;
    m_catalog = nullptr;
    m_info = nullptr;
    m_resources = nullptr;
    m_resourcesRef.reset();
    m_infoRef.reset();
    m_catalogRef.reset();
    // The fonts' own objects leave the object list while the list exists.
    DestroyFonts();
}

// ---------------------------------------------------------------------------
// Information, catalog, XMP

void TPDFDocument::SetInfo(const std::string& key, const std::string& value)
{
    if (key.empty())
        return;
    std::unique_ptr<TPDFBase> object;
    // Keys are compared without regard to case here, and the kind of object follows from the key:
    // a date string, a name or a text string.
    if (ascii_equal_nocase(key, "CreationDate") || ascii_equal_nocase(key, "ModDate")) {
        // The value is expected without prefix or zone: YYYYMMDDhhmmss becomes D:YYYYMMDDhhmmssZ,
        // where Z means UTC.
        object = std::make_unique<TPDFString>(pdf_text_string_bytes("D:" + value + "Z"));
    } else if (ascii_equal_nocase(key, "Trapped")) {
        // A name in the file format, never a string.
        const char* name = ascii_equal_nocase(trim(value), "TRUE") ? "True"
            : ascii_equal_nocase(trim(value), "FALSE")             ? "False"
                                                                   : "Unknown";
        object = std::make_unique<TPDFName>(name);
    } else {
        object = std::make_unique<TPDFString>(pdf_text_string_bytes(value));
    }
    // Each entry is kept twice, as an object for the information dictionary and as the given text
    // for XmpPacket, so the two places in the file draw on the same value.
    m_info->Set(key, std::move(object));
    m_infoTable.Put(key, value);
}

void TPDFDocument::SetRootInfo(const std::string& key, const std::string& value)
{
    // These entries carry the structure of the catalog: its type, the page tree and the metadata
    // stream. A text string in their place would make the document unreadable or cut off its
    // metadata, so such calls are ignored.
    if (key.empty() || ascii_equal_nocase(key, "Type") || ascii_equal_nocase(key, "Pages") ||
        ascii_equal_nocase(key, "Metadata"))
        return;
    m_catalog->Set(key, std::make_unique<TPDFString>(pdf_text_string_bytes(value)));
}

void TPDFDocument::AddXmpText(const std::string& text)
{
    // Goes into the packet unescaped, inside the rdf:RDF element, so it must be well-formed RDF
    // markup. Text added after WriteFile no longer reaches the file.
    m_xmpText += text;
    m_xmpText += '\n';
}

// Assembles the packet from the conformance claim, the text collected by AddXmpText and the
// information table, in that order. It changes nothing in the document; WriteFile passes in the
// outcome of the conformance check.
std::string TPDFDocument::XmpPacket(bool claimConformance) const
{
    std::string out = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
    out += std::string(" <rdf:RDF xmlns:rdf=\"") + kRdfNamespace + "\">\n";
    // Part 1 with level B declares PDF/A-1b. A document that failed the check still gets its
    // packet, just without this statement.
    if (claimConformance) {
        out += std::string("  <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"") + kPdfaIdNamespace + "\">\n";
        out += "   <pdfaid:part>1</pdfaid:part>\n"
               "   <pdfaid:conformance>B</pdfaid:conformance>\n"
               "  </rdf:Description>\n";
    }
    if (!m_xmpText.empty())
        out += "\n" + m_xmpText;

    std::vector<std::string> keys;
    m_infoTable.Keys(keys);
    for (const std::string& key : keys) {
        // Escaped once here, so the branches can paste it straight into markup. Digits are not
        // affected by escaping, so xmp_date still sees its 14 characters.
        const std::string value = xmp_escape(m_infoTable.Get(key, std::string()));
        const char* prefix = nullptr;
        const char* uri = nullptr;
        std::string lines;
        if (key == "Title") {
            prefix = "dc", uri = kDcNamespace;
            // XMP defines title and description as language alternatives, hence rdf:Alt with an
            // x-default entry, and the creator as an ordered list, hence rdf:Seq below.
            lines = "   <dc:title>\n    <rdf:Alt>\n     <rdf:li xml:lang=\"x-default\">" + value +
                "</rdf:li>\n    </rdf:Alt>\n   </dc:title>\n";
        } else if (key == "Author") {
            prefix = "dc", uri = kDcNamespace;
            lines = "   <dc:creator>\n    <rdf:Seq>\n     <rdf:li>" + value +
                "</rdf:li>\n    </rdf:Seq>\n   </dc:creator>\n";
        } else if (key == "Subject") {
            prefix = "dc", uri = kDcNamespace;
            lines = "   <dc:description>\n    <rdf:Alt>\n     <rdf:li xml:lang=\"x-default\">" + value +
                "</rdf:li>\n    </rdf:Alt>\n   </dc:description>\n";
        } else if (key == "Keywords") {
            prefix = "pdf", uri = kPdfNamespace;
            lines = "   <pdf:Keywords>" + value + "</pdf:Keywords>\n";
        } else if (key == "Creator") {
            prefix = "xmp", uri = kXmpNamespace;
            lines = "   <xmp:CreatorTool>" + value + "</xmp:CreatorTool>\n";
        } else if (key == "Producer") {
            prefix = "pdf", uri = kPdfNamespace;
            lines = "   <pdf:Producer>" + value + "</pdf:Producer>\n";
        } else if (key == "CreationDate") {
            prefix = "xmp", uri = kXmpNamespace;
            lines = "   <xmp:CreateDate>" + xmp_date(value) + "</xmp:CreateDate>\n";
        } else if (key == "ModDate") {
            prefix = "xmp", uri = kXmpNamespace;
            lines = "   <xmp:ModifyDate>" + xmp_date(value) + "</xmp:ModifyDate>\n";
        }
        // Keys with no counterpart above, such as Trapped, stay out of the packet and appear in
        // the information dictionary only.
        if (!prefix)
            continue;
        out += std::string("  <rdf:Description rdf:about=\"\" xmlns:") + prefix + "=\"" + uri + "\">\n";
        out += lines;
        out += "  </rdf:Description>\n";
    }
    out += "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>\n";
    return out;
}

// ---------------------------------------------------------------------------
// Pages

TPDFContentPage* TPDFDocument::NewPage()
{
    // Covers a caller that starts a page without ending the one before: the same steps as in
    // EndPage, with the text finished before the size is taken.
    if (m_currentPage) {
        m_currentPage->FinishText();
        m_contentSizeHint = m_currentPage->ContentSize();
    }
    TPDFPages* root = m_catalog->PageTreeRoot();
    auto page = std::make_unique<TPDFContentPage>(this, root);
    // Stays valid after the move below, which hands over ownership but leaves the page at its
    // address.
    TPDFContentPage* p = page.get();
    // The pages of a report are much alike: a page's contents get the room
    // the page before needed (and a little more) at once, instead of
    // growing into it by copies.
    p->ReserveContent(m_contentSizeHint + m_contentSizeHint / 8);
    root->AddKid(std::move(page));
    // Every page carries its own size, so pages of different sizes and
    // orientations can follow each other.
    p->SetSize(root->DefaultWidth, root->DefaultHeight);
    // The pages share one parent and one resource dictionary, so an image or font entered once can
    // be used on each of them.
    p->Set("Parent", TPDFRef::Alias(*m_catalog->PageTreeRef()));
    p->Set("Resources", TPDFRef::Alias(*m_resourcesRef));
    m_currentPage = p;
    return p;
}

void TPDFDocument::EndPage()
{
    if (m_currentPage) {
        m_currentPage->FinishText();
        // Kept for the next NewPage, which reserves an eighth more: a size of 8000 here leads to
        // 9000 there.
        m_contentSizeHint = m_currentPage->ContentSize();
    }
    m_currentPage = nullptr;
}

// Makes an earlier page current again. n counts from 1 within the current document part: with 4
// pages before the part, n = 2 gives index 2 + 4 - 1 = 5, the sixth page of the file. A number out
// of range leaves no current page.
void TPDFDocument::SelectPage(int n)
{
    m_currentPage = nullptr;
    TPDFArray* kids = m_catalog->PageTreeRoot()->Kids();
    // Summed in 64 bits, so an extreme n cannot overflow before the range check.
    const int64_t index = static_cast<int64_t>(n) + m_pageOffset - 1;
    if (!kids || index < 0 || index >= kids->Count())
        return;
    // The cast yields null for a kid that is not a content page, which again means no current
    // page.
    if (TPDFBase* kid = kids->At(static_cast<int>(index)))
        m_currentPage = dynamic_cast<TPDFContentPage*>(kid->Resolve());
}

// Records how many pages came before, so that SelectPage counts from 1 again in the new part.
void TPDFDocument::StartDocumentPart() { m_pageOffset = PageCount(); }

int TPDFDocument::PageCount() const { return m_catalog->PageCount(); }

void TPDFDocument::SetPageFormat(int width, int height)
{
    // The defaults on the root serve pages made later, and the current page is resized directly.
    // Other existing pages keep the size they were given.
    TPDFPages* root = m_catalog->PageTreeRoot();
    root->Set("MediaBox", std::make_unique<TPDFRect>(0, 0, width, height, true));
    root->DefaultWidth = width;
    root->DefaultHeight = height;
    if (m_currentPage)
        m_currentPage->SetSize(width, height);
}

void TPDFDocument::SetCropHeight(int height)
{
    if (m_currentPage)
        m_currentPage->SetCropHeight(height);
}

// ---------------------------------------------------------------------------
// Resources

std::string TPDFDocument::NextImageName() { return "Im" + std::to_string(m_imageCounter++); }

// The number is used once and then advanced, so shading names stay distinct within a document;
// they serve as keys of the pattern dictionary.
std::string TPDFDocument::NextShadingName() { return "Sh" + std::to_string(m_shadingCounter++); }

bool TPDFDocument::HasFontResource(const std::string& name) { return m_fonts && m_fonts->Contains(name); }

void TPDFDocument::AddFontResource(const std::string& name, TPDFFont* font)
{
    if (!m_fonts || !font)
        return;
    // The document owns its per-document fonts; the reference only names the
    // font's dictionary as an indirect object.
    m_fonts->Set(name, std::make_unique<TPDFRef>(this, static_cast<TPDFDictionary*>(font), false));
}

// Called once the bounds of the filled shape are known. Null is accepted, since CreatePattern
// returns it for a gradient it cannot use.
void TPDFDocument::PlaceFillPattern(TPDFPattern* pattern, int minX, int minY, int maxX, int maxY, int pageHeight,
                                    const TAffineMatrix& matrix)
{
    if (pattern)
        pattern->Place(minX, minY, maxX, maxY, pageHeight, matrix);
}

// Folds the key to upper case just as AddImage does, so Logo.png and LOGO.PNG find the same
// stream. The result stays with the document.
TPDFImageStream* TPDFDocument::FindImage(const std::string& key) const
{
    int index = -1;
    return m_images.Find(to_upper(key), index) ? m_images.Value(index) : nullptr;
}

TPDFImageStream* TPDFDocument::AddImage(const std::string& key, std::unique_ptr<TDRV_Image> image)
{
    // A picture used repeatedly is stored once: for a known key the existing stream is returned
    // and the image passed in is destroyed unused.
    if (TPDFImageStream* known = FindImage(key))
        return known;
    if (!image || !m_xobjects)
        return nullptr;
    const bool cmyk = image->GetColorKind() == 0;
    // JPEG data keeps its own compression and is only labelled with the DCT filter, while decoded
    // samples take the Flate type.
    const int type = image->IsJpeg() ? TPDFStream::typeDCT : TPDFStream::typeFlate;
    const std::string name = NextImageName();
    // The stream gets a plain pointer to this name object, so the document keeps it alive. Holding
    // it by unique_ptr lets the vector grow without moving the name itself.
    m_imageNames.push_back(std::make_unique<TPDFName>(name));
    auto stream = std::make_unique<TPDFImageStream>(m_imageNames.back().get(), std::move(image), type);
    TPDFImageStream* result = stream.get();
    m_images.Add(to_upper(key), result);
    m_xobjects->Set(name, std::make_unique<TPDFRef>(this, stream.release(), true));
    // Remembered for CheckPDFA, which reports CMYK because the output intent describes RGB only.
    if (cmyk)
        m_cmykUsed = true;
    return result;
}

TPDFPattern* TPDFDocument::CreatePattern(int patternType, const TSVGGradient* gradient)
{
    // A gradient needs at least a start and an end colour; with fewer than two stops there is no
    // pattern.
    if (!gradient || gradient->stops.size() < 2)
        return nullptr;
    auto pattern = std::make_unique<TPDFPattern>(this, NextShadingName(), patternType, *gradient);
    TPDFPattern* result = pattern.get();
    if (!m_patterns) {
        // Nobody would own it: the document has no resources to name it in.
        return nullptr;
    }
    // The key is read back from the pattern, so the dictionary entry and the name the pattern
    // reports cannot differ.
    const std::string name = result->ResourceName();
    m_patterns->Set(name, std::make_unique<TPDFRef>(this, pattern.release(), true));
    return result;
}

// ---------------------------------------------------------------------------
// The file

bool TPDFDocument::CheckPDFA()
{
    // Starts afresh, so a repeated check does not list the same problems twice.
    m_errors.clear();
    if (!m_pdfa)
        return true;
    // Checking goes on after the first problem, so the list names each font concerned as well as
    // the use of CMYK.
    bool ok = true;
    if (m_fonts) {
        m_fonts->Entries().ForEach([&](TPDFName* const&, TPDFBase* const& value) {
            auto* ref = dynamic_cast<TPDFRef*>(value);
            // AddFontResource stores references to fonts; an entry of another kind ends up as null
            // and is skipped.
            auto* font = ref ? dynamic_cast<TPDFFont*>(ref->Object()) : nullptr;
            // A font counts as embedded only when its program went into the
            // file; a font that could not be read or subsetted does not.
            if (!font || !font->GetFont() || (font->GetFont()->IsEmbedded() && font->HasProgram()))
                return;
            m_errors.push_back({461, "Font '" + font->GetFont()->GetResourceName(false) + "' not embedded!"});
            ok = false;
        });
    }
    if (m_cmykUsed) {
        m_errors.push_back({462, "CMYK colorspace used."});
        ok = false;
    }
    return ok;
}

void TPDFDocument::WriteFile()
{
    // The file is written at most once: a second call would append another copy and add the packet
    // to the metadata stream again.
    if (!m_output || m_written)
        return;
    m_written = true;
    // Goes through the whole page tree, not just the current page, since SelectPage lets drawing
    // return to earlier pages.
    if (TPDFArray* kids = m_catalog->PageTreeRoot()->Kids())
        for (int i = 0; i < kids->Count(); ++i)
            if (auto* page = dynamic_cast<TPDFContentPage*>(kids->At(i) ? kids->At(i)->Resolve() : nullptr))
                page->CloseOpenLevels();

    // Has to come before CheckPDFA, which asks each font whether its program went into the file.
    font_registry().EmbedDocumentFonts(this);
    const bool conforming = CheckPDFA();
    m_claimedPDFA = false;
    // The packet must be in the stream before WriteObjects serialises it, and it can be built only
    // now that the check has decided about the claim.
    if (TPDFStream* metadata = m_catalog->MetadataStream) {
        m_claimedPDFA = m_pdfa && conforming;
        metadata->Append(XmpPacket(m_claimedPDFA));
    }

    std::string& out = *m_output;
    // The string may already hold other bytes; start marks where this file begins, so the
    // identifier covers this file alone.
    const size_t start = out.size();
    WriteHeader(out, m_pdfa);
    WriteObjects(out);
    WriteXref(out);
    WriteTrailerWithId(out, start);
}

void TPDFDocument::WriteTrailerWithId(std::string& out, size_t fileStart)
{
    // Size is one more than the highest object number, because the table also counts entry 0: 12
    // objects give 13.
    out += "trailer\n<</Size " + std::to_string(ObjectCount() + 1);
    out += "\n/Root " + m_catalogRef->Serialize();
    // The digest covers everything from the header to the Root entry just written, so it has to be
    // taken before the identifier itself is appended.
    if (m_pdfa) {
        // Derived from the file's bytes, so different files get different
        // identifiers and the same content the same one.
        const std::string id = hex_text(md5_digest(std::string_view(out).substr(fileStart)));
        // The first half stands for the original file and the second for its current state; in a
        // newly written file both are the same.
        out += "\n/ID [<" + id + "><" + id + ">]";
    }
    out += "\n/Info " + m_infoRef->Serialize();
    // A reader starts from the end of the file: this number leads it to the cross-reference table,
    // and the table to the objects.
    out += "\n>>\nstartxref\n" + std::to_string(XrefOffset()) + "\n%%EOF\n";
}
