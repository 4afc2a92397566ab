/*
 * Gathers pages and resources in memory and joins them into one PostScript text at the end.
 * Drawing goes to the current page, while the Add and Write methods extend the encoding and font
 * texts or store pictures and patterns. Finish has to come last: it lets the font registry embed
 * its fonts, then writes prolog, setup and pages in that order, so that resources are defined
 * before the pages that use them. Pointers returned for pages, pictures and patterns stay owned by
 * the document.
 */
#include "drivers/ps/psdocument.h"

#include <cmath>
#include <cstring>

#include "core/strutil.h"
#include "drivers/drvimage.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/pdf/pdfpage.h"
#include "drivers/ps/ppdfile.h"
#include "drivers/svgtypes.h"
#include "fonts/encodings.h"
#include "fonts/fontregistry.h"
#include "fonts/glyphlist.h"

namespace {

// Read when Finish runs, so a change made while pages are being drawn still counts for the file.
bool g_psDebug = false;

}  // namespace

void set_ps_debug(bool on) { g_psDebug = on; }
bool ps_debug() { return g_psDebug; }

// ---------------------------------------------------------------------------
// Document

TPSDocument::TPSDocument(std::string& output) : m_output(output) {}

TPSDocument::~TPSDocument()
{
    // Pages are released first, so none is left when DestroyFonts runs.
    m_pages.clear();
    DestroyFonts();
}

TPSPage* TPSDocument::NewPage()
{
    std::string previousBin;
    if (m_currentPage) {
        previousBin = m_currentPage->GetProperty("paperbin");
        m_currentPage->EndText();
        m_currentPage->ForceColor = true;
    }
    // The size is taken before the page joins the list, so numbers start at 1 and run on through
    // all document parts.
    m_pages.push_back(std::make_unique<TPSPage>(this, static_cast<int>(m_pages.size()) + 1));
    m_currentPage = m_pages.back().get();
    const std::string next = GetProperty("nextpaperbin");
    // A bin set for the next page wins over the one inherited from the page that was current,
    // which after SelectPage need not be the last one.
    const std::string bin = !next.empty() ? next : previousBin;
    m_currentPage->SetProperty("paperbin", bin);
    return m_currentPage;
}

void TPSDocument::SelectPage(int n)
{
    // Page 2 of a part that began after 3 pages has index 3 + 2 - 1 = 4. The sum is 64 bits wide
    // so that a large n cannot overflow; n below 1 would reach into the part before.
    const int64_t index = static_cast<int64_t>(m_pageBase) + n - 1;
    if (n < 1 || index >= static_cast<int64_t>(m_pages.size()))
        return;
    m_currentPage = m_pages[static_cast<size_t>(index)].get();
}

void TPSDocument::SetProperty(const std::string& key, const std::string& value)
{
    // A paper bin belongs to one page. Before the first page there is none to take it, so it is
    // kept for the next.
    if (ascii_equal_nocase(key, "PAPERBIN")) {
        if (m_currentPage)
            m_currentPage->SetProperty("paperbin", value);
        else
            m_properties.Put("NEXTPAPERBIN", value);
        return;
    }
    m_properties.Put(key, value);
}

TPSImageStream* TPSDocument::FindImage(const std::string& key) const
{
    int index = -1;
    return m_images.Find(key, index) ? m_images.Value(index) : nullptr;
}

TPSImageStream* TPSDocument::AddImage(const std::string& key, std::unique_ptr<TDRV_Image> image, bool eps)
{
    // With a known key the picture passed in is freed on return and no name is used up.
    if (TPSImageStream* known = FindImage(key))
        return known;
    const std::string name = "Im" + std::to_string(m_imageCounter++);
    // The stream gets a bare pointer. m_imageObjects takes over the picture below and keeps it
    // alive until Finish asks for its data.
    auto stream = std::make_unique<TPSImageStream>(name, image.get());
    // An EPS picture gets no Prefix or Suffix here; Finish writes no data for a picture whose
    // Prefix is empty.
    if (!eps) {
        const int w = image->GetWidth(), h = image->GetHeight();
        const int kind = image->GetColorKind();
        // CreateDataArray comes last because Finish writes the encoded data right behind it; the
        // def that opens Suffix then binds the result to the name. The dictionary begun here is
        // closed by the end of Suffix.
        stream->Prefix = "OVPRTprocs begin\n/" + name + "ImageData currentfile /ASCII85Decode filter " +
            (image->IsJpeg() ? "/DCTDecode filter " : "") + "CreateDataArray";
        std::string& s = stream->Suffix;
        s = "def\n/" + name + "Form  <<\n\t/FormType 1\n\t/BBox [ 0 0 1 1 ]\n\t/Matrix [ 1 0 0 1 0 0 ]\n";
        // The index i returns to 0 at each painting, so the form can be drawn repeatedly while
        // DataSource hands out one array element per call.
        s += "\t/PaintProc\n\t{\n\t\tpop\n\t\tuserdict /i 0 put\n\t\t";
        s += kind == 0  ? "/DeviceCMYK setcolorspace"
            : kind == 2 ? "/DeviceGray setcolorspace"
                        : "/DeviceRGB setcolorspace";
        s += "\n\t\t1 1 scale\n\t\t<<\n\t\t\t/ImageType 1\n\t\t\t/Width\t" + std::to_string(w);
        s += "\n\t\t\t/Height " + std::to_string(h);
        s += "\n\t\t\t/BitsPerComponent " + std::to_string(image->GetBitsPerComponent());
        // Puts the first row of samples at the top of the unit square: with height 100, y = 1 maps
        // to -100 + 100 = 0 and y = 0 maps to 100.
        s += "\n\t\t\t/ImageMatrix [ " + std::to_string(w) + " 0 0 -" + std::to_string(h) + " 0 " + std::to_string(h) +
            " ]";
        s += "\n\t\t\t/DataSource\t{" + name + "ImageData i get /i i 1 add store } bind\n\t\t\t";
        // The reversed pairs turn sample 0 into full ink. Inversion is looked at for CMYK pictures
        // only.
        if (kind == 0)
            s += image->IsInverted() ? "/Decode [1 0 1 0 1 0 1 0]" : "/Decode [0 1 0 1 0 1 0 1]";
        else if (kind == 2)
            s += "/Decode [0 1]";
        else
            s += "/Decode [0 1 0 1 0 1 ]";
        s += "\n\t\t>> image\n\t}\n>> def\nend";
    }
    TPSImageStream* result = stream.get();
    m_images.Add(key, result);
    m_imageStreams.push_back(std::move(stream));
    m_imageObjects.push_back(std::move(image));
    return result;
}

TPSGradientPattern* TPSDocument::AddShadingPattern(const TSVGGradient& gradient)
{
    const bool known = dynamic_cast<const TSVGLinearGradient*>(&gradient) ||
        dynamic_cast<const TSVGRadialGradient*>(&gradient);
    if (!known || gradient.stops.size() < 2)
        return nullptr;
    m_patterns.push_back(std::make_unique<TPSGradientPattern>("Sh" + std::to_string(m_shadingCounter++), gradient));
    return m_patterns.back().get();
}

// ---------------------------------------------------------------------------
// Encodings and fonts

void TPSDocument::AddEncoding(const std::string& name)
{
    if (m_writtenEncodings.Contains(name))
        return;
    std::string vector = ps_name_text(name + "Encoding") + " [\n";
    bool previousNamed = false;
    int count = 0;
    for (int c = 0; c < 256; ++c) {
        const std::string byte(1, static_cast<char>(c));
        const uwstring unicode = pdf_encodings().ToUnicode(byte, name);
        const char* glyph = unicode.isEmpty() ? nullptr : glyph_list().GlyphName(unicode.charAt(0));
        if (!glyph) {
            previousNamed = false;
            continue;
        }
        // A code is written only where a run of named glyphs starts: names at 65, 66 and 70 give
        // 65/A/B 70/F.
        if (!previousNamed || c == 0) {
            vector += ' ';
            vector += std::to_string(c);
        }
        vector += "/";
        vector += glyph;
        previousNamed = true;
        count += static_cast<int>(std::strlen(glyph)) + 1;
        // Breaks the line after a whole name. The count leaves out the code numbers, so a line can
        // be somewhat longer than it says.
        if (count > 80) {
            vector += "\n";
            count = 0;
        }
    }
    vector += "\n] def\n";
    // The table serves as a set; the stored value is not used.
    m_writtenEncodings.Put(name, std::string());
    m_encodingResources += "%%BeginResource: encoding " + dsc_name(name + "Encoding") + "\n" + vector +
        "%%EndResource\n";
}

void TPSDocument::AddReencodedFont(const std::string& font, const std::string& encoding)
{
    AddReencodedFont(font, encoding, font);
}

void TPSDocument::AddReencodedFont(const std::string& font, const std::string& encoding, const std::string& source)
{
    const std::string reencoded = "_" + font + "_" + encoding;
    // Dropping the leading slash makes the encoding name executable, so it pushes the vector that
    // AddEncoding defined. Finish writes the encodings ahead of the fonts for this reason.
    m_fontResources += "%%BeginResource: font " + dsc_name(reencoded) + "\n" +
        ps_name_text(encoding + "Encoding").substr(1) + " " + ps_name_text(reencoded) + " " + ps_name_text(source) +
        " RE\n%%EndResource\n";
}

void TPSDocument::AddFontInOwnEncoding(const std::string& font, const std::string& encoding)
{
    // An empty vector: RE copies the font with the encoding it has.
    const std::string copy = "_" + font + "_" + encoding;
    m_fontResources += "%%BeginResource: font " + dsc_name(copy) + "\n[] " + ps_name_text(copy) + " " +
        ps_name_text(font) + " RE\n%%EndResource\n";
}

void TPSDocument::WritePSFontResource(const std::string& name, TPSDictionary& font)
{
    // Remembered for DefinesFont. The begin after the dictionary lets FontName be looked up inside
    // it, so the dictionary needs that entry.
    m_fontNames.insert(name);
    m_fontResources += "%%BeginResource: font " + dsc_name(name) + "\n" + font.Serialize() +
        "begin FontName currentdict end definefont pop\n%%EndResource\n";
}

void TPSDocument::WritePSFontStreamResource(const std::string& name, TPSStream& stream)
{
    m_fontNames.insert(name);
    m_fontResources += "%%BeginResource: font " + dsc_name(name) + "\n" + stream.Serialize() + "%%EndResource\n";
}

void TPSDocument::WritePSCIDFontResource(const std::string& name, TPSStream& cidFont, TPSStream& cmap)
{
    m_fontNames.insert(name);
    // composefont finds its parts by name, so both come before it, and the CIDFont has to define
    // itself as CID+ followed by the name.
    m_fontResources += "%%BeginResource: font " + dsc_name(name) + "\n" + cmap.Serialize() + cidFont.Serialize() +
        ps_name_text(name) + " /Adobe-Identity-UCS [" + ps_name_text("CID+" + name) +
        "] composefont pop\n%%EndResource\n";
}

// ---------------------------------------------------------------------------
// The file

std::string TPSDocument::TrayCode(const TPSPage& page) const
{
    const std::string bin = page.GetProperty("paperbin");
    if (bin.empty())
        return std::string();
    // The bin is itself the name of a property that holds the slot: paperbin = bin1 with bin1 =
    // Upper asks for *InputSlot Upper. A missing link gives no code, and the page is written
    // without it.
    const std::string slot = page.GetProperty(bin);
    const std::string ppdName = GetProperty("PPDFILE");
    if (slot.empty() || ppdName.empty() || !ppd_file_lookup())
        return std::string();
    const TPPDFile* ppd = ppd_file_lookup()(ppdName);
    return ppd ? ppd->GetValue("InputSlot", slot) : std::string();
}

void TPSDocument::WritePage(std::string& out, TPSPage& page)
{
    const std::string n = std::to_string(page.Number());
    // Rounds thousandths to whole points: 595276 gives 595776 / 1000 = 595. The 64-bit sum cannot
    // overflow.
    const std::string w = std::to_string((static_cast<int64_t>(page.Width) + 500) / 1000);
    const std::string h = std::to_string((static_cast<int64_t>(page.Height) + 500) / 1000);
    out += "%%Page: " + n + " " + n + "\n";
    out += "%%PageBoundingBox: 0 0 " + w + " " + h + "\n";
    out += "%%BeginPageSetup\nOVPRTprocs begin\n";
    const std::string tray = TrayCode(page);
    if (!tray.empty())
        out += tray + "\n";
    out += "<</PageSize [" + w + " " + h + "]\n  /ImagingBBox null>>setpagedevice\n";
    // Saved after setpagedevice, which resets the graphics state; an earlier copy would not match
    // the page.
    out += "/TextState gstate def\n%%EndPageSetup\n";
    out += page.Content();
    out += "showpage\n%%PageTrailer\nend % of OVPRTprocs\n";
}

void TPSDocument::Finish()
{
    // Comes before any output, so that resources added while embedding are part of the texts
    // written below.
    font_registry().EmbedDocumentFonts(this);
    std::string& out = m_output;
    out += "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(m_pages.size()) + "\n%%EndComments\n";
    out += "%%BeginProlog\n/jobsave save def\n";
    if (ps_debug()) {
        out += ps_errorhandler_text();
        out += "\n";
    }
    out += ps_procset_text();
    out += "\n%%EndProlog\n";
    out += "%%BeginSetup\n% Define used encodings\n" + m_encodingResources + "% End used encodings\n";
    out += "OVPRTprocs begin\n" + m_fontResources + "\nend %OVPRTprocs\n% Used Images\n";
    for (int i = 0; i < m_images.Count(); ++i) {
        TPSImageStream* image = m_images.Value(i);
        out += image->Prefix + "\n";
        if (!image->Prefix.empty()) {
            std::string data;
            if (image->Image() && image->Image()->GetData(data)) {
                // The data stands in the program text and is read through ASCII85Decode, so it is
                // encoded in place first.
                TPDFASCII85Filter filter;
                filter.Encode(data);
                out += data;
            }
        }
        out += "\n" + image->Suffix + "\n";
    }
    out += "\n%%EndSetup\n";
    for (const std::unique_ptr<TPSPage>& page : m_pages)
        WritePage(out, *page);
    // Goes back to the state saved at the start of the prolog, once all pages are out.
    out += "jobsave restore\n%%EOF\n";
}
