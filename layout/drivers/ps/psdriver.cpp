/*
 * Turns layout drawing calls into calls on the current page of one PostScript document. Font and
 * colour calls change that page's graphics state; text and shape calls then draw after turning y,
 * measured from the top, into PostScript's upward y. Many calls get their page from DrawPage,
 * which gives none while drawing is suppressed, but paths, clip paths, transforms and gradients
 * reach the current page regardless. Images are looked up in the document by key and loaded only
 * when missing, and failed keys are remembered. A page must be current and its height set before
 * the flipped coordinates mean anything.
 */
#include "drivers/ps/psdriver.h"

#include "core/strutil.h"
#include "drivers/driverfactory.h"
#include "drivers/images/pdfimage.h"
#include "drivers/ps/epsimage.h"
#include "fonts/fontinstance.h"
#include "fonts/fontregistry.h"
#include "fonts/shaping.h"

// The driver is handed over as a plain pointer, so the receiver owns it. The output string is kept
// by reference and must live until finish has written into it.
TPRTOutputDriver* new_ps_output_driver(TPRTDocument* document, std::string& output)
{
    return new TPSOutputDriver(document, output);
}

TPSOutputDriver::TPSOutputDriver(TPRTDocument* owner, std::string& output)
    : TPRTOutputDriver(owner), m_document(std::make_unique<TPSDocument>(output))
{
    m_document->SetErrorOwner(owner);
}

TPSOutputDriver::~TPSOutputDriver() = default;

// ---------------------------------------------------------------------------
// Fonts and colours

void TPSOutputDriver::setfont(const std::string& family, int weight, bool italic, double size, const std::string&)
{
    TPSPage* page = DrawPage();
    if (!page)
        return;
    // A font the registry does not find leaves the earlier selection in force, because nothing in
    // the state has been touched yet.
    TPRT_BaseFont* font = font_registry().FindFont(family, weight, italic);
    if (!font)
        return;
    TPRT_GraphicsState& state = page->State();
    // The selected and the current font are compared separately. After setbasefont has put another
    // font in the current place, asking again for the selected family at the same size must still
    // bring it back, and only the third test notices that.
    if (font != state.GetSelectedFont() || size != state.GetFontSize() || font != state.GetCurrentFont()) {
        state.SelectFont(font, family, weight, italic, size);
        page->FontChanged = true;
    }
}

void TPSOutputDriver::setcurrentfont(const std::string& family, int weight, bool italic, double size,
                                     const std::string&)
{
    TPSPage* page = DrawPage();
    if (!page)
        return;
    TPRT_BaseFont* font = font_registry().FindFont(family, weight, italic);
    // A failed lookup passes null on, which setbasefont ignores, so the current font stays.
    setbasefont(font, size);
}

void TPSOutputDriver::setbasefont(TPRT_BaseFont* font, double size)
{
    TPSPage* page = DrawPage();
    if (!page || !font)
        return;
    TPRT_GraphicsState& state = page->State();
    // FontChanged is raised only on a real difference; repeating the same font and size leaves the
    // flag as it was.
    if (font != state.GetCurrentFont() || size != state.GetFontSize()) {
        state.SetCurrentFont(font, size);
        page->FontChanged = true;
    }
}

void TPSOutputDriver::setfillcolor(int red, int green, int blue)
{
    // The leading 1 marks a three-part colour, where the gray setters pass 0 and a single value.
    // The casts keep the low eight bits, so components belong in 0 to 255: 256 would arrive as 0
    // and 300 as 44.
    if (TPSPage* page = DrawPage())
        page->State().SetFillColor(1, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                   static_cast<uint8_t>(blue));
}

void TPSOutputDriver::setfillcolorgray(int gray)
{
    if (TPSPage* page = DrawPage())
        page->State().SetFillColor(0, static_cast<uint8_t>(gray));
}

void TPSOutputDriver::setstrokecolor(int red, int green, int blue)
{
    if (TPSPage* page = DrawPage())
        page->State().SetLineColor(1, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                   static_cast<uint8_t>(blue));
}

void TPSOutputDriver::setstrokecolorgray(int gray)
{
    if (TPSPage* page = DrawPage())
        page->State().SetLineColor(0, static_cast<uint8_t>(gray));
}

void TPSOutputDriver::setfontcolor(int red, int green, int blue)
{
    if (TPSPage* page = DrawPage())
        page->State().SetTextColor(1, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                   static_cast<uint8_t>(blue));
}

void TPSOutputDriver::setfontcolorgray(int gray)
{
    if (TPSPage* page = DrawPage())
        page->State().SetTextColor(0, static_cast<uint8_t>(gray));
}

void TPSOutputDriver::setfillgradient(const TSVGGradient& gradient, const TDrawState&)
{
    // Made also while drawing is suppressed: the path that uses it may not be.
    TPSGradientPattern* pattern = m_document->AddShadingPattern(gradient);
    // Without a pattern the page keeps its earlier FillPattern. The pattern is added to the
    // document even when no page is current.
    if (pattern)
        if (TPSPage* page = m_document->CurrentPage())
            page->FillPattern = pattern;
}

// ---------------------------------------------------------------------------
// Text

void TPSOutputDriver::drawtext(int x, int y, const uwstring& text)
{
    // The flip puts y on the page's upward axis: with a Height of 1000, a y of 100 becomes 900.
    if (TPSPage* page = DrawPage())
        page->DrawText(x, page->Height - y, 0, text);
}

void TPSOutputDriver::drawrtext(int x, int y, int angle, const uwstring& text)
{
    if (TPSPage* page = DrawPage())
        page->DrawText(x, page->Height - y, angle, text);
}

// Shapes the run together with its neighbouring text, since letters may take another form beside
// others, and falls back to plain DrawText when the font or the shaping does not allow it. Without
// a selected font nothing is drawn.
void TPSOutputDriver::drawcomplextext(int x, int y, int direction, const uwstring& text)
{
    TPSPage* page = DrawPage();
    if (page && !text.isEmpty()) {
        TPRT_GraphicsState& state = page->State();
        TPRT_BaseFont* font = state.GetCurrentFont();
        if (font && font->GetFontKind() != TPRT_BaseFont::kindTrueTypeUnicode) {
            // Only a glyph-id font can show shaped glyphs; any other sets the
            // text as its encoding allows.
            page->DrawText(x, page->Height - y, 0, text);
        } else if (font) {
            const uwstring& before = GetContextBefore();
            // The three texts are joined but only the middle is shaped. With 3 characters before,
            // 5 in the run and 2 after, full holds 10 and Shape is given start 3 and length 5.
            uwstring full(before);
            full.append(text).append(GetContextAfter());
            TPRTFontInstance* instance = font_registry().GetFontInstance(font, static_cast<float>(state.GetFontSize()));
            TShapedRun run;
            int status = 0;
            run.Shape(full, before.length(), text.length(), instance, direction, status);
            // Any status other than 0 means there are no usable glyphs, so the unshaped text is
            // drawn instead.
            if (status == 0) {
                uwstring glyphs;
                TList<int> charIndices;
                TGlyphPositionList positions;
                run.GetGlyphs(glyphs, charIndices, positions);
                page->DrawGlyphRuns(x, page->Height - y, 0, glyphs, full, charIndices, positions);
            } else {
                page->DrawText(x, page->Height - y, 0, text);
            }
        }
    }
    // The context texts served this one run, drawn or not.
    ClearContextTexts();
}

void TPSOutputDriver::drawrcomplextext(int x, int y, int, int angle, const uwstring& text)
{
    if (TPSPage* page = DrawPage())
        page->DrawText(x, page->Height - y, angle, text);
}

void TPSOutputDriver::drawglyphtext(int x, int y, const uwstring& glyphs, const uwstring& text,
                                    const TList<int>& charIndices, const TGlyphPositionList& positions)
{
    // The caller has already chosen glyphs and positions, so no shaping takes place here.
    if (TPSPage* page = DrawPage())
        page->DrawGlyphRuns(x, page->Height - y, 0, glyphs, text, charIndices, positions);
}

void TPSOutputDriver::drawrglyphtext(int x, int y, int angle, const uwstring& glyphs, const uwstring& text,
                                     const TList<int>& charIndices, const TGlyphPositionList& positions)
{
    if (TPSPage* page = DrawPage())
        page->DrawGlyphRuns(x, page->Height - y, angle, glyphs, text, charIndices, positions);
}

// ---------------------------------------------------------------------------
// Graphics

void TPSOutputDriver::drawline(int x1, int y1, int x2, int y2, int lineWidth)
{
    if (TPSPage* page = DrawPage())
        page->DrawLine(x1, page->Height - y1, x2, page->Height - y2, lineWidth);
}

void TPSOutputDriver::drawrect(int x, int y, int width, int height, int lineWidth)
{
    // The height is negated because the box grows downward from its top edge. With a Height of
    // 1000, y 100 and height 50 it runs from 900 to 850, which is 150 from the top.
    if (TPSPage* page = DrawPage())
        page->DrawRect(x, page->Height - y, width, -height, lineWidth);
}

void TPSOutputDriver::fillrect(int x, int y, int width, int height)
{
    if (TPSPage* page = DrawPage())
        page->FillRect(x, page->Height - y, width, -height);
}

void TPSOutputDriver::cliprect(int x, int y, int width, int height)
{
    if (TPSPage* page = DrawPage()) {
        // Text is ended first, so that what was drawn under the old clip is finished before the
        // clip changes.
        page->EndText();
        // ApplyClipRect takes no arguments and works from the state, so the rectangle must be
        // stored before the call.
        page->State().SetClipRect(x, page->Height - y, width, -height);
        page->ApplyClipRect();
    }
}

namespace {

// Returns a copy with each y measured from the bottom, keeping x and the order of the points. At
// height 800 the point (10, 30) becomes (10, 770). The subtraction is done in 64 bits because a
// very negative y would overflow int; the result is then narrowed again.
TPRTPointList flipped(const TPRTPointList& points, int height)
{
    TPRTPointList result;
    for (int i = 0; i < points.Count(); ++i)
        result.Add({points[i].x, static_cast<int>(static_cast<int64_t>(height) - points[i].y)});
    return result;
}

}  // namespace

void TPSOutputDriver::fillpoly(const TPRTPointList& points)
{
    if (TPSPage* page = DrawPage())
        page->FillPolygon(flipped(points, page->Height));
}

void TPSOutputDriver::drawpoly(const TPRTPointList& points, int lineWidth)
{
    if (TPSPage* page = DrawPage())
        page->DrawPolygon(flipped(points, page->Height), lineWidth);
}

void TPSOutputDriver::clippoly(const TPRTPointList& points)
{
    if (TPSPage* page = DrawPage()) {
        page->EndText();
        page->State().SetClipPolygon(points);
        // The polygon clips until resetclip.
        page->ClipPolygon(flipped(points, page->Height));
    }
}

void TPSOutputDriver::drawpath(const TPathCommandList& commands, const TDrawState& state)
{
    // Takes the current page directly, so a path is drawn even while other drawing is suppressed.
    // Its coordinates are passed on without the flip by the page height.
    if (TPSPage* page = m_document->CurrentPage())
        page->DrawPath(commands, state);
}

void TPSOutputDriver::savestate()
{
    // Pairs with removeclippath, which restores this state. Neither looks at the suppression flag,
    // so a change of draw mode between the two cannot leave the saves and restores unbalanced.
    if (TPSPage* page = m_document->CurrentPage())
        page->SaveState();
}

void TPSOutputDriver::makeclippath(const TPathCommandList& commands, const TDrawState& state)
{
    if (TPSPage* page = m_document->CurrentPage())
        page->WriteClipPath(commands, state);
}

void TPSOutputDriver::applyclippath(int fillRule)
{
    if (TPSPage* page = m_document->CurrentPage())
        page->ApplyClipPath(fillRule);
}

void TPSOutputDriver::removeclippath()
{
    if (TPSPage* page = m_document->CurrentPage())
        page->RestoreState();
}

void TPSOutputDriver::resetclip()
{
    if (TPSPage* page = DrawPage()) {
        page->EndText();
        // Both clips are cleared before ApplyClipRect runs, so that it finds a state without
        // either.
        page->State().ClearClipRect();
        page->State().ClearClipPolygon();
        page->ApplyClipRect();
    }
}

// ---------------------------------------------------------------------------
// Images

TPSImageStream* TPSOutputDriver::LoadImage(const std::string& key, const std::string* bytes, int type)
{
    // Missing bytes are not recorded as a failure, so a later call may try the key again. Failed
    // keys are compared in upper case: "logo" and "Logo" count as one.
    if (!bytes || m_failedImages.count(to_upper(key)) != 0)
        return nullptr;
    std::unique_ptr<TDRV_Image> picture;
    std::string error;
    bool eps = false;
    if (type == 6) {
        auto image = std::make_unique<TEPSImage>(*bytes);
        error = image->Error();
        // HasData decides whether the image is used; an error text that comes with usable data is
        // not reported here.
        if (image->HasData())
            picture = std::move(image);
        eps = true;
    } else {
        auto image = std::make_unique<TPDFImage>(bytes, type);
        error = image->Error();
        if (image->HasData())
            picture = std::move(image);
    }
    if (!picture) {
        // Tried once per document.
        m_failedImages.insert(to_upper(key));
        // Reached once for a key, since the next attempt returns at the top of the method.
        RefuseImage(key, error);
        return nullptr;
    }
    // The document takes over the picture; the caller gets a pointer to the entry and does not own
    // it.
    return m_document->AddImage(key, std::move(picture), eps);
}

void TPSOutputDriver::PlaceImage(int x, int y, int width, int height, TPSImageStream* image)
{
    // A null image, from a failed or missing load, places nothing. CurrentPage is enough here
    // because both callers have already tested the suppression flag.
    if (image)
        if (TPSPage* page = m_document->CurrentPage())
            page->DrawImage(x, y, width, height, *image);
}

void TPSOutputDriver::drawbitmap(int x, int y, int width, int height, const std::string& partition,
                                 const std::string& language, const std::string& file, int, int)
{
    if (m_printIgnore || m_suppressed)
        return;
    // The key joins all three parts, so one file name in two languages gives two images:
    // "PS_A_EN_logo" and "PS_A_DE_logo".
    const std::string key = "PS_" + partition + "_" + language + "_" + file;
    TPSImageStream* image = m_document->FindImage(key);
    if (!image) {
        TDriverImageServices* images = driver_image_services();
        int type = 0;
        // Without image services the bytes stay null, LoadImage returns null and the bitmap is
        // skipped.
        const std::string* bytes = images
            ? images->LoadImageData(partition, language, file, "PS", "eps,jpg,jpeg,bmp,png,tif,tiff", type)
            : nullptr;
        image = LoadImage(key, bytes, type);
    }
    PlaceImage(x, y, width, height, image);
}

void TPSOutputDriver::drawexternalobject(int x, int y, int width, int height, std::string name)
{
    // An object without width or height is dropped before any lookup, so its image is not loaded
    // for nothing.
    if (m_printIgnore || m_suppressed || width == 0 || height == 0)
        return;
    TPSImageStream* image = m_document->FindImage(name);
    if (!image) {
        TDriverImageServices* images = driver_image_services();
        int type = 0;
        const std::string* bytes = images ? images->GetImageData(name, type) : nullptr;
        image = LoadImage(name, bytes, type);
    }
    PlaceImage(x, y, width, height, image);
}

void TPSOutputDriver::settransform(double a, double b, double c, double d, double e, double f)
{
    if (TPSPage* page = m_document->CurrentPage())
        page->Transform().Set(a, b, c, d, e, f);
}

// ---------------------------------------------------------------------------
// Pages and properties

void TPSOutputDriver::endpage()
{
    if (TPSPage* page = m_document->CurrentPage()) {
        page->EndText();
        page->ForceColor = true;
    }
}

void TPSOutputDriver::setpageformat(int width, int height)
{
    if (TPSPage* page = m_document->CurrentPage()) {
        // Applies to the current page only, and later calls flip y with the new Height. At 800 a y
        // of 100 lands on 700, at 1000 on 900, so set the format before drawing.
        page->Width = width;
        page->Height = height;
    }
}

void TPSOutputDriver::setproperty(const std::string& key, const std::string& value)
{
    if (ascii_equal_nocase(key, "DEBUG")) {
        // Shares its flag with setdrawmode: TRUE in any case suppresses drawing, and every other
        // value turns it on again.
        m_suppressed = ascii_equal_nocase(value, "TRUE");
    } else if (ascii_equal_nocase(key, "FILEOPENMODE")) {
        // An unknown value leaves the mode as it was.
        if (ascii_equal_nocase(value, "REPLACE") || ascii_equal_nocase(value, "TRUNCATE"))
            m_fileOpenMode = 0;
        else if (ascii_equal_nocase(value, "APPEND"))
            m_fileOpenMode = 1;
    } else {
        m_document->SetProperty(key, value);
    }
}
