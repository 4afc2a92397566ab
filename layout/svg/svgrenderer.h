// What an SVG picture needs of the layout renderer while it is read and
// drawn: colour and length texts, fonts and measuring, and the drawing
// operations that reach the output driver. The formatting layer implements it
// over its renderer; nothing here draws by itself.
//
// Units: ints in millipoints for text positions and lengths; path commands in
// user units under the matrix of the drawing state.
#ifndef OVL_SVG_SVGRENDERER_H
#define OVL_SVG_SVGRENDERER_H

#include <string>
#include <string_view>

#include "core/uwstring.h"
#include "drivers/svgtypes.h"

class TSVGRenderer {
public:
    TSVGRenderer() = default;
    TSVGRenderer(const TSVGRenderer&) = delete;
    TSVGRenderer& operator=(const TSVGRenderer&) = delete;
    virtual ~TSVGRenderer() = default;

    // A colour code ("R"+3 bytes, "G"+1, "K"+4) or empty for no colour.
    virtual std::string ResolveColor(std::string_view text) = 0;
    // A length in millipoints; a bare number counts in pixels (800).
    virtual int LengthToMillipoints(int reference, std::string_view text) = 0;
    // A font size in millipoints: bare numbers are points, "em" the current
    // size, a percentage is taken of 10 points.
    virtual int FontSizeToMillipoints(std::string_view text) = 0;
    // Whether the font registry has the family at weight 400, upright.
    virtual bool HasFont(const std::string& family) = 0;

    virtual void SelectFont(const std::string& family, int weight, bool italic, double size) = 0;
    virtual void SetTextColorCode(std::string_view code) = 0;
    virtual int TextWidth(const uwstring& text) = 0;
    virtual int GetAscent() = 0;
    // Ascender plus the depth of the descender.
    virtual int GetFullHeight() = 0;
    virtual void DrawText(int x, int y, const uwstring& text) = 0;
    // Text turned counter-clockwise by whole degrees about its origin.
    virtual void DrawRotatedText(int x, int y, int angle, const uwstring& text) = 0;

    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void SetClipPath(const TPathCommandList& path, const TDrawState& state) = 0;
    virtual void ApplyClip(int fillRule) = 0;
    virtual void DrawPath(const TPathCommandList& path, const TDrawState& state, const TSVGGradient* gradient) = 0;
    virtual void BeginSvgPicture(int cursor, int pointerEvents, const std::string& events) = 0;
    virtual void EndSvgPicture() = 0;
    virtual void BeginSvgGroup(int cursor, const std::string& events) = 0;
    virtual void EndSvgGroup() = 0;
    // Only called when one of the three is not empty.
    virtual void MetaInfo(const std::string& id, const uwstring& title, const uwstring& description) = 0;
    virtual void SetMatrix(double a, double b, double c, double d, double e, double f) = 0;
    // Loads the image (when it can) and draws it at the matrix set before.
    virtual void DrawImage(int x, int y, int width, int height, const std::string& fileName) = 0;
};

#endif
