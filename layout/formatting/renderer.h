// The renderer: the one object through which a document's layout reaches the
// output driver. A document owns one; the renderer owns the driver it picks
// by the output-format name, measures text with its own graphics state,
// turns the length and colour texts of the document vocabulary into
// millipoints and colour codes, and forwards drawing and page operations to
// the driver. While a rotated area is drawn it holds a rotation transform
// that turns the points of text, lines and rectangles on their way to the
// driver.
//
// Units: ints in millipoints (1/1000 point), origin top left, y downwards;
// font sizes in points. Without a driver every drawing, page and document
// operation does nothing; measuring still works.
//
// Colour codes are short byte strings: empty (no colour), "G" + gray byte
// (0 black .. 255 white), "R" + red, green, blue bytes, "K" + four bytes in
// the order of the "%" colour text. The colour setters act on "R" and "G"
// codes of full length only.
#ifndef OVL_FORMATTING_RENDERER_H
#define OVL_FORMATTING_RENDERER_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/affinematrix.h"
#include "core/containers.h"
#include "core/uwstring.h"
#include "drivers/drvtypes.h"
#include "drivers/svgtypes.h"

class TPRTDocument;
class TPRTOutputDriver;
class TPRT_GraphicsState;

class TPRTRenderer {
public:
    // Picks the driver for the output-format name ("PDF", "PDF1.4",
    // "PDF-1.4", "PDF14", "PDF-14"; "PDFA", "PDF/A", "PDF/A-1b"; "PGX"; "PS";
    // any case) writing into output, which must outlive the renderer, and
    // starts its document. success tells whether a driver was made.
    TPRTRenderer(TPRTDocument* document, std::string_view outputFormat, std::string& output, bool& success);
    // Draws through a driver made elsewhere (owned from now on; may be null)
    // and starts its document.
    TPRTRenderer(TPRTDocument* document, std::unique_ptr<TPRTOutputDriver> driver);
    TPRTRenderer(const TPRTRenderer&) = delete;
    TPRTRenderer& operator=(const TPRTRenderer&) = delete;
    virtual ~TPRTRenderer();

    // --- Lengths and colours of the document vocabulary ---

    // "10mm", "1in", "12pt", "2em", "50%" (of the reference), ... in
    // millipoints; a bare number counts in pixels (800 millipoints).
    virtual int LengthToMillipoints(int reference, std::string_view text);
    // The same, but a bare number counts in points.
    virtual int LengthToMillipointsPt(int reference, std::string_view text);
    // In points; 12.0 for an empty text.
    virtual double LengthToPoints(double reference, std::string_view text);
    virtual std::string ColorCode(std::string_view text);

    // --- Document and pages (plain forwards) ---

    virtual void StartDocument();
    virtual void EndDocument();
    virtual void FinishOutput();
    virtual void NewPage();
    virtual void EndPage();
    virtual void SetProperty(const std::string& key, const std::string& value);
    virtual void SelectPage(int page);
    virtual void SetPageFormat(int width, int height);
    virtual void SetCropHeight(int height);
    // Sent only when at least one of the three is not empty.
    virtual void SetMetaInfo(const std::string& id, const uwstring& title, const uwstring& description);

    // --- SVG brackets (plain forwards) ---

    virtual void BeginPicture(int cursor, int pointerEvents, const std::string& events);
    virtual void BeginGroup(int cursor, const std::string& events);
    virtual void EndGroup();
    virtual void EndPicture();

    // Whether the driver draws engine-shaped glyph text; false without one.
    virtual bool HasCapability();

    // --- Fonts and measuring (work without a driver) ---

    // Looks the font up in the font registry; replaces the selection when
    // the registry's font or the size differs from the current one.
    void SelectFont(const std::string& family, int weight, bool italic, double size);
    int TextWidth(const uwstring& text) const;
    int GetAscent() const;
    // Ascender plus the absolute descender at the selected size.
    int GetLineHeight() const;

    // --- Drawing (rotated while a rotation is in force) ---

    void DrawText(int x, int y, const uwstring& text);
    void DrawShapedText(int x, int y, int rightToLeft, const uwstring& text);
    void DrawGlyphText(int x, int y, const uwstring& text, const uwstring& glyphs, const TList<int>& charIndices,
                       const TGlyphPositionList& positions);
    void DrawLine(int x1, int y1, int x2, int y2, int lineWidth);
    void DrawRect(int x, int y, int width, int height, int lineWidth);
    void FillRect(int x, int y, int width, int height);
    void ClipRect(int x, int y, int width, int height);
    void SaveState();
    void RestoreState();
    void SetClipPath(const TPathCommandList& path, const TDrawState& state);
    // 0 non-zero, 1 even-odd.
    void ApplyClip(int fillRule);
    void SetMatrix(double a, double b, double c, double d, double e, double f);
    void DrawImage(int x, int y, int width, int height, const std::string& partition, const std::string& language,
                   const std::string& fileName, int compression, int quality);
    void DrawEmbeddedObject(int x, int y, int width, int height, const std::string& name);
    void SetTextColorCode(std::string_view code);
    // Line colour from the state's stroke paint, then the fill: the gradient
    // when one is given (the SVG renderer resolves the state's paint server),
    // else the state's fill paint; then the path.
    void DrawPath(const TPathCommandList& path, const TDrawState& state, const TSVGGradient* fillGradient = nullptr);
    // Fills the free space of a line with a leader: pattern 3 bullets, 4 dots,
    // 5 "#", 7 "*" (flush left for side 0, flush right for side 1), 6 a bar.
    void DrawLeader(int x, int y, int width, int height, int pattern, int side);
    // Pattern 8 a "Z", 9 an "X" over the rectangle, in black, width 1000.
    void DrawFillMark(int x, int y, int width, int height, int pattern);

    // --- Rotation of areas ---

    // Everything drawn until the matching EndRotation turns by degrees about
    // (x, y), inside any rotation already in force (rotations nest).
    void BeginRotation(int x, int y, int degrees);
    // Back to the transform in force before the matching BeginRotation.
    void EndRotation();
    const TAffineMatrix& RotationTransform() const { return m_transform; }
    // The transform's rotation counter in whole degrees; 0 when unrotated.
    int RotationDegrees() const { return m_transform.rotation; }

    // --- Access for the drawing of areas ---

    // The driver, or null: area drawing sends the few operations the
    // renderer has no forward for (setdrawmode, resetclip, setvarcolor,
    // setstrokecolor...) straight to it.
    TPRTOutputDriver* Driver() const { return m_driver.get(); }
    TPRTDocument* Document() const { return m_document; }
    TPRT_GraphicsState& GraphicsState() { return *m_state; }

    // The driver's line colour from a colour code ("R" or "G"; others set nothing).
    void SetLineColorCode(std::string_view code);
    // The driver's fill colour from a colour code ("R" or "G"; others set nothing).
    void SetFillColorCode(std::string_view code);

private:
    int ParseLength(int reference, std::string_view text, double bareFactor) const;
    // Whether points must go through the transform, and whether the driver
    // needs its rotated operations.
    bool IsTransformed() const { return !m_transform.IsIdentity(); }
    bool IsRotated() const { return m_transform.rotation % 360 != 0; }
    void Transform(int& x, int& y) const;
    TPRTPointList Corners(int x, int y, int width, int height) const;

    TPRTDocument* m_document;
    std::unique_ptr<TPRTOutputDriver> m_driver;
    std::unique_ptr<TPRT_GraphicsState> m_state;
    TAffineMatrix m_transform;
    std::vector<TAffineMatrix> m_savedTransforms;
};

#endif
