// The PostScript document of the PostScript driver: its pages (each the
// text of its content and its own drawing state) and the resources they use
// (encoding vectors, font resources, image definitions, shading patterns).
// Nothing is written while pages are drawn; Finish writes the whole file
// (document structure 3.0, Level 2, shadings Level 3) into the output text.
#ifndef OVL_DRIVERS_PS_PSDOCUMENT_H
#define OVL_DRIVERS_PS_PSDOCUMENT_H

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/affinematrix.h"
#include "core/containers.h"
#include "drivers/graphicsstate.h"
#include "drivers/ps/psobjects.h"
#include "drivers/svgtypes.h"
#include "fonts/glyphposition.h"

class TPSDocument;

// The library-wide PostScript debugging switch (global property PSDEBUG):
// while on, files carry an error handler that prints an error page.
void set_ps_debug(bool on);
bool ps_debug();

// A shading pattern of a gradient; written inline where a path uses it.
class TPSGradientPattern : public TPSDictionary {
public:
    TPSGradientPattern(std::string name, const TSVGGradient& gradient);
    ~TPSGradientPattern() override;
    const std::string& Name() const { return m_name; }
    bool UserSpace() const;
    // /Matrix of the pattern and /Coords of its shading for a path's box
    // (thousandths, PostScript y), the page height and the path's matrix.
    void SetGeometry(int minX, int minY, int maxX, int maxY, int pageHeight, const TAffineMatrix& matrix);

private:
    std::string m_name;
    std::unique_ptr<TSVGGradient> m_gradient;
    TPSDictionary* m_shading = nullptr;  // owned as /Shading
};

class TPSPage {
public:
    TPSPage(TPSDocument* document, int number);

    TPSDocument* Document() const { return m_document; }
    std::string& Content() { return m_content; }
    TPRT_GraphicsState& State() { return m_state; }
    TAffineMatrix& Transform() { return m_transform; }
    int Number() const { return m_number; }
    int Width = 0;  // thousandths of a point
    int Height = 0;
    bool FontChanged = true;
    bool ForceColor = true;
    TPSGradientPattern* FillPattern = nullptr;  // not owned

    void SetProperty(const std::string& key, const std::string& value) { m_properties.Put(key, value); }
    // The page's value, else the document's, else empty.
    std::string GetProperty(const std::string& key) const;

    // --- Text ---
    void BeginText();
    void EndText();
    bool InTextMode() const { return m_textMode; }
    void SelectFont();
    void DrawText(int x, int y, int angle, const uwstring& text);
    void DrawGlyphRuns(int x, int y, int angle, const uwstring& glyphs, const uwstring& text,
                       const TList<int>& charIndices, const TGlyphPositionList& positions);

    // --- Colours: PostScript has one current colour for everything ---
    void ApplyFillColor();
    void ApplyStrokeColor();
    void ApplyTextColor();

    // --- Graphics (PostScript coordinates in thousandths) ---
    void DrawLine(int x1, int y1, int x2, int y2, int width);
    void DrawRect(int x, int y, int w, int h, int lineWidth);
    void FillRect(int x, int y, int w, int h);
    void FillPolygon(const TPRTPointList& points);
    void DrawPolygon(const TPRTPointList& points, int width);
    void DrawPath(const TPathCommandList& commands, const TDrawState& state);
    void WriteClipPath(const TPathCommandList& commands, const TDrawState& state);
    void ApplyClipPath(int rule);
    void ApplyClipRect();
    void ClipPolygon(const TPRTPointList& points);
    void SaveState();
    void RestoreState();
    // Places a defined image on the layout rectangle (thousandths, y down).
    void DrawImage(int x, int y, int w, int h, const class TPSImageStream& image);

private:
    void ApplyColor(TPDFColor* color, bool stroke);
    // The path text; the box of its mapped points (PostScript y).
    void AppendPath(std::string& out, const TPathCommandList& commands, const TDrawState& state, int64_t box[4],
                    bool& hasPoints) const;
    // A closed polygon path "x y m x y l ... h" of any point count.
    void AppendPolygon(std::string& out, const TPRTPointList& points) const;

    TPSDocument* m_document;
    int m_number;
    std::string m_content;
    TPRT_GraphicsState m_state;
    TAffineMatrix m_transform;
    THashMap<std::string> m_properties{500, 75};
    bool m_textMode = false;
    // The colour last written: its operator text with a lower-case operator.
    std::string m_lastColor;
    // Levels opened by clip polygons.
    int m_clipPolygonDepth = 0;
};

class TPSDocument : public TPSDocumentBase {
public:
    // output receives the file when the document is finished; it must
    // outlive the document.
    explicit TPSDocument(std::string& output);
    ~TPSDocument() override;

    void Finish();
    TPSPage* NewPage();
    TPSPage* CurrentPage() const { return m_currentPage; }
    // Page n (from 1) of the current document part becomes current; numbers
    // outside the part are ignored.
    void SelectPage(int n);
    void StartDocumentPart() { m_pageBase = static_cast<int>(m_pages.size()); }
    int PageCount() const { return static_cast<int>(m_pages.size()); }

    void SetProperty(const std::string& key, const std::string& value);
    std::string GetProperty(const std::string& key) const { return m_properties.Get(key, std::string()); }

    TPSImageStream* FindImage(const std::string& key) const;
    // Adds a picture with data under the key (any case) as "Im" + counter;
    // a key already known keeps its picture.
    TPSImageStream* AddImage(const std::string& key, std::unique_ptr<TDRV_Image> image, bool eps);
    // A shading pattern of a linear or radial gradient with two or more
    // stops, named "Sh" + counter; null otherwise.
    TPSGradientPattern* AddShadingPattern(const TSVGGradient& gradient);

    // --- Services of the font writers ---
    void AddEncoding(const std::string& encodingName) override;
    void AddReencodedFont(const std::string& fontName, const std::string& encodingName) override;
    // The same made from the font the printer or the file knows under
    // another name (a program's own FontName, the name behind a font whose
    // resource name has a suffix).
    void AddReencodedFont(const std::string& fontName, const std::string& encodingName, const std::string& sourceName);
    void AddFontInOwnEncoding(const std::string& fontName, const std::string& encodingName) override;
    void WritePSFontResource(const std::string& name, TPSDictionary& font);
    void WritePSFontStreamResource(const std::string& name, TPSStream& stream);
    void WritePSCIDFontResource(const std::string& name, TPSStream& cidFont, TPSStream& cmap);

    // Whether a font resource written before defines a font of the name.
    bool DefinesFont(const std::string& name) const { return m_fontNames.count(name) != 0; }

    const std::string& FontResources() const { return m_fontResources; }
    const std::string& EncodingResources() const { return m_encodingResources; }

private:
    void WritePage(std::string& out, TPSPage& page);
    std::string TrayCode(const TPSPage& page) const;

    std::string& m_output;
    std::vector<std::unique_ptr<TPSPage>> m_pages;
    TStringList<TPSImageStream*> m_images{false, dupAccept, true};
    std::vector<std::unique_ptr<TPSImageStream>> m_imageStreams;
    std::vector<std::unique_ptr<TDRV_Image>> m_imageObjects;
    std::vector<std::unique_ptr<TPSGradientPattern>> m_patterns;
    TPSPage* m_currentPage = nullptr;
    int m_imageCounter = 0;
    int m_shadingCounter = 0;
    int m_pageBase = 0;
    THashMap<std::string> m_writtenEncodings{500, 75};
    THashMap<std::string> m_properties{500, 75};
    std::string m_fontResources;
    std::set<std::string> m_fontNames;  // lookups only: PostScript names are case-sensitive
    std::string m_encodingResources;
};

// The texts of the procedure sets in the prolog.
const char* ps_procset_text();
const char* ps_errorhandler_text();

#endif
