// The content of one PDF page: what the drawing operations of the PDF driver
// write into the page's contents stream.
//
// The layout draws in thousandths of a point with the origin top-left and y
// downwards; the contents stream uses PDF's default user space unchanged, so
// every y is written as page height minus y, and rectangles extend downwards
// from their top-left corner. Nothing is transformed at the start of a page.
//
// The page's graphics state is a change filter: colours, font and line style
// are written only when they changed or when a "Q" has thrown away what the
// PDF viewer had. Text runs in "q BT ... ET Q" blocks that stay open across
// text operations and close at the first graphics operation.
#ifndef OVL_DRIVERS_PDF_PDFPAGE_H
#define OVL_DRIVERS_PDF_PDFPAGE_H

#include <cstdint>
#include <string>

#include "core/affinematrix.h"
#include "core/uwstring.h"
#include "drivers/drvtypes.h"
#include "drivers/graphicsstate.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/svgtypes.h"

class TPDFDocument;

// "c s -s c " of a rotation in whole degrees, each coefficient truncated to
// thousandths (pi taken as 3.1415926535): 90 gives "0.000 1.000 -1.000 0.000 ".
std::string pdf_rotation_text(int angle);

class TPDFContentPage : public TPDFPage {
public:
    // A page of the document below the page tree node, with a contents
    // stream of its own (the next object number) and the node's default size.
    TPDFContentPage(TPDFDocument* document, TPDFPages* node);

    TPDFDocument* Document() const { return m_document; }
    TPRT_GraphicsState& State() { return m_state; }
    TAffineMatrix& Transformation() { return m_transformation; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The page's own size (thousandths of a point) and its /MediaBox.
    void SetSize(int width, int height);
    // The visible top part of the page: a /CropBox of the page's size moved
    // up so that only the top `height` of the page shows.
    void SetCropHeight(int height);

    // --- State (writes nothing) ---

    // Selects a registry font for the following text; nothing for null.
    void SelectFont(TPRT_BaseFont* font, const std::string& family, int weight, bool italic, double size);
    // Makes a font object (a fallback) the current font; nothing for null.
    void SetBaseFont(TPRT_BaseFont* font, double size);
    void SetFillColor(int kind, int c1, int c2 = 0, int c3 = 0);
    void SetStrokeColor(int kind, int c1, int c2 = 0, int c3 = 0);
    void SetTextColor(int kind, int c1, int c2 = 0, int c3 = 0);
    // A gradient for the next path (null removes it).
    void SetFillPattern(TPDFPattern* pattern);

    // --- Text (layout coordinates: y downwards) ---

    void DrawText(int x, int y, int angle, const uwstring& text);
    // Engine-shaped glyphs: one run (one Tm) per stretch of glyphs that share
    // their vertical offset.
    void DrawGlyphText(int x, int y, int angle, const uwstring& glyphs, const uwstring& source,
                       const TList<int>& charIndices, const TGlyphPositionList& positions);
    // The string operand of a text in the current font, recording the used
    // characters with the document; empty without a current font.
    std::string EncodeText(const uwstring& text);
    std::string EncodeTextRange(const uwstring& glyphs, const uwstring& source, const TList<int>& charIndices,
                                int first, int end);

    // --- Graphics (layout coordinates: y downwards) ---

    void DrawLine(int x1, int y1, int x2, int y2, int lineWidth);
    void DrawRect(int x, int y, int width, int height, int lineWidth);
    void FillRect(int x, int y, int width, int height);
    void FillPolygon(const TPRTPointList& points);
    void DrawPolygon(const TPRTPointList& points, int lineWidth);
    void DrawPath(const TPathCommandList& commands, const TDrawState& state);
    // Places an image XObject on the layout rectangle; a matrix set by
    // Transformation() serves this one image and is reset after it.
    void DrawImage(int x, int y, int width, int height, TPDFImageStream* image);

    // --- Clipping and state brackets ---

    void ClipRect(int x, int y, int width, int height);
    void ClipPolygon(const TPRTPointList& points);
    // Ends the clip of ClipRect or ClipPolygon.
    void ResetClip();
    void SaveState();
    void WriteClipPath(const TPathCommandList& commands, const TDrawState& state);
    void ApplyClipPath(int fillRule);
    void RestoreState();

    // --- Text blocks ---

    // Opens "q BT" unless a block is open.
    void BeginText();
    // Closes an open block with "ET Q".
    void EndText();
    // EndText for a page that is left (newpage, endpage): colours are
    // written again when drawing resumes.
    void FinishText();
    bool InTextMode() const { return m_textMode; }
    // The contents stream's size so far, and room for it to grow into.
    size_t ContentSize() const { return m_contentData->size(); }
    void ReserveContent(size_t size) { m_contentData->reserve(size); }
    // Closes the text block and every level that savestate, cliprect and
    // clippoly left open, so that the contents stream is balanced when the
    // file is written.
    void CloseOpenLevels();

private:
    int FlipY(int y) const;
    void WriteStrokeColor(std::string& out);
    void WriteFillColor(std::string& out);
    void WriteTextColor(std::string& out);
    void WriteFont(std::string& out);
    void WriteLineStyle(std::string& out, const TDrawState& state);
    void AppendPolygon(std::string& out, const TPRTPointList& points) const;
    // The path text; the bounding box of its points in page space when the
    // four pointers are given; whether the path has a point at all.
    static void AppendLineWidth(std::string& out, int lineWidth);
    void AppendPath(std::string& out, const TPathCommandList& commands, const TDrawState& state, int* minX, int* minY,
                    int* maxX, int* maxY, bool* hasPoints) const;
    // After a "Q": every colour and the line style must be written again.
    void AfterRestore();
    // The page's contents stream, which drawing operations write to in place.
    std::string& ContentText() { return *m_contentData; }

    TPDFDocument* m_document;
    TPRT_GraphicsState m_state;
    TAffineMatrix m_transformation;
    int m_height = 0;
    int m_width = 0;

    bool m_textMode = false;
    bool m_fillChanged = false;
    bool m_strokeChanged = false;
    bool m_textColorChanged = false;
    bool m_fontChanged = true;
    // The viewer's line cap, join and miter limit are unknown (a new page,
    // whose miter limit 10 differs from the state's 4, or a "Q"): the next
    // path writes all three.
    bool m_lineStyleUnknown = true;
    // Levels opened by cliprect/clippoly and by savestate and not yet closed.
    int m_clipDepth = 0;
    int m_saveDepth = 0;
    // Whether the last clipping path had a point.
    bool m_clipPathHasPoints = false;
    std::string* m_contentData = nullptr;
    double m_fontSize = 0.0;
    std::string m_fontSizeText;
    // The font whose name WriteFont wrote last, its name and the name's text.
    const TPRT_BaseFont* m_fontNameFont = nullptr;
    std::string m_fontResourceName;
    std::string m_fontNameText;
};

// Appends a number in thousandths with exactly three decimals (12.345,
// -0.005, 0.000): the text of pdf_fixed_text without temporaries.
void pdf_append_fixed(std::string& out, int64_t thousandths);
// The same written at out, which has room for kPdfFixedMaxLength bytes;
// returns the end of the text.
inline constexpr size_t kPdfFixedMaxLength = 32;
char* pdf_format_fixed(char* out, int64_t thousandths);

#endif
