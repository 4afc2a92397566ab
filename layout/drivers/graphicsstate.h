// The drawing state of one output page stream: font selection and size, the
// text, fill and line colours, fill pattern or image, line style and clip.
// Drivers use it as a change filter: every setter reports whether the value
// changed, and the driver writes an operator or record only when it did. It
// also answers the layout's measuring questions through the fonts.
//
// One current state: no stack, never copied. Fonts, pattern and image belong
// to others (the font registry keeps its fonts for the library's lifetime).
#ifndef OVL_DRIVERS_GRAPHICSSTATE_H
#define OVL_DRIVERS_GRAPHICSSTATE_H

#include <cstdint>
#include <memory>
#include <string>

#include "core/containers.h"
#include "core/uwstring.h"
#include "drivers/drvtypes.h"
#include "fonts/basefont.h"

class TPDFColor;
class TPDFPattern;
class TImageData;

class TPRT_GraphicsState {
public:
    TPRT_GraphicsState();
    TPRT_GraphicsState(const TPRT_GraphicsState&) = delete;
    TPRT_GraphicsState& operator=(const TPRT_GraphicsState&) = delete;
    virtual ~TPRT_GraphicsState();

    // --- Font selection ---

    // Selected and current font become the font; stores size, weight,
    // italic flag and family name as requested.
    void SelectFont(TPRT_BaseFont* font, const std::string& family, int weight, bool italic, double size);
    // The current font (a fallback) and the size; the selection stays.
    void SetCurrentFont(TPRT_BaseFont* font, double size);
    TPRT_BaseFont* GetSelectedFont() const { return m_selectedFont; }
    TPRT_BaseFont* GetCurrentFont() const { return m_currentFont; }
    double GetFontSize() const { return m_size; }
    std::string GetFamilyName() const { return m_familyName; }
    bool GetItalic() const { return m_italic; }
    int GetWeight() const { return m_weight; }

    // --- Measuring (selected font; the encoders use the current font) ---

    // Width in thousandths of a point; 0 without a selected font.
    int GetTextWidth(const uwstring& text) const;
    // TPRT_BaseFont::GetMetric at the size; 0 without a selected font.
    int GetFontMetric(int kind) const;
    // 12.0 without a selected font.
    double GetLineHeightFactor() const;
    // Cumulative character positions; entries from start on are scaled by
    // the size (thousandths of a point), earlier ones stay in thousandths of
    // an em. Returns the last position, or 0.
    int GetCharPositions(const uwstring& text, TList<int>& positions, int start) const;
    // The selected font's encoding name, asked of the font once per selection.
    const std::string& GetFontEncoding() const;
    std::string EncodeText(TDRV_Document* document, const uwstring& text) const;
    // The same appended to out.
    void AppendEncodedText(TDRV_Document* document, const uwstring& text, std::string& out) const;
    std::string EncodeTextRange(TDRV_Document* document, const uwstring& glyphs, const uwstring& shapedText,
                                const TList<int>& charIndices, int first, int end) const;
    // Clears the list; the total width in thousandths of a point.
    int SplitTextByFont(const uwstring& text, TTextFragmentList& fragments) const;
    // The one fragment of a text the selected font shows whole (see
    // TPRT_BaseFont::MeasureWhole); false otherwise.
    bool MeasureWhole(const uwstring& text, TTextFragment& fragment) const
    {
        return m_selectedFont != nullptr && m_selectedFont->MeasureWhole(text, m_size, fragment);
    }

    // --- Colours, line style, fill ---
    // Kinds: 0 gray (c1), 1 RGB (c1..c3), 2 CMYK (c1..c4). Each setter
    // answers whether the stored value changed.

    bool SetTextColor(int kind, uint8_t c1, uint8_t c2 = 0, uint8_t c3 = 0, uint8_t c4 = 0);
    // A changed fill colour also removes the fill pattern.
    bool SetFillColor(int kind, uint8_t c1, uint8_t c2 = 0, uint8_t c3 = 0, uint8_t c4 = 0);
    bool SetLineColor(int kind, uint8_t c1, uint8_t c2 = 0, uint8_t c3 = 0, uint8_t c4 = 0);
    TPDFColor* GetTextColor() const { return m_textColor.get(); }
    TPDFColor* GetFillColor() const { return m_fillColor.get(); }
    TPDFColor* GetLineColor() const { return m_lineColor.get(); }
    bool SetLineCap(int cap);
    bool SetLineJoin(int join);
    bool SetMiterLimit(double limit);
    int GetLineCap() const { return m_lineCap; }
    int GetLineJoin() const { return m_lineJoin; }
    double GetMiterLimit() const { return m_miterLimit; }
    bool SetFillPattern(TPDFPattern* pattern);
    TPDFPattern* GetFillPattern() const { return m_fillPattern; }
    bool SetFillImage(TImageData* image);
    TImageData* GetFillImage() const { return m_fillImage; }

    // --- Clip: at most one of rectangle and polygon ---

    bool SetClipRect(int x, int y, int width, int height);
    bool ClearClipRect();
    const TPRTRect* GetClipRect() const { return m_clipRect.get(); }
    bool SetClipPolygon(const TPRTPointList& points);
    bool ClearClipPolygon();
    const TPRTPointList* GetClipPolygon() const { return m_clipPolygon.get(); }

private:
    TPRT_BaseFont* m_selectedFont = nullptr;
    TPRT_BaseFont* m_currentFont = nullptr;
    std::string m_familyName;
    // GetFontEncoding's answer for the selected font; valid while set.
    mutable std::string m_fontEncoding;
    mutable bool m_fontEncodingKnown = false;
    bool m_italic = false;
    int16_t m_weight = 400;
    double m_size = 0.0;
    std::unique_ptr<TPDFColor> m_textColor;
    std::unique_ptr<TPDFColor> m_fillColor;
    std::unique_ptr<TPDFColor> m_lineColor;
    TPDFPattern* m_fillPattern = nullptr;
    TImageData* m_fillImage = nullptr;
    int m_lineCap = 0;
    int m_lineJoin = 0;
    double m_miterLimit = 4.0;
    std::unique_ptr<TPRTRect> m_clipRect;
    std::unique_ptr<TPRTPointList> m_clipPolygon;
};

#endif
