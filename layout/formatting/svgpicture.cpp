/*
 * Feeds parsed svg elements into an SVG document and later draws that document through the layout
 * renderer. The capture turns parser events into calls on the picture's document; when drawing,
 * the document calls the bridge, which forwards to the renderer or straight to its output driver.
 * Size and root attributes flow from the picture into the document, while view box data and errors
 * are copied back. A bridge without a renderer drops drawing calls and gives fallback answers to
 * size queries.
 */
#include "formatting/svgpicture.h"

#include "core/strutil.h"
#include "drivers/graphicsstate.h"
#include "drivers/outputdriver.h"
#include "fonts/fontregistry.h"
#include "formatting/imagemanager.h"
#include "formatting/renderer.h"

namespace {

// Copies key and value pairs by index, so their order and any repeated key survive into the list
// the svg layer takes.
TSVGAttributeList attribute_list(const TArgStringList& attributes)
{
    TSVGAttributeList list;
    list.reserve(static_cast<size_t>(attributes.Count()));
    for (int i = 0; i < attributes.Count(); ++i)
        list.emplace_back(attributes.Key(i), attributes.GetValueAt(i));
    return list;
}

}  // namespace

// ---------------------------------------------------------------------------
// Bridge

std::string TSVGRendererBridge::ResolveColor(std::string_view text)
{
    return m_renderer != nullptr ? m_renderer->ColorCode(text) : std::string();
}

int TSVGRendererBridge::LengthToMillipoints(int reference, std::string_view text)
{
    return m_renderer != nullptr ? m_renderer->LengthToMillipoints(reference, text) : 0;
}

// A percentage is taken of a fixed 10000, not of the enclosing element's font size, so "150%"
// means 15000. Without a renderer the answer is that same 10000 rather than 0, which keeps the
// size usable.
int TSVGRendererBridge::FontSizeToMillipoints(std::string_view text)
{
    if (m_renderer == nullptr)
        return 10000;
    // Trimming comes first because the percent test looks only at the last character; "120% "
    // would otherwise be passed on with reference 0.
    const std::string t = trim(text);
    if (!t.empty() && t.back() == '%')
        return m_renderer->LengthToMillipointsPt(10000, t);
    return m_renderer->LengthToMillipointsPt(0, t);
}

// Asks the font registry directly, so it works without a renderer. Only the upright face of weight
// 400 is looked up.
bool TSVGRendererBridge::HasFont(const std::string& family) { return font_registry().HasFont(family, 400, false); }

void TSVGRendererBridge::SelectFont(const std::string& family, int weight, bool italic, double size)
{
    if (m_renderer == nullptr)
        return;
    // The renderer measures text while DrawText goes straight to the driver, so both must hold the
    // same font. The renderer is set first because the encoding handed to the driver is read from
    // its graphics state.
    m_renderer->SelectFont(family, weight, italic, size);
    if (TPRTOutputDriver* driver = m_renderer->Driver())
        driver->setfont(family, weight, italic, size, m_renderer->GraphicsState().GetFontEncoding());
}

void TSVGRendererBridge::SetTextColorCode(std::string_view code)
{
    if (m_renderer != nullptr)
        m_renderer->SetTextColorCode(code);
}

int TSVGRendererBridge::TextWidth(const uwstring& text)
{
    return m_renderer != nullptr ? m_renderer->TextWidth(text) : 0;
}

int TSVGRendererBridge::GetAscent() { return m_renderer != nullptr ? m_renderer->GetAscent() : 0; }

int TSVGRendererBridge::GetFullHeight() { return m_renderer != nullptr ? m_renderer->GetLineHeight() : 0; }

void TSVGRendererBridge::DrawText(int x, int y, const uwstring& text)
{
    // The picture's matrix already holds any rotation of the area.
    if (TPRTOutputDriver* driver = m_renderer != nullptr ? m_renderer->Driver() : nullptr)
        driver->drawtext(x, y, text);
}

void TSVGRendererBridge::DrawRotatedText(int x, int y, int angle, const uwstring& text)
{
    if (TPRTOutputDriver* driver = m_renderer != nullptr ? m_renderer->Driver() : nullptr)
        driver->drawrtext(x, y, angle, text);
}

void TSVGRendererBridge::SaveState()
{
    if (m_renderer != nullptr)
        m_renderer->SaveState();
}

void TSVGRendererBridge::RestoreState()
{
    if (m_renderer != nullptr)
        m_renderer->RestoreState();
}

void TSVGRendererBridge::SetClipPath(const TPathCommandList& path, const TDrawState& state)
{
    if (m_renderer != nullptr)
        m_renderer->SetClipPath(path, state);
}

void TSVGRendererBridge::ApplyClip(int fillRule)
{
    if (m_renderer != nullptr)
        m_renderer->ApplyClip(fillRule);
}

void TSVGRendererBridge::DrawPath(const TPathCommandList& path, const TDrawState& state, const TSVGGradient* gradient)
{
    if (m_renderer != nullptr)
        m_renderer->DrawPath(path, state, gradient);
}

void TSVGRendererBridge::BeginSvgPicture(int cursor, int pointerEvents, const std::string& events)
{
    if (m_renderer != nullptr)
        m_renderer->BeginPicture(cursor, pointerEvents, events);
}

void TSVGRendererBridge::EndSvgPicture()
{
    if (m_renderer != nullptr)
        m_renderer->EndPicture();
}

void TSVGRendererBridge::BeginSvgGroup(int cursor, const std::string& events)
{
    if (m_renderer != nullptr)
        m_renderer->BeginGroup(cursor, events);
}

void TSVGRendererBridge::EndSvgGroup()
{
    if (m_renderer != nullptr)
        m_renderer->EndGroup();
}

void TSVGRendererBridge::MetaInfo(const std::string& id, const uwstring& title, const uwstring& description)
{
    if (m_renderer != nullptr)
        m_renderer->SetMetaInfo(id, title, description);
}

void TSVGRendererBridge::SetMatrix(double a, double b, double c, double d, double e, double f)
{
    if (m_renderer != nullptr)
        m_renderer->SetMatrix(a, b, c, d, e, f);
}

void TSVGRendererBridge::DrawImage(int x, int y, int width, int height, const std::string& fileName)
{
    if (m_renderer == nullptr)
        return;
    int32_t kind = 0;
    // The outcome of the load is not tested: DrawImage below is called with the same names even if
    // kind stays 0.
    image_manager().LoadImageData("system", "", fileName, "LYT", "jpg,jpeg,bmp,eps", kind);
    m_renderer->DrawImage(x, y, width, height, "system", "", fileName, 2, 60);
}

// ---------------------------------------------------------------------------
// Picture

TSVGInlinePicture::TSVGInlinePicture(TPRTRenderer* renderer) : m_bridge(renderer), m_document(&m_bridge) {}

void TSVGInlinePicture::ApplyRootAttributes(const TArgStringList& attributes)
{
    // The document gets its size before the view box is applied, and the resulting view box is
    // copied back for users of the picture.
    m_document.width = width;
    m_document.height = height;
    m_document.ApplySvgViewBox(attribute_list(attributes));
    hasViewBox = m_document.viewBoxPresent != 0;
    viewBoxWidth = m_document.viewBoxWidth;
    viewBoxHeight = m_document.viewBoxHeight;
    SyncErrors();
}

void TSVGInlinePicture::SetTransform(const TAffineMatrix& transform) { m_document.SetBaseMatrix(transform); }

// Copies the size again because it may have changed since the root attributes were applied.
// Drawing goes through a bridge to the renderer passed in, which need not be the one given to the
// constructor; that bridge lives only for this call.
void TSVGInlinePicture::Render(TPRTRenderer& renderer)
{
    m_document.width = width;
    m_document.height = height;
    TSVGRendererBridge bridge(&renderer);
    m_document.Render(bridge);
    SyncErrors();
}

// The length of errors serves as the read position: with 2 errors held and 5 in the document,
// entries 2 to 4 are added. Calling it again adds nothing, but errors appended from elsewhere
// would make it skip some of the document's.
void TSVGInlinePicture::SyncErrors()
{
    const std::vector<std::string>& found = m_document.Errors();
    for (size_t i = errors.size(); i < found.size(); ++i)
        errors.push_back(found[i]);
}

std::unique_ptr<TSVGPicture> make_inline_svg_picture(TPRTRenderer* renderer)
{
    return std::make_unique<TSVGInlinePicture>(renderer);
}

// ---------------------------------------------------------------------------
// Capture

void TSVGParsingCapture::SetPicture(TSVGPicture* picture)
{
    TSVGCapture::SetPicture(picture);
    // Becomes null for a picture of another class; its events are then ignored, though svg nesting
    // is still counted.
    m_inline = dynamic_cast<TSVGInlinePicture*>(picture);
    m_nestedSvg = 0;
}

void TSVGParsingCapture::StartElement(const std::string& name, const TArgStringList& attributes)
{
    // Counted before the null check, so NestedSvgDepth is right for every kind of picture.
    if (ascii_equal_nocase(name, "svg"))
        ++m_nestedSvg;
    if (m_inline == nullptr)
        return;
    m_inline->Document().svg_start_element(name, attribute_list(attributes));
    // Only start elements sync at once; errors raised by end tags or text wait for the next start
    // element or for Render.
    m_inline->SyncErrors();
}

void TSVGParsingCapture::EndElement(const std::string& name)
{
    // The test against 0 keeps a surplus end tag from making the depth negative.
    if (ascii_equal_nocase(name, "svg") && m_nestedSvg > 0)
        --m_nestedSvg;
    if (m_inline != nullptr)
        m_inline->Document().svg_end_element(name);
}

void TSVGParsingCapture::Characters(const uwstring& text)
{
    if (m_inline != nullptr)
        m_inline->Document().svg_characters(text);
}

// Raw text goes to the document as style text, not as characters to be drawn.
void TSVGParsingCapture::RawText(const std::string& text)
{
    if (m_inline != nullptr)
        m_inline->Document().svg_style_text(text);
}
