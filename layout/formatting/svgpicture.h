// Inline SVG pictures of layout documents: the picture a formatting object
// holds (an SVG document of the svg layer), the capture that routes the
// picture's elements, texts and CDATA sections into it, and the bridge
// through which the picture reaches the layout renderer. These are what
// make_svg_picture and make_svg_capture give when no other factory is set.
#ifndef OVL_FORMATTING_SVGPICTURE_H
#define OVL_FORMATTING_SVGPICTURE_H

#include <memory>

#include "formatting/fosvg.h"
#include "formatting/reportdocsvg.h"
#include "svg/svgdocument.h"

class TPRTRenderer;

// The renderer operations of an SVG picture over the layout renderer.
class TSVGRendererBridge : public TSVGRenderer {
public:
    explicit TSVGRendererBridge(TPRTRenderer* renderer) : m_renderer(renderer) {}
    void SetTarget(TPRTRenderer* renderer) { m_renderer = renderer; }

    std::string ResolveColor(std::string_view text) override;
    int LengthToMillipoints(int reference, std::string_view text) override;
    int FontSizeToMillipoints(std::string_view text) override;
    bool HasFont(const std::string& family) override;
    void SelectFont(const std::string& family, int weight, bool italic, double size) override;
    void SetTextColorCode(std::string_view code) override;
    int TextWidth(const uwstring& text) override;
    int GetAscent() override;
    int GetFullHeight() override;
    void DrawText(int x, int y, const uwstring& text) override;
    void DrawRotatedText(int x, int y, int angle, const uwstring& text) override;
    void SaveState() override;
    void RestoreState() override;
    void SetClipPath(const TPathCommandList& path, const TDrawState& state) override;
    void ApplyClip(int fillRule) override;
    void DrawPath(const TPathCommandList& path, const TDrawState& state, const TSVGGradient* gradient) override;
    void BeginSvgPicture(int cursor, int pointerEvents, const std::string& events) override;
    void EndSvgPicture() override;
    void BeginSvgGroup(int cursor, const std::string& events) override;
    void EndSvgGroup() override;
    void MetaInfo(const std::string& id, const uwstring& title, const uwstring& description) override;
    void SetMatrix(double a, double b, double c, double d, double e, double f) override;
    void DrawImage(int x, int y, int width, int height, const std::string& fileName) override;

private:
    TPRTRenderer* m_renderer;
};

class TSVGInlinePicture : public TSVGPicture {
public:
    explicit TSVGInlinePicture(TPRTRenderer* renderer);

    void ApplyRootAttributes(const TArgStringList& attributes) override;
    void SetTransform(const TAffineMatrix& transform) override;
    void Render(TPRTRenderer& renderer) override;

    TSVGDocument& Document() { return m_document; }
    // Takes over the errors the document collected since the last call.
    void SyncErrors();

private:
    TSVGRendererBridge m_bridge;
    TSVGDocument m_document;
};

// Routes the parser events of an inline svg element to its picture.
class TSVGParsingCapture : public TSVGCapture {
public:
    void SetPicture(TSVGPicture* picture) override;
    void StartElement(const std::string& name, const TArgStringList& attributes) override;
    void EndElement(const std::string& name) override;
    void Characters(const uwstring& text) override;
    void RawText(const std::string& text) override;
    int NestedSvgDepth() const override { return m_nestedSvg; }

private:
    TSVGInlinePicture* m_inline = nullptr;
    int m_nestedSvg = 0;
};

std::unique_ptr<TSVGPicture> make_inline_svg_picture(TPRTRenderer* renderer);

#endif
