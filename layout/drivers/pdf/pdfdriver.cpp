/*
 * Passes the calls of an output driver on to one PDF document and its current page. Text, line,
 * colour and clip calls ask DrawPage for the page and are dropped when it gives none; images,
 * gradient fills and the transformation ask the document itself, so the DEBUG switch does not stop
 * them. A picture is looked up by key, loaded and registered on first use, then placed from the
 * registered stream; a refused key is remembered and not tried again. Complex text is shaped
 * together with its context texts and reaches the page as glyphs. finish writes the whole file
 * first and only then reports the PDF/A errors.
 */
#include "drivers/pdf/pdfdriver.h"

#include "core/errorreport.h"
#include "core/strutil.h"
#include "drivers/driverfactory.h"
#include "drivers/images/pdfimage.h"
#include "drivers/pdf/pdfpage.h"
#include "fonts/fontregistry.h"
#include "fonts/shaping.h"

namespace {

// Thousandths of a point, cut to whole numbers: 210 mm / 25.4 * 72 = 595.2756 gives 595275, and
// 297 mm gives 841889.
constexpr int kA4Width = 595275;
constexpr int kA4Height = 841889;

// Any value other than TRUE, in whatever case, counts as false, so "1" or "YES" switches an option
// off.
bool is_true(const std::string& value) { return ascii_equal_nocase(value, "TRUE"); }

// PDF_INFO_COMPANY gives Company.
std::string capitalized(const std::string& name)
{
    // The whole name is lowered first, so an inner capital is lost: CREATIONDATE would give
    // Creationdate. Keys of that kind need an entry in the table of the constructor.
    std::string key = to_lower(name);
    if (!key.empty())
        key[0] = static_cast<char>(ascii_upper(static_cast<unsigned char>(key[0])));
    return key;
}

}  // namespace

// The document keeps a pointer to output and fills it when finish runs, so the string must live at
// least that long. The driver is handed over as a raw pointer that nothing here keeps or deletes.
TPRTOutputDriver* new_pdf_output_driver(TPRTDocument* document, std::string& output, bool pdfa)
{
    return new TPDFOutputDriver(document, output, pdfa);
}

TPDFOutputDriver::TPDFOutputDriver(TPRTDocument* owner, std::string& output, bool pdfa)
    : TPRTOutputDriver(owner), m_infoKeys(50, 75)
{
    // Maps the name after the property prefix to the exact spelling of the information dictionary.
    // SetInfo treats CreationDate, ModDate and Trapped in their own way, so these must arrive
    // spelled as here.
    static const char* const kInfoKeys[][2] = {
        {"TITLE", "Title"},     {"AUTHOR", "Author"},     {"SUBJECT", "Subject"},           {"KEYWORDS", "Keywords"},
        {"CREATOR", "Creator"}, {"PRODUCER", "Producer"}, {"CREATIONDATE", "CreationDate"}, {"MODDATE", "ModDate"},
        {"TRAPPED", "Trapped"},
    };
    for (const auto& pair : kInfoKeys)
        m_infoKeys.Put(pair[0], pair[1]);
    m_document = std::make_unique<TPDFDocument>(owner, &output, pdfa);
    // Pages made before the first setpageformat call get this size.
    m_document->SetPageFormat(kA4Width, kA4Height);
}

TPDFOutputDriver::~TPDFOutputDriver() = default;

// Null has two causes, drawing suppressed by DEBUG or no current page, and callers treat both
// alike by doing nothing.
TPDFContentPage* TPDFOutputDriver::DrawPage() const { return m_suppressed ? nullptr : m_document->CurrentPage(); }

// ---------------------------------------------------------------------------
// Fonts and colours

void TPDFOutputDriver::setfont(const std::string& family, int weight, bool italic, double size, const std::string&)
{
    if (TPDFContentPage* page = DrawPage())
        page->SelectFont(font_registry().FindFont(family, weight, italic), family, weight, italic, size);
}

void TPDFOutputDriver::setcurrentfont(const std::string& family, int weight, bool italic, double size,
                                      const std::string& encoding)
{
    // The encoding has no effect, since setfont ignores that argument.
    setfont(family, weight, italic, size, encoding);
}

void TPDFOutputDriver::setbasefont(TPRT_BaseFont* font, double size)
{
    if (TPDFContentPage* page = DrawPage())
        page->SetBaseFont(font, size);
}

void TPDFOutputDriver::setfillcolor(int red, int green, int blue)
{
    if (TPDFContentPage* page = DrawPage())
        page->SetFillColor(TPDFColor::kindRgb, red, green, blue);
}

void TPDFOutputDriver::setfillcolorgray(int gray)
{
    if (TPDFContentPage* page = DrawPage())
        page->SetFillColor(TPDFColor::kindGray, gray);
}

void TPDFOutputDriver::setstrokecolor(int red, int green, int blue)
{
    if (TPDFContentPage* page = DrawPage())
        page->SetStrokeColor(TPDFColor::kindRgb, red, green, blue);
}

void TPDFOutputDriver::setstrokecolorgray(int gray)
{
    if (TPDFContentPage* page = DrawPage())
        page->SetStrokeColor(TPDFColor::kindGray, gray);
}

void TPDFOutputDriver::setfontcolor(int red, int green, int blue)
{
    if (TPDFContentPage* page = DrawPage())
        page->SetTextColor(TPDFColor::kindRgb, red, green, blue);
}

void TPDFOutputDriver::setfontcolorgray(int gray)
{
    if (TPDFContentPage* page = DrawPage())
        page->SetTextColor(TPDFColor::kindGray, gray);
}

void TPDFOutputDriver::setfillgradient(const TSVGGradient& gradient, const TDrawState&)
{
    // Other gradient kinds leave the fill of the page as it was.
    if (!dynamic_cast<const TSVGLinearGradient*>(&gradient) && !dynamic_cast<const TSVGRadialGradient*>(&gradient))
        return;
    // Made also while drawing is suppressed: the path that uses it may not be.
    TPDFPattern* pattern = m_document->CreatePattern(2, &gradient);
    // CreatePattern gives null for a gradient with fewer than two stops, and the earlier fill then
    // stays in force. The pattern belongs to the document's resources; the page only borrows it.
    if (pattern)
        if (TPDFContentPage* page = m_document->CurrentPage())
            page->SetFillPattern(pattern);
}

// ---------------------------------------------------------------------------
// Text

void TPDFOutputDriver::drawtext(int x, int y, const uwstring& text)
{
    if (TPDFContentPage* page = DrawPage())
        page->DrawText(x, y, 0, text);
}

void TPDFOutputDriver::drawrtext(int x, int y, int angle, const uwstring& text)
{
    if (TPDFContentPage* page = DrawPage())
        page->DrawText(x, y, angle, text);
}

void TPDFOutputDriver::drawcomplextext(int x, int y, int direction, const uwstring& text)
{
    if (TPDFContentPage* page = DrawPage())
        if (!text.isEmpty())
            DrawShapedText(page, x, y, direction, text);
    // The context texts served this one run, drawn or not.
    ClearContextTexts();
}

void TPDFOutputDriver::DrawShapedText(TPDFContentPage* page, int x, int y, int direction, const uwstring& text)
{
    TPRT_GraphicsState& state = page->State();
    TPRT_BaseFont* font = state.GetCurrentFont();
    // Without a selected font there is nothing to measure or show, so the run is dropped.
    if (font == nullptr)
        return;
    // Only a glyph-id font can show shaped glyphs; any other sets the text
    // as its encoding allows.
    if (font->GetFontKind() != TPRT_BaseFont::kindTrueTypeUnicode) {
        page->DrawText(x, y, 0, text);
        return;
    }
    // The neighbouring text is shaped along with the run so that letters at its edges can take
    // their joined forms. With "ab" before, "cde" as text and "f" after, the shaper gets "abcdef",
    // start 2 and length 3. shapingText is a copy, so before keeps its length for the Shape call.
    const uwstring& before = GetContextBefore();
    uwstring shapingText(before);
    shapingText.append(text).append(GetContextAfter());
    // The registry's instance of the font and size: the shaper keeps its
    // plans per instance, and a report draws many runs in one font.
    TPRTFontInstance* instance = font_registry().GetFontInstance(font, static_cast<float>(state.GetFontSize()));
    TShapedRun run;
    int status = 0;
    run.Shape(shapingText, before.length(), text.length(), instance, direction, status);
    if (status != 0) {
        // Text the shaper refuses (too long) is still shown, unshaped.
        page->DrawText(x, y, 0, text);
        return;
    }
    uwstring glyphs;
    TList<int> charIndices;
    TGlyphPositionList positions;
    run.GetGlyphs(glyphs, charIndices, positions);
    // The character indices go with the string that was shaped, so the whole shapingText is passed
    // and not just text.
    page->DrawGlyphText(x, y, 0, glyphs, shapingText, charIndices, positions);
}

void TPDFOutputDriver::drawrcomplextext(int x, int y, int direction, int angle, const uwstring& text)
{
    if (TPDFContentPage* page = DrawPage())
        page->DrawText(x, y, angle, text);
}

void TPDFOutputDriver::drawglyphtext(int x, int y, const uwstring& glyphs, const uwstring& text,
                                     const TList<int>& charIndices, const TGlyphPositionList& positions)
{
    if (TPDFContentPage* page = DrawPage())
        page->DrawGlyphText(x, y, 0, glyphs, text, charIndices, positions);
}

void TPDFOutputDriver::drawrglyphtext(int x, int y, int angle, const uwstring& glyphs, const uwstring& text,
                                      const TList<int>& charIndices, const TGlyphPositionList& positions)
{
    if (TPDFContentPage* page = DrawPage())
        page->DrawGlyphText(x, y, angle, glyphs, text, charIndices, positions);
}

// ---------------------------------------------------------------------------
// Graphics

void TPDFOutputDriver::drawline(int x1, int y1, int x2, int y2, int lineWidth)
{
    if (TPDFContentPage* page = DrawPage())
        page->DrawLine(x1, y1, x2, y2, lineWidth);
}

void TPDFOutputDriver::drawrect(int x, int y, int width, int height, int lineWidth)
{
    if (TPDFContentPage* page = DrawPage())
        page->DrawRect(x, y, width, height, lineWidth);
}

void TPDFOutputDriver::fillrect(int x, int y, int width, int height)
{
    if (TPDFContentPage* page = DrawPage())
        page->FillRect(x, y, width, height);
}

void TPDFOutputDriver::cliprect(int x, int y, int width, int height)
{
    if (TPDFContentPage* page = DrawPage())
        page->ClipRect(x, y, width, height);
}

void TPDFOutputDriver::fillpoly(const TPRTPointList& points)
{
    if (TPDFContentPage* page = DrawPage())
        page->FillPolygon(points);
}

void TPDFOutputDriver::drawpoly(const TPRTPointList& points, int lineWidth)
{
    if (TPDFContentPage* page = DrawPage())
        page->DrawPolygon(points, lineWidth);
}

void TPDFOutputDriver::clippoly(const TPRTPointList& points)
{
    if (TPDFContentPage* page = DrawPage())
        page->ClipPolygon(points);
}

void TPDFOutputDriver::drawpath(const TPathCommandList& commands, const TDrawState& state)
{
    if (TPDFContentPage* page = DrawPage())
        page->DrawPath(commands, state);
}

void TPDFOutputDriver::savestate()
{
    if (TPDFContentPage* page = DrawPage())
        page->SaveState();
}

void TPDFOutputDriver::makeclippath(const TPathCommandList& commands, const TDrawState& state)
{
    if (TPDFContentPage* page = DrawPage())
        page->WriteClipPath(commands, state);
}

void TPDFOutputDriver::applyclippath(int fillRule)
{
    if (TPDFContentPage* page = DrawPage())
        page->ApplyClipPath(fillRule);
}

// A PDF clip can only be narrowed, never widened, so it is undone by going back to the state that
// savestate stored before the clip was set. The two calls must pair up, and DEBUG must not change
// between them, because either one is dropped while it is on.
void TPDFOutputDriver::removeclippath()
{
    if (TPDFContentPage* page = DrawPage())
        page->RestoreState();
}

void TPDFOutputDriver::resetclip()
{
    if (TPDFContentPage* page = DrawPage())
        page->ResetClip();
}

// ---------------------------------------------------------------------------
// Images and transformation

namespace {

// The key of an image of the image store: partition, language and file
// name, upper case, joined by "_".
std::string image_key(const std::string& partition, const std::string& language, const std::string& file)
{
    // An empty language still leaves its separator: "system", "" and "form.jpg" give
    // SYSTEM__FORM.JPG. getimagesize and drawbitmap must build the key alike, or the second would
    // not find what the first registered.
    return to_upper(partition + "_" + language + "_" + file);
}

TPRTImageSize size_of(const TPDFImageStream* stream)
{
    TPRTImageSize size;
    // A null stream, the result of a failed load, leaves the size as TPRTImageSize constructs it.
    if (stream && stream->Image()) {
        size.width = stream->Image()->GetWidth();
        size.height = stream->Image()->GetHeight();
    }
    return size;
}

}  // namespace

TPDFImageStream* TPDFOutputDriver::RegisterImage(const std::string& key, const std::string* bytes, int type)
{
    // Missing bytes return null without marking the key as failed, so a later call asks the image
    // store again. Only data that was found but could not be used is barred for good.
    if (!bytes || m_failedImages.count(to_upper(key)) != 0)
        return nullptr;
    auto image = std::make_unique<TPDFImage>(bytes, type);
    if (!image->HasData()) {
        // Tried once per document.
        m_failedImages.insert(to_upper(key));
        // Reached once per key, since the entry just made in m_failedImages stops later calls at
        // the top.
        RefuseImage(key, image->Error());
        return nullptr;
    }
    // The document takes over the picture; the returned stream is borrowed.
    return m_document->AddImage(key, std::move(image));
}

void TPDFOutputDriver::getimagesize(const std::string& partition, const std::string& language, const std::string& file,
                                    int, int, TPRTImageSize& size)
{
    const std::string key = image_key(partition, language, file);
    // The store is asked only for keys not yet registered, so a picture used on many pages is
    // loaded once and shares one stream.
    TPDFImageStream* stream = m_document->FindImage(key);
    if (!stream) {
        TDriverImageServices* images = driver_image_services();
        int type = 0;
        const std::string* bytes = images
            ? images->LoadImageData(partition, language, file, "PDF", "jpg,jpeg,bmp,png,tif,tiff", type)
            : nullptr;
        stream = RegisterImage(key, bytes, type);
    }
    size = size_of(stream);
}

void TPDFOutputDriver::drawbitmap(int x, int y, int width, int height, const std::string& partition,
                                  const std::string& language, const std::string& file, int compression, int quality)
{
    if (width == 0 || height == 0)
        return;
    TPRTImageSize size;
    // Called for its side effect of registering the picture; the size itself is not used. A failed
    // load shows in the lookup below, which then finds nothing.
    getimagesize(partition, language, file, compression, quality, size);
    TPDFImageStream* stream = m_document->FindImage(image_key(partition, language, file));
    if (stream)
        if (TPDFContentPage* page = m_document->CurrentPage())
            page->DrawImage(x, y, width, height, stream);
}

TPRTImageSize TPDFOutputDriver::LoadImage(const std::string& name)
{
    // Here the bare name is the key, without the partition and language that image_key adds.
    TPDFImageStream* stream = m_document->FindImage(name);
    if (!stream) {
        TDriverImageServices* images = driver_image_services();
        int type = 0;
        const std::string* bytes = images ? images->GetImageData(name, type) : nullptr;
        stream = RegisterImage(name, bytes, type);
    }
    return size_of(stream);
}

void TPDFOutputDriver::drawexternalobject(int x, int y, int width, int height, std::string name)
{
    if (width == 0 || height == 0)
        return;
    // Registers the picture on first use; the returned size is not needed.
    LoadImage(name);
    TPDFImageStream* stream = m_document->FindImage(name);
    if (stream)
        if (TPDFContentPage* page = m_document->CurrentPage())
            page->DrawImage(x, y, width, height, stream);
}

void TPDFOutputDriver::settransform(double a, double b, double c, double d, double e, double f)
{
    // Acts while drawing is suppressed too: it belongs to the next image.
    if (TPDFContentPage* page = m_document->CurrentPage())
        page->Transformation().Set(a, b, c, d, e, f);
}

// ---------------------------------------------------------------------------
// Document and pages

void TPDFOutputDriver::startdocument() { m_document->StartDocumentPart(); }

void TPDFOutputDriver::finish()
{
    m_document->WriteFile();
    if (!m_document->IsPDFA())
        return;
    // The file is complete before anything is reported.
    const std::vector<TPDFAError> errors = m_document->Errors();
    // Code 461 alone sets the error flag. Errors 461 and 470, say, would be reported with and
    // without the flag, followed by the closing 460 without it.
    for (const TPDFAError& error : errors)
        Report(error, error.code == 461);
    if (!errors.empty())
        Report({460, "PDF/A creation failed due to configuration errors"}, false);
}

void TPDFOutputDriver::Report(const TPDFAError& error, bool setErrorFlag)
{
    m_reported.push_back(error);
    report_document_error(GetDocument(), error.code, error.message, setErrorFlag);
}

void TPDFOutputDriver::newpage()
{
    m_document->NewPage();
    // Drawn right after the page is made, so everything later lies on top of it. drawbitmap reuses
    // the registered image on each page and works under DEBUG too.
    if (!m_backgroundForm.empty()) {
        TPDFContentPage* page = m_document->CurrentPage();
        drawbitmap(0, 0, page->Width(), page->Height(), "system", "", m_backgroundForm, 2, 60);
    }
}

void TPDFOutputDriver::endpage() { m_document->EndPage(); }

// If there is no such page, none is current afterwards and drawing calls are dropped until one is
// made or selected.
void TPDFOutputDriver::setpage(int page) { m_document->SelectPage(page); }

void TPDFOutputDriver::setpageformat(int width, int height) { m_document->SetPageFormat(width, height); }

void TPDFOutputDriver::setcropheight(int height) { m_document->SetCropHeight(height); }

void TPDFOutputDriver::setproperty(const std::string& key, const std::string& value)
{
    static const char kInfoPrefix[] = "PDF_INFO_";
    static const char kRootPrefix[] = "PDF_ROOTINFO_";
    // A key that matches no branch is ignored.
    if (ascii_equal_nocase(key, "XMP_METADATA")) {
        m_document->AddXmpText(value);
    } else if (starts_with(key, kInfoPrefix, true)) {
        // sizeof counts the closing zero, hence the minus 1: nine characters are cut and
        // PDF_INFO_TITLE leaves TITLE.
        const std::string name = key.substr(sizeof kInfoPrefix - 1);
        bool found = false;
        const std::string infoKey = m_infoKeys.Get(name, std::string(), &found);
        // A name outside the table is still stored under its capitalized form, provided it has at
        // least two characters.
        if (found)
            m_document->SetInfo(infoKey, value);
        else if (name.size() >= 2)
            m_document->SetInfo(capitalized(name), value);
    } else if (starts_with(key, kRootPrefix, true)) {
        const std::string name = key.substr(sizeof kRootPrefix - 1);
        // Catalog names have no table, so PDF_ROOTINFO_LANG sets Lang by capitalization alone.
        if (name.size() >= 2)
            m_document->SetRootInfo(capitalized(name), value);
    } else if (ascii_equal_nocase(key, "DEBUG")) {
        m_suppressed = is_true(value);
    } else if (ascii_equal_nocase(key, "BACKGROUNDFORM")) {
        // Takes effect from the next newpage; an empty value ends the background.
        m_backgroundForm = value;
    } else if (ascii_equal_nocase(key, "PDFA")) {
        // finish asks for the mode only after writing, so the last value set before it decides
        // whether errors are reported.
        m_document->SetPDFA(is_true(value));
    }
}
